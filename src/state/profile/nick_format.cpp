/*
 * Decodes and changes the own nick's style: a stored colour is either a small palette index or an
 * opaque ARGB value kept in 32 bits, and changes go to the notification settings. The setters that
 * take a publish callback change the settings first and then call it, unless it is empty.
 */
#include "nick_format.h"

#include "state/chat/member_list.h"
#include "state/settings/notification_settings_notifier.h"

#include <algorithm>

namespace NickFormat {

quint32 mixedColour(int red, int green, int blue)
{
    auto byte = [](int v) { return quint32(std::clamp(v, 0, 255)); };
    return 0xFF000000u | (byte(red) << 16) | (byte(green) << 8) | byte(blue);
}

std::optional<quint32> nickColourValue(std::optional<int> stored)
{
    if (!stored)
        return std::nullopt;
    const QList<quint32> &palette = nickPalette();
    if (*stored >= 0 && *stored < palette.size())
        return palette.at(*stored);
    // A stored opaque colour is a negative int, since its top bit is set: -1 read as unsigned is
    // 0xFFFFFFFF, white. Other negatives and numbers past the palette's end fall through to none.
    if (quint32(*stored) >= 0xFF000000u)
        return quint32(*stored);
    return std::nullopt;
}

quint32 mixStart(std::optional<int> stored)
{
    return nickColourValue(stored).value_or(nickPalette().at(0));
}

QString previewNick(const QString &ownNick)
{
    const QString nick = ownNick.trimmed();
    return nick.isEmpty() ? QStringLiteral("TuNick") : nick;
}

void setNickColor(NotificationSettingsNotifier &s, std::optional<qint64> colour,
                  const Publish &publish)
{
    NotificationSettings::Change c;
    // The record holds 32 bits; an opaque colour keeps its AARRGGBB bits.
    c.nickColor = colour ? std::optional<int>(int(quint32(*colour))) : std::optional<int>();
    s.update(c);
    if (publish)
        publish();
}

void setAura(NotificationSettingsNotifier &s, const QString &aura, const Publish &publish)
{
    s.setNickAura(aura);
    if (publish)
        publish();
}

void setBold(NotificationSettingsNotifier &s, bool on)
{
    s.update({.nickBold = on});
}

void setLetterColors(NotificationSettingsNotifier &s, bool on)
{
    s.update({.nickLetterColors = on});
}

} // namespace NickFormat
