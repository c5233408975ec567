// The WHOIS wait and dialog on the chat screen, with the scripted server answering: what the
// dialog shows, the closed waiting dialog, the official robot, silence and no connection.
#include "screens/chat/chat_screen.h"
#include "screens/people/whois_dialog.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/chat/chat_screen_state.h"
#include "support/irc_test_kit.h"
#include "support/scripted_irc_peer.h"
#include "support/snapshot.h"
#include "support/temp_home.h"
#include "support/widget_test_kit.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <memory>
#include <qcoro/qcorotask.h>

// Runs WHOIS lookups through a whole AppState and ChatScreen, with a local peer whose replies each
// test sends by hand. init() makes the peer listen, start() builds the app and screen on its port,
// whois() sends the request and opens the wait, and cleanup() takes it all down again. Because the
// peer is silent until told otherwise, a test can look at the waiting dialog first and then choose
// a full reply, a late one or none. Dialogs are found among the visible windows, so one left open
// would be seen by the next check.
class TestWhoisDialog : public QObject
{
    Q_OBJECT

    TempHome m_home;
    // Qt Test runs the slots and their data rows on one object, so this keeps counting: the files
    // are w1.json, w2.json and so on, and no start() reads preferences stored by an earlier one.
    int m_n = 0;
    std::unique_ptr<ScriptedIrcPeer> peer;
    std::unique_ptr<AppState> app;
    std::unique_ptr<ChatScreen> screen;

    // Needs the peer to be listening already, since its port goes into the options. With connect
    // false the app and screen are built the same way, but the service never dials the peer.
    void start(bool connect = true)
    {
        AppStateOptions o;
        o.preferencesPath = m_home.configPath() + QStringLiteral("/w%1.json").arg(++m_n);
        o.irc.timings.throttleIntervalMs = 20;
        o.irc.network = peerNetwork(peer->port());
        app = std::make_unique<AppState>(std::move(o));
        app->irc().autoJoinDefaultChannel = false;
        if (connect) {
            // Set before connecting, so that the peer is ready to answer the registration awaited
            // below.
            peer->autoRegister();
            QCOMPARE(run(app->irc().connect(QStringLiteral("127.0.0.1"), QStringLiteral("Ana"),
                                            peer->port(), false)),
                     QString());
            QCOMPARE(run(app->irc().waitForRegistration()), QString());
        }
        screen = std::make_unique<ChatScreen>(*app);
        screen->setWhoisTimings({500, 50});
        screen->resize(1000, 700);
        screen->show();
    }

    // Does the two halves of a lookup in order: the request goes to the service, then the screen
    // shows a held record or the wait.
    void whois(const QString &nick)
    {
        app->irc().sendWhois(nick);
        screen->showWhoisDialog(nick);
    }

    static void closeDialogs()
    {
        closeOpenDialogs();
    }

private Q_SLOTS:
    void init()
    {
        peer = std::make_unique<ScriptedIrcPeer>();
        QVERIFY(peer->listen());
    }
    // Runs after each data row too, and also when a check failed. The order matters: dialogs close
    // while their screen exists, the screen goes before the AppState it was built on, and the peer
    // goes last, so the service still has its other end while it shuts down.
    void cleanup()
    {
        closeDialogs();
        screen.reset();
        app.reset();
        peer.reset();
    }

    void answerOpensTheDialog()
    {
        start();
        whois(QStringLiteral("bob"));
        QVERIFY(peer->waitForLine(QStringLiteral("WHOIS bob")));
        // Nothing has been answered yet, so the waiting dialog has to be up at this point.
        auto *waiting = visibleDialog<WhoisWaitingDialog>();
        QVERIFY(waiting);
        QCOMPARE(waiting->text(), QStringLiteral("Consultando WHOIS de bob..."));
        QVERIFY(unnamedControls(waiting).isEmpty());

        // \x02 is the IRC bold code; the dialog must drop it and show "Bob Sala". The nick comes
        // back as "Bob" for a request made as "bob".
        peer->send(QStringLiteral(":peer.test 311 Ana Bob bobu bob.example * :Bob \x02Sala\x02"));
        peer->send(QStringLiteral(":peer.test 312 Ana Bob irc.peer.test :Servidor de pruebas"));
        peer->send(QStringLiteral(":peer.test 313 Ana Bob :is an IRC operator"));
        peer->send(QStringLiteral(":peer.test 301 Ana Bob :<b>comiendo</b>"));
        peer->send(QStringLiteral(":peer.test 319 Ana Bob :@#sala +#otra"));
        peer->send(QStringLiteral(":peer.test 671 Ana Bob :is using a secure connection"));
        peer->send(QStringLiteral(":peer.test 318 Ana Bob :End of /WHOIS list."));

        // The away line inside the reply does not end the wait: the whole record shows.
        WhoisDialog *dialog = nullptr;
        // The macro tests its expression again and again, so the pointer is assigned on each try
        // and holds the dialog once one is visible. The inner parentheses keep the assignment a
        // single macro argument used as a condition.
        QTRY_VERIFY((dialog = visibleDialog<WhoisDialog>()));
        QVERIFY(!visibleDialog<WhoisWaitingDialog>());
        const QStringList full = dialog->shownTexts();
        QCOMPARE(full.first(), QStringLiteral("Bob"));
        // The captions hold accented letters, hence fromUtf8; QVERIFY2 prints the text that was
        // missing. "Canales (2)" counts the two names of the 319 line, which keep their @ and +
        // prefixes.
        for (const char *t : {"Bob Sala", "Usuario: bobu@bob.example", "Conexión: Segura (SSL/TLS)",
                              "Servidor: irc.peer.test", "Estado: Ausente", "Staff / Operador IRC",
                              "Canales (2)", "@#sala", "+#otra"})
            QVERIFY2(full.contains(QString::fromUtf8(t)), t);
        // Each value row reads its caption and its value.
        QCOMPARE(readNameOfLabel(dialog, QStringLiteral("bobu@bob.example")),
                 QStringLiteral("Usuario: bobu@bob.example"));
        QCOMPARE(readNameOfLabel(dialog, QStringLiteral("irc.peer.test")),
                 QStringLiteral("Servidor: irc.peer.test"));
        // Server text stays text: no markup is read.
        QVERIFY(full.contains(QStringLiteral("Mensaje ausente: <b>comiendo</b>")));
        QVERIFY(unnamedControls(dialog).isEmpty());
        dialog->close();

        // Asked again, the record the service holds answers at once.
        whois(QStringLiteral("BOB"));
        // No second reply is sent, so the dialog can come only from the held record, found under
        // "BOB" although it was stored for "Bob".
        QTRY_VERIFY((dialog = visibleDialog<WhoisDialog>()));
        QCOMPARE(dialog->shownTexts(), full);
        QApplication::processEvents();
        saveSnapshot(dialog, QStringLiteral("whois_dialog_full"));
    }

    // The record held from an earlier WHOIS shows at once; the reply to this one replaces it in
    // the same dialog.
    void freshReplyReplacesTheCachedRecord()
    {
        start();
        whois(QStringLiteral("Bob"));
        QVERIFY(peer->waitForLine(QStringLiteral("WHOIS Bob")));
        peer->send(QStringLiteral(":peer.test 311 Ana Bob bobu bob.example * :Bob"));
        peer->send(QStringLiteral(":peer.test 319 Ana Bob :#uno"));
        peer->send(QStringLiteral(":peer.test 318 Ana Bob :End of /WHOIS list."));
        WhoisDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = visibleDialog<WhoisDialog>()));
        dialog->close();
        // The first dialog must be out of sight before asking again, or the next search could
        // return it instead of the new one.
        QTRY_VERIFY(!visibleDialog<WhoisDialog>());

        whois(QStringLiteral("Bob"));
        QTRY_VERIFY((dialog = visibleDialog<WhoisDialog>()));
        // The second reply has not been sent yet: one channel is what the first reply left behind.
        QVERIFY(dialog->shownTexts().contains(QStringLiteral("Canales (1)")));
        // A QPointer turns null if the dialog is deleted, so closing it and opening another in its
        // place fails the check below instead of reading a dead object.
        QPointer<WhoisDialog> first = dialog;
        QVERIFY(peer->waitForLine(QStringLiteral("WHOIS Bob")));
        peer->send(QStringLiteral(":peer.test 311 Ana Bob bobu bob.example * :Bob"));
        peer->send(QStringLiteral(":peer.test 319 Ana Bob :#uno @#dos +#tres"));
        peer->send(QStringLiteral(":peer.test 318 Ana Bob :End of /WHOIS list."));
        // The new 319 line names #uno, @#dos and +#tres, so the count goes from 1 to 3.
        QTRY_VERIFY(first && first->shownTexts().contains(QStringLiteral("Canales (3)")));
        QVERIFY(first->shownTexts().contains(QStringLiteral("@#dos")));
        QCOMPARE(first->accessibleName(), QStringLiteral("Información WHOIS de Bob"));
        QVERIFY(unnamedControls(first).isEmpty());
        // Gives a second dialog time to appear before counting. Hidden ones are left out, since a
        // closed dialog may still be among the top-level widgets.
        QTest::qWait(100);
        int open = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            open += qobject_cast<WhoisDialog *>(w) && w->isVisible();
        QCOMPARE(open, 1);
    }

    void closedWaitStillOpensTheAnswer()
    {
        start();
        whois(QStringLiteral("Carla"));
        QVERIFY(peer->waitForLine(QStringLiteral("WHOIS Carla")));
        auto *waiting = visibleDialog<WhoisWaitingDialog>();
        QVERIFY(waiting);
        // Escape dismisses the waiting dialog but must not cancel the lookup behind it.
        QTest::keyClick(waiting, Qt::Key_Escape);
        QTRY_VERIFY(!visibleDialog<WhoisWaitingDialog>());
        peer->send(QStringLiteral(":peer.test 311 Ana carla cu c.example * :Carla"));
        peer->send(QStringLiteral(":peer.test 318 Ana carla :End of /WHOIS list."));
        QTRY_VERIFY(visibleDialog<WhoisDialog>());
        // Asked as "Carla", answered as "carla": the title takes the server's spelling.
        QCOMPARE(visibleDialog<WhoisDialog>()->shownTexts().first(), QStringLiteral("carla"));
    }

    // Both rows get the same reply; only the current channel differs, so it alone decides whether
    // the official line is shown.
    void officialRobotOnlyInItsChannel_data()
    {
        QTest::addColumn<QString>("open");
        QTest::addColumn<bool>("official");
        QTest::newRow("its channel") << QStringLiteral("#parlanet") << true;
        QTest::newRow("another channel") << QStringLiteral("#sala") << false;
    }
    void officialRobotOnlyInItsChannel()
    {
        QFETCH(QString, open);
        QFETCH(bool, official);
        start();
        // The chat is created before it is made current, so that the screen has it to select.
        app->irc().ensureChat(open);
        screen->screenState().setCurrent(open);
        whois(QStringLiteral("Parlanet"));
        QVERIFY(peer->waitForLine(QStringLiteral("WHOIS Parlanet")));
        peer->send(QStringLiteral(":peer.test 311 Ana Parlanet bot robot.parlanet.es * :Robot"));
        peer->send(QStringLiteral(":peer.test 318 Ana Parlanet :End of /WHOIS list."));
        WhoisDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = visibleDialog<WhoisDialog>()));
        const QStringList texts = dialog->shownTexts();
        // The robot look either way: its host is the robots'.
        QCOMPARE(texts.first(), QStringLiteral("Parlanet 🤖"));
        QCOMPARE(texts.contains(QStringLiteral("Robot Oficial del Canal Parlanet")), official);
    }

    // In the first row the peer registers the user and then ignores the WHOIS; in the second the
    // service was never connected. Both must end in a notice and not in a dialog.
    void silenceAndNoConnectionAreTold_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QString>("notice");
        QTest::newRow("silence")
            << true
            << QStringLiteral("No se recibió respuesta WHOIS para Nadie. Intenta de nuevo.");
        QTest::newRow("not connected") << false << QStringLiteral("No estás conectado al servidor");
    }
    void silenceAndNoConnectionAreTold()
    {
        QFETCH(bool, connected);
        QFETCH(QString, notice);
        start(connected);
        whois(QStringLiteral("Nadie"));
        QTRY_COMPARE(screen->noticeText(), notice);
        QVERIFY(!visibleDialog<WhoisWaitingDialog>());
        // Leaves time for a late dialog, which a check made at once would miss.
        QTest::qWait(100);
        QVERIFY(!visibleDialog<WhoisDialog>());
    }

    // Destroys the screen in the middle of a wait. What is still pending must then do nothing:
    // neither the reply nor the end of the wait may touch the screen or open a dialog.
    void screenGoneWhileWaiting()
    {
        start();
        whois(QStringLiteral("Bob"));
        QVERIFY(peer->waitForLine(QStringLiteral("WHOIS Bob")));
        screen.reset();
        peer->send(QStringLiteral(":peer.test 318 Ana Bob :End of /WHOIS list."));
        // Longer than the 500 handed to setWhoisTimings, so the wait would have run out as well as
        // been answered.
        QTest::qWait(600);
        QVERIFY(!visibleDialog<WhoisDialog>());
    }
};

QTEST_MAIN(TestWhoisDialog)
#include "tst_whois_dialog.moc"
