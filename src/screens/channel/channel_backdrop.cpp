/*
 * Paints a channel's image or theme pattern, and the idle letters, under the rows of a message
 * list without subclassing any widget. attach() installs this object as event filter on the list,
 * its scroll area, the viewport and an added strip; their paint events then draw matching pieces
 * of one picture laid out in the list's coordinates. The setters only store state and ask for an
 * update. An image hides the pattern, while the idle layer goes over either one.
 */
#include "screens/channel/channel_backdrop.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QWidget>
#include <cmath>

ChannelBackdrop::ChannelBackdrop(QObject *parent)
    : QObject(parent)
    , m_idleTimer(new QTimer(this))
{
    m_idleTimer->setInterval(kIdleStepMs);
    connect(m_idleTimer, &QTimer::timeout, this, [this] {
        // Only a layer on screen moves.
        if (!m_list || !m_list->isVisible())
            return;
        ++m_idleStep;
        repaint();
    });
}

void ChannelBackdrop::setPattern(std::optional<ThemePattern> pattern, const QColor &colour)
{
    if (m_pattern == pattern && m_patternColour == colour)
        return;
    m_pattern = pattern;
    m_patternColour = colour;
    // The cached tile holds the old pattern and colour; emptying it makes the next paint build a
    // new one.
    m_tile = QPixmap();
    if (!m_image)
        repaint();
}

void ChannelBackdrop::setIdle(bool idle, bool reducedMotion)
{
    const bool moving = idle && !reducedMotion;
    // Checked apart from the idle flag, because reduced motion can change while the channel stays
    // idle. The letters then freeze at the current step instead of starting over.
    if (moving != m_idleTimer->isActive()) {
        if (moving)
            m_idleTimer->start();
        else
            m_idleTimer->stop();
    }
    if (idle == m_idle)
        return;
    m_idle = idle;
    m_idleStep = 0;
    repaint();
}

QPixmap ChannelBackdrop::patternTile(ThemePattern pattern, const QColor &colour, qreal dpr)
{
    const int side = pattern == ThemePattern::dots ? 24
                     : pattern == ThemePattern::diagonals ? 20
                     : 44;
    // The pixmap is sized in device pixels but drawn in logical units: dots at a ratio of 2 give
    // 48 by 48 pixels that still cover 24 by 24.
    QPixmap tile(QSize(side, side) * dpr);
    tile.setDevicePixelRatio(dpr);
    tile.fill(Qt::transparent);
    QPainter p(&tile);
    p.setRenderHint(QPainter::Antialiasing);
    QColor ink = colour;
    // Multiplied by kPatternOpacity when painted: 0.30 * 0.38 leaves about 11 % of the colour.
    ink.setAlphaF(0.30f);
    p.setPen(QPen(ink, 1.2));
    p.setBrush(Qt::NoBrush);
    const QPointF c(side / 2.0, side / 2.0);
    switch (pattern) {
    case ThemePattern::dots:
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawEllipse(c, 1.8, 1.8);
        break;
    case ThemePattern::grid:
        // Just the top and left edges: the neighbouring tiles supply the other two, so no line is
        // doubled. The 0.5 centres the line on a pixel row at ratio 1.
        p.drawLine(QPointF(0, 0.5), QPointF(side, 0.5));
        p.drawLine(QPointF(0.5, 0), QPointF(0.5, side));
        break;
    case ThemePattern::diagonals:
        // Corner to corner and the two corner pieces, so the lines run on across tiles.
        p.drawLine(QPointF(0, side), QPointF(side, 0));
        p.drawLine(QPointF(-1, 1), QPointF(1, -1));
        p.drawLine(QPointF(side - 1, side + 1), QPointF(side + 1, side - 1));
        break;
    case ThemePattern::waves: {
        QPainterPath wave;
        wave.moveTo(0, c.y());
        // One full sine period per tile: the height is the same at x = 0 and x = side, so the wave
        // joins up across the seam.
        for (int x = 0; x <= side; ++x)
            wave.lineTo(x, c.y() + 4 * std::sin(x * 2 * M_PI / side));
        p.drawPath(wave);
        break;
    }
    case ThemePattern::rings:
        p.drawEllipse(c, 6, 6);
        break;
    case ThemePattern::crosses:
        p.drawLine(c - QPointF(5, 0), c + QPointF(5, 0));
        p.drawLine(c - QPointF(0, 5), c + QPointF(0, 5));
        break;
    case ThemePattern::bubbles: {
        QPainterPath bubble;
        bubble.addRoundedRect(QRectF(c.x() - 8, c.y() - 6, 16, 11), 4, 4);
        // Opens a second subpath for the tail, which starts and ends on the bubble's lower edge at
        // c.y() + 5.
        bubble.moveTo(c.x() - 3, c.y() + 5);
        bubble.lineTo(c.x() - 6, c.y() + 9);
        bubble.lineTo(c.x() + 1, c.y() + 5);
        p.drawPath(bubble);
        break;
    }
    case ThemePattern::stars: {
        QPainterPath star;
        // Ten corners 36 degrees apart, from the top, alternate between radius 6 and 2.5 and make
        // five points.
        for (int i = 0; i < 10; ++i) {
            const double r = i % 2 ? 2.5 : 6;
            const double a = -M_PI / 2 + i * M_PI / 5;
            const QPointF pt = c + QPointF(r * std::cos(a), r * std::sin(a));
            if (i == 0)
                star.moveTo(pt);
            else
                star.lineTo(pt);
        }
        star.closeSubpath();
        p.drawPath(star);
        break;
    }
    }
    return tile;
}

// Moves the filters from the old widgets to the new ones. The members are QPointers, so widgets
// destroyed in the meantime read as null and are skipped.
void ChannelBackdrop::attach(QWidget *list)
{
    for (QWidget *w : {m_list.data(), m_viewport.data(), m_area.data()}) {
        if (w)
            w->removeEventFilter(this);
    }
    // The strip was a child of the old scroll area and would stay visible there. Deleting it also
    // clears the QPointer, so a list without a scroll area has no strip.
    delete m_strip;
    m_list = list;
    m_viewport = nullptr;
    m_area = nullptr;
    if (!list)
        return;
    auto *area = qobject_cast<QAbstractScrollArea *>(list);
    // The rows' own scroll area, not another one above them (the pinned messages).
    if (!area)
        area = list->findChild<QAbstractScrollArea *>(QStringLiteral("messageRows"));
    if (!area)
        area = list->findChild<QAbstractScrollArea *>();
    if (area && area->viewport() != list) {
        m_area = area;
        m_viewport = area->viewport();
        m_viewport->installEventFilter(this);
        area->installEventFilter(this);
        // Short conversations sit at the bottom of the list: the space above the rows belongs
        // to the scroll area itself, which paints over anything under it. A transparent strip
        // there carries that part of the image.
        m_strip = new QWidget(area);
        // Lets clicks and wheel events over the strip reach the widget beneath.
        m_strip->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_strip->setObjectName(QStringLiteral("backdropStrip"));
        m_strip->installEventFilter(this);
        placeStrip();
        m_strip->show();
    }
    // When the list is itself the scroll area it already has the filter; Qt keeps a single entry
    // for the same filter object, so its events are not handled twice.
    list->installEventFilter(this);
    repaint();
}

void ChannelBackdrop::placeStrip()
{
    if (!m_strip || !m_viewport || !m_area)
        return;
    // A viewport that begins 120 pixels down gives a strip 120 high; once the rows fill the area
    // the height is 0.
    m_strip->setGeometry(0, 0, m_area->width(), std::max(0, m_viewport->geometry().top()));
}

void ChannelBackdrop::repaint()
{
    for (QWidget *w : {m_list.data(), m_viewport.data(), m_strip.data()}) {
        if (w)
            w->update();
    }
}

void ChannelBackdrop::setImage(const std::optional<QImage> &image, bool lightTheme)
{
    // Compared before the members are overwritten. Equal cache keys mean the same image data, so
    // no pixels are compared, and m_image is read only when both sides hold an image.
    const bool same = m_light == lightTheme && image.has_value() == m_image.has_value() &&
                      (!image || image->cacheKey() == m_image->cacheKey());
    m_image = image;
    m_light = lightTheme;
    if (!same)
        repaint();
}

QRect ChannelBackdrop::placement(QSize image, QSize area)
{
    if (image.isEmpty() || area.isEmpty())
        return {};
    // 800x400 in a 400x400 area becomes 400x200 at (0, 100). 100x50 would be fitted to 400x200, so
    // it keeps its own size and goes to (150, 175).
    const QSize fitted = image.scaled(area, Qt::KeepAspectRatio);
    // Never scaled up past its own size.
    const QSize size = fitted.width() > image.width() ? image : fitted;
    return QRect(QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2),
                 size);
}

void ChannelBackdrop::paintIdle(QPainter &p, const QRect &all) const
{
    // Sleepy letters rising slowly, each on its own column, size and pace.
    p.setOpacity(kIdleStrength);
    QColor ink = m_patternColour.isValid() ? m_patternColour : QColor(Qt::gray);
    constexpr int kLetters = 12;
    for (int i = 0; i < kLetters; ++i) {
        // Sizes stay between 14 and 31 pixels, since the remainder is at most 17.
        const int px = 14 + (i * 7) % 18;
        // The extra 2 * px lets a letter start below the bottom edge and leave above the top one,
        // so the jump back to the start happens out of view.
        const int span = all.height() + 2 * px;
        // Golden-ratio steps spread the columns evenly over any width.
        const int x = all.left() + int(std::fmod(0.1 + i * 0.6180339, 1.0) * std::max(1, all.width() - px));
        // i * 131 spreads the starting heights; the pace is 6 to 10 pixels a step, depending on
        // the letter.
        const int rise = (i * 131 + m_idleStep * (6 + i % 5)) % span;
        const int y = all.bottom() + px - rise;
        ink.setAlphaF(0.25f + 0.05f * float(i % 6));
        QFont f = p.font();
        f.setPixelSize(px);
        f.setBold(i % 3 == 0);
        p.setFont(f);
        p.setPen(ink);
        p.drawText(QPointF(x, y), i % 2 ? QStringLiteral("z") : QStringLiteral("Z"));
    }
}

// The painter lives only inside the paint block, so it has ended before the widget opens its own.
// The event is passed on at the end, because a filter that consumed it would keep the rows from
// being drawn.
bool ChannelBackdrop::eventFilter(QObject *watched, QEvent *event)
{
    // A widget's background is already filled when its paint event comes, and its own drawing
    // (the rows) follows: the image lies between. The list and its rows' viewport draw one
    // image, placed over the whole list.
    auto *w = qobject_cast<QWidget *>(watched);
    if ((event->type() == QEvent::Resize || event->type() == QEvent::Move) &&
        (w == m_area || w == m_viewport))
        placeStrip();
    if (event->type() == QEvent::Paint && (m_image || m_pattern || m_idle) && m_list && w &&
        (w == m_list || w == m_viewport || w == m_strip)) {
        QPainter p(w);
        // A viewport 120 pixels down the list shifts the painter by -120, so the list's y = 120
        // falls on the viewport's y = 0.
        const QPoint origin = w == m_list ? QPoint() : w->mapTo(m_list, QPoint());
        p.translate(-origin);
        const QRect all = m_list->rect();
        if (m_image) {
            // Filled before the opacity is set: the grey is solid and only the image is faint.
            if (m_light)
                p.fillRect(all, QColor(0xDD, 0xDD, 0xDD));
            p.setOpacity(kOpacity);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(placement(m_image->size(), all.size()), *m_image);
        } else if (m_pattern) {
            if (m_tile.isNull())
                m_tile = patternTile(*m_pattern, m_patternColour, w->devicePixelRatioF());
            // The list's own coordinates: the pieces drawn on each widget line up.
            p.setOpacity(kPatternOpacity);
            p.fillRect(all, QBrush(m_tile));
        }
        if (m_idle)
            paintIdle(p, all);
    }
    return QObject::eventFilter(watched, event);
}
