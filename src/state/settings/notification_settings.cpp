/*
 * Converts notification, message style and profile settings to preference keys and back.
 * Enumerations are stored as words, and lists with structure as compact JSON text. Reading gathers
 * the stored values in a Change and lays it over the current settings with copyWith, so what the
 * Change leaves unset survives. Writing is split in two: write stores the general settings, while
 * the levels per channel have a call of their own.
 */
#include "state/settings/notification_settings.h"

#include "state/app/preference_store.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// Absent, empty or unknown text means all messages, so a damaged entry does not silence a channel.
NotificationLevel NotificationSettings::levelFromStored(const QString &text)
{
    if (text == QLatin1String("mentions"))
        return NotificationLevel::mentionsOnly;
    if (text == QLatin1String("muted"))
        return NotificationLevel::muted;
    return NotificationLevel::allMessages;
}

// Shares its words with sendSoundFromStored but falls back to cuack, while that one falls back to
// the system click. The two must stay apart: an unknown word gives a different sound for each
// setting.
MentionSound NotificationSettings::mentionSoundFromStored(const QString &text)
{
    if (text == QLatin1String("alert"))
        return MentionSound::systemAlert;
    if (text == QLatin1String("click"))
        return MentionSound::systemClick;
    return MentionSound::cuack;
}

MentionSound NotificationSettings::sendSoundFromStored(const QString &text)
{
    if (text == QLatin1String("cuack"))
        return MentionSound::cuack;
    if (text == QLatin1String("alert"))
        return MentionSound::systemAlert;
    return MentionSound::systemClick;
}

// Unknown text gives afterNick, yet read passes "beforeNick" as the default for its key, so a
// missing key and an unreadable value can end in different positions.
MessageTimestampPosition NotificationSettings::timestampPositionFromStored(const QString &text)
{
    if (text == QLatin1String("beforeNick"))
        return MessageTimestampPosition::beforeNick;
    if (text == QLatin1String("afterMessage"))
        return MessageTimestampPosition::afterMessage;
    return MessageTimestampPosition::afterNick;
}

ChannelAvatarPosition NotificationSettings::avatarPositionFromStored(const QString &text)
{
    if (text == QLatin1String("right"))
        return ChannelAvatarPosition::right;
    if (text == QLatin1String("hidden"))
        return ChannelAvatarPosition::hidden;
    return ChannelAvatarPosition::left;
}

// These words are the stored format and must match levelFromStored. Changing "muted" here alone
// would make a muted channel read back as allMessages.
QString NotificationSettings::storedText(NotificationLevel level)
{
    switch (level) {
    case NotificationLevel::allMessages:
        return QStringLiteral("all");
    case NotificationLevel::mentionsOnly:
        return QStringLiteral("mentions");
    case NotificationLevel::muted:
        return QStringLiteral("muted");
    }
    // Reached only by a value outside the enumeration, since every case above returns.
    return QStringLiteral("mentions");
}

// Serves both the mention sound and the send sound, so both readers have to know these three words
// or reach them through their fallback, as "cuack" does for mentions and "click" for sending.
QString NotificationSettings::storedText(MentionSound sound)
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

// The member's name is itself the stored text, so renaming a member of the enumeration also
// changes the format that timestampPositionFromStored has to recognise.
QString NotificationSettings::storedText(MessageTimestampPosition position)
{
    return QString(memberName(position));
}

QString NotificationSettings::storedText(ChannelAvatarPosition position)
{
    return QString(memberName(position));
}

// Starts from a full copy and overwrites the fields that the Change holds; this object stays as it
// was. A field added to the settings needs its own line in the list below, or a change to it is
// silently dropped.
NotificationSettings NotificationSettings::copyWith(const Change &c) const
{
    NotificationSettings n = *this;
// The macro tests and dereferences the field, so it needs the same name in Change and in the
// settings, and an optional type in Change.
#define TX_TAKE(field)                                                                             \
    if (c.field)                                                                                   \
        n.field = *c.field;
    TX_TAKE(channelLevels)
    TX_TAKE(soundPrivates)
    TX_TAKE(soundMentions)
    TX_TAKE(systemNotifications)
    TX_TAKE(soundJoinPart)
    TX_TAKE(soundForSend)
    TX_TAKE(sendSound)
    TX_TAKE(mutedUsers)
    TX_TAKE(mentionSound)
    TX_TAKE(nickAutocomplete)
    TX_TAKE(timestampPosition)
    TX_TAKE(channelAvatarPosition)
    TX_TAKE(nickColor)
    TX_TAKE(timestampColor)
    TX_TAKE(nickBold)
    TX_TAKE(nickLetterColors)
    TX_TAKE(doNotDisturb)
    TX_TAKE(showAvatarNotifications)
    TX_TAKE(showJoinPart)
    TX_TAKE(showNickChanges)
    TX_TAKE(soundsEnabled)
    TX_TAKE(connectionMusic)
    TX_TAKE(musicRequests)
    TX_TAKE(horoscope)
    TX_TAKE(chatStylePreset)
    TX_TAKE(nickAura)
    TX_TAKE(nickAuraRevision)
    TX_TAKE(gender)
    TX_TAKE(biography)
    TX_TAKE(country)
    TX_TAKE(age)
    TX_TAKE(maritalStatus)
    TX_TAKE(birthdayDay)
    TX_TAKE(birthdayMonth)
    TX_TAKE(birthdayYear)
    TX_TAKE(presenceStatus)
    TX_TAKE(privateMessagesOpen)
    TX_TAKE(callsActive)
    TX_TAKE(customActions)
    TX_TAKE(customHighlights)
#undef TX_TAKE
    return n;
}

namespace {

QString k(const char *key)
{
    return QLatin1String(key);
}

// Tells a missing key from a stored zero: with a fallback of 30, a missing key gives 30 while a
// stored 0 gives 0.
std::optional<int> optionalInt(const PreferenceStore &p, const char *key,
                               std::optional<int> fallback = std::nullopt)
{
    if (!p.contains(k(key)))
        return fallback;
    return p.getInt(k(key));
}

void writeOptionalInt(PreferenceStore &p, const char *key, std::optional<int> value)
{
    if (value)
        p.setInt(k(key), *value);
    else
        p.remove(k(key));
}

} // namespace

// Takes the store's values over current, except that profile texts already held win over stored
// ones. Fields not gathered here, such as nickAuraRevision, pass through from current.
NotificationSettings NotificationSettings::read(const PreferenceStore &p,
                                                const NotificationSettings &current)
{
    Change c;
    QMap<QString, NotificationLevel> levels;
    const QString levelsText = p.getString(k(kChannelLevelsKey));
    if (!levelsText.isEmpty()) {
        const QJsonDocument doc = QJsonDocument::fromJson(levelsText.toUtf8());
        // Empty text, broken JSON or JSON that is not an object leaves the map empty, and that
        // empty map is what goes into the Change.
        if (doc.isObject()) {
            const QJsonObject obj = doc.object();
            // A value that is not a string turns into empty text, and so into allMessages, without
            // spoiling the other channels.
            for (auto it = obj.begin(); it != obj.end(); ++it)
                levels.insert(it.key(), levelFromStored(it.value().toString()));
        }
    }
    c.channelLevels = levels;

    c.soundPrivates = p.getBool(k(kSoundPrivatesKey), false);
    c.soundMentions = p.getBool(k(kSoundMentionsKey), false);
    c.systemNotifications = p.getBool(k(kSystemNotificationsKey), true);
    c.soundJoinPart = p.getBool(k(kSoundJoinPartKey), false);
    c.soundForSend = p.getBool(k(kSoundForSendKey), false);
    c.nickAutocomplete = p.getBool(k(kNickAutocompleteKey), true);
    c.nickBold = p.getBool(k(kNickBoldKey), false);
    c.nickLetterColors = p.getBool(k(kNickLetterColorsKey), false);
    c.doNotDisturb = p.getBool(k(kDoNotDisturbKey), false);
    c.showAvatarNotifications = p.getBool(k(kShowAvatarNotificationsKey), true);
    c.showJoinPart = p.getBool(k(kShowJoinPartKey), true);
    c.showNickChanges = p.getBool(k(kShowNickChangesKey), true);
    c.soundsEnabled = p.getBool(k(kSoundsEnabledKey), true);
    c.connectionMusic = p.getBool(k(kConnectionMusicKey), true);
    c.musicRequests = p.getBool(k(kMusicRequestsKey), true);
    c.horoscope = p.getBool(k(kHoroscopeKey), false);
    c.privateMessagesOpen = p.getBool(k(kPrivateMessagesOpenKey), true);
    c.callsActive = p.getBool(k(kCallsActiveKey), true);
    // Lower-casing merges entries that differ only in case: "Ana" and "ana" become one. Whoever
    // looks a nick up in the set has to lower-case it first.
    QSet<QString> muted;
    for (const QString &nick : p.getStringList(k(kMutedUsersKey)))
        muted.insert(nick.toLower());
    c.mutedUsers = muted;

    c.mentionSound = mentionSoundFromStored(p.getString(k(kMentionSoundKey), "cuack"));
    c.timestampPosition =
        timestampPositionFromStored(p.getString(k(kTimestampPositionKey), "beforeNick"));
    c.channelAvatarPosition =
        avatarPositionFromStored(p.getString(k(kChannelAvatarPositionKey), "left"));
    c.sendSound = sendSoundFromStored(p.getString(k(kSendSoundKey), "click"));

    c.nickColor = optionalInt(p, kNickColorKey);
    c.timestampColor = optionalInt(p, kTimestampColorKey);

    // A profile text already filled in (by the editor, before the load) is kept.
    auto text = [&](const QString &held, const char *key) {
        // Held text wins and the store only fills a blank, so a text that was emptied in memory
        // comes back from the store if it is still there.
        return held.isEmpty() ? p.getString(k(key)) : held;
    };
    c.gender = text(current.gender, kGenderKey);
    c.biography = text(current.biography, kBiographyKey);
    c.country = text(current.country, kCountryKey);
    c.maritalStatus = text(current.maritalStatus, kMaritalStatusKey);
    // The numbers work the other way round from the texts: a stored number wins, and the current
    // one stays only when the key is missing.
    c.age = optionalInt(p, kAgeKey, current.age);
    c.birthdayDay = optionalInt(p, kBirthdayDayKey, current.birthdayDay);
    c.birthdayMonth = optionalInt(p, kBirthdayMonthKey, current.birthdayMonth);
    c.birthdayYear = optionalInt(p, kBirthdayYearKey, current.birthdayYear);
    c.presenceStatus = p.getString(k(kPresenceStatusKey), QStringLiteral("online"));
    c.chatStylePreset = p.getString(k(kChatStylePresetKey), QStringLiteral("default"));
    c.nickAura = p.getString(k(kNickAuraKey), QStringLiteral("none"));

    c.customHighlights = p.getStringList(k(kCustomHighlightsKey));
    QList<CustomAction> actions;
    const QString actionsText = p.getString(k(kCustomActionsKey));
    if (!actionsText.isEmpty()) {
        const QJsonDocument doc = QJsonDocument::fromJson(actionsText.toUtf8());
        // A document that is not an array gives an empty one below, so the loop does not run and
        // this flag alone marks the failure.
        bool ok = doc.isArray();
        for (const QJsonValue &v : doc.array()) {
            const QJsonObject o = v.toObject();
            // The list is taken whole or not at all: if the second of three actions lacks a label,
            // the first is discarded too.
            if (!v.isObject() || !o.value("emoji").isString() || !o.value("label").isString()) {
                ok = false;
                break;
            }
            actions.append({o.value("emoji").toString(), o.value("label").toString()});
        }
        if (!ok)
            actions.clear();
    }
    c.customActions = actions;
    // Nothing in current is altered; the caller gets a new object and has to put it in place
    // itself.
    return current.copyWith(c);
}

// Writes from memory without looking at what the store holds, so settings that were never read
// replace the stored ones. Channel levels are not included: a change to them needs
// writeChannelLevels.
void NotificationSettings::write(PreferenceStore &p) const
{
    p.setBool(k(kSoundPrivatesKey), soundPrivates);
    p.setBool(k(kSoundMentionsKey), soundMentions);
    p.setBool(k(kSystemNotificationsKey), systemNotifications);
    p.setBool(k(kDoNotDisturbKey), doNotDisturb);
    // A QSet has no fixed order, so sorting makes the same set of nicks give the same stored list
    // each time.
    QStringList muted(mutedUsers.begin(), mutedUsers.end());
    muted.sort();
    p.setStringList(k(kMutedUsersKey), muted);
    p.setString(k(kMentionSoundKey), storedText(mentionSound));
    p.setBool(k(kSoundForSendKey), soundForSend);
    p.setBool(k(kSoundJoinPartKey), soundJoinPart);
    p.setBool(k(kNickAutocompleteKey), nickAutocomplete);
    p.setString(k(kTimestampPositionKey), storedText(timestampPosition));
    p.setString(k(kChannelAvatarPositionKey), storedText(channelAvatarPosition));
    writeOptionalInt(p, kNickColorKey, nickColor);
    p.setBool(k(kNickBoldKey), nickBold);
    p.setBool(k(kNickLetterColorsKey), nickLetterColors);
    writeOptionalInt(p, kTimestampColorKey, timestampColor);
    p.setString(k(kSendSoundKey), storedText(sendSound));
    p.setBool(k(kShowJoinPartKey), showJoinPart);
    p.setBool(k(kShowNickChangesKey), showNickChanges);
    p.setBool(k(kSoundsEnabledKey), soundsEnabled);
    p.setBool(k(kConnectionMusicKey), connectionMusic);
    p.setBool(k(kMusicRequestsKey), musicRequests);
    p.setBool(k(kHoroscopeKey), horoscope);
    p.setString(k(kChatStylePresetKey), chatStylePreset);
    p.setString(k(kNickAuraKey), nickAura);
    p.setString(k(kGenderKey), gender);
    p.setString(k(kBiographyKey), biography);
    p.setString(k(kCountryKey), country);
    writeOptionalInt(p, kAgeKey, age);
    p.setString(k(kMaritalStatusKey), maritalStatus);
    writeOptionalInt(p, kBirthdayDayKey, birthdayDay);
    writeOptionalInt(p, kBirthdayMonthKey, birthdayMonth);
    writeOptionalInt(p, kBirthdayYearKey, birthdayYear);
    p.setString(k(kPresenceStatusKey), presenceStatus);
    p.setBool(k(kPrivateMessagesOpenKey), privateMessagesOpen);
    p.setBool(k(kCallsActiveKey), callsActive);
    QJsonArray actions;
    // The names "emoji" and "label" must match those read checks, or the whole list is rejected at
    // the next load. With no actions the text is "[]", which reads back as a valid empty list.
    for (const CustomAction &a : customActions)
        actions.append(QJsonObject{{"emoji", a.emoji}, {"label", a.label}});
    p.setString(k(kCustomActionsKey),
                QString::fromUtf8(QJsonDocument(actions).toJson(QJsonDocument::Compact)));
    p.setStringList(k(kCustomHighlightsKey), customHighlights);
}

// Stores the whole map as one JSON object, for example {"#chat":"muted"}, replacing the earlier
// text. A channel missing from the map therefore disappears from the store as well, and an empty
// map is written as "{}".
void NotificationSettings::writeChannelLevels(PreferenceStore &p) const
{
    QJsonObject obj;
    for (auto it = channelLevels.cbegin(); it != channelLevels.cend(); ++it)
        obj.insert(it.key(), storedText(it.value()));
    p.setString(k(kChannelLevelsKey),
                QString::fromUtf8(QJsonDocument(obj).toJson(QJsonDocument::Compact)));
}
