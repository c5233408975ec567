#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

// What a picked file is, from its first bytes and then its name.
struct MediaKind
{
    bool isVideo = false;
    QString mimeType;
    bool operator==(const MediaKind &) const = default;
};
MediaKind detectMediaType(const QString &fileName, const QByteArray &bytes);

// The media hosting service's unsigned upload API: where it is, the account and the preset.
struct MediaUploadSettings
{
    QString apiBase;   // "https://<upload API host>"
    QString cloudName; // the account, part of the path
    QString preset;    // the unsigned upload preset
};

struct MediaUploadTimings
{
    int imageTimeoutMs = 30000;
    int videoTimeoutMs = 120000;
};

// One upload per call, without retry: a multipart POST of the preset and the file to
// <apiBase>/v1_1/<cloud>/image/upload (or /video/upload). The address the service gives back,
// or an AppError with a Spanish text.
class MediaUploader
{
public:
    MediaUploader(QNetworkAccessManager &network, MediaUploadSettings settings,
                  MediaUploadTimings timings = {});

    static constexpr qint64 kMaxImageBytes = 10'485'760;
    static constexpr qint64 kMaxVideoBytes = 104'857'600;

    QCoro::Task<QString> uploadImage(QByteArray bytes, QString mediaType);
    QCoro::Task<QString> uploadVideo(QByteArray bytes, QString mediaType);

    // The file part's extension: the media type's subtype when allowed for the kind, else
    // "jpg" for pictures and "mp4" for videos.
    static QString extensionFor(const QString &mediaType, bool isVideo);
    // The file part's content type ("type/subtype"), none when the media type is not of that form.
    static std::optional<QByteArray> contentTypeFor(const QString &mediaType);

private:
    QCoro::Task<QString> upload(QByteArray bytes, QString mediaType, bool isVideo);

    QNetworkAccessManager &m_network;
    MediaUploadSettings m_settings;
    MediaUploadTimings m_timings;
};
