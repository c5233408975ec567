// WHOIS, WHO and LIST against the local InspIRCd of tests/network, with a second client in the
// channels: the answers reach their listeners, each request with its own answer.
#include "base/app_error.h"
#include "services/irc/irc_service.h"
#include "support/irc_test_kit.h"

#include <QRandomGenerator>
#include <QTest>
#include <memory>
#include <qcoro/qcorotask.h>

namespace {

// The list is sorted without regard to case, so a comparison does not depend on the order in which
// the server names the members. The expected list has to be sorted the same way.
QStringList nicksOf(const QList<WhoEntry> &entries)
{
    QStringList nicks;
    for (const WhoEntry &e : entries)
        nicks.append(e.nick);
    nicks.sort(Qt::CaseInsensitive);
    return nicks;
}

} // namespace

// initTestCase connects two clients and puts them in two channels, and the test slots share that
// state, so nothing here may leave a channel or change a nick. Each slot adds a listener on Ana's
// service, sends its request and polls until the answer is in. The listeners write to locals of
// the slot, so they are removed before those locals go.
class TestIRCQueriesIntegration : public QObject
{
    Q_OBJECT

    QString host;
    int plainPort = 0;
    NetworkConfig network;

    std::unique_ptr<IRCService> ana;
    std::unique_ptr<IRCService> bob;
    QString anaNick;
    QString bobNick;
    QString both;    // Ana and Bob
    QString anaOnly; // Ana alone

    // An empty string from connect or waitForRegistration means success. A failure is just printed
    // here and the service is returned all the same; the isRegistered checks in initTestCase are
    // what stop the run.
    std::unique_ptr<IRCService> connectAs(const QString &nick)
    {
        IRCService::Options o;
        o.network = network;
        auto s = std::make_unique<IRCService>(o);
        // Set before connecting: one more channel joined by default would break the exact channel
        // lists compared in the WHOIS test.
        s->autoJoinDefaultChannel = false;
        const QString error = run(s->connect(host, nick, plainPort, false));
        if (!error.isEmpty())
            qWarning() << "connect:" << error;
        const QString registration = run(s->waitForRegistration());
        if (!registration.isEmpty())
            qWarning() << "registration:" << registration;
        return s;
    }

    // Sends JOIN and waits for the end of the channel's NAMES.
    bool join(IRCService &s, const QString &channel)
    {
        bool joined = false;
        // The listener is in place before JOIN goes out, so a quick answer cannot be missed. The
        // spaces around the name keep "#qa1" from matching a line about "#qa12".
        const ListenerHandle h = s.rawDataListeners.add([&](const QString &line) {
            if (line.contains(QLatin1String(" 366 ")) &&
                line.contains(QLatin1String(" ") + channel + QLatin1String(" ")))
                joined = true;
        });
        const bool sent = s.sendRaw(QStringLiteral("JOIN ") + channel);
        const bool ok = sent && QTest::qWaitFor([&] { return joined; }, 10000);
        // Removed on success and on timeout alike, because the lambda refers to the local joined.
        s.rawDataListeners.remove(h);
        return ok;
    }

private Q_SLOTS:
    void initTestCase()
    {
        host = env("TERTULIX_IRC_HOST");
        plainPort = env("TERTULIX_IRC_PLAIN_PORT").toInt();
        // toInt gives 0 for a missing or non-numeric port, so one test covers both. After this
        // QFAIL the test slots do not run but cleanupTestCase does, with both services still null.
        if (host.isEmpty() || plainPort == 0 || env("TERTULIX_NETWORK_CONFIG").isEmpty())
            QFAIL("The local network is not running: start tests/network/start.sh and source its "
                  "env file (scripts/test does both).");
        network = NetworkConfig::load();

        anaNick = uniqueNick("qa");
        bobNick = uniqueNick("qb");
        both = uniqueNick("#qab");
        anaOnly = uniqueNick("#qa");
        ana = connectAs(anaNick);
        bob = connectAs(bobNick);
        QVERIFY(ana->isRegistered());
        QVERIFY(bob->isRegistered());
        // Ana enters before Bob and is therefore the operator; the "@" expected by the later tests
        // rests on this order.
        QVERIFY(join(*ana, both));
        QVERIFY(join(*ana, anaOnly));
        QVERIFY(join(*bob, both));
    }
    void cleanupTestCase()
    {
        if (ana)
            run(ana->disconnect());
        if (bob)
            run(bob->disconnect());
    }

    void twoWhoisInFlightEachGetTheirRecord()
    {
        QHash<QString, IRCUser> records;
        ana->userInfoListeners.add(ana.get(),
                                   [&](const IRCUser &u) { records.insert(u.nick.toLower(), u); });
        // The second WHOIS leaves before the first is answered, so the numerics of each reply must
        // be matched to their own nick. Bob is asked for first, and records is keyed by nick, so
        // the order of the answers does not matter.
        ana->sendWhois(bobNick);
        ana->sendWhois(anaNick);
        QTRY_COMPARE_WITH_TIMEOUT(records.size(), 2, 10000);
        ana->userInfoListeners.removeAll(ana.get());

        const IRCUser b = records.value(bobNick.toLower(), IRCUser({}));
        const IRCUser a = records.value(anaNick.toLower(), IRCUser({}));
        QCOMPARE(b.nick.toLower(), bobNick.toLower());
        QCOMPARE(b.realname, bobNick + QStringLiteral(" - Tertulix"));
        QCOMPARE(b.server, env("TERTULIX_IRC_SERVER_NAME"));
        QVERIFY(b.host && !b.host->isEmpty());
        QVERIFY(b.signonTime);
        // Bob came second and has no operator status, so his channel appears without a prefix. The
        // exact list also shows that none of Ana's channels slipped into his record.
        QCOMPARE(b.channels, QStringList{both});
        QCOMPARE(a.realname, anaNick + QStringLiteral(" - Tertulix"));
        // Ana came first to both channels, so she holds them as operator.
        QStringList anaChannels = a.channels;
        anaChannels.sort();
        QStringList expected{QStringLiteral("@") + both, QStringLiteral("@") + anaOnly};
        expected.sort();
        QCOMPARE(anaChannels, expected);
        QCOMPARE(ana->getUser(bobNick), b);
        QVERIFY(ana->lastWhoisAt().contains(bobNick.toLower()));
        QVERIFY(ana->whoisInProgress().isEmpty());
    }

    void twoWhoInFlightEachGetTheirEntries()
    {
        // The chat has to exist for the WHO answer to fill in its prefixes and hosts, which are
        // read from it at the end.
        ana->ensureChat(IRCService::normalizeChannel(both));
        QList<QList<WhoEntry>> replies;
        ana->whoReplyListeners.add(ana.get(), [&](const QList<WhoEntry> &e) { replies.append(e); });
        ana->sendWho(both);
        ana->sendWho(anaOnly);
        // The client's own WHO refreshes after the joins may answer too; every answer must
        // hold one channel's members only.
        const QString bothKey = IRCService::normalizeChannel(both);
        const QString aloneKey = IRCService::normalizeChannel(anaOnly);
        QHash<QString, QList<WhoEntry>> byChannel;
        // This runs on each poll, so it rebuilds byChannel from nothing. It gives false for an
        // empty reply or one that mixes channels; as replies are never taken out, one such reply
        // fails the test for good. A later reply for the same channel replaces the earlier one.
        const auto sorted = [&] {
            byChannel.clear();
            for (const QList<WhoEntry> &reply : std::as_const(replies)) {
                if (reply.isEmpty())
                    return false;
                const QString ch = IRCService::normalizeChannel(reply.first().channel);
                for (const WhoEntry &e : reply) {
                    if (IRCService::normalizeChannel(e.channel) != ch)
                        return false;
                }
                byChannel.insert(ch, reply);
            }
            return true;
        };
        QTRY_VERIFY_WITH_TIMEOUT(
            sorted() && byChannel.contains(bothKey) && byChannel.contains(aloneKey), 10000);
        ana->whoReplyListeners.removeAll(ana.get());
        QVERIFY(sorted());

        QStringList pair{anaNick, bobNick};
        pair.sort(Qt::CaseInsensitive);
        QCOMPARE(nicksOf(byChannel.value(bothKey)), pair);
        QCOMPARE(nicksOf(byChannel.value(aloneKey)), QStringList{anaNick});
        QCOMPARE(byChannel.value(aloneKey).first().realname,
                 anaNick + QStringLiteral(" - Tertulix"));

        const ChatChannel *c = ana->chat(IRCService::normalizeChannel(both));
        QVERIFY(c);
        QCOMPARE(c->userPrefix(anaNick), QStringLiteral("@"));
        // A member without status has no prefix at all, which is nullopt and not an empty string.
        QCOMPARE(c->userPrefix(bobNick), std::nullopt);
        QString bobHost;
        for (auto it = c->userHosts.cbegin(); it != c->userHosts.cend(); ++it) {
            if (it.key().compare(bobNick, Qt::CaseInsensitive) == 0)
                bobHost = it.value();
        }
        QVERIFY(!bobHost.isEmpty());
        for (const WhoEntry &e : byChannel.value(bothKey)) {
            if (e.nick == bobNick)
                QCOMPARE(bobHost, e.host);
        }
    }

    void listReachesItsListeners()
    {
        // LIST reports the topic, so the test waits for the server to send the change back before
        // asking.
        bool topicSet = false;
        const ListenerHandle h = ana->rawDataListeners.add([&](const QString &line) {
            if (line.contains(QLatin1String(" TOPIC ")))
                topicSet = true;
        });
        QVERIFY(ana->sendRaw(QStringLiteral("TOPIC %1 :tema de prueba").arg(both)));
        QTRY_VERIFY_WITH_TIMEOUT(topicSet, 10000);
        ana->rawDataListeners.remove(h);

        QList<QList<ChannelListEntry>> lists;
        ana->channelListListeners.add(ana.get(),
                                      [&](const QList<ChannelListEntry> &l) { lists.append(l); });
        QVERIFY(ana->sendRaw(QStringLiteral("LIST")));
        // One call with the whole list is expected, not one call for each channel.
        QTRY_COMPARE_WITH_TIMEOUT(lists.size(), 1, 10000);
        ana->channelListListeners.removeAll(ana.get());

        QHash<QString, ChannelListEntry> byName;
        for (const ChannelListEntry &e : std::as_const(lists[0]))
            byName.insert(IRCService::normalizeChannel(e.channel), e);
        const ChannelListEntry pair = byName.value(IRCService::normalizeChannel(both));
        QCOMPARE(pair.users, 2);
        // Only the end is compared, since the server may put the channel's modes before the topic
        // in LIST.
        QVERIFY2(pair.topic.endsWith(QLatin1String("tema de prueba")), qPrintable(pair.topic));
        QCOMPARE(byName.value(IRCService::normalizeChannel(anaOnly)).users, 1);
    }
};

QTEST_MAIN(TestIRCQueriesIntegration)
#include "tst_irc_queries_integration.moc"
