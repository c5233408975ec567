/*
 * Draws a 270-degree arc and turns it one step per beat of a shared ticker; show, hide and
 * motion-setting changes switch that beat on or off.
 */
#include "ui/motion/spinner.h"

#include "ui/motion.h"

#include <QPainter>
#include <algorithm>

SpinnerWidget::SpinnerWidget(int size, QWidget *parent)
    : QWidget(parent)
    , m_slot(SharedTicker::indicators(), this, [this] {
        // Thirty degrees a beat makes a full turn in twelve beats.
        m_angle = (m_angle + 30) % 360;
        update();
    })
{
    setFixedSize(size, size);
    connect(&UiMotion::changes(), &UiMotionSignal::changed, this, &SpinnerWidget::sync);
}

void SpinnerWidget::setColour(const QColor &colour)
{
    m_colour = colour;
    update();
}

void SpinnerWidget::sync()
{
    m_slot.setActive(isVisible() && !UiMotion::animationsOff());
}

void SpinnerWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    sync();
}

void SpinnerWidget::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_slot.setActive(false);
}

void SpinnerWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int stroke = std::max(2, width() / 8);
    p.setPen(QPen(m_colour, stroke, Qt::SolidLine, Qt::RoundCap));
    const QRectF r = QRectF(rect()).adjusted(stroke, stroke, -stroke, -stroke);
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise, so the minus turns the
    // ring clockwise.
    p.drawArc(r, -m_angle * 16, 270 * 16);
}
