/*
 * Reads a room name out of a call link, trying the "room=" form first and the video host's path
 * second; the first form ends the search even when it holds no name.
 */
#include "state/messages/video_link.h"

#include <QRegularExpression>
#include <QUrl>

std::optional<QString> roomFromVideoLink(const QString &link, const QString &videoHost)
{
    const QUrl url(link.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    auto decoded = [](const QString &text) -> std::optional<QString> {
        const QString room = QUrl::fromPercentEncoding(text.toUtf8());
        if (room.isEmpty())
            return std::nullopt;
        return room;
    };
    if (link.contains(QLatin1String("video?room="))) {
        static const QRegularExpression re(QStringLiteral("room=([^&\\s]+)"));
        const QRegularExpressionMatch m = re.match(link);
        if (!m.hasMatch())
            return std::nullopt;
        return decoded(m.captured(1));
    }
    // An unset host must not match links that have no host, such as mailto ones.
    if (!videoHost.isEmpty() && url.host().compare(videoHost, Qt::CaseInsensitive) == 0) {
        static const QRegularExpression slashes(QStringLiteral("^/+|/+$"));
        // Kept encoded so that decoded() undoes the escapes exactly once: "%2520" becomes "%20",
        // not a space.
        QString path = url.path(QUrl::FullyEncoded);
        path.remove(slashes);
        if (path.isEmpty())
            return std::nullopt;
        return decoded(path);
    }
    return std::nullopt;
}
