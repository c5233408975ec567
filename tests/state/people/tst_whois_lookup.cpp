// The WHOIS wait against the scripted server: which record answers it, the cached record, the
// time-out, no connection, and that its callback never outlives it.
#include "services/irc/irc_service.h"
#include "state/people/whois_lookup.h"
#include "support/irc_test_kit.h"
#include "support/scripted_irc_peer.h"

#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <qcoro/qcorotask.h>

// Runs WhoisLookup on an IRCService connected to a scripted server, and watches its signals and
// the number of listeners it leaves in the service. init makes a fresh peer for each test,
// connectToPeer adds the service where a connection is wanted, and answerBob plays a complete
// reply. Spies are attached before start(), since some signals are emitted inside that call. The
// tests wait in real time, with lengths derived from the shared short timings.
class TestWhoisLookup : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScriptedIrcPeer> peer;
    std::unique_ptr<IRCService> svc;
    // Short enough to let a whole time-out pass in a test. The waits below are computed from these
    // fields, so changing the values keeps them in step.
    const WhoisTimings fast{400, 60};

    void connectToPeer()
    {
        peer->autoRegister();
        IRCService::Options o;
        o.timings.throttleIntervalMs = 20;
        o.network = peerNetwork(peer->port());
        svc = std::make_unique<IRCService>(o);
        svc->autoJoinDefaultChannel = false;
        QCOMPARE(connectRegistered(*svc, *peer), QString());
    }

    // Sends user and host (311), the secure mark (671) and the end of the reply (318), which has
    // to come last because it closes the record. The spelling is the server's, so it can differ in
    // case from the nick that was asked for.
    void answerBob(const QString &spelling)
    {
        peer->send(QStringLiteral(":peer.test 311 Ana %1 bobu bob.example * :Bob").arg(spelling));
        peer->send(
            QStringLiteral(":peer.test 671 Ana %1 :is using a secure connection").arg(spelling));
        peer->send(QStringLiteral(":peer.test 318 Ana %1 :End of /WHOIS list.").arg(spelling));
    }

private Q_SLOTS:
    void init()
    {
        peer = std::make_unique<ScriptedIrcPeer>();
        QVERIFY(peer->listen());
    }
    void cleanup()
    {
        // The service goes first, while the peer at the other end of its connection still exists.
        svc.reset();
        peer.reset();
    }

    void answerOfTheSameNickInAnyCase()
    {
        connectToPeer();
        // Counted after connecting, so listeners that are there for other reasons do not disturb
        // the comparison.
        const qsizetype listenersBefore = svc->userInfoListeners.size();
        svc->sendWhois(QStringLiteral("bob"));
        // The reply must not overtake the request, so the test waits until the server has read it.
        QVERIFY(peer->waitForLine(QStringLiteral("WHOIS bob")));
        WhoisLookup lookup(*svc, QStringLiteral("bob"), fast);
        QSignalSpy ended(&lookup, &WhoisLookup::waitEnded);
        QList<IRCUser> answered;
        connect(&lookup, &WhoisLookup::answered, this,
                [&answered](const IRCUser &u) { answered.append(u); });
        QSignalSpy failed(&lookup, &WhoisLookup::failed);
        lookup.start();
        QVERIFY(lookup.isWaiting());

        // An away reply to a private message names someone else: the wait goes on.
        peer->send(QStringLiteral(":peer.test 301 Ana Carla :comiendo"));
        answerBob(QStringLiteral("Bob"));
        QTRY_COMPARE(ended.size(), 1);
        QVERIFY(!lookup.isWaiting());
        // The listener is already gone when the wait ends, before the result is delivered.
        QCOMPARE(svc->userInfoListeners.size(), listenersBefore);
        // The result opens a moment after the waiting dialog closed.
        QCOMPARE(answered.size(), 0);
        QTRY_COMPARE(answered.size(), 1);
        const IRCUser record = answered.at(0);
        QCOMPARE(record.nick, QStringLiteral("Bob"));
        QVERIFY(record.isSecure);
        QCOMPARE(record.host, QStringLiteral("bob.example"));
        // The time-out that was running does not fire afterwards.
        QTest::qWait(fast.timeoutMs + 100);
        // The wait above is longer than the time-out, so a timer still running would have shown up
        // here.
        QCOMPARE(failed.size(), 0);
        QCOMPARE(answered.size(), 1);
    }

    // The cached record answers at once; the reply to the new WHOIS replaces it, and without
    // one the cached answer stands, with no failure.
    void cachedRecordAnswersAtOnceThenTheFreshOne_data()
    {
        QTest::addColumn<bool>("replied");
        QTest::newRow("fresh reply") << true;
        QTest::newRow("no reply") << false;
    }
    void cachedRecordAnswersAtOnceThenTheFreshOne()
    {
        QFETCH(bool, replied);
        connectToPeer();
        svc->sendWhois(QStringLiteral("Bob"));
        QVERIFY(peer->waitForLine(QStringLiteral("WHOIS Bob")));
        // One channel marks this as the cached record. The later reply carries three, which tells
        // the two answers apart.
        peer->send(QStringLiteral(":peer.test 319 Ana Bob :#uno"));
        answerBob(QStringLiteral("Bob"));
        // The record came in as Bob and is found as BOB: the lookup in the cache ignores case.
        QTRY_VERIFY(svc->getUser(QStringLiteral("BOB")).has_value());

        svc->sendWhois(QStringLiteral("BOB"));
        WhoisLookup lookup(*svc, QStringLiteral("BOB"), fast);
        QSignalSpy ended(&lookup, &WhoisLookup::waitEnded);
        QList<IRCUser> answered;
        connect(&lookup, &WhoisLookup::answered, this,
                [&answered](const IRCUser &u) { answered.append(u); });
        QSignalSpy failed(&lookup, &WhoisLookup::failed);
        QSignalSpy finished(&lookup, &WhoisLookup::finished);
        lookup.start();
        // No waiting here: with a cached record, waitEnded is emitted before start() returns,
        // while the answer itself follows later.
        QCOMPARE(ended.size(), 1);
        QTRY_COMPARE(answered.size(), 1);
        QCOMPARE(answered.at(0).channels, QStringList{QStringLiteral("#uno")});
        // The cached answer does not finish the lookup, which still listens for the reply to the
        // second WHOIS.
        QVERIFY(finished.isEmpty());
        QVERIFY(peer->waitForLine(QStringLiteral("WHOIS BOB")));
        if (replied) {
            peer->send(QStringLiteral(":peer.test 319 Ana Bob :#uno #dos #tres"));
            answerBob(QStringLiteral("Bob"));
            QTRY_COMPARE(answered.size(), 2);
            QCOMPARE(answered.at(1).channels.size(), 3);
            QCOMPARE(finished.size(), 1);
            QVERIFY(!lookup.isWaiting());
        }
        QTest::qWait(fast.timeoutMs + 100);
        QCOMPARE(failed.size(), 0);
        QCOMPARE(ended.size(), 1);
        QCOMPARE(answered.size(), replied ? 2 : 1);
        // One finish in both rows: with a reply it comes along with the second answer, without one
        // it comes when the time-out runs out, and failed stays silent.
        QCOMPARE(finished.size(), 1);
    }

    void silenceEndsWithTheNotice()
    {
        connectToPeer();
        const qsizetype listenersBefore = svc->userInfoListeners.size();
        WhoisLookup lookup(*svc, QStringLiteral("Nadie"), fast);
        QSignalSpy ended(&lookup, &WhoisLookup::waitEnded);
        QSignalSpy failed(&lookup, &WhoisLookup::failed);
        QSignalSpy finished(&lookup, &WhoisLookup::finished);
        lookup.start();
        QTest::qWait(fast.timeoutMs / 2);
        // Half the time-out has passed, so a notice by now would be premature.
        QCOMPARE(failed.size(), 0);
        QTRY_COMPARE(failed.size(), 1);
        QCOMPARE(failed.at(0).at(0).toString(),
                 QStringLiteral("No se recibió respuesta WHOIS para Nadie. Intenta de nuevo."));
        QCOMPARE(ended.size(), 1);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(svc->userInfoListeners.size(), listenersBefore);
        // A late answer finds nobody waiting.
        QList<IRCUser> answered;
        connect(&lookup, &WhoisLookup::answered, this,
                [&answered](const IRCUser &u) { answered.append(u); });
        // A bare 318, with no 311 before it, still stores a record. The next line uses that to
        // know the late reply was handled.
        peer->send(QStringLiteral(":peer.test 318 Ana Nadie :End of /WHOIS list."));
        QTRY_VERIFY(svc->getUser(QStringLiteral("nadie")).has_value());
        // An answer would be held back by the opening delay, so the check has to wait longer than
        // that.
        QTest::qWait(fast.openDelayMs + 50);
        QCOMPARE(answered.size(), 0);
    }

    void withoutConnectionNothingWaits()
    {
        IRCService offline;
        WhoisLookup lookup(offline, QStringLiteral("Bob"), fast);
        QSignalSpy failed(&lookup, &WhoisLookup::failed);
        QSignalSpy finished(&lookup, &WhoisLookup::finished);
        lookup.start();
        QTRY_COMPARE(failed.size(), 1);
        QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("No estás conectado al servidor"));
        QCOMPARE(finished.size(), 1);
        QVERIFY(!lookup.isWaiting());
        // A fresh service can be compared with empty directly, without a count taken beforehand.
        QVERIFY(offline.userInfoListeners.isEmpty());
    }

    void goneWhileWaiting()
    {
        connectToPeer();
        const qsizetype listenersBefore = svc->userInfoListeners.size();
        {
            // The inner block destroys the lookup in the middle of its wait, with no answer and no
            // time-out yet.
            WhoisLookup lookup(*svc, QStringLiteral("Bob"), fast);
            lookup.start();
            QCOMPARE(svc->userInfoListeners.size(), listenersBefore + 1);
        }
        QCOMPARE(svc->userInfoListeners.size(), listenersBefore);
        answerBob(QStringLiteral("Bob"));
        QTRY_VERIFY(svc->getUser(QStringLiteral("bob")).has_value());
        // Having handled the reply, the test also outlasts the time-out: neither the callback nor
        // the timer may reach the destroyed lookup.
        QTest::qWait(fast.timeoutMs + 50);
    }
};

QTEST_GUILESS_MAIN(TestWhoisLookup)
#include "tst_whois_lookup.moc"
