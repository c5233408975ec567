/*
 * Finds the links and inline pictures a message text carries, tells how a link opens, and decodes
 * pictures under a pixel limit. The link finders return offsets into the text next to the matched
 * address, and kindOf later works from such a link alone. Inline pictures take two steps:
 * findDataUrlImage cuts the source out of the text, then decodeDataUrl turns it into bytes and
 * leaves the size check and scaling to decodePicture. Fixed patterns are built once, while those
 * holding a host name are built per call because the host is a parameter.
 */
#include "state/messages/message_media.h"

#include <QBuffer>
#include <algorithm>
#include <QImageReader>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace MessageMedia {

QList<MediaLink> findMediaLinks(const QString &text, const QString &webHost,
                                const QString &mediaHost)
{
    QList<MediaLink> out;
    // Both patterns below need "://", so ordinary chat text leaves here without running a regular
    // expression.
    if (!text.contains(u"://"))
        return out;
    static const QRegularExpression media(
        QStringLiteral(R"((https?://[^\s]+\.(jpg|jpeg|png|gif|webp|mp4|webm|mov|avi))(?![A-Za-z0-9]))"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression videoExt(QStringLiteral(R"(\.(mp4|webm|mov|avi))"),
                                             QRegularExpression::CaseInsensitiveOption);
    // Stays empty without a web host; a bare "/audio/" would turn links of unrelated hosts into
    // voice recordings.
    const QString audioPath =
        webHost.isEmpty() ? QString() : webHost.toLower() + QStringLiteral("/audio/");
    auto it = media.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        MediaLink l;
        l.start = m.capturedStart(1);
        l.length = m.capturedLength(1);
        l.url = m.captured(1);
        const QString lower = l.url.toLower();
        // Audio is settled before video, so a ".webm" recording under the audio path is not taken
        // for a video.
        l.isAudio = !audioPath.isEmpty() && lower.contains(audioPath);
        l.isVideo = !l.isAudio && lower.contains(videoExt);
        out.append(l);
    }
    // The plain search comes first so that the pattern is compiled only for texts naming the host.
    // Escaping makes the host's dots match dots only.
    if (!mediaHost.isEmpty() && text.contains(mediaHost, Qt::CaseInsensitive)) {
        const QRegularExpression hosted(
            QStringLiteral(R"(https?://%1/[^\s]*)").arg(QRegularExpression::escape(mediaHost)),
            QRegularExpression::CaseInsensitiveOption);
        auto h = hosted.globalMatch(text);
        while (h.hasNext()) {
            const QRegularExpressionMatch m = h.next();
            // Half-open ranges are compared. For a hosted "a.png?x=1" the first pass already holds
            // the part up to ".png"; the longer match here overlaps it and is dropped, so one
            // address is not listed twice.
            const bool overlaps = std::any_of(out.cbegin(), out.cend(), [&](const MediaLink &l) {
                return l.start < m.capturedEnd() && m.capturedStart() < l.start + l.length;
            });
            if (overlaps)
                continue;
            MediaLink l;
            l.start = m.capturedStart();
            l.length = m.capturedLength();
            l.url = m.captured();
            l.isVideo = QUrl(l.url).path().contains(u"video", Qt::CaseInsensitive);
            out.append(l);
        }
        // Hosted links were appended behind the extension links, so text order has to be restored.
        std::sort(out.begin(), out.end(),
                  [](const MediaLink &a, const MediaLink &b) { return a.start < b.start; });
    }
    return out;
}

std::optional<ConferenceLink> findConferenceLink(const QString &text,
                                                 const QString &conferenceHost)
{
    if (!text.contains(u"://"))
        return std::nullopt;
    static const QRegularExpression fragment(QStringLiteral(R"(https?://[^\s#]+#/video\?room=([^\s]+))"),
                                             QRegularExpression::CaseInsensitiveOption);
    std::optional<ConferenceLink> found;
    const QRegularExpressionMatch f = fragment.match(text);
    if (f.hasMatch())
        found = ConferenceLink{f.capturedStart(), f.capturedLength(), f.captured(),
                               QUrl::fromPercentEncoding(f.captured(1).toUtf8())};
    if (!conferenceHost.isEmpty() && text.contains(conferenceHost, Qt::CaseInsensitive)) {
        const QRegularExpression hosted(
            QStringLiteral(R"(https?://%1/[^\s]+)").arg(QRegularExpression::escape(conferenceHost)),
            QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = hosted.match(text);
        // The earlier link wins. On an equal start the fragment match stays, with the room it
        // already has.
        if (m.hasMatch() && (!found || m.capturedStart() < found->start)) {
            const QUrl url(m.captured());
            QString room = QUrlQuery(url).queryItemValue(QStringLiteral("room"),
                                                         QUrl::FullyDecoded);
            // The room is sought in the query, then after "room=" in the fragment (5 characters
            // long), then as the last path segment: "/sala" gives "sala", and a path ending in "/"
            // gives an empty room.
            if (room.isEmpty()) {
                const QString frag = url.fragment(QUrl::FullyDecoded);
                const qsizetype at = frag.indexOf(u"room=");
                room = at >= 0 ? frag.mid(at + 5) : url.path(QUrl::FullyDecoded).section(u'/', -1);
            }
            found = ConferenceLink{m.capturedStart(), m.capturedLength(), m.captured(), room};
        }
    }
    return found;
}

std::optional<DataUrlImage> findDataUrlImage(const QString &text)
{
    static const QString marker = QStringLiteral("data:image/");
    const qsizetype at = text.indexOf(marker);
    if (at < 0)
        return std::nullopt;
    const QString rest = text.mid(at + marker.size());
    const qsizetype blank = rest.indexOf(u' ');
    DataUrlImage d;
    d.source = marker + (blank < 0 ? rest : rest.left(blank));
    d.caption = blank < 0 ? QString() : rest.mid(blank + 1);
    d.shown = text.startsWith(u"[Imagen]");
    return d;
}

QImage decodePicture(const QByteArray &bytes, int maxWidth, qint64 maxPixels)
{
    // QBuffer wants a non-const array, and the copy must outlive the reader. Opened read-only, it
    // goes on sharing its data with the argument.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    // The product is taken in 64 bits: 50000 x 50000 would overflow an int and could slip under
    // the limit.
    if (!size.isValid() || qint64(size.width()) * size.height() > maxPixels)
        return {};
    // Only shrinks. With maxWidth 400, 4000x3000 becomes 400x300; 4000x5 would come to height 0
    // and is held at 1.
    if (size.width() > maxWidth)
        reader.setScaledSize(QSize(maxWidth, std::max(1, int(qint64(size.height()) * maxWidth /
                                                              size.width()))));
    return reader.read();
}

QImage decodeDataUrl(const QString &source, int maxWidth, qint64 maxPixels)
{
    const qsizetype comma = source.indexOf(u',');
    if (!source.startsWith(u"data:image/") || comma < 0)
        return {};
    // One invalid character rejects the whole source instead of being skipped.
    const auto decoded = QByteArray::fromBase64Encoding(
        source.mid(comma + 1).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return {};
    return decodePicture(*decoded, maxWidth, maxPixels);
}

QString playbackText(qint64 positionMs, qint64 durationMs)
{
    auto one = [](qint64 ms) {
        // Negative times count as 0 and parts of a second are cut. Minutes do not roll into hours:
        // 3600000 gives "60:00".
        const qint64 s = std::max<qint64>(0, ms) / 1000;
        return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QChar(u'0'));
    };
    return one(positionMs) + QStringLiteral(" / ") + one(durationMs);
}

Kind kindOf(const MediaLink &link)
{
    if (link.isAudio)
        return audio;
    if (link.isVideo)
        return video;
    const QUrl url(link.url);
    // Only the path is tested, so a query after ".gif" does not hide it; an address QUrl rejects
    // is tested as plain text.
    const QString path = url.isValid() ? url.path() : link.url;
    return path.endsWith(QLatin1String(".gif"), Qt::CaseInsensitive) ? gif : picture;
}

} // namespace MessageMedia
