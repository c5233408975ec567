// Rainbow text: the nick's colours and the characters they go to.
#include "state/messages/rainbow_text.h"

#include <QTest>

// Checks that text splits into the characters a reader sees without losing any of it, and that the
// palette leaves out two colours and has a fixed size. The split test runs once per row of its
// table.
class TestRainbowText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void splitsGraphemes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::newRow("letters") << "hola" << 4;
        // A flag is two code points that form one cluster, so with the letter after it the count
        // is 2, not 3.
        QTest::newRow("flag") << QString::fromUtf8("🇪🇸a") << 2;
        QTest::newRow("skin tone") << QString::fromUtf8("👍🏽") << 1;
        QTest::newRow("joined family") << QString::fromUtf8("👨‍👩‍👧") << 1;
        QTest::newRow("combining accent") << QString::fromUtf8("e\u0301") << 1;
        QTest::newRow("selector") << QString::fromUtf8("❤️") << 1;
        QTest::newRow("empty") << QString() << 0;
    }

    void splitsGraphemes()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        const QStringList clusters = RainbowText::splitGraphemeClusters(text);
        QCOMPARE(clusters.size(), count);
        // Joining the pieces must give back the input, so a split that drops a joiner or selector
        // fails even when the count is right.
        QCOMPARE(clusters.join(QString()), text);
    }

    void paletteLeavesOutWhiteAndSlate()
    {
        QVERIFY(!RainbowText::palette().contains(0xFFFFFFFF));
        QVERIFY(!RainbowText::palette().contains(0xFF263238));
        QCOMPARE(RainbowText::palette().size(), 38);
        QVERIFY(RainbowText::coloursForNick(QString()).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestRainbowText)
#include "tst_rainbow_text.moc"
