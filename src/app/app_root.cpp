#include "app_root.h"

#include "base/log.h"
#include "screens/chat/chat_screen.h"
#include "screens/chat/message_action_controller.h"
#include "screens/chat/pinned_messages_panel.h"
#include "screens/chat/top_bar.h"
#include "screens/composer/composer_area.h"
#include "screens/channel/channel_tools_controller.h"
#include "screens/login/login_screen.h"
#include "state/app/app_state.h"
#include "state/app/connection_log.h"
#include "state/web/channel_summary.h"
#include "state/web/web_services_state.h"
#include "ui/external_link.h"
#include "ui/home_screen_prompt.h"
#include "state/moderation/staff_status.h"
#include "state/chat/chat_screen_state.h"
#include "state/chat/chat_shared_flags.h"
#include "state/messages/emoji_pictures.h"
#include "ui/accessibility.h"
#include "ui/dialog_fit.h"
#include "ui/message/jump_highlight.h"
#include "state/settings/appearance_state.h"
#include "ui/message/message_list_view.h"
#include "ui/message/message_row_layout.h"
#include "ui/motion.h"
#include "ui/theme.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QTimer>
#include <utility>

AppRoot::AppRoot(AppState &state, QWidget *parent)
    : AppRoot(state, Options(), parent)
{}

AppRoot::AppRoot(AppState &state, Options options, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_options(std::move(options))
    , m_stack(new QStackedLayout(this))
{
    setObjectName(QStringLiteral("appRoot"));
    setWindowTitle(QStringLiteral("Vexaria Radio"));
    // The window never goes below what the chat screen fits in, the login form's turn included:
    // a window made smaller there would be cut at its right once the chat shows.
    setMinimumSize(ChatScreen::kMinimumSize);
    // Open menus are part of what a screen reader can walk.
    AccessiblePopups::install();
    // A dialog never opens past the edge of a small window.
    DialogFit::install();
    // The start theme is settled before any screen is built: styling the built login screen
    // again costs about as much as building it.
    if (!m_options.themePreset.isEmpty())
        applyThemePreset(m_options.themePreset);
    // The look follows the theme notifier from the first frame on.
    UiTheme::follow(state.theme(), this);
    // Animations stop app-wide when the reduce-motion setting or the platform asks.
    UiMotion::follow(ChatSharedFlags::of(state).animationsDisabled(), this);
    // Emoji are drawn from their pictures once these arrive; arrivals close together repaint
    // the messages once.
    EmojiPictureStore &emoji = EmojiPictureStore::of(state);
    MessageRowLayout::setEmojiPictures(&emoji);
    auto *emojiRepaint = new QTimer(this);
    emojiRepaint->setSingleShot(true);
    emojiRepaint->setInterval(50);
    connect(&emoji, &EmojiPictureStore::arrived, emojiRepaint, qOverload<>(&QTimer::start));
    connect(emojiRepaint, &QTimer::timeout, this, [this] {
        for (MessageRowsView *rows : findChildren<MessageRowsView *>())
            rows->viewport()->update();
    });
    // The stored behaviour choices reach the service, the festive theme its switch.
    AppearanceState::of(state);
    // The connection log collects from the first connection on.
    ConnectionLog::of(state);
    // A newer release is looked for a few seconds after start; it opens in the browser.
    WebServicesState::of(state).updates().setOpener(
        [](const QString &address) { return openExternalLink(address); });
    connect(&LoginSession::of(state), &LoginSession::loginScreenRequested, this,
            [this](LoginEntry entry) {
                // A logout that ends after a server switch finds the login screen shown.
                if (m_showsChat)
                    showLogin(entry);
            });
    showLogin(m_options.firstEntry);
}

AppRoot::~AppRoot() = default;

LoginScreen *AppRoot::loginScreen() const
{
    return m_showsChat ? nullptr : qobject_cast<LoginScreen *>(m_current.data());
}

bool AppRoot::applyThemePreset(const QString &preset)
{
    const std::optional<ColorTheme> theme = UiTheme::themeForPreset(preset);
    if (!theme)
        return false;
    TLOG(QStringLiteral("🎨 [AppRoot] Tema de la app: %1").arg(theme->name));
    m_state.theme().settle(*theme);
    return true;
}

QWidget *AppRoot::makeChatScreen()
{
    auto *screen = new ChatScreen(m_state, this);
    auto *list = new MessageListView(m_state);
    auto *composer = new ComposerArea(m_state);
    composer->setLogoutHandler([screen](const QString &reason) { screen->logout(reason); });
    // Staff tools show for IRC operators and while the staff check names the own nick.
    composer->setStaffCheck(
        [this] { return m_state.irc().isOperator() || StaffStatus::of(m_state).isStaff(); });
    // The pinned messages of this device sit above the list.
    auto *messages = new QWidget;
    // Short of height the messages give way, never the composer under them.
    messages->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    auto *messagesColumn = new QVBoxLayout(messages);
    messagesColumn->setContentsMargins(0, 0, 0, 0);
    messagesColumn->setSpacing(0);
    auto *pinned = new PinnedMessagesPanel(m_state, messages);
    messagesColumn->addWidget(pinned);
    messagesColumn->addWidget(list, 1);
    screen->setConversationView(messages, composer);

    // The list shows what the screen works out for the open conversation (stored history
    // included); the composer writes to it; a command can open another one.
    ChatScreenState &chat = screen->screenState();
    auto follow = [&chat, composer] {
        const QString key = chat.openKey();
        if (composer->conversation() != key)
            composer->setConversation(key);
    };
    connect(&chat.currentTarget, &StateNotifier::changed, screen, follow);
    follow();
    auto show = [screen, list, pinned] {
        list->showConversation(screen->shownKey(), screen->shownMessages());
        pinned->setConversation(screen->shownKey());
    };
    connect(screen, &ChatScreen::shownMessagesChanged, list, show);
    connect(screen, &ChatScreen::shownMessagesAppended, list,
            [screen, list, show](qsizetype from, const QList<ChatMessage> &dropped) {
                if (!list->appendToConversation(screen->shownKey(),
                                                screen->shownMessages().mid(from), dropped))
                    show();
            });
    show();
    connect(list, &MessageListView::scrolled, screen, &ChatScreen::onScroll);
    connect(list, &MessageListView::userOptionsRequested, screen, &ChatScreen::openUserSheet);
    connect(list, &MessageListView::nickIdentificationRequested, screen,
            &ChatScreen::openNickIdentification);
    connect(list, &MessageListView::nickRegistrationRequested, screen,
            &ChatScreen::showNickRegistration);
    connect(screen, &ChatScreen::composerTextRequested, composer, [composer](const QString &text) {
        composer->setInputText(text);
        composer->refocusInputSoon();
    });
    connect(composer, &ComposerArea::conversationRequested, screen,
            [&chat](const QString &key) { chat.showConversation(key); });
    connect(composer, &ComposerArea::whoisDialogRequested, screen, &ChatScreen::showWhoisDialog);
    connect(composer, &ComposerArea::serverReplyDialogRequested, screen,
            &ChatScreen::showServerReplyDialog);
    connect(composer, &ComposerArea::songRequestRequested, screen,
            [screen] { screen->requestSong(std::nullopt); });
    connect(composer, &ComposerArea::nickFormatRequested, screen, &ChatScreen::openNickFormat);
    connect(composer, &ComposerArea::whoListReady, screen, &ChatScreen::showWhoList);
    connect(composer, &ComposerArea::channelUsersRequested, screen, &ChatScreen::showChannelUsers);
    connect(composer, &ComposerArea::channelListReady, screen, &ChatScreen::showChannelList);
    connect(composer, &ComposerArea::callRequested, screen, &ChatScreen::onCallMenu);
    // A call link in a message opens its call screen.
    connect(list, &MessageListView::videoLinkRequested, screen,
            [screen](const QString &link) { screen->openVideoLink(link, false); });
    // "/resumen", and the summary of what was missed after a reconnection.
    auto *summary = new ChannelSummaryFlow(
        m_state,
        {[&chat] { return chat.openTarget(); },
         [screen](const QString &text, int ms) { screen->showNotice(text, ms); }},
        screen);
    connect(composer, &ComposerArea::channelSummaryRequested, summary,
            &ChannelSummaryFlow::requestManual);

    // Acting on a message: menus, the action bar, their dialogs, favourites and the jump.
    auto *actions = new MessageActionController(m_state, list, screen);
    connect(actions, &MessageActionController::notice, screen,
            [screen](const QString &text, int ms, int kind) { screen->showNotice(text, ms, kind); });
    connect(screen->topBar(), &ChatTopBar::favouritesRequested, actions,
            &MessageActionController::openFavourites);
    screen->channelTools()->setPrivateHistoryClearer(
        [actions](const QString &nick) { actions->confirmClearPrivateHistory(nick); });
    screen->setAllPrivatesClearer([actions] { actions->confirmClearAllPrivateHistory(); });
    auto *jump = new JumpHighlight(list);
    connect(actions, &MessageActionController::jumpRequested, screen,
            [&chat, jump](const ChatMessage &m) {
                chat.showConversation(m.channel);
                jump->jumpTo(MessageActions::messageKey(m));
            });
    connect(screen, &ChatScreen::messageJumpWanted, jump,
            [jump](const ChatMessage &m) { jump->jumpTo(MessageActions::messageKey(m)); });

    connect(screen, &ChatScreen::loginScreenWanted, this, [this] {
        if (m_showsChat)
            showLogin(LoginEntry::AfterLogout);
    });

    // A password the secure store could not keep: the user is told once the chat shows.
    LoginSession &session = LoginSession::of(m_state);
    auto credentialNotice = [screen, &session] {
        const QString text = session.credentialNotice.value();
        if (!text.isEmpty())
            screen->showNotice(text, 8000, 3);
    };
    connect(&session.credentialNotice, &StateNotifier::changed, screen, credentialNotice);
    QTimer::singleShot(0, screen, credentialNotice);
    return screen;
}

void AppRoot::replaceWith(QWidget *screen)
{
    QWidget *old = m_current;
    m_stack->addWidget(screen);
    m_stack->setCurrentWidget(screen);
    m_current = screen;
    if (old) {
        m_stack->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    Q_EMIT screenChanged();
}

void AppRoot::offerInstall(InstallOffer offer)
{
    TLOG(QStringLiteral("📲 [AppRoot] Oferta de instalación"));
    m_pendingInstallPrompt = std::move(offer);
    m_showInstallBanner = true;
    if (!m_installBanner) {
        m_installBanner = new HomeScreenPrompt([this] { addInstall(); },
                                               [this] { hideInstallBanner(); }, this);
        m_installBanner->setTheme(m_state.theme().value());
        connect(&m_state.theme(), &StateNotifier::changed, m_installBanner,
                [this] { m_installBanner->setTheme(m_state.theme().value()); });
    }
    placeInstallBanner();
}

void AppRoot::addInstall()
{
    // Without an offer there is nothing to present; while one is presented it is not offered
    // again.
    if (!m_pendingInstallPrompt)
        return;
    const InstallOffer offer = std::exchange(m_pendingInstallPrompt, {});
    placeInstallBanner();
    offer([root = QPointer<AppRoot>(this)] {
        if (root)
            root->hideInstallBanner();
    });
}

void AppRoot::hideInstallBanner()
{
    m_showInstallBanner = false;
    m_pendingInstallPrompt = {};
    placeInstallBanner();
}

// The banner lies over the top edge of the login screen, full width; the chat screen has none.
void AppRoot::placeInstallBanner()
{
    if (!m_installBanner)
        return;
    const bool shown = m_showInstallBanner && !m_showsChat;
    QPushButton *add = m_installBanner->addButton();
    add->setEnabled(bool(m_pendingInstallPrompt));
    add->setToolTip(m_pendingInstallPrompt
                        ? QString()
                        : QStringLiteral("No hay ninguna instalación ofrecida por el sistema"));
    if (!shown) {
        m_installBanner->hide();
        return;
    }
    const int h = m_installBanner->hasHeightForWidth() ? m_installBanner->heightForWidth(width())
                                                       : m_installBanner->sizeHint().height();
    m_installBanner->setGeometry(0, 0, width(), h);
    m_installBanner->show();
    m_installBanner->raise();
}

void AppRoot::closeEvent(QCloseEvent *event)
{
    // Closing the window must not throw away what the user typed and has not sent.
    if (auto *chat = qobject_cast<ChatScreen *>(m_current.data()); chat && chat->holdsUnsentText()) {
        event->ignore();
        chat->askExitWithUnsentText();
        return;
    }
    QWidget::closeEvent(event);
}

void AppRoot::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeInstallBanner();
}

void AppRoot::showLogin(LoginEntry entry)
{
    auto *login = new LoginScreen(m_state, entry, m_options.login, this);
    connect(login, &LoginScreen::loggedIn, this, &AppRoot::showChat);
    m_showsChat = false;
    replaceWith(login);
    placeInstallBanner();
}

void AppRoot::showChat()
{
    m_showsChat = true;
    QWidget *screen = makeChatScreen();
    replaceWith(screen);
    placeInstallBanner();
    TLOG(QStringLiteral("💬 [AppRoot] Pantalla de chat"));
    // The chat screen comes after each registration: the connection music plays then.
    if (auto *chat = qobject_cast<ChatScreen *>(screen))
        chat->playConnectionMusic();
}
