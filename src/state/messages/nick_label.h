#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>
#include <optional>

// How a nick's name is drawn where it labels a message or a member: one colour per letter, or
// plain in the caller's colour, and the own level badge after it.
namespace NickLabel {

// One colour per UTF-16 unit of the nick: the letter colours its owner published (letter j in
// colour j modulo their count), else, for the own nick with letter colouring on, its rainbow
// colours; none for a plain label. Colours are 0xAARRGGBB.
std::optional<QList<quint32>> letterColours(const QString &nick,
                                            const std::optional<QList<quint32>> &published,
                                            bool ownRainbow);

// "N" followed by the own level, after the own nick (any case) from level 2 on.
std::optional<QString> levelBadge(const QString &nick, const QString &ownNick,
                                  std::optional<int> ownLevel);
constexpr quint32 kLevelBadgeColour = 0xFF7C4DFF;

} // namespace NickLabel
