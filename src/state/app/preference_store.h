#pragma once

#include "state/app/serial_worker.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <atomic>
#include <memory>
#include <utility>

// Typed values (bool, int, double, text, text list) under the app's preference keys, kept in
// one JSON file in the app's config folder. Writes are debounced and atomic (QSaveFile); a
// damaged file is logged and read as empty, never a crash.
//
// Secrets never go here: passwords and keys belong to the secure credential store.
//
// A damaged file is not overwritten by the load: it is moved aside (preferences.json.damaged)
// just before the first write that a real change causes, so nothing the user had is lost.
// Values of a type this store does not handle are kept and written back as they were.
//
// The event loop only pays for a snapshot of the values (implicitly shared, no copy) when a
// write is due: encoding the document and writing it (QSaveFile, with its flush to disk) run
// on a background thread. flush() and the destructor write synchronously. Each write encodes
// only the values changed since the last one; the others' encoded members are kept.
class PreferenceStore : public QObject
{
    Q_OBJECT
public:
    // <AppConfigLocation>/preferences.json
    static QString defaultPath();

    explicit PreferenceStore(QString filePath = defaultPath(), QObject *parent = nullptr);
    ~PreferenceStore() override; // writes what is pending

    // Reads the file (synchronously; it is small). Returns false when it was missing or
    // damaged (the store is then empty).
    bool load();
    bool isLoaded() const { return m_loaded; }
    QString filePath() const { return m_path; }

    bool contains(const QString &key) const;
    // A missing key, or one of another type, gives the default.
    bool getBool(const QString &key, bool defaultValue = false) const;
    int getInt(const QString &key, int defaultValue = 0) const;
    double getDouble(const QString &key, double defaultValue = 0.0) const;
    QString getString(const QString &key, const QString &defaultValue = {}) const;
    QStringList getStringList(const QString &key, const QStringList &defaultValue = {}) const;
    QStringList keys() const;

    void setBool(const QString &key, bool value);
    void setInt(const QString &key, int value);
    void setDouble(const QString &key, double value);
    void setString(const QString &key, const QString &value);
    void setStringList(const QString &key, const QStringList &value);
    // A text given as the JSON string literal this store writes for it (stringLiteral()), for
    // big texts that change often: the write copies the literal instead of escaping the text
    // again, and the text itself is only decoded from it when it is read.
    void setEncodedString(const QString &key, QByteArray literal);
    void remove(const QString &key);

    // The JSON string literal (quotes included) this store writes for QString::fromUtf8(utf8).
    static QByteArray stringLiteral(QByteArrayView utf8);

    // Writes now (otherwise it happens writeDelayMs after the last change).
    bool flush();
    // Something changed that has not reached the disk yet (written or being written).
    bool isWritePending() const { return m_dirty || m_writtenSeq->load() != m_writeSeq; }
    void setWriteDelayMs(int ms) { m_writeDelayMs = ms; }
    // However often values change, a write is never deferred longer than this.
    void setMaxWriteDelayMs(int ms) { m_maxWriteDelayMs = ms; }
    static constexpr int kDefaultWriteDelayMs = 300;
    static constexpr int kDefaultMaxWriteDelayMs = 2000;

Q_SIGNALS:
    void changed(const QString &key);
    // Every value may differ from what holders of a copy read (a restored backup): they read
    // theirs again.
    void replaced();

private:
    // What a write encodes: the values, which change each one is at, and the literals callers
    // gave. Implicitly shared, so a snapshot costs reference counts.
    struct Snapshot
    {
        QHash<QString, QJsonValue> values;
        QHash<QString, quint64> versions;
        QHash<QString, QByteArray> literals;
    };
    // The members ("key":value) the last write encoded, with the change each one was at. Used by
    // one write at a time (the worker's jobs, or flush() once the worker is idle).
    using MemberCache = QHash<QString, std::pair<quint64, QByteArray>>;

    void set(const QString &key, const QJsonValue &value);
    // The value under the key; a text held only as its literal is decoded here, once.
    QJsonValue valueOf(const QString &key) const;
    void changedAt(const QString &key);
    void scheduleWrite();
    void writeInBackground();
    // Moves a damaged file aside before its first overwrite; false when that failed.
    bool keepDamagedFile();
    Snapshot snapshot() const { return {m_values, m_versions, m_literals}; }
    static QByteArray encode(const Snapshot &values, MemberCache &cache);

    QString m_path;
    // A text set by its literal alone is undefined here until first read.
    mutable QHash<QString, QJsonValue> m_values;
    QHash<QString, quint64> m_versions;
    QHash<QString, QByteArray> m_literals;
    quint64 m_nextVersion = 0;
    std::shared_ptr<MemberCache> m_members = std::make_shared<MemberCache>();
    QTimer m_writeTimer;
    QElapsedTimer m_firstUnsaved;
    int m_writeDelayMs = kDefaultWriteDelayMs;
    int m_maxWriteDelayMs = kDefaultMaxWriteDelayMs;
    bool m_loaded = false;
    bool m_dirty = false;
    bool m_damaged = false;
    // Each write takes the next number; the background thread records the last one that
    // reached the disk, so flush() knows whether the newest values are there.
    quint64 m_writeSeq = 0;
    std::shared_ptr<std::atomic<quint64>> m_writtenSeq = std::make_shared<std::atomic<quint64>>(0);
    SerialWorker m_worker;
};
