/*
 * Turns a contact into JSON text and back, and makes copies with one field changed. Writing runs
 * through writeJson(), which toJson() and toJsonArray() call in its compact form; the helpers
 * above it give the text of single values. Reading runs through fromJson(), whose read helpers
 * share one convention: an absent or null key leaves the field at its default and counts as
 * success, while a wrong type puts a message in *error and returns false. Nothing is kept between
 * calls, so they can come in any order.
 */
#include "state/people/contact.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QTimeZone>

namespace ContactJson {

// A QJsonDocument holds an array or an object at its top, not a bare string, so the text goes in
// as a one-element array and the brackets are cut off. For ab the array is ["ab"], six bytes, and
// mid(1, 4) leaves "ab" with its quotes.
QByteArray quoted(const QString &text)
{
    const QByteArray wrapped = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

// The result carries no zone offset. parseDate() reads a text without an offset as local time
// again, so the two agree within one time zone.
QString formatDate(const QDateTime &time)
{
    return time.toLocalTime().toString(Qt::ISODateWithMs);
}

// The length test must come first, as it keeps at(10) in range. 2024-05-01T10:20 has 16 characters
// with the T at index 10; the bare date 2024-05-01 has 10 and is refused.
std::optional<QDateTime> parseDate(const QString &text)
{
    // Qt accepts a bare date too; a contact's dates always carry a time.
    if (text.size() < 16 || text.at(10) != u'T')
        return std::nullopt;
    const QDateTime t = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!t.isValid())
        return std::nullopt;
    return t;
}

} // namespace ContactJson

// Like its siblings below, this works on a copy: the contact in the book stays as it was until
// updateContact() puts the copy in its place.
Contact Contact::withGroup(const std::optional<QString> &g) const
{
    Contact c = *this;
    c.group = g;
    return c;
}

Contact Contact::withNotes(const std::optional<QString> &n) const
{
    Contact c = *this;
    c.notes = n;
    return c;
}

Contact Contact::withTags(const QStringList &t) const
{
    Contact c = *this;
    c.tags = t;
    return c;
}

Contact Contact::withFavorite(bool on) const
{
    Contact c = *this;
    c.isFavorite = on;
    return c;
}

namespace {

QByteArray optText(const std::optional<QString> &v)
{
    return v ? ContactJson::quoted(*v) : QByteArrayLiteral("null");
}

QByteArray optDate(const std::optional<QDateTime> &v)
{
    return v ? ContactJson::quoted(ContactJson::formatDate(*v)) : QByteArrayLiteral("null");
}

QByteArray boolText(bool b)
{
    return b ? QByteArrayLiteral("true") : QByteArrayLiteral("false");
}

// The constant false lets a reader report and leave in one statement. A null error pointer just
// drops the text.
bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

// An empty string is a value, not an absence: it fills the optional, and writeJson() gives it back
// as "" rather than null.
bool readOptText(const QJsonObject &o, const char *key, std::optional<QString> &out, QString *error)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return true;
    if (!v.isString())
        return fail(error, QStringLiteral("\"%1\" debe ser texto").arg(QLatin1String(key)));
    out = v.toString();
    return true;
}

bool readOptDate(const QJsonObject &o, const char *key, std::optional<QDateTime> &out,
                 QString *error)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return true;
    if (!v.isString())
        return fail(error, QStringLiteral("\"%1\" debe ser una fecha").arg(QLatin1String(key)));
    // parseDate() answers none for a malformed text, so an empty optional here means failure, not
    // absence. The message quotes at most 40 characters of the input.
    out = ContactJson::parseDate(v.toString());
    if (!out)
        return fail(error, QStringLiteral("fecha no válida en \"%1\": %2")
                               .arg(QLatin1String(key), v.toString().left(40)));
    return true;
}

// No conversion takes place: the number 1 or the text "true" is an error.
bool readBool(const QJsonObject &o, const char *key, bool &out, QString *error)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return true;
    if (!v.isBool())
        return fail(error, QStringLiteral("\"%1\" debe ser true o false").arg(QLatin1String(key)));
    out = v.toBool();
    return true;
}

} // namespace

// Appends to out without clearing it, so callers can build a larger document around it. The
// opening brace gets no indentation; the caller has placed it already. With indent 2 and level 2
// the keys stand at 6 spaces, the tags at 8 and the closing brace at 4.
void Contact::writeJson(QByteArray &out, int indent, int level) const
{
    const bool pretty = indent >= 0;
    const QByteArray inner = pretty ? QByteArray(indent * (level + 1), ' ') : QByteArray();
    const QByteArray outer = pretty ? QByteArray(indent * level, ' ') : QByteArray();
    const QByteArray sep = pretty ? QByteArrayLiteral(": ") : QByteArrayLiteral(":");
    bool first = true;
    // The comma goes before each field but the first, so no trailing comma can appear. Keys are
    // written unescaped and must be plain literals.
    auto field = [&](const char *key, const QByteArray &value) {
        if (!first)
            out += ',';
        first = false;
        if (pretty)
            out += '\n' + inner;
        out += '"';
        out += key;
        out += '"';
        out += sep;
        out += value;
    };
    QByteArray tagList = "[";
    for (qsizetype i = 0; i < tags.size(); ++i) {
        if (i)
            tagList += ',';
        if (pretty)
            tagList += '\n' + inner + QByteArray(indent, ' ');
        tagList += ContactJson::quoted(tags.at(i));
    }
    // An empty list stays [] in the pretty form too, without a line break between the brackets.
    if (pretty && !tags.isEmpty())
        tagList += '\n' + inner;
    tagList += ']';

    out += '{';
    field("nick", ContactJson::quoted(nick));
    field("realName", optText(realName));
    field("host", optText(host));
    field("lastSeen", optDate(lastSeen));
    field("firstMet", optDate(firstMet));
    field("messageCount", QByteArray::number(messageCount));
    field("tags", tagList);
    field("notes", optText(notes));
    field("isFavorite", boolText(isFavorite));
    field("isBlocked", boolText(isBlocked));
    field("group", optText(group));
    if (pretty)
        out += '\n' + outer;
    out += '}';
}

QByteArray Contact::toJson() const
{
    QByteArray out;
    writeJson(out);
    return out;
}

QByteArray Contact::toJsonArray(const QList<Contact> &contacts)
{
    QByteArray out = "[";
    for (qsizetype i = 0; i < contacts.size(); ++i) {
        if (i)
            out += ',';
        contacts.at(i).writeJson(out);
    }
    out += ']';
    return out;
}

std::optional<Contact> Contact::fromJson(const QJsonObject &o, QString *error)
{
    Contact c;
    // The one required key. An empty nick passes here; load() and parse() apply their own checks
    // to it afterwards.
    const QJsonValue nick = o.value(QLatin1String("nick"));
    if (!nick.isString()) {
        fail(error, nick.isUndefined() ? QStringLiteral("falta \"nick\"")
                                       : QStringLiteral("\"nick\" debe ser texto"));
        return std::nullopt;
    }
    c.nick = nick.toString();
    // The chain stops at the first failure, so *error describes that field, and the half-filled
    // contact is dropped.
    if (!readOptText(o, "realName", c.realName, error) || !readOptText(o, "host", c.host, error) ||
        !readOptDate(o, "lastSeen", c.lastSeen, error) ||
        !readOptDate(o, "firstMet", c.firstMet, error) ||
        !readOptText(o, "notes", c.notes, error) || !readOptText(o, "group", c.group, error) ||
        !readBool(o, "isFavorite", c.isFavorite, error) ||
        !readBool(o, "isBlocked", c.isBlocked, error))
        return std::nullopt;

    const QJsonValue count = o.value(QLatin1String("messageCount"));
    if (!count.isUndefined() && !count.isNull()) {
        // JSON numbers are doubles here: only whole, non-negative values are counts.
        const double d = count.toDouble(-1);
        // The range tests come before the cast, which would be undefined for a double outside
        // qint64. Up to 9e15 a double holds whole numbers exactly. 12.5 casts to 12, differs from
        // it and is refused; 12.0 passes.
        if (!count.isDouble() || d < 0 || d > 9e15 || d != static_cast<double>(qint64(d))) {
            fail(error, QStringLiteral("\"messageCount\" debe ser un entero"));
            return std::nullopt;
        }
        c.messageCount = qint64(d);
    }

    const QJsonValue tags = o.value(QLatin1String("tags"));
    if (!tags.isUndefined() && !tags.isNull()) {
        if (!tags.isArray()) {
            fail(error, QStringLiteral("\"tags\" debe ser una lista"));
            return std::nullopt;
        }
        // Tags keep their order and their duplicates; one that is not text rejects the whole
        // contact.
        for (const QJsonValue &t : tags.toArray()) {
            if (!t.isString()) {
                fail(error, QStringLiteral("cada tag debe ser texto"));
                return std::nullopt;
            }
            c.tags.append(t.toString());
        }
    }
    return c;
}
