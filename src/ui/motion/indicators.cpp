#include "ui/motion/indicators.h"

#include "ui/motion.h"

#include <QBackingStore>
#include <QEasingCurve>
#include <QPainter>
#include <QPaintEvent>
#include <cmath>
#include <cstring>

namespace IndicatorCurves {

double ease(double t)
{
    static const QEasingCurve curve = [] {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
        return c;
    }();
    return curve.valueForProgress(std::clamp(t, 0.0, 1.0));
}

namespace {

// A two-step tween sequence: from a to b over the first `split` of the range, then to c.
double twoStep(double l, double split, double a, double b, double c)
{
    l = std::clamp(l, 0.0, 1.0);
    if (l <= split)
        return a + (b - a) * (l / split);
    return b + (c - b) * ((l - split) / (1.0 - split));
}

} // namespace

double jumpGlow(double l)
{
    return twoStep(l, 0.45, 0.35, 1.0, 0.35);
}

double jumpLift(double l)
{
    return twoStep(l, 0.5, 0.0, -4.0, 0.0);
}

double pulseOpacity(qint64 clockMs)
{
    const double t = double(clockMs % 2000) / 2000.0;
    const double e = t < 0.5 ? 2 * t : 2 * (1 - t);
    return 0.5 + 0.5 * ease(e);
}

QString countText(int count)
{
    return count >= 100 ? QStringLiteral("99+") : QString::number(count);
}

} // namespace IndicatorCurves

// ---- UnreadPulseBadge ----

namespace UnreadPulseBadge {

namespace {

QFont badgeFont(const QFont &base, int height)
{
    QFont f = base;
    f.setPixelSize(height * 6 / 10);
    f.setBold(true);
    return f;
}

} // namespace

int width(int count, int height)
{
    if (count <= 0)
        return 0;
    return std::max(height, QFontMetrics(badgeFont(QFont(), height))
                                    .horizontalAdvance(IndicatorCurves::countText(count)) +
                                height / 2 + 4);
}

int paint(QPainter &p, const QPoint &centreLeft, int count, const QColor &colour, int height)
{
    if (count <= 0)
        return 0;
    const int w = width(count, height);
    const QRectF r(centreLeft.x(), centreLeft.y() - height / 2.0, w, height);
    double opacity = 0.75;
    if (!UiMotion::animationsOff()) {
        PaintedMotion &motion = PaintedMotion::indicators();
        opacity = IndicatorCurves::pulseOpacity(motion.clockMs());
        motion.painted(p, r.adjusted(-4, -4, 4, 4));
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // The glow: half the badge's opacity, a little wider.
    QColor glow = colour;
    glow.setAlphaF(opacity * 0.5 * 0.5);
    p.setBrush(glow);
    p.drawRoundedRect(r.adjusted(-2, -2, 2, 2), 12, 12);
    QColor fill = colour;
    fill.setAlphaF(opacity);
    p.setBrush(fill);
    p.drawRoundedRect(r, 10, 10);
    p.setFont(badgeFont(p.font(), height));
    p.setPen(Qt::white);
    p.drawText(r, Qt::AlignCenter, IndicatorCurves::countText(count));
    p.restore();
    return w;
}

} // namespace UnreadPulseBadge

// ---- ScrollingRadioTitle ----

namespace {
constexpr int kRunOut = 32;          // px the text runs past its end
constexpr double kPixelsPerSecond = 35;
} // namespace

ScrollingRadioTitle::ScrollingRadioTitle(QWidget *parent)
    : QWidget(parent)
    , m_slot(SharedTicker::indicators(), this, [this] { tick(); })
{
    QFont f = font();
    f.setPixelSize(13);
    f.setWeight(QFont::DemiBold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.3);
    setFont(f);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&UiMotion::changes(), &UiMotionSignal::changed, this, &ScrollingRadioTitle::relayout);
}

void ScrollingRadioTitle::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    m_strip = QImage();
    setAccessibleName(text);
    m_textWidth = fontMetrics().horizontalAdvance(text);
    relayout();
    update();
}

void ScrollingRadioTitle::setColour(const QColor &colour)
{
    m_colour = colour;
    m_strip = QImage();
    update();
}

void ScrollingRadioTitle::setBackground(const QColor &colour)
{
    if (colour == m_background)
        return;
    m_background = colour;
    m_strip = QImage();
    setAttribute(Qt::WA_OpaquePaintEvent, colour.isValid() && colour.alpha() == 255);
    update();
}

QSize ScrollingRadioTitle::sizeHint() const
{
    return {std::min(m_textWidth, 240), fontMetrics().height() + 4};
}

void ScrollingRadioTitle::relayout()
{
    const double overflow = double(m_textWidth - width() + kRunOut);
    const bool move =
        m_textWidth > width() && overflow > 0 && isOnScreen() && !UiMotion::animationsOff();
    if (move) {
        m_cycle = overflow;
        if (m_offset > m_cycle)
            m_offset = 0;
        m_slot.setActive(true);
    } else {
        m_slot.setActive(false);
        m_cycle = 0;
        m_offset = 0;
    }
    update();
}

bool ScrollingRadioTitle::isOnScreen() const
{
    if (!isVisible())
        return false;
    const QWindow *w = window()->windowHandle();
    return !w || (w->visibility() != QWindow::Minimized && w->visibility() != QWindow::Hidden);
}

void ScrollingRadioTitle::watchWindow()
{
    forgetCover();
    QWidget *top = window();
    if (top != m_watchedTop) {
        if (m_watchedTop)
            m_watchedTop->removeEventFilter(this);
        m_watchedTop = top;
        if (top != this)
            top->installEventFilter(this);
    }
    QWindow *w = top->windowHandle();
    if (w == m_watched)
        return;
    if (m_watched)
        disconnect(m_watched, &QWindow::visibilityChanged, this, nullptr);
    m_watched = w;
    // A minimized window shows nothing: the beat stops until it is back.
    if (w)
        connect(w, &QWindow::visibilityChanged, this, [this] { relayout(); });
}

void ScrollingRadioTitle::tick()
{
    // The beat runs only while the title is on screen: hiding it, or minimizing its window,
    // takes it off the ticker.
    if (!isVisible())
        return;
    m_offset += m_slot.periodMs() * kPixelsPerSecond / 1000.0;
    while (m_cycle > 0 && m_offset >= m_cycle)
        m_offset -= m_cycle;
    if (stripX() == m_paintedX)
        return;
    if (paintBeatInPlace())
        return;
    // An update, not a repaint: the repaint manager then paints this opaque title alone,
    // where a repaint would walk the window's whole widget tree over its rectangle.
    update();
}

bool ScrollingRadioTitle::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watchedTop) {
        switch (event->type()) {
        case QEvent::UpdateRequest:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::LayoutRequest:
            forgetCover();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ScrollingRadioTitle::forgetCover()
{
    m_coverKnown = false;
}

const ScrollingRadioTitle::Cover &ScrollingRadioTitle::cover()
{
    if (!m_coverKnown || !m_cover.top) {
        QWidget *top = nullptr;
        m_cover.target = uncoveredRect(top, m_cover.at);
        m_cover.top = top;
        m_coverKnown = true;
    }
    return m_cover;
}

QRect ScrollingRadioTitle::uncoveredRect(QWidget *&top, QPoint &at) const
{
    // Our rectangle in the window, cut by every ancestor; empty when another widget lies over
    // any of it (later siblings are drawn over earlier ones) or an effect or mask applies.
    QRect r = rect();
    const QWidget *w = this;
    at = {};
    while (true) {
        if (w->graphicsEffect() || !w->mask().isEmpty())
            return {};
        if (w->isWindow()) {
            top = const_cast<QWidget *>(w);
            return r;
        }
        const QWidget *parent = w->parentWidget();
        at += w->pos();
        r.translate(w->pos());
        r &= parent->rect();
        if (r.isEmpty())
            return {};
        const QObjectList &kids = parent->children();
        for (qsizetype i = kids.size() - 1; i >= 0 && kids.at(i) != w; --i) {
            const QObject *kid = kids.at(i);
            if (!kid->isWidgetType())
                continue;
            const auto *sibling = static_cast<const QWidget *>(kid);
            if (!sibling->isWindow() && sibling->isVisible() && sibling->geometry().intersects(r))
                return {};
        }
        // From here on in the parent's coordinates.
        w = parent;
    }
}

bool ScrollingRadioTitle::paintBeatInPlace()
{
    // A posted update costs the event loop a second pass, and the repaint manager its walk and
    // a painter's set-up, for a strip of 20 pixels: with nothing over the title and the
    // window's buffer painted and current, the beat copies the strip's rows straight into the
    // buffer and shows them.
    if (m_paintedX < 0 || m_strip.isNull() || !testAttribute(Qt::WA_OpaquePaintEvent) ||
        m_strip.deviceIndependentSize().toSize() != QSize(m_textWidth + kRunOut + 1, height()))
        return false;
    const Cover &place = cover();
    const QRect target = place.target;
    const QPoint at = place.at;
    QWidget *top = place.top;
    if (target.isEmpty() || !top)
        return false;
    QWindow *handle = top->windowHandle();
    QBackingStore *store = top->backingStore();
    if (!handle || !store || !handle->isExposed() ||
        handle->surfaceType() != QSurface::RasterSurface || store->size() != top->size())
        return false;
    // Whole device pixels only; the strip is opaque, so its pixels read the same in either
    // 32-bit format.
    const qreal ratio = m_strip.devicePixelRatio();
    const int scale = int(ratio);
    if (scale != ratio)
        return false;
    const int x = stripX();
    const QRect to(target.topLeft() * scale, target.size() * scale);
    const QPoint from((target.x() - at.x()) * scale + x, (target.y() - at.y()) * scale);
    if (!m_strip.rect().contains(QRect(from, to.size())))
        return false;
    const QRegion region(target);
    store->beginPaint(region);
    QPaintDevice *device = store->paintDevice();
    auto *buffer = device && device->devType() == QInternal::Image ? static_cast<QImage *>(device)
                                                                   : nullptr;
    const bool fits = buffer && buffer->devicePixelRatio() == ratio &&
                      (buffer->format() == QImage::Format_RGB32 ||
                       buffer->format() == QImage::Format_ARGB32_Premultiplied) &&
                      buffer->rect().contains(to);
    if (fits) {
        uchar *bits = buffer->bits();
        const qsizetype line = buffer->bytesPerLine();
        const size_t bytes = size_t(to.width()) * 4;
        for (int row = 0; row < to.height(); ++row)
            std::memcpy(bits + (to.y() + row) * line + to.x() * 4,
                        m_strip.constScanLine(from.y() + row) + from.x() * 4, bytes);
    }
    store->endPaint();
    if (!fits)
        return false;
    m_paintedX = x;
    store->flush(region, handle);
    return true;
}

int ScrollingRadioTitle::stripX() const
{
    // The strip's ratio: asking the widget goes through its window and screen every beat.
    const qreal ratio = m_strip.isNull() ? 1.0 : m_strip.devicePixelRatio();
    return int(std::lround(m_offset * ratio));
}

const QImage &ScrollingRadioTitle::strip()
{
    const qreal ratio = devicePixelRatioF();
    // The run-out is part of the strip, so that one copy covers the whole title at any offset.
    const QSize size(m_textWidth + kRunOut + 1, height());
    if (m_strip.isNull() || m_strip.deviceIndependentSize().toSize() != size ||
        m_strip.devicePixelRatio() != ratio) {
        m_strip = QImage((QSizeF(size) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        m_strip.setDevicePixelRatio(ratio);
        // On an opaque face the strip is opaque too: each beat is a plain copy, no blending.
        m_strip.fill(testAttribute(Qt::WA_OpaquePaintEvent) ? m_background
                                                            : QColor(Qt::transparent));
        QPainter p(&m_strip);
        p.setFont(font());
        p.setPen(m_colour);
        p.drawText(QRectF(0, 0, m_textWidth + 1, size.height()),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_text);
    }
    return m_strip;
}

void ScrollingRadioTitle::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (m_slot.isActive() && m_textWidth > width()) {
        const QImage &pixels = strip();
        m_paintedX = stripX();
        const qreal ratio = pixels.devicePixelRatio();
        // Source in the strip's own pixels; the offset never runs past the run-out.
        p.drawImage(QRectF(rect()), pixels,
                     QRectF(m_paintedX, 0, width() * ratio, height() * ratio));
        return;
    }
    m_paintedX = -1;
    if (testAttribute(Qt::WA_OpaquePaintEvent))
        p.fillRect(rect(), m_background);
    p.setPen(m_colour);
    p.setClipRect(rect());
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               fontMetrics().elidedText(m_text, Qt::ElideRight, width()));
}

void ScrollingRadioTitle::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    forgetCover();
    relayout();
}

void ScrollingRadioTitle::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    watchWindow();
    relayout();
}

void ScrollingRadioTitle::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    forgetCover();
    m_slot.setActive(false);
}

void ScrollingRadioTitle::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ParentChange)
        watchWindow();
    if (event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange) {
        m_strip = QImage();
        m_textWidth = fontMetrics().horizontalAdvance(m_text);
        relayout();
    }
}
