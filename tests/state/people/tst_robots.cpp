// Robots: the rules that tell a robot from a person (nick, recorded host, the user's list,
// WHOIS records) on one table, and the stored list with its built-in entries.
#include "models/chat_channel.h"
#include "models/irc_user.h"
#include "models/network_config.h"
#include "models/robot_rules.h"
#include "state/app/preference_store.h"
#include "state/people/robot_list_notifier.h"
#include "support/temp_home.h"

#include <QTest>
#include <memory>

namespace {

// Runs the robot rules over tables of nicks, hosts and WHOIS fields, then follows the stored list
// through several starts. Three rule functions get the same case and may answer differently, since
// they weigh the nick, the recorded host and the list in different ways. The list tests build a
// notifier on a preference store, change it, flush, and open the same file again as the next start
// would. This helper reduces a list to its nicks, so order and content can be compared at once.
QStringList nicks(const QList<RobotEntry> &entries)
{
    QStringList out;
    for (const RobotEntry &e : entries)
        out.append(e.nick);
    return out;
}

// Order counts: whole lists are compared with this one, and tests pick entries by position (0
// Parlanet, 1 Quirlo, 5 Chan). It has sixteen nicks, the size editsReplaceInPlace expects; adding
// a built-in means changing that number too.
const QStringList kBuiltIn{"Parlanet", "Quirlo", "SeenAllBot", "Stats",  "YoutubeBot", "Chan",
                           "Nick",     "Memo",   "Ircop",      "Global", "ipvirtual",  "botita",
                           "Z",        "Futbol", "x",          "idle"};

} // namespace

class TestRobots : public QObject
{
    Q_OBJECT

    TempHome m_home;
    int m_n = 0;
    QString m_path;
    NetworkConfig m_network;

    // A fresh store gets a new numbered file; passing false opens the last path again, as a
    // restart would. That needs an earlier fresh call in the same test, and a flush of the first
    // store for its changes to be seen.
    std::unique_ptr<PreferenceStore> prefs(bool fresh = true)
    {
        if (fresh) {
            ++m_n;
            m_path = m_home.configPath() + QStringLiteral("/r%1.json").arg(m_n);
        }
        auto p = std::make_unique<PreferenceStore>(m_path);
        p->load();
        return p;
    }

private Q_SLOTS:
    void eachRuleOnTheSameCases_data()
    {
        // host: what the channel records for the member ("" none; "-" the channel is unknown).
        QTest::addColumn<QString>("nick");
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("withList");
        QTest::addColumn<bool>("memberRobot");   // nick rules and recorded host only
        QTest::addColumn<bool>("channelMember"); // the user's list first
        QTest::addColumn<bool>("robotNick");     // before a WHOIS
        QTest::newRow("ends with bot") << "Abbot"
                                       << "" << false << true << true << true;
        // The blanks reach the rules untouched, because the test trims the nick just for addUser.
        // The rules must therefore trim it themselves, both to see "radio" at the start and to
        // find the member.
        QTest::newRow("radio, blanks around") << "  RadioLatina  "
                                              << "" << false << true << true << true;
        // The ending decides: "Robots" contains "bot" but ends in "s", while "ROBOT" in the next
        // row passes in capitals.
        QTest::newRow("Robots is a person") << "Robots"
                                            << "" << false << false << false << false;
        QTest::newRow("ROBOT") << "ROBOT"
                               << "" << false << true << true << true;
        // The network's own name counts as a robot by the nick rules, but not for
        // isRobotChannelMember when the list is empty. This is why the middle answer differs from
        // the other two.
        QTest::newRow("network name") << "parlanet"
                                      << "" << false << true << false << true;
        QTest::newRow("robot host in capitals")
            << "ana"
            << "ROBOT.PARLANET.ES" << false << true << true << true;
        QTest::newRow("under the robot host")
            << "ana"
            << "users.robot.parlanet.es" << false << true << true << true;
        // "robot" may also be the first label with other labels between it and the domain, here
        // "cdn".
        QTest::newRow("robot. under the domain")
            << "ana"
            << "robot.cdn.parlanet.es" << false << true << true << true;
        // An admin label turns the answer round even though the host starts with "robot." and lies
        // under the domain. The next two rows do the same with "staff-admin" and with "admin"
        // placed before the robot host.
        QTest::newRow("netadmin host")
            << "ana"
            << "robot.netadmin.parlanet.es" << false << false << false << false;
        QTest::newRow("admin host")
            << "ana"
            << "robot.staff-admin.parlanet.es" << false << false << false << false;
        QTest::newRow("admin under the robot host")
            << "ana"
            << "admin.robot.parlanet.es" << false << false << false << false;
        // The text does end in "robot.parlanet.es", so a plain ends-with test would accept it. The
        // match has to begin at a dot or at the start of the host.
        QTest::newRow("look-alike host")
            << "ana"
            << "probot.parlanet.es" << false << false << false << false;
        QTest::newRow("channel unknown") << "ana"
                                         << "-" << false << false << false << false;
        // Without a channel record there is no host to look at, yet the nick alone still decides.
        QTest::newRow("bot nick, channel unknown") << "ChanBot"
                                                   << "-" << false << true << true << true;
        // Quirlo is listed without a host, so the nick is enough, in any letter case. The nick
        // rules alone say no, hence the first false.
        QTest::newRow("listed nick") << "QUIRLO"
                                     << "" << true << false << true << true;
        QTest::newRow("listed, host part matches") << "Vigia"
                                                   << "10.0.0.5" << true << false << true << true;
        QTest::newRow("listed, other host") << "vigia"
                                            << "192.168.1.9" << true << false << false << false;
        // With no recorded host there is nothing to contradict the entry, so the nick is enough.
        QTest::newRow("listed, host unknown") << "Vigia"
                                              << "" << true << false << true << true;
        // The built-in entry wants "Parlanet.Es" in the host, and "parlanet.users.example" does
        // not have it, so the list says no. The other two functions still say yes through the
        // network name, as in the row without a list.
        QTest::newRow("built-in host part not met")
            << "Parlanet"
            << "parlanet.users.example" << true << true << false << true;
    }
    void eachRuleOnTheSameCases()
    {
        QFETCH(QString, nick);
        QFETCH(QString, host);
        QFETCH(bool, withList);
        QFETCH(bool, memberRobot);
        QFETCH(bool, channelMember);
        QFETCH(bool, robotNick);
        ChatChannel channel(QStringLiteral("#sala"));
        // Two kinds of "nothing known" are kept apart: "-" adds no member and passes a null
        // channel, while "" adds the member with no host.
        if (host != QLatin1String("-"))
            channel.addUser(nick.trimmed(),
                            host.isEmpty() ? std::nullopt : std::optional<QString>(host));
        const ChatChannel *record = host == QLatin1String("-") ? nullptr : &channel;
        QList<RobotEntry> list;
        if (withList) {
            // The list is the built-ins plus one entry with a partial host, so entries with no
            // host, a met host and an unmet host are all tried.
            list = RobotRules::defaultRobots(m_network);
            RobotEntry vigia;
            vigia.nick = QStringLiteral("Vigia");
            vigia.host = QStringLiteral("10.0.0.");
            list.append(vigia);
        }
        QCOMPARE(RobotRules::isChannelMemberRobot(record, nick, m_network), memberRobot);
        QCOMPARE(RobotRules::isRobotChannelMember(record, nick, list, m_network), channelMember);
        QCOMPARE(RobotRules::isRobotNick(nick, list, record, m_network), robotNick);
    }

    void whoisRecords_data()
    {
        QTest::addColumn<QString>("nick");
        QTest::addColumn<QString>("ident");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("realname");
        QTest::addColumn<bool>("robot");
        QTest::newRow("radio nick") << "radio_noche"
                                    << ""
                                    << ""
                                    << "" << true;
        // Here the nick is taken as it stands: the leading blank keeps "radio" from being at the
        // start. The channel rules above do trim.
        QTest::newRow("not trimmed") << " radio"
                                     << ""
                                     << ""
                                     << "" << false;
        QTest::newRow("robot host") << "ana"
                                    << "ana"
                                    << "robot.parlanet.es"
                                    << "" << true;
        QTest::newRow("staff host") << "ana"
                                    << "ana"
                                    << "robot.admin.parlanet.es"
                                    << "" << false;
        QTest::newRow("full name says so") << "zeta"
                                           << "z"
                                           << "h.example"
                                           << "Robot de Parlanet" << true;
        // The bare word is not enough as a full name, while "Robot de Parlanet" in the row above
        // is.
        QTest::newRow("only the word robot") << "zeta"
                                             << "z"
                                             << "h.example"
                                             << "robot" << false;
        QTest::newRow("ident says so") << "zeta"
                                       << "robot-parlanet"
                                       << "h.example"
                                       << "" << true;
    }
    void whoisRecords()
    {
        QFETCH(QString, nick);
        QFETCH(QString, ident);
        QFETCH(QString, host);
        QFETCH(QString, realname);
        QFETCH(bool, robot);
        IRCUser u(nick);
        // An empty cell leaves the field unset, not set to an empty text, so the rule also meets
        // absent values.
        if (!ident.isEmpty())
            u.username = ident;
        if (!host.isEmpty())
            u.host = host;
        if (!realname.isEmpty())
            u.realname = realname;
        QCOMPARE(RobotRules::isRobotWhoisRecord(u, m_network), robot);
    }

    void firstStartStoresTheBuiltInRobots()
    {
        auto p = prefs();
        RobotListNotifier robots(*p, m_network);
        QCOMPARE(nicks(robots.value()), kBuiltIn);
        QCOMPARE(robots.value().first().host, QStringLiteral("Parlanet.Es"));
        // An entry without a host part has no value here and is stored as a JSON null, as the text
        // below shows for Quirlo.
        QVERIFY(!robots.value().at(1).host);
        QCOMPARE(robots.value().at(5).icon, QStringLiteral("🤖"));
        // The stored text is compared literally, so the order of the keys (nick, icon, host) and
        // the lack of spaces are part of the check. Building the notifier was enough to write it.
        QVERIFY(
            p->getString(QStringLiteral("custom_robots"))
                .startsWith(QStringLiteral(
                    R"([{"nick":"Parlanet","icon":"🤖","host":"Parlanet.Es"},{"nick":"Quirlo","icon":"🤖","host":null})")));
    }

    void missingBuiltInsComeBackAtTheEnd()
    {
        auto p = prefs();
        // Set before the notifier is built, which reads the list on construction. The number as
        // nick, the bare "x" and the entry with a numeric host are dropped; a missing host is
        // fine, as STATS shows.
        p->setString(QStringLiteral("custom_robots"),
                     QStringLiteral(R"([{"nick":"Mio","icon":"🦾","host":"1.2.3"},)"
                                    R"({"nick":"STATS","icon":"📊"},{"nick":7},"x",)"
                                    R"({"nick":"Otro","icon":"🤖","host":5}])"));
        RobotListNotifier robots(*p, m_network);
        QStringList expected{"Mio", "STATS"};
        // STATS stands for the built-in Stats whatever its case, so Stats is not added again: 2
        // stored entries and 15 built-ins make 17.
        for (const QString &b : kBuiltIn) {
            if (b != QLatin1String("Stats"))
                expected.append(b);
        }
        QCOMPARE(nicks(robots.value()), expected);
        QCOMPARE(robots.value().first().host, QStringLiteral("1.2.3"));
        // Written back with the built-ins.
        auto again = prefs(false);
        QVERIFY(p->flush());
        // Opened again after the flush, because a store loaded earlier holds what the file had
        // then.
        again = prefs(false);
        RobotListNotifier reloaded(*again, m_network);
        QCOMPARE(nicks(reloaded.value()), expected);
    }

    void editsReplaceInPlace()
    {
        auto p = prefs();
        RobotListNotifier robots(*p, m_network);
        RobotEntry e;
        e.nick = QStringLiteral("quirlo");
        e.icon = QStringLiteral("🦾");
        robots.addOrReplace(e);
        // The whole entry is replaced, spelling included: "quirlo" now stands where "Quirlo" was,
        // and the size stays 16.
        QCOMPARE(robots.value().at(1), e);
        QCOMPARE(robots.value().size(), 16);
        e.nick = QStringLiteral("Nuevo");
        robots.addOrReplace(e);
        QCOMPARE(robots.value().last().nick, QStringLiteral("Nuevo"));
        RobotEntry renamed = e;
        renamed.nick = QStringLiteral("Renombrado");
        robots.updateRobot(QStringLiteral("NUEVO"), renamed);
        QCOMPARE(robots.value().last().nick, QStringLiteral("Renombrado"));
        // An unknown nick changes nothing and adds nothing: 16 built-ins and the renamed entry
        // make 17.
        robots.updateRobot(QStringLiteral("nadie"), e);
        QCOMPARE(robots.value().size(), 17);
        robots.removeRobot(QStringLiteral("STATS"));
        QVERIFY(!nicks(robots.value()).contains(QStringLiteral("Stats")));
        QVERIFY(p->flush());
        auto again = prefs(false);
        RobotListNotifier reloaded(*again, m_network);
        // A removed built-in is back after the next start, at the end.
        QCOMPARE(reloaded.value().last().nick, QStringLiteral("Stats"));
        // The edited built-in keeps its place and icon after the restart; "quirlo" counts as
        // present, so the default does not come back over it.
        QCOMPARE(reloaded.value().at(1).icon, QStringLiteral("🦾"));
    }

    void anUnreadableListIsKeptAsideAndNotOverwritten()
    {
        auto p = prefs();
        p->setString(QStringLiteral("custom_robots"), QStringLiteral("[{roto"));
        RobotListNotifier robots(*p, m_network);
        QCOMPARE(nicks(robots.value()), kBuiltIn);
        // The unreadable text stays under its own key and a copy goes under the damaged key, while
        // the built-ins serve from memory.
        QCOMPARE(p->getString(QStringLiteral("custom_robots")), QStringLiteral("[{roto"));
        QCOMPARE(p->getString(QStringLiteral("custom_robots_damaged")), QStringLiteral("[{roto"));
    }
};

QTEST_GUILESS_MAIN(TestRobots)
#include "tst_robots.moc"
