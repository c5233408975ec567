// The grouping pass: sender groups, folded runs of joins and departures, day separators, and
// the message keys the list uses.
#include "state/messages/message_grouping.h"

#include <QTest>

namespace {

// Noon keeps the short gaps used below within one day, so no change of day breaks a group by
// accident.
const QDateTime kStart(QDate(2025, 4, 10), QTime(12, 0));

// Places a message by its distance in seconds from kStart, since grouping depends on the gaps
// between messages and on the day.
ChatMessage at(const QString &nick, const QString &text, qint64 secondsFromStart,
               bool system = false, const QString &channel = QStringLiteral("#sala"))
{
    ChatMessage m(nick, channel, text, Timestamp::fromDateTime(kStart.addSecs(secondsFromStart)));
    m.isSystem = system;
    return m;
}

} // namespace

// The tests hand short lists to computeGroupInfo() and read the result by index: it gives one
// entry for each message, in the same order, and hidden rows keep their entry.
class TestMessageGrouping : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void systemLineKinds_data()
    {
        QTest::addColumn<QString>("text");
        // The kinds are cast to int, so the enum need not be known to Qt's type system to stand in
        // the table.
        QTest::addColumn<int>("kind");
        QTest::newRow("join") << QStringLiteral("Ana se unió al canal")
                              << int(SystemCategory::join);
        // Capitals and the missing accent are both forgiven, so "SE UNIO" equals "se unió".
        QTest::newRow("join without accent")
            << QStringLiteral("SE UNIO") << int(SystemCategory::join);
        QTest::newRow("offline") << QStringLiteral("ya no está conectado")
                                 << int(SystemCategory::offline);
        QTest::newRow("offline without accent")
            << QStringLiteral("Ya no esta conectado") << int(SystemCategory::offline);
        // With both wordings in one line the join wins, so the order in which they are tested
        // matters.
        QTest::newRow("both count as join")
            << QStringLiteral("se unió y ya no está conectado") << int(SystemCategory::join);
        // This wording for leaving is not among those recognised, so it counts as other and not as
        // offline.
        QTest::newRow("other") << QStringLiteral("salió del canal") << int(SystemCategory::other);
    }

    void systemLineKinds()
    {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QCOMPARE(int(MessageGrouping::systemLineKind(text)), kind);
    }

    void groupsConsecutiveSenders_data()
    {
        QTest::addColumn<qint64>("gapSeconds");
        QTest::addColumn<QString>("secondNick");
        QTest::addColumn<bool>("firstPending");
        QTest::addColumn<bool>("secondPending");
        QTest::addColumn<bool>("continues");
        QTest::newRow("same sender, other case")
            << qint64(60) << QStringLiteral("ANA") << false << false << true;
        // The limit is ten minutes and does not include the tenth: 599 s still continues the
        // group, 600 s starts a new one.
        QTest::newRow("9 min 59 s")
            << qint64(599) << QStringLiteral("Ana") << false << false << true;
        QTest::newRow("10 minutes")
            << qint64(600) << QStringLiteral("Ana") << false << false << false;
        QTest::newRow("other sender")
            << qint64(10) << QStringLiteral("Luis") << false << false << false;
        // A pending message stands alone. It neither continues a group, as the next row shows, nor
        // lets the following message continue from it, though the sender is the same and the gap
        // is 10 s.
        QTest::newRow("previous pending")
            << qint64(10) << QStringLiteral("Ana") << true << false << false;
        QTest::newRow("this pending")
            << qint64(10) << QStringLiteral("Ana") << false << true << false;
    }

    void groupsConsecutiveSenders()
    {
        QFETCH(qint64, gapSeconds);
        QFETCH(QString, secondNick);
        QFETCH(bool, firstPending);
        QFETCH(bool, secondPending);
        QFETCH(bool, continues);
        ChatMessage a = at(QStringLiteral("Ana"), QStringLiteral("uno"), 0);
        ChatMessage b = at(secondNick, QStringLiteral("dos"), gapSeconds);
        a.isPending = firstPending;
        b.isPending = secondPending;
        // The first flag turns on folding of system lines, the second grouping by sender. Both are
        // plain bools, so swapping them compiles without complaint.
        const auto info = MessageGrouping::computeGroupInfo({a, b}, true, true);
        QCOMPARE(info.size(), 2);
        QVERIFY(!info[0].continuesGroup);
        QCOMPARE(info[1].continuesGroup, continues);
        // With grouping off nothing continues.
        QVERIFY(!MessageGrouping::computeGroupInfo({a, b}, true, false)[1].continuesGroup);
    }

    // Ana's two lines are 10 s apart and would form a group if they were neighbours. The previous
    // row decides, not the sender's previous message.
    void aSystemLineBreaksTheGroup()
    {
        const auto info = MessageGrouping::computeGroupInfo(
            {at(QStringLiteral("Ana"), QStringLiteral("uno"), 0),
             at(QStringLiteral("Luis"), QStringLiteral("se unió al canal"), 5, true),
             at(QStringLiteral("Ana"), QStringLiteral("dos"), 10)},
            true, true);
        QVERIFY(!info[2].continuesGroup);
    }

    void foldsRunsOfJoinsAndDepartures()
    {
        // Three runs and a normal line: one departure, three joins, two departures. A change of
        // kind ends a run, so the first departure does not merge with the later two. The mixed
        // accents check that they do not split a run.
        const QList<ChatMessage> list{
            at(QStringLiteral("A"), QStringLiteral("ya no está conectado"), 0, true),
            at(QStringLiteral("B"), QStringLiteral("se unió al canal"), 1, true),
            at(QStringLiteral("C"), QStringLiteral("se unió al canal"), 2, true),
            at(QStringLiteral("D"), QStringLiteral("se unio al canal"), 3, true),
            at(QStringLiteral("E"), QStringLiteral("ya no está conectado"), 4, true),
            at(QStringLiteral("F"), QStringLiteral("ya no esta conectado"), 5, true),
            at(QStringLiteral("G"), QStringLiteral("hola"), 6),
        };
        const auto info = MessageGrouping::computeGroupInfo(list, true, true);
        // A run of one is shown as it is, with a count of 1.
        QCOMPARE(info[0].collapsedCount, 1);
        QVERIFY(!info[0].hidden);
        // Each row of the run carries the full count, but just the last one is drawn, so the
        // summary stands where the run ends.
        for (int i : {1, 2, 3})
            QCOMPARE(info[i].collapsedCount, 3);
        QVERIFY(info[1].hidden);
        QVERIFY(info[2].hidden);
        QVERIFY(!info[3].hidden);
        QCOMPARE(info[4].collapsedCount, 2);
        QVERIFY(info[4].hidden);
        QVERIFY(!info[5].hidden);
        QVERIFY(!info[6].hidden);
        // Normal messages have a count of 1 too, so that value does not mark a system line.
        QCOMPARE(info[6].collapsedCount, 1);

        // Folding off: every line drawn on its own.
        for (const MessageGroupInfo &g : MessageGrouping::computeGroupInfo(list, false, true)) {
            QVERIFY(!g.hidden);
            QCOMPARE(g.collapsedCount, 1);
        }
    }

    void foldedRunCountsEachUserOnce_data()
    {
        QTest::addColumn<QStringList>("joiners");
        QTest::addColumn<int>("count");
        // Two lines fold into one and still count as one user. A count of 1 therefore does not
        // mean that nothing was folded; hidden tells that.
        QTest::newRow("join and rejoin of one user") << QStringList{"Ana", "Ana"} << 1;
        // Nicks are compared without regard to case, so these three lines are a single user.
        QTest::newRow("same user in another case") << QStringList{"Ana", "ANA", "ana"} << 1;
        QTest::newRow("two users, one twice") << QStringList{"Ana", "Bob", "Ana"} << 2;
        QTest::newRow("three users") << QStringList{"Ana", "Bob", "Eva"} << 3;
    }
    void foldedRunCountsEachUserOnce()
    {
        QFETCH(QStringList, joiners);
        QFETCH(int, count);
        QList<ChatMessage> list;
        // The list's size before each append serves as the second, giving 0, 1, 2 and so on. The
        // arrow in front shows that the wording is found inside a longer text.
        for (const QString &nick : joiners)
            list.append(at(nick, QStringLiteral("→ se unió al canal"), list.size(), true));
        const auto info = MessageGrouping::computeGroupInfo(list, true, true);
        QCOMPARE(info.last().collapsedCount, count);
        QVERIFY(!info.last().hidden);
        // Stops one short of the end, as the last row is the one that stays visible.
        for (qsizetype i = 0; i + 1 < info.size(); ++i)
            QVERIFY(info[i].hidden);
    }

    void daySeparators()
    {
        // 23:59 plus 120 s is 00:01 on the 11th, and plus 180 s is 00:02. The first gap crosses
        // midnight and the second does not.
        const QDateTime late(QDate(2025, 4, 10), QTime(23, 59));
        ChatMessage a(QStringLiteral("Ana"), QStringLiteral("#sala"), QStringLiteral("uno"),
                      Timestamp::fromDateTime(late));
        ChatMessage b(QStringLiteral("Ana"), QStringLiteral("#sala"), QStringLiteral("dos"),
                      Timestamp::fromDateTime(late.addSecs(120)));
        ChatMessage c(QStringLiteral("Ana"), QStringLiteral("#sala"), QStringLiteral("tres"),
                      Timestamp::fromDateTime(late.addSecs(180)));
        const auto info = MessageGrouping::computeGroupInfo({a, b, c}, true, true);
        // The first message has no predecessor and still gets a separator, so a list opens with
        // its date.
        QCOMPARE(info[0].dayStart, std::optional<QDate>(QDate(2025, 4, 10)));
        // Two minutes apart but on two days: a new group under a separator.
        QVERIFY(!info[1].continuesGroup);
        QCOMPARE(info[1].dayStart, std::optional<QDate>(QDate(2025, 4, 11)));
        // Same day as the previous one and a minute later: the group goes on and no separator is
        // repeated.
        QVERIFY(info[2].continuesGroup);
        QVERIFY(!info[2].dayStart);
    }

    void aSeparatorOnAFoldedLineMovesToTheShownOne()
    {
        // Not const, because the separators are moved within this same list in the second step.
        QList<MessageGroupInfo> info = MessageGrouping::computeGroupInfo(
            {at(QStringLiteral("A"), QStringLiteral("se unió al canal"), 0, true),
             at(QStringLiteral("B"), QStringLiteral("se unió al canal"), 1, true),
             at(QStringLiteral("C"), QStringLiteral("hola"), 2)},
            true, true);
        // Makes sure the case is real: computeGroupInfo() puts the separator on the first line of
        // the day, which here is folded away. Without the second step the date would not be drawn.
        QVERIFY(info[0].dayStart && info[0].hidden);
        MessageGrouping::moveDayStartsOffHiddenRows(info);
        QVERIFY(!info[0].dayStart);
        // The date lands on the next visible row, the last of the run, and not on the normal
        // message after it.
        QCOMPARE(info[1].dayStart, std::optional<QDate>(kStart.date()));
        QVERIFY(!info[2].dayStart);
    }

    void keysAndDuplicates()
    {
        ChatMessage withId = at(QStringLiteral("Ana"), QStringLiteral("hola"), 0);
        withId.messageId = QStringLiteral("abc");
        QCOMPARE(MessageGrouping::messageKey(withId), QStringLiteral("abc"));
        const ChatMessage noId = at(QStringLiteral("Ana"), QStringLiteral("hola"), 0);
        // The nick keeps its capitals in the key, and the time is in milliseconds.
        QCOMPARE(MessageGrouping::messageKey(noId),
                 QStringLiteral("#sala_Ana_hola_%1").arg(kStart.toMSecsSinceEpoch()));
        // Same id as the first message but another text, so by key it is a duplicate.
        ChatMessage copy = withId;
        copy.message = QStringLiteral("otra");
        // Of two messages with one key the first stays. The one without an id has the same text
        // and time as the first, but its composed key differs, so it stays too and two remain.
        const auto unique = MessageGrouping::withoutDuplicateKeys({withId, noId, copy});
        QCOMPARE(unique.size(), 2);
        QCOMPARE(unique[0].message, QStringLiteral("hola"));
    }
};

QTEST_APPLESS_MAIN(TestMessageGrouping)
#include "tst_message_grouping.moc"
