// What the WHOIS dialog shows of a record: idle and sign-on texts, the robot tests, and which
// sections and rows a record gives.
#include "models/network_config.h"
#include "state/people/whois_view.h"

#include <QTest>

using namespace WhoisView;

namespace {

// Calls the functions of WhoisView directly, with no server: idle and sign-on texts, the robot
// tests, and build, which turns an IRCUser into the dialog's Content. rowTexts flattens the
// sections of that Content into a list of strings, so one comparison covers titles, rows and their
// order. Most cases come from data tables, and the current time is passed in as an argument, which
// keeps the sign-on texts independent of the day the tests run.
QStringList rowTexts(const Content &c)
{
    QStringList out;
    for (const Section &s : c.sections) {
        // The brackets set titles apart from rows, and a section without rows still leaves its
        // title in the list.
        out.append(u'[' + s.title + u']');
        for (const Row &r : s.rows)
            out.append(r.label + QStringLiteral(": ") + r.value);
    }
    return out;
}

} // namespace

class TestWhoisView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void idleTexts_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        // Seconds stay plural even for one, while minutes, hours and days below have a singular.
        QTest::newRow("one second") << qint64(1) << QStringLiteral("1 segundos");
        QTest::newRow("59") << qint64(59) << QStringLiteral("59 segundos");
        QTest::newRow("60") << qint64(60) << QStringLiteral("1 minuto");
        // 3599 / 60 is 59 whole minutes. The 59 seconds left over are dropped, not rounded up to
        // an hour.
        QTest::newRow("59 min") << qint64(3599) << QStringLiteral("59 minutos");
        QTest::newRow("3660") << qint64(3660) << QStringLiteral("1 hora 1 minuto");
        // A smaller unit that comes to zero is left out: two hours, with no minutes after them.
        QTest::newRow("7200") << qint64(7200) << QStringLiteral("2 horas");
        QTest::newRow("7320") << qint64(7320) << QStringLiteral("2 horas 2 minutos");
        // 90000 = 86400 + 3600, one day and one hour, both in the singular.
        QTest::newRow("90000") << qint64(90000) << QStringLiteral("1 día 1 hora");
        QTest::newRow("two days") << qint64(172800) << QStringLiteral("2 días");
        QTest::newRow("days and hours")
            << qint64(3 * 86400 + 5 * 3600 + 59) << QStringLiteral("3 días 5 horas");
    }
    void idleTexts()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(formatIdle(seconds), text);
    }

    void signonTexts_data()
    {
        QTest::addColumn<QDateTime>("signon");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("text");
        // A fixed moment, so the weekdays and dates expected below can be worked out by hand.
        const QDateTime now(QDate(2026, 3, 12), QTime(10, 30)); // a Thursday
        QTest::newRow("minutes ago")
            << now.addSecs(-600) << now << QStringLiteral("Hoy a las 10:20");
        // Whole periods of 24 hours, not calendar days.
        QTest::newRow("yesterday's date, 23 h ago")
            << now.addSecs(-23 * 3600) << now << QStringLiteral("Hoy a las 11:30");
        // 25 hours hold one whole period of 24, hence yesterday; the clock time is 10:30 less one
        // hour.
        QTest::newRow("25 h ago") << now.addSecs(-25 * 3600) << now
                                  << QStringLiteral("Ayer a las 09:30");
        // From two whole periods up to six the weekday is named and the year left out; Thursday
        // the 12th less three days is Monday the 9th.
        QTest::newRow("three days")
            << now.addDays(-3) << now << QStringLiteral("lunes 9 de marzo a las 10:30");
        // A minute more than six days is still six whole periods, so the weekday form holds.
        QTest::newRow("six days") << now.addDays(-6).addSecs(-60) << now
                                  << QStringLiteral("viernes 6 de marzo a las 10:29");
        // At seven whole periods the weekday would be ambiguous: it gives way to the year.
        QTest::newRow("a week") << now.addDays(-7) << now
                                << QStringLiteral("5 de marzo de 2026 a las 10:30");
        QTest::newRow("last year") << QDateTime(QDate(2025, 12, 24), QTime(8, 5)) << now
                                   << QStringLiteral("24 de diciembre de 2025 a las 08:05");
        // A sign-on two minutes ahead gives a negative age, which counts as today.
        QTest::newRow("clock behind the server")
            << now.addSecs(120) << now << QStringLiteral("Hoy a las 10:32");
    }
    void signonTexts()
    {
        QFETCH(QDateTime, signon);
        QFETCH(QDateTime, now);
        QFETCH(QString, text);
        QCOMPARE(formatSignon(Timestamp::fromDateTime(signon), Timestamp::fromDateTime(now)), text);
    }

    void robotRecords_data()
    {
        QTest::addColumn<QString>("nick");
        QTest::addColumn<QString>("ident");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("realname");
        QTest::addColumn<bool>("robot");
        // QTest turns plain literals into QString values, so they fit the QString columns.
        QTest::newRow("person") << "Ana"
                                << "ana"
                                << "ana.example"
                                << "Ana" << false;
        QTest::newRow("ends with bot") << "RadioBot"
                                       << "r"
                                       << "x.example"
                                       << "" << true;
        QTest::newRow("begins with radio") << "radio_noche"
                                           << "r"
                                           << "x.example"
                                           << "" << true;
        // All in capitals: the nick tests ignore case.
        QTest::newRow("robot") << "ROBOT"
                               << "r"
                               << "x.example"
                               << "" << true;
        QTest::newRow("robot host") << "Pepe"
                                    << "p"
                                    << "robot.parlanet.es"
                                    << "" << true;
        // A host below the robot host counts like the robot host itself.
        QTest::newRow("under the robot host") << "Pepe"
                                              << "p"
                                              << "a.robot.parlanet.es"
                                              << "" << true;
        // Starts with "robot." too, but lies under the staff name and not under the robot host.
        QTest::newRow("staff host") << "Pepe"
                                    << "p"
                                    << "robot.netadmin.parlanet.es"
                                    << "" << false;
        QTest::newRow("says so in its name") << "Vigia"
                                             << "v"
                                             << "x.example"
                                             << "Robot de Parlanet" << true;
        // The word robot alone in the real name is not enough.
        QTest::newRow("only one word") << "Vigia"
                                       << "v"
                                       << "x.example"
                                       << "Un robot" << false;
        // Blanks are not trimmed here.
        QTest::newRow("blank after bot") << "bot "
                                         << "b"
                                         << "x.example"
                                         << "" << false;
    }
    void robotRecords()
    {
        QFETCH(QString, nick);
        QFETCH(QString, ident);
        QFETCH(QString, host);
        QFETCH(QString, realname);
        QFETCH(bool, robot);
        IRCUser u(nick);
        u.username = ident;
        u.host = host;
        u.realname = realname;
        // A default NetworkConfig is passed, so the host rows above depend on its built-in values.
        QCOMPARE(isRobotWhoisRecord(u, NetworkConfig{}), robot);
    }

    void officialOnlyInItsChannel()
    {
        // Nick and channel must both match, whatever their case. The three lines below break one
        // condition at a time: another channel, no channel, another nick.
        QVERIFY(isOfficialRobot(QStringLiteral("Parlanet"), QStringLiteral("#Parlanet")));
        QVERIFY(!isOfficialRobot(QStringLiteral("parlanet"), QStringLiteral("#sala")));
        QVERIFY(!isOfficialRobot(QStringLiteral("parlanet"), std::nullopt));
        QVERIFY(!isOfficialRobot(QStringLiteral("ana"), QStringLiteral("#parlanet")));
    }

    void fullRecordGivesEverySection()
    {
        const Timestamp now = Timestamp::fromDateTime(QDateTime(QDate(2026, 3, 12), QTime(10, 0)));
        IRCUser u(QStringLiteral("Bob"));
        u.username = QStringLiteral("bobu");
        u.host = QStringLiteral("bob.example");
        // Server texts come with their colour and bold codes removed.
        u.realname = QStringLiteral("\x03"
                                    "04Bob\x03 \x02"
                                    "de la Sala\x02");
        u.server = QStringLiteral("irc.peer.test");
        u.serverInfo = QStringLiteral("Servidor de pruebas");
        u.idleSeconds = 3660;
        // 3600'000 ms is one hour, so the sign-on of a record seen at 10:00 reads 09:00.
        u.signonTime = now.addMillis(-3600'000);
        u.isAway = true;
        u.awayMessage = QStringLiteral("comiendo");
        u.isOperator = true;
        u.operatorInfo = QStringLiteral("is an IRC operator");
        u.isSecure = true;
        u.channels = {QStringLiteral("@#sala"), QStringLiteral("+#otra")};

        // The fourth argument lets the idle time through: the same record built with false at the
        // end of this test loses that row.
        const Content c = build(u, false, false, true, now);
        QCOMPARE(c.realname, QStringLiteral("Bob de la Sala"));
        QCOMPARE(
            rowTexts(c),
            (QStringList{"[Información de conexión]", "Usuario: bobu@bob.example",
                         "Conexión: Segura (SSL/TLS)", "[Servidor]", "Servidor: irc.peer.test",
                         "Información: Servidor de pruebas", "[Estado y actividad]",
                         "Estado: Ausente", "Mensaje ausente: comiendo",
                         "Tiempo inactivo: 1 hora 1 minuto", "Conectado desde: Hoy a las 09:00"}));
        // These indexes are in range because the comparison above has passed; a failing QCOMPARE
        // leaves the test before reaching them.
        QCOMPARE(c.sections[0].rows[1].tone, Tone::good);
        QCOMPARE(c.sections[2].rows[0].tone, Tone::warning);
        // Operator text and channels travel in fields of their own, outside the sections, and the
        // channels keep their @ and + prefixes.
        QVERIFY(c.isOperator);
        QCOMPARE(c.operatorText, QStringLiteral("is an IRC operator"));
        QCOMPARE(c.channels, (QStringList{"@#sala", "+#otra"}));

        // The idle time stays hidden unless the user asked for it.
        QVERIFY(!rowTexts(build(u, false, false, false, now)).join(u'|').contains(u"inactivo"));
    }

    void sparseRecords_data()
    {
        QTest::addColumn<bool>("withHost");
        QTest::addColumn<bool>("idleOnly");
        QTest::addColumn<QStringList>("rows");
        // A nick not on the network: the service ends its WHOIS with an empty record.
        QTest::newRow("empty") << false << false << QStringList{"[Información de conexión]"};
        // The missing ident is shown as N/A rather than hiding the host. With isSecure not set
        // there is no connection row either.
        QTest::newRow("host without ident")
            << true << false << QStringList{"[Información de conexión]", "Usuario: N/A@h.example"};
        // An idle time alone opens the section, yet stays hidden with the setting off.
        QTest::newRow("idle only, hidden")
            << false << true << QStringList{"[Información de conexión]", "[Estado y actividad]"};
    }
    void sparseRecords()
    {
        QFETCH(bool, withHost);
        QFETCH(bool, idleOnly);
        QFETCH(QStringList, rows);
        IRCUser u(QStringLiteral("Nadie"));
        if (withHost)
            u.host = QStringLiteral("h.example");
        if (idleOnly)
            u.idleSeconds = 5;
        // The real clock does no harm here: no record in this table has a sign-on time.
        const Content c = build(u, false, false, false, Timestamp::now());
        QCOMPARE(rowTexts(c), rows);
        QVERIFY(!c.isOperator);
        QVERIFY(c.channels.isEmpty());
        // A record without a real name leaves the field without a value, which differs from an
        // empty text.
        QVERIFY(!c.realname);
    }
};

QTEST_GUILESS_MAIN(TestWhoisView)
#include "tst_whois_view.moc"
