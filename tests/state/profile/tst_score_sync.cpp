#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/avatars/avatar_state.h"
#include "state/avatars/channel_whois_sweep.h"
#include "state/profile/score_sync.h"
#include "support/irc_test_kit.h"
#include "support/scripted_irc_peer.h"
#include "support/temp_home.h"

#include <QSet>
#include <QTest>
#include <memory>

namespace {

constexpr int kMembers = 500;

IRCTimings quickTimings(int throttleMs)
{
    IRCTimings t;
    t.throttleIntervalMs = throttleMs;
    t.maintenanceMs = 3600000; // the service's own refresh is run by hand
    t.pingIntervalMs = 600000;
    t.watchdogIntervalMs = 600000;
    t.namesRefreshFirstMs = t.namesRefreshSecondMs = t.namesRefreshThirdMs = 600000;
    t.whoAfterNamesMs = 600000;
    t.joinerWhoisDelayMs = 600000; // joiners are asked by the passes alone
    return t;
}

IRCService::Options peerOptions(const ScriptedIrcPeer &peer, int throttleMs)
{
    IRCService::Options o;
    o.network = peerNetwork(peer.port());
    o.timings = quickTimings(throttleMs);
    return o;
}

// "#sala" with the own nick, two robots and `members` people m0, m1, ...
bool joinSala(ScriptedIrcPeer &peer, IRCService &irc, int members)
{
    peer.send(QStringLiteral(":Ana!a@h JOIN #sala"));
    QStringList names{QStringLiteral("Ana"), QStringLiteral("RadioBot"),
                      QStringLiteral("ChanServ")};
    for (int i = 0; i < members; ++i)
        names.append(QStringLiteral("m%1").arg(i));
    for (qsizetype at = 0; at < names.size(); at += 40)
        peer.send(QStringLiteral(":peer.test 353 Ana = #sala :") + names.mid(at, 40).join(u' '));
    peer.send(QStringLiteral(":peer.test 366 Ana #sala :End of /NAMES list."));
    if (!QTest::qWaitFor([&] {
            const ChatChannel *c = irc.chat(QStringLiteral("#sala"));
            return c && c->users.size() == members + 3;
        }))
        return false;
    irc.setCurrentChannel(QStringLiteral("#sala"));
    return true;
}

QStringList whoisNicks(const QStringList &lines)
{
    QStringList out;
    for (const QString &l : linesStartingWith(lines, QStringLiteral("WHOIS ")))
        out.append(l.mid(6));
    return out;
}

} // namespace

class TestScoreSync : public QObject
{
    Q_OBJECT

    TempHome m_home;

private Q_SLOTS:
    void scoreRules_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<int>("percent");
        QTest::addColumn<int>("score");
        QTest::newRow("49.5 rounds up") << qint64(4950) << 50 << 50;
        QTest::newRow("over the top") << qint64(20000) << 100 << 70;
        QTest::newRow("exactly 100") << qint64(10000) << 100 << 70;
        QTest::newRow("negative") << qint64(-1) << 0 << 30;
        QTest::newRow("negative half") << qint64(-250) << 0 << 30;
        QTest::newRow("zero") << qint64(0) << 0 << 30;
        QTest::newRow("0.5 rounds up") << qint64(50) << 1 << 30;
        QTest::newRow("0.49 rounds down") << qint64(49) << 0 << 30;
        QTest::newRow("12.5") << qint64(1250) << 13 << 35;
        QTest::newRow("87.5") << qint64(8750) << 88 << 65;
        QTest::newRow("huge") << qint64(9000000000LL) << 100 << 70;
    }
    void scoreRules()
    {
        QFETCH(qint64, value);
        QFETCH(int, percent);
        QFETCH(int, score);
        QCOMPARE(ScoreRules::ircPercent(value), percent);
        QCOMPARE(ScoreRules::videoScore(value), score);
    }

    void closeEnough_data()
    {
        QTest::addColumn<int>("score");
        QTest::addColumn<bool>("close");
        QTest::newRow("equal") << 50 << true;
        QTest::newRow("4 above") << 54 << true;
        QTest::newRow("5 above") << 55 << false;
        QTest::newRow("4 below") << 46 << true;
        QTest::newRow("5 below") << 45 << false;
        QTest::newRow("lowest") << 30 << false;
    }
    void closeEnough()
    {
        QFETCH(int, score);
        QFETCH(bool, close);
        QCOMPARE(ScoreRules::closeEnough(score, 50), close);
    }

    // Two passes over 500 members: each asks at most its budget, in the member order, one
    // after the other; robots, the own nick and members answered a moment ago are not asked;
    // only members with a recorded IRC value far from the local score are refreshed.
    void twoPassesStayWithinTheBudget()
    {
        ScriptedIrcPeer peer;
        QVERIFY(peer.listen());
        peer.autoRegister();
        IRCService irc(peerOptions(peer, 1));
        irc.autoJoinDefaultChannel = false;
        QCOMPARE(connectRegistered(irc, peer), QString());
        QVERIFY(joinSala(peer, irc, kMembers));
        // m1 was answered a moment ago.
        peer.send(QStringLiteral(":peer.test 318 Ana m1 :End of /WHOIS list."));
        QVERIFY(pingThrough(peer));
        peer.clearReceived();

        LogCapture log;
        ScoreSync::Timings t;
        t.periodMs = 1000;
        t.pauseMs = 1;
        t.waitMs = 4;
        auto sync = std::make_unique<ScoreSync>(irc, t);
        const int budget = sync->budget();
        QCOMPARE(budget, 100);
        sync->ircValues().insert(QStringLiteral("m1"), 20000); // fresh: compared without asking
        sync->ircValues().insert(QStringLiteral("m5"), -300);  // far below
        sync->ircValues().insert(QStringLiteral("m6"), 4950);  // within 5 of the local score
        QList<std::pair<QString, int>> refreshed;
        sync->onRefreshed = [&](const UserProfile &p) { refreshed.append({p.nick, p.score}); };

        // The period drives the passes. Each turn that finds none running asks whether another
        // WHOIS pass runs: two are let through, the third turn waits its turn out. (Watching
        // running() from a timer missed the end of a pass that a late turn followed at once.)
        int turns = 0;
        sync->setOtherPass([&turns] { return ++turns > 2; });
        QTRY_VERIFY_WITH_TIMEOUT(turns > 2 && !sync->running(), 15000);
        sync.reset();
        QVERIFY(pingThrough(peer));

        QStringList askable;
        for (const QString &m : irc.chat(QStringLiteral("#sala"))->users) {
            if (m.startsWith(u'm') && m != u"m1")
                askable.append(m);
        }
        const QStringList asked = whoisNicks(peer.received());
        // The first pass's WHOIS are still unanswered: the second asks the next ones.
        QCOMPARE(asked, askable.mid(0, 2 * budget));
        QCOMPARE(QSet<QString>(asked.cbegin(), asked.cend()).size(), asked.size());
        // m1 in both passes, m5 after its WHOIS in the first; m6 and the others unchanged.
        QCOMPARE(refreshed, (QList<std::pair<QString, int>>{{"m1", 70}, {"m5", 30}, {"m1", 70}}));
        const QString high =
            QStringLiteral("🔄 [PROFILE] Sincronización con IRC (IRC: 100, Video: 50)");
        const QString low =
            QStringLiteral("🔄 [PROFILE] Sincronización con IRC (IRC: 0, Video: 50)");
        QCOMPARE(log.matching(QStringLiteral("Sincronización con IRC (")),
                 (QStringList{high, low, high}));
    }

    // A line the user types while a pass's WHOIS waits in the throttle goes out first.
    void aTypedLineGoesFirst()
    {
        ScriptedIrcPeer peer;
        QVERIFY(peer.listen());
        peer.autoRegister();
        IRCService irc(peerOptions(peer, 150));
        irc.autoJoinDefaultChannel = false;
        QCOMPARE(connectRegistered(irc, peer), QString());
        QVERIFY(joinSala(peer, irc, 3));
        QVERIFY(pingThrough(peer));
        ScoreSync::Timings t;
        t.periodMs = 3600000;
        ScoreSync sync(irc, t);
        // The bucket down to the tokens kept for the user: the pass's WHOIS must wait.
        while (irc.sendThrottle().tokens() > IRCService::kTokensKeptForUser)
            QVERIFY(irc.sendRaw(QStringLiteral("PRIVMSG #sala :antes")));
        peer.clearReceived();
        sync.pass();
        QVERIFY(sync.running());
        QVERIFY(irc.sendThrottle().hasQueuedKey(QStringLiteral("whois:m0")));
        QVERIFY(irc.sendMessage(QStringLiteral("#sala"), QStringLiteral("escrito")));
        QVERIFY(peer.waitForLine(QStringLiteral("WHOIS m0")));
        const QStringList lines = peer.received();
        const qsizetype typed = lines.indexOf(QStringLiteral("PRIVMSG #sala :escrito"));
        QVERIFY2(typed >= 0 && typed < lines.indexOf(QStringLiteral("WHOIS m0")),
                 qPrintable(lines.join(u'|')));
    }

    // No pass starts while the avatars' sweep or the service's own refresh runs, nor a sweep
    // or a refresh while a pass runs, nor a pass offline.
    void passesNeverOverlap()
    {
        ScriptedIrcPeer peer;
        QVERIFY(peer.listen());
        peer.autoRegister();
        AppStateOptions o;
        o.preferencesPath = m_home.configPath() + QStringLiteral("/prefs.json");
        o.irc = peerOptions(peer, 1);
        o.irc.timings.whoisStaggerMs = 50;
        AppState app(std::move(o));
        IRCService &irc = app.irc();
        irc.autoJoinDefaultChannel = false;
        ScoreSync &sync = app.scoreSync();
        ChannelWhoisSweep &sweep = app.avatars().whoisSweep();

        sync.pass();
        QVERIFY(!sync.running()); // not connected
        QCOMPARE(connectRegistered(irc, peer), QString());
        QVERIFY(joinSala(peer, irc, 2)); // the sweep keeps its own five-minute pace

        irc.runMaintenanceRefresh();
        QVERIFY(irc.maintenanceSweepRunning());
        sync.pass();
        QVERIFY(!sync.running());
        QTRY_VERIFY_WITH_TIMEOUT(!irc.maintenanceSweepRunning(), 10000);

        const auto joins = [&](const QString &nick) {
            peer.send(QStringLiteral(":%1!n@h JOIN #sala").arg(nick));
            return QTest::qWaitFor(
                [&] { return irc.chat(QStringLiteral("#sala"))->users.contains(nick); });
        };
        // Everyone was asked a moment ago; members who come later are not.
        sweep.sweep();
        QVERIFY(sweep.running());
        QVERIFY(joins(QStringLiteral("Nuevo")));
        sync.pass();
        QVERIFY(!sync.running());
        QTRY_VERIFY_WITH_TIMEOUT(!sweep.running(), 10000);

        QVERIFY(joins(QStringLiteral("Otra")));
        QVERIFY(pingThrough(peer));
        peer.clearReceived();
        sync.pass();
        QVERIFY(sync.running());
        sweep.sweep();
        QVERIFY(!sweep.running());
        QVERIFY(joins(QStringLiteral("Tercera")));
        irc.runMaintenanceRefresh();
        QVERIFY(!irc.maintenanceSweepRunning());
        sync.pass(); // still running: no second pass
        QTRY_VERIFY(!sync.running());
        QVERIFY(pingThrough(peer));
        QStringList asked = whoisNicks(peer.received());
        asked.sort();
        QCOMPARE(asked, (QStringList{QStringLiteral("Nuevo"), QStringLiteral("Otra")}));

        // A disconnection ends a pass at once.
        QVERIFY(joins(QStringLiteral("Otro")));
        sync.pass();
        QVERIFY(sync.running());
        QCOMPARE(run(irc.disconnect()), QString());
        QTRY_VERIFY(!sync.running());
    }
};

QTEST_MAIN(TestScoreSync)
#include "tst_score_sync.moc"
