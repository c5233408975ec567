/*
 * Shows a login state object as two stacked pages: a full-screen connecting view and a form that
 * is built the first time it is needed. Widget signals feed what the user types or clicks into
 * m_state; its changed signal runs sync, which copies the values back into the widgets and picks
 * the page. Width and height choose between several arrangements, applied by layoutForm on each
 * resize. Building must come before laying out or filling, and m_formBuilt guards that order.
 * Connecting starts from the first show event, and dialogs are opened without blocking the event
 * loop.
 */
#include "login_screen.h"

#include "screens/login/connecting_views.h"
#include "screens/login/login_channel_field.h"
#include "screens/login/login_dialogs.h"
#include "screens/login/login_widgets.h"
#include "screens/login/register_nick_dialog.h"
#include "base/first_frame.h"
#include "base/owned_wait.h"
#include "state/app/app_start.h"
#include "state/app/app_state.h"
#include "ui/theme.h"

#include <QAction>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <qcoro/qcorosignal.h>

namespace {

// Writes a colour in the form style sheets accept, with the alpha as a fraction of three decimals:
// an opaque QColor(155, 28, 28) gives "rgba(155,28,28,1.000)". QString::number ignores the user's
// locale, so the decimal mark stays a point and cannot be mistaken for one of the separating
// commas.
QString rgba(const QColor &c)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(QString::number(c.alphaF(), 'f', 3));
}

void setTextKeepingCursor(QLineEdit *field, const QString &text)
{
    // QLineEdit::setText moves the cursor to the end and drops the undo history, even for equal
    // text. Typing reaches the state through textChanged and may come straight back through
    // syncForm, so without this test an edit in the middle of a word would throw the cursor to the
    // end at each key.
    if (field->text() != text)
        field->setText(text);
}

QLabel *smallCaption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(UiTheme::fontPx(12, QFont::DemiBold));
    // A palette role instead of a fixed colour, so the caption follows a palette change without
    // being restyled.
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

// Stands in for the branding photograph: the app's name on the theme's colours.
class BrandBanner : public QWidget
{
public:
    explicit BrandBanner(QWidget *parent)
        : QWidget(parent)
    {
        setFixedHeight(96);
    }

protected:
    // Reads the theme colours at each paint, so a theme change needs a repaint and nothing else.
    // The text colour is picked against the primary colour, which is where the gradient starts and
    // where the left-aligned text begins.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Half a pixel in on each side keeps the smoothed edge of the rounded shape inside the
        // widget.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QLinearGradient g(r.topLeft(), r.bottomRight());
        g.setColorAt(0, UiTheme::primary());
        g.setColorAt(1, UiTheme::secondary());
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRoundedRect(r, 16, 16);
        const QColor ink = UiTheme::contrastOn(UiTheme::primary());
        p.setPen(ink);
        p.setFont(UiTheme::fontPx(26, QFont::Bold));
        // The two text boxes overlap by 5 px, but each line is centred in its own box. With the
        // fixed height of 96, the name's box runs from 14.5 to 55.5 with its middle at 35, and the
        // subtitle's from 50.5 to 85.5 with its middle at 68.
        p.drawText(r.adjusted(20, 14, -20, -40), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Parlanet"));
        p.setFont(UiTheme::fontPx(13));
        p.setPen(UiTheme::withAlpha(ink, 0.85));
        p.drawText(r.adjusted(20, 50, -20, -10), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Chat y Vexaria Radio"));
    }
};

// A widget whose painting is given.
class PaintedArea : public QWidget
{
public:
    // The function must not be empty: paintEvent calls it without a check. Whatever it captures
    // has to live as long as this widget; here it captures the screen, which owns the form page
    // the area sits in.
    explicit PaintedArea(std::function<void(QPainter &, const QRect &)> paint)
        : m_paint(std::move(paint))
    {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        m_paint(p, rect());
    }

private:
    std::function<void(QPainter &, const QRect &)> m_paint;
};

// The bottom bar: the screen colour at 98 % with a thin line on top.
class BottomBar : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), UiTheme::withAlpha(UiTheme::background(), 0.98));
        // Drawn after the fill, which would otherwise cover the line.
        p.fillRect(QRect(0, 0, width(), 1), UiTheme::divider());
    }
};

} // namespace

// Sets up the two pages, but leaves the form page empty: sync fills it only if the state does not
// ask for the full-screen view. The state object is a child of the screen, so the callbacks and
// connections that capture the screen end together with it. Nothing connects from here; that waits
// for showEvent.
LoginScreen::LoginScreen(AppState &app, LoginEntry entry, LoginTimings timings, QWidget *parent)
    : QWidget(parent)
    , m_state(new LoginScreenState(app, entry, timings, this))
{
    setObjectName(QStringLiteral("loginScreen"));
    // Lets the state ask for the bouncer's credentials without knowing about widgets: it awaits
    // the task and gets either a value or nothing.
    m_state->zncPrompt = [this]() { return askZncCredentials(); };

    m_pages = new QStackedWidget(this);
    m_fullView = new FullScreenConnectingView(m_pages);
    m_formPage = new QWidget(m_pages);
    m_pages->addWidget(m_fullView);
    m_pages->addWidget(m_formPage);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(m_pages);

    connect(m_state, &LoginScreenState::changed, this, &LoginScreen::sync);
    connect(m_state, &LoginScreenState::loggedIn, this, &LoginScreen::loggedIn);
    connect(&app.theme(), &StateNotifier::changed, this, [this] {
        // The application palette changes first (the app root follows the notifier).
        QTimer::singleShot(0, this, [this] {
            // Before the form exists there are no mode buttons or swatches to restyle. Giving the
            // timer this screen as context also means the call is dropped if the screen is
            // destroyed before the next turn of the loop.
            if (m_formBuilt) {
                syncModeButtons();
                syncThemeRow();
            }
            sync();
            // paintEvent uses the theme's background colour directly, so the screen itself needs a
            // repaint as well as its children.
            update();
        });
    });
    sync();
    relayout();
}

LoginScreen::~LoginScreen() = default;

// ---- Building ----

const LoginScreen &LoginScreen::form() const
{
    // Asking for a part of the form builds it, shown or not.
    if (!m_formBuilt)
        const_cast<LoginScreen *>(this)->buildForm();
    // Accessors such as errorBox go through here because the form's member pointers are set only
    // by buildForm. Reading one of them directly while the full-screen view has been the only page
    // shown would use a pointer with no widget behind it.
    return *this;
}

// Must run only once, since it installs a layout on m_formPage and creates the widgets; callers
// test m_formBuilt first. The card and the bottom bar both have to exist before layoutForm, which
// arranges parts of each.
void LoginScreen::buildForm()
{
    // Built once, on the page made for it, then laid out and filled as the screen stands.
    m_scroll = new QScrollArea(m_formPage);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    // The form area paints the backdrop under the card itself: a scroll area's viewport is
    // opaque.
    m_formArea = new PaintedArea([this](QPainter &p, const QRect &r) { paintBackdrop(p, r); });
    m_formArea->setObjectName(QStringLiteral("loginFormArea"));
    // The area was created without a parent; the scroll area takes ownership of it here.
    m_scroll->setWidget(m_formArea);

    auto *areaColumn = new QVBoxLayout(m_formArea);
    m_formRow = new QHBoxLayout;
    // layoutForm addresses this row by index: 0 is the left stretch, 1 the card, 2 the right
    // stretch. Adding an item before or between them would shift the positions it changes.
    m_formRow->addStretch(1);
    m_formRow->addWidget(buildCard());
    m_formRow->addStretch(1);
    areaColumn->addLayout(m_formRow);
    areaColumn->addStretch(1);

    auto *pageColumn = new QVBoxLayout(m_formPage);
    pageColumn->setContentsMargins(0, 0, 0, 0);
    pageColumn->setSpacing(0);
    // The scroll area takes all spare height and the bar is outside it, so the connect button and
    // messages stay in view while the form scrolls.
    pageColumn->addWidget(m_scroll, 1);
    pageColumn->addWidget(buildBottomBar());
    // Set before the two calls below, because filling the fields emits textChanged into the state.
    // If a changed signal comes back during that, sync finds the flag set and refreshes the form;
    // with the flag still false it would start building a second one.
    m_formBuilt = true;
    layoutForm();
    syncForm();
}

// Creates the card and returns it for buildForm to place; m_formArea must already exist as its
// parent. Input widgets are wired to the state here but get no values: those come from syncForm.
// The order of addWidget calls is the order on screen.
QWidget *LoginScreen::buildCard()
{
    m_card = new RoundedPanel(m_formArea);
    m_card->setObjectName(QStringLiteral("loginCard"));
    // A starting value only: layoutForm lifts this limit on narrow screens and restores it on
    // wider ones.
    m_card->setMaximumWidth(520);
    m_card->setMinimumWidth(300);
    auto *shadow = new QGraphicsDropShadowEffect(m_card);
    shadow->setBlurRadius(28);
    shadow->setOffset(0, 6);
    shadow->setColor(QColor(0, 0, 0, 60));
    m_card->setGraphicsEffect(shadow);

    auto *column = new QVBoxLayout(m_card);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(14);

    m_banner = new BrandBanner(m_card);
    column->addWidget(m_banner);

    // Mode buttons.
    auto *modes = new QHBoxLayout;
    modes->setSpacing(8);
    // The positions carry meaning. syncModeButtons lights index 0 for guest and 1 for registered,
    // and the handlers below are attached by index, so reordering the labels means changing both
    // places.
    const QString labels[3] = {QStringLiteral("Invitado"), QStringLiteral("Registrado"),
                               QStringLiteral("Registrarse")};
    const QString glyphs[3] = {QStringLiteral("👤"), QStringLiteral("🔑"), QStringLiteral("➕")};
    for (int i = 0; i < 3; ++i) {
        auto *b = new QPushButton(glyphs[i] + QStringLiteral("  ") + labels[i], m_card);
        b->setObjectName(QStringLiteral("mode%1").arg(i));
        b->setMinimumHeight(40);
        b->setCursor(Qt::PointingHandCursor);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_modeButtons[i] = b;
        modes->addWidget(b, 1);
    }
    connect(m_modeButtons[0], &QPushButton::clicked, this,
            [this] { m_state->selectMode(LoginMode::Guest); });
    connect(m_modeButtons[1], &QPushButton::clicked, this,
            [this] { m_state->selectMode(LoginMode::Registered); });
    // Registering is not a mode: the web form opens, and the mode stays as it was.
    m_modeButtons[2]->setToolTip(QStringLiteral("Registra un nick nuevo en Parlanet"));
    connect(m_modeButtons[2], &QPushButton::clicked, this, &LoginScreen::openNickRegistration);
    column->addLayout(modes);

    // Nick.
    m_nick = new QLineEdit(m_card);
    m_nick->setObjectName(QStringLiteral("nickField"));
    m_nick->setPlaceholderText(QStringLiteral("¿Cómo te llamas?"));
    m_nick->setFont(UiTheme::fontPx(16));
    m_nick->setMinimumHeight(44);
    const QColor primary = palette().color(QPalette::Highlight);
    m_nick->setAccessibleName(QStringLiteral("Nick"));
    m_nick->setAccessibleDescription(m_nick->placeholderText());
    addFieldGlyph(m_nick, QStringLiteral("👤"), primary, QStringLiteral("Nick"));
    m_dice = m_nick->addAction(LoginGlyphs::icon(QStringLiteral("🎲"), primary, 20),
                               QLineEdit::TrailingPosition);
    m_dice->setText(QStringLiteral("Apodo aleatorio"));
    m_dice->setToolTip(QStringLiteral("Apodo aleatorio"));
    reachableByTab(m_dice);
    // The click goes to the state, not to the field: a nick set there appears in the field when
    // changed leads to syncForm. The field's own edits take the opposite path, through
    // textChanged.
    connect(m_dice, &QAction::triggered, m_state, &LoginScreenState::randomizeNick);
    connect(m_nick, &QLineEdit::textChanged, m_state, &LoginScreenState::setNick);
    // Return in this field or in the password field takes the same route as the connect button, so
    // a check made there covers all three.
    connect(m_nick, &QLineEdit::returnPressed, m_state, &LoginScreenState::onConnectPressed);
    column->addWidget(m_nick);

    // Password (registered mode).
    m_passwordRow = new QWidget(m_card);
    // A wrapping widget lets syncForm show or hide the whole row with one call.
    auto *pw = new QVBoxLayout(m_passwordRow);
    pw->setContentsMargins(0, 0, 0, 0);
    m_password = new QLineEdit(m_passwordRow);
    m_password->setObjectName(QStringLiteral("passwordField"));
    m_password->setPlaceholderText(QStringLiteral("Contraseña"));
    m_password->setFont(UiTheme::fontPx(16));
    m_password->setMinimumHeight(44);
    m_password->setAccessibleName(QStringLiteral("Contraseña"));
    addFieldGlyph(m_password, QStringLiteral("🔒"), primary, QStringLiteral("Contraseña"));
    // Starts with no icon because the right one depends on whether the password is hidden;
    // syncForm sets the icon and the echo mode together, so the two cannot disagree.
    m_reveal = m_password->addAction(QIcon(), QLineEdit::TrailingPosition);
    m_reveal->setText(QStringLiteral("Mostrar u ocultar la contraseña"));
    m_reveal->setToolTip(QStringLiteral("Mostrar u ocultar"));
    reachableByTab(m_reveal);
    connect(m_reveal, &QAction::triggered, m_state, &LoginScreenState::togglePasswordHidden);
    connect(m_password, &QLineEdit::textChanged, m_state, &LoginScreenState::setPassword);
    connect(m_password, &QLineEdit::returnPressed, m_state, &LoginScreenState::onConnectPressed);
    pw->addWidget(m_password);
    column->addWidget(m_passwordRow);

    // Channel.
    m_channel = new LoginChannelField([this] { return m_state->directory(); },
                                      [this] {
                                          // The field's callback is a plain function that cannot
                                          // await a coroutine, so loading is started detached,
                                          // with a text naming the call. The list is not handed
                                          // over here: the field reads it through the first
                                          // callback.
                                          StartUp::runDetached(
                                              m_state->loadChannelDirectory(),
                                              QStringLiteral("LoginScreen.loadChannelDirectory"));
                                      },
                                      m_card);
    connect(m_channel->lineEdit(), &QLineEdit::textChanged, m_state, &LoginScreenState::setChannel);
    column->addWidget(m_channel);

    column->addWidget(buildSimpleModeRow());

    // More options.
    m_moreButton = new QPushButton(QStringLiteral("▸  Más opciones"), m_card);
    m_moreButton->setObjectName(QStringLiteral("moreOptions"));
    UiTheme::setButtonRole(m_moreButton, "flat");
    m_moreButton->setCursor(Qt::PointingHandCursor);
    m_moreButton->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    column->addWidget(m_moreButton, 0, Qt::AlignLeft);
    column->addWidget(buildMoreOptions());
    // Whether the section is open is kept in the widget alone, not in the state, so syncForm
    // leaves it as the user put it. QWidget::isVisible is true only while the parents are shown
    // too, so this toggle counts on the form being on screen, as it is when the button is clicked.
    connect(m_moreButton, &QPushButton::clicked, this, [this] {
        m_more->setVisible(!m_more->isVisible());
        m_moreButton->setText(m_more->isVisible() ? QStringLiteral("▾  Más opciones")
                                                  : QStringLiteral("▸  Más opciones"));
    });

    column->addWidget(buildThemeRow());
    return m_card;
}

QWidget *LoginScreen::buildSimpleModeRow()
{
    m_simpleRow = new RoundedPanel(m_card);
    auto *row = new QHBoxLayout(m_simpleRow);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    auto *icon = new QLabel(QStringLiteral("♿"), m_simpleRow);
    // syncForm finds the icon by this name to recolour it. With a different name the lookup
    // returns null and the icon simply keeps its old colour.
    icon->setObjectName(QStringLiteral("simpleIcon"));
    icon->setFont(UiTheme::fontPx(20));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new QLabel(QStringLiteral("Modo Simple"), m_simpleRow);
    title->setFont(UiTheme::fontPx(14, QFont::DemiBold));
    auto *sub = new QLabel(
        QStringLiteral("Interfaz ampliada para personas mayores o sin conocimientos técnicos"),
        m_simpleRow);
    sub->setFont(UiTheme::fontPx(11));
    sub->setWordWrap(true);
    sub->setForegroundRole(QPalette::PlaceholderText);
    texts->addWidget(title);
    texts->addWidget(sub);
    m_simple = new ToggleSwitch(m_simpleRow);
    m_simple->setAccessibleName(QStringLiteral("Modo Simple"));
    // toggled fires for setChecked as well as for clicks, which is why syncForm blocks the
    // switch's signals while it copies the value in.
    connect(m_simple, &QAbstractButton::toggled, m_state, &LoginScreenState::setSimpleMode);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    row->addLayout(texts, 1);
    row->addWidget(m_simple, 0, Qt::AlignVCenter);
    return m_simpleRow;
}

QWidget *LoginScreen::buildMoreOptions()
{
    m_more = new QWidget(m_card);
    m_more->setObjectName(QStringLiteral("moreOptionsBody"));
    auto *column = new QVBoxLayout(m_more);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto *genderRow = new QHBoxLayout;
    genderRow->setSpacing(8);
    auto *genderLabel = new QLabel(QStringLiteral("⚥  Género:"), m_more);
    genderRow->addWidget(genderLabel);
    const QString names[3] = {QStringLiteral("♂  Hombre"), QStringLiteral("♀  Mujer"),
                              QStringLiteral("⚧  Otro")};
    // These letters are what the state stores as the gender. syncForm has its own list in the same
    // order and matches by index, so a change here has to be made there too.
    const QString letters[3] = {QStringLiteral("M"), QStringLiteral("F"), QStringLiteral("O")};
    for (int i = 0; i < 3; ++i) {
        auto *b = new QPushButton(names[i], m_more);
        b->setObjectName(QStringLiteral("gender%1").arg(letters[i]));
        b->setCursor(Qt::PointingHandCursor);
        // The lambda needs its own copy: the letters array is gone when this method returns, long
        // before a click.
        const QString letter = letters[i];
        connect(b, &QPushButton::clicked, this, [this, letter] { m_state->setGender(letter); });
        m_genderButtons[i] = b;
        genderRow->addWidget(b);
    }
    genderRow->addStretch(1);
    column->addLayout(genderRow);

    auto *reconnectRow = new QHBoxLayout;
    auto *reconnectLabel = new QLabel(QStringLiteral("Reconectar al abrir"), m_more);
    m_reconnect = new ToggleSwitch(m_more);
    m_reconnect->setAccessibleName(QStringLiteral("Reconectar al abrir"));
    connect(m_reconnect, &QAbstractButton::toggled, m_state, &LoginScreenState::setReconnectOnOpen);
    reconnectRow->addWidget(reconnectLabel, 1);
    reconnectRow->addWidget(m_reconnect);
    column->addLayout(reconnectRow);

    auto *serverRow = new QHBoxLayout;
    serverRow->setSpacing(10);
    auto *hostColumn = new QVBoxLayout;
    hostColumn->setSpacing(4);
    hostColumn->addWidget(smallCaption(QStringLiteral("Host"), m_more));
    m_host = new QLineEdit(m_more);
    m_host->setObjectName(QStringLiteral("hostField"));
    m_host->setAccessibleName(QStringLiteral("Servidor"));
    hostColumn->addWidget(m_host);
    auto *portColumn = new QVBoxLayout;
    portColumn->setSpacing(4);
    portColumn->addWidget(smallCaption(QStringLiteral("Puerto"), m_more));
    m_port = new QLineEdit(m_more);
    m_port->setObjectName(QStringLiteral("portField"));
    m_port->setAccessibleName(QStringLiteral("Puerto"));
    m_port->setFixedWidth(80);
    // Only a hint for on-screen keyboards. It filters nothing typed or pasted, so setPort can
    // receive text that is not a number, or an empty one.
    m_port->setInputMethodHints(Qt::ImhDigitsOnly);
    portColumn->addWidget(m_port);
    serverRow->addLayout(hostColumn, 1);
    serverRow->addLayout(portColumn);
    column->addLayout(serverRow);
    connect(m_host, &QLineEdit::textChanged, m_state, &LoginScreenState::setHost);
    connect(m_port, &QLineEdit::textChanged, m_state, &LoginScreenState::setPort);

    // Starts closed, matching the ▸ on the button that opens it.
    m_more->setVisible(false);
    return m_more;
}

// Builds a single strip of swatches that scrolls sideways, so the number of themes does not widen
// the card or make it taller. The swatches are created once from the list as it is now; later
// theme changes only move the mark, through syncThemeRow.
QWidget *LoginScreen::buildThemeRow()
{
    auto *box = new QWidget(m_card);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(8);
    column->addWidget(new QLabel(QStringLiteral("🎨  Tema:"), box));
    auto *scroll = new QScrollArea(box);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFixedHeight(52);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    // Makes the scroll area and the strip inside it see-through, so the card's own background
    // shows behind the swatches.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget"
                                         " { background: transparent; }"));
    auto *strip = new QWidget;
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(2, 0, 2, 6);
    row->setSpacing(8);
    for (const ColorTheme &theme : UiTheme::selectableThemes()) {
        auto *swatch = new ThemeSwatch(theme, strip);
        m_swatches.append(swatch);
        // Captures the theme by value, since the loop's reference does not last until the click.
        // The mark is not moved here but by the theme's change notice, so it also follows a theme
        // chosen elsewhere.
        connect(swatch, &QAbstractButton::clicked, this,
                [this, theme] { m_state->chooseTheme(theme); });
        row->addWidget(swatch);
    }
    row->addStretch(1);
    scroll->setWidget(strip);
    column->addWidget(scroll);
    return box;
}

// Creates the bar from top to bottom: links, notice, error, then the connect button with the
// progress view that takes its place. Notice and error are hidden or shown by syncForm, so the bar
// grows only when there is something to say.
QWidget *LoginScreen::buildBottomBar()
{
    m_bottomBar = new BottomBar(m_formPage);
    m_bottomBar->setObjectName(QStringLiteral("bottomBar"));
    auto *column = new QVBoxLayout(m_bottomBar);
    column->setContentsMargins(24, 12, 24, 16);
    column->setSpacing(10);

    m_version = new QLabel(m_bottomBar);
    m_version->setFont(UiTheme::fontPx(10));
    m_version->setForegroundRole(QPalette::PlaceholderText);
    m_versionDot = new QLabel(QStringLiteral(" · "), m_bottomBar);
    m_versionDot->setFont(UiTheme::fontPx(10));
    m_versionDot->setForegroundRole(QPalette::PlaceholderText);
    m_credits = new LinkLabel(QStringLiteral("Créditos y agradecimientos"), m_bottomBar);
    m_credits->setFont(UiTheme::fontPx(10));
    m_allThemes = new LinkLabel(QStringLiteral("🎨 Ver todos los temas"), m_bottomBar);
    m_allThemes->setFont(UiTheme::fontPx(12));
    m_themesDot = new QLabel(QStringLiteral(" · "), m_bottomBar);
    m_themesDot->setFont(UiTheme::fontPx(12));
    m_themesDot->setForegroundRole(QPalette::PlaceholderText);
    m_quick = new QPushButton(QStringLiteral("⚡ Conexión rápida"), m_bottomBar);
    m_quick->setObjectName(QStringLiteral("quickConnect"));
    m_quick->setFont(UiTheme::fontPx(12, QFont::DemiBold));
    UiTheme::setButtonRole(m_quick, "flat");
    m_quick->setCursor(Qt::PointingHandCursor);
    connect(m_credits, &LinkLabel::clicked, this, &LoginScreen::openCredits);
    connect(m_allThemes, &LinkLabel::clicked, this, &LoginScreen::openAllThemes);
    connect(m_quick, &QPushButton::clicked, m_state, &LoginScreenState::quickConnect);

    // Left empty here. The labels and the button made above belong to the bar but have no place
    // yet; layoutForm sorts them into one or two rows once the width is known.
    m_linkRows = new QVBoxLayout;
    m_linkRows->setSpacing(4);
    column->addLayout(m_linkRows);

    m_noticeBox = new RoundedPanel(m_bottomBar);
    auto *noticeLayout = new QVBoxLayout(m_noticeBox);
    noticeLayout->setContentsMargins(12, 10, 12, 10);
    m_notice = new QLabel(m_noticeBox);
    m_notice->setObjectName(QStringLiteral("noticeText"));
    m_notice->setWordWrap(true);
    noticeLayout->addWidget(m_notice);
    // Fixed colours for both panel and text, so a theme change does not have to restyle the
    // notice.
    m_noticeBox->setLook(QColor(0xFFF8E1), QColor(0xFFE0B2), 8);
    m_notice->setStyleSheet(QStringLiteral("QLabel { color: #7A4F01; }"));
    column->addWidget(m_noticeBox);

    m_errorBox = new RoundedPanel(m_bottomBar);
    m_errorBox->setObjectName(QStringLiteral("errorBox"));
    auto *errorLayout = new QVBoxLayout(m_errorBox);
    errorLayout->setContentsMargins(12, 12, 12, 12);
    m_error = new QLabel(m_errorBox);
    m_error->setObjectName(QStringLiteral("errorText"));
    m_error->setWordWrap(true);
    // Lets the user select and copy the message.
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse);
    errorLayout->addWidget(m_error);
    // Light red with dark red text, readable on light and dark themes alike.
    m_errorBox->setLook(QColor(0xFDECEA), QColor(0xF5C2BE), 8);
    m_error->setStyleSheet(QStringLiteral("QLabel { color: #9B1C1C; }"));
    column->addWidget(m_errorBox);

    // Made without a caption: it depends on the mode, and syncForm writes it.
    m_connect = new QPushButton(m_bottomBar);
    m_connect->setObjectName(QStringLiteral("connectButton"));
    m_connect->setFixedHeight(48);
    m_connect->setFont(UiTheme::fontPx(16, QFont::Bold));
    m_connect->setCursor(Qt::PointingHandCursor);
    UiTheme::setButtonRole(m_connect, "primary");
    connect(m_connect, &QPushButton::clicked, m_state, &LoginScreenState::onConnectPressed);
    column->addWidget(m_connect);
    m_inline = new InlineConnectProgress(m_bottomBar);
    column->addWidget(m_inline);
    return m_bottomBar;
}

// ---- Showing the state ----

bool LoginScreen::showsFullScreenView() const
{
    // Tells which page is really on display. The state's method of the same name tells which one
    // is wanted; the two agree once sync has run.
    return m_pages->currentWidget() == m_fullView;
}

// Opens the registration dialog and returns at once, without waiting for a result. The returned
// pointer is good only while the dialog is open, because it is deleted when closed. A nick
// registered there goes to the state like a typed one.
RegisterNickDialog *LoginScreen::openNickRegistration()
{
    AppState &app = m_state->app();
    auto *dialog = new RegisterNickDialog(app.network(), app.irc().network().nickRegistrationBase,
                                          m_registrationTimings, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &RegisterNickDialog::registered, m_state, &LoginScreenState::setNick);
    dialog->open();
    return dialog;
}

// Brings the widgets in line with the state. If the full-screen view is wanted and the form was
// never built, it stays unbuilt. If the form is wanted and missing, buildForm creates it and fills
// it itself, so syncForm is not called again. An existing form is refreshed even while hidden.
void LoginScreen::sync()
{
    const LoginScreenState &s = *m_state;
    const bool full = s.showsFullScreenView();
    m_fullView->setProgress(s.connectStep(), s.channel());
    if (!full && !m_formBuilt)
        buildForm();
    else if (m_formBuilt)
        syncForm();
    // Switched last, so the page that appears already holds current values.
    m_pages->setCurrentWidget(full ? static_cast<QWidget *>(m_fullView) : m_formPage);
}

// Copies the whole state into the form; the form must be built. It reads only the state, the theme
// and the width, so it can be repeated at any time. The text fields still emit textChanged when
// their text really changes, which hands the state the value it has just supplied.
void LoginScreen::syncForm()
{
    const LoginScreenState &s = *m_state;
    const bool full = s.showsFullScreenView();
    setTextKeepingCursor(m_nick, s.nick());
    setTextKeepingCursor(m_password, s.password());
    setTextKeepingCursor(m_channel->lineEdit(), s.channel());
    setTextKeepingCursor(m_host, s.host());
    setTextKeepingCursor(m_port, s.port());
    m_channel->refresh();

    const bool registered = s.mode() == LoginMode::Registered;
    m_passwordRow->setVisible(registered);
    m_password->setEchoMode(s.passwordHidden() ? QLineEdit::Password : QLineEdit::Normal);
    m_reveal->setIcon(
        LoginGlyphs::icon(s.passwordHidden() ? QStringLiteral("👁") : QStringLiteral("🙈"),
                          palette().color(QPalette::Highlight), 20));
    syncModeButtons();

    const QString genders[3] = {QStringLiteral("M"), QStringLiteral("F"), QStringLiteral("O")};
    const QColor primary = UiTheme::primary();
    for (int i = 0; i < 3; ++i) {
        // If the stored gender is none of the three letters, no button is highlighted; an empty
        // style sheet returns a button to its normal look.
        const bool on = s.gender() == genders[i];
        m_genderButtons[i]->setStyleSheet(
            on ? QStringLiteral("QPushButton { background: %1; border: 2px solid %2;"
                                " font-weight: bold; }")
                     .arg(rgba(UiTheme::withAlpha(primary, 0.15)), rgba(primary))
               : QString());
    }
    {
        // Without the blocker, setChecked would emit toggled and the value being displayed would
        // be sent to the state as though the user had flipped the switch. The braces end the block
        // right after the call.
        const QSignalBlocker block(m_reconnect);
        m_reconnect->setChecked(s.reconnectOnOpen());
    }
    {
        const QSignalBlocker block(m_simple);
        m_simple->setChecked(s.simpleMode());
    }
    const bool simpleOn = s.simpleMode();
    m_simpleRow->setLook(UiTheme::withAlpha(UiTheme::surface(), 0.5),
                         simpleOn ? UiTheme::withAlpha(primary, 0.5)
                                  : UiTheme::withAlpha(UiTheme::textSecondary(), 0.15),
                         8);
    if (auto *icon = m_simpleRow->findChild<QLabel *>(QStringLiteral("simpleIcon")))
        icon->setStyleSheet(QStringLiteral("QLabel { color: %1; }")
                                .arg(rgba(simpleOn ? primary : UiTheme::textSecondary())));
    // The backdrop is a plain colour on narrow screens, where the card is nearly opaque; elsewhere
    // the gradient shows through at 60 %. Because this depends on the width, a resize has to run
    // syncForm and not just layoutForm.
    m_card->setLook(UiTheme::withAlpha(UiTheme::surface(), isNarrow() ? 0.92 : 0.6),
                    UiTheme::withAlpha(UiTheme::divider(), 0.6), 24);
    syncThemeRow();

    m_version->setText(s.versionText());
    m_version->setVisible(!s.versionText().isEmpty());
    // The dot goes with the version text; otherwise the line would begin with a separator.
    m_versionDot->setVisible(!s.versionText().isEmpty());

    const std::optional<QString> error = s.errorText();
    // Shown whenever the state has an error, even one with empty text, while the notice below is
    // judged by whether its text is empty. Without an error the label is cleared, so no old
    // message is left in it.
    m_errorBox->setVisible(error.has_value());
    m_error->setText(error.value_or(QString()));
    m_noticeBox->setVisible(!s.notice().isEmpty());
    m_notice->setText(s.notice());

    m_connect->setText(registered ? QStringLiteral("Conectar") : QStringLiteral("Entrar"));
    // Button and inline progress exclude each other. Idle: only the button. Connecting with the
    // form in view: only the progress. Connecting with the full-screen view: neither, as that page
    // has its own display of the step.
    m_connect->setVisible(!s.connecting());
    m_inline->setVisible(s.connecting() && !full);
    m_inline->setStep(s.connectStep());
    m_quick->setEnabled(!s.connecting());
}

void LoginScreen::syncModeButtons()
{
    const QColor primary = UiTheme::primary();
    // Only 0 or 1 can come out, so the third button, which opens the registration dialog, is never
    // marked as the current mode.
    const int current = m_state->mode() == LoginMode::Registered ? 1 : 0;
    for (int i = 0; i < 3; ++i) {
        const bool on = i == current;
        m_modeButtons[i]->setStyleSheet(
            on ? QStringLiteral("QPushButton { background: %1; border: 2px solid %2;"
                                " color: %3; font-weight: bold; }")
                     .arg(rgba(UiTheme::withAlpha(primary, 0.15)), rgba(primary),
                          rgba(UiTheme::isDark() ? UiTheme::textPrimary() : primary))
               : QString());
        m_modeButtons[i]->setProperty("current", on);
    }
}

// Marks the swatch by comparing names, not whole themes. If the current theme is not among the
// swatches, none is marked. as_const keeps the loop from detaching the list, which Qt containers
// may do when iterated as non-const.
void LoginScreen::syncThemeRow()
{
    const QString current = m_state->app().theme().value().name;
    for (ThemeSwatch *swatch : std::as_const(m_swatches))
        swatch->setCurrent(swatch->theme().name == current);
}

// ---- Layout classes ----

bool LoginScreen::isNarrow() const
{
    // The limit itself is not narrow: 599 is, 600 is not.
    return width() < 600;
}

bool LoginScreen::isCompactHeight() const
{
    // A wide but low window, as in landscape. At 1000 x 700 the limit is 1.3 * 700 = 910, so it
    // counts; at 900 x 700 it does not, nor at any width once the height reaches 720.
    return !isNarrow() && width() > 1.3 * height() && height() < 720;
}

// Arranges first, then syncs, because the card's opacity set in syncForm depends on the same
// width. Before the form exists, sync alone is enough: if it builds the form, buildForm lays it
// out.
void LoginScreen::relayout()
{
    if (m_formBuilt)
        layoutForm();
    sync();
    update();
}

// Applies the arrangement for the current size; the form's widgets must exist. Narrow: small
// margins and links in two rows. Wide or low: the card alone at the right edge. Otherwise: the
// card centred with its banner. It runs on each resize, so each value is set for both outcomes and
// nothing is left from the previous size.
void LoginScreen::layoutForm()
{
    const bool narrow = isNarrow();
    const bool compact = isCompactHeight();
    const int side = narrow ? 16 : 32;
    const int top = narrow ? 8 : compact ? 20 : 60;
    if (auto *areaColumn = qobject_cast<QVBoxLayout *>(m_formArea->layout()))
        areaColumn->setContentsMargins(side, top, side, 12);
    const int areaWidth = width() - 2 * side;
    // With side margins of 32, a window 963 wide leaves 899 and keeps the card centred; 964 leaves
    // 900 and moves it to the right. A compact height does so at smaller widths too.
    m_cardAlone = areaWidth >= 900 || compact;
    // Alone at the right edge; otherwise centred, with the banner above its content.
    m_formRow->setStretch(0, 1);
    // With no stretch on the right, the left one takes all the slack and pushes the card to the
    // right edge.
    m_formRow->setStretch(2, m_cardAlone ? 0 : 1);
    if (auto *areaColumn = qobject_cast<QVBoxLayout *>(m_formArea->layout()))
        areaColumn->setSpacing(24);
    // The banner gives way when the card stands alone; paintBackdrop then writes the same name to
    // the left of it, if there is room.
    m_banner->setVisible(!m_cardAlone);
    m_card->setMaximumWidth(narrow ? QWIDGETSIZE_MAX : 520);

    if (auto *bar = m_bottomBar->layout())
        bar->setContentsMargins(narrow ? 16 : 24, 12, narrow ? 16 : 24, 16);

    // The links: one line, or two when narrow.
    while (QLayoutItem *item = m_linkRows->takeAt(0)) {
        // Empties the rows made for the previous size; otherwise each resize would add more.
        // Deleting a layout item does not delete its widget, so the labels and the button live on
        // as children of the bar and are put into the new rows below.
        if (QLayout *row = item->layout()) {
            while (QLayoutItem *inner = row->takeAt(0))
                delete inner;
        }
        delete item;
    }
    auto *first = new QHBoxLayout;
    first->setSpacing(0);
    first->addWidget(m_version);
    first->addWidget(m_versionDot);
    first->addWidget(m_credits);
    if (narrow) {
        first->addStretch(1);
        auto *second = new QHBoxLayout;
        second->addWidget(m_allThemes);
        second->addStretch(1);
        second->addWidget(m_quick);
        m_linkRows->addLayout(first);
        m_linkRows->addLayout(second);
        // In two rows the dot has nothing to separate and is in no layout, so it must be hidden or
        // it would stay where it last stood. The wide branch shows it again.
        m_themesDot->hide();
    } else {
        first->addStretch(1);
        first->addWidget(m_allThemes);
        first->addWidget(m_themesDot);
        first->addWidget(m_quick);
        m_themesDot->show();
        m_linkRows->addLayout(first);
    }
    // The backdrop depends on m_cardAlone and on the card's position, so it has to be painted
    // again.
    m_formArea->update();
}

void LoginScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // width() and height() already give the new size here, so the size tests see the right values.
    relayout();
}

void LoginScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_startUpQueued)
        return;
    // Set before the start is queued, so hiding and showing the screen again, before or after it
    // runs, does not start a second time.
    m_startUpQueued = true;
    auto startUp = [this] {
        StartUp::runDetached(m_state->startUp(), QStringLiteral("LoginScreen.startUp"));
    };
    // The app's start connects once its first frame is painted; a login screen shown later
    // starts at the next turn of the loop.
    if (m_state->entry() == LoginEntry::AppStart)
        FirstFrame::after(this, startUp);
    else
        QTimer::singleShot(0, this, startUp);
}

void LoginScreen::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), UiTheme::background());
}

// Paints for m_formArea, in that widget's coordinates. The card is its child, so the card's
// geometry can be used without mapping. Narrow screens stop after the plain fill, which keeps the
// area opaque.
void LoginScreen::paintBackdrop(QPainter &p, const QRect &area)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(area, UiTheme::background());
    if (isNarrow())
        return;
    const QRect rect = area;
    // The backdrop: the theme's colours across the screen, the network's name where the card
    // leaves room.
    QLinearGradient g(rect.topLeft(), rect.bottomRight());
    g.setColorAt(0.0, UiTheme::withAlpha(UiTheme::primary(), 0.22));
    g.setColorAt(0.45, UiTheme::withAlpha(UiTheme::secondary(), 0.10));
    g.setColorAt(1.0, UiTheme::withAlpha(UiTheme::accent(), 0.06));
    p.fillRect(rect, g);
    if (m_cardAlone) {
        const int cardLeft = m_card->geometry().left();
        // Leaves 48 px on both sides of the text: with the card starting at 448 the width is 352.
        // qMax stops a card near the left edge from giving a negative width. The height is limited
        // to the viewport, so the name is centred in what can be seen and not in a longer,
        // scrolling form.
        const QRect free(48, 0, qMax(0, cardLeft - 96),
                         qMin(rect.height(), m_scroll->viewport()->height()));
        // Too little room means no text instead of a clipped name: a card starting at 356 leaves
        // exactly 260, which is not enough.
        if (free.width() > 260) {
            p.setPen(UiTheme::textPrimary());
            p.setFont(UiTheme::fontPx(44, QFont::Bold));
            p.drawText(free.adjusted(0, 0, 0, -60), Qt::AlignLeft | Qt::AlignVCenter,
                       QStringLiteral("Parlanet"));
            p.setPen(UiTheme::textSecondary());
            p.setFont(UiTheme::fontPx(18));
            p.drawText(free.adjusted(0, 60, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                       QStringLiteral("Chat y Vexaria Radio"));
        }
    }
}

// ---- Dialogs ----

QCoro::Task<std::optional<QString>> LoginScreen::askZncCredentials()
{
    // The screen or the dialog can be destroyed while this coroutine is suspended. Both pointers
    // turn null in that case, and after the wait nothing may be touched before they are checked.
    QPointer<LoginScreen> self(this);
    // Deleted here once read: a dialog deleting itself on close could go before this resumes.
    auto *dialog = new ZncCredentialsDialog(this);
    m_zncDialog = dialog;
    QPointer<ZncCredentialsDialog> guard(dialog);
    // Returns at once, so the event loop keeps running. The wait is set up before control goes
    // back to the loop, so a user's answer cannot come too early to be noticed.
    dialog->open();
    // The dialog goes with this screen; a wait on it must end then too.
    auto finished = untilSignal(dialog, &QDialog::finished);
    // The wait is evaluated first and the pointers only after resuming, so they describe the
    // present situation. A dialog or screen that has gone counts as no credentials, the same
    // answer the caller gets when the dialog was closed without being accepted.
    if (!co_await finished || !self || !guard)
        co_return std::nullopt;
    const std::optional<QString> credentials = guard->credentials();
    // deleteLater and not delete: this may be running inside the dialog's own finished signal, and
    // the dialog must outlast that call.
    guard->deleteLater();
    co_return credentials;
}

void LoginScreen::openCredits()
{
    auto *dialog = new CreditsDialog(this);
    // Nothing is read from this dialog afterwards, so it can delete itself on closing, unlike the
    // credentials dialog.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void LoginScreen::openAllThemes()
{
    // The callback uses this screen, which is also the dialog's parent, so the dialog cannot
    // outlive what it calls. A choice takes the same path as a click on a swatch, and the strip's
    // mark follows through the theme's change notice. The current name is read once, when the
    // dialog opens.
    auto *dialog = new ThemePickerDialog(
        UiTheme::selectableThemes(), m_state->app().theme().value().name,
        [this](const ColorTheme &t) { m_state->chooseTheme(t); }, this);
    dialog->setObjectName(QStringLiteral("themePicker"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

QWidget *LoginScreen::errorBox() const
{
    // Through form(), so asking for the box builds the form if the full-screen view is all that
    // has been shown so far.
    return form().m_errorBox;
}

ZncCredentialsDialog *LoginScreen::zncDialog() const
{
    return m_zncDialog;
}
