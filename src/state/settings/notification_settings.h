/*
 * Holds the user's notification, chat-display and profile choices as one comparable value record,
 * together with the store keys they are saved under. Data goes in a circle: read() builds a record
 * from the store, copyWith() applies a Change to give the next record, and write() puts that one
 * back. The chat levels travel apart from the rest, through writeChannelLevels(). The enum fields
 * pass through text, with storedText() on the way out and the matching FromStored function on the
 * way in.
 */
#pragma once

#include "models/app_enums.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

class PreferenceStore;

// One quick action the user defined, stored as {"emoji": ..., "label": ...}.
struct CustomAction
{
    QString emoji;
    QString label;
    // The defaulted comparison of NotificationSettings compares its customActions list, so it
    // needs this operator on the elements.
    bool operator==(const CustomAction &) const = default;
};

// Everything kept under the notification_* keys: how incoming messages sound and notify, and a
// few chat-display and profile choices that share the key family. Immutable in use: a change
// makes a new record through copyWith.
struct NotificationSettings
{
    // These strings name data already saved on users' machines. Changing one makes the saved
    // choice read as missing, so the C++ name can change freely but the text can't.
    static constexpr const char *kChannelLevelsKey = "notification_channel_levels_v1";
    // This key and the next have no version suffix; they have to stay that way to find what is
    // stored.
    static constexpr const char *kSoundPrivatesKey = "notification_sound_privates";
    static constexpr const char *kSoundMentionsKey = "notification_sound_mentions";
    static constexpr const char *kSystemNotificationsKey = "notification_system_notifications_v1";
    static constexpr const char *kSoundJoinPartKey = "notification_sound_join_part_v1";
    static constexpr const char *kSoundForSendKey = "notification_sound_for_send_v1";
    static constexpr const char *kSendSoundKey = "notification_send_sound_v1";
    static constexpr const char *kMutedUsersKey = "notification_muted_users_v1";
    static constexpr const char *kMentionSoundKey = "notification_mention_sound_v1";
    static constexpr const char *kNickAutocompleteKey = "notification_nick_autocomplete_v1";
    static constexpr const char *kTimestampPositionKey = "notification_timestamp_position_v1";
    static constexpr const char *kChannelAvatarPositionKey =
        "notification_channel_avatar_position_v1";
    static constexpr const char *kNickColorKey = "notification_nick_color_v1";
    static constexpr const char *kTimestampColorKey = "notification_timestamp_color_v1";
    static constexpr const char *kNickBoldKey = "notification_nick_bold_v1";
    static constexpr const char *kNickLetterColorsKey = "notification_nick_letter_colors_v1";
    static constexpr const char *kDoNotDisturbKey = "notification_do_not_disturb_v1";
    static constexpr const char *kShowAvatarNotificationsKey =
        "notification_show_avatar_notifications_v1";
    static constexpr const char *kShowJoinPartKey = "notification_show_join_part_v1";
    static constexpr const char *kShowNickChangesKey = "notification_show_nick_changes_v1";
    static constexpr const char *kSoundsEnabledKey = "notification_sounds_enabled_v1";
    static constexpr const char *kConnectionMusicKey = "notification_connection_music_v1";
    static constexpr const char *kMusicRequestsKey = "notification_music_requests_v1";
    static constexpr const char *kHoroscopeKey = "notification_horoscope_v1";
    static constexpr const char *kChatStylePresetKey = "notification_chat_style_preset_v1";
    static constexpr const char *kNickAuraKey = "notification_nick_aura_v1";
    static constexpr const char *kGenderKey = "notification_gender_v1";
    static constexpr const char *kBiographyKey = "notification_biography_v1";
    static constexpr const char *kCountryKey = "notification_country_v1";
    static constexpr const char *kAgeKey = "notification_age_v1";
    static constexpr const char *kMaritalStatusKey = "notification_marital_status_v1";
    static constexpr const char *kBirthdayDayKey = "notification_birthday_day_v1";
    static constexpr const char *kBirthdayMonthKey = "notification_birthday_month_v1";
    static constexpr const char *kBirthdayYearKey = "notification_birthday_year_v1";
    static constexpr const char *kPresenceStatusKey = "notification_presence_status_v1";
    static constexpr const char *kPrivateMessagesOpenKey = "notification_private_messages_open_v1";
    static constexpr const char *kCallsActiveKey = "notification_calls_active_v1";
    static constexpr const char *kCustomActionsKey = "notification_custom_actions_v1";
    static constexpr const char *kCustomHighlightsKey = "notification_custom_highlights_v1";

    // A chat with no entry gets mentionsOnly from the notifier's levelFor(). Entries set through
    // the notifier have lower-case keys, but keys read from the store may have another case.
    QMap<QString, NotificationLevel> channelLevels; // chat name as stored -> level
    // The initial values here and below double as the defaults: the notifier starts from them and
    // hands a fresh record to read() on reload.
    bool soundPrivates = false;
    bool soundMentions = false;
    bool systemNotifications = true;
    bool soundJoinPart = false;
    // The switch for the send sound; sendSound below holds which sound it is, so the choice
    // survives switching it off.
    bool soundForSend = false;
    MentionSound sendSound = MentionSound::systemClick;
    // Look names up in lower case, because the set compares exact text.
    QSet<QString> mutedUsers; // lower case
    MentionSound mentionSound = MentionSound::cuack;
    bool nickAutocomplete = true;
    MessageTimestampPosition timestampPosition = MessageTimestampPosition::beforeNick;
    ChannelAvatarPosition channelAvatarPosition = ChannelAvatarPosition::left;
    // An opaque colour has its top bit set and so is negative as an int: 0xFFFF0000 is held as
    // -65536. Convert to an unsigned type before shifting out channels. None means no colour
    // chosen, which differs from 0, a fully transparent black.
    std::optional<int> nickColor;      // ARGB
    std::optional<int> timestampColor; // ARGB
    bool nickBold = false;
    bool nickLetterColors = false;
    bool doNotDisturb = false;
    bool showAvatarNotifications = true;
    bool showJoinPart = true;
    bool showNickChanges = true;
    bool soundsEnabled = true;
    bool connectionMusic = true;
    bool musicRequests = true;
    bool horoscope = false;
    QString chatStylePreset = QStringLiteral("default");
    QString nickAura = QStringLiteral("none");
    // Counts aura changes since the notifier was made: setNickAura() and reload() add one when the
    // aura differs. It takes part in the comparison below like the other fields.
    int nickAuraRevision = 0; // not stored
    QString gender;
    QString biography;
    QString country;
    // None is an unanswered question and is stored by removing the key, so it can't be confused
    // with a number.
    std::optional<int> age;
    QString maritalStatus;
    // The parts are separate optionals, so a day and month can be held without a year.
    std::optional<int> birthdayDay;
    std::optional<int> birthdayMonth;
    std::optional<int> birthdayYear;
    QString presenceStatus = QStringLiteral("online");
    bool privateMessagesOpen = true;
    bool callsActive = true;
    QList<CustomAction> customActions;
    QStringList customHighlights;

    // The notifier announces a change when this comparison says the records differ. A field added
    // to the record joins in by itself, provided its type can be compared.
    bool operator==(const NotificationSettings &) const = default;

    // Each field given replaces the one held; for the clearable ones an inner none clears.
    struct Change
    {
        // The map given replaces the whole map held, so to change one chat copy the current map,
        // edit the copy and pass that.
        std::optional<QMap<QString, NotificationLevel>> channelLevels;
        // Callers fill this struct with designated initialisers, which must follow the order of
        // declaration. Reordering members can stop a caller that names several of them from
        // compiling.
        std::optional<bool> soundPrivates, soundMentions, systemNotifications, soundJoinPart,
            soundForSend;
        std::optional<MentionSound> sendSound;
        std::optional<QSet<QString>> mutedUsers;
        std::optional<MentionSound> mentionSound;
        std::optional<bool> nickAutocomplete;
        std::optional<MessageTimestampPosition> timestampPosition;
        std::optional<ChannelAvatarPosition> channelAvatarPosition;
        // The outer optional says whether to touch the field, the inner one is the new value.
        // Assigning std::nullopt leaves the colour as it is; assigning std::optional<int>{} clears
        // it.
        std::optional<std::optional<int>> nickColor, timestampColor;
        std::optional<bool> nickBold, nickLetterColors, doNotDisturb, showAvatarNotifications,
            showJoinPart, showNickChanges, soundsEnabled, connectionMusic, musicRequests, horoscope;
        std::optional<QString> chatStylePreset, nickAura;
        // Applying a new nickAura doesn't raise the revision by itself; whoever builds the Change
        // sets both, as setNickAura() does.
        std::optional<int> nickAuraRevision;
        // Text fields have a single optional: none keeps the text, and an empty string is how to
        // blank it.
        std::optional<QString> gender, biography, country;
        std::optional<std::optional<int>> age;
        std::optional<QString> maritalStatus;
        std::optional<std::optional<int>> birthdayDay, birthdayMonth, birthdayYear;
        std::optional<QString> presenceStatus;
        std::optional<bool> privateMessagesOpen, callsActive;
        // Replaces the whole list; there is no merging with the actions held.
        std::optional<QList<CustomAction>> customActions;
        std::optional<QStringList> customHighlights;
    };
    // Leaves this record untouched and returns the new one, so the caller can compare the two
    // before adopting it.
    NotificationSettings copyWith(const Change &change) const;

    // The stored record; `current` supplies what a missing profile key keeps. Damaged JSON in
    // the levels or the actions gives an empty map or list.
    static NotificationSettings read(const PreferenceStore &store,
                                     const NotificationSettings &current);
    // Every stored field but the channel levels; a none removes its key.
    void write(PreferenceStore &store) const;
    // A Change that carries channelLevels needs this call to be saved, since write() leaves them
    // out.
    void writeChannelLevels(PreferenceStore &store) const;

    // The readers return a plain enum and no optional, so a caller can't tell unknown text from a
    // real choice.
    static NotificationLevel levelFromStored(const QString &text);
    // Two readers serve the one MentionSound type, because its two fields start from different
    // defaults, cuack here and systemClick for sending. Use the reader that belongs to the field.
    static MentionSound mentionSoundFromStored(const QString &text);
    static MentionSound sendSoundFromStored(const QString &text);
    static MessageTimestampPosition timestampPositionFromStored(const QString &text);
    static ChannelAvatarPosition avatarPositionFromStored(const QString &text);
    // The overload is picked by the enum's type. Each text produced has to be one the matching
    // reader understands, or the choice is lost at the next start.
    static QString storedText(NotificationLevel level);
    static QString storedText(MentionSound sound);
    static QString storedText(MessageTimestampPosition position);
    static QString storedText(ChannelAvatarPosition position);
};
