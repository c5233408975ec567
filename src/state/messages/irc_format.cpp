/*
 * Turns a text with inline control codes into runs of uniform style, and strips such codes where
 * plain text is wanted. parse() walks the text once, gathering characters in a buffer while a set
 * of style variables follows the codes; whenever a code arrives, the buffer is closed as a run
 * before the style changes. The stripping functions are independent of parse() and of each other,
 * and differ in how much they take out.
 */
#include "state/messages/irc_format.h"

#include <QRegularExpression>

namespace IrcFormat {

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// One or two digits at i; i moves past them.
int readNumber(QStringView text, qsizetype &i)
{
    // The caller must have checked that text[i] is a digit. At most two are taken, so "123" gives
    // 12 and leaves i on the "3", which then counts as text.
    int n = text[i].unicode() - u'0';
    ++i;
    if (i < text.size() && isDigit(text[i])) {
        n = n * 10 + (text[i].unicode() - u'0');
        ++i;
    }
    return n;
}

std::optional<quint32> paletteColour(int n)
{
    // Two digits can reach 99; 16 and above select no colour, so flush() falls back as if none had
    // been set.
    if (n < 0 || n > 15)
        return std::nullopt;
    return textPalette()[size_t(n)];
}

} // namespace

const std::array<quint32, 16> &textPalette()
{
    static constexpr std::array<quint32, 16> colours{
        0xFFFFFFFF, 0xFF000000, 0xFF00007F, 0xFF009300, 0xFFFC0000, 0xFF7F0000,
        0xFF9C009C, 0xFFFC7F00, 0xFFFFFC00, 0xFF00FC00, 0xFF009393, 0xFF00FFFF,
        0xFF0000FC, 0xFFFF00FF, 0xFF7F7F7F, 0xFFD2D2D2};
    return colours;
}

const std::array<quint32, 16> &pickerPalette()
{
    static constexpr std::array<quint32, 16> colours{
        0xFFFFFFFF, 0xFF000000, 0xFF00007F, 0xFF009300, 0xFFFF0000, 0xFF7F0000,
        0xFF9C009C, 0xFFFC7F00, 0xFFFFFF00, 0xFF00FC00, 0xFF009393, 0xFF00FFFF,
        0xFF0000FC, 0xFFFF00FF, 0xFF7F7F7F, 0xFFD2D2D2};
    return colours;
}

QList<Span> parse(QStringView text, quint32 baseColor)
{
    QList<Span> spans;
    std::optional<quint32> fg;
    std::optional<quint32> bg;
    bool bold = false, underline = false, italic = false, strike = false, reverse = false,
         mono = false;
    QString buffer;

    // Closes the run gathered so far with the style in force. It has to run before a code alters
    // that style, or the earlier characters would take on the new look. Codes in a row produce no
    // empty runs.
    auto flush = [&] {
        if (buffer.isEmpty())
            return;
        Span s;
        s.text = buffer;
        if (reverse) {
            // Reverse swaps the two colours, with black on white as the fallback instead of
            // baseColor. With foreground 4 and no background, the run is black on 0xFFFC0000.
            s.color = bg.value_or(0xFF000000);
            s.background = fg.value_or(0xFFFFFFFF);
        } else {
            s.color = fg.value_or(baseColor);
            s.background = bg;
        }
        s.bold = bold;
        s.italic = italic;
        s.underline = underline;
        s.strikethrough = strike;
        s.monospace = mono;
        spans.append(std::move(s));
        buffer.clear();
    };

    qsizetype i = 0;
    while (i < text.size()) {
        const char16_t c = text[i].unicode();
        switch (c) {
        case kColor:
            flush();
            ++i;
            if (i < text.size() && isDigit(text[i])) {
                fg = paletteColour(readNumber(text, i));
                // "4,12hi" after the code sets foreground 4 and background 12 and leaves "hi" as
                // text. A number with no comma clears the background, and a code with no number
                // clears both colours.
                if (i < text.size() && text[i] == u',') {
                    ++i;
                    if (i < text.size() && isDigit(text[i]))
                        bg = paletteColour(readNumber(text, i));
                } else {
                    bg.reset();
                }
            } else {
                fg.reset();
                bg.reset();
            }
            // i already stands past the code and its digits, so the shared increment below must be
            // skipped or a character would be lost.
            continue;
        case kReset:
            flush();
            fg.reset();
            bg.reset();
            bold = underline = italic = strike = reverse = mono = false;
            break;
        case kBold:
            flush();
            bold = !bold;
            break;
        case kUnderline:
            flush();
            underline = !underline;
            break;
        case kItalic:
            flush();
            italic = !italic;
            break;
        case kStrikethrough:
            flush();
            strike = !strike;
            break;
        case kReverse:
            flush();
            reverse = !reverse;
            break;
        case kMonospace:
            flush();
            mono = !mono;
            break;
        default:
            // Line feeds and tabs are kept as text; other control characters vanish without ending
            // the run.
            if ((c > 31 || c == u'\n' || c == u'\t') && c != 127)
                buffer.append(QChar(c));
            break;
        }
        ++i;
    }
    flush();
    // An empty text also lands here and gives one run with empty text, so callers can rely on a
    // first element.
    if (spans.isEmpty()) {
        Span whole;
        whole.text = text.toString();
        whole.color = baseColor;
        spans.append(whole);
    }
    return spans;
}

bool hasFormattingCodes(QStringView text)
{
    for (const QChar ch : text) {
        switch (ch.unicode()) {
        case kColor:
        case kBold:
        case kUnderline:
        case kItalic:
        case kStrikethrough:
        case kReverse:
        case kReset:
            return true;
        default:
            break;
        }
    }
    return false;
}

QString removeFormattingCodes(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        switch (ch.unicode()) {
        case kBold:
        case kColor:
        case kReset:
        case kMonospace:
        case kReverse:
        case kItalic:
        case kStrikethrough:
        case kUnderline:
            break;
        default:
            out.append(ch);
        }
    }
    return out;
}

QString removeControlCharacters(const QString &text)
{
    static const QRegularExpression controls(
        QStringLiteral("[\\x00-\\x08\\x0B\\x0C\\x0E-\\x1F\\x7F]"));
    QString out = text;
    out.remove(controls);
    return out;
}

QString cleanRadioTitle(const QString &text)
{
    static const QRegularExpression colours(QStringLiteral("\\x03\\d{0,2}(,\\d{1,2})?"));
    static const QRegularExpression hexColours(QStringLiteral("\\x04[0-9A-Fa-f]{0,6}"));
    static const QRegularExpression controls(QStringLiteral("[\\x00-\\x1F]"));
    static const QRegularExpression blanks(QStringLiteral("\\s{2,}"));
    QString out = text;
    // The colour patterns must run before the general control pattern. "\x0304,01Hit" becomes
    // "Hit"; were the control character removed first, "04,01Hit" would remain.
    out.remove(colours);
    out.remove(hexColours);
    out.remove(controls);
    out.remove(QChar(0xFFFD));
    out.replace(blanks, QStringLiteral(" "));
    return out.trimmed();
}

} // namespace IrcFormat
