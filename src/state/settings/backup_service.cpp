/*
 * Writes the preferences and the chat history into one JSON file, puts such a file back, and
 * measures and empties the cache folder. A backup flushes both stores, then a worker thread reads
 * their files, filters them, encodes them and writes the result. A restore runs in stages: a
 * worker decodes and checks, the event loop merges in the local secrets, a worker writes each file
 * beside its target, and the event loop renames and reloads. Workers get copies of paths and data,
 * and the backup coroutines look at a QPointer after each wait, since the service may be gone.
 * Helpers return their error as text, empty meaning success.
 */
#include "state/settings/backup_service.h"

#include "base/log.h"
#include "models/chat_message.h"
#include "state/app/app_state.h"
#include "state/app/atomic_file.h"
#include "state/app/preference_store.h"
#include "state/chat/messages_notifier.h"
#include "state/history/chat_history.h"
#include "state/history/history_enabled_notifier.h"
#include "state/settings/display_settings.h"
#include "state/settings/notification_settings.h"
#include "state/settings/notification_settings_notifier.h"
#include "state/settings/privacy_settings.h"
#include "state/settings/reduce_motion_notifier.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>
#include <cstdio>
#include <qcoro/qcorofuture.h>

namespace {

// Compared with the file's size before its content is read, so a file above 268435456 bytes is
// refused without being loaded into memory; one of exactly that size still goes through.
constexpr qint64 kMaxBackupBytes = 256LL * 1024 * 1024;
// Appended to the full target path, so the temporary file lies in the target's own folder and the
// later rename stays within it. The ending also keeps these files out of the "*.json" listings of
// the history folder.
const QString kRestoreSuffix = QStringLiteral(".restore-tmp");
constexpr auto kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// The type each known key is read as: b bool, i integer, s text, l text list, j text holding
// a JSON object, a text holding a JSON array.
char expectedType(const QString &key)
{
    using N = NotificationSettings;
    // Built on the first call and only read afterwards. C++ makes the initialisation of a local
    // static thread-safe, which matters because the checks run on worker threads.
    static const QHash<QString, char> types = [] {
        QHash<QString, char> t;
        for (const char *k : {N::kSoundPrivatesKey,
                              N::kSoundMentionsKey,
                              N::kSystemNotificationsKey,
                              N::kSoundJoinPartKey,
                              N::kSoundForSendKey,
                              N::kNickAutocompleteKey,
                              N::kNickBoldKey,
                              N::kNickLetterColorsKey,
                              N::kDoNotDisturbKey,
                              N::kShowAvatarNotificationsKey,
                              N::kShowJoinPartKey,
                              N::kShowNickChangesKey,
                              N::kSoundsEnabledKey,
                              N::kConnectionMusicKey,
                              N::kMusicRequestsKey,
                              N::kHoroscopeKey,
                              N::kPrivateMessagesOpenKey,
                              N::kCallsActiveKey,
                              PrivacySettings::kIncognitoKey,
                              PrivacySettings::kHidePresenceKey,
                              PrivacySettings::kHideTypingKey,
                              PrivacySettings::kAllowWhoisKey,
                              PrivacySettings::kSaveHistoryKey,
                              SimpleModeSetting::kKey,
                              ReduceMotionNotifier::kKey,
                              HistoryEnabledNotifier::kKey})
            t.insert(QLatin1String(k), 'b');
        for (const char *k :
             {N::kNickColorKey, N::kTimestampColorKey, N::kAgeKey, N::kBirthdayDayKey,
              N::kBirthdayMonthKey, N::kBirthdayYearKey, ChatTextScaleSetting::kKey})
            t.insert(QLatin1String(k), 'i');
        for (const char *k :
             {N::kSendSoundKey, N::kMentionSoundKey, N::kTimestampPositionKey,
              N::kChannelAvatarPositionKey, N::kChatStylePresetKey, N::kNickAuraKey, N::kGenderKey,
              N::kBiographyKey, N::kCountryKey, N::kMaritalStatusKey, N::kPresenceStatusKey})
            t.insert(QLatin1String(k), 's');
        for (const char *k : {N::kMutedUsersKey, N::kCustomHighlightsKey,
                              PrivacySettings::kBlockedUsersKey, PrivacySettings::kAllowedUsersKey})
            t.insert(QLatin1String(k), 'l');
        // The last three keys are stored as text whose content is itself JSON, so their check has
        // to parse the text and not just look at the value's type.
        t.insert(QLatin1String(N::kChannelLevelsKey), 'j');
        t.insert(QLatin1String(N::kCustomActionsKey), 'a');
        t.insert(QLatin1String(MessagesNotifier::kKey), 'a');
        return t;
    }();
    // A key outside the table gives 0, which takes the default branch in checkPreference, so an
    // unlisted key can still be restored.
    return types.value(key, 0);
}

// An empty array passes; one element that is not a string rejects the whole list.
bool isStringList(const QJsonValue &v)
{
    if (!v.isArray())
        return false;
    for (const QJsonValue &e : v.toArray()) {
        if (!e.isString())
            return false;
    }
    return true;
}

// Returns an empty string for an acceptable value, otherwise a message that names the key and ends
// the decoding.
QString checkPreference(const QString &key, const QJsonValue &v)
{
    const QString bad = QStringLiteral("valor no válido en la preferencia ") + key;
    switch (expectedType(key)) {
    case 'b':
        return v.isBool() ? QString() : bad;
    case 'i':
        // A whole number is recognised by surviving the trip through qint64: 3.0 comes back as 3.0
        // and passes, 2.5 comes back as 2.0 and is refused.
        return v.isDouble() && v.toDouble() == double(qint64(v.toDouble())) ? QString() : bad;
    case 's':
        return v.isString() ? QString() : bad;
    case 'l':
        return isStringList(v) ? QString() : bad;
    case 'j':
    case 'a': {
        if (!v.isString())
            return bad;
        // Accepted before parsing, because empty text gives a null document, which is neither an
        // object nor an array and would be refused below.
        if (v.toString().isEmpty())
            return QString();
        const QJsonDocument doc = QJsonDocument::fromJson(v.toString().toUtf8());
        // Both kinds share the parsing and differ in the top level they want: "[]" passes for 'a'
        // and fails for 'j', "{}" the reverse. Text that does not parse fails for both.
        const bool ok = expectedType(key) == 'j' ? doc.isObject() : doc.isArray();
        return ok ? QString() : bad;
    }
    default:
        // Unknown keys: the types the preference store handles.
        return v.isBool() || v.isDouble() || v.isString() || isStringList(v) ? QString() : bad;
    }
}

// The name becomes the last part of a path in the history folder, so it has to be a single
// component: "../x.json" is refused. The ending is matched with its case, so "a.JSON" is refused
// too.
bool isPlainHistoryName(const QString &name)
{
    return name.endsWith(QLatin1String(".json")) && !name.startsWith(u'.') &&
           !name.contains(u'/') && !name.contains(u'\\') && !name.contains(QChar(0)) &&
           name.size() <= 255;
}

// One entry that is not an object, or that ChatMessage::fromJson does not accept, rejects the
// whole file; an empty array passes. Both collect and decode use this check, so a file is judged
// on its way into a backup by the rule it meets when restored.
QString checkHistory(const QString &name, const QJsonValue &v)
{
    const QString bad = QStringLiteral("historial no válido: ") + name;
    if (!isPlainHistoryName(name) || !v.isArray())
        return bad;
    for (const QJsonValue &item : v.toArray()) {
        QString why;
        if (!item.isObject() || !ChatMessage::fromJson(item.toObject(), &why))
            return bad;
    }
    return QString();
}

// Writes owner-only through a temporary file renamed over the target when complete.
QString writeOwnerOnly(const QString &path, const QByteArray &data)
{
    // QSaveFile does not create missing folders. If this call fails, the open below reports the
    // error.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    // Done before the first byte goes in; setting the permissions only at the end could leave the
    // content open to others while it is being written.
    file.setPermissions(kOwnerOnly);
    // Returning without a commit leaves the target as it was, because the QSaveFile destructor
    // discards the temporary file.
    if (file.write(data) != data.size())
        return file.errorString();
    // Buffered data may reach the disk only now, so a full disk can show up here after a write
    // that seemed to succeed.
    if (!file.commit())
        return file.errorString();
    QFile::setPermissions(path, kOwnerOnly);
    return QString();
}

// Reads the app's files as a backup holds them. Runs off the event loop.
BackupContents collect(const QString &preferencesPath, const QString &historyDir)
{
    BackupContents c;
    const AtomicFile::ReadResult prefs = AtomicFile::read(preferencesPath);
    const QJsonObject values = QJsonDocument::fromJson(prefs.data).object();
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (!BackupFormat::isSecretKey(it.key()))
            c.preferences.insert(it.key(), it.value());
    }
    // QDir takes an empty path for the current directory, so without a history folder the listing
    // has to be skipped.
    if (!historyDir.isEmpty()) {
        const QStringList names =
            QDir(historyDir).entryList({QStringLiteral("*.json")}, QDir::Files);
        for (const QString &name : names) {
            const AtomicFile::ReadResult f = AtomicFile::read(historyDir + u'/' + name);
            const QJsonDocument doc = QJsonDocument::fromJson(f.data);
            // A damaged file stays out: a restore would refuse the whole backup for it.
            if (f.error.isEmpty() && doc.isArray() && checkHistory(name, doc.array()).isEmpty())
                c.historyFiles.insert(name, f.data);
        }
    }
    return c;
}

} // namespace

// Looks for the words anywhere in the lower-cased key, so "nickPassword" and "API_TOKEN" match,
// and so does "tokenCount". The test filters in collect, encode and decode, and restoreBackup uses
// it to choose which local values to keep, so a change here affects all four.
bool BackupFormat::isSecretKey(const QString &key)
{
    const QString k = key.toLower();
    return k.contains(QLatin1String("password")) || k.contains(QLatin1String("passwd")) ||
           k.contains(QLatin1String("secret")) || k.contains(QLatin1String("token"));
}

QByteArray BackupFormat::encode(const BackupContents &contents)
{
    QJsonObject prefs;
    for (auto it = contents.preferences.cbegin(); it != contents.preferences.cend(); ++it) {
        // Tested again after collect, so the rule also holds for contents that were put together
        // elsewhere.
        if (!isSecretKey(it.key()))
            prefs.insert(it.key(), it.value());
    }
    QJsonObject history;
    // The bytes are parsed and nested as a real JSON array, not embedded as text, which is what
    // checkHistory expects on the way back.
    for (auto it = contents.historyFiles.cbegin(); it != contents.historyFiles.cend(); ++it)
        history.insert(it.key(), QJsonDocument::fromJson(it.value()).array());
    // The creation time is in UTC and is not looked at by decode.
    QJsonObject root{
        {QStringLiteral("format"), QLatin1String(kFormat)},
        {QStringLiteral("version"), kVersion},
        {QStringLiteral("createdAt"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate)},
        {QStringLiteral("preferences"), prefs},
        {QStringLiteral("history"), history},
    };
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// Accepts or refuses the file as a whole: the first problem ends it with nullopt, so a caller
// never gets half the contents. The checks go from the outside in: syntax, format, version,
// sections, then single values. The pointer why may be null and is left alone on success.
std::optional<BackupContents> BackupFormat::decode(const QByteArray &data, QString *why)
{
    auto fail = [why](const QString &reason) -> std::optional<BackupContents> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError)
        return fail(QStringLiteral("el archivo está incompleto o no es JSON (") +
                    error.errorString() + u')');
    // For a document whose top level is an array, object() gives an empty object; the isObject
    // test below then refuses it.
    const QJsonObject root = doc.object();
    if (!doc.isObject() || root.value(QLatin1String("format")).toString() != QLatin1String(kFormat))
        return fail(QStringLiteral("no es un backup de Tertulix"));
    // A missing or non-numeric version becomes -1, which differs from kVersion, so it is refused
    // like a version 2 would be.
    if (root.value(QLatin1String("version")).toInt(-1) != kVersion)
        return fail(QStringLiteral("versión de backup no admitida"));
    const QJsonValue prefs = root.value(QLatin1String("preferences"));
    if (!prefs.isObject())
        return fail(QStringLiteral("faltan las preferencias"));
    const QJsonValue history = root.value(QLatin1String("history"));
    // Unlike the preferences, the history may be absent; it then reads as an empty object and
    // yields no files.
    if (!history.isUndefined() && !history.isObject())
        return fail(QStringLiteral("historial no válido"));

    BackupContents c;
    const QJsonObject p = prefs.toObject();
    for (auto it = p.begin(); it != p.end(); ++it) {
        // Skipped ahead of the check, so a secret key with an odd value does not cause the whole
        // file to be refused.
        if (isSecretKey(it.key()))
            continue; // never taken from a file
        if (const QString bad = checkPreference(it.key(), it.value()); !bad.isEmpty())
            return fail(bad);
        c.preferences.insert(it.key(), it.value());
    }
    const QJsonObject h = history.toObject();
    for (auto it = h.begin(); it != h.end(); ++it) {
        if (const QString bad = checkHistory(it.key(), it.value()); !bad.isEmpty())
            return fail(bad);
        // Written out again from the checked value, so what later reaches the disk is the array
        // that passed.
        c.historyFiles.insert(it.key(),
                              QJsonDocument(it.value().toArray()).toJson(QJsonDocument::Compact));
    }
    return c;
}

// Keeps the app state by reference without owning it, so that object has to outlive the service.
BackupService::BackupService(AppState &app, QObject *parent)
    : QObject(parent)
    , m_app(app)
{}

QString BackupService::directory() const
{
    if (!m_directory.isEmpty())
        return m_directory;
    // The home folder stands in when Qt knows no documents folder; an empty result would make the
    // backup path start at the root.
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return docs.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::HomeLocation) : docs;
}

QCoro::Task<std::optional<QString>> BackupService::createBackup()
{
    const QPointer<BackupService> self(this);
    PreferenceStore &prefs = m_app.preferences();
    // The worker reads the files, not the stores in memory, so pending changes have to reach the
    // disk first or the backup would lack them.
    prefs.flush();
    m_app.chatHistory().flush();
    const QString prefsPath = prefs.filePath();
    const QString historyDir = m_app.chatHistory().directory();
    // The local time down to the second makes the name: a backup started at 14:05:09 ends in
    // "-140509.json". Two started within the same second get the same name.
    const QString target =
        directory() + QStringLiteral("/tertulix-backup-") +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")) +
        QStringLiteral(".json");
    // Futures and tasks are named before they are awaited: GCC 12 mishandles temporaries
    // inside a co_await expression.
    const QFuture<QString> writing = QtConcurrent::run([prefsPath, historyDir, target] {
        return writeOwnerOnly(target, BackupFormat::encode(collect(prefsPath, historyDir)));
    });
    const QString error = co_await writing;
    // The service may have been destroyed while the worker ran, and then m_lastError must not be
    // touched. The backup file may exist all the same.
    if (!self)
        co_return std::nullopt;
    if (!error.isEmpty()) {
        m_lastError = error;
        TLOG(QStringLiteral("⚠️ [Backup] Error al crear backup: ") + error);
        co_return std::nullopt;
    }
    TLOG(QStringLiteral("💾 [Backup] Backup creado en ") + target);
    co_return target;
}

// The path is taken by value, because a reference could dangle once the coroutine is suspended.
// Until the renames, a failure returns with the targets as the flushes left them.
QCoro::Task<bool> BackupService::restoreBackup(QString path)
{
    const QPointer<BackupService> self(this);
    m_lastError.clear();
    // Carries either outcome back from the worker; the reason counts only when the contents are
    // empty.
    struct Checked
    {
        std::optional<BackupContents> contents;
        QString why;
    };
    const QFuture<Checked> reading = QtConcurrent::run([path]() -> Checked {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {std::nullopt, QStringLiteral("no se pudo leer el archivo")};
        if (file.size() > kMaxBackupBytes)
            return {std::nullopt, QStringLiteral("el archivo es demasiado grande")};
        Checked c;
        c.contents = BackupFormat::decode(file.readAll(), &c.why);
        return c;
    });
    Checked checked = co_await reading;
    if (!self)
        co_return false;
    if (!checked.contents) {
        m_lastError = checked.why;
        co_return false;
    }

    PreferenceStore &prefs = m_app.preferences();
    ChatHistory &history = m_app.chatHistory();
    // Needed before the preferences file is read below, so that the secrets taken from it are the
    // current ones.
    prefs.flush();
    history.flush();
    const QString prefsPath = prefs.filePath();
    const QString historyDir = history.directory();
    // Refusing here, before anything is written, keeps the preferences from being restored without
    // their history. A backup with no history files can go on.
    if (historyDir.isEmpty() && !checked.contents->historyFiles.isEmpty()) {
        m_lastError = QStringLiteral("no se puede escribir el historial");
        co_return false;
    }

    // Secrets of this home stay as they are; none comes from the file.
    QJsonObject newPrefs;
    // The new set starts from the backup alone, so an ordinary local preference that the backup
    // lacks is not carried over; only secret keys are added from the current file.
    for (auto it = checked.contents->preferences.cbegin();
         it != checked.contents->preferences.cend(); ++it)
        newPrefs.insert(it.key(), it.value());
    const QJsonObject current = QJsonDocument::fromJson(AtomicFile::read(prefsPath).data).object();
    for (auto it = current.begin(); it != current.end(); ++it) {
        if (BackupFormat::isSecretKey(it.key()))
            newPrefs.insert(it.key(), it.value());
    }
    // One map from final path to content covers preferences and history, so the writing, clean-up
    // and renaming loops treat them alike.
    QHash<QString, QByteArray> files;
    files.insert(prefsPath, QJsonDocument(newPrefs).toJson(QJsonDocument::Indented));
    for (auto it = checked.contents->historyFiles.cbegin();
         it != checked.contents->historyFiles.cend(); ++it)
        files.insert(historyDir + u'/' + it.key(), it.value());

    // Every file is written beside its target first; only when all are there do they move in.
    const QFuture<QString> writingBeside = QtConcurrent::run([files] {
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            const QString error = writeOwnerOnly(it.key() + kRestoreSuffix, it.value());
            if (!error.isEmpty()) {
                // Goes through the whole set, including files not written yet; QFile::remove just
                // returns false for a missing one.
                for (auto jt = files.cbegin(); jt != files.cend(); ++jt)
                    QFile::remove(jt.key() + kRestoreSuffix);
                return error;
            }
        }
        return QString();
    });
    const QString written = co_await writingBeside;
    // The temporary files may all be there by now and nothing will rename them, so the coroutine
    // removes them using its own copy of the map.
    if (!self) {
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            QFile::remove(it.key() + kRestoreSuffix);
        co_return false;
    }
    // The worker has already cleared up its temporary files when it reports an error.
    if (!written.isEmpty()) {
        m_lastError = written;
        co_return false;
    }

    // On the event loop, with nothing of the stores pending, so no save of theirs can land
    // between the moves and the reload.
    prefs.flush();
    history.flush();
    QStringList failed;
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QByteArray from = QFile::encodeName(it.key() + kRestoreSuffix);
        const QByteArray to = QFile::encodeName(it.key());
        // On POSIX systems std::rename replaces an existing target in one step, while
        // QFile::rename refuses if the target exists. A failure is noted and the loop goes on with
        // the other files.
        if (std::rename(from.constData(), to.constData()) != 0)
            failed.append(it.key());
    }
    if (!historyDir.isEmpty()) {
        // Brings the folder in line with the backup: with a.json and b.json on disk and only
        // a.json in the backup, b.json is removed. A backup without history removes both.
        for (const QString &name :
             QDir(historyDir).entryList({QStringLiteral("*.json")}, QDir::Files)) {
            if (!checked.contents->historyFiles.contains(name))
                AtomicFile::remove(historyDir + u'/' + name);
        }
    }

    // Taken before the load, since keys the backup lacks cannot be listed afterwards, yet their
    // listeners must hear of the change too. With x and y before and y and z after, the set holds
    // x, y and z once each.
    const QStringList before = prefs.keys();
    prefs.load();
    history.forgetAll();
    QSet<QString> keys(before.begin(), before.end());
    for (const QString &k : prefs.keys())
        keys.insert(k);
    // Emitted after the load, so a listener that reads the store gets the restored values.
    for (const QString &k : std::as_const(keys))
        Q_EMIT prefs.changed(k);
    Q_EMIT prefs.replaced();
    m_app.notificationSettings().reload();
    m_app.privacySettings().load();
    // Simple mode and the text scale hold their value apart from the store, so they have to read
    // it again.
    m_app.simpleMode().reload();
    m_app.chatTextScale().reload();
    m_app.historyEnabled().set(prefs.getBool(QLatin1String(HistoryEnabledNotifier::kKey), true));
    // Without a stored key the current setting stays, unlike the history switch above, which then
    // counts as on.
    if (prefs.contains(QLatin1String(ReduceMotionNotifier::kKey)))
        m_app.reduceMotion().setReduceMotion(
            prefs.getBool(QLatin1String(ReduceMotionNotifier::kKey)));
    // The messages held so far belong to the replaced history, so the list is emptied before the
    // restored one is loaded.
    m_app.messages().setMessages({});
    m_app.messages().loadHistory();

    // Comes after the reload, since the files that did move are already in place and the state in
    // memory has to follow them.
    if (!failed.isEmpty()) {
        m_lastError =
            QStringLiteral("no se pudieron reemplazar ") + failed.join(QStringLiteral(", "));
        co_return false;
    }
    TLOG(QStringLiteral("💾 [Backup] Backup restaurado desde ") + path);
    co_return true;
}

CacheService::CacheService(QString directory, QObject *parent)
    : QObject(parent)
    , m_directory(std::move(directory))
{}

QString CacheService::defaultDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
}

QCoro::Task<> CacheService::initialize()
{
    if (!m_directory.isEmpty())
        QDir().mkpath(m_directory);
    // Nothing is awaited here; this statement is what makes the function a coroutine, and the
    // folder is made on the calling thread.
    co_return;
}

// The worker uses a copy of the path and the code after the wait uses only locals, so neither
// touches the object.
QCoro::Task<qint64> CacheService::getSizeBytes()
{
    const QString dir = m_directory;
    const QFuture<qint64> measuring = QtConcurrent::run([dir]() -> qint64 {
        if (dir.isEmpty())
            return 0;
        qint64 total = 0;
        QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            // A link's size would be that of its target, which may lie outside the cache or be
            // counted already. The iterator does not enter linked folders either, as
            // FollowSymlinks is not set.
            if (!it.fileInfo().isSymLink())
                total += it.fileInfo().size();
        }
        return total;
    });
    const qint64 total = co_await measuring;
    co_return total;
}

QCoro::Task<> CacheService::clear()
{
    const QString dir = m_directory;
    const QFuture<void> clearing = QtConcurrent::run([dir] {
        // QDir would take an empty path for the current directory, and that folder's content would
        // be deleted.
        if (dir.isEmpty())
            return;
        // The folder's content goes; the folder itself stays.
        const QFileInfoList entries =
            QDir(dir).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QFileInfo &e : entries) {
            // A link to a folder is removed like a file, so only the link goes; a recursive
            // removal could reach into the folder it points to.
            if (e.isDir() && !e.isSymLink())
                QDir(e.absoluteFilePath()).removeRecursively();
            else
                QFile::remove(e.absoluteFilePath());
        }
    });
    co_await clearing;
}
