/*
 * Holds the colour arithmetic for a nick painted letter by letter. letters() fixes how many
 * colours are needed, startColours() loads the stored ones, the with-functions, presets and
 * gradient return changed copies, and toArgb() turns the list back into the stored form. Nothing
 * is kept between calls except the constant preset table and the hex pattern.
 */
#include "letter_colours.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <cmath>

namespace LetterColours {

const QList<Preset> &presets()
{
    static const QList<Preset> all{
        {QStringLiteral("🌈 Arcoíris"),
         {QColor(0xE5, 0x39, 0x35), QColor(0xFB, 0x8C, 0x00), QColor(0xFD, 0xD8, 0x35),
          QColor(0x43, 0xA0, 0x47), QColor(0x1E, 0x88, 0xE5), QColor(0x8E, 0x24, 0xAA)}},
        {QStringLiteral("🔥 Fuego"),
         {QColor(0xB7, 0x1C, 0x1C), QColor(0xE6, 0x4A, 0x19), QColor(0xFF, 0x98, 0x00),
          QColor(0xFF, 0xD5, 0x4F)}},
        {QStringLiteral("🌊 Océano"),
         {QColor(0x0D, 0x47, 0xA1), QColor(0x19, 0x76, 0xD2), QColor(0x00, 0xAC, 0xC1),
          QColor(0x80, 0xDE, 0xEA)}},
        {QStringLiteral("💡 Neón"),
         {QColor(0xFF, 0x00, 0xFF), QColor(0x00, 0xFF, 0xFF), QColor(0x76, 0xFF, 0x03),
          QColor(0xFF, 0xEA, 0x00)}},
        {QStringLiteral("🌅 Atardecer"),
         {QColor(0xFF, 0x6F, 0x00), QColor(0xFF, 0x40, 0x81), QColor(0xAB, 0x47, 0xBC),
          QColor(0x3F, 0x51, 0xB5)}},
        {QStringLiteral("🌲 Bosque"), {QColor(0x1B, 0x5E, 0x20), QColor(0x8B, 0xC3, 0x4A)}},
    };
    return all;
}

// Boundaries are counted in UTF-16 units, so an emoji made of several units stays one letter:
// "a😀b" has four units but gives three letters. An empty nick gives an empty list.
QStringList letters(const QString &nick)
{
    QStringList out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, nick);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        out.append(nick.mid(start, end - start));
        start = end;
    }
    return out;
}

QList<QColor> startColours(int count, const QList<qint64> &held)
{
    // Colours are held by position only, so with a different count they can't be matched to
    // letters and all are dropped. fromRgba() keeps the stored alpha.
    if (held.size() == count) {
        QList<QColor> out;
        for (qint64 argb : held)
            out.append(QColor::fromRgba(QRgb(quint32(argb))));
        return out;
    }
    return QList<QColor>(count, QColor(Qt::white));
}

std::optional<QColor> parseHex(const QString &text)
{
    // The pattern is needed because toUInt() alone would also take shorter numbers or a "0x"
    // prefix.
    static const QRegularExpression six(QStringLiteral("^[0-9A-Fa-f]{6}$"));
    if (!six.match(text).hasMatch())
        return std::nullopt;
    return QColor::fromRgb(QRgb(0xFF000000u | text.toUInt(nullptr, 16)));
}

QString hexOf(const QColor &c)
{
    // The mask removes the alpha byte, which would otherwise make eight digits; pure blue gives
    // "0000ff".
    return QStringLiteral("%1").arg(c.rgb() & 0xFFFFFFu, 6, 16, QLatin1Char('0'));
}

QColor withHue(const QColor &c, int hue)
{
    // White and greys have no saturation and black no brightness, so a new hue would not show on
    // them. Hue 120 on white gives full green; 360 wraps round to 0.
    const double s = c.hsvSaturationF() > 0 ? c.hsvSaturationF() : 1.0;
    const double v = c.valueF() > 0 ? c.valueF() : 1.0;
    return QColor::fromHsvF(float(qBound(0, hue, 360) % 360) / 360.0f, float(s), float(v));
}

QColor withSaturation(const QColor &c, double saturation)
{
    // Greys report a negative hue; 0 stands in, so they turn towards red as saturation rises.
    const float h = c.hsvHueF() < 0 ? 0.0f : c.hsvHueF();
    return QColor::fromHsvF(h, float(qBound(0.0, saturation, 1.0)), c.valueF());
}

QColor withBrightness(const QColor &c, double brightness)
{
    // Saturation is passed on unchanged, so a grey stays grey here.
    const float h = c.hsvHueF() < 0 ? 0.0f : c.hsvHueF();
    return QColor::fromHsvF(h, c.hsvSaturationF(), float(qBound(0.0, brightness, 1.0)));
}

QList<QColor> applyPreset(int count, const QList<QColor> &preset)
{
    QList<QColor> out;
    // Also keeps the modulo below from dividing by zero.
    if (preset.isEmpty())
        return out;
    for (int j = 0; j < count; ++j)
        out.append(preset.at(j % preset.size()));
    return out;
}

QList<QColor> gradient(const QList<QColor> &colours)
{
    const qsizetype n = colours.size();
    // A single letter would make n - 1 zero in the division below.
    if (n < 2)
        return colours;
    const QColor a = colours.first();
    const QColor b = colours.last();
    QList<QColor> out;
    for (qsizetype j = 0; j < n; ++j) {
        // Runs from 0 at the first letter to 1 at the last; the colours between are ignored. Black
        // to white over three letters puts 127.5, rounded to 128, in the middle.
        const double t = double(j) / double(n - 1);
        auto lerp = [t](int x, int y) { return int(std::lround(x + (y - x) * t)); };
        out.append(QColor(lerp(a.red(), b.red()), lerp(a.green(), b.green()),
                          lerp(a.blue(), b.blue())));
    }
    return out;
}

QList<qint64> toArgb(const QList<QColor> &colours)
{
    // Values stay non-negative in 64 bits: opaque white is 4294967295.
    QList<qint64> out;
    for (const QColor &c : colours)
        out.append(qint64(quint32(c.rgba())));
    return out;
}

} // namespace LetterColours
