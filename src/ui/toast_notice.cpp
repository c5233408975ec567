/*
 * Puts a short notice over a top-level window and runs its life from fade-in to deletion. show()
 * clears the window's earlier notices and builds a new one, whose constructor starts the fade-in;
 * the end of that fade starts m_stay, and m_stay calls startHiding(), which runs the same
 * animation back to zero. m_removal ticks beside this chain and ends the notice on its own.
 * place() works out size and position, and the event filter calls it again when the window or a
 * widget marked by keepClear() changes. The "tertulixGone" property marks notices that are
 * finished but not yet deleted.
 */
#include "toast_notice.h"

#include "ui/motion.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>

namespace {

constexpr int kMaxWidth = 480;
constexpr int kTopGap = 16;
// Measured to the widget's edge, shadow room included, so the painted box ends 24 + 8 = 32 px
// above the window's bottom.
constexpr int kBottomGap = 24;
constexpr int kShadow = 8; // room around the box for its shadow

constexpr const char *kKeepClear = "tertulixToastKeepClear";
constexpr int kClearGap = 8; // between the box and a widget it must not cover

QWidget *windowOf(QWidget *anchor)
{
    return anchor ? anchor->window() : nullptr;
}

} // namespace

ToastNotice *ToastNotice::current(QWidget *anchor)
{
    QWidget *window = windowOf(anchor);
    if (!window)
        return nullptr;
    // A notice given to deleteLater() stays among the children until the event loop deletes it, so
    // the mark decides, not mere presence.
    for (ToastNotice *t : window->findChildren<ToastNotice *>(Qt::FindDirectChildrenOnly)) {
        if (!t->property("tertulixGone").toBool())
            return t;
    }
    return nullptr;
}

// A notice starts watching the marked widgets when it is built, so mark a widget before that for
// its later moves to be followed.
void ToastNotice::keepClear(QWidget *widget)
{
    if (widget)
        widget->setProperty(kKeepClear, true);
}

void ToastNotice::dismissAll(QWidget *anchor)
{
    QWidget *window = windowOf(anchor);
    if (!window)
        return;
    for (ToastNotice *old : window->findChildren<ToastNotice *>(Qt::FindDirectChildrenOnly)) {
        old->setProperty("tertulixGone", true);
        old->hide();
        old->deleteLater();
    }
}

ToastNotice *ToastNotice::show(QWidget *anchor, const QString &text, int durationMs,
                               Placement placement)
{
    QWidget *window = windowOf(anchor);
    if (!window)
        return nullptr;
    // Only one at a time: the previous one goes at once, whatever its state.
    dismissAll(window);
    auto *toast = new ToastNotice(window, text, durationMs, placement);
    // The static show() of this class hides the inherited one, hence the qualified call.
    toast->QWidget::show();
    toast->raise();
    return toast;
}

ToastNotice *ToastNotice::showTitled(QWidget *anchor, const QString &title, const QString &text,
                                     int durationMs, Placement placement)
{
    ToastNotice *toast = show(anchor, title + u'\n' + text, durationMs, placement);
    if (toast) {
        // The label turns to rich text here, so both parts are escaped to appear as typed. m_text
        // keeps the plain form that place() measures.
        toast->m_label->setTextFormat(Qt::RichText);
        toast->m_label->setText(
            QStringLiteral("<b>%1</b><br>%2").arg(title.toHtmlEscaped(), text.toHtmlEscaped()));
        // The constructor placed the notice for the plain text; the bold title can need another
        // size.
        toast->place();
    }
    return toast;
}

ToastNotice::ToastNotice(QWidget *window, const QString &text, int durationMs, Placement placement)
    : QWidget(window)
    , m_label(new QLabel(text, this))
    , m_text(text)
    , m_effect(new QGraphicsOpacityEffect(this))
    , m_durationMs(durationMs)
    , m_placement(placement)
{
    setObjectName(QStringLiteral("toastNotice"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignCenter);
    // With the default automatic format, a text that looks like HTML would be rendered as such.
    m_label->setTextFormat(Qt::PlainText);
    QFont f = font();
    f.setPixelSize(13);
    m_label->setFont(f);
    QPalette pal = m_label->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    m_label->setPalette(pal);
    // A style sheet set on the application can override the palette; the label's own sheet takes
    // precedence over it.
    m_label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(kShadow + 18, kShadow + 10, kShadow + 18, kShadow + 10);
    layout->addWidget(m_label);

    // Transparent before the first paint, so the notice does not flash up ahead of its fade.
    m_effect->setOpacity(0.0);
    setGraphicsEffect(m_effect);
    window->installEventFilter(this);
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (w->property(kKeepClear).toBool())
            w->installEventFilter(this);
    }
    place();

    m_fade = new QPropertyAnimation(m_effect, "opacity", this);
    m_fade->setDuration(UiMotion::duration(kFadeMs));
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    m_fade->setEasingCurve(QEasingCurve::OutCubic);
    m_stay.setSingleShot(true);
    connect(&m_stay, &QTimer::timeout, this, &ToastNotice::startHiding);
    // Both fades end here, and m_hiding tells them apart: after the fade-in the stay begins, after
    // the fade-out the notice goes.
    connect(m_fade, &QPropertyAnimation::finished, this, [this] {
        if (m_hiding) {
            setProperty("tertulixGone", true);
            hide();
            deleteLater();
        } else {
            m_stay.start(m_durationMs);
        }
    });
    m_fade->start();
    // The latest moment it goes, whatever happened to the animations.
    m_removal.setSingleShot(true);
    connect(&m_removal, &QTimer::timeout, this, [this] {
        setProperty("tertulixGone", true);
        hide();
        deleteLater();
    });
    // Counted from construction: 2000 ms gives 2800, while two fades of 180 ms and the stay take
    // 2360.
    m_removal.start(m_durationMs + kRemovalGraceMs);
}

QString ToastNotice::text() const
{
    return m_text;
}

qreal ToastNotice::opacity() const
{
    return m_effect->opacity();
}

void ToastNotice::startHiding()
{
    if (m_hiding)
        return;
    m_hiding = true;
    m_fade->stop();
    // Starts from the opacity reached so far, so there is no jump.
    m_fade->setStartValue(m_effect->opacity());
    m_fade->setEndValue(0.0);
    m_fade->setEasingCurve(QEasingCurve::InCubic);
    m_fade->start();
}

void ToastNotice::place()
{
    QWidget *window = parentWidget();
    if (!window)
        return;
    // A window 1280 wide gives min(496, 1264) = 496 and a label of at most 444; one 400 wide gives
    // 384 and 332.
    const int maxW = std::min(kMaxWidth + 2 * kShadow, window->width() - 16);
    const int labelMax = maxW - 2 * (kShadow + 18);
    m_label->setMaximumWidth(labelMax);
    // A word-wrapped label settles on a narrow box of its own: a text that fits stays on one line.
    QFont bold = m_label->font();
    // Measured in bold because the first line of a titled notice is bold and needs more room.
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    int widest = 0;
    for (const QString &line : m_text.split(u'\n'))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    m_label->setMinimumWidth(std::min(labelMax, widest + 2));
    adjustSize();
    const QSize hint = sizeHint().boundedTo(QSize(maxW, window->height()));
    resize(hint);
    const int x = (window->width() - width()) / 2;
    const int y = m_placement == Placement::top ? kTopGap - kShadow
                                                : window->height() - height() - kBottomGap;
    // Lifted above any field it would cover (and all the fields further down).
    int top = y;
    // Lifting the box off one field can put it on another, so the search starts over after a move,
    // four times at most.
    for (int pass = 0; pass < 4; ++pass) {
        bool moved = false;
        const QRect box =
            QRect(x, top, width(), height()).adjusted(kShadow, kShadow, -kShadow, -kShadow);
        for (QWidget *w : window->findChildren<QWidget *>()) {
            if (!w->property(kKeepClear).toBool() || !w->isVisibleTo(window))
                continue;
            const QRect r(w->mapTo(window, QPoint(0, 0)), w->size());
            if (box.intersects(r.adjusted(0, -kClearGap, 0, 0))) {
                // Puts the box's lower edge kClearGap above the field: with the field at 700 and a
                // height of 52, top is 648 and the box spans 656 to 692.
                top = r.top() - kClearGap - height() + kShadow;
                moved = true;
                break;
            }
        }
        if (!moved)
            break;
    }
    // The lift stops at the window's top edge.
    move(x, std::max(0, top));
}

bool ToastNotice::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == parentWidget() && event->type() == QEvent::Resize) ||
        (watched != parentWidget() &&
         (event->type() == QEvent::Resize || event->type() == QEvent::Move ||
          event->type() == QEvent::Show || event->type() == QEvent::Hide)))
        place();
    return QWidget::eventFilter(watched, event);
}

void ToastNotice::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(kShadow, kShadow, -kShadow, -kShadow);
    // A low box gets fully round ends: 36 px high gives 18, while 80 px is held at 24.
    const qreal radius = std::min<qreal>(24, box.height() / 2);
    // Black at 26 % under the box, 2 px lower, spread over a few rings.
    for (int i = 4; i >= 1; --i) {
        QPainterPath shadow;
        // The rings overlap, so the shadow is darkest next to the box. The largest reaches 6 px
        // below it, inside the kShadow margin.
        shadow.addRoundedRect(box.adjusted(-i, -i + 2, i, i + 2), radius + i, radius + i);
        p.fillPath(shadow, QColor(0, 0, 0, int(255 * 0.26 / 5)));
    }
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    p.fillPath(path, QColor(0x21, 0x21, 0x21, int(255 * 0.95)));
}
