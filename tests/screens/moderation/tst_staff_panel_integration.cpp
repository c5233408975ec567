// "Administración Staff" against the local network, opened from the main menu: the lookup of
// an away IRC operator fills the card, an unknown nick ends in the time-out text, and a GLINE
// on a throw-away client (its own ident) drops it and goes to "Historial de Acciones"; the
// G-line is lifted afterwards.
#include "screens/chat/top_bar.h"
#include "screens/moderation/operator_command_dialog.h"
#include "screens/moderation/staff_admin_panel.h"
#include "screens/people/user_search_card.h"
#include "state/chat/chat_shared_flags.h"
#include "state/moderation/staff_panel.h"
#include "state/people/user_search.h"
#include "support/away_operator_scene.h"
#include "support/local_http_peer.h"
#include "support/main_menu.h"
#include "support/temp_home.h"
#include "support/widget_test_kit.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>

// Drives the staff panel as an IRC operator on a live connection, using a scene that holds a
// second user who is away and also an operator. Each test opens the panel through the main menu
// and searches by typing, then reads the card, the error or the history that results. The ban test
// adds a client of its own and records how to undo the ban, which cleanupTestCase() sends while
// the operator connection is still up. Dialogs are closed between tests so that a lookup by type
// cannot find an older panel.
class TestStaffPanelIntegration : public QObject
{
    Q_OBJECT

    TempHome m_home;
    LocalHttpPeer m_web;
    AwayOperatorScene m_scene;
    // Raw lines to send at the end. A GLINE with a mask and no duration or reason removes that
    // ban.
    QStringList m_liftLines;

    StaffAdminPanel *openFromMainMenu()
    {
        if (!chooseMainMenuEntry(m_scene.screen.get(), QStringLiteral("staff_admin")))
            return nullptr;
        StaffAdminPanel *panel = nullptr;
        // The wait's result is not needed: panel stays null on a time-out, and callers check for
        // that.
        QTest::qWaitFor([&panel] { return (panel = visibleDialog<StaffAdminPanel>()); });
        return panel;
    }

    // Clears the field first, so a second search does not add to the earlier nick, then submits
    // with Return as a user would.
    static void search(StaffAdminPanel *panel, const QString &nick)
    {
        QLineEdit *field = panel->searchCard()->field();
        field->clear();
        QTest::keyClicks(field, nick);
        QTest::keyClick(field, Qt::Key_Return);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        QVERIFY(m_web.listen());
        LocalHttpPeer::Response staff;
        staff.body = R"({"isStaff": true})";
        m_web.setResponse(QStringLiteral("/staff_check.php"), staff);
        m_scene.webApiBase = m_web.baseUrl().toString();
        // Returns the reason for a failure, empty when the scene is up.
        const QString failed =
            m_scene.start(m_home.configPath() + QStringLiteral("/p.json"), "ana", "bob", "#radio");
        if (!failed.isEmpty())
            QFAIL(qPrintable(failed));
        // The menu lists the staff entry only once this flag is true, so opening the panel earlier
        // would fail.
        QTRY_VERIFY(ChatSharedFlags::of(*m_scene.app).isStaffState.value());
        QVERIFY(operUp(m_scene.app->irc()));
    }

    void cleanupTestCase()
    {
        closeOpenDialogs();
        // Lift what the test set, so no later client is refused.
        for (const QString &line : std::as_const(m_liftLines))
            m_scene.app->irc().sendRaw(line);
        // Keeps the event loop turning so the lines can leave the socket before the scene stops.
        QTest::qWait(200);
        m_scene.stop();
    }

    void cleanup() { closeOpenDialogs(); }

    void lookupOfAnAwayOperator()
    {
        StaffAdminPanel *panel = openFromMainMenu();
        QVERIFY(panel);
        search(panel, m_scene.bobNick);
        QTRY_VERIFY_WITH_TIMEOUT(panel->userCard()->isVisible(), 10000);
        const QStringList rows = panel->userCardRows();
        // The two filters work in turn: the row must hold both the label and the channel, and the
        // match is case-sensitive, so the channel has to appear in lower case.
        QVERIFY2(
            !rows.filter(QStringLiteral("Canales: ")).filter(m_scene.channel.toLower()).isEmpty(),
            qPrintable(rows.join(QStringLiteral(" | "))));
        // Only the shape is checked, since the time differs on each run: "Conectado desde:
        // 05/03/2024 14:07" would pass.
        QVERIFY(!rows.filter(QRegularExpression(
                                 QStringLiteral(R"(^Conectado desde: \d\d/\d\d/\d{4} \d\d:\d\d$)")))
                     .isEmpty());
        const QString card = panel->userCard()->findChildren<QLabel *>().first()->text();
        QVERIFY2(card.contains(QStringLiteral("🛡")), qPrintable(card)); // an IRC operator
        // A hidden label with the right text does not count, hence the isVisible() test.
        bool away = false;
        for (QLabel *l : panel->userCard()->findChildren<QLabel *>())
            away = away ||
                   (l->isVisible() && l->text().contains(QStringLiteral("Ausente: en la radio")));
        QVERIFY(away);
    }

    void unknownNickTimesOut()
    {
        StaffAdminPanel *panel = openFromMainMenu();
        QVERIFY(panel);
        const QString nobody = uniqueNick("nadie");
        QElapsedTimer clock;
        clock.start();
        search(panel, nobody);
        QTRY_VERIFY_WITH_TIMEOUT(panel->searchCard()->error()->isVisible(), 10000);
        // The lower bound shows that the error came from waiting: one shown after 200 ms would
        // fail here, even with the right text.
        QVERIFY(clock.elapsed() >= 4500);
        QCOMPARE(panel->searchCard()->error()->text(),
                 QStringLiteral("Tiempo de espera agotado para ") + nobody);
        QVERIFY(!panel->userCard()->isVisible());
    }

    void glineDropsTheThrowawayClient()
    {
        // Its own nick, hence its own ident: the G-line hits nobody else.
        IRCService::Options o;
        o.network = m_scene.network;
        IRCService victim(o);
        // Keeps the client out of channels, which the "Canales: Ninguno" row below relies on.
        victim.autoJoinDefaultChannel = false;
        const QString victimNick = uniqueNick("tira");
        QCOMPARE(run(victim.connect(m_scene.host, victimNick, m_scene.plainPort, false)),
                 QString());
        QCOMPARE(run(victim.waitForRegistration()), QString());

        StaffAdminPanel *panel = openFromMainMenu();
        QVERIFY(panel);
        search(panel, victimNick);
        QTRY_VERIFY_WITH_TIMEOUT(panel->userCard()->isVisible(), 10000);
        QVERIFY(panel->userCardRows().contains(QStringLiteral("Canales: Ninguno")));
        QTest::mouseClick(panel->button(QStringLiteral("user:GLINE")), Qt::LeftButton);
        OperatorCommandDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = visibleDialog<OperatorCommandDialog>()));
        const QString mask = dialog->values().first();
        const std::optional<IRCUser> found = panel->panel().foundUser();
        // The optionals are checked before they are dereferenced to build the expected user@host
        // mask.
        QVERIFY(found && found->username && found->host);
        QCOMPARE(mask, *found->username + u'@' + *found->host);
        // A wildcard ident would ban every user on that host, including the test's own operator
        // connection if it shares it.
        QVERIFY(!mask.startsWith(QLatin1String("*@")));
        // Recorded before the ban is sent, so it is lifted even if a later check ends this test
        // early.
        m_liftLines.append(QStringLiteral("GLINE ") + mask);
        // Field 0 is the mask, 1 the duration and 2 the reason. The hour also bounds the ban if
        // the run dies before cleanup.
        dialog->setFieldText(1, QStringLiteral("1h"));
        auto *reason = qobject_cast<QPlainTextEdit *>(dialog->fields().at(2));
        QTest::keyClicks(reason, QStringLiteral("Flood de prueba"));
        QTest::mouseClick(dialog->actionButton(), Qt::LeftButton);
        QTRY_VERIFY(!visibleDialog<OperatorCommandDialog>());
        // The dialog closing only shows the command was submitted; the dropped connection shows
        // the server applied it.
        QTRY_VERIFY_WITH_TIMEOUT(!victim.isConnected(), 10000);

        QTRY_VERIFY(panel->historyButton()->isVisible());
        QTest::mouseClick(panel->historyButton(), Qt::LeftButton);
        QDialog *history = nullptr;
        QTRY_VERIFY((history = panel->findChild<QDialog *>(QStringLiteral("staffHistory"))));
        auto *rows = history->findChild<QListWidget *>(QStringLiteral("staffHistoryList"));
        // Exactly one entry: the other tests only look users up, and lookups must not be listed as
        // actions.
        QVERIFY(rows && rows->count() == 1);
        QVERIFY(rows->item(0)->text().contains(QStringLiteral("GLINE ") + mask));
        QVERIFY(rows->item(0)->text().contains(QStringLiteral("Flood de prueba • ")));
        run(victim.disconnect(QString()));
    }
};

QTEST_MAIN(TestStaffPanelIntegration)
#include "tst_staff_panel_integration.moc"
