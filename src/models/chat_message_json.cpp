/*
 * Turns messages into JSON by two routes and reads them back by one. toJson() builds a
 * QJsonObject, while writeJson() sends the same fields as text straight into a byte array through
 * JsonWriter, and toJsonArray() strings such texts together. fromJson() pulls the fields through a
 * Reader that remembers the first problem, and looks at that only once, after the last field. Both
 * writers put null for an unset optional field, which the Reader takes the same way as a missing
 * key.
 */
#include "chat_message.h"

#include <QJsonArray>
#include <QJsonValue>
#include <charconv>
#include <cstring>
#include <limits>

namespace {

// Times further than this from the epoch (in ms) are not valid date-times.
constexpr qint64 kMaxAbsMillis = 8'640'000'000'000'000LL;

// toJson() and fromJson() share these keys, but writeJson() spells them inside its literals: a
// renamed key has to change there too, or text written by one no longer reads back.
constexpr QLatin1String kNick("nick");
constexpr QLatin1String kChannel("channel");
constexpr QLatin1String kMessage("message");
constexpr QLatin1String kTimestamp("timestamp");
constexpr QLatin1String kIsSystem("isSystem");
constexpr QLatin1String kIsPending("isPending");
constexpr QLatin1String kPendingId("pendingId");
constexpr QLatin1String kDelaySeconds("delaySeconds");
constexpr QLatin1String kIsAction("isAction");
constexpr QLatin1String kMessageId("messageId");
constexpr QLatin1String kIsEdited("isEdited");
constexpr QLatin1String kEditedAt("editedAt");
constexpr QLatin1String kReplyToMessageId("replyToMessageId");
constexpr QLatin1String kReactions("reactions");
constexpr QLatin1String kReactionUsers("reactionUsers");
constexpr QLatin1String kIsPinned("isPinned");
constexpr QLatin1String kPinnedAt("pinnedAt");
constexpr QLatin1String kPinnedBy("pinnedBy");
constexpr QLatin1String kExpiresAt("expiresAt");
constexpr QLatin1String kReadBy("readBy");

// ---- toJson ---------------------------------------------------------------------------------

QJsonValue optionalText(const std::optional<QString> &v)
{
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}

QJsonValue optionalTime(const std::optional<Timestamp> &v)
{
    return v ? QJsonValue(v->millis()) : QJsonValue(QJsonValue::Null);
}

// ---- writeJson ------------------------------------------------------------------------------

// Appends to a byte array through a raw pointer. Space is reserved with doubling so a long
// run of appends stays linear.
class JsonWriter
{
public:
    // Writing starts behind whatever the array already holds, which is how toJsonArray() puts
    // several messages into one.
    explicit JsonWriter(QByteArray &out)
        : m_out(out)
        , m_size(out.size())
    {}
    // While the writer lives, the array may be longer than the text, with unwritten bytes at its
    // end; this cuts them off. Nobody else may read or append to the array before then.
    ~JsonWriter() { m_out.resize(m_size); }

    // N counts the literal's terminating zero, which must not reach the output, hence N - 1. The
    // text is copied unescaped, so it has to be valid JSON already.
    template<std::size_t N> void raw(const char (&text)[N])
    {
        char *w = room(N - 1);
        std::memcpy(w, text, N - 1);
        m_size += N - 1;
    }

    void boolean(bool v)
    {
        if (v)
            raw("true");
        else
            raw("false");
    }

    void integer(qint64 v)
    {
        // The lowest 64-bit value, -9223372036854775808, has 19 digits and a sign, so 20 bytes
        // hold any value and to_chars cannot run out of room.
        constexpr qsizetype kMaxDigits = 20;
        char *w = room(kMaxDigits);
        const auto res = std::to_chars(w, w + kMaxDigits, v);
        m_size += res.ptr - w;
    }

    void string(QStringView s)
    {
        // Worst case per UTF-16 unit: a six-byte \u00XX escape.
        char *const begin = room(s.size() * 6 + 2);
        // All the room is taken once, so the loop below writes without checking bounds. Unescaped
        // text stays under six bytes a unit: at most three for a single unit, and four for a
        // surrogate pair, which is two units. The 2 extra bytes are the quotes.
        char *w = begin;
        *w++ = '"';
        const char16_t *p = s.utf16();
        const char16_t *const end = p + s.size();
        while (p < end) {
            const char16_t c = *p++;
            if (c < 0x80) {
                // Printable ASCII is the common case and is copied as it is; only controls, the
                // quote and the backslash go on to the escapes.
                if (c >= 0x20 && c != u'"' && c != u'\\') {
                    *w++ = char(c);
                    continue;
                }
                *w++ = '\\';
                switch (c) {
                case u'"':
                    *w++ = '"';
                    break;
                case u'\\':
                    *w++ = '\\';
                    break;
                case u'\b':
                    *w++ = 'b';
                    break;
                case u'\f':
                    *w++ = 'f';
                    break;
                case u'\n':
                    *w++ = 'n';
                    break;
                case u'\r':
                    *w++ = 'r';
                    break;
                case u'\t':
                    *w++ = 't';
                    break;
                default:
                    static constexpr char kHex[] = "0123456789abcdef";
                    *w++ = 'u';
                    *w++ = '0';
                    *w++ = '0';
                    *w++ = kHex[c >> 4];
                    *w++ = kHex[c & 0xf];
                    break;
                }
                continue;
            }
            char32_t cp = c;
            // The test of p against the end comes before the look at the next unit, so a high
            // surrogate at the end of the text reads nothing beyond it. A pair uses up both units:
            // D83D DE00 becomes U+1F600.
            if (QChar::isHighSurrogate(c) && p < end && QChar::isLowSurrogate(*p)) {
                cp = QChar::surrogateToUcs4(c, *p++);
            } else if (QChar::isSurrogate(c)) {
                cp = 0xFFFD; // a lone surrogate has no UTF-8 form
            }
            // UTF-8 by size of the code point: U+00E9 gives C3 A9, the replacement U+FFFD gives EF
            // BF BD, and U+1F600 gives F0 9F 98 80.
            if (cp < 0x800) {
                *w++ = char(0xC0 | (cp >> 6));
                *w++ = char(0x80 | (cp & 0x3F));
            } else if (cp < 0x10000) {
                *w++ = char(0xE0 | (cp >> 12));
                *w++ = char(0x80 | ((cp >> 6) & 0x3F));
                *w++ = char(0x80 | (cp & 0x3F));
            } else {
                *w++ = char(0xF0 | (cp >> 18));
                *w++ = char(0x80 | ((cp >> 12) & 0x3F));
                *w++ = char(0x80 | ((cp >> 6) & 0x3F));
                *w++ = char(0x80 | (cp & 0x3F));
            }
        }
        *w++ = '"';
        // Only the bytes really written count; the rest of the worst-case room is free for the
        // next append.
        m_size += w - begin;
    }

    void optionalString(const std::optional<QString> &v)
    {
        if (v)
            string(*v);
        else
            raw("null");
    }

    void optionalInteger(std::optional<qint64> v)
    {
        if (v)
            integer(*v);
        else
            raw("null");
    }

    void optionalTime(const std::optional<Timestamp> &v)
    {
        optionalInteger(v ? std::optional<qint64>(v->millis()) : std::nullopt);
    }

private:
    // Makes room for n more bytes after the written ones and returns where they go.
    char *room(qsizetype n)
    {
        // The need is measured from the written bytes, not from the array's size, which usually
        // runs ahead of them. With 90 bytes written, 10 more wanted and a capacity of 64 to 99,
        // the array has to grow, and at least doubles.
        const qsizetype need = m_size + n;
        if (need > m_out.size()) {
            if (need > m_out.capacity())
                m_out.reserve(std::max(need, m_out.capacity() * 2));
            // The size is stretched to the full capacity, so the following appends that fit skip
            // this whole block.
            m_out.resize(m_out.capacity());
        }
        // The pointer holds only until the next call, which may move the array. The caller must
        // also advance m_size itself by what it wrote.
        return m_out.data() + m_size;
    }

    QByteArray &m_out;
    // Bytes written so far, including those found at the start; never more than m_out.size().
    qsizetype m_size;
};

// ---- fromJson -------------------------------------------------------------------------------

bool isAbsent(const QJsonValue &v)
{
    return v.isNull() || v.isUndefined();
}

// A JSON number with no fractional part that fits in 64 bits.
std::optional<qint64> wholeNumber(const QJsonValue &v)
{
    if (!v.isDouble())
        return std::nullopt;
    // toInteger() returns its default for a number that is not whole, so two different defaults
    // expose it: 1.5 gives the lowest and the highest value, 7 gives 7 twice. With a single
    // default, a stored number equal to it could not be told from a failure.
    const qint64 low = v.toInteger(std::numeric_limits<qint64>::min());
    const qint64 high = v.toInteger(std::numeric_limits<qint64>::max());
    if (low != high)
        return std::nullopt; // the default came back: not a whole number
    return low;
}

std::optional<int> intValue(const QJsonValue &v)
{
    const auto n = wholeNumber(v);
    // The range is checked in 64 bits before narrowing: 3000000000 is refused instead of wrapping
    // to a negative int.
    if (!n || *n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(*n);
}

std::optional<Timestamp> timeValue(const QJsonValue &v)
{
    const auto ms = wholeNumber(v);
    // Both limits are themselves accepted. The check comes before the conversion, so no
    // out-of-range number reaches Timestamp.
    if (!ms || *ms < -kMaxAbsMillis || *ms > kMaxAbsMillis)
        return std::nullopt;
    return Timestamp::fromMillis(*ms);
}

// Reads one object, remembering the first problem; later reads after a failure are no-ops.
class Reader
{
public:
    // The object is kept by reference and must outlive the reader.
    explicit Reader(const QJsonObject &json)
        : m_json(json)
    {}

    bool failed() const { return !m_error.isEmpty(); }
    const QString &error() const { return m_error; }

    QString requiredText(QLatin1String key)
    {
        const QJsonValue v = m_json.value(key);
        // A missing key and a null both fail here, unlike in the optional reads.
        if (!v.isString()) {
            fail(key, "falta o no es un texto");
            return {};
        }
        return v.toString();
    }

    Timestamp requiredTime(QLatin1String key)
    {
        const QJsonValue v = m_json.value(key);
        // This catches a missing, null or mistyped value, which needs its own reason; a number
        // such as 1.5 passes and is refused in time().
        if (!v.isDouble()) {
            fail(key, "falta o no es un entero");
            return {};
        }
        // The default time only fills the gap after a failure; fromJson() then drops the whole
        // message.
        return time(key, v).value_or(Timestamp());
    }

    bool flag(QLatin1String key)
    {
        const QJsonValue v = m_json.value(key);
        if (isAbsent(v))
            return false;
        // Only true and false will do: a 0 or 1 is an error, not a flag.
        if (!v.isBool()) {
            fail(key, "no es un booleano");
            return false;
        }
        return v.toBool();
    }

    std::optional<QString> optionalText(QLatin1String key)
    {
        const QJsonValue v = m_json.value(key);
        if (isAbsent(v))
            return std::nullopt;
        if (!v.isString()) {
            fail(key, "no es un texto");
            return std::nullopt;
        }
        return v.toString();
    }

    std::optional<int> optionalInt(QLatin1String key)
    {
        const QJsonValue v = m_json.value(key);
        if (isAbsent(v))
            return std::nullopt;
        // A fraction and a number too large for an int both end up as none, and so share one
        // reason.
        const auto n = intValue(v);
        if (!n)
            fail(key, "no es un entero");
        return n;
    }

    std::optional<Timestamp> optionalTime(QLatin1String key)
    {
        const QJsonValue v = m_json.value(key);
        if (isAbsent(v))
            return std::nullopt;
        // None can mean unset or refused; only failed() tells them apart.
        return time(key, v);
    }

    QMap<QString, int> reactions(QLatin1String key)
    {
        QMap<QString, int> out;
        // An absent key gives an empty object, so the loop does not run and the map is empty
        // without an error.
        const QJsonObject obj = object(key);
        for (auto it = obj.begin(); it != obj.end() && !failed(); ++it) {
            const auto n = intValue(it.value());
            if (!n)
                fail(key, "tiene un valor que no es entero");
            else
                out.insert(it.key(), *n);
        }
        return out;
    }

    QMap<QString, QStringList> reactionUsers(QLatin1String key)
    {
        QMap<QString, QStringList> out;
        const QJsonObject obj = object(key);
        for (auto it = obj.begin(); it != obj.end() && !failed(); ++it) {
            if (!it.value().isArray()) {
                fail(key, "tiene un valor que no es una lista");
                break;
            }
            const QJsonArray array = it.value().toArray();
            QStringList nicks;
            nicks.reserve(array.size());
            for (const QJsonValue &nick : array) {
                if (!nick.isString()) {
                    fail(key, "tiene un nick que no es texto");
                    // This leaves only the nick loop. The shortened list is still inserted below,
                    // but the recorded failure ends the outer loop and fromJson() discards the
                    // result.
                    break;
                }
                nicks.append(nick.toString());
            }
            // Keeps the rule that a list holds a nick once, whatever the stored text says: a, b, a
            // becomes a, b. The comparison is exact, so "Ana" and "ana" both stay.
            nicks.removeDuplicates();
            out.insert(it.key(), nicks);
        }
        return out;
    }

    QMap<QString, Timestamp> readBy(QLatin1String key)
    {
        QMap<QString, Timestamp> out;
        const QJsonObject obj = object(key);
        for (auto it = obj.begin(); it != obj.end() && !failed(); ++it) {
            const auto t = time(key, it.value());
            if (t)
                out.insert(it.key(), *t);
        }
        return out;
    }

private:
    void fail(QLatin1String key, const char *what)
    {
        // The first reason stays, since later ones must not hide it. The text is never empty, as
        // it holds at least the quotes, and failed() depends on that.
        if (m_error.isEmpty())
            m_error = QLatin1Char('"') + key + QLatin1String("\" ") + QLatin1String(what);
    }

    std::optional<Timestamp> time(QLatin1String key, const QJsonValue &v)
    {
        // Tested apart from the range so that the two get different reasons: 1.5 is not whole,
        // while a whole number beyond the limit is a bad date.
        if (!wholeNumber(v)) {
            fail(key, "no es un entero");
            return std::nullopt;
        }
        const auto t = timeValue(v);
        if (!t)
            fail(key, "está fuera del rango de fechas");
        return t;
    }

    QJsonObject object(QLatin1String key)
    {
        const QJsonValue v = m_json.value(key);
        if (isAbsent(v))
            return {};
        if (!v.isObject()) {
            fail(key, "no es un objeto");
            return {};
        }
        return v.toObject();
    }

    // Not a copy: see the constructor for how long it must live.
    const QJsonObject &m_json;
    QString m_error;
};

} // namespace

QJsonObject ChatMessage::toJson() const
{
    // The maps are turned into objects first; an empty one is still written, as {}.
    QJsonObject reactionsJson;
    for (auto it = reactions.begin(); it != reactions.end(); ++it)
        reactionsJson.insert(it.key(), it.value());
    QJsonObject usersJson;
    for (auto it = reactionUsers.begin(); it != reactionUsers.end(); ++it)
        usersJson.insert(it.key(), QJsonArray::fromStringList(it.value()));
    QJsonObject readByJson;
    for (auto it = readBy.begin(); it != readBy.end(); ++it)
        readByJson.insert(it.key(), it.value().millis());

    QJsonObject json;
    json.insert(kNick, nick);
    json.insert(kChannel, channel);
    json.insert(kMessage, message);
    // Times lose what lies below a millisecond, so a message read back may not equal the one
    // written.
    json.insert(kTimestamp, timestamp.millis());
    json.insert(kIsSystem, isSystem);
    json.insert(kIsPending, isPending);
    json.insert(kPendingId, optionalText(pendingId));
    json.insert(kDelaySeconds,
                delaySeconds ? QJsonValue(*delaySeconds) : QJsonValue(QJsonValue::Null));
    json.insert(kIsAction, isAction);
    json.insert(kMessageId, optionalText(messageId));
    json.insert(kIsEdited, isEdited);
    json.insert(kEditedAt, optionalTime(editedAt));
    json.insert(kReplyToMessageId, optionalText(replyToMessageId));
    json.insert(kReactions, reactionsJson);
    json.insert(kReactionUsers, usersJson);
    json.insert(kIsPinned, isPinned);
    json.insert(kPinnedAt, optionalTime(pinnedAt));
    json.insert(kPinnedBy, optionalText(pinnedBy));
    json.insert(kExpiresAt, optionalTime(expiresAt));
    json.insert(kReadBy, readByJson);
    return json;
}

void ChatMessage::writeJson(QByteArray &out) const
{
    JsonWriter w(out);
    // Each literal carries the punctuation between two values: it closes what came before, then
    // adds the comma, the key and the colon. Moving or dropping a field means keeping these joints
    // right.
    w.raw("{\"nick\":");
    w.string(nick);
    w.raw(",\"channel\":");
    w.string(channel);
    w.raw(",\"message\":");
    w.string(message);
    w.raw(",\"timestamp\":");
    w.integer(timestamp.millis());
    w.raw(",\"isSystem\":");
    w.boolean(isSystem);
    w.raw(",\"isPending\":");
    w.boolean(isPending);
    w.raw(",\"pendingId\":");
    w.optionalString(pendingId);
    w.raw(",\"delaySeconds\":");
    // Widened from int so that the one 64-bit routine serves both this and the times.
    w.optionalInteger(delaySeconds ? std::optional<qint64>(*delaySeconds) : std::nullopt);
    w.raw(",\"isAction\":");
    w.boolean(isAction);
    w.raw(",\"messageId\":");
    w.optionalString(messageId);
    w.raw(",\"isEdited\":");
    w.boolean(isEdited);
    w.raw(",\"editedAt\":");
    w.optionalTime(editedAt);
    w.raw(",\"replyToMessageId\":");
    w.optionalString(replyToMessageId);

    w.raw(",\"reactions\":{");
    for (auto it = reactions.begin(); it != reactions.end(); ++it) {
        // The comma goes before each entry but the first, so an empty map leaves nothing between
        // its braces. The two maps below work alike.
        if (it != reactions.begin())
            w.raw(",");
        w.string(it.key());
        w.raw(":");
        w.integer(it.value());
    }
    // The leading brace closes `reactions`, which the loop above left open.
    w.raw("},\"reactionUsers\":{");
    for (auto it = reactionUsers.begin(); it != reactionUsers.end(); ++it) {
        if (it != reactionUsers.begin())
            w.raw(",");
        w.string(it.key());
        w.raw(":[");
        bool first = true;
        for (const QString &user : it.value()) {
            if (!first)
                w.raw(",");
            first = false;
            w.string(user);
        }
        w.raw("]");
    }
    w.raw("},\"isPinned\":");
    w.boolean(isPinned);
    w.raw(",\"pinnedAt\":");
    w.optionalTime(pinnedAt);
    w.raw(",\"pinnedBy\":");
    w.optionalString(pinnedBy);
    w.raw(",\"expiresAt\":");
    w.optionalTime(expiresAt);
    w.raw(",\"readBy\":{");
    for (auto it = readBy.begin(); it != readBy.end(); ++it) {
        if (it != readBy.begin())
            w.raw(",");
        w.string(it.key());
        w.raw(":");
        w.integer(it.value().millis());
    }
    // The first brace closes `readBy`, the second the message.
    w.raw("}}");
}

QByteArray ChatMessage::toJsonArray(const QList<ChatMessage> &messages)
{
    QByteArray out;
    // 2 for the brackets and 320 bytes a message as a starting size only; longer messages make the
    // writer grow the array.
    out.reserve(2 + messages.size() * 320);
    out.append('[');
    for (qsizetype i = 0; i < messages.size(); ++i) {
        if (i > 0)
            out.append(',');
        // The writer inside ends with the call and trims the array, so the next comma or the
        // closing bracket lands right behind the message.
        messages[i].writeJson(out);
    }
    out.append(']');
    return out;
}

std::optional<ChatMessage> ChatMessage::fromJson(const QJsonObject &json, QString *error)
{
    Reader r(json);
    QString nick = r.requiredText(kNick);
    QString channel = r.requiredText(kChannel);
    QString message = r.requiredText(kMessage);
    const Timestamp timestamp = r.requiredTime(kTimestamp);
    ChatMessage m(std::move(nick), std::move(channel), std::move(message), timestamp);
    m.isSystem = r.flag(kIsSystem);
    m.isPending = r.flag(kIsPending);
    m.pendingId = r.optionalText(kPendingId);
    m.delaySeconds = r.optionalInt(kDelaySeconds);
    m.isAction = r.flag(kIsAction);
    m.messageId = r.optionalText(kMessageId);
    m.isEdited = r.flag(kIsEdited);
    m.editedAt = r.optionalTime(kEditedAt);
    m.replyToMessageId = r.optionalText(kReplyToMessageId);
    m.reactions = r.reactions(kReactions);
    m.reactionUsers = r.reactionUsers(kReactionUsers);
    m.isPinned = r.flag(kIsPinned);
    m.pinnedAt = r.optionalTime(kPinnedAt);
    m.pinnedBy = r.optionalText(kPinnedBy);
    m.expiresAt = r.optionalTime(kExpiresAt);
    m.readBy = r.readBy(kReadBy);
    // One check covers all the reads above, so a half-filled message never gets out. *error is
    // written only on failure and may be left out by the caller.
    if (r.failed()) {
        if (error)
            *error = r.error();
        return std::nullopt;
    }
    return m;
}
