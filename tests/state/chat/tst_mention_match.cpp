// Whether a line names the user: the own nick as a whole word, custom highlights, call links.
#include "state/chat/mention_match.h"

#include <QTest>

class TestMentionMatch : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A match needs both ends of the nick to be free of other nick characters. The underscore is
    // one of them, so "lola_" is somebody else, while "@", a comma or a colon may touch the nick.
    void ownNick_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("nick");
        QTest::addColumn<bool>("expected");
        QTest::newRow("start, other case, colon") << "LOLA: hola"
                                                  << "Lola" << true;
        QTest::newRow("underscore after") << "lola_ hola"
                                          << "Lola" << false;
        QTest::newRow("letter before") << "xlola hola"
                                       << "Lola" << false;
        QTest::newRow("at sign and comma") << "hola @lola, qué tal"
                                           << "Lola" << true;
        QTest::newRow("at the end") << "adiós lola"
                                    << "Lola" << true;
        // The hit at position 0 runs on into another "a" and fails, so the search must go on to
        // the one at position 8.
        QTest::newRow("second occurrence is whole") << "lolaa y lola"
                                                    << "Lola" << true;
        QTest::newRow("nick character after") << "Lola_ dice"
                                              << "Lola" << false;
        QTest::newRow("latin-1 letter after") << "lolaé"
                                              << "Lola" << false;
        QTest::newRow("brackets taken literally") << "hey [Ana]!"
                                                  << "[Ana]" << true;
        // Read as a pattern, "[Ana]" would be a set of letters and match the lone "A".
        QTest::newRow("brackets not a class") << "hey A"
                                              << "[Ana]" << false;
        QTest::newRow("dot not a wildcard") << "a.bxc"
                                            << "a.b" << false;
        // An empty text occurs in any line, so without this rule every message would count as a
        // mention.
        QTest::newRow("empty nick") << "hola"
                                    << "" << false;
    }
    void ownNick()
    {
        QFETCH(QString, text);
        QFETCH(QString, nick);
        QFETCH(bool, expected);
        QCOMPARE(matchesOwnNick(text, nick), expected);
        // With no highlights given, the combined check must agree with the nick check alone.
        QCOMPARE(isMentioned(text, nick, QStringList()), expected);
    }

    // Without a known nick there is nothing to look for, whatever the text.
    void noOwnNick() { QVERIFY(!matchesOwnNick(QStringLiteral("lola"), std::nullopt)); }

    void highlights_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("highlights");
        QTest::addColumn<bool>("expected");
        // The blanks around an entry are trimmed before it is compared as a whole word.
        QTest::newRow("word") << "viva el fútbol" << QStringList{" fútbol "} << true;
        QTest::newRow("word inside word") << "futbolista" << QStringList{"futbol"} << false;
        // An entry between slashes is an expression; after C++ escaping this one reads \d{4} and
        // finds "1234".
        QTest::newRow("expression") << "pedido 1234" << QStringList{"/\\d{4}/"} << true;
        QTest::newRow("expression ignores case") << "RADIO" << QStringList{"/rad.o/i"} << true;
        QTest::newRow("plain slashes ignore case too") << "RADIO" << QStringList{"/radio/"} << true;
        // The first entry has an unclosed group and does not compile. It must not stop the list,
        // since "mundo" after it still matches.
        QTest::newRow("invalid expression skipped")
            << "hola mundo" << QStringList{"/(/", "mundo"} << true;
        QTest::newRow("failed expression is not a word") << "a/b/" << QStringList{"/zz/"} << false;
        QTest::newRow("blank entries") << "hola" << QStringList{"  ", ""} << false;
        // The expression would match even an empty string, so the empty text has to be refused
        // whatever the entries are.
        QTest::newRow("empty text") << "" << QStringList{"/.*/"} << false;
    }
    void highlights()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, highlights);
        QFETCH(bool, expected);
        QCOMPARE(customHighlightTest(text, highlights), expected);
        // No row contains "nadie", so here the result rests on the highlights alone.
        QCOMPARE(isMentioned(text, QStringLiteral("nadie"), highlights), expected);
    }

    void callLinks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("link");
        QTest::newRow("room link")
            << "Te invita a una videollamada: https://meet.example.org/#/video?room=abc123 ya"
            << "https://meet.example.org/#/video?room=abc123";
        // This link has no room parameter; it counts because its host is the one the test passes
        // in. As in the row above, the link stops at the blank.
        QTest::newRow("call host") << "Te invita: http://video.parlanet.es/sala-9 ven"
                                   << "http://video.parlanet.es/sala-9";
        QTest::newRow("plain link is not a call") << "mira https://example.org/x"
                                                  << "";
        // Apart from the capital scheme this has the form of the room link that is accepted above.
        QTest::newRow("scheme is case-sensitive") << "HTTPS://meet.example.org/#/video?room=a"
                                                  << "";
    }
    void callLinks()
    {
        QFETCH(QString, text);
        QFETCH(QString, link);
        const auto found = findCallLink(text, QStringLiteral("video.parlanet.es"));
        // No link becomes an empty string, which is how the rows write it.
        QCOMPARE(found.value_or(QString()), link);
    }
};

QTEST_GUILESS_MAIN(TestMentionMatch)
#include "tst_mention_match.moc"
