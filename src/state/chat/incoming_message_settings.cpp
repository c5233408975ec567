/*
 * Copies the notification and privacy settings into one plain value that message handling can
 * read, and answers lookups on it. The lookups lower-case the name they are given, so they match
 * only lower-cased entries.
 */
#include "state/chat/incoming_message_settings.h"

#include "state/settings/notification_settings_notifier.h"
#include "state/settings/privacy_settings.h"

IncomingMessageSettings IncomingMessageSettings::from(const NotificationSettingsNotifier &n,
                                                      const PrivacySettings &privacy)
{
    const NotificationSettings &v = n.value();
    IncomingMessageSettings s;
    // Names differing only in case merge into one entry, and the later in map order wins: "#Chat"
    // sorts before "#chat", so the level of "#chat" stays.
    for (auto it = v.channelLevels.cbegin(); it != v.channelLevels.cend(); ++it)
        s.channelLevels.insert(it.key().toLower(), it.value());
    s.soundPrivates = v.soundPrivates;
    s.soundMentions = v.soundMentions;
    s.systemNotifications = v.systemNotifications;
    // Copied as stored, as are the blocked nicks below; isMutedUser and isBlockedUser rely on both
    // being lower-cased already.
    s.mutedUsers = v.mutedUsers;
    s.mentionSound = v.mentionSound;
    s.doNotDisturb = v.doNotDisturb;
    s.highlights = n.highlights();
    s.showJoinPart = v.showJoinPart;
    s.showNickChanges = v.showNickChanges;
    for (const QString &nick : privacy.blockedUsers())
        s.blockedUsers.insert(nick);
    return s;
}

NotificationLevel levelForTarget(const IncomingMessageSettings &settings, const QString &target)
{
    const QString key = target.toLower();
    const auto it = settings.channelLevels.constFind(key);
    if (it != settings.channelLevels.cend())
        return *it;
    return NotificationLevel::mentionsOnly;
}

bool isMutedUser(const IncomingMessageSettings &settings, const QString &nick)
{
    return settings.mutedUsers.contains(nick.toLower());
}

bool isBlockedUser(const IncomingMessageSettings &settings, const QString &nick)
{
    return settings.blockedUsers.contains(nick.toLower());
}
