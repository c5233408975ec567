/*
 * Handles gifts in the chat, both arriving and sent, and opens the season screen. An arriving gift
 * is found in an ordinary chat message, credited to the wallet and counted for the season. A sent
 * one goes from the panel through a confirmation to sendGift, which pays first and then sends the
 * gift as message text. Wallet and season figures are reached through SeasonStats with the app
 * state, not held by the screen.
 */
#include "chat_screen.h"

#include "base/log.h"
#include "screens/composer/composer_area.h"
#include "screens/composer/gift_panel.h"
#include "screens/settings/season_screen.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/chat/chat_screen_state.h"
#include "state/economy/gifts.h"
#include "state/economy/gp_wallet.h"
#include "state/economy/season_stats.h"
#include "state/effects/chat_effects.h"
#include "ui/effects/chat_effect_overlay.h"

namespace {

// The nick held in the chat state wins; the connection's nick is used only when that one is blank.
QString ownNickOf(ChatScreenState &state, AppState &app)
{
    const QString shown = state.ownNick.value().trimmed();
    return shown.isEmpty() ? app.irc().nick().trimmed() : shown;
}

} // namespace

void ChatScreen::wireGifts()
{
    // The session's GP start with the first chat screen of the run.
    SeasonStats::walletOf(m_app).start();
    m_app.irc().messageListeners.add(this, [this](const ChatMessage &message) {
        const std::optional<Gifts::Parsed> gift =
            Gifts::arrivalFor(message, ownNickOf(*m_state, m_app));
        if (!gift)
            return;
        SeasonStats::walletOf(m_app).receive(gift->price);
        SeasonStats::of(m_app).recordGift(true, gift->price, ownNickOf(*m_state, m_app));
        TLOG(QStringLiteral("🎁 [ChatScreen] Regalo %1 de %2 (%3 GP)")
                 .arg(gift->name, gift->sender)
                 .arg(gift->price));
        // Points and season figures are booked even while the screen is hidden; only the animation
        // depends on it being visible.
        if (isVisible())
            ChatEffectOverlay::show(this, ChatEffects::gift(gift->emoji, gift->name),
                                    gift->sender);
    });
}

GiftConfirmDialog *ChatScreen::giftConfirmation() const
{
    return m_giftConfirm;
}

void ChatScreen::openGiftPanel(const QString &recipient)
{
    if (!m_composer || !m_state->openTarget())
        return;
    m_composer->openGiftPanel(recipient);
}

// Checks the choice and asks for confirmation; nothing is paid here. A gift with id -1 is no gift
// but the signal to close the panel.
void ChatScreen::onGiftChosen(const Gift &gift, const QString &recipient)
{
    if (gift.id == -1) {
        if (m_composer)
            m_composer->closeGiftPanel();
        return;
    }
    if (recipient.isEmpty()) {
        showNotice(QStringLiteral("Escribe el nick del destinatario"), 2000);
        return;
    }
    // The nick travels inside the gift's text: one token, or the fields would shift.
    if (!Gifts::validRecipient(recipient)) {
        showNotice(QStringLiteral("El nick del destinatario no es válido"), 2000);
        return;
    }
    // An earlier confirmation is turned down first, so two are not left open side by side.
    if (m_giftConfirm)
        m_giftConfirm->reject();
    // For display in the dialog only: a balance of 50 and a price of 20 show 30. The check that
    // counts is spend() in sendGift, as the balance can change in between.
    const int remaining = SeasonStats::walletOf(m_app).balance() - gift.price;
    auto *dialog = new GiftConfirmDialog(gift, recipient, remaining, m_app.theme().value(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_giftConfirm = dialog;
    connect(dialog, &QDialog::accepted, this,
            [this, gift, recipient] { sendGift(gift, recipient); });
    dialog->open();
}

void ChatScreen::sendGift(const Gift &gift, const QString &recipient)
{
    if (m_giftConfirm && m_giftConfirm->isVisible())
        m_giftConfirm->accept();
    const std::optional<QString> conversation = m_state->openTarget();
    if (!conversation || conversation->isEmpty())
        return;
    GpWallet &wallet = SeasonStats::walletOf(m_app);
    // Paying comes before sending, so a gift the wallet refuses is never sent.
    if (!wallet.spend(gift.price))
        return;
    const QString own = ownNickOf(*m_state, m_app);
    if (!m_app.irc().sendMessage(*conversation, Gifts::messageText(gift, own, recipient))) {
        // Nothing left: the points come back and the season does not count it.
        wallet.receive(gift.price);
        showNotice(QStringLiteral("No se pudo enviar el regalo"), 3000, 2);
        return;
    }
    SeasonStats::of(m_app).recordGift(false, gift.price, own);
    if (m_composer)
        m_composer->closeGiftPanel();
    if (isVisible())
        ChatEffectOverlay::show(this, ChatEffects::gift(gift.emoji, gift.name), own);
}

SeasonScreen *ChatScreen::openSeasonScreen()
{
    // A visible screen is reused. One already closed may still be a child while it waits for
    // deletion, so a hidden one is passed over.
    if (auto *open = findChild<SeasonScreen *>(QString(), Qt::FindDirectChildrenOnly);
        open && open->isVisible()) {
        open->raise();
        open->activateWindow();
        return open;
    }
    auto *screen = new SeasonScreen(SeasonStats::of(m_app), m_app.theme().value(), this);
    screen->setAttribute(Qt::WA_DeleteOnClose);
    screen->open();
    return screen;
}
