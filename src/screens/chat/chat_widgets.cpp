#include "chat_widgets.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

GradientHeader::GradientHeader(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground, false);
}

void GradientHeader::setColours(const ChatColours &colours)
{
    m_colours = colours;
    update();
}

void GradientHeader::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QLinearGradient g(rect().topLeft(), rect().topRight());
    g.setColorAt(0, m_colours.primary);
    g.setColorAt(1, m_colours.secondary);
    p.fillRect(rect(), g);
}

SpinnerWidget::SpinnerWidget(int size, QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(size, size);
    m_timer.setInterval(50);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 30) % 360;
        update();
    });
}

void SpinnerWidget::setColour(const QColor &colour)
{
    m_colour = colour;
    update();
}

void SpinnerWidget::showEvent(QShowEvent *)
{
    m_timer.start();
}

void SpinnerWidget::hideEvent(QHideEvent *)
{
    m_timer.stop();
}

void SpinnerWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int stroke = std::max(2, width() / 8);
    QPen pen(m_colour, stroke, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    const QRectF r = QRectF(rect()).adjusted(stroke, stroke, -stroke, -stroke);
    p.drawArc(r, -m_angle * 16, 270 * 16);
}

namespace ChatPaint {

int unreadBadgeWidth(const QString &text, int height)
{
    if (text.isEmpty())
        return 0;
    QFont f;
    f.setPixelSize(height * 6 / 10);
    f.setBold(true);
    return std::max(height, QFontMetrics(f).horizontalAdvance(text) + height / 2 + 4);
}

int unreadBadge(QPainter &p, const QPoint &centreLeft, const QString &text, int height)
{
    if (text.isEmpty())
        return 0;
    const int w = unreadBadgeWidth(text, height);
    const QRect r(centreLeft.x(), centreLeft.y() - height / 2, w, height);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xE5, 0x39, 0x35));
    p.drawRoundedRect(r, height / 2.0, height / 2.0);
    QFont f = p.font();
    f.setPixelSize(height * 6 / 10);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(r, Qt::AlignCenter, text);
    p.restore();
    return w;
}

int pill(QPainter &p, const QPoint &centreLeft, const QString &text, const QColor &colour,
         int pointSize)
{
    p.save();
    QFont f = p.font();
    f.setPointSize(pointSize);
    f.setBold(true);
    p.setFont(f);
    const QFontMetrics fm(f);
    const int h = fm.height() + 2;
    const int w = fm.horizontalAdvance(text) + 10;
    const QRect r(centreLeft.x(), centreLeft.y() - h / 2, w, h);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(ChatColours::withAlpha(colour, 0.55));
    p.setBrush(ChatColours::withAlpha(colour, 0.18));
    p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    p.setPen(colour);
    p.drawText(r, Qt::AlignCenter, text);
    p.restore();
    return w;
}

void avatar(QPainter &p, const QRect &rect, const QString &nick, const QColor &colour)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(rect);
    QFont f = p.font();
    f.setPixelSize(rect.height() * 45 / 100);
    f.setBold(true);
    p.setFont(f);
    p.setPen(ChatColours::contrastText(colour));
    const QString initial = nick.isEmpty() ? QStringLiteral("?") : nick.left(1).toUpper();
    p.drawText(rect, Qt::AlignCenter, initial);
    p.restore();
}

} // namespace ChatPaint
