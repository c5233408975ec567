#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <array>
#include <optional>

// IRC formatting control codes: the parser that turns a message text into styled runs, and the
// patterns that clean codes out of text shown without formatting. Colours are 0xAARRGGBB.
namespace IrcFormat {

inline constexpr char16_t kBold = 0x02;
inline constexpr char16_t kColor = 0x03;
inline constexpr char16_t kReset = 0x0F;
inline constexpr char16_t kMonospace = 0x11;
inline constexpr char16_t kReverse = 0x16;
inline constexpr char16_t kItalic = 0x1D;
inline constexpr char16_t kStrikethrough = 0x1E;
inline constexpr char16_t kUnderline = 0x1F;

// The colours that numbers 0..15 select in message text.
const std::array<quint32, 16> &textPalette();
// The swatches of the composer's colour dialog (differs from the text palette in 04 and 08).
const std::array<quint32, 16> &pickerPalette();

struct Span
{
    QString text;
    quint32 color = 0xFF000000;
    std::optional<quint32> background;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;
    bool monospace = false;

    bool operator==(const Span &) const = default;
};

// Never empty: a text that yields no visible run comes back as one run of the whole text in
// the base colour.
QList<Span> parse(QStringView text, quint32 baseColor);

// Whether the text carries any of the codes that make the body go through parse() (colour,
// bold, underline, italic, strikethrough, reverse, reset).
bool hasFormattingCodes(QStringView text);

// Removes only the eight code characters; the digits after a colour code stay.
QString removeFormattingCodes(QStringView text);

// Control characters other than tab, line feed and carriage return.
QString removeControlCharacters(const QString &text);

// A radio title without colour codes (decimal and hexadecimal), control characters, U+FFFD,
// with runs of blanks made one and trimmed.
QString cleanRadioTitle(const QString &text);

} // namespace IrcFormat
