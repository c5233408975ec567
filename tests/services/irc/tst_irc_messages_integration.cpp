// Messages between two clients on the local network of tests/network: channel and private
// lines, notices, actions and CTCP reach the right chats, the server's echo confirms our pending
// lines with its msgid, the nick service answers STATUS, and writing to a nick that left says so.
#include "base/app_error.h"
#include "services/irc/irc_service.h"
#include "support/irc_test_kit.h"

#include <QRandomGenerator>
#include <QTest>
#include <memory>
#include <qcoro/qcorotask.h>

namespace {

QCoro::Task<> storeStatus(IRCService *svc, QString nick, std::optional<std::optional<int>> *out)
{
    *out = co_await svc->queryNickStatus(nick);
}

const QString kCtcp = QStringLiteral("\x01");

// The chat lines of a chat, without the membership and other system lines.
QList<ChatMessage> linesOf(const IRCService &s, const QString &key)
{
    QList<ChatMessage> out;
    if (const ChatChannel *c = s.chat(key)) {
        for (const ChatMessage &m : c->messages) {
            if (!m.isSystem)
                out.append(m);
        }
    }
    return out;
}

} // namespace

class TestIRCMessagesIntegration : public QObject
{
    Q_OBJECT

    QString host;
    int tlsPort = 0;
    NetworkConfig network;

    std::unique_ptr<IRCService> makeService()
    {
        IRCService::Options o;
        o.network = network;
        auto s = std::make_unique<IRCService>(o);
        s->autoJoinDefaultChannel = false;
        return s;
    }

    void connect(IRCService &s, const QString &nick)
    {
        QCOMPARE(run(s.connect(host, nick, tlsPort, true)), QString());
        QCOMPARE(run(s.waitForRegistration()), QString());
        QVERIFY(s.hasCapability(QStringLiteral("echo-message")));
        QVERIFY(s.hasCapability(QStringLiteral("message-tags")));
    }

    // Joins by hand and waits for the server's JOIN: the membership bookkeeping is not what is
    // tested here.
    void join(IRCService &s, const QString &channel)
    {
        bool joined = false;
        const ListenerHandle h = s.rawDataListeners.add([&](const QString &line) {
            if (line.contains(QStringLiteral(" JOIN ")) &&
                line.contains(channel, Qt::CaseInsensitive) &&
                line.contains(QStringLiteral(":") + s.nick() + u'!', Qt::CaseInsensitive))
                joined = true;
        });
        QVERIFY(s.sendRaw(QStringLiteral("JOIN ") + channel));
        const bool seen = QTest::qWaitFor([&] { return joined; }, 10000);
        s.rawDataListeners.remove(h);
        QVERIFY(seen);
    }

private Q_SLOTS:
    void initTestCase()
    {
        host = env("TERTULIX_IRC_HOST");
        tlsPort = env("TERTULIX_IRC_TLS_PORT").toInt();
        if (host.isEmpty() || tlsPort == 0 || env("TERTULIX_TEST_CA").isEmpty() ||
            env("TERTULIX_NETWORK_CONFIG").isEmpty())
            QFAIL("The local network is not running: start tests/network/start.sh and source its "
                  "env file (scripts/test does both).");
        network = NetworkConfig::load();
        QCOMPARE(network.tlsPort, tlsPort);
    }

    void linesReachTheirChatsAndEchoesConfirm()
    {
        auto a = makeService();
        auto b = makeService();
        const QString nickA = uniqueNick("ma");
        const QString nickB = uniqueNick("mb");
        const QString channel = QStringLiteral("#Msg") + uniqueNick("c");
        const QString key = channel.toLower();
        connect(*a, nickA);
        connect(*b, nickB);
        join(*a, channel);
        join(*b, channel);
        if (QTest::currentTestFailed())
            return;

        QList<std::pair<QString, QString>> effects;
        a->effectListeners.add([&](const QString &k, const QString &n) { effects.append({k, n}); });
        QStringList pings;
        a->ctcpPingListeners.add([&](const QString &n) { pings.append(n); });

        // From the second client: a channel line, a private line, a notice, an action aimed at
        // the first, and a CTCP PING.
        QVERIFY(b->sendPrivmsg(channel, QStringLiteral("hola canal")));
        QVERIFY(b->sendPrivmsg(nickA, QStringLiteral("hola en privado")));
        QVERIFY(b->sendRaw(QStringLiteral("NOTICE %1 :aviso").arg(nickA)));
        QVERIFY(
            b->sendRaw(QStringLiteral("PRIVMSG %1 :%2ACTION 👋 %3%2").arg(channel, kCtcp, nickA)));
        QVERIFY(b->sendRaw(QStringLiteral("PRIVMSG %1 :%2PING 12345%2").arg(nickA, kCtcp)));
        const QString privateKey = nickB.toLower();
        QTRY_VERIFY_WITH_TIMEOUT(!pings.isEmpty(), 10000);
        QCOMPARE(pings, QStringList{nickB});

        const QList<ChatMessage> c = linesOf(*a, key);
        QCOMPARE(c.size(), 2);
        QCOMPARE(c[0].message, QStringLiteral("hola canal"));
        QCOMPARE(c[0].nick, nickB);
        QVERIFY(c[0].messageId && !c[0].messageId->startsWith(QLatin1String("msg_")));
        QVERIFY(c[1].isAction);
        QCOMPARE(c[1].message, QStringLiteral("👋 ") + nickA);
        QCOMPARE(effects, (QList<std::pair<QString, QString>>{{"wave", nickB}}));
        const QList<ChatMessage> p = linesOf(*a, privateKey);
        QCOMPARE(p.size(), 2);
        QCOMPARE(p[0].message, QStringLiteral("hola en privado"));
        QCOMPARE(p[1].message, QStringLiteral("aviso"));

        // B's own lines came back as echoes: with no local copy to confirm, none was added.
        QVERIFY(linesOf(*b, key).isEmpty());
        QVERIFY(linesOf(*b, nickA.toLower()).isEmpty());

        // A line queued before it could go is shown pending; the echo confirms it with the
        // server's msgid.
        a->ensureChat(privateKey);
        a->queueOfflineMessage(false, QStringLiteral("respuesta en cola"), nickB);
        QCOMPARE(linesOf(*a, privateKey).size(), 3);
        QVERIFY(linesOf(*a, privateKey).last().isPending);
        const QString localId = linesOf(*a, privateKey).last().messageId.value_or(QString());
        a->flushOfflineQueue();
        QTRY_VERIFY_WITH_TIMEOUT(!linesOf(*a, privateKey).last().isPending, 10000);
        const ChatMessage confirmed = linesOf(*a, privateKey).last();
        QCOMPARE(linesOf(*a, privateKey).size(), 3);
        QVERIFY(confirmed.messageId && *confirmed.messageId != localId &&
                !confirmed.messageId->startsWith(QLatin1String("msg_")));
        // The other side got the same id.
        QTRY_VERIFY_WITH_TIMEOUT(!linesOf(*b, nickA.toLower()).isEmpty(), 10000);
        QCOMPARE(linesOf(*b, nickA.toLower()).last().messageId, confirmed.messageId);

        // A pending channel line, confirmed the same way; waitForOwnEcho sees it.
        ChatMessage pending(nickA, key, QStringLiteral("línea del canal"), Timestamp::now());
        pending.messageId = generateMessageId();
        pending.pendingId = pending.messageId;
        pending.isPending = true;
        a->chat(key)->addMessage(pending);
        QVERIFY(a->sendPrivmsg(channel, QStringLiteral("línea del canal")));
        QVERIFY(QCoro::waitFor(a->waitForOwnEcho(channel, QStringLiteral("línea del canal"))));
        QTRY_VERIFY_WITH_TIMEOUT(linesOf(*b, key).size() == 1, 10000);
        QCOMPARE(linesOf(*a, key).last().messageId, linesOf(*b, key).last().messageId);
        QVERIFY(!linesOf(*a, key).last().isPending);

        QCOMPARE(run(a->disconnect()), QString());
        QCOMPARE(run(b->disconnect()), QString());
    }

    void writingToANickThatLeft()
    {
        auto a = makeService();
        auto b = makeService();
        const QString nickA = uniqueNick("ga");
        const QString nickB = uniqueNick("gb");
        connect(*a, nickA);
        connect(*b, nickB);
        QStringList gone;
        a->userGoneListeners.add([&](const QString &n) { gone.append(n); });
        QStringList system;
        a->messageListeners.add([&](const ChatMessage &m) {
            if (m.isSystem)
                system.append(m.message);
        });
        QCOMPARE(run(b->disconnect()), QString());
        a->notePrivateActivity(nickB);
        QVERIFY(a->sendPrivmsg(nickB, QStringLiteral("¿sigues ahí?")));
        QTRY_VERIFY_WITH_TIMEOUT(!gone.isEmpty(), 10000);
        QCOMPARE(gone, QStringList{nickB});
        QCOMPARE(system,
                 QStringList{QStringLiteral("El usuario %1 ya no está conectado").arg(nickB)});
        QVERIFY(a->getUser(nickB).has_value());
        QCOMPARE(run(a->disconnect()), QString());
    }

    void nickServiceAnswersStatus()
    {
        auto a = makeService();
        const QString nickA = uniqueNick("sa");
        connect(*a, nickA);
        std::optional<std::optional<int>> status;
        QCoro::Task<> query = storeStatus(a.get(), nickA, &status);
        QTRY_VERIFY_WITH_TIMEOUT(status.has_value(), 15000);
        // Online and not registered: the service says 0, and only the configured service counts.
        QCOMPARE(*status, std::optional<int>(0));
        QCOMPARE(run(a->disconnect()), QString());
    }
};

QTEST_GUILESS_MAIN(TestIRCMessagesIntegration)
#include "tst_irc_messages_integration.moc"
