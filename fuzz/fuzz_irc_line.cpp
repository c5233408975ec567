// The line codec on arbitrary input: a parsed line's views stay inside the line it owns (also
// in a copy), tag escaping and line-break folding come back to the text, and the UTF-8 split
// keeps its byte budget without cutting a character.
#include "services/irc/irc_line.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char *what, const QString &input)
{
    std::fprintf(stderr, "property broken: %s\ninput: %s\n", what,
                 input.toUtf8().toPercentEncoding(" :@!#;=+/").constData());
    std::abort();
}

void check(bool ok, const char *what, const QString &input)
{
    if (!ok)
        fail(what, input);
}

bool inside(QStringView view, const QString &owner)
{
    if (view.isNull())
        return true; // no view at all
    const QChar *begin = owner.constData();
    const QChar *end = begin + owner.size();
    return view.data() >= begin && view.size() >= 0 && view.data() + view.size() <= end;
}

void checkViews(const IrcLine &l, const QString &input)
{
    const QString &raw = l.raw();
    check(raw == input, "raw is the line", input);
    check(inside(l.prefix(), raw), "prefix inside", input);
    check(inside(l.senderNick(), raw), "nick inside", input);
    if (const auto host = l.senderHost())
        check(inside(*host, raw), "host inside", input);
    // A prefix followed by two spaces gives an empty command, which no handler takes.
    check(inside(l.command(), raw), "command inside", input);
    check(inside(l.afterTags(), raw), "afterTags inside", input);
    check(inside(l.body(), raw), "body inside", input);
    check(inside(l.afterCommand(), raw), "afterCommand inside", input);
    for (qsizetype i = -1; i <= l.paramCount(); ++i) {
        check(inside(l.paramView(i), raw), "param inside", input);
        check(inside(l.trailingAfterParam(i), raw), "trailing inside", input);
    }
    check(l.params().size() == l.paramCount(), "params count", input);
    for (const IrcLine::Tag &t : l.tags()) {
        check(inside(t.key, raw) && inside(t.rawValue, raw), "tag inside", input);
        check(l.hasTag(t.key), "tag present", input);
        l.tag(t.key);
    }
    check(l.tagMap().size() <= l.tags().size(), "tag map size", input);
}

void checkParse(const QString &line)
{
    const std::optional<IrcLine> parsed = IrcLine::parse(line);
    if (!parsed)
        return;
    checkViews(*parsed, line);
    // Copies share the buffer the views point into.
    const IrcLine copy = *parsed;
    checkViews(copy, line);
    std::optional<IrcLine> again = IrcLine::parse(line);
    const IrcLine moved = std::move(*again);
    checkViews(moved, line);
}

void checkEscaping(const QString &text)
{
    const QString escaped = IrcCodec::escapeTagValue(text);
    for (const QChar c : escaped)
        check(c != u' ' && c != u';' && c != u'\r' && c != u'\n' && !c.isNull(),
              "escaped value has no separator", text);
    QString expected = text;
    expected.remove(QChar(0)).remove(u'\r').remove(u'\n');
    check(IrcCodec::unescapeTagValue(escaped) == expected, "escape round trip", text);
    // Whatever arrives unescapes without turning \r or \n escapes into line breaks.
    QString noBreaks = text;
    noBreaks.remove(u'\r').remove(u'\n');
    const QString unescaped = IrcCodec::unescapeTagValue(noBreaks);
    check(!unescaped.contains(u'\r') && !unescaped.contains(u'\n'), "unescape adds no break",
          text);
}

void checkFolding(const QString &text)
{
    const QString folded = IrcCodec::foldLineBreaks(text);
    check(!folded.contains(u'\n'), "folded text has no LF", text);
    if (text.contains(QChar(0xE000)))
        return; // the fold character itself unfolds to a line break
    QString expected = text;
    expected.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    check(IrcCodec::unfoldLineBreaks(folded) == expected, "fold round trip", text);
}

void checkSplit(const QString &text, int budget)
{
    const QByteArray bytes = text.toUtf8();
    check(IrcCodec::utf8Length(text) >= bytes.size(), "utf8Length never short", text);
    const QStringList pieces = IrcCodec::splitUtf8(text, budget);
    check(!pieces.isEmpty(), "split gives a piece", text);
    if (bytes.size() <= budget) {
        check(pieces.size() == 1 && pieces.first() == text, "short text kept whole", text);
        return;
    }
    if (budget < 4)
        return; // a character longer than the budget is cut; only no crash is asked
    QByteArray joined;
    for (const QString &p : pieces) {
        const QByteArray b = p.toUtf8();
        check(!b.isEmpty() && b.size() <= budget, "piece within budget", text);
        joined.append(b);
    }
    check(joined == bytes, "pieces join to the text", text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    // As the socket hands it over: bytes up to CR LF, decoded as UTF-8.
    const QString line = QString::fromUtf8(bytes);
    checkParse(line);
    IrcCodec::maskSecrets(line);
    IrcCodec::hasLineBreakOrNul(line);
    IrcCodec::normalizeChannel(line);

    // Text typed or pasted by the user may be any UTF-16, lone surrogates included.
    const QString typed = QString::fromUtf16(reinterpret_cast<const char16_t *>(data),
                                             qsizetype(size / 2));
    for (const QString &text : {line, typed}) {
        checkEscaping(text);
        checkFolding(text);
        const int budget = size > 0 ? 1 + data[0] % 520 : 1;
        checkSplit(text, budget);
    }
    return 0;
}
