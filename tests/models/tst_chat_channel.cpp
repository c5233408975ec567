#include "models/chat_channel.h"

#include <QTest>

namespace {

ChatMessage message(int n, std::optional<QString> id = std::nullopt)
{
    ChatMessage m(QStringLiteral("ana"), QStringLiteral("#tertulia"), QString::number(n),
                  Timestamp::fromMillis(1'700'000'000'000 + n));
    m.messageId = std::move(id);
    return m;
}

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
    void addUser_data();
    void addUser();
    void userPrefix_data();
    void userPrefix();
    void addBan();
    void copyIsIndependent();
    void banTimeFromServer_data();
    void banTimeFromServer();
};

void TestChatChannel::addMessageCap_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::addColumn<QString>("oldestKept");
    QTest::newRow("empty") << 0 << 1 << QStringLiteral("new");
    QTest::newRow("one below the cap") << 999 << 1000 << QStringLiteral("0");
    QTest::newRow("at the cap") << 1000 << 1000 << QStringLiteral("1");
    QTest::newRow("over the cap") << 1500 << 1000 << QStringLiteral("501");
}

void TestChatChannel::addMessageCap()
{
    QFETCH(int, before);
    QFETCH(int, after);
    QFETCH(QString, oldestKept);
    ChatChannel c = channelWith(before);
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
    QCOMPARE(c.messages.size(), 2);
    QCOMPARE(c.messages.first().message, QStringLiteral("1"));

    // Without id: always appended, also an exact repeat.
    c.addMessage(message(2));
    QCOMPARE(c.messages.size(), 3);

    // A new id, and an id that only differs in case, are appended.
    c.addMessage(message(4, QStringLiteral("b")));
    c.addMessage(message(5, QStringLiteral("A")));
    QCOMPARE(c.messages.size(), 5);

    // A full channel holding the id does not drop anything either.
    ChatChannel full = channelWith(ChatChannel::kMaxMessages);
    full.messages[10].messageId = QStringLiteral("x");
    const QList<ChatMessage> held = full.messages;
    full.addMessage(message(9999, QStringLiteral("x")));
    QCOMPARE(full.messages, held);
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
    QTest::newRow("exact beats a case variant")
        << QStringLiteral("ANA") << QStringLiteral("+") << true;
    QTest::newRow("case-insensitive") << QStringLiteral("bOB") << QStringLiteral("%") << true;
    QTest::newRow("empty prefix") << QStringLiteral("eva") << QString() << true;
    QTest::newRow("unknown") << QStringLiteral("zoe") << QString() << false;
}

void TestChatChannel::userPrefix()
{
    QFETCH(QString, nick);
    QFETCH(QString, prefix);
    QFETCH(bool, found);
    ChatChannel c(QStringLiteral("#c"));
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
    const BanEntry replacement =
        BanEntry::fromServer(QStringLiteral("*!*@spam.EXAMPLE"), QStringLiteral("op2"));
    c.addBan(replacement);

    QCOMPARE(c.bans.size(), 2);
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
    c.topic = QString();
    c.extraNames = {QStringLiteral("x")};
    c.modes = {QStringLiteral("n"), QStringLiteral("t")};
    c.key = QStringLiteral("clave");
    c.limit = 10;
    c.addBan(BanEntry::fromServer(QStringLiteral("*!*@x")));

    ChatChannel copy = c.copy();
    QCOMPARE(copy, c);
    QVERIFY(copy.topic && copy.topic->isEmpty());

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
    QTest::newRow("zero") << QStringLiteral("0") << qint64(-1);
    QTest::newRow("negative") << QStringLiteral("-5") << qint64(-1);
    QTest::newRow("not a number") << QStringLiteral("ayer") << qint64(-1);
    QTest::newRow("fraction") << QStringLiteral("1.5") << qint64(-1);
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

QTEST_GUILESS_MAIN(TestChatChannel)
#include "tst_chat_channel.moc"
