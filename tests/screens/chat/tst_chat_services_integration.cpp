// The network's services from the chat screen against the local Anope: a guest registers the
// nick with "Registro de Nick" and then asks for a vhost (HostServ, and a test client playing
// the second host service); a registered nick logged in without its password is offered
// identification once, refused with Anope's own text and accepted; an unidentified nick's
// status 1 leads to "Nick no registrado".
#include "app/app_root.h"
#include "platform/credential_contract.h"
#include "screens/chat/chat_screen.h"
#include "screens/chat/service_dialogs.h"
#include "screens/chat/top_bar.h"
#include "screens/login/form_field.h"
#include "screens/login/login_channel_field.h"
#include "screens/login/login_dialogs.h"
#include "screens/login/login_screen.h"
#include "screens/login/session_dialogs.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/chat/chat_screen_state.h"
#include "state/login/login_identify.h"
#include "support/snapshot.h"
#include "support/temp_home.h"
#include "support/test_kit.h"
#include "support/url_recorder.h"
#include "support/widget_test_kit.h"
#include "ui/message/message_list_view.h"
#include "ui/message/message_model.h"
#include "ui/theme.h"

#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <memory>

// Drives the real chat UI through its service dialogs against a live IRC network and checks both
// what the services answer and what the screen shows. One helper connection, opened once for the
// whole run, poses as the virtual host service and also asks for nick status from outside; the
// application under test is built anew by logIn. A test that needs a nick already registered calls
// registerAccount first, so that the application meets an account it holds no password for.
// Replies arrive asynchronously, so results are polled through the nick service's conversation,
// the open dialogs and the lines the helper has collected.
class TestChatServicesIntegration : public QObject
{
    Q_OBJECT

    NetworkConfig m_network;
    // Created in init() before each test; logIn reads its path, so it must exist by then.
    std::unique_ptr<TempHome> m_home;
    // Connected in initTestCase and kept until cleanupTestCase, so it is shared by the tests,
    // unlike m_app and m_root.
    std::unique_ptr<IRCService> m_second; // plays the second host service
    // Never emptied between tests; entries stay distinguishable because each one starts with the
    // sender, and the tests use a fresh nick.
    QStringList m_secondGot;              // "<sender> <text>"
    std::unique_ptr<AppState> m_app;
    std::unique_ptr<AppRoot> m_root;

    // Null while another screen is current, because the cast fails; logIn checks it once the chat
    // shows, and the other helpers then use it unchecked.
    ChatScreen *chat() const { return qobject_cast<ChatScreen *>(m_root->currentScreen()); }

    // The form as a guest with the nick, no password: the chat screen once registered.
    void logIn(const QString &nick)
    {
        // The network is copied into the options here, so changes to m_network, such as the
        // substituted host service nick, must be made before this call.
        AppState::Options o;
        o.irc.network = m_network;
        o.preferencesPath = m_home->configPath() + QStringLiteral("/tertulix/preferences.json");
        // Keeps the test away from the credential store of the machine it runs on.
        o.platform.credentials = new MemoryCredentialStore;
        o.themes = UiTheme::themeList();
        m_app = std::make_unique<AppState>(std::move(o));
        AppRoot::Options ro;
        ro.firstEntry = LoginEntry::AfterLogout;
        ro.login.geoIpTimeoutMs = 300;
        ro.login.directoryTimeoutMs = 300;
        m_root = std::make_unique<AppRoot>(*m_app, ro);
        m_root->resize(1100, 750);
        m_root->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_root.get()));
        LoginScreen *login = m_root->loginScreen();
        QVERIFY(login);
        typeInto(login->nickField(), nick);
        // A channel name of its own keeps people and history from other tests out of the room.
        typeInto(login->channelField()->lineEdit(), QStringLiteral("#") + uniqueNick("sala"));
        QTest::mouseClick(login->connectButton(), Qt::LeftButton);
        // Reaching the chat takes a real connection and registration with the server, hence a far
        // longer wait than Qt's default of five seconds.
        QTRY_VERIFY_WITH_TIMEOUT(m_root->showsChat(), 30000);
        QVERIFY(chat());
    }

    // Registers the nick with Anope over its own connection, then quits.
    void registerAccount(const QString &nick, const QString &password)
    {
        // A separate service object leaves the application under test without any knowledge of the
        // password.
        IRCService::Options o;
        o.network = m_network;
        IRCService s(o);
        // Set before connecting, so that registration does not lead to a channel join this helper
        // has no use for.
        s.autoJoinDefaultChannel = false;
        // run() yields an empty string on success and error text otherwise, so comparing with
        // QString() puts the reason into the failure output. Being connected is not enough to
        // send: the next line waits for IRC registration too.
        QCOMPARE(run(s.connect(m_network.mainHost, nick, m_network.plainPort, false)), QString());
        QCOMPARE(run(s.waitForRegistration()), QString());
        bool registered = false;
        // The flag latches: once a matching line has come, later lines cannot clear it, so the
        // poll below cannot miss it. The listener is added before the request is sent for the same
        // reason.
        s.rawDataListeners.add([&](const QString &line) {
            registered = registered || line.contains(QLatin1String(" registered"));
        });
        QVERIFY(s.sendRaw(QStringLiteral("PRIVMSG %1 :REGISTER %2 %3@example.com")
                              .arg(m_network.nickServNick, password, nick)));
        QTRY_VERIFY_WITH_TIMEOUT(registered, 10000);
        // Waits for the disconnection because logIn connects with the same nick right afterwards,
        // and a nick can be held by one connection at a time.
        QCOMPARE(run(s.disconnect(QStringLiteral("registrado"))), QString());
    }

    // Walks the path a user takes: overflow button, "services" entry, then the row in the dialog.
    // It returns as soon as the row is clicked; the dialog that follows may depend on a status
    // reply from the network, so callers poll for it.
    void chooseService(ServicesDialog::Choice choice)
    {
        QTest::mouseClick(chat()->topBar()->overflowButton(), Qt::LeftButton);
        QAction *entry = nullptr;
        // Several menus may share this object name; the visibility test picks the one the click
        // has just opened.
        for (QMenu *m : chat()->findChildren<QMenu *>(QStringLiteral("mainMenu"))) {
            for (QAction *a : m->actions()) {
                if (m->isVisible() && a->data().toString() == QLatin1String("services"))
                    entry = a;
            }
        }
        // Covers both a missing entry, where entry is still null, and one that is present but
        // disabled.
        QVERIFY(entry && entry->isEnabled());
        entry->trigger();
        ServicesDialog *services = nullptr;
        // The macro evaluates its expression again on each attempt, so the assignment stores the
        // dialog found by the successful one. The inner parentheses mark the assignment as
        // intended.
        QTRY_VERIFY((services = visibleDialog<ServicesDialog>()));
        QTest::mouseClick(services->row(choice), Qt::LeftButton);
    }

    // What the nick service said in the private conversation with it.
    bool serviceSaid(const QString &piece) const
    {
        // Conversations are looked up by lower-case name. There may be none until the service has
        // spoken, which counts as "not said", so the function can be polled from the start.
        const ChatChannel *c = m_app->irc().chat(m_network.nickServNick.toLower());
        if (!c)
            return false;
        for (const ChatMessage &m : c->messages) {
            if (m.message.contains(piece))
                return true;
        }
        return false;
    }

    // The nick service's conversation, open, holds a registration card with the title.
    bool serviceShowsCard(const QString &title) const
    {
        // Despite being const, this switches the open conversation to the nick service and leaves
        // it there, on each poll as well.
        chat()->screenState().showConversation(m_network.nickServNick.toLower());
        const auto *list = chat()->findChild<MessageListView *>();
        // A missing list ends the loop at once and gives false, so polling can begin before the
        // view has been built.
        for (int i = 0; list && i < list->model()->rowCount(); ++i) {
            const MessageRowItem *it = list->model()->item(i);
            if (it && it->card && it->card->title == title)
                return true;
        }
        return false;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Fails instead of skipping, so a run without the network cannot pass for a good one. Qt
        // Test then runs none of the test functions but still calls cleanupTestCase.
        if (env("TERTULIX_IRC_HOST").isEmpty() || env("TERTULIX_NETWORK_CONFIG").isEmpty())
            QFAIL("The local network is not running: start tests/network/start.sh and source its "
                  "env file (scripts/test does both).");
        m_network = NetworkConfig::load();
        // Web lookups go to a local port nobody listens on, so they are refused quickly and
        // nothing leaves the machine.
        m_network.pointWebEndpointsAt(QStringLiteral("http://127.0.0.1:%1").arg(closedPort()));
        IRCService::Options o;
        o.network = m_network;
        m_second = std::make_unique<IRCService>(o);
        m_second->autoJoinDefaultChannel = false;
        const QString second = uniqueNick("ipv");
        QCOMPARE(run(m_second->connect(m_network.mainHost, second, m_network.plainPort, false)),
                 QString());
        QCOMPARE(run(m_second->waitForRegistration()), QString());
        // The "<sender> <text>" form is what the virtual host test compares against. Passing this
        // as context ties the listener to the test object.
        m_second->messageListeners.add(
            this, [this](const ChatMessage &m) { m_secondGot.append(m.nick + u' ' + m.message); });
        // From here on, each application built by logIn takes the helper for the second host
        // service, so what it sends there lands in m_secondGot.
        m_network.vhostServiceNick = second;
    }
    void cleanupTestCase()
    {
        if (m_second) // absent when the network was not running
            run(m_second->disconnect(QStringLiteral("fin")));
    }

    // A new home for each test means preferences saved by one cannot influence the next.
    void init() { m_home = std::make_unique<TempHome>(); }
    void cleanup()
    {
        // Dialogs go first, while the screen and state they were opened from still exist; the
        // connection is then closed while its service is alive.
        closeOpenDialogs();
        if (m_app && m_app->irc().isConnected())
            run(m_app->irc().disconnect(QStringLiteral("fin")));
        // AppRoot was built on a reference to the AppState, so it must be destroyed before it. The
        // home goes last because the preferences file lies in it.
        m_root.reset();
        m_app.reset();
        m_home.reset();
    }

    void registerTheNickThenAskForAVirtualHost()
    {
        const QString nick = uniqueNick("reg");
        logIn(nick);
        chooseService(ServicesDialog::Choice::registerNick);
        NickRegisterDialog *d = nullptr;
        QTRY_VERIFY((d = visibleDialog<NickRegisterDialog>()));
        QCOMPARE(d->nickField()->text(), nick);
        typeInto(d->passwordField()->edit(), QStringLiteral("Clave-%1").arg(nick));
        typeInto(d->emailField()->edit(), nick + QStringLiteral("@example.com"));
        QTest::mouseClick(d->acceptButton(), Qt::LeftButton);
        QTRY_COMPARE(chat()->noticeText(),
                     QStringLiteral("Registrando nick \"%1\" en NickServ...").arg(nick));
        // Anope: "Nickname <nick> registered." and the account logged in.
        QTRY_VERIFY_WITH_TIMEOUT(serviceSaid(QStringLiteral("registered")), 10000);
        // Asked over the helper's connection, so the answer comes from the network and not from
        // the application's own idea of its state. Comparing with an optional makes a missing
        // answer fail as well as a wrong number.
        QCOMPARE(QCoro::waitFor(m_second->queryNickStatus(nick)), std::optional<int>(3));
        // Its conversation draws that notice as the "registered" card.
        QTRY_VERIFY(serviceShowsCard(QStringLiteral("Nick registrado con éxito")));

        const QString vhost = nick.toLower() + QStringLiteral(".tertulix.test");
        chooseService(ServicesDialog::Choice::virtualHost);
        VirtualHostDialog *v = nullptr;
        // The dialog depends on the nick's status: the same choice shows NickNotRegisteredDialog
        // when the status is 1, as unidentifiedNickIsStatusOne checks.
        QTRY_VERIFY_WITH_TIMEOUT((v = visibleDialog<VirtualHostDialog>()), 15000);
        typeInto(v->hostField()->edit(), vhost);
        QTest::mouseClick(v->submitButton(), Qt::LeftButton);
        QTRY_VERIFY(!visibleDialog<VirtualHostDialog>());
        // HostServ takes the request; the second service gets the same line.
        const QString request = QStringLiteral("REQUEST ") + vhost;
        // contains() on a string list matches a whole entry, so sender and text must both be
        // exact: for nick reg7 the entry is "reg7 REQUEST reg7.tertulix.test".
        QTRY_VERIFY_WITH_TIMEOUT(m_secondGot.contains(nick + u' ' + request), 10000);
        const ChatChannel *hostServ = m_app->irc().chat(m_network.hostServNick.toLower());
        // The lookup is repeated on each attempt because the conversation may not exist until the
        // service replies; the && keeps a null pointer from being read.
        QTRY_VERIFY_WITH_TIMEOUT((hostServ = m_app->irc().chat(m_network.hostServNick.toLower())) &&
                                     !hostServ->messages.isEmpty(),
                                 10000);
        QVERIFY2(
            hostServ->messages.last().message.contains(QStringLiteral("vHost has been requested")),
            qPrintable(hostServ->messages.last().message));
    }

    void registeredNickIsOfferedIdentificationOnce()
    {
        const QString nick = uniqueNick("idt");
        const QString password = QStringLiteral("Buena-%1").arg(nick);
        registerAccount(nick, password);
        logIn(nick);
        // Anope: "This nickname is registered and protected. ..."
        NickIdentifyDialog *d = nullptr;
        // No menu is used here: logging in with a registered nick is enough to bring the dialog
        // up.
        QTRY_VERIFY_WITH_TIMEOUT((d = visibleDialog<NickIdentifyDialog>()), 15000);
        QVERIFY(serviceSaid(QStringLiteral("registered and protected")));
        QTRY_VERIFY(serviceShowsCard(QStringLiteral("Este nick está registrado y protegido")));
        saveSnapshot(d, QStringLiteral("chat_identify_prompt"));
        // A wrong password must leave the same dialog open with the service's reply as its text; d
        // is used again for the right one.
        typeInto(d->passwordField(), QStringLiteral("mala"));
        QTest::mouseClick(d->identifyButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(d->bodyText(), QStringLiteral("Password incorrect."), 10000);
        typeInto(d->passwordField(), password);
        QTest::mouseClick(d->identifyButton(), Qt::LeftButton);
        // The dialog deletes itself after success, so the plain pointer d would dangle; QPointer
        // turns null on deletion and can be tested.
        QPointer<NickIdentifyDialog> alive(d);
        QTRY_COMPARE_WITH_TIMEOUT(chat()->identifyFlow().phase(), NickIdentifyFlow::Identified,
                                  10000);
        // Success must stay on view for a moment: the dialog still exists when the phase changes
        // and goes only afterwards, within the six seconds allowed below.
        QVERIFY(alive);
        QTRY_VERIFY_WITH_TIMEOUT(!alive, 6000); // 3 s later

        // Identified: status 3 opens the channel form; the page opens from it.
        UrlRecorder desktop;
        chooseService(ServicesDialog::Choice::registerChannel);
        ChannelRegistrationDialog *form = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((form = visibleDialog<ChannelRegistrationDialog>()), 15000);
        typeInto(form->nameField()->edit(), QStringLiteral("#") + nick);
        QTest::keyClicks(form->descriptionField()->textEdit(), QStringLiteral("Sala de pruebas"));
        typeInto(form->emailField()->edit(), nick + QStringLiteral("@example.com"));
        typeInto(form->passwordField()->edit(), password);
        typeInto(form->answerField()->edit(), QStringLiteral("7"));
        QTest::mouseClick(form->submitButton(), Qt::LeftButton);
        // The recorder was created before the form was submitted, so it catches the page request;
        // exactly one is expected.
        QTRY_COMPARE(desktop.opened.size(), 1);
        QCOMPARE(desktop.opened.first().toString(), m_network.channelRegistrationPageUrl);
        QVERIFY(!visibleDialog<NickIdentifyDialog>()); // never offered again
    }

    void unidentifiedNickIsStatusOne()
    {
        const QString nick = uniqueNick("uni");
        registerAccount(nick, QStringLiteral("Clave-%1").arg(nick));
        logIn(nick);
        NickIdentifyDialog *d = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((d = visibleDialog<NickIdentifyDialog>()), 15000);
        // Declining leaves the nick registered but not identified, the state whose status is 1.
        QTest::mouseClick(d->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!visibleDialog<NickIdentifyDialog>());
        chooseService(ServicesDialog::Choice::virtualHost);
        NickNotRegisteredDialog *n = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((n = visibleDialog<NickNotRegisteredDialog>()), 15000);
        // Compares only the beginning, which carries the nick and the status; the wording after it
        // is free to change.
        QVERIFY2(n->text().startsWith(
                     QStringLiteral("Tu nick \"%1\" no está registrado (status: 1).").arg(nick)),
                 qPrintable(n->text()));
        QVERIFY(!visibleDialog<NickIdentifyDialog>());
        QTest::mouseClick(n->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(!visibleDialog<NickNotRegisteredDialog>());

        // Anope's "isn't registered" becomes the card that offers registration.
        QVERIFY(m_app->irc().sendRaw(QStringLiteral("PRIVMSG %1 :INFO %2")
                                         .arg(m_network.nickServNick, uniqueNick("nadie"))));
        // The nick asked about was made up for this query and never registered, so the reply
        // concerns it and not the nick logged in.
        QTRY_VERIFY_WITH_TIMEOUT(serviceSaid(QStringLiteral("isn't registered")), 10000);
        QTRY_VERIFY(serviceShowsCard(QStringLiteral("Tu Nick no está registrado")));
    }
};

// Supplies main() with a QApplication, which the widgets need, and runs the slots in order of
// declaration.
QTEST_MAIN(TestChatServicesIntegration)
#include "tst_chat_services_integration.moc"
