#pragma once

#include "models/app_enums.h"
#include "state/app/state_notifier.h"

#include <QString>
#include <QStringList>

class PreferenceStore;

// How chat messages look and which message features are on; each field under a key of its own.
struct DisplaySettings
{
    MessageFormat channelFormat = MessageFormat::compact;
    MessageFormat privateFormat = MessageFormat::compact;
    bool showTimestamp = true;
    bool showInlineChannelAvatar = true;
    double channelFontSize = 15;
    double privateFontSize = 15;
    QString channelFontFamily = QStringLiteral("Roboto");
    QString privateFontFamily = QStringLiteral("Roboto");
    double emojiSize = 40;
    double avatarScale = 1.0;
    QString avatarShape = QStringLiteral("circle"); // or "rounded"
    bool threadsInChannels = true;
    bool reactionsEnabled = true;
    bool animatedAvatars = true;
    bool doubleTapOpensPrivate = true;
    bool groupMessages = true;
    bool collapseJoinPart = true;
    bool compactDensity = false;
    bool showIdle = false;

    bool operator==(const DisplaySettings &) const = default;
};

// The one holder of DisplaySettings. It reads the store when made (a field stored with the
// wrong type, or a size that is not a finite positive number, keeps its default alone) and
// writes a field's key at each change, memory first. A key written by anyone else is read
// again.
class DisplaySettingsNotifier : public ValueNotifier<DisplaySettings>
{
public:
    static constexpr const char *kChannelFormat = "message_format_channel";
    static constexpr const char *kPrivateFormat = "message_format_private";
    static constexpr const char *kShowTimestamp = "message_show_timestamp";
    static constexpr const char *kShowInlineChannelAvatar = "message_show_inline_channel_avatar";
    static constexpr const char *kChannelFontSize = "message_channel_font_size";
    static constexpr const char *kPrivateFontSize = "message_private_font_size";
    static constexpr const char *kChannelFontFamily = "message_channel_font_family";
    static constexpr const char *kPrivateFontFamily = "message_private_font_family";
    static constexpr const char *kEmojiSize = "message_emoji_size";
    static constexpr const char *kAvatarScale = "avatar_scale";
    static constexpr const char *kAvatarShape = "avatar_shape";
    static constexpr const char *kThreadsInChannels = "enable_threads_in_channels";
    static constexpr const char *kReactions = "enable_reactions_v2";
    static constexpr const char *kAnimatedAvatars = "enable_animated_avatars";
    static constexpr const char *kDoubleTapOpensPrivate = "double_tap_opens_private_message";
    static constexpr const char *kGroupMessages = "message_group_messages";
    static constexpr const char *kCollapseJoinPart = "message_collapse_join_part";
    static constexpr const char *kCompactDensity = "message_compact_density";
    static constexpr const char *kShowIdle = "message_show_idle";

    // The families the screens offer.
    static QStringList fontFamilies();

    explicit DisplaySettingsNotifier(PreferenceStore &preferences, QObject *parent = nullptr);
    static DisplaySettings read(const PreferenceStore &preferences);
    static bool isDisplayKey(const QString &key);

    void setChannelFormat(MessageFormat format);
    void setPrivateFormat(MessageFormat format);
    void setShowTimestamp(bool on);
    void setShowInlineChannelAvatar(bool on);
    void setChannelFontSize(double px); // 10..30
    void setPrivateFontSize(double px); // 10..30
    void setChannelFontFamily(const QString &family);
    void setPrivateFontFamily(const QString &family);
    void setEmojiSize(double px);      // 16..80
    void setAvatarScale(double scale); // 0.6..1.6
    void setAvatarShape(const QString &shape); // "rounded", anything else "circle"
    void setThreadsInChannels(bool on);
    void setReactionsEnabled(bool on);
    void setAnimatedAvatars(bool on);
    void setDoubleTapOpensPrivate(bool on);
    void setCompactDensity(bool on);
    void setShowIdle(bool on);

private:
    template<typename F> void change(F &&edit);
    PreferenceStore &m_preferences;
};
