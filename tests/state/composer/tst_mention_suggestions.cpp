// Nick suggestions while a word is typed in a channel: which members are offered, in which
// order, when nothing is, and what choosing one makes of the text.
#include "models/channel_users.h"
#include "state/composer/mention_suggestions.h"

#include <QTest>

// Runs a fresh MentionSuggestions through update() with a text, a caret and the shared read-only
// member list, then checks the offered nicks and where the word starts. A second group goes on to
// complete() and checks the new text, the new caret and that the suggestions are cleared.
class TestMentionSuggestions : public QObject
{
    Q_OBJECT

    const ChannelUsers m_members{QStringLiteral("Ana"),   QStringLiteral("andres"),
                                 QStringLiteral("Bea"),   QStringLiteral("ANDREA"),
                                 QStringLiteral("b_o_t"), QStringLiteral("Nacho")};

private Q_SLOTS:
    void whoIsOffered_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret"); // -2: the end of the text
        QTest::addColumn<bool>("inChannel");
        QTest::addColumn<QStringList>("candidates");
        QTest::addColumn<int>("wordStart");
        // The order ignores case: ANDREA comes before andres because "a" sorts before "s" at the
        // sixth letter.
        const QStringList an{QStringLiteral("Ana"), QStringLiteral("ANDREA"),
                             QStringLiteral("andres")};
        QTest::newRow("@ and two letters") << QStringLiteral("hola @An") << -2 << true << an << 5;
        // Bea comes second because "_" sorts before a lower-case "e"; comparing in upper case
        // would turn the two round.
        QTest::newRow("a letter without @")
            << QStringLiteral("b") << -2 << true
            << QStringList{QStringLiteral("b_o_t"), QStringLiteral("Bea")} << 0;
        QTest::newRow("@ alone") << QStringLiteral("hola @") << -2 << true << QStringList() << -1;
        QTest::newRow("after a space")
            << QStringLiteral("hola @An ") << -2 << true << QStringList() << -1;
        // Only "@an" lies before caret 3, so the later "Bea" plays no part.
        QTest::newRow("caret inside the text")
            << QStringLiteral("@an y Bea") << 3 << true << an << 0;
        // The "@" is at index 4 of "mira@and", and "and" leaves out Ana.
        QTest::newRow("a word glued to @ starts at @")
            << QStringLiteral("mira@and") << -2 << true
            << QStringList{QStringLiteral("ANDREA"), QStringLiteral("andres")} << 4;
        QTest::newRow("no member matches")
            << QStringLiteral("hola zz") << -2 << true << QStringList() << -1;
        QTest::newRow("a private chat")
            << QStringLiteral("hola @An") << -2 << false << QStringList() << -1;
        QTest::newRow("caret beyond the text")
            << QStringLiteral("@An") << 9 << true << QStringList() << -1;
    }

    void whoIsOffered()
    {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(bool, inChannel);
        QFETCH(QStringList, candidates);
        QFETCH(int, wordStart);
        MentionSuggestions m;
        // A null member list stands for a private chat.
        m.update(text, caret == -2 ? int(text.size()) : caret, inChannel ? &m_members : nullptr);
        QCOMPARE(m.candidates(), candidates);
        QCOMPARE(m.active(), !candidates.isEmpty());
        QCOMPARE(m.selected(), -1);
        // With no member list the start of the word is left unchecked, so the -1 in the private
        // chat row is not compared.
        if (!candidates.isEmpty() || inChannel)
            QCOMPARE(m.wordStart(), wordStart);
    }

    void choosingCompletesTheWord_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("newCaret");
        // The word starts at 5, so the caret lands after "@", "Ana" and the added space: 5 + 1 + 3
        // + 1 = 10.
        QTest::newRow("with @") << QStringLiteral("hola @An") << 8 << QStringLiteral("hola @Ana ")
                                << 10;
        QTest::newRow("without @") << QStringLiteral("an") << 2 << QStringLiteral("Ana ") << 4;
        // The space is added even when a comma follows, and the caret stops between the two.
        QTest::newRow("the rest of the text stays")
            << QStringLiteral("@an, ven") << 3 << QStringLiteral("@Ana , ven") << 5;
    }

    void choosingCompletesTheWord()
    {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(QString, result);
        QFETCH(int, newCaret);
        MentionSuggestions m;
        // complete() needs this call first: it works on the word that update() found.
        m.update(text, caret, &m_members);
        QVERIFY(m.active());
        const auto done = m.complete(text, caret, QStringLiteral("Ana"));
        // A failed QVERIFY returns from the test, so the lines below never dereference an empty
        // result.
        QVERIFY(done);
        QCOMPARE(done->text, result);
        QCOMPARE(done->caret, newCaret);
        QVERIFY(!m.active());
        QCOMPARE(m.wordStart(), -1);
        // Nothing to complete once cleared.
        QVERIFY(!m.complete(text, caret, QStringLiteral("Ana")));
    }
};

QTEST_GUILESS_MAIN(TestMentionSuggestions)
#include "tst_mention_suggestions.moc"
