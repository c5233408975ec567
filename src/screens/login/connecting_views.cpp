/*
 * Provides the widgets shown while a connection is being made. Two of them, a full-screen view and
 * a compact inline one, are driven from outside: each new step number goes through LoginFlow to
 * become a bar value and a text, and both move together. The third waits for a channel and runs by
 * itself, with looping animations and a single timer that later reveals the retry and disconnect
 * buttons. It does no connecting of its own but hands the clicks to the callbacks it was given.
 */
#include "connecting_views.h"

#include "screens/login/login_widgets.h"
#include "state/login/login_flow.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

// ---- FullScreenConnectingView ----

FullScreenConnectingView::FullScreenConnectingView(QWidget *parent)
    : QWidget(parent)
    , m_title(new QLabel(QStringLiteral("Conectando a Vexaria Radio"), this))
    , m_bar(new ProgressLine(4, this))
    , m_step(new FadingLabel(this))
    , m_channel(new QLabel(this))
{
    setObjectName(QStringLiteral("fullScreenConnecting"));
    setAutoFillBackground(true);
    m_title->setFont(UiTheme::fontPx(18, QFont::DemiBold));
    m_title->setAlignment(Qt::AlignCenter);
    m_step->setFont(UiTheme::fontPx(14));
    m_channel->setFont(UiTheme::fontPx(12));
    m_channel->setAlignment(Qt::AlignCenter);
    m_channel->setForegroundRole(QPalette::PlaceholderText);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(48, 0, 48, 0);
    column->addStretch(1);
    column->addWidget(m_title);
    column->addSpacing(32);
    auto *barRow = new QHBoxLayout;
    // The stretches share the width 1 : 4 : 1 within the bar's limits. A row of 504 px gives the
    // bar about 336; a row of 704 would give it 469, so it stops at 360 and the sides take the
    // rest.
    barRow->addStretch(1);
    m_bar->setMaximumWidth(360);
    m_bar->setMinimumWidth(160);
    barRow->addWidget(m_bar, 4);
    barRow->addStretch(1);
    column->addLayout(barRow);
    column->addSpacing(20);
    column->addWidget(m_step);
    column->addSpacing(12);
    column->addWidget(m_channel);
    column->addStretch(1);
    // Fills in the first step at once, so the view is complete before the first call from outside.
    // The step text is still empty here, which makes the bar's duration 0.
    setProgress(0, QString());
}

// Step 2, for example, puts the bar at 3/5 = 0.6. The bar has to be set before the text, because
// its duration depends on whether an earlier text is there to fade from.
void FullScreenConnectingView::setProgress(int step, const QString &channel)
{
    // The bar moves while the step text cross-fades: never one step's bar under another's text.
    m_bar->setValue(LoginFlow::progressValue(step),
                    m_step->text().isEmpty() ? 0 : m_step->fadeMs());
    m_step->setText(LoginFlow::connectStepText(step));
    // The prefix stays even when the channel is empty.
    m_channel->setText(QStringLiteral("Canal: ") + channel);
}

QString FullScreenConnectingView::stepText() const
{
    return m_step->text();
}

double FullScreenConnectingView::progress() const
{
    return m_bar->value();
}

double FullScreenConnectingView::shownProgress() const
{
    return m_bar->shownValue();
}

QString FullScreenConnectingView::channelText() const
{
    return m_channel->text();
}

// ---- InlineConnectProgress ----

InlineConnectProgress::InlineConnectProgress(QWidget *parent)
    : QWidget(parent)
    , m_bar(new ProgressLine(3, this))
    , m_step(new FadingLabel(this))
{
    setObjectName(QStringLiteral("inlineProgress"));
    m_step->setFont(UiTheme::fontPx(13));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 12, 0, 12);
    column->setSpacing(12);
    column->addWidget(m_bar);
    column->addWidget(m_step);
    // Puts the first step in place without animation, as the label has no text yet.
    setStep(0);
}

// Keeps the same order as FullScreenConnectingView::setProgress(): the bar looks at the old text
// to choose its duration, then the text changes.
void InlineConnectProgress::setStep(int step)
{
    m_bar->setValue(LoginFlow::progressValue(step),
                    m_step->text().isEmpty() ? 0 : m_step->fadeMs());
    m_step->setText(LoginFlow::connectStepText(step));
}

QString InlineConnectProgress::stepText() const
{
    return m_step->text();
}

double InlineConnectProgress::progress() const
{
    return m_bar->value();
}

// ---- ChannelConnectingScreen ----

namespace {

// The chat bubble in a turning ring of the palette's colours.
class ConnectingLogo : public QWidget
{
public:
    // Keeps its own copy of the palette, so the caller's may go away while the ring is still
    // turning.
    ConnectingLogo(const ColorTheme &palette, QWidget *parent)
        : QWidget(parent)
        , m_palette(palette)
    {
        setFixedSize(96, 96);
        // As a child of the widget, the endless animation ends with it.
        auto *spin = new QVariantAnimation(this);
        spin->setStartValue(0.0);
        spin->setEndValue(360.0);
        // One turn in 2.4 s, so after 600 ms the angle is 90 degrees.
        spin->setDuration(2400);
        spin->setLoopCount(-1);
        // update() only schedules a repaint; the drawing itself happens in paintEvent() with the
        // latest angle.
        connect(spin, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_angle = v.toDouble();
            update();
        });
        spin->start();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The 6 px pen reaches 3 px to each side of the line. With an inset of 5, the outer edge
        // stays 2 px inside the widget and isn't cut off.
        const QRectF ring = QRectF(rect()).adjusted(5, 5, -5, -5);
        // Gradient angles count counter-clockwise, so the minus sign makes the colours run
        // clockwise as m_angle grows. The circle itself stays still.
        QConicalGradient g(ring.center(), -m_angle);
        g.setColorAt(0.0, UiTheme::color(m_palette.primary));
        g.setColorAt(0.5, UiTheme::color(m_palette.secondary));
        g.setColorAt(1.0, UiTheme::color(m_palette.accent));
        p.setPen(QPen(QBrush(g), 6, Qt::SolidLine, Qt::RoundCap));
        p.drawEllipse(ring);
        // The bubble.
        const QRectF bubble(30, 32, 36, 26);
        QPainterPath path;
        path.addRoundedRect(bubble, 8, 8);
        QPolygonF tail;
        // The tail starts at y 57, 1 px above the bubble's lower edge at 32 + 26 = 58, so the
        // shapes overlap and simplified() can merge them.
        tail << QPointF(38, 57) << QPointF(36, 66) << QPointF(47, 57);
        path.addPolygon(tail);
        p.setPen(Qt::NoPen);
        p.setBrush(UiTheme::color(m_palette.primary));
        p.drawPath(path.simplified());
        // Taken from the primary colour so that the dots stand out in whichever palette is used.
        p.setBrush(UiTheme::contrastOn(UiTheme::color(m_palette.primary)));
        // The dots sit at x 39, 48 and 57, with the middle one at the bubble's centre, (48, 45).
        for (int i = 0; i < 3; ++i)
            p.drawEllipse(QPointF(39 + i * 9, 45), 2.6, 2.6);
    }

private:
    ColorTheme m_palette;
    double m_angle = 0;
};

} // namespace

// Passes on the default timings; the other constructor lets the caller choose how long the wait
// may last before it counts as slow.
ChannelConnectingScreen::ChannelConnectingScreen(const ColorTheme &palette, const QString &name,
                                                 std::function<void()> retry,
                                                 std::function<void()> disconnect, QWidget *parent)
    : ChannelConnectingScreen(palette, name, std::move(retry), std::move(disconnect), Timings{},
                              parent)
{}

// Builds the whole screen, starts its animations and arms the timer, so the wait is counted from
// construction and not from when the screen is first shown.
ChannelConnectingScreen::ChannelConnectingScreen(const ColorTheme &palette, const QString &name,
                                                 std::function<void()> retry,
                                                 std::function<void()> disconnect, Timings timings,
                                                 QWidget *parent)
    : QWidget(parent)
    , m_palette(palette)
    , m_title(new QLabel(this))
    , m_status(new QLabel(QStringLiteral("Cargando canal"), this))
    , m_buttons(new QWidget(this))
    , m_retry(new QPushButton(QStringLiteral("Reintentar"), m_buttons))
    , m_disconnect(new QPushButton(QStringLiteral("Desconectar"), m_buttons))
{
    const QString shown = name.trimmed().isEmpty() ? QStringLiteral("Conectando...") : name;
    m_title->setText(QStringLiteral("Conectando a %1...").arg(shown));
    m_title->setFont(UiTheme::fontPx(24, QFont::Bold));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    m_status->setFont(UiTheme::fontPx(16));
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setForegroundRole(QPalette::PlaceholderText);

    // The icon colours are fixed here from the palette passed in; another palette needs a new
    // screen.
    m_retry->setIcon(LoginGlyphs::icon(QStringLiteral("⟳"),
                                       UiTheme::contrastOn(UiTheme::color(palette.primary))));
    UiTheme::setButtonRole(m_retry, "primary");
    m_disconnect->setIcon(LoginGlyphs::icon(QStringLiteral("🚪"), UiTheme::color(palette.primary)));
    UiTheme::setButtonRole(m_disconnect, "flat");
    auto *row = new QHBoxLayout(m_buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addStretch(1);
    row->addWidget(m_retry);
    row->addWidget(m_disconnect);
    row->addStretch(1);
    // Both buttons are children of this widget, so hiding it hides them together until
    // becomeSlow().
    m_buttons->setVisible(false);
    // The callbacks are optional: calling an empty std::function would throw, so without one the
    // click does nothing.
    connect(m_retry, &QPushButton::clicked, this, [retry] {
        if (retry)
            retry();
    });
    connect(m_disconnect, &QPushButton::clicked, this, [disconnect] {
        if (disconnect)
            disconnect();
    });

    auto *spinnerRow = new QHBoxLayout;
    auto *indicator = new ProgressLine(4, this);
    indicator->setFixedWidth(200);
    // The bar shows activity, not progress: it fills from 0 to 1 in 1.6 s and starts over, so it
    // stands at 0.5 after 800 ms. The animation belongs to the bar and ends with it.
    auto *sweep = new QVariantAnimation(indicator);
    sweep->setStartValue(0.0);
    sweep->setEndValue(1.0);
    sweep->setDuration(1600);
    sweep->setLoopCount(-1);
    connect(sweep, &QVariantAnimation::valueChanged, indicator,
            [indicator](const QVariant &v) { indicator->setValue(v.toDouble()); });
    sweep->start();
    spinnerRow->addStretch(1);
    spinnerRow->addWidget(indicator);
    spinnerRow->addStretch(1);

    auto *logoRow = new QHBoxLayout;
    logoRow->addStretch(1);
    logoRow->addWidget(new ConnectingLogo(palette, this));
    logoRow->addStretch(1);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(32, 32, 32, 32);
    column->addStretch(1);
    column->addLayout(logoRow);
    column->addSpacing(40);
    column->addWidget(m_title);
    column->addSpacing(16);
    column->addWidget(m_status);
    column->addSpacing(8);
    column->addLayout(spinnerRow);
    column->addSpacing(24);
    column->addWidget(m_buttons);
    column->addStretch(1);

    // Once 15 s have passed with the screen still there, the wait counts as slow.
    QTimer::singleShot(timings.slowAfterMs, this, [this] { becomeSlow(); });
}

QString ChannelConnectingScreen::titleText() const
{
    return m_title->text();
}

QString ChannelConnectingScreen::statusText() const
{
    return m_status->text();
}

// Runs once, from the timer, which is bound to this widget and doesn't fire after its destruction.
// Nothing sets m_slow back, so the buttons and the text remain after a click on retry; a fresh
// wait takes a new screen.
void ChannelConnectingScreen::becomeSlow()
{
    m_slow = true;
    m_status->setText(QStringLiteral("Tarda más de lo habitual"));
    m_buttons->setVisible(true);
}

void ChannelConnectingScreen::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QLinearGradient g(rect().topLeft(), rect().bottomRight());
    g.setColorAt(0.0, UiTheme::withAlpha(UiTheme::color(m_palette.primary), 0.15));
    g.setColorAt(0.3, UiTheme::withAlpha(UiTheme::color(m_palette.secondary), 0.12));
    g.setColorAt(0.6, UiTheme::withAlpha(UiTheme::color(m_palette.accent), 0.08));
    g.setColorAt(1.0, UiTheme::color(m_palette.background));
    // The first three gradient stops are at most 15 % opaque, so the solid background goes down
    // first; otherwise whatever lies behind would show through. The last stop is that same
    // background, which lets the tint fade out towards the lower right corner.
    p.fillRect(rect(), UiTheme::color(m_palette.background));
    p.fillRect(rect(), g);
}
