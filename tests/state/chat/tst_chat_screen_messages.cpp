// Which messages the open conversation shows, and the scrolled-away tracking.
#include "state/chat/chat_screen_messages.h"

#include <QTest>

namespace {

// All ages count back from this constant. Two messages built separately with the same minutesAgo
// get exactly equal timestamps, which the tie-breaking and duplicate tests rely on.
const Timestamp kNow = Timestamp::fromMillis(1'700'000'000'000LL);

// Builds a message that many minutes older than kNow. Without an id the message carries nullopt,
// so it is recognised by its content and time instead.
ChatMessage m(const QString &nick, const QString &chat, const QString &text, qint64 minutesAgo,
              const std::optional<QString> &id = std::nullopt)
{
    ChatMessage msg(nick, chat, text, kNow.addMillis(-minutesAgo * 60'000));
    msg.messageId = id;
    return msg;
}

QStringList texts(const QList<ChatMessage> &list)
{
    QStringList out;
    for (const ChatMessage &x : list)
        out.append(x.message);
    return out;
}

QList<ChatMessage> assemble(const QString &open, const QList<ChatMessage> &all,
                            const QList<ChatMessage> *preloaded = nullptr,
                            const QSet<QString> &blocked = {})
{
    // The input holds pointers to the caller's lists, not copies, so they must outlive the call. A
    // null preloaded list means that there are no stored lines.
    ShownMessagesInput in;
    in.open = open;
    in.messages = &all;
    in.preloaded = preloaded;
    in.blocked = blocked;
    return assembleShownMessages(in);
}

// Builds the key set that the merging and trimming functions expect beside the shown list. It has
// as many entries as the list has rows as long as no two rows share an identity.
QSet<QString> identityKeys(const QList<ChatMessage> &list)
{
    QSet<QString> out;
    for (const ChatMessage &x : list)
        out.insert(messageIdentityKey(x));
    return out;
}

// "text@minutesAgo" or "text@minutesAgo@id", in #sala from ana.
QList<ChatMessage> lines(const QStringList &specs)
{
    QList<ChatMessage> out;
    for (const QString &spec : specs) {
        // "cuatro@2@id-4" becomes the text "cuatro", two minutes old, with id "id-4". The minutes
        // are mandatory, since at(1) is read without a check, and the text itself cannot contain
        // "@". Without a third part the id is nullopt, not an empty string.
        const QStringList parts = spec.split(u'@');
        out.append(m("ana", "#sala", parts.at(0), parts.at(1).toLongLong(),
                     parts.size() > 2 ? std::optional<QString>(parts.at(2)) : std::nullopt));
    }
    return out;
}

} // namespace

class TestChatScreenMessages : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void onlyTheOpenConversation()
    {
        const QList<ChatMessage> all{m("ana", "#Sala", "uno", 5), m("ana", "#otra", "dos", 4),
                                     m("beto", " #sala ", "tres", 3)};
        // Channel names are compared trimmed and in any case: "#Sala" and " #sala " both belong to
        // "#SALA".
        QCOMPARE(texts(assemble(QStringLiteral("#SALA"), all)), (QStringList{"uno", "tres"}));
        ShownMessagesInput none;
        none.messages = &all;
        // With no open conversation the result is empty even though messages exist.
        QVERIFY(assembleShownMessages(none).isEmpty());
    }

    void blockedSendersHidden()
    {
        const QList<ChatMessage> all{m("Troll", "#sala", "uno", 5), m("ana", "#sala", "dos", 4)};
        const QList<ChatMessage> pre{m("TROLL", "#sala", "viejo", 50)};
        // The blocked set holds the nick in lower case and hides both spellings, in the live list
        // and in the stored one alike.
        QCOMPARE(texts(assemble(QStringLiteral("#sala"), all, &pre, {"troll"})),
                 QStringList{"dos"});
    }

    // Answers to a REGISTER or an identify are all the user learns of them, however old.
    void nickServiceAnswersStay()
    {
        const QList<ChatMessage> all{
            m("NickServ", "nickserv", "Nickname Ana registered.", 30),
            m("NickServ", "nickserv", "Password incorrect.", 10),
        };
        const QList<ChatMessage> pre{m("NickServ", "nickserv", "Your nick isn't registered.", 40)};
        // The stored answer is 40 minutes old and the live ones 30 and 10; none is dropped for its
        // age, and they come out oldest first.
        QCOMPARE(texts(assemble(QStringLiteral("NickServ"), all, &pre)),
                 (QStringList{"Your nick isn't registered.", "Nickname Ana registered.",
                              "Password incorrect."}));
    }

    void mergeWithPreloadedLines()
    {
        // The same message, "id-1", is both stored and live, and the reaction exists on the live
        // copy alone. It must appear once and with the reaction, so the live copy has to win over
        // the stored one.
        ChatMessage live = m("ana", "#sala", "con reacción", 1, QStringLiteral("id-1"));
        live.reactions.insert(QStringLiteral("👍"), 1);
        const QList<ChatMessage> pre{m("ana", "#sala", "antes", 10),
                                     m("ana", "#sala", "con reacción", 1, QStringLiteral("id-1"))};
        // The live list is deliberately out of order, newest first, so the expected sequence has
        // to come from the timestamps.
        const QList<ChatMessage> all{m("beto", "#sala", "nuevo", 0), live};
        const QList<ChatMessage> shown = assemble(QStringLiteral("#sala"), all, &pre);
        QCOMPARE(texts(shown), (QStringList{"antes", "con reacción", "nuevo"}));
        QCOMPARE(shown.at(1).reactions.value(QStringLiteral("👍")), 1);
    }

    void timeOrder_data()
    {
        QTest::addColumn<QStringList>("live");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("shown");
        // Live lines kept from an earlier session are older than the newest stored ones.
        QTest::newRow("stored between live") << QStringList{"vieja@30", "propia@1"}
                                             << QStringList{"guardada@20", "otra@5"}
                                             << QStringList{"vieja", "guardada", "otra", "propia"};
        // A stored line may also be newer than a live one. Placing all stored lines above the live
        // ones would put the answer before its question.
        QTest::newRow("reply after its message")
            << QStringList{"pregunta@4@id-p"} << QStringList{"respuesta@3@id-r"}
            << QStringList{"pregunta", "respuesta"};
        QTest::newRow("live out of arrival order")
            << QStringList{"nueva@1", "reproducida@6"} << QStringList{}
            << QStringList{"reproducida", "nueva"};
        // At equal times the id decides: "id-a", "id-b", "id-c", although "b" arrived before "a"
        // and "c" comes from the other list. The order is thereby independent of the source.
        QTest::newRow("one instant by id")
            << QStringList{"b@2@id-b", "a@2@id-a"} << QStringList{"c@2@id-c"}
            << QStringList{"a", "b", "c"};
    }
    void timeOrder()
    {
        QFETCH(QStringList, live);
        QFETCH(QStringList, stored);
        QFETCH(QStringList, shown);
        const QList<ChatMessage> all = lines(live);
        const QList<ChatMessage> pre = lines(stored);
        QCOMPARE(texts(assemble(QStringLiteral("#sala"), all, &pre)), shown);
    }

    // Lines appended after an assembly are merged in where a new assembly would place them,
    // or the assembly is asked for.
    void appendedLines_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("appended");
        // The expected value is the index of the first row that differs from the old list; the
        // rows above it need no redrawing.
        QTest::addColumn<int>("firstChanged"); // -1: a new assembly is needed
        // The list already shows "viejo", "uno" and "dos" at 0 to 2, so the new lines start at 3.
        QTest::newRow("newer lines") << QStringList{"uno@5", "dos@4"} << QStringList{"viejo@9"}
                                     << QStringList{"tres@3", "cuatro@2@id-4"} << 3;
        QTest::newRow("same instant, later id")
            << QStringList{"a@2@id-a"} << QStringList{} << QStringList{"b@2@id-b"} << 1;
        // "a" ties with "b" on time and has the lower id, so it takes index 1 and pushes "b" to 2.
        // The first changed row can thus be an old one that moved.
        QTest::newRow("same instant, earlier id")
            << QStringList{"x@3", "b@2@id-b"} << QStringList{} << QStringList{"a@2@id-a"} << 1;
        QTest::newRow("older than the newest")
            << QStringList{"uno@5", "dos@1"} << QStringList{"guardado@2"} << QStringList{"tarde@3"}
            << 1;
        // The burst itself has to be sorted: "a", three minutes old, goes in before "b", which is
        // two, although it arrived second.
        QTest::newRow("out of order among themselves")
            << QStringList{"uno@5"} << QStringList{} << QStringList{"b@2", "a@3"} << 1;
        QStringList many;
        for (int i = 0; i < int(kMergeDepth) + 5; ++i)
            many << QStringLiteral("l%1@%2").arg(i).arg(200 - i);
        QTest::newRow("deeper than the merge goes") << many << QStringList{}
                                                    << QStringList{"antigua@199"} << -1;
        // A known id means that an existing row would have to be replaced or kept, not a new one
        // added, so the merge leaves the decision to a full assembly. The next two rows apply this
        // to stored lines and to repeats inside one burst.
        QTest::newRow("an id already shown") << QStringList{"uno@5@id-1"} << QStringList{}
                                             << QStringList{"editado@1@id-1"} << -1;
        QTest::newRow("the id of a stored line") << QStringList{"uno@5"}
                                                 << QStringList{"guardado@4@id-g"}
                                                 << QStringList{"vivo@1@id-g"} << -1;
        QTest::newRow("twice in the burst") << QStringList{"uno@5"} << QStringList{}
                                            << QStringList{"x@1@id-x", "x@1@id-x"} << -1;
        // A busy minute: more rows within the replay window than are walked one by one.
        QStringList busy;
        for (int i = 0; i < 40; ++i)
            busy << QStringLiteral("l%1@1@id-%1").arg(i);
        QTest::newRow("busy minute, new lines") << busy << QStringList{}
                                                << QStringList{"nueva@0", "otra@0@id-o"} << 40;
        // "l37@1" has no id but the same sender, text and time as a row shown with one, so it is a
        // replay. One such line refuses the whole burst, including the new line before it.
        QTest::newRow("busy minute, a replay without id")
            << busy << QStringList{} << QStringList{"nueva@0@id-n", "l37@1"} << -1;
        QStringList replayed;
        for (int i = 0; i < 40; ++i)
            replayed << QStringLiteral("r%1@1").arg(i);
        // The reverse case: the row is shown without an id and the same line arrives again
        // carrying one.
        QTest::newRow("busy replay, the line with its id")
            << replayed << QStringList{} << QStringList{"r5@1@id-5"} << -1;
    }
    void appendedLines()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, stored);
        QFETCH(QStringList, appended);
        QFETCH(int, firstChanged);
        QList<ChatMessage> all = lines(before);
        // Other conversations' and blocked senders' lines pass by unseen.
        all.append(m("ana", "#otra", "ajena", 0));
        const QList<ChatMessage> pre = lines(stored);
        const QSet<QString> blocked{QStringLiteral("malo")};
        QList<ChatMessage> shown = assemble(QStringLiteral("#sala"), all, &pre, blocked);
        // Kept to compare with later, because the merge edits the list and the key set in place.
        const QList<ChatMessage> was = shown;
        QSet<QString> keys = identityKeys(shown);
        const QSet<QString> keysBefore = keys;
        // Taken before the lines are added, so it is the index of the first message the shown list
        // has not seen. Taken afterwards, it would leave the merge nothing to look at.
        const qsizetype from = all.size();
        all.append(lines(appended));
        all.append(m("malo", "#sala", "bloqueado", 0));
        ShownMessagesInput in;
        in.open = QStringLiteral("#Sala");
        in.messages = &all;
        in.preloaded = &pre;
        in.blocked = blocked;
        // The keys passed here must be those of the shown list as it stands, because a stale set
        // would miss duplicates or report false ones.
        const auto first = mergeAppendedShownMessages(in, from, shown, keys);
        QCOMPARE(first.value_or(-1), qsizetype(firstChanged));
        if (first) {
            // The merge is a shortcut with no result of its own: it must give the same texts as a
            // new assembly, leave the rows before the returned index alone and keep one key per
            // row.
            QCOMPARE(texts(shown), texts(assembleShownMessages(in)));
            QCOMPARE(shown.mid(0, *first), was.mid(0, *first));
            QCOMPARE(keys.size(), shown.size());
        } else {
            // A refusal has to leave both list and keys as they were, not half merged, even when
            // it is a later line of the burst that causes it.
            QCOMPARE(shown, was);
            QCOMPARE(keys, keysBefore);
        }
    }

    // The oldest lines the store cut leave the shown list from the top, exactly as a new
    // assembly of what is left would have it, or the assembly is asked for.
    void trimmedLines_data()
    {
        QTest::addColumn<QStringList>("cut");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("heldIds"); // ids the store still holds after the cut
        QTest::addColumn<int>("dropped");         // -1: a new assembly is needed
        QTest::newRow("oldest lines cut")
            << QStringList{"uno@9@id-1", "dos@8@id-2"} << QStringList{"tres@7@id-3"}
            << QStringList{} << QStringList{"id-3"} << 2;
        // The stored line, 20 minutes old, stays at index 0, and the two cut rows leave from index
        // 1. The removed rows need not start at the top.
        QTest::newRow("under the stored lines")
            << QStringList{"uno@9@id-1", "dos@8@id-2"} << QStringList{"tres@7@id-3"}
            << QStringList{"guardado@20"} << QStringList{"id-3"} << 2;
        // By time the order is "uno", "tres", "dos", so the kept line sits between the two cut
        // ones. The result describes one unbroken run by position and rows, which cannot express
        // this.
        QTest::newRow("apart") << QStringList{"uno@9@id-1", "dos@7@id-2"}
                               << QStringList{"tres@8@id-3"} << QStringList{} << QStringList{"id-3"}
                               << -1;
        // The stored copy still supplies this line after the cut, so its row has to remain.
        QTest::newRow("a cut line also stored")
            << QStringList{"uno@9@id-1"} << QStringList{"tres@7@id-3"} << QStringList{"uno@9@id-1"}
            << QStringList{"id-3"} << -1;
        QTest::newRow("a cut line without id") << QStringList{"uno@9"} << QStringList{"tres@7@id-3"}
                                               << QStringList{} << QStringList{"id-3"} << -1;
        // The store still answers for "id-1", so losing this one copy does not prove that the
        // message is gone.
        QTest::newRow("its id still held")
            << QStringList{"uno@9@id-1"} << QStringList{"tres@7@id-3"} << QStringList{}
            << QStringList{"id-1", "id-3"} << -1;
        // The cut follows arrival and the list follows time: "tres" is at 0 and the cut "uno" at
        // 1, so the row leaves from the end of the list.
        QTest::newRow("newer than a line kept")
            << QStringList{"uno@5@id-1"} << QStringList{"tres@7@id-3"} << QStringList{}
            << QStringList{"id-3"} << 1;
        // Zero rows dropped is a success that changes nothing, distinct from -1, where no shortcut
        // is possible.
        QTest::newRow("only other chats cut") << QStringList{} << QStringList{"tres@7@id-3"}
                                              << QStringList{} << QStringList{"id-3"} << 0;
    }
    void trimmedLines()
    {
        QFETCH(QStringList, cut);
        QFETCH(QStringList, kept);
        QFETCH(QStringList, stored);
        QFETCH(QStringList, heldIds);
        QFETCH(int, dropped);
        // Other conversations' and blocked senders' lines go with the cut unseen.
        QList<ChatMessage> trimmed = lines(cut);
        trimmed.prepend(m("ana", "#otra", "ajena", 10, QStringLiteral("id-otra")));
        trimmed.append(m("malo", "#sala", "bloqueado", 8));
        // The cut lines come first, since the store drops messages from the front of its list.
        QList<ChatMessage> all = trimmed + lines(kept);
        const QList<ChatMessage> pre = lines(stored);
        const QSet<QString> blocked{QStringLiteral("malo")};
        QList<ChatMessage> shown = assemble(QStringLiteral("#sala"), all, &pre, blocked);
        const QList<ChatMessage> was = shown;
        QSet<QString> keys = identityKeys(shown);
        const QSet<QString> keysBefore = keys;
        // The shown list was assembled from the full store and the cut is made afterwards. The
        // function then receives the shortened list through the input and the removed lines
        // separately.
        all.remove(0, trimmed.size());
        ShownMessagesInput in;
        in.open = QStringLiteral("#Sala");
        in.messages = &all;
        in.preloaded = &pre;
        in.blocked = blocked;
        const QSet<QString> held(heldIds.cbegin(), heldIds.cend());
        const auto gone = dropTrimmedShownMessages(
            in, trimmed, [&held](const QString &id) { return held.contains(id); }, shown, keys);
        QCOMPARE(gone ? int(gone->rows.size()) : -1, dropped);
        if (gone) {
            QCOMPARE(texts(shown), texts(assembleShownMessages(in)));
            // Putting the returned rows back at their position must rebuild the earlier list
            // exactly, so a view can remove precisely that range.
            QCOMPARE(shown.mid(0, gone->at) + gone->rows + shown.mid(gone->at), was);
            QCOMPARE(keys.size(), shown.size());
        } else {
            QCOMPARE(shown, was);
            QCOMPARE(keys, keysBefore);
        }
    }

    void duplicatesWithoutId()
    {
        const ChatMessage a = m("ana", "#sala", "hola", 1);
        // Without ids, two messages equal in chat, sender, text and time count as one.
        QCOMPARE(assemble(QStringLiteral("#sala"), {a, a}).size(), 1);
        // The key joins chat, nick, text and milliseconds with underscores, so two lines that
        // differ in a single millisecond stay apart.
        QCOMPARE(messageIdentityKey(a),
                 QStringLiteral("#sala_ana_hola_%1").arg(a.timestamp.millis()));
    }

    void tracker()
    {
        // Rows numbered by age: row(n) is n minutes old.
        auto rows = [](int oldest, int newest) {
            QList<ChatMessage> out;
            for (int n = oldest; n >= newest; --n)
                out.append(m("ana", "#sala", QStringLiteral("línea %1").arg(n), n,
                             QStringLiteral("id%1").arg(n)));
            return out;
        };
        NewMessageTracker t;
        t.update(QStringLiteral("#sala"), rows(100, 91));
        // onScroll reports whether the away state changed, not what it is: 30 enters it and gives
        // true, 40 stays in it and gives false, and 10 leaves it, which is true again.
        QVERIFY(t.onScroll(30));
        QVERIFY(!t.onScroll(40));
        t.update(QStringLiteral("#sala"), rows(100, 88));
        // The list now reaches row 88 where it ended at 91 before, so rows 90, 89 and 88 are new.
        QCOMPARE(t.newWhileAway, 3);
        QVERIFY(t.onScroll(10));
        QCOMPARE(t.newWhileAway, 0);
        QVERIFY(t.onScroll(30));
        // Another conversation starts afresh: its rows are not counted as arrivals, and the away
        // state of the previous one is dropped.
        t.update(QStringLiteral("#otra"), rows(5, 4));
        QVERIFY(!t.scrolledAway);
        QCOMPARE(t.newWhileAway, 0);
    }

    void trackerCountsArrivalsInAFullList()
    {
        // A list held at ten rows: each new row pushes the oldest out.
        auto window = [](int newest) {
            QList<ChatMessage> out;
            for (int n = newest + 9; n >= newest; --n)
                out.append(m("ana", "#sala", QStringLiteral("línea %1").arg(n), n,
                             QStringLiteral("id%1").arg(n)));
            return out;
        };
        NewMessageTracker t;
        // The list holds rows 109 to 100 and keeps its length of ten from here on, so arrivals
        // cannot be found by comparing lengths.
        t.update(QStringLiteral("#sala"), window(100));
        QVERIFY(t.onScroll(300));
        int was = 0;
        // The first step, from 100 to 99, brings one row; the nine steps from 96 down to 72 bring
        // three each, and 1 + 27 = 28.
        for (int newest = 99; newest >= 70; newest -= 3) {
            t.update(QStringLiteral("#sala"), window(newest));
            QVERIFY2(t.newWhileAway > was, qPrintable(QString::number(t.newWhileAway)));
            was = t.newWhileAway;
        }
        QCOMPARE(t.newWhileAway, 28);
        // Older history added above, and the same list again, bring nothing new.
        QList<ChatMessage> older = window(72);
        older.prepend(m("luis", "#sala", "antigua", 500, QStringLiteral("old")));
        t.update(QStringLiteral("#sala"), older);
        t.update(QStringLiteral("#sala"), older);
        QCOMPARE(t.newWhileAway, 28);
        // The newest row confirmed by its echo (another id) is not a new row; one after it is.
        QList<ChatMessage> confirmed = window(72);
        // The last row changes its id from "id72" to the server's, while sender, text and time
        // stay the same. Going by the id alone would count it as an arrival.
        confirmed.last().messageId = QStringLiteral("server-id");
        t.update(QStringLiteral("#sala"), confirmed);
        QCOMPARE(t.newWhileAway, 28);
        confirmed.append(m("bea", "#sala", "nueva", 71, QStringLiteral("id71")));
        t.update(QStringLiteral("#sala"), confirmed);
        QCOMPARE(t.newWhileAway, 29);
        // Back at the newest end: cleared, and counting starts again only when away.
        QVERIFY(t.onScroll(0));
        QCOMPARE(t.newWhileAway, 0);
        // All ten rows from 69 to 60 are new, but the view is at the newest end, so the count
        // stays at zero.
        t.update(QStringLiteral("#sala"), window(60));
        QCOMPARE(t.newWhileAway, 0);
    }

    void olderHistory()
    {
        // The first two numbers are the scroll offset and its maximum: 900 of 1000 is near enough
        // to the old end to ask for more, 700 is not. Private chats never ask here, and neither
        // does a list with no room to scroll, 0 of 0.
        QVERIFY(NewMessageTracker::wantsOlderHistory(900, 1000, QStringLiteral("#sala")));
        QVERIFY(!NewMessageTracker::wantsOlderHistory(700, 1000, QStringLiteral("#sala")));
        QVERIFY(!NewMessageTracker::wantsOlderHistory(900, 1000, QStringLiteral("ana")));
        QVERIFY(!NewMessageTracker::wantsOlderHistory(0, 0, QStringLiteral("#sala")));
    }
};

QTEST_GUILESS_MAIN(TestChatScreenMessages)
#include "tst_chat_screen_messages.moc"
