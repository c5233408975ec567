#pragma once

#include "models/app_enums.h"

#include <QString>
#include <optional>

class PreferenceStore;
struct DisplaySettings;

// The settings the message list and its rows read. The display fields come from the display
// record (DisplaySettingsNotifier, their one reader); the rest from their own keys, read again
// whenever one of them changes (isMessageListKey).
struct MessageListSettings
{
    MessageFormat channelFormat = MessageFormat::compact;
    MessageFormat privateFormat = MessageFormat::compact;
    bool showTimestamp = true;
    bool showInlineChannelAvatar = true;
    double avatarScale = 1.0;
    bool roundedAvatars = false; // "avatar_shape" == "rounded"
    bool compactDensity = false;
    bool threadsInChannels = true;
    bool groupMessages = true;
    bool collapseJoinPart = true;
    double channelFontSize = 15;
    double privateFontSize = 15;
    double emojiSize = 40;
    QString channelFontFamily = QStringLiteral("Roboto");
    QString privateFontFamily = QStringLiteral("Roboto");
    // The desktop's text scaling factor, 0.8..2.4.
    double desktopTextScale = 1.0;
    int textScaleIndex = 1; // "chat_font_size", 0..3
    MessageTimestampPosition timePosition = MessageTimestampPosition::beforeNick;
    ChannelAvatarPosition avatarPosition = ChannelAvatarPosition::left;
    std::optional<int> ownNickColorIndex;
    QString ownAura = QStringLiteral("none");
    // Own messages in the own nick's letter colours, character after character.
    bool rainbowText = false;
    // "enable_reactions_v2": the rows offer their add-reaction control.
    bool reactionsEnabled = true;

    // Display fields from the record, kept to the ranges the settings screens offer.
    static MessageListSettings read(const DisplaySettings &display,
                                    const PreferenceStore &preferences);
    // The record as the store holds it (benchmarks and tests without an app).
    static MessageListSettings read(const PreferenceStore &preferences);
    // The keys outside the display record that the list reads.
    static bool isMessageListKey(const QString &key);

    // "bubble" and "plain" exactly; anything else is compact.
    static MessageFormat formatFromText(const QString &text);
    MessageFormat formatFor(const QString &conversation) const;
    // The chat text scale (0.85, 1.0, 1.15, 1.3) times the conversation's font size / 15,
    // times the desktop's text scale.
    double textFactorFor(const QString &conversation) const;
    const QString &fontFamilyFor(const QString &conversation) const;
    static double textScale(int index);

    bool operator==(const MessageListSettings &) const = default;
};
