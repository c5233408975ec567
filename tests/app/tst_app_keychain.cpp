// The system keychain as the app reaches it: a remembered registered login asks it for the
// password when the login form comes back; with no keychain on the session bus the form says
// so in Spanish and keeps the nick.
#include "app/app_root.h"
#include "platform/keychain_credential_store.h"
#include "screens/login/login_screen.h"
#include "state/app/app_state.h"
#include "state/app/preference_store.h"
#include "support/temp_home.h"
#include "support/irc_test_kit.h"
#include "ui/theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <memory>

class TestAppKeychain : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rememberedLoginWithoutAKeychainSaysSo()
    {
        // No session bus: the keychain's service cannot answer.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tertulix-no-bus");
        TempHome home;
        const QString path = home.configPath() + QStringLiteral("/tertulix/preferences.json");
        {
            PreferenceStore prefs(path);
            prefs.load();
            prefs.setString(QStringLiteral("login_last_nick"), QStringLiteral("Ana"));
            prefs.setBool(QStringLiteral("login_remember_identify"), true);
            prefs.setString(QStringLiteral("login_identify_nick"), QStringLiteral("Ana"));
            prefs.flush();
        }
        AppState::Options o;
        NetworkConfig n = peerNetwork(quint16(closedPort()));
        n.thirdServer = n.zncServer = QStringLiteral("127.0.0.1");
        o.irc.network = n;
        o.preferencesPath = path;
        o.platform.credentials = new KeychainCredentialStore(QStringLiteral("TertulixTest"));
        o.themes = UiTheme::themeList();
        AppState app(std::move(o));

        AppRoot::Options ro;
        ro.firstEntry = LoginEntry::AfterLogout;
        ro.login.probeServers = false;
        AppRoot root(app, ro);
        root.resize(1000, 700);
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        LoginScreen *login = root.loginScreen();
        QVERIFY(login);
        QTRY_VERIFY_WITH_TIMEOUT(login->noticeLabel() && login->noticeLabel()->isVisible(), 20000);
        const QString notice = login->noticeLabel()->text();
        QVERIFY2(notice.contains(QStringLiteral("No se pudo leer la contraseña")),
                 qPrintable(notice));
        // The keychain itself answered (its module loaded): it found no service on the bus.
        QVERIFY2(notice.contains(QStringLiteral("El llavero del sistema no está disponible")),
                 qPrintable(notice));
        QCOMPARE(login->nickField()->text(), QStringLiteral("Ana"));
        QVERIFY(login->passwordField()->text().isEmpty());
    }
};

QTEST_MAIN(TestAppKeychain)
#include "tst_app_keychain.moc"
