// The saved login across a restart: the nick and channel in the preference file, the
// NickServ password only in the credential store (an in-memory one here), the move of a
// password an older version left in the clear, and what happens without a secure store.
#include "platform/credential_contract.h"
#include "state/app/preference_store.h"
#include "state/login/login_preferences.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <qcoro/qcorotask.h>

namespace {

// Turns the key constants into the QString the stores expect. The password key has the same name
// in the preference file and in the credential store, so a check has to say which of the two it
// looks at.
QString key(const char *k)
{
    return QString::fromLatin1(k);
}

} // namespace

// The tests call save and load with a preference store on a temporary file and a credential store
// in memory, whose contents and error they can set directly. A restart is played by flushing one
// preference store and loading a second from the same path. Both calls are coroutines, so waitFor
// runs each to its end before anything is compared.
class TestLoginPreferences : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path() const { return m_dir.filePath(QStringLiteral("preferences.json")); }

    // Reads whatever the file holds at this moment. Values set on another store are seen only if
    // that store was flushed first.
    std::unique_ptr<PreferenceStore> freshStore()
    {
        auto store = std::make_unique<PreferenceStore>(path());
        store->load();
        return store;
    }

    // Reads the raw bytes rather than going through the store, so a password would be found under
    // whatever key it had been written.
    QByteArray fileText() const
    {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private Q_SLOTS:
    // Qt Test calls this before every test function and every data row. All of them share one
    // path, so a file left by the previous one would otherwise be loaded by the next.
    void init() { QFile::remove(path()); }

    void registeredLoginComesBackAfterARestart()
    {
        MemoryCredentialStore secrets;
        {
            // The block ends the first store's life, so the values checked below can only come
            // from the disk.
            auto prefs = freshStore();
            // The result is the text to show the user, and an empty string means that all went
            // well. The nick is passed with blanks around it and has to come back as "Ana".
            const QString problem = QCoro::waitFor(
                LoginPreferences::save(*prefs, &secrets, QStringLiteral(" Ana "),
                                       QStringLiteral("#ayuda"), true, QStringLiteral("s3creta")));
            QCOMPARE(problem, QString());
            prefs->flush();
        }
        // The password is in the secure store and nowhere in the preference file.
        QCOMPARE(secrets.secrets.value(key(LoginPreferences::kIdentifyPasswordKey)),
                 QStringLiteral("s3creta"));
        // An empty text contains no password either, so the search on the next line means
        // something only once the file is known to have content.
        QVERIFY(!fileText().isEmpty());
        QVERIFY(!fileText().contains("s3creta"));

        auto prefs = freshStore();
        const SavedLogin saved = QCoro::waitFor(LoginPreferences::load(*prefs, &secrets));
        QCOMPARE(saved.nick, QStringLiteral("Ana"));
        QCOMPARE(saved.channel, QStringLiteral("#ayuda"));
        QCOMPARE(saved.rememberIdentify, true);
        QCOMPARE(saved.password, QStringLiteral("s3creta"));
        QCOMPARE(saved.credentialError, QString());
    }

    // A stored password is handed out only if remembering is on and the nick it was saved for is
    // the last nick used. The two halves break one condition at a time.
    void passwordOnlyForItsOwnNick()
    {
        MemoryCredentialStore secrets;
        secrets.secrets.insert(key(LoginPreferences::kIdentifyPasswordKey), QStringLiteral("x1"));
        auto prefs = freshStore();
        prefs->setString(key(LoginPreferences::kLastNick), QStringLiteral("Ana"));
        prefs->setBool(key(LoginPreferences::kRememberIdentify), true);
        // The password belongs to "Otra" while the last nick is "Ana". Handing it out would send
        // one nick's password for another.
        prefs->setString(key(LoginPreferences::kIdentifyNick), QStringLiteral("Otra"));
        SavedLogin saved = QCoro::waitFor(LoginPreferences::load(*prefs, &secrets));
        QCOMPARE(saved.password, QString());

        // The nicks now match, so the flag switched off on the next line is the only thing left
        // that can hold the password back.
        prefs->setString(key(LoginPreferences::kIdentifyNick), QStringLiteral("Ana"));
        prefs->setBool(key(LoginPreferences::kRememberIdentify), false);
        saved = QCoro::waitFor(LoginPreferences::load(*prefs, &secrets));
        QCOMPARE(saved.password, QString()); // not remembering
        QCOMPARE(saved.rememberIdentify, false);
    }

    // Saving with remembering off deletes what an earlier save stored, but still updates the last
    // nick and channel.
    void notRememberingRemovesTheStoredLogin()
    {
        MemoryCredentialStore secrets;
        auto prefs = freshStore();
        // This save puts a password and its nick in place, so that the next one has something to
        // remove.
        QCOMPARE(QCoro::waitFor(LoginPreferences::save(*prefs, &secrets, "Ana", "#a", true,
                                                       QStringLiteral("pw"))),
                 QString());
        QCOMPARE(QCoro::waitFor(LoginPreferences::save(*prefs, &secrets, "Invitado12345", "#b",
                                                       false, std::nullopt)),
                 QString());
        QVERIFY(secrets.secrets.isEmpty());
        QVERIFY(!prefs->contains(key(LoginPreferences::kIdentifyNick)));
        QCOMPARE(prefs->getString(key(LoginPreferences::kLastNick)),
                 QStringLiteral("Invitado12345"));
        QCOMPARE(prefs->getString(key(LoginPreferences::kLastChannel)), QStringLiteral("#b"));

        // Remembering without a password writes and removes nothing more.
        secrets.secrets.insert(key(LoginPreferences::kIdentifyPasswordKey), QStringLiteral("old"));
        // The earlier save removed this entry, so it is put back along with the stored password to
        // form a complete remembered login.
        prefs->setString(key(LoginPreferences::kIdentifyNick), QStringLiteral("Ana"));
        // No password was given, which is not the same as asking to forget it: the old one and its
        // nick stay. The empty channel is ignored too, so the last channel remains "#b".
        QCOMPARE(
            QCoro::waitFor(LoginPreferences::save(*prefs, &secrets, "Ana", "", true, std::nullopt)),
            QString());
        QCOMPARE(secrets.secrets.value(key(LoginPreferences::kIdentifyPasswordKey)),
                 QStringLiteral("old"));
        QCOMPARE(prefs->getString(key(LoginPreferences::kIdentifyNick)), QStringLiteral("Ana"));
        QCOMPARE(prefs->getString(key(LoginPreferences::kLastChannel)), QStringLiteral("#b"));
    }

    // A guest nick is made up and has no registration, so save drops the password even with
    // remembering on. It reports no problem, as nothing went wrong for the user.
    void guestNickNeverGetsAStoredPassword()
    {
        MemoryCredentialStore secrets;
        auto prefs = freshStore();
        QCOMPARE(
            QCoro::waitFor(LoginPreferences::save(*prefs, &secrets, "Vexaria-12345",
                                                  "#vexariaradio", true, QStringLiteral("pw"))),
            QString());
        QVERIFY(secrets.secrets.isEmpty());
        QVERIFY(!prefs->contains(key(LoginPreferences::kIdentifyNick)));
    }

    // Here load also writes: it finds the password in the preference file, puts it in the secure
    // store and then removes it from the file. The user gets it back in the same call and notices
    // nothing.
    void clearTextPasswordMovesToTheSecureStore()
    {
        MemoryCredentialStore secrets;
        auto prefs = freshStore();
        prefs->setString(key(LoginPreferences::kLastNick), QStringLiteral("Ana"));
        prefs->setBool(key(LoginPreferences::kRememberIdentify), true);
        prefs->setString(key(LoginPreferences::kIdentifyNick), QStringLiteral("Ana"));
        prefs->setString(key(LoginPreferences::kIdentifyPasswordKey), QStringLiteral("viejo"));
        const SavedLogin saved = QCoro::waitFor(LoginPreferences::load(*prefs, &secrets));
        QCOMPARE(saved.password, QStringLiteral("viejo"));
        QCOMPARE(secrets.secrets.value(key(LoginPreferences::kIdentifyPasswordKey)),
                 QStringLiteral("viejo"));
        QVERIFY(!prefs->contains(key(LoginPreferences::kIdentifyPasswordKey)));
    }

    // The clear-text entry may go only once the secure store has taken the password. If the store
    // refuses, that entry is the only copy, so it stays and still serves this login.
    void failedMoveKeepsTheOldValue()
    {
        MemoryCredentialStore secrets;
        secrets.unavailableError = QStringLiteral("El llavero del sistema no está disponible.");
        auto prefs = freshStore();
        prefs->setString(key(LoginPreferences::kLastNick), QStringLiteral("Ana"));
        prefs->setBool(key(LoginPreferences::kRememberIdentify), true);
        prefs->setString(key(LoginPreferences::kIdentifyNick), QStringLiteral("Ana"));
        prefs->setString(key(LoginPreferences::kIdentifyPasswordKey), QStringLiteral("viejo"));
        const SavedLogin saved = QCoro::waitFor(LoginPreferences::load(*prefs, &secrets));
        QCOMPARE(saved.password, QStringLiteral("viejo"));
        QCOMPARE(prefs->getString(key(LoginPreferences::kIdentifyPasswordKey)),
                 QStringLiteral("viejo"));
    }

    // Failing to store the password must be reported, never made up for by writing it to the
    // preference file.
    void unavailableStoreTellsTheUserAndWritesNothingInTheClear()
    {
        MemoryCredentialStore secrets;
        secrets.unavailableError = QStringLiteral("El llavero del sistema no está disponible.");
        {
            auto prefs = freshStore();
            const QString problem = QCoro::waitFor(LoginPreferences::save(
                *prefs, &secrets, "Ana", "#a", true, QStringLiteral("no-en-claro")));
            // The store's own error text is passed on unchanged.
            QCOMPARE(problem, secrets.unavailableError);
            // The nick is recorded only together with a stored password. Otherwise the next load
            // would look for one that was never saved.
            QVERIFY(!prefs->contains(key(LoginPreferences::kIdentifyNick)));
            prefs->flush();
        }
        QVERIFY(!fileText().contains("no-en-claro"));

        auto prefs = freshStore();
        // The failed save left this entry out. Setting it by hand makes load ask the store, which
        // brings the error into credentialError with an empty password.
        prefs->setString(key(LoginPreferences::kIdentifyNick), QStringLiteral("Ana"));
        const SavedLogin saved = QCoro::waitFor(LoginPreferences::load(*prefs, &secrets));
        QCOMPARE(saved.password, QString());
        QCOMPARE(saved.credentialError, secrets.unavailableError);

        // No secure store at all.
        QCOMPARE(QCoro::waitFor(LoginPreferences::save(*prefs, nullptr, "Ana", "#a", true,
                                                       QStringLiteral("pw"))),
                 LoginPreferences::noSecureStoreText());
        QVERIFY(!prefs->contains(key(LoginPreferences::kIdentifyPasswordKey)));
    }

    // A missing "#" is added and blanks are cut, so "  ayuda " becomes "#ayuda". An empty channel
    // stays empty and does not turn into a lone "#".
    void flagsAndChannelForm_data()
    {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("restored");
        QTest::newRow("without hash") << "ayuda"
                                      << "#ayuda";
        QTest::newRow("with hash") << "#ayuda"
                                   << "#ayuda";
        QTest::newRow("spaces") << "  ayuda "
                                << "#ayuda";
        QTest::newRow("empty") << ""
                               << "";
    }
    // Each row writes the raw channel straight to the store, past save, because the tidying under
    // test is done by load. Nothing is remembered here, so load can also do without a credential
    // store.
    void flagsAndChannelForm()
    {
        QFETCH(QString, channel);
        QFETCH(QString, restored);
        auto prefs = freshStore();
        prefs->setString(key(LoginPreferences::kLastChannel), channel);
        prefs->setBool(key(LoginPreferences::kAutoReconnectEnabled), true);
        prefs->setBool(key(LoginPreferences::kAutoReconnect), false);
        const SavedLogin saved = QCoro::waitFor(LoginPreferences::load(*prefs, nullptr));
        QCOMPARE(saved.channel, restored);
        QCOMPARE(saved.reconnectOnOpen, true);
        // The reconnect key is read the other way round: a stored false means that the user
        // disconnected on purpose.
        QCOMPARE(saved.userDisconnected, true);
        // The flag was never written in this test, so it stays unset. A stored false comes back as
        // false, which lets the caller tell a refusal from a choice not yet made.
        QCOMPARE(saved.rememberIdentify, std::nullopt);

        prefs->setBool(key(LoginPreferences::kAutoReconnect), true);
        QCOMPARE(QCoro::waitFor(LoginPreferences::load(*prefs, nullptr)).userDisconnected, false);
        // With the key gone the answer is the same as for true: a first run doesn't count as a
        // disconnection by the user.
        prefs->remove(key(LoginPreferences::kAutoReconnect));
        QCOMPARE(QCoro::waitFor(LoginPreferences::load(*prefs, nullptr)).userDisconnected, false);
    }
};

QTEST_GUILESS_MAIN(TestLoginPreferences)
#include "tst_login_preferences.moc"
