// The channel notifier against the scripted peer: it follows the service at once for a change
// on its own, and a burst of membership changes in one read is told at most twice per turn of
// the event loop, not once per line (the rest of a burst is told at the end of the turn).
#include "services/irc/irc_service.h"
#include "state/app/irc_notifiers.h"
#include "support/irc_test_kit.h"
#include "support/scripted_irc_peer.h"

#include <QElapsedTimer>
#include <QTest>
#include <memory>

class TestChannelsNotifier : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScriptedIrcPeer> peer;
    std::unique_ptr<IRCService> svc;
    std::unique_ptr<ChannelsNotifier> channels;
    int changes = 0;
    int pings = 0;

    // Everything sent before was handled once the answer is back; within a bound that a
    // blocked loop would pass many times over.
    bool answersPing(int boundMs = 3000)
    {
        const QString token = QStringLiteral("t%1").arg(++pings);
        QElapsedTimer clock;
        clock.start();
        peer->send(QStringLiteral("PING :") + token);
        return peer->waitForLine(QStringLiteral("PONG :") + token, boundMs + 2000) &&
               clock.elapsed() <= boundMs;
    }

private Q_SLOTS:
    void init()
    {
        peer = std::make_unique<ScriptedIrcPeer>();
        QVERIFY(peer->listen());
        peer->autoRegister();
        IRCService::Options o;
        o.network = peerNetwork(peer->port());
        svc = std::make_unique<IRCService>(o);
        svc->autoJoinDefaultChannel = false;
        channels = std::make_unique<ChannelsNotifier>(*svc);
        changes = 0;
        connect(channels.get(), &StateNotifier::changed, this, [this] { ++changes; });
        QCOMPARE(connectRegistered(*svc, *peer), QString());
    }
    void cleanup()
    {
        channels.reset();
        svc.reset();
        peer.reset();
    }

    void aSingleChangeIsSeenAtOnce()
    {
        QObject probe;
        bool sawBob = false;
        // Read in the very notification that follows the join: no turn of the loop between.
        svc->channelListeners.add(&probe, [&](const QString &) {
            const ChatChannel *c = channels->chat(QStringLiteral("#sala"));
            sawBob = sawBob || (c && c->listedNick(QStringLiteral("bob")));
        });
        peer->send(QStringLiteral(":Ana!a@h JOIN #sala"));
        QVERIFY(answersPing());
        QTest::qWait(20);
        peer->send(QStringLiteral(":Bob!b@h JOIN #sala"));
        QVERIFY(answersPing());
        QVERIFY(sawBob);
        QCOMPARE(channels->chat(QStringLiteral("#sala"))->users,
                 (QStringList{QStringLiteral("Ana"), QStringLiteral("Bob")}));
    }

    void burstsAreTakenOncePerTurn_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("perLine");
        QTest::newRow("NAMES of 50,000 in 1,000 lines") << 1000 << 50;
        QTest::newRow("5,000 joins") << 5000 << 0;
    }
    void burstsAreTakenOncePerTurn()
    {
        QFETCH(int, lines);
        QFETCH(int, perLine);
        peer->send(QStringLiteral(":Ana!a@h JOIN #sala"));
        QVERIFY(answersPing());
        changes = 0;
        QByteArray flood;
        for (int i = 0; i < lines; ++i) {
            if (perLine == 0) {
                flood += QStringLiteral(":j%1!u@h JOIN #sala\r\n").arg(i).toUtf8();
                continue;
            }
            QString line = QStringLiteral(":peer.test 353 Ana = #sala :");
            for (int n = 0; n < perLine; ++n)
                line += QStringLiteral("n%1 ").arg(i * perLine + n);
            flood += line.toUtf8() + "\r\n";
        }
        flood += ":peer.test 366 Ana #sala :End of /NAMES list.\r\n";
        peer->sendRaw(flood);
        QVERIFY(answersPing());
        const qsizetype members = 1 + qsizetype(lines) * std::max(perLine, 1);
        QTRY_COMPARE(channels->chat(QStringLiteral("#sala"))->users.size(), members);
        QCOMPARE(channels->chat(QStringLiteral("#sala"))->users,
                 svc->chat(QStringLiteral("#sala"))->users);
        // Two per turn of the loop at most, and a turn takes many lines.
        QVERIFY2(changes < lines / 4, qPrintable(QString::number(changes)));
    }
};

QTEST_GUILESS_MAIN(TestChannelsNotifier)
#include "tst_channels_notifier.moc"
