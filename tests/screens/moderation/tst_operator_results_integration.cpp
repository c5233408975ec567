// The operator menu's results dialogs against the local InspIRCd, as an IRC operator: each
// information command opened from the menu lists the server's own reply lines, and TRACE,
// which this server does not know, shows its refusal.
#include "screens/chat/chat_screen.h"
#include "screens/moderation/operator_command_dialog.h"
#include "screens/moderation/operator_menu_sheet.h"
#include "screens/moderation/server_reply_dialog.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/chat/chat_shared_flags.h"
#include "support/irc_test_kit.h"
#include "support/local_http_peer.h"
#include "support/temp_home.h"
#include "support/test_kit.h"
#include "support/widget_test_kit.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

// Runs one signed-in operator session through a table of menu commands. The fixture connects,
// gains operator rights and shows the chat screen once; each row then opens the menu, clicks an
// entry, fills in the command dialog if the row has an argument, and checks the title and lines of
// the results dialog. All rows share the same connection and screen, so dialogs are closed after
// each one. The staff answer comes from a local HTTP peer while the replies come from the IRC
// server, and both have to be ready before the first row.
class TestOperatorResultsIntegration : public QObject
{
    Q_OBJECT

    TempHome m_home;
    LocalHttpPeer m_web;
    std::unique_ptr<AppState> m_app;
    // Built from *m_app, so it is declared after it: members are destroyed in reverse order, and
    // the screen goes first.
    std::unique_ptr<ChatScreen> m_screen;

private Q_SLOTS:
    void initTestCase()
    {
        // A failure here makes Qt Test skip the rows, but cleanupTestCase() still runs, with m_app
        // null.
        if (env("TERTULIX_NETWORK_CONFIG").isEmpty() || env("TERTULIX_OPER_NAME").isEmpty())
            QFAIL("The local network is not running: start tests/network/start.sh and source its "
                  "env file (scripts/test does both).");
        QVERIFY(m_web.listen());
        LocalHttpPeer::Response staff;
        staff.body = R"({"isStaff": true})";
        // Set before the connection is made, because the staff check is asked at registration.
        m_web.setResponse(QStringLiteral("/staff_check.php"), staff);
        NetworkConfig network = NetworkConfig::load();
        network.webApiBase = m_web.baseUrl().toString();
        AppStateOptions o;
        o.preferencesPath = m_home.configPath() + QStringLiteral("/prefs.json");
        o.history.chatHistoryDirectory = m_home.dataPath() + QStringLiteral("/chat_history");
        o.irc.network = network;
        // REHASH's reply is what came within its wait.
        o.irc.timings.serverReplyMs = 1500;
        // The options are moved from here, so the paths, network and timings must all be filled in
        // above.
        m_app = std::make_unique<AppState>(std::move(o));
        IRCService &irc = m_app->irc();
        irc.autoJoinDefaultChannel = false;
        // run() gives back the error text, and an empty string means success.
        QCOMPARE(run(irc.connect(env("TERTULIX_IRC_HOST"), uniqueNick("opr"),
                                 env("TERTULIX_IRC_PLAIN_PORT").toInt(), false)),
                 QString());
        QCOMPARE(run(irc.waitForRegistration()), QString());
        // OPER is only accepted from a registered client, hence the wait just above.
        QVERIFY(operUp(irc));
        m_screen = std::make_unique<ChatScreen>(*m_app);
        m_screen->resize(1100, 800);
        m_screen->show();
        // The staff answer arrives asynchronously over HTTP, so the flag is polled.
        QTRY_VERIFY(ChatSharedFlags::of(*m_app).isStaffState.value());
    }

    void cleanup() { closeOpenDialogs(); }

    void cleanupTestCase()
    {
        closeOpenDialogs();
        // The screen goes while the app it refers to still exists and before the connection is
        // closed.
        m_screen.reset();
        if (m_app)
            run(m_app->irc().disconnect(QStringLiteral("adiós")));
    }

    // An empty argument means the menu entry leads straight to the results; "u" or "Nadie" means a
    // command dialog has to be filled in first.
    void resultsListTheServersLines_data()
    {
        const QString server = env("TERTULIX_IRC_SERVER_NAME");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("argument"); // for the dialogs (STATS, TRACE)
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("expected"); // a piece one of the rows holds
        QTest::newRow("LINKS") << "LINKS"
                               << ""
                               << "Lista de Servidores" << server;
        QTest::newRow("MAP") << "MAP"
                             << ""
                             << "Mapa de la Red" << server;
        QTest::newRow("MOTD") << "MOTD"
                              << ""
                              << "Mensaje del Día"
                              << "Tertulix local test network.";
        QTest::newRow("STATS u") << "STATS"
                                 << "u"
                                 << "Estadísticas del Servidor"
                                 << "Server up";
        QTest::newRow("LUSERS") << "LUSERS"
                                << ""
                                << "Estadísticas de Usuarios"
                                << "users";
        QTest::newRow("TIME") << "TIME"
                              << ""
                              << "Hora del Servidor" << server;
        QTest::newRow("ADMIN") << "ADMIN"
                               << ""
                               << "Información de Administración"
                               << "Test Admin";
        QTest::newRow("REHASH") << "REHASH"
                                << ""
                                << "Recarga de Configuración"
                                << "Rehash";
        // The refusal is expected as an ordinary row under the usual title, not as a separate
        // error.
        QTest::newRow("TRACE refused") << "TRACE"
                                       << "Nadie"
                                       << "Rastreo de Ruta"
                                       << "Unknown command";
    }
    void resultsListTheServersLines()
    {
        QFETCH(QString, entry);
        QFETCH(QString, argument);
        QFETCH(QString, title);
        QFETCH(QString, expected);
        OperatorMenuSheet *sheet = m_screen->openOperatorMenu();
        QVERIFY(sheet);
        QVERIFY(!sheet->warningBox());
        QTest::mouseClick(sheet->entry(entry), Qt::LeftButton);
        if (!argument.isEmpty()) {
            OperatorCommandDialog *dialog = nullptr;
            // The inner parentheses hold an assignment: the macro repeats the lookup until it
            // yields a dialog, which the next lines use.
            QTRY_VERIFY((dialog = visibleDialog<OperatorCommandDialog>()));
            auto *field = qobject_cast<QLineEdit *>(dialog->fields().first());
            QTest::keyClicks(field, argument);
            QTest::mouseClick(dialog->actionButton(), Qt::LeftButton);
        }
        ServerReplyDialog *results = nullptr;
        // Longer than the default five seconds, since the reply crosses the network and REHASH
        // alone takes its 1500 ms wait.
        QTRY_VERIFY_WITH_TIMEOUT((results = visibleDialog<ServerReplyDialog>()), 10000);
        QCOMPARE(results->title(), title);
        const QStringList rows = results->rowTexts();
        // One matching row is enough, and case is ignored: "Rehash" also fits a line containing
        // "REHASHING". On failure the message lists the rows received.
        QVERIFY2(!rows.filter(expected, Qt::CaseInsensitive).isEmpty(),
                 qPrintable(rows.join(QStringLiteral(" | "))));
    }
};

QTEST_MAIN(TestOperatorResultsIntegration)
#include "tst_operator_results_integration.moc"
