/*
 * Checks that a user record starts empty apart from its nick and that copyWith changes just the
 * fields it is handed. Both copy tests start from the same filled record, so a field lost on the
 * way shows up as a difference. Whole records are compared with ==, which also covers fields not
 * named in a test.
 */
#include "models/irc_user.h"

#include <QTest>

namespace {

// Sets each field that defaults() finds empty or false, so a copy that drops one cannot compare
// equal by accident.
IRCUser whoisRecord()
{
    IRCUser u(QStringLiteral("Ana"));
    u.username = QStringLiteral("ana");
    u.host = QStringLiteral("ana.example");
    u.realname = QStringLiteral("Ana García");
    u.server = QStringLiteral("irc.example");
    u.serverInfo = QStringLiteral("Servidor");
    u.idleSeconds = 12;
    u.signonTime = Timestamp::fromMillis(1'700'000'000'000);
    u.channels = {QStringLiteral("#a"), QStringLiteral("@#b")};
    u.isAway = true;
    u.awayMessage = QStringLiteral("comiendo");
    u.isOperator = true;
    u.operatorInfo = QStringLiteral("Operador IRC");
    u.isSecure = true;
    return u;
}

} // namespace

class TestIRCUser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaults();
    void copyWithKeepsUnsetFields();
    void copyWithReplacesGivenFields();
};

void TestIRCUser::defaults()
{
    const IRCUser u(QStringLiteral("ana"));
    QCOMPARE(u.nick, QStringLiteral("ana"));
    QVERIFY(!u.username && !u.host && !u.realname && !u.server && !u.serverInfo);
    QVERIFY(!u.idleSeconds && !u.signonTime && !u.awayMessage && !u.operatorInfo);
    QVERIFY(u.channels.isEmpty());
    QVERIFY(!u.isAway && !u.isOperator && !u.isSecure);
}

void TestIRCUser::copyWithKeepsUnsetFields()
{
    const IRCUser original = whoisRecord();
    QCOMPARE(original.copyWith({}), original);
    // An explicit nullopt means "not given", so idleSeconds stays 12, while false is a real value
    // and replaces true. The away message stays although the user is no longer away: copyWith does
    // not tie the two.
    const IRCUser copy = original.copyWith({.idleSeconds = std::nullopt, .isAway = false});
    QCOMPARE(copy.idleSeconds, original.idleSeconds);
    QCOMPARE(copy.awayMessage, original.awayMessage);
    QVERIFY(!copy.isAway);
}

void TestIRCUser::copyWithReplacesGivenFields()
{
    const IRCUser original = whoisRecord();
    const Timestamp signon = Timestamp::fromMillis(1'600'000'000'000);
    // Zero, false, an empty list and an empty string all count as given. A copyWith that tested
    // for "non-empty" would keep 12 and the two channels here.
    const IRCUser copy = original.copyWith({
        .server = QStringLiteral("otro.example"),
        .serverInfo = QStringLiteral("Otro"),
        .idleSeconds = 0,
        .signonTime = signon,
        .channels = QStringList{},
        .isAway = false,
        .awayMessage = QString(),
        .isOperator = false,
        .operatorInfo = QString(),
        .isSecure = false,
    });
    IRCUser expected = original;
    expected.server = QStringLiteral("otro.example");
    expected.serverInfo = QStringLiteral("Otro");
    expected.idleSeconds = 0;
    expected.signonTime = signon;
    expected.channels.clear();
    expected.isAway = false;
    expected.awayMessage = QString();
    expected.isOperator = false;
    expected.operatorInfo = QString();
    expected.isSecure = false;
    QCOMPARE(copy, expected);
    // Identity from the first WHOIS line always carries over.
    QCOMPARE(copy.nick, original.nick);
    QCOMPARE(copy.username, original.username);
    QCOMPARE(copy.host, original.host);
    QCOMPARE(copy.realname, original.realname);
}

QTEST_GUILESS_MAIN(TestIRCUser)
#include "tst_irc_user.moc"
