#pragma once

#include "models/app_enums.h"
#include "state/chat/mention_match.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

class NotificationSettingsNotifier;
class PrivacySettings;

// What the handling of an incoming message reads of the notification and privacy settings.
// Taken from their notifiers, afresh whenever one of them changes.
struct IncomingMessageSettings
{
    // Lower-cased chat name -> level.
    QMap<QString, NotificationLevel> channelLevels;
    bool soundPrivates = false;
    bool soundMentions = false;
    bool systemNotifications = true;
    QSet<QString> mutedUsers; // lower-cased
    MentionSound mentionSound = MentionSound::cuack;
    bool doNotDisturb = false;
    HighlightMatcher highlights;
    QSet<QString> blockedUsers; // lower-cased
    // Whether the chat view shows joins, parts and quits, and nick changes.
    bool showJoinPart = true;
    bool showNickChanges = true;

    static IncomingMessageSettings from(const NotificationSettingsNotifier &notifications,
                                        const PrivacySettings &privacy);
};

// The level stored for the lower-cased target, else mentionsOnly.
NotificationLevel levelForTarget(const IncomingMessageSettings &settings, const QString &target);
bool isMutedUser(const IncomingMessageSettings &settings, const QString &nick);
bool isBlockedUser(const IncomingMessageSettings &settings, const QString &nick);
