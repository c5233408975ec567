#pragma once

#include <QImage>
#include <QWidget>

class AnimatedGifPlayer;
class GuardedFetcher;

// What a GIF player shows, s × s: the current frame covering the box (cropped to fill, corners
// rounded when asked); after a failure the fallback picture when there is one, else nothing;
// an empty box until the first frame. The player advances only while this view is shown.
//
//   auto *view = new AnimatedFrameView(56, &app.guardedFetcher(), parent);
//   view->setCornerRadius(8);
//   view->player().setSource(address);
class AnimatedFrameView : public QWidget
{
    Q_OBJECT
public:
    AnimatedFrameView(int side, GuardedFetcher *fetcher, QWidget *parent = nullptr);
    AnimatedGifPlayer &player() const { return *m_player; }
    void setSide(int side);
    int side() const { return m_side; }
    // 0: square corners; side / 2: a circle.
    void setCornerRadius(qreal radius);
    void setFallback(const QImage &picture);
    QSize sizeHint() const override { return {m_side, m_side}; }

    // Draws `picture` covering `box` (centred crop), clipped to the rounded box.
    static void paintCovering(QPainter &painter, const QRectF &box, const QImage &picture,
                              qreal cornerRadius);
    // A framed picture crossed out, in `mark`, centred in `box`: the picture could not be
    // loaded.
    static void paintBrokenPicture(QPainter &painter, const QRectF &box, const QColor &mark);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    AnimatedGifPlayer *m_player;
    int m_side;
    qreal m_radius = 0;
    QImage m_fallback;
};
