#include "state/chat/incoming_message_settings.h"

#include "state/app/preference_store.h"

#include <QJsonDocument>
#include <QJsonObject>

NotificationLevel IncomingMessageSettings::levelFromStored(const QString &text)
{
    if (text == QLatin1String("mentions"))
        return NotificationLevel::mentionsOnly;
    if (text == QLatin1String("muted"))
        return NotificationLevel::muted;
    return NotificationLevel::allMessages;
}

MentionSound IncomingMessageSettings::mentionSoundFromStored(const QString &text)
{
    if (text == QLatin1String("alert"))
        return MentionSound::systemAlert;
    if (text == QLatin1String("click"))
        return MentionSound::systemClick;
    return MentionSound::cuack;
}

QString IncomingMessageSettings::storedText(NotificationLevel level)
{
    switch (level) {
    case NotificationLevel::allMessages:
        return QStringLiteral("all");
    case NotificationLevel::mentionsOnly:
        return QStringLiteral("mentions");
    case NotificationLevel::muted:
        return QStringLiteral("muted");
    }
    return QStringLiteral("mentions");
}

QString IncomingMessageSettings::storedText(MentionSound sound)
{
    switch (sound) {
    case MentionSound::cuack:
        return QStringLiteral("cuack");
    case MentionSound::systemAlert:
        return QStringLiteral("alert");
    case MentionSound::systemClick:
        return QStringLiteral("click");
    }
    return QStringLiteral("cuack");
}

bool IncomingMessageSettings::isSettingKey(const QString &key)
{
    return key.startsWith(QLatin1String("notification_")) || key == QLatin1String(kBlockedUsersKey);
}

IncomingMessageSettings IncomingMessageSettings::fromPreferences(const PreferenceStore &p)
{
    IncomingMessageSettings s;
    const QString levels = p.getString(QLatin1String(kChannelLevelsKey));
    if (!levels.isEmpty()) {
        const QJsonDocument doc = QJsonDocument::fromJson(levels.toUtf8());
        if (doc.isObject()) {
            const QJsonObject obj = doc.object();
            for (auto it = obj.begin(); it != obj.end(); ++it)
                s.channelLevels.insert(it.key().toLower(), levelFromStored(it.value().toString()));
        }
    }
    s.soundPrivates = p.getBool(QLatin1String(kSoundPrivatesKey), false);
    s.soundMentions = p.getBool(QLatin1String(kSoundMentionsKey), false);
    s.systemNotifications = p.getBool(QLatin1String(kSystemNotificationsKey), true);
    for (const QString &nick : p.getStringList(QLatin1String(kMutedUsersKey)))
        s.mutedUsers.insert(nick.toLower());
    s.mentionSound = mentionSoundFromStored(
        p.getString(QLatin1String(kMentionSoundKey), QStringLiteral("cuack")));
    s.doNotDisturb = p.getBool(QLatin1String(kDoNotDisturbKey), false);
    s.customHighlights = p.getStringList(QLatin1String(kCustomHighlightsKey));
    for (const QString &nick : p.getStringList(QLatin1String(kBlockedUsersKey)))
        s.blockedUsers.insert(nick.toLower());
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
