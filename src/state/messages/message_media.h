#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <optional>

// The media a message body names: picture, video and voice links, a video-conference link and
// a picture sent inline as a data URL.
namespace MessageMedia {

struct MediaLink
{
    qsizetype start = 0;
    qsizetype length = 0;
    QString url;
    bool isAudio = false; // a voice recording on the network's web host, under "/audio/"
    bool isVideo = false;
    bool operator==(const MediaLink &) const = default;
};

// How a media link opens in the app.
enum Kind : int { none = 0, picture = 1, gif = 2, video = 3, audio = 4 };
// A voice recording, a video, a GIF (its path ends in ".gif", any letter case) or a picture.
Kind kindOf(const MediaLink &link);

// A player's "position / duration", each as minutes and two-digit seconds ("0:05 / 1:23").
QString playbackText(qint64 positionMs, qint64 durationMs);

// Links ending in a picture or video extension (any letter case; what follows the extension,
// such as a query, stays text) and, on the media-hosting host, any link: a video when its path
// names "video", else a picture. In order.
QList<MediaLink> findMediaLinks(const QString &text, const QString &webHost = {},
                                const QString &mediaHost = {});

struct ConferenceLink
{
    qsizetype start = 0;
    qsizetype length = 0;
    QString url;
    QString room; // empty when the link names none
};

// The first link to the conference host with a path, or any http(s) link ending in
// "#/video?room=<name>".
std::optional<ConferenceLink> findConferenceLink(const QString &text,
                                                 const QString &conferenceHost);

struct DataUrlImage
{
    QString source;  // "data:image/..." up to the first blank
    QString caption; // what follows that blank
    bool shown = false; // only a text that starts with "[Imagen]" shows the picture
};

std::optional<DataUrlImage> findDataUrlImage(const QString &text);

// The picture of a "data:image/...;base64,..." source, scaled to maxWidth at most; null when
// the text is no Base64 picture or it is larger than maxPixels.
QImage decodeDataUrl(const QString &source, int maxWidth, qint64 maxPixels);

// A picture's bytes decoded and scaled to maxWidth at most; null when undecodable or larger
// than maxPixels (checked before decoding).
QImage decodePicture(const QByteArray &bytes, int maxWidth, qint64 maxPixels);

} // namespace MessageMedia
