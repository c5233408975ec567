/*
 * Creates ids for scheduled messages and converts the messages to and from JSON. writeJson and
 * toJson produce the same members, the first as text in a fixed order, the second as an object,
 * and fromJson reads that shape back. A new field therefore has to be added to all three, or it is
 * lost on a round trip. Reading stops at the first bad member and returns no partial message.
 */
#include "scheduled_message.h"

#include <QJsonValue>
#include <QRandomGenerator>
#include <cmath>
#include <limits>

namespace {

// Integers beyond 2^53 do not survive a JSON number.
constexpr double kMaxExactInteger = 9007199254740992.0;

// Shared by toJson and fromJson; writeJson spells the same keys out in its literals, so a rename
// has to be made there as well.
constexpr QLatin1String kId("id");
constexpr QLatin1String kChannel("channel");
constexpr QLatin1String kMessage("message");
constexpr QLatin1String kScheduledTime("scheduledTime");
constexpr QLatin1String kIsRecurring("isRecurring");
constexpr QLatin1String kRecurrenceInterval("recurrenceInterval");
constexpr QLatin1String kMaxRecurrences("maxRecurrences");
constexpr QLatin1String kCurrentRecurrences("currentRecurrences");

// A JSON string: ASCII escaped by hand, every run of other characters through toUtf8() so
// surrogate pairs stay whole (a lone surrogate becomes U+FFFD).
void appendText(QByteArray &out, const QString &text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    out.append('"');
    // Index where the open run of non-ASCII characters began, or -1 when none is open.
    qsizetype runStart = -1;
    // Runs one step past the end so that a run reaching the last character is still flushed: in
    // "añ" the run opens at 1 and is written at 2.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const char16_t u = i < text.size() ? text.at(i).unicode() : 0;
        if (i < text.size() && u >= 0x80) {
            if (runStart < 0)
                runStart = i;
            continue;
        }
        if (runStart >= 0) {
            out.append(QStringView(text).mid(runStart, i - runStart).toUtf8());
            runStart = -1;
        }
        if (i == text.size())
            break;
        if (u == u'"' || u == u'\\')
            out.append('\\').append(char(u));
        else if (u < 0x20)
            out.append("\\u00").append(kHex[u >> 4]).append(kHex[u & 0xf]);
        else
            out.append(char(u));
    }
    out.append('"');
}

std::optional<qint64> integerOf(const QJsonValue &v)
{
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    // 3.0 is accepted as 3 and 3.5 is refused. The size limit also keeps the cast below within
    // qint64's range.
    if (!std::isfinite(d) || std::floor(d) != d || std::fabs(d) > kMaxExactInteger)
        return std::nullopt;
    return qint64(d);
}

} // namespace

QString ScheduledMessage::newId(Timestamp now)
{
    // Padded to sixteen hex digits, so the random part has a constant width: a salt of 255 ends in
    // "00ff" after twelve more zeros.
    const quint64 salt = QRandomGenerator::system()->generate64();
    return QStringLiteral("scheduled_%1_%2")
        .arg(now.millis() / 1000)
        .arg(salt, 16, 16, QLatin1Char('0'));
}

void ScheduledMessage::writeJson(QByteArray &out) const
{
    out.append("{\"id\":");
    appendText(out, id);
    out.append(",\"channel\":");
    appendText(out, channel);
    out.append(",\"message\":");
    appendText(out, message);
    out.append(",\"scheduledTime\":").append(QByteArray::number(scheduledTime.millis()));
    out.append(",\"isRecurring\":").append(isRecurring ? "true" : "false");
    out.append(",\"recurrenceInterval\":");
    // An unset value is written as null, not left out, so every stored message has the same eight
    // keys.
    if (recurrenceInterval)
        out.append(QByteArray::number(qint64(recurrenceInterval->count())));
    else
        out.append("null");
    out.append(",\"maxRecurrences\":");
    if (maxRecurrences)
        out.append(QByteArray::number(*maxRecurrences));
    else
        out.append("null");
    out.append(",\"currentRecurrences\":").append(QByteArray::number(currentRecurrences));
    out.append('}');
}

QByteArray ScheduledMessage::toJsonArray(const QList<ScheduledMessage> &messages)
{
    // The comma goes before every element but the first, and an empty list gives "[]".
    QByteArray out("[");
    for (qsizetype i = 0; i < messages.size(); ++i) {
        if (i > 0)
            out.append(',');
        messages[i].writeJson(out);
    }
    out.append(']');
    return out;
}

QJsonObject ScheduledMessage::toJson() const
{
    QJsonObject o;
    o.insert(kId, id);
    o.insert(kChannel, channel);
    o.insert(kMessage, message);
    o.insert(kScheduledTime, scheduledTime.millis());
    o.insert(kIsRecurring, isRecurring);
    // The explicit qint64 selects one QJsonValue constructor whatever integer type the platform
    // uses for the count.
    o.insert(kRecurrenceInterval, recurrenceInterval
                                      ? QJsonValue(qint64(recurrenceInterval->count()))
                                      : QJsonValue(QJsonValue::Null));
    o.insert(kMaxRecurrences,
             maxRecurrences ? QJsonValue(*maxRecurrences) : QJsonValue(QJsonValue::Null));
    o.insert(kCurrentRecurrences, currentRecurrences);
    return o;
}

std::optional<ScheduledMessage> ScheduledMessage::fromJson(const QJsonObject &json, QString *error)
{
    auto fail = [error](const QString &why) -> std::optional<ScheduledMessage> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    auto text = [&json](QLatin1String key) -> std::optional<QString> {
        const QJsonValue v = json.value(key);
        return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
    };
    // Absent and null both mean "none"; anything else must be an integer within int.
    auto optionalInt = [&json](QLatin1String key, bool *ok) -> std::optional<qint64> {
        // The flag is set anew on each call, so one variable can serve several reads.
        const QJsonValue v = json.value(key);
        *ok = true;
        if (v.isUndefined() || v.isNull())
            return std::nullopt;
        const std::optional<qint64> n = integerOf(v);
        *ok = n && *n >= 0 && *n <= std::numeric_limits<int>::max();
        // A number out of range is returned too, with the flag false: -1 comes back as -1. Callers
        // must therefore test the flag before using the value.
        return n;
    };

    ScheduledMessage m;
    const std::optional<QString> id = text(kId);
    if (!id || id->isEmpty())
        return fail(QStringLiteral("falta \"id\""));
    m.id = *id;
    const std::optional<QString> channel = text(kChannel);
    if (!channel || channel->isEmpty())
        return fail(QStringLiteral("falta \"channel\""));
    m.channel = *channel;
    const std::optional<QString> message = text(kMessage);
    // Unlike the id and channel, an empty message text is accepted; just a missing or mistyped one
    // fails.
    if (!message)
        return fail(QStringLiteral("falta \"message\""));
    m.message = *message;
    const std::optional<qint64> when = integerOf(json.value(kScheduledTime));
    // Negative values pass, as times before the epoch; fractions, text and null are refused.
    if (!when)
        return fail(QStringLiteral("\"scheduledTime\" no es un entero"));
    m.scheduledTime = Timestamp::fromMillis(*when);

    const QJsonValue recurring = json.value(kIsRecurring);
    // Absent means false, but null is refused here, unlike in the optional numbers below.
    if (!recurring.isUndefined() && !recurring.isBool())
        return fail(QStringLiteral("\"isRecurring\" no es booleano"));
    m.isRecurring = recurring.toBool(false);

    bool ok = true;
    // Zero is a valid interval. The value is not compared with isRecurring, so a recurring message
    // may come back without an interval.
    if (const auto s = optionalInt(kRecurrenceInterval, &ok); ok && s)
        m.recurrenceInterval = std::chrono::seconds(*s);
    if (!ok)
        return fail(QStringLiteral("\"recurrenceInterval\" no válido"));
    if (const auto n = optionalInt(kMaxRecurrences, &ok); ok && n)
        m.maxRecurrences = int(*n);
    if (!ok)
        return fail(QStringLiteral("\"maxRecurrences\" no válido"));
    const auto done = optionalInt(kCurrentRecurrences, &ok);
    if (!ok)
        return fail(QStringLiteral("\"currentRecurrences\" no válido"));
    // A missing or null count starts at 0. The cast fits because optionalInt has already limited
    // the value to int.
    m.currentRecurrences = int(done.value_or(0));
    return m;
}
