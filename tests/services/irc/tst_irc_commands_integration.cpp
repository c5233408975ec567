// The user's, server-information and operator commands against the local InspIRCd and Anope
// of tests/network: what the server does with each line, and how the replies come back. One
// client is an IRC operator; another stands in for the network's operator service nick, so the
// relayed commands can be read where they arrive.
#include "base/app_error.h"
#include "services/irc/irc_service.h"
#include "services/irc/server_info_result.h"
#include "support/irc_test_kit.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

namespace {

// Waits for a received line that satisfies the test, reading from the moment of the call.
class RawWatch
{
public:
    // Create the watch before the command it is meant to observe, because lines received earlier
    // are not kept. The data is split on CRLF since one callback may carry several lines; a line
    // that matches twice is kept twice.
    RawWatch(IRCService &s, std::function<bool(const QString &)> test)
        : m_service(s)
    {
        m_handle = s.rawDataListeners.add([this, test](const QString &data) {
            for (const QString &line : data.split(QStringLiteral("\r\n"))) {
                if (!line.isEmpty() && test(line))
                    m_seen.append(line);
            }
        });
    }
    // The listener holds a pointer to this object, so it has to go before the object does, or the
    // next received line would write to a dead list.
    ~RawWatch() { m_service.rawDataListeners.remove(m_handle); }
    // Returns at once if a matching line is already there, otherwise runs the event loop until one
    // comes. False means the time ran out.
    bool wait(int timeoutMs = 10000)
    {
        return QTest::qWaitFor([this] { return !m_seen.isEmpty(); }, timeoutMs);
    }
    QStringList seen() const { return m_seen; }

private:
    // Held by reference, so the service must outlive the watch; the destructor still calls it.
    IRCService &m_service;
    ListenerHandle m_handle = 0;
    QStringList m_seen;
};

using Op = std::function<bool(IRCService &)>;
using AwayEvent = std::pair<bool, std::optional<QString>>;

} // namespace

// Lets Op be used as a test data column, so that a table row can carry the call to make and QFETCH
// can hand it back.
Q_DECLARE_METATYPE(Op)

class TestIRCCommandsIntegration : public QObject
{
    Q_OBJECT

    QString host;
    // Zero stands for "not set": toInt() also gives 0 for an empty or non-numeric value, and
    // initTestCase() refuses to start with it.
    int plainPort = 0;
    NetworkConfig network;
    IRCTimings timings;

    // These three connections live through the whole run and are shared by the tests, so a test
    // that changes their state has to put it back or come last.
    std::unique_ptr<IRCService> ana; // IRC operator, channel operator
    std::unique_ptr<IRCService> bob;
    std::unique_ptr<IRCService> service; // plays the operator service nick
    QString anaNick;
    QString bobNick;
    QString serviceNick;
    QString channel;

    // Hands back a service even when connecting or registering failed: errors are just logged, so
    // the caller has to check isRegistered(). The options are taken from the members at this
    // moment, and later changes to network or timings do not go through here again.
    std::unique_ptr<IRCService> connectAs(const QString &nick)
    {
        IRCService::Options o;
        o.network = network;
        o.timings = timings;
        auto s = std::make_unique<IRCService>(o);
        // Set before connecting, so that the clients are in no channel but the ones a test joins.
        s->autoJoinDefaultChannel = false;
        // Both awaited calls report through a string, where empty means success.
        const QString error = run(s->connect(host, nick, plainPort, false));
        if (!error.isEmpty())
            qWarning() << "connect:" << error;
        const QString registration = run(s->waitForRegistration());
        if (!registration.isEmpty())
            qWarning() << "registration:" << registration;
        return s;
    }

    // Joins and waits for the end of the channel's NAMES.
    static bool join(IRCService &s, const QString &ch)
    {
        // 366 closes the NAMES reply. The spaces around the channel keep a longer name from
        // matching: "#qc1" is not found in a line about "#qc12".
        RawWatch names(s, [ch](const QString &l) {
            return l.contains(QLatin1String(" 366 ")) && l.contains(u' ' + ch + u' ');
        });
        s.joinChannel(ch);
        // True needs both the server's line and the service's own record of the channel, so
        // callers may use chat(ch) right afterwards.
        return names.wait() && QTest::qWaitFor([&] { return s.isJoinedChannel(ch); }, 5000);
    }

    // Starts a request and waits for its result view to end.
    static std::unique_ptr<ServerInfoResult> collect(IRCService &s, const Op &request,
                                                     bool *sent = nullptr)
    {
        // The return value goes to the caller through sent and does not stop the wait, so a
        // refused request still yields a result object.
        const bool ok = request(s);
        if (sent)
            *sent = ok;
        // Built straight after the request and before the wait below runs the event loop.
        auto result = std::make_unique<ServerInfoResult>(s, QStringLiteral("x"));
        // 30 seconds is well above the largest server timing set in initTestCase(), 8 seconds, so
        // a slow request can end by its own limits first. Running out is just a warning here;
        // tests that care check isFinished().
        if (!QTest::qWaitFor([&] { return result->isFinished(); }, 30000))
            qWarning() << "no result in time";
        return result;
    }

    // An empty needle is contained in any string, so it would match the first line there is;
    // callers with computed needles must rule that out.
    static bool anyContains(const QStringList &lines, const QString &needle)
    {
        for (const QString &l : lines) {
            if (l.contains(needle))
                return true;
        }
        return false;
    }

private Q_SLOTS:
    void initTestCase()
    {
        host = env("TERTULIX_IRC_HOST");
        plainPort = env("TERTULIX_IRC_PLAIN_PORT").toInt();
        // A failure here keeps the test functions from running, but cleanupTestCase() is still
        // called, with the three services null.
        if (host.isEmpty() || plainPort == 0 || env("TERTULIX_NETWORK_CONFIG").isEmpty() ||
            env("TERTULIX_OPER_NAME").isEmpty())
            QFAIL("The local network is not running: start tests/network/start.sh and source its "
                  "env file (scripts/test does both).");
        network = NetworkConfig::load();
        serviceNick = uniqueNick("qcop");
        // Has to be set before the first connectAs(), which copies the network into the options.
        // The third client then takes this same nick and receives what is relayed to it.
        network.ircopNick = serviceNick;
        // Also copied by connectAs(), so these values must be in place before the clients are
        // made.
        timings.serverReplyMs = 2500;
        timings.serverConnectReplyMs = 3000;
        timings.serverReplyLimitMs = 6000;
        timings.serverResultTimeoutMs = 8000;

        anaNick = uniqueNick("qca");
        bobNick = uniqueNick("qcb");
        channel = uniqueNick("#qc");
        ana = connectAs(anaNick);
        bob = connectAs(bobNick);
        service = connectAs(serviceNick);
        QVERIFY(ana->isRegistered());
        QVERIFY(bob->isRegistered());
        QVERIFY(service->isRegistered());
        // The order matters: the first to enter a new channel becomes its operator. Ana must come
        // before Bob, or her kick and ban would be refused and Bob's refusals would not happen.
        QVERIFY(join(*ana, channel));
        QVERIFY(join(*bob, channel));

        // Operator status is needed by the server information tests further down, such as rehash,
        // which the server denies to Bob.
        QVERIFY(operUp(*ana));
        QVERIFY(ana->isOperator());
    }
    void cleanupTestCase()
    {
        // Walks pointers to the owners, not the services, so that each can be reset. The null
        // check covers a start that failed before the clients were made, and the disconnect is
        // awaited before the object is destroyed.
        for (auto *s : {&ana, &bob, &service}) {
            if (*s)
                run((*s)->disconnect());
            s->reset();
        }
    }

    // ---- User commands ----

    void awayIsConfirmedAndSeenByOthers()
    {
        QList<AwayEvent> events;
        const ListenerHandle h =
            ana->ownAwayListeners.add([&](bool a, const std::optional<QString> &m) {
                events.append({a, m});
            });
        RawWatch nowAway(*ana, [](const QString &l) { return l.contains(QLatin1String(" 306 ")); });
        QVERIFY(ana->setAway(QStringLiteral("Comiendo\nvuelvo pronto")));
        QVERIFY(nowAway.wait());
        // The newline is expected as a space: a raw newline would end the IRC line and cut the
        // text after "Comiendo".
        const std::optional<QString> text(QStringLiteral("Comiendo vuelvo pronto"));
        // One setAway() gives two equal events. The comparison is retried because the second may
        // still be on its way when the 306 line has been seen.
        QTRY_COMPARE(events, (QList<AwayEvent>{{true, text}, {true, text}}));

        std::optional<IRCUser> seen;
        // Replies about other nicks, or without the away flag, are passed over, so seen is filled
        // by an answer that really shows Ana as away.
        const ListenerHandle u = bob->userInfoListeners.add([&](const IRCUser &user) {
            if (user.nick.compare(anaNick, Qt::CaseInsensitive) == 0 && user.isAway)
                seen = user;
        });
        bob->sendWhois(anaNick);
        QTRY_VERIFY_WITH_TIMEOUT(seen.has_value(), 10000);
        QCOMPARE(seen->awayMessage, text);
        bob->removeUserListener(u);

        RawWatch back(*ana, [](const QString &l) { return l.contains(QLatin1String(" 305 ")); });
        QVERIFY(ana->clearAway());
        QVERIFY(back.wait());
        // Two events from going away and one from coming back; the last carries no text at all,
        // which is different from an empty one.
        QTRY_COMPARE(events.size(), 3);
        QCOMPARE(events.last(), AwayEvent(false, std::nullopt));
        // The listener refers to the local list, and Ana outlives this function, so it must be
        // removed before returning.
        ana->ownAwayListeners.remove(h);
    }

    void nickChangeIsConfirmed()
    {
        auto carol = connectAs(uniqueNick("qcc"));
        QVERIFY(carol->isRegistered());
        const QString next = uniqueNick("qcd");
        QStringList confirmed;
        carol->ownNickListeners.add([&](const QString &n) { confirmed.append(n); });
        // Asking for the nick already in use is turned down.
        QVERIFY(!carol->changeNick(carol->nick()));
        QVERIFY(carol->changeNick(next));
        // The requested nick is known at once, while nick() is checked after the server's
        // confirmation has arrived.
        QCOMPARE(carol->requestedNick(), next);
        QTRY_COMPARE_WITH_TIMEOUT(confirmed, QStringList{next}, 10000);
        QCOMPARE(carol->nick(), next);
        run(carol->disconnect());
    }

    void refusalOfATypedCommandIsShownWhereTyped_data()
    {
        // The rows use placeholders that the test fills in itself: %1 becomes the channel and %2
        // Ana's nick.
        QTest::addColumn<QString>("typed"); // "%1" is the channel
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("numeric");
        QTest::addColumn<QString>("subject"); // what the shown line names first
        QTest::newRow("topic as a member") << "/topic otro tema"
                                           << "TOPIC %1 :otro tema"
                                           << "482"
                                           << "%1";
        QTest::newRow("kick as a member") << "/kick %2"
                                          << "KICK %1 %2"
                                          << "482"
                                          << "%1";
        // Here the refusal is about the mode letter and not the channel, so the shown line has to
        // begin with "Y". Bob is no channel operator, yet the numeric expected is 472 and not 482.
        QTest::newRow("unknown channel mode") << "/mode %1 +Y"
                                              << "MODE %1 +Y"
                                              << "472"
                                              << "Y";
    }
    void refusalOfATypedCommandIsShownWhereTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QString, line);
        QFETCH(QString, numeric);
        QFETCH(QString, subject);
        // Takes its text by value because replace() changes the string in place; the fetched row
        // stays as it was.
        const auto filled = [this](QString text) {
            return text.replace(QStringLiteral("%1"), channel)
                .replace(QStringLiteral("%2"), anaNick);
        };
        QStringList shown;
        // Compares a single UTF-16 unit, the bare sign. The full mark in head below has a
        // variation selector after it, which this test does not look at.
        const auto handle = bob->messageListeners.add([&](const ChatMessage &m) {
            if (m.isSystem && m.channel == channel && m.message.startsWith(u'⚠'))
                shown.append(m.message);
        });
        // Numeric and nick together, as in " 482 nick ", so that the same digits elsewhere in a
        // line do not count.
        RawWatch refusal(*bob, [&](const QString &l) {
            return l.contains(u' ' + numeric + u' ' + bobNick + u' ');
        });
        // The note goes first, so that the service knows what was typed, and in which channel,
        // before the server's refusal can arrive.
        bob->noteUserCommand(channel, filled(typed));
        QVERIFY(bob->sendRaw(filled(line)));
        QVERIFY(refusal.wait());
        QTRY_COMPARE(shown.size(), 1);
        // The server's own words, after what it talks about.
        const QString head = QStringLiteral("⚠️ ") + filled(subject) + QStringLiteral(": ");
        // Requires more than five characters after the head. This proves that the server's text is
        // there without fixing its wording.
        QVERIFY2(shown.first().startsWith(head) && shown.first().size() > head.size() + 5,
                 qPrintable(shown.first()));
        bob->messageListeners.remove(handle);
        // The refused commands have changed nothing: Bob is still a member in Ana's view.
        QVERIFY(ana->chat(channel)->users.contains(bobNick));
    }

    void namesListsTheMembers()
    {
        RawWatch names(*ana, [this](const QString &l) {
            return l.contains(QLatin1String(" 353 ")) && l.contains(bobNick);
        });
        // Asked for in capitals on purpose: the reply must still end up in the chat stored under
        // the original spelling.
        QVERIFY(ana->requestNames(channel.toUpper()));
        QVERIFY(names.wait());
        QTRY_VERIFY(ana->chat(channel)->users.contains(bobNick));
    }

    void kickReachesTheMember()
    {
        auto carol = connectAs(uniqueNick("qcc"));
        const QString carolNick = carol->nick();
        QVERIFY(join(*carol, channel));
        // Without this wait the check after the kick could pass merely because Ana had not yet
        // seen Carol join.
        QTRY_VERIFY_WITH_TIMEOUT(ana->chat(channel)->users.contains(carolNick), 10000);
        QList<std::pair<QString, QString>> kicked;
        carol->kickedListeners.add([&](const QString &c, const QString &r) {
            kicked.append({c, r});
        });
        QVERIFY(ana->kick(channel, carolNick, QStringLiteral("fuera de aquí")));
        // Checked without waiting: the member leaves Ana's own list during the call, before the
        // event loop can bring the server's line.
        QVERIFY(!ana->chat(channel)->users.contains(carolNick));
        QTRY_COMPARE_WITH_TIMEOUT(kicked.size(), 1, 10000);
        QCOMPARE(kicked[0], std::make_pair(channel, QStringLiteral("fuera de aquí")));
        // On the kicked side the chat itself is gone, not just its member list.
        QVERIFY(!carol->chat(channel));
        run(carol->disconnect());
    }

    void banListComesBack()
    {
        // A fresh mask for each run, of the form *!*@name.example, which fits none of the test's
        // clients.
        const QString mask = QStringLiteral("*!*@%1.example").arg(uniqueNick("ban"));
        RawWatch set(*ana, [mask](const QString &l) {
            return l.contains(QLatin1String(" MODE ")) && l.contains(mask);
        });
        QVERIFY(ana->sendRaw(QStringLiteral("MODE %1 +b %2").arg(channel, mask)));
        QVERIFY(set.wait());
        // The second round shows that a new list replaces the old one: if entries were appended,
        // the size would be 2.
        for (int round = 0; round < 2; ++round) {
            // 368 closes the ban list, so the entries are complete when it is seen. Each round
            // needs its own watch, because one that has already matched would return from wait()
            // at once.
            RawWatch end(*ana, [](const QString &l) { return l.contains(QLatin1String(" 368 ")); });
            QVERIFY(ana->requestBanList(channel));
            QVERIFY(end.wait());
            const QList<BanEntry> bans = ana->chat(channel)->bans;
            QCOMPARE(bans.size(), 1);
            QCOMPARE(bans[0].mask, mask);
        }
    }

    void ignoredNickIsAnsweredAndDropped()
    {
        QList<ChatMessage> toAna;
        const ListenerHandle h = ana->messageListeners.add([&](const ChatMessage &m) {
            if (m.nick == bobNick)
                toAna.append(m);
        });
        // The network has no IGNORE command of its own: the server says so.
        RawWatch unknown(*ana, [](const QString &l) {
            return l.contains(QLatin1String(" 421 ")) && l.contains(QLatin1String(" IGNORE "));
        });
        // Ignored in capitals and looked up below in the normal spelling, so the match must not
        // depend on case.
        QVERIFY(ana->ignoreUser(bobNick.toUpper()));
        QVERIFY(unknown.wait());
        QVERIFY(ana->isIgnored(bobNick));

        // The notice comes back to Bob in answer to his message. Waiting for it gives the empty
        // list below its meaning: the message was dealt with and is not just late.
        RawWatch protectedNotice(*bob, [](const QString &l) {
            return l.contains(QLatin1String("NOTICE")) &&
                   l.contains(QLatin1String("Este usuario tiene protegido por el modo +P"));
        });
        QVERIFY(bob->sendPrivateMessage(anaNick, QStringLiteral("¿me ignoras?")));
        QVERIFY(protectedNotice.wait());
        QVERIFY(toAna.isEmpty());

        QVERIFY(ana->unignoreUser(bobNick));
        QVERIFY(bob->sendPrivateMessage(anaNick, QStringLiteral("¿y ahora?")));
        // Exactly one message, the second: the one sent while ignored is not delivered afterwards.
        QTRY_COMPARE_WITH_TIMEOUT(toAna.size(), 1, 10000);
        QCOMPARE(toAna[0].message, QStringLiteral("¿y ahora?"));
        ana->messageListeners.remove(h);
    }

    void nickServiceStatus()
    {
        auto dora = connectAs(uniqueNick("qce"));
        const QString doraNick = dora->nick();
        // The same nick is asked about twice: 0 before it is registered, 3 once its owner is
        // logged in.
        QCOMPARE(QCoro::waitFor(ana->queryNickStatus(doraNick)), std::optional<int>(0));
        QVERIFY(dora->sendRaw(QStringLiteral("PRIVMSG NickServ :REGISTER %1 %2@test.local")
                                  .arg(uniqueNick("pw"), doraNick)));
        // Registration is answered asynchronously; asking for the status before the account is set
        // could still give the old value.
        QTRY_VERIFY_WITH_TIMEOUT(dora->account().has_value(), 10000);
        QCOMPARE(QCoro::waitFor(ana->queryNickStatus(doraNick.toUpper())), std::optional<int>(3));
        run(dora->disconnect());
    }

    // InspIRCd has no metadata: nothing is sent.
    void metadataNeedsTheCapability()
    {
        QVERIFY(!ana->supportsMetadata());
        QVERIFY(!ana->setMetadata(QStringLiteral("*"), QStringLiteral("color"),
                                  QStringLiteral("#00ff00")));
        QVERIFY(!ana->listMetadata(bobNick));
    }

    // ---- Server information, as an operator ----

    void serverInformation_data()
    {
        // The service is a parameter of the request, so the table does not depend on which client
        // runs it.
        QTest::addColumn<Op>("request");
        QTest::addColumn<QString>("expected");
        using S = IRCService;
        // This value comes from the environment and may be empty, which the test rejects before
        // using it.
        QTest::newRow("time") << Op([](S &s) { return s.requestTime(); })
                              << env("TERTULIX_IRC_SERVER_NAME");
        QTest::newRow("lusers") << Op([](S &s) { return s.requestLusers(); })
                                << QStringLiteral("Current global users");
        QTest::newRow("admin") << Op([](S &s) { return s.requestAdmin(); })
                               << QStringLiteral("Email: admin@test.local");
        QTest::newRow("version") << Op([](S &s) { return s.requestVersion(); })
                                 << QStringLiteral("InspIRCd-3");
        QTest::newRow("motd") << Op([](S &s) { return s.requestMotd(); })
                              << QStringLiteral("Tertulix local test network.");
        QTest::newRow("map") << Op([](S &s) { return s.requestMap(); })
                             << QStringLiteral("services.test.local");
        QTest::newRow("links") << Op([](S &s) { return s.requestLinks(); })
                               << QStringLiteral("services.test.local");
        QTest::newRow("stats") << Op([](S &s) { return s.requestStats(QStringLiteral("u")); })
                               << QStringLiteral("Server up");
        QTest::newRow("rehash") << Op([](S &s) { return s.sendRehash(); })
                                << QStringLiteral("Successfully rehashed");
        // InspIRCd 3 has no TRACE: its refusal ends the request.
        QTest::newRow("trace") << Op([this](S &s) { return s.requestTrace(bobNick); })
                               << QStringLiteral("TRACE Unknown command");
        // The services server is already part of the network, so the request ends in a refusal
        // that can be recognised and the links stay as they are.
        QTest::newRow("connect, already linked")
            << Op([](S &s) { return s.serverConnect(QStringLiteral("services.test.local"), 7000); })
            << QStringLiteral("already exists on the network");
        QTest::newRow("squit, no such server") << Op([](S &s) {
            return s.serverSquit(QStringLiteral("nowhere.test"), QStringLiteral("prueba"));
        }) << QStringLiteral("does not exist on the network");
    }
    void serverInformation()
    {
        QFETCH(Op, request);
        QFETCH(QString, expected);
        // Needed because anyContains() accepts any line for an empty text, which would make the
        // row pass without checking anything.
        QVERIFY(!expected.isEmpty());
        bool sent = false;
        const auto result = collect(*ana, request, &sent);
        QVERIFY(sent);
        QVERIFY(result->isFinished());
        // A finished result is not enough, since one that ran out of time is finished too.
        QVERIFY(!result->timedOut());
        QVERIFY2(anyContains(result->lines(), expected), qPrintable(result->lines().join(u'|')));
        // The rows share one connection, so a request left pending here would reach into the next
        // row.
        QVERIFY(!ana->pendingServerInfo());
    }

    void notAnOperatorIsRefused()
    {
        // The same call as the "rehash" row, but from a client without operator status: the
        // refusal has to arrive as a line of the result.
        const auto result = collect(*bob, [](IRCService &s) { return s.sendRehash(); });
        QVERIFY(anyContains(result->lines(), QStringLiteral("Permission Denied")));
    }

    // InspIRCd 3 takes its own server name as the argument of DIE and RESTART; anything else
    // is refused without a word to us, and the server stays up.
    void shutdownWithAWrongArgumentIsRefused_data()
    {
        QTest::addColumn<Op>("request");
        QTest::newRow("die") << Op(
            [](IRCService &s) { return s.serverDie(QStringLiteral("no-es-el-servidor")); });
        QTest::newRow("restart") << Op(
            [](IRCService &s) { return s.serverRestart(QStringLiteral("no-es-el-servidor")); });
    }
    void shutdownWithAWrongArgumentIsRefused()
    {
        QFETCH(Op, request);
        const auto result = collect(*ana, request);
        QVERIFY(result->isFinished());
        // Silence is the expected outcome, so the view must end by itself with nothing in it.
        QVERIFY(!result->hasResults());
        // A second request on the same connection gets an answer, which shows that the server is
        // still up.
        const auto time = collect(*ana, [](IRCService &s) { return s.requestTime(); });
        QVERIFY(time->hasResults());
    }

    // The server repeats MKPASSWD's password in its answer; the result never shows it.
    void mkpasswdAnswerIsMasked()
    {
        // Unique, so finding it in the result could not be a coincidence with other text.
        const QString password = uniqueNick("pw");
        // Reads the raw line beside the result, to tell an answer that was masked from one that
        // never came.
        RawWatch hashed(*ana, [](const QString &l) {
            return l.contains(QLatin1String("hashed password for"));
        });
        // Both commands go out within one request, so a single view has to collect the two
        // answers. The second is sent only if the first was accepted.
        const auto result = collect(*ana, [password](IRCService &s) {
            return s.serverSquit(QStringLiteral("nowhere.test")) &&
                   s.sendMkpasswd(QStringLiteral("sha256 ") + password);
        });
        QVERIFY(hashed.wait());
        QVERIFY2(anyContains(result->lines(), QStringLiteral("hashed password for *** is")),
                 qPrintable(result->lines().join(u'|')));
        QVERIFY(!anyContains(result->lines(), password));
    }

    // UnrealIRCd's commands that InspIRCd does not have: the lines reach the server as they
    // are.
    void unrealOnlyCommandsReachTheServer_data()
    {
        QTest::addColumn<Op>("op");
        QTest::addColumn<QString>("command");
        QTest::newRow("tsctl") << Op([](IRCService &s) {
            return s.sendTsctl(QStringLiteral("alltime"));
        }) << QStringLiteral("TSCTL");
        QTest::newRow("dccdeny") << Op([](IRCService &s) {
            return s.sendDccDeny(QStringLiteral("*.exe"));
        }) << QStringLiteral("DCCDENY");
        QTest::newRow("undccdeny")
            << Op([](IRCService &s) { return s.sendUndccDeny(QStringLiteral("*.exe")); })
            << QStringLiteral("UNDCCDENY");
    }
    void unrealOnlyCommandsReachTheServer()
    {
        QFETCH(Op, op);
        QFETCH(QString, command);
        // 421 is the unknown command reply and repeats the command. The surrounding spaces keep
        // DCCDENY from matching a reply about UNDCCDENY.
        RawWatch answer(*ana, [command](const QString &l) {
            return l.contains(QLatin1String(" 421 ")) && l.contains(u' ' + command + u' ');
        });
        QVERIFY(op(*ana));
        QVERIFY(answer.wait());
    }

    // ---- Relayed to the operator service ----

    void relayedCommandsArrive_data()
    {
        QTest::addColumn<Op>("op");
        // The exact text the service nick must receive: the command's name with its arguments, and
        // a colon before free text.
        QTest::addColumn<QString>("text");
        using S = IRCService;
        QTest::newRow("locops") << Op([](S &s) { return s.sendLocops(QStringLiteral("hola")); })
                                << QStringLiteral("LOCOPS :hola");
        QTest::newRow("admind") << Op([](S &s) {
            return s.sendAdminNotice(QStringLiteral("a los admins"));
        }) << QStringLiteral("ADMIND :a los admins");
        // The newline becomes a space, so that both words stay in one relayed message.
        QTest::newRow("globops") << Op([](S &s) {
            return s.sendGlobops(QStringLiteral("uno\ndos"));
        }) << QStringLiteral("GLOBOPS :uno dos");
        QTest::newRow("wallops") << Op([](S &s) { return s.sendWallops(QStringLiteral("aviso")); })
                                 << QStringLiteral("WALLOPS :aviso");
        QTest::newRow("saprivmsg")
            << Op([this](S &s) { return s.sapMessage(bobNick, QStringLiteral("hola Bob")); })
            << QStringLiteral("SAPRIVMSG %1 :hola Bob").arg(bobNick);
        QTest::newRow("svsnick") << Op([this](S &s) {
            return s.svsNick(bobNick, QStringLiteral("Roberto"));
        }) << QStringLiteral("SVSNICK %1 Roberto").arg(bobNick);
        // The channel is passed without its first character, "qc..." for "#qc...", and the text
        // must still carry the full name: the sign is put back on the way.
        QTest::newRow("samode") << Op([this](S &s) {
            return s.saMode(channel.mid(1), QStringLiteral("+v"), bobNick);
        }) << QStringLiteral("SAMODE %1 +v %2").arg(channel, bobNick);
        QTest::newRow("sapart") << Op([this](S &s) { return s.saPart(bobNick, channel); })
                                << QStringLiteral("SAPART %1 %2").arg(bobNick, channel);
    }
    void relayedCommandsArrive()
    {
        QFETCH(Op, op);
        QFETCH(QString, text);
        QStringList arrived;
        // Keeps what comes from Ana and leaves out anything else sent to the service nick.
        const ListenerHandle h = service->messageListeners.add([&](const ChatMessage &m) {
            if (m.nick == anaNick)
                arrived.append(m.message);
        });
        QVERIFY(op(*ana));
        // Compares the whole list, so a command that had been split into two messages would not
        // match.
        QTRY_COMPARE_WITH_TIMEOUT(arrived, QStringList{text}, 10000);
        service->messageListeners.remove(h);
        // The sender's side: the relayed line is also kept in Ana's private chat with the service
        // nick, found here by its lower-case spelling.
        const ChatChannel *shown = ana->chat(serviceNick.toLower());
        QVERIFY(shown);
        QCOMPARE(shown->messages.last().message, text);
    }

    // Last: Bob leaves for good.
    void partLeavesTheChannel()
    {
        // Qt Test runs the slots in the order they are declared, so nothing after this needs Bob
        // in the channel.
        QVERIFY(bob->partChannel(channel));
        // His own chat and the list of channels to restore are updated during the call, without
        // waiting for the server.
        QVERIFY(!bob->chat(channel));
        QVERIFY(!bob->restoreChannels().contains(channel));
        // Ana learns of it from the server, hence the wait.
        QTRY_VERIFY_WITH_TIMEOUT(!ana->chat(channel)->users.contains(bobNick), 10000);
        QVERIFY(!bob->closedChannels().contains(channel));
    }
};

// Runs with a core application and no GUI, which is enough for the event loop that the network and
// the waits depend on.
QTEST_GUILESS_MAIN(TestIRCCommandsIntegration)
#include "tst_irc_commands_integration.moc"
