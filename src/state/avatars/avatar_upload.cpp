/*
 * Takes an avatar from a picked file to the server and keeps the own one in the preferences.
 * readPickedFile and prepare turn a file into GIF bytes or a text to show; uploadAvatarGif sends
 * such bytes and resultOf reads the answer. The notifier holds one string, either a data address
 * or a server address, and its prefix decides whether a login still has something to upload.
 */
#include "state/avatars/avatar_upload.h"

#include "base/log.h"
#include "services/web/avatar_endpoints.h"
#include "state/app/preference_store.h"
#include "state/avatars/avatar_image_decoder.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

namespace AvatarUpload {

Picked readPickedFile(const QString &path)
{
    Picked out;
    const QFileInfo info(path);
    // A missing file has size 0 and passes this test; it then fails to open and gets the
    // unreadable message below.
    if (info.size() > kMaxPickedBytes) {
        out.error = QStringLiteral("La imagen es demasiado grande (máximo 8 MB).");
        return out;
    }
    QFile file(path);
    // One byte beyond the limit is requested so that growth shows: 8388609 bytes read proves the
    // file is over 8388608, while a read of exactly the limit could not tell.
    if (file.open(QIODevice::ReadOnly))
        out.bytes = file.read(kMaxPickedBytes + 1);
    if (out.bytes.size() > kMaxPickedBytes) { // grew while being read
        out.bytes.clear();
        out.error = QStringLiteral("La imagen es demasiado grande (máximo 8 MB).");
    } else if (out.bytes.isEmpty()) {
        out.error = QStringLiteral("No se pudieron leer los datos de la imagen.");
    }
    return out;
}

namespace {

// The photo scaled to fit kPhotoSide (never enlarged), re-encoded as PNG; GIFs and pictures
// already small enough pass as they are.
QByteArray fitPhoto(const QByteArray &bytes)
{
    // Matches both GIF87a and GIF89a. Re-encoding below reads a single frame, which would lose the
    // animation.
    if (bytes.startsWith("GIF8"))
        return bytes;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // The size is asked for before any pixels are decoded, so an oversized picture is refused
    // cheaply. It ignores the rotation set above, which does not matter here because both sides
    // are held to the same limits. An unknown size is refused too.
    const QSize size = reader.size();
    const AvatarImages::Limits limits;
    if (!size.isValid() || size.width() > limits.maxSide || size.height() > limits.maxSide)
        return {};
    if (size.width() <= kPhotoSide && size.height() <= kPhotoSide)
        return bytes;
    // This setting is static in Qt, so it also applies to every later QImageReader in the process.
    QImageReader::setAllocationLimit(limits.allocationLimitMb);
    QImage image;
    if (!reader.read(&image))
        return {};
    // At least one side exceeds 512 here, so this can only shrink: 1024 × 768 becomes 512 × 384.
    image = image.scaled(kPhotoSide, kPhotoSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray out;
    QBuffer sink(&out);
    sink.open(QIODevice::WriteOnly);
    QImageWriter(&sink, "png").write(image);
    return out;
}

} // namespace

Prepared prepare(const QByteArray &bytes, bool photo)
{
    Prepared out;
    if (bytes.isEmpty()) {
        out.error = QStringLiteral("No se pudieron leer los datos de la imagen.");
        return out;
    }
    const QByteArray source = photo ? fitPhoto(bytes) : bytes;
    // An empty source means fitPhoto refused the picture; it ends in the same message as a failed
    // conversion.
    out.gif = source.isEmpty() ? std::nullopt : AvatarImages::avatarGifFromImage(source);
    if (!out.gif)
        out.error = QStringLiteral("Ese archivo no es una imagen que se pueda usar como avatar.");
    return out;
}

AvatarUploadResult resultOf(int status, const QByteArray &body, const QString &proxyGifUrl)
{
    AvatarUploadResult r;
    const QString text = QString::fromUtf8(body);
    // Any other status is a failure whose message carries the raw body, for example "HTTP 413: too
    // large".
    if (status != 200) {
        r.message = QStringLiteral("HTTP %1: %2").arg(status).arg(text);
        return r;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    std::optional<QString> message;
    std::optional<QString> url;
    // Stays true when a 200 answer is not a JSON object, so a plain text body counts as success.
    bool success = true;
    if (doc.isObject()) {
        const QJsonObject o = doc.object();
        // Needs the JSON boolean true; a missing field, the number 1 or the string "true" is a
        // failure.
        success = o.value(QLatin1String("success")) == QJsonValue(true);
        if (o.contains(QLatin1String("message")) && !o.value(QLatin1String("message")).isNull())
            message = o.value(QLatin1String("message")).toVariant().toString();
        if (o.contains(QLatin1String("url")) && !o.value(QLatin1String("url")).isNull())
            url = o.value(QLatin1String("url")).toVariant().toString();
    }
    // The server's own url is passed on only with a failure; a success gets proxyGifUrl instead.
    if (success)
        return {true, message, proxyGifUrl};
    return {false, message.value_or(QStringLiteral("Error en servidor al subir avatar GIF")), url};
}

// Nick, bytes and endpoints are taken by value because the coroutine outlives the caller's
// arguments once it suspends. The network manager is a reference and has to live until the upload
// ends.
QCoro::Task<AvatarUploadResult> uploadAvatarGif(QNetworkAccessManager &network,
                                                NetworkConfig endpoints, QString nick,
                                                QByteArray bytes, int timeoutMs)
{
    const QString trimmed = nick.trimmed();
    if (trimmed.isEmpty() || bytes.isEmpty())
        co_return AvatarUploadResult{false, QStringLiteral("Nick o datos vacíos"), std::nullopt};
    // Converted here as well, so a caller may pass an image that has not been through prepare.
    const std::optional<QByteArray> gif = AvatarImages::avatarGifFromImage(bytes);
    if (!gif)
        co_return AvatarUploadResult{false, QStringLiteral("El archivo no es una imagen válida"),
                                     std::nullopt};
    const QString hash = AvatarEndpoints::avatarHash(trimmed);
    if (hash.isEmpty())
        co_return AvatarUploadResult{false, QStringLiteral("Hash de avatar inválido"), std::nullopt};
    AvatarEndpoints::UploadPart file;
    file.name = QByteArrayLiteral("avatar");
    file.fileName = (hash + QStringLiteral(".gif")).toLatin1();
    file.contentType = QByteArrayLiteral("image/gif");
    file.data = *gif;
    QList<QPair<QByteArray, QByteArray>> fields;
    fields.append({QByteArrayLiteral("hash"), hash.toLatin1()});
    fields.append({QByteArrayLiteral("username"), trimmed.toUtf8()});
    const AvatarEndpoints::BoundedReply reply = co_await AvatarEndpoints::postMultipart(
        network, AvatarEndpoints::avatarUploadUrl(endpoints), fields, file, timeoutMs);
    // Without a status there is no HTTP answer to parse, so the transport's error text becomes the
    // message.
    if (!reply.status)
        co_return AvatarUploadResult{false, reply.error, std::nullopt};
    co_return resultOf(*reply.status, reply.body,
                       AvatarEndpoints::avatarProxyUrl(endpoints, hash, true).toString());
}

} // namespace AvatarUpload

GlobalGifAvatarNotifier::GlobalGifAvatarNotifier(PreferenceStore &preferences, QObject *parent)
    : StateNotifier(parent)
    , m_preferences(preferences)
{
    load();
}

bool GlobalGifAvatarNotifier::set(const std::optional<QString> &value)
{
    // Checked before m_value is touched, so a refusal changes nothing and emits nothing. Base64
    // uses four characters for three bytes, so the limit holds a GIF of just under 3 MiB.
    if (value && value->size() > kMaxStoredChars) {
        TLOG(QStringLiteral("🖼️ [AVATAR] GIF demasiado grande para guardarlo (%1 caracteres)")
                 .arg(value->size()));
        return false;
    }
    // An empty string is treated like nullopt, and the preference is then removed rather than
    // stored empty.
    m_value = value && !value->isEmpty() ? value : std::nullopt;
    if (m_value)
        m_preferences.setString(QLatin1String(kKey), *m_value);
    else
        m_preferences.remove(QLatin1String(kKey));
    Q_EMIT changed();
    return true;
}

void GlobalGifAvatarNotifier::load()
{
    const QString stored = m_preferences.getString(QLatin1String(kKey));
    // A stored text that is empty or too long leaves m_value as it was. No changed() is emitted,
    // unlike in set.
    if (!stored.isEmpty() && stored.size() <= kMaxStoredChars)
        m_value = stored;
}

QByteArray GlobalGifAvatarNotifier::gifBytes() const
{
    if (!m_value || !m_value->startsWith(AvatarUpload::kGifDataPrefix))
        return {};
    // The payload starts after the first comma. Aborting on errors makes damaged base64 yield no
    // bytes at all, where the default would skip the bad characters and return a broken GIF.
    const auto decoded = QByteArray::fromBase64Encoding(
        m_value->mid(m_value->indexOf(u',') + 1).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? *decoded : QByteArray();
}

void GlobalGifAvatarNotifier::reuploadAfterLogin(QNetworkAccessManager &network,
                                                 const NetworkConfig &endpoints,
                                                 const QString &nick)
{
    const QString trimmed = nick.trimmed();
    // A server address lacks the prefix, so an avatar that is already up is not sent again at each
    // login.
    if (trimmed.isEmpty() || !m_value || !m_value->startsWith(AvatarUpload::kGifDataPrefix))
        return;
    const QByteArray bytes = gifBytes();
    if (bytes.isEmpty())
        return;
    // With this as context, the callback is dropped if the notifier is destroyed before the upload
    // ends.
    QCoro::connect(AvatarUpload::uploadAvatarGif(network, endpoints, trimmed, bytes), this,
                   [this](const AvatarUploadResult &r) {
                       if (r.success && r.url && !r.url->isEmpty()) {
                           set(*r.url);
                           return;
                       }
                       TLOG(QStringLiteral("🖼️ [AVATAR] Subida automática GIF falló: %1")
                                .arg(r.message.value_or(QString())));
                   });
}
