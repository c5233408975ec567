#pragma once

#include <QList>
#include <QString>

// Markdown in message bodies: when a body is markdown, and its blocks as parsed by md4c in
// the GitHub dialect. Raw HTML stays text; a link leads somewhere only over http(s) or ftp.
namespace MarkdownBody {

struct Span
{
    QString text;
    bool bold = false;
    bool italic = false;
    bool code = false;
    bool strike = false;
    QString link; // empty: no link
    bool operator==(const Span &) const = default;
};

struct Block
{
    enum class Kind { paragraph, heading, listItem, code, rule, tableRow };
    Kind kind = Kind::paragraph;
    int level = 0;       // heading level 1..6; nesting depth of a list item (0 outermost)
    QString marker;      // "• " or "3. " before a list item
    bool quoted = false; // inside a block quote
    QList<Span> spans;
    QString language; // code blocks: "plaintext" when the fence names none
    QString code;     // code blocks: the source, tabs as eight blanks
};

// One of the inline triggers: `code`, "# " heading, **bold**, "- " / "1. " lists, "> " quote.
// The line triggers hold at the start of every line.
bool markdownTriggerFound(const QString &text);

// A person's text that is shown as markdown: it holds a fence, a trigger, or lines indented by
// two or more blanks (which become a code block). Robots' texts never are.
bool isMarkdown(const QString &text, bool isRobot);

// The text handed to the parser: formatting codes removed, indented text fenced.
QString preparedText(const QString &text);

QList<Block> parse(const QString &preparedText);

} // namespace MarkdownBody
