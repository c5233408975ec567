// What the staff panel shows and sends, against the scripted server: the card's rows (idle
// rule, "Ninguno", the sign-on time), the ban mask made from the found user, the ban and KILL
// lines with the history they leave, and a line that cannot go out recording nothing.
#include "services/irc/irc_service.h"
#include "state/moderation/staff_panel.h"
#include "state/people/user_search.h"
#include "support/irc_test_kit.h"
#include "support/scripted_irc_peer.h"

#include <QTest>

// Tests the panel's texts on plain values, then its commands over a real connection to the
// scripted server. In the connected test a WHOIS answer fills the found user, the prefills are
// made from that user, and each run() is checked three ways: by its outcome, by the line at the
// server and by the history.
class TestStaffPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void idleText_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("45") << 45 << "45s";
        QTest::newRow("303") << 303 << "5m 3s";
        QTest::newRow("3599") << 3599 << "59m 59s";
        // From an hour on, the text gives hours and minutes and drops the seconds: 3900 is 1h 5m,
        // while 303 is 5m 3s.
        QTest::newRow("3600") << 3600 << "1h 0m";
        QTest::newRow("3900") << 3900 << "1h 5m";
    }
    void idleText()
    {
        QFETCH(int, seconds);
        QFETCH(QString, text);
        QCOMPARE(StaffPanel::idleText(seconds), text);
    }

    void cardRows()
    {
        IRCUser u(QStringLiteral("bob"));
        u.host = QStringLiteral("bob.example");
        u.signonTime = Timestamp::fromDateTime(QDateTime(QDate(2025, 3, 4), QTime(9, 5)));
        u.idleSeconds = 61;
        // With false the idle row is missing although idleSeconds is set. Unknown fields show "?",
        // and an empty channel list shows "Ninguno".
        QCOMPARE(StaffPanel::cardRows(u, false),
                 (QList<QPair<QString, QString>>{{"Usuario@Host", "?@bob.example"},
                                                 {"Nombre real", "?"},
                                                 {"Servidor", "?"},
                                                 {"Canales", "Ninguno"},
                                                 {"Conectado desde", "04/03/2025 09:05"}}));
        u.channels = {QStringLiteral("#a"), QStringLiteral("#b")};
        u.serverInfo = QStringLiteral("Hub");
        // With true the idle time comes last: 61 seconds as "1m 1s". The server info row appears
        // now that the field has text.
        const auto rows = StaffPanel::cardRows(u, true);
        QVERIFY(rows.contains(qMakePair(QStringLiteral("Info servidor"), QStringLiteral("Hub"))));
        QVERIFY(rows.contains(qMakePair(QStringLiteral("Canales"), QStringLiteral("#a, #b"))));
        QCOMPARE(rows.last(), qMakePair(QStringLiteral("Inactivo"), QStringLiteral("1m 1s")));
    }

    void bansAndKills()
    {
        ScriptedIrcPeer peer;
        QVERIFY(peer.listen());
        peer.autoRegister();
        IRCService::Options o;
        o.network = peerNetwork(peer.port());
        // A short interval keeps the throttle from holding the commands back while the test waits
        // for them.
        o.timings.throttleIntervalMs = 10;
        IRCService irc(o);
        irc.autoJoinDefaultChannel = false;
        QCOMPARE(connectRegistered(irc, peer), QString());
        StaffPanel panel(irc, 2000);
        // Nobody has been found yet, so the typed text is used, without the blanks around it.
        QCOMPARE(panel.banMaskPrefill(QStringLiteral("  bob ")), QStringLiteral("bob"));

        // A found user without an ident: "*" in its place.
        peer.onLine(QStringLiteral("WHOIS bob"), [](ScriptedIrcPeer &p, const QString &) {
            p.send(QStringLiteral(":peer.test 311 Ana bob * bob.example * :Bob"));
            p.send(QStringLiteral(":peer.test 318 Ana bob :End of /WHOIS list."));
        });
        panel.search().searchUser(QStringLiteral("bob"));
        // The answer comes through the event loop, so the test has to wait for it before it asks
        // for the prefills.
        QTRY_VERIFY(panel.foundUser());
        // With nothing typed, the mask is built from the found user's host.
        QCOMPARE(panel.banMaskPrefill({}), QStringLiteral("*@bob.example"));
        QCOMPARE(panel.killNickPrefill({}), QStringLiteral("bob"));

        // Mask or reason missing: nothing.
        QCOMPARE(panel.run(QStringLiteral("GLINE"), {"*@bob.example", "30d", " "}),
                 OperatorCommandRun{});
        // An empty duration is left out of the line, and the reason follows the mask directly.
        QCOMPARE(panel.run(QStringLiteral("GLINE"), {"*@bob.example", "", "Flood"}).outcome,
                 (OperatorOutcome{true, {}}));
        QVERIFY(peer.waitForLine(QStringLiteral("GLINE *@bob.example :Flood")));
        // A duration of "0" is not the same as an empty one: it is sent.
        QVERIFY(panel.run(QStringLiteral("ZLINE"), {"10.0.0.*", "0", "bots"}).outcome.closeDialog);
        QVERIFY(peer.waitForLine(QStringLiteral("ZLINE 10.0.0.* 0 :bots")));
        // KILL needs no reason. Blanks count as none, and the line ends after the nick.
        QVERIFY(panel.run(QStringLiteral("KILL"), {"bob", "  "}).outcome.closeDialog);
        QVERIFY(peer.waitForLine(QStringLiteral("KILL bob")));
        // Exactly one KILL may have gone out, so a command sent twice fails here.
        QCOMPARE(peer.received().filter(QStringLiteral("KILL bob")),
                 QStringList{QStringLiteral("KILL bob")});
        // Three commands were sent and three are recorded, newest first. The GLINE without a
        // reason has left no entry.
        QCOMPARE(panel.history().size(), 3);
        QCOMPARE(panel.history().first().action, QStringLiteral("KILL"));
        QCOMPARE(panel.history().last().target, QStringLiteral("*@bob.example"));
        QCOMPARE(panel.history().last().reason, QStringLiteral("Flood"));

        // A mask of two words cannot go out: the dialog stays, nothing is recorded.
        const OperatorCommandRun refused =
            panel.run(QStringLiteral("SHUN"), {"bob example", "1h", "ruido"});
        QVERIFY(!refused.outcome.closeDialog);
        QCOMPARE(refused.outcome.notice.text,
                 QStringLiteral("⚠️ No se pudo enviar el comando: SHUN"));
        QCOMPARE(panel.history().size(), 3);
    }
};

QTEST_MAIN(TestStaffPanel)
#include "tst_staff_panel.moc"
