// The per-nick score refresher over the current channel of a real (unconnected) IRC service:
// members asked for one by one in list order, a failure ending the round, the period timer.
#include "services/irc/irc_service.h"
#include "state/settings/user_score_refresher.h"
#include "support/test_kit.h"

#include <QSignalSpy>
#include <QTest>
#include <chrono>
#include <qcoro/qcorotimer.h>
#include <stdexcept>

namespace {

// Runs a score refresher against a real IRC service whose channel is filled by hand, with
// coroutines standing in for the score lookup. Each lookup writes its nick to a list before it
// answers, so a test can compare who was asked with who got a score. The scores are made from the
// nick's length, ten per letter, so Ana gives 30 and Luis 40. Rounds are started through
// refreshNow() or left to the period timer, and one test deletes the refresher while a lookup is
// suspended.
QCoro::Task<int> scoreOf(QStringList *asked, QString failing, QString nick)
{
    asked->append(nick);
    if (nick == failing)
        throw std::runtime_error("sin respuesta");
    co_return int(nick.size()) * 10;
}

} // namespace

class TestUserScoreRefresher : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rounds_data()
    {
        // failing names the nick whose lookup throws. An empty one matches no member, so that
        // round runs to the end.
        QTest::addColumn<bool>("inChannel");
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<QStringList>("scored");
        QTest::newRow("every member, in order")
            << true << QString() << QStringList{"Ana", "Luis", "Marta"}
            << QStringList{"Ana", "Luis", "Marta"};
        QTest::newRow("a failure ends the round")
            << true << QStringLiteral("Luis") << QStringList{"Ana", "Luis"} << QStringList{"Ana"};
        QTest::newRow("no current channel") << false << QString() << QStringList()
                                            << QStringList();
    }
    void rounds()
    {
        QFETCH(bool, inChannel);
        QFETCH(QString, failing);
        QFETCH(QStringList, asked);
        QFETCH(QStringList, scored);
        IRCService irc;
        ChatChannel &chat = irc.ensureChat(QStringLiteral("#sala"));
        for (const char *n : {"Ana", "Luis", "Marta"})
            chat.addUser(QString::fromLatin1(n));
        // The channel and its three members exist in every row, so an empty round can only come
        // from the missing current channel, not from an empty room.
        if (inChannel)
            irc.setCurrentChannel(QStringLiteral("#sala"));
        QStringList seen;
        // A period of 3,600,000 ms is one hour, which keeps the timer's own rounds out of the
        // counts below.
        UserScoreRefresher refresher(
            irc, [&](QString nick) { return scoreOf(&seen, failing, std::move(nick)); },
            {.periodMs = 3'600'000, .pauseMs = 1});
        QSignalSpy changes(&refresher, &UserScoreRefresher::scoreChanged);
        QCOMPARE(run(refresher.refreshNow()), QString()); // the failure stays inside
        QCOMPARE(seen, asked);
        QStringList keys = refresher.scores().keys();
        // Sorted because the order of the map's keys is not part of the check; the expected lists
        // are already alphabetical.
        keys.sort();
        QCOMPARE(keys, scored);
        for (const QString &n : scored)
            QCOMPARE(refresher.scores().value(n), int(n.size()) * 10);
        // One signal for each nick scored: when Luis fails, two were asked but only Ana counts.
        QCOMPARE(changes.size(), scored.size());
        QVERIFY(!refresher.isRunning());
        // The same scores again change nothing.
        if (failing.isEmpty()) {
            QCOMPARE(run(refresher.refreshNow()), QString());
            QCOMPARE(changes.size(), scored.size());
        }
    }

    // Gone while a nick's answer is awaited: the round ends there, touching nothing.
    void goneMidRound()
    {
        IRCService irc;
        ChatChannel &chat = irc.ensureChat(QStringLiteral("#sala"));
        chat.addUser(QStringLiteral("Ana"));
        chat.addUser(QStringLiteral("Luis"));
        irc.setCurrentChannel(QStringLiteral("#sala"));
        QStringList seen;
        auto *refresher = new UserScoreRefresher(
            irc,
            [&](QString nick) -> QCoro::Task<int> {
                // The capture is used before the wait and not after it: the closure belongs to the
                // callback given to the refresher, which is deleted during the sleep.
                seen.append(nick);
                QCoro::Task<> waiting = QCoro::sleepFor(std::chrono::milliseconds(20));
                co_await std::move(waiting);
                co_return 1;
            },
            {.periodMs = 3'600'000, .pauseMs = 1});
        QCoro::Task<> round = refresher->refreshNow();
        // The task runs at once up to its first wait, so Ana has been asked before the event loop
        // turns.
        QCOMPARE(seen, QStringList{"Ana"});
        delete refresher;
        QCOMPARE(run(std::move(round)), QString());
        QCOMPARE(seen, QStringList{"Ana"});
    }

    // The period starts rounds by itself.
    void periodStartsRounds()
    {
        IRCService irc;
        irc.ensureChat(QStringLiteral("#sala")).addUser(QStringLiteral("Ana"));
        irc.setCurrentChannel(QStringLiteral("#sala"));
        QStringList seen;
        UserScoreRefresher refresher(
            irc, [&](QString nick) { return scoreOf(&seen, {}, std::move(nick)); },
            {.periodMs = 10, .pauseMs = 1});
        // With a single member, two entries mean at least two rounds.
        QTRY_VERIFY(seen.size() >= 2);
        QCOMPARE(refresher.scores().value(QStringLiteral("Ana")), 30);
    }
};

QTEST_MAIN(TestUserScoreRefresher)
#include "tst_user_score_refresher.moc"
