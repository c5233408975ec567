// Backups: what goes in (never a secret), a restore in a fresh home that brings everything
// back, and files that are refused without changing a byte. The cache folder's size and
// clearing.
#include "models/chat_message.h"
#include "state/app/app_state.h"
#include "state/app/preference_store.h"
#include "state/chat/messages_notifier.h"
#include "state/history/chat_history.h"
#include "state/settings/backup_service.h"
#include "state/settings/notification_settings_notifier.h"
#include "state/settings/privacy_settings.h"
#include "state/settings/settings_home.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <qcoro/qcorotask.h>

namespace {

// Runs the event loop until the coroutine has finished and hands back its result, so a test can
// check asynchronous calls line by line. The task is moved in because a QCoro task can't be
// copied.
template<typename T> T await(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

// A file that can't be opened gives an empty array, the same as an empty file, so callers check
// the path or compare contents themselves.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every file of the folder with its bytes, to see that nothing changed.
QMap<QString, QByteArray> snapshotOf(const QString &dir)
{
    QMap<QString, QByteArray> out;
    // Hidden files are listed too, so a stray dot file also shows up as a difference. Subfolders
    // are not entered.
    for (const QString &name : QDir(dir).entryList(QDir::Files | QDir::Hidden))
        out.insert(name, readAll(dir + u'/' + name));
    return out;
}

// The app keeps its preferences inside the given home. That home must outlive the app, which is
// why callers declare the TempHome first.
std::unique_ptr<AppState> makeApp(const TempHome &home)
{
    AppStateOptions o;
    o.preferencesPath = home.configPath() + QStringLiteral("/preferences.json");
    return std::make_unique<AppState>(std::move(o));
}

// The key that plays the secret: a backup has to leave it out, and a restore has to leave the
// local value under it alone.
const QString kLeftover = QStringLiteral("login_identify_password");

} // namespace

// Builds a backup from one filled home, then restores it, or a spoiled copy of it, into a second
// home and compares the two sides. The source home is shared by the tests and filled again by each
// call of the helper, so checks on it must allow for repeated messages. The spoiled copies start
// from a good backup, which ties each refusal to one changed detail.
class TestBackupService : public QObject
{
    Q_OBJECT

    TempHome m_home;

    // A home with settings, a block list, history and a password an older version left.
    QString makeBackupOfAFullHome(QByteArray *fileBytes = nullptr)
    {
        // Nothing is flushed before createBackup, so the backup has to hold values that were set a
        // moment ago in the running app.
        auto app = makeApp(m_home);
        app->notificationSettings().setDoNotDisturb(true);
        app->notificationSettings().setCustomHighlights({QStringLiteral("importante")});
        app->privacySettings().blockUser(QStringLiteral("Troll"));
        app->preferences().setString(kLeftover, QStringLiteral("hunter2"));
        app->chatHistory().appendMessage(ChatMessage(QStringLiteral("ana"), QStringLiteral("#sala"),
                                                     QStringLiteral("hola"), Timestamp::now()),
                                         QStringLiteral("irc.example.org"));
        app->backup().setDirectory(m_home.path() + QStringLiteral("/Documentos"));
        // An empty optional means the backup failed. It becomes an empty path, which callers test
        // before they trust the bytes.
        const std::optional<QString> path = await(app->backup().createBackup());
        if (!path)
            return QString();
        if (fileBytes)
            *fileBytes = readAll(*path);
        return *path;
    }

private Q_SLOTS:
    void backupHoldsNoSecretAndIsOwnerOnly()
    {
        QByteArray bytes;
        const QString path = makeBackupOfAFullHome(&bytes);
        QVERIFY(!path.isEmpty());
        QVERIFY(path.startsWith(m_home.path() + QStringLiteral("/Documentos/tertulix-backup-")));
        const QJsonObject root = QJsonDocument::fromJson(bytes).object();
        QCOMPARE(root.value("format").toString(), QStringLiteral("tertulix-backup"));
        QCOMPARE(root.value("version").toInt(), 1);
        // Searching the raw bytes finds the password wherever it might sit, even under another
        // key. The next check looks for the key itself.
        QVERIFY(!bytes.contains("hunter2"));
        QVERIFY(!root.value("preferences").toObject().contains(kLeftover));
        // The counterpart of the checks above: an empty preferences object would pass those, but
        // not this one.
        QVERIFY(
            root.value("preferences").toObject().contains(NotificationSettings::kDoNotDisturbKey));
        // The helper writes to one chat on one server, and further messages to it don't add an
        // entry.
        QCOMPARE(root.value("history").toObject().size(), 1);
        // Removes the owner's read and write bits and expects nothing to remain. Mode 0600 leaves
        // zero, while 0644 would leave group and other read and fail.
        QCOMPARE(QFile::permissions(path) &
                     ~(QFile::ReadUser | QFile::WriteUser | QFile::ReadOwner | QFile::WriteOwner),
                 QFileDevice::Permissions());
    }

    // Restored in a fresh home everything comes back, that home's own secret stays its own,
    // and no later save writes the old values back.
    void restoreInAFreshHome()
    {
        const QString path = makeBackupOfAFullHome();
        QVERIFY(!path.isEmpty());
        TempHome fresh;
        auto app = makeApp(fresh);
        // The same key with another value: "hunter2" afterwards would mean the secret travelled,
        // and an empty text that the restore wiped the local one.
        app->preferences().setString(kLeftover, QStringLiteral("local"));
        // This sound is off by default and the source home never touches it. Switching it on here
        // shows that a restore also puts back settings that were changed only in the target home.
        app->notificationSettings().toggleSoundPrivates();
        QVERIFY(!app->notificationSettings().value().doNotDisturb);
        const QString historyDir = app->chatHistory().directory();
        QVERIFY(!historyDir.isEmpty());

        // The restore acts on a running app, so the checks below read the same notifiers without
        // building them again.
        QVERIFY2(await(app->backup().restoreBackup(path)), qPrintable(app->backup().lastError()));
        QVERIFY(app->notificationSettings().value().doNotDisturb);
        QVERIFY(!app->notificationSettings().value().soundPrivates);
        // Goes through the compiled highlights, which must follow the restored list, not just the
        // stored record.
        QVERIFY(app->notificationSettings().highlights().matches(QStringLiteral("es importante")));
        QCOMPARE(app->privacySettings().blockedUsers(), QStringList{QStringLiteral("troll")});
        QCOMPARE(app->preferences().getString(kLeftover), QStringLiteral("local"));
        QCOMPARE(QDir(historyDir).entryList({"*.json"}, QDir::Files).size(), 1);
        // Reads the chat by the ordinary loading path, with the key built from server and chat
        // name, to show that the restored file is usable and not merely present.
        const QList<ChatMessage> sala = await(app->chatHistory().loadChat(
            ChatHistory::chatKey(QStringLiteral("irc.example.org"), QStringLiteral("#sala"))));
        QVERIFY(!sala.isEmpty());
        // Looks at the last message instead of a count, because each call of the helper appends
        // another "hola".
        QCOMPARE(sala.last().message, QStringLiteral("hola"));
        QVERIFY(QDir(historyDir).entryList({"*.restore-tmp"}, QDir::Files).isEmpty());

        // A further change and a flush write the store's memory to disk. Had the store kept its
        // values from before the restore, they would now overwrite the restored ones.
        app->notificationSettings().toggleSoundMentions();
        QVERIFY(app->preferences().flush());
        const QJsonObject onDisk =
            QJsonDocument::fromJson(readAll(app->preferences().filePath())).object();
        QCOMPARE(onDisk.value(NotificationSettings::kDoNotDisturbKey).toBool(), true);
        QCOMPARE(onDisk.value(kLeftover).toString(), QStringLiteral("local"));
    }

    // The reason column is a fragment of the Spanish text expected in lastError, so rewording
    // those messages means changing the rows too.
    void refusedFilesChangeNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("truncated") << "truncated"
                                   << "incompleto";
        QTest::newRow("foreign") << "foreign"
                                 << "no es un backup de Tertulix";
        QTest::newRow("newer version") << "version"
                                       << "versión de backup no admitida";
        QTest::newRow("mistyped value") << "mistyped"
                                        << "preferencia notification_do_not_disturb_v1";
        QTest::newRow("history name leaves its folder") << "path"
                                                        << "historial no válido";
        QTest::newRow("history line is not a message") << "line"
                                                       << "historial no válido";
    }
    void refusedFilesChangeNothing()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QByteArray good;
        QVERIFY(!makeBackupOfAFullHome(&good).isEmpty());
        QJsonObject root = QJsonDocument::fromJson(good).object();
        QJsonObject prefs = root.value("preferences").toObject();
        QJsonObject history = root.value("history").toObject();
        QByteArray bad;
        if (kind == QLatin1String("truncated")) {
            // Half of the bytes can't be a complete JSON document, so this row fails at parsing,
            // before any field is looked at.
            bad = good.left(good.size() / 2);
        } else {
            if (kind == QLatin1String("foreign"))
                root.insert("format", "otra-app");
            else if (kind == QLatin1String("version"))
                root.insert("version", 2);
            else if (kind == QLatin1String("mistyped"))
                prefs.insert(NotificationSettings::kDoNotDisturbKey, "sí");
            else if (kind == QLatin1String("path"))
                history.insert("../../fuera.json", history.begin().value());
            else if (kind == QLatin1String("line"))
                history.insert(history.begin().key(), QJsonArray{QJsonValue(42)});
            // The objects taken from root are copies, so the edited ones must be put back before
            // the document is written.
            root.insert("preferences", prefs);
            root.insert("history", history);
            bad = QJsonDocument(root).toJson();
        }
        const QString badPath = m_home.path() + QStringLiteral("/malo.json");
        QFile f(badPath);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bad);
        f.close();

        TempHome fresh;
        auto app = makeApp(fresh);
        app->notificationSettings().toggleSoundPrivates();
        app->chatHistory().appendMessage(ChatMessage(QStringLiteral("bea"), QStringLiteral("bea"),
                                                     QStringLiteral("hola"), Timestamp::now()),
                                         QStringLiteral("irc.example.org"));
        // Both stores are flushed before the snapshots. A delayed write landing later would look
        // like a change made by the restore.
        app->chatHistory().flush();
        QVERIFY(app->preferences().flush());
        const QString historyDir = app->chatHistory().directory();
        const auto prefsBefore = snapshotOf(fresh.configPath());
        const auto historyBefore = snapshotOf(historyDir);

        QVERIFY(!await(app->backup().restoreBackup(badPath)));
        QVERIFY2(app->backup().lastError().contains(reason), qPrintable(app->backup().lastError()));
        QCOMPARE(snapshotOf(fresh.configPath()), prefsBefore);
        QCOMPARE(snapshotOf(historyDir), historyBefore);
        // This is where the name with two parent steps would end up. It lies outside the history
        // folder, so the snapshot of that folder couldn't show it.
        QVERIFY(!QFile::exists(historyDir + QStringLiteral("/../../fuera.json")));
        // Switched on above from its default of off, so the refused file has not altered the
        // settings in memory either.
        QVERIFY(app->notificationSettings().value().soundPrivates);
    }

    void cacheFolder()
    {
        // A megabyte counts 1024 * 1024 bytes here: 1572864 / 1048576 = 1.5, shown with two
        // decimals.
        QCOMPARE(cacheSizeText(1572864), QStringLiteral("Tamaño actual: 1.50 MB"));
        // An unknown size reads as zero instead of leaving the text without a number.
        QCOMPARE(cacheSizeText(std::nullopt), QStringLiteral("Tamaño actual: 0.00 MB"));
        const QString dir = m_home.cachePath() + QStringLiteral("/tertulix-test");
        CacheService cache(dir);
        await(cache.initialize());
        QVERIFY(QDir().mkpath(dir + QStringLiteral("/avatares")));
        QFile a(dir + QStringLiteral("/avatares/ana.png"));
        QVERIFY(a.open(QIODevice::WriteOnly));
        a.write(QByteArray(1000, 'x'));
        a.close();
        QFile b(dir + QStringLiteral("/otro.bin"));
        QVERIFY(b.open(QIODevice::WriteOnly));
        b.write(QByteArray(24, 'y'));
        b.close();
        // 1000 bytes in a subfolder and 24 at the top make 1024, so the size has to be summed
        // through subfolders. Both files were closed first, which puts their buffered bytes on
        // disk.
        QCOMPARE(await(cache.getSizeBytes()), qint64(1024));
        await(cache.clear());
        QCOMPARE(await(cache.getSizeBytes()), qint64(0));
        // Clearing empties the folder but keeps the folder itself.
        QVERIFY(QDir(dir).exists());
    }
};

QTEST_GUILESS_MAIN(TestBackupService)
#include "tst_backup_service.moc"
