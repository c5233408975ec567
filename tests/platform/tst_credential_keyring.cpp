// The secure credential store against a real keychain: GNOME Keyring's secret service on a
// private session bus, in a throw-away home. Secrets go in, come back, go away, and never sit
// in a plain file.
#include "platform/keychain_credential_store.h"
#include "support/private_session_bus.h"
#include "support/temp_home.h"

#include "credential_contract.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

// Members are destroyed in reverse order: the keyring process goes first, then the bus it talks
// to, then the home both work in.
class TestCredentialKeyring : public QObject
{
    Q_OBJECT

    TempHome m_home;
    PrivateSessionBus m_bus;
    QProcess m_keyring;

private Q_SLOTS:
    // The order matters: the daemon inherits this process's environment when it starts, so the
    // runtime folder and the bus address must be set before that. A skip or failure here keeps the
    // tests below from running.
    void initTestCase()
    {
        const QString daemon =
            QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
        if (daemon.isEmpty())
            QSKIP("gnome-keyring-daemon is not installed (Debian package gnome-keyring)");
        QVERIFY(m_home.isValid());
        const QString runtime = m_home.path() + QStringLiteral("/run");
        QVERIFY(QDir().mkpath(runtime));
        // The XDG rules want the runtime folder open to its owner alone, while mkpath() leaves the
        // mode to the umask.
        QVERIFY(
            QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        const QString address = m_bus.start();
        QVERIFY2(!address.isEmpty(), "dbus-daemon did not start");
        // Set before anything in this process opens the session bus.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());

        // --unlock reads the new login keyring's password from stdin.
        m_keyring.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // In the foreground the daemon stays a direct child of m_keyring, so terminate() and
        // kill() in cleanupTestCase() reach it.
        m_keyring.start(daemon, {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                                 QStringLiteral("--components=secrets"),
                                 QStringLiteral("--control-directory=") + runtime +
                                     QStringLiteral("/keyring")});
        QVERIFY(m_keyring.waitForStarted());
        m_keyring.write("clave-del-llavero-de-prueba");
        // End of input marks the end of the password; what was written before is still delivered.
        m_keyring.closeWriteChannel();

        // A started process has not yet claimed its bus name, so this separate connection polls
        // for the name for up to 10 seconds.
        QDBusConnection watch = QDBusConnection::connectToBus(address, QStringLiteral("watch"));
        QVERIFY(watch.isConnected());
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         return watch.interface()
                             ->isServiceRegistered(QStringLiteral("org.freedesktop.secrets"))
                             .value();
                     },
                     10000),
                 "the secret service did not come up");
    }

    void keychainKeepsTheContract()
    {
        KeychainCredentialStore store(QStringLiteral("TertulixTest"));
        CredentialContract::checkAvailable(store, QStringLiteral("llavero"));
    }

    void secretsNeverSitInAPlainFile()
    {
        KeychainCredentialStore store(QStringLiteral("TertulixTest"));
        // The process id makes the text differ between runs, so a match in a file comes from this
        // one.
        const QString secret =
            QStringLiteral("secreto-del-llavero-%1").arg(QCoreApplication::applicationPid());
        QCOMPARE(CredentialContract::write(store, QStringLiteral("znc/Ana"), secret), QString());
        QCOMPARE(CredentialContract::read(store, QStringLiteral("znc/Ana")).secret,
                 std::optional<QString>(secret));
        // Searched while the secret is still stored; after the removal, finding nothing would not
        // show how it had been kept.
        QVERIFY(!CredentialContract::appearsInFiles(m_home.path(), secret));
        QCOMPARE(CredentialContract::remove(store, QStringLiteral("znc/Ana")), QString());
    }

    void cleanupTestCase()
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("watch"));
        // The keyring may never have started, as after a skip. A running one gets 5 seconds to end
        // by itself before it is killed, and the last wait collects the process.
        if (m_keyring.state() != QProcess::NotRunning) {
            m_keyring.terminate();
            if (!m_keyring.waitForFinished(5000)) {
                m_keyring.kill();
                m_keyring.waitForFinished();
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestCredentialKeyring)
#include "tst_credential_keyring.moc"
