/*
 * Shows one GIF player's picture in a fixed square widget and turns the widget's show and hide
 * events into the player's permission to run. The player signals a new frame or a change of its
 * failed state, the view schedules a repaint, and painting reads the player's state afresh. The
 * two static painters keep no state, so other widgets can use them too.
 */
#include "ui/gif/animated_frame_view.h"

#include "ui/gif/animated_gif_player.h"

#include <QPainter>
#include <QPainterPath>

AnimatedFrameView::AnimatedFrameView(int side, GuardedFetcher *fetcher, QWidget *parent)
    : QWidget(parent)
    , m_player(new AnimatedGifPlayer(fetcher, this))
    , m_side(side)
{
    setFixedSize(side, side);
    // Given before any source, so the first decode already has its width: 3 × 56 = 168 px for a
    // side of 56.
    m_player->setSize(side);
    connect(m_player, &AnimatedGifPlayer::frameChanged, this, qOverload<>(&QWidget::update));
    connect(m_player, &AnimatedGifPlayer::failedChanged, this, qOverload<>(&QWidget::update));
}

void AnimatedFrameView::setSide(int side)
{
    m_side = side;
    setFixedSize(side, side);
    // A larger side makes the player drop its frames and decode again, so the box can be empty for
    // a moment; a smaller side keeps them.
    m_player->setSize(side);
    update();
}

void AnimatedFrameView::setCornerRadius(qreal radius)
{
    m_radius = radius;
    update();
}

void AnimatedFrameView::setFallback(const QImage &picture)
{
    m_fallback = picture;
    update();
}

void AnimatedFrameView::paintCovering(QPainter &p, const QRectF &box, const QImage &picture,
                                      qreal radius)
{
    if (picture.isNull() || box.isEmpty())
        return;
    // The larger ratio fills both directions: a 168 × 84 picture in a 56 × 56 box gives max(1/3,
    // 2/3), is drawn 112 × 56, and loses 28 px to the clip on each side.
    const double scale =
        std::max(box.width() / picture.width(), box.height() / picture.height());
    const QSizeF drawn(picture.width() * scale, picture.height() * scale);
    const QRectF target(box.center().x() - drawn.width() / 2,
                        box.center().y() - drawn.height() / 2, drawn.width(), drawn.height());
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (radius > 0) {
        QPainterPath clip;
        clip.addRoundedRect(box, radius, radius);
        p.setClipPath(clip, Qt::IntersectClip);
    } else {
        p.setClipRect(box, Qt::IntersectClip);
    }
    p.drawImage(target, picture);
    p.restore();
}

void AnimatedFrameView::paintBrokenPicture(QPainter &p, const QRectF &cell, const QColor &mark)
{
    // A 100 × 40 cell gives s = 20 and a frame of 20 × 16; large cells stop at 24.
    const qreal s = std::min<qreal>(24, std::min(cell.width(), cell.height()) / 2);
    const QRectF box(cell.center().x() - s / 2, cell.center().y() - s * 0.4, s, s * 0.8);
    p.save();
    p.setPen(QPen(mark, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box, 2, 2);
    QPainterPath hills;
    hills.moveTo(box.left() + 2, box.bottom() - 2);
    hills.lineTo(box.left() + s * 0.35, box.top() + s * 0.4);
    hills.lineTo(box.left() + s * 0.6, box.bottom() - s * 0.2);
    hills.lineTo(box.right() - 2, box.top() + s * 0.3);
    p.drawPath(hills);
    p.drawLine(QPointF(box.left() - 2, box.bottom() + 2), QPointF(box.right() + 2, box.top() - 2));
    p.restore();
}

void AnimatedFrameView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRectF box(0, 0, m_side, m_side);
    if (!m_player->failed() && !m_player->frame().isNull())
        paintCovering(p, box, m_player->frame(), m_radius);
    else if (m_player->failed())
        paintCovering(p, box, m_fallback, m_radius);
}

void AnimatedFrameView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_player->setShown(true);
}

void AnimatedFrameView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_player->setShown(false);
}
