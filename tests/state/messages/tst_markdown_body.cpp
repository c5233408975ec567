// Markdown bodies: when a body is markdown, the blocks md4c gives, code highlighting.
#include "state/messages/code_highlight.h"
#include "state/messages/markdown_body.h"

#include <QTest>

using MarkdownBody::Block;

// Slots ending in _data fill a table, and Qt Test calls the slot of the same name without the
// suffix once for each row. The remaining slots run once. Bodies go through preparedText() before
// parse(), so what is checked is the pair working together.
class TestMarkdownBody : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decidesWhenABodyIsMarkdown_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("robot");
        QTest::addColumn<bool>("markdown");
        // The blank after the marker decides: "1) uno" is a list, while "1)uno" in the next row
        // stays plain. The same goes for "# Título" against "#sala mola", which keeps channel
        // names from turning into headings.
        QTest::newRow("numbered list") << "1) uno" << false << true;
        QTest::newRow("number without blank") << "1)uno" << false << false;
        QTest::newRow("heading") << "# Título" << false << true;
        QTest::newRow("channel name") << "#sala mola" << false << false;
        QTest::newRow("bold") << "muy **bien** hecho" << false << true;
        QTest::newRow("lone asterisks") << "** nada" << false << false;
        // Both pairs of asterisks are there, but on different lines, so bold has to open and close
        // within one line to count.
        QTest::newRow("bold across lines") << "**uno\ndos**" << false << false;
        QTest::newRow("inline code") << "usa `ls`" << false << true;
        QTest::newRow("list on a later line") << "hola\n- uno" << false << true;
        QTest::newRow("quote") << "> cita" << false << true;
        QTest::newRow("fence") << "```\nx\n```" << false << true;
        QTest::newRow("a lone fence line") << "```python" << false << false;
        // The fence is not closed here, and the row above shows that a lone fence line is not
        // enough. The `ls` in backticks is what makes this body markdown.
        QTest::newRow("inline code beside a fence") << "```\nusa `ls`" << false << true;
        QTest::newRow("indented lines") << "mira:\n  codigo()" << false << true;
        // With robot set, list and bold marks that would count from a person are left as plain
        // text.
        QTest::newRow("robot's list") << "- uno\n- dos" << true << false;
        QTest::newRow("robot's bold") << "**aviso**" << true << false;
        QTest::newRow("plain words") << "hola, ¿qué tal?" << false << false;
    }

    void decidesWhenABodyIsMarkdown()
    {
        QFETCH(QString, text);
        QFETCH(bool, robot);
        QFETCH(bool, markdown);
        QCOMPARE(MarkdownBody::isMarkdown(text, robot), markdown);
    }

    void parsesHeadingListAndInlineCode()
    {
        // One heading and two items give three blocks: the list around the items adds no block of
        // its own.
        const QList<Block> blocks = MarkdownBody::parse(
            MarkdownBody::preparedText(QStringLiteral("## Plan\n- uno\n- `x`")));
        QCOMPARE(blocks.size(), 3);
        QCOMPARE(blocks[0].kind, Block::Kind::heading);
        QCOMPARE(blocks[0].level, 2);
        QCOMPARE(blocks[0].spans.first().text, QStringLiteral("Plan"));
        QCOMPARE(blocks[1].kind, Block::Kind::listItem);
        // The bullet and its blank live in marker, so the span text begins directly with "uno".
        QCOMPARE(blocks[1].marker, QStringLiteral("• "));
        QCOMPARE(blocks[1].spans.first().text, QStringLiteral("uno"));
        // The backticks are gone from the text, and the code flag on the span is what remains of
        // them.
        QCOMPARE(blocks[2].spans.size(), 1);
        QVERIFY(blocks[2].spans.first().code);
        QCOMPARE(blocks[2].spans.first().text, QStringLiteral("x"));
    }

    void fencesCodeAndIndentedLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("code");
        // The tab comes out as eight blanks, and the line break before the closing fence is not
        // part of the code.
        QTest::newRow("named language") << "```python\ndef f():\n\treturn 1\n```"
                                        << "python"
                                        << "def f():\n        return 1";
        QTest::newRow("no language") << "```\nx = 1\n```"
                                     << "plaintext"
                                     << "x = 1";
        // Markdown asks for four blanks before it takes a line as code, and these lines have two.
        // The code block therefore depends on preparedText(), and the two blanks must still be
        // there afterwards.
        QTest::newRow("indented text fenced") << "  uno\n  dos"
                                              << "plaintext"
                                              << "  uno\n  dos";
    }

    void fencesCodeAndIndentedLines()
    {
        QFETCH(QString, text);
        QFETCH(QString, language);
        QFETCH(QString, code);
        const QList<Block> blocks = MarkdownBody::parse(MarkdownBody::preparedText(text));
        QCOMPARE(blocks.size(), 1);
        QCOMPARE(blocks[0].kind, Block::Kind::code);
        QCOMPARE(blocks[0].language, language);
        QCOMPARE(blocks[0].code, code);
    }

    void rawHtmlAndOddLinksStayText()
    {
        const QList<Block> blocks = MarkdownBody::parse(MarkdownBody::preparedText(
            QStringLiteral("**ojo** <b>negrita</b> [a](javascript:alert(1)) [b](https://x.es)")));
        QCOMPARE(blocks.size(), 1);
        QString text;
        QStringList links;
        // The body is split into spans wherever the format changes, so the text is joined again
        // before searching it, and the link targets are gathered from all spans.
        for (const MarkdownBody::Span &s : blocks[0].spans) {
            text += s.text;
            if (!s.link.isEmpty())
                links << s.link;
        }
        QVERIFY2(text.contains(QStringLiteral("<b>negrita</b>")), qPrintable(text));
        // The whole list is compared, so a javascript: target on any span would fail the test, as
        // would losing the https one.
        QCOMPARE(links, QStringList{QStringLiteral("https://x.es")});
    }

    void formattingCodesNeverReachTheParser()
    {
        // In IRC text the character 0x03 starts a colour and the digits after it are its number.
        // Both must go: dropping the character alone would leave "04Rojo" in the heading.
        const QString colour = QString(QChar(0x03)) + QStringLiteral("04");
        const QList<Block> blocks = MarkdownBody::parse(
            MarkdownBody::preparedText(QStringLiteral("# ") + colour + QStringLiteral("Rojo")));
        QCOMPARE(blocks.size(), 1);
        QCOMPARE(blocks[0].spans.first().text, QStringLiteral("Rojo"));
    }

    void highlightsInDraculaColours()
    {
        const QList<CodeHighlight::Run> runs = CodeHighlight::highlight(
            QStringLiteral("python"), QStringLiteral("def f():\n    return \"hola\""));
        QString joined;
        bool keyword = false;
        bool string = false;
        for (const CodeHighlight::Run &r : runs) {
            // Joined in order, the runs must give back the source exactly, so highlighting may
            // neither lose nor add a character.
            joined += r.text;
            // A run may carry blanks around the word, hence trimmed(). The flag is kept once set,
            // as later runs do not match. Colours are written 0xAARRGGBB, so the leading FF means
            // opaque.
            keyword = keyword || (r.text.trimmed() == u"def" && r.colour == 0xFF8BE9FD && r.bold);
            string = string || (r.text.contains(u"\"hola\"") && r.colour == 0xFFF1FA8C);
        }
        QCOMPARE(joined, QStringLiteral("def f():\n    return \"hola\""));
        QVERIFY(keyword);
        QVERIFY(string);
        // The text starts with a Python keyword, but under "plaintext" it must stay one single run
        // in the plain colour, not bold.
        const QList<CodeHighlight::Run> plain =
            CodeHighlight::highlight(QStringLiteral("plaintext"), QStringLiteral("def x"));
        QCOMPARE(plain, (QList<CodeHighlight::Run>{
                            {QStringLiteral("def x"), CodeHighlight::kPlain, false}}));
    }
};

QTEST_GUILESS_MAIN(TestMarkdownBody)
#include "tst_markdown_body.moc"
