#include "services/web/avatar_endpoints.h"

#include "base/log.h"
#include "base/owned_wait.h"
#include "models/network_config.h"
#include "models/web_address.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <QUrlQuery>

namespace AvatarEndpoints {

namespace {

QUrl under(const QString &base, const QString &path)
{
    return QUrl(webAddress(base, path));
}

QString nowMs()
{
    return QString::number(QDateTime::currentMSecsSinceEpoch());
}

// Waits for the reply or the deadline; the reply is aborted at the deadline.
QCoro::Task<BoundedReply> finish(QPointer<QNetworkReply> reply, qint64 maxBytes, int timeoutMs)
{
    BoundedReply out;
    bool timedOut = false;
    bool tooLarge = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply, [&timedOut, reply] {
        timedOut = true;
        reply->abort();
    });
    if (maxBytes >= 0) {
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&tooLarge, reply, maxBytes] {
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            if (length.isValid() && length.toLongLong() > maxBytes) {
                tooLarge = true;
                reply->abort();
            }
        });
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                         [&tooLarge, reply, maxBytes](qint64 received, qint64) {
                             if (received > maxBytes) {
                                 tooLarge = true;
                                 reply->abort();
                             }
                         });
    }
    deadline.start(timeoutMs);
    if (!reply->isFinished()) {
        auto finished = untilSignal(reply.data(), &QNetworkReply::finished);
        co_await finished;
    }
    deadline.stop();
    if (!reply) {
        out.error = QStringLiteral("Petición cancelada");
        co_return out;
    }
    reply->deleteLater();
    out.tooLarge = tooLarge;
    out.timedOut = timedOut;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (tooLarge) {
        out.error = QStringLiteral("Respuesta demasiado grande");
    } else if (timedOut) {
        out.error = QStringLiteral("Tiempo de espera agotado");
    } else if (status.isValid()) {
        out.status = status.toInt();
        out.headers = reply->rawHeaderPairs();
        out.body = reply->readAll();
        if (maxBytes >= 0 && out.body.size() > maxBytes) {
            out.body.clear();
            out.status.reset();
            out.tooLarge = true;
            out.error = QStringLiteral("Respuesta demasiado grande");
        }
    } else {
        out.error = reply->errorString();
    }
    co_return out;
}

} // namespace

QString avatarHash(const QString &nick)
{
    if (nick.isEmpty()) {
        TLOG(QStringLiteral("[AVATAR] ⚠️ Hash: nick vacío"));
        return {};
    }
    const QString trimmed = nick.trimmed();
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(trimmed.toUtf8(), QCryptographicHash::Sha256).toHex());
    TLOG(QStringLiteral("[AVATAR] 🔑 Hash: \"%1\" -> \"%2\" -> %3").arg(nick, trimmed, hash));
    return hash;
}

QUrl avatarProxyUrl(const NetworkConfig &config, const QString &hash, bool gif)
{
    QString query = QStringLiteral("?hash=") + hash + QStringLiteral("&v=") + nowMs();
    if (gif)
        query += QStringLiteral("&img=.gif");
    return under(config.webApiBase, QStringLiteral("/api/avatar_image_proxy.php") + query);
}

QUrl defaultAvatarUrl(const NetworkConfig &config, const QString &nick)
{
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(nick));
    return under(config.avatarHostBase, QStringLiteral("/generate-default-avatar.php?username=") +
                                            encoded + QStringLiteral("&size=400&format=png&t=") +
                                            nowMs());
}

QUrl avatarEditorUrl(const NetworkConfig &config, const QString &nick)
{
    return under(config.avatarHostBase, QStringLiteral("/webchat-avatar.html?nick=") + nick);
}

QUrl defaultAvatarUploadUrl(const NetworkConfig &config)
{
    return under(config.avatarHostBase, QStringLiteral("/upload-default-avatar.php"));
}

QUrl avatarUploadUrl(const NetworkConfig &config)
{
    return under(config.webApiBase, QStringLiteral("/api/avatar_upload_proxy.php"));
}

QUrl avatarHubUrl(const NetworkConfig &config)
{
    return under(config.avatarHubBase, QStringLiteral("/api/avatar-check.php"));
}

QCoro::Task<std::optional<QString>> checkAvatarExists(QNetworkAccessManager &network, QUrl url,
                                                      int timeoutMs)
{
    QPointer<QNetworkReply> reply = network.head(QNetworkRequest(url));
    auto finishing = finish(reply, -1, timeoutMs);
    const BoundedReply answer = co_await std::move(finishing);
    if (!answer.status) {
        TLOG(QStringLiteral("[AVATAR] ⚠️ Error consultando proxy: %1").arg(answer.error));
        co_return std::nullopt;
    }
    if (*answer.status != 200)
        co_return std::nullopt;
    for (const auto &[name, value] : answer.headers) {
        if (name.compare("x-avatar-exists", Qt::CaseInsensitive) == 0 && value == "true")
            co_return url.toString();
    }
    co_return std::nullopt;
}

QCoro::Task<BoundedReply> boundedGet(QNetworkAccessManager &network, QUrl url, qint64 maxBytes,
                                     int timeoutMs)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    QPointer<QNetworkReply> reply = network.get(request);
    co_return co_await finish(reply, maxBytes, timeoutMs);
}

QCoro::Task<BoundedReply> postMultipart(QNetworkAccessManager &network, QUrl url,
                                        QList<QPair<QByteArray, QByteArray>> fields,
                                        UploadPart file, int timeoutMs)
{
    auto *multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const auto &[name, value] : fields) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QByteArray("form-data; name=\"") + name + "\"");
        part.setBody(value);
        multi->append(part);
    }
    QHttpPart filePart;
    filePart.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QByteArray("form-data; name=\"") + file.name + "\"; filename=\"" +
                           file.fileName + "\"");
    if (!file.contentType.isEmpty())
        filePart.setHeader(QNetworkRequest::ContentTypeHeader, file.contentType);
    filePart.setBody(file.data);
    multi->append(filePart);
    QPointer<QNetworkReply> reply = network.post(QNetworkRequest(url), multi);
    multi->setParent(reply);
    // Answers to uploads are short texts.
    co_return co_await finish(reply, 1 << 20, timeoutMs);
}

} // namespace AvatarEndpoints
