/*
 * Turns stored preferences into the plain values the message list draws with, replacing unusable
 * numbers and enum texts by defaults or limits. The one-argument read fetches the display settings
 * and hands them to the other overload, which takes most fields from them and the rest straight
 * from the store. isMessageListKey recognises just the keys of that second group. The
 * per-conversation methods then choose between channel and private values by the leading '#'.
 */
#include "state/messages/message_list_settings.h"

#include "state/app/preference_store.h"
#include "state/settings/display_settings_notifier.h"

#include <algorithm>
#include <cmath>

#include <QStringList>

namespace {

// A preference that read takes directly from the store belongs here too; otherwise
// isMessageListKey answers false for it.
const QStringList &keys()
{
    static const QStringList k{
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
    // The text is tried as stored first, then with the enum's name in front: "left" is retried as
    // "ChannelAvatarPosition.left". Text that neither attempt recognises yields the fallback, as
    // an empty one does.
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
    // Any other text, the empty one included, means compact.
    return MessageFormat::compact;
}

MessageListSettings MessageListSettings::read(const PreferenceStore &p)
{
    return read(DisplaySettingsNotifier::read(p), p);
}

MessageListSettings MessageListSettings::read(const DisplaySettings &d, const PreferenceStore &p)
{
    MessageListSettings s;
    s.channelFormat = d.channelFormat;
    s.privateFormat = d.privateFormat;
    s.showTimestamp = d.showTimestamp;
    s.showInlineChannelAvatar = d.showInlineChannelAvatar;
    // Finiteness is tested first because std::clamp cannot bring a NaN into range. A NaN or
    // infinite value takes the lower limit, so an infinite font size becomes 10, not 30.
    auto within = [](double v, double lo, double hi) {
        return std::isfinite(v) ? std::clamp(v, lo, hi) : lo;
    };
    s.avatarScale = within(d.avatarScale, 0.6, 1.6);
    s.roundedAvatars = d.avatarShape == QLatin1String("rounded");
    s.compactDensity = d.compactDensity;
    s.threadsInChannels = d.threadsInChannels;
    s.reactionsEnabled = d.reactionsEnabled;
    s.groupMessages = d.groupMessages;
    s.collapseJoinPart = d.collapseJoinPart;
    s.channelFontSize = within(d.channelFontSize, 10, 30);
    s.privateFontSize = within(d.privateFontSize, 10, 30);
    s.emojiSize = within(d.emojiSize, 16, 80);
    s.channelFontFamily = d.channelFontFamily;
    s.privateFontFamily = d.privateFontFamily;
    const int scale = p.getInt(QStringLiteral("chat_font_size"), 1);
    // An index out of range goes back to 1, the neutral scale, rather than to the nearest end: 7
    // gives 1, not 3.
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
    // With the key absent or its number negative, ownNickColorIndex keeps its initial value, so
    // "no colour chosen" stays distinct from index 0.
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
    // The same '#' test as in textFactorFor and fontFamilyFor. The three must agree, or a
    // conversation would mix channel and private settings.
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
    // Covers index 1 and every index without a case of its own.
    default:
        return 1.0;
    }
}

double MessageListSettings::textFactorFor(const QString &conversation) const
{
    const double size = conversation.startsWith(u'#') ? channelFontSize : privateFontSize;
    // A font size of 15 is neutral. Size 18 with index 2 gives 1.15 * 18 / 15 = 1.38, which
    // desktopTextScale then multiplies.
    return textScale(textScaleIndex) * size / 15.0 * desktopTextScale;
}

const QString &MessageListSettings::fontFamilyFor(const QString &conversation) const
{
    // The reference points into this object, so it must not outlive it; copy the string when the
    // settings may be replaced.
    return conversation.startsWith(u'#') ? channelFontFamily : privateFontFamily;
}
