// "Buscar Usuario": the connected-since text by 24-hour periods, and the WHOIS lookup against
// the scripted server (answer in any letter case, time-out, no connection, lifetime).
#include "services/irc/irc_service.h"
#include "state/people/user_search.h"
#include "support/irc_test_kit.h"
#include "support/scripted_irc_peer.h"

#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <qcoro/qcorotask.h>

// Tests the time text against a fixed clock and the lookup against a scripted server on a local
// port. Each test gets a new peer; those that need a connection call connectToPeer, which builds
// the service and registers it. A search sends WHOIS and listens on the service until the end of
// the reply or the time-out, so the number of listeners before and after shows whether it cleaned
// up.
class TestUserSearch : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScriptedIrcPeer> peer;
    std::unique_ptr<IRCService> svc;

    void connectToPeer()
    {
        peer->autoRegister();
        IRCService::Options o;
        o.timings.throttleIntervalMs = 20;
        o.network = peerNetwork(peer->port());
        svc = std::make_unique<IRCService>(o);
        // Keeps the service from joining a channel by itself, so the traffic is what the test asks
        // for.
        svc->autoJoinDefaultChannel = false;
        QCOMPARE(connectRegistered(*svc, *peer), QString());
    }

private Q_SLOTS:
    void init()
    {
        peer = std::make_unique<ScriptedIrcPeer>();
        QVERIFY(peer->listen());
    }
    void cleanup()
    {
        // The service goes first, while the peer it is connected to still exists.
        svc.reset();
        peer.reset();
    }

    void connectedSince_data()
    {
        QTest::addColumn<QDateTime>("since");
        QTest::addColumn<QString>("text");
        const QDateTime now(QDate(2025, 2, 10), QTime(8, 0));
        QTest::newRow("an hour ago") << now.addSecs(-3600) << QStringLiteral("Hoy a las 07:00");
        // The previous calendar day, yet less than 24 hours ago.
        QTest::newRow("23 hours ago, yesterday's date")
            << now.addSecs(-23 * 3600) << QStringLiteral("Hoy a las 09:00");
        // The lower edge of the second period: exactly 24 hours is already "Ayer", while 23 hours
        // is still "Hoy".
        QTest::newRow("exactly a day") << now.addDays(-1) << QStringLiteral("Ayer a las 08:00");
        // 47 hours before is 8 February at 09:00, two calendar days back, yet just one full period
        // has passed, so it is "Ayer".
        QTest::newRow("47 hours") << now.addSecs(-47 * 3600) << QStringLiteral("Ayer a las 09:00");
        QTest::newRow("two days") << now.addDays(-2) << QStringLiteral("Hace 2 días");
        // 7 × 86400 − 3600 = 601200 seconds, which holds six full days; the rest is cut off, not
        // rounded up.
        QTest::newRow("six days and 23 h")
            << now.addSecs(-(7 * 86400 - 3600)) << QStringLiteral("Hace 6 días");
        // From seven days on the date is shown, day first: 3 February.
        QTest::newRow("a week, no leading zeros") << now.addDays(-7) << QStringLiteral("3/2/2025");
        QTest::newRow("a minute ahead (clock skew)")
            << now.addSecs(60) << QStringLiteral("Hoy a las 08:01");
    }
    void connectedSince()
    {
        QFETCH(QDateTime, since);
        QFETCH(QString, text);
        // The clock is the one the table counts from; the two dates must be changed together.
        QCOMPARE(connectedSinceText(since, QDateTime(QDate(2025, 2, 10), QTime(8, 0))), text);
    }

    void answeredInAnyCase()
    {
        connectToPeer();
        // The service may have listeners of its own, so the count is compared with this one and
        // not with zero.
        const qsizetype listenersBefore = svc->userInfoListeners.size();
        UserSearch search(*svc, 5000);
        search.searchUser(QStringLiteral("  bob  "));
        QVERIFY(search.isSearching());
        QVERIFY(peer->waitForLine(QStringLiteral("WHOIS bob")));
        // Someone else's record does not answer it.
        peer->send(QStringLiteral(":peer.test 301 Ana Carla :comiendo"));
        peer->send(QStringLiteral(":peer.test 311 Ana Bob bobu bob.example * :Bob"));
        peer->send(QStringLiteral(":peer.test 301 Ana Bob :fuera"));
        // The 318 line closes the reply and ends the search; the result takes the server's
        // spelling "Bob", though "bob" was typed.
        peer->send(QStringLiteral(":peer.test 318 Ana Bob :End of /WHOIS list."));
        QTRY_VERIFY(!search.isSearching());
        QVERIFY(search.result());
        QCOMPARE(search.result()->nick, QStringLiteral("Bob"));
        QCOMPARE(search.result()->host, std::optional<QString>(QStringLiteral("bob.example")));
        QCOMPARE(search.errorText(), QString());
        QCOMPARE(svc->userInfoListeners.size(), listenersBefore);
    }

    void timeOutNoConnectionAndLifetime()
    {
        connectToPeer();
        const qsizetype listenersBefore = svc->userInfoListeners.size();
        {
            // A short limit, so that the time-out comes quickly; the tests that should not reach
            // it use 5000.
            UserSearch search(*svc, 150);
            QSignalSpy changed(&search, &UserSearch::changed);
            search.searchUser(QStringLiteral("   "));
            // A nick of blanks is ignored: no search starts and no signal is sent.
            QCOMPARE(changed.size(), 0);
            search.searchUser(QStringLiteral("Nadie"));
            QVERIFY(peer->waitForLine(QStringLiteral("WHOIS Nadie")));
            // The server's error reply leads to the time-out.
            peer->send(QStringLiteral(":peer.test 401 Ana Nadie :No such nick"));
            QTRY_VERIFY(!search.isSearching());
            QCOMPARE(search.errorText(), QStringLiteral("Tiempo de espera agotado para Nadie"));
            // Starts a second search on the same object, and the block ends while it is still
            // waiting.
            search.searchUser(QStringLiteral("Bob"));
            QVERIFY(search.isSearching());
        }
        // Gone while waiting: its callback went with it.
        QCOMPARE(svc->userInfoListeners.size(), listenersBefore);
        // The answer comes after the search is gone. A callback left behind would now run on a
        // destroyed object; the service itself still records Bob.
        peer->send(QStringLiteral(":peer.test 311 Ana Bob bobu bob.example * :Bob"));
        peer->send(QStringLiteral(":peer.test 318 Ana Bob :End of /WHOIS list."));
        QTRY_VERIFY(svc->getUser(QStringLiteral("Bob")));

        run(svc->disconnect());
        UserSearch offline(*svc, 5000);
        offline.searchUser(QStringLiteral("Bob"));
        // Without a connection the search fails at once with its own text, and does not wait out
        // the 5000 ms.
        QVERIFY(!offline.isSearching());
        QCOMPARE(offline.errorText(), QStringLiteral("No estás conectado al servidor"));
    }
};

QTEST_GUILESS_MAIN(TestUserSearch)
#include "tst_user_search.moc"
