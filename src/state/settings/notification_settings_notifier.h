#pragma once

#include "state/app/state_notifier.h"
#include "state/chat/mention_match.h"
#include "state/settings/notification_settings.h"

class PreferenceStore;

// The one owner of the notification_* keys: holds the record every screen watches, reads it
// from the store once and writes the whole record back after each change (the chat levels
// under their own key). Readers of these keys read this notifier, not the store.
class NotificationSettingsNotifier : public StateNotifier
{
    Q_OBJECT
public:
    // The store must outlive the notifier; it is read here, once.
    explicit NotificationSettingsNotifier(PreferenceStore &preferences, QObject *parent = nullptr);

    const NotificationSettings &value() const { return m_value; }
    // Compiled when the highlight list changes, never per message.
    const HighlightMatcher &highlights() const { return m_highlights; }

    // Reads the store again (after a restore); changes made since stay only if stored.
    void reload();

    // Connection music plays only with music and sounds on and do-not-disturb off.
    bool isConnectionMusicAllowed() const;

    void toggleSystemNotifications();
    void toggleConnectionMusic();
    void toggleSoundJoinPart();
    void toggleSoundMentions();
    void toggleSoundPrivates();
    void setDoNotDisturb(bool on);
    void setMentionSound(MentionSound sound);
    void setCustomHighlights(const QStringList &highlights);
    // Keyed by the chat name in lower case; stores only the levels.
    void setChannelLevel(const QString &chat, NotificationLevel level);
    void setNickAura(const QString &aura);
    // Any other change of the record, stored the same way.
    void update(const NotificationSettings::Change &change);

    NotificationLevel levelFor(const QString &chat) const;

private:
    void replace(NotificationSettings next);

    PreferenceStore &m_preferences;
    NotificationSettings m_value;
    HighlightMatcher m_highlights;
};
