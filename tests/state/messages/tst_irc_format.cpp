// IRC formatting codes: the parser that turns them into styled runs, and the clean-up patterns.
#include "state/messages/irc_format.h"

#include <QTest>

namespace {

const quint32 kBase = 0xFFEEEEEE;
const QString B = QString(QChar(IrcFormat::kBold));
const QString C = QString(QChar(IrcFormat::kColor));
const QString O = QString(QChar(IrcFormat::kReset));
const QString R = QString(QChar(IrcFormat::kReverse));
const QString M = QString(QChar(IrcFormat::kMonospace));
const QString U = QString(QChar(IrcFormat::kUnderline));
const QString I = QString(QChar(IrcFormat::kItalic));
const QString S = QString(QChar(IrcFormat::kStrikethrough));

IrcFormat::Span span(const QString &text, quint32 color, std::optional<quint32> bg = std::nullopt)
{
    IrcFormat::Span s;
    s.text = text;
    s.color = color;
    s.background = bg;
    return s;
}

} // namespace

Q_DECLARE_METATYPE(QList<IrcFormat::Span>)

class TestIrcFormat : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parsesColoursAndFlags_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<IrcFormat::Span>>("expected");

        QTest::newRow("plain") << QStringLiteral("hola")
                               << QList<IrcFormat::Span>{span(QStringLiteral("hola"), kBase)};
        QTest::newRow("colour 4") << C + QStringLiteral("4rojo")
                                  << QList<IrcFormat::Span>{
                                         span(QStringLiteral("rojo"), 0xFFFC0000)};
        QTest::newRow("no background clears it")
            << C + QStringLiteral("4,1uno ") + C + QStringLiteral("9dos")
            << QList<IrcFormat::Span>{span(QStringLiteral("uno "), 0xFFFC0000, 0xFF000000),
                                      span(QStringLiteral("dos"), 0xFF00FC00)};
        QTest::newRow("number 99 keeps the base")
            << C + QStringLiteral("99texto")
            << QList<IrcFormat::Span>{span(QStringLiteral("texto"), kBase)};
        {
            // The comma vanishes, the background stays as it was.
            QList<IrcFormat::Span> spans{span(QStringLiteral("a"), 0xFF000000, 0xFF00007F),
                                         span(QStringLiteral("x"), 0xFFFC0000, 0xFF00007F)};
            QTest::newRow("comma without digit")
                << C + QStringLiteral("1,2a") + C + QStringLiteral("4,x") << spans;
        }
        QTest::newRow("bare colour code resets colours")
            << C + QStringLiteral("4uno") + C + QStringLiteral("dos")
            << QList<IrcFormat::Span>{span(QStringLiteral("uno"), 0xFFFC0000),
                                      span(QStringLiteral("dos"), kBase)};
        QTest::newRow("three digits")
            << C + QStringLiteral("123")
            << QList<IrcFormat::Span>{span(QStringLiteral("3"), 0xFF0000FC)};
        QTest::newRow("reverse without colours")
            << R + QStringLiteral("inv")
            << QList<IrcFormat::Span>{span(QStringLiteral("inv"), 0xFF000000, 0xFFFFFFFF)};
        QTest::newRow("reverse swaps")
            << C + QStringLiteral("4,2") + R + QStringLiteral("x")
            << QList<IrcFormat::Span>{span(QStringLiteral("x"), 0xFF00007F, 0xFFFC0000)};
        QTest::newRow("only codes") << B + O + C << QList<IrcFormat::Span>{span(B + O + C, kBase)};
        QTest::newRow("carriage returns vanish, line feeds and tabs stay")
            << QStringLiteral("a\r\nb\tc")
            << QList<IrcFormat::Span>{span(QStringLiteral("a\nb\tc"), kBase)};
    }

    void parsesColoursAndFlags()
    {
        QFETCH(QString, text);
        QFETCH(QList<IrcFormat::Span>, expected);
        QCOMPARE(IrcFormat::parse(text, kBase), expected);
    }

    void togglesAndResets()
    {
        const QList<IrcFormat::Span> bold = IrcFormat::parse(B + u'a' + B + u'b', kBase);
        QCOMPARE(bold.size(), 2);
        QVERIFY(bold[0].bold);
        QVERIFY(!bold[1].bold);

        const QList<IrcFormat::Span> mono =
            IrcFormat::parse(M + QStringLiteral("code") + O + QStringLiteral("texto"), kBase);
        QCOMPARE(mono.size(), 2);
        QVERIFY(mono[0].monospace);
        QVERIFY(!mono[1].monospace);

        const QList<IrcFormat::Span> all =
            IrcFormat::parse(U + I + S + C + QStringLiteral("3x") + O + QStringLiteral("y"), kBase);
        QCOMPARE(all.size(), 2);
        QVERIFY(all[0].underline && all[0].italic && all[0].strikethrough);
        QCOMPARE(all[0].color, 0xFF009300u);
        QCOMPARE(all[1], span(QStringLiteral("y"), kBase));
    }

    void palettesDifferInTwoEntries()
    {
        int differences = 0;
        for (int i = 0; i < 16; ++i)
            differences += IrcFormat::textPalette()[i] != IrcFormat::pickerPalette()[i];
        QCOMPARE(differences, 2);
        QCOMPARE(IrcFormat::textPalette()[4], 0xFFFC0000u);
        QCOMPARE(IrcFormat::pickerPalette()[4], 0xFFFF0000u);
        QCOMPARE(IrcFormat::textPalette()[8], 0xFFFFFC00u);
        QCOMPARE(IrcFormat::pickerPalette()[8], 0xFFFFFF00u);
    }

    void cleansCodesOut()
    {
        QVERIFY(IrcFormat::hasFormattingCodes(B + QStringLiteral("x")));
        QVERIFY(!IrcFormat::hasFormattingCodes(QStringLiteral("x")));
        // Only the code characters go; the digits after a colour code stay.
        QCOMPARE(IrcFormat::removeFormattingCodes(QStringLiteral("a") + C + QStringLiteral("04b")),
                 QStringLiteral("a04b"));
        QCOMPARE(IrcFormat::removeControlCharacters(QStringLiteral("a\x01\tb\x7F\n")),
                 QStringLiteral("a\tb\n"));
        QCOMPARE(IrcFormat::cleanRadioTitle(C + QStringLiteral("04Canción") + QChar(0x04) +
                                            QStringLiteral("FF00AA   de ") + QChar(0xFFFD) + B +
                                            QStringLiteral("Ana ")),
                 QStringLiteral("Canción de Ana"));
    }
};

QTEST_APPLESS_MAIN(TestIrcFormat)
#include "tst_irc_format.moc"
