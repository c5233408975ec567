// The editing rules of the own nick's per-letter colours.
#include "state/profile/letter_colours.h"

#include <QTest>

using namespace LetterColours;

// Exercises the free functions of LetterColours one by one: hex text to colour and back, the hue,
// saturation and brightness changes, presets, gradients, and the split of a nick into letters with
// their starting colours. They take their input as arguments, so the tests share nothing and can
// run in any order.
class TestLetterColours : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hex_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("shown");
        QTest::newRow("six digits") << "ff0080" << true << "ff0080";
        // Upper case is accepted, but hexOf writes lower case.
        QTest::newRow("upper case") << "00AbCd" << true << "00abcd";
        QTest::newRow("five digits") << "ff008" << false << "";
        QTest::newRow("seven digits") << "ff00801" << false << "";
        QTest::newRow("not hex") << "gg0080" << false << "";
        // Six characters long, yet refused: the hash is not a hex digit, so the length alone does
        // not decide.
        QTest::newRow("with hash") << "#ff008" << false << "";
        QTest::newRow("empty") << "" << false << "";
    }
    void hex()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QFETCH(QString, shown);
        const std::optional<QColor> c = parseHex(text);
        QCOMPARE(c.has_value(), accepted);
        if (c) {
            // Six digits carry no alpha, so the colour must come out fully opaque.
            QCOMPARE(c->alpha(), 255);
            QCOMPARE(hexOf(*c), shown);
        }
    }

    void sliders()
    {
        // A grey letter becomes fully coloured when the hue moves.
        const QColor red = withHue(QColor(Qt::black), 0);
        QCOMPARE(hexOf(red), QStringLiteral("ff0000"));
        // White has no saturation, so moving its hue alone would leave it white; the result shows
        // the saturation raised as well.
        QCOMPARE(hexOf(withHue(QColor(Qt::white), 120)), QStringLiteral("00ff00"));
        // Saturation and brightness keep the other two components.
        const QColor half = withBrightness(QColor(0, 0, 255), 0.5);
        QCOMPARE(half.hsvHue(), 240);
        QCOMPARE(half.hsvSaturation(), 255);
        QCOMPARE(hexOf(withSaturation(QColor(255, 0, 0), 0.0)), QStringLiteral("ffffff"));
        QCOMPARE(hexOf(QColor(1, 2, 3)), QStringLiteral("010203"));
    }

    void presetsAndGradient()
    {
        QCOMPARE(presets().size(), 6);
        QCOMPARE(presets().first().name, QStringLiteral("🌈 Arcoíris"));
        QCOMPARE(presets().first().colours.size(), 6);
        QCOMPARE(presets().last().colours.size(), 2);
        const QList<QColor> three{Qt::red, Qt::green, Qt::blue};
        const QList<QColor> six = applyPreset(6, three);
        QCOMPARE(six.size(), 6);
        // Three colours over six letters start again: letter 3 takes colour 3 % 3 = 0, letter 5
        // takes colour 2.
        QCOMPARE(six.at(3), QColor(Qt::red));
        QCOMPARE(six.at(5), QColor(Qt::blue));

        const QList<QColor> g = gradient({QColor(0, 0, 0), Qt::white, QColor(200, 100, 0)});
        QCOMPARE(g.first(), QColor(0, 0, 0));
        // The ends stay and the white between them is replaced by the midpoint: (0 + 200) / 2 =
        // 100, (0 + 100) / 2 = 50.
        QCOMPARE(g.at(1), QColor(100, 50, 0));
        QCOMPARE(g.last(), QColor(200, 100, 0));
        // One letter: nothing to spread.
        QCOMPARE(gradient({Qt::red}), QList<QColor>{QColor(Qt::red)});
    }

    void lettersAndStart()
    {
        // A flag and a letter with a combining accent are one letter each.
        const QString nick = QStringLiteral("a🇪🇸e\u0301");
        // Seven UTF-16 units make three letters, and colours are counted per letter.
        QCOMPARE(letters(nick),
                 (QStringList{QStringLiteral("a"), QStringLiteral("🇪🇸"), QStringLiteral("e\u0301")}));
        QCOMPARE(startColours(2, {}), (QList<QColor>{Qt::white, Qt::white}));
        QCOMPARE(startColours(2, {qint64(0xFFFF0000u), qint64(0xFF00FF00u)}).last(),
                 QColor(Qt::green));
        // Colours held for another nick length do not apply.
        QCOMPARE(startColours(3, {qint64(0xFFFF0000u)}).first(), QColor(Qt::white));
        // Alpha is in the top byte. The unsigned literal keeps the number positive in 64 bits.
        QCOMPARE(toArgb({QColor(255, 0, 128)}), QList<qint64>{qint64(0xFFFF0080u)});
    }
};

QTEST_APPLESS_MAIN(TestLetterColours)
#include "tst_letter_colours.moc"
