/*
 * Keeps the alias map in memory and mirrors it to one preference string. The constructor loads it
 * and reloads whenever the store reports its contents replaced; set() and remove() change the map,
 * save it whole and then notify. Without a preference store the map still works but is not kept.
 */
#include "state/composer/command_alias_store.h"

#include "state/app/preference_store.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>

CommandAliasStore::CommandAliasStore(PreferenceStore *preferences, QObject *parent)
    : StateNotifier(parent)
    , m_preferences(preferences)
{
    load();
    if (m_preferences)
        connect(m_preferences, &PreferenceStore::replaced, this, [this] {
            // Cleared first because load() returns early on empty or unreadable text and would
            // leave the old aliases in place.
            m_aliases.clear();
            load();
            Q_EMIT changed();
        });
}

void CommandAliasStore::load()
{
    if (!m_preferences)
        return;
    const QString stored = m_preferences->getString(QString::fromLatin1(kKey));
    if (stored.isEmpty())
        return;
    const QJsonDocument doc = QJsonDocument::fromJson(stored.toUtf8());
    if (!doc.isObject())
        return;
    const QJsonObject object = doc.object();
    // Filled apart from m_aliases so that a bad value halfway through leaves no partial map.
    QMap<QString, QString> loaded;
    for (auto it = object.begin(); it != object.end(); ++it) {
        // One value of another kind makes the whole stored map unreadable.
        if (!it.value().isString())
            return;
        loaded.insert(it.key().toLower(), it.value().toString());
    }
    m_aliases = loaded;
    Q_EMIT changed();
}

void CommandAliasStore::save()
{
    if (!m_preferences)
        return;
    QJsonObject object;
    for (auto it = m_aliases.cbegin(); it != m_aliases.cend(); ++it)
        object.insert(it.key(), it.value());
    m_preferences->setString(
        QString::fromLatin1(kKey),
        QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
}

void CommandAliasStore::set(const QString &name, const QString &templ)
{
    m_aliases.insert(name.toLower(), templ);
    save();
    Q_EMIT changed();
}

void CommandAliasStore::remove(const QString &name)
{
    // Removing an unknown name neither writes nor notifies.
    if (!m_aliases.remove(name.toLower()))
        return;
    save();
    Q_EMIT changed();
}

bool CommandAliasStore::isValidAliasName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^[a-z0-9_]+$"));
    const QString n = name.trimmed().toLower();
    return !n.isEmpty() && n.size() <= kMaxNameLength && pattern.match(n).hasMatch();
}

QString CommandAliasStore::expand(const QString &templ, const QStringList &args,
                                  const QString &nick, const QString &channel)
{
    QString text = templ;
    text.replace(QLatin1String("${nick}"), nick);
    text.replace(QLatin1String("${channel}"), channel);
    text.replace(QLatin1String("${args}"), args.join(u' '));
    // Positions count from 1, and missing ones become empty: "/msg ${1} ${2}" with the single
    // argument "ana" gives "/msg ana ".
    for (int j = 1; j <= 9; ++j)
        text.replace(QStringLiteral("${%1}").arg(j), j <= args.size() ? args.at(j - 1) : QString());
    return text;
}
