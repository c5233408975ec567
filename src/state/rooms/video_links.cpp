/*
 * Builds room names and the links that invite to them, and reads a room back out of a link.
 * videoLink() and roomFromVideoLink() are a pair: what the first percent-encodes, the second
 * decodes.
 */
#include "state/rooms/video_links.h"

#include "models/web_address.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrl>

namespace VideoLinks {

namespace {

QString percentDecoded(const QString &text)
{
    // QUrl's decoding keeps "+" as it is.
    return QUrl::fromPercentEncoding(text.toUtf8());
}

} // namespace

QString privateRoomName(qint64 seconds)
{
    // sizeof also counts the closing zero of the array: 58 - 1 = 57, so bounded() draws an index
    // from 0 to 56.
    const qsizetype size = sizeof(kKeyAlphabet) - 1;
    QString suffix;
    for (int i = 0; i < 8; ++i)
        suffix.append(QLatin1Char(kKeyAlphabet[QRandomGenerator::system()->bounded(int(size))]));
    return QStringLiteral("parlanet-private-%1-%2").arg(seconds).arg(suffix);
}

QString conferenceRoomName(const QString &channel, qint64 seconds)
{
    QString name = channel;
    name.remove(QLatin1Char('#'));
    return QStringLiteral("channel_%1_%2").arg(name).arg(seconds);
}

QString videoLink(const QString &webChatBaseUrl, const QString &room)
{
    // Encoding keeps the name in one piece: "a&b" travels as "a%26b", whereas a bare "&" would end
    // the name when the link is read.
    return webAddress(webChatBaseUrl, u"/?guest=1#/video?room=") +
           QString::fromLatin1(QUrl::toPercentEncoding(room));
}

std::optional<QString> roomFromVideoLink(const QString &link, const QString &videoHost)
{
    const QUrl url(link.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    // In these links "room=" stands behind the "#", where QUrl sees a fragment and no query, so
    // the text itself is searched.
    if (link.contains(QLatin1String("video?room="))) {
        static const QRegularExpression room(QStringLiteral(R"(room=([^&\s]+))"));
        const QRegularExpressionMatch m = room.match(link);
        if (!m.hasMatch())
            return std::nullopt;
        const QString name = percentDecoded(m.captured(1));
        if (name.isEmpty())
            return std::nullopt;
        return name;
    }
    if (!videoHost.isEmpty() && url.host().compare(videoHost, Qt::CaseInsensitive) == 0) {
        static const QRegularExpression slashes(QStringLiteral("^/+|/+$"));
        // The path is taken still encoded so that it is decoded just once: "a%2541" gives "a%41",
        // not "aA". Outer slashes go before decoding, so an encoded one in the name survives.
        QString path = url.path(QUrl::FullyEncoded);
        path.remove(slashes);
        const QString name = percentDecoded(path);
        if (name.isEmpty())
            return std::nullopt;
        return name;
    }
    return std::nullopt;
}

QString privateInvitation(const QString &link)
{
    return QStringLiteral("🎥 Te invita a una videollamada: ") + link;
}

QString conferenceInvitation(const QString &link)
{
    return QStringLiteral("🎥 Ha iniciado una videoconferencia. ¡Únete! ") + link;
}

} // namespace VideoLinks
