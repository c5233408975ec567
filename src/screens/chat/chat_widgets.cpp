/*
 * Paints the chat screen's small decorations: a gradient header, a strip with a spinner and a text
 * that fades in and out, and badges drawn straight onto a caller's painter. The strip's text is
 * its whole state: setText() decides from the old and new text whether to fade, and the end of the
 * fade hides the content if the text is still empty. The painting functions restore the painter
 * and return the width used, so that a caller can place what comes next.
 */
#include "chat_widgets.h"

#include <QFontMetrics>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>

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
    g.setColorAt(0, m_colours.headerFrom());
    g.setColorAt(1, m_colours.headerTo());
    p.fillRect(rect(), g);
}

// The fade and the hiding act on the inner content widget, not on the strip, so the strip keeps
// its fixed height and the layout around it does not jump.
ChatAreaStrip::ChatAreaStrip(Look look, int fadeMs, QWidget *parent)
    : QWidget(parent)
    , m_look(look)
    , m_content(new QWidget(this))
    , m_spinner(new SpinnerWidget(12, m_content))
    , m_label(new QLabel(m_content))
    , m_opacity(new QGraphicsOpacityEffect(m_content))
    , m_fade(new QPropertyAnimation(m_opacity, "opacity", this))
{
    setFixedHeight(kHeight);
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_content);
    m_content->setObjectName(QStringLiteral("stripContent"));
    m_content->setAttribute(Qt::WA_StyledBackground);
    auto *row = new QHBoxLayout(m_content);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(8);
    // A stretch on both sides centres the plain look. The bar has only the one on the right, which
    // pushes its ring and text to the left.
    if (look == Look::plain)
        row->addStretch(1);
    row->addWidget(m_spinner, 0, Qt::AlignVCenter);
    row->addWidget(m_label, 0, Qt::AlignVCenter);
    row->addStretch(1);
    QFont f = m_label->font();
    f.setPixelSize(11);
    f.setItalic(look == Look::bar);
    m_label->setFont(f);
    m_opacity->setOpacity(0);
    m_content->setGraphicsEffect(m_opacity);
    m_fade->setDuration(fadeMs);
    m_fade->setEasingCurve(QEasingCurve::InOutCubic);
    m_content->hide();
    // The animation finishes after fading in as well, so the text tells which end was reached.
    // Only an empty strip is hidden.
    connect(m_fade, &QPropertyAnimation::finished, this, [this] {
        if (m_text.isEmpty())
            m_content->hide();
    });
}

void ChatAreaStrip::setColours(const ChatColours &c)
{
    m_spinner->setColour(c.accent);
    const QString label = QStringLiteral("color: %1; background: transparent;")
                              .arg(c.textSecondary.name(QColor::HexArgb));
    m_label->setStyleSheet(label);
    // The rule names the content's id so that the border and background do not spread to the ring
    // and the label. The plain look gets no rule and lets the chat's background through.
    if (m_look == Look::bar)
        m_content->setStyleSheet(
            QStringLiteral("#stripContent { background: %1; border-top: 1px solid %2; }")
                .arg(ChatColours::withAlpha(c.surface, 0.5).name(QColor::HexArgb),
                     ChatColours::withAlpha(c.accent, 0.2).name(QColor::HexArgb)));
}

void ChatAreaStrip::setText(const QString &text)
{
    if (text == m_text)
        return;
    const bool was = !m_text.isEmpty();
    m_text = text;
    // The label keeps the old words when the text is emptied, so they stay readable while they
    // fade out.
    if (!text.isEmpty())
        m_label->setText(text);
    // Going from one text to another only changes the label: the strip is already shown or on its
    // way in, and a new fade is not needed.
    if (was == !text.isEmpty())
        return;
    m_content->show();
    m_fade->stop();
    // Starts from the present opacity, so a fade reversed halfway, say at 0.4, goes on from there
    // without a flash.
    m_fade->setStartValue(m_opacity->opacity());
    m_fade->setEndValue(text.isEmpty() ? 0.0 : 1.0);
    m_fade->start();
}

namespace ChatPaint {

// Never narrower than it is high, so a single digit sits in a circle. At height 18 the padding is
// 9 + 4 = 13: a text 4 wide would give 17 and gets 18, one 12 wide gets 25.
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
    // The point given is the middle of the left edge: with height 18 and y 30, the badge starts at
    // y 21.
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

// The size follows the font's metrics, not a given height. Unlike the badge, an empty text still
// draws a pill, 10 wide.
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
    // Moved in by half a pixel so that the one-pixel outline falls on whole pixels and stays sharp
    // inside the rectangle.
    p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    p.setPen(colour);
    p.drawText(r, Qt::AlignCenter, text);
    p.restore();
    return w;
}

} // namespace ChatPaint
