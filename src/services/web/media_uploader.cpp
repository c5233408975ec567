/*
 * Uploads a picture or video as a multipart POST and gives back the link from the JSON answer;
 * separately, it tells from a file's name and first bytes what kind of media it is. uploadImage()
 * and uploadVideo() differ only in the flag they pass to upload(), which uses it to pick a table
 * of limits, names and texts. upload() checks size and settings, builds the file part, posts it
 * and reads the answer. It ends in one http(s) link or in an exception, never in an empty result.
 */
#include "services/web/media_uploader.h"

#include "base/app_error.h"
#include "base/log.h"
#include "models/web_address.h"
#include "services/web/avatar_endpoints.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace {

// What differs between the two uploads, held as data so that one upload() serves both. The text
// pointers refer to literals and need no owner. The two log texts hold symbols and accents and
// must be read as UTF-8; name, capital and path are plain ASCII and are read as Latin-1.
struct Kind
{
    const char *name;       // "imagen" / "video" in texts
    const char *capital;    // "Imagen" / "Video"
    const char *path;       // "image" / "video"
    const char *uploaded;   // the success log
    const char *exception;  // the failure log
    // Lower case and without a dot, as extensionFor() compares them.
    QStringList allowed;
    QString fallback;
    qint64 maxBytes;
    // The limit as worded in messages. It is not derived from maxBytes, so the two must be changed
    // together.
    const char *maxText;
};

// Both tables are built on the first call and last until the program ends, so upload() can keep
// its reference across the wait for the answer.
const Kind &kindOf(bool isVideo)
{
    static const Kind image{"imagen",
                            "Imagen",
                            "image",
                            "✅ [Cloudinary] Imagen subida: ",
                            "❌ [Cloudinary] Excepción al subir imagen: ",
                            {"jpg", "jpeg", "png", "gif", "webp", "heic", "heif"},
                            QStringLiteral("jpg"),
                            MediaUploader::kMaxImageBytes,
                            "10MB"};
    static const Kind video{"video",
                            "Video",
                            "video",
                            "✅ [Cloudinary] Video subido: ",
                            "❌ [Cloudinary] Excepción al subir video: ",
                            {"mp4", "webm", "mov", "avi", "mkv"},
                            QStringLiteral("mp4"),
                            MediaUploader::kMaxVideoBytes,
                            "100MB"};
    return isVideo ? video : image;
}

QString mb(qint64 bytes)
{
    // Counts 1024 x 1024 bytes to the MB: 1572864 gives 1.50.
    return QString::number(double(bytes) / 1024.0 / 1024.0, 'f', 2);
}

// The text a JSON value stands for in a message.
QString textOf(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    if (v.isObject())
        return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    if (v.isArray())
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    // Numbers and booleans end here, true as the word true. Null would give empty text, so the
    // callers sort out null and missing values first.
    return v.toVariant().toString();
}

// The address goes into a chat line as it is: one http(s) link, nothing else.
bool isSingleLink(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    return url.isValid() && (url.scheme() == u"https" || url.scheme() == u"http") &&
           !url.host().isEmpty() &&
           std::none_of(address.cbegin(), address.cend(),
                        [](QChar c) { return c.isSpace() || c.category() == QChar::Other_Control; });
}

} // namespace

MediaKind detectMediaType(const QString &fileName, const QByteArray &bytes)
{
    const QString name = fileName.toLower();
    // Signatures come before the name: PNG data in a file called a.mp4 is image/png.
    if (bytes.size() >= 4 && bytes.startsWith("GIF8"))
        return {false, QStringLiteral("image/gif")};
    if (bytes.size() >= 8 && bytes.startsWith("\x89PNG"))
        return {false, QStringLiteral("image/png")};
    if (bytes.size() >= 3 && bytes.startsWith("\xFF\xD8\xFF"))
        return {false, QStringLiteral("image/jpeg")};
    // Reached only without one of the signatures above. The name then outranks the ftyp test
    // below, so a.mov is QuickTime whatever brand its bytes give.
    static const std::pair<const char *, MediaKind> byName[] = {
        {".mp4", {true, QStringLiteral("video/mp4")}},
        {".webm", {true, QStringLiteral("video/webm")}},
        {".mov", {true, QStringLiteral("video/quicktime")}},
        {".png", {false, QStringLiteral("image/png")}},
        {".gif", {false, QStringLiteral("image/gif")}},
        {".webp", {false, QStringLiteral("image/webp")}},
        {".heic", {false, QStringLiteral("image/heic")}},
        {".heif", {false, QStringLiteral("image/heic")}},
        {".jpg", {false, QStringLiteral("image/jpeg")}},
        {".jpeg", {false, QStringLiteral("image/jpeg")}},
    };
    for (const auto &[ending, kind] : byName) {
        if (name.endsWith(QLatin1String(ending)))
            return kind;
    }
    const MediaKind jpeg{false, QStringLiteral("image/jpeg")};
    // The brand test needs bytes 4 to 7 for the ftyp mark and 8 to 11 for the brand, so anything
    // shorter gets the default.
    if (bytes.size() < 12)
        return jpeg;
    if (bytes.mid(4, 4) == "ftyp") {
        const QString brand = QString::fromLatin1(bytes.mid(8, 4)).toLower();
        if (brand.contains(u"heic") || brand.contains(u"heix") || brand.contains(u"mif1"))
            return {false, QStringLiteral("image/heic")};
        if (brand.contains(u"qt"))
            return {true, QStringLiteral("video/quicktime")};
        // Matches by part, so the brand mp42 counts as MP4. A brand that fits none of these tests
        // falls through to JPEG.
        if (brand.contains(u"mp4") || brand.contains(u"isom"))
            return {true, QStringLiteral("video/mp4")};
    }
    return jpeg;
}

MediaUploader::MediaUploader(QNetworkAccessManager &network, MediaUploadSettings settings,
                             MediaUploadTimings timings)
    : m_network(network)
    , m_settings(std::move(settings))
    , m_timings(timings)
{
    // upload() appends its path directly to this base, so it is brought into the common form once,
    // here.
    m_settings.apiBase = webBase(m_settings.apiBase);
}

QString MediaUploader::extensionFor(const QString &mediaType, bool isVideo)
{
    const Kind &k = kindOf(isVideo);
    const qsizetype slash = mediaType.indexOf(u'/');
    if (slash < 0)
        return k.fallback;
    // image/PNG;q=1 gives png. image/svg+xml gives svg+xml, which is not in the list, so the file
    // is sent as jpg.
    const QString ext = mediaType.mid(slash + 1).section(u';', 0, 0).toLower();
    return k.allowed.contains(ext) ? ext : k.fallback;
}

std::optional<QByteArray> MediaUploader::contentTypeFor(const QString &mediaType)
{
    // Parameters are cut off first, so image/png; q=1 becomes image/png. Exactly one slash with
    // text on both sides is required: image/ and a/b/c give none.
    const QString type = mediaType.section(u';', 0, 0).trimmed();
    const QStringList pieces = type.split(u'/');
    if (pieces.size() != 2 || pieces[0].trimmed().isEmpty() || pieces[1].trimmed().isEmpty())
        return std::nullopt;
    // A header value: no line break or other control character may pass.
    if (std::any_of(type.cbegin(), type.cend(),
                    [](QChar c) { return c.unicode() < 0x21 || c.unicode() > 0x7E; }))
        return std::nullopt;
    // Loses nothing, since only characters from 0x21 to 0x7E get this far.
    return type.toLatin1();
}

// Not a coroutine itself: it moves its arguments into the parameters of upload(), where they live
// as long as the task does, and returns that task.
QCoro::Task<QString> MediaUploader::uploadImage(QByteArray bytes, QString mediaType)
{
    return upload(std::move(bytes), std::move(mediaType), false);
}

QCoro::Task<QString> MediaUploader::uploadVideo(QByteArray bytes, QString mediaType)
{
    return upload(std::move(bytes), std::move(mediaType), true);
}

// Being a coroutine, it keeps its exceptions in the task; the caller meets them when awaiting it,
// not when calling.
QCoro::Task<QString> MediaUploader::upload(QByteArray bytes, QString mediaType, bool isVideo)
{
    const Kind &k = kindOf(isVideo);
    const QString capital = QString::fromLatin1(k.capital);
    const QString name = QString::fromLatin1(k.name);
    // Stands outside the try block because it writes its own log line; inside, the catch would log
    // the same failure again. A file of exactly maxBytes passes.
    if (bytes.size() > k.maxBytes) {
        TLOG(QStringLiteral("❌ [Cloudinary] %1 demasiado grande: %2 MB (máximo %3)")
                 .arg(capital, mb(bytes.size()), QLatin1String(k.maxText)));
        throw AppError(QStringLiteral("%1 demasiado grande (máximo %2)")
                           .arg(capital, QLatin1String(k.maxText)));
    }
    try {
        if (m_settings.cloudName.trimmed().isEmpty() || m_settings.preset.trimmed().isEmpty())
            throw AppError(QStringLiteral(
                "La subida de archivos no está configurada (falta la cuenta o el preset)"));
        const QString ext = extensionFor(mediaType, isVideo);
        AvatarEndpoints::UploadPart file;
        file.name = "file";
        // The name sent is made from the kind and the extension, as in image.png, since the file's
        // own name is not known here.
        file.fileName = (QString::fromLatin1(k.path) + u'.' + ext).toLatin1();
        // An unusable media type leaves the content type empty instead of stopping the upload.
        file.contentType = contentTypeFor(mediaType).value_or(QByteArray());
        file.data = bytes;
        const QString size = isVideo ? mb(bytes.size()) + QStringLiteral(" MB")
                                     : QString::number(double(bytes.size()) / 1024.0, 'f', 2) +
                                           QStringLiteral(" KB");
        TLOG(QStringLiteral("📤 [Cloudinary] Subiendo %1... (%2, tipo: %3, extensión: %4)")
                 .arg(name, size, mediaType, ext));
        // The account name is encoded as one path segment, so a/b becomes a%2Fb and cannot change
        // the path.
        const QUrl url(m_settings.apiBase + QStringLiteral("/v1_1/") +
                       QString::fromUtf8(QUrl::toPercentEncoding(m_settings.cloudName.trimmed())) +
                       u'/' + QLatin1String(k.path) + QStringLiteral("/upload"));
        auto posting = AvatarEndpoints::postMultipart(
            m_network, url, {{"upload_preset", m_settings.preset.toUtf8()}}, file,
            isVideo ? m_timings.videoTimeoutMs : m_timings.imageTimeoutMs);
        const AvatarEndpoints::BoundedReply reply = co_await std::move(posting);
        // The time-out is asked about first because it has a text of its own. Past the next test a
        // status is present, which the dereference below relies on.
        if (reply.timedOut)
            throw AppError(QStringLiteral("Timeout al subir %1 a Cloudinary").arg(name));
        if (!reply.status)
            throw AppError(reply.error);
        const int status = *reply.status;
        TLOG(QStringLiteral("📥 [Cloudinary] Respuesta: %1").arg(status));
        const QString body = QString::fromUtf8(reply.body);
        QJsonParseError parse{};
        // Parsed before the status is looked at because both branches use it. A parse failure is
        // no error yet: an answer other than 200 may well be plain text.
        const QJsonDocument doc = QJsonDocument::fromJson(reply.body, &parse);
        if (status == 200) {
            if (!doc.isObject()) {
                // Two cases end here: broken JSON, described by the parser, and valid JSON that is
                // an array, for which the parser reports no error and the text is supplied by
                // hand.
                const QString failure = parse.error != QJsonParseError::NoError
                                            ? parse.errorString()
                                            : QStringLiteral("no es un objeto JSON");
                TLOG(QStringLiteral("❌ [Cloudinary] Error parseando respuesta JSON: ") + failure);
                TLOG(QStringLiteral("❌ [Cloudinary] Respuesta: ") + body);
                throw AppError(QStringLiteral("Error parseando respuesta de Cloudinary: ") +
                               failure);
            }
            const QJsonObject o = doc.object();
            const QJsonValue address = o.value(u"secure_url");
            // A link decides success even if the answer also has an error member; that member is
            // looked at only when the link is missing or null.
            if (!address.isUndefined() && !address.isNull()) {
                const QString link = textOf(address).trimmed();
                if (!isSingleLink(link))
                    throw AppError(QStringLiteral("Error de Cloudinary: dirección no válida"));
                TLOG(QString::fromUtf8(k.uploaded) + link);
                co_return link;
            }
            const QJsonValue error = o.value(u"error");
            const QString message = error.isUndefined() || error.isNull()
                                        ? QStringLiteral("Error desconocido")
                                        : textOf(error);
            TLOG(QStringLiteral("❌ [Cloudinary] Error en respuesta: ") + message);
            TLOG(QStringLiteral("❌ [Cloudinary] Respuesta completa: ") + body);
            throw AppError(QStringLiteral("Error de Cloudinary: ") + message);
        }
        // The text used when the body explains nothing, for instance a JSON object without an
        // error member.
        QString message = QStringLiteral("Error HTTP %1").arg(status);
        if (doc.isObject()) {
            const QJsonValue error = doc.object().value(u"error");
            // An error that is an object is shown whole: status 400 with
            // {"error":{"message":"bad"}} ends as Error HTTP 400: {"message":"bad"}.
            if (!error.isUndefined() && !error.isNull())
                message = textOf(error);
        } else if (doc.isNull() && !reply.body.isEmpty()) {
            // A body that is not JSON is passed on as it came.
            message = body;
        }
        TLOG(QStringLiteral("❌ [Cloudinary] Error HTTP: %1").arg(status));
        TLOG(QStringLiteral("❌ [Cloudinary] Mensaje: ") + message);
        // The fixed text names the preset in use; the service's own message goes only to the log
        // line above.
        if (status == 401)
            throw AppError(
                QStringLiteral("Error de autenticación (401): El upload preset \"%1\" no existe "
                               "o no está configurado correctamente en Cloudinary. Verifica que "
                               "el preset exista y esté habilitado en tu cuenta de Cloudinary.")
                    .arg(m_settings.preset));
        throw AppError(QStringLiteral("Error HTTP %1: %2").arg(status).arg(message));
    } catch (const std::exception &e) {
        TLOG(QString::fromUtf8(k.exception) + errorText(e));
        // Passes on the same exception with its full type; throwing e by name would cut it down to
        // std::exception.
        throw;
    }
}
