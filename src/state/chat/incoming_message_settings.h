#pragma once

#include "models/app_enums.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

class PreferenceStore;

// What the handling of an incoming message reads of the notification and privacy settings,
// under their preference keys. The settings screens write these keys; this is read afresh
// whenever one of them changes.
struct IncomingMessageSettings
{
    static constexpr const char *kChannelLevelsKey = "notification_channel_levels_v1";
    static constexpr const char *kSoundPrivatesKey = "notification_sound_privates";
    static constexpr const char *kSoundMentionsKey = "notification_sound_mentions";
    static constexpr const char *kSystemNotificationsKey = "notification_system_notifications_v1";
    static constexpr const char *kMutedUsersKey = "notification_muted_users_v1";
    static constexpr const char *kMentionSoundKey = "notification_mention_sound_v1";
    static constexpr const char *kDoNotDisturbKey = "notification_do_not_disturb_v1";
    static constexpr const char *kCustomHighlightsKey = "notification_custom_highlights_v1";
    static constexpr const char *kBlockedUsersKey = "privacy_blocked_users";

    // Lower-cased chat name -> level.
    QMap<QString, NotificationLevel> channelLevels;
    bool soundPrivates = false;
    bool soundMentions = false;
    bool systemNotifications = true;
    QSet<QString> mutedUsers; // lower-cased
    MentionSound mentionSound = MentionSound::cuack;
    bool doNotDisturb = false;
    QStringList customHighlights;
    QSet<QString> blockedUsers; // lower-cased

    // Defaults for every missing key; a damaged levels object reads as empty.
    static IncomingMessageSettings fromPreferences(const PreferenceStore &preferences);
    static bool isSettingKey(const QString &key);

    // Stored forms: "all", "mentions", "muted"; "cuack", "alert", "click".
    static NotificationLevel levelFromStored(const QString &text);
    static MentionSound mentionSoundFromStored(const QString &text);
    static QString storedText(NotificationLevel level);
    static QString storedText(MentionSound sound);
};

// The level stored for the lower-cased target, else mentionsOnly.
NotificationLevel levelForTarget(const IncomingMessageSettings &settings, const QString &target);
bool isMutedUser(const IncomingMessageSettings &settings, const QString &nick);
bool isBlockedUser(const IncomingMessageSettings &settings, const QString &nick);
