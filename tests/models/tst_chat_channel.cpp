/*
 * Checks the record of one chat channel: its messages, its members with their hosts and signs, its
 * bans and modes, and the log of member changes. Rows from a _data slot feed the slot of the same
 * name, one run per row, and each run builds its own records. The id index is tested on
 * ChannelMessages directly, by running scripts against it and a plain QList side by side. The mode
 * tests first set up a ChannelModeTable, which decides the sign of a letter and whether it takes a
 * parameter, and then pass it to applyModes().
 */
#include "models/chat_channel.h"

#include <QTest>

#include <algorithm>
#include <utility>

namespace {

// The number is both the text and the offset in milliseconds, so messages with different numbers
// differ, while two calls with the same number and id give equal ones.
ChatMessage message(int n, std::optional<QString> id = std::nullopt)
{
    ChatMessage m(QStringLiteral("ana"), QStringLiteral("#tertulia"), QString::number(n),
                  Timestamp::fromMillis(1'700'000'000'000 + n));
    m.messageId = std::move(id);
    return m;
}

// Appends to the list directly instead of through addMessage(), because append() applies no cap;
// that is how a channel with 1500 messages can be built.
ChatChannel channelWith(int count)
{
    ChatChannel c(QStringLiteral("#tertulia"));
    for (int i = 0; i < count; ++i)
        c.messages.append(message(i));
    return c;
}

} // namespace

class TestChatChannel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void addMessageCap_data();
    void addMessageCap();
    void addMessageIds();
    void idIndexFollowsEveryWrite_data();
    void idIndexFollowsEveryWrite();
    void addUser_data();
    void addUser();
    void userPrefix_data();
    void userPrefix();
    void addBan();
    void copyIsIndependent();
    void banTimeFromServer_data();
    void banTimeFromServer();
    void addOrUpdateUser();
    void removeAndRenameUser();
    void modeTableFromISupport_data();
    void modeTableFromISupport();
    void applyModes_data();
    void applyModes();
    void bansFollowModes();
    void memberChangesSinceARevision();
};

void TestChatChannel::addMessageCap_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::addColumn<QString>("oldestKept");
    QTest::newRow("empty") << 0 << 1 << QStringLiteral("new");
    QTest::newRow("one below the cap") << 999 << 1000 << QStringLiteral("0");
    QTest::newRow("at the cap") << 1000 << 1000 << QStringLiteral("1");
    // 1500 held and one added make 1501, so the 501 oldest, "0" to "500", go and "501" is now
    // first. The trim brings the list down to the cap in one call and not by one message per call.
    QTest::newRow("over the cap") << 1500 << 1000 << QStringLiteral("501");
}

void TestChatChannel::addMessageCap()
{
    QFETCH(int, before);
    QFETCH(int, after);
    QFETCH(QString, oldestKept);
    ChatChannel c = channelWith(before);
    // The number 5000 lies above those of the held messages, and the text "new" tells this one
    // apart when it is also the oldest, as in the row that starts empty.
    ChatMessage added = message(5000);
    added.message = QStringLiteral("new");
    c.addMessage(added);
    QCOMPARE(c.messages.size(), after);
    QCOMPARE(c.messages.first().message, oldestKept);
    QCOMPARE(c.messages.last(), added);
}

void TestChatChannel::addMessageIds()
{
    ChatChannel c(QStringLiteral("#tertulia"));
    c.addMessage(message(1, QStringLiteral("a")));
    c.addMessage(message(2));

    // Same id: ignored, even with other contents.
    ChatMessage sameId = message(3, QStringLiteral("a"));
    sameId.message = QStringLiteral("otro texto");
    c.addMessage(sameId);
    // The first message still reads "1": a repeated id neither appends nor overwrites what is
    // held.
    QCOMPARE(c.messages.size(), 2);
    QCOMPARE(c.messages.first().message, QStringLiteral("1"));

    // Without id: always appended, also an exact repeat.
    c.addMessage(message(2));
    QCOMPARE(c.messages.size(), 3);

    // A new id, and an id that only differs in case, are appended.
    c.addMessage(message(4, QStringLiteral("b")));
    c.addMessage(message(5, QStringLiteral("A")));
    QCOMPARE(c.messages.size(), 5);

    // Ids of one length that end alike are told apart by the rest; an empty id is one too.
    c.addMessage(message(6, QStringLiteral("msg-17")));
    c.addMessage(message(7, QStringLiteral("msg-27")));
    c.addMessage(message(8, QStringLiteral("msg-17")));
    c.addMessage(message(9, QString()));
    c.addMessage(message(10, QString()));
    // Five before, then "msg-17", "msg-27" and the empty id; the second "msg-17" and the second
    // empty id are refused. An optional holding an empty string is thus an id, unlike nullopt.
    QCOMPARE(c.messages.size(), 8);
    QCOMPARE(c.messages.at(6).message, QStringLiteral("7"));

    // A full channel holding the id does not drop anything either.
    ChatChannel full = channelWith(ChatChannel::kMaxMessages);
    full.messages.edit(10, [](ChatMessage &m) { m.messageId = QStringLiteral("x"); });
    // The whole list is compared, not its size: had the repeat been appended and the oldest
    // trimmed, the size would still be at the cap.
    const QList<ChatMessage> held = full.messages;
    full.addMessage(message(9999, QStringLiteral("x")));
    QCOMPARE(full.messages, held);
}

namespace {

// Small enough for a script of a few steps to reach trimming.
constexpr qsizetype kSmallCap = 4;

// In scripts "-" stands for no id, while an empty argument, as in "add:", stands for the empty id.
std::optional<QString> idOf(QStringView text)
{
    return text == u"-" ? std::nullopt : std::optional<QString>(text.toString());
}

// Applies one step of a script ("op:arg") to the owner and, as the owner's result should be, to
// a plain list; every message is told apart by a serial number.
void apply(const QString &step, ChannelMessages &owner, QList<ChatMessage> &plain, int &serial)
{
    // A step without a colon, such as "clear" or "removeAt$", gives -1 here, and left(-1) returns
    // the whole text.
    const qsizetype colon = step.indexOf(u':');
    const QString op = step.left(colon);
    const QString arg = colon < 0 ? QString() : step.mid(colon + 1);
    // Takes a new serial number per call, so it is called once per step and the same message goes
    // to both lists; a second call would make them differ.
    const auto next = [&serial](QStringView id) { return message(serial++, idOf(id)); };
    // The position is the last character of the operation: "$" for the last message, otherwise a
    // single digit, so positions past 9 cannot be written.
    const auto at = [&op](qsizetype size) {
        return op.endsWith(u'$') ? size - 1 : QStringView(op).mid(op.size() - 1).toInt();
    };
    if (op == u"add") {
        const ChatMessage m = next(arg);
        // Worked out from the plain list by a linear search, before either list changes. A message
        // without an id never counts as held.
        const bool held = m.messageId && std::any_of(plain.cbegin(), plain.cend(), [&m](auto &p) {
                              return p.messageId == m.messageId;
                          });
        QCOMPARE(owner.add(m, kSmallCap), !held);
        if (!held) {
            plain.append(m);
            if (plain.size() > kSmallCap)
                plain.remove(0, plain.size() - kSmallCap);
        }
    } else if (op == u"append") {
        // An unchecked write: it neither looks for the id nor trims, so scripts use it to create
        // repeats and to go past the cap.
        const ChatMessage m = next(arg);
        owner.append(m);
        plain.append(m);
    } else if (op.startsWith(u"insert")) {
        const ChatMessage m = next(arg);
        // For an insert "$" means behind the last message, one further than at() gives for the
        // other operations.
        const qsizetype i = op.endsWith(u'$') ? plain.size() : at(plain.size());
        owner.insert(i, m);
        plain.insert(i, m);
    } else if (op.startsWith(u"replace")) {
        const ChatMessage m = next(arg);
        const qsizetype i = at(plain.size());
        owner.replace(i, m);
        plain.replace(i, m);
    } else if (op.startsWith(u"edit")) {
        const qsizetype i = at(plain.size());
        const std::optional<QString> id = idOf(arg);
        // edit() hands back what the callback returns, here the old id. The plain list is updated
        // only afterwards, as its old id is the expected value.
        QCOMPARE(owner.edit(i, [&id](ChatMessage &m) { return std::exchange(m.messageId, id); }),
                 plain[i].messageId);
        plain[i].messageId = id;
    } else if (op.startsWith(u"removeAt")) {
        const qsizetype i = at(plain.size());
        owner.removeAt(i);
        plain.removeAt(i);
    } else if (op.startsWith(u"take")) {
        const qsizetype i = at(plain.size());
        QCOMPARE(owner.takeAt(i), plain.takeAt(i));
    } else if (op == u"removeFront") {
        owner.remove(0, arg.toInt());
        plain.remove(0, arg.toInt());
    } else if (op == u"removeBack") {
        // The position is taken from the plain list, so the owner has to be cut first, while both
        // still have the same size.
        owner.remove(plain.size() - arg.toInt(), arg.toInt());
        plain.remove(plain.size() - arg.toInt(), arg.toInt());
    } else if (op == u"removeMiddle") {
        owner.remove(1, arg.toInt());
        plain.remove(1, arg.toInt());
    } else if (op == u"removeIf") {
        // Comparing optionals lets "removeIf:-" match the messages without an id.
        const auto holds = [&arg](const ChatMessage &m) { return m.messageId == idOf(arg); };
        QCOMPARE(owner.removeIf(holds), plain.removeIf(holds));
    } else if (op == u"clear") {
        owner.clear();
        plain.clear();
    } else if (op == u"assign") {
        QList<ChatMessage> list;
        // Ids are parted by commas and may repeat, as in "x,y,x,-": a whole-list write does not
        // check for repeats.
        for (const QString &id : arg.split(u','))
            list.append(next(id));
        owner = list;
        plain = list;
    } else if (op == u"copy") {
        // A copy answers alike, and a change to either leaves the other as it was.
        ChannelMessages copy(owner);
        copy.append(next(arg));
        // The owner now holds what the copy held. Clearing the copy next must not reach the
        // owner's messages or its index, which expectSame() then shows.
        owner = copy;
        copy.clear();
        // The new message was made inside the call to append(), so it is read back from the owner
        // rather than made again with another serial number.
        plain.append(owner.last());
    } else {
        QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
    }
}

} // namespace

void TestChatChannel::idIndexFollowsEveryWrite_data()
{
    QTest::addColumn<QStringList>("script");
    const auto steps = [](const char *text) { return QString::fromLatin1(text).split(u' '); };
    // With a cap of 4, "add:d" leaves b, none, c, d and trims a, and "add:e" trims b. "add:a" is
    // then accepted where it was refused before. The later messages without an id push out the
    // first e, so the last "add:e" is accepted too.
    QTest::newRow("new lines up to the cap, an id again once its holder is trimmed")
        << steps("add:a add:b add:- add:a add:c add:d add:e add:a add:b add:- add:- add:- add:- "
                 "add:e");
    // "append:" adds a second holder of the empty id. Removing the first one from the front must
    // leave the id taken, so both later "add:" steps are refused.
    QTest::newRow("an empty id is an id like any other")
        << steps("add: add:- add: append: add:x removeFront:1 add: removeFront:1 add:");
    // The appends leave a b a - b a, six messages past the cap of 4. Taking one and then two from
    // the front leaves -, b, a, so "add:a" is still refused through its last holder. An index that
    // forgot an id with its first holder would accept it.
    QTest::newRow("repeats from unchecked writes, trimmed one by one")
        << steps("append:a append:b append:a append:- append:b append:a removeFront:1 "
                 "removeFront:2 add:c add:a removeFront:1 add:b add:d add:e");
    // Starts from a a b b and removes from the back down to one a. Both holders of b are gone by
    // then, so "add:b" is accepted, and the last step empties the list.
    QTest::newRow("repeats taken from the back")
        << steps("append:a append:a append:b append:b removeBack:1 removeAt$ take$ add:b "
                 "removeBack:2");
    // Writes in the middle shift the positions behind them. The inserts give b a d b c e, and the
    // removals leave b and e, so a and d are free to be added again.
    QTest::newRow("inserts and removals in the middle")
        << steps("append:a append:b append:c insert1:d insert$:e insert0:b removeAt2 take1 "
                 "removeMiddle:2 add:a add:d");
    // After "edit2:x" two messages hold x; "edit2:y" moves one of them on and x must still be
    // found at position 1. Once "replace1:z" takes the other, "add:x" is accepted.
    QTest::newRow("ids changed in place")
        << steps("append:a append:b append:c edit1:x edit0:- edit2:x edit2:y replace0:y "
                 "replace1:z edit$:- add:x add:c replace0:q edit1:q add:q");
    // Writes that replace or filter the whole list, after which old ids must be free and new ones
    // taken: "add:y" is refused after the assignment, while "add:x" is accepted once removeIf()
    // dropped both of its holders.
    QTest::newRow("whole-list writes")
        << steps("append:a append:b removeIf:a add:a assign:x,y,x,- add:y removeIf:x add:x "
                 "clear add:a add:a copy:b add:b assign:- removeIf:- add:c");
}

void TestChatChannel::idIndexFollowsEveryWrite()
{
    QFETCH(QStringList, script);
    // Covers the ids the scripts use, the empty one included. Ids absent at a given step are
    // looked up as well and must give -1.
    const QStringList ids{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                          QStringLiteral("d"), QStringLiteral("e"), QStringLiteral("x"),
                          QStringLiteral("y"), QStringLiteral("z"), QStringLiteral("q"),
                          QString()};
    // Compares the contents first and then indexOfId() with a linear search. A failing check in
    // here returns from the lambda alone, not from the test.
    const auto expectSame = [&ids](const ChannelMessages &owner, const QList<ChatMessage> &plain,
                                   const QString &after) {
        QVERIFY2(owner.list() == plain, qPrintable(after));
        for (const QString &id : ids) {
            // Goes up to and including size(), a start behind the last message, where the answer
            // has to be -1.
            for (qsizetype from = 0; from <= plain.size(); ++from) {
                qsizetype expected = -1;
                for (qsizetype i = from; i < plain.size() && expected < 0; ++i)
                    expected = plain[i].messageId == id ? i : -1;
                QVERIFY2(owner.indexOfId(id, from) == expected,
                         qPrintable(QStringLiteral("%1: id \"%2\" from %3").arg(after, id)
                                        .arg(from)));
            }
        }
    };
    // Once looked up after every step (the index kept in step), once only at the end (built
    // from whatever the writes left).
    for (const bool everyStep : {true, false}) {
        // Starts afresh in both passes, so the second pass cannot profit from an index that the
        // first one built.
        ChannelMessages owner;
        QList<ChatMessage> plain;
        int serial = 0;
        for (const QString &step : script) {
            apply(step, owner, plain, serial);
            // QCOMPARE and QFAIL inside apply() leave just that function, so the script has to be
            // stopped here; further steps would run on lists that no longer agree.
            if (QTest::currentTestFailed())
                return;
            if (everyStep)
                expectSame(owner, plain, step);
        }
        expectSame(owner, plain, QStringLiteral("the end"));
    }
}

void TestChatChannel::addUser_data()
{
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("nick");
    QTest::addColumn<QStringList>("users");
    QTest::addColumn<QString>("storedUnder");
    const QString ana = QStringLiteral("ana");
    const QString Ana = QStringLiteral("Ana");
    const QString bob = QStringLiteral("bob");
    QTest::newRow("new nick appended unchanged")
        << QStringList{bob} << Ana << QStringList{bob, Ana} << Ana;
    // "Ana" joins while "ana" is listed: no second entry appears, and host and prefix are stored
    // under "ana", the form already in the list.
    QTest::newRow("listed form wins")
        << QStringList{ana, bob} << Ana << QStringList{ana, bob} << ana;
    QTest::newRow("exact match") << QStringList{ana} << ana << QStringList{ana} << ana;
}

void TestChatChannel::addUser()
{
    QFETCH(QStringList, listed);
    QFETCH(QString, nick);
    QFETCH(QStringList, users);
    QFETCH(QString, storedUnder);

    ChatChannel withHost(QStringLiteral("#c"));
    withHost.users = listed;
    withHost.addUser(nick, QStringLiteral("host.example"), QStringLiteral("@"));
    QCOMPARE(withHost.users, users);
    // The whole map is compared, so an extra entry under the nick as passed would fail too.
    QCOMPARE(withHost.userHosts,
             (QMap<QString, QString>{{storedUnder, QStringLiteral("host.example")}}));
    QCOMPARE(withHost.userPrefixes, (QMap<QString, QString>{{storedUnder, QStringLiteral("@")}}));

    // Nothing passed: nothing stored, and an earlier host stays.
    withHost.addUser(nick);
    QCOMPARE(withHost.users, users);
    QCOMPARE(withHost.userHosts.value(storedUnder), QStringLiteral("host.example"));

    // Only a host: the prefix map is left alone.
    ChatChannel hostOnly(QStringLiteral("#c"));
    hostOnly.users = listed;
    hostOnly.addUser(nick, QStringLiteral("h"));
    QCOMPARE(hostOnly.userHosts.value(storedUnder), QStringLiteral("h"));
    QVERIFY(hostOnly.userPrefixes.isEmpty());
}

void TestChatChannel::userPrefix_data()
{
    QTest::addColumn<QString>("nick");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<bool>("found");
    QTest::newRow("exact") << QStringLiteral("Ana") << QStringLiteral("@") << true;
    // The map below has entries for both "Ana" and "ANA". The exact key decides, so this gives "+"
    // and not the "@" of the listed nick.
    QTest::newRow("exact beats a case variant")
        << QStringLiteral("ANA") << QStringLiteral("+") << true;
    QTest::newRow("case-insensitive") << QStringLiteral("bOB") << QStringLiteral("%") << true;
    // A stored empty prefix is found and is empty, whereas an unknown nick gives nullopt; the
    // found column keeps the two apart.
    QTest::newRow("empty prefix") << QStringLiteral("eva") << QString() << true;
    QTest::newRow("unknown") << QStringLiteral("zoe") << QString() << false;
}

void TestChatChannel::userPrefix()
{
    QFETCH(QString, nick);
    QFETCH(QString, prefix);
    QFETCH(bool, found);
    ChatChannel c(QStringLiteral("#c"));
    // Prefixes are kept under the nick as listed.
    c.users = QStringList{QStringLiteral("Ana"), QStringLiteral("Bob"), QStringLiteral("eva")};
    c.userPrefixes = {{QStringLiteral("Ana"), QStringLiteral("@")},
                      {QStringLiteral("ANA"), QStringLiteral("+")},
                      {QStringLiteral("Bob"), QStringLiteral("%")},
                      {QStringLiteral("eva"), QString()}};
    const std::optional<QString> got = c.userPrefix(nick);
    QCOMPARE(got.has_value(), found);
    if (found)
        QCOMPARE(*got, prefix);
}

void TestChatChannel::addBan()
{
    ChatChannel c(QStringLiteral("#c"));
    c.addBan(BanEntry::fromServer(QStringLiteral("*!*@Spam.example"), QStringLiteral("op1"),
                                  u"1700000000"));
    c.addBan(BanEntry::fromServer(QStringLiteral("troll!*@*")));
    // The same mask as the first ban in another letter case, with another setter and no time.
    const BanEntry replacement =
        BanEntry::fromServer(QStringLiteral("*!*@spam.EXAMPLE"), QStringLiteral("op2"));
    c.addBan(replacement);

    QCOMPARE(c.bans.size(), 2);
    // The replacement takes the place of the old entry and is stored whole: the earlier time is
    // not carried over into the entry without one.
    QCOMPARE(c.bans[0], replacement);
    QVERIFY(!c.bans[0].setAt);
    QCOMPARE(c.bans[1].mask, QStringLiteral("troll!*@*"));
    QCOMPARE(c.bans[1].setBy, QString());
}

void TestChatChannel::copyIsIndependent()
{
    ChatChannel c = channelWith(3);
    c.users = {QStringLiteral("ana")};
    c.userHosts = {{QStringLiteral("ana"), QStringLiteral("h")}};
    c.userPrefixes = {{QStringLiteral("ana"), QStringLiteral("@")}};
    // Set but empty, which differs from a topic that was never set; the copy has to keep that
    // difference.
    c.topic = QString();
    c.extraNames = {QStringLiteral("x")};
    c.modes = {QStringLiteral("n"), QStringLiteral("t")};
    c.key = QStringLiteral("clave");
    c.limit = 10;
    c.addBan(BanEntry::fromServer(QStringLiteral("*!*@x")));

    ChatChannel copy = c.copy();
    QCOMPARE(copy, c);
    QVERIFY(copy.topic && copy.topic->isEmpty());

    // Writes to the copy's containers and resets its key; the original must show none of it, which
    // would fail if the two shared any of this state.
    copy.addMessage(message(7));
    copy.addUser(QStringLiteral("bob"), QStringLiteral("h2"), QStringLiteral("+"));
    copy.extraNames.append(QStringLiteral("y"));
    copy.modes.insert(QStringLiteral("m"));
    copy.addBan(BanEntry::fromServer(QStringLiteral("*!*@y")));
    copy.key.reset();
    QCOMPARE(c.messages.size(), 3);
    QCOMPARE(c.users, QStringList{QStringLiteral("ana")});
    QCOMPARE(c.userHosts.size(), 1);
    QCOMPARE(c.userPrefixes.size(), 1);
    QCOMPARE(c.extraNames.size(), 1);
    QCOMPARE(c.modes.size(), 2);
    QCOMPARE(c.bans.size(), 1);
    QCOMPARE(c.key, std::optional<QString>(QStringLiteral("clave")));
}

void TestChatChannel::banTimeFromServer_data()
{
    QTest::addColumn<QString>("seconds");
    QTest::addColumn<qint64>("expectedMillis"); // -1: none
    QTest::newRow("seconds") << QStringLiteral("1700000000") << qint64(1'700'000'000'000);
    QTest::newRow("one") << QStringLiteral("1") << qint64(1000);
    QTest::newRow("absent") << QString() << qint64(-1);
    // Zero and negative numbers count as no time and do not become a date at or before 1970.
    QTest::newRow("zero") << QStringLiteral("0") << qint64(-1);
    QTest::newRow("negative") << QStringLiteral("-5") << qint64(-1);
    QTest::newRow("not a number") << QStringLiteral("ayer") << qint64(-1);
    QTest::newRow("fraction") << QStringLiteral("1.5") << qint64(-1);
    // As milliseconds this is 9 × 10^15, which still fits a qint64, so the refusal comes from a
    // range check and not from overflow.
    QTest::newRow("beyond the date range") << QStringLiteral("9000000000000") << qint64(-1);
}

void TestChatChannel::banTimeFromServer()
{
    QFETCH(QString, seconds);
    QFETCH(qint64, expectedMillis);
    const BanEntry ban =
        BanEntry::fromServer(QStringLiteral("*!*@h"), QStringLiteral("op"), seconds);
    QCOMPARE(ban.mask, QStringLiteral("*!*@h"));
    QCOMPARE(ban.setBy, QStringLiteral("op"));
    if (expectedMillis < 0) {
        QVERIFY(!ban.setAt);
    } else {
        QVERIFY(ban.setAt);
        QCOMPARE(ban.setAt->millis(), expectedMillis);
    }
}

void TestChatChannel::addOrUpdateUser()
{
    ChatChannel c(QStringLiteral("#c"));
    // Returns true when the nick was added to the list and false when it was already there,
    // whether or not a value changed.
    QVERIFY(c.addOrUpdateUser(QStringLiteral("Ana"), QStringLiteral("h1"), QStringLiteral("@")));
    // Known in another case: not added again; the given values replace the held ones.
    QVERIFY(!c.addOrUpdateUser(QStringLiteral("ana"), std::nullopt, QStringLiteral("~@")));
    QCOMPARE(c.users, QStringList{QStringLiteral("Ana")});
    QCOMPARE(c.userPrefixes.value(QStringLiteral("Ana")), QStringLiteral("~@"));
    QCOMPARE(c.userHosts.value(QStringLiteral("Ana")), QStringLiteral("h1"));
    // The held prefix is "~@" and the role is just its first sign.
    QCOMPARE(c.userRole(QStringLiteral("ANA")), QStringLiteral("~"));
    // Nothing given keeps the prefix; an empty one removes it.
    QVERIFY(!c.addOrUpdateUser(QStringLiteral("Ana")));
    QCOMPARE(c.userPrefix(QStringLiteral("Ana")), std::optional<QString>(QStringLiteral("~@")));
    // nullopt for the host means leave it as it is, while the empty string for the prefix is a
    // value that removes the entry from the map.
    QVERIFY(!c.addOrUpdateUser(QStringLiteral("Ana"), std::nullopt, QString()));
    QVERIFY(!c.userPrefixes.contains(QStringLiteral("Ana")));
    QCOMPARE(c.userRole(QStringLiteral("Ana")), QString());
    QCOMPARE(c.userHosts.value(QStringLiteral("Ana")), QStringLiteral("h1"));
}

void TestChatChannel::removeAndRenameUser()
{
    ChatChannel c(QStringLiteral("#c"));
    c.addUser(QStringLiteral("Ana"), QStringLiteral("ha"), QStringLiteral("@"));
    c.addUser(QStringLiteral("bob"), QStringLiteral("hb"), QStringLiteral("+"));
    c.addUser(QStringLiteral("eva"), QStringLiteral("he"));

    // The old nick is matched without regard to case, and host and prefix move from "Ana" to the
    // new key.
    QVERIFY(c.renameUser(QStringLiteral("ANA"), QStringLiteral("Anita")));
    QCOMPARE(c.users, (QStringList{"Anita", "bob", "eva"}));
    QCOMPARE(c.userHosts.value(QStringLiteral("Anita")), QStringLiteral("ha"));
    QCOMPARE(c.userPrefixes.value(QStringLiteral("Anita")), QStringLiteral("@"));
    QVERIFY(!c.userHosts.contains(QStringLiteral("Ana")));
    QVERIFY(!c.userPrefixes.contains(QStringLiteral("Ana")));
    QVERIFY(!c.renameUser(QStringLiteral("zoe"), QStringLiteral("zoa")));

    // A stale entry under the new name gives way; the renamed one keeps its place and values.
    QVERIFY(c.renameUser(QStringLiteral("eva"), QStringLiteral("BOB")));
    // "bob" is dropped in favour of the renamed "eva", which brings her host along. The "+" of the
    // old "bob" must not pass to her, so neither spelling has a prefix.
    QCOMPARE(c.users, (QStringList{"Anita", "BOB"}));
    QCOMPARE(c.userHosts.value(QStringLiteral("BOB")), QStringLiteral("he"));
    QVERIFY(!c.userPrefixes.contains(QStringLiteral("BOB")));
    QVERIFY(!c.userPrefixes.contains(QStringLiteral("bob")));

    QVERIFY(c.removeUser(QStringLiteral("anita")));
    QCOMPARE(c.users, QStringList{QStringLiteral("BOB")});
    QVERIFY(!c.userHosts.contains(QStringLiteral("Anita")));
    QVERIFY(!c.userPrefixes.contains(QStringLiteral("Anita")));
    QVERIFY(!c.removeUser(QStringLiteral("anita")));

    // A list holding a nick twice in different cases keeps it once, at its first place; a
    // nick removed and joined again goes to the end.
    ChatChannel twice(QStringLiteral("#c"));
    twice.users = QStringList{QStringLiteral("ana"), QStringLiteral("bob"), QStringLiteral("ANA")};
    // Assigning the list already drops the later spelling; no call to addUser() is needed.
    QCOMPARE(twice.users, (QStringList{"ana", "bob"}));
    QCOMPARE(twice.listedNick(QStringLiteral("aNa")), QStringLiteral("ana"));
    // contains() compares exactly, while listedNick() ignores case and returns the form in the
    // list.
    QVERIFY(twice.users.contains(QStringLiteral("ana")));
    QVERIFY(!twice.users.contains(QStringLiteral("ANA")));
    QVERIFY(twice.removeUser(QStringLiteral("Ana")));
    QVERIFY(!twice.listedNick(QStringLiteral("ana")));
    twice.addUser(QStringLiteral("Ana"));
    QCOMPARE(twice.users, (QStringList{"bob", "Ana"}));
    // A rename that only changes case keeps the place and the index.
    QVERIFY(twice.renameUser(QStringLiteral("bob"), QStringLiteral("Bob")));
    QCOMPARE(twice.users, (QStringList{"Bob", "Ana"}));
    // The nick still has to be found without regard to case after the rename, now under its new
    // form.
    QCOMPARE(twice.listedNick(QStringLiteral("BOB")), QStringLiteral("Bob"));
    QCOMPARE(twice.users.size(), 2);
}

void TestChatChannel::modeTableFromISupport_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("signs"); // in rank order
    QTest::addColumn<QString>("letters");
    QTest::addColumn<QString>("orderedMix"); // of "+x@@~": known signs once, highest first
    // Letters and signs pair up by position, q with ~ and a with &. From "+x@@~" the unknown x and
    // the second @ fall away and the rest is put in rank order, which gives "~@+".
    QTest::newRow("InspIRCd") << "(qaohv)~&@%+" << true << "~&@%+"
                              << "qaohv"
                              << "~@+";
    // This table has no "~", so the sign drops out of the mix just as x does.
    QTest::newRow("common") << "(ov)@+" << true << "@+"
                            << "ov"
                            << "@+";
    // An empty prefix list is valid and leaves a table without signs, unlike the malformed texts
    // below, which are refused.
    QTest::newRow("none") << "" << true << ""
                          << ""
                          << "";
    // Five letters against four signs: no pairing is possible, so the whole text is refused.
    QTest::newRow("lengths differ") << "(qaohv)~&@%" << false << ""
                                    << ""
                                    << "";
    QTest::newRow("no parenthesis") << "qaohv~&@%+" << false << ""
                                    << ""
                                    << "";
    QTest::newRow("unclosed") << "(ov@+" << false << ""
                              << ""
                              << "";
}

void TestChatChannel::modeTableFromISupport()
{
    QFETCH(QString, prefix);
    QFETCH(bool, accepted);
    QFETCH(QString, signs);
    QFETCH(QString, letters);
    ChannelModeTable t = ChannelModeTable::defaults();
    QCOMPARE(t.setPrefixes(prefix), accepted);
    if (!accepted) {
        // A refused text must leave the table as it was, with no half-read pairs.
        QCOMPARE(t, ChannelModeTable::defaults());
        return;
    }
    QString gotSigns;
    QString gotLetters;
    for (const auto &[letter, sign] : t.prefixes) {
        gotLetters.append(letter);
        gotSigns.append(sign);
    }
    QCOMPARE(gotSigns, signs);
    QCOMPARE(gotLetters, letters);
    for (qsizetype i = 0; i < signs.size(); ++i) {
        // Rank 0 is the highest sign and the numbers grow downwards; a sign that is not in the
        // table has rank -1.
        QCOMPARE(t.rank(signs[i]), int(i));
        QCOMPARE(t.signFor(letters[i]), std::optional<QChar>(signs[i]));
    }
    QCOMPARE(t.rank(u'!'), -1);
    QFETCH(QString, orderedMix);
    QCOMPARE(t.ordered(u"+x@@~"), orderedMix);

    // Three groups are refused, as four are needed: list modes, modes with a parameter both ways,
    // modes with one only when set, and modes without any.
    QVERIFY(!t.setChanModes(u"Ibe,k,l"));
    QVERIFY(t.setChanModes(u"Ibe,k,l,MRimnprst"));
    QCOMPARE(t.listModes, QStringLiteral("Ibe"));
    // k is in the second group and takes a parameter even when removed; l is in the third and
    // takes one just when set; m is in the fourth and takes none.
    QVERIFY(t.takesParameter(u'k', false));
    QVERIFY(t.takesParameter(u'l', true));
    QVERIFY(!t.takesParameter(u'l', false));
    QVERIFY(!t.takesParameter(u'm', true));
}

void TestChatChannel::applyModes_data()
{
    QTest::addColumn<bool>("inspircd"); // the server's PREFIX and CHANMODES, or the defaults
    QTest::addColumn<QString>("modeText");
    QTest::addColumn<QStringList>("parameters");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QString>("anaPrefix"); // after; "-" for none
    QTest::addColumn<QString>("bobPrefix");
    QTest::addColumn<QStringList>("modes");
    QTest::addColumn<QString>("key"); // "-" for none
    QTest::addColumn<int>("limit");   // 0 for none

    // Before: ana "@", bob none, modes n t, no key, no limit.
    const QStringList nt{"n", "t"};
    // Both letters name bob, so his signs build up to "@+", the higher one first.
    QTest::newRow("default table: +o +v")
        << false << "+ov" << QStringList{"bob", "bob"} << true << "@"
        << "@+" << nt << "-" << 0;
    QTest::newRow("default table: q is & and a is !")
        << false << "+qa" << QStringList{"ana", "bob"} << true << "&@"
        << "!" << nt << "-" << 0;
    QTest::newRow("server table: q is ~ and a is &")
        << true << "+qa" << QStringList{"ana", "bob"} << true << "~@"
        << "&" << nt << "-" << 0;
    // Ana starts with "@"; +q makes it "~@" and -o then takes the "@" out, so "~" is left.
    QTest::newRow("-o keeps the higher sign")
        << true << "+q-o" << QStringList{"ana", "ana"} << true << "~"
        << "-" << nt << "-" << 0;
    QTest::newRow("removing a sign not held") << true << "-v" << QStringList{"ana"} << false << "@"
                                              << "-" << nt << "-" << 0;
    // The nick is matched in another case, and with her last sign gone the entry itself leaves the
    // map instead of staying as an empty text.
    QTest::newRow("last sign removed") << true << "-o" << QStringList{"ANA"} << true << "-"
                                       << "-" << nt << "-" << 0;
    QTest::newRow("unknown member") << true << "+o" << QStringList{"zoe"} << false << "@"
                                    << "-" << nt << "-" << 0;
    // With no parameter left the letter is skipped, and nothing is read past the end of the list.
    QTest::newRow("prefix without parameter") << true << "+o" << QStringList{} << false << "@"
                                              << "-" << nt << "-" << 0;
    QTest::newRow("key and limit") << true << "+kl" << QStringList{"clave", "25"} << true << "@"
                                   << "-" << QStringList{"k", "l", "n", "t"} << "clave" << 25;
    // Each b uses up one mask, so "bob" is left for +v. A table that did not give b a parameter
    // would hand "*!*@a" to v.
    QTest::newRow("bans change nothing else")
        << true << "+b-b+v" << QStringList{"*!*@a", "*!*@b", "bob"} << true << "@"
        << "+" << nt << "-" << 0;
    QTest::newRow("simple modes") << true << "+im-t" << QStringList{} << true << "@"
                                  << "-" << QStringList{"i", "m", "n"} << "-" << 0;
    QTest::newRow("nothing new") << true << "+n" << QStringList{} << false << "@"
                                 << "-" << nt << "-" << 0;
    // The server's "-l" takes no parameter, so "bob" belongs to "+v"; the default table would
    // take it for "-l" as its list says.
    QTest::newRow("server table: -l has no parameter")
        << true << "-l+v" << QStringList{"bob"} << true << "@"
        << "+" << nt << "-" << 0;
    // The l uses up "bob", leaving +v without a parameter. As no limit was set either, nothing
    // changes and the result is false.
    QTest::newRow("default table: -l takes one")
        << false << "-l+v" << QStringList{"bob"} << false << "@"
        << "-" << nt << "-" << 0;
    // The mode letter is recorded all the same; just the number stays unset.
    QTest::newRow("limit not a number") << true << "+l" << QStringList{"mucho"} << true << "@"
                                        << "-" << QStringList{"l", "n", "t"} << "-" << 0;
}

void TestChatChannel::applyModes()
{
    QFETCH(bool, inspircd);
    QFETCH(QString, modeText);
    QFETCH(QStringList, parameters);
    QFETCH(bool, changed);
    QFETCH(QString, anaPrefix);
    QFETCH(QString, bobPrefix);
    QFETCH(QStringList, modes);
    QFETCH(QString, key);
    QFETCH(int, limit);

    ChannelModeTable table = ChannelModeTable::defaults();
    // Both texts are needed: the first decides signs such as ~ for q, the second whether -l takes
    // a parameter.
    if (inspircd) {
        QVERIFY(table.setPrefixes(u"(qaohv)~&@%+"));
        QVERIFY(table.setChanModes(u"Ibe,k,l,MRimnprst"));
    }
    ChatChannel c(QStringLiteral("#c"));
    c.addUser(QStringLiteral("Ana"), std::nullopt, QStringLiteral("@"));
    c.addUser(QStringLiteral("bob"));
    c.modes = {QStringLiteral("n"), QStringLiteral("t")};

    QCOMPARE(c.applyModes(modeText, parameters, table), changed);
    auto prefixOf = [&](const QString &nick) {
        // Tells a missing entry, shown as "-", from one that holds an empty text, which value()
        // alone could not do.
        return c.userPrefixes.contains(nick) ? c.userPrefixes.value(nick) : QStringLiteral("-");
    };
    QCOMPARE(prefixOf(QStringLiteral("Ana")), anaPrefix);
    QCOMPARE(prefixOf(QStringLiteral("bob")), bobPrefix);
    QCOMPARE(c.modes, QSet<QString>(modes.begin(), modes.end()));
    QCOMPARE(c.key.value_or(QStringLiteral("-")), key);
    QCOMPARE(c.limit.value_or(0), limit);

    // Taking a key away clears it, whatever parameter comes with it.
    if (key != QLatin1String("-")) {
        QVERIFY(c.applyModes(QStringLiteral("-k"), {QStringLiteral("*")}, table));
        QVERIFY(!c.key);
        QVERIFY(!c.modes.contains(QStringLiteral("k")));
    }
}

// The ban list follows the server's MODE lines: who set a ban and when, its removal in any
// letter case, and no more than the cap.
void TestChatChannel::bansFollowModes()
{
    ChatChannel c(QStringLiteral("#c"));
    const Timestamp at = Timestamp::fromMillis(1'700'000'000'000LL);
    // The last two arguments, the setter and the time, are stored with both bans of the line.
    QVERIFY(c.applyModes(QStringLiteral("+bb"), {QStringLiteral("*!*@a"), QStringLiteral("troll!*@*")},
                         ChannelModeTable::defaults(), QStringLiteral("Lola"), at));
    QCOMPARE(c.bans.size(), 2);
    QCOMPARE(c.bans[0].mask, QStringLiteral("*!*@a"));
    QCOMPARE(c.bans[0].setBy, QStringLiteral("Lola"));
    QCOMPARE(c.bans[0].setAt, std::optional<Timestamp>(at));
    // Removal ignores letter case and reports a change; a mask that is not held reports none.
    QVERIFY(c.applyModes(QStringLiteral("-b"), {QStringLiteral("TROLL!*@*")}));
    QCOMPARE(c.bans.size(), 1);
    QVERIFY(!c.applyModes(QStringLiteral("-b"), {QStringLiteral("nadie!*@*")}));
    // The e takes a mask like b does, but it must not end up among the bans or count as a change.
    QVERIFY(!c.applyModes(QStringLiteral("+e"), {QStringLiteral("*!*@a")}));
    QCOMPARE(c.bans.size(), 1);
    // The masks are all different, so none replaces another. One ban is still held, and without
    // the cap there would be kMaxBans + 6.
    for (qsizetype i = 0; i < ChatChannel::kMaxBans + 5; ++i)
        c.addBan(BanEntry::fromServer(QStringLiteral("n%1!*@*").arg(i)));
    QCOMPARE(c.bans.size(), ChatChannel::kMaxBans);
}

// A reader learns which members changed since the revision it saw; a reader the log no longer
// reaches, or one of another record, reads the whole list.
void TestChatChannel::memberChangesSinceARevision()
{
    ChatChannel c(QStringLiteral("#c"));
    const quint64 fresh = c.memberRevision.value;
    // An empty list means that nothing changed, while nullopt means that the reader has to read
    // everything again; the two must not be confused.
    QCOMPARE(c.membersChangedSince(fresh), std::optional<QStringList>(QStringList{}));
    c.addUser(QStringLiteral("Ana"));
    c.addUser(QStringLiteral("bob"), QStringLiteral("h"));
    const quint64 seen = c.memberRevision.value;
    c.renameUser(QStringLiteral("ANA"), QStringLiteral("Eva"));
    QVERIFY(c.applyModes(QStringLiteral("+o"), {QStringLiteral("BOB")}));
    // A mode that changes no sign is no change of a member.
    QVERIFY(!c.applyModes(QStringLiteral("+o"), {QStringLiteral("bob")}));
    c.removeUser(QStringLiteral("eva"));
    // One name per change in order, repeats kept, in the listed spelling and not the one passed
    // in. A rename logs two names, the old and the new, so that a reader can drop one and add the
    // other.
    QCOMPARE(c.membersChangedSince(fresh),
             std::optional<QStringList>({"Ana", "bob", "Ana", "Eva", "bob", "Eva"}));
    // The same log without its first two names, as the reader already saw Ana and bob being added.
    QCOMPARE(c.membersChangedSince(seen), std::optional<QStringList>({"Ana", "Eva", "bob", "Eva"}));
    QCOMPARE(c.membersChangedSince(c.memberRevision.value), std::optional(QStringList()));

    // Of another record, older than this one, or newer than its latest change.
    const ChatChannel other(QStringLiteral("#otro"));
    // A revision taken from one record must not be answered by another: an empty list here would
    // tell the reader it is up to date with a channel it never read.
    QCOMPARE(c.membersChangedSince(other.memberRevision.value), std::nullopt);
    QCOMPARE(ChatChannel(QStringLiteral("#nuevo")).membersChangedSince(seen), std::nullopt);

    // The whole list changed.
    c.markMembersChanged();
    QCOMPARE(c.membersChangedSince(seen), std::nullopt);

    // A log longer than twice the members drops its older half.
    const quint64 before = c.memberRevision.value;
    for (int i = 0; i < 300; ++i) {
        // i / 2 % 3 gives the same nick to an even i, which adds it, and to the odd one after it,
        // which removes it. Every call is thus a real change and logs a name, 300 in all. The last
        // pair, 298 and 299, has 149 % 3 = 2, so the log ends with "n2".
        const QString n = QStringLiteral("n%1").arg(i / 2 % 3);
        if (i % 2)
            c.removeUser(n);
        else
            c.addUser(n);
    }
    QCOMPARE(c.membersChangedSince(before), std::nullopt);
    // The earlier revision is out of reach, but asking from memberChanges.complete still gets an
    // answer, with what the trimming left in the log.
    const std::optional<QStringList> recent = c.membersChangedSince(c.memberChanges.complete);
    QVERIFY(recent && recent->size() <= 256 && recent->size() >= 128);
    QCOMPARE(recent->last(), QStringLiteral("n2"));

    // A member named again as listed (every chat line names its sender) is no change; a new
    // host, a new sign or a sign taken away is.
    c.addUser(QStringLiteral("Luz"), QStringLiteral("h"), QStringLiteral("+"));
    const quint64 known = c.memberRevision.value;
    // Another spelling with the same host, or with no host at all, leaves the revision where it
    // was; otherwise every chat line would look like a change of its sender.
    c.addUser(QStringLiteral("LUZ"), QStringLiteral("h"));
    c.addUser(QStringLiteral("luz"));
    QVERIFY(!c.addOrUpdateUser(QStringLiteral("Luz"), QStringLiteral("h"), QStringLiteral("+")));
    QCOMPARE(c.memberRevision.value, known);
    c.addUser(QStringLiteral("luz"), QStringLiteral("otro"));
    c.addOrUpdateUser(QStringLiteral("Luz"), std::nullopt, QStringLiteral("@"));
    c.addOrUpdateUser(QStringLiteral("luz"), std::nullopt, QString());
    // The sign is already gone, so this repeat logs nothing: four calls, but three names, for the
    // new host, the new sign and its removal.
    c.addOrUpdateUser(QStringLiteral("luz"), std::nullopt, QString());
    QCOMPARE(c.membersChangedSince(known), std::optional<QStringList>({"Luz", "Luz", "Luz"}));
}

QTEST_GUILESS_MAIN(TestChatChannel)
#include "tst_chat_channel.moc"
