// Channel modes, key, limit, bans and topic against the local InspIRCd of tests/network: a
// channel operator whose changes the server applies, and a plain member whose changes it
// refuses, with the refusal shown in the channel.
#include "base/app_error.h"
#include "services/irc/irc_service.h"
#include "support/irc_test_kit.h"

#include <QTest>
#include <memory>
#include <qcoro/qcorotask.h>

// Two live clients share one channel for the whole run: ana joins first and becomes operator, bob
// follows as a plain member. The tests change the channel through ana and watch the state each
// client holds, or let bob try and collect his refusals. The connections and the channel outlive
// each test, so the flag, key, limit and ban that a test sets are taken off again before it ends.
// Server answers arrive later, so state that depends on them is polled for up to ten seconds.
class TestIRCModesIntegration : public QObject
{
    Q_OBJECT

    QString host;
    int plainPort = 0;
    NetworkConfig network;
    std::unique_ptr<IRCService> ana; // created the channel: "@"
    std::unique_ptr<IRCService> bob; // plain member
    QString anaNick;
    QString bobNick;
    QString channel;

    // Qt's check macros return without a value and cannot be used here, so errors are only logged
    // and the service is returned anyway; initTestCase then checks isRegistered on both.
    std::unique_ptr<IRCService> connectAs(const QString &nick)
    {
        IRCService::Options o;
        o.network = network;
        auto s = std::make_unique<IRCService>(o);
        s->autoJoinDefaultChannel = false;
        const QString error = run(s->connect(host, nick, plainPort, false));
        if (!error.isEmpty())
            qWarning() << "connect:" << error;
        const QString registration = run(s->waitForRegistration());
        if (!registration.isEmpty())
            qWarning() << "registration:" << registration;
        return s;
    }

    // Null while the client has no such chat. Polling conditions call it afresh each time instead
    // of keeping the pointer.
    const ChatChannel *of(const IRCService &s) const
    {
        return s.chat(channel);
    }
    bool hasMode(const IRCService &s, const char *letter) const
    {
        const ChatChannel *c = of(s);
        return c && c->modes.contains(QLatin1String(letter));
    }

private Q_SLOTS:
    void initTestCase()
    {
        host = env("TERTULIX_IRC_HOST");
        plainPort = env("TERTULIX_IRC_PLAIN_PORT").toInt();
        if (host.isEmpty() || plainPort == 0 || env("TERTULIX_NETWORK_CONFIG").isEmpty())
            QFAIL("The local network is not running: start tests/network/start.sh and source its "
                  "env file (scripts/test does both).");
        network = NetworkConfig::load();
        anaNick = uniqueNick("qma");
        bobNick = uniqueNick("qmb");
        // Lowered because the same string is the chat key, is compared with the chat a refusal
        // names, and completes the "bans:" query name.
        channel = uniqueNick("#qm").toLower();
        ana = connectAs(anaNick);
        bob = connectAs(bobNick);
        QVERIFY(ana->isRegistered());
        QVERIFY(bob->isRegistered());
        ana->joinChannel(channel);
        // The first to join a new channel becomes its operator, so bob must not join until ana is
        // seen with "@".
        QTRY_VERIFY_WITH_TIMEOUT(of(*ana) && of(*ana)->userRole(anaNick) == QLatin1String("@"),
                                 10000);
        bob->joinChannel(channel);
        QTRY_VERIFY_WITH_TIMEOUT(bob->isJoinedChannel(channel), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(of(*ana)->listedNick(bobNick).has_value(), 10000);
    }
    void cleanupTestCase()
    {
        // Also runs when initTestCase failed early, so either client may still be null. The loop
        // takes addresses so that reset acts on the members themselves.
        for (auto *s : {&ana, &bob}) {
            if (*s)
                run((*s)->disconnect());
            s->reset();
        }
    }

    void modesFollowTheServer()
    {
        // No test sets n or t; they are modes the server gives a new channel, learnt through this
        // query.
        QVERIFY(ana->requestChannelModes(channel));
        QTRY_VERIFY_WITH_TIMEOUT(hasMode(*ana, "n") && hasMode(*ana, "t"), 10000);
        QVERIFY(ana->setChannelModeFlag(channel, u's', true));
        QTRY_VERIFY_WITH_TIMEOUT(hasMode(*ana, "s"), 10000);
        // bob asked for nothing, so his copy can only come from the change the server sent to the
        // channel.
        QTRY_VERIFY_WITH_TIMEOUT(hasMode(*bob, "s"), 10000);
        QVERIFY(ana->setChannelModeFlag(channel, u's', false));
        QTRY_VERIFY_WITH_TIMEOUT(!hasMode(*ana, "s"), 10000);
    }

    void keyAndLimit()
    {
        QVERIFY(ana->setChannelKey(channel, QStringLiteral("clave")));
        // Watches bob because ana's own key is stored on sending and would not show that the
        // server accepted it.
        QTRY_VERIFY_WITH_TIMEOUT(hasMode(*bob, "k"), 10000);
        QCOMPARE(of(*ana)->key, QStringLiteral("clave"));
        // Removed with the stored key: the server takes it off.
        QVERIFY(ana->setChannelKey(channel, std::nullopt));
        QTRY_VERIFY_WITH_TIMEOUT(!hasMode(*bob, "k"), 10000);
        QCOMPARE(of(*ana)->key, std::nullopt);

        QVERIFY(ana->setChannelLimit(channel, 10));
        QTRY_COMPARE_WITH_TIMEOUT(of(*bob)->limit, 10, 10000);
        QVERIFY(ana->setChannelLimit(channel, 0));
        QTRY_VERIFY_WITH_TIMEOUT(!hasMode(*bob, "l"), 10000);
    }

    void plainMemberIsRefused()
    {
        QStringList told;
        // The listener refers to the local list while bob lives on after this test, so it is
        // removed at the end.
        bob->commandRefusalListeners.add(this, [&](const QString &chat, const QString &text) {
            if (chat == channel)
                told.append(text);
        });
        QVERIFY(bob->setChannelModeFlag(channel, u'm', true));
        QTRY_COMPARE_WITH_TIMEOUT(told.size(), 1, 10000);
        QVERIFY(told[0].startsWith(QStringLiteral("⚠️ ") + channel + QStringLiteral(": ")));
        // The refused flag is in neither client's set, because sending a flag does not store it.
        QVERIFY(!hasMode(*bob, "m"));
        QVERIFY(!hasMode(*ana, "m"));

        // A protected topic refuses a member too.
        QVERIFY(bob->setTopic(channel, QStringLiteral("de Bob")));
        QTRY_COMPARE_WITH_TIMEOUT(told.size(), 2, 10000);
        bob->commandRefusalListeners.removeAll(this);
    }

    void topicReachesMembers()
    {
        QVERIFY(ana->setTopic(channel, QStringLiteral("Bienvenidos a la sala")));
        QTRY_COMPARE_WITH_TIMEOUT(of(*bob)->topic, QStringLiteral("Bienvenidos a la sala"),
                                  10000);
    }

    void bansAddedListedAndLifted()
    {
        const QString mask = QStringLiteral("troll!*@malo.example");
        QVERIFY(ana->addBan(channel, mask));
        QVERIFY(ana->requestBanList(channel));
        QTRY_VERIFY_WITH_TIMEOUT(!of(*ana)->bans.isEmpty(), 10000);
        // A reference into the stored list, so it is read before the next requestBanList empties
        // that list.
        const BanEntry &b = of(*ana)->bans.first();
        QCOMPARE(b.mask, mask);
        QVERIFY(b.setBy.startsWith(anaNick));
        QVERIFY(b.setAt.has_value());

        QVERIFY(ana->removeBan(channel, mask));
        // The list query waits for its end reply; then the next one goes.
        const QString pending = QStringLiteral("bans:") + channel;
        // A new request is refused while the earlier one is pending.
        QTRY_VERIFY_WITH_TIMEOUT(!ana->automaticPending(pending), 10000);
        QVERIFY(ana->requestBanList(channel));
        QVERIFY(ana->automaticPending(pending));
        // The request itself empties the list, so finding it empty means something only after the
        // end reply has arrived.
        QTRY_VERIFY_WITH_TIMEOUT(!ana->automaticPending(pending), 10000);
        QVERIFY(of(*ana)->bans.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestIRCModesIntegration)
#include "tst_irc_modes_integration.moc"
