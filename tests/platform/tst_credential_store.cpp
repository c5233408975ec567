// The secure credential store where no keychain answers (typical on CI), and the contract of
// the interface on the in-memory store tests use.
#include "platform/keychain_credential_store.h"
#include "support/temp_home.h"

#include "credential_contract.h"

#include <QTemporaryDir>
#include <QTest>

class TestCredentialStore : public QObject
{
    Q_OBJECT

    TempHome m_home;
    QTemporaryDir m_noBus;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // A session bus address where nothing listens, set before anything opens a bus.
        qputenv("DBUS_SESSION_BUS_ADDRESS",
                QByteArray("unix:path=") + QFile::encodeName(m_noBus.filePath("bus")));
    }

    void memoryStoreKeepsTheContract()
    {
        MemoryCredentialStore store;
        CredentialContract::checkAvailable(store, QStringLiteral("memoria"));
        QVERIFY(store.secrets.isEmpty());
    }

    void unavailableMemoryStoreKeepsTheContract()
    {
        MemoryCredentialStore store;
        store.unavailableError = QStringLiteral("No hay almacén seguro.");
        CredentialContract::checkUnavailable(store, QStringLiteral("k"),
                                             QStringLiteral("clave-9f3"));
        QVERIFY(store.secrets.isEmpty());
    }

    void keychainWithoutABusTellsTheUserAndWritesNothing()
    {
        KeychainCredentialStore store(QStringLiteral("TertulixTest"));
        const QString secret =
            QStringLiteral("secreto-que-no-se-escribe-%1").arg(QCoreApplication::applicationPid());
        const QString key = QStringLiteral("nickserv/Ana");

        const QString error = CredentialContract::write(store, key, secret);
        QVERIFY2(error.contains(QStringLiteral("La contraseña no se ha guardado")),
                 qPrintable(error));
        CredentialContract::checkUnavailable(store, key, secret);
        const CredentialRead read = CredentialContract::read(store, key);
        QVERIFY2(read.error.contains(QStringLiteral("No se pudo leer la contraseña")),
                 qPrintable(read.error));

        // No fallback file anywhere in the home: not in the config folder, not elsewhere.
        QVERIFY(!CredentialContract::appearsInFiles(m_home.path(), secret));
    }
};

QTEST_GUILESS_MAIN(TestCredentialStore)
#include "tst_credential_store.moc"
