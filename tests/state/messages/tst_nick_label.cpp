/*
 * Checks the two decorations of a nick label: a colour for each letter, and a level badge beside
 * one's own nick. Both functions return an optional, where no value means that the label is drawn
 * without that decoration. Letter colours come from a published list first and from the rainbow
 * second. Each test function reads its rows from the _data function of the same name.
 */
#include "state/messages/nick_label.h"
#include "state/messages/rainbow_text.h"

#include <QTest>

using ColourList = QList<quint32>;
// Lets this type be a test data column, which is stored in a QVariant. The macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(std::optional<ColourList>)

class TestNickLabel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void letterColours_data()
    {
        QTest::addColumn<QString>("nick");
        QTest::addColumn<std::optional<ColourList>>("published");
        QTest::addColumn<bool>("rainbow");
        QTest::addColumn<std::optional<ColourList>>("expected");
        const ColourList two{0xFFFF0000, 0xFF00FF00};
        // Two colours for five letters start again from the front: letters 1, 3 and 5 are red, 2
        // and 4 green.
        QTest::newRow("published, round again")
            << "Marta" << std::optional(two) << false
            << std::optional(ColourList{0xFFFF0000, 0xFF00FF00, 0xFFFF0000, 0xFF00FF00, 0xFFFF0000});
        QTest::newRow("published beats rainbow")
            << "Yo" << std::optional(two) << true << std::optional(two);
        // An empty list has no colour to repeat, so it counts as if nothing had been published.
        QTest::newRow("empty published list is none")
            << "Yo" << std::optional(ColourList{}) << false << std::optional<ColourList>();
        QTest::newRow("own rainbow") << "Yo" << std::optional<ColourList>() << true
                                     << std::optional(RainbowText::coloursForNick("Yo"));
        QTest::newRow("plain") << "Yo" << std::optional<ColourList>() << false
                               << std::optional<ColourList>();
        // With no letters to colour the result is no value, even though both sources are present.
        QTest::newRow("empty nick") << "" << std::optional(two) << true
                                    << std::optional<ColourList>();
    }
    void letterColours()
    {
        QFETCH(QString, nick);
        QFETCH(std::optional<ColourList>, published);
        QFETCH(bool, rainbow);
        QFETCH(std::optional<ColourList>, expected);
        QCOMPARE(NickLabel::letterColours(nick, published, rainbow), expected);
    }

    // The own nick is "Ana" in each row and is compared without regard to case. The badge starts
    // at level 2; level 1 and an unknown level give none.
    void levelBadge_data()
    {
        QTest::addColumn<QString>("nick");
        QTest::addColumn<std::optional<int>>("level");
        QTest::addColumn<std::optional<QString>>("expected");
        QTest::newRow("level 12") << "ana" << std::optional(12) << std::optional<QString>("N12");
        QTest::newRow("level 2") << "ANA" << std::optional(2) << std::optional<QString>("N2");
        QTest::newRow("level 1") << "Ana" << std::optional(1) << std::optional<QString>();
        QTest::newRow("no level") << "Ana" << std::optional<int>() << std::optional<QString>();
        QTest::newRow("someone else") << "Luis" << std::optional(12) << std::optional<QString>();
    }
    void levelBadge()
    {
        QFETCH(QString, nick);
        QFETCH(std::optional<int>, level);
        QFETCH(std::optional<QString>, expected);
        QCOMPARE(NickLabel::levelBadge(nick, QStringLiteral("Ana"), level), expected);
    }
};

QTEST_MAIN(TestNickLabel)
#include "tst_nick_label.moc"
