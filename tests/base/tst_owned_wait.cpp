// Waits that end when the object they wait on goes, instead of leaving the coroutine (and all
// that awaits it) suspended for good.
#include "base/completion.h"
#include "base/owned_wait.h"

#include <QTest>
#include <QTimer>
#include <memory>

namespace {

// How a wait ended, caught inside a coroutine so that awaiting a finished task never throws
// into the test.
QCoro::Task<QString> outcome(QCoro::Task<> task)
{
    // OwnerGone has its own handler ahead of std::exception, so the end of an owner reads "gone"
    // and not as the text of some error.
    try {
        co_await std::move(task);
    } catch (const OwnerGone &) {
        co_return QStringLiteral("gone");
    } catch (const std::exception &e) {
        co_return QString::fromUtf8(e.what());
    }
    co_return QStringLiteral("done");
}

// A bare signal source. As Q_OBJECT stands in a .cpp file, the moc output has to be included at
// its end.
class Sender : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void ping();
};

// The flag must outlive the coroutine's wait: it is written when the wait ends, which for a
// destroyed sender happens during its destruction.
QCoro::Task<> waitForPing(Sender *sender, bool *fired)
{
    auto pinged = untilSignal(sender, &Sender::ping);
    *fired = co_await pinged;
}

} // namespace

class TestOwnedWait : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void signalWaitEndsWhenTheSenderGoes()
    {
        auto sender = std::make_unique<Sender>();
        bool fired = false;
        QCoro::Task<> first = waitForPing(sender.get(), &fired);
        QVERIFY(!first.isReady());
        Q_EMIT sender->ping();
        QVERIFY(first.isReady());
        QVERIFY(fired);

        // Starts as true so that the false checked below can only have been written by the wait
        // itself.
        fired = true;
        QCoro::Task<> second = waitForPing(sender.get(), &fired);
        QVERIFY(!second.isReady());
        sender.reset();
        QVERIFY(second.isReady());
        QVERIFY(!fired);
    }

    void delayEndsWithItsOwner()
    {
        auto owner = std::make_unique<QObject>();
        QCoro::Task<QString> short_ = outcome(delayOwnedBy(owner.get(), 1));
        QTRY_VERIFY(short_.isReady());
        QCOMPARE(QCoro::waitFor(short_), QStringLiteral("done"));
        QCOMPARE(owner->children().size(), 0); // its timer went with it

        // A minute is far longer than this test takes, so being ready right after reset() cannot
        // come from the timer.
        QCoro::Task<QString> long_ = outcome(delayOwnedBy(owner.get(), 60000));
        QVERIFY(!long_.isReady());
        owner.reset();
        QVERIFY(long_.isReady());
        QCOMPARE(QCoro::waitFor(long_), QStringLiteral("gone"));
    }

    void completionWaitEndsWhenTheCompletionGoes_data()
    {
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("expected");
        QTest::newRow("completed") << 0 << QStringLiteral("done");
        QTest::newRow("failed") << 1 << QStringLiteral("roto");
        QTest::newRow("destroyed unfinished") << 2 << QStringLiteral("gone");
    }

    void completionWaitEndsWhenTheCompletionGoes()
    {
        QFETCH(int, end);
        QFETCH(QString, expected);
        auto *completion = new Completion;
        QCoro::Task<QString> waiting = outcome(completion->wait(std::chrono::seconds(60)));
        QVERIFY(!waiting.isReady());
        if (end == 0)
            completion->complete();
        else if (end == 1)
            completion->fail(QStringLiteral("roto"));
        else
            delete std::exchange(completion, nullptr);
        // One second against a wait of sixty: the timeout given to wait() cannot be what ends it.
        // The retry lets the event loop turn, so the task may also resume a little after the call
        // that ended the wait.
        QTRY_VERIFY_WITH_TIMEOUT(waiting.isReady(), 1000);
        QCOMPARE(QCoro::waitFor(waiting), expected);
        // In the destroyed case std::exchange left a null pointer here, so nothing is deleted
        // twice.
        delete completion;
    }
};

QTEST_GUILESS_MAIN(TestOwnedWait)
#include "tst_owned_wait.moc"
