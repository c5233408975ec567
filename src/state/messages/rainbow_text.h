#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Rainbow text: the own nick's colours laid over the characters of an own message, one colour
// per grapheme (a flag or an emoji with its skin tone counts as one).
namespace RainbowText {

// The nick palette without white and #263238, built once.
const QList<quint32> &palette();
// One colour per UTF-16 unit of the nick, from the palette at nickHash modulo its size.
QList<quint32> coloursForNick(const QString &nick);
// Regional-indicator pairs, combining marks, variation selectors, skin tones and joined
// sequences stay with the character they follow.
QStringList splitGraphemeClusters(const QString &text);

} // namespace RainbowText
