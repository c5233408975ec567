/*
 * Builds the chat screen's strip once in the constructor and then takes its contents from outside:
 * setColours restyles it, setThemeName swaps one glyph, and refresh brings in nick, conversation,
 * unread count and latency. refresh keeps the whole title and nick in fields, layoutTitle cuts
 * them to the width at hand, and resizeEvent cuts them again when the bar's size changes. Button
 * clicks and theme picks leave as signals for the owner to act on.
 */
#include "top_bar.h"

#include "state/chat/latency_badge.h"

#include "state/chat/chat_screen_layout.h"
#include "state/chat/member_list.h"
#include "state/chat/sidebar_model.h"
#include "state/settings/theme_menu.h"
#include "ui/avatar_tile.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The tip doubles as the accessible name, because a bare glyph tells a screen reader nothing
// useful.
QToolButton *actionButton(const QString &glyph, const QString &tip, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setText(glyph);
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setFixedSize(34, 34);
    return b;
}

} // namespace

// The initialisers rely on the header's declaration order: m_profile comes before m_badge and
// m_titleBlock before its labels, since each is passed as parent to the later ones. Moving those
// fields would hand an uninitialised pointer to a child's constructor.
ChatTopBar::ChatTopBar(QWidget *parent)
    : QWidget(parent)
    , m_profile(new QToolButton(this))
    , m_badge(new QLabel(m_profile))
    , m_titleBlock(new QWidget(this))
    , m_title(new QLabel(m_titleBlock))
    , m_closePrivate(new QToolButton(m_titleBlock))
    , m_nickLine(new QLabel(m_titleBlock))
    , m_latency(new QLabel(this))
    , m_channels(actionButton(QStringLiteral("☰"), QStringLiteral("Lista de canales"), this))
    , m_search(actionButton(QStringLiteral("🔍"), QStringLiteral("Buscar mensajes"), this))
    , m_favourites(actionButton(QStringLiteral("★"), QStringLiteral("Mis favoritos"), this))
    , m_theme(
          actionButton(QStringLiteral("◐"), QStringLiteral("Tema: Claro / Oscuro / Sistema"), this))
    , m_overflow(actionButton(QStringLiteral("⋮"), QStringLiteral("Configuración"), this))
{
    setObjectName(QStringLiteral("chatTopBar"));
    setFixedHeight(58);
    auto *h = new QHBoxLayout(this);
    h->setContentsMargins(12, 6, 8, 6);
    h->setSpacing(6);

    m_profile->setFixedSize(40, 40);
    m_profile->setAccessibleName(QStringLiteral("Mi perfil"));
    m_profile->setToolTip(QStringLiteral("Mi perfil"));
    m_profile->setCursor(Qt::PointingHandCursor);
    m_profile->setAutoRaise(true);
    m_badge->setAlignment(Qt::AlignCenter);
    m_badge->setObjectName(QStringLiteral("profileBadge"));
    m_badge->hide();
    // The own avatar, drawn like everyone's: the picture (or the own GIF's frame) once cached.
    m_avatar = new AvatarTileWidget(m_profile);
    // The tile covers the whole 40x40 button, so it must let the mouse through for the button to
    // get its clicks, and it is lowered so that the badge stays on top.
    m_avatar->setGeometry(0, 0, 40, 40);
    m_avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_avatar->lower();
    connect(m_profile, &QToolButton::clicked, this, &ChatTopBar::profileRequested);
    h->addWidget(m_profile);
    h->addSpacing(4);

    auto *tv = new QVBoxLayout(m_titleBlock);
    tv->setContentsMargins(0, 0, 0, 0);
    tv->setSpacing(0);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(2);
    QFont tf = m_title->font();
    tf.setPointSizeF(12);
    tf.setWeight(QFont::Medium);
    m_title->setFont(tf);
    m_title->setObjectName(QStringLiteral("conversationTitle"));
    m_title->setWordWrap(false);
    m_closePrivate->setText(QStringLiteral("✕"));
    m_closePrivate->setToolTip(QStringLiteral("Cerrar mensaje privado"));
    m_closePrivate->setAccessibleName(m_closePrivate->toolTip());
    m_closePrivate->setAutoRaise(true);
    m_closePrivate->setCursor(Qt::PointingHandCursor);
    connect(m_closePrivate, &QToolButton::clicked, this, &ChatTopBar::closePrivateRequested);
    titleRow->addWidget(m_title);
    titleRow->addWidget(m_closePrivate);
    titleRow->addStretch(1);
    tv->addLayout(titleRow);
    QFont nf = m_nickLine->font();
    nf.setPointSizeF(9);
    m_nickLine->setFont(nf);
    tv->addWidget(m_nickLine);
    // The title block is the one stretching item, so its width is what the fixed buttons and the
    // latency label leave over; layoutTitle measures exactly that.
    h->addWidget(m_titleBlock, 1);

    QFont lf = m_latency->font();
    lf.setPointSizeF(8.5);
    m_latency->setFont(lf);
    m_latency->setObjectName(QStringLiteral("latencyLabel"));
    h->addWidget(m_latency);
    h->addSpacing(6);
    for (QToolButton *b : {m_channels, m_search, m_favourites, m_theme, m_overflow})
        h->addWidget(b);
    connect(m_channels, &QToolButton::clicked, this, &ChatTopBar::channelListRequested);
    connect(m_search, &QToolButton::clicked, this, &ChatTopBar::searchRequested);
    connect(m_favourites, &QToolButton::clicked, this, &ChatTopBar::favouritesRequested);
    connect(m_overflow, &QToolButton::clicked, this, &ChatTopBar::overflowRequested);
    auto *menu = new QMenu(m_theme);
    menu->setObjectName(QStringLiteral("themeMenu"));
    menu->setAccessibleName(QStringLiteral("Tema"));
    for (const ThemeMenuEntry &entry : themeMenuEntries()) {
        if (entry.value == QLatin1String("all"))
            menu->addSeparator();
        // Copied out of the loop's entry because the lambda runs long after the loop, when a
        // reference to the entry could be gone.
        const QString value = entry.value;
        menu->addAction(entry.icon + QStringLiteral("  ") + entry.label, this,
                        [this, value] { Q_EMIT themeModeChosen(value); });
    }
    m_theme->setMenu(menu);
    // A press opens the menu directly, which is why this button has no clicked connection like its
    // neighbours.
    m_theme->setPopupMode(QToolButton::InstantPopup);
    // Hides the small arrow Qt draws on a button with a menu. setColours replaces the whole style
    // sheet, so it has to repeat this rule.
    m_theme->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
}

void ChatTopBar::setThemeName(const QString &name)
{
    m_theme->setText(themeMenuIcon(name));
}

// The colours are kept as well as applied: the child widgets get style sheets here, while the
// bar's own background is read from m_colours in paintEvent, hence the update at the end.
void ChatTopBar::setColours(const ChatColours &c)
{
    m_colours = c;
    m_title->setStyleSheet(QStringLiteral("color: %1;").arg(c.text.name()));
    // HexArgb keeps the colour's alpha; the plain name() used for the title writes only red, green
    // and blue.
    m_nickLine->setStyleSheet(
        QStringLiteral("color: %1;").arg(c.textSecondary.name(QColor::HexArgb)));
    m_latency->setStyleSheet(
        QStringLiteral("color: %1;").arg(c.textSecondary.name(QColor::HexArgb)));
    const QString tool =
        QStringLiteral("QToolButton { color: %1; font-size: 16px; border: none; border-radius: 8px;"
                       " background: transparent; }"
                       "QToolButton:hover { background: %2; }"
                       "QToolButton::menu-indicator { image: none; }")
            .arg(c.text.name(), ChatColours::withAlpha(c.text, 0.10).name(QColor::HexArgb)) +
        UiTheme::focusRing(QStringLiteral("QToolButton"), c.text);
    // m_closePrivate sits in the title row but shares the look of the action buttons, so it is in
    // this list and not in the constructor's loop that fills the bar's layout.
    for (QToolButton *b : {m_channels, m_search, m_favourites, m_theme, m_overflow, m_closePrivate})
        b->setStyleSheet(tool);
    m_badge->setStyleSheet(QStringLiteral("color: white; background: #E53935; border-radius: 8px;"
                                          " font-size: 9px; font-weight: bold; padding: 0 3px;"));
    update();
}

// The input is compared as a whole with the previous one, so calling this often with equal values
// costs little and leaves the labels alone. A new value shown here must also go into Shown, or a
// change in it alone would be skipped.
void ChatTopBar::refresh(const QString &ownNick, const std::optional<QString> &open,
                         int otherUnread, std::optional<int> latencyMs, const QString &versionLabel)
{
    // The button's width is part of the comparison because the badge's position is worked out from
    // it.
    Shown shown{ownNick, open, otherUnread, latencyMs, versionLabel, m_profile->width()};
    if (m_shown == shown)
        return;
    m_shown = std::move(shown);
    m_open = open;
    // setInputs replaces the tile's inputs with ones that carry just nick, size and colours. Doing
    // so on a nick change alone keeps whatever else was put there through ownAvatar() across
    // refreshes for the same nick.
    if (m_avatar->inputs().nick != ownNick) {
        AvatarTileInputs in;
        in.nick = ownNick;
        in.size = 32;
        in.from = QColor::fromRgba(defaultNickColour(ownNick));
        in.to = in.from;
        m_avatar->setInputs(in);
    }
    m_ownNick = ownNick;
    // The badge is a child of this button, so with an empty nick the unread count disappears along
    // with it.
    m_profile->setVisible(!ownNick.isEmpty());
    m_profile->setToolTip(QStringLiteral("Mi perfil: ") + ownNick);
    m_badgeText = unreadBadgeText(otherUnread);
    m_badge->setText(m_badgeText);
    m_badge->setVisible(!m_badgeText.isEmpty());
    m_badge->adjustSize();
    // At least 16 wide, so a single digit gets a round badge and longer text a pill. A label 11
    // wide becomes 16 and lands at x = 40 - 16 = 24; one 22 wide keeps its width and lands at 18,
    // its right edge on the button's.
    m_badge->resize(std::max(16, m_badge->width()), 16);
    m_badge->move(m_profile->width() - m_badge->width(), 0);
    m_badge->raise();

    m_fullTitle = conversationTitle(open);
    m_closePrivate->setVisible(showsPrivateCloseButton(open));
    m_nickLine->setVisible(!ownNick.isEmpty());
    m_nickLine->setText(ownNick);
    // The dot's colour goes into the rich text as rgba, with the alpha as a fraction of two
    // decimals, so half opaque reads 0.50. The last arg call fills both places at once, so a
    // percent sign in the version label is not taken for a placeholder, and the label is escaped
    // because this text is read as HTML.
    const QColor dot = QColor::fromRgba(LatencyBadge::colour(latencyMs));
    m_latency->setText(QStringLiteral("<span style='color:rgba(%1,%2,%3,%4)'>●</span>&nbsp;"
                                      "<b>%5</b> · %6")
                           .arg(dot.red())
                           .arg(dot.green())
                           .arg(dot.blue())
                           .arg(dot.alphaF(), 0, 'f', 2)
                           .arg(LatencyBadge::text(latencyMs), versionLabel.toHtmlEscaped()));
    // A plain version for screen readers, without the markup of the visible text.
    m_latency->setAccessibleName(QStringLiteral("Latencia: ") + LatencyBadge::text(latencyMs));
    // Comes last because it reads m_open, m_fullTitle and m_ownNick, and it shortens the nick that
    // was just set whole.
    layoutTitle();
}

// The title before shortening; the label itself may hold an elided one.
QString ChatTopBar::titleText() const
{
    return m_fullTitle;
}

// Elides from the stored full texts, not from what the labels show, so widening the bar brings
// back letters that a narrower one had cut.
void ChatTopBar::layoutTitle()
{
    const double available = m_titleBlock->width();
    // The limit depends on the open conversation as well as on the width. It is cut to whole
    // pixels, 151.7 giving 151, and held at zero or more below, since a maximum width cannot be
    // negative.
    const int maxTitle = int(titleMaxWidth(available, m_open));
    const QFontMetrics fm(m_title->font());
    m_title->setText(fm.elidedText(m_fullTitle, Qt::ElideRight, std::max(0, maxTitle)));
    m_title->setMaximumWidth(std::max(0, maxTitle));
    const QFontMetrics nm(m_nickLine->font());
    m_nickLine->setText(nm.elidedText(m_ownNick, Qt::ElideRight, int(nickLineMaxWidth(available))));
}

// Qt lets the layout handle the resize before this handler runs, so m_titleBlock already has its
// new width. This path goes round refresh's comparison, which does not look at the bar's width.
void ChatTopBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutTitle();
}

void ChatTopBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), m_colours.surface);
    // The dividing line takes the bottom pixel row: with a height of 58 it is drawn at y = 57.
    p.fillRect(QRect(0, height() - 1, width(), 1), m_colours.divider());
}
