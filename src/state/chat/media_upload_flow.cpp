/*
 * Uploads a picked file and sends the resulting address to a channel or a nick, reporting through
 * notice(). uploadAndSendMedia checks channel membership and detects the type; uploadAndSend then
 * uploads, picks the kind of send and turns errors into notices. Both are coroutines and take
 * their arguments by value, because the caller's own may be gone by the time they resume.
 */
#include "media_upload_flow.h"

#include "base/app_error.h"
#include "base/log.h"
#include "models/network_config.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"

#include <QPointer>

MediaUploadFlow::MediaUploadFlow(AppState &app, MediaUploadTimings timings, QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_timings(timings)
{}

QCoro::Task<> MediaUploadFlow::uploadAndSendMedia(QByteArray bytes, QString fileName,
                                                  QString target)
{
    // Only names starting with '#' need membership; a nick goes straight on to the upload.
    const QString lower = target.toLower();
    if (lower.startsWith(u'#') && !m_app.irc().isJoined(lower)) {
        Q_EMIT notice(QStringLiteral("No estás en %1. No puedes enviar archivos.").arg(target),
                      3000, plain);
        co_return;
    }
    // The type must be read before the next statement moves the bytes away.
    const MediaKind kind = detectMediaType(fileName, bytes);
    co_await uploadAndSend(std::move(bytes), kind.mimeType, target, kind.isVideo);
}

QCoro::Task<> MediaUploadFlow::uploadAndSend(QByteArray bytes, QString mediaType, QString target,
                                             bool isVideo)
{
    // The flow may be destroyed during a co_await. From then on only locals and this guard may be
    // used, which is why irc is fetched here and not through m_app later.
    const QPointer<MediaUploadFlow> self(this);
    IRCService &irc = m_app.irc();
    const NetworkConfig &net = irc.network();
    MediaUploader uploader(m_app.network(),
                           {net.mediaUploadApiBase, net.mediaUploadCloudName,
                            net.mediaUploadPreset},
                           m_timings);
    // How long the two progress notices stay, in milliseconds; it does not limit the upload.
    const int wait = isVideo ? 60000 : 30000;
    Q_EMIT notice(isVideo ? QStringLiteral("Subiendo video a Cloudinary...")
                          : QStringLiteral("Subiendo imagen a Cloudinary..."),
                  wait, plain);
    QString failure;
    try {
        QCoro::Task<QString> uploading = isVideo ? uploader.uploadVideo(bytes, mediaType)
                                                 : uploader.uploadImage(bytes, mediaType);
        const QString address = co_await std::move(uploading);
        // An empty address counts as a failure and takes the same path as an exception from the
        // uploader.
        if (address.isEmpty())
            throw AppError(isVideo ? QStringLiteral("No se pudo subir el video a Cloudinary")
                                   : QStringLiteral("No se pudo subir la imagen a Cloudinary"));
        const QString to = target.toLower();
        if (self)
            Q_EMIT notice(isVideo ? QStringLiteral("Enviando video al canal...")
                                  : QStringLiteral("Enviando imagen al canal..."),
                          wait, plain);
        QCoro::Task<bool> sending = to.startsWith(u'#')
                                        ? irc.sendMessageConfirmed(to, address)
                                        : irc.sendPrivateMessageConfirmed(to, address);
        const bool sent = co_await std::move(sending);
        // A refused send is not an exception: the file is already uploaded, so it gets its own
        // text below.
        if (!self)
            co_return;
        if (sent)
            Q_EMIT notice(isVideo ? QStringLiteral("Video subido y URL enviada")
                                  : QStringLiteral("Imagen subida y URL enviada"),
                          4000, success);
        else
            Q_EMIT notice(isVideo ? QStringLiteral("Video subido, pero no se pudo enviar al chat. "
                                                   "Comprueba la conexión e inténtalo de nuevo.")
                                  : QStringLiteral("Imagen subida, pero no se pudo enviar al "
                                                   "chat. Comprueba la conexión e inténtalo de "
                                                   "nuevo."),
                          6000, error);
        co_return;
    } catch (const std::exception &e) {
        // The success path has left through co_return, so what follows the handler runs only on
        // failure.
        failure = errorText(e);
    }
    if (!isVideo)
        TLOG(QStringLiteral("❌ Error al subir imagen: ") + failure);
    if (self)
        Q_EMIT notice((isVideo ? QStringLiteral("Error al subir video: ")
                               : QStringLiteral("Error al subir imagen: ")) +
                          failure,
                      5000, error);
}
