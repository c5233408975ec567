#include "state/app/preference_store.h"

#include "base/log.h"
#include "state/app/atomic_file.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QStandardPaths>
#include <algorithm>
#include <cmath>
#include <limits>

QString PreferenceStore::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
           QStringLiteral("/preferences.json");
}

PreferenceStore::PreferenceStore(QString filePath, QObject *parent)
    : QObject(parent)
    , m_path(std::move(filePath))
{
    m_writeTimer.setSingleShot(true);
    connect(&m_writeTimer, &QTimer::timeout, this, &PreferenceStore::writeInBackground);
}

PreferenceStore::~PreferenceStore()
{
    flush();
}

bool PreferenceStore::load()
{
    m_loaded = true;
    const AtomicFile::ReadResult file = AtomicFile::read(m_path);
    QString damage;
    QHash<QString, QJsonValue> values;
    if (!file.exists)
        return false;
    if (!file.error.isEmpty()) {
        damage = file.error;
    } else {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(file.data, &error);
        if (error.error != QJsonParseError::NoError)
            damage = error.errorString();
        else if (!doc.isObject())
            damage = QStringLiteral("no es un objeto JSON");
        else {
            const QJsonObject object = doc.object();
            for (auto it = object.begin(); it != object.end(); ++it)
                values.insert(it.key(), it.value());
        }
    }
    if (!damage.isEmpty()) {
        TLOG(QStringLiteral("⚠️ [PreferenceStore] Archivo de preferencias dañado (%1): %2; se "
                            "usan valores por defecto")
                 .arg(m_path, damage));
        m_damaged = true;
    }
    // Values set before the load are newer than the file's.
    if (m_dirty) {
        for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
            values.insert(it.key(), it.value());
    }
    m_values = std::move(values);
    return damage.isEmpty();
}

bool PreferenceStore::contains(const QString &key) const
{
    return m_values.contains(key);
}

bool PreferenceStore::getBool(const QString &key, bool defaultValue) const
{
    const QJsonValue v = m_values.value(key);
    return v.isBool() ? v.toBool() : defaultValue;
}

int PreferenceStore::getInt(const QString &key, int defaultValue) const
{
    const QJsonValue v = m_values.value(key);
    if (!v.isDouble())
        return defaultValue;
    const double d = v.toDouble();
    if (std::floor(d) != d || d < std::numeric_limits<int>::min() ||
        d > std::numeric_limits<int>::max())
        return defaultValue;
    return int(d);
}

double PreferenceStore::getDouble(const QString &key, double defaultValue) const
{
    const QJsonValue v = m_values.value(key);
    return v.isDouble() ? v.toDouble() : defaultValue;
}

QString PreferenceStore::getString(const QString &key, const QString &defaultValue) const
{
    const QJsonValue v = m_values.value(key);
    return v.isString() ? v.toString() : defaultValue;
}

QStringList PreferenceStore::getStringList(const QString &key,
                                           const QStringList &defaultValue) const
{
    const QJsonValue v = m_values.value(key);
    if (!v.isArray())
        return defaultValue;
    // A stray non-text element is dropped, not the whole list.
    QStringList out;
    for (const QJsonValue &item : v.toArray()) {
        if (item.isString())
            out.append(item.toString());
    }
    return out;
}

QStringList PreferenceStore::keys() const
{
    QStringList out = m_values.keys();
    out.sort();
    return out;
}

void PreferenceStore::setBool(const QString &key, bool value)
{
    set(key, QJsonValue(value));
}

void PreferenceStore::setInt(const QString &key, int value)
{
    set(key, QJsonValue(value));
}

void PreferenceStore::setDouble(const QString &key, double value)
{
    // JSON has no NaN or infinity; such a value would make the whole file unreadable.
    if (!std::isfinite(value)) {
        TLOG(QStringLiteral("⚠️ [PreferenceStore] Valor no finito para %1: no se guarda")
                 .arg(key));
        return;
    }
    set(key, QJsonValue(value));
}

void PreferenceStore::setString(const QString &key, const QString &value)
{
    set(key, QJsonValue(value));
}

void PreferenceStore::setStringList(const QString &key, const QStringList &value)
{
    set(key, QJsonValue(QJsonArray::fromStringList(value)));
}

void PreferenceStore::remove(const QString &key)
{
    if (m_values.remove(key) == 0)
        return;
    scheduleWrite();
    Q_EMIT changed(key);
}

void PreferenceStore::set(const QString &key, const QJsonValue &value)
{
    const auto it = m_values.constFind(key);
    if (it != m_values.cend() && *it == value)
        return;
    m_values.insert(key, value);
    scheduleWrite();
    Q_EMIT changed(key);
}

void PreferenceStore::scheduleWrite()
{
    if (!m_dirty || !m_writeTimer.isActive())
        m_firstUnsaved.start();
    m_dirty = true;
    const qint64 left = std::max<qint64>(0, m_maxWriteDelayMs - m_firstUnsaved.elapsed());
    m_writeTimer.start(int(std::min<qint64>(m_writeDelayMs, left)));
}

QByteArray PreferenceStore::encode(const QHash<QString, QJsonValue> &values)
{
    QJsonObject object;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        object.insert(it.key(), it.value());
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

bool PreferenceStore::keepDamagedFile()
{
    if (!m_damaged)
        return true;
    if (!QFileInfo::exists(m_path)) {
        m_damaged = false;
        return true;
    }
    const QString aside = AtomicFile::moveAside(m_path, QFileInfo(m_path).absolutePath());
    if (aside.isEmpty()) {
        TLOG(QStringLiteral("⚠️ [PreferenceStore] No se pudo apartar el archivo dañado %1; no "
                            "se sobrescribe")
                 .arg(m_path));
        return false;
    }
    TLOG(QStringLiteral("⚠️ [PreferenceStore] Archivo dañado conservado como %1").arg(aside));
    m_damaged = false;
    return true;
}

void PreferenceStore::writeInBackground()
{
    if (!m_dirty || !keepDamagedFile())
        return;
    m_dirty = false;
    const quint64 seq = ++m_writeSeq;
    // The hash is implicitly shared: the job reads this snapshot while later changes detach.
    m_worker.run(
        [path = m_path, values = m_values, written = m_writtenSeq, seq] {
            QString error = AtomicFile::write(path, encode(values));
            if (error.isEmpty())
                written->store(seq);
            return error;
        },
        [this, seq](const QString &error) {
            if (error.isEmpty())
                return;
            TLOG(QStringLiteral("⚠️ [PreferenceStore] Error guardando %1: %2")
                     .arg(m_path, error));
            // Only the newest write's outcome says what is on disk.
            if (seq == m_writeSeq)
                m_dirty = true;
        });
}

bool PreferenceStore::flush()
{
    m_writeTimer.stop();
    m_worker.waitForIdle();
    if (!m_dirty && m_writtenSeq->load() == m_writeSeq)
        return true;
    if (!keepDamagedFile())
        return false;
    const quint64 seq = ++m_writeSeq;
    const QString error = AtomicFile::write(m_path, encode(m_values));
    if (!error.isEmpty()) {
        TLOG(QStringLiteral("⚠️ [PreferenceStore] Error guardando %1: %2").arg(m_path, error));
        m_dirty = true;
        return false;
    }
    m_writtenSeq->store(seq);
    m_dirty = false;
    return true;
}
