// "Autenticarse como IRCop" against the local InspIRCd, from the own sheet of the wired chat
// screen: a wrong password shows the server's refusal and no success; the right one makes the
// user an operator (381), the success notice shows and the sheet reads "Ya autenticado"; a
// reconnect undoes it. The password reaches no log line, no raw line shown, no file.
#include "screens/chat/chat_screen.h"
#include "screens/moderation/operator_command_dialog.h"
#include "screens/moderation/operator_login_dialog.h"
#include "screens/moderation/operator_menu_sheet.h"
#include "screens/moderation/staff_admin_panel.h"
#include "screens/profile/own_profile_sheet.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/app/preference_store.h"
#include "state/chat/chat_screen_state.h"
#include "state/chat/chat_shared_flags.h"
#include "support/irc_test_kit.h"
#include "support/local_http_peer.h"
#include "support/temp_home.h"
#include "support/test_kit.h"
#include "support/widget_test_kit.h"
#include "ui/toast_notice.h"

#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

// Drives a real AppState and ChatScreen against a running IRC server named by environment
// variables, while a local HTTP peer answers the staff check. Qt Test runs the slots in
// declaration order and they share one connection, so the commands expected to be refused must run
// before the slot that logs in as operator. Raw data is collected from before the connection is
// opened until the end, which lets the last slot search the whole session for the passwords. Each
// slot works through the widgets a user would click and then checks both the visible notices and
// the state held by IRCService.
class TestOperatorLoginIntegration : public QObject
{
    Q_OBJECT

    TempHome m_home;
    // Answers /staff_check.php, so the staff flag depends on no outside web service; only the IRC
    // side needs a live server.
    LocalHttpPeer m_web;
    std::unique_ptr<AppState> m_app;
    // Built on *m_app, so it must go first: it is declared later, and cleanupTestCase resets it
    // before it disconnects.
    std::unique_ptr<ChatScreen> m_screen;
    // What rawDataListeners delivered, in order; wrongThenRightPassword searches it for both
    // passwords.
    QStringList m_rawSeen;

    // Gives null when the sheet or its row is missing, or when no login dialog shows before
    // qWaitFor gives up, so callers check the result before using it.
    OperatorLoginDialog *openFromSheet()
    {
        OwnProfileSheet *sheet = m_screen->openOwnProfileSheet();
        if (!sheet || !sheet->row(QStringLiteral("operLogin")))
            return nullptr;
        QTest::mouseClick(sheet->row(QStringLiteral("operLogin")), Qt::LeftButton);
        OperatorLoginDialog *dialog = nullptr;
        // The assignment inside the condition is intended: it keeps the dialog that was found, and
        // a non-null pointer ends the wait.
        QTest::qWaitFor([&dialog] { return (dialog = visibleDialog<OperatorLoginDialog>()); });
        return dialog;
    }

    // Opens the sheet anew for each reading, so the text reflects the operator state of that
    // moment, and closes it so that it does not lie over the next step.
    QString sheetSubtitle()
    {
        OwnProfileSheet *sheet = m_screen->openOwnProfileSheet();
        const QString text = sheet->row(QStringLiteral("operLogin"))->accessibleDescription();
        sheet->close();
        return text;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // QFAIL leaves initTestCase, and Qt Test then runs none of the test slots. m_app is still
        // null at that point, which is why cleanupTestCase tests it.
        if (env("TERTULIX_NETWORK_CONFIG").isEmpty() || env("TERTULIX_OPER_NAME").isEmpty())
            QFAIL("The local network is not running: start tests/network/start.sh and source its "
                  "env file (scripts/test does both).");
        QVERIFY(m_web.listen());
        m_web.setResponse(QStringLiteral("/staff_check.php"), {200, R"({"isStaff": true})"});
        NetworkConfig network = NetworkConfig::load();
        network.webApiBase = m_web.baseUrl().toString();
        AppStateOptions o;
        o.preferencesPath = m_home.configPath() + QStringLiteral("/tertulix/preferences.json");
        o.history.chatHistoryDirectory = m_home.dataPath() + QStringLiteral("/chat_history");
        o.irc.network = network;
        m_app = std::make_unique<AppState>(std::move(o));
        IRCService &irc = m_app->irc();
        irc.autoJoinDefaultChannel = false;
        // Added before connect so that the registration lines are recorded too.
        irc.rawDataListeners.add(this, [this](const QString &data) { m_rawSeen.append(data); });
        QCOMPARE(run(irc.connect(env("TERTULIX_IRC_HOST"), uniqueNick("opa"),
                                 env("TERTULIX_IRC_PLAIN_PORT").toInt(), false)),
                 QString());
        QCOMPARE(run(irc.waitForRegistration()), QString());
        m_screen = std::make_unique<ChatScreen>(*m_app);
        m_screen->resize(1100, 750);
        m_screen->show();
        // The flag turns true only once the HTTP answer has been handled. The slots below open
        // staff tools, so none may start earlier.
        QTRY_VERIFY(ChatSharedFlags::of(*m_app).isStaffState.value());
    }

    void cleanupTestCase()
    {
        closeOpenDialogs();
        m_screen.reset();
        if (m_app)
            run(m_app->irc().disconnect(QStringLiteral("adiós")));
    }

    void emptyFieldsKeepTheDialogOpen()
    {
        OperatorLoginDialog *dialog = openFromSheet();
        QVERIFY(dialog);
        QCOMPARE(dialog->nickField()->text(), m_app->irc().nick());
        QVERIFY(!dialog->alreadyAuthenticatedBox());
        QVERIFY(unnamedControls(dialog).isEmpty());
        // The nick comes filled in with the current one. Giving a password and clearing the nick
        // leaves exactly one empty field, so the refusal is due to the nick alone.
        typeInto(dialog->passwordField(), QStringLiteral("algo"));
        dialog->nickField()->clear();
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        QVERIFY(dialog->isVisible());
        ToastNotice *toast = ToastNotice::current(dialog);
        QVERIFY(toast);
        QCOMPARE(toast->text(), QStringLiteral("Por favor ingresa un nick y contraseña válidos"));
        dialog->reject();
    }

    // Before OPER the server refuses operator commands (481); whoever gave one from a window
    // is told why, over that window and in the conversation that is open.
    void refusedOperatorCommandsSayWhy_data()
    {
        QTest::addColumn<QString>("from");
        QTest::newRow("KILL from the operator menu") << "menu";
        QTest::newRow("GLINE from the staff panel") << "panel";
    }
    void refusedOperatorCommandsSayWhy()
    {
        QFETCH(QString, from);
        IRCService &irc = m_app->irc();
        const QString channel = IRCService::normalizeChannel(uniqueNick("#opref"));
        m_screen->screenState().openChannel(channel);
        // Joined and current are both needed: the refusal is looked for later in the conversation
        // that is open.
        QTRY_VERIFY_WITH_TIMEOUT(irc.isJoined(channel) && irc.currentChannel() == channel, 10000);
        // Remembers the window the command was given from, because the notice is expected over it
        // after the command dialog has closed.
        QWidget *window = nullptr;
        if (from == QLatin1String("menu")) {
            OperatorMenuSheet *sheet = m_screen->openOperatorMenu();
            QVERIFY(sheet);
            window = sheet;
            QTest::mouseClick(sheet->entry(QStringLiteral("KILL")), Qt::LeftButton);
        } else {
            StaffAdminPanel *panel = m_screen->openStaffPanel();
            QVERIFY(panel);
            window = panel;
            QTest::mouseClick(panel->button(QStringLiteral("direct:GLINE")), Qt::LeftButton);
        }
        OperatorCommandDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = visibleDialog<OperatorCommandDialog>()));
        // KILL needs just its first field. The panel's GLINE also needs a reason, field 2, while
        // field 1 keeps the duration the dialog proposes.
        if (from == QLatin1String("menu")) {
            typeInto(qobject_cast<QLineEdit *>(dialog->fields().first()), uniqueNick("nadie"));
        } else {
            dialog->setFieldText(0, QStringLiteral("*@nadie.example"));
            QTest::keyClicks(qobject_cast<QPlainTextEdit *>(dialog->fields().at(2)),
                             QStringLiteral("Flood"));
        }
        QTest::mouseClick(dialog->actionButton(), Qt::LeftButton);
        QTRY_VERIFY(!visibleDialog<OperatorCommandDialog>());

        // Compared up to the opening parenthesis only; what stands inside it is left out of the
        // check.
        const QString why = QStringLiteral("⚠️ Hace falta ser operador de la red (");
        QTRY_VERIFY_WITH_TIMEOUT(ToastNotice::current(window) &&
                                     ToastNotice::current(window)->text().startsWith(why),
                                 10000);
        // And in the conversation, once the window is gone.
        window->close();
        m_screen->rebuildNow();
        const QList<ChatMessage> shown = m_screen->shownMessages();
        QVERIFY(std::any_of(shown.begin(), shown.end(), [&why](const ChatMessage &m) {
            return m.isSystem && m.message.startsWith(why);
        }));
    }

    void wrongThenRightPassword()
    {
        LogCapture log;
        IRCService &irc = m_app->irc();
        const QString name = env("TERTULIX_OPER_NAME");
        // Made from the right password, so it surely differs from it and also contains it: for
        // "abc" it is "malabc".
        const QString wrong = QStringLiteral("mal") + env("TERTULIX_OPER_PASSWORD");
        bool refused = false;
        irc.operRefusedListeners.add(this, [&refused](const QString &) { refused = true; });

        OperatorLoginDialog *dialog = openFromSheet();
        QVERIFY(dialog);
        typeInto(dialog->nickField(), name);
        // Typed with blanks around it. The search below looks for the text without them, which
        // matches a leak with or without the blanks.
        typeInto(dialog->passwordField(), QStringLiteral("  ") + wrong + QStringLiteral(" "));
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        QTRY_VERIFY(!visibleDialog<OperatorLoginDialog>());
        QCOMPARE(m_screen->noticeText(),
                 QStringLiteral("Intentando autenticarse como operador IRC..."));
        // The refusal needs a round trip to the server. Waiting for the listener first means the
        // notice read next is no longer the "Intentando" one.
        QTRY_VERIFY_WITH_TIMEOUT(refused, 10000);
        QVERIFY2(m_screen->noticeText().startsWith(
                     QStringLiteral("⚠️ OPER rechazado: credenciales de operador no válidas (")),
                 qPrintable(m_screen->noticeText()));
        QVERIFY(!irc.isOperator());
        QCOMPARE(sheetSubtitle(), QStringLiteral("Autenticar como operador"));

        const QString right = env("TERTULIX_OPER_PASSWORD");
        dialog = openFromSheet();
        QVERIFY(dialog);
        typeInto(dialog->nickField(), name);
        typeInto(dialog->passwordField(), right);
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(irc.isOperator(), 10000);
        // Polled rather than read once, since the notice may follow the change of isOperator.
        QTRY_COMPARE(m_screen->noticeText(),
                     QStringLiteral("🛡️  Te has identificado como operador IRC exitosamente"));
        QCOMPARE(sheetSubtitle(), QStringLiteral("Ya autenticado"));
        dialog = openFromSheet();
        QVERIFY(dialog && dialog->alreadyAuthenticatedBox());
        dialog->reject();

        // Neither password anywhere: log lines, raw lines, the app's files.
        QVERIFY(m_app->preferences().flush());
        // Each password is looked for as a substring of the lines and as UTF-8 bytes of each file
        // under the config and data directories, subdirectories included.
        for (const QString &secret : {wrong, right}) {
            for (const QString &line : std::as_const(log.lines()))
                QVERIFY2(!line.contains(secret), qPrintable(line));
            for (const QString &line : std::as_const(m_rawSeen))
                QVERIFY2(!line.contains(secret), qPrintable(line));
            for (const QString &root : {m_home.configPath(), m_home.dataPath()}) {
                QDirIterator files(root, QDir::Files, QDirIterator::Subdirectories);
                while (files.hasNext()) {
                    QFile f(files.next());
                    QVERIFY(f.open(QIODevice::ReadOnly));
                    QVERIFY2(!f.readAll().contains(secret.toUtf8()), qPrintable(f.fileName()));
                }
            }
        }
        // Proves that the capture was working: the OPER line was logged, with stars in place of
        // the password. Without this, an empty log would pass the search above.
        QVERIFY(!log.matching(QStringLiteral("OPER ") + name + QStringLiteral(" ***")).isEmpty());

        // A new connection starts without the grant.
        irc.forceReconnect(QStringLiteral("prueba"));
        // Checked twice: right after the reconnect is asked for, when the grant must already be
        // gone, and again once registered, when nothing may have brought it back.
        QVERIFY(!irc.isOperator());
        QTRY_VERIFY_WITH_TIMEOUT(irc.isRegistered(), 20000);
        QVERIFY(!irc.isOperator());
        QCOMPARE(sheetSubtitle(), QStringLiteral("Autenticar como operador"));
    }
};

// The Q_OBJECT class is defined in a .cpp, so its moc output is included at the end, after the
// class.
QTEST_MAIN(TestOperatorLoginIntegration)
#include "tst_operator_login_integration.moc"
