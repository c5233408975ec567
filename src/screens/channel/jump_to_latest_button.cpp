/*
 * Floats a round button over a message list and scrolls the list to its newest end when clicked.
 * The count drives everything: setCount decides visibility, position and the space kept free under
 * the rows, and a click sets it back to zero before scrolling. An event filter on the list keeps
 * the button in its corner, and show, hide and motion-setting changes start or stop the beat that
 * paintEvent turns into lift and glow.
 */
#include "screens/channel/jump_to_latest_button.h"

#include "ui/message/message_list_view.h"
#include "ui/motion.h"
#include "ui/motion/indicators.h"

#include <QAbstractScrollArea>
#include <QEasingCurve>
#include <QEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollBar>

namespace {
constexpr int kSize = 40;
// The widget is 60 px square: 40 for the circle and 10 on each side. The halo reaches 5 px out and
// the badge 6, so a smaller margin would clip them, the more so while the button is lifted.
constexpr int kMargin = 10; // room for the lift, the glow and the badge outside the circle
constexpr int kAnimationMs = 300;
} // namespace

JumpToLatestButton::JumpToLatestButton(QWidget *parent)
    : QToolButton(parent)
    , m_slot(SharedTicker::indicators(), this, [this] {
        if (!isVisible())
            return;
        // The clock wraps within one second: at 980, a beat of 50 ms gives 30, so the loop goes on
        // without a jump.
        m_clockMs = (m_clockMs + m_slot.periodMs()) % 1000;
        update();
    })
{
    setObjectName(QStringLiteral("jumpToLatest"));
    setFixedSize(kSize + 2 * kMargin, kSize + 2 * kMargin);
    connect(&UiMotion::changes(), &UiMotionSignal::changed, this, [this] {
        updateMotion();
        update();
    });
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Ir a los mensajes más recientes"));
    setAccessibleName(QStringLiteral("Ir a los mensajes más recientes"));
    connect(this, &QToolButton::clicked, this, &JumpToLatestButton::jump);
    hide();
}

QString JumpToLatestButton::badgeText(int count)
{
    return IndicatorCurves::countText(count);
}

void JumpToLatestButton::attach(QWidget *list)
{
    // The old list must stop reporting its resizes here, or the button would go on filtering
    // events of a list it no longer covers.
    if (m_list)
        m_list->removeEventFilter(this);
    m_list = list;
    if (!list)
        return;
    // Qt hides a widget when its parent is set, so setCount runs again below with the same number
    // to restore visibility, position and the rows' reserve.
    setParent(list);
    list->installEventFilter(this);
    setCount(m_count);
}

void JumpToLatestButton::setCount(int count)
{
    // Negative counts become 0. An equal count skips only the repaint at the end; the rest still
    // runs because attach relies on it.
    const bool same = m_count == std::max(0, count);
    m_count = std::max(0, count);
    setAccessibleDescription(m_count > 0 ? QStringLiteral("%1 mensajes nuevos").arg(badgeText(m_count))
                                         : QString());
    setVisible(m_list && m_count > 0);
    if (isVisible()) {
        place();
        raise();
    }
    // While it floats there, the rows end above it: it covers no line nor quote.
    if (auto *rows = m_list ? m_list->findChild<MessageRowsView *>() : nullptr)
        rows->setBottomReserve(isVisible() ? height() + 8 : 0);
    if (!same)
        update();
}

void JumpToLatestButton::setColour(const QColor &c)
{
    m_colour = c;
    update();
}

bool JumpToLatestButton::eventFilter(QObject *watched, QEvent *event)
{
    // As a plain child outside any layout, the button does not follow the list's corner by itself.
    // The event is only observed and still reaches the list.
    if (watched == m_list && event->type() == QEvent::Resize)
        place();
    return QToolButton::eventFilter(watched, event);
}

void JumpToLatestButton::place()
{
    // In a list of 400 by 500 the 60 px button lands at x 328, y 432.
    if (m_list)
        move(m_list->width() - width() - 12, m_list->height() - height() - 8);
}

void JumpToLatestButton::jump()
{
    // The message rows, not another scroll area that shares the column (the pinned strip).
    QAbstractScrollArea *rows = m_list ? m_list->findChild<MessageRowsView *>() : nullptr;
    // A list without message rows still works: its first scroll area is used, and atEnd then sets
    // the bar to its maximum instead of calling stickToBottom.
    if (!rows && m_list)
        rows = m_list->findChild<QAbstractScrollArea *>();
    // Clearing the count first hides the button and releases the bottom reserve, so the scroll's
    // end is read after that change.
    setCount(0);
    if (rows) {
        // The list runs from the bottom: the newest message is at the scroll bar's end. The
        // end moves while the rows on the way are laid out at their real heights, so the
        // message list is told to stay there once the scroll is done.
        QScrollBar *bar = rows->verticalScrollBar();
        auto *messageRows = qobject_cast<MessageRowsView *>(rows);
        // The callback can run 300 ms later, when the bar or the rows may be gone, so it holds
        // guarded pointers and checks them.
        const QPointer<QScrollBar> guard(bar);
        auto atEnd = [guard, messageRows = QPointer<MessageRowsView>(messageRows)] {
            if (messageRows)
                messageRows->stickToBottom();
            else if (guard)
                guard->setValue(guard->maximum());
        };
        if (UiMotion::animationsOff()) {
            atEnd();
        } else {
            auto *a = new QPropertyAnimation(bar, "value", bar);
            a->setDuration(kAnimationMs);
            a->setEasingCurve(QEasingCurve::OutCubic);
            a->setEndValue(bar->maximum());
            connect(a, &QAbstractAnimation::finished, bar, atEnd);
            a->start(QAbstractAnimation::DeleteWhenStopped);
        }
    }
    // Sent at once, without waiting for the animation to finish, and also when there was nothing
    // to scroll.
    Q_EMIT jumped();
}

void JumpToLatestButton::updateMotion()
{
    // The beat runs only while the button can be seen and motion is allowed. The clock restarts
    // only when setActive returns true, so repeated calls need not break a running loop.
    if (m_slot.setActive(isVisible() && !UiMotion::animationsOff()))
        m_clockMs = 0;
}

void JumpToLatestButton::showEvent(QShowEvent *event)
{
    QToolButton::showEvent(event);
    updateMotion();
}

void JumpToLatestButton::hideEvent(QHideEvent *event)
{
    QToolButton::hideEvent(event);
    updateMotion();
}

void JumpToLatestButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The resting look, used when the beat is off. The arrow's 0.7 is also its moving value at l =
    // 0.5.
    double glow = 0.7, lift = 0, arrow = 0.7;
    if (m_slot.isActive()) {
        const double l = IndicatorCurves::ease(m_clockMs / 1000.0);
        glow = IndicatorCurves::jumpGlow(l);
        lift = IndicatorCurves::jumpLift(l);
        arrow = 0.4 + 0.6 * l;
    }
    const QRectF base(kMargin, kMargin + lift, kSize, kSize);
    // The coloured glow, then the base, a white inner shadow and the arrow circle.
    QColor halo = m_colour;
    // At rest this is 0.7 * 0.7 * 0.45, an alpha of about 0.22.
    halo.setAlphaF(0.7 * glow * 0.45);
    p.setPen(Qt::NoPen);
    p.setBrush(halo);
    p.drawEllipse(base.adjusted(-5, -5, 5, 5));
    p.setBrush(m_colour);
    p.drawEllipse(base);
    p.setPen(QPen(QColor(255, 255, 255, int(255 * 0.9 * glow * 0.5)), 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(base.adjusted(2, 2, -2, -2));
    QColor white(Qt::white);
    white.setAlphaF(arrow);
    p.setPen(Qt::NoPen);
    p.setBrush(white);
    const QRectF circle = base.adjusted(8, 8, -8, -8);
    p.drawEllipse(circle);
    p.setPen(QPen(m_colour, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF c = circle.center();
    p.drawLine(c + QPointF(0, -6), c + QPointF(0, 6));
    p.drawPolyline(QPolygonF{c + QPointF(-5, 1.5), c + QPointF(0, 6), c + QPointF(5, 1.5)});
    if (m_count <= 0)
        return;
    const QString text = badgeText(m_count);
    QFont f = font();
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    // The badge is 18 high with radius 9, so the minimum width of 18 makes a circle: text 6 px
    // wide needs only 14 and gets 18, while 20 px gives a 28 px pill. With no lift, the circle's
    // right edge is at 50 and its top at 10, so the badge ends at x 56 and starts at y 4, inside
    // the widget.
    const qreal w = std::max(18, p.fontMetrics().horizontalAdvance(text) + 8);
    // At the upper right corner, 6 px outside the button.
    const QRectF badge(base.right() + 6 - w, base.top() - 6, w, 18);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xF4, 0x43, 0x36));
    p.drawRoundedRect(badge, 9, 9);
    p.setPen(Qt::white);
    p.drawText(badge, Qt::AlignCenter, text);
}
