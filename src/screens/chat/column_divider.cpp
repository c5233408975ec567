/*
 * Draws a small grip and turns left-button moves into dragged() steps, measured in global
 * coordinates because the strip's own coordinates shift whenever it moves under the pointer.
 */
#include "column_divider.h"

#include <QMouseEvent>
#include <QPainter>

ColumnDivider::ColumnDivider(QWidget *parent)
    : QWidget(parent)
{
    setFixedWidth(6);
    setCursor(Qt::SplitHCursor);
    setToolTip(
        QStringLiteral("Arrastra para cambiar el ancho; doble clic para el ancho automático"));
}

void ColumnDivider::setDark(bool dark)
{
    m_dark = dark;
    update();
}

void ColumnDivider::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_dark ? QColor(255, 255, 255, 0x3D) : QColor(0, 0, 0, 0x42));
    const QRectF handle(width() / 2.0 - 1, height() / 2.0 - 15, 2, 30);
    p.drawRoundedRect(handle, 2, 2);
}

void ColumnDivider::mousePressEvent(QMouseEvent *event)
{
    m_lastX = event->globalPosition().x();
}

void ColumnDivider::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const double x = event->globalPosition().x();
    const double dx = x - m_lastX;
    // Each signal carries only the step since the previous move: a press at 100 followed by moves
    // to 104 and 103 emits +4 and then -1.
    m_lastX = x;
    if (dx != 0)
        Q_EMIT dragged(dx);
}

void ColumnDivider::mouseDoubleClickEvent(QMouseEvent *)
{
    Q_EMIT resetRequested();
}
