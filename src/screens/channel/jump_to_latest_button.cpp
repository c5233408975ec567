#include "screens/channel/jump_to_latest_button.h"

#include <QAbstractScrollArea>
#include <QEasingCurve>
#include <QEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollBar>

namespace {
constexpr int kSize = 44;
constexpr int kAnimationMs = 300;
} // namespace

JumpToLatestButton::JumpToLatestButton(QWidget *parent)
    : QToolButton(parent)
{
    setObjectName(QStringLiteral("jumpToLatest"));
    setFixedSize(kSize + 8, kSize + 8);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Ir a los mensajes más recientes"));
    setAccessibleName(QStringLiteral("Ir a los mensajes más recientes"));
    connect(this, &QToolButton::clicked, this, &JumpToLatestButton::jump);
    hide();
}

QString JumpToLatestButton::badgeText(int count)
{
    return count > 99 ? QStringLiteral("99+") : QString::number(count);
}

void JumpToLatestButton::attach(QWidget *list)
{
    if (m_list)
        m_list->removeEventFilter(this);
    m_list = list;
    if (!list)
        return;
    setParent(list);
    list->installEventFilter(this);
    setCount(m_count);
}

void JumpToLatestButton::setCount(int count)
{
    m_count = std::max(0, count);
    setAccessibleDescription(m_count > 0 ? QStringLiteral("%1 mensajes nuevos").arg(badgeText(m_count))
                                         : QString());
    setVisible(m_list && m_count > 0);
    if (isVisible()) {
        place();
        raise();
    }
    update();
}

void JumpToLatestButton::setColour(const QColor &c)
{
    m_colour = c;
    update();
}

bool JumpToLatestButton::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && event->type() == QEvent::Resize)
        place();
    return QToolButton::eventFilter(watched, event);
}

void JumpToLatestButton::place()
{
    if (m_list)
        move(m_list->width() - width() - 12, m_list->height() - height() - 8);
}

void JumpToLatestButton::jump()
{
    QAbstractScrollArea *rows = m_list ? m_list->findChild<QAbstractScrollArea *>() : nullptr;
    if (rows) {
        // The list runs from the bottom: the newest message is at the scroll bar's end.
        QScrollBar *bar = rows->verticalScrollBar();
        if (m_reduceMotion) {
            bar->setValue(bar->maximum());
        } else {
            auto *a = new QPropertyAnimation(bar, "value", bar);
            a->setDuration(kAnimationMs);
            a->setEasingCurve(QEasingCurve::OutCubic);
            a->setEndValue(bar->maximum());
            a->start(QAbstractAnimation::DeleteWhenStopped);
        }
    }
    setCount(0);
    Q_EMIT jumped();
}

void JumpToLatestButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(2, 8, kSize - 4, kSize - 4);
    p.setPen(Qt::NoPen);
    p.setBrush(m_colour);
    p.drawEllipse(circle);
    p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF c = circle.center();
    p.drawLine(c + QPointF(0, -8), c + QPointF(0, 8));
    p.drawPolyline(QPolygonF{c + QPointF(-6, 2), c + QPointF(0, 8), c + QPointF(6, 2)});
    if (m_count <= 0)
        return;
    const QString text = badgeText(m_count);
    QFont f = font();
    f.setPixelSize(10);
    f.setBold(true);
    p.setFont(f);
    const int w = std::max(18, p.fontMetrics().horizontalAdvance(text) + 8);
    const QRectF badge(width() - w - 1, 1, w, 18);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xF4, 0x43, 0x36));
    p.drawRoundedRect(badge, 9, 9);
    p.setPen(Qt::white);
    p.drawText(badge, Qt::AlignCenter, text);
}
