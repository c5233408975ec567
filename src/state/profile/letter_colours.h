#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The editing rules of the own nick's per-letter colours.
namespace LetterColours {

struct Preset
{
    QString name;
    QList<QColor> colours;
};
const QList<Preset> &presets();

// The letters as shown: one per user-perceived character.
QStringList letters(const QString &nick);
// The held colours when there is one per letter, else every letter white.
QList<QColor> startColours(int count, const QList<qint64> &held);

// Exactly six hexadecimal digits give that opaque colour; anything else none.
std::optional<QColor> parseHex(const QString &text);
// Red, green and blue as six zero-padded lower-case digits.
QString hexOf(const QColor &c);
// The new hue with the colour's saturation and brightness, a zero of either counting as full.
QColor withHue(const QColor &c, int hue);
QColor withSaturation(const QColor &c, double saturation);
QColor withBrightness(const QColor &c, double brightness);

// Letter j takes colour j modulo the preset's length.
QList<QColor> applyPreset(int count, const QList<QColor> &preset);
// From the first letter's colour to the last one's; fewer than two letters stay as they are.
QList<QColor> gradient(const QList<QColor> &colours);
// What is stored and published: 32-bit ARGB per letter.
QList<qint64> toArgb(const QList<QColor> &colours);

} // namespace LetterColours
