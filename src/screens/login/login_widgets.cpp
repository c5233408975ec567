/*
 * Paints the small controls of the login screens by hand and makes their icons and field buttons
 * usable from the keyboard. The widgets share one pattern: a setter or a timer changes a few
 * members and calls update(), and paintEvent() draws from those members and the palette, so a
 * palette change shows at the next repaint. The progress bar and the fading label add a
 * QVariantAnimation that feeds the drawn value step by step. Icons are drawn from text glyphs on
 * first use, and links get their own accessibility interface.
 */
#include "login_widgets.h"

#include "ui/theme.h"

#include <QAccessibleWidget>
#include <QAction>
#include <QIconEngine>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVariantAnimation>

namespace LoginGlyphs {

namespace {

// Draws its glyph the first time the icon is painted or measured: screens make many icons
// that are never shown (views and dialogs not open yet), and a colour emoji glyph is decoded
// and scaled each time it is drawn. Once drawn it is the plain pixmap icon.
class GlyphIconEngine : public QIconEngine
{
public:
    GlyphIconEngine(const QString &glyph, const QColor &colour, const QFont &font, int size)
        : m_glyph(glyph)
        , m_colour(colour)
        , m_font(font)
        , m_size(size)
    {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode,
               QIcon::State state) override
    {
        drawn().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        // The size is taken as it comes: a ratio of 1.0 keeps the inner icon from applying the
        // application's pixel ratio on top.
        return drawn().pixmap(size, 1.0, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return drawn().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return drawn().availableSizes(mode, state);
    }
    // Copies m_icon too. A clone of a drawn engine shares the finished picture; a clone of an
    // undrawn one draws its own later.
    QIconEngine *clone() const override { return new GlyphIconEngine(*this); }

private:
    // The null m_icon doubles as the "not drawn yet" flag. The pixmap has twice the pixels but
    // keeps logical coordinates: for size 18 it is 36 by 36 pixels, and the glyph is still laid
    // out in an 18 by 18 rectangle.
    const QIcon &drawn()
    {
        if (m_icon.isNull()) {
            const qreal ratio = 2.0;
            QPixmap pixmap(QSize(m_size, m_size) * ratio);
            pixmap.setDevicePixelRatio(ratio);
            // A new pixmap holds undefined pixels, so it is cleared before the glyph goes on it.
            pixmap.fill(Qt::transparent);
            QPainter p(&pixmap);
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::TextAntialiasing);
            QFont f = m_font;
            f.setPixelSize(m_size);
            p.setFont(f);
            p.setPen(m_colour);
            p.drawText(QRectF(0, 0, m_size, m_size), Qt::AlignCenter, m_glyph);
            // The painter has to let go of the pixmap before it is copied into the icon.
            p.end();
            m_icon = QIcon(pixmap);
        }
        return m_icon;
    }

    QString m_glyph;
    QColor m_colour;
    QFont m_font;
    int m_size;
    QIcon m_icon;
};

} // namespace

QIcon icon(const QString &glyph, const QColor &colour, int size)
{
    // The QIcon owns the engine and deletes it. The theme font is read now, so an icon made
    // earlier keeps the font it was given.
    return QIcon(new GlyphIconEngine(glyph, colour, UiTheme::font(), size));
}

} // namespace LoginGlyphs

// ---- ProgressLine ----

ProgressLine::ProgressLine(int thickness, QWidget *parent)
    : QWidget(parent)
    , m_thickness(thickness)
{
    setFixedHeight(thickness);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// m_value is the clamped target and m_shown what is painted. A call in mid-move starts from the
// painted spot: going from 0.2 to 0.6 and told 1.0 when at 0.4, the bar runs on from 0.4 without a
// jump.
void ProgressLine::setValue(double value, int durationMs)
{
    m_value = qBound(0.0, value, 1.0);
    // A move still running would overwrite m_shown at its next step and undo the direct jump
    // below.
    if (m_move)
        m_move->stop();
    if (durationMs <= 0 || m_value == m_shown) {
        m_shown = m_value;
        update();
        return;
    }
    if (!m_move) {
        m_move = new QVariantAnimation(this);
        connect(m_move, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_shown = v.toDouble();
            update();
        });
    }
    m_move->setStartValue(m_shown);
    m_move->setEndValue(m_value);
    m_move->setDuration(durationMs);
    m_move->start();
}

QSize ProgressLine::sizeHint() const
{
    return {200, m_thickness};
}

void ProgressLine::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    const qreal radius = r.height() / 2.0;
    p.setPen(Qt::NoPen);
    p.setBrush(UiTheme::withAlpha(palette().color(QPalette::WindowText), 0.12));
    p.drawRoundedRect(r, radius, radius);
    if (m_shown > 0) {
        QRectF filled = r;
        // Never narrower than it is high, so the ends stay round: at 200 by 4, a value of 0.01
        // gives 2 pixels and is widened to 4. Zero draws no filled part.
        filled.setWidth(qMax(r.height(), r.width() * m_shown));
        p.setBrush(palette().color(QPalette::Highlight));
        p.drawRoundedRect(filled, radius, radius);
    }
}

namespace {

// A key the focused button does not use would go on to its field: a password typed after one
// Tab too few would land, readable, in the nick. The button keeps such keys; Enter presses it.
class FieldButtonKeys : public QObject
{
public:
    using QObject::QObject;

protected:
    // Returning true swallows the key. Tab, Space and Escape pass, so focus moves, the button's
    // own Space handling and closing a dialog still work. Keys without text, such as the arrows,
    // pass as well; Delete is named because it may carry no text.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Space:
        case Qt::Key_Escape:
            return false;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (auto *button = qobject_cast<QAbstractButton *>(watched))
                button->click();
            return true;
        default:
            return !key->text().isEmpty() || key->key() == Qt::Key_Delete;
        }
    }
};

} // namespace

QAction *addFieldGlyph(QLineEdit *field, const QString &glyph, const QColor &colour,
                       const QString &name)
{
    QAction *action = field->addAction(LoginGlyphs::icon(glyph, colour), QLineEdit::LeadingPosition);
    action->setText(name);
    // The field is the context object, so the connection ends with it and the lambda cannot run on
    // a deleted field.
    QObject::connect(action, &QAction::triggered, field,
                     [field] { field->setFocus(Qt::MouseFocusReason); });
    return action;
}

void reachableByTab(QAction *fieldAction)
{
    if (!fieldAction)
        return;
    // The associated objects include the line edit itself; the cast picks out the buttons. The
    // action must already be in its field, or there is no button to find.
    for (QObject *o : fieldAction->associatedObjects()) {
        if (auto *button = qobject_cast<QAbstractButton *>(o)) {
            // TabFocus, not StrongFocus: a click on the button does not take the focus away from
            // the field.
            button->setFocusPolicy(Qt::TabFocus);
            // The button is the filter's parent, so both go together.
            button->installEventFilter(new FieldButtonKeys(button));
        }
    }
}

// ---- FadingLabel ----

FadingLabel::FadingLabel(QWidget *parent)
    : QWidget(parent)
    , m_animation(new QVariantAnimation(this))
{
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_progress = v.toDouble();
        update();
    });
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void FadingLabel::setText(const QString &text)
{
    // Setting the same text again must not restart the fade.
    if (text == m_text)
        return;
    m_previous = m_text;
    m_text = text;
    // sizeHint() measures the new text only, so the layout has to ask again.
    updateGeometry();
    // With no old text or no fade time there is nothing to blend, and the new text stands at full
    // strength at once.
    if (m_previous.isEmpty() || m_fadeMs <= 0) {
        m_progress = 1.0;
        update();
        return;
    }
    m_animation->stop();
    m_animation->setDuration(m_fadeMs);
    m_progress = 0.0;
    m_animation->start();
}

QSize FadingLabel::sizeHint() const
{
    const QFontMetrics fm(font());
    return {fm.horizontalAdvance(m_text) + 8, fm.height() + 4};
}

QSize FadingLabel::minimumSizeHint() const
{
    // A minimum width of 0 lets the layout make the label narrower than its text, so a long
    // message does not force the window wider.
    return {0, QFontMetrics(font()).height() + 4};
}

void FadingLabel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font());
    const QColor colour = palette().color(foregroundRole());
    if (m_progress < 1.0 && !m_previous.isEmpty()) {
        // The two opacities add up to 1: at a progress of 0.25 the old text is drawn at 0.75 and
        // the new one at 0.25.
        p.setOpacity(1.0 - m_progress);
        p.setPen(colour);
        p.drawText(rect(), int(m_alignment | Qt::AlignVCenter), m_previous);
    }
    p.setOpacity(m_progress);
    p.setPen(colour);
    p.drawText(rect(), int(m_alignment | Qt::AlignVCenter), m_text);
}

// ---- ToggleSwitch ----

ToggleSwitch::ToggleSwitch(QWidget *parent)
    : QAbstractButton(parent)
{
    // QAbstractButton then flips the state on a click or Space and repaints; paintEvent() needs
    // only isChecked().
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

QSize ToggleSwitch::sizeHint() const
{
    return {40, 22};
}

void ToggleSwitch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 3, -1, -3);
    const qreal r = track.height() / 2;
    const QColor on = palette().color(QPalette::Highlight);
    const QColor off = UiTheme::withAlpha(palette().color(QPalette::WindowText), 0.25);
    p.setPen(Qt::NoPen);
    p.setBrush(isChecked() ? on : off);
    p.drawRoundedRect(track, r, r);
    // At the hinted 40 by 22 the knob is 18 wide and sits at x = 2 when off and at 40 - 18 - 2 =
    // 20 when on, the same gap on both sides.
    const qreal d = rect().height() - 4;
    const qreal x = isChecked() ? rect().width() - d - 2 : 2;
    p.setBrush(Qt::white);
    p.setPen(QPen(UiTheme::withAlpha(Qt::black, 0.15), 1));
    p.drawEllipse(QRectF(x, 2, d, d));
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(UiTheme::withAlpha(on, 0.6), 1.5));
        p.drawRoundedRect(track.adjusted(-1, -1, 1, 1), r + 1, r + 1);
    }
}

// ---- ThemeSwatch ----

ThemeSwatch::ThemeSwatch(const ColorTheme &theme, QWidget *parent)
    : QAbstractButton(parent)
    , m_theme(theme)
{
    setFixedSize(40, 40);
    setCursor(Qt::PointingHandCursor);
    setToolTip(theme.name);
    // The swatch paints no text, so the name is what a screen reader has to tell one from another.
    setAccessibleName(theme.name);
}

void ThemeSwatch::setCurrent(bool on)
{
    m_current = on;
    update();
}

void ThemeSwatch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor first = UiTheme::color(m_theme.primary);
    const QColor second = UiTheme::color(m_theme.secondary);
    // Leaves 3 pixels around the circle for the halo of the current theme and for half of its
    // white ring.
    QRectF circle = QRectF(rect()).adjusted(3, 3, -3, -3);
    if (m_current) {
        p.setPen(Qt::NoPen);
        p.setBrush(UiTheme::withAlpha(first, 0.35));
        p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
    QLinearGradient g(circle.topLeft(), circle.bottomRight());
    g.setColorAt(0, first);
    g.setColorAt(1, second);
    p.setBrush(g);
    p.setPen(m_current ? QPen(Qt::white, 3) : QPen(UiTheme::withAlpha(Qt::black, 0.12), 1));
    p.drawEllipse(circle);
    if (m_current) {
        QPen pen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        const QPointF c = circle.center();
        QPainterPath tick;
        tick.moveTo(c + QPointF(-6, 0));
        tick.lineTo(c + QPointF(-2, 4));
        tick.lineTo(c + QPointF(6, -4));
        p.setBrush(Qt::NoBrush);
        p.drawPath(tick);
    }
    // The swatch the Tab key is on.
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        // The pen is centred on the outline, so an inset of 1 keeps its 2 pixels inside the
        // widget.
        p.setPen(QPen(palette().color(QPalette::Highlight), 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
}

// ---- RoundedPanel ----

RoundedPanel::RoundedPanel(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground, false);
}

void RoundedPanel::setLook(const QColor &fill, const QColor &border, int radius, double borderWidth)
{
    m_fill = fill;
    m_border = border;
    m_radius = radius;
    m_borderWidth = borderWidth;
    update();
}

void RoundedPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half of a border's pen falls outside its outline, so the shape shrinks by half the width: 1
    // pixel for a border of 2. An invalid or fully transparent border counts as none and leaves
    // the fill at full size.
    const qreal half = m_border.isValid() && m_border.alpha() > 0 ? m_borderWidth / 2 : 0;
    const QRectF r = QRectF(rect()).adjusted(half, half, -half, -half);
    p.setBrush(m_fill.isValid() ? m_fill : Qt::transparent);
    p.setPen(half > 0 ? QPen(m_border, m_borderWidth) : Qt::NoPen);
    p.drawRoundedRect(r, m_radius, m_radius);
}

// ---- LinkLabel ----

namespace {

// A screen reader announces it as a link it can follow, not as static text.
class LinkLabelAccessible : public QAccessibleWidget
{
public:
    explicit LinkLabelAccessible(QWidget *w)
        : QAccessibleWidget(w, QAccessible::Link)
    {}
    // An accessible name set on the widget wins; without one the label's visible text serves as
    // the name.
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<QLabel *>(widget())->text();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override
    {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &action) override
    {
        // The same signal as a click or a key, so slots need no separate path for assistive tools.
        if (action == pressAction())
            Q_EMIT static_cast<LinkLabel *>(widget())->clicked();
        else
            QAccessibleWidget::doAction(action);
    }
};

// Qt asks installed factories by class name. Null means "not mine" and lets it go on looking, so
// other widgets keep their usual interface.
QAccessibleInterface *linkLabelAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("LinkLabel") && object && object->isWidgetType())
        return new LinkLabelAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

} // namespace

LinkLabel::LinkLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    // A static local is initialised once, so the factory is installed with the first label and not
    // again for later ones.
    static const bool factory = [] {
        QAccessible::installFactory(linkLabelAccessible);
        return true;
    }();
    Q_UNUSED(factory);
    setCursor(Qt::PointingHandCursor);
    setForegroundRole(QPalette::Link);
    setFocusPolicy(Qt::StrongFocus);
}

void LinkLabel::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
        event->key() == Qt::Key_Space) {
        Q_EMIT clicked();
        event->accept();
        return;
    }
    // Other keys go to QLabel, so Tab and the parent's shortcuts keep working.
    QLabel::keyPressEvent(event);
}

void LinkLabel::focusInEvent(QFocusEvent *event)
{
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    QLabel::focusInEvent(event);
}

void LinkLabel::focusOutEvent(QFocusEvent *event)
{
    QFont f = font();
    f.setUnderline(false);
    setFont(f);
    QLabel::focusOutEvent(event);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // The release must still be over the label: dragging off it before letting go cancels the
    // click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
    QLabel::mouseReleaseEvent(event);
}

// ---- BusySpinner ----

BusySpinner::BusySpinner(int diameter, QWidget *parent)
    : QWidget(parent)
    , m_diameter(diameter)
{
    setFixedSize(diameter, diameter);
    auto *timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this] {
        // 30 degrees every 80 ms makes 12 steps, a full turn in 960 ms. The remainder keeps the
        // angle between 0 and 330.
        m_angle = (m_angle + 30) % 360;
        update();
    });
    timer->start(80);
}

void BusySpinner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
    p.setPen(QPen(UiTheme::withAlpha(palette().color(QPalette::WindowText), 0.15), 3));
    p.drawEllipse(r);
    p.setPen(QPen(palette().color(QPalette::Highlight), 3, Qt::SolidLine, Qt::RoundCap));
    // drawArc() counts in sixteenths of a degree, anticlockwise. The minus sign makes it turn
    // clockwise: an angle of 30 starts at -480, and the arc spans 100 degrees.
    p.drawArc(r, -m_angle * 16, 100 * 16);
}
