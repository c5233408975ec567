#pragma once

#include <QHash>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class AppState;

// What a backup file holds once read and checked: the preferences and the chat history files
// (by their name inside the history folder). Secrets are never part of it.
struct BackupContents
{
    QHash<QString, QJsonValue> preferences;
    QHash<QString, QByteArray> historyFiles;
};

// A backup is {"format":"tertulix-backup","version":1,"preferences":{...},"history":{...}}.
namespace BackupFormat {
inline constexpr const char *kFormat = "tertulix-backup";
inline constexpr int kVersion = 1;

// A preference key that may hold a secret (a password an older version left behind, ...):
// never written to a backup, never taken from one.
bool isSecretKey(const QString &key);
QByteArray encode(const BackupContents &contents);
// The whole file checked, each value as its store reads it; the reason in Spanish when not.
std::optional<BackupContents> decode(const QByteArray &data, QString *why);
} // namespace BackupFormat

// Creates a backup in the documents folder and restores one. Reading, checking and writing
// run off the event loop; a restore either applies the whole file or changes nothing.
class BackupService : public QObject
{
    Q_OBJECT
public:
    explicit BackupService(AppState &app, QObject *parent = nullptr);

    // The folder backups go to; the documents folder unless a test sets another.
    void setDirectory(const QString &dir) { m_directory = dir; }
    QString directory() const;

    // The written file's path, or none (the reason in lastError()).
    QCoro::Task<std::optional<QString>> createBackup();
    // True when the file was read and applied; on false lastError() says why.
    QCoro::Task<bool> restoreBackup(QString path);
    QString lastError() const { return m_lastError; }

private:
    AppState &m_app;
    QString m_directory;
    QString m_lastError;
};

// The app's cache folder: its size and its clearing.
class CacheService : public QObject
{
    Q_OBJECT
public:
    explicit CacheService(QString directory = defaultDirectory(), QObject *parent = nullptr);
    static QString defaultDirectory();
    QString directory() const { return m_directory; }

    QCoro::Task<> initialize();
    QCoro::Task<qint64> getSizeBytes();
    QCoro::Task<> clear();

private:
    QString m_directory;
};
