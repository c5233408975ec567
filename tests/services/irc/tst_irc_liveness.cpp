// Liveness against the scripted peer: PING and latency, the watchdog, reconnect with growing
// delays, the restore after a reconnect, revalidation on resume and on network changes.
#include "base/app_error.h"
#include "base/log.h"
#include "base/owned_wait.h"
#include "services/irc/irc_service.h"
#include "support/irc_test_kit.h"
#include "support/scripted_irc_peer.h"
#include "support/manual_clock.h"

#include <QTest>
#include <memory>
#include <qcoro/qcorotask.h>

namespace {

// Real intervals divided by about a hundred.
IRCTimings fastTimings()
{
    IRCTimings t;
    t.connectTimeoutMs = 1000;
    t.retryDelayMs = 5;
    t.capLsCheckMs = 100;
    t.registrationTimeoutMs = 2000;
    t.throttleIntervalMs = 20;
    t.offlineRetryMs = 50;
    t.pingIntervalMs = 200;
    t.recentPingMs = 50;
    t.watchdogIntervalMs = 50;
    t.deadPingMs = 400;
    t.inactivityMs = 300;
    t.revalidationDebounceMs = 40;
    t.probeTimeoutMs = 80;
    t.staleActivityMs = 900;
    t.probeAfterMs = 300;
    t.reconnectFirstDelayMs = 20;
    t.reconnectUnitMs = 10;
    t.reconnectMinDelayMs = 20;
    t.reconnectMaxDelayMs = 300;
    t.restoreIdentifyMs = 25;
    t.restoreJoinBaseMs = 32;
    t.restoreJoinStepMs = 5;
    t.restoreFlushBaseMs = 62;
    t.joinAutoConfirmMs = 40;
    t.joinBeforeRegistrationMs = 5;
    t.tempSweepMs = 100;
    t.maintenanceMs = 60000;
    t.avatarFirstCheckMs = 60000;
    return t;
}

// "gone" when the task ended because its object went, else its error text (empty on success).
QCoro::Task<QString> goneOrError(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (const OwnerGone &) {
        co_return QStringLiteral("gone");
    } catch (const std::exception &e) {
        co_return errorText(e);
    }
    co_return QString();
}

} // namespace

class TestIRCLiveness : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScriptedIrcPeer> peer;
    std::unique_ptr<IRCService> svc;
    std::unique_ptr<ManualClock> manual;

    void makeService(bool manualClock = false, int watchdogMs = 50)
    {
        IRCService::Options o;
        o.timings = fastTimings();
        o.timings.watchdogIntervalMs = watchdogMs;
        NetworkConfig n;
        n.primaryServer = n.secondServer = n.mainHost = QStringLiteral("127.0.0.1");
        n.tlsPort = n.plainPort = peer->port();
        o.network = n;
        if (manualClock) {
            manual = std::make_unique<ManualClock>();
            o.clock = manual->clock();
        }
        svc = std::make_unique<IRCService>(o);
        svc->autoJoinDefaultChannel = false;
    }

    void connectAndRegister()
    {
        QCOMPARE(connectRegistered(*svc, *peer), QString());
    }

    // The peer answers JOINs; the service's throttle lets a line go only every 1.5 s, slow
    // enough that a link lost meanwhile finds lines still waiting their turn.
    void startWithSlowThrottle()
    {
        peer->replyTo(QRegularExpression(QStringLiteral("^JOIN (#\\S+)")),
                      {QStringLiteral(":{nick}!u@peer.test JOIN \\1")});
        IRCService::Options o;
        o.timings = fastTimings();
        o.timings.throttleIntervalMs = 1500;
        o.network = peerNetwork(peer->port());
        svc = std::make_unique<IRCService>(o);
        svc->autoJoinDefaultChannel = false;
    }

private Q_SLOTS:
    void init()
    {
        peer = std::make_unique<ScriptedIrcPeer>();
        QVERIFY(peer->listen());
        peer->autoRegister();
    }
    void cleanup()
    {
        svc.reset();
        peer.reset();
        manual.reset();
    }

    void reconnectDelays_data()
    {
        QTest::addColumn<int>("attempt");
        QTest::addColumn<int>("delayMs");
        QTest::newRow("1st") << 0 << 2000;
        QTest::newRow("2nd") << 1 << 2000;
        QTest::newRow("3rd") << 2 << 4000;
        QTest::newRow("4th") << 3 << 8000;
        QTest::newRow("5th") << 4 << 16000;
        QTest::newRow("6th") << 5 << 30000;
        QTest::newRow("15th") << 14 << 30000;
    }
    void reconnectDelays()
    {
        QFETCH(int, attempt);
        QFETCH(int, delayMs);
        IRCService s; // production timings
        QCOMPARE(s.reconnectDelayMs(attempt), delayMs);
    }

    void pongReportsLatencyForOurToken()
    {
        makeService();
        QList<int> latencies;
        svc->latencyListeners.add([&](int ms) { latencies.append(ms); });
        connectAndRegister();
        // The PING sent at connect is answered by the peer.
        QTRY_VERIFY(!latencies.isEmpty());
        QVERIFY(latencies.first() >= 0);
        QVERIFY(!svc->lastPingSentAt());
        // A PONG with another token changes nothing.
        peer->send(QStringLiteral(":peer.test PONG peer.test :otro"));
        QTest::qWait(30);
        QCOMPARE(latencies.size(), 1);
    }

    void lostLinkReconnectsAndRestoresTheSession()
    {
        makeService();
        connectAndRegister();
        svc->identifyNick(QStringLiteral("secreto"));
        svc->joinChannel(QStringLiteral("#uno"));
        svc->joinChannel(QStringLiteral("#Dos"));
        QVERIFY(peer->waitForLine(QStringLiteral("JOIN #dos")));
        QCOMPARE(svc->restoreChannels(), (QStringList{"#uno", "#dos"}));

        int disconnected = 0;
        svc->disconnectedListeners.add([&] { ++disconnected; });
        peer->disconnectClient();
        QTRY_COMPARE(disconnected, 1);
        // Typed while the link is down: waits, then goes once.
        svc->queueOfflineMessage(false, QStringLiteral("¿sigues ahí?"), QStringLiteral("Bob"));
        QVERIFY(peer->waitForConnectionCount(2));
        // A private line may go as soon as we are registered; the rest follows the restore.
        for (const QString &line : {QStringLiteral("PRIVMSG nick :identify secreto"),
                                    QStringLiteral("JOIN #uno"), QStringLiteral("JOIN #dos"),
                                    QStringLiteral("PRIVMSG Bob :¿sigues ahí?")})
            QTRY_VERIFY2(peer->received().contains(line), qPrintable(line));
        const QStringList after = peer->received();
        QVERIFY(after.indexOf(QStringLiteral("JOIN #uno")) < after.indexOf(QStringLiteral("JOIN #dos")));
        QTest::qWait(150);
        QCOMPARE(peer->received().count(QStringLiteral("PRIVMSG Bob :¿sigues ahí?")), 1);
        QVERIFY(svc->offlineQueue().isEmpty());
        QCOMPARE(svc->reconnectAttempts(), 0);
        QVERIFY(svc->isRegistered());
    }

    void reconnectRegistersWithTheNickInUse_data()
    {
        QTest::addColumn<QString>("serverAnswer");
        QTest::addColumn<QString>("nickAfterReconnect");
        QTest::newRow("change confirmed") << ":Ana!u@h NICK :Anita"
                                          << "Anita";
        QTest::newRow("change refused") << ":peer.test 432 Ana Anita :Erroneous nickname"
                                        << "Ana";
    }
    void reconnectRegistersWithTheNickInUse()
    {
        QFETCH(QString, serverAnswer);
        QFETCH(QString, nickAfterReconnect);
        makeService();
        connectAndRegister();
        QVERIFY(svc->changeNick(QStringLiteral("Anita")));
        QVERIFY(peer->waitForLine(QStringLiteral("NICK Anita")));
        peer->send(serverAnswer);
        QTRY_COMPARE(svc->nick(), nickAfterReconnect);
        peer->disconnectClient();
        QVERIFY(peer->waitForConnectionCount(2));
        QVERIFY(peer->waitForLine(QStringLiteral("USER ")));
        QCOMPARE(peer->lastNick(), nickAfterReconnect);
        QTRY_VERIFY(svc->isRegistered());
        QCOMPARE(svc->nick(), nickAfterReconnect);
    }

    void membershipStaysUntilTheServerAnswersTheRejoin_data()
    {
        QTest::addColumn<QString>("answer"); // to "JOIN #uno" after the reconnect
        QTest::addColumn<bool>("kept");
        QTest::newRow("rejoined") << ":Ana!u@h JOIN #uno" << true;
        QTest::newRow("refused") << ":peer.test 474 Ana #uno :Cannot join channel (+b)" << false;
    }
    void membershipStaysUntilTheServerAnswersTheRejoin()
    {
        QFETCH(QString, answer);
        QFETCH(bool, kept);
        makeService();
        connectAndRegister();
        svc->joinChannel(QStringLiteral("#uno"));
        QVERIFY(peer->waitForLine(QStringLiteral("JOIN #uno")));
        peer->send(QStringLiteral(":Ana!u@h JOIN #uno"));
        peer->send(QStringLiteral(":peer.test 353 Ana = #uno :Ana Bob Eva"));
        peer->send(QStringLiteral(":Bob!b@h PRIVMSG Ana :hola"));
        QTRY_VERIFY(svc->chat(QStringLiteral("bob")));
        QTRY_COMPARE(svc->chat(QStringLiteral("#uno"))->users.size(), 3);

        QStringList lines;
        svc->messageListeners.add([&](const ChatMessage &m) {
            if (m.isSystem)
                lines.append(m.channel + u' ' + m.nick + u' ' + m.message);
        });
        peer->disconnectClient();
        QVERIFY(peer->waitForConnectionCount(2));
        QVERIFY(peer->waitForLine(QStringLiteral("JOIN #uno"), 3000));
        // Back and registered, the rejoin on its way: the channel and the private are still
        // there as they were, and nothing was said about anyone leaving.
        QVERIFY(svc->isRegistered());
        QVERIFY(svc->chat(QStringLiteral("#uno")));
        QVERIFY(svc->chat(QStringLiteral("bob")));
        QCOMPARE(svc->chat(QStringLiteral("#uno"))->users, (QStringList{"Ana", "Bob", "Eva"}));
        QVERIFY(!svc->isJoined(QStringLiteral("#uno")));
        QVERIFY(lines.isEmpty());

        peer->send(answer);
        if (kept) {
            peer->send(QStringLiteral(":peer.test 353 Ana = #uno :Ana Eva"));
            peer->send(QStringLiteral(":peer.test 366 Ana #uno :End of /NAMES list."));
            QTRY_VERIFY(svc->isJoined(QStringLiteral("#uno")));
            // The member list is the server's new one, not the old one with additions.
            QTRY_COMPARE(svc->chat(QStringLiteral("#uno"))->users, (QStringList{"Ana", "Eva"}));
        } else {
            QTRY_VERIFY(!svc->chat(QStringLiteral("#uno")));
        }
        QVERIFY(svc->chat(QStringLiteral("bob")));
    }

    // Lines still waiting for the throttle when the link drops are sent once the channel is
    // joined again: none is thrown away, none goes to the new connection ahead of its JOIN,
    // and none is shown twice.
    void linesWaitingInTheThrottleSurviveALostLink()
    {
        startWithSlowThrottle();
        // Every chat line the server got, with the connection it came on.
        QStringList got;
        QObject::connect(peer.get(), &ScriptedIrcPeer::lineReceived, svc.get(),
                         [&](const QString &line) {
                             if (line.startsWith(QLatin1String("PRIVMSG #uno")) ||
                                 line.startsWith(QLatin1String("JOIN")))
                                 got.append(QString::number(peer->connectionCount()) + u' ' +
                                            line);
                         });
        connectAndRegister();
        svc->joinChannel(QStringLiteral("#uno"));
        QTRY_VERIFY(svc->isJoined(QStringLiteral("#uno")));
        QStringList typed;
        for (int i = 1; i <= 8; ++i) {
            typed.append(QStringLiteral("línea %1").arg(i));
            QVERIFY(svc->sendMessage(QStringLiteral("#uno"), typed.last()));
        }
        QVERIFY(svc->sendThrottle().hasQueued());
        // What went at once has arrived; the rest waits its turn when the link drops.
        QVERIFY(pingThrough(*peer));
        QVERIFY(svc->sendThrottle().hasQueued());
        peer->disconnectClient();
        QVERIFY(peer->waitForConnectionCount(2));
        auto arrived = [&](const QString &text) {
            return got.filter(QRegularExpression(QStringLiteral("^\\d PRIVMSG #uno :") +
                                                 QRegularExpression::escape(text) + u'$'));
        };
        for (const QString &text : std::as_const(typed))
            QTRY_VERIFY2_WITH_TIMEOUT(!arrived(text).isEmpty(), qPrintable(got.join(u'|')), 15000);
        QTest::qWait(200);
        const qsizetype rejoin = got.indexOf(QStringLiteral("2 JOIN #uno"));
        QVERIFY2(rejoin >= 0, qPrintable(got.join(u'|')));
        for (const QString &text : std::as_const(typed)) {
            const QStringList seen = arrived(text);
            QVERIFY2(seen.size() == 1, qPrintable(got.join(u'|')));
            // On the new connection only after the channel is joined again.
            if (seen.first().startsWith(u'2'))
                QVERIFY2(got.indexOf(seen.first()) > rejoin, qPrintable(got.join(u'|')));
        }
        QVERIFY(svc->offlineQueue().isEmpty());
        QStringList shown;
        for (const ChatMessage &m : svc->chat(QStringLiteral("#uno"))->messages) {
            if (!m.isSystem)
                shown.append(m.message);
        }
        QCOMPARE(shown, typed);
    }

    // Typed commands still waiting for the throttle when the link drops are not chat lines the
    // offline queue could hold: the user is told in the conversation which did not go, and none
    // goes to the next connection.
    void commandsWaitingInTheThrottleAreReportedWhenTheLinkDrops()
    {
        startWithSlowThrottle();
        QStringList notices;
        svc->messageListeners.add([&](const ChatMessage &m) {
            if (m.isSystem && m.message.startsWith(QStringLiteral("⚠️")))
                notices.append(m.channel + QStringLiteral(": ") + m.message);
        });
        connectAndRegister();
        svc->joinChannel(QStringLiteral("#uno"));
        QTRY_VERIFY(svc->isJoined(QStringLiteral("#uno")));
        // The burst is spent, so the commands wait their turn.
        for (int i = 1; i <= 5; ++i)
            QVERIFY(svc->sendMessage(QStringLiteral("#uno"), QStringLiteral("línea %1").arg(i)));
        QVERIFY(svc->setChannelModes(QStringLiteral("#uno"), QStringLiteral("+m")));
        QVERIFY(svc->kick(QStringLiteral("#uno"), QStringLiteral("Eva"), QStringLiteral("fuera")));
        QVERIFY(svc->setTopic(QStringLiteral("#uno"), QStringLiteral("tema nuevo")));
        QVERIFY(svc->sendThrottle().queuedCount() >= 3);
        QVERIFY(pingThrough(*peer));
        const qsizetype before = peer->received().size();
        peer->disconnectClient();
        QVERIFY(peer->waitForConnectionCount(2));
        const QString lost =
            QStringLiteral("#uno: ⚠️ Comando no enviado (se perdió la conexión): ");
        QTRY_COMPARE(notices, (QStringList{lost + QStringLiteral("MODE #uno +m"),
                                           lost + QStringLiteral("KICK #uno Eva :fuera"),
                                           lost + QStringLiteral("TOPIC #uno :tema nuevo")}));
        // The chat lines that waited are sent after the rejoin; the commands are not.
        QTRY_VERIFY_WITH_TIMEOUT(svc->offlineQueue().isEmpty(), 15000);
        QVERIFY(pingThrough(*peer));
        const QStringList after = peer->received().mid(before);
        for (const QString &line : after) {
            QVERIFY2(!line.startsWith(QLatin1String("MODE #uno +m")) &&
                         !line.startsWith(QLatin1String("KICK")) &&
                         !line.startsWith(QLatin1String("TOPIC #uno :")),
                     qPrintable(line));
        }
    }

    void userQuitNeverReconnects()
    {
        makeService();
        connectAndRegister();
        QCOMPARE(run(svc->disconnect(QStringLiteral("me voy"))), QString());
        QVERIFY(peer->waitForDisconnect());
        QTest::qWait(200);
        QCOMPARE(peer->connectionCount(), 1);
        QVERIFY(!svc->reconnectScheduled());
    }

    void silentServerIsCaughtByTheWatchdog()
    {
        makeService();
        LogCapture log;
        connectAndRegister();
        peer->setSilent(true);
        QVERIFY(peer->waitForConnectionCount(2, 3000));
        QVERIFY(!log.matching(QStringLiteral("💔 [IRCService] Heartbeat vencido")).isEmpty());
        QVERIFY(!log.matching(QStringLiteral("motivo: heartbeat_timeout")).isEmpty());
    }

    void reconnectingGivesUpAfterTheLastAttempt()
    {
        makeService();
        LogCapture log;
        connectAndRegister();
        int disconnected = 0;
        svc->disconnectedListeners.add([&] { ++disconnected; });
        peer->close(); // nothing listens any more
        // 15 attempts at 20, 20, 40, 80, 160 and then 300 ms each.
        QTRY_VERIFY_WITH_TIMEOUT(!log.matching(QStringLiteral("Reconexión abandonada")).isEmpty(),
                                 10000);
        QCOMPARE(svc->reconnectAttempts(), 15);
        QVERIFY(!svc->reconnectScheduled());
        QCOMPARE(disconnected, 2); // the loss, then the end of reconnecting
        const QStringList scheduled = log.matching(QStringLiteral("Programando reconexión"));
        QCOMPARE(scheduled.size(), 15);
        QVERIFY(scheduled[0].contains(QStringLiteral("#1 en 0.02s")));
        QVERIFY(scheduled[1].contains(QStringLiteral("#2 en 0.02s")));
        QVERIFY(scheduled[2].contains(QStringLiteral("#3 en 0.04s")));
        QVERIFY(scheduled[4].contains(QStringLiteral("#5 en 0.16s")));
        QVERIFY(scheduled[5].contains(QStringLiteral("#6 en 0.3s")));
        QVERIFY(scheduled[1].contains(QStringLiteral("motivo: retry_after_failure")));

        // The user connects again by hand: a later loss is reconnected as the first one was.
        auto second = std::make_unique<ScriptedIrcPeer>();
        QVERIFY(second->listen());
        second->autoRegister();
        peer = std::move(second);
        connectAndRegister();
        QCOMPARE(svc->reconnectAttempts(), 0);
        peer->close();
        QTRY_VERIFY_WITH_TIMEOUT(svc->reconnectAttempts() > 0, 5000);
    }

    // A connect still waiting (on the TLS handshake, or in the pause between two tries) ends
    // when the service is destroyed, without coming back into it.
    void connectInProgressEndsWithTheService_data()
    {
        QTest::addColumn<bool>("handshake");
        QTest::newRow("TLS handshake never answered") << true;
        QTest::newRow("pause before the second try") << false;
    }

    void connectInProgressEndsWithTheService()
    {
        QFETCH(bool, handshake);
        makeService();
        IRCService::Options o;
        o.timings = fastTimings();
        o.timings.connectTimeoutMs = 60000;
        o.timings.retryDelayMs = 60000;
        o.network = svc->network();
        svc = std::make_unique<IRCService>(o);
        const int port = handshake ? peer->port() : closedPort();
        QCoro::Task<QString> connecting = goneOrError(
            svc->connect(QStringLiteral("127.0.0.1"), QStringLiteral("Ana"), port, handshake));
        QTest::qWait(100);
        QVERIFY(!connecting.isReady());
        svc.reset();
        QTRY_VERIFY_WITH_TIMEOUT(connecting.isReady(), 1000);
        QCOMPARE(QCoro::waitFor(connecting), QStringLiteral("gone"));
    }

    void resumeRevalidation_data()
    {
        QTest::addColumn<int>("idleMs");
        QTest::addColumn<QString>("expectedLog");
        QTest::addColumn<bool>("reconnects");
        QTest::newRow("recent activity: no probe") << 100 << "Actividad reciente" << false;
        QTest::newRow("asleep for long: probe, no answer") << 600000 << "posiblemente dormida" << true;
    }
    void resumeRevalidation()
    {
        QFETCH(int, idleMs);
        QFETCH(QString, expectedLog);
        QFETCH(bool, reconnects);
        makeService(true, 60000); // the watchdog would see the jump too; keep it out
        LogCapture log;
        bool marker = false;
        svc->rawDataListeners.add([&](const QString &l) { marker = marker || l.contains(u"marca"); });
        connectAndRegister();
        QTRY_VERIFY(!svc->lastPingSentAt()); // the PONG of the first PING is in
        peer->setSilent(true);
        peer->send(QStringLiteral(":peer.test NOTICE Ana :marca")); // everything before it is in
        QTRY_VERIFY(marker);
        manual->advanceMs(idleMs);
        // Several triggers close together make one revalidation.
        svc->revalidateConnection(QStringLiteral("app_resumed"));
        svc->revalidateConnection(QStringLiteral("app_resumed"));
        svc->revalidateConnection(QStringLiteral("app_resumed"));
        QTRY_VERIFY2(!log.matching(expectedLog).isEmpty(), qPrintable(log.lines().join(u'\n')));
        QCOMPARE(log.matching(QStringLiteral("tras app_resumed")).size(), 1);
        if (reconnects) {
            QTRY_VERIFY2(!log.matching(QStringLiteral("motivo: resume_probe_timeout:app_resumed"))
                              .isEmpty(),
                         qPrintable(log.lines().join(u'\n')));
        } else {
            QTest::qWait(150);
            QVERIFY(log.matching(QStringLiteral("Programando reconexión")).isEmpty());
        }
    }

    void networkChangesRevalidate()
    {
        makeService();
        LogCapture log;
        auto revalidations = [&] { return log.matching(QStringLiteral("📶 [IRCService] Cambio de red")).size(); };
        svc->onNetworkChanged({"wifi"}); // the first report is the baseline
        QCOMPARE(revalidations(), 0);
        svc->onNetworkChanged({"ethernet"});
        QCOMPARE(revalidations(), 1);
        svc->onNetworkChanged({"none"}); // losing the network is not acted on
        QCOMPARE(revalidations(), 1);
        svc->onNetworkChanged({"wifi"});
        QCOMPARE(revalidations(), 2);
        svc->onNetworkChanged({"wifi"});
        QCOMPARE(revalidations(), 2);
    }
};

QTEST_GUILESS_MAIN(TestIRCLiveness)
#include "tst_irc_liveness.moc"
