/*
 * Keeps the robot list in memory and as JSON text in the preference store. Loading runs at
 * construction and again whenever the store is replaced, and leaves the built-in robots in the
 * list. Edits change a copy and hand it to one publishing step, which swaps it in, signals and
 * saves. Nicks are compared lower-cased.
 */
#include "state/people/robot_list_notifier.h"

#include "base/log.h"
#include "state/app/preference_store.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

RobotListNotifier::RobotListNotifier(PreferenceStore &preferences, NetworkConfig network,
                                     QObject *parent)
    : StateNotifier(parent)
    , m_preferences(preferences)
    , m_network(std::move(network))
{
    load();
    connect(&preferences, &PreferenceStore::replaced, this, &RobotListNotifier::load);
}

void RobotListNotifier::load()
{
    const QLatin1String key(kKey);
    const QList<RobotEntry> builtIn = RobotRules::defaultRobots(m_network);
    // With no stored text the built-in list is written out at once. A stored "[]" takes the other
    // path and has the built-in robots merged in.
    if (!m_preferences.contains(key)) {
        m_robots = builtIn;
        Q_EMIT changed();
        save();
        return;
    }
    const QString text = m_preferences.getString(key);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray()) {
        TLOG(QStringLiteral("⚠️ [Robots] Error cargando robots personalizados: %1")
                 .arg(error.error != QJsonParseError::NoError ? error.errorString()
                                                              : QStringLiteral("no es una lista")));
        const QString aside = key + QStringLiteral("_damaged");
        // The first damaged text is kept and a later one does not replace it. The main key is not
        // rewritten here; it changes at the next save.
        if (!m_preferences.contains(aside))
            m_preferences.setString(aside, text);
        m_robots = builtIn;
        Q_EMIT changed();
        return;
    }
    QList<RobotEntry> loaded;
    for (const QJsonValue &item : doc.array()) {
        // Preset for items that are not objects, since the parser is not called for them and
        // cannot give a reason.
        QString why = QStringLiteral("no es un objeto");
        std::optional<RobotEntry> e =
            item.isObject() ? RobotEntry::fromJson(item.toObject(), &why) : std::nullopt;
        if (!e) {
            TLOG(QStringLiteral("⚠️ [Robots] Error cargando robots personalizados: %1")
                     .arg(why));
            continue;
        }
        loaded.append(std::move(*e));
    }
    bool appended = false;
    for (const RobotEntry &b : builtIn) {
        // A stored entry wins over the built-in one with the same nick, so a user's changes to a
        // built-in robot survive the merge.
        const bool present = std::any_of(loaded.cbegin(), loaded.cend(), [&](const RobotEntry &e) {
            return e.nick.toLower() == b.nick.toLower();
        });
        if (!present) {
            loaded.append(b);
            appended = true;
        }
    }
    m_robots = std::move(loaded);
    Q_EMIT changed();
    // Saved only when the merge added something. Otherwise skipped entries stay in the stored text
    // until a later save writes the list without them.
    if (appended)
        save();
}

void RobotListNotifier::save()
{
    m_preferences.setString(QLatin1String(kKey),
                            QString::fromUtf8(RobotEntry::toJsonArray(m_robots)));
}

void RobotListNotifier::publish(QList<RobotEntry> next)
{
    m_robots = std::move(next);
    // Directly connected listeners run before the save: they see the new list while the store
    // still holds the old text.
    Q_EMIT changed();
    save();
}

qsizetype RobotListNotifier::indexOf(const QString &nick) const
{
    for (qsizetype i = 0; i < m_robots.size(); ++i) {
        if (m_robots.at(i).nick.toLower() == nick.toLower())
            return i;
    }
    return -1;
}

void RobotListNotifier::addOrReplace(const RobotEntry &entry)
{
    QList<RobotEntry> next = m_robots;
    if (const qsizetype i = indexOf(entry.nick); i >= 0)
        next[i] = entry;
    else
        next.append(entry);
    publish(std::move(next));
}

void RobotListNotifier::updateRobot(const QString &previousNick, const RobotEntry &entry)
{
    const qsizetype i = indexOf(previousNick);
    if (i < 0)
        return;
    QList<RobotEntry> next = m_robots;
    // The search went by the old nick because the entry may bring a new one; its place in the list
    // stays the same.
    next[i] = entry;
    publish(std::move(next));
}

void RobotListNotifier::removeRobot(const QString &nick)
{
    QList<RobotEntry> next = m_robots;
    // Removes each match, and publishes even when there was none. A built-in robot removed here
    // comes back at the next load.
    next.removeIf([&](const RobotEntry &e) { return e.nick.toLower() == nick.toLower(); });
    publish(std::move(next));
}
