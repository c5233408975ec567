// The login screen's widgets driven as a user would, offscreen, with snapshots for review:
// the modes and fields, errors, the connecting views, the channel picker, the bouncer
// dialog, the themes, and the session dialogs.
#include "app/app_root.h"
#include "platform/credential_contract.h"
#include "screens/login/connecting_views.h"
#include "screens/login/login_channel_field.h"
#include "screens/login/login_dialogs.h"
#include "screens/login/login_screen.h"
#include "screens/login/login_widgets.h"
#include "screens/login/register_nick_dialog.h"
#include "screens/login/session_dialogs.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/app/preference_store.h"
#include "state/login/login_session.h"
#include "state/login/nick_rules.h"
#include "support/local_http_peer.h"
#include "support/scripted_irc_peer.h"
#include "support/snapshot.h"
#include "support/temp_home.h"
#include "support/test_kit.h"
#include "support/widget_test_kit.h"
#include "ui/theme.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <memory>

namespace {

// Every pause and time-out a test waits out is cut to milliseconds. The registration limit stays
// at 3000, long enough for a test to look at the inline progress and take a snapshot before the
// attempt gives up. Tests that need one longer wait copy this result and change a single field.
LoginTimings fast()
{
    LoginTimings t;
    t.registrationTimeoutMs = 3000;
    t.candidatePauseMs = 10;
    t.failurePauseMs = 300;
    t.directoryTimeoutMs = 300;
    t.geoIpTimeoutMs = 300;
    t.probeServers = false;
    return t;
}

// Returns the first visible top-level widget of type T, or null, so it can be polled inside
// QTRY_VERIFY until a dialog appears. Hidden widgets are passed over because a dialog that was
// closed may still exist for a while.
template<typename T> T *findDialog()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *d = qobject_cast<T *>(w); d && d->isVisible())
            return d;
    }
    return nullptr;
}

} // namespace

// QtTest runs each private slot as a test between init() and cleanup(), so each starts with its
// own home directory, closed port and AppState. Screens and roots are locals of the tests: they
// take *m_app by reference and have to be gone before cleanup() destroys it.
class TestLoginScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempHome> m_home;
    // Declared after m_home because its preferences file lies inside that directory. Both
    // makeApp() and cleanup() replace or drop it, so a reference to it must not be kept across
    // either call.
    std::unique_ptr<AppState> m_app;
    // A local port with no listener, chosen anew for each test by init(). Connections to it are
    // refused quickly, which is how the tests get a network that is out of reach without leaving
    // the machine.
    int m_closed = 0;

    // `adjust` changes the network afterwards.
    void makeApp(int tlsPort = 0, const std::function<void(NetworkConfig &)> &adjust = {})
    {
        // A test may call this again after init() already has. The old state goes first, so that
        // two AppStates never share the one preferences file.
        m_app.reset();
        AppState::Options o;
        NetworkConfig n;
        n.primaryServer = n.secondServer = n.thirdServer = n.mainHost = n.zncServer =
            QStringLiteral("127.0.0.1");
        // Zero means that no TLS peer is wanted, so the secure attempt meets the closed port just
        // as the plain one does.
        n.tlsPort = tlsPort ? tlsPort : m_closed;
        n.plainPort = m_closed;
        // Lookups over HTTP go to the closed port too and fail at once. That is why the channel
        // tests can count on the built-in list of 8.
        n.geoIpBase = n.webApiBase = QStringLiteral("http://127.0.0.1:%1").arg(m_closed);
        // Runs after the defaults are set and before `n` is copied into the options, so whatever
        // it changes wins. A later change to `n` would have no effect.
        if (adjust)
            adjust(n);
        o.irc.network = n;
        o.irc.timings.retryDelayMs = 10;
        o.irc.timings.connectTimeoutMs = 1000;
        o.preferencesPath = m_home->configPath() + QStringLiteral("/tertulix/preferences.json");
        o.platform.credentials = new MemoryCredentialStore;
        o.themes = UiTheme::themeList();
        m_app = std::make_unique<AppState>(std::move(o));
        // The theme lives in the application and outlasts any one AppState. Applying "Oscuro" here
        // stops the colours left by an earlier test from showing up in the next one's snapshots.
        UiTheme::apply(*UiTheme::themeNamed(QStringLiteral("Oscuro")));
    }

    // Shows a screen with the fast timings and gives the caller ownership. The default entry opens
    // on the form; the start-up entry needs checks before the event loop runs, so that test builds
    // its screen itself. A window that is not exposed in time only logs a warning, and the test
    // goes on.
    std::unique_ptr<LoginScreen> makeScreen(LoginEntry entry = LoginEntry::AfterLogout,
                                            QSize size = {1000, 700})
    {
        auto screen = std::make_unique<LoginScreen>(*m_app, entry, fast());
        screen->resize(size);
        screen->show();
        if (!QTest::qWaitForWindowExposed(screen.get()))
            qWarning("not exposed");
        // Lets the event loop run what showing the screen has queued, so that the caller finds the
        // layout settled.
        QTest::qWait(20);
        return screen;
    }

private Q_SLOTS:
    // The order matters: makeApp() reads both the home's configuration path and the closed port.
    void init()
    {
        m_home = std::make_unique<TempHome>();
        m_closed = closedPort();
        makeApp();
    }
    // QtTest calls this after a failed test as well, when a dialog may still be open. Dialogs
    // close while the state they use is alive, and the state goes before the directory that holds
    // its file.
    void cleanup()
    {
        closeOpenDialogs();
        m_app.reset();
        m_home.reset();
    }

    // Walks one screen through the modes in order: 0 is the guest form with no password row, 1
    // shows the password row, and 2 opens a dialog. Later steps rely on the mode left by the
    // earlier ones.
    void modesAndFields()
    {
        auto screen = makeScreen();
        // 1000 × 700 is compact height: the card stands alone at the right, no banner.
        QVERIFY(screen->isCompactHeight());
        QVERIFY(screen->cardStandsAlone());
        QVERIFY(!screen->showsFullScreenView());
        QCOMPARE(screen->connectButton()->text(), QStringLiteral("Entrar"));
        QVERIFY(!screen->passwordRow()->isVisible());
        QCOMPARE(screen->nickField()->placeholderText(), QStringLiteral("¿Cómo te llamas?"));
        QVERIFY(NickRules::isRadioGuestNick(screen->nickField()->text()));
        // The one version the build gives, as the chat screen and the start-up log show it.
        QCOMPARE(screen->versionLabel()->text(), QStringLiteral("v" TERTULIX_VERSION));
        saveSnapshot(screen.get(), QStringLiteral("login_form_wide"));

        QTest::mouseClick(screen->modeButton(1), Qt::LeftButton);
        QVERIFY(screen->passwordRow()->isVisible());
        QCOMPARE(screen->connectButton()->text(), QStringLiteral("Conectar"));
        QVERIFY(screen->state().rememberIdentify());
        QTest::keyClicks(screen->passwordField(), QStringLiteral("secreto"));
        QCOMPARE(screen->state().password(), QStringLiteral("secreto"));
        QCOMPARE(screen->passwordField()->echoMode(), QLineEdit::Password);
        // The same action shows and hides the password. It is triggered a second time so that the
        // snapshot has the text masked again.
        screen->revealAction()->trigger();
        QCOMPARE(screen->passwordField()->echoMode(), QLineEdit::Normal);
        screen->revealAction()->trigger();
        QTest::qWait(50);
        saveSnapshot(screen.get(), QStringLiteral("login_form_registered"));

        // Going back to guest mode has to forget the password in both places. The state is checked
        // here; the field is checked after switching to mode 1 again, where leftover text would
        // reappear.
        QTest::mouseClick(screen->modeButton(0), Qt::LeftButton);
        QCOMPARE(screen->state().password(), QString());
        QVERIFY(!screen->passwordRow()->isVisible());
        QTest::mouseClick(screen->modeButton(1), Qt::LeftButton);
        QCOMPARE(screen->passwordField()->text(), QString());
        // "Registrarse" opens the registration form and leaves the mode as it was.
        QTest::mouseClick(screen->modeButton(2), Qt::LeftButton);
        QTRY_VERIFY(findDialog<RegisterNickDialog>());
        QCOMPARE(screen->state().mode(), LoginMode::Registered);
        closeOpenDialogs();

        const QString before = screen->nickField()->text();
        screen->diceAction()->trigger();
        QVERIFY(NickRules::isRadioGuestNick(screen->nickField()->text()));
        QVERIFY(screen->nickField()->text() != before || NickRules::isRadioGuestNick(before));

        // More options: gender, the reconnect switch (stored at once), host and port.
        QVERIFY(!screen->moreOptions()->isVisible());
        QTest::mouseClick(screen->moreOptionsButton(), Qt::LeftButton);
        QVERIFY(screen->moreOptions()->isVisible());
        QTest::mouseClick(screen->genderButton(1), Qt::LeftButton);
        QCOMPARE(screen->state().gender(), QStringLiteral("F"));
        // The preference is read straight after the click, with no wait, so the switch must store
        // its value before the click returns.
        QTest::mouseClick(screen->reconnectSwitch(), Qt::LeftButton);
        QVERIFY(m_app->preferences().getBool(QStringLiteral("login_auto_reconnect_enabled")));
        // The field starts out holding the configured server. Without clearing it, the typed
        // characters would join that text and the comparison would fail.
        screen->hostField()->clear();
        QTest::keyClicks(screen->hostField(), QStringLiteral("irc.example"));
        QCOMPARE(screen->state().host(), QStringLiteral("irc.example"));
        QTest::qWait(50);
        saveSnapshot(screen.get(), QStringLiteral("login_form_more_options"));
    }

    // The glyph in front of a field is a button to a screen reader: pressed, it puts the caret
    // in its field, as a click on the field does.
    void fieldGlyphFocusesItsField_data()
    {
        // Each name serves twice: it is the accessible name of the edit and the text of the action
        // behind its glyph. A change to either label has to be made in both, or the row finds no
        // widget.
        QTest::addColumn<QString>("field");
        QTest::newRow("nick") << QStringLiteral("Nick");
        QTest::newRow("password") << QStringLiteral("Contraseña");
        QTest::newRow("channel") << QStringLiteral("Canal");
    }
    void fieldGlyphFocusesItsField()
    {
        QFETCH(QString, field);
        auto screen = makeScreen();
        QTest::mouseClick(screen->modeButton(1), Qt::LeftButton); // the password row shows
        QLineEdit *edit = nullptr;
        for (QLineEdit *e : screen->findChildren<QLineEdit *>())
            if (e->accessibleName() == field && e->isVisible())
                edit = e;
        QVERIFY(edit);
        QToolButton *glyph = nullptr;
        // An action added to a QLineEdit is drawn as a QToolButton child of the edit. Searching
        // inside the edit, and matching on the action's text, keeps out buttons such as the dice
        // or the password reveal.
        for (QToolButton *b : edit->findChildren<QToolButton *>())
            if (b->defaultAction() && b->defaultAction()->text() == field)
                glyph = b;
        QVERIFY(glyph);
        // Focus is first moved elsewhere. If the edit had it already, the last check would pass
        // without the press having done anything.
        screen->connectButton()->setFocus();
        QTRY_VERIFY(!edit->hasFocus());
        // The press goes through the accessibility interface, the way a screen reader sends it,
        // instead of a mouse click. A glyph that answers only to the mouse fails here.
        QAccessibleInterface *button = QAccessible::queryAccessibleInterface(glyph);
        QVERIFY(button && button->actionInterface());
        QCOMPARE(button->text(QAccessible::Name), field);
        button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(edit->hasFocus());
    }

    // Covers the two layouts that keep the banner. At 480 × 860 the window is narrow; at 760 × 900
    // it is neither narrow nor of compact height. The third layout, 1000 × 700, is the default of
    // makeScreen().
    void narrowWindowShowsTheBanner()
    {
        auto screen = makeScreen(LoginEntry::AfterLogout, {480, 860});
        QVERIFY(screen->isNarrow());
        QVERIFY(!screen->cardStandsAlone());
        saveSnapshot(screen.get(), QStringLiteral("login_form_narrow"));
        auto medium = makeScreen(LoginEntry::AfterLogout, {760, 900});
        QVERIFY(!medium->isNarrow() && !medium->isCompactHeight());
        QVERIFY(!medium->cardStandsAlone());
        saveSnapshot(medium.get(), QStringLiteral("login_form_medium"));
    }

    void refusalShowsInTheErrorBox()
    {
        auto screen = makeScreen();
        screen->nickField()->clear();
        // The space is what makes this nick invalid. The channel set next is well formed, so the
        // refusal is about the nick.
        QTest::keyClicks(screen->nickField(), QStringLiteral("Ana Luz"));
        screen->channelField()->lineEdit()->setText(QStringLiteral("#chat"));
        QTest::mouseClick(screen->connectButton(), Qt::LeftButton);
        QTRY_VERIFY(screen->errorBox()->isVisible());
        QVERIFY(screen->errorLabel()->text().startsWith(
            QStringLiteral("El nick no puede contener ñ, acentos")));
        QVERIFY(screen->connectButton()->isVisible());
        QTest::qWait(50);
        // The whole message shows: the box grows with its lines.
        QTRY_VERIFY(screen->errorLabel()->height() >=
                    screen->errorLabel()->heightForWidth(screen->errorLabel()->width()));
        saveSnapshot(screen.get(), QStringLiteral("login_error"));
    }

    void startUpShowsTheFullScreenViewThenTheForm()
    {
        // Checked before the first frame's start-up runs.
        // A failure pause longer than the text cross-fade, so the failed view can be seen.
        LoginTimings timings = fast();
        timings.failurePauseMs = 1200;
        // Built by hand, because makeScreen() runs the event loop before it returns and the
        // attempt could then be past its first step. Nothing between show() and the next checks
        // may wait.
        auto screen = std::make_unique<LoginScreen>(*m_app, LoginEntry::AppStart, timings);
        screen->resize(1000, 700);
        screen->show();
        QVERIFY(screen->showsFullScreenView());
        QCOMPARE(screen->fullScreenView()->stepText(),
                 QStringLiteral("Abriendo conexión segura..."));
        // The bar shows (step + 1) / 5, so step 0 gives 0.2 and step 4, checked further down,
        // gives 1.0.
        QCOMPARE(screen->fullScreenView()->progress(), 0.2);
        // The form is not built while the connecting view covers it.
        QVERIFY(!screen->findChild<QLineEdit *>(QStringLiteral("nickField")));
        // Once start-up has named the channel it joins.
        QTRY_VERIFY(!screen->state().channel().isEmpty());
        // With nothing listening, the attempt may reach its last step before this line. The
        // snapshot is skipped then, since it would show the wrong view.
        if (screen->state().connectStep() < 4)
            saveSnapshot(screen.get(), QStringLiteral("login_connecting_fullscreen"));
        // The radio attempt fails (nothing listens): "Preparando interfaz..." with a full bar,
        // then the form with the error.
        QTRY_COMPARE_WITH_TIMEOUT(screen->state().connectStep(), 4, 10000);
        // The failed view stays up only for the failure pause, and a slow machine can miss it. Its
        // text and bar are checked only when it is still there; the form that follows is checked
        // in any case.
        if (screen->showsFullScreenView()) {
            QCOMPARE(screen->fullScreenView()->stepText(),
                     QStringLiteral("Preparando interfaz..."));
            QCOMPARE(screen->fullScreenView()->progress(), 1.0);
            // 350 ms outlasts the fade and is still well inside the 1200 ms pause set above, so
            // the snapshot catches the new text at rest.
            QTest::qWait(350); // the cross-fade
            saveSnapshot(screen.get(), QStringLiteral("login_connecting_fullscreen_failed"));
        }
        QTRY_VERIFY_WITH_TIMEOUT(!screen->showsFullScreenView(), 5000);
        QVERIFY(screen->findChild<QLineEdit *>(QStringLiteral("nickField"))->isVisible());
        QCOMPARE(screen->errorLabel()->text(),
                 QStringLiteral("No se pudo conectar al servidor. Verifica el host y puerto."));
        QVERIFY(screen->connectButton()->isVisible());
        QVERIFY(screen->connectButton()->isEnabled());
    }

    // A first start with the network out of reach: the form comes back with the network's
    // channel in it, so that once the network is back "Entrar" connects without more typing.
    void firstStartOfflineThenEnter()
    {
        // Goes through AppRoot, so the root creates the login screen and owns it. The pointer
        // taken from loginScreen() is good only while that root lives and keeps the screen.
        AppRoot::Options o;
        o.firstEntry = LoginEntry::AppStart;
        o.login = fast();
        AppRoot root(*m_app, o);
        root.resize(1000, 700);
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        LoginScreen *screen = root.loginScreen();
        QVERIFY(screen);
        // Both conditions are needed: the form has to be showing and the attempt has to be over,
        // or the click on "Entrar" further down could land while the first connection is still
        // winding up.
        QTRY_VERIFY_WITH_TIMEOUT(!screen->showsFullScreenView() && !screen->state().connecting(),
                                 15000);
        QCOMPARE(screen->errorLabel()->text(),
                 QStringLiteral("No se pudo conectar al servidor. Verifica el host y puerto."));
        QCOMPARE(screen->channelField()->lineEdit()->text(), QStringLiteral("#parlanet"));
        QVERIFY(NickRules::isRadioGuestNick(screen->nickField()->text()));

        // The network is back.
        QTcpServer server;
        // Listens on the very port the configuration calls closed, so the same settings now reach
        // something. If another process has taken the port in the meantime, listen() fails and the
        // test stops here.
        QVERIFY(server.listen(QHostAddress::LocalHost, quint16(m_closed)));
        QSignalSpy reached(&server, &QTcpServer::newConnection);
        QTest::mouseClick(screen->connectButton(), Qt::LeftButton);
        // An incoming TCP connection is all that is asked for. The server speaks neither TLS nor
        // IRC, so this attempt never becomes a session.
        QTRY_VERIFY_WITH_TIMEOUT(!reached.isEmpty(), 15000);
    }

    // The continent's server arrives a moment after the form shows: a server the user has typed
    // by then stays in the form.
    void typedServerOutlivesTheContinentAnswer()
    {
        LocalHttpPeer geo;
        QVERIFY(geo.listen());
        geo.setResponse(QStringLiteral("/v1/ip/country.json"),
                        LocalHttpPeer::Response::of("{\"country\":\"mx\"}", 200, 300));
        // Replaces the state from init() with one whose two servers have different names, so that
        // a swap from one to the other would be visible in the host field. Names ending in
        // .invalid are reserved and never resolve.
        makeApp(0, [&geo](NetworkConfig &n) {
            n.primaryServer = QStringLiteral("boreal.invalid");
            n.secondServer = QStringLiteral("lucero.invalid");
            n.geoIpBase = geo.baseUrl().toString();
        });
        AppRoot::Options ro;
        ro.firstEntry = LoginEntry::AfterLogout;
        ro.login = fast();
        // The 300 ms of fast() could run out before the delayed answer. The lookup would then be
        // dropped, and the test would pass without an answer ever competing with the typed text.
        ro.login.geoIpTimeoutMs = 10000;
        AppRoot root(*m_app, ro);
        root.resize(1000, 700);
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        LoginScreen *screen = root.loginScreen();
        QVERIFY(screen);
        QTest::mouseClick(screen->moreOptionsButton(), Qt::LeftButton);
        QTRY_VERIFY(screen->hostField()->isVisible());
        QCOMPARE(screen->hostField()->text(), QStringLiteral("boreal.invalid"));
        screen->hostField()->selectAll();
        // Key presses make the line edit emit textEdited, which setText() does not. The test is
        // about what a user typed, so the text has to arrive this way.
        QTest::keyClicks(screen->hostField(), QStringLiteral("irc.mio.example"));
        QTRY_VERIFY_WITH_TIMEOUT(!geo.requests().isEmpty(), 10000);
        // Past the answer's arrival (a slower one only makes this pass sooner).
        QTest::qWaitFor(
            [&] { return screen->hostField()->text() != QLatin1String("irc.mio.example"); },
            5000);
        QCOMPARE(screen->hostField()->text(), QStringLiteral("irc.mio.example"));
        QCOMPARE(screen->state().host(), QStringLiteral("irc.mio.example"));
    }

    // The peer accepts the connection and then says nothing, so the attempt stays at step 2 until
    // the 3000 ms registration limit ends it. That gives a steady view to check, followed by a
    // real failure.
    void formConnectShowsOnlyTheInlineProgress()
    {
        ScriptedIrcPeer peer;
        QVERIFY(peer.listen());
        peer.setSilent(true);
        auto screen = makeScreen();
        QTest::mouseClick(screen->moreOptionsButton(), Qt::LeftButton);
        // The configured ports are all closed. Putting the peer's own port in the form is what
        // makes this attempt reach it.
        screen->portField()->setText(QString::number(peer.port()));
        screen->hostField()->setText(QStringLiteral("127.0.0.1"));
        screen->channelField()->lineEdit()->setText(QStringLiteral("#chat"));
        QTest::mouseClick(screen->connectButton(), Qt::LeftButton);
        QTRY_COMPARE(screen->state().connectStep(), 2);
        QVERIFY(!screen->showsFullScreenView());
        QVERIFY(screen->inlineProgress()->isVisible());
        QVERIFY(!screen->connectButton()->isVisible());
        QCOMPARE(screen->inlineProgress()->stepText(), QStringLiteral("Registrando en la red..."));
        QTest::qWait(350);
        saveSnapshot(screen.get(), QStringLiteral("login_connecting_inline"));
        // The registration time-out ends it with its message, the form usable again.
        QTRY_VERIFY_WITH_TIMEOUT(screen->connectButton()->isVisible(), 10000);
        QVERIFY(screen->errorBox()->isVisible());
        QVERIFY(!m_app->irc().isConnected());
    }

    void connectingViewMovesBarAndTextTogether_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        // With (step + 1) / 5 these rows move the bar from 0.2 to 0.4 and from 0.8 to 1.0,
        // covering both ends of the range.
        QTest::newRow("first step") << 0 << 1;
        QTest::newRow("last step") << 3 << 4;
    }

    void connectingViewMovesBarAndTextTogether()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        FullScreenConnectingView view;
        view.resize(600, 400);
        view.show();
        view.setProgress(from, QStringLiteral("#sala"));
        // shownProgress() is what is drawn and takes time to get there, while progress() is the
        // target and changes at once. The view has to be at rest on the old step before the next
        // one is set, or the lag checked below would prove nothing.
        QTRY_COMPARE(view.shownProgress(), (from + 1) / 5.0);
        view.setProgress(to, QStringLiteral("#sala"));
        QCOMPARE(view.progress(), (to + 1) / 5.0);
        // While the old step's text still shows, the bar has not yet jumped to the new step.
        QVERIFY(view.shownProgress() < (to + 1) / 5.0);
        QTRY_COMPARE(view.shownProgress(), (to + 1) / 5.0);
    }

    void channelPicker()
    {
        auto screen = makeScreen();
        LoginChannelField *field = screen->channelField();
        // The directory fills after the screen is shown. Opening the picker before it holds all 8
        // entries would make the row counts below depend on timing.
        QTRY_COMPARE(screen->state().directory().size(), 8); // the built-in list
        QTest::mouseClick(field->lineEdit(), Qt::LeftButton);
        QTRY_VERIFY(field->openDialog());
        ChannelPickerDialog *picker = field->openDialog();
        QTRY_VERIFY(picker->isVisible());
        QCOMPARE(picker->list()->count(), 8);
        QCOMPARE(picker->countPill()->text(), QStringLiteral("8"));
        saveSnapshot(picker, QStringLiteral("login_channel_picker"));
        QTest::keyClicks(picker->searchField(), QStringLiteral("ayuda"));
        QCOMPARE(picker->list()->count(), 1);
        // The built-in suggestions carry no user count: none is read as if it were real.
        QCOMPARE(picker->list()->item(0)->data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("#ayuda, Ayuda y soporte"));
        // A channel named that is not listed is still offered.
        picker->searchField()->clear();
        QTest::keyClicks(picker->searchField(), QStringLiteral("#general"));
        QCOMPARE(picker->emptyText(), QString());
        QCOMPARE(picker->list()->count(), 1);
        QCOMPARE(picker->list()->item(0)->text(), QStringLiteral("#general"));
        QCOMPARE(picker->list()->item(0)->data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("#general, Canal no listado"));
        // What names no channel finds nothing.
        picker->searchField()->clear();
        QTest::keyClicks(picker->searchField(), QStringLiteral("dos palabras"));
        QCOMPARE(picker->emptyText(), QStringLiteral("No se encontraron canales"));
        picker->searchField()->clear();
        // A different channel is put in the field first, so that "#ayuda" can only have come from
        // the click.
        field->lineEdit()->setText(QStringLiteral("#algo"));
        // Row 2 is "#ayuda" only in the unfiltered list, hence the search is cleared before. The
        // rectangle is in viewport coordinates, so the click goes to the viewport and not to the
        // list widget.
        const QRect row = picker->list()->visualItemRect(picker->list()->item(2));
        QTest::mouseClick(picker->list()->viewport(), Qt::LeftButton, {}, row.center());
        QTRY_VERIFY(!field->openDialog());
        QCOMPARE(field->lineEdit()->text(), QStringLiteral("#ayuda"));
        QCOMPARE(screen->state().channel(), QStringLiteral("#ayuda"));
    }

    void channelPickerEnterTakesTheTypedName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("field"); // empty: the picker stays open
        // The three accepted rows show how a typed name is put in order: a missing # is added,
        // giving "#nuevosala", and capitals are lowered, so "#Otra" becomes "#otra" and "AYUDA"
        // finds the listed "#ayuda".
        QTest::newRow("not listed") << QStringLiteral("nuevosala") << QStringLiteral("#nuevosala");
        QTest::newRow("not listed, with #") << QStringLiteral("#Otra") << QStringLiteral("#otra");
        QTest::newRow("listed, any case") << QStringLiteral("AYUDA") << QStringLiteral("#ayuda");
        QTest::newRow("two words") << QStringLiteral("dos palabras") << QString();
        QTest::newRow("blank") << QStringLiteral("   ") << QString();
    }

    void channelPickerEnterTakesTheTypedName()
    {
        QFETCH(QString, typed);
        QFETCH(QString, field);
        auto screen = makeScreen();
        LoginChannelField *channel = screen->channelField();
        QTRY_COMPARE(screen->state().directory().size(), 8);
        channel->openPicker();
        QTRY_VERIFY(channel->openDialog());
        ChannelPickerDialog *picker = channel->openDialog();
        QTRY_VERIFY(picker->isVisible());
        QTest::keyClicks(picker->searchField(), typed);
        QTest::keyClick(picker->searchField(), Qt::Key_Return);
        // For a name that is refused, Enter must leave the picker open. The test returns with it
        // still showing, and cleanup() closes what is left.
        if (field.isEmpty()) {
            QVERIFY(picker->isVisible());
            return;
        }
        QTRY_VERIFY(!channel->openDialog());
        QCOMPARE(channel->lineEdit()->text(), field);
        QCOMPARE(screen->state().channel(), field);
    }

    void channelPickerByKeyboard()
    {
        auto screen = makeScreen();
        LoginChannelField *channel = screen->channelField();
        QTRY_COMPARE(screen->state().directory().size(), 8);
        // Down in the field opens the list; Down again walks into it.
        channel->lineEdit()->setFocus();
        QTest::keyClick(channel->lineEdit(), Qt::Key_Down);
        QTRY_VERIFY(channel->openDialog());
        ChannelPickerDialog *picker = channel->openDialog();
        QTRY_VERIFY(picker->isVisible());
        // Read before anything is chosen, because the picker closes on the choice and its items
        // may no longer exist when the field is compared.
        const QString second = picker->list()->item(1)->data(Qt::DisplayRole).toString();
        // The first Down leaves the search field for the first row, the second moves to row 1, and
        // Return takes it. An extra or a lost step would put a different channel in the field.
        QTest::keyClick(picker->searchField(), Qt::Key_Down);
        QTest::keyClick(picker->list(), Qt::Key_Down);
        QTest::keyClick(picker->list(), Qt::Key_Return);
        QTRY_VERIFY(!channel->openDialog());
        QCOMPARE(channel->lineEdit()->text(), second);
    }

    void bouncerPortAsksForTheLogin()
    {
        auto screen = makeScreen();
        QTest::mouseClick(screen->moreOptionsButton(), Qt::LeftButton);
        // Port 2002 is what makes the screen ask for the bouncer login before it connects; the
        // host stays as configured.
        screen->portField()->setText(QStringLiteral("2002"));
        screen->channelField()->lineEdit()->setText(QStringLiteral("#chat"));
        QTest::mouseClick(screen->connectButton(), Qt::LeftButton);
        QTRY_VERIFY(screen->zncDialog());
        ZncCredentialsDialog *dialog = screen->zncDialog();
        QTRY_VERIFY(dialog->isVisible());
        QCOMPARE(dialog->userField()->placeholderText(), QStringLiteral("usuario"));
        QCOMPARE(dialog->passwordField()->echoMode(), QLineEdit::Password);
        // "Conectar" needs both: until then it is disabled and says why; what was typed stays.
        QVERIFY(!dialog->connectButton()->isEnabled());
        QVERIFY(!dialog->connectButton()->toolTip().isEmpty());
        QTest::keyClicks(dialog->userField(), QStringLiteral("ana"));
        QTest::mouseClick(dialog->connectButton(), Qt::LeftButton);
        QVERIFY(dialog->isVisible());
        QVERIFY(!dialog->connectButton()->isEnabled());
        // Enter in the password field must obey the same rule as the button, otherwise it would
        // send a login with no password.
        QTest::keyClick(dialog->passwordField(), Qt::Key_Return);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->userField()->text(), QStringLiteral("ana"));
        // Three spaces do not count as a password. The letters typed next are added after them,
        // and the button then becomes enabled.
        QTest::keyClicks(dialog->passwordField(), QStringLiteral("   "));
        QVERIFY(!dialog->connectButton()->isEnabled());
        QTest::keyClicks(dialog->passwordField(), QStringLiteral("clave"));
        QVERIFY(dialog->connectButton()->isEnabled());
        QVERIFY(dialog->connectButton()->toolTip().isEmpty());
        saveSnapshot(dialog, QStringLiteral("login_znc_dialog"));
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        // Cancelling is not an error: the guard taken by the click on connect is released, no
        // message shows, and the form can be used again at once.
        QTRY_VERIFY(!screen->state().connectGuard());
        QVERIFY(!screen->state().connecting());
        QVERIFY(!screen->errorBox()->isVisible());
        QVERIFY(screen->connectButton()->isVisible());
    }

    // The bouncer question ends with its screen: the flow waiting on it is not left suspended
    // (the sanitizer run reports such a frame as a leak).
    void bouncerQuestionEndsWithItsScreen()
    {
        auto screen = makeScreen();
        QTest::mouseClick(screen->moreOptionsButton(), Qt::LeftButton);
        screen->portField()->setText(QStringLiteral("2002"));
        screen->channelField()->lineEdit()->setText(QStringLiteral("#chat"));
        QTest::mouseClick(screen->connectButton(), Qt::LeftButton);
        QTRY_VERIFY(screen->zncDialog() && screen->zncDialog()->isVisible());
        // Destroys the screen while its question is still open. The short wait after it lets
        // deferred deletions and anything resumed by them run before the connection is checked.
        screen.reset();
        QTest::qWait(20);
        QVERIFY(!m_app->irc().isConnected());
    }

    void themeSwatchesAndDialog()
    {
        auto screen = makeScreen();
        QCOMPARE(screen->swatches().size(), UiTheme::selectableThemes().size());
        QCOMPARE(screen->swatches().size(), 24);
        ThemeSwatch *light = nullptr;
        for (ThemeSwatch *s : screen->swatches()) {
            if (s->theme().name == QLatin1String("Vexaria Radio"))
                light = s;
        }
        QVERIFY(light);
        QTest::mouseClick(light, Qt::LeftButton);
        // A click on a swatch changes the state and the stored preference at once, but this test
        // has no AppRoot to restyle the application, which is why the theme is applied by hand
        // below.
        QCOMPARE(m_app->theme().value().name, QStringLiteral("Vexaria Radio"));
        QCOMPARE(m_app->preferences().getString(QStringLiteral("appTheme")),
                 QStringLiteral("Vexaria Radio"));
        UiTheme::apply(m_app->theme().value()); // what the app root does
        QTRY_VERIFY(light->isCurrent());
        QTest::qWait(20);
        saveSnapshot(screen.get(), QStringLiteral("login_form_light"));

        QTest::mouseClick(screen->allThemesLink(), Qt::LeftButton);
        ThemePickerDialog *picker = nullptr;
        // The assignment is inside the macro so that each retry looks again and the last result is
        // kept. The second pair of parentheses marks it as intended.
        QTRY_VERIFY((picker = findDialog<ThemePickerDialog>()));
        QCOMPARE(picker->rowCount(), 24);
        saveSnapshot(picker, QStringLiteral("login_theme_picker"));
        picker->chooseRow(4); // "Oscuro"
        QCOMPARE(m_app->theme().value().name, QStringLiteral("Oscuro"));
    }

    void appRootUsesTheThemeAndThePreset()
    {
        AppRoot::Options o;
        o.firstEntry = LoginEntry::AfterLogout;
        o.themePreset = QStringLiteral("VEXARIA-radio");
        o.login = fast();
        // The preset differs from the theme's name in case and in its hyphen and still has to
        // match. It is applied by the constructor, before the window is shown.
        AppRoot root(*m_app, o);
        // In place from the first frame: the login screen is never styled twice.
        QCOMPARE(m_app->theme().value().name, QStringLiteral("Vexaria Radio"));
        QCOMPARE(QApplication::palette().color(QPalette::Window), UiTheme::color(0xFFFAFAFA));
        // Set up after the constructor, so only later theme changes are counted. One change while
        // showing would mean the first frame was drawn in other colours.
        QSignalSpy restyled(&m_app->theme(), &StateNotifier::changed);
        root.resize(1000, 700);
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        QTest::qWait(20);
        QCOMPARE(restyled.count(), 0);
        QCOMPARE(m_app->theme().value().name, QStringLiteral("Vexaria Radio"));
        QVERIFY(!UiTheme::isDark());
        QVERIFY(root.loginScreen());
        // An unknown name and a blank one are both turned down with false; only a name that
        // matches a theme returns true.
        QVERIFY(!root.applyThemePreset(QStringLiteral("Tema raro")));
        QVERIFY(!root.applyThemePreset(QStringLiteral("  ")));
        QVERIFY(root.applyThemePreset(QStringLiteral("Púrpura")));
        // Polled because the palette may follow the change of theme a moment later.
        QTRY_COMPARE(QApplication::palette().color(QPalette::Window), UiTheme::color(0xFF1E1B4B));
        QVERIFY(UiTheme::isDark());
        QCOMPARE(UiTheme::themeForPreset(QStringLiteral("vexaria_radio"))->name,
                 QStringLiteral("Vexaria Radio"));
        QCOMPARE(UiTheme::themeForPreset(QStringLiteral("Ámbar"))->name, QStringLiteral("Ámbar"));
        QCOMPARE(UiTheme::themeForPreset(QStringLiteral("coralia"))->name,
                 QStringLiteral("Coralia"));
        // Trimming, lower case and the removal of accents together turn " Púrpura " into
        // "purpura", so a preset can be written in plain letters.
        QCOMPARE(UiTheme::normalizeThemeName(QStringLiteral(" Púrpura ")),
                 QStringLiteral("purpura"));
        // "Coralia" can be reached as a preset, as shown just above, but is not offered for
        // selection. The catalogue's 27 themes are therefore more than the 24 that the swatches
        // and the picker show.
        for (const ColorTheme &t : UiTheme::selectableThemes())
            QVERIFY(t.name != QLatin1String("Coralia"));
        QCOMPARE(UiTheme::catalogue().size(), 27);
    }

    void channelConnectingScreen()
    {
        int retried = 0, disconnected = 0;
        // The callbacks write to the two counters by reference, so the counters are declared
        // before the view. With the timing of 300 the slow state arrives soon after the first
        // checks, and those have to come before it.
        ChannelConnectingScreen view(
            *UiTheme::themeNamed(QStringLiteral("Oscuro")), QStringLiteral("#ayuda"),
            [&] { ++retried; }, [&] { ++disconnected; }, ChannelConnectingScreen::Timings{300});
        view.resize(800, 560);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(view.titleText(), QStringLiteral("Conectando a #ayuda..."));
        QCOMPARE(view.statusText(), QStringLiteral("Cargando canal"));
        QVERIFY(!view.retryButton()->isVisible());
        saveSnapshot(&view, QStringLiteral("channel_connecting"));
        QTRY_VERIFY(view.slow());
        QCOMPARE(view.statusText(), QStringLiteral("Tarda más de lo habitual"));
        QVERIFY(view.retryButton()->isVisible());
        saveSnapshot(&view, QStringLiteral("channel_connecting_slow"));
        // The retry button can be clicked only once the view has turned slow. Each button must
        // call its own callback exactly once.
        QTest::mouseClick(view.retryButton(), Qt::LeftButton);
        QTest::mouseClick(view.disconnectButton(), Qt::LeftButton);
        QCOMPARE(retried, 1);
        QCOMPARE(disconnected, 1);
        // With no channel name, "Conectando..." takes its place and the title still adds its own
        // three dots, which gives the six at the end. This view is never shown or clicked, so
        // empty callbacks will do.
        ChannelConnectingScreen unnamed(*UiTheme::themeNamed(QStringLiteral("Oscuro")), QString(),
                                        {}, {});
        QCOMPARE(unnamed.titleText(), QStringLiteral("Conectando a Conectando......"));
    }

    void nickIdentifyDialogPhases()
    {
        // Declared before the dialog that works on it, so it outlives the dialog. The service is
        // not connected here, so no answer can come from the network and the test alone decides
        // how each wait ends.
        NickIdentifyFlow flow(m_app->irc(), [] { return QStringLiteral("Ana"); }, {200, 100});
        NickIdentifyDialog *dialog = NickIdentifyDialog::open(flow, nullptr);
        QVERIFY(dialog);
        // While one dialog is open for the flow, a second request gets null and not another
        // window.
        QVERIFY(!NickIdentifyDialog::open(flow, nullptr));
        QTRY_VERIFY(dialog->isVisible());
        QCOMPARE(dialog->bodyText(),
                 QStringLiteral("Ingresa tu contraseña para identificar el nick \"Ana\":"));
        saveSnapshot(dialog, QStringLiteral("identify_form"));
        // An empty password is stopped in the dialog: the field shows its error and the flow stays
        // in the Form phase, so nothing is being waited for.
        QTest::mouseClick(dialog->identifyButton(), Qt::LeftButton);
        QCOMPARE(dialog->fieldError()->text(), QStringLiteral("La contraseña es requerida"));
        QCOMPARE(flow.phase(), NickIdentifyFlow::Form);
        QTest::keyClicks(dialog->passwordField(), QStringLiteral("clave"));
        QTest::keyClick(dialog->passwordField(), Qt::Key_Return);
        QCOMPARE(flow.phase(), NickIdentifyFlow::Waiting);
        QVERIFY(!dialog->identifyButton()->isVisible());
        saveSnapshot(dialog, QStringLiteral("identify_waiting"));
        QTRY_COMPARE(flow.phase(), NickIdentifyFlow::Failed);
        QCOMPARE(dialog->bodyText(),
                 QStringLiteral("No se recibió confirmación del servidor. Inténtalo de nuevo."));
        saveSnapshot(dialog, QStringLiteral("identify_failed"));
        // The refusal shows over the field: another password, Enter, and it waits again.
        QVERIFY(dialog->passwordField()->isVisible());
        QCOMPARE(dialog->fieldError()->text(), dialog->bodyText());
        QTest::keyClicks(dialog->passwordField(), QStringLiteral("otra"));
        QTest::keyClick(dialog->passwordField(), Qt::Key_Return);
        QCOMPARE(flow.phase(), NickIdentifyFlow::Waiting);
        // Hands the service's answer straight to the flow, as if it had arrived from the network.
        // The phase changes inside this call, so no polling is needed.
        flow.handleMessage(ChatMessage(
            QStringLiteral("nick"), QStringLiteral("nick"),
            QStringLiteral("Password accepted - you are now recognized."), Timestamp::now()));
        QCOMPARE(flow.phase(), NickIdentifyFlow::Identified);
        QVERIFY(dialog->continueButton()->isVisible());
        saveSnapshot(dialog, QStringLiteral("identify_done"));
        // The guarded pointer turns null when the dialog is destroyed, so this proves that it is
        // deleted and not merely hidden. The plain pointer must not be used after the wait.
        QPointer<NickIdentifyDialog> alive(dialog);
        QTRY_VERIFY(!alive); // closes by itself
        QVERIFY(!flow.isOpen());
    }

    void sessionDialogs()
    {
        LoginSession &session = LoginSession::of(*m_app);
        ServerSwitchDialog dialog(session);
        dialog.show();
        QCOMPARE(dialog.profiles()->count(), 5);
        // Nothing chosen yet: the list opens on the default server, the one in use.
        const QList<ServerProfile> all = session.serverProfiles();
        // The default server is looked up by its flag and not by a fixed row, so reordering the
        // profiles does not break the test.
        qsizetype defaultRow = -1;
        for (qsizetype i = 0; i < all.size(); ++i) {
            if (all[i].isDefault)
                defaultRow = i;
        }
        QVERIFY(defaultRow >= 0);
        QCOMPARE(dialog.profiles()->currentIndex(), int(defaultRow));
        QVERIFY(dialog.switchButton()->isEnabled());
        saveSnapshot(&dialog, QStringLiteral("server_switch_dialog"));
        // A chosen server is the one it opens on.
        session.serverProfile().setServerProfile(all.at(3));
        // A second dialog is needed because the choice is made after the first was built, and the
        // row a dialog opens on is checked from a new one.
        ServerSwitchDialog chosen(session);
        QCOMPARE(chosen.profiles()->currentIndex(), 3);
        QCOMPARE(chosen.selected()->id, all.at(3).id);

        bool quit = false;
        ExitConfirmDialog exit(session, [&] { quit = true; });
        exit.show();
        saveSnapshot(&exit, QStringLiteral("exit_confirm_dialog"));
        QTest::mouseClick(exit.exitButton(), Qt::LeftButton);
        QTRY_VERIFY(quit);
        // The fallback is true, so a missing key would fail the check. It passes only if leaving
        // has actually stored false, which keeps the next start from reconnecting by itself.
        QVERIFY(!m_app->preferences().getBool(QStringLiteral("login_auto_reconnect"), true));
    }
};

// Supplies main() with a QApplication, which the widgets need. The include after it brings in the
// meta-object code, required here because the Q_OBJECT class is defined in a source file and not
// in a header.
QTEST_MAIN(TestLoginScreen)
#include "tst_login_screen.moc"
