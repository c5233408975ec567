#include "ui/gif/animated_avatars.h"

#include "ui/gif/animated_gif_player.h"

#include <QCoreApplication>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QWidget>

namespace AnimatedAvatars {

namespace {

struct Entry
{
    AnimatedGifPlayer *player = nullptr;
    QByteArray bytes;
    // Where the last frame was painted, repainted when the next one comes.
    QHash<QWidget *, QPair<QPointer<QWidget>, QRect>> places;
    qint64 squaredKey = 0;
    QImage squared;
    // Frames already cut to the shape they are drawn in, by frame; kept frames come round
    // again every loop, so after the first loop a paint is one plain copy.
    QHash<qint64, QImage> shaped;
    QSize shapedPixels;
    bool shapedRounded = false;
};

class Registry : public QObject
{
public:
    using QObject::QObject;
    BytesSource source;
    QPointer<QObject> context;
    QHash<QString, Entry> entries;

    void clear()
    {
        for (Entry &e : entries)
            delete e.player;
        entries.clear();
    }

    // `given`: the bytes of a picture the caller holds (an emoji), else the nick's avatar.
    Entry *entryFor(const QString &lower, const QByteArray *given = nullptr)
    {
        auto it = entries.find(lower);
        if (it != entries.end())
            return &*it;
        if (!given && (!source || !context))
            return nullptr;
        const QByteArray bytes = given ? *given : source(lower);
        if (!AnimatedGifPlayer::isGif(bytes))
            return nullptr;
        // Bounded: players not painted lately go first.
        if (!makeRoomForPlayer(entries, kMaxPlayers))
            return nullptr;
        Entry e;
        e.bytes = bytes;
        e.player = new AnimatedGifPlayer(nullptr, this);
        e.player->setObjectName(lower);
        AnimatedGifPlayer *player = e.player;
        connect(player, &AnimatedGifPlayer::frameChanged, this, [this, lower] { repaint(lower); });
        it = entries.insert(lower, std::move(e));
        return &*it;
    }

    void repaint(const QString &lower)
    {
        auto it = entries.find(lower);
        if (it == entries.end())
            return;
        const auto places = std::exchange(it->places, {});
        // Shown again only once painted again.
        it->player->setShown(false);
        for (const auto &[widget, rect] : places) {
            if (widget && widget->isVisible())
                widget->update(rect);
        }
    }
};

Registry &registry()
{
    static QPointer<Registry> r;
    if (!r)
        r = new Registry(QCoreApplication::instance());
    return *r;
}

} // namespace

void install(BytesSource source, QObject *context)
{
    Registry &r = registry();
    r.clear();
    r.source = std::move(source);
    r.context = context;
    QObject::connect(context, &QObject::destroyed, &r, [] {
        Registry &reg = registry();
        reg.clear();
        reg.source = nullptr;
    });
}

void forget(const QString &nick)
{
    Registry &r = registry();
    const auto it = r.entries.find(nick.trimmed().toLower());
    if (it == r.entries.end())
        return;
    delete it->player;
    r.entries.erase(it);
}

namespace {

const QImage *frameOf(Entry *e, QPainter &painter, const QRectF &rect)
{
    if (!e)
        return nullptr;
    AnimatedGifPlayer &player = *e->player;
    // Decoded at three times the largest side it is drawn at; kept, once looped, at the pixels
    // it takes on screen.
    if (rect.width() > player.size()) {
        const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        player.setKeptSide(qRound(rect.width() * dpr));
        player.setSize(rect.width());
    }
    if (player.source().isEmpty() && player.generation() == 0)
        player.setBytes(e->bytes);
    auto *widget = painter.device() && painter.device()->devType() == QInternal::Widget
                       ? static_cast<QWidget *>(painter.device())
                       : nullptr;
    if (widget) {
        const QRect r = painter.transform().mapRect(rect).toAlignedRect().adjusted(-1, -1, 1, 1);
        auto place = e->places.find(widget);
        if (place == e->places.end())
            e->places.insert(widget, {QPointer<QWidget>(widget), r});
        else
            place->second = place->second.united(r);
        player.setShown(true);
    }
    const QImage &frame = player.frame();
    if (player.failed() || frame.isNull())
        return nullptr;
    if (frame.width() == frame.height())
        return &frame;
    // Tiles are square: the centre of a wide or tall frame, made once per frame.
    if (e->squaredKey != frame.cacheKey()) {
        const int s = std::min(frame.width(), frame.height());
        e->squared = frame.copy((frame.width() - s) / 2, (frame.height() - s) / 2, s, s);
        e->squaredKey = frame.cacheKey();
    }
    return &e->squared;
}

} // namespace

const QImage *frameFor(const QString &nick, QPainter &painter, const QRectF &rect)
{
    if (nick.isEmpty())
        return nullptr;
    return frameOf(registry().entryFor(nick.trimmed().toLower()), painter, rect);
}

const QImage *pictureFrame(const QString &key, const QByteArray &gif, QPainter &painter,
                           const QRectF &rect)
{
    if (key.isEmpty() || gif.isEmpty())
        return nullptr;
    // A nick holds no ":", so a picture's key never meets a nick's.
    return frameOf(registry().entryFor(u':' + key, &gif), painter, rect);
}

bool paint(QPainter &p, const QRectF &rect, const QString &nick, bool rounded)
{
    const QImage *frame = frameFor(nick, p, rect);
    if (!frame)
        return false;
    Entry *e = registry().entryFor(nick.trimmed().toLower());
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const QSize pixels(std::max(1, qRound(rect.width() * dpr)),
                       std::max(1, qRound(rect.height() * dpr)));
    if (e->shapedPixels != pixels || e->shapedRounded != rounded || e->shaped.size() >= 64) {
        e->shaped.clear();
        e->shapedPixels = pixels;
        e->shapedRounded = rounded;
    }
    auto it = e->shaped.find(frame->cacheKey());
    if (it == e->shaped.end()) {
        QImage out(pixels, QImage::Format_ARGB32_Premultiplied);
        out.fill(Qt::transparent);
        QPainter q(&out);
        q.setRenderHint(QPainter::Antialiasing);
        q.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF r(0, 0, pixels.width(), pixels.height());
        QPainterPath clip;
        if (rounded) {
            const qreal radius = std::max(1.0, 0.28 * r.width() - 2);
            clip.addRoundedRect(r, radius, radius);
        } else {
            clip.addEllipse(r);
        }
        q.setClipPath(clip);
        q.drawImage(r, *frame);
        q.end();
        it = e->shaped.insert(frame->cacheKey(), std::move(out));
    }
    p.drawImage(rect, *it);
    return true;
}

} // namespace AnimatedAvatars
