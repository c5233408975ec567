#include "state/messages/message_list_settings.h"

#include "state/app/preference_store.h"

#include <QStringList>

namespace {

const QStringList &keys()
{
    static const QStringList k{
        QStringLiteral("message_format_channel"),
        QStringLiteral("message_format_private"),
        QStringLiteral("message_show_timestamp"),
        QStringLiteral("message_show_inline_channel_avatar"),
        QStringLiteral("avatar_scale"),
        QStringLiteral("avatar_shape"),
        QStringLiteral("message_compact_density"),
        QStringLiteral("enable_threads_in_channels"),
        QStringLiteral("enable_reactions_v2"),
        QStringLiteral("message_group_messages"),
        QStringLiteral("message_collapse_join_part"),
        QStringLiteral("message_channel_font_size"),
        QStringLiteral("message_private_font_size"),
        QStringLiteral("message_emoji_size"),
        QStringLiteral("chat_font_size"),
        QStringLiteral("notification_timestamp_position_v1"),
        QStringLiteral("notification_channel_avatar_position_v1"),
        QStringLiteral("notification_nick_color_v1"),
        QStringLiteral("notification_nick_aura_v1"),
        QStringLiteral("notification_nick_letter_colors_v1"),
    };
    return k;
}

// Enum settings are stored as "<Enum>.<member>"; a bare member name is read too.
template<typename E, typename Parse>
E enumSetting(const PreferenceStore &p, const QString &key, E fallback, Parse parse,
              const QString &enumName)
{
    const QString text = p.getString(key);
    if (text.isEmpty())
        return fallback;
    if (const auto v = parse(text))
        return *v;
    if (const auto v = parse(enumName + u'.' + text))
        return *v;
    return fallback;
}

} // namespace

MessageFormat MessageListSettings::formatFromText(const QString &text)
{
    if (text == QLatin1String("bubble"))
        return MessageFormat::bubble;
    if (text == QLatin1String("plain"))
        return MessageFormat::plain;
    return MessageFormat::compact;
}

MessageListSettings MessageListSettings::read(const PreferenceStore &p)
{
    MessageListSettings s;
    s.channelFormat = formatFromText(p.getString(QStringLiteral("message_format_channel")));
    s.privateFormat = formatFromText(p.getString(QStringLiteral("message_format_private")));
    s.showTimestamp = p.getBool(QStringLiteral("message_show_timestamp"), true);
    s.showInlineChannelAvatar =
        p.getBool(QStringLiteral("message_show_inline_channel_avatar"), true);
    s.avatarScale = p.getDouble(QStringLiteral("avatar_scale"), 1.0);
    if (!(s.avatarScale > 0.1 && s.avatarScale < 10))
        s.avatarScale = 1.0;
    s.roundedAvatars = p.getString(QStringLiteral("avatar_shape")) == QLatin1String("rounded");
    s.compactDensity = p.getBool(QStringLiteral("message_compact_density"), false);
    s.threadsInChannels = p.getBool(QStringLiteral("enable_threads_in_channels"), true);
    s.reactionsEnabled = p.getBool(QStringLiteral("enable_reactions_v2"), true);
    s.groupMessages = p.getBool(QStringLiteral("message_group_messages"), true);
    s.collapseJoinPart = p.getBool(QStringLiteral("message_collapse_join_part"), true);
    auto size = [&](const char *key, double fallback) {
        const double v = p.getDouble(QLatin1String(key), fallback);
        return v >= 6 && v <= 60 ? v : fallback;
    };
    s.channelFontSize = size("message_channel_font_size", 15);
    s.privateFontSize = size("message_private_font_size", 15);
    s.emojiSize = size("message_emoji_size", 40);
    const int scale = p.getInt(QStringLiteral("chat_font_size"), 1);
    s.textScaleIndex = scale >= 0 && scale <= 3 ? scale : 1;
    s.timePosition = enumSetting(
        p, QStringLiteral("notification_timestamp_position_v1"),
        MessageTimestampPosition::beforeNick,
        [](const QString &t) { return messageTimestampPositionFromText(t); },
        QStringLiteral("MessageTimestampPosition"));
    s.avatarPosition = enumSetting(
        p, QStringLiteral("notification_channel_avatar_position_v1"), ChannelAvatarPosition::left,
        [](const QString &t) { return channelAvatarPositionFromText(t); },
        QStringLiteral("ChannelAvatarPosition"));
    if (p.contains(QStringLiteral("notification_nick_color_v1"))) {
        const int index = p.getInt(QStringLiteral("notification_nick_color_v1"), -1);
        if (index >= 0)
            s.ownNickColorIndex = index;
    }
    s.ownAura = p.getString(QStringLiteral("notification_nick_aura_v1"), QStringLiteral("none"));
    s.rainbowText = p.getBool(QStringLiteral("notification_nick_letter_colors_v1"), false);
    return s;
}

bool MessageListSettings::isMessageListKey(const QString &key)
{
    return keys().contains(key);
}

MessageFormat MessageListSettings::formatFor(const QString &conversation) const
{
    return conversation.startsWith(u'#') ? channelFormat : privateFormat;
}

double MessageListSettings::textScale(int index)
{
    switch (index) {
    case 0:
        return 0.85;
    case 2:
        return 1.15;
    case 3:
        return 1.3;
    default:
        return 1.0;
    }
}

double MessageListSettings::textFactorFor(const QString &conversation) const
{
    const double size = conversation.startsWith(u'#') ? channelFontSize : privateFontSize;
    return textScale(textScaleIndex) * size / 15.0;
}
