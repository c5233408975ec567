/*
 * Records the user's own nicks as a list of periods, oldest first, of which only the last can be
 * open. The service's nick and connection events both lead to noteNick(), which closes, reopens or
 * appends a period, then saves and emits changed(). The stored list is read once, on the first
 * call of noteNick() or former().
 */
#include "state/messages/own_nick_history.h"

#include "base/log.h"
#include "services/irc/irc_service.h"
#include "state/app/preference_store.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

OwnNickHistory::OwnNickHistory(IRCService &irc, std::function<PreferenceStore &()> preferences,
                               QObject *parent)
    : StateNotifier(parent)
    , m_irc(irc)
    , m_preferences(std::move(preferences))
{
    irc.ownNickListeners.add(this, [this](const QString &nick) { noteNick(nick); });
    // Connecting may repeat a nick already noted; noteNick() returns early when that nick's period
    // is still open.
    irc.connectedListeners.add(this, [this] { noteNick(m_irc.nick()); });
}

void OwnNickHistory::ensureLoaded()
{
    if (m_loaded)
        return;
    m_loaded = true;
    PreferenceStore &store = m_preferences();
    const QString key = QLatin1String(kKey);
    if (!store.contains(key))
        return;
    const QJsonArray list = QJsonDocument::fromJson(store.getString(key).toUtf8()).array();
    const Timestamp now = m_irc.now();
    for (const QJsonValue &v : list) {
        // A damaged entry is skipped, not the rest.
        const QJsonObject o = v.toObject();
        const QString nick = o.value(QLatin1String("nick")).toString();
        const QJsonValue from = o.value(QLatin1String("from"));
        const QJsonValue until = o.value(QLatin1String("until"));
        // A null end marks an open period and is accepted. A missing one is undefined rather than
        // null, so that entry is skipped.
        if (nick.isEmpty() || !from.isDouble() || !(until.isDouble() || until.isNull()))
            continue;
        Period p{nick, Timestamp::fromMillis(qint64(from.toDouble())), std::nullopt};
        // Left open by an app that has ended: it ended before this start.
        p.until = until.isDouble() ? Timestamp::fromMillis(qint64(until.toDouble())) : now;
        // A period that ends before it starts is dropped, which can also happen to an open one
        // whose start lies after the current time.
        if (*p.until < p.from)
            continue;
        m_periods.append(p);
    }
    while (m_periods.size() > kMaxPeriods)
        m_periods.removeFirst();
}

void OwnNickHistory::save()
{
    QJsonArray list;
    for (const Period &p : std::as_const(m_periods)) {
        QJsonObject o;
        o.insert(QLatin1String("nick"), p.nick);
        o.insert(QLatin1String("from"), double(p.from.millis()));
        o.insert(QLatin1String("until"),
                 p.until ? QJsonValue(double(p.until->millis())) : QJsonValue(QJsonValue::Null));
        list.append(o);
    }
    m_preferences().setString(
        QLatin1String(kKey), QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact)));
}

QList<FormerOwnNick> OwnNickHistory::former()
{
    ensureLoaded();
    QList<FormerOwnNick> out;
    for (const Period &p : std::as_const(m_periods)) {
        // The open period is the nick in use, so it is left out.
        if (p.until)
            out.append({p.nick, *p.until, p.from});
    }
    return out;
}

void OwnNickHistory::noteNick(const QString &nick)
{
    if (nick.isEmpty())
        return;
    // The stored periods must be in place before the list is changed; otherwise save() would
    // overwrite them with the new one alone.
    ensureLoaded();
    const Timestamp now = m_irc.now();
    if (!m_periods.isEmpty()) {
        Period &last = m_periods.last();
        // The comparison heeds case, so going from "Ana" to "ana" starts a new period.
        if (last.nick == nick) {
            if (!last.until)
                return;
            // The same nick again (the next start, a reconnection): one period on.
            last.until.reset();
            save();
            Q_EMIT changed();
            return;
        }
        // The old period ends at the instant the new one starts: "Ana" from 100 and "Eva" noted at
        // 200 give 100 to 200 and 200 onwards.
        if (!last.until)
            last.until = now;
    }
    m_periods.append({nick, now, std::nullopt});
    while (m_periods.size() > kMaxPeriods)
        m_periods.removeFirst();
    TLOG(QStringLiteral("🪪 [Nicks] Nick propio: %1").arg(nick));
    save();
    Q_EMIT changed();
}
