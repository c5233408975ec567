// Nick colours: stable by the lower-cased nick, style colours first, the own colour setting.
#include "state/messages/nick_color.h"

#include <QSet>
#include <QString>
#include <QTest>

class TestNickColor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void paletteHasFortyDistinctOpaqueColours()
    {
        const auto &p = NickColors::palette();
        QCOMPARE(int(p.size()), 40);
        // A set drops duplicates, so 40 entries here mean that no colour occurs twice.
        QSet<quint32> distinct(p.begin(), p.end());
        QCOMPARE(distinct.size(), 40);
        for (quint32 c : p)
            QCOMPARE(c >> 24, 0xFFu);
        // Pins the order at a few places. Hashes and chosen indexes point into the palette, so
        // moving an entry would change the colours people already have.
        QCOMPARE(p[0], 0xFF6BCB77u);
        QCOMPARE(p[20], 0xFFFF80ABu);
        QCOMPARE((p[21] >> 16) & 0xFF, 0xD5u);
    }

    // The hash has to give the same number everywhere, or a nick would change colour. Lowering the
    // nick first makes "Ana" and "ANA" one person.
    void hashIsFnv1aOverLowerCase()
    {
        // FNV-1a of "a" (0x61) from the 32-bit offset basis.
        QCOMPARE(NickColors::nickHash(u"a"), 0xE40C292Cu);
        QCOMPARE(NickColors::nickHash(u"Ana"), NickColors::nickHash(u"ana"));
        QCOMPARE(NickColors::hashedNickColor(u"Ana"), NickColors::hashedNickColor(u"ANA"));
        // The empty nick is a case apart: the bare offset basis 2166136261 % 40 would give entry
        // 21, but the first entry is expected.
        QCOMPARE(NickColors::hashedNickColor(u""), 0xFF6BCB77u);
        QCOMPARE(NickColors::hashedNickColor(u"ana"),
                 NickColors::palette()[NickColors::nickHash(u"ana") % 40]);
    }

    // One number carries two meanings: 0 to 39 is a palette index, and a value with alpha 0xFF is
    // the colour itself. Anything else is no colour. qint64 leaves room for both 0xFF123456 and
    // -1.
    void styleColours_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<bool>("hasColour");
        QTest::addColumn<quint32>("colour");
        QTest::newRow("index 5") << qint64(5) << true << 0xFF4DD0E1u;
        QTest::newRow("argb") << qint64(0xFF123456) << true << 0xFF123456u;
        QTest::newRow("index 40") << qint64(40) << false << 0u;
        QTest::newRow("negative") << qint64(-1) << false << 0u;
        QTest::newRow("translucent argb") << qint64(0x80123456) << false << 0u;
    }

    void styleColours()
    {
        QFETCH(qint64, value);
        QFETCH(bool, hasColour);
        QFETCH(quint32, colour);
        const auto c = NickColors::styleColor(value);
        QCOMPARE(c.has_value(), hasColour);
        if (hasColour) {
            QCOMPARE(*c, colour);
            QCOMPARE(NickColors::nickColorFor(u"ana", value), colour);
        } else {
            // A style value that cannot be used is ignored, and the nick falls back to its hashed
            // colour.
            QCOMPARE(NickColors::nickColorFor(u"ana", value), NickColors::hashedNickColor(u"ana"));
        }
        QVERIFY(!NickColors::styleColor(std::nullopt));
    }

    void ownColour()
    {
        const quint32 primary = 0xFF7C4DFF;
        QCOMPARE(NickColors::ownNickColour(3, primary), NickColors::palette()[3]);
        QCOMPARE(NickColors::ownNickColour(std::nullopt, primary), primary);
        // 40 is one past the last index and -1 one before the first; both must give the primary
        // colour without reading the palette.
        QCOMPARE(NickColors::ownNickColour(40, primary), primary);
        QCOMPARE(NickColors::ownNickColour(-1, primary), primary);
    }
};

QTEST_APPLESS_MAIN(TestNickColor)
#include "tst_nick_color.moc"
