// The letter colours of what is typed: one palette colour per user-perceived character.
#include "state/composer/letter_coloured_input.h"
#include "state/messages/rainbow_text.h"

#include <QTest>

namespace {

// Spreads the hues evenly, so size 3 gives 0, 120 and 240. The colours must differ from one
// another because the test turns a colour back into its index with indexOf, which stops at the
// first match.
QList<QColor> paletteOf(int size)
{
    QList<QColor> out;
    for (int i = 0; i < size; ++i)
        out.append(QColor::fromHsv(i * 360 / std::max(size, 1), 200, 230));
    return out;
}

} // namespace

class TestLetterColouredInput : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void runs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("paletteSize");
        // A start and end of -1 mean that nothing is being composed. Positions count UTF-16 units,
        // not visible characters.
        QTest::addColumn<int>("composingStart");
        QTest::addColumn<int>("composingEnd");
        QTest::addColumn<QStringList>("clusters");
        // Expected colours are palette indexes: the number of the cluster modulo the palette size.
        QTest::addColumn<QList<int>>("colours");
        // One mark per cluster: "u" underlined, "." not.
        QTest::addColumn<QString>("underlined");

        // Three emoji of two units each with two joiners between them: 8 units that must count as
        // one character.
        const QString family = QStringLiteral("👨‍👩‍👧");
        QTest::newRow("three colours: the sixth letter takes the first again")
            << "abcdef" << 3 << -1 << -1 << QStringList{"a", "b", "c", "d", "e", "f"}
            << QList<int>{0, 1, 2, 0, 1, 2} << "......";
        QTest::newRow("joined family emoji is one character")
            << "a" + family + "b" << 3 << -1 << -1 << QStringList{"a", family, "b"}
            << QList<int>{0, 1, 2} << "...";
        // A flag is a pair of regional indicators, so four in a row must split into two flags. "x"
        // is then the third character and takes colour 2 % 2 = 0.
        QTest::newRow("flags are one character each")
            << "🇪🇸🇲🇽x" << 2 << -1 << -1 << QStringList{"🇪🇸", "🇲🇽", "x"} << QList<int>{0, 1, 0}
            << "...";
        // The accents are separate code points here, so five units give three characters.
        QTest::newRow("combining marks stay with their letter")
            << QStringLiteral("e\u0301a\u0308o") << 2 << -1 << -1
            << QStringList{QStringLiteral("e\u0301"), QStringLiteral("a\u0308"), "o"}
            << QList<int>{0, 1, 0} << "...";
        QTest::newRow("skin tone and variation selector")
            << "👍🏽❤️!" << 5 << -1 << -1 << QStringList{"👍🏽", "❤️", "!"}
            << QList<int>{0, 1, 2} << "...";
        // The line feed uses up a colour: "c" is the fourth character and gets 1, where it would
        // get 0 if the line feed were skipped.
        QTest::newRow("a line feed counts as one character")
            << "ab\ncd" << 2 << -1 << -1 << QStringList{"a", "b", "\n", "c", "d"}
            << QList<int>{0, 1, 0, 1, 0} << ".....";
        QTest::newRow("one colour for everything")
            << "hola" << 1 << -1 << -1 << QStringList{"h", "o", "l", "a"} << QList<int>{0, 0, 0, 0}
            << "....";
        // The end of the region is exclusive: 2 to 4 covers "c" and "d" but not "e".
        QTest::newRow("composing region underlines its characters")
            << "abcdef" << 3 << 2 << 4 << QStringList{"a", "b", "c", "d", "e", "f"}
            << QList<int>{0, 1, 2, 0, 1, 2} << "..uu..";
        // The emoji fills units 1 to 8, so an end of 9 takes it in whole and stops before "b".
        QTest::newRow("composing an emoji underlines it whole")
            << "a" + family + "b" << 3 << 1 << 9 << QStringList{"a", family, "b"}
            << QList<int>{0, 1, 2} << ".u.";
        // The start of a character decides. The emoji starts at 1, before the region, so it stays
        // plain even though the region covers most of it; "b" starts at 9, inside 2 to 10.
        QTest::newRow("a character starting before the region is not underlined")
            << "a" + family + "b" << 3 << 2 << 10 << QStringList{"a", family, "b"}
            << QList<int>{0, 1, 2} << "..u";
        QTest::newRow("an empty region underlines nothing")
            << "abc" << 3 << 1 << 1 << QStringList{"a", "b", "c"} << QList<int>{0, 1, 2} << "...";
    }
    void runs()
    {
        QFETCH(QString, text);
        QFETCH(int, paletteSize);
        QFETCH(int, composingStart);
        QFETCH(int, composingEnd);
        QFETCH(QStringList, clusters);
        QFETCH(QList<int>, colours);
        QFETCH(QString, underlined);

        const QList<QColor> palette = paletteOf(paletteSize);
        const LetterColouredInputController controller(palette);
        const QList<LetterColourRun> runs =
            controller.runs(text, ComposingRegion{composingStart, composingEnd});
        QStringList gotClusters;
        QList<int> gotColours;
        QString gotUnderlined;
        int at = 0;
        for (const LetterColourRun &r : runs) {
            QCOMPARE(r.start, at); // runs cover the text in order, with no gap
            gotClusters.append(text.mid(r.start, r.length));
            // A colour that is not in the palette gives -1, which no row expects, so the
            // comparison below would fail.
            gotColours.append(int(palette.indexOf(r.colour)));
            gotUnderlined += r.underlined ? u'u' : u'.';
            at += r.length;
        }
        // The check inside the loop finds gaps between runs; this one makes sure that the last run
        // reaches the end of the text.
        QCOMPARE(at, int(text.size()));
        QCOMPARE(gotClusters, clusters);
        QCOMPARE(gotColours, colours);
        QCOMPARE(gotUnderlined, underlined);
    }

    void plainWithoutPaletteOrText_data()
    {
        QTest::addColumn<bool>("hasPalette");
        QTest::addColumn<int>("paletteSize");
        QTest::addColumn<QString>("text");
        QTest::newRow("no palette") << false << 0 << "hola";
        QTest::newRow("empty palette") << true << 0 << "hola";
        QTest::newRow("empty text") << true << 3 << "";
    }
    void plainWithoutPaletteOrText()
    {
        QFETCH(bool, hasPalette);
        QFETCH(int, paletteSize);
        QFETCH(QString, text);
        // Tells a missing palette from one with no colours. Both must give no runs, and so must an
        // empty text with a proper palette.
        const LetterColouredInputController controller(
            hasPalette ? std::optional<QList<QColor>>(paletteOf(paletteSize)) : std::nullopt);
        // The region spans the whole text, so this also shows that composing alone does not
        // produce runs.
        QVERIFY(controller.runs(text, ComposingRegion{0, int(text.size())}).isEmpty());
    }

    // The input takes the colours the own messages are shown with.
    void paletteForOwnMessages_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("nick");
        QTest::addColumn<bool>("coloured");
        QTest::newRow("on, with a nick") << true << "Nacho" << true;
        QTest::newRow("off") << false << "Nacho" << false;
        // The colours are derived from the nick, so without one there is no palette even when the
        // option is on.
        QTest::newRow("on, nick not known yet") << true << "" << false;
    }
    void paletteForOwnMessages()
    {
        QFETCH(bool, on);
        QFETCH(QString, nick);
        QFETCH(bool, coloured);
        const std::optional<QList<QColor>> palette =
            LetterColouredInputController::paletteFor(on, nick);
        QCOMPARE(palette.has_value(), coloured);
        // The rows without a palette end here; the rest of the test dereferences it.
        if (!palette)
            return;
        QList<quint32> argb;
        for (const QColor &c : *palette)
            argb.append(c.rgba());
        // The order matters as much as the colours, because letters take them by position.
        QCOMPARE(argb, RainbowText::coloursForNick(nick));
    }
};

// QColor is a plain value type, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(TestLetterColouredInput)
#include "tst_letter_coloured_input.moc"
