// "Menú IRCop" from the wired chat screen against the scripted server: the staff gate, its
// seven sections in order, the warning while not an operator, each of the 24 dialogs sending
// its exact line with its notice (or its results dialog), required fields and bad ports that
// keep a dialog open, a line that cannot go out, the information commands, and the web panel.
#include "screens/chat/chat_screen.h"
#include "screens/chat/top_bar.h"
#include "screens/moderation/operator_command_dialog.h"
#include "screens/moderation/operator_menu_sheet.h"
#include "screens/moderation/server_reply_dialog.h"
#include "screens/moderation/staff_admin_panel.h"
#include "screens/people/user_search_card.h"
#include "screens/profile/own_profile_sheet.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/chat/chat_shared_flags.h"
#include "state/moderation/staff_panel.h"
#include "support/irc_test_kit.h"
#include "support/local_http_peer.h"
#include "support/main_menu.h"
#include "support/scripted_irc_peer.h"
#include "support/temp_home.h"
#include "support/url_recorder.h"
#include "support/snapshot.h"
#include "support/widget_test_kit.h"
#include "ui/toast_notice.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <memory>

// Exercises the operator tools through ChatScreen while the test itself plays the IRC server: it
// reads the lines the scripted peer received and sends back the replies. The usual path is main
// menu, menu entry, command dialog, typed fields and action button, then a check of the exact line
// sent and of the notice or results dialog that follows. start() builds a new peer, app and screen
// for one staff answer. Most slots call it first, while dialogsSendTheirLines keeps a usable
// session across its rows to save time. Open dialogs are closed after each test, so a kept session
// begins without leftovers.
class TestOperatorMenu : public QObject
{
    Q_OBJECT

    TempHome m_home;
    // Listens once for the whole run; start() only replaces the answer it gives to the staff
    // check.
    LocalHttpPeer m_web;
    // The peer, the app and the screen are declared in order of dependence, so destruction runs
    // the other way: screen, app, then peer.
    std::unique_ptr<ScriptedIrcPeer> m_irc;
    std::unique_ptr<AppState> m_app;
    std::unique_ptr<ChatScreen> m_screen;
    // Numbers the preferences files, p1.json, p2.json and so on, so that no app started here reads
    // settings left by an earlier one.
    int m_n = 0;

    // Registered as Ana; the staff check says `staff`. Service timings as in production unless
    // told.
    void start(bool staff, bool fastReplies = true)
    {
        // Released from the top down: the screen was built on the app, and the app is connected to
        // the peer that is replaced next.
        m_screen.reset();
        m_app.reset();
        m_irc = std::make_unique<ScriptedIrcPeer>();
        QVERIFY(m_irc->listen());
        m_irc->autoRegister();
        LocalHttpPeer::Response answer;
        answer.body = staff ? R"({"isStaff": true})" : R"({"isStaff": false})";
        m_web.setResponse(QStringLiteral("/staff_check.php"), answer);
        NetworkConfig network = peerNetwork(m_irc->port());
        network.webApiBase = m_web.baseUrl().toString();
        network.operWebPanelHost = QStringLiteral("panel.ejemplo.test");
        AppStateOptions o;
        o.preferencesPath = m_home.configPath() + QStringLiteral("/p%1.json").arg(++m_n);
        o.irc.network = network;
        // A short interval keeps the send throttle from slowing down the tests.
        o.irc.timings.throttleIntervalMs = 10;
        // Replies without an end line are those that came within the window: it must hold
        // the peer's answer on a loaded machine, yet keep rows that get none short.
        if (fastReplies)
            o.irc.timings.serverReplyMs = o.irc.timings.serverConnectReplyMs = 1500;
        m_app = std::make_unique<AppState>(std::move(o));
        // Cleared before the connection is made, so that a join does not mix with the lines the
        // tests look at.
        m_app->irc().autoJoinDefaultChannel = false;
        QCOMPARE(connectRegistered(m_app->irc(), *m_irc), QString());
        m_screen = std::make_unique<ChatScreen>(*m_app);
        m_screen->resize(1100, 800);
        m_screen->show();
        // The staff answer arrives over HTTP after the screen is up. With staff true, the menu
        // entries can be relied on only after this wait.
        QTRY_COMPARE(ChatSharedFlags::of(*m_app).isStaffState.value(), staff);
    }

    // Null means either that the main menu has no "ircop" entry, as for users who are not staff,
    // or that the sheet is not visible right after the choice.
    OperatorMenuSheet *openFromMainMenu()
    {
        if (!chooseMainMenuEntry(m_screen.get(), QStringLiteral("ircop")))
            return nullptr;
        return visibleDialog<OperatorMenuSheet>();
    }

    // Null when the sheet has no such entry or no command dialog appears in time. It suits only
    // entries that ask for fields: one such as LINKS would use up the whole wait and give null.
    OperatorCommandDialog *openEntry(OperatorMenuSheet *sheet, const QString &title)
    {
        QPushButton *b = sheet->entry(title);
        if (!b)
            return nullptr;
        QTest::mouseClick(b, Qt::LeftButton);
        OperatorCommandDialog *dialog = nullptr;
        QTest::qWaitFor([&dialog] { return (dialog = visibleDialog<OperatorCommandDialog>()); });
        return dialog;
    }

    // Values go to fields by position. An empty string clears a preset, while fields beyond the
    // list keep theirs; a list longer than the fields would run past the end of fields().
    static void typeFields(OperatorCommandDialog *dialog, const QStringList &values)
    {
        for (int i = 0; i < values.size(); ++i) {
            QWidget *w = dialog->fields().at(i);
            // QTest types ASCII only.
            if (values.at(i).toLatin1() != values.at(i).toUtf8()) {
                // ASCII text has the same bytes in Latin-1 and UTF-8. In "adiós" the ó takes one
                // byte in the first and two in the second, so the two differ and the text is set
                // directly.
                dialog->setFieldText(i, values.at(i));
                continue;
            }
            if (auto *line = qobject_cast<QLineEdit *>(w)) {
                line->clear();
                QTest::keyClicks(line, values.at(i));
            } else if (auto *plain = qobject_cast<QPlainTextEdit *>(w)) {
                plain->clear();
                QTest::keyClicks(plain, values.at(i));
            }
        }
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_web.listen()); }
    // Runs after each data row as well, which matters where the next row reuses the same screen.
    void cleanup() { closeOpenDialogs(); }
    void cleanupTestCase()
    {
        m_screen.reset();
        m_app.reset();
    }

    void onlyStaffGetIn()
    {
        start(false);
        // Not in the menu; the own sheet has no Staff rows; asked anyway, the gate refuses.
        QVERIFY(!openFromMainMenu());
        QVERIFY(!m_screen->openOperatorMenu());
        QCOMPARE(m_screen->noticeText(),
                 QStringLiteral("No tienes permiso para usar herramientas de IRCop"));
        // The login dialog is behind the same staff condition as the menu.
        QVERIFY(!m_screen->openOperatorLogin());
    }

    void sectionsAndEntries()
    {
        start(true);
        OperatorMenuSheet *sheet = openFromMainMenu();
        QVERIFY(sheet);
        QCOMPARE(sheet->sectionTitles(),
                 (QStringList{"Panel del Staff", "Gestión de Usuarios", "Gestión de Canales",
                              "Gestión del Servidor", "Información y Estadísticas",
                              "Mensajes a Operadores", "Otros Comandos"}));
        // One flat list across the sections, 34 titles: two panels, the 24 entries with a dialog,
        // and eight that ask nothing. An entry added to the menu needs its place here, and one
        // with a dialog also needs a row in dialogsSendTheirLines_data.
        QCOMPARE(sheet->entryTitles(), (QStringList{"Panel de Administración",
                                                    "Abrir panel UnrealIRCd",
                                                    "KILL",
                                                    "GLINE",
                                                    "KLINE",
                                                    "ZLINE",
                                                    "SHUN",
                                                    "SAJOIN",
                                                    "SAPART",
                                                    "SAMODE",
                                                    "SVSNICK",
                                                    "SAPRIVMSG",
                                                    "SQUIT",
                                                    "REHASH",
                                                    "RESTART",
                                                    "DIE",
                                                    "CONNECT",
                                                    "STATS",
                                                    "TRACE",
                                                    "LINKS",
                                                    "MAP",
                                                    "MOTD",
                                                    "VERSION",
                                                    "ADMIN",
                                                    "LUSERS",
                                                    "TIME",
                                                    "WALLOPS",
                                                    "GLOBOPS",
                                                    "ADMIND",
                                                    "LOCOPS",
                                                    "DCCDENY",
                                                    "UNDCCDENY",
                                                    "TSCTL",
                                                    "MKPASSWD"}));
        QVERIFY(sheet->warningBox());
        QCOMPARE(sheet->subtitle(),
                 QStringLiteral("Comandos de operador IRC (requiere autenticación)"));
        // The entry describes itself with the host start() put in operWebPanelHost.
        QCOMPARE(sheet->entry(QStringLiteral("Abrir panel UnrealIRCd"))->accessibleDescription(),
                 QStringLiteral("panel.ejemplo.test"));
        // At a screen height of 800 the sheet must be at least 680 high.
        QVERIFY(sheet->height() >= int(m_screen->height() * 0.85));
        QVERIFY(unnamedControls(sheet).isEmpty());

        // Authenticating while it is open changes nothing there; the next opening shows it.
        m_irc->send(QStringLiteral(":peer.test 381 Ana :You are now an IRC operator"));
        QTRY_VERIFY(m_app->irc().isOperator());
        QVERIFY(sheet->warningBox() && sheet->warningBox()->isVisible());
        sheet->close();
        // Waits for the old sheet to go; otherwise visibleDialog could return it instead of the
        // new one.
        QTRY_VERIFY(!visibleDialog<OperatorMenuSheet>());
        sheet = openFromMainMenu();
        QVERIFY(sheet);
        QVERIFY(!sheet->warningBox());
        QCOMPARE(sheet->subtitle(), QStringLiteral("Comandos de operador IRC (UnrealIRCd)"));

        // The web panel goes to the browser and closes the menu.
        UrlRecorder urls;
        // The recorder exists before the click, so the address ends up in its list, where it can
        // be compared.
        QTest::mouseClick(sheet->entry(QStringLiteral("Abrir panel UnrealIRCd")), Qt::LeftButton);
        QTRY_COMPARE(urls.opened.size(), 1);
        // FullyEncoded keeps the slashes of the redirect parameter as %2F in the comparison, so a
        // change in its encoding would show.
        QCOMPARE(
            urls.opened.first().toString(QUrl::FullyEncoded),
            QStringLiteral("https://panel.ejemplo.test/unrealircd-webpanel/login/"
                           "?timeout=1&redirect=%2Funrealircd-webpanel%2Fusers%2Fdetails.php"));
        QTRY_VERIFY(!visibleDialog<OperatorMenuSheet>());

        // And the own sheet's row opens the same menu.
        OwnProfileSheet *own = m_screen->openOwnProfileSheet();
        QVERIFY(own);
        QTest::mouseClick(own->row(QStringLiteral("operMenu")), Qt::LeftButton);
        QTRY_VERIFY(visibleDialog<OperatorMenuSheet>());
    }

    void dialogsSendTheirLines_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("line");
        // A notice (4 s), or "results:<title>" with the line the peer ends the reply with.
        QTest::addColumn<QString>("feedback");
        QTest::addColumn<QString>("reply");
        // The entry title also names the row, so each title can appear once. Texts that may hold
        // accents pass through fromUtf8. The reply stays empty for rows that end in a notice.
        auto row = [](const char *entry, QStringList values, const char *line, const char *feedback,
                      const char *reply = "") {
            QTest::newRow(entry) << QString::fromLatin1(entry) << values << QString::fromUtf8(line)
                                 << QString::fromUtf8(feedback) << QString::fromUtf8(reply);
        };
        // A reason of blanks counts as none: the line ends after the nick, with no colon.
        row("KILL", {"Bob", "  "}, "KILL Bob", "Desconectando Bob...");
        // The mask is trimmed, the empty duration leaves no gap, and the reason goes last behind a
        // colon because it may hold spaces.
        row("GLINE", {" *@malo.example ", "", "spam y flood"}, "GLINE *@malo.example :spam y flood",
            "Aplicando GLINE a *@malo.example...");
        // The reverse case: the duration is sent, and the empty reason adds nothing after it.
        row("KLINE", {"*@malo.example", "2h", ""}, "KLINE *@malo.example 2h",
            "Aplicando KLINE a *@malo.example...");
        row("ZLINE", {"192.168.1.9", "1d", "bots"}, "ZLINE 192.168.1.9 1d :bots",
            "Aplicando ZLINE a 192.168.1.9...");
        row("SHUN", {"*@ruido.example"}, "SHUN *@ruido.example",
            "Aplicando SHUN a *@ruido.example...");
        // The line carries the normalized channel, so "##Sala" becomes "#sala", while the notice
        // repeats what was typed.
        row("SAJOIN", {"Bob", "##Sala"}, "SAJOIN Bob #sala", "Forzando a Bob a unirse a ##Sala...");
        // "Sala" without a prefix gains its "#" in the line. Unlike SAJOIN, this command is
        // relayed as a message to ircop instead of going out raw.
        row("SAPART", {"Bob", "Sala"}, "PRIVMSG ircop :SAPART Bob #sala",
            "Forzando a Bob a salir de Sala...");
        // The empty third field adds no trailing parameter.
        row("SAMODE", {"#Sala", "+m", ""}, "PRIVMSG ircop :SAMODE #sala +m",
            "Cambiando modos de #Sala...");
        row("SVSNICK", {"Bob", "Roberto"}, "PRIVMSG ircop :SVSNICK Bob Roberto",
            "Cambiando nick de Bob a Roberto...");
        // A relayed command keeps its own colon inside the message, so the text can hold spaces
        // there too.
        row("SAPRIVMSG", {"Bob", "hola Bob"}, "PRIVMSG ircop :SAPRIVMSG Bob :hola Bob",
            "Enviando mensaje a Bob...");
        row("SQUIT", {"hub.test", "mantenimiento"}, "SQUIT hub.test :mantenimiento",
            "results:Desconexión de Servidor",
            ":peer.test NOTICE Ana :*** SQUIT hub.test completed");
        row("RESTART", {" "}, "RESTART", "results:Reinicio de Servidor",
            ":peer.test NOTICE Ana :*** RESTART failed: no privileges");
        // The accent makes typeFields set this text directly, and the row shows that it reaches
        // the peer intact.
        row("DIE", {"adiós"}, "DIE :adiós", "results:Apagado de Servidor",
            ":peer.test NOTICE Ana :*** DIE error: disabled");
        // " 07000 " is trimmed and read as a number, so the line says 7000; the empty last field
        // is dropped.
        row("CONNECT", {"hub.test", " 07000 ", ""}, "CONNECT hub.test 7000",
            "results:Conexión de Servidor",
            ":peer.test NOTICE Ana :*** CONNECT hub.test completed");
        // The peer sends only the end numeric, 219 here and 262 for TRACE. It closes the reply
        // without being a row, so both dialogs show that there are no results.
        row("STATS", {"u"}, "STATS u", "results:Estadísticas del Servidor",
            ":peer.test 219 Ana u :End of /STATS report");
        row("TRACE", {"Bob"}, "TRACE Bob", "results:Rastreo de Ruta",
            ":peer.test 262 Ana peer.test :End of TRACE");
        row("WALLOPS", {"aviso a todos"}, "PRIVMSG ircop :WALLOPS :aviso a todos",
            "Enviando WALLOPS...");
        row("GLOBOPS", {"global"}, "PRIVMSG ircop :GLOBOPS :global", "Enviando GLOBOPS...");
        row("ADMIND", {"admins"}, "PRIVMSG ircop :ADMIND :admins", "Enviando ADMIND...");
        row("LOCOPS", {"locales"}, "PRIVMSG ircop :LOCOPS :locales", "Enviando LOCOPS...");
        row("DCCDENY", {"Bob"}, "DCCDENY Bob", "Denegando DCC de Bob...");
        row("UNDCCDENY", {"Bob"}, "UNDCCDENY Bob", "Permitiendo DCC de Bob...");
        // The blanks around the argument are gone from both the line and the notice.
        row("TSCTL", {" alltime "}, "TSCTL alltime", "Ejecutando TSCTL alltime...");
        // The notice for this command does not repeat the argument, unlike the one for TSCTL.
        row("MKPASSWD", {"s3creta"}, "MKPASSWD s3creta", "Generando hash de contraseña...");
    }
    void dialogsSendTheirLines()
    {
        QFETCH(QString, entry);
        QFETCH(QStringList, values);
        QFETCH(QString, line);
        QFETCH(QString, feedback);
        QFETCH(QString, reply);
        // Starts over only when there is no screen yet, the connection is lost, or an earlier test
        // left a user who is not staff. The check of m_screen comes first because m_app is null
        // before the first start.
        if (!m_screen || !m_app->irc().isRegistered() ||
            !ChatSharedFlags::of(*m_app).isStaffState.value())
            start(true);
        OperatorMenuSheet *sheet = openFromMainMenu();
        QVERIFY(sheet);
        OperatorCommandDialog *dialog = openEntry(sheet, entry);
        QVERIFY(dialog);
        QCOMPARE(dialog->actionButton()->text(), entry);
        QVERIFY(unnamedControls(dialog).isEmpty());
        // The proposed port has to be read before typeFields replaces it.
        if (entry == QLatin1String("CONNECT"))
            QCOMPARE(dialog->values().value(1), QStringLiteral("6667"));
        typeFields(dialog, values);
        // Forgets earlier lines, so that waitForLine cannot be satisfied by one sent before the
        // click.
        m_irc->clearReceived();
        QTest::mouseClick(dialog->actionButton(), Qt::LeftButton);
        QVERIFY(m_irc->waitForLine(line));
        QTRY_VERIFY(!visibleDialog<OperatorCommandDialog>());
        if (feedback.startsWith(QLatin1String("results:"))) {
            // Sent once the command has reached the peer, so that it answers a request already
            // made.
            m_irc->send(reply);
            ServerReplyDialog *results = nullptr;
            QTRY_VERIFY((results = visibleDialog<ServerReplyDialog>()));
            // Position 8 is where the title begins, just after "results:".
            QCOMPARE(results->title(), feedback.mid(8));
            // The other commands are answered with a NOTICE, whose text is itself a row.
            QCOMPARE(results->showsNoResults(),
                     entry == QLatin1String("STATS") || entry == QLatin1String("TRACE"));
            results->close();
        } else {
            // The menu stays open beneath; the notice shows over it.
            QVERIFY(sheet->isVisible());
            ToastNotice *toast = ToastNotice::current(sheet);
            QVERIFY(toast);
            QCOMPARE(toast->text(), feedback);
            QCOMPARE(toast->durationMs(), 4000);
        }
    }

    void fieldsThatKeepTheDialogOpen_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("values");
        QTest::newRow("GLINE without mask") << "GLINE" << QStringList{"  ", "1d", "spam"};
        QTest::newRow("SAPRIVMSG without text") << "SAPRIVMSG" << QStringList{"Bob", ""};
        // The modes are blank although the field after them is filled, so a later value does not
        // make up for a required one.
        QTest::newRow("SAMODE without modes") << "SAMODE" << QStringList{"#sala", " ", "Bob"};
        QTest::newRow("CONNECT port with a letter") << "CONNECT" << QStringList{"hub", "66a7"};
        // Well formed as a number, but above 65535, the highest port.
        QTest::newRow("CONNECT port out of range") << "CONNECT" << QStringList{"hub", "70000"};
    }
    void fieldsThatKeepTheDialogOpen()
    {
        QFETCH(QString, entry);
        QFETCH(QStringList, values);
        start(true);
        OperatorMenuSheet *sheet = openFromMainMenu();
        QVERIFY(sheet);
        OperatorCommandDialog *dialog = openEntry(sheet, entry);
        QVERIFY(dialog);
        typeFields(dialog, values);
        // A round trip before clearing makes sure that lines still on their way are received and
        // forgotten now, and not blamed on the click.
        QVERIFY(pingThrough(*m_irc));
        m_irc->clearReceived();
        QTest::mouseClick(dialog->actionButton(), Qt::LeftButton);
        // A second round trip: anything the click had sent would have reached the peer by now.
        // Without it, an empty list could just mean that the line had not arrived.
        QVERIFY(pingThrough(*m_irc));
        // Filtered by command name, since the traffic of the round trip itself may be in the list.
        QVERIFY(m_irc->received().filter(entry).isEmpty());
        QVERIFY(dialog->isVisible());
        // A missing or malformed field keeps the dialog open without a notice, unlike the refused
        // line in aLineThatCannotGoOut.
        QVERIFY(!ToastNotice::current(dialog));
    }

    void aLineThatCannotGoOut()
    {
        start(true);
        OperatorMenuSheet *sheet = openFromMainMenu();
        QVERIFY(sheet);
        // Not one word: refused before it is sent.
        OperatorCommandDialog *dialog = openEntry(sheet, QStringLiteral("KILL"));
        QVERIFY(dialog);
        // The space makes two words where KILL takes a single nick.
        typeFields(dialog, {"Bob Alicia"});
        QTest::mouseClick(dialog->actionButton(), Qt::LeftButton);
        // Checked with no wait: the refusal is decided during the click.
        QVERIFY(dialog->isVisible());
        ToastNotice *toast = ToastNotice::current(dialog);
        QVERIFY(toast);
        QCOMPARE(toast->text(), QStringLiteral("⚠️ No se pudo enviar el comando: KILL"));
        // A failure shows for 3 s over the dialog; the notices of commands that were sent last 4 s
        // and show over the menu.
        QCOMPARE(toast->durationMs(), 3000);
        dialog->reject();
        // Offline: a raw line is not sent and says so; a relayed one waits in the queue.
        m_irc->disconnectClient();
        // The client has to notice the closed socket first, or the next command would still find
        // it connected.
        QTRY_VERIFY(!m_app->irc().isConnected());
        dialog = openEntry(sheet, QStringLiteral("DCCDENY"));
        typeFields(dialog, {"Bob"});
        QTest::mouseClick(dialog->actionButton(), Qt::LeftButton);
        QVERIFY(dialog->isVisible());
        QCOMPARE(ToastNotice::current(dialog)->text(),
                 QStringLiteral("⚠️ No se pudo enviar el comando: DCCDENY"));
        dialog->reject();
        // WALLOPS travels as a PRIVMSG to ircop, which is why it can be queued while DCCDENY, a
        // raw line, cannot. The dialog closes as if the line had been sent.
        dialog = openEntry(sheet, QStringLiteral("WALLOPS"));
        typeFields(dialog, {"luego"});
        QTest::mouseClick(dialog->actionButton(), Qt::LeftButton);
        QTRY_VERIFY(!visibleDialog<OperatorCommandDialog>());
        QVERIFY(!m_app->irc().offlineQueue().isEmpty());
    }

    void informationCommands_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("replies");
        QTest::addColumn<QStringList>("rows");
        // Of the 364 line the row keeps what follows the own nick, without the colon before the
        // last parameter. The 365 line only ends the list and gives no row.
        QTest::newRow("LINKS") << "LINKS"
                               << "Lista de Servidores"
                               << QStringList{":peer.test 364 Ana peer.test peer.test :0 Peer",
                                              ":peer.test 365 Ana * :End of /LINKS list."}
                               << QStringList{"peer.test peer.test 0 Peer"};
        // The row is the text of the notice alone, without the sender and the target.
        QTest::newRow("REHASH") << "REHASH"
                                << "Recarga de Configuración"
                                << QStringList{":peer.test NOTICE Ana :*** Rehash completed"}
                                << QStringList{"*** Rehash completed"};
        // With no reply at all, the dialog opens when the 1500 ms window set by start() runs out,
        // and it has no rows.
        QTest::newRow("TIME, nothing in time")
            << "TIME"
            << "Hora del Servidor" << QStringList{} << QStringList{};
    }
    void informationCommands()
    {
        QFETCH(QString, entry);
        QFETCH(QString, title);
        QFETCH(QStringList, replies);
        QFETCH(QStringList, rows);
        start(true);
        OperatorMenuSheet *sheet = openFromMainMenu();
        QVERIFY(sheet);
        QTest::mouseClick(sheet->entry(entry), Qt::LeftButton);
        // Entries that ask for no fields close the menu themselves, while a command dialog leaves
        // it open beneath.
        QTRY_VERIFY(!visibleDialog<OperatorMenuSheet>());
        QVERIFY(m_irc->waitForLine(entry));
        for (const QString &r : replies)
            m_irc->send(r);
        ServerReplyDialog *results = nullptr;
        // The default wait of 5 s leaves room for the shortened reply window of the row that gets
        // no answer.
        QTRY_VERIFY((results = visibleDialog<ServerReplyDialog>()));
        QCOMPARE(results->title(), title);
        QCOMPARE(results->rowTexts(), rows);
        QVERIFY(unnamedControls(results).isEmpty());
    }

    void versionOpensNoResults()
    {
        start(true);
        OperatorMenuSheet *sheet = openFromMainMenu();
        QTest::mouseClick(sheet->entry(QStringLiteral("VERSION")), Qt::LeftButton);
        QVERIFY(m_irc->waitForLine(QStringLiteral("VERSION")));
        QCOMPARE(m_screen->noticeText(), QStringLiteral("Solicitando versión del servidor..."));
        QTest::qWait(500);
        QVERIFY(!visibleDialog<ServerReplyDialog>());
    }

    void staffPanelIsForStaffOnly()
    {
        start(false);
        // A QPointer, because the restricted panel goes away by itself; the pointer turns null
        // when the panel is destroyed, and the last check waits for that. The restricted state has
        // to be read before then.
        QPointer<StaffAdminPanel> panel = m_screen->openStaffPanel();
        QVERIFY(panel);
        QVERIFY(panel->isRestricted());
        QVERIFY(panel->findChild<QLabel *>(QStringLiteral("accessRestricted")));
        QVERIFY(!panel->searchCard());
        // Back to where it was opened from.
        QTRY_VERIFY(!panel);
    }

    void staffPanelFromItsThreeEntries()
    {
        start(true);
        // The main menu.
        QVERIFY(chooseMainMenuEntry(m_screen.get(), QStringLiteral("staff_admin")));
        StaffAdminPanel *panel = nullptr;
        QTRY_VERIFY((panel = visibleDialog<StaffAdminPanel>()));
        QVERIFY(!panel->isRestricted());
        QVERIFY(unnamedControls(panel).isEmpty());
        panel->close();
        // The operator menu, which closes first.
        OperatorMenuSheet *sheet = m_screen->openOperatorMenu();
        QTest::mouseClick(sheet->entry(QStringLiteral("Panel de Administración")), Qt::LeftButton);
        QTRY_VERIFY((panel = visibleDialog<StaffAdminPanel>()));
        QTRY_VERIFY(!visibleDialog<OperatorMenuSheet>());
        panel->close();
        // The own sheet.
        OwnProfileSheet *own = m_screen->openOwnProfileSheet();
        QTest::mouseClick(own->row(QStringLiteral("adminPanel")), Qt::LeftButton);
        QTRY_VERIFY((panel = visibleDialog<StaffAdminPanel>()));

        // A direct ban without a lookup: the mask from the search text, 30d, the reason needed.
        QVERIFY(!panel->historyButton()->isVisible());
        // Only typed, with no search started: the dialog must take its mask from the text in the
        // field.
        QTest::keyClicks(panel->searchCard()->field(), QStringLiteral("*@spam.example"));
        QTest::mouseClick(panel->button(QStringLiteral("direct:GLINE")), Qt::LeftButton);
        OperatorCommandDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = visibleDialog<OperatorCommandDialog>()));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("GLINE - Prohibición global"));
        QCOMPARE(dialog->actionButton()->text(), QStringLiteral("Ejecutar GLINE"));
        QCOMPARE(dialog->values(), (QStringList{"*@spam.example", "30d", ""}));
        // With the reason still empty, the click must leave the dialog open. The single history
        // row checked below also shows that this attempt was not recorded.
        QTest::mouseClick(dialog->actionButton(), Qt::LeftButton);
        QVERIFY(dialog->isVisible());
        typeFields(dialog, {"*@spam.example", "30d", "Spam repetido"});
        QTest::mouseClick(dialog->actionButton(), Qt::LeftButton);
        QVERIFY(m_irc->waitForLine(QStringLiteral("GLINE *@spam.example 30d :Spam repetido")));
        QTRY_VERIFY(!visibleDialog<OperatorCommandDialog>());
        // The button appears with the first recorded command, so it is waited for before the
        // click.
        QTRY_VERIFY(panel->historyButton()->isVisible());
        QTest::mouseClick(panel->historyButton(), Qt::LeftButton);
        QDialog *history = nullptr;
        // Looked up by object name under the panel, since its type is a plain QDialog.
        QTRY_VERIFY((history = panel->findChild<QDialog *>(QStringLiteral("staffHistory"))));
        auto *rows = history->findChild<QListWidget *>(QStringLiteral("staffHistoryList"));
        QVERIFY(rows && rows->count() == 1);
        QVERIFY(rows->item(0)->text().contains(QStringLiteral("GLINE *@spam.example")));
        // The text after the bullet is not compared.
        QVERIFY(rows->item(0)->text().contains(QStringLiteral("Spam repetido • ")));
        // Painted, not a widget per row: nothing but the row's own text is drawn under it.
        QVERIFY(!rows->itemWidget(rows->item(0)));
        QVERIFY(unnamedControls(history).isEmpty());
        saveSnapshot(history, QStringLiteral("staff_history"));
        history->close();

        // A quick action: its line, its notice over the panel, its reply in a results dialog.
        QTest::mouseClick(panel->button(QStringLiteral("quick:LINKS")), Qt::LeftButton);
        QVERIFY(m_irc->waitForLine(QStringLiteral("LINKS")));
        QCOMPARE(ToastNotice::current(panel)->text(),
                 QStringLiteral("Solicitando lista de servidores..."));
        // The end line by itself completes the reply, so the results dialog opens without any
        // server listed.
        m_irc->send(QStringLiteral(":peer.test 365 Ana * :End of /LINKS list."));
        QTRY_VERIFY(visibleDialog<ServerReplyDialog>());
        visibleDialog<ServerReplyDialog>()->close();

        // Reopened, the history starts empty.
        panel->close();
        // History belongs to one opened panel: the GLINE above is not carried into the new one,
        // and its button is hidden again.
        panel = m_screen->openStaffPanel();
        QVERIFY(panel->panel().history().isEmpty());
        QVERIFY(!panel->historyButton()->isVisible());
    }

    void silentServerTimesOut_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<int>("waitMs");
        // The two rows cover the two separate waits: serverReplyMs for ordinary commands and
        // serverConnectReplyMs for CONNECT, which gets longer.
        QTest::newRow("SQUIT, 3 s") << "SQUIT" << QStringList{"hub.test"} << 3000;
        QTest::newRow("CONNECT, 5 s") << "CONNECT" << QStringList{"hub.test", "6667"} << 5000;
    }
    void silentServerTimesOut()
    {
        QFETCH(QString, entry);
        QFETCH(QStringList, values);
        QFETCH(int, waitMs);
        // The false keeps the service's own reply times; with the shortened ones both rows would
        // end after 1.5 s and fail the lower bound.
        start(true, false);
        OperatorMenuSheet *sheet = openFromMainMenu();
        QVERIFY(sheet);
        OperatorCommandDialog *dialog = openEntry(sheet, entry);
        QVERIFY(dialog);
        typeFields(dialog, values);
        QElapsedTimer clock;
        // Started before the click, so the measured time includes the whole wait and cannot come
        // out shorter than it.
        clock.start();
        QTest::mouseClick(dialog->actionButton(), Qt::LeftButton);
        ServerReplyDialog *results = nullptr;
        // Up to 4 s over the expected wait is allowed, 7 s for SQUIT and 9 s for CONNECT, for a
        // slow machine.
        QTRY_VERIFY_WITH_TIMEOUT((results = visibleDialog<ServerReplyDialog>()), waitMs + 4000);
        // Qt's coarse timers may fire up to 5 % early.
        QVERIFY2(clock.elapsed() >= waitMs * 94 / 100,
                 qPrintable(QString::number(clock.elapsed())));
        QVERIFY(results->showsNoResults());
        QVERIFY(results->findChild<QLabel *>(QStringLiteral("noResults")));
    }
};

QTEST_MAIN(TestOperatorMenu)
#include "tst_operator_menu.moc"
