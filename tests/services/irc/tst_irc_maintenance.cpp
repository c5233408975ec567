// The periodic work of a connection (temporary messages, the WHOIS refresh, the avatar check)
// against the scripted peer, and the rules that tell services, bots and servers apart.
#include "base/app_error.h"
#include "base/log.h"
#include "services/irc/irc_service.h"
#include "support/irc_test_kit.h"
#include "support/scripted_irc_peer.h"
#include "support/manual_clock.h"

#include <QCryptographicHash>
#include <QJsonObject>
#include <QTest>
#include <memory>
#include <qcoro/qcorotask.h>

namespace {

// Starts from a default IRCTimings and overrides selected fields. What is left alone keeps its
// default, such as whoisFreshMs, which refreshAsksForStaleUsersInOrder reads back from here. A
// case that needs a periodic job copies the result and lowers that one interval; the 600000 ms
// values are ten minutes, far longer than any wait in this class.
IRCTimings fastTimings()
{
    IRCTimings t;
    t.connectTimeoutMs = 2000;
    t.capLsCheckMs = 300;
    t.registrationTimeoutMs = 3000;
    t.throttleIntervalMs = 20;
    t.defaultJoinDelayMs = 30;
    // Nothing periodic runs unless a test asks for it.
    t.tempSweepMs = 600000;
    t.maintenanceMs = 600000;
    t.avatarFirstCheckMs = 600000;
    t.avatarCheckMs = 600000;
    // Gap between two WHOIS requests of one refresh. It is longer than the 20 ms send throttle
    // above, so the stagger and not the throttle sets the pace of a sweep.
    t.whoisStaggerMs = 30;
    return t;
}

// Hashes the UTF-8 bytes and returns 64 lower-case hex digits. The text is not folded first, so
// "Carla" and "carla" give unrelated digests, and the avatar case depends on that.
QString sha256Hex(const QString &text)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

} // namespace

// Two kinds of time are at work here. ManualClock decides what has expired or gone stale, while
// the timers that start a sweep or a stagger step run in real time on the event loop. A case
// therefore often has to move the clock and then let the loop turn with a QTRY macro; doing just
// one of the two changes nothing. Messages and users are planted straight into the chats, so the
// periodic work can be observed without a full conversation.
class TestIRCMaintenance : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScriptedIrcPeer> peer;
    // Stands still between advanceMs calls. That is why timestamps and expiry times can be
    // compared for equality with clock->now().
    std::unique_ptr<ManualClock> clock;
    // Null until a case builds it. The cases on nick, host and server rules leave it null and use
    // a local service or static functions, since those rules need no connection.
    std::unique_ptr<IRCService> svc;

    // The case must call this before it touches svc. A failed QCOMPARE in here marks the case as
    // failed and returns from this helper, not from the caller.
    void connectWith(const IRCTimings &timings = fastTimings())
    {
        // The peer has to know how to answer a registration before the client connects, or
        // connectRegistered would wait for replies that do not come.
        peer->autoRegister();
        IRCService::Options o;
        o.timings = timings;
        o.network = peerNetwork(peer->port());
        o.clock = clock->clock();
        svc = std::make_unique<IRCService>(o);
        // Set before the connection is made, so that the chats in svc are the ones the case
        // creates itself.
        svc->autoJoinDefaultChannel = false;
        QCOMPARE(connectRegistered(*svc, *peer), QString());
    }

    // Everything the peer sent so far has been handled once the client answers this PING.
    void sync() { QVERIFY(pingThrough(*peer)); }

    // Appends directly to the chat, so no message listener is told of the planted message. The
    // expiry is an offset from the manual clock: -1000 means it ran out a second ago, and no value
    // means the message is permanent. An empty id leaves messageId unset. The returned reference
    // points into the chat's list and holds only until that list changes.
    const ChatMessage &addMessage(const QString &chat, const QString &id,
                            std::optional<qint64> expiresInMs = std::nullopt)
    {
        ChatMessage m(QStringLiteral("Bob"), chat, QStringLiteral("texto ") + id, clock->now());
        if (!id.isEmpty())
            m.messageId = id;
        if (expiresInMs)
            m.expiresAt = clock->now().addMillis(*expiresInMs);
        ChatChannel &c = svc->ensureChat(chat);
        c.messages.append(m);
        return c.messages.last();
    }

    // Lists ids in chat order, with "-" for a message that has none. The chat must exist, because
    // the pointer from svc->chat is used directly.
    QStringList idsIn(const QString &chat) const
    {
        QStringList ids;
        for (const ChatMessage &m : svc->chat(chat)->messages)
            ids.append(m.messageId.value_or(QStringLiteral("-")));
        return ids;
    }

private Q_SLOTS:
    void init()
    {
        peer = std::make_unique<ScriptedIrcPeer>();
        QVERIFY(peer->listen());
        clock = std::make_unique<ManualClock>();
    }
    void cleanup()
    {
        // The service goes first. It is connected to the peer and reads a clock taken from
        // ManualClock, so both have to be alive while it shuts down.
        svc.reset();
        peer.reset();
        clock.reset();
    }

    // ---- Services, bots and servers ----

    void serviceAndBotNicks_data()
    {
        QTest::addColumn<QString>("nick");
        QTest::addColumn<bool>("service");
        QTest::newRow("ChanServ") << "ChanServ" << true;
        QTest::newRow("padded upper NICKSERV") << " NICKSERV " << true;
        QTest::newRow("MusicBot") << "MusicBot" << true;
        QTest::newRow("radio_fm") << "radio_fm" << true;
        QTest::newRow("nick") << "nick" << true;
        QTest::newRow("z") << "Z" << true;
        QTest::newRow("ircop") << "ircop" << true;
        // Having "bot" somewhere in the nick is not enough: this one starts with it and "robotica"
        // has it in the middle, whereas "MusicBot" ends with it and counts. In the same way "Z"
        // counts and "zz" does not.
        QTest::newRow("bottle") << "bottle" << false;
        QTest::newRow("robotica") << "robotica" << false;
        QTest::newRow("ordinary") << "Ana" << false;
        QTest::newRow("empty") << "   " << false;
        QTest::newRow("zz") << "zz" << false;
    }
    void serviceAndBotNicks()
    {
        QFETCH(QString, nick);
        QFETCH(bool, service);
        QCOMPARE(IRCService::isServiceOrBotNick(nick), service);
        IRCService s;
        // With no host known, isBot has only the nick to go by and must agree with the static
        // rule.
        QCOMPARE(s.isBot(nick, std::nullopt), service);
    }

    // The rows spell out the host rule. A host counts when it is the robot host, lies under it
    // after a dot, or starts with "robot." and ends in the network domain. An admin or netadmin
    // label cancels that, and a service nick counts whatever its host is. Case and surrounding
    // blanks are ignored.
    void botHosts_data()
    {
        QTest::addColumn<QString>("nick");
        QTest::addColumn<std::optional<QString>>("host");
        QTest::addColumn<bool>("bot");
        const auto h = [](const char *s) { return std::optional<QString>(QString::fromUtf8(s)); };
        QTest::newRow("no host") << "bottle" << std::optional<QString>() << false;
        QTest::newRow("robot host") << "bottle" << h("robot.parlanet.es") << true;
        QTest::newRow("robot host, other case") << "robotica" << h(" Robot.Parlanet.ES ") << true;
        QTest::newRow("under the robot host") << "Ana" << h("radio.robot.parlanet.es") << true;
        QTest::newRow("robot. and the domain") << "Ana" << h("robot.bots.parlanet.es") << true;
        QTest::newRow("admin") << "Ana" << h("robot.admin.parlanet.es") << false;
        QTest::newRow("netadmin") << "Ana" << h("robot.netadmin.parlanet.es") << false;
        QTest::newRow("admin under the robot host")
            << "Ana" << h("admin.robot.parlanet.es") << false;
        QTest::newRow("other domain") << "Ana" << h("robot.otra.net") << false;
        QTest::newRow("ordinary host") << "Ana" << h("ana.parlanet.es") << false;
        QTest::newRow("glued, not under it") << "Ana" << h("xrobot.parlanet.es") << false;
        QTest::newRow("service whatever the host") << "ChanServ" << h("services.test") << true;
    }
    void botHosts()
    {
        QFETCH(QString, nick);
        QFETCH(std::optional<QString>, host);
        QFETCH(bool, bot);
        IRCService::Options o;
        // A default NetworkConfig supplies the robot host and the domain that the rows are written
        // against.
        o.network = NetworkConfig{};
        IRCService s(o);
        QCOMPARE(s.isBot(nick, host), bot);
    }

    void botHostAndDomainAreSettings()
    {
        NetworkConfig n;
        n.apply(QJsonObject{{"robotHost", "maquinas.test.local"}, {"networkDomain", "test.local"}});
        QCOMPARE(n.robotHost, QStringLiteral("maquinas.test.local"));
        QCOMPARE(n.networkDomain, QStringLiteral("test.local"));
        IRCService::Options o;
        o.network = n;
        IRCService s(o);
        QVERIFY(s.isBot(QStringLiteral("Ana"), QStringLiteral("maquinas.test.local")));
        // Matches through the domain, not the robot host: it starts with "robot." and ends in the
        // configured "test.local". The next check shows that the default host stops counting once
        // the settings replace it.
        QVERIFY(s.isBot(QStringLiteral("Ana"), QStringLiteral("robot.x.test.local")));
        QVERIFY(!s.isBot(QStringLiteral("Ana"), QStringLiteral("robot.parlanet.es")));
    }

    // Three parts are enough whatever the ending, as in "irc.test.local". With two parts the
    // ending must be a known one, in any case, so "nodo.ca" is a server and "ana.bob" may still be
    // a nick.
    void serverNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("server");
        QTest::newRow("three parts") << "irc.test.local" << true;
        QTest::newRow("country ending") << "parlanet.es" << true;
        QTest::newRow("ending in other case") << "Servidor.ES" << true;
        QTest::newRow("generic ending") << "hub.org" << true;
        QTest::newRow("last ending") << "nodo.ca" << true;
        QTest::newRow("co") << "nodo.co" << true;
        QTest::newRow("unknown ending") << "ana.bob" << false;
        QTest::newRow("plain nick") << "Ana" << false;
        QTest::newRow("trailing dot") << "ana." << false;
    }
    void serverNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, server);
        QCOMPARE(IRCService::looksLikeServerName(name), server);
    }

    // ---- Temporary messages ----

    void sweepRemovesExpiredMessages()
    {
        IRCTimings t = fastTimings();
        t.tempSweepMs = 30;
        connectWith(t);
        addMessage(QStringLiteral("#sala"), QStringLiteral("viejo"), -1000);
        addMessage(QStringLiteral("#sala"), QStringLiteral("futuro"), 60000);
        addMessage(QStringLiteral("#sala"), QStringLiteral("fijo"));
        // Has expired but carries no id. It is deleted and announced like the other one, yet adds
        // nothing to the removed list, because there is no id to report.
        addMessage(QStringLiteral("bob"), QString(), -5);
        // The sweep must take the id of the deleted message out of this list and leave the
        // unrelated entry in place.
        svc->chat(QStringLiteral("#sala"))->extraNames = QStringList{"viejo", "otro"};
        QList<ChatMessage> told;
        // The event loop does not turn between connectWith and this point, so the 30 ms sweep
        // cannot fire before the listeners are in place.
        svc->messageListeners.add([&](const ChatMessage &m) { told.append(m); });
        QList<std::pair<QString, QString>> removed;
        svc->messageRemovedListeners.add([&](const QString &c, const QString &id) {
            removed.append({c, id});
        });

        // One system message for each deletion: "viejo" in #sala and the message without id in
        // bob.
        QTRY_COMPARE(told.size(), 2);
        for (const ChatMessage &m : told) {
            QCOMPARE(m.nick, QStringLiteral("System"));
            QCOMPARE(m.message, QStringLiteral("Mensaje temporal eliminado"));
            QVERIFY(m.isSystem);
            QCOMPARE(m.timestamp, clock->now());
        }
        QCOMPARE(idsIn(QStringLiteral("#sala")), (QStringList{"futuro", "fijo"}));
        QVERIFY(svc->chat(QStringLiteral("bob"))->messages.isEmpty());
        QCOMPARE(svc->chat(QStringLiteral("#sala"))->extraNames, QStringList{"otro"});
        QCOMPARE(removed, (QList<std::pair<QString, QString>>{{"#sala", "viejo"}}));

        // Its time comes: the next sweep takes it.
        clock->advanceMs(60001);
        QTRY_COMPARE(idsIn(QStringLiteral("#sala")), QStringList{"fijo"});
    }

    void removingBeforeItsTimeDoesNothing()
    {
        connectWith();
        addMessage(QStringLiteral("#sala"), QStringLiteral("futuro"), 60000);
        addMessage(QStringLiteral("#sala"), QStringLiteral("normal"));
        int told = 0;
        svc->messageListeners.add([&](const ChatMessage &) { ++told; });
        // Three calls that must do nothing: a message that is not due yet, an id that is not in
        // the chat, and a chat that does not exist.
        svc->removeTemporaryMessage(QStringLiteral("#sala"), QStringLiteral("futuro"));
        svc->removeTemporaryMessage(QStringLiteral("#sala"), QStringLiteral("nadie"));
        svc->removeTemporaryMessage(QStringLiteral("#otra"), QStringLiteral("futuro"));
        QCOMPARE(told, 0);
        QCOMPARE(idsIn(QStringLiteral("#sala")), (QStringList{"futuro", "normal"}));
        // A message without expiry is removed when asked.
        svc->removeTemporaryMessage(QStringLiteral("#sala"), QStringLiteral("normal"));
        QCOMPARE(told, 1);
        QCOMPARE(idsIn(QStringLiteral("#sala")), QStringList{"futuro"});
    }

    // The second column spells the chat differently from its key, so the call under test has to
    // fold the case to find it.
    void madeTemporaryGoesAtItsTime_data()
    {
        QTest::addColumn<QString>("chat");
        QTest::addColumn<QString>("named");
        QTest::newRow("channel") << "#sala"
                                 << "#Sala";
        QTest::newRow("private chat") << "bob"
                                      << "Bob";
    }
    void madeTemporaryGoesAtItsTime()
    {
        QFETCH(QString, chat);
        QFETCH(QString, named);
        connectWith();
        addMessage(chat, QStringLiteral("m1"));
        QList<ChatMessage> told;
        svc->messageListeners.add([&](const ChatMessage &m) { told.append(m); });
        QVERIFY(!svc->makeMessageTemporary(named, QStringLiteral("nadie"), 40));
        QVERIFY(!svc->makeMessageTemporary(QStringLiteral("#otra"), QStringLiteral("m1"), 40));
        // The listener gets the changed message itself, now with an expiry. That makes it the
        // first entry in told and the later removal notice the second.
        QVERIFY(svc->makeMessageTemporary(named, QStringLiteral("m1"), 40));
        QCOMPARE(told.size(), 1);
        QCOMPARE(told[0].messageId, QStringLiteral("m1"));
        QCOMPARE(told[0].expiresAt, clock->now().addMillis(40));
        QCOMPARE(svc->chat(chat)->messages[0].expiresAt, clock->now().addMillis(40));

        // The sweep is far away: its own timer removes it once the time has come.
        clock->advanceMs(41);
        QTRY_COMPARE(told.size(), 2);
        QCOMPARE(told[1].message, QStringLiteral("Mensaje temporal eliminado"));
        // The notice carries the chat's key, not the spelling that was passed in: "#sala" although
        // the call said "#Sala".
        QCOMPARE(told[1].channel, chat);
        QVERIFY(svc->chat(chat)->messages.isEmpty());
    }

    // ---- User-information refresh ----

    void refreshAsksForStaleUsersInOrder()
    {
        connectWith();
        // Eva and Fred have just been asked; Fred's record says he signed on long ago.
        peer->send(QStringLiteral(":peer.test 318 Ana Eva :End"));
        // Sign-on time is in seconds, here 400 s before the manual clock. That record makes Fred
        // due for another WHOIS although his stamp is fresh; Eva has only the stamp and is
        // skipped.
        peer->send(QStringLiteral(":peer.test 317 Ana Fred 0 %1 :idle")
                       .arg(clock->now().millis() / 1000 - 400));
        peer->send(QStringLiteral(":peer.test 318 Ana Fred :End"));
        sync();
        ChatChannel &a = svc->ensureChat(QStringLiteral("#a"));
        // Of these six only Bob and Carla are due. "ana" is our own nick in another case, two
        // names look like servers, and Eva was asked a moment ago.
        for (const char *n : {"ana", "Bob", "irc.test.local", "srv.es", "Carla", "Eva"})
            a.addUser(QString::fromLatin1(n));
        ChatChannel &b = svc->ensureChat(QStringLiteral("#b"));
        // Bob is in both channels but gets one request, on his first appearance.
        for (const char *n : {"Bob", "Fred", "Dora", "nodo.ca"})
            b.addUser(QString::fromLatin1(n));
        peer->takeNewLines();

        svc->runMaintenanceRefresh();
        // The first goes at once, the others one step apart.
        QCOMPARE(svc->lastWhoisAt().size(), 3);
        QVERIFY(svc->lastWhoisAt().contains(QStringLiteral("bob")));
        QVERIFY(!svc->lastWhoisAt().contains(QStringLiteral("carla")));
        // Five users from three stamps: Carla and Dora are new, while Fred's stamp is renewed and
        // does not raise the count.
        QTRY_COMPARE(svc->lastWhoisAt().size(), 5);
        QVERIFY(peer->waitForLine(QStringLiteral("WHOIS Dora")));
        QCOMPARE(linesStartingWith(peer->received(), QStringLiteral("WHOIS")),
                 (QStringList{"WHOIS Bob", "WHOIS Carla", "WHOIS Fred", "WHOIS Dora"}));

        // An old stamp makes a user stale again.
        clock->advanceMs(fastTimings().whoisFreshMs + 1);
        peer->takeNewLines();
        svc->runMaintenanceRefresh();
        // Eva is now in the list, in her place after Carla, because every stamp is one millisecond
        // past the freshness limit.
        for (const char *n : {"Bob", "Carla", "Eva", "Fred", "Dora"})
            QCOMPARE(peer->waitForLine(QStringLiteral("WHOIS")),
                     QStringLiteral("WHOIS ") + QString::fromLatin1(n));
    }

    void refreshIsBoundedAndNeverOverlaps()
    {
        IRCTimings t = fastTimings();
        t.maintenanceMs = 300;
        t.whoisStaggerMs = 50;
        t.throttleIntervalMs = 20;
        connectWith(t);
        ChatChannel &a = svc->ensureChat(QStringLiteral("#a"));
        for (int i = 0; i < 10; ++i)
            a.addUser(QStringLiteral("u%1").arg(i));
        // A WHOIS already on its way is neither sent again nor given a turn.
        QVERIFY(svc->sendAutomatic(QStringLiteral("WHOIS u0"), QStringLiteral("whois:u0")));

        // Half the period at 50 ms a step: three per sweep. A second call while the sweep
        // runs starts nothing.
        svc->runMaintenanceRefresh();
        svc->runMaintenanceRefresh();
        // Only u1 has a stamp. The WHOIS for u0 went out through sendAutomatic, which left none,
        // and the second call did not bring u2 forward.
        QCOMPARE(svc->lastWhoisAt().keys(), QList<QString>{"u1"});
        QTRY_COMPARE(svc->lastWhoisAt().size(), 3);
        for (const char *n : {"u1", "u2", "u3"})
            QVERIFY(svc->lastWhoisAt().contains(QString::fromLatin1(n)));

        // The next sweep, from the timer, takes the next users.
        QTRY_COMPARE_WITH_TIMEOUT(svc->lastWhoisAt().size(), 6, 3000);
        for (const char *n : {"u4", "u5", "u6"})
            QVERIFY(svc->lastWhoisAt().contains(QString::fromLatin1(n)));
        QVERIFY(peer->waitForLine(QStringLiteral("WHOIS u6")));
        QStringList whois = linesStartingWith(peer->received(), QStringLiteral("WHOIS"));
        // Just the first seven lines are compared, because a further sweep may already have begun
        // with u7.
        QCOMPARE(whois.mid(0, 7), (QStringList{"WHOIS u0", "WHOIS u1", "WHOIS u2", "WHOIS u3",
                                               "WHOIS u4", "WHOIS u5", "WHOIS u6"}));
        QCOMPARE(whois.removeDuplicates(), 0);
    }

    void refreshStopsWithTheConnection()
    {
        IRCTimings t = fastTimings();
        t.whoisStaggerMs = 40;
        connectWith(t);
        ChatChannel &a = svc->ensureChat(QStringLiteral("#a"));
        for (int i = 0; i < 5; ++i)
            a.addUser(QStringLiteral("u%1").arg(i));
        svc->runMaintenanceRefresh();
        QCOMPARE(svc->lastWhoisAt().size(), 1);
        QCOMPARE(run(svc->disconnect()), QString());
        QVERIFY(svc->lastWhoisAt().isEmpty());
        // Three stagger steps, 120 ms, would be enough for u1 to u3 if the sweep had outlived the
        // connection.
        QTest::qWait(t.whoisStaggerMs * 3);
        QVERIFY(svc->lastWhoisAt().isEmpty());
    }

    // ---- Avatar check ----

    void avatarCheckRunsWhileConnected()
    {
        IRCTimings t = fastTimings();
        t.avatarFirstCheckMs = 20;
        t.avatarCheckMs = 30;
        peer->autoRegister();
        IRCService::Options o;
        o.timings = t;
        o.network = peerNetwork(peer->port());
        svc = std::make_unique<IRCService>(o);
        svc->autoJoinDefaultChannel = false;
        int runs = 0;
        // Installed before connect, since the first check is due 20 ms into the connection. The
        // second run throws, so reaching a third proves that a failed check does not stop the
        // timer. The entry written to avatarState gives disconnect something to clear.
        svc->avatarCheck = [&](IRCService &s) {
            ++runs;
            s.avatarState().insert(QStringLiteral("ana"), runs);
            if (runs == 2)
                throw AppError(QStringLiteral("endpoint caído"));
        };
        QCOMPARE(run(svc->connect(QStringLiteral("127.0.0.1"), QStringLiteral("Ana"), peer->port(),
                                  false)),
                 QString());
        QTRY_VERIFY(runs >= 3);
        QVERIFY(!svc->avatarState().isEmpty());
        QCOMPARE(run(svc->disconnect()), QString());
        QVERIFY(svc->avatarState().isEmpty());
        const int before = runs;
        QTest::qWait(t.avatarCheckMs * 3);
        QCOMPARE(runs, before);
    }

    void avatarChangeReachesTheFirstMatchingNick()
    {
        connectWith();
        svc->ensureChat(QStringLiteral("#a")).addUser(QStringLiteral("Bob"));
        svc->ensureChat(QStringLiteral("#a")).addUser(QStringLiteral("Carla"));
        svc->ensureChat(QStringLiteral("#b")).addUser(QStringLiteral("Carla"));
        QStringList told;
        svc->avatarChangedListeners.add([&](const QString &n) { told.append(n); });
        // Carla sits in #a and in #b, but the search ends at the first match, so she is reported
        // once.
        svc->notifyAvatarChangedForHash(sha256Hex(QStringLiteral("Carla")));
        QCOMPARE(told, QStringList{"Carla"});
        // The digest of another spelling matches nobody, and neither does an empty hash on the
        // next line; told must stay as it was.
        svc->notifyAvatarChangedForHash(sha256Hex(QStringLiteral("carla")));
        svc->notifyAvatarChangedForHash(QString());
        QCOMPARE(told, QStringList{"Carla"});
    }
};

// Supplies main() with an application object, whose event loop the sockets and timers need. The
// .moc include below is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestIRCMaintenance)
#include "tst_irc_maintenance.moc"
