// The profile screen's rules: idle time, robots, the basic lines, the staff badge, the public
// card's texts and how others' texts are cleaned before they are shown.
#include "models/network_config.h"
#include "state/profile/profile_values.h"
#include "state/profile/user_profile.h"

#include <QTest>

using ProfileValues::InfoRow;

// Calls the ProfileValues functions on hand-made IRCUser records and value tables, and the
// ProfileEdit functions on the fields of the edit form, with no server involved. Lines for the
// screen are compared as lists of InfoRow, made of icon, label and value, so their order and any
// missing line count as well. publicCard covers reading the published values and publishList
// writing them, both under the same keys. The last test goes on to UserProfile copies and an empty
// ProfileService.
class TestProfileValues : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void idleTime_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << "0 segundos";
        QTest::newRow("59") << qint64(59) << "59 segundos";
        QTest::newRow("60") << qint64(60) << "1 minutos";
        QTest::newRow("3599") << qint64(3599) << "59 minutos";
        // Unlike WhoisView::formatIdle, this text has no singular and keeps a smaller unit of
        // zero: 3600 s gives one hour and 0 minutes.
        QTest::newRow("3600") << qint64(3600) << "1 horas y 0 minutos";
        // 86399 = 23 * 3600 + 59 * 60 + 59; the last 59 seconds are dropped.
        QTest::newRow("86399") << qint64(86399) << "23 horas y 59 minutos";
        QTest::newRow("86400") << qint64(86400) << "1 días y 0 horas";
        QTest::newRow("3 days 5 h") << qint64(3 * 86400 + 5 * 3600 + 59) << "3 días y 5 horas";
        // A negative time counts as zero.
        QTest::newRow("negative") << qint64(-5) << "0 segundos";
    }
    void idleTime()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(ProfileValues::formatIdleTime(seconds), text);
    }

    void robots_data()
    {
        QTest::addColumn<QString>("nick");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("realname");
        QTest::addColumn<bool>("robot");
        QTest::newRow("ends with bot") << "ChanBot"
                                       << ""
                                       << "" << true;
        QTest::newRow("radio prefix") << "RadioLatina"
                                      << ""
                                      << "" << true;
        QTest::newRow("robot") << "Robot"
                               << ""
                               << "" << true;
        // Neither the word robot itself nor a nick ending in bot, so the plural does not match.
        QTest::newRow("Robots") << "Robots"
                                << ""
                                << "" << false;
        QTest::newRow("robot host") << "Ana"
                                    << "robot.parlanet.es"
                                    << "" << true;
        QTest::newRow("under robot host") << "Ana"
                                          << "x.robot.parlanet.es"
                                          << "" << true;
        // Not under the configured robot host: starting with "robot." inside the network's domain
        // is enough.
        QTest::newRow("robot. prefix") << "Ana"
                                       << "robot.sala.parlanet.es"
                                       << "" << true;
        // The same prefix in the same domain, but the staff part of the host takes it out of the
        // rule.
        QTest::newRow("staff host") << "Ana"
                                    << "robot.netadmin.parlanet.es"
                                    << "" << false;
        // The staff host blocks only the host rule; the real name still decides by itself.
        QTest::newRow("staff host, realname") << "Ana"
                                              << "robot.netadmin.parlanet.es"
                                              << "Robot de Parlanet" << true;
        // One of the words is not enough in the real name.
        QTest::newRow("realname names one word") << "Ana"
                                                 << "h.example"
                                                 << "robot" << false;
        QTest::newRow("person") << "Ana"
                                << "h.example"
                                << "Ana G." << false;
    }
    void robots()
    {
        QFETCH(QString, nick);
        QFETCH(QString, host);
        QFETCH(QString, realname);
        QFETCH(bool, robot);
        // Domain and robot host are set here, so the table does not depend on the defaults of
        // NetworkConfig.
        NetworkConfig net;
        net.networkDomain = QStringLiteral("parlanet.es");
        net.robotHost = QStringLiteral("robot.parlanet.es");
        IRCUser r(nick);
        // An empty column means the field stays unset, as in a record whose WHOIS brought no host.
        if (!host.isEmpty())
            r.host = host;
        if (!realname.isEmpty())
            r.realname = realname;
        QCOMPARE(ProfileValues::isProfileRobot(nick, &r, net), robot);
    }

    void basicLines()
    {
        IRCUser r(QStringLiteral("Bob"));
        r.username = QStringLiteral("bobu");
        // With only the ident known, the host becomes N/A and the connection line still appears;
        // the other lines are left out instead of being shown blank.
        QCOMPARE(ProfileValues::basicInfo(r),
                 (QList<InfoRow>{{"👤", "Usuario", "bobu@N/A"},
                                 {"🔓", "Conexión", "Sin información de SSL"}}));
        r.host = QStringLiteral("bob.example");
        // The literal is split because a hex escape takes in all hex digits that follow, and the B
        // of Bob is one.
        r.realname = QStringLiteral("\x02"
                                    "Bob\x02 Real");
        r.server = QStringLiteral("irc.test");
        r.serverInfo = QStringLiteral("Servidor de pruebas");
        r.isSecure = true;
        // The host is used twice, in the user line and as the virtual IP, and the real name has
        // lost its bold codes.
        QCOMPARE(ProfileValues::basicInfo(r),
                 (QList<InfoRow>{{"👤", "Usuario", "bobu@bob.example"},
                                 {"🪪", "Nombre Real", "Bob Real"},
                                 {"🖥", "Servidor", "irc.test"},
                                 {"ℹ", "Info del Servidor", "Servidor de pruebas"},
                                 {"🛡", "IP Virtual", "bob.example"},
                                 {"🔒", "Conexión", "Segura (SSL/TLS)"}}));
    }

    void statusCard()
    {
        IRCUser r(QStringLiteral("Bob"));
        // A record with neither idle time nor away state gets no card at all.
        QVERIFY(!ProfileValues::showsStatus(r));
        r.idleSeconds = 120;
        // Idle time only, with the idle preference off: the card with its title alone.
        QVERIFY(ProfileValues::showsStatus(r));
        // showsStatus looks at the record alone and statusRows also at the preference, so a shown
        // card can have no rows.
        QVERIFY(ProfileValues::statusRows(r, false, Timestamp::now()).isEmpty());
        QCOMPARE(ProfileValues::statusRows(r, true, Timestamp::now()),
                 (QList<InfoRow>{{"⏱", "Tiempo Inactivo", "2 minutos"}}));
        r.isAway = true;
        r.awayMessage = QStringLiteral("comiendo");
        // value(0) gives a default row when the list is empty, so a missing row fails the
        // comparison instead of stopping the program.
        QCOMPARE(ProfileValues::statusRows(r, false, Timestamp::now()).value(0).value,
                 QStringLiteral("comiendo"));
    }

    void staffBadge_data()
    {
        QTest::addColumn<QString>("info");
        QTest::addColumn<QString>("text");
        // The dash is a mark of this table: the test then leaves operatorInfo unset. Unset and
        // empty must both fall back to the general text.
        QTest::newRow("no text") << "-"
                                 << "Staff Parlanet · Operador IRC";
        QTest::newRow("empty") << ""
                               << "Staff Parlanet · Operador IRC";
        QTest::newRow("text") << "is a Network Administrator"
                              << "Staff Parlanet · is a Network Administrator";
    }
    void staffBadge()
    {
        QFETCH(QString, info);
        QFETCH(QString, text);
        IRCUser r(QStringLiteral("Op"));
        r.isOperator = true;
        if (info != QLatin1String("-"))
            r.operatorInfo = info;
        QCOMPARE(ProfileValues::staffBadgeText(r), text);
    }

    void fieldValues_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("M") << "viriri.gender"
                           << "M"
                           << "Masculino";
        QTest::newRow("F") << "viriri.gender"
                           << "F"
                           << "Femenino";
        QTest::newRow("O") << "viriri.gender"
                           << "O"
                           << "Otro";
        // The codes are matched by exact case; an unknown one is shown as it came.
        QTest::newRow("m stays") << "viriri.gender"
                                 << "m"
                                 << "m";
        // Only a whole number gets the word for years. The two rows after it, a word and 25.5,
        // pass unchanged.
        QTest::newRow("25") << "viriri.age"
                            << "25"
                            << "25 años";
        QTest::newRow("veinte") << "viriri.age"
                                << "veinte"
                                << "veinte";
        QTest::newRow("25.5") << "viriri.age"
                              << "25.5"
                              << "25.5";
        // The key decides, not the value: an M in the city field is not a gender.
        QTest::newRow("city") << "viriri.city"
                              << "M"
                              << "M";
    }
    void fieldValues()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, text);
        QCOMPARE(ProfileValues::formatPublicFieldValue(key, value), text);
    }

    void cleaning_data()
    {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("markup stays text") << "<b>hola</b>"
                                           << "<b>hola</b>";
        // The escape character goes but the rest of its sequence, being printable, stays. The
        // literal is split before the b, which would otherwise be read as part of \x07.
        QTest::newRow("control characters") << QStringLiteral("a\x01\x07"
                                                              "b\x1b[0m")
                                            << "ab[0m";
        // Every line break character becomes a space of its own, so \r\n leaves two.
        QTest::newRow("lines become one") << "uno\ndos\r\ntres"
                                          << "uno dos  tres";
        // The colour digits go together with their code; otherwise 04 would be left in front of
        // the word.
        QTest::newRow("colour codes") << "\x03"
                                         "04rojo\x0f"
                                      << "rojo";
        // The limit counts UTF-16 units, the same units as QString::size().
        QTest::newRow("cut at 300") << QString(100'000, u'x') << QString(300, u'x');
        // The first emoji takes units 300 and 301. Cutting at 300 would leave half of its pair, so
        // it is dropped and 299 units remain.
        QTest::newRow("pair kept whole")
            << QString(299, u'x') + QStringLiteral("😀😀") << QString(299, u'x');
    }
    void cleaning()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(ProfileValues::cleanRemoteText(in), out);
    }

    void publicCardLines()
    {
        // A QHash has no fixed order, so the order of the lines expected below comes from
        // publicCard itself.
        const QHash<QString, QString> values{
            {"display-name", "Bobby"},
            {"viriri.age", " 25 "},
            {"viriri.gender", "M"},
            {"viriri.city", "   "},
            {"viriri.about", "<i>hola</i>\nmundo"},
            {"viriri.country", QString(2000, u'e')}, // over 1,024 bytes: ignored
            {"unknown.key", "x"},
        };
        // The blanks around 25 are trimmed before it is read as a number. The blank city, the
        // oversized country and the unknown key give no line.
        QCOMPARE(ProfileValues::publicCard(values),
                 (QList<InfoRow>{{"👤", "Sexo", "Masculino"},
                                 {"🎂", "Edad", "25 años"},
                                 {"ℹ", "Sobre mí", "<i>hola</i> mundo"},
                                 {"🏷", "Nombre visible", "Bobby"}}));
        QVERIFY(ProfileValues::publicCard({}).isEmpty());
    }

    void savedValues_data()
    {
        QTest::addColumn<QString>("gender");
        QTest::addColumn<QString>("age");
        QTest::addColumn<QString>("about");
        QTest::addColumn<QString>("link");
        // An optional without a value becomes the bare key, so one list shows writes, removals and
        // their order.
        QTest::addColumn<QStringList>("writes"); // "key=value", or the key alone for a removal
        // City and country are not filled in by this test and so appear as removals. A filled link
        // is written to viriri.profile and leaves viriri.url alone.
        QTest::newRow("age with blanks, link filled")
            << "M"
            << " 25 "
            << "uno\ndos"
            << " https://a.example "
            << QStringList{"viriri.gender=M",      "viriri.age=25",
                           "viriri.city",          "viriri.country",
                           "viriri.about=uno dos", "viriri.profile=https://a.example"};
        // An age that is not a number is removed, not published as typed. A link of blanks counts
        // as empty, and then both viriri.profile and viriri.url are removed.
        QTest::newRow("text age, emptied link")
            << ""
            << "abc"
            << ""
            << "  "
            << QStringList{"viriri.gender", "viriri.age",     "viriri.city", "viriri.country",
                           "viriri.about",  "viriri.profile", "viriri.url"};
        // The line breaks become blanks, and the blanks at the start are then trimmed, which
        // leaves x.
        QTest::newRow("empty age")
            << "O"
            << ""
            << "\r\n x"
            << ""
            << QStringList{"viriri.gender=O", "viriri.age",     "viriri.city", "viriri.country",
                           "viriri.about=x",  "viriri.profile", "viriri.url"};
    }
    void savedValues()
    {
        QFETCH(QString, gender);
        QFETCH(QString, age);
        QFETCH(QString, about);
        QFETCH(QString, link);
        QFETCH(QStringList, writes);
        ProfileEdit::Fields f;
        // The field is left unset for an empty column, which publishList turns into a removal.
        if (!gender.isEmpty())
            f.gender = gender;
        f.age = age;
        f.about = QString(about)
                      .replace(QStringLiteral("\\n"), QStringLiteral("\n"))
                      .replace(QStringLiteral("\\r"), QStringLiteral("\r"));
        f.link = link;
        QStringList got;
        for (const auto &[key, value] : ProfileEdit::publishList(f))
            got.append(value ? key + u'=' + *value : key);
        QCOMPARE(got, writes);
    }

    void personalRecord()
    {
        // Split at the commas, trimmed, and blank parts dropped: five parts give three interests.
        QCOMPARE(ProfileEdit::parseInterests(QStringLiteral("Música, ,Cine ,, Rock")),
                 (QStringList{"Música", "Cine", "Rock"}));
        QCOMPARE(ProfileEdit::parseAge(QStringLiteral(" 25 ")), std::optional<int>(25));
        // Text that is no number gives no value, so it cannot be taken for an age of 0.
        QCOMPARE(ProfileEdit::parseAge(QStringLiteral("abc")), std::nullopt);
        QCOMPARE(ProfileEdit::genderSymbol(QStringLiteral("M")), QStringLiteral("♂"));
        QCOMPARE(ProfileEdit::genderSymbol(QStringLiteral("F")), QStringLiteral("♀"));
        QCOMPARE(ProfileEdit::genderSymbol(QStringLiteral("O")), QStringLiteral("⚧"));
        // A copy keeps nick, role and creation time; score and flags start again.
        UserProfile p;
        p.nick = QStringLiteral("Ana");
        p.role = UserProfile::Role::ircop;
        p.score = 70;
        p.flagA = true;
        // The designated initializer names just the field to change, here rulesAccepted.
        const UserProfile c = p.copyWith({.rulesAccepted = true});
        QCOMPARE(c.nick, p.nick);
        QCOMPARE(c.role, UserProfile::Role::ircop);
        QCOMPARE(c.createdAt, p.createdAt);
        // 50 is the starting score; the 70 set above must not be carried over.
        QCOMPARE(c.score, 50);
        QVERIFY(!c.flagA);
        QVERIFY(c.rulesAccepted);
        // A new service knows no profiles, so the lookup has to come back without one, even for
        // the nick used above.
        QVERIFY(!ProfileService().lookup(QStringLiteral("Ana")));
    }
};

QTEST_MAIN(TestProfileValues)
#include "tst_profile_values.moc"
