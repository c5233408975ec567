/*
 * Covers a widget with an opaque panel while loading is on, showing a turning emblem, a fixed text
 * and a filling bar. The view passes theme and motion settings down to the emblem and the bar, and
 * each of these owns an endless animation whose values reach its painting through setProgress.
 * Showing or hiding the view also sends show and hide events to these children, which start or
 * stop their animations by themselves. The loading flag decides visibility and survives a move to
 * another widget, while an event filter on the covered widget keeps the sizes equal.
 */
#include "ui/channel_loading_view.h"

#include "state/app/app_state.h"
#include "state/settings/reduce_motion_notifier.h"
#include "ui/theme.h"

#include <QConicalGradient>
#include <QEasingCurve>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>
#include <numbers>

namespace {

// Slow at both ends of the round.
const QEasingCurve &easeInOut()
{
    // Built on first use and then shared. The curve is symmetric: progress 0.5 gives about 0.5,
    // while values near 0 and 1 change slowly.
    static const QEasingCurve curve = [] {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
        return c;
    }();
    return curve;
}

// Returns a stopped animation running from 0 to 1 without end (loop count -1). The owner is its
// parent and deletes it; runWhile starts it.
QVariantAnimation *looping(QObject *owner, int ms)
{
    auto *a = new QVariantAnimation(owner);
    a->setStartValue(0.0);
    a->setEndValue(1.0);
    a->setDuration(ms);
    a->setLoopCount(-1);
    return a;
}

// Runs only while it is seen and motion is allowed.
void runWhile(QVariantAnimation *a, bool run)
{
    // Starting from the stopped state begins a new round at 0, so a widget hidden halfway does not
    // resume where it left off.
    if (run && a->state() != QAbstractAnimation::Running)
        a->start();
    else if (!run && a->state() != QAbstractAnimation::Stopped)
        a->stop();
}

} // namespace

// ---- LoadingEmblem ----

LoadingEmblem::LoadingEmblem(QWidget *parent)
    : QWidget(parent)
    , m_animation(looping(this, 2000))
{
    setFixedSize(144, 144); // room for the 1.2 pulse of the 120 px circle
    setAccessibleName(QStringLiteral("Cargando canal"));
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &v) { setProgress(v.toDouble()); });
}

void LoadingEmblem::setTheme(const ColorTheme &theme)
{
    m_theme = theme;
    update();
}

void LoadingEmblem::setReduceMotion(bool on)
{
    m_reduceMotion = on;
    // The rest pose is no turn at scale 1; without this reset the emblem would freeze at whatever
    // angle and size it had reached.
    if (on)
        setProgress(0);
    sync();
}

bool LoadingEmblem::isMoving() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

void LoadingEmblem::setProgress(double t)
{
    // One full turn and one pulse per round. At t = 0.5 the turn is pi and the scale peaks at 1.2;
    // at 0.25 and 0.75 the scale is about 1.1. At t = 1 the turn is 2 pi and the scale 1, which
    // looks the same as t = 0, so the loop has no jump.
    const QEasingCurve &c = easeInOut();
    m_turn = c.valueForProgress(t) * 2 * std::numbers::pi;
    m_scale = t < 0.5 ? 1.0 + 0.2 * c.valueForProgress(t * 2)
                      : 1.2 - 0.2 * c.valueForProgress((t - 0.5) * 2);
    update();
}

void LoadingEmblem::sync()
{
    runWhile(m_animation, isVisible() && !m_reduceMotion);
}

void LoadingEmblem::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    sync();
}

void LoadingEmblem::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    sync();
}

void LoadingEmblem::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // With the origin at the centre first, the scale and the rotation both act about the middle of
    // the emblem, and everything below is drawn around (0, 0).
    p.translate(QRectF(rect()).center());
    p.scale(m_scale, m_scale);
    p.rotate(m_turn * 180 / std::numbers::pi);
    const QColor primary = UiTheme::color(m_theme.primary);
    QConicalGradient g(QPointF(0, 0), 0);
    g.setColorAt(0.0, primary);
    g.setColorAt(0.33, UiTheme::color(m_theme.secondary));
    g.setColorAt(0.66, UiTheme::color(m_theme.accent));
    // The last stop repeats the first colour, so no seam shows where the sweep closes.
    g.setColorAt(1.0, primary);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(QPointF(0, 0), 60, 60);
    // Covers the middle of the disc, leaving a ring 60 - 52 = 8 px wide. It blends in because the
    // view behind fills itself with the same background colour.
    p.setBrush(UiTheme::color(m_theme.background));
    p.drawEllipse(QPointF(0, 0), 52, 52);
    // The chat bubble's outline, 50 px.
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(-21, -19, 42, 32), 7, 7);
    QPainterPath tail;
    tail.moveTo(-12, 12);
    tail.lineTo(-16, 23);
    tail.lineTo(-2, 12);
    // The tail starts at y = 12, inside the body that ends at y = 13, so uniting them gives one
    // outline with no stroke across the join.
    bubble = bubble.united(tail);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(primary, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(bubble);
}

// ---- LoadingBar ----

LoadingBar::LoadingBar(QWidget *parent)
    : QWidget(parent)
    , m_animation(looping(this, 1600))
{
    setFixedSize(200, 4);
    setAccessibleName(QStringLiteral("Progreso de carga del canal"));
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &v) { setProgress(v.toDouble()); });
}

void LoadingBar::setTheme(const ColorTheme &theme)
{
    m_theme = theme;
    update();
}

void LoadingBar::setReduceMotion(bool on)
{
    m_reduceMotion = on;
    if (on)
        setProgress(0.5); // a still half, so the bar still reads as loading
    sync();
}

bool LoadingBar::isMoving() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

void LoadingBar::setProgress(double t)
{
    // The clamp keeps the filled part within the track. There is no easing here: the bar grows
    // evenly and drops back to empty at each new round.
    m_filled = std::clamp(t, 0.0, 1.0);
    update();
}

void LoadingBar::sync()
{
    runWhile(m_animation, isVisible() && !m_reduceMotion);
}

void LoadingBar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    sync();
}

void LoadingBar::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    sync();
}

void LoadingBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    const qreal radius = r.height() / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(UiTheme::color(m_theme.surface));
    p.drawRoundedRect(r, radius, radius);
    if (m_filled <= 0)
        return;
    const QRectF part(r.left(), r.top(), r.width() * m_filled, r.height());
    // The gradient spans the filled part, not the track: at 0.25 the part is 50 px wide and the
    // secondary colour sits at 25 px.
    QLinearGradient g(part.topLeft(), part.topRight());
    g.setColorAt(0.0, UiTheme::color(m_theme.primary));
    g.setColorAt(0.5, UiTheme::color(m_theme.secondary));
    g.setColorAt(1.0, UiTheme::color(m_theme.accent));
    p.setBrush(g);
    p.drawRoundedRect(part, radius, radius);
}

// ---- ChannelLoadingView ----

ChannelLoadingView *ChannelLoadingView::attach(AppState &app, QWidget *over)
{
    auto *view = new ChannelLoadingView(over);
    ThemeNotifier &theme = app.theme();
    ReduceMotionNotifier &motion = app.reduceMotion();
    view->setTheme(theme.value());
    view->setReduceMotion(motion.value());
    // The setters above apply the current values; these connections bring later ones. With the
    // view as context, they end when it is destroyed.
    connect(&theme, &StateNotifier::changed, view, [view, &theme] { view->setTheme(theme.value()); });
    connect(&motion, &StateNotifier::changed, view,
            [view, &motion] { view->setReduceMotion(motion.value()); });
    return view;
}

ChannelLoadingView::ChannelLoadingView(QWidget *over)
    : QWidget(over)
    , m_emblem(new LoadingEmblem(this))
    , m_status(new QLabel(QStringLiteral("Cargando canal"), this))
    , m_bar(new LoadingBar(this))
{
    setObjectName(QStringLiteral("channelLoadingView"));
    setAccessibleName(QStringLiteral("Cargando canal"));
    m_status->setFont(UiTheme::fontPx(16));
    m_status->setAlignment(Qt::AlignCenter);
    auto *column = new QVBoxLayout(this);
    column->addStretch(1);
    column->addWidget(m_emblem, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    column->addWidget(m_status, 0, Qt::AlignHCenter);
    column->addSpacing(8);
    column->addWidget(m_bar, 0, Qt::AlignHCenter);
    column->addStretch(1);
    setVisible(false);
    follow(over);
}

void ChannelLoadingView::setTheme(const ColorTheme &theme)
{
    m_theme = theme;
    m_emblem->setTheme(theme);
    m_bar->setTheme(theme);
    // Changes only the text colour on a copy of the label's palette, keeping its other roles.
    QPalette pal = m_status->palette();
    pal.setColor(QPalette::WindowText, UiTheme::color(theme.textSecondary));
    m_status->setPalette(pal);
    update();
}

void ChannelLoadingView::setReduceMotion(bool on)
{
    m_emblem->setReduceMotion(on);
    m_bar->setReduceMotion(on);
}

void ChannelLoadingView::follow(QWidget *over)
{
    // With no widget given, the view keeps its present parent and filter.
    if (!over)
        return;
    // The old parent must be released before setParent, after which parentWidget() names the new
    // one.
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
    setParent(over);
    over->installEventFilter(this);
    setGeometry(over->rect());
    // Changing the parent hides a widget, so a view that was loading has to be shown again, and
    // raised above the new parent's other children.
    setVisible(m_loading);
    if (m_loading)
        raise();
}

void ChannelLoadingView::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    setVisible(loading);
    if (loading)
        raise();
}

QString ChannelLoadingView::statusText() const
{
    return m_status->text();
}

void ChannelLoadingView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), UiTheme::color(m_theme.background));
}

bool ChannelLoadingView::eventFilter(QObject *watched, QEvent *event)
{
    // No layout of the covered widget manages the view, so its geometry is set by hand. The event
    // is passed on, and the covered widget still handles its own resize.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}
