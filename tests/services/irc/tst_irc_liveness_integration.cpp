// Losing the local InspIRCd mid-session: the reconnect schedule, the restore of the session, the
// watchdog against a server that stops answering, and a user's QUIT. Takes the server down and
// brings it back with tests/network/ircd.sh.
#include "base/app_error.h"
#include "base/log.h"
#include "services/irc/irc_service.h"
#include "support/irc_test_kit.h"

#include <QSet>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <csignal>
#include <memory>
#include <qcoro/qcorotask.h>

namespace {

// The reconnect schedule at a tenth: 0.2, 0.2, 0.4, 0.8, 1.6, then 3 s.
IRCTimings tenthTimings()
{
    // The three restore delays rise from identify (250) through join (320) to flush (620), and the
    // watchdog interval (500) is shorter than the silence limits it is set beside (2000 and 3000).
    // Keep both relations when changing a number. The waits in the tests, 10 to 30 s, are sized to
    // leave wide room above the 3 s reconnect cap.
    IRCTimings t;
    t.reconnectFirstDelayMs = 200;
    t.reconnectUnitMs = 100;
    t.reconnectMinDelayMs = 200;
    t.reconnectMaxDelayMs = 3000;
    t.restoreIdentifyMs = 250;
    t.restoreJoinBaseMs = 320;
    t.restoreJoinStepMs = 45;
    t.restoreFlushBaseMs = 620;
    t.connectTimeoutMs = 2000;
    t.retryDelayMs = 40;
    t.pingIntervalMs = 1000;
    t.recentPingMs = 250;
    t.watchdogIntervalMs = 500;
    t.deadPingMs = 2000;
    t.inactivityMs = 3000;
    return t;
}

// Runs the script to its end and blocks this thread meanwhile, so no event loop turns: a loss
// caused by "stop" is noticed only once a later QTRY or qWait lets events through. A script that
// can't start, outlasts 60 s or exits non-zero gives false, with its stderr in the test log.
bool ircd(const QString &action)
{
    QProcess p;
    p.start(QStringLiteral(TERTULIX_SOURCE_DIR "/tests/network/ircd.sh"),
            {action, qEnvironmentVariable("TERTULIX_TESTNET_DIR")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        qWarning().noquote() << p.readAllStandardError();
        return false;
    }
    return true;
}

} // namespace

// The slots share one server and run one after another, so each expects to find it up and has to
// leave it up for the next. Clients are not shared: each slot builds its own.
class TestIRCLivenessIntegration : public QObject
{
    Q_OBJECT

    QString host;
    // Zero doubles as "not set", since toInt() gives 0 for a missing or non-numeric variable.
    int tlsPort = 0;
    NetworkConfig network;

    // Needs `network`, so it works only after initTestCase(). Auto-join is switched off so that
    // the channels a test sees are the ones it joined itself, before and after a restore. The
    // caller owns the service.
    std::unique_ptr<IRCService> makeService(const IRCTimings &t = IRCTimings{})
    {
        IRCService::Options o;
        o.network = network;
        o.timings = t;
        auto s = std::make_unique<IRCService>(o);
        s->autoJoinDefaultChannel = false;
        return s;
    }

private Q_SLOTS:
    // Qt Test runs this before the other slots, and a failure here keeps them from running at all.
    void initTestCase()
    {
        host = qEnvironmentVariable("TERTULIX_IRC_HOST");
        tlsPort = qEnvironmentVariable("TERTULIX_IRC_TLS_PORT").toInt();
        // The directory isn't stored, but it is required here because ircd() passes it to the
        // script and the watchdog test reads the pid file from it.
        if (host.isEmpty() || tlsPort == 0 || qEnvironmentVariable("TERTULIX_TESTNET_DIR").isEmpty())
            QFAIL("The local network is not running: start tests/network/start.sh and source its "
                  "env file (scripts/test does both).");
        network = NetworkConfig::load();
    }

    void serverRestartReconnectsAndRestores()
    {
        const QString channel = QStringLiteral("#tx-") + uniqueNick("r");
        const QString nick = uniqueNick("tr");
        const QString password = QStringLiteral("clave-") + uniqueNick("p");

        // The other side of the channel, on a client that reconnects as well.
        auto other = makeService(tenthTimings());
        QCOMPARE(run(other->connect(host, uniqueNick("to"), tlsPort, true)), QString());
        QCOMPARE(run(other->waitForRegistration()), QString());

        auto s = makeService(tenthTimings());
        QCOMPARE(run(s->connect(host, nick, tlsPort, true)), QString());
        QCOMPARE(run(s->waitForRegistration()), QString());
        bool registered = false;
        // The flag latches: once the matching notice has come, later lines that don't match leave
        // it true.
        s->rawDataListeners.add([&](const QString &l) {
            registered = registered || (l.contains(u"NOTICE") && l.contains(u"registered"));
        });
        QVERIFY(s->sendRaw(QStringLiteral("PRIVMSG %1 :REGISTER %2 %3@example.com")
                               .arg(network.nickServNick, password, nick)));
        // The account has to exist before identifyNick() is sent, otherwise there would be nothing
        // to identify to.
        QTRY_VERIFY_WITH_TIMEOUT(registered, 10000);
        s->identifyNick(password); // remembered for the restore
        s->joinChannel(channel);
        other->joinChannel(channel);
        QTRY_VERIFY_WITH_TIMEOUT(s->isSelfInChannel(channel) && other->isSelfInChannel(channel), 10000);

        // Capturing starts after both clients are settled, so the schedule lines found below come
        // from this outage.
        LogCapture log;
        QVERIFY(ircd(QStringLiteral("stop")));
        QTRY_VERIFY_WITH_TIMEOUT(!s->isConnected(), 10000);
        // Typed while the server is down.
        s->queueOfflineMessage(true, QStringLiteral("escrito sin conexión"), channel);
        // Let a few attempts fail before the server comes back.
        QTRY_VERIFY_WITH_TIMEOUT(log.matching(QStringLiteral("Programando reconexión #5")).size() >= 1,
                                 20000);
        // Starting the server any earlier could let the clients back in before a fifth attempt is
        // scheduled, and the 1.6 s delay checked below would never be logged.
        QVERIFY(ircd(QStringLiteral("start")));

        QTRY_VERIFY_WITH_TIMEOUT(s->isRegistered() && s->isSelfInChannel(channel), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(other->isRegistered() && other->isSelfInChannel(channel), 30000);
        // Identified again: the services log the account in (900).
        QTRY_COMPARE_WITH_TIMEOUT(s->account(), std::optional<QString>(nick), 10000);
        // An empty queue shows only that this client has let go of the message. Its arrival is
        // checked on the other client further down.
        QTRY_VERIFY_WITH_TIMEOUT(s->offlineQueue().isEmpty(), 10000);

        // The schedule: 0.2, 0.2, 0.4, 0.8, 1.6 s (a tenth of 2, 2, 4, 8, 16 s).
        QStringList delays;
        for (const QString &l : log.matching(QStringLiteral("Programando reconexión"))) {
            // Takes the first word after the first " en ": a line with "... en 0.4s (motivo ..."
            // gives "0.4s". The two conditions drop other lines that mention the same phrase but
            // carry no delay in this form.
            if (l.contains(QStringLiteral("(motivo")) && l.startsWith(QStringLiteral("🔄")))
                delays.append(l.section(QStringLiteral(" en "), 1).section(u' ', 0, 0));
        }
        QVERIFY2(delays.size() >= 5, qPrintable(delays.join(u',')));
        // Two clients reconnect, so each delay appears for each of them.
        QVERIFY(delays.contains(QStringLiteral("0.2s")));
        // Lines of the two clients are interleaved in one log, so the checks ask whether a delay
        // is present and not in which order it came.
        QVERIFY(delays.contains(QStringLiteral("0.4s")));
        QVERIFY(delays.contains(QStringLiteral("0.8s")));
        QVERIFY(delays.contains(QStringLiteral("1.6s")));

        // The message typed while down reached the other side once, after the rejoin.
        const ChatChannel *seen = other->chat(IRCService::normalizeChannel(channel));
        // The chat is looked up again on each poll because the pointer may be null or outdated
        // while events are being handled. The && keeps a null chat from being read.
        QTRY_VERIFY_WITH_TIMEOUT((seen = other->chat(IRCService::normalizeChannel(channel)))
                                     && std::any_of(seen->messages.begin(), seen->messages.end(),
                                                    [](const ChatMessage &m) {
                                                        return m.message
                                                            == QStringLiteral("escrito sin conexión");
                                                    }),
                                 10000);
        // The poll above ends at the first copy. This wait gives a second one time to arrive, so
        // the count of exactly one means something.
        QTest::qWait(1500);
        seen = other->chat(IRCService::normalizeChannel(channel));
        QCOMPARE(std::count_if(seen->messages.begin(), seen->messages.end(),
                               [](const ChatMessage &m) {
                                   return m.message == QStringLiteral("escrito sin conexión");
                               }),
                 1);
        // A completed reconnect must put the counter back to zero, so that the next loss starts
        // again from the shortest delay.
        QCOMPARE(s->reconnectAttempts(), 0);
        QCOMPARE(run(s->disconnect()), QString());
        QCOMPARE(run(other->disconnect()), QString());
    }

    // The client connects under one nick and changes it before the loss, so a restore that reused
    // the nick given to connect() would be caught.
    void serverRestartKeepsTheNewNickAndTheMembership()
    {
        // Normalized up front because it is compared directly with m.channel and used as the key
        // for chat().
        const QString channel =
            IRCService::normalizeChannel(QStringLiteral("#tx-") + uniqueNick("n"));
        auto s = makeService(tenthTimings());
        QCOMPARE(run(s->connect(host, uniqueNick("tn"), tlsPort, true)), QString());
        QCOMPARE(run(s->waitForRegistration()), QString());
        const QString renamed = uniqueNick("tm");
        QVERIFY(s->changeNick(renamed));
        QTRY_COMPARE_WITH_TIMEOUT(s->nick(), renamed, 10000);
        s->joinChannel(channel);
        QTRY_VERIFY_WITH_TIMEOUT(s->isSelfInChannel(channel), 10000);
        QStringList lines;
        // Added once the first join has been seen, so the list holds what the outage and the
        // return bring.
        s->messageListeners.add([&](const ChatMessage &m) {
            if (m.isSystem && m.channel == channel)
                lines.append(m.nick + QStringLiteral(": ") + m.message);
        });

        QVERIFY(ircd(QStringLiteral("stop")));
        QTRY_VERIFY_WITH_TIMEOUT(!s->isConnected(), 10000);
        // Checked while the server is still down, since after the return a rejoin could have
        // created the chat anew and hidden its loss.
        QVERIFY(s->chat(channel));
        QVERIFY(ircd(QStringLiteral("start")));
        QTRY_VERIFY_WITH_TIMEOUT(s->isRegistered() && s->isSelfInChannel(channel), 30000);
        // Back as the nick in use before the loss, and the only membership news is the rejoin.
        QCOMPARE(s->nick(), renamed);
        QCOMPARE(lines, QStringList{renamed + QStringLiteral(": → se unió al canal")});
        QCOMPARE(run(s->disconnect()), QString());
    }

    // The server goes down and comes back several times while two people talk. What each types
    // while connected reaches the other exactly once; what is typed while the server is away
    // reaches the server once it is back (its echo confirms it) and is never shown twice. Whether
    // the other sees an offline line depends on who rejoins first, as on any network.
    void restartsDuringAConversationLoseAndRepeatNothing()
    {
        constexpr int kRestarts = 3;
        constexpr int kLinesEach = 4;
        const QString channel = IRCService::normalizeChannel(QStringLiteral("#tx-") +
                                                             uniqueNick("c"));
        auto ana = makeService(tenthTimings());
        auto bea = makeService(tenthTimings());
        QCOMPARE(run(ana->connect(host, uniqueNick("ca"), tlsPort, true)), QString());
        QCOMPARE(run(bea->connect(host, uniqueNick("cb"), tlsPort, true)), QString());
        QCOMPARE(run(ana->waitForRegistration()), QString());
        QCOMPARE(run(bea->waitForRegistration()), QString());
        ana->joinChannel(channel);
        bea->joinChannel(channel);
        auto bothIn = [&] {
            return ana->isRegistered() && bea->isRegistered() && ana->isSelfInChannel(channel) &&
                   bea->isSelfInChannel(channel);
        };
        QTRY_VERIFY_WITH_TIMEOUT(bothIn(), 10000);

        QStringList fromAna;
        QStringList fromBea;
        QSet<QString> typedOffline;
        // The suffix is the running length of the list, not i, which keeps texts unique across
        // rounds: Ana types "ana en línea 0" to 3, "ana sin red 4" to 7, then "ana en línea 8".
        // The counts are keyed by text, so a repeated text would look like a duplicate delivery.
        auto type = [&](IRCService &who, QStringList &typed, const QString &stem) {
            for (int i = 0; i < kLinesEach; ++i) {
                const QString text = QStringLiteral("%1 %2").arg(stem).arg(typed.size());
                // Must succeed offline as well, where the line is expected to wait in the queue.
                QVERIFY(who.sendMessage(channel, text));
                typed.append(text);
            }
        };
        // What each side was shown, counted as it came: a reconnect may rebuild the chat.
        QHash<QString, int> shownToAna;
        QHash<QString, int> shownToBea;
        // Own lines the server echoed back.
        QSet<QString> echoed;
        // Sorts by sender: a line from the other nick is counted, an own line counts as echoed
        // once it is no longer pending. The nick is read at delivery, so a change during a
        // reconnect is followed. Both clients can share `echoed` because their texts differ.
        auto listen = [&](IRCService &who, QHash<QString, int> &shown) {
            who.messageListeners.add([&](const ChatMessage &m) {
                if (m.channel != channel)
                    return;
                if (m.nick.compare(who.nick(), Qt::CaseInsensitive) != 0)
                    ++shown[m.message];
                else if (!m.isPending)
                    echoed.insert(m.message);
            });
        };
        listen(*ana, shownToAna);
        listen(*bea, shownToBea);
        auto seenBy = [&](IRCService &who, const QString &text) {
            return (&who == ana.get() ? shownToAna : shownToBea).value(text);
        };
        // Lists what has not arrived yet, by two measures: a line typed offline needs its echo, a
        // line typed online needs to be shown on the other side. Repeats are not noticed here; the
        // final loop looks for them.
        auto missing = [&] {
            QStringList out;
            auto check = [&](const QStringList &typed, IRCService &other) {
                for (const QString &t : typed) {
                    if (typedOffline.contains(t) ? !echoed.contains(t) : seenBy(other, t) < 1)
                        out.append(t);
                }
            };
            check(fromAna, *bea);
            check(fromBea, *ana);
            return out;
        };
        auto allArrived = [&] { return missing().isEmpty(); };

        for (int round = 0; round < kRestarts; ++round) {
            type(*ana, fromAna, QStringLiteral("ana en línea"));
            type(*bea, fromBea, QStringLiteral("bea en línea"));
            // Online lines must be through before the server stops, or one still in transit could
            // be lost with it.
            QTRY_VERIFY2_WITH_TIMEOUT(allArrived(), qPrintable(missing().join(u',')), 15000);
            QVERIFY(ircd(QStringLiteral("stop")));
            // Both clients must know of the loss first; otherwise the next lines could go to a
            // dying connection instead of the queue.
            QTRY_VERIFY_WITH_TIMEOUT(!ana->isConnected() && !bea->isConnected(), 10000);
            // Typed on both sides while the server is away.
            type(*ana, fromAna, QStringLiteral("ana sin red"));
            type(*bea, fromBea, QStringLiteral("bea sin red"));
            // Marks the last kLinesEach entries of each list. After the first outage a list has 8
            // entries, so 4 to 7 are marked. No events run between typing and marking, so no check
            // sees them unmarked.
            for (const QStringList *typed : {&fromAna, &fromBea})
                for (qsizetype i = typed->size() - kLinesEach; i < typed->size(); ++i)
                    typedOffline.insert(typed->at(i));
            QVERIFY(ircd(QStringLiteral("start")));
            QTRY_VERIFY_WITH_TIMEOUT(bothIn(), 30000);
            QTRY_VERIFY_WITH_TIMEOUT(ana->offlineQueue().isEmpty() && bea->offlineQueue().isEmpty(),
                                     15000);
            QTRY_VERIFY2_WITH_TIMEOUT(allArrived(), qPrintable(missing().join(u',')), 15000);
        }
        // Late repeats (a queue flushed twice, a rejoin replaying) would show by now.
        QTest::qWait(1500);
        for (const auto &[typed, other] :
             {std::pair{&fromAna, bea.get()}, std::pair{&fromBea, ana.get()}}) {
            for (const QString &t : std::as_const(*typed)) {
                const int seen = seenBy(*other, t);
                // Zero is allowed for an offline line, because the other side may have rejoined
                // after it was sent.
                QVERIFY2(typedOffline.contains(t) ? seen <= 1 : seen == 1, qPrintable(t));
            }
        }
        // A QVERIFY failing inside `type` leaves only the lambda, so a short list would show here.
        // Full size is 2 * 3 * 4 = 24: four online and four offline lines in each of three rounds.
        QCOMPARE(fromAna.size(), 2 * kRestarts * kLinesEach);
        QCOMPARE(run(ana->disconnect()), QString());
        QCOMPARE(run(bea->disconnect()), QString());
    }

    // SIGSTOP freezes the server but leaves its sockets open. The client gets no close or error,
    // only silence, which is the case the watchdog exists for.
    void stoppedServerIsCaughtByTheWatchdog()
    {
        auto s = makeService(tenthTimings());
        QCOMPARE(run(s->connect(host, uniqueNick("ts"), tlsPort, true)), QString());
        QCOMPARE(run(s->waitForRegistration()), QString());
        LogCapture log;
        // Read at the time: a restart of the server changes it.
        QFile pidFile(qEnvironmentVariable("TERTULIX_TESTNET_DIR") + QStringLiteral("/inspircd.pid"));
        QVERIFY(pidFile.open(QIODevice::ReadOnly));
        const pid_t pid = pid_t(pidFile.readAll().trimmed().toLongLong());
        // Unreadable text converts to 0, and kill() with zero or a negative number addresses a
        // group of processes instead of one.
        QVERIFY(pid > 0);
        QCOMPARE(::kill(pid, SIGSTOP), 0);
        // The result is kept instead of using a QTRY macro, which would return from the test on
        // failure and leave the server frozen for the following tests. SIGCONT has to be sent
        // either way.
        const bool caught = QTest::qWaitFor(
            [&] {
                return !log.matching(QStringLiteral("💔 [IRCService]")).isEmpty() && !s->isConnected();
            },
            15000);
        ::kill(pid, SIGCONT);
        QVERIFY2(caught, qPrintable(log.lines().join(u'\n')));
        // The reason must come from the heartbeat, so that a disconnect with some other cause
        // doesn't pass.
        QVERIFY(!log.matching(QStringLiteral("motivo: heartbeat_")).isEmpty());
        // The server answers again: the client comes back by itself.
        QTRY_VERIFY_WITH_TIMEOUT(s->isRegistered(), 30000);
        QCOMPARE(run(s->disconnect()), QString());
    }

    void userQuitNeverReconnects()
    {
        auto s = makeService(tenthTimings());
        QCOMPARE(run(s->connect(host, uniqueNick("tq"), tlsPort, true)), QString());
        QCOMPARE(run(s->waitForRegistration()), QString());
        LogCapture log;
        QCOMPARE(run(s->disconnect(QStringLiteral("hasta luego"))), QString());
        // Five times the first reconnect delay of 200 ms, so a reconnect set off by mistake would
        // have shown itself.
        QTest::qWait(1000);
        QVERIFY(!s->isConnected());
        QVERIFY(!s->reconnectScheduled());
        // Also catches a reconnect that was scheduled and already ran or was cancelled, which the
        // two state checks could miss.
        QVERIFY(log.matching(QStringLiteral("reconexión")).isEmpty());
    }
};

// Sockets, timers and processes need an event loop but no display, so a QCoreApplication is
// enough.
QTEST_GUILESS_MAIN(TestIRCLivenessIntegration)
#include "tst_irc_liveness_integration.moc"
