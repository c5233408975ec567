#pragma once

#include "state/app/state_notifier.h"

#include <QString>
#include <QStringList>

class PreferenceStore;

// The user's privacy switches and the block and allow lists, owner of the privacy_* keys.
// While incognito is on, saving history is off and stays off.
class PrivacySettings : public StateNotifier
{
    Q_OBJECT
public:
    static constexpr const char *kIncognitoKey = "privacy_incognito";
    static constexpr const char *kHidePresenceKey = "privacy_hide_presence";
    static constexpr const char *kHideTypingKey = "privacy_hide_typing";
    static constexpr const char *kAllowWhoisKey = "privacy_allow_whois";
    static constexpr const char *kSaveHistoryKey = "privacy_save_history";
    static constexpr const char *kBlockedUsersKey = "privacy_blocked_users";
    static constexpr const char *kAllowedUsersKey = "privacy_allowed_users";

    // The store must outlive this object; it is read here.
    explicit PrivacySettings(PreferenceStore &preferences, QObject *parent = nullptr);

    // Reads the seven keys again (missing ones take their defaults).
    void load();

    bool incognito() const { return m_incognito; }
    bool hidePresence() const { return m_hidePresence; }
    bool hideTyping() const { return m_hideTyping; }
    bool allowWhois() const { return m_allowWhois; }
    bool saveHistory() const { return m_saveHistory; }
    const QStringList &blockedUsers() const { return m_blocked; }
    const QStringList &allowedUsers() const { return m_allowed; }
    bool isBlocked(const QString &nick) const;

    // Each changes the object first, then writes its key(s).
    void setIncognito(bool on); // on also turns saving history off; writes both keys
    void setHidePresence(bool on);
    void setHideTyping(bool on);
    void setAllowWhois(bool on);
    void setSaveHistory(bool on); // ignored while incognito
    void blockUser(const QString &nick);
    void unblockUser(const QString &nick);
    void allowUser(const QString &nick);
    void disallowUser(const QString &nick);

private:
    static QStringList normalised(const QStringList &nicks);

    PreferenceStore &m_preferences;
    bool m_incognito = false;
    bool m_hidePresence = false;
    bool m_hideTyping = false;
    bool m_allowWhois = true;
    bool m_saveHistory = true;
    QStringList m_blocked;
    QStringList m_allowed;
};
