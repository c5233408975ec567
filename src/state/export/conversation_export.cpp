/*
 * Renders a conversation as text or HTML, or seals the text form with a key, and saves the result
 * to a folder. exportConversation runs the whole path: content first, then the folder, then an
 * atomic write. encrypt and decrypt share one header layout, so a change to its sizes or order
 * must be made in both. The cipher work goes through ExportCipher::table(), which loads a separate
 * module on first use; when that gives null, encrypting and decrypting fail while text and HTML
 * still work.
 */
#include "state/export/conversation_export.h"

#include "base/app_module.h"
#include "base/log.h"
#include "state/export/export_cipher.h"

#include <QDir>
#include <QRandomGenerator>
#include <QSaveFile>


namespace ConversationExport {

namespace {

constexpr char kMagic[] = "TXENC";
constexpr int kMagicSize = 5;
constexpr quint8 kVersion = 1;
constexpr quint8 kLogN = 15, kR = 8, kP = 1;
constexpr int kSaltSize = 16, kNonceSize = 12, kTagSize = 16, kKeySize = 32;
// 5 + 4 + 16 + 12 = 37 bytes; the 4 are the version, log2 N, r and p.
constexpr int kHeaderSize = kMagicSize + 4 + kSaltSize + kNonceSize;

QString stamp(const QDateTime &t, const char *pattern)
{
    return t.toLocalTime().toString(QLatin1String(pattern));
}

QString escapeHtml(const QString &text)
{
    QString s = text;
    // The ampersand goes first; done later, it would turn the "&lt;" made from "<" into
    // "&amp;lt;".
    s.replace(u'&', QLatin1String("&amp;"));
    s.replace(u'<', QLatin1String("&lt;"));
    s.replace(u'>', QLatin1String("&gt;"));
    s.replace(u'"', QLatin1String("&quot;"));
    return s;
}

QByteArray randomBytes(int n)
{
    QByteArray out(n, Qt::Uninitialized);
    QRandomGenerator *g = QRandomGenerator::system();
    for (int i = 0; i < n; ++i)
        out[i] = char(g->bounded(256));
    return out;
}

// The size of out tells scrypt how many bytes to produce. With logN 15, N is 1 << 15 = 32768. None
// when the module cannot be loaded or scrypt fails.
std::optional<QByteArray> deriveKey(const QString &key, const QByteArray &salt, quint8 logN,
                                    quint8 r, quint8 p)
{
    const ExportCipher::Table *cipher = ExportCipher::table();
    QByteArray out(kKeySize, Qt::Uninitialized);
    if (!cipher || !cipher->scrypt(key.toUtf8(), salt, quint64(1) << logN, r, p, out))
        return std::nullopt;
    return out;
}

// AES-256-GCM over `in` with `aad`; encrypting appends the tag, decrypting checks it.
std::optional<QByteArray> gcm(bool encrypting, const QByteArray &key, const QByteArray &nonce,
                              const QByteArray &aad, const QByteArray &in, QByteArray tag = {})
{
    // The tag is a by-value parameter because the table wants a writable reference: encrypting
    // fills it in, decrypting supplies it. 100 bytes encrypt to 116, tag included.
    const ExportCipher::Table *cipher = ExportCipher::table();
    QByteArray out;
    if (!cipher || !cipher->gcm(encrypting, key, nonce, aad, in, tag, out))
        return std::nullopt;
    if (encrypting)
        out += tag;
    return out;
}

} // namespace

QList<ChatMessage> messagesOf(const QList<ChatMessage> &all, const QString &conversation)
{
    QList<ChatMessage> out;
    for (const ChatMessage &m : all) {
        if (m.channel.compare(conversation, Qt::CaseInsensitive) == 0)
            out.append(m);
    }
    return out;
}

// "#linux" exported as text on 5 March 2026 at 14:07:09 local time gives
// "irc_linux_2026-03-05_14-07-09.txt".
QString fileName(const QString &conversation, const QDateTime &moment, Format format)
{
    QString name = conversation;
    name.remove(u'#');
    for (QChar &c : name) {
        if (c == u'/' || c == u'\\' || c == u':' || c.category() == QChar::Other_Control)
            c = u'_';
    }
    // A conversation called just "#" is empty by now, so it gets a stock name, as do the two
    // special directory names.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("conversacion");
    const char *ext = format == Format::text ? ".txt" : format == Format::html ? ".html" : ".enc";
    return QStringLiteral("irc_") + name + u'_' + stamp(moment, "yyyy-MM-dd_HH-mm-ss") +
           QLatin1String(ext);
}

QByteArray textContent(const QList<ChatMessage> &messages, const QString &conversation,
                       const QDateTime &moment)
{
    QString s = QStringLiteral("IRC Chat Export - ") + conversation + u'\n';
    s += QStringLiteral("Exported: ") + stamp(moment, "yyyy-MM-dd HH:mm:ss") + u'\n';
    s += QString(80, u'=') + u'\n';
    s += u'\n';
    for (const ChatMessage &m : messages) {
        // One message per line, in local time: [14:07:09] <ana> hola
        s += u'[' + m.timestamp.toLocalDateTime().toString(QStringLiteral("HH:mm:ss")) +
             QStringLiteral("] <") + m.nick + QStringLiteral("> ") + m.message + u'\n';
    }
    return s.toUtf8();
}

QByteArray htmlContent(const QList<ChatMessage> &messages, const QString &conversation,
                       const QDateTime &moment)
{
    const QString title = QStringLiteral("IRC Chat Export - ") + escapeHtml(conversation);
    QString s = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"UTF-8\"><title>") +
                title + QStringLiteral("</title></head><body>\n");
    s += QStringLiteral("<h1>") + title + QStringLiteral("</h1>\n");
    s += QStringLiteral("<p>Exported: ") + stamp(moment, "yyyy-MM-dd HH:mm:ss") +
         QStringLiteral("</p><hr>\n");
    for (const ChatMessage &m : messages) {
        s += QStringLiteral("<p><strong>[") +
             m.timestamp.toLocalDateTime().toString(QStringLiteral("HH:mm:ss")) +
             QStringLiteral("]</strong> &lt;") + escapeHtml(m.nick) + QStringLiteral("&gt; ") +
             escapeHtml(m.message) + QStringLiteral("</p>\n");
    }
    s += QStringLiteral("</body></html>\n");
    return s.toUtf8();
}

// Salt and nonce are drawn afresh for each file, so the same text and key give different bytes
// each time. An empty result means failure and cannot be mistaken for a file: even empty text
// would take 37 + 16 = 53 bytes.
QByteArray encrypt(const QByteArray &plain, const QString &key)
{
    const QByteArray salt = randomBytes(kSaltSize);
    const QByteArray nonce = randomBytes(kNonceSize);
    QByteArray header(kMagic, kMagicSize);
    header += char(kVersion);
    header += char(kLogN);
    header += char(kR);
    header += char(kP);
    header += salt + nonce;
    const auto derived = deriveKey(key, salt, kLogN, kR, kP);
    if (!derived)
        return {};
    // The header must be complete by now, as it is authenticated along with the text; a later edit
    // to it makes decrypt refuse the file.
    const auto sealed = gcm(true, *derived, nonce, header, plain);
    return sealed ? header + *sealed : QByteArray();
}

std::optional<QByteArray> decrypt(const QByteArray &file, const QString &key)
{
    // The size test comes first because the at() calls need those bytes to exist; 53 is the least
    // a file can have.
    if (file.size() < kHeaderSize + kTagSize || !file.startsWith(QByteArray(kMagic, kMagicSize)) ||
        quint8(file.at(kMagicSize)) != kVersion)
        return std::nullopt;
    const quint8 logN = quint8(file.at(kMagicSize + 1));
    const quint8 r = quint8(file.at(kMagicSize + 2));
    const quint8 p = quint8(file.at(kMagicSize + 3));
    // Only the parameters this version writes: a changed header must not make us work harder.
    if (logN != kLogN || r != kR || p != kP)
        return std::nullopt;
    // Cut at the offsets encrypt wrote: salt at 9, nonce at 25, cipher text at 37, tag in the last
    // 16. A 153-byte file holds 100 bytes of text.
    const QByteArray header = file.left(kHeaderSize);
    const QByteArray salt = file.mid(kMagicSize + 4, kSaltSize);
    const QByteArray nonce = file.mid(kMagicSize + 4 + kSaltSize, kNonceSize);
    const QByteArray body = file.mid(kHeaderSize, file.size() - kHeaderSize - kTagSize);
    const QByteArray tag = file.right(kTagSize);
    const auto derived = deriveKey(key, salt, logN, r, p);
    if (!derived)
        return std::nullopt;
    return gcm(false, *derived, nonce, header, body, tag);
}

Result exportConversation(const QList<ChatMessage> &messages, const QString &conversation,
                          Format format, const QString &folder, const QString &key,
                          const QDateTime &moment)
{
    const char *what = format == Format::text   ? "a texto"
                       : format == Format::html ? "a HTML"
                                                : "encriptado";
    auto fail = [what](const QString &why) {
        TLOG(QStringLiteral("❌ [ExportService] Error exportando %1: %2")
                 .arg(QLatin1String(what), why));
        return Result{};
    };
    QByteArray data;
    if (format == Format::text) {
        data = textContent(messages, conversation, moment);
    } else if (format == Format::html) {
        data = htmlContent(messages, conversation, moment);
    } else {
        // Counts UTF-16 units; the other two formats ignore the key.
        if (key.size() < 8)
            return fail(QStringLiteral("clave demasiado corta"));
        data = encrypt(textContent(messages, conversation, moment), key);
        if (data.isEmpty())
            return fail(QStringLiteral("fallo del cifrado"));
    }
    // Nothing touches the disk until the content is ready, so a cipher failure leaves neither
    // folder nor file.
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("no se pudo crear la carpeta"));
    const QString name = fileName(conversation, moment, format);
    QSaveFile file(QDir(folder).filePath(name));
    // Without the fallback, open fails where no temporary file can be made, instead of overwriting
    // the target in place.
    file.setDirectWriteFallback(false);
    // Permissions are narrowed before the first byte is written. The data takes its final name
    // only at commit, so a failure before that leaves an earlier file of that name untouched.
    if (!file.open(QIODevice::WriteOnly) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        file.write(data) != data.size() || !file.commit()) {
        // Read before cancelWriting, so that the logged reason is that of the step that failed.
        const QString why = file.errorString();
        file.cancelWriting();
        return fail(why);
    }
    return Result{name};
}

} // namespace ConversationExport

namespace ExportCipher {

// The static is set up once, so a failed load is remembered too: null is returned until the app
// restarts.
const Table *table()
{
    static const Table *const loaded = []() -> const Table * {
        // The symbol name and the function type must both match what the module exports; the cast
        // checks neither.
        const auto entry = reinterpret_cast<TertulixExportCipherEntry>(
            AppModule::entry(AppModule::paths(QStringLiteral("libtertulix-cipher.so")),
                             "tertulix_export_cipher", QStringLiteral("ExportService")));
        return entry ? entry() : nullptr;
    }();
    return loaded;
}

} // namespace ExportCipher
