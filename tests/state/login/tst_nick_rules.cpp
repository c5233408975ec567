// The nicks the login form accepts, how it cleans them, and the guest nicks it makes up.
#include "state/login/nick_rules.h"

#include <QRegularExpression>
#include <QTest>

// The tests compare fixed nicks with the expected results for the character check, the cleaning
// and the guest forms, and then check that the generated guest nicks satisfy those same rules.
class TestNickRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // True means that the text contains something a nick can't have. Blanks at either end count
    // too, as the check trims nothing.
    void invalidCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("invalid");
        QTest::newRow("letters and digits") << QStringLiteral("Ana2024") << false;
        // The doubled backslash is a single one in the text.
        QTest::newRow("every special") << QStringLiteral("_-[]\\`^{}|") << false;
        QTest::newRow("backslash and pipe") << QStringLiteral("a\\b|c") << false;
        QTest::newRow("inner space") << QStringLiteral("Ana Luz") << true;
        QTest::newRow("leading space") << QStringLiteral(" Ana") << true;
        QTest::newRow("trailing space") << QStringLiteral("Ana ") << true;
        QTest::newRow("enye") << QStringLiteral("Ñandú") << true;
        QTest::newRow("accent") << QStringLiteral("José") << true;
        QTest::newRow("emoji") << QStringLiteral("Ana🎵") << true;
        QTest::newRow("dot") << QStringLiteral("ana.luz") << true;
        // An empty text has no invalid character, so false alone doesn't make a nick usable.
        // Emptiness has to be checked apart.
        QTest::newRow("empty") << QString() << false;
    }
    void invalidCharacters()
    {
        QFETCH(QString, text);
        QFETCH(bool, invalid);
        QCOMPARE(NickRules::hasInvalidNickCharacters(text), invalid);
    }

    // Blanks go from both ends, underscores only from the end, and then the characters a nick
    // can't have are removed wherever they are.
    void sanitize_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("clean");
        QTest::newRow("plain") << QStringLiteral("Ana") << QStringLiteral("Ana");
        QTest::newRow("trimmed") << QStringLiteral("  Ana  ") << QStringLiteral("Ana");
        QTest::newRow("trailing underscores") << QStringLiteral("Ana__") << QStringLiteral("Ana");
        // Blanks and underscores at the end are cut as one mixed run. Cutting each kind once would
        // leave an underscore behind.
        QTest::newRow("underscores and spaces")
            << QStringLiteral("Ana_ _ ") << QStringLiteral("Ana");
        // Cleaning can leave nothing at all, so a caller has to be ready for an empty result.
        QTest::newRow("only spaces and underscores") << QStringLiteral(" _ __ ") << QString();
        QTest::newRow("inner and leading underscores kept")
            << QStringLiteral("_Ana_Luz") << QStringLiteral("_Ana_Luz");
        // The removal runs last: an ñ after an underscore leaves the underscore at the end.
        QTest::newRow("removal after trailing cut")
            << QStringLiteral("Ana_ñ") << QStringLiteral("Ana_");
        // An accented letter is dropped, not replaced by its plain form: "José" gives "Jos" and
        // not "Jose".
        QTest::newRow("accents removed") << QStringLiteral("José") << QStringLiteral("Jos");
        QTest::newRow("inner space removed")
            << QStringLiteral("Ana Luz") << QStringLiteral("AnaLuz");
    }
    void sanitize()
    {
        QFETCH(QString, text);
        QFETCH(QString, clean);
        QCOMPARE(NickRules::sanitizeNick(text), clean);
    }

    // The first digit is never zero, so the numbers run from 10000 to 99999. Each nick drawn also
    // goes through the character check and both guest checks, so the generator and the recognisers
    // can't drift apart unnoticed.
    void guestNicksHaveFiveDigits()
    {
        static const QRegularExpression radio(QStringLiteral("^Vexaria-[1-9]\\d{4}$"));
        static const QRegularExpression quick(QStringLiteral("^Invitado[1-9]\\d{4}$"));
        QSet<QString> seen;
        for (int i = 0; i < 300; ++i) {
            const QString r = NickRules::radioGuestNick();
            const QString q = NickRules::quickGuestNick();
            QVERIFY2(radio.match(r).hasMatch(), qPrintable(r));
            QVERIFY2(quick.match(q).hasMatch(), qPrintable(q));
            QVERIFY(!NickRules::hasInvalidNickCharacters(r));
            QVERIFY(NickRules::isGuestNick(r) && NickRules::isRadioGuestNick(r));
            QVERIFY(NickRules::isGuestNick(q) && !NickRules::isRadioGuestNick(q));
            seen.insert(r);
        }
        // Drawn, not fixed.
        QVERIFY(seen.size() > 200);
    }

    // A radio guest is also a guest, but not the other way round. Recognising is looser than
    // generating: three digits are enough, as "Parlanet-777" shows.
    void guestForms_data()
    {
        QTest::addColumn<QString>("nick");
        QTest::addColumn<bool>("guest");
        QTest::addColumn<bool>("radio");
        QTest::newRow("radio") << QStringLiteral("Vexaria-12345") << true << true;
        QTest::newRow("quick") << QStringLiteral("Invitado12345") << true << false;
        QTest::newRow("old web guest") << QStringLiteral("Parlanet-777") << true << false;
        QTest::newRow("registered") << QStringLiteral("Ana") << false << false;
        // The prefix alone is not a guest nick; at least one digit has to follow.
        QTest::newRow("no digits") << QStringLiteral("Vexaria-") << false << false;
        // The whole nick must fit the form, so a letter after the digits makes it an ordinary
        // nick.
        QTest::newRow("suffix") << QStringLiteral("Vexaria-123x") << false << false;
        QTest::newRow("case matters") << QStringLiteral("vexaria-123") << false << false;
    }
    void guestForms()
    {
        QFETCH(QString, nick);
        QFETCH(bool, guest);
        QFETCH(bool, radio);
        QCOMPARE(NickRules::isGuestNick(nick), guest);
        QCOMPARE(NickRules::isRadioGuestNick(nick), radio);
    }
};

QTEST_GUILESS_MAIN(TestNickRules)
#include "tst_nick_rules.moc"
