/*
 * Holds the privacy switches and the two nick lists in memory and mirrors them to the store. A
 * setter changes the member, emits changed() and then writes, so listeners should read this object
 * and not the store. The plain switches announce even when the value is the same, while the list
 * methods stay silent when nothing changes. Nicks are kept in lower case, and lookups rely on
 * that.
 */
#include "state/settings/privacy_settings.h"

#include "state/app/preference_store.h"

PrivacySettings::PrivacySettings(PreferenceStore &preferences, QObject *parent)
    : StateNotifier(parent)
    , m_preferences(preferences)
{
    load();
}

// Keeps the first of each nick in its original order: " Ana ", "ana" and "" become just "ana".
QStringList PrivacySettings::normalised(const QStringList &nicks)
{
    QStringList out;
    for (const QString &n : nicks) {
        const QString lower = n.trimmed().toLower();
        if (!lower.isEmpty() && !out.contains(lower))
            out.append(lower);
    }
    return out;
}

void PrivacySettings::load()
{
    const PreferenceStore &p = m_preferences;
    m_incognito = p.getBool(QLatin1String(kIncognitoKey), false);
    m_hidePresence = p.getBool(QLatin1String(kHidePresenceKey), false);
    m_hideTyping = p.getBool(QLatin1String(kHideTypingKey), false);
    m_allowWhois = p.getBool(QLatin1String(kAllowWhoisKey), true);
    // Needs m_incognito read first. A stored true for both gives false here, and the stored
    // history value isn't rewritten.
    m_saveHistory = p.getBool(QLatin1String(kSaveHistoryKey), true) && !m_incognito;
    m_blocked = normalised(p.getStringList(QLatin1String(kBlockedUsersKey)));
    m_allowed = normalised(p.getStringList(QLatin1String(kAllowedUsersKey)));
    Q_EMIT changed();
}

bool PrivacySettings::isBlocked(const QString &nick) const
{
    return m_blocked.contains(nick.toLower());
}

void PrivacySettings::setIncognito(bool on)
{
    m_incognito = on;
    // Turning incognito off doesn't bring history back; it stays off until setSaveHistory(true).
    if (on)
        m_saveHistory = false;
    Q_EMIT changed();
    m_preferences.setBool(QLatin1String(kIncognitoKey), m_incognito);
    m_preferences.setBool(QLatin1String(kSaveHistoryKey), m_saveHistory);
}

void PrivacySettings::setHidePresence(bool on)
{
    m_hidePresence = on;
    Q_EMIT changed();
    m_preferences.setBool(QLatin1String(kHidePresenceKey), on);
}

void PrivacySettings::setHideTyping(bool on)
{
    m_hideTyping = on;
    Q_EMIT changed();
    m_preferences.setBool(QLatin1String(kHideTypingKey), on);
}

void PrivacySettings::setAllowWhois(bool on)
{
    m_allowWhois = on;
    Q_EMIT changed();
    m_preferences.setBool(QLatin1String(kAllowWhoisKey), on);
}

void PrivacySettings::setSaveHistory(bool on)
{
    // Returns before the signal and the write, so the stored value stays as setIncognito() left
    // it.
    if (m_incognito)
        return;
    m_saveHistory = on;
    Q_EMIT changed();
    m_preferences.setBool(QLatin1String(kSaveHistoryKey), on);
}

void PrivacySettings::blockUser(const QString &nick)
{
    // Cleaned the same way as in normalised(), so the list stays free of blanks and duplicates.
    const QString n = nick.trimmed().toLower();
    if (n.isEmpty() || m_blocked.contains(n))
        return;
    m_blocked.append(n);
    Q_EMIT changed();
    m_preferences.setStringList(QLatin1String(kBlockedUsersKey), m_blocked);
}

void PrivacySettings::unblockUser(const QString &nick)
{
    // removeAll() returns how many entries went; zero means there is nothing to announce or store.
    if (m_blocked.removeAll(nick.toLower()) == 0)
        return;
    Q_EMIT changed();
    m_preferences.setStringList(QLatin1String(kBlockedUsersKey), m_blocked);
}

// The two lists are independent: allowing a nick doesn't unblock it.
void PrivacySettings::allowUser(const QString &nick)
{
    const QString n = nick.trimmed().toLower();
    if (n.isEmpty() || m_allowed.contains(n))
        return;
    m_allowed.append(n);
    Q_EMIT changed();
    m_preferences.setStringList(QLatin1String(kAllowedUsersKey), m_allowed);
}

void PrivacySettings::disallowUser(const QString &nick)
{
    if (m_allowed.removeAll(nick.toLower()) == 0)
        return;
    Q_EMIT changed();
    m_preferences.setStringList(QLatin1String(kAllowedUsersKey), m_allowed);
}
