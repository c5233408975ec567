/*
 * Decides whether a text should be shown as Markdown, prepares it and converts it into a flat list
 * of blocks with styled spans. Cheap character checks come first and regular expressions after
 * them, so ordinary chat lines cost little. A text judged to be Markdown is meant to go through
 * preparedText() and then parse(), where md4c drives the callbacks of one Parser object. Nesting
 * is flattened on the way: quotes become a flag, lists a level and a marker, and table rows a
 * single line of text.
 */
#include "state/messages/markdown_body.h"

#include "services/irc/irc_service.h"
#include "state/messages/message_links.h"

#include <QRegularExpression>
#include <md4c.h>
#include <vector>

namespace MarkdownBody {

namespace {

const QString kFence = QStringLiteral("```");

// True when a line begins with at least two blanks or tabs before something visible. Lines made of
// blanks alone do not count, nor does a single leading tab.
bool indentedLines(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("(^|\\n)[ \\t]{2,}\\S"));
    return re.match(text).hasMatch();
}

// One open list. The next number is kept per level, so an outer list resumes its count after an
// inner one ends.
struct ListLevel
{
    bool ordered = false;
    unsigned next = 1;
};

// The state shared by the md4c callbacks, which receive it as their user pointer. At most one
// block is open at a time; start() opens it and flush() moves it into the result.
struct Parser
{
    QList<Block> blocks;
    Block current;
    bool open = false;
    int quoteDepth = 0;
    std::vector<ListLevel> lists;
    // Counters and not flags, because spans of the same kind can nest: leaving the inner one must
    // not switch off the style of the outer one.
    int bold = 0;
    int italic = 0;
    int code = 0;
    int strike = 0;
    QStringList links; // innermost last; empty entries for links that lead nowhere
    bool inCodeBlock = false;
    bool inTableRow = false;
    int cellIndex = 0;

    void start(Block::Kind kind)
    {
        // Whatever was open is finished first, so a nested block ends its parent's text and
        // follows it in the list.
        flush();
        current = Block();
        current.kind = kind;
        current.quoted = quoteDepth > 0;
        open = true;
    }

    void flush()
    {
        if (!open)
            return;
        if (current.kind == Block::Kind::code) {
            // md4c ends the last code line with a line feed too; dropping one avoids an empty line
            // at the foot of the box.
            if (current.code.endsWith(u'\n'))
                current.code.chop(1);
            current.code.replace(u'\t', QStringLiteral("        "));
        }
        // Blocks without content are discarded, such as a list item that holds nothing but another
        // list. Rules and code blocks are kept, since a rule never has text.
        const bool empty = current.spans.isEmpty() && current.code.isEmpty() &&
                           current.kind != Block::Kind::rule && current.kind != Block::Kind::code;
        if (!empty)
            blocks.append(current);
        open = false;
    }

    void addText(const QString &text, bool forceCode = false)
    {
        // Text can arrive with no block open, for example after a nested block has closed its
        // parent; it then becomes a paragraph.
        if (!open)
            start(Block::Kind::paragraph);
        Span s;
        s.text = text;
        s.bold = bold > 0 || current.kind == Block::Kind::heading;
        s.italic = italic > 0;
        s.code = code > 0 || forceCode;
        s.strike = strike > 0;
        s.link = links.isEmpty() ? QString() : links.last();
        if (!current.spans.isEmpty()) {
            // md4c delivers text in pieces, split at line breaks and entities among others. Pieces
            // of equal style are joined, so "a", a line feed and "b" form one span.
            Span &last = current.spans.last();
            if (last.bold == s.bold && last.italic == s.italic && last.code == s.code &&
                last.strike == s.strike && last.link == s.link) {
                last.text += text;
                return;
            }
        }
        current.spans.append(s);
    }

    static QString attribute(const MD_ATTRIBUTE &a)
    {
        // md4c's strings are not null-terminated, so the size has to be passed.
        return QString::fromUtf8(a.text, int(a.size));
    }

    static int enterBlock(MD_BLOCKTYPE type, void *detail, void *user)
    {
        auto *p = static_cast<Parser *>(user);
        switch (type) {
        case MD_BLOCK_QUOTE:
            // Flushed before the depth changes, so the preceding block is finished before quoting
            // begins.
            p->flush();
            ++p->quoteDepth;
            break;
        case MD_BLOCK_UL:
            p->flush();
            p->lists.push_back({false, 1});
            break;
        case MD_BLOCK_OL:
            p->flush();
            // The count begins at the number typed: a list that starts with "3." labels its items
            // "3. ", "4. " and so on.
            p->lists.push_back({true, static_cast<MD_BLOCK_OL_DETAIL *>(detail)->start});
            break;
        case MD_BLOCK_LI: {
            p->start(Block::Kind::listItem);
            // The list was pushed before its items arrive, so an item of the outermost list has
            // level 0 and one of a list inside it level 1.
            p->current.level = std::max(0, int(p->lists.size()) - 1);
            if (!p->lists.empty() && p->lists.back().ordered)
                p->current.marker = QString::number(p->lists.back().next++) + QStringLiteral(". ");
            else
                p->current.marker = QStringLiteral("• ");
            const auto *li = static_cast<MD_BLOCK_LI_DETAIL *>(detail);
            if (li && li->is_task)
                p->current.marker +=
                    li->task_mark == ' ' ? QStringLiteral("☐ ") : QStringLiteral("☑ ");
            break;
        }
        case MD_BLOCK_HR:
            // A rule receives no text, so it is opened and closed at once.
            p->start(Block::Kind::rule);
            p->flush();
            break;
        case MD_BLOCK_H:
            p->start(Block::Kind::heading);
            p->current.level = int(static_cast<MD_BLOCK_H_DETAIL *>(detail)->level);
            break;
        case MD_BLOCK_CODE: {
            p->start(Block::Kind::code);
            const auto *d = static_cast<MD_BLOCK_CODE_DETAIL *>(detail);
            QString lang = d ? attribute(d->lang).trimmed() : QString();
            // 9 is the length of the prefix: "language-Python" ends up as "python".
            if (lang.startsWith(QStringLiteral("language-")))
                lang = lang.mid(9);
            p->current.language = lang.isEmpty() ? QStringLiteral("plaintext") : lang.toLower();
            p->inCodeBlock = true;
            break;
        }
        case MD_BLOCK_HTML:
        // The item is reused only while it has no text. With two paragraphs in one item, the first
        // fills the item and the second becomes a paragraph block of its own.
        case MD_BLOCK_P:
            // A paragraph inside a list item continues the item.
            if (!(p->open && p->current.kind == Block::Kind::listItem &&
                  p->current.spans.isEmpty()))
                p->start(Block::Kind::paragraph);
            break;
        case MD_BLOCK_TR:
            p->start(Block::Kind::tableRow);
            p->inTableRow = true;
            p->cellIndex = 0;
            break;
        case MD_BLOCK_TH:
        case MD_BLOCK_TD:
            // The separator goes before each cell except the first, and is added before the
            // header's bold begins so that it keeps the plain style.
            if (p->cellIndex++ > 0)
                p->addText(QStringLiteral("  │  "));
            if (type == MD_BLOCK_TH)
                ++p->bold;
            break;
        default:
            break;
        }
        // Zero tells md4c to go on; any other value would abort the parse.
        return 0;
    }

    static int leaveBlock(MD_BLOCKTYPE type, void *, void *user)
    {
        auto *p = static_cast<Parser *>(user);
        switch (type) {
        case MD_BLOCK_QUOTE:
            p->flush();
            // The closing block is flushed while the depth still includes this quote.
            p->quoteDepth = std::max(0, p->quoteDepth - 1);
            break;
        case MD_BLOCK_UL:
        case MD_BLOCK_OL:
            p->flush();
            if (!p->lists.empty())
                p->lists.pop_back();
            break;
        case MD_BLOCK_CODE:
            p->inCodeBlock = false;
            p->flush();
            break;
        case MD_BLOCK_TH:
            --p->bold;
            break;
        case MD_BLOCK_TR:
            p->inTableRow = false;
            p->flush();
            break;
        case MD_BLOCK_H:
        case MD_BLOCK_P:
        case MD_BLOCK_LI:
        case MD_BLOCK_HTML:
            // Several of these can close in a row, as a paragraph and then its item; flush() does
            // nothing when no block is open.
            p->flush();
            break;
        default:
            break;
        }
        return 0;
    }

    static int enterSpan(MD_SPANTYPE type, void *detail, void *user)
    {
        auto *p = static_cast<Parser *>(user);
        switch (type) {
        case MD_SPAN_EM:
            ++p->italic;
            break;
        case MD_SPAN_STRONG:
            ++p->bold;
            break;
        case MD_SPAN_CODE:
            ++p->code;
            break;
        case MD_SPAN_DEL:
            ++p->strike;
            break;
        case MD_SPAN_A: {
            const QString href = attribute(static_cast<MD_SPAN_A_DETAIL *>(detail)->href);
            // "www.x.es" found by the autolink extension carries no scheme.
            const QString target = MessageLinks::linkTarget(href);
            // An empty entry is pushed for a target that may not be opened, because leaving the
            // span pops one entry regardless. The link's text is still shown, without a link.
            p->links.append(MessageLinks::isOpenableTarget(target) ? target : QString());
            break;
        }
        default:
            break;
        }
        return 0;
    }

    static int leaveSpan(MD_SPANTYPE type, void *, void *user)
    {
        auto *p = static_cast<Parser *>(user);
        switch (type) {
        case MD_SPAN_EM:
            --p->italic;
            break;
        case MD_SPAN_STRONG:
            --p->bold;
            break;
        case MD_SPAN_CODE:
            --p->code;
            break;
        case MD_SPAN_DEL:
            --p->strike;
            break;
        case MD_SPAN_A:
            if (!p->links.isEmpty())
                p->links.removeLast();
            break;
        default:
            break;
        }
        return 0;
    }

    static int text(MD_TEXTTYPE type, const MD_CHAR *chars, MD_SIZE size, void *user)
    {
        auto *p = static_cast<Parser *>(user);
        const QString t = QString::fromUtf8(chars, int(size));
        // Code bypasses the spans: the text is appended as it comes, line feeds included, and
        // inline styles do not apply.
        if (p->inCodeBlock) {
            if (!p->open)
                p->start(Block::Kind::code);
            p->current.code += t;
            return 0;
        }
        switch (type) {
        case MD_TEXT_BR:
        case MD_TEXT_SOFTBR:
            p->addText(QStringLiteral("\n"));
            break;
        case MD_TEXT_NULLCHAR:
            p->addText(QString(QChar(0xFFFD)));
            break;
        default:
            // Entities and raw HTML stay as typed.
            p->addText(t);
            break;
        }
        return 0;
    }
};

} // namespace

// A cheap look for what any trigger needs: a backquote, two asterisks, or a line that starts
// (after blanks) with "#", "-", "*", "+", ">" or a digit.
bool mayHoldTrigger(const QString &text)
{
    bool lineStart = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'`' || (c == u'*' && i + 1 < text.size() && text[i + 1] == u'*'))
            return true;
        if (c == u'\n') {
            lineStart = true;
            continue;
        }
        // Leading blanks keep the line start alive, so an indented "- x" is noticed as well.
        if (lineStart && (c == u' ' || c == u'\t'))
            continue;
        if (lineStart && (c == u'#' || c == u'-' || c == u'*' || c == u'+' || c == u'>' ||
                          (c >= u'0' && c <= u'9')))
            return true;
        lineStart = false;
    }
    return false;
}

bool markdownTriggerFound(const QString &text)
{
    if (!mayHoldTrigger(text))
        return false;
    // The patterns are stricter than the quick check. "#canal" and "3 gatos" pass that check but
    // match nothing here, as a heading needs a blank after its hashes and a numbered item needs
    // "." or ")" after the digits.
    static const QRegularExpression triggers[] = {
        QRegularExpression(QStringLiteral("`[^`\\n]+`")),
        QRegularExpression(QStringLiteral("^\\s{0,3}#{1,6}\\s"),
                           QRegularExpression::MultilineOption),
        QRegularExpression(QStringLiteral("\\*\\*[^*\\n]+\\*\\*")),
        QRegularExpression(QStringLiteral("^\\s*[-*+]\\s"), QRegularExpression::MultilineOption),
        QRegularExpression(QStringLiteral("^\\s*\\d+[.)]\\s"), QRegularExpression::MultilineOption),
        QRegularExpression(QStringLiteral("^\\s*>\\s"), QRegularExpression::MultilineOption),
    };
    for (const QRegularExpression &re : triggers) {
        if (re.match(text).hasMatch())
            return true;
    }
    return false;
}

bool isMarkdown(const QString &text, bool isRobot)
{
    if (isRobot)
        return false;
    // Besides the triggers, this looks for the ways a line can begin with two blanks or tabs, or
    // with a line feed and one tab, so that a text which indentedLines() would accept is not
    // turned away early.
    if (!mayHoldTrigger(text) && !text.contains(QStringLiteral("\n  ")) &&
        !text.contains(QStringLiteral("\n\t")) && !text.startsWith(QStringLiteral("  ")) &&
        !text.startsWith(u'\t') && !text.contains(QStringLiteral("\n \t")) &&
        !text.startsWith(QStringLiteral(" \t")))
        return false;
    if (text.contains(kFence)) {
        // A fence with nothing inside (an IRC line holds one line: "```python" alone) would
        // show as an empty box; such a text stays as typed.
        bool content = false;
        for (QStringView line : QStringView(text).split(u'\n')) {
            if (!line.trimmed().isEmpty() && !line.trimmed().startsWith(kFence))
                content = true;
        }
        // A fence without content does not settle the matter; the text may still qualify by
        // indentation or another trigger below.
        if (content)
            return true;
    }
    return indentedLines(text) || markdownTriggerFound(text);
}

QString preparedText(const QString &text)
{
    // Tabs as eight blanks before md4c, which would widen them to its own tab stops.
    QString t = text;
    t.replace(u'\t', QStringLiteral("        "));
    // Indentation is tested on the original text: after the replacement, a single leading tab
    // would count as eight blanks. The fence keeps the leading blanks, which md4c would strip from
    // a paragraph: "if x:" followed by "  y" is shown as code with its indent. A text that already
    // has a fence is not wrapped again.
    if (indentedLines(text) && !t.contains(kFence))
        t = kFence + u'\n' + t + u'\n' + kFence;
    return IRCService::stripFormatting(t);
}

QList<Block> parse(const QString &preparedText)
{
    Parser p;
    MD_PARSER parser{};
    parser.abi_version = 0;
    // The GitHub dialect brings tables, task lists, strikethrough and bare links; with HTML turned
    // off, tags arrive as ordinary text.
    parser.flags = MD_DIALECT_GITHUB | MD_FLAG_NOHTML;
    parser.enter_block = &Parser::enterBlock;
    parser.leave_block = &Parser::leaveBlock;
    parser.enter_span = &Parser::enterSpan;
    parser.leave_span = &Parser::leaveSpan;
    parser.text = &Parser::text;
    // Held in a variable because md4c reads the buffer during the whole call; the size passed is
    // in bytes, not characters.
    const QByteArray utf8 = preparedText.toUtf8();
    md_parse(utf8.constData(), MD_SIZE(utf8.size()), &parser, &p);
    // Saves a block that is still open when the callbacks end; otherwise it has no effect.
    p.flush();
    return p.blocks;
}

} // namespace MarkdownBody
