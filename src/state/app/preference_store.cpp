#include "state/app/preference_store.h"

#include "base/log.h"
#include "models/json_escape.h"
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
    // Values set before the load are newer than the file's (their literals stay theirs).
    if (m_dirty) {
        for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
            values.insert(it.key(), it.value());
    } else {
        m_literals.clear();
    }
    m_values = std::move(values);
    m_versions.clear();
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        m_versions.insert(it.key(), ++m_nextVersion);
    return damage.isEmpty();
}

bool PreferenceStore::contains(const QString &key) const
{
    return m_values.contains(key);
}

QJsonValue PreferenceStore::valueOf(const QString &key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.cend())
        return {};
    if (!it->isUndefined())
        return *it;
    const QJsonValue decoded =
        QJsonDocument::fromJson('[' + m_literals.value(key) + ']').array().at(0);
    m_values.insert(key, decoded);
    return decoded;
}

bool PreferenceStore::getBool(const QString &key, bool defaultValue) const
{
    const QJsonValue v = valueOf(key);
    return v.isBool() ? v.toBool() : defaultValue;
}

int PreferenceStore::getInt(const QString &key, int defaultValue) const
{
    const QJsonValue v = valueOf(key);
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
    const QJsonValue v = valueOf(key);
    return v.isDouble() ? v.toDouble() : defaultValue;
}

QString PreferenceStore::getString(const QString &key, const QString &defaultValue) const
{
    const QJsonValue v = valueOf(key);
    return v.isString() ? v.toString() : defaultValue;
}

QStringList PreferenceStore::getStringList(const QString &key,
                                           const QStringList &defaultValue) const
{
    const QJsonValue v = valueOf(key);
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

void PreferenceStore::setEncodedString(const QString &key, QByteArray literal)
{
    const auto known = m_literals.constFind(key);
    if (known != m_literals.cend()) {
        // One literal per text: equal literals, equal texts.
        if (*known == literal)
            return;
    } else {
        // A text read from the file or set plainly: compared once by its literal.
        const auto it = m_values.constFind(key);
        if (it != m_values.cend() && it->isString() &&
            stringLiteral(it->toString().toUtf8()) == literal) {
            m_literals.insert(key, std::move(literal));
            return;
        }
    }
    // The text is decoded from the literal when someone reads it, which the big texts'
    // owners seldom do: the loop neither copies it nor converts it each time.
    m_values.insert(key, QJsonValue(QJsonValue::Undefined));
    m_literals.insert(key, std::move(literal));
    changedAt(key);
}

void PreferenceStore::remove(const QString &key)
{
    if (m_values.remove(key) == 0)
        return;
    m_literals.remove(key);
    m_versions.remove(key);
    scheduleWrite();
    Q_EMIT changed(key);
}

void PreferenceStore::set(const QString &key, const QJsonValue &value)
{
    const auto it = m_values.constFind(key);
    if (it != m_values.cend() && *it == value)
        return;
    m_values.insert(key, value);
    m_literals.remove(key);
    changedAt(key);
}

void PreferenceStore::changedAt(const QString &key)
{
    m_versions.insert(key, ++m_nextVersion);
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

namespace {

// `"key":value` as the compact JSON document of one member writes it.
QByteArray encodeMember(const QString &key, const QJsonValue &value)
{
    QJsonObject one;
    one.insert(key, value);
    const QByteArray text = QJsonDocument(one).toJson(QJsonDocument::Compact);
    return text.mid(1, text.size() - 2);
}

} // namespace

QByteArray PreferenceStore::stringLiteral(QByteArrayView utf8)
{
    // Text that is not UTF-8 goes through the JSON writer (its replacement characters).
    if (!utf8.isValidUtf8()) {
        const QByteArray member = encodeMember(QStringLiteral("_"), QString::fromUtf8(utf8));
        return member.mid(4);
    }
    // Valid UTF-8 is written as it is; only quotes, backslashes and control characters are
    // escaped, as the JSON writer does.
    QByteArray out;
    out.reserve(utf8.size() + utf8.size() / 8 + 2);
    out.append('"');
    JsonEscape::appendEscaped(utf8, out);
    out.append('"');
    return out;
}

QByteArray PreferenceStore::encode(const Snapshot &s, MemberCache &cache)
{
    // The members in the order the JSON object keeps its keys.
    QJsonObject order;
    for (auto it = s.values.cbegin(); it != s.values.cend(); ++it)
        order.insert(it.key(), QJsonValue());
    // Each member's text, or a literal's key and the literal itself, which goes straight into
    // the document: a big text is copied once, into the one buffer sized for everything.
    struct Piece
    {
        QByteArray member;
        const QByteArray *literal = nullptr;
    };
    QList<Piece> pieces;
    pieces.reserve(order.size());
    MemberCache next;
    next.reserve(order.size());
    qsizetype size = 2;
    for (auto it = order.constBegin(); it != order.constEnd(); ++it) {
        const QString key = it.key();
        const quint64 version = s.versions.value(key);
        Piece piece;
        if (const auto literal = s.literals.constFind(key); literal != s.literals.cend()) {
            piece.member = encodeMember(key, QJsonValue());
            piece.member.chop(4); // null
            piece.literal = &*literal;
            size += literal->size();
        } else if (const auto kept = cache.constFind(key);
                   kept != cache.cend() && kept->first == version && version != 0) {
            piece.member = kept->second;
        } else {
            piece.member = encodeMember(key, s.values.value(key));
        }
        if (!piece.literal)
            next.insert(key, {version, piece.member});
        size += piece.member.size() + 1;
        pieces.append(std::move(piece));
    }
    QByteArray out;
    out.reserve(size);
    out.append('{');
    for (const Piece &piece : std::as_const(pieces)) {
        if (out.size() > 1)
            out.append(',');
        out.append(piece.member);
        if (piece.literal)
            out.append(*piece.literal);
    }
    out.append('}');
    cache = std::move(next);
    return out;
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
        [path = m_path, values = snapshot(), members = m_members, written = m_writtenSeq, seq] {
            QString error = AtomicFile::write(path, encode(values, *members));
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
    // The worker is idle: its member cache is free to use here.
    const QString error = AtomicFile::write(m_path, encode(snapshot(), *m_members));
    if (!error.isEmpty()) {
        TLOG(QStringLiteral("⚠️ [PreferenceStore] Error guardando %1: %2").arg(m_path, error));
        m_dirty = true;
        return false;
    }
    m_writtenSeq->store(seq);
    m_dirty = false;
    return true;
}
