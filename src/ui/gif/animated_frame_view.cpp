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
    m_player->setSize(side);
    connect(m_player, &AnimatedGifPlayer::frameChanged, this, qOverload<>(&QWidget::update));
    connect(m_player, &AnimatedGifPlayer::failedChanged, this, qOverload<>(&QWidget::update));
}

void AnimatedFrameView::setSide(int side)
{
    m_side = side;
    setFixedSize(side, side);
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
