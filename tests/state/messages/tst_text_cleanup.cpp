// Text clean-up: formatting codes, HTML fragments of the channel directory, nick lookups.
#include "services/irc/irc_service.h"
#include "state/messages/text_cleanup.h"

#include <QTest>

// Runs three text helpers on small inputs: one takes out chat formatting codes, one turns HTML
// fragments into plain text, one finds a nick whatever its case. The first two are driven by
// tables, the lookup by lists written in the test.
class TestTextCleanup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stripsFormatting_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("tidy");
        QTest::addColumn<QString>("expected");
        const QString c(QChar(0x03));
        // The numbers "4,12" belong to the colour code and go with it; the reset character at the
        // end goes as well.
        QTest::newRow("colour and reset")
            << c + QStringLiteral("4,12hola") + QChar(0x0F) << false << QStringLiteral("hola");
        // A colour code without numbers takes away only itself, so the letter after it stays.
        QTest::newRow("bare colour")
            << QStringLiteral("a") + c + QStringLiteral("b") << false << QStringLiteral("ab");
        QTest::newRow("bold and underline")
            << QChar(0x02) + QStringLiteral("x") + QChar(0x1F) << false << QStringLiteral("x");
        QTest::newRow("stray digit kept in plain mode")
            << QStringLiteral("4Hola  mundo") << false << QStringLiteral("4Hola  mundo");
        // Tidy mode drops the digit stuck to the front of the first word and makes one space of
        // the two. The row above gives the same text without tidy and gets it back unchanged.
        QTest::newRow("stray digit removed when tidy")
            << QStringLiteral("4Hola  mundo") << true << QStringLiteral("Hola mundo");
        // Tidy must not touch a digit that ends a word or stands alone between spaces.
        QTest::newRow("digits inside words stay")
            << QStringLiteral("mp3 a 4 b") << true << QStringLiteral("mp3 a 4 b");
        QTest::newRow("empty") << QString() << false << QString();
    }

    void stripsFormatting()
    {
        QFETCH(QString, text);
        QFETCH(bool, tidy);
        QFETCH(QString, expected);
        QCOMPARE(IRCService::stripFormatting(text, tidy), expected);
    }

    void stripsHtml_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("bold tag and amp")
            << QStringLiteral(" <b>Sala</b> &amp; charla ") << QStringLiteral("Sala & charla");
        // Tags are removed before entities are decoded. The other way round, the decoded "<b>"
        // would be taken for a tag and vanish.
        QTest::newRow("escaped tag stays visible")
            << QStringLiteral("&lt;b&gt;") << QStringLiteral("<b>");
        // "&amp;" is decoded before "&lt;", so the text goes from "&amp;lt;" to "&lt;" to "<".
        QTest::newRow("amp first") << QStringLiteral("&amp;lt;") << QStringLiteral("<");
        QTest::newRow("quotes and spaces")
            << QStringLiteral("&quot;a&#39;&nbsp;b") << QStringLiteral("\"a' b");
        QTest::newRow("empty") << QString() << QString();
    }

    void stripsHtml()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(TextCleanup::stripHtml(text), expected);
    }

    void looksUpIgnoringCase()
    {
        // Two nicks differ only in case, so an exact match can be told from a match that ignores
        // case.
        const QList<std::pair<QString, QString>> members{
            {QStringLiteral("ana"), QStringLiteral("@")},
            {QStringLiteral("ANA"), QStringLiteral("+")},
            {QStringLiteral("Luis"), QStringLiteral("%")}};
        // No entry is spelled "Ana", so the first one that matches without case wins: "ana" with
        // "@".
        QCOMPARE(TextCleanup::lookupIgnoringCase(members, QStringLiteral("Ana")),
                 std::optional<QString>(QStringLiteral("@")));
        // The exact spelling wins although "ana" stands earlier in the list.
        QCOMPARE(TextCleanup::lookupIgnoringCase(members, QStringLiteral("ANA")),
                 std::optional<QString>(QStringLiteral("+")));
        QCOMPARE(TextCleanup::lookupIgnoringCase(members, QStringLiteral("luis")),
                 std::optional<QString>(QStringLiteral("%")));
        QVERIFY(!TextCleanup::lookupIgnoringCase(members, QStringLiteral("pepe")));
        QVERIFY(!TextCleanup::lookupIgnoringCase(QList<std::pair<QString, int>>{},
                                                 QStringLiteral("x")));
        // The same lookup takes a QMap as well as a list of pairs.
        const QMap<QString, QString> map{{QStringLiteral("Ana"), QStringLiteral("@")}};
        QCOMPARE(TextCleanup::lookupIgnoringCase(map, QStringLiteral("ana")),
                 std::optional<QString>(QStringLiteral("@")));
    }
};

QTEST_APPLESS_MAIN(TestTextCleanup)
#include "tst_text_cleanup.moc"
