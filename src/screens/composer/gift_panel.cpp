/*
 * Shows the gift grid with the current balance, reports the chosen gift together with the typed
 * nick, and provides a dialog to confirm it. GiftPanel builds its tiles once from the catalogue;
 * after that the wallet's change signal runs refreshBalance, which hands the new balance to the
 * badge and the tiles. A click reads the wallet again and ends in either a notice or giftChosen;
 * no GP is deducted here. The panel also adapts to its surroundings: its height follows the
 * top-level window through an event filter, and its width decides which row holds the badge.
 * GiftConfirmDialog does not use the panel or the wallet: its creator passes in the remaining
 * balance and reads the dialog's result.
 */
#include "screens/composer/gift_panel.h"

#include "state/economy/gp_wallet.h"
#include "ui/emoji/picker_parts.h"
#include "ui/theme.h"
#include "ui/toast_notice.h"

#include <QAction>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

const QColor kGold(0xFF, 0xD7, 0x00);
const QColor kGreen(0x4C, 0xAF, 0x50);
// Both the starting height and the upper limit that fitHeight clamps to.
constexpr int kPanelHeight = 380;
constexpr int kColumns = 4;

QString gpText(int n)
{
    return QStringLiteral("♦ %1 GP").arg(n);
}

} // namespace

// ---- GiftCell ----

GiftCell::GiftCell(const Gift &gift, QWidget *parent)
    : QAbstractButton(parent)
    , m_gift(gift)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // Four to a row however narrow the conversation: the name is elided, not the tile cut.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Four tiles at this width and three gaps of 6 need 4 * 48 + 18 = 210 pixels, the least width
    // of the grid.
    setMinimumWidth(48);
    // Fills in the accessible name and tooltip at once, so a tile is complete before the panel
    // passes the real balance.
    setBalance(0);
}

// The balance has to be stored before the tooltip is chosen, because affordable() reads m_balance.
// For a price of 50, a balance of 30 gives the missing notice, while exactly 50 already gives the
// sending text.
void GiftCell::setBalance(int balance)
{
    m_balance = balance;
    setAccessibleName(QStringLiteral("%1, %2 GP").arg(m_gift.name).arg(m_gift.price));
    setToolTip(affordable() ? QStringLiteral("Enviar %1 (%2 GP)").arg(m_gift.name).arg(m_gift.price)
                            : Gifts::missingNotice(m_gift, balance));
    update();
}

void GiftCell::setTheme(const ColorTheme &theme)
{
    m_theme = theme;
    update();
}

QSize GiftCell::sizeHint() const
{
    // Only the width matters in the panel, as a preference the grid may stretch or shrink; the
    // panel fixes the height at 84 itself.
    return {76, 90};
}

void GiftCell::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool can = affordable();
    // The opacity holds for all later drawing, so background, emoji, name and price fade together.
    // The tile stays enabled, since a click on it must still bring up the notice.
    p.setOpacity(can ? 1.0 : 0.45);
    // The focus outline is 1.5 wide and centred on this edge, so it reaches 0.75 outwards; the
    // inset of 1 keeps it from being cut off.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(hasFocus() ? QPen(UiTheme::color(m_theme.accent), 1.5) : Qt::NoPen);
    p.setBrush(UiTheme::color(m_theme.textPrimary, underMouse() && can ? 0.14 : 0.07));
    p.drawRoundedRect(r, 10, 10);

    QFont emoji = font();
    emoji.setPointSizeF(24);
    p.setFont(emoji);
    p.setPen(UiTheme::color(m_theme.textPrimary));
    const QRectF emojiBox(r.left(), r.top() + 4, r.width(), r.height() * 0.45);
    p.drawText(emojiBox, Qt::AlignCenter, m_gift.emoji);

    QFont name = UiTheme::fontPx(11);
    p.setFont(name);
    const QFontMetrics nm(name);
    const QRectF nameBox(r.left() + 4, emojiBox.bottom(), r.width() - 8, nm.height() + 2);
    p.drawText(nameBox, Qt::AlignCenter,
               nm.elidedText(m_gift.name, Qt::ElideRight, int(nameBox.width())));

    QFont priceFont = UiTheme::fontPx(10, QFont::Bold);
    p.setFont(priceFont);
    const QString price = QString::number(m_gift.price);
    const QFontMetrics pm(priceFont);
    // Leaves 6 pixels on either side of the digits: a price 20 wide gets a badge 32 wide, centred
    // on the tile.
    const qreal w = pm.horizontalAdvance(price) + 12;
    const QRectF badge(r.center().x() - w / 2, nameBox.bottom() + 2, w, pm.height() + 2);
    const QColor tone = can ? kGold : QColor(0x9E, 0x9E, 0x9E);
    p.setPen(Qt::NoPen);
    QColor fill = tone;
    fill.setAlphaF(0.18);
    p.setBrush(fill);
    // A radius of half the height turns the ends into half circles.
    p.drawRoundedRect(badge, badge.height() / 2, badge.height() / 2);
    p.setPen(tone);
    p.drawText(badge, Qt::AlignCenter, price);
}

// ---- GiftPanel ----

GiftPanel::GiftPanel(GpWallet &wallet, QWidget *parent)
    : QWidget(parent)
    , m_wallet(wallet)
{
    setObjectName(QStringLiteral("giftPanel"));
    setAccessibleName(QStringLiteral("Enviar regalo"));
    setFixedHeight(kPanelHeight);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 8, 10, 6);
    column->setSpacing(8);

    // The header and the recipient row are kept as members because placeBalance later moves the
    // badge between them.
    auto *header = m_header = new QHBoxLayout;
    header->setSpacing(8);
    auto *icon = new QLabel(QStringLiteral("🎁"), this);
    icon->setAccessibleName(QStringLiteral("Regalos"));
    auto *title = new QLabel(QStringLiteral("Enviar regalo"), this);
    title->setFont(UiTheme::fontPx(17, QFont::DemiBold));
    m_badge = new QLabel(this);
    m_badge->setObjectName(QStringLiteral("giftBalance"));
    m_badge->setFont(UiTheme::fontPx(13, QFont::Bold));
    m_close = new QToolButton(this);
    m_close->setText(QStringLiteral("✕"));
    m_close->setAutoRaise(true);
    m_close->setToolTip(QStringLiteral("Cerrar regalos"));
    m_close->setAccessibleName(QStringLiteral("Cerrar regalos"));
    m_close->setFocusPolicy(Qt::TabFocus);
    header->addWidget(icon);
    header->addWidget(title);
    header->addWidget(m_badge);
    header->addStretch(1);
    header->addWidget(m_close);
    column->addLayout(header);

    m_recipient = new QLineEdit(this);
    m_recipient->setObjectName(QStringLiteral("giftRecipient"));
    m_recipient->setPlaceholderText(QStringLiteral("Enviar a (nick)"));
    m_recipient->setAccessibleName(QStringLiteral("Enviar a (nick)"));
    QAction *person =
        m_recipient->addAction(PickerParts::glyphIcon(QStringLiteral("👤"), 18),
                               QLineEdit::LeadingPosition);
    person->setText(QStringLiteral("Destinatario del regalo"));
    person->setToolTip(person->text());
    // The icon only marks the field: its click puts the caret there.
    connect(person, &QAction::triggered, m_recipient,
            [this] { m_recipient->setFocus(Qt::MouseFocusReason); });
    m_recipient->setMaxLength(64);
    m_recipientRow = new QHBoxLayout;
    m_recipientRow->setSpacing(8);
    m_recipientRow->addWidget(m_recipient, 1);
    column->addLayout(m_recipientRow);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setAccessibleName(QStringLiteral("Lista de regalos"));
    auto *grid = new QWidget(scroll);
    grid->setAutoFillBackground(false);
    auto *cells = new QGridLayout(grid);
    cells->setContentsMargins(0, 0, 0, 0);
    cells->setSpacing(6);
    const QList<Gift> &catalogue = Gifts::catalogue();
    // Both limits are needed: a catalogue shorter than kPanelCount simply gives fewer tiles
    // instead of an index past its end.
    for (int i = 0; i < Gifts::kPanelCount && i < catalogue.size(); ++i) {
        auto *cell = new GiftCell(catalogue[i], grid);
        cell->setFixedHeight(84);
        // Fills row by row: index 6 lands in row 1, column 2, both counted from zero.
        cells->addWidget(cell, i / kColumns, i % kColumns);
        m_cells.append(cell);
        connect(cell, &QAbstractButton::clicked, this, [this, cell] {
            const Gift &gift = cell->gift();
            // Asks the wallet at the moment of the click rather than relying on the tile's stored
            // balance. A price of 100 with 99 GP shows the notice and emits nothing; with 100 GP
            // the gift is reported.
            const int balance = m_wallet.balance();
            if (gift.price > balance) {
                ToastNotice::show(this, Gifts::missingNotice(gift, balance), 2000,
                                  ToastNotice::Placement::bottom);
                return;
            }
            // A field holding only spaces trims to an empty recipient, and the signal is emitted
            // all the same.
            Q_EMIT giftChosen(gift, m_recipient->text().trimmed());
        });
    }
    scroll->setWidget(grid);
    column->addWidget(scroll, 1);

    // Closing uses the same signal as a choice, with an empty recipient, so a receiver has to
    // recognise the closing gift before treating the value as something to send.
    connect(m_close, &QToolButton::clicked, this,
            [this] { Q_EMIT giftChosen(Gifts::closing(), QString()); });
    connect(&m_wallet, &StateNotifier::changed, this, &GiftPanel::refreshBalance);
    // Both calls touch the badge and the tiles, and setTheme the recipient field too, so they must
    // stay after all of these are created. The default theme gives the panel a usable look until a
    // caller sets another.
    setTheme(m_theme);
    refreshBalance();
}

// Watches the top-level window only for its size and passes the event on, so the window still
// handles its own resize. Comparing with window() ignores a former window that still has the
// filter after the panel was moved to another.
bool GiftPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == window() && event->type() == QEvent::Resize)
        fitHeight();
    return QWidget::eventFilter(watched, event);
}

void GiftPanel::showEvent(QShowEvent *event)
{
    // The filter is installed here because the top-level window may not be settled during
    // construction. Showing the panel repeatedly is harmless: Qt keeps a single entry for the same
    // filter object. A panel that is itself the window needs no filter, as its height does not
    // depend on another widget.
    QWidget::showEvent(event);
    if (window() != this)
        window()->installEventFilter(this);
    fitHeight();
}

void GiftPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeBalance();
}

void GiftPanel::placeBalance()
{
    // A narrow panel moves the balance beside the recipient field, so the title reads whole.
    const bool inHeader = m_header->indexOf(m_badge) >= 0;
    // Works out the width the header needs with the badge in it, wherever the badge is now. Both
    // states thus give the same answer and the badge cannot flip back and forth. If icon, title
    // and close button need 180 and the badge 70, the total with a spacing of 8 is 258; a panel
    // 270 wide offers 250 inside its margins, so the badge goes to the recipient row.
    int needs = m_header->minimumSize().width();
    if (!inHeader)
        needs += m_header->spacing() + m_badge->minimumSizeHint().width();
    const QMargins m = layout()->contentsMargins();
    const bool fits = needs <= width() - m.left() - m.right();
    if (fits == inHeader)
        return;
    if (fits) {
        m_recipientRow->removeWidget(m_badge);
        // Index 2 restores the place after icon and title and before the stretch; it depends on
        // the order in which the constructor fills the header.
        m_header->insertWidget(2, m_badge);
    } else {
        m_header->removeWidget(m_badge);
        m_recipientRow->addWidget(m_badge);
    }
}

void GiftPanel::fitHeight()
{
    // A short window keeps room for the conversation and the field; the grid scrolls.
    const int room = window() == this ? kPanelHeight : window()->height() - 360;
    // A window 700 high gives 340, one of 500 would give 140 and is raised to 180, and one of 800
    // is held at 380.
    setFixedHeight(std::clamp(room, 180, kPanelHeight));
}

void GiftPanel::setRecipient(const QString &text)
{
    m_recipient->setText(text);
}

// Reads the balance once so that the badge and the tiles show the same figure; each tile then
// renews its tooltip and repaints.
void GiftPanel::refreshBalance()
{
    const int balance = m_wallet.balance();
    m_badge->setText(QStringLiteral(" ♦ %1 GP ").arg(balance));
    m_badge->setAccessibleName(QStringLiteral("Saldo: %1 GP").arg(balance));
    for (GiftCell *c : std::as_const(m_cells))
        c->setBalance(balance);
}

void GiftPanel::setTheme(const ColorTheme &theme)
{
    m_theme = theme;
    // The badge keeps its gold in any theme. Its fill is written as HexArgb because the plain
    // colour name drops the alpha and would make the tint opaque.
    QColor badgeFill = kGold;
    badgeFill.setAlphaF(0.15);
    m_badge->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 12px;"
                                          " padding: 2px 8px;")
                               .arg(kGold.name(), badgeFill.name(QColor::HexArgb)));
    m_recipient->setStyleSheet(
        QStringLiteral("QLineEdit { background: %1; color: %2; border: none; border-radius: 8px;"
                       " padding: 6px; }")
            .arg(UiTheme::color(theme.textPrimary, 0.08).name(QColor::HexArgb),
                 UiTheme::color(theme.textPrimary).name(QColor::HexArgb)));
    for (GiftCell *c : std::as_const(m_cells))
        c->setTheme(theme);
    update();
}

void GiftPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), UiTheme::color(m_theme.background));
    p.setPen(QPen(UiTheme::color(m_theme.textSecondary, 0.3), 0.5));
    // A pen 0.5 wide centred at 0.25 covers 0 to 0.5, so the whole separator lies inside the
    // panel.
    p.drawLine(QPointF(0, 0.25), QPointF(width(), 0.25));
}

// ---- GiftConfirmDialog ----

GiftConfirmDialog::GiftConfirmDialog(const Gift &gift, const QString &recipient, int remaining,
                                     const ColorTheme &theme, QWidget *parent)
    : QDialog(parent)
    , m_gift(gift)
    , m_recipientText(recipient)
{
    setObjectName(QStringLiteral("giftConfirm"));
    setWindowTitle(QStringLiteral("Enviar regalo"));
    setAccessibleName(QStringLiteral("Enviar %1 a %2").arg(gift.name, recipient));
    auto *v = new QVBoxLayout(this);
    v->setSpacing(12);

    auto *top = new QHBoxLayout;
    auto *emoji = new QLabel(gift.emoji, this);
    QFont big = emoji->font();
    big.setPointSize(28);
    emoji->setFont(big);
    auto *titles = new QVBoxLayout;
    auto *name = new QLabel(QStringLiteral("Enviar ") + gift.name, this);
    name->setFont(UiTheme::fontPx(21, QFont::Bold));
    auto *to = new QLabel(QStringLiteral("a ") + recipient, this);
    // With QLabel's automatic format, a nick that looks like markup would be rendered instead of
    // shown as typed.
    to->setTextFormat(Qt::PlainText);
    to->setFont(UiTheme::fontPx(16));
    titles->addWidget(name);
    titles->addWidget(to);
    top->addWidget(emoji);
    top->addLayout(titles, 1);
    v->addLayout(top);

    auto *box = new QFrame(this);
    box->setObjectName(QStringLiteral("giftCostBox"));
    // The selector limits the style to the frame; without it the labels inside would take on the
    // background too. It must match the object name above.
    box->setStyleSheet(QStringLiteral("#giftCostBox { background: %1; border-radius: 8px; }")
                           .arg(UiTheme::color(theme.textPrimary, 0.08).name(QColor::HexArgb)));
    auto *costRow = new QHBoxLayout(box);
    costRow->addWidget(new QLabel(QStringLiteral("Coste:"), box));
    costRow->addStretch(1);
    auto *cost = new QLabel(QStringLiteral("♦ %1").arg(gift.price), box);
    cost->setObjectName(QStringLiteral("giftCost"));
    cost->setFont(UiTheme::fontPx(14, QFont::Bold));
    cost->setStyleSheet(QStringLiteral("color: %1;").arg(kGold.name()));
    costRow->addWidget(cost);
    v->addWidget(box);

    auto *leftRow = new QHBoxLayout;
    leftRow->addWidget(new QLabel(QStringLiteral("Te quedarán:"), this));
    leftRow->addStretch(1);
    m_remaining = new QLabel(gpText(remaining), this);
    m_remaining->setObjectName(QStringLiteral("giftRemaining"));
    m_remaining->setFont(UiTheme::fontPx(14, QFont::Bold));
    // Zero counts as enough: it is shown in green and the gift can be sent. From -1 downwards the
    // figure takes the error colour and the send button is disabled.
    m_remaining->setStyleSheet(
        QStringLiteral("color: %1;")
            .arg(remaining >= 0 ? kGreen.name() : UiTheme::color(theme.error).name()));
    leftRow->addWidget(m_remaining);
    v->addLayout(leftRow);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    m_send = new QPushButton(QStringLiteral("Enviar regalo"), this);
    // Enter triggers this button, but not while it is disabled.
    m_send->setDefault(true);
    m_send->setEnabled(remaining >= 0);
    if (remaining < 0)
        m_send->setToolTip(QStringLiteral("No tienes GP suficientes para este regalo"));
    m_send->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border-radius: 6px;"
                       " padding: 6px 14px; } QPushButton:disabled { background: %2; }")
            .arg(UiTheme::color(theme.accent).name(),
                 UiTheme::color(theme.textSecondary, 0.4).name(QColor::HexArgb)));
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_send);
    v->addLayout(buttons);

    // The buttons only set the dialog's result; acting on an accepted gift is left to the code
    // that opened it.
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_send, &QPushButton::clicked, this, &QDialog::accept);
}
