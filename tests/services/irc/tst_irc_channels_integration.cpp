// Channel membership on the local network of tests/network: two clients on InspIRCd (with
// multi-prefix and userhost-in-names), one of them an IRC operator for SAMODE.
#include "base/app_error.h"
#include "base/log.h"
#include "services/irc/irc_service.h"
#include "support/irc_test_kit.h"

#include <QRandomGenerator>
#include <QTest>
#include <memory>
#include <qcoro/qcorotask.h>

namespace {

// Builds a service that is not connected yet; connected() does the connecting. The timings travel
// in the options, so they are set before the service is constructed.
std::unique_ptr<IRCService> makeService(const NetworkConfig &network)
{
    IRCService::Options o;
    o.network = network;
    o.timings.throttleIntervalMs = 100;
    o.timings.joinerWhoisDelayMs = 300;
    // In milliseconds. refusedWith() waits this long plus 500, so 1000 means a pause of 1500 ms at
    // each of its five calls in refusalsAndKeys().
    o.timings.joinAutoConfirmMs = 1000;
    auto s = std::make_unique<IRCService>(o);
    // With this on, the service joins the default channel by itself after registering, which would
    // mix a channel of its own into what the tests observe.
    s->autoJoinDefaultChannel = false;
    return s;
}

// One call of a join-refused listener. The listener fills it by position with channel, reason and
// numeric, so reordering the fields would swap them silently: all three are strings.
struct Refusal
{
    QString channel;
    QString reason;
    QString numeric;
};

// Upper limit in milliseconds for one polled check. The QTRY macros go on as soon as the condition
// holds, so a large value costs time only when a check fails.
constexpr int kWait = 10000;

} // namespace

// Qt Test runs initTestCase() once, then the test slots in the order of their declaration, then
// cleanupTestCase(). The two clients stay connected throughout, so the tests share them and the
// collected lists. They keep apart by working in a freshly named channel each, which they leave
// again at the end.
class TestIRCChannelsIntegration : public QObject
{
    Q_OBJECT

    QString host;
    // Zero doubles as "not configured": toInt() gives 0 for empty or non-numeric text, and
    // initTestCase() fails on it.
    int plainPort = 0;
    NetworkConfig network;
    // a is the channel operator (and an IRC operator), b the other member.
    std::unique_ptr<IRCService> a;
    std::unique_ptr<IRCService> b;
    QString nickA;
    QString nickB;
    // Both line lists grow during the whole run and are not cleared between tests. That is why
    // hasLine() matches on the channel too.
    QList<ChatMessage> linesA;
    QList<ChatMessage> linesB;
    // Emptied at the start of refusedWith(), so its size counts the refusals of one join attempt.
    QList<Refusal> refusalsB;

    // Returns the service even when connecting or registering failed, with the reason logged as a
    // warning. Callers must check isRegistered() themselves, because QVERIFY leaves a function
    // with a plain return and cannot be used in one that returns a value.
    std::unique_ptr<IRCService> connected(const QString &nick)
    {
        auto s = makeService(network);
        const QString error = run(s->connect(host, nick, plainPort, false));
        if (!error.isEmpty())
            qWarning() << "connect:" << error;
        const QString reg = run(s->waitForRegistration());
        if (!reg.isEmpty())
            qWarning() << "registration:" << reg;
        return s;
    }

    // Looks once and does not wait, so a line still on its way needs a QTRY macro around the call.
    // Only system lines count, and all three texts must match exactly, including case.
    static bool hasLine(const QList<ChatMessage> &lines, const QString &chat, const QString &nick,
                        const QString &text)
    {
        for (const ChatMessage &m : lines) {
            if (m.isSystem && m.channel == chat && m.nick == nick && m.message == text)
                return true;
        }
        return false;
    }

    // Gives the member's signs, or an empty string where userPrefix() has none. A missing chat
    // gives "<sin chat>" instead, so a comparison fails with a telling text and is not mistaken
    // for a member without signs.
    static QString prefixOf(IRCService &s, const QString &chat, const QString &nick)
    {
        // Looked up anew on each call, since polling lets events run in between and the chat may
        // be removed meanwhile.
        const ChatChannel *c = s.chat(chat);
        return c ? c->userPrefix(nick).value_or(QString()) : QStringLiteral("<sin chat>");
    }

    static bool lists(IRCService &s, const QString &chat, const QString &nick)
    {
        const ChatChannel *c = s.chat(chat);
        return c && c->listedNick(nick).has_value();
    }

    // a creates the channel (and so holds "@"); b joins it.
    void bothIn(const QString &chat)
    {
        // The order matters: the server gives "@" to whoever creates the channel, so b may join
        // only after a is in.
        a->joinChannel(chat);
        QTRY_VERIFY_WITH_TIMEOUT(a->joinedChannels().contains(chat), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(prefixOf(*a, chat, nickA), QStringLiteral("@"), kWait);
        b->joinChannel(chat);
        QTRY_VERIFY_WITH_TIMEOUT(b->joinedChannels().contains(chat), kWait);
        // The two clients read separate connections, so b knowing that it has joined does not mean
        // a has seen it arrive.
        QTRY_VERIFY_WITH_TIMEOUT(lists(*a, chat, nickB), kWait);
    }

    // Tries a join from b that the server must turn down, then checks that the provisional chat
    // and its traces disappear and stay away. The caller sets the channel mode that causes the
    // numeric first.
    void refusedWith(const QString &chat, const std::optional<QString> &key, const QString &numeric)
    {
        refusalsB.clear();
        b->joinChannel(chat, key);
        // The chat exists as soon as joinChannel() returns, before the server has answered.
        // Without this check, its absence further down would prove nothing.
        QVERIFY(b->chat(chat));
        QTRY_COMPARE_WITH_TIMEOUT(refusalsB.size(), 1, kWait);
        QCOMPARE(refusalsB[0].channel, chat);
        QCOMPARE(refusalsB[0].numeric, numeric);
        QVERIFY2(!refusalsB[0].reason.isEmpty(), qPrintable(numeric));
        QVERIFY(!b->chat(chat));
        QVERIFY(!b->pendingJoins().contains(chat));
        // A channel left in this list would be joined again after a reconnect.
        QVERIFY(!b->restoreChannels().contains(chat));
        // The automatic confirmation does not bring it back.
        QTest::qWait(b->timings().joinAutoConfirmMs + 500);
        QVERIFY(!b->chat(chat));
        QVERIFY(!b->joinedChannels().contains(chat));
        // Still the same single refusal: the wait produced no second attempt that was turned down.
        QCOMPARE(refusalsB.size(), 1);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The tests read their server from the environment. A failure in initTestCase() makes Qt
        // Test skip the test slots, while cleanupTestCase() still runs.
        host = env("TERTULIX_IRC_HOST");
        plainPort = env("TERTULIX_IRC_PLAIN_PORT").toInt();
        if (host.isEmpty() || plainPort == 0 || env("TERTULIX_OPER_NAME").isEmpty())
            QFAIL("The local network is not running: start tests/network/start.sh and source its "
                  "env file (scripts/test does both).");
        // Must come before connected(), which hands this configuration to makeService().
        network = NetworkConfig::load();
        nickA = uniqueNick("ca");
        nickB = uniqueNick("cb");
        a = connected(nickA);
        b = connected(nickB);
        // connected() only logs its errors, so this is where a failed connection stops the run.
        QVERIFY(a->isRegistered());
        QVERIFY(b->isRegistered());
        // Without multi-prefix, NAMES shows just a member's highest sign; without
        // userhost-in-names it carries no hosts. joinsPartsAndNames() depends on both.
        QVERIFY(b->enabledCaps().contains(QStringLiteral("multi-prefix")));
        QVERIFY(b->enabledCaps().contains(QStringLiteral("userhost-in-names")));
        // The server's prefixes are read from its ISUPPORT.
        QCOMPARE(b->memberPrefixes().size(), 5);
        QCOMPARE(b->channelModeTable().signFor(u'q'), std::optional<QChar>(u'~'));
        QCOMPARE(b->channelModeTable().signFor(u'a'), std::optional<QChar>(u'&'));
        a->messageListeners.add([this](const ChatMessage &m) { linesA.append(m); });
        b->messageListeners.add([this](const ChatMessage &m) { linesB.append(m); });
        b->joinRefusedListeners.add([this](const QString &c, const QString &r, const QString &n) {
            refusalsB.append({c, r, n});
        });
        // SAMODE needs operator rights, which joinsPartsAndNames() uses to set several statuses on
        // b.
        QVERIFY(operUp(*a));
    }

    void cleanupTestCase()
    {
        // Either pointer is still null when initTestCase() failed before connecting.
        if (b)
            run(b->disconnect());
        if (a)
            run(a->disconnect());
    }

    void joinsPartsAndNames()
    {
        const QString chat = QStringLiteral("#") + uniqueNick("union");
        bothIn(chat);
        // a saw b arrive, with the host; b's list came from NAMES with hosts and signs.
        QTRY_VERIFY_WITH_TIMEOUT(hasLine(linesA, chat, nickB, QStringLiteral("→ se unió al canal")),
                                 kWait);
        QVERIFY(hasLine(linesB, chat, nickB, QStringLiteral("→ se unió al canal")));
        // Both clients connect from the same machine, and the server shows their address
        // unchanged. Here it comes from b's JOIN; the check on b's side reads the one that came
        // with NAMES.
        QCOMPARE(a->chat(chat)->userHosts.value(nickB), QStringLiteral("127.0.0.1"));
        QTRY_VERIFY_WITH_TIMEOUT(lists(*b, chat, nickA), kWait);
        QCOMPARE(prefixOf(*b, chat, nickA), QStringLiteral("@"));
        QCOMPARE(b->chat(chat)->userHosts.value(nickA), QStringLiteral("127.0.0.1"));
        QCOMPARE(b->chat(chat)->users.size(), 2);

        // Several statuses at once: both clients hold all signs, highest first.
        QVERIFY(a->sendRaw(QStringLiteral("SAMODE %1 +qov %2 %2 %2").arg(chat, nickB)));
        // Each of the three modes takes one parameter, hence the nick three times: q gives "~", o
        // gives "@" and v gives "+".
        QTRY_COMPARE_WITH_TIMEOUT(prefixOf(*a, chat, nickB), QStringLiteral("~@+"), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(prefixOf(*b, chat, nickB), QStringLiteral("~@+"), kWait);
        // A fresh NAMES, as a client that joined now would read it, gives the same.
        b->chat(chat)->userPrefixes.clear();
        // Ends an earlier automatic request under this key, so that it cannot stand in the way of
        // the one made next.
        b->finishAutomatic(QStringLiteral("names:") + chat);
        b->requestNamesAndTopic(chat);
        QTRY_COMPARE_WITH_TIMEOUT(prefixOf(*b, chat, nickB), QStringLiteral("~@+"), kWait);
        QCOMPARE(prefixOf(*b, chat, nickA), QStringLiteral("@"));
        // Of "~@+" the role is the first sign, the highest.
        QCOMPARE(b->chat(chat)->userRole(nickB), QStringLiteral("~"));
        // Taking "@" away leaves the owner sign.
        QVERIFY(a->sendRaw(QStringLiteral("SAMODE %1 -ov %2 %2").arg(chat, nickB)));
        QTRY_COMPARE_WITH_TIMEOUT(prefixOf(*b, chat, nickB), QStringLiteral("~"), kWait);
        QTRY_COMPARE_WITH_TIMEOUT(prefixOf(*a, chat, nickB), QStringLiteral("~"), kWait);

        // b leaves.
        QVERIFY(b->sendRaw(QStringLiteral("PART %1 :hasta luego").arg(chat)));
        QTRY_VERIFY_WITH_TIMEOUT(!b->chat(chat), kWait);
        QVERIFY(!b->joinedChannels().contains(chat));
        QTRY_VERIFY_WITH_TIMEOUT(hasLine(linesA, chat, nickB, QStringLiteral("← dejó el canal")),
                                 kWait);
        QVERIFY(!lists(*a, chat, nickB));
        QVERIFY(a->sendRaw(QStringLiteral("PART ") + chat));
        QTRY_VERIFY_WITH_TIMEOUT(!a->chat(chat), kWait);
    }

    void topicsAndModes()
    {
        const QString chat = QStringLiteral("#") + uniqueNick("temas");
        bothIn(chat);
        QStringList topicsB;
        // The listener refers to a local list, so it has to be removed before this function
        // returns.
        const ListenerHandle h =
            b->topicListeners.add([&](const QString &c) { topicsB.append(c); });
        // \x02 switches bold on and off and must be gone from the stored topic. A hex escape
        // swallows every hex digit after it, so a word starting with a to f could not follow it
        // directly.
        QVERIFY(
            a->sendRaw(QStringLiteral("TOPIC %1 :Bienvenidos a \x02la tertulia\x02").arg(chat)));
        QTRY_COMPARE_WITH_TIMEOUT(
            b->chat(chat)->topic,
            std::optional<QString>(QStringLiteral("Bienvenidos a la tertulia")), kWait);
        QVERIFY(topicsB.contains(chat));
        QVERIFY(hasLine(linesB, chat, nickA, QStringLiteral("Topic: Bienvenidos a la tertulia")));
        b->topicListeners.remove(h);

        // A topic reply (332) when asked.
        b->chat(chat)->topic.reset();
        // The stored topic was just reset, so the text can only return through the reply to a new
        // request. Ending the old one first lets that request go out.
        b->finishAutomatic(QStringLiteral("topic:") + chat);
        b->requestNamesAndTopic(chat);
        QTRY_COMPARE_WITH_TIMEOUT(
            b->chat(chat)->topic,
            std::optional<QString>(QStringLiteral("Bienvenidos a la tertulia")), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!b->automaticPending(QStringLiteral("topic:") + chat), kWait);

        // Parameters follow the order of the modes: the nick for v, "clave" for k, 7 for l.
        QVERIFY(a->sendRaw(QStringLiteral("MODE %1 +vkl %2 clave 7").arg(chat, nickB)));
        // The limit is the last change of that line, so once it is there the key, the mode and the
        // voice can be checked without waiting.
        QTRY_COMPARE_WITH_TIMEOUT(b->chat(chat)->limit, std::optional<int>(7), kWait);
        QCOMPARE(b->chat(chat)->key, QStringLiteral("clave"));
        QVERIFY(b->chat(chat)->modes.contains(QStringLiteral("k")));
        QCOMPARE(prefixOf(*b, chat, nickB), QStringLiteral("+"));
        QTRY_COMPARE_WITH_TIMEOUT(prefixOf(*a, chat, nickB), QStringLiteral("+"), kWait);
        // The server's "-l" takes no parameter: the nick after it is for "+o".
        QVERIFY(a->sendRaw(QStringLiteral("MODE %1 -lk+o clave %2").arg(chat, nickB)));
        // The "+" given earlier remains, so adding "@" makes "@+".
        QTRY_COMPARE_WITH_TIMEOUT(prefixOf(*b, chat, nickB), QStringLiteral("@+"), kWait);
        QVERIFY(!b->chat(chat)->limit);
        QVERIFY(!b->chat(chat)->key);
        QVERIFY(!b->chat(chat)->modes.contains(QStringLiteral("l")));

        // The ban list.
        QVERIFY(a->sendRaw(QStringLiteral("MODE %1 +b troll*!*@*").arg(chat)));
        // "b" without a mask changes nothing and asks for the list of bans.
        QVERIFY(a->sendRaw(QStringLiteral("MODE %1 b").arg(chat)));
        QTRY_COMPARE_WITH_TIMEOUT(a->chat(chat)->bans.size(), 1, kWait);
        const BanEntry ban = a->chat(chat)->bans.first();
        QCOMPARE(ban.mask, QStringLiteral("troll*!*@*"));
        QVERIFY(ban.setBy.startsWith(nickA));
        QVERIFY(ban.setAt.has_value());

        // The channel modes as the server reports them.
        a->chat(chat)->modes.clear();
        // The stored modes were just emptied, so "n" and "t" must come from this reply.
        QVERIFY(a->sendRaw(QStringLiteral("MODE ") + chat));
        QTRY_VERIFY_WITH_TIMEOUT(a->chat(chat)->modes.contains(QStringLiteral("n")), kWait);
        QVERIFY(a->chat(chat)->modes.contains(QStringLiteral("t")));

        QVERIFY(b->sendRaw(QStringLiteral("PART ") + chat));
        QVERIFY(a->sendRaw(QStringLiteral("PART ") + chat));
        QTRY_VERIFY_WITH_TIMEOUT(!a->chat(chat) && !b->chat(chat), kWait);
    }

    void kicks()
    {
        const QString chat = QStringLiteral("#") + uniqueNick("fuera");
        bothIn(chat);
        QList<std::pair<QString, QString>> kicked;
        const ListenerHandle h = b->kickedListeners.add([&](const QString &c, const QString &r) {
            kicked.append({c, r});
        });
        QVERIFY(a->sendRaw(QStringLiteral("KICK %1 %2 :por pesado").arg(chat, nickB)));
        QTRY_COMPARE_WITH_TIMEOUT(kicked.size(), 1, kWait);
        b->kickedListeners.remove(h);
        // The extra parentheses keep the commas inside the pair from splitting the macro's
        // arguments.
        QCOMPARE(kicked[0], (std::pair<QString, QString>{chat, QStringLiteral("por pesado")}));
        QVERIFY(!b->chat(chat));
        QVERIFY(!b->joinedChannels().contains(chat));
        QVERIFY(!b->restoreChannels().contains(chat));
        QTRY_VERIFY_WITH_TIMEOUT(
            hasLine(linesA, chat, nickA, QStringLiteral("⊘ expulsó a %1 — por pesado").arg(nickB)),
            kWait);
        QVERIFY(!lists(*a, chat, nickB));
        QVERIFY(a->sendRaw(QStringLiteral("PART ") + chat));
    }

    // Walks one channel through four reasons for a refusal. Each MODE line lifts the former
    // obstacle while setting the next, so every numeric has a single possible cause.
    void refusalsAndKeys()
    {
        const QString chat = QStringLiteral("#") + uniqueNick("puerta");
        a->joinChannel(chat);
        QTRY_VERIFY_WITH_TIMEOUT(a->joinedChannels().contains(chat), kWait);

        QVERIFY(a->sendRaw(QStringLiteral("MODE %1 +i").arg(chat)));
        // Seeing the mode come back on a shows that the server has applied it before b tries the
        // door.
        QTRY_VERIFY_WITH_TIMEOUT(a->chat(chat)->modes.contains(QStringLiteral("i")), kWait);
        refusedWith(chat, std::nullopt, QStringLiteral("473"));

        // An invitation reaches b, and then the door opens.
        QList<std::pair<QString, QString>> invites;
        const ListenerHandle h = b->inviteListeners.add([&](const QString &n, const QString &c) {
            invites.append({n, c});
        });
        QVERIFY(a->sendRaw(QStringLiteral("INVITE %1 %2").arg(nickB, chat)));
        QTRY_COMPARE_WITH_TIMEOUT(invites.size(), 1, kWait);
        b->inviteListeners.remove(h);
        QCOMPARE(invites[0], (std::pair<QString, QString>{nickA, chat}));
        // "+i" is still set; it is the invitation that lets b in.
        b->joinChannel(chat);
        QTRY_VERIFY_WITH_TIMEOUT(b->isSelfInChannel(chat), kWait);
        QVERIFY(b->sendRaw(QStringLiteral("PART ") + chat));
        QTRY_VERIFY_WITH_TIMEOUT(!b->chat(chat), kWait);
        QVERIFY(a->sendRaw(QStringLiteral("MODE %1 -i+k llave").arg(chat)));
        QTRY_COMPARE_WITH_TIMEOUT(a->chat(chat)->key, std::optional<QString>("llave"), kWait);

        refusedWith(chat, QStringLiteral("mala"), QStringLiteral("475"));
        refusedWith(chat, std::nullopt, QStringLiteral("475"));
        // The right key, with blanks around it, gets in.
        b->joinChannel(chat, QStringLiteral("  llave "));
        QTRY_VERIFY_WITH_TIMEOUT(b->isSelfInChannel(chat), kWait);
        QCOMPARE(b->chat(chat)->key, QStringLiteral("llave"));
        QVERIFY(b->joinedChannels().contains(chat));
        QVERIFY(b->sendRaw(QStringLiteral("PART ") + chat));
        QTRY_VERIFY_WITH_TIMEOUT(!b->chat(chat), kWait);

        QVERIFY(a->sendRaw(QStringLiteral("MODE %1 -k+l llave 1").arg(chat)));
        // a alone already fills a channel limited to one member, so b is one too many.
        QTRY_COMPARE_WITH_TIMEOUT(a->chat(chat)->limit, std::optional<int>(1), kWait);
        refusedWith(chat, std::nullopt, QStringLiteral("471"));

        QVERIFY(a->sendRaw(QStringLiteral("MODE %1 -l+b %2!*@*").arg(chat, nickB)));
        // The limit goes and the ban comes in the same line, so seeing the first means the server
        // has applied the second.
        QTRY_VERIFY_WITH_TIMEOUT(!a->chat(chat)->limit, kWait);
        refusedWith(chat, std::nullopt, QStringLiteral("474"));
        QVERIFY(a->sendRaw(QStringLiteral("PART ") + chat));
        QTRY_VERIFY_WITH_TIMEOUT(!a->chat(chat), kWait);
    }

    // Uses a third client, because the quit at the end would leave the other tests without a or b.
    void nickChangesAndQuits()
    {
        const QString chat = QStringLiteral("#") + uniqueNick("apodos");
        const QString nickC = uniqueNick("cc");
        auto c = connected(nickC);
        QVERIFY(c->isRegistered());
        a->joinChannel(chat);
        QTRY_VERIFY_WITH_TIMEOUT(a->joinedChannels().contains(chat), kWait);
        c->joinChannel(chat);
        QTRY_VERIFY_WITH_TIMEOUT(lists(*a, chat, nickC), kWait);

        const QString renamed = uniqueNick("cr");
        QStringList ownNicks;
        c->ownNickListeners.add([&](const QString &n) { ownNicks.append(n); });
        QVERIFY(c->sendRaw(QStringLiteral("NICK ") + renamed));
        QTRY_COMPARE_WITH_TIMEOUT(c->nick(), renamed, kWait);
        // One notification for one change, with the new nick.
        QCOMPARE(ownNicks, QStringList{renamed});
        QVERIFY(c->isSelfInChannel(chat));
        QTRY_VERIFY_WITH_TIMEOUT(
            hasLine(linesA, chat, nickC, QStringLiteral("ahora es ") + renamed), kWait);
        QVERIFY(lists(*a, chat, renamed));
        QVERIFY(!lists(*a, chat, nickC));

        QStringList gone;
        const ListenerHandle h =
            a->userGoneListeners.add([&](const QString &n) { gone.append(n); });
        // run() returns once the disconnection is done; an empty string means that it went well.
        QCOMPARE(run(c->disconnect(QStringLiteral("me voy"))), QString());
        // The user is reported once and under the new nick, so the rename has carried over into
        // a's records.
        QTRY_COMPARE_WITH_TIMEOUT(gone, QStringList{renamed}, kWait);
        a->userGoneListeners.remove(h);
        QVERIFY(hasLine(linesA, chat, renamed, QStringLiteral("✕ salió del canal (desconectado)")));
        QVERIFY(!lists(*a, chat, renamed));
        QVERIFY(a->sendRaw(QStringLiteral("PART ") + chat));
    }
};

// Runs the class under a QCoreApplication, with no display needed. The .moc include after it is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestIRCChannelsIntegration)
#include "tst_irc_channels_integration.moc"
