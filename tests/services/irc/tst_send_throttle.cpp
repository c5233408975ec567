/*
 * Checks a throttle that lets a burst of five lines out and then one line per 400 ms, holding the
 * rest in a queue. Each test builds its own ManualClock and SendThrottle, so no state passes
 * between tests and time moves only through advanceMs. A typical test spends the five starting
 * tokens with tryTake, queues lines with enqueue, advances the clock and compares what drain
 * returns. The tokens have to be spent first, because otherwise drain would release lines at once
 * and the order or the limit under test would not show.
 */
#include "services/irc/send_throttle.h"
#include "support/manual_clock.h"

#include <QTest>

class TestSendThrottle : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void burstOfFiveThenOnePerInterval()
    {
        ManualClock clock;
        SendThrottle t(clock.clock());
        for (int i = 0; i < 5; ++i)
            QVERIFY(t.tryTake());
        // The clock has not moved since the five takes, so no token can have been earned.
        QVERIFY(!t.tryTake());
        t.enqueue(QStringLiteral("6"));
        t.enqueue(QStringLiteral("7"));
        QVERIFY(t.drain().isEmpty());
        clock.advanceMs(400);
        QCOMPARE(t.drain(), QStringList{"6"});
        clock.advanceMs(399);
        // At 799 ms only one token has been earned. This empty drain must leave the 399 ms already
        // counted in place, or the next millisecond could not release "7".
        QVERIFY(t.drain().isEmpty());
        clock.advanceMs(1); // the remainder of the earlier step counts
        QCOMPARE(t.drain(), QStringList{"7"});
    }

    void waitingLineGoesFirstEvenWithATokenFree()
    {
        ManualClock clock;
        SendThrottle t(clock.clock());
        t.enqueue(QStringLiteral("queued"));
        // All five tokens are there, yet a direct send is refused while a line waits; otherwise it
        // would overtake "queued".
        QVERIFY(!t.tryTake());
        QCOMPARE(t.drain(), QStringList{"queued"});
        QVERIFY(t.tryTake());
    }

    void refillNeverExceedsCapacity()
    {
        ManualClock clock;
        SendThrottle t(clock.clock());
        for (int i = 0; i < 5; ++i)
            t.tryTake();
        // 60,000 ms is worth 150 intervals of 400 ms, but the bucket stops at 5.
        clock.advanceMs(60'000);
        t.refill();
        QCOMPARE(t.tokens(), 5);
    }

    void backgroundLinesCoalesceByKey()
    {
        ManualClock clock;
        SendThrottle t(clock.clock());
        for (int i = 0; i < 5; ++i)
            t.tryTake();
        QVERIFY(t.enqueue(QStringLiteral("WHO #a"), SendThrottle::Priority::Background, "who:#a"));
        QVERIFY(t.enqueue(QStringLiteral("WHO #a"), SendThrottle::Priority::Background, "who:#a"));
        QVERIFY(t.enqueue(QStringLiteral("WHO #b"), SendThrottle::Priority::Background, "who:#b"));
        QCOMPARE(t.queuedCount(), 2);
        // 2000 ms earns five tokens for two waiting lines, so the result shows the coalescing and
        // not the rate.
        clock.advanceMs(2000);
        QCOMPARE(t.drain(), (QStringList{"WHO #a", "WHO #b"}));
    }

    // A newer state of the same thing takes the waiting one's place, and its turn, among the
    // user's lines: the client's own queries wait behind it.
    void latestLinesReplaceTheWaitingOne()
    {
        ManualClock clock;
        SendThrottle t(clock.clock());
        for (int i = 0; i < 5; ++i)
            t.tryTake();
        QVERIFY(t.enqueue(QStringLiteral("TAGMSG #a 1"), SendThrottle::Priority::Latest, "g:#a"));
        QVERIFY(t.enqueue(QStringLiteral("WHO #a"), SendThrottle::Priority::Background, "who:#a"));
        QVERIFY(t.enqueue(QStringLiteral("TAGMSG #a 2"), SendThrottle::Priority::Latest, "g:#a"));
        QVERIFY(t.enqueue(QStringLiteral("TAGMSG #b 1"), SendThrottle::Priority::Latest, "g:#b"));
        QVERIFY(t.enqueue(QStringLiteral("TAGMSG #a act")));
        // The unkeyed line queued just before stays its own entry. This third state still lands in
        // the first place, where "TAGMSG #a 1" stood.
        QVERIFY(t.enqueue(QStringLiteral("TAGMSG #a 3"), SendThrottle::Priority::Latest, "g:#a"));
        clock.advanceMs(2000);
        QCOMPARE(t.drain(),
                 (QStringList{"TAGMSG #a 3", "TAGMSG #b 1", "TAGMSG #a act", "WHO #a"}));
    }

    void fullQueueDropsBackgroundFirstAndRefusesUserLines()
    {
        ManualClock clock;
        // Five tokens, 400 ms per token and at most three waiting lines.
        SendThrottle t(clock.clock(), {5, 400, 3});
        for (int i = 0; i < 5; ++i)
            t.tryTake();
        QVERIFY(t.enqueue(QStringLiteral("WHO #a"), SendThrottle::Priority::Background, "a"));
        QVERIFY(t.enqueue(QStringLiteral("u1")));
        QVERIFY(t.enqueue(QStringLiteral("u2")));
        // Full: the background line makes room for the user's line.
        QVERIFY(t.enqueue(QStringLiteral("u3")));
        QVERIFY(!t.hasQueuedKey(QStringLiteral("a")));
        // Full of user lines: a new one is refused, none is dropped.
        QVERIFY(!t.enqueue(QStringLiteral("u4")));
        // A background line has no claim on a user's place, so it is refused as well.
        QVERIFY(!t.enqueue(QStringLiteral("WHO #b"), SendThrottle::Priority::Background, "b"));
        clock.advanceMs(2000);
        QCOMPARE(t.drain(), (QStringList{"u1", "u2", "u3"}));
    }

    // What a sender may still hand over without a line being refused, and what a lost link
    // takes back.
    void roomForUserLinesAndTakingThemBack()
    {
        ManualClock clock;
        SendThrottle t(clock.clock(), {5, 400, 3});
        // With nothing waiting, both the free tokens and the empty queue places count: 8.
        QCOMPARE(t.roomForUserLines(), 5 + 3);
        for (int i = 0; i < 5; ++i)
            t.tryTake();
        QCOMPARE(t.roomForUserLines(), 3);
        t.enqueue(QStringLiteral("WHO #a"), SendThrottle::Priority::Background, "a");
        t.enqueue(QStringLiteral("PRIVMSG #a :1"));
        // The background line would make way; a free token does not help while lines wait.
        clock.advanceMs(400);
        // Three places less the one user line gives 2; "WHO #a" is not counted and neither is the
        // token just earned.
        QCOMPARE(t.roomForUserLines(), 2);
        t.enqueue(QStringLiteral("PRIVMSG #a :2"));
        // The queue is full with the WHO and two user lines, so this one pushes the WHO out. That
        // is why nothing is left after takeUserLines.
        t.enqueue(QStringLiteral("PRIVMSG #a :3"));
        QCOMPARE(t.roomForUserLines(), 0);
        QVERIFY(!t.enqueue(QStringLiteral("PRIVMSG #a :4")));
        QCOMPARE(t.takeUserLines(), (QStringList{"PRIVMSG #a :1", "PRIVMSG #a :2", "PRIVMSG #a :3"}));
        QVERIFY(!t.hasQueued());
    }

    // A clock set back does not hold the waiting lines until it catches up.
    void clockSetBackKeepsTheLinesGoing()
    {
        ManualClock clock;
        SendThrottle t(clock.clock());
        for (int i = 0; i < 5; ++i)
            t.tryTake();
        t.enqueue(QStringLiteral("PRIVMSG #a :1"));
        t.enqueue(QStringLiteral("PRIVMSG #a :2"));
        clock.advanceMs(-3'600'000);
        // This drain meets the clock one hour back. From here 400 ms must be enough for a token,
        // not 3,600,400 ms.
        QVERIFY(t.drain().isEmpty());
        clock.advanceMs(400);
        QCOMPARE(t.drain(), QStringList{"PRIVMSG #a :1"});
        clock.advanceMs(400);
        QCOMPARE(t.drain(), QStringList{"PRIVMSG #a :2"});
    }

    void drainOrderUserBeforeBackground()
    {
        ManualClock clock;
        SendThrottle t(clock.clock());
        for (int i = 0; i < 5; ++i)
            t.tryTake();
        t.enqueue(QStringLiteral("NAMES #a"), SendThrottle::Priority::Background, "names:#a");
        t.enqueue(QStringLiteral("PRIVMSG #a :1"));
        t.enqueue(QStringLiteral("PRIVMSG #a :2"));
        // Exactly three tokens for three lines, so the bucket is empty again and the 5 after reset
        // can only come from reset.
        clock.advanceMs(1200);
        QCOMPARE(t.drain(), (QStringList{"PRIVMSG #a :1", "PRIVMSG #a :2", "NAMES #a"}));
        t.reset();
        QCOMPARE(t.tokens(), 5);
    }
};

QTEST_GUILESS_MAIN(TestSendThrottle)
#include "tst_send_throttle.moc"
