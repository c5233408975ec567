#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>
#include <qcoro/qcorotask.h>

class QNetworkAccessManager;
class NetworkConfig;

// Addresses of the network's avatar services. A nick's avatar is named by the hash of the
// trimmed nick, in its exact letter case.
namespace AvatarEndpoints {

// 64 lower-case hex digits of the SHA-256 of the trimmed nick's UTF-8; empty for an empty nick.
QString avatarHash(const QString &nick);
// The addresses below are on the given network's hosts.
// The picture of a hash through the web API's image proxy.
QUrl avatarProxyUrl(const NetworkConfig &config, const QString &hash, bool gif = false);
// The generated default picture (initials on the nick's colour).
QUrl defaultAvatarUrl(const NetworkConfig &config, const QString &nick);
// The avatar generator page; the nick goes into the query as given.
QUrl avatarEditorUrl(const NetworkConfig &config, const QString &nick);
QUrl defaultAvatarUploadUrl(const NetworkConfig &config);
QUrl avatarUploadUrl(const NetworkConfig &config);
QUrl avatarHubUrl(const NetworkConfig &config);

// HEAD of a proxy address (avatarProxyUrl): the address when the answer is 200 with
// "x-avatar-exists: true", else none (errors and time-outs included).
QCoro::Task<std::optional<QString>> checkAvatarExists(QNetworkAccessManager &network, QUrl proxyUrl,
                                                      int timeoutMs = 12000);

// A GET whose body may not exceed maxBytes: a larger Content-Length or body aborts it.
struct BoundedReply
{
    std::optional<int> status;
    QByteArray body;
    QString error;
    bool tooLarge = false;
    bool timedOut = false;
    QList<QPair<QByteArray, QByteArray>> headers; // of an answer
};
QCoro::Task<BoundedReply> boundedGet(QNetworkAccessManager &network, QUrl url, qint64 maxBytes,
                                     int timeoutMs);

// A multipart/form-data POST of text fields and one file part (without a content type when
// contentType is empty).
struct UploadPart
{
    QByteArray name;
    QByteArray fileName;
    QByteArray contentType;
    QByteArray data;
};
QCoro::Task<BoundedReply> postMultipart(QNetworkAccessManager &network, QUrl url,
                                        QList<QPair<QByteArray, QByteArray>> fields,
                                        UploadPart file, int timeoutMs);

} // namespace AvatarEndpoints
