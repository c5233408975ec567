// Multi-rooms: the key rules, generated keys and names, the network search's filter and its
// time-out, and the lines a creation sends to the scripted server.
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/chat/chat_screen_state.h"
#include "state/chat/multi_room.h"
#include "support/irc_test_kit.h"
#include "support/scripted_irc_peer.h"
#include "support/temp_home.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <memory>

// Tests that need a server call connectApp() themselves; the key, name and filter tests run
// without any connection.
class TestMultiRoom : public QObject
{
    Q_OBJECT

    TempHome m_home;
    // Numbers the preferences file, m1.json, m2.json and so on, so that no connection reads what
    // an earlier one saved in the shared temporary home.
    int m_n = 0;
    // Declared before the app because members are destroyed in reverse order: the client goes
    // before the server it talks to.
    std::unique_ptr<ScriptedIrcPeer> peer;
    std::unique_ptr<AppState> app;

    void connectApp()
    {
        peer = std::make_unique<ScriptedIrcPeer>();
        // The peer must be listening before its port is read for the options below.
        QVERIFY(peer->listen());
        peer->autoRegister();
        AppStateOptions o;
        o.preferencesPath = m_home.configPath() + QStringLiteral("/m%1.json").arg(++m_n);
        o.irc.network = peerNetwork(peer->port());
        o.irc.timings.throttleIntervalMs = 10;
        app = std::make_unique<AppState>(std::move(o));
        // Set before connecting, as an automatic JOIN would be counted among the lines that a
        // room's creation sends.
        app->irc().autoJoinDefaultChannel = false;
        // An empty string means that registration succeeded; otherwise the text appears in the
        // failure.
        QCOMPARE(connectRegistered(app->irc(), *peer, QStringLiteral("Lola")), QString());
    }

private Q_SLOTS:
    // Qt Test runs this after each test and each data row. The app is released first, while its
    // peer still exists; for tests that never connected both resets do nothing.
    void cleanup()
    {
        app.reset();
        peer.reset();
    }

    void keyRules_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("valid");
        // Empty is valid because it means that no key was typed; creation then makes one.
        QTest::newRow("empty") << QString() << true;
        QTest::newRow("32 characters") << QString(32, u'a') << true;
        QTest::newRow("33 characters") << QString(33, u'a') << false;
        QTest::newRow("a blank") << "dos palabras" << false;
        QTest::newRow("a comma") << "uno,dos" << false;
        QTest::newRow("a tab") << "uno\tdos" << false;
        // IRC commands end at a line break, so such a key would cut the MODE line in two and send
        // "QUIT" as a command of its own.
        QTest::newRow("a line break") << "uno\r\nQUIT" << false;
        QTest::newRow("accents") << "contraseña" << true;
    }
    void keyRules()
    {
        QFETCH(QString, key);
        QFETCH(bool, valid);
        QCOMPARE(MultiRoom::isValidKey(key), valid);
    }

    void generatedKeysAndNames()
    {
        QSet<QString> keys;
        for (int i = 0; i < 200; ++i) {
            const QString key = MultiRoom::generateKey();
            QCOMPARE(key.size(), 8);
            for (QChar c : key)
                QVERIFY2(MultiRoom::kKeyAlphabet.contains(c), qPrintable(key));
            keys.insert(key);
        }
        // 57 characters in 8 places give about 1.1e14 keys, so a repeat within 200 is very
        // unlikely. The margin tolerates a few and still catches a generator that keeps returning
        // the same keys.
        QVERIFY(keys.size() > 190);
        // 57 is what remains of 26 small letters, 26 capitals and 10 digits without the five
        // look-alikes checked next.
        QCOMPARE(MultiRoom::kKeyAlphabet.size(), 57);
        for (QChar c : QStringLiteral("lIO01"))
            QVERIFY(!MultiRoom::kKeyAlphabet.contains(c));

        // The nick appears in lower case, followed by a number from 0 to 9999 without leading
        // zeros: "#sala-lola-7" fits, "#sala-lola-07" does not.
        const QRegularExpression name(QStringLiteral("^#sala-lola-(0|[1-9][0-9]{0,3})$"));
        for (int i = 0; i < 50; ++i) {
            const QString n = MultiRoom::defaultRoomName(QStringLiteral("Lola"));
            QVERIFY2(name.match(n).hasMatch(), qPrintable(n));
        }
    }

    void searchFilter()
    {
        auto who = [](const QString &nick, const QString &realname = {}) {
            WhoEntry e;
            e.nick = nick;
            e.realname = realname;
            return e;
        };
        // "ana" and "ANA" are one nick, and the first is kept. "Juan" also contains "an", so it is
        // missing from the result only because it was already chosen.
        QList<WhoEntry> entries{who(QStringLiteral("Zoe")),     who(QStringLiteral("ana")),
                                who(QStringLiteral("ANA")),     who(QStringLiteral(" ")),
                                who(QStringLiteral("lola")),    who(QStringLiteral("Anabel")),
                                who(QStringLiteral("Mariana")), who(QStringLiteral("Juan"))};
        auto nicks = [](const QList<WhoEntry> &list) {
            QStringList out;
            for (const WhoEntry &e : list)
                out.append(e.nick);
            return out;
        };
        // Once each ignoring case, without the own nick or those chosen, sorted.
        QCOMPARE(nicks(MultiRoom::searchResults(entries, QStringLiteral("an"),
                                                QStringLiteral("Lola"),
                                                {QStringLiteral("Juan")})),
                 (QStringList{"ana", "Anabel", "Mariana"}));
        // Among these nicks "la" occurs just in "lola", the own nick in other letters, so nothing
        // is left.
        QCOMPARE(nicks(MultiRoom::searchResults(entries, QStringLiteral("la"),
                                                QStringLiteral("LOLA"), {})),
                 QStringList());
        QList<WhoEntry> many;
        // Two padded digits make text order equal number order, u00 to u44, so the cut below has a
        // known last nick.
        for (int i = 0; i < 45; ++i)
            many.append(who(QStringLiteral("u%1").arg(i, 2, 10, QChar(u'0'))));
        // 45 nicks match and the first 30 in order are kept, u00 to u29. The empty own nick
        // excludes nobody.
        const QList<WhoEntry> capped =
            MultiRoom::searchResults(many, QStringLiteral("u"), QString(), {});
        QCOMPARE(capped.size(), 30);
        QCOMPARE(capped.first().nick, QStringLiteral("u00"));
        QCOMPARE(capped.last().nick, QStringLiteral("u29"));
    }

    // What goes out for a private and a public room, and what a refused request sends.
    void creationLines_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("isPrivate");
        QTest::addColumn<QStringList>("expected"); // {key} stands for the key set
        QTest::addColumn<QString>("notice");
        // The order matters: the client joins first, then sets the key and hides the room, and
        // invites people last.
        QTest::newRow("private, typed key")
            << "#sala-lola-7" << "secreta" << true
            << QStringList{"JOIN #sala-lola-7", "MODE #sala-lola-7 +k secreta",
                           "MODE #sala-lola-7 +s", "INVITE Ana #sala-lola-7",
                           "INVITE Pepe #sala-lola-7"}
            << "Multisala #sala-lola-7 creada (privada). Clave: secreta";
        // The commands get the missing "#", while the notice repeats the name as typed.
        QTest::newRow("private, generated key, no hash")
            << "charla" << "" << true
            << QStringList{"JOIN #charla", "MODE #charla +k {key}", "MODE #charla +s",
                           "INVITE Ana #charla", "INVITE Pepe #charla"}
            << "Multisala charla creada (privada). Clave: {key}";
        // A public room sends no MODE line for a key or for secrecy.
        QTest::newRow("public") << "#abierta" << "" << false
                                << QStringList{"JOIN #abierta", "INVITE Ana #abierta",
                                               "INVITE Pepe #abierta"}
                                << "Multisala #abierta creada (pública)";
        // The key is checked even though a public room would not send it, and a refusal sends
        // nothing at all.
        QTest::newRow("bad key, public too")
            << "#abierta" << "con espacio" << false << QStringList()
            << "Contraseña inválida: sin espacios ni comas, máx. 32 caracteres";
        QTest::newRow("bad name") << "dos salas" << "" << true << QStringList()
                                  << "Nombre de sala no válido: sin espacios ni comas";
    }
    void creationLines()
    {
        QFETCH(QString, name);
        QFETCH(QString, key);
        QFETCH(bool, isPrivate);
        QFETCH(QStringList, expected);
        QFETCH(QString, notice);
        connectApp();
        ChatScreenState screen(*app);
        MultiRoom::Request r;
        r.name = name;
        r.key = key;
        r.isPrivate = isPrivate;
        // The third invitee holds a line break, which would split its INVITE into two lines. No
        // row expects it, so it must be dropped while the other two are still invited.
        r.invitees = {QStringLiteral("Ana"), QStringLiteral("Pepe"), QStringLiteral("x\r\ny")};
        // Forgets the lines of the sign-on, so that what is read later was sent from here on.
        peer->clearReceived();
        const MultiRoom::Outcome out = MultiRoom::create(screen, app->irc(), r);
        // An empty list of expected lines marks a row whose request is refused.
        QCOMPARE(out.created, !expected.isEmpty());
        // Checked for refusals as well, so the rejected "con espacio" must not come back as the
        // key.
        QVERIFY(MultiRoom::isValidKey(out.key));
        // An untyped key has 8 generated characters, in the public room too, although none is sent
        // there.
        if (out.created)
            QCOMPARE(out.key.size(), key.isEmpty() ? 8 : key.size());
        QCOMPARE(out.notice, QString(notice).replace(QStringLiteral("{key}"), out.key));
        // The round trip follows the creation's lines on the same connection, so they have reached
        // the peer by the time it ends.
        QVERIFY(pingThrough(*peer));
        // The client's own queries after a join (modes, members) are not the creation's.
        const QRegularExpression ours(QStringLiteral("^(JOIN |INVITE |MODE \\S+ \\+[ks])"));
        QStringList sent;
        for (const QString &l : peer->received()) {
            if (ours.match(l).hasMatch())
                sent.append(l);
        }
        // The generated key is known only after the call, so it is filled in here. The lists are
        // compared in order, not as sets.
        QCOMPARE(sent, expected.replaceInStrings(QStringLiteral("{key}"), out.key));
        // A created room becomes the open conversation, whose key is the room's name in lower
        // case.
        if (out.created)
            QCOMPARE(screen.openKey(), out.room.toLower());
    }

    // The first network-wide WHO result ends a search; silence ends it after the time-out; a
    // new search runs while an old time-out is still due without being ended by it.
    void searchAnswerAndTimeOut()
    {
        connectApp();
        // 400 ms keeps the waits for silence short.
        MultiRoomSearch search(app->irc(), MultiRoomSearchTimings{400});
        QSignalSpy finished(&search, &MultiRoomSearch::finished);
        QSignalSpy timedOut(&search, &MultiRoomSearch::timedOut);
        // Blank text starts no search, and a second start is refused while one is running.
        QVERIFY(!search.start(QStringLiteral("   "), QStringLiteral("Lola"), {}));
        QVERIFY(search.start(QStringLiteral("An"), QStringLiteral("Lola"), {}));
        QVERIFY(!search.start(QStringLiteral("otra"), QStringLiteral("Lola"), {}));
        QVERIFY(peer->waitForLine(QStringLiteral("WHO 0")));
        // A channel's WHO that ends meanwhile is not the answer.
        peer->send(QStringLiteral(":peer.test 315 Lola #otra :End of /WHO list."));
        // The peer's line has to be handled before the counts are read; otherwise zero would
        // merely mean that it had not arrived yet.
        QVERIFY(pingThrough(*peer));
        QCOMPARE(finished.size(), 0);
        QVERIFY(search.isSearching());
        peer->send(QStringLiteral(":peer.test 352 Lola * u h peer.test Ana H :0 Ana María"));
        peer->send(QStringLiteral(":peer.test 352 Lola * u h peer.test Lola H :0 yo"));
        peer->send(QStringLiteral(":peer.test 315 Lola 0 :End of /WHO list."));
        QTRY_COMPARE(finished.size(), 1);
        // Two nicks were sent but the own one is filtered out, leaving one result. The hop count
        // "0" before the real name is not part of it.
        const auto results = finished.first().first().value<QList<WhoEntry>>();
        QCOMPARE(results.size(), 1);
        QCOMPARE(results.first().nick, QStringLiteral("Ana"));
        QCOMPARE(results.first().realname, QStringLiteral("Ana María"));
        QVERIFY(!search.isSearching());

        // Silence: the time-out ends it once; a later answer finds no listener.
        QVERIFY(search.start(QStringLiteral("an"), QStringLiteral("Lola"), {}));
        // The 10 seconds are just a ceiling for slow machines; the search should end after about
        // 400 ms.
        QTRY_COMPARE_WITH_TIMEOUT(timedOut.size(), 1, 10000);
        QVERIFY(!search.isSearching());
        peer->send(QStringLiteral(":peer.test 315 Lola 0 :End of /WHO list."));
        QVERIFY(pingThrough(*peer));
        // Still the one result from the first search: the late end of WHO adds none.
        QCOMPARE(finished.size(), 1);

        // Stopped and started again: the first search's time-out does not end the second.
        QVERIFY(search.start(QStringLiteral("an"), QStringLiteral("Lola"), {}));
        search.stop();
        // Started right after the stop, so the first time-out would fall due at nearly the same
        // moment as the second.
        QVERIFY(search.start(QStringLiteral("an"), QStringLiteral("Lola"), {}));
        QTRY_COMPARE_WITH_TIMEOUT(timedOut.size(), 2, 10000);
        // 600 ms is longer than the 400 ms time-out, so a leftover one would fire within it and
        // raise the count to 3.
        QTest::qWait(600);
        QCOMPARE(timedOut.size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestMultiRoom)
#include "tst_multi_room.moc"
