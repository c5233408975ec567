/*
 * Builds the composer's button row and the text size control at its end, both as views of state
 * that their setters store. Each setter saves its value and calls refresh(), which works out
 * icons, texts and visibility again from the stored fields. Clicks change nothing here: they emit
 * a request, and the new state shows once the matching setter is called. The size control can sit
 * in another parent for a while, so the toolbar keeps its own pointer to it and asks the parent
 * widget whether it is docked.
 */
#include "screens/composer/composer_toolbar.h"

#include "screens/composer/composer_icons.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>
#include <cstdlib>

// ---- Font size control ----

ComposerFontSizeControl::ComposerFontSizeControl(QWidget *parent)
    : QWidget(parent)
    , m_smaller(new QToolButton(this))
    , m_label(new QLabel(this))
    , m_larger(new QToolButton(this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_smaller);
    row->addWidget(m_label);
    row->addWidget(m_larger);
    m_smaller->setText(QStringLiteral("A-"));
    m_larger->setText(QStringLiteral("A+"));
    m_smaller->setAccessibleName(QStringLiteral("Letra más pequeña"));
    m_larger->setAccessibleName(QStringLiteral("Letra más grande"));
    m_smaller->setToolTip(QStringLiteral("Letra más pequeña"));
    m_larger->setToolTip(QStringLiteral("Letra más grande"));
    m_label->setAlignment(Qt::AlignCenter);
    for (QToolButton *b : {m_smaller, m_larger}) {
        b->setFocusPolicy(Qt::TabFocus); // by keyboard; a click leaves the focus in the field
        b->setAutoRaise(true);
    }
    connect(m_smaller, &QToolButton::clicked, this, [this] {
        // m_index stays as it is until setIndex() is called, so a request that is not followed
        // leaves the label on the current size. The test keeps requests within 0..3.
        if (m_index > 0)
            Q_EMIT indexRequested(m_index - 1);
    });
    connect(m_larger, &QToolButton::clicked, this, [this] {
        if (m_index < 3)
            Q_EMIT indexRequested(m_index + 1);
    });
    refresh();
}

QString ComposerFontSizeControl::labelFor(int index)
{
    switch (index) {
    case 0:
        return QStringLiteral("A-");
    case 2:
        return QStringLiteral("A+");
    case 3:
        return QStringLiteral("A++");
    // Step 1 comes here, as would a value outside 0..3.
    default:
        return QStringLiteral("A");
    }
}

QString ComposerFontSizeControl::sizeNameFor(int index)
{
    switch (index) {
    case 0:
        return QStringLiteral("pequeña");
    case 2:
        return QStringLiteral("grande");
    case 3:
        return QStringLiteral("muy grande");
    default:
        return QStringLiteral("normal");
    }
}

void ComposerFontSizeControl::setIndex(int index)
{
    // Out-of-range values go to the nearest end: 7 becomes 3, which shows "A++" and disables the
    // larger button.
    m_index = std::clamp(index, 0, 3);
    refresh();
}

void ComposerFontSizeControl::setNarrow(bool narrow)
{
    m_narrow = narrow;
    refresh();
}

void ComposerFontSizeControl::setTheme(const ColorTheme &theme)
{
    m_theme = theme;
    refresh();
}

// Sets everything that depends on the index, the width mode or the theme, so each setter can call
// it in any order.
void ComposerFontSizeControl::refresh()
{
    // The box applies to both buttons; only their letter sizes differ.
    const QSize box = m_narrow ? QSize(44, 48) : QSize(28, 32);
    auto style = [&](QToolButton *b, int size, bool enabled) {
        b->setEnabled(enabled);
        b->setFixedSize(box);
        // The style sheet fixes the text colour, so the disabled look has to be chosen here and
        // written into it.
        const QColor ink =
            enabled ? UiTheme::color(m_theme.primary) : UiTheme::color(m_theme.textSecondary, 0.3);
        b->setStyleSheet(QStringLiteral("QToolButton { color: %1; font-weight: bold; font-size: "
                                        "%2px; border: none; border-radius: %3px;"
                                        " background: transparent; }"
                                        "QToolButton:pressed { background: %4; }")
                                 .arg(UiTheme::css(ink))
                                 .arg(size)
                                 .arg(std::min(24, box.height() / 2))
                                 .arg(UiTheme::css(UiTheme::color(m_theme.primary, 0.15))) +
                             UiTheme::focusRing(QStringLiteral("QToolButton"),
                                                UiTheme::color(m_theme.primary)));
    };
    style(m_smaller, m_narrow ? 15 : 12, m_index > 0);
    style(m_larger, m_narrow ? 17 : 14, m_index < 3);
    m_label->setText(labelFor(m_index));
    m_label->setAccessibleName(QStringLiteral("Tamaño de letra: ") + sizeNameFor(m_index));
    m_label->setStyleSheet(QStringLiteral("color: %1; font-size: 10px; background: transparent;")
                               .arg(UiTheme::css(UiTheme::color(m_theme.textSecondary))));
}

// ---- Toolbar ----

ComposerToolbar::ComposerToolbar(QWidget *parent)
    : QWidget(parent)
{
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content grows to the viewport, which lets the stretch push the size control to the far
    // end. It does not shrink below its minimum width, and the excess is what can be scrolled.
    m_scroll->setWidgetResizable(true);
    m_scroll->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    // Its buttons take the focus one by one; the area itself shows nothing to focus.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    auto *content = new QWidget(m_scroll);
    m_content = content;
    content->setAutoFillBackground(false);
    auto *row = new QHBoxLayout(content);
    m_row = row;
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(0);

    m_formatting = iconButton(QStringLiteral("Formato IRC: negrita, cursiva, subrayado y color"));
    m_nickFormat = iconButton(QStringLiteral("Formato IRC (color de nick y aura)"));
    m_emoji = iconButton(QStringLiteral("Emoticonos"));
    m_gif = iconButton(QStringLiteral("GIFs"));
    m_games = iconButton(QStringLiteral("Juegos del canal"));
    // The tooltip and accessible name depend on the conversation, so refresh() fills them in.
    m_call = iconButton(QString());
    m_callMenu = new QMenu(this);
    // Menus do not show their entries' tooltips by default, and the disabled voice entry gives its
    // reason in one.
    m_callMenu->setToolTipsVisible(true);
    // A click opens the menu straight away, so this button has no clicked connection below; the
    // request comes from the menu's entry.
    m_call->setPopupMode(QToolButton::InstantPopup);
    m_call->setMenu(m_callMenu);
    m_call->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    // The parent must be the content widget, as fontSizeDocked() compares against it.
    m_fontSize = new ComposerFontSizeControl(content);
    for (QToolButton *b : {m_formatting, m_nickFormat, m_emoji, m_gif, m_games, m_call})
        row->addWidget(b);
    row->addStretch(1);
    row->addWidget(m_fontSize);

    connect(m_formatting, &QToolButton::clicked, this,
            &ComposerToolbar::formattingBarToggleRequested);
    connect(m_nickFormat, &QToolButton::clicked, this, &ComposerToolbar::nickFormatRequested);
    connect(m_emoji, &QToolButton::clicked, this, &ComposerToolbar::emojiPanelRequested);
    connect(m_gif, &QToolButton::clicked, this, &ComposerToolbar::gifPanelRequested);
    connect(m_games, &QToolButton::clicked, this, &ComposerToolbar::gamesMenuRequested);

    m_scroll->setWidget(content);
    // Wheel events reach a scroll area through its viewport, so the filter goes there and not on
    // the area itself.
    m_scroll->viewport()->installEventFilter(this);
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_scroll);
    setFixedHeight(40);
    // Comes last because refresh() uses the six buttons and the call menu.
    refresh();
}

void ComposerToolbar::dockFontSize()
{
    // Adding it to the layout also makes m_content its parent again, and it lands after the
    // stretch, at the far end. When it is already docked nothing is done, so it is not added
    // twice.
    if (!fontSizeDocked())
        m_row->addWidget(m_fontSize);
}

bool ComposerToolbar::fontSizeDocked() const
{
    return m_fontSize->parentWidget() == m_content;
}

bool ComposerToolbar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Wheel) {
        QScrollBar *bar = m_scroll->horizontalScrollBar();
        const auto *wheel = static_cast<QWheelEvent *>(event);
        // A touchpad's pixels as they come; a wheel's notch (120) moves 60 pixels.
        const QPoint pixels = wheel->pixelDelta();
        const QPoint angle = wheel->angleDelta();
        // The axis with the larger movement wins, so a vertical wheel moves the row too. One notch
        // down gives -120 / 2 = -60, and subtracting that below moves the bar 60 pixels towards
        // the far end.
        const int along =
            !pixels.isNull()
                ? (std::abs(pixels.y()) > std::abs(pixels.x()) ? pixels.y() : pixels.x())
                : (std::abs(angle.y()) > std::abs(angle.x()) ? angle.y() : angle.x()) / 2;
        // With nothing to scroll, or no movement, the event goes on to the default handling;
        // otherwise it is consumed here.
        if (bar->maximum() > 0 && along != 0) {
            bar->setValue(bar->value() - along);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QToolButton *ComposerToolbar::iconButton(const QString &tooltip)
{
    // The toolbar is only the first parent: adding the button to the row's layout moves it into
    // the content widget.
    auto *b = new QToolButton(this);
    b->setToolTip(tooltip);
    b->setAccessibleName(tooltip);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::TabFocus); // by keyboard; a click leaves the focus in the field
    b->setMinimumWidth(38);
    b->setFixedHeight(36);
    return b;
}

// Lists the buttons in row order, leaving out those that refresh() has hidden.
QList<QToolButton *> ComposerToolbar::buttons() const
{
    QList<QToolButton *> shown;
    for (QToolButton *b : {m_formatting, m_nickFormat, m_emoji, m_gif, m_games, m_call}) {
        // isHidden() tells whether the button itself was hidden, so the answer is also right while
        // the toolbar or its window is not on screen yet.
        if (!b->isHidden())
            shown.append(b);
    }
    return shown;
}

// refresh() does not touch the buttons' enabled state, so a button disabled here stays so when the
// theme or conversation changes.
void ComposerToolbar::setUnavailable(QToolButton *button, const QString &why)
{
    button->setEnabled(false);
    button->setToolTip(why);
    button->setAccessibleDescription(why);
}

void ComposerToolbar::setConversation(const QString &name)
{
    m_conversation = name;
    refresh();
}

void ComposerToolbar::setSimpleMode(bool on)
{
    m_simple = on;
    refresh();
}

void ComposerToolbar::setCallsShown(bool on)
{
    m_calls = on;
    refresh();
}

// Only the formatting icon's colour depends on this; the bar itself is not handled here.
void ComposerToolbar::setFormattingBarOpen(bool open)
{
    m_formattingOpen = open;
    refresh();
}

void ComposerToolbar::setTheme(const ColorTheme &theme)
{
    m_theme = theme;
    // The size control keeps its own copy of the theme, and gets it through the pointer even while
    // it sits in another row.
    m_fontSize->setTheme(theme);
    refresh();
}

void ComposerToolbar::refresh()
{
    using ComposerIcons::Glyph;
    // A name such as "#sala" is a channel: it shows the games button and the conference texts. Any
    // other name, an empty one included, counts as a private conversation.
    const bool channel = m_conversation.startsWith(u'#');
    const QColor primary = UiTheme::color(m_theme.primary);
    m_formatting->setIcon(ComposerIcons::icon(
        Glyph::bold, m_formattingOpen ? UiTheme::color(m_theme.secondary) : primary, 22));
    m_nickFormat->setIcon(ComposerIcons::icon(Glyph::palette, primary, 22));
    m_emoji->setIcon(ComposerIcons::icon(Glyph::emojiFace, primary, 22));
    m_gif->setIcon(ComposerIcons::icon(Glyph::gif, primary, 22));
    m_games->setIcon(ComposerIcons::icon(Glyph::gamepad, primary, 20));
    m_call->setIcon(ComposerIcons::icon(Glyph::videoCall, primary, 22));
    for (QToolButton *b : {m_formatting, m_nickFormat, m_emoji, m_gif, m_call})
        b->setIconSize(QSize(22, 22));
    m_games->setIconSize(QSize(20, 20));

    m_call->setToolTip(channel ? QStringLiteral("Iniciar conferencia del canal")
                               : QStringLiteral("Llamada con ") + m_conversation);
    m_call->setAccessibleName(m_call->toolTip());
    // The entries are made anew because their texts, icons and colours depend on the conversation
    // and theme. Clearing deletes the old actions and their connections with them, so no pointer
    // to an entry may be kept across a refresh().
    m_callMenu->clear();
    const QColor ink = UiTheme::color(m_theme.textPrimary);
    QAction *video = m_callMenu->addAction(
        ComposerIcons::icon(channel ? Glyph::videoCamera : Glyph::videoCall, ink, 20),
        channel ? QStringLiteral("Videoconferencia") : QStringLiteral("Videollamada"));
    connect(video, &QAction::triggered, this,
            [this] { Q_EMIT callRequested(QStringLiteral("video")); });
    QAction *voice = m_callMenu->addAction(ComposerIcons::icon(Glyph::microphone, ink, 20),
                                           QStringLiteral("Mensaje de voz"));
    // Voice messages are recorded on the web version only.
    voice->setEnabled(false);
    voice->setToolTip(
        QStringLiteral("La grabación de voz solo está disponible en la versión web."));

    // The size control is left out of these rules, so it stays in simple mode. Calls also need
    // m_calls, and games need a channel.
    m_formatting->setVisible(!m_simple);
    m_nickFormat->setVisible(!m_simple);
    m_emoji->setVisible(!m_simple);
    m_gif->setVisible(!m_simple);
    m_games->setVisible(!m_simple && channel);
    m_call->setVisible(!m_simple && m_calls);
}
