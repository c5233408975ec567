#pragma once

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QString>
#include <functional>

class QObject;
class QPainter;

// GIF avatars that play wherever a nick's picture is painted (member rows, message rows,
// private conversations, tiles): one player per nick, fed the GIF bytes of the nick's avatar.
// A paint asks for the current frame and says where it drew; each new frame repaints those
// places. A player advances only while it is being painted, so avatars scrolled away or in a
// hidden window cost nothing. A player is named after its lower-cased nick.
namespace AnimatedAvatars {

// The GIF bytes of a nick's avatar (lower-cased nick), empty when it has none.
using BytesSource = std::function<QByteArray(const QString &lowerNick)>;
// Until `context` goes.
void install(BytesSource source, QObject *context);
// The nick's picture changed: its player is made again on the next paint.
void forget(const QString &nick);

// The frame to draw for the nick at `rect` (painter coordinates), square; none when the nick
// has no GIF avatar or its first frame is not decoded yet.
const QImage *frameFor(const QString &nick, QPainter &painter, const QRectF &rect);
// The same for an animated picture the caller holds (an emoji's GIF), by a key of the caller's;
// it plays on the same beat, only while painted.
const QImage *pictureFrame(const QString &key, const QByteArray &gif, QPainter &painter,
                           const QRectF &rect);
// Draws that frame cut to the tile's shape (circle, or rounded square), from a small per-nick
// cache of shaped frames; false when there is no frame to draw.
bool paint(QPainter &painter, const QRectF &rect, const QString &nick, bool rounded);

constexpr int kMaxPlayers = 400;

} // namespace AnimatedAvatars
