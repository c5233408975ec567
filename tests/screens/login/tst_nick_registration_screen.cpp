// The login screen's "Registrarse", driven in the app's window: the web form, its checks, the
// request the web service receives and what each kind of answer shows.
#include "app/app_root.h"
#include "platform/credential_contract.h"
#include "screens/login/form_field.h"
#include "screens/login/login_screen.h"
#include "screens/login/register_nick_dialog.h"
#include "state/app/app_state.h"
#include "support/irc_test_kit.h"
#include "support/local_http_peer.h"
#include "support/snapshot.h"
#include "support/temp_home.h"
#include "support/test_kit.h"
#include "support/widget_test_kit.h"
#include "ui/theme.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <memory>

// Drives the nick registration dialog from a real login window while a local HTTP peer plays the
// web service. start() builds the app state and window around a chosen service address,
// openDialog() clicks through to the dialog, and fill() types into its three fields. A case then
// presses the register button and waits for the dialog's message, since the answer arrives through
// the event loop. The peer is shared by the whole run and the rest is rebuilt for a case, so
// cleanup() also empties the peer's requests and responses.
class TestNickRegistrationScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempHome> m_home;
    LocalHttpPeer m_peer;
    std::unique_ptr<AppState> m_app;
    std::unique_ptr<AppRoot> m_root;

    // The IRC network points at a closed port, so the registration address is the only service a
    // case can reach, and only if the case passes a listening one. The QVERIFY at the end returns
    // from this helper alone: the calling case goes on after a failure.
    void start(const QString &registrationBase, const QSize &window = QSize(1000, 700))
    {
        AppState::Options o;
        NetworkConfig n = closedNetwork(closedPort());
        n.nickRegistrationBase = registrationBase;
        o.irc.network = n;
        o.preferencesPath = m_home->configPath() + QStringLiteral("/tertulix/preferences.json");
        o.platform.credentials = new MemoryCredentialStore;
        o.themes = UiTheme::themeList();
        m_app = std::make_unique<AppState>(std::move(o));
        AppRoot::Options ro;
        ro.firstEntry = LoginEntry::AfterLogout;
        // Probing is off and the lookups give up after 300 ms, so the login screen's own network
        // work does not hold up a case.
        ro.login.probeServers = false;
        ro.login.directoryTimeoutMs = 300;
        ro.login.geoIpTimeoutMs = 300;
        m_root = std::make_unique<AppRoot>(*m_app, ro);
        m_root->resize(window);
        m_root->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_root.get()));
    }

    LoginScreen *login() const { return m_root->loginScreen(); }

    // "Registrarse" clicked: the dialog it opens.
    RegisterNickDialog *openDialog()
    {
        QTest::mouseClick(login()->modeButton(2), Qt::LeftButton);
        RegisterNickDialog *d = nullptr;
        // QTRY_VERIFY leaves its function with a bare return on failure, which does not compile in
        // a function returning a pointer. The lambda gives it a void function to leave; after a
        // timeout the failure is recorded and the result is null.
        [&] { QTRY_VERIFY((d = visibleDialog<RegisterNickDialog>())); }();
        return d;
    }

    // Works on a dialog that already has text: the success case fills it twice, and the body sent
    // holds only the second nick, without the earlier "ab".
    void fill(RegisterNickDialog *d, const QString &nick, const QString &password,
              const QString &email = QString())
    {
        typeInto(d->nickField()->edit(), nick);
        typeInto(d->passwordField()->edit(), password);
        typeInto(d->emailField()->edit(), email);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_peer.listen()); }
    void init() { m_home = std::make_unique<TempHome>(); }
    // The root holds a reference to the app state, so it goes first, and the temporary home goes
    // after the state whose preferences path lies in it. The peer keeps listening for the next
    // case.
    void cleanup()
    {
        closeOpenDialogs();
        m_root.reset();
        m_app.reset();
        m_home.reset();
        m_peer.clearRequests();
        m_peer.clearResponses();
    }

    void registersAndFillsTheNickField()
    {
        start(m_peer.baseUrl().toString());
        m_peer.setResponse(QStringLiteral("/confirm"), {200, "OK", "text/plain", 200});
        const LoginMode before = login()->state().mode();
        RegisterNickDialog *d = openDialog();
        // The dialog deletes itself after a success, so d may dangle later; the QPointer turns
        // null at that moment and is tested before d is used again.
        QPointer<RegisterNickDialog> alive(d);
        QCOMPARE(login()->state().mode(), before); // not a mode
        QVERIFY(unnamedControls(d).isEmpty());
        QCOMPARE(d->passwordField()->edit()->echoMode(), QLineEdit::Password);
        d->passwordField()->revealAction()->trigger();
        QCOMPARE(d->passwordField()->edit()->echoMode(), QLineEdit::Normal);
        d->passwordField()->revealAction()->trigger();
        QCOMPARE(d->passwordField()->edit()->echoMode(), QLineEdit::Password);

        // A rule broken: shown in the box, nothing sent.
        fill(d, QStringLiteral("ab"), QStringLiteral("secreto"));
        // "ab" has 2 characters, one short of the minimum of 3. That nothing was sent is proved
        // further down, where the peer has exactly one request after two attempts.
        QTest::mouseClick(d->registerButton(), Qt::LeftButton);
        QCOMPARE(d->messageText(), QStringLiteral("El nick debe tener entre 3 y 31 caracteres."));
        saveSnapshot(d, QStringLiteral("login_register_nick_refused"));

        fill(d, QStringLiteral("Luz_Marina"), QStringLiteral("clave segura"),
             QStringLiteral("luz@ejemplo.es"));
        QTest::mouseClick(d->registerButton(), Qt::LeftButton);
        // Busy: the button waits, another click sends nothing more; the dialog stays.
        QVERIFY(!d->registerButton()->isEnabled());
        QCOMPARE(d->registerButton()->text().trimmed(), QStringLiteral("Registrando..."));
        QTRY_COMPARE(
            d->messageText(),
            QStringLiteral("¡Nick \"Luz_Marina\" registrado! Ahora puedes usarlo al conectar."));
        QCOMPARE(login()->nickField()->text(), QStringLiteral("Luz_Marina"));
        saveSnapshot(d, QStringLiteral("login_register_nick_done"));
        QVERIFY(alive && d->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!alive, 4000); // 2 s later
        const QList<LocalHttpPeer::Request> got = m_peer.requests();
        QCOMPARE(got.size(), 1);
        // The body is form data in a fixed order with percent escapes: the space becomes %20, not
        // a plus sign, and the at sign %40, while the underscore stays as it is.
        QCOMPARE(got.first().body,
                 QByteArray("username=Luz_Marina&password=clave%20segura&email=luz%40ejemplo.es"));
    }

    void refusalsShowWhatTheServiceSaid_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("shown");
        // "Error: " is 7 bytes and 293 more make 300. The dialog shows the first 200, that is the
        // prefix and 193 letters, and then three dots.
        const QByteArray long300 = "Error: " + QByteArray(293, 'z');
        QTest::newRow("300 characters")
            << 200 << long300 << QString::fromLatin1(long300.left(200)) + "...";
        QTest::newRow("already exists")
            << 200 << QByteArray("Error: nick already exists") << "Error: nick already exists";
        // The page's tags are expected in the message as they came, so markup from the service
        // must not be stripped from it.
        QTest::newRow("server error page")
            << 502 << QByteArray("<h1>Bad gateway</h1>") << "<h1>Bad gateway</h1>";
        // With no body to show, the message falls back to the HTTP status.
        QTest::newRow("empty error") << 503 << QByteArray() << "Error de conexión: HTTP 503";
    }
    void refusalsShowWhatTheServiceSaid()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, shown);
        start(m_peer.baseUrl().toString());
        m_peer.setResponse(QStringLiteral("/confirm"), {status, body, "text/html"});
        // Taken before the attempt, because a refusal must leave the login's nick field as it was,
        // unlike a success, which writes the new nick there.
        const QString nickBefore = login()->nickField()->text();
        RegisterNickDialog *d = openDialog();
        fill(d, QStringLiteral("Luz_Marina"), QStringLiteral("secreto"));
        QTest::mouseClick(d->registerButton(), Qt::LeftButton);
        QTRY_COMPARE(d->messageText(), shown);
        QVERIFY(d->registerButton()->isEnabled()); // another try
        QVERIFY(d->isVisible());
        QCOMPARE(login()->nickField()->text(), nickBefore);
    }

    // The box that grows the dialog under its fields keeps the dialog, its buttons included,
    // inside a small window (a large text scale or a high-density screen).
    void messageKeepsTheDialogInsideTheWindow_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("one line") << QByteArray("Error: nick already exists");
        // The peer sends 300 characters; the row is named after the 200 that remain once the
        // message is cut.
        QTest::newRow("200 characters") << "Error: " + QByteArray(293, 'z');
    }
    void messageKeepsTheDialogInsideTheWindow()
    {
        QFETCH(QByteArray, body);
        start(m_peer.baseUrl().toString(), QSize(800, 500));
        m_peer.setResponse(QStringLiteral("/confirm"), {200, body, "text/plain"});
        RegisterNickDialog *d = openDialog();
        fill(d, QStringLiteral("Luz_Marina"), QStringLiteral("secreto"));
        QTest::mouseClick(d->registerButton(), Qt::LeftButton);
        QTRY_VERIFY(d->messageText().startsWith(QStringLiteral("Error: ")));
        const QRect window = m_root->frameGeometry();
        // Retried because the dialog may take its new size only after the message text is set, so
        // a single check could still see the old geometry.
        QTRY_VERIFY2(window.contains(d->frameGeometry()),
                     qPrintable(QStringLiteral("dialog %1,%2 %3x%4 in a window of %5x%6")
                                    .arg(d->frameGeometry().x())
                                    .arg(d->frameGeometry().y())
                                    .arg(d->frameGeometry().width())
                                    .arg(d->frameGeometry().height())
                                    .arg(window.width())
                                    .arg(window.height())));
        // A button's own geometry is relative to its parent. Mapping its origin to global
        // coordinates makes it comparable with the window's frame.
        const QRect button(d->registerButton()->mapToGlobal(QPoint()),
                           d->registerButton()->size());
        QVERIFY(window.contains(button));
        QVERIFY(d->registerButton()->isVisible());
    }

    void closedPortIsAConnectionError()
    {
        start(QStringLiteral("http://127.0.0.1:%1").arg(closedPort()));
        RegisterNickDialog *d = openDialog();
        fill(d, QStringLiteral("Luz_Marina"), QStringLiteral("secreto"));
        QTest::mouseClick(d->registerButton(), Qt::LeftButton);
        // The text after the prefix comes from the failed connection and may vary, so only its
        // presence is checked.
        QTRY_VERIFY(d->messageText().startsWith(QStringLiteral("Error de conexión: ")));
        QVERIFY(d->messageText().size() > QStringLiteral("Error de conexión: ").size());
        // Cancel closes it.
        QPointer<RegisterNickDialog> alive(d);
        QTest::mouseClick(d->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!alive);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included after
// it.
QTEST_MAIN(TestNickRegistrationScreen)
#include "tst_nick_registration_screen.moc"
