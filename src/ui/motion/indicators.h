#pragma once

#include "ui/motion/shared_ticker.h"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWindow>
#include <QWidget>

class QPainter;

// The curves of the moving indicators, on the ease-in-out cubic (0.42, 0, 0.58, 1).
namespace IndicatorCurves {

double ease(double t);
// The jump button over one second of its loop, l = ease(clock / 1000): the glow rises from
// 0.35 to 1 over the first 45 % and falls back over the rest; the lift goes to -4 px at the
// half and back to 0.
double jumpGlow(double l);
double jumpLift(double l);
// The unread badge's opacity at `clockMs` of its 2 s loop: 0.5 + 0.5 ease(e), e going up
// and down once.
double pulseOpacity(qint64 clockMs);
// "99+" from 100 on.
QString countText(int count);

} // namespace IndicatorCurves

// The pulsing unread count beside the "PRIV" label of a private conversation: painted by the
// list's delegate, it pulses while it is being painted and motion is allowed, else it stands
// at 0.75.
namespace UnreadPulseBadge {

// Paints at the left-centre point, `height` high; returns the width used (0 for count 0).
int paint(QPainter &painter, const QPoint &centreLeft, int count, const QColor &colour,
          int height = 20);
int width(int count, int height = 20);

} // namespace UnreadPulseBadge

// One line of text that scrolls left when it does not fit (35 px/s, 32 px past its end, then
// from its start again) and otherwise stands, cut with an ellipsis. Moves only while shown
// and motion is allowed; measures once per layout, not per beat. The radio bar's programme
// title.
class ScrollingRadioTitle : public QWidget
{
    Q_OBJECT
public:
    explicit ScrollingRadioTitle(QWidget *parent = nullptr);
    void setText(const QString &text);
    QString text() const { return m_text; }
    void setColour(const QColor &colour);
    // The face under it: with one, each beat repaints the title alone, not the widgets behind.
    void setBackground(const QColor &colour);

    bool isMoving() const { return m_slot.isActive(); }
    // The overflow the text runs over per cycle (0 while it stands) and where it is in it.
    double cycleLength() const { return m_cycle; }
    double offset() const { return m_offset; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void relayout();
    void tick();
    // Shown, in a window that is neither minimized nor hidden.
    bool isOnScreen() const;
    void watchWindow();
    // The whole moving line drawn once: each beat copies it at its offset instead of shaping
    // the text again (colour emoji glyphs are decoded anew on every shaping).
    const QImage &strip();
    // Where the strip is copied from at the current offset, in device pixels.
    int stripX() const;
    // A beat drawn straight into the window's buffer; false where it must go as an update.
    bool paintBeatInPlace();
    // In the window's coordinates; `top` is the window, `at` the title's place in it.
    QRect uncoveredRect(QWidget *&top, QPoint &at) const;
    // The window's repaint manager is asked to paint (the window gets an update request)
    // whenever a widget is shown, hidden, moved, resized, raised or lowered over us: until
    // then the last walk's answer holds, and a beat touches no other widget.
    struct Cover
    {
        QPointer<QWidget> top;
        QPoint at;
        QRect target;
    };
    const Cover &cover();
    void forgetCover();

    QString m_text;
    QImage m_strip;
    QColor m_colour = Qt::white;
    QColor m_background;
    int m_textWidth = 0;
    double m_cycle = 0;
    double m_offset = 0;
    int m_paintedX = -1; // the strip's copy last painted; -1 after a paint of the still text
    TickerSlot m_slot;
    QPointer<QWindow> m_watched;
    QPointer<QWidget> m_watchedTop;
    Cover m_cover;
    bool m_coverKnown = false;
};
