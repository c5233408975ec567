// The state notifiers against the local network of tests/network: they follow what the IRC
// service reports about the link, the channels, the users, the away state and presence.
#include "base/app_error.h"
#include "base/log.h"
#include "state/app/app_state.h"
#include "state/app/preference_store.h"
#include "support/temp_home.h"
#include "support/test_kit.h"

#include <QRandomGenerator>
#include <QTest>
#include <memory>
#include <qcoro/qcorotask.h>

namespace {

// Runs a complete AppState against a live IRC server whose address comes from the environment, and
// checks that its notifiers follow what happens on the link. initTestCase reads the address and
// the network configuration once; each test then builds its own state with makeState, and a second
// user with makeService where one is needed. Server answers arrive through the event loop, so most
// expectations poll with a time limit instead of comparing at once. The struct below keeps the
// arguments of one publisher call, so they can be compared after the call has returned.
struct PresenceCall
{
    QString nick;
    QString status;
    qint64 seconds;
};

} // namespace

// Nicks and channel names come from uniqueNick, so that users or channels still present on the
// shared server do not clash with those of a test.
class TestNotifiersIntegration : public QObject
{
    Q_OBJECT

    TempHome m_home;
    QString m_host;
    // Zero means not set, which is also what Qt returns for a variable that is missing or not a
    // number.
    int m_tlsPort = 0;
    // Filled in initTestCase; makeState and makeService copy it, so they must not be called
    // earlier.
    NetworkConfig m_network;

    std::unique_ptr<AppState> makeState()
    {
        AppState::Options o;
        o.irc.network = m_network;
        // A short first delay, so the reconnections the link test waits for come well within its
        // limits.
        o.irc.timings.reconnectFirstDelayMs = 200;
        // Each state gets a preference file of its own, so nothing saved by one test is loaded by
        // the next.
        o.preferencesPath =
            m_home.configPath() + QStringLiteral("/prefs-%1.json").arg(uniqueNick("p"));
        o.history.chatHistoryDirectory = m_home.dataPath() + QStringLiteral("/chat_history");
        auto state = std::make_unique<AppState>(std::move(o));
        // Only channels a test joins itself should turn up in the notifiers.
        state->irc().autoJoinDefaultChannel = false;
        return state;
    }

    // A bare service without an AppState, used as the other person in the conversation.
    std::unique_ptr<IRCService> makeService()
    {
        IRCService::Options o;
        o.network = m_network;
        auto s = std::make_unique<IRCService>(o);
        s->autoJoinDefaultChannel = false;
        return s;
    }

    // Returns once the server has accepted the nick, not merely once the link is up. An empty
    // string means no error in both steps. The name hides QObject::connect inside this class, so a
    // signal connection here needs the QObject:: prefix.
    void connect(IRCService &service, const QString &nick)
    {
        QCOMPARE(run(service.connect(m_host, nick, m_tlsPort, true)), QString());
        QCOMPARE(run(service.waitForRegistration()), QString());
    }

private Q_SLOTS:
    // A missing network is a failure, not a skip, so a run without the server cannot pass for a
    // good one. When this function fails, QTest runs none of the tests.
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        m_host = qEnvironmentVariable("TERTULIX_IRC_HOST");
        m_tlsPort = qEnvironmentVariableIntValue("TERTULIX_IRC_TLS_PORT");
        if (m_host.isEmpty() || m_tlsPort == 0 ||
            qEnvironmentVariable("TERTULIX_TEST_CA").isEmpty())
            QFAIL("The local network is not running: start tests/network/start.sh and source its "
                  "env file (scripts/test does both).");
        m_network = NetworkConfig::load();
    }

    // Follows one session through three connections and two drops. Only the first drop happens
    // while a presence is marked as published, so the publisher is called once in all.
    void connectionStateAndPresenceFollowTheLink()
    {
        auto state = makeState();
        ConnectionStateNotifier &connection = state->connectionState();
        PresenceNotifier &presence = state->presence();
        QList<PresenceCall> published;
        // Records the calls in place of a real publisher, so the test sees exactly what would have
        // been told to others.
        state->presenceService().setPublisher(
            [&](const QString &nick, const QString &status, qint64 seconds) {
                published.append({nick, status, seconds});
            });
        int connectedTold = 0;
        int disconnectedTold = 0;
        // A failed QVERIFY inside the lambda returns from the lambda before the counter goes up,
        // so the count compared later is wrong as well.
        connection.afterConnected.add(this, [&] {
            QVERIFY(connection.value()); // told after the value changed
            ++connectedTold;
        });
        connection.afterDisconnected.add(this, [&] {
            QVERIFY(!connection.value());
            ++disconnectedTold;
        });
        QVERIFY(!connection.value());
        QVERIFY(!presence.refreshTimerActive());

        const QString nick = uniqueNick("tp");
        connect(state->irc(), nick);
        QVERIFY(connection.value());
        QCOMPARE(connectedTold, 1);
        QVERIFY(presence.refreshTimerActive());
        // Gives the coming drop something to withdraw; the second drop, without this call,
        // publishes nothing.
        presence.markPublished(QStringLiteral("online"));

        // The server closes the link (our QUIT, written as a raw line, is not the user's
        // disconnect): the service sees it drop, then reconnects.
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        QVERIFY(state->irc().sendRaw(QStringLiteral("QUIT :cambio de red")));
        QTRY_COMPARE_WITH_TIMEOUT(disconnectedTold, 1, 10000);
        QVERIFY(!connection.value());
        QVERIFY(!presence.refreshTimerActive());
        QCOMPARE(published.size(), 1);
        QCOMPARE(published.first().nick, nick);
        QCOMPARE(published.first().status, QStringLiteral("offline"));
        // Both ends are included because the clock counts whole seconds: the drop may fall in the
        // same second as "before".
        QVERIFY(published.first().seconds >= before &&
                published.first().seconds <= QDateTime::currentSecsSinceEpoch());
        QVERIFY(!presence.published());
        QCOMPARE(presence.lastStatus(), QStringLiteral("offline"));

        // Nothing in the test asks for this connection; the service makes it by itself after the
        // drop.
        QTRY_COMPARE_WITH_TIMEOUT(connectedTold, 2, 20000);
        QVERIFY(connection.value());
        QVERIFY(presence.refreshTimerActive());

        // Not published any more: a second drop withdraws nothing.
        QTRY_VERIFY_WITH_TIMEOUT(!state->irc().reconnecting(), 10000);
        // Called only after the wait above has seen the earlier reconnection end, so this drop
        // starts from a settled link and is counted once.
        state->irc().forceReconnect(QStringLiteral("prueba"));
        QTRY_COMPARE_WITH_TIMEOUT(disconnectedTold, 2, 10000);
        QCOMPARE(published.size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(connectedTold, 3, 20000);
        QCOMPARE(run(state->irc().disconnect()), QString());
    }

    void channelsUsersAndAwayFollowTheService()
    {
        auto state = makeState();
        IRCService &service = state->irc();
        ChannelsNotifier &channels = state->channels();
        UsersNotifier &users = state->users();
        AwayStateNotifier &away = state->awayState();
        CountsNotifier &unseen = state->unseenCounts();
        QVERIFY(channels.value().isEmpty());

        const QString nickA = uniqueNick("ta");
        const QString nickB = uniqueNick("tb");
        const QString channel = QStringLiteral("#tx") + uniqueNick("c");
        auto other = makeService();
        connect(service, nickA);
        connect(*other, nickB);

        // Counting as the chat screen does: messages for chats that are not open.
        QObject screen;
        // Own and system messages, such as notices of joins, are left out; otherwise the count of
        // two for the channel would not be exact.
        service.messageListeners.add(&screen, [&](const ChatMessage &m) {
            if (!m.isSystem && m.nick != service.nick())
                unseen.increment(m.channel);
        });

        service.joinChannel(channel);
        // chat() gives null until the join has come back from the server, hence the check; later
        // waits use the channel directly because it exists from here on.
        QTRY_VERIFY_WITH_TIMEOUT(
            channels.chat(channel) && channels.chat(channel)->listedNick(nickA), 10000);
        // Joins only after the first user is listed, so that user sees the join and both channel
        // messages.
        other->joinChannel(channel);
        QTRY_VERIFY_WITH_TIMEOUT(channels.chat(channel)->listedNick(nickB), 10000);
        QCOMPARE(channels.chat(channel)->users, service.chat(channel)->users);

        QVERIFY(other->sendPrivmsg(channel, QStringLiteral("hola sala")));
        QVERIFY(other->sendPrivmsg(channel, QStringLiteral("¿hay alguien?")));
        QVERIFY(other->sendPrivmsg(nickA, QStringLiteral("hola en privado")));
        // A private chat is kept under the other person's nick in lower case.
        const QString privateKey = nickB.toLower();
        QTRY_VERIFY_WITH_TIMEOUT(channels.value().contains(privateKey), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(unseen.count(channel), 2, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(unseen.count(nickB), 1, 10000);
        unseen.clear(channel);
        QCOMPARE(unseen.count(channel), 0);
        QCOMPARE(channels.chat(privateKey)->messages.last().message,
                 QStringLiteral("hola en privado"));
        // The message history in the container is the service's backend and keeps them too.
        MessagesNotifier &messages = state->messages();
        QCOMPARE(service.historyBackend(), static_cast<IRCHistoryBackend *>(&state->history()));
        QVERIFY(other->sendPrivmsg(nickA, QStringLiteral("guardado")));
        // The check for an empty list comes first because last() must not be called on one.
        QTRY_VERIFY_WITH_TIMEOUT(!messages.messages().isEmpty() &&
                                     messages.messages().last().message ==
                                         QStringLiteral("guardado"),
                                 10000);

        service.sendWhois(nickB);
        // Waits for the real name and not just for the entry: the WHOIS reply brings the name,
        // while an entry may exist without it.
        QTRY_VERIFY_WITH_TIMEOUT(users.user(nickB) && users.user(nickB)->realname, 10000);
        // The lookup ignores case, but the stored nick keeps its own spelling.
        QCOMPARE(users.user(nickB.toUpper())->nick, nickB);

        // The server's confirmation of AWAY does not repeat the text, so it is set beforehand with
        // away still false; the reply then turns the flag on and must leave the text alone.
        away.set(AwayState{false, QStringLiteral("comiendo")});
        QVERIFY(service.sendRaw(QStringLiteral("AWAY :comiendo")));
        QTRY_VERIFY_WITH_TIMEOUT(away.value().away, 10000);
        QCOMPARE(away.value().text, std::optional<QString>(QStringLiteral("comiendo")));
        // AWAY without a text means back again, and it clears the stored text as well as the flag.
        QVERIFY(service.sendRaw(QStringLiteral("AWAY")));
        QTRY_VERIFY_WITH_TIMEOUT(!away.value().away, 10000);
        QCOMPARE(away.value().text, std::nullopt);

        // Only the nick leaves the list; the channel itself stays, as the first user is still in
        // it.
        QVERIFY(other->sendRaw(QStringLiteral("PART %1 :adiós").arg(channel)));
        QTRY_VERIFY_WITH_TIMEOUT(!channels.chat(channel)->listedNick(nickB), 10000);

        QCOMPARE(run(other->disconnect()), QString());
        QCOMPARE(run(service.disconnect()), QString());
    }
};

// The timers, sockets and coroutines run on the event loop of a core application.
QTEST_GUILESS_MAIN(TestNotifiersIntegration)
#include "tst_notifiers_integration.moc"
