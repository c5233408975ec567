/*
 * Turns the current festive theme into a looping layer of falling glyphs. Theme changes set the
 * glyphs, a running animation feeds its value to setProgress, and each tick schedules a repaint
 * that places the glyphs for that moment. The glyph list and the reduced-motion flag together
 * decide whether anything is drawn, so a change to either, or to visibility, must be followed by
 * syncAnimation. An event filter on the parent keeps the layer at its size and on top.
 */
#include "ui/festive_overlay.h"

#include "state/app/app_state.h"
#include "state/settings/festive_themes.h"
#include "state/settings/reduce_motion_notifier.h"
#include "state/settings/theme_notifier.h"
#include "ui/theme.h"

#include <QChildEvent>
#include <QEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <cmath>

FestiveOverlay *FestiveOverlay::attach(AppState &app, QWidget *area)
{
    auto *overlay = new FestiveOverlay(area);
    ThemeNotifier &theme = app.theme();
    ReduceMotionNotifier &motion = app.reduceMotion();
    // Run once now and again on each theme change. With no theme to show it passes an empty list,
    // which clears the layer. The overlay is the connection's context, so the lambda is not called
    // after the overlay is gone.
    auto sync = [overlay, &theme] {
        const std::optional<QString> id = theme.festiveId();
        const std::optional<FestiveThemeEntry> entry =
            id && theme.showsFestive() ? FestiveThemes::find(*id, theme.themes()) : std::nullopt;
        overlay->setGlyphs(entry ? entry->decorations : QStringList());
        overlay->raise();
    };
    sync();
    connect(&theme, &StateNotifier::changed, overlay, sync);
    overlay->setReduceMotion(motion.value());
    connect(&motion, &StateNotifier::changed, overlay,
            [overlay, &motion] { overlay->setReduceMotion(motion.value()); });
    return overlay;
}

FestiveOverlay::FestiveOverlay(QWidget *parent)
    : QWidget(parent)
    , m_animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("festiveOverlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(FestiveGlyphs::kCycleMs);
    // Loops without end: the value runs from 0 to 1 over one cycle, then starts again at 0.
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &v) { setProgress(v.toDouble()); });
    // Always shown above the area (an empty list draws nothing), so it never waits on its
    // parents' visibility to appear.
    if (parent) {
        parent->installEventFilter(this);
        setGeometry(parent->rect());
    }
}

void FestiveOverlay::setGlyphs(const QStringList &glyphs)
{
    const QString joined = glyphs.join(QString());
    // Theme notifications can arrive with the same decorations; returning here keeps the generated
    // glyphs and their layouts. The emptiness test tells an empty list from one holding only empty
    // strings, as both join to the same text.
    if (joined == m_joined && !m_glyphs.isEmpty() == !glyphs.isEmpty())
        return;
    m_joined = joined;
    m_glyphs = FestiveGlyphs::generate(glyphs);
    m_cache.clear();
    // Stopped rather than paused, so the next set of glyphs begins its cycle at 0.
    if (m_glyphs.isEmpty())
        m_animation->stop();
    syncAnimation();
    update();
}

void FestiveOverlay::setReduceMotion(bool on)
{
    m_reduceMotion = on;
    syncAnimation();
    update();
}

bool FestiveOverlay::isAnimating() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

void FestiveOverlay::syncAnimation()
{
    // isVisible() is also false while an ancestor is hidden, so a covered page pauses the glyphs.
    // Pausing keeps the position, and resume() goes on from there; start() serves only the stopped
    // state.
    const bool wanted = !drawsNothing() && isVisible();
    if (wanted && m_animation->state() == QAbstractAnimation::Paused)
        m_animation->resume();
    else if (wanted && m_animation->state() == QAbstractAnimation::Stopped)
        m_animation->start();
    else if (!wanted && m_animation->state() == QAbstractAnimation::Running)
        m_animation->pause();
}

void FestiveOverlay::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    syncAnimation();
}

void FestiveOverlay::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    syncAnimation();
}

void FestiveOverlay::setProgress(double t)
{
    m_t = t;
    if (drawsNothing())
        return;
    // A stacked parent raises its current page; the glyphs stay above it.
    if (QWidget *parent = parentWidget(); parent && parent->children().last() != this)
        raise();
    update();
}

const QStaticText &FestiveOverlay::laidOut(const FallingGlyph &g)
{
    // Sizes that round alike share one layout: 17.6 and 18.3 both end in "@18". paintFrame rounds
    // the same way, so the font it sets matches the one prepared here.
    const QString key = g.glyph + u'@' + QString::number(std::lround(g.size));
    auto it = m_cache.find(key);
    if (it == m_cache.end()) {
        QStaticText text(g.glyph);
        text.setTextFormat(Qt::PlainText);
        text.prepare(QTransform(), UiTheme::fontPx(int(std::lround(g.size))));
        it = m_cache.insert(key, text);
    }
    // The reference points into the cache and holds only until the next insertion or clear;
    // paintFrame draws with it at once.
    return *it;
}

void FestiveOverlay::paintFrame(QPainter &painter, const QSize &size)
{
    if (drawsNothing() || size.width() <= 0 || size.height() <= 0)
        return;
    // The painter may belong to a caller, so the opacity and font set below are undone at the end.
    painter.save();
    painter.setOpacity(FestiveGlyphs::kOpacity);
    for (const FallingGlyph &g : std::as_const(m_glyphs)) {
        const QPointF at = FestiveGlyphs::position(g, m_t, size.width(), size.height());
        painter.setFont(UiTheme::fontPx(int(std::lround(g.size))));
        painter.drawStaticText(at, laidOut(g));
    }
    painter.restore();
}

void FestiveOverlay::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintFrame(p, size());
}

bool FestiveOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    // Stays above what the area adds later.
    if (watched == parentWidget() &&
        (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildPolished ||
         event->type() == QEvent::Show)) {
        // A parent's child list follows stacking order, the last one being topmost. Raising only
        // when another child is last avoids needless restacking.
        const QList<QObject *> &siblings = parentWidget()->children();
        if (!siblings.isEmpty() && siblings.last() != this)
            raise();
    }
    return QWidget::eventFilter(watched, event);
}

void FestiveOverlay::changeEvent(QEvent *event)
{
    // A new font set lays the glyphs out again.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange)
        m_cache.clear();
    QWidget::changeEvent(event);
}
