// The message model's append path: rows added at the end come out as the whole list would
// give them (groups, folded runs, day separators, threads), without a reset, and the rows
// already there keep their layout unless their grouping changed.
#include "ui/message/message_model.h"

#include <QSignalSpy>
#include <QTest>

namespace {

const QString kChannel = QStringLiteral("#tertulia");

// The id is built from nick, text and milliseconds, so two calls with the same three values give
// the same id, and changing any one of them gives another. The tests rely on that to tell rows
// apart and to name a row as a reply target. Nick and text go in through one two-argument arg()
// call; a "%1" inside either would be taken as a place marker by the arg() that follows.
ChatMessage line(const QString &nick, const QString &text, const QDateTime &when,
                 bool system = false, const QString &replyTo = {})
{
    ChatMessage m(nick, kChannel, text, Timestamp::fromDateTime(when));
    m.messageId = QStringLiteral("id-%1-%2-%3").arg(nick, text).arg(when.toMSecsSinceEpoch());
    m.isSystem = system;
    // Without a reply target the field is left as the constructor set it, rather than assigned an
    // empty string.
    if (!replyTo.isEmpty())
        m.replyToMessageId = replyTo;
    return m;
}

// What two models must agree on, row by row: the key plus the computed group and thread layout.
// The defaulted comparison covers all three members, so a field added to this struct is compared
// too.
struct RowFacts
{
    QString key;
    MessageGroupInfo group;
    MessageThreadInfo thread;
    bool operator==(const RowFacts &) const = default;
};

// Copies the facts out of the row items, so a list taken before a change can still be compared
// after it.
QList<RowFacts> facts(const MessageModel &model)
{
    QList<RowFacts> out;
    for (int r = 0; r < model.rowCount(); ++r) {
        const MessageRowItem *it = model.item(r);
        out.append({it->key, it->group, it->thread});
    }
    return out;
}

} // namespace

// Gives a failed comparison a readable row. The UTF-8 bytes are a temporary that dies with the
// statement, hence qstrdup: the caller gets its own buffer, to be freed with delete[].
char *toString(const RowFacts &f)
{
    return qstrdup(QStringLiteral("%1 continues=%2 hidden=%3 folded=%4 day=%5 replies=%6 quote=%7")
                       .arg(f.key)
                       .arg(f.group.continuesGroup)
                       .arg(f.group.hidden)
                       .arg(f.group.collapsedCount)
                       .arg(f.group.dayStart ? f.group.dayStart->toString() : QString())
                       .arg(f.thread.replyCount)
                       .arg(f.thread.quoteNick)
                       .toUtf8()
                       .constData());
}

class TestMessageModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void appendedRowsAsTheWholeList_data()
    {
        // Ten minutes before midnight at the end of a year: adding 900 seconds lands at 00:05 on 1
        // January, while the smaller offsets stay on the same day.
        const QDateTime t0(QDate(2026, 12, 31), QTime(23, 50));
        const QString joined = QStringLiteral("→ se unió al canal");
        const QString left = QStringLiteral("ya no está conectado");
        QTest::addColumn<QList<ChatMessage>>("first");
        QTest::addColumn<QList<ChatMessage>>("added");
        // The topmost row told it changed, -1 for none: rows above it kept their layout.
        QTest::addColumn<int>("topChanged");

        const QList<ChatMessage> talk{line("ana", "hola", t0),
                                      line("ana", "¿qué tal?", t0.addSecs(30)),
                                      line("beto", "bien", t0.addSecs(60))};
        QTest::newRow("same sender goes on")
            << talk << QList<ChatMessage>{line("beto", "¿y tú?", t0.addSecs(90))} << -1;
        QTest::newRow("a new day")
            << talk << QList<ChatMessage>{line("beto", "feliz año", t0.addSecs(900))} << -1;
        QList<ChatMessage> joins = talk;
        joins << line("eva", joined, t0.addSecs(100), true)
              << line("luis", joined, t0.addSecs(110), true);
        // The run starts at row 3, after the three talk rows. Growing it from two joins to four
        // must report row 3 and nothing above it.
        QTest::newRow("a run of joins grows")
            << joins
            << QList<ChatMessage>{line("irene", joined, t0.addSecs(120), true),
                                  line("pablo", joined, t0.addSecs(130), true)}
            << 3;
        // The joins are followed by a line with another text, so no row already there is expected
        // to change.
        QTest::newRow("a departure after joins")
            << joins << QList<ChatMessage>{line("eva", left, t0.addSecs(140), true)} << -1;
        QList<ChatMessage> onlyJoins{line("eva", joined, t0, true),
                                     line("luis", joined, t0.addSecs(5), true)};
        QTest::newRow("only system lines")
            << onlyJoins << QList<ChatMessage>{line("ana", joined, t0.addSecs(10), true)} << 0;
        // The reply goes to row 0, whose thread facts change although the new row is at the far
        // end; hence 0 and not -1.
        QTest::newRow("a reply to a shown line")
            << talk
            << QList<ChatMessage>{line("beto", "sí", t0.addSecs(120), false,
                                       talk.first().messageId.value())}
            << 0;
        QTest::newRow("the newest row moves below a new one")
            << talk
            << QList<ChatMessage>{line("eva", "antes", t0.addSecs(45)), talk.last()} << -1;
        QTest::newRow("into an empty list") << QList<ChatMessage>{} << talk << -1;
    }
    void appendedRowsAsTheWholeList()
    {
        QFETCH(QList<ChatMessage>, first);
        QFETCH(QList<ChatMessage>, added);
        QFETCH(int, topChanged);
        MessageModel appended;
        appended.setContext({});
        appended.resetMessages(first);
        // The spies are attached after the first fill, so its own reset is not counted.
        QSignalSpy resets(&appended, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(&appended, &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(&appended, &QAbstractItemModel::dataChanged);
        appended.appendMessages(added);

        // A message passed again in `added` is left out of its old place, so the reference list
        // holds it once, where `added` puts it.
        QList<ChatMessage> expected;
        for (const ChatMessage &m : first) {
            if (!added.contains(m))
                expected.append(m);
        }
        MessageModel whole;
        whole.setContext({});
        whole.resetMessages(expected + added);
        QCOMPARE(facts(appended), facts(whole));
        QCOMPARE(resets.size(), 0);
        // One insertion for the whole batch, also when two or three rows are added.
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(appended.rowCount(), whole.rowCount());
        int top = -1;
        // The first argument of dataChanged is the top-left index; the smallest row over all
        // emissions is the topmost one touched. With no emission, top stays -1, the value the
        // table uses for none.
        for (const QList<QVariant> &args : changed) {
            const int row = args.at(0).toModelIndex().row();
            top = top < 0 ? row : std::min(top, row);
        }
        QCOMPARE(top, topChanged);
    }

    // Rows cut from the list (the oldest, or a block above newer ones) leave it as the whole
    // list without them would give it; rows held apart are refused, nothing changed.
    void droppedRowsAsTheWholeList_data()
    {
        const QDateTime t0(QDate(2026, 12, 31), QTime(23, 50));
        const QString joined = QStringLiteral("→ se unió al canal");
        QTest::addColumn<QList<ChatMessage>>("first");
        QTest::addColumn<QList<int>>("gone"); // rows of `first`
        QTest::addColumn<bool>("taken");

        const QList<ChatMessage> talk{
            line("ana", "hola", t0), line("ana", "¿qué tal?", t0.addSecs(30)),
            line("ana", "¿hay alguien?", t0.addSecs(40)), line("beto", "bien", t0.addSecs(60))};
        QTest::newRow("the first rows of a group") << talk << QList<int>{0, 1} << true;
        QTest::newRow("the middle of a group") << talk << QList<int>{1} << true;
        // Row 1 stays between the two, so they are not one block.
        QTest::newRow("rows apart") << talk << QList<int>{0, 2} << false;
        // The first line is exactly one day earlier, so dropping it leaves 31 December as the
        // first day in the list.
        QTest::newRow("the day before")
            << QList<ChatMessage>{line("ana", "ayer", t0.addSecs(-86400)), talk.at(0), talk.at(1)}
            << QList<int>{0} << true;
        const QList<ChatMessage> joins{line("eva", joined, t0, true),
                                       line("luis", joined, t0.addSecs(5), true),
                                       line("irene", joined, t0.addSecs(6), true),
                                       line("ana", "hola", t0.addSecs(10)),
                                       line("pablo", joined, t0.addSecs(20), true),
                                       line("beto", "¿qué tal?", t0.addSecs(30)),
                                       line("lola", joined, t0.addSecs(40), true)};
        QTest::newRow("the start of a run of joins") << joins << QList<int>{0} << true;
        // Dropping row 3 brings the joins at rows 0 to 2 next to the one at row 4, so two runs
        // must come out as a single run of four.
        QTest::newRow("the line between two runs") << joins << QList<int>{3} << true;
        QTest::newRow("the last rows") << joins << QList<int>{5, 6} << true;
    }
    void droppedRowsAsTheWholeList()
    {
        QFETCH(QList<ChatMessage>, first);
        QFETCH(QList<int>, gone);
        QFETCH(bool, taken);
        MessageModel model;
        model.setContext({});
        model.resetMessages(first);
        const QList<RowFacts> before = facts(model);
        QList<ChatMessage> dropped;
        QList<ChatMessage> kept;
        // The conditional yields a reference to one of the two lists, so the append reaches the
        // real list and both keep the order of `first`.
        for (int i = 0; i < first.size(); ++i)
            (gone.contains(i) ? dropped : kept).append(first.at(i));
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QCOMPARE(model.dropRows(dropped), taken);
        QCOMPARE(resets.size(), 0);
        // A refused drop must leave keys, groups and threads as they were and emit no removal; the
        // comparison with a fresh model below applies only to accepted drops.
        if (!taken) {
            QCOMPARE(facts(model), before);
            QCOMPARE(removed.size(), 0);
            return;
        }
        MessageModel whole;
        whole.setContext({});
        whole.resetMessages(kept);
        QCOMPARE(facts(model), facts(whole));
        QCOMPARE(removed.size(), 1);
    }

    // A line already held, or one older than the newest row, takes the whole-list way.
    void heldOrOlderLinesDiff()
    {
        const QDateTime t0(QDate(2026, 12, 31), QTime(10, 0));
        const QList<ChatMessage> talk{line("ana", "uno", t0), line("beto", "dos", t0.addSecs(60))};
        MessageModel model;
        model.setContext({});
        model.resetMessages(talk);
        // Two rows plus two passed, one of them already held, make three. "antes" is 30 seconds
        // older than "dos" yet ends below it: the order passed in counts, not the time.
        model.appendMessages({talk.last(), line("ana", "antes", t0.addSecs(30))});
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.item(1)->message.message, QStringLiteral("dos"));
        QCOMPARE(model.item(2)->message.message, QStringLiteral("antes"));
    }
};

QTEST_MAIN(TestMessageModel)
#include "tst_message_model.moc"
