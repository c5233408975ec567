/*
 * Holds chat view state as observable values: a change copies the current value, edits the copy
 * and hands it to set(). Chat, nick and channel names are lower-cased before use as keys, while
 * screen region names are used as given. Typing notices run through two layers: nickTyping keeps
 * the nicks and their timers per target, nameTypers turns them into text, and setTyping publishes
 * it. Auto-translate channels are loaded once from the preferences and written back after each
 * change.
 */
#include "state/chat/chat_view_state.h"

#include "services/irc/irc_service.h"

#include "state/app/preference_store.h"
#include <algorithm>

#include <QStringList>
#include <algorithm>
#include <cmath>

void CountsNotifier::increment(const QString &target)
{
    QMap<QString, int> next = value();
    const QString key = target.toLower();
    // An absent key reads as 0, so the first message stores 1.
    next.insert(key, next.value(key) + 1);
    set(std::move(next));
}

void CountsNotifier::clear(const QString &target)
{
    const QString key = target.toLower();
    if (!value().contains(key))
        return;
    QMap<QString, int> next = value();
    next.remove(key);
    set(std::move(next));
}

void TextSetNotifier::add(const QString &name)
{
    const QString key = name.toLower();
    if (value().contains(key))
        return;
    QSet<QString> next = value();
    next.insert(key);
    set(std::move(next));
}

void TextSetNotifier::remove(const QString &name)
{
    const QString key = name.toLower();
    if (!value().contains(key))
        return;
    QSet<QString> next = value();
    next.remove(key);
    set(std::move(next));
}

// Going away keeps the current text; coming back resets flag and text together, so an old text
// does not carry over to the next absence.
AwayStateNotifier::AwayStateNotifier(IRCService &service, QObject *parent)
    : ValueNotifier({}, parent)
{
    // The server confirms the flag; its reply text ("You have been marked as being away") is
    // not ours, so the text stays what the away dialog set.
    service.ownAwayListeners.add(this, [this](bool away, const std::optional<QString> &) {
        set(away ? AwayState{true, value().text} : AwayState{});
    });
}

void TypingByTarget::setTyping(const QString &target, const QString &text, int clearAfterMs)
{
    const QString key = target.toLower();
    // A timer left from an earlier call would clear the new text too soon: set at 0 ms and again
    // at 2000 ms, both for 3000 ms, the entry must go at 5000, not 3000.
    stopTimer(key);
    QMap<QString, QString> next = value();
    if (text.isEmpty())
        next.remove(key);
    else
        next.insert(key, text);
    if (!text.isEmpty() && clearAfterMs > 0) {
        auto *timer = new QTimer(this);
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, this, [this, key] { setTyping(key, {}); });
        timer->start(clearAfterMs);
        m_clearTimers.insert(key, timer);
    }
    set(std::move(next));
}

void TypingByTarget::nickTyping(const QString &target, const QString &nick, bool active,
                                int forgetAfterMs)
{
    const QString key = target.toLower();
    if (key.isEmpty() || nick.isEmpty())
        return;
    // This creates an empty list for a new target; the isEmpty() check further down removes it
    // again, so m_typers keeps no targets without typers.
    QList<std::pair<QString, QTimer *>> &typers = m_typers[key];
    const auto it = std::find_if(typers.begin(), typers.end(), [&](const auto &t) {
        return t.first.compare(nick, Qt::CaseInsensitive) == 0;
    });
    if (!active) {
        if (it != typers.end()) {
            it->second->deleteLater();
            typers.erase(it);
        }
    } else if (it != typers.end()) {
        // Restarting the running timer extends the nick's time without moving it in the list, so
        // the order of names stays put.
        it->second->start(forgetAfterMs);
    } else {
        auto *timer = new QTimer(this);
        timer->setSingleShot(true);
        // On timeout the nick takes the same path as a "done" notice. The timer is then inside its
        // own signal, which is why that path uses deleteLater() and not delete.
        QObject::connect(timer, &QTimer::timeout, this,
                         [this, key, nick] { nickTyping(key, nick, false); });
        timer->start(forgetAfterMs);
        typers.append({nick, timer});
    }
    if (typers.isEmpty())
        m_typers.remove(key);
    nameTypers(key);
}

void TypingByTarget::nameTypers(const QString &key)
{
    QStringList nicks;
    for (const auto &t : m_typers.value(key))
        nicks.append(t.first);
    // The last nick is split off to follow " y ": Ana, Luis, Bea gives "Bea", then "Ana, Luis" is
    // joined in front. With a single nick the rest is empty and the name stands alone.
    QString text = nicks.isEmpty() ? QString() : nicks.takeLast();
    if (!nicks.isEmpty())
        text = nicks.join(QStringLiteral(", ")) + QStringLiteral(" y ") + text;
    // A repeated notice from the same nick leaves the text equal, so watchers are not told again.
    if (value().value(key) != text)
        setTyping(key, text);
}

bool TypingByTarget::hasClearTimer(const QString &target) const
{
    return m_clearTimers.contains(target.toLower());
}

void TypingByTarget::stopTimer(const QString &key)
{
    if (QTimer *timer = m_clearTimers.take(key)) {
        timer->stop();
        timer->deleteLater();
    }
}

AutoTranslateChannels::AutoTranslateChannels(PreferenceStore &preferences, QObject *parent)
    : ValueNotifier({}, parent)
    , m_preferences(preferences)
{
    const QString key = QString::fromLatin1(kPreferenceKey);
    if (!preferences.contains(key))
        return;
    QSet<QString> loaded;
    // Lower-casing on load lets names stored in mixed case match isEnabled().
    for (const QString &channel : preferences.getStringList(key))
        loaded.insert(channel.toLower());
    set(std::move(loaded));
}

void AutoTranslateChannels::toggle(const QString &channel)
{
    setEnabled(channel, !isEnabled(channel));
}

void AutoTranslateChannels::setEnabled(const QString &channel, bool on)
{
    QSet<QString> next = value();
    if (on)
        next.insert(channel.toLower());
    else
        next.remove(channel.toLower());
    set(std::move(next));
    // Must follow set(), because save() writes what value() holds.
    save();
}

void AutoTranslateChannels::save()
{
    // A QSet has no fixed order; sorting makes equal sets store equal lists.
    QStringList list(value().cbegin(), value().cend());
    list.sort();
    m_preferences.setStringList(QString::fromLatin1(kPreferenceKey), list);
}

bool ScreenRegions::report(const QString &name, const QRectF &rect)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return false;
    const auto it = value().constFind(name);
    if (it != value().cend()) {
        const QRectF &old = *it;
        // The comparison is with the stored rectangle, not the last reported one, so slow drift
        // still gets through: with left stored as 10.0, a report of 10.3 is dropped, but 10.6 is
        // stored.
        const bool moved = std::abs(old.left() - rect.left()) >= kTolerance ||
                           std::abs(old.top() - rect.top()) >= kTolerance ||
                           std::abs(old.width() - rect.width()) >= kTolerance ||
                           std::abs(old.height() - rect.height()) >= kTolerance;
        if (!moved)
            return false;
    }
    QMap<QString, QRectF> next = value();
    next.insert(name, rect);
    set(std::move(next));
    return true;
}

void ScreenRegions::remove(const QString &name)
{
    if (!value().contains(name))
        return;
    QMap<QString, QRectF> next = value();
    next.remove(name);
    set(std::move(next));
}
