/*
 * Writes the contact book to a JSON file and merges such a file back into a book. Export goes from
 * encode() to a temporary file that replaces the target on commit. Import reads a bounded number
 * of bytes, has parse() check them without touching the book, and calls merge() once the whole
 * file has passed. A failure therefore leaves the book as it was, and the result carries a text
 * for the user.
 */
#include "state/people/contact_book_export.h"

#include "base/log.h"
#include "state/people/contact_book_notifier.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSaveFile>
#include <QStringDecoder>

namespace ContactBookExport {

// Built by hand so that the key order and the contact layout of writeJson() are kept. Separators
// go before an element, so none trails, and an empty list closes as [] on its own line.
QByteArray encode(const ContactBookState &book, const QDateTime &exportedAt)
{
    QByteArray out = "{\n  \"version\": 1,\n  \"exportedAt\": ";
    out += ContactJson::quoted(ContactJson::formatDate(exportedAt));
    out += ",\n  \"groups\": [";
    for (qsizetype i = 0; i < book.groups.size(); ++i) {
        out += i ? ",\n    " : "\n    ";
        out += ContactJson::quoted(book.groups.at(i));
    }
    out += book.groups.isEmpty() ? "]" : "\n  ]";
    out += ",\n  \"contacts\": [";
    for (qsizetype i = 0; i < book.contacts.size(); ++i) {
        out += i ? ",\n    " : "\n    ";
        // Level 2 matches the four spaces just written: the closing brace lands under the opening
        // one.
        book.contacts.at(i).writeJson(out, 2, 2);
    }
    out += book.contacts.isEmpty() ? "]" : "\n  ]";
    out += "\n}";
    return out;
}

// A time 1500 ms after the epoch gives parlanet_libreta_1500.json, whatever the time zone.
QString fileName(const QDateTime &exportedAt)
{
    return QStringLiteral("parlanet_libreta_%1.json").arg(exportedAt.toMSecsSinceEpoch());
}

// The same time goes into the name and into exportedAt, so the two agree. An existing folder is
// fine, since mkpath() succeeds on it.
WriteResult exportBook(const ContactBookState &book, const QString &folder, const QDateTime &now)
{
    WriteResult r;
    if (!QDir().mkpath(folder)) {
        r.error = QStringLiteral("no se pudo crear la carpeta");
        return r;
    }
    const QString path = QDir(folder).filePath(fileName(now));
    const QByteArray data = encode(book, now);
    QSaveFile file(path);
    // Without the fallback, open() fails when no temporary file can be created, instead of writing
    // straight over the target.
    file.setDirectWriteFallback(false);
    // The temporary file is private before the first byte goes in; the rename keeps that.
    if (!file.open(QIODevice::WriteOnly) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        file.write(data) != data.size() || !file.commit()) {
        // The text is read before cancelWriting(), which sets an error of its own.
        r.error = file.errorString();
        file.cancelWriting();
        TLOG(QStringLiteral("⚠️ [ContactBook] Exportación fallida: %1").arg(r.error));
        return r;
    }
    r.path = path;
    return r;
}

// Spaces and control characters would end or break an IRC parameter, a comma separates targets, a
// leading colon starts the trailing parameter, and # or & marks a channel. The limit of 64 counts
// UTF-16 units.
bool isSingleTokenNick(const QString &nick)
{
    if (nick.isEmpty() || nick.size() > 64)
        return false;
    if (nick.startsWith(u'#') || nick.startsWith(u'&') || nick.startsWith(u':'))
        return false;
    for (const QChar ch : nick) {
        if (ch.isSpace() || ch.category() == QChar::Other_Control || ch == u',' || ch == u'\0')
            return false;
    }
    return true;
}

Parsed parse(const QByteArray &bytes)
{
    Parsed p;
    // Returns a fresh value, so groups and contacts gathered before the error never leave together
    // with it.
    auto failed = [&](const QString &why) {
        Parsed bad;
        bad.error = why;
        return bad;
    };
    if (bytes.size() > kMaxImportBytes)
        return failed(QStringLiteral("el archivo supera 5 MiB"));
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    if (decoder.hasError())
        return failed(QStringLiteral("el archivo no es UTF-8 válido"));
    QJsonParseError error;
    // The decoded text is encoded again for the parser; the decoder drops a leading byte order
    // mark, so a file that starts with one still parses. The offset in an error counts bytes of
    // this re-encoded text.
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return failed(error.errorString() + QStringLiteral(" (posición %1)").arg(error.offset));
    if (!doc.isObject())
        return failed(QStringLiteral("se esperaba un objeto"));
    const QJsonObject top = doc.object();

    // Both lists may be absent or null, so {} is a valid, empty book. The version and exportedAt
    // keys are not looked at.
    const QJsonValue groups = top.value(QLatin1String("groups"));
    if (!groups.isUndefined() && !groups.isNull()) {
        if (!groups.isArray())
            return failed(QStringLiteral("\"groups\" debe ser una lista"));
        for (const QJsonValue &g : groups.toArray()) {
            if (!g.isString())
                return failed(QStringLiteral("cada grupo debe ser texto"));
            p.groups.append(g.toString());
        }
    }
    const QJsonValue contacts = top.value(QLatin1String("contacts"));
    if (!contacts.isUndefined() && !contacts.isNull()) {
        if (!contacts.isArray())
            return failed(QStringLiteral("\"contacts\" debe ser una lista"));
        const QJsonArray list = contacts.toArray();
        for (qsizetype i = 0; i < list.size(); ++i) {
            // Counted from one for the reader: the element at index 0 is reported as contacto 1.
            const QString where = QStringLiteral("contacto %1: ").arg(i + 1);
            if (!list.at(i).isObject())
                return failed(where + QStringLiteral("no es un objeto"));
            QString why;
            std::optional<Contact> c = Contact::fromJson(list.at(i).toObject(), &why);
            if (!c)
                return failed(where + why);
            // Also catches the empty nick that fromJson() lets through.
            if (!isSingleTokenNick(c->nick))
                return failed(where + QStringLiteral("nick no válido"));
            p.contacts.append(std::move(*c));
        }
    }
    return p;
}

ImportResult importBook(ContactBookNotifier &book, const QString &path)
{
    ImportResult r;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        r.message = QStringLiteral("No se pudo leer el archivo");
        return r;
    }
    // One byte past the limit is enough to know it is too large.
    const QByteArray bytes = file.read(kMaxImportBytes + 1);
    if (bytes.isEmpty())
        return r;
    const Parsed parsed = parse(bytes);
    if (!parsed.error.isEmpty()) {
        r.message = QStringLiteral("JSON inválido: ") + parsed.error;
        return r;
    }
    // The count covers contacts the book already had, and applied becomes true even if merge()
    // found nothing new.
    const int count = book.merge(parsed.groups, parsed.contacts);
    r.applied = true;
    r.message = QStringLiteral("Importados %1 contactos").arg(count);
    return r;
}

} // namespace ContactBookExport
