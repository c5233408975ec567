/*
 * Builds the main chat widget and keeps it in step with the application state. The constructor
 * creates the child widgets, then the wire functions connect notifiers and signals to handlers.
 * Handlers mostly set a field or ask the shared screen state for a change and request a rebuild,
 * which reads the state afresh and hands it to the top bar, sidebar, message area and member
 * panel. Requests are merged by timers, so a burst of changes costs few passes. Message rows and
 * last activity are carried between passes and extended from the notifier's counters. Dialogs open
 * without blocking and answer through signals.
 */
#include "chat_screen.h"
#include "ui/effects/kick_banner.h"

#include "base/log.h"
#include "models/app_defaults.h"
#include "models/robot_rules.h"
#include "screens/channel/channel_header_bar.h"
#include "screens/channel/channel_tools_controller.h"
#include "screens/channel/channel_welcome_banner.h"
#include "screens/channel/jump_to_latest_button.h"
#include "screens/chat/chat_area_view.h"
#include "screens/chat/chat_screen_dialogs.h"
#include "screens/chat/chat_shortcuts.h"
#include "screens/chat/chat_sound_player.h"
#include "screens/chat/chat_widgets.h"
#include "screens/chat/column_divider.h"
#include "screens/chat/connection_debug_window.h"
#include "screens/chat/media_viewer.h"
#include "screens/chat/member_panel.h"
#include "screens/chat/multi_room_dialog.h"
#include "screens/chat/sidebar_panel.h"
#include "screens/chat/top_bar.h"
#include "screens/chat/update_banner.h"
#include "screens/composer/composer_area.h"
#include "screens/composer/composer_icons.h"
#include "screens/composer/composer_input_field.h"
#include "screens/composer/composer_toolbar.h"
#include "screens/composer/quick_switcher_dialog.h"
#include "screens/games/game_panel.h"
#include "screens/games/tic_tac_toe_dialog.h"
#include "screens/games/werewolf_dialogs.h"
#include "screens/help/voice_dialog.h"
#include "screens/login/session_dialogs.h"
#include "screens/moderation/moderation_templates_dialog.h"
#include "screens/people/role_image_cache.h"
#include "screens/radio/radio_controls_bar.h"
#include "screens/radio/song_request_dialog.h"
#include "screens/radio/song_social_bar.h"
#include "screens/rooms/media_call_screen.h"
#include "screens/rooms/voice_rooms_section.h"
#include "screens/settings/appearance_pages.h"
#include "screens/settings/chat_notification_sheet.h"
#include "screens/settings/festive_admin_dialog.h"
#include "screens/settings/settings_window.h"
#include "services/irc/irc_service.h"
#include "state/app/app_start.h"
#include "state/app/app_state.h"
#include "state/app/connection_log.h"
#include "state/app/system_notifier.h"
#include "state/avatars/avatar_state.h"
#include "state/avatars/metadata_notifier.h"
#include "state/avatars/nick_style_notifier.h"
#include "state/chat/chat_screen_state.h"
#include "state/chat/chat_view_state.h"
#include "state/chat/incoming_message_handler.h"
#include "state/chat/join_part_sound.h"
#include "state/chat/media_upload_flow.h"
#include "state/chat/member_list.h"
#include "state/chat/messages_notifier.h"
#include "state/chat/sidebar_model.h"
#include "state/composer/back_press_guard.h"
#include "state/composer/composer_panels.h"
#include "state/composer/quick_switch.h"
#include "state/effects/chat_effects.h"
#include "state/games/game_service.h"
#include "state/games/game_view.h"
#include "state/games/tic_tac_toe_service.h"
#include "state/games/werewolf_commands.h"
#include "state/login/login_session.h"
#include "state/messages/nick_color.h"
#include "state/moderation/moderation_templates.h"
#include "state/moderation/staff_status.h"
#include "state/people/member_row_values.h"
#include "state/people/people_state.h"
#include "state/people/private_mute.h"
#include "state/people/robot_list_notifier.h"
#include "state/settings/default_away.h"
#include "state/settings/notification_settings_notifier.h"
#include "state/settings/reduce_motion_notifier.h"
#include "state/settings/theme_menu.h"
#include "state/web/web_services_state.h"
#include "ui/avatar_tile.h"
#include "ui/channel_loading_view.h"
#include "ui/effects/chat_effect_overlay.h"
#include "ui/festive_overlay.h"
#include "ui/message/inline_media.h"
#include "ui/message/message_list_view.h"
#include "ui/toast_notice.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QFileDialog>
#include <QDir>
#include <QStandardPaths>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>
#include <span>
#include <utility>

namespace {

// The back action reaches whichever widget is under the pointer or has the focus; this sees it
// for every widget of the screen's window.
class BackActionFilter : public QObject
{
public:
    // The screen is also the parent, so the filter is deleted with it, and Qt drops a deleted
    // filter object from the application's list by itself. The raw pointer to the screen is
    // therefore enough.
    BackActionFilter(QWidget *screen, std::function<void()> onBack)
        : QObject(screen)
        , m_screen(screen)
        , m_onBack(std::move(onBack))
    {}

protected:
    // Returning true swallows the event, so the widget under the pointer does not react to the
    // same press as well. Returning false lets it travel on as usual.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The event type is tested before each cast: static_cast checks nothing at run time, and
        // reading button() or key() from another kind of event would be undefined.
        const bool back = (event->type() == QEvent::MouseButtonPress &&
                           static_cast<QMouseEvent *>(event)->button() == Qt::BackButton) ||
                          (event->type() == QEvent::KeyPress &&
                           static_cast<QKeyEvent *>(event)->key() == Qt::Key_Back);
        if (!back)
            return false; // every event of the application passes here, some to dying objects
        auto *w = qobject_cast<QWidget *>(watched);
        // A dialog is a window of its own, so window() of a widget inside it differs from the
        // screen's, and a back press there stays with the dialog.
        if (w && m_screen->isVisible() && w->window() == m_screen->window()) {
            m_onBack();
            return true;
        }
        return false;
    }

private:
    QWidget *m_screen;
    std::function<void()> m_onBack;
};

} // namespace

// The initialiser list makes the bare widgets; the body makes what needs them, lays them out,
// connects them, colours them and runs the first rebuild. Steps in the body depend on earlier
// ones, so a moved block must still come after the objects it uses.
ChatScreen::ChatScreen(AppState &app, QWidget *parent)
    : QWidget(parent)
    , m_app(app)
    , m_state(new ChatScreenState(app, this))
    , m_incoming(nullptr)
    , m_ownSound(new ChatSoundPlayer(this))
    , m_topBar(new ChatTopBar(this))
    , m_reconnect(new QWidget(this))
    , m_reconnectSpinner(new SpinnerWidget(12, m_reconnect))
    , m_reconnectText(new QLabel(QStringLiteral("Reconectando…"), m_reconnect))
    , m_bodyStack(new QStackedWidget(this))
    , m_mainRow(new QWidget(m_bodyStack))
    , m_connecting(new QWidget(m_bodyStack))
    , m_connectingText(new QLabel(m_connecting))
    , m_sidebar(new SidebarPanel(m_mainRow))
    , m_sidebarDivider(new ColumnDivider(m_mainRow))
    , m_area(new ChatAreaView(m_mainRow))
    , m_membersDivider(new ColumnDivider(m_mainRow))
    , m_members(new MemberPanel(m_mainRow))
    , m_showSidebar(new QPushButton(QStringLiteral("☰  Canales"), this))
    , m_showMembers(new QPushButton(QStringLiteral("👥  Usuarios"), this))
    , m_notice(new QLabel(this))
    , m_noticeButton(new QPushButton(this))
    , m_noticeTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("chatScreen"));
    setMinimumSize(kMinimumSize);
    // Created here, not in the list, because it takes the screen state by reference and the sound
    // player; both must exist by now.
    m_incoming = new IncomingMessageHandler(*m_state, m_ownSound, this);
    // The launcher's count is of the notices raised while the user was away: it goes back to
    // none once the user is at the window again.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *focused) {
        // focusWindowChanged passes null when the application loses the focus, hence the first
        // test. windowHandle() is null until the window has a native handle, which then cannot
        // match a non-null focused window. A badge already at zero is not set again.
        SystemNotifier &notifier = m_app.systemNotifier();
        if (focused && focused == window()->windowHandle() && notifier.badgeCount() > 0)
            StartUp::runDetached(notifier.setBadge(0), QStringLiteral("Badge"));
    });
    m_mediaUpload = new MediaUploadFlow(m_app, {}, this);
    // The signal carries text, duration in milliseconds and colour kind, the same three values in
    // the same order as showNotice() takes.
    connect(m_mediaUpload, &MediaUploadFlow::notice, this,
            [this](const QString &text, int ms, int kind) { showNotice(text, ms, kind); });
    wireServices();
    m_joinPart = new JoinPartSound(*m_state, m_ownSound, this);
    // The test is a function, not a value, so visibility is asked at the moment it matters and not
    // once at construction.
    m_joinPart->setShownTest([this] { return isVisible(); });
    AvatarTile::install(m_app, this);
    // GIFs and voice recordings play inside their message rows.
    InlineMedia::install(&m_app.guardedFetcher(), this);
    // A bare away after a restart takes the stored default text.
    DefaultAway::load(m_app.preferences(), m_app.irc());
    m_app.scoreSync();
    // The staff answer for the own nick, asked at each registration and nick change.
    StaffStatus::of(m_app);
    wireOperator();
    m_versionLabel = kAppVersionLabel.toString();

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(m_topBar);

    m_reconnect->setObjectName(QStringLiteral("reconnectStrip"));
    auto *rl = new QHBoxLayout(m_reconnect);
    rl->setContentsMargins(12, 4, 12, 4);
    rl->setSpacing(8);
    rl->addStretch(1);
    rl->addWidget(m_reconnectSpinner);
    QFont rf = m_reconnectText->font();
    rf.setPixelSize(12);
    m_reconnectText->setFont(rf);
    rl->addWidget(m_reconnectText);
    rl->addStretch(1);
    m_reconnect->setAttribute(Qt::WA_StyledBackground);
    // Hidden until a rebuild finds the connection away; rebuild() alone decides in this code when
    // the strip shows.
    m_reconnect->hide();
    root->addWidget(m_reconnect);
    root->addWidget(new UpdateBanner(WebServicesState::of(m_app).updates(), this));

    auto *row = new QHBoxLayout(m_mainRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_sidebar);
    m_sidebarDivider->setObjectName(QStringLiteral("sidebarDivider"));
    row->addWidget(m_sidebarDivider);
    // The controller gets the screen's notice, whois, gift and template actions as functions. They
    // are given by position, so their order has to match the order the controller declares. It is
    // made before the middle column because its header bar and welcome banner are the first two
    // rows there.
    m_channelTools = new ChannelToolsController(
        m_app, m_mainRow,
        {[this](const QString &text, int ms, int kind) { showNotice(text, ms, kind); },
         [this](const QString &nick) { showWhoisDialog(nick); },
         [this] { openGiftPanel(QString()); },
         [this](const QString &channel) { openModerationTemplates(channel); }},
        this);
    auto *middle = new QVBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    middle->addWidget(m_channelTools->headerBar());
    middle->addWidget(m_channelTools->welcomeBanner());
    GameService::of(m_app).attach(&m_app.irc());
    // The welcome comes 800 ms after the channel is seen, and visibility is tested when the timer
    // fires, as the screen may have been hidden meanwhile. With this as the timer's context, a
    // destroyed screen gets no call.
    m_app.irc().werewolfChannelListeners.add(this, [this](const QString &channel) {
        TLOG(QStringLiteral("🐺 [ChatScreen] Detectado canal de juego Werewolf: %1").arg(channel));
        QTimer::singleShot(800, this, [this] {
            if (isVisible())
                openWerewolfWelcome();
        });
    });
    TicTacToeService &ttt = TicTacToeService::of(m_app);
    ttt.attach(&m_app.irc());
    connect(&ttt, &TicTacToeService::invited, this, &ChatScreen::onTicTacToeInvitation);
    // The X side is left out here: challengeTicTacToe() already opens a board right after sending
    // the invitation. The game is looked up again by id and may be gone, in which case nothing
    // opens.
    connect(&ttt, &TicTacToeService::started, this, [this](const QString &id) {
        const std::optional<TicTacToeGame> g = TicTacToeService::of(m_app).game(id);
        if (g && !g->iAmX && isVisible())
            openTicTacToeBoard(id);
    });
    m_gamePanel = new GamePanel(GameService::of(m_app), m_mainRow);
    middle->addWidget(m_gamePanel);
    // The stretch of 1 gives the message area the spare height; header, banner and game panel keep
    // their own.
    middle->addWidget(m_area, 1);
    row->addLayout(middle, 1);
    connect(this, &ChatScreen::channelSettingsRequested, m_channelTools,
            &ChannelToolsController::openChannelSettings);
    m_jump = new JumpToLatestButton(this);
    // A jump is reported to the tracker as offset 0, the position at the latest line. The tracker
    // answers whether anything shown has changed, and a rebuild is asked for just in that case, to
    // bring the counter on the button up to date.
    connect(m_jump, &JumpToLatestButton::jumped, this, [this] {
        if (m_tracker.onScroll(0))
            scheduleRebuild();
    });
    FestiveOverlay::attach(m_app, m_area);
    m_channelLoading = ChannelLoadingView::attach(m_app, m_area);
    row->addWidget(m_membersDivider);
    row->addWidget(m_members);

    auto *cl = new QVBoxLayout(m_connecting);
    cl->addStretch(1);
    m_connectingSpinner = new SpinnerWidget(36, m_connecting);
    m_connectingSpinner->setObjectName(QStringLiteral("connectingSpinner"));
    auto *spinnerRow = new QHBoxLayout;
    spinnerRow->addStretch(1);
    spinnerRow->addWidget(m_connectingSpinner);
    spinnerRow->addStretch(1);
    cl->addLayout(spinnerRow);
    cl->addSpacing(16);
    QFont cf = m_connectingText->font();
    cf.setPixelSize(16);
    m_connectingText->setFont(cf);
    m_connectingText->setAlignment(Qt::AlignCenter);
    m_connectingText->setObjectName(QStringLiteral("connectingText"));
    cl->addWidget(m_connectingText);
    cl->addStretch(1);

    // The first page added to a QStackedWidget becomes its current one, so the main row is in
    // front until rebuild() picks a page from the connection state.
    m_bodyStack->addWidget(m_mainRow);
    m_bodyStack->addWidget(m_connecting);
    root->addWidget(m_bodyStack, 1);

    // These two float over the screen and belong to no layout. rebuild() decides when they show,
    // and placeFloatingButtons() sets their size and place.
    for (QPushButton *b : {m_showSidebar, m_showMembers}) {
        b->setCursor(Qt::PointingHandCursor);
        b->hide();
    }
    connect(m_showSidebar, &QPushButton::clicked, this, [this] { setSidebarVisible(true); });
    connect(m_showMembers, &QPushButton::clicked, this, [this] { setUserListVisible(true); });

    // The notice and its button are also outside the layouts. showNotice() and placeNoticeAction()
    // position them by hand and raise them above their siblings.
    m_notice->setObjectName(QStringLiteral("chatNotice"));
    m_notice->setAlignment(Qt::AlignCenter);
    m_notice->setWordWrap(true);
    m_notice->hide();
    m_noticeButton->setObjectName(QStringLiteral("chatNoticeAction"));
    m_noticeButton->setCursor(Qt::PointingHandCursor);
    m_noticeButton->setStyleSheet(
        QStringLiteral("QPushButton { color: #FFD54F; background: #323232; border: none;"
                       " border-radius: 8px; padding: 9px 14px; font-weight: bold; }"));
    m_noticeButton->hide();
    connect(m_noticeButton, &QPushButton::clicked, this, [this] {
        // Taken first: the action may show a notice of its own.
        const std::function<void()> act = std::exchange(m_noticeCallback, {});
        // noticeText() also counts a running timer as a notice in force, so the timer has to stop
        // when the notice is dismissed. It stops before the action runs: if the action shows a
        // notice, that one starts the timer with its own duration.
        m_noticeTimer->stop();
        m_notice->hide();
        m_noticeButton->hide();
        if (act)
            act();
    });
    m_noticeTimer->setSingleShot(true);
    // The callback is cleared with the notice, so whatever it captured is released and an expired
    // action cannot run later.
    connect(m_noticeTimer, &QTimer::timeout, this, [this] {
        m_notice->hide();
        m_noticeButton->hide();
        m_noticeCallback = {};
    });

    // The order counts. wireSidebar() creates the radio bar and at once calls the game panel, so
    // the panel must exist; applyColours() follows so that the bar gets its colours too. The back
    // guard is made before the filter, whose handler uses it, and the first rebuild runs last, on
    // finished widgets.
    wireSidebar();
    wireVoiceRooms();
    wireMembers();
    wireState();
    installShortcuts();
    m_backGuard = new BackPressGuard(2000, this);
    qApp->installEventFilter(new BackActionFilter(this, [this] { handleBackPress(); }));
    applyColours();
    rebuild();
}

// Child widgets are deleted after this body, in the base class destructor, while the application's
// services live on. Connections that could call back during the teardown are therefore cut here
// first, and the voice room is left while the screen state can still supply the nick.
ChatScreen::~ChatScreen()
{
    // A call screen is destroyed with us, after this body: what it says on leaving must not
    // reach a screen already half gone (the room is left below).
    for (MediaCallScreen *call : findChildren<MediaCallScreen *>())
        call->disconnect(this);
    // The rooms' service outlives the screen: it stops asking, and the user leaves the room.
    if (m_voiceRooms) // no rebuild of it while the screen goes
        m_app.voiceRooms().disconnect(m_voiceRooms);
    // Leaving needs both a current room and a nick. Without either one nothing is left, yet
    // polling is stopped in each case. The section's own connection was cut above, so the change
    // made by leave() does not reach it.
    VoiceRoomService &rooms = m_app.voiceRooms();
    const QString nick = m_state->ownNick.value();
    if (rooms.currentRoom() && !nick.isEmpty())
        rooms.leave(nick);
    rooms.stopPolling();
}

// Mentions and join/part sounds go through one player, so both handlers must be given the same
// object whenever it changes.
void ChatScreen::setSoundPlayer(MentionSoundPlayer *player)
{
    m_incoming->setSoundPlayer(player);
    m_joinPart->setSoundPlayer(player);
}

// Puts the message list and the composer into the area and connects what they ask for. messageList
// must not be null, as it is searched below. A composer that is not a ComposerArea is still
// placed, but gets none of the connections and leaves m_composer as it was.
void ChatScreen::setConversationView(QWidget *messageList, QWidget *composer)
{
    m_area->setConversationView(messageList, composer);
    if (auto *c = qobject_cast<ComposerArea *>(composer)) {
        connect(c, &ComposerArea::gamesMenuRequested, this, &ChatScreen::openGamesMenu);
        connect(c, &ComposerArea::mediaPickRequested, this, &ChatScreen::pickAndSendMedia);
        connect(c, &ComposerArea::ticTacToeRequested, this, &ChatScreen::challengeTicTacToe);
        connect(c, &ComposerArea::giftChosen, this, &ChatScreen::onGiftChosen);
        m_composer = c;
    }
    // findChild() looks at descendants and not at the object itself, so the MessageListView has to
    // sit inside the widget passed in; passed directly, it would not be connected.
    if (auto *list = messageList->findChild<MessageListView *>())
        connect(list, &MessageListView::mediaRequested, this, &ChatScreen::openMedia);
    // The jump button, the backdrop and the loading emblem all hang on the message list, so each
    // is told about it here, after it has its place in the area.
    m_jump->attach(messageList);
    m_channelTools->attachBackdrop(messageList);
    m_channelLoading->follow(messageList);
}

// Builds the menu from the channel's game state at the moment of opening. Names without a leading
// # are ignored, so private conversations get no menu. The menu deletes itself on closing.
void ChatScreen::openGamesMenu(const QString &channel)
{
    if (!channel.startsWith(u'#'))
        return;
    GameService &games = GameService::of(m_app);
    const GamesMenuFlags flags{games.isHosting(channel), games.gameRunning(channel),
                               games.mayLaunch(channel)};
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("gamesMenu"));
    menu->setAccessibleName(QStringLiteral("Juegos del canal"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setToolTipsVisible(true);
    QAction *title = menu->addSection(QStringLiteral("🎮 Juegos en ") + channel);
    QFont bold = menu->font();
    bold.setBold(true);
    title->setFont(bold);
    // Captures just the screen and is copied into each row's handler, so it stays usable after
    // this function returns.
    const auto notice = [this](const QString &text) { showNotice(text, 2000); };
    for (const GamesMenuRow &row : gamesMenuRows(flags)) {
        QAction *a = menu->addAction(row.emoji + QStringLiteral("  ") + row.title);
        a->setToolTip(row.subtitle);
        a->setStatusTip(row.subtitle);
        a->setEnabled(row.enabled);
        // Copied out of the row because the list of rows lives no longer than the loop, while the
        // handler runs when the user picks an entry.
        const GamesMenuRow::Action action = row.action;
        connect(a, &QAction::triggered, this, [this, channel, action, notice] {
            GameService &games = GameService::of(m_app);
            // Trivia and hangman share launch() and differ in the second argument: 10 for trivia,
            // an empty optional for hangman. The service is looked up again and gets the channel
            // the menu was opened for, even if another conversation is open by then.
            switch (action) {
            case GamesMenuRow::Action::stop:
                return games.stopGame(channel);
            case GamesMenuRow::Action::trivia:
                return games.launch(channel, 10, notice);
            case GamesMenuRow::Action::hangman:
                return games.launch(channel, std::nullopt, notice);
            case GamesMenuRow::Action::dice:
                return games.rollDice(channel);
            case GamesMenuRow::Action::none:
                return;
            }
        });
    }
    // Above the games button (or the input, for /juego): opened from the keyboard the pointer
    // may be anywhere on the screen.
    QWidget *anchor = nullptr;
    // Three anchors are tried in turn: the games button, the input field if the button is hidden,
    // and the screen itself if neither can be seen or no composer was set.
    if (m_composer) {
        anchor = m_composer->toolbar()->gamesButton();
        if (!anchor->isVisible())
            anchor = m_composer->input();
    }
    if (!anchor || !anchor->isVisible())
        anchor = this;
    // The menu's own height is taken off the anchor's top edge. With a menu 200 px high the corner
    // lies at y = -200 relative to the anchor, so its lower edge touches the anchor's top.
    menu->popup(anchor->mapToGlobal(QPoint(0, -menu->sizeHint().height())));
}

// Reached from the composer and from a board's rematch request. The nick comparison ignores case,
// so "Ana" cannot challenge "ana". An empty result from invite() means no game was made; otherwise
// the board opens at once, before the other side has answered.
void ChatScreen::challengeTicTacToe(const QString &nick)
{
    if (nick.compare(m_app.irc().nick(), Qt::CaseInsensitive) == 0)
        return showNotice(QStringLiteral("No puedes jugar contra ti mismo"), 2000);
    const std::optional<TicTacToeGame> g = TicTacToeService::of(m_app).invite(nick);
    if (!g)
        return showNotice(QStringLiteral("No se pudo enviar el reto (¿conectado?)"), 2000);
    openTicTacToeBoard(g->id);
}

// Asks the user about a challenge and passes the answer to the game service. While the screen is
// hidden no prompt is shown.
void ChatScreen::onTicTacToeInvitation(const QString &nick, const QString &id)
{
    // One prompt at a time; a challenge arriving meanwhile stays unanswered.
    if (!isVisible() || m_tttPrompt)
        return;
    feedbackPulse();
    auto *box = new QMessageBox(QMessageBox::Question, QStringLiteral("❌⭕ Tres en raya"),
                                QStringLiteral("%1 te reta a una partida. ¿Aceptas?").arg(nick),
                                QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("tttChallenge"));
    // The nick comes from another user, so the text is set as plain: characters such as < or &
    // appear as they are and are not read as markup.
    box->setTextFormat(Qt::PlainText);
    box->setAccessibleName(QStringLiteral("Reto a tres en raya"));
    QPushButton *no = box->addButton(QStringLiteral("Rechazar"), QMessageBox::RejectRole);
    QPushButton *yes = box->addButton(QStringLiteral("¡Jugar!"), QMessageBox::AcceptRole);
    no->setAccessibleName(QStringLiteral("Rechazar"));
    yes->setAccessibleName(QStringLiteral("Jugar"));
    box->setDefaultButton(yes);
    QFont strong = yes->font();
    strong.setBold(true);
    yes->setFont(strong);
    // Escape and the window's close button count as a refusal, which gives the handler below an
    // answer in each case.
    box->setEscapeButton(no);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The guard at the top rests on this pointer becoming null once the box, which deletes itself
    // on closing, is gone; otherwise later challenges would be ignored.
    m_tttPrompt = box;
    // finished comes however the box is closed. A click on the accept button accepts; anything
    // else declines, so the challenger is answered once a prompt was shown. Nick and id are
    // copied, as the box outlives this call.
    connect(box, &QMessageBox::finished, this, [this, box, yes, nick, id] {
        TicTacToeService &ttt = TicTacToeService::of(m_app);
        if (box->clickedButton() == yes)
            ttt.accept(nick, id);
        else
            ttt.decline(nick, id);
    });
    box->open();
}

void ChatScreen::feedbackPulse()
{
    // alert() marks the window for attention for 600 ms through the window system, and does
    // nothing if the window is already active.
    QApplication::alert(window(), 600);
}

// Keeps one board per game id, so a second request for a running game returns the board already
// open. The caller gets a dialog that deletes itself on closing and should not hold it as a bare
// pointer.
TicTacToeDialog *ChatScreen::openTicTacToeBoard(const QString &id)
{
    // For an unknown id, value() gives null. A closed board has to read as null too; the insert
    // below then replaces its entry.
    if (TicTacToeDialog *open = m_tttBoards.value(id))
        return open;
    auto *dialog = new TicTacToeDialog(TicTacToeService::of(m_app), id, this);
    // Read once at opening: changing the reduced motion setting later does not alter a board that
    // is already open.
    dialog->setReduceMotion(m_app.reduceMotion().value());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &TicTacToeDialog::rematchRequested, this, &ChatScreen::challengeTicTacToe);
    m_tttBoards.insert(id, dialog);
    dialog->open();
    return dialog;
}

// Returns at once with the dialog open; it deletes itself on closing. Its button for the commands
// leads on to openWerewolfCommands().
WerewolfWelcomeDialog *ChatScreen::openWerewolfWelcome()
{
    auto *dialog = new WerewolfWelcomeDialog(m_app.irc().network().werewolfRulesUrl, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &WerewolfWelcomeDialog::commandsRequested, this,
            &ChatScreen::openWerewolfCommands);
    dialog->open();
    return dialog;
}

// The sheet does not send anything itself: it hands the chosen command to sendWerewolfCommand(),
// which adds the prefix and reports it.
WerewolfCommandSheet *ChatScreen::openWerewolfCommands()
{
    auto *sheet = new WerewolfCommandSheet(
        m_app.irc().network().werewolfRulesUrl,
        [this](const QString &command) { sendWerewolfCommand(command); }, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
    return sheet;
}

void ChatScreen::sendWerewolfCommand(const QString &command)
{
    // The command comes without its prefix: "x" is sent as ".x". The notice is built from the same
    // prefixed text, so the user reads exactly what went out.
    const QString text = u'.' + command;
    // The target is the fixed game channel, whatever conversation is open at the time.
    m_app.irc().sendMessage(kWerewolfChannel, text);
    showNotice(werewolfSentNotice(text), 2000);
}

// Connects the sidebar, radio bar, dividers and top bar. Conversation actions go to the screen
// state, whose notifiers then cause the rebuild; changes to the screen's own fields ask for one
// themselves.
void ChatScreen::wireSidebar()
{
    SidebarListView *list = m_sidebar->list();
    // A row's context action opens its notification sheet.
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list, &QWidget::customContextMenuRequested, this, [this, list](const QPoint &pos) {
        // Over empty space indexAt() gives an invalid index, whose row is -1, hence the lower
        // bound. Headings are entries as well, so the kind is tested before a name is used.
        const int row = list->indexAt(pos).row();
        const auto &entries = list->sidebarModel()->entries();
        if (row >= 0 && row < entries.size() && entries.at(row).kind == SidebarEntry::Kind::row)
            openChatNotifications(entries.at(row).name, entries.at(row).isPrivate);
    });
    connect(list, &SidebarListView::rowActivated, this,
            [this](const QString &name) { m_state->selectConversation(name); });
    connect(list, &SidebarListView::closeRequested, this,
            [this](const QString &name, bool) { m_state->closeConversation(name); });
    connect(list, &SidebarListView::starToggled, this,
            [this](const QString &name) { m_state->toggleFavourite(name); });
    connect(list, &SidebarListView::closeAllChannels, this,
            [this] { m_state->closeAllChannels(); });
    connect(list, &SidebarListView::closeAllPrivates, this, &ChatScreen::confirmCloseAllPrivates);
    PrivateMute::apply(m_app);
    // rebuild() reads the mute flag straight from the IRC service to set the switch, so this
    // handler requests the rebuild itself.
    connect(list, &SidebarListView::mutePrivatesToggled, this, [this](bool on) {
        PrivateMute::set(m_app, on);
        scheduleRebuild();
    });
    connect(list, &SidebarListView::rowDropped, this,
            [this, list](SidebarSection section, const QString &dragged, const QString &target) {
                // A section can hold channels and private conversations together, but the new
                // order is worked out among names of the dragged one's kind.
                const bool isPrivate = !dragged.startsWith(u'#');
                QStringList names;
                for (const QString &n :
                     sidebarSectionNames(list->sidebarModel()->entries(), section)) {
                    // Both sides say whether a name is private. Dragging "#music" makes isPrivate
                    // false: "#news" gives false == false and is kept, "ana" gives true == false
                    // and is left out.
                    if (!n.startsWith(u'#') == isPrivate)
                        names.append(n);
                }
                m_state->dropInSection(names, dragged, target);
            });
    // Rows stay where they are while the pointer is over them; new activity re-sorts them once
    // it has left.
    connect(m_sidebar->list(), &SidebarListView::pointerOverChanged, this, [this](bool over) {
        // The names are stored in lower case in their displayed order, and rebuild() hands them to
        // buildSidebar() as the held order. Entering needs no rebuild because the rows already
        // stand that way; clearing the list first makes leaving release them.
        m_sidebarHeld.clear();
        if (over) {
            for (const SidebarEntry &e : m_sidebar->list()->sidebarModel()->entries()) {
                if (e.kind == SidebarEntry::Kind::row)
                    m_sidebarHeld.append(e.name.toLower());
            }
        } else {
            scheduleRebuild();
        }
    });
    connect(m_sidebar, &SidebarPanel::hideRequested, this, [this] { setSidebarVisible(false); });
    connect(m_sidebar, &SidebarPanel::joinChannelRequested, this, &ChatScreen::openChannelBrowser);
    connect(m_sidebar, &SidebarPanel::multiRoomRequested, this, &ChatScreen::openMultiRoomDialog);
    // The sidebar's requests go to the radio channel whatever conversation is open.
    connect(m_sidebar, &SidebarPanel::songRequestsRequested, this,
            [this] { requestSong(QString::fromLatin1(SongRequestDialog::kDefaultChannel)); });
    // The radio bar under the conversations; it follows the open conversation.
    m_radioBar = new RadioControlsBar(m_app, m_sidebar);
    m_sidebar->setRadioBar(m_radioBar);
    m_radioBar->setSocialBar(new SongSocialBar(m_app, m_radioBar));
    m_sidebar->setDjShowsTooltip(m_app.irc().network().privateDjShowsTooltip);
    // A closable notice gets the close button; any other gets an empty action, which showNotice()
    // takes as no button.
    connect(m_radioBar, &RadioControlsBar::notice, this,
            [this](const QString &text, int ms, int kind, bool closable) {
                showNotice(text, ms, kind, closable ? closeNoticeAction() : NoticeAction{});
            });
    connect(m_radioBar, &RadioControlsBar::channelRequested, this,
            [this](const QString &channel) { m_state->openChannel(channel); });
    // The radio bar and the game panel both follow the open conversation.
    auto followRadio = [this] {
        m_radioBar->setOpenConversation(m_state->openKey());
        m_gamePanel->setChannel(m_state->openKey());
    };
    connect(&m_state->currentTarget, &StateNotifier::changed, this, followRadio);
    // A connection does not report the value already in force, so the first one is passed on by
    // hand.
    followRadio();
    // "Shows privados del DJ" opens the DJ station's page.
    connect(m_sidebar, &SidebarPanel::djShowsRequested, m_radioBar,
            [this] { m_radioBar->liveButton()->click(); });
    // The flag makes rebuild() use the dragged width and stop computing one. While the width is
    // computed, rebuild() stores the shown value in m_sidebarWidth, so a drag starts from what the
    // user sees. The rebuild runs at once to keep the divider with the pointer.
    connect(m_sidebarDivider, &ColumnDivider::dragged, this, [this](double dx) {
        m_sidebarWidthByHand = true;
        m_sidebarWidth = sidebarWidthAfterDrag(m_sidebarWidth, dx);
        rebuildNow();
    });
    // Clearing the flag is enough: the next rebuild computes a width again and overwrites the
    // dragged one.
    connect(m_sidebarDivider, &ColumnDivider::resetRequested, this, [this] {
        m_sidebarWidthByHand = false;
        rebuildNow();
    });
    // Works as for the sidebar, with its own flag and width, so one column can be set by hand
    // while the other stays computed.
    connect(m_membersDivider, &ColumnDivider::dragged, this, [this](double dx) {
        m_userListWidthByHand = true;
        m_userListWidth = userListWidthAfterDrag(m_userListWidth, dx);
        rebuildNow();
    });
    connect(m_membersDivider, &ColumnDivider::resetRequested, this, [this] {
        m_userListWidthByHand = false;
        rebuildNow();
    });

    connect(m_topBar, &ChatTopBar::profileRequested, this, [this] { openOwnProfileSheet(); });
    // The open conversation is read at the click, not when the button was drawn. With none open
    // nothing is closed.
    connect(m_topBar, &ChatTopBar::closePrivateRequested, this, [this] {
        if (const auto open = m_state->openTarget())
            m_state->closeConversation(*open);
    });
    // "all" stands for the full theme dialog. Other values name a theme in the menu; one that
    // matches no theme is ignored. Selecting a theme changes the theme notifier, which recolours
    // the screen.
    connect(m_topBar, &ChatTopBar::themeModeChosen, this, [this](const QString &mode) {
        if (mode == QLatin1String("all")) {
            auto *dialog = new ThemeChoiceDialog(m_app, this);
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            dialog->open();
        } else if (const auto theme = themeForMenuValue(mode, m_app.theme().themes())) {
            m_app.theme().selectPreset(*theme);
        }
    });
    // Both happen: the signal tells listeners outside, and the screen opens its own channel
    // browser.
    connect(m_topBar, &ChatTopBar::channelListRequested, this, [this] {
        Q_EMIT channelListRequested();
        openChannelBrowser();
    });
    connect(m_area, &ChatAreaView::joinChannelRequested, this, &ChatScreen::openChannelBrowser);
    connect(m_topBar, &ChatTopBar::searchRequested, this, &ChatScreen::openMessageSearch);
    // The menu is built anew at each opening, so its entries match the current nick, staff answer
    // and open conversation.
    connect(m_topBar, &ChatTopBar::overflowRequested, this, [this] {
        QToolButton *button = m_topBar->overflowButton();
        QMenu *menu = buildMainMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        // The entry's data holds a fixed key, so labels can be reworded without touching
        // onMenuSelected().
        connect(menu, &QMenu::triggered, this,
                [this](QAction *a) { onMenuSelected(a->data().toString()); });
        // Lines up the right edges: with a button 32 px wide and a menu 200 px wide, x is 32 - 200
        // = -168 from the button's left edge, and y is just below the button.
        menu->popup(button->mapToGlobal(
            QPoint(button->width() - menu->sizeHint().width(), button->height())));
    });
}

// Only builds the menu; the caller sets how it is deleted, connects it and shows it.
QMenu *ChatScreen::buildMainMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("mainMenu"));
    menu->setAccessibleName(QStringLiteral("Configuración"));
    menu->setToolTipsVisible(true);
    // Item heights follow the window class: denser from 600 px up.
    const bool narrow = width() < 600;
    QFont f = menu->font();
    f.setPointSize(narrow ? 15 : 13);
    menu->setFont(f);
    // The icons keep a margin from the menu's border, as the texts do.
    menu->setStyleSheet(QStringLiteral("QMenu::item { min-height: %1px; padding: 0 18px 0 8px; }"
                                       "QMenu::icon { padding-left: 14px; }")
                            .arg(narrow ? 48 : 40));
    const QColor ink = menu->palette().color(QPalette::Text);
    using ComposerIcons::Glyph;
    // Each entry gets its key as data. onMenuSelected() compares against the same strings, so a
    // new entry needs a branch there or choosing it does nothing.
    auto add = [menu, ink](const QString &value, Glyph glyph, const QString &label) {
        QAction *a = menu->addAction(ComposerIcons::icon(glyph, ink, 20), label);
        a->setData(value);
        return a;
    };
    // The flags are read now: an answer that comes while the menu is open counts next time.
    const QString ownNick = m_app.irc().nick().trimmed();
    // Decides whether the two staff entries are built at all; without staff status they are left
    // out, not greyed.
    const bool staff = StaffStatus::of(m_app).isStaff();

    if (!ownNick.isEmpty())
        add(QStringLiteral("profile"), Glyph::person, QStringLiteral("Mi Perfil"));
    add(QStringLiteral("voice"), Glyph::microphone, QStringLiteral("Asistente de voz"));
    menu->addSeparator();
    add(QStringLiteral("cau"), Glyph::headset, QStringLiteral("Atención al usuario"));
    add(QStringLiteral("services"), Glyph::hashTag, QStringLiteral("Servicios"))
        ->setToolTip(QStringLiteral("Nick, canal, IP virtual"));
    add(QStringLiteral("advanced"), Glyph::sliders, QStringLiteral("Ajustes Avanzados"));
    add(QStringLiteral("server"), Glyph::server, QStringLiteral("Servidor / Red"));
    add(QStringLiteral("contacts"), Glyph::speechBubble, QStringLiteral("Libreta social"))
        ->setToolTip(QStringLiteral("Contactos, grupos, tags y notas privadas"));
    add(QStringLiteral("robots"), Glyph::gamepad, QStringLiteral("Gestión de Robots"))
        ->setToolTip(QStringLiteral("Añadir robots y asignarles iconos personalizados"));
    if (staff) {
        add(QStringLiteral("staff_admin"), Glyph::shield, QStringLiteral("Admin Staff"));
        add(QStringLiteral("ircop"), Glyph::terminal, QStringLiteral("Menú IRCop"));
    }
    // Tested apart from the staff status, with the own nick and the network, so this entry can
    // appear without the two above it.
    if (FestiveAdmin::isAdmin(m_app.irc().nick(), m_app.irc().network()))
        add(QStringLiteral("festive_admin"), Glyph::palette,
            QStringLiteral("🎉  Panel de administración"));
    menu->addSeparator();
    add(QStringLiteral("settings"), Glyph::gear, QStringLiteral("Ajustes Globales"));
    add(QStringLiteral("cache"), Glyph::bin, QStringLiteral("Limpiar caché"));
    QAction *exportEntry =
        add(QStringLiteral("export"), Glyph::speechBubble, QStringLiteral("Exportar conversación"));
    // With no conversation open the entry stays in the menu but disabled, and its tooltip tells
    // the user what to do first. Tooltips show because the menu was told to display them.
    exportEntry->setEnabled(m_state->openTarget().has_value());
    exportEntry->setToolTip(exportEntry->isEnabled()
                                ? QStringLiteral("Guardar como texto, HTML o archivo cifrado")
                                : QStringLiteral("Abre una conversación para exportarla"));
    add(QStringLiteral("credits"), Glyph::info, QStringLiteral("Créditos y Apoyos"));
    menu->addSeparator();
    QAction *exit = add(QStringLiteral("exit"), Glyph::power, QStringLiteral("Salir"));
    QFont ef = f;
    ef.setBold(true);
    exit->setFont(ef);
    return menu;
}

// Maps the key of a menu entry to its action. Keys not listed fall through without effect. Three
// keys share openSettings(), which tells them apart itself.
void ChatScreen::onMenuSelected(const QString &value)
{
    if (value == QLatin1String("server"))
        showServerSwitch();
    else if (value == QLatin1String("settings") || value == QLatin1String("advanced") ||
             value == QLatin1String("cache"))
        openSettings(value);
    else if (value == QLatin1String("exit"))
        showExitConfirm();
    else if (value == QLatin1String("services"))
        showServicesDialog();
    else if (value == QLatin1String("contacts"))
        openContacts();
    else if (value == QLatin1String("robots"))
        openRobots();
    else if (value == QLatin1String("export"))
        exportConversation();
    else if (value == QLatin1String("festive_admin"))
        StartUp::runDetached(runFestiveAdmin(m_app, this), QStringLiteral("Festive"));
    else if (value == QLatin1String("profile"))
        openOwnProfileSheet();
    else if (value == QLatin1String("cau"))
        openHelpCenter();
    else if (value == QLatin1String("voice"))
        openVoiceAssistant();
    else if (value == QLatin1String("credits"))
        openCredits();
    else if (value == QLatin1String("ircop"))
        openOperatorMenu();
    else if (value == QLatin1String("staff_admin"))
        openStaffPanel();
}

// "cache" runs an action and returns before any window is made, "advanced" opens its own dialog,
// and each other value opens the general settings window.
void ChatScreen::openSettings(const QString &which)
{
    if (which == QLatin1String("cache")) {
        StartUp::runDetached(clearCacheFromMenu(m_app, this), QStringLiteral("Cache"));
        return;
    }
    QDialog *dialog = nullptr;
    if (which == QLatin1String("advanced")) {
        // The dialog receives its actions as functions and so needs to know nothing of the screen.
        // Designated initialisers must follow the order in which the struct declares its members.
        auto *advanced =
            new AdvancedSettingsDialog({.registerNick = [this] { showNickRegistration(); },
                                        .registerChannel = [this] { startChannelRegistration(); },
                                        .virtualHost = [this] { startVirtualHostRequest(); },
                                        .checkUpdates = [this] { checkForUpdatesFromMenu(); },
                                        .connectionDebug = [this] { openConnectionDebug(); }},
                                       this);
        dialog = advanced;
    } else {
        auto *settings = new SettingsWindow(m_app, this);
        // The settings window asks for other screens by key, and they open as children of this
        // screen. A key without a branch is ignored.
        connect(settings, &SettingsWindow::screenRequested, this, [this](const QString &key) {
            if (key == QLatin1String("contacts"))
                openContacts();
            else if (key == QLatin1String("robots"))
                openRobots();
            else if (key == QLatin1String("role_icons"))
                openRoleIcons();
            else if (key == QLatin1String("season"))
                openSeasonScreen();
        });
        dialog = settings;
    }
    // Both kinds of dialog meet here: each deletes itself on closing, and open() returns at once
    // without waiting for the user.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

// The check is started without waiting for it, so the notice tells that it is under way and not
// how it ended.
void ChatScreen::checkForUpdatesFromMenu()
{
    StartUp::runDetached(WebServicesState::of(m_app).updates().checkForUpdates(true),
                         QStringLiteral("Update"));
    showNotice(QStringLiteral("Comprobando actualizaciones..."), 2000, 5);
}

ConnectionDebugWindow *ChatScreen::openConnectionDebug()
{
    auto *window = new ConnectionDebugWindow(ConnectionLog::of(m_app), this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->open();
    return window;
}

void ChatScreen::playConnectionMusic()
{
    // The setting is asked at each call, so switching the music on or off counts from the next
    // time it would play.
    if (m_app.notificationSettings().isConnectionMusicAllowed())
        m_ownSound->playConnectionMusic();
}

// The chat is copied into the handlers, so they act on the conversation the sheet was opened for
// even if the user has moved to another one.
void ChatScreen::openChatNotifications(const QString &chat, bool isPrivate)
{
    auto *sheet = new ChatNotificationSheet(m_app, m_state, chat, isPrivate, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(sheet, &ChatNotificationSheet::recoverNickRequested, this, [this] {
        auto *dialog = new RecoverNickDialog(m_app, this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
    });
    connect(sheet, &ChatNotificationSheet::insightsRequested, this,
            [this, chat] { m_channelTools->showChannelInsights(chat); });
    connect(sheet, &ChatNotificationSheet::moderationTemplatesRequested, this,
            [this, chat] { openModerationTemplates(chat); });
    sheet->open();
}

// Lets the user pick a template for a channel. The filled text is given out through
// composerTextRequested and nothing is sent from here.
ModerationTemplatesDialog *ChatScreen::openModerationTemplates(const QString &channel)
{
    auto *dialog = new ModerationTemplatesDialog(channel, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The nick as it is when the dialog opens.
    const QString nick = m_app.irc().nick();
    connect(dialog, &ModerationTemplatesDialog::chosen, this,
            [this, channel, nick](const QString &t) {
                Q_EMIT composerTextRequested(ModerationTemplates::filled(t, channel, nick));
            });
    dialog->open();
    return dialog;
}

void ChatScreen::showServerSwitch()
{
    auto *dialog = new ServerSwitchDialog(LoginSession::of(m_app), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

// Shows at most one exit question: if one is already visible the call does nothing, so repeated
// close requests do not pile up dialogs.
void ChatScreen::showExitConfirm()
{
    if (m_exitQuestion && m_exitQuestion->isVisible())
        return;
    auto *dialog = new ExitConfirmDialog(LoginSession::of(m_app), m_quit, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Quitting closes the window again: that close must not ask a second time.
    connect(dialog, &QDialog::accepted, this, [this] { m_exitChosen = true; });
    m_exitQuestion = dialog;
    dialog->open();
}

// Tells whether leaving now would lose something: queued lines or text in the composer. The queue
// counts even with an empty composer. If the area's composer is not a ComposerArea the cast gives
// null and the answer is false.
bool ChatScreen::holdsUnsentText() const
{
    if (m_exitChosen)
        return false;
    // Lines sent while the connection is away wait in the queue, and go with the app.
    if (!m_app.irc().offlineQueue().isEmpty())
        return true;
    const auto *composer = qobject_cast<ComposerArea *>(m_area->composer());
    return composer && composer->hasUnsentText();
}

void ChatScreen::askExitWithUnsentText()
{
    showExitConfirm();
    // showExitConfirm() may have made a new question or kept the one on screen. Reading the stored
    // pointer covers both, so an open question gains the note about unsent text as well.
    if (auto *dialog = qobject_cast<ExitConfirmDialog *>(m_exitQuestion.data()))
        dialog->showUnsentNote();
}

void ChatScreen::logout(const QString &message)
{
    // The session outlives the screen, which the login screen replaces while this runs.
    StartUp::runDetached(LoginSession::of(m_app).logout(message),
                         QStringLiteral("ChatScreen.logout"));
}

// Connects the member panel and what its rows depend on. Changes that affect grouping, order or
// widths ask for a rebuild; changes that are read while painting just repaint the rows, which is
// cheaper.
void ChatScreen::wireMembers()
{
    // One signal leads to the user's sheet and the double click to a private conversation; both
    // name the member the row stands for.
    connect(m_members, &MemberPanel::memberActivated, this, &ChatScreen::openUserSheet);
    connect(m_members, &MemberPanel::memberDoubleClicked, this, &ChatScreen::openPrivateFromList);
    // A robot added or removed changes the member list's groups.
    connect(&PeopleState::of(m_app).robots(), &StateNotifier::changed, this,
            &ChatScreen::scheduleRebuild);
    connect(&PeopleState::of(m_app).roleIcons(), &StateNotifier::changed, this,
            &ChatScreen::scheduleRebuild);
    // The live DJ's row carries the headphones and the "DJ" badge.
    connect(&m_app.liveDj(), &StateNotifier::changed, this, &ChatScreen::scheduleRebuild);
    // The own colour and aura are drawn in the own row.
    connect(&m_app.notificationSettings(), &StateNotifier::changed, this,
            &ChatScreen::scheduleRebuild);
    m_members->setRoleImages(new RoleImageCache(this));
    // Published colours tint the private tiles of the sidebar.
    connect(&m_app.avatars().styles(), &StateNotifier::changed, this, [this] {
        // The key that refreshPrivateAvatars() compares contains no styles, so without this flag a
        // newly published colour would leave the private tiles as they were. The member rows look
        // styles up while painting and need just the repaint.
        m_privateAvatarsDirty = true;
        m_members->repaintRows();
        scheduleRebuild();
    });
    // Others' published looks and genders are read as the rows paint.
    connect(&m_app.avatars().metadata(), &MetadataNotifier::keyChanged, m_members,
            &MemberPanel::repaintRows);
    // Who is in a video conference is marked in the rows.
    if (MediaRoomSource *media = m_app.media())
        connect(media, &MediaRoomSource::presenceChanged, m_members, &MemberPanel::repaintRows);
    connect(m_members, &MemberPanel::kissRequested, this, &ChatScreen::sendKissTo);
    connect(m_members, &MemberPanel::buzzRequested, this, &ChatScreen::sendBuzzTo);
    // The filter text is kept because rebuild() passes it to the member index each time.
    // Rebuilding at once lets the list follow the typing.
    connect(m_members, &MemberPanel::filterChanged, this, [this](const QString &text) {
        m_memberFilter = text;
        rebuildNow();
    });
    connect(m_members, &MemberPanel::hideRequested, this, [this] { setUserListVisible(false); });
    // The constructor connects this signal to the channel tools, which open the settings. With no
    // conversation open the request is dropped.
    connect(m_members, &MemberPanel::settingsRequested, this, [this] {
        if (const auto open = m_state->openTarget())
            Q_EMIT channelSettingsRequested(*open);
    });
}

// Effects that arrive while the screen is hidden are dropped, not saved for later. A key without a
// known effect shows nothing, so an unknown gesture from another client does no harm.
void ChatScreen::showEffect(const QString &key, const QString &sender)
{
    if (!isVisible())
        return;
    if (const std::optional<ChatEffect> effect = ChatEffects::effectFor(key))
        ChatEffectOverlay::show(this, *effect, sender);
}

// Connects the state to the rebuild. Notifiers that change now and then use scheduleRebuild();
// those that change with the lines of a busy channel use the paced variant, so a flood of messages
// does not cause a pass for each line.
void ChatScreen::wireState()
{
    // Kisses, buzzes and the other gestures aimed at us play over the screen.
    m_app.irc().kissListeners.add(
        this, [this](const QString &sender) { showEffect(QStringLiteral("kiss"), sender); });
    m_app.irc().effectListeners.add(
        this, [this](const QString &key, const QString &sender) { showEffect(key, sender); });
    wireGifts();
    // The cast is not checked at run time, so the list below may hold nothing but StateNotifier
    // objects; anything else would be undefined behaviour.
    auto watch = [this](QObject *notifier) {
        connect(static_cast<StateNotifier *>(notifier), &StateNotifier::changed, this,
                &ChatScreen::scheduleRebuild);
    };
    for (QObject *n : std::initializer_list<QObject *>{
             &m_state->currentTarget, &m_state->ownNick, &m_state->latency, &m_state->recents,
             &m_state->favourites, &m_state->archived, &m_state->sidebarOrder, &m_state->settings,
             &m_state->localLinesChanged, &m_app.connectionState()})
        watch(n);
    // Stored lines loaded for a conversation: the shown list is gathered anew.
    connect(&m_state->localLinesChanged, &StateNotifier::changed, this,
            [this] { m_shownSource.valid = false; });
    // These change with the lines of a busy channel.
    for (StateNotifier *n : std::initializer_list<StateNotifier *>{
             &m_app.channels(), &m_app.unseenCounts(), &m_app.typingByTarget()})
        connect(n, &StateNotifier::changed, this, &ChatScreen::scheduleRebuildPaced);
    connect(&m_app.messages(), &MessagesNotifier::changed, this, &ChatScreen::scheduleRebuildPaced);
    connect(&m_app.historyLoadingTargets(), &StateNotifier::changed, this,
            &ChatScreen::scheduleRebuild);
    // Colours go out at once and the rest waits for the rebuild, which also refreshes content
    // drawn with the theme.
    connect(&m_app.theme(), &StateNotifier::changed, this, [this] {
        applyColours();
        scheduleRebuild();
    });
    connect(m_state, &ChatScreenState::conversationsChanged, this, &ChatScreen::scheduleRebuild);
    // The logout and the server switch remember the open conversation from the session.
    connect(&m_state->currentTarget, &StateNotifier::changed, this, [this] {
        // An absent or empty target is not stored, so the session keeps the last real conversation
        // when the user closes the one open.
        if (const auto open = m_state->openTarget(); open && !open->isEmpty())
            LoginSession::of(m_app).currentChannel.set(*open);
    });
    connect(m_state, &ChatScreenState::notice, this,
            [this](const QString &text, int ms, ChatNoticeKind kind) {
                showNotice(text, ms, int(kind));
            });
    connect(m_state, &ChatScreenState::kicked, this,
            [this](const QString &channel, const QString &reason) {
                // After the current frame, over the whole window.
                QTimer::singleShot(
                    0, this, [this, channel, reason] { KickBanner::show(this, channel, reason); });
            });
    connect(m_state, &ChatScreenState::joinRefused, this,
            [this](const QString &channel, const QString &text, const QString &numeric) {
                QPointer<ChatScreen> self(this);
                // The zero timer lets the signal's sender finish first, so the dialog opens from
                // the event loop and not from inside the handling of a server reply. The three
                // texts are copied because the references end with the signal.
                QTimer::singleShot(0, this, [self, channel, text, numeric] {
                    auto *d = new JoinRefusedDialog(channel, text, numeric, self);
                    // A retry opens the same channel again through the screen state, this time
                    // with the key the user typed.
                    QObject::connect(d, &JoinRefusedDialog::retryWithKey, self,
                                     [self](const QString &ch, const QString &key) {
                                         self->m_state->openChannel(ch, key);
                                     });
                    d->open();
                });
            });
    connect(m_state, &ChatScreenState::invited, this,
            [this](const QString &nick, const QString &channel) {
                QPointer<ChatScreen> self(this);
                // Deferred in the same way as a refused join. The channel opens when the user
                // accepts; the key is optional, since an invitation may lead to a channel without
                // one.
                QTimer::singleShot(0, this, [self, nick, channel] {
                    auto *d = new InvitationDialog(nick, channel, self);
                    QObject::connect(d, &InvitationDialog::accepted, self,
                                     [self](const QString &ch, const std::optional<QString> &key) {
                                         self->m_state->openChannel(ch, key);
                                     });
                    d->open();
                });
            });
    connect(m_incoming, &IncomingMessageHandler::callInvitation, this,
            &ChatScreen::offerCallInvitation);
}

// Binds each action to a function; which keys trigger it is decided in ChatShortcuts. Search and
// next result share one function, so both lead to the message search.
void ChatScreen::installShortcuts()
{
    using A = ChatShortcuts::Action;
    auto search = [this] { openMessageSearch(); };
    new ChatShortcuts(
        this, {
                  {A::search, search},
                  {A::nextResult, search},
                  {A::newChannel, [this] { openJoinDialog(); }},
                  {A::closeTab,
                   [this] {
                       // The conversation is looked up when the shortcut is pressed. With none
                       // open, or an empty name, nothing is closed.
                       if (const auto open = m_state->openTarget(); open && !open->isEmpty())
                           m_state->closeConversation(*open);
                   }},
                  {A::preferences, [this] { openSettings(QStringLiteral("settings")); }},
                  {A::exportLogs, [this] { exportConversation(); }},
                  {A::channelList,
                   [this] {
                       Q_EMIT channelListRequested();
                       openChannelBrowser();
                   }},
                  {A::help, [this] { (new ShortcutsHelpDialog(this))->open(); }},
                  // privateMessage: the composer binds Ctrl+N / Cmd+N itself ("/query ").
                  {A::contacts, [this] { openContacts(); }},
                  {A::seasonRanking, [this] { openSeasonScreen(); }},
                  {A::jump, [this] { openQuickSwitcher(); }},
              });
}

// Called by the application's event filter for a back key or back button in this window. Open
// panels take the press first; otherwise the guard decides between a notice, leaving, asking or
// nothing.
void ChatScreen::handleBackPress()
{
    // Open composer panels close first, and that is all this press does.
    if (auto *composer = qobject_cast<ComposerArea *>(m_area->composer());
        composer && composer->panels().anyOpen()) {
        composer->panels().closeAll();
        return;
    }
    const auto open = m_state->openTarget();
    // The guard is told whether a conversation is open and keeps the memory of earlier presses, so
    // the same press can lead to different answers here.
    switch (m_backGuard->press(open && !open->isEmpty())) {
    case BackPressGuard::Action::notice:
        showNotice(m_backGuard->noticeText(), 1500);
        return;
    case BackPressGuard::Action::leave:
        logout(QStringLiteral("Goodbye"));
        return;
    case BackPressGuard::Action::ask: {
        // A notice from an earlier press would stand beside the question, so it is taken down
        // first.
        m_notice->hide();
        m_noticeButton->hide();
        auto *box = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("Salir de la app"),
                                    QStringLiteral("¿Deseas salir de la aplicación?"),
                                    QMessageBox::NoButton, this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setAccessibleName(QStringLiteral("Salir de la app"));
        box->addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole);
        QPushButton *leave = box->addButton(QStringLiteral("Salir"), QMessageBox::AcceptRole);
        leave->setStyleSheet(QStringLiteral("QPushButton { color: #C62828; }"));
        QPointer<ChatScreen> self(this);
        connect(box, &QMessageBox::finished, this, [self, box, leave] {
            if (!self)
                return;
            // The guard is told that the question is closed whatever the answer was, since
            // finished also comes for Cancel and Escape. Skipping it on one of those ways would
            // leave the guard thinking that the question is still open.
            self->m_backGuard->questionClosed();
            if (box->clickedButton() == leave)
                self->logout(QStringLiteral("Goodbye"));
        });
        box->open();
        return;
    }
    case BackPressGuard::Action::nothing:
        return;
    }
}

// Returns null while the screen is hidden, so callers must test the result. Otherwise the dialog
// is already open and deletes itself on closing.
QuickSwitcherDialog *ChatScreen::openQuickSwitcher()
{
    if (!isVisible())
        return nullptr;
    // Names, unread counts and theme are taken as they stand now; messages arriving while the
    // switcher is open do not change what it was given.
    auto *dialog = new QuickSwitcherDialog(
        QuickSwitch::candidates(m_state->conversationNames(), m_state->recents.value()),
        m_app.unseenCounts().value(), m_app.theme().value(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<ChatScreen> self(this);
    // The choice is read while the dialog still exists, inside its own signal. An empty choice is
    // ignored, and so is any choice once the screen is hidden, as it may have been replaced
    // meanwhile.
    connect(dialog, &QDialog::accepted, this, [self, dialog] {
        if (self && self->isVisible() && !dialog->chosen().isEmpty())
            self->m_state->selectConversation(dialog->chosen());
    });
    dialog->open();
    return dialog;
}

// The key is optional: without one the channel is opened as any public channel would be.
void ChatScreen::openJoinDialog()
{
    auto *d = new JoinChannelDialog(this);
    connect(d, &JoinChannelDialog::joinRequested, this,
            [this](const QString &channel, const std::optional<QString> &key) {
                m_state->openChannel(channel, key);
            });
    d->open();
}

void ChatScreen::confirmCloseAllPrivates()
{
    auto *box = new QMessageBox(QMessageBox::Question, QStringLiteral("Cerrar todos los privados"),
                                QStringLiteral("Se cerrarán todas las conversaciones privadas. "
                                               "¿Quieres borrar también su historial guardado? "
                                               "Esta acción no se puede deshacer."),
                                QMessageBox::NoButton, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton *keep =
        box->addButton(QStringLiteral("Cerrar y conservar historial"), QMessageBox::AcceptRole);
    QPushButton *erase =
        box->addButton(QStringLiteral("Cerrar y borrar historial"), QMessageBox::DestructiveRole);
    box->addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole);
    // Cancel matches neither pointer, so it falls through and nothing is closed. The flag passed
    // on says whether the stored history goes as well, which cannot be undone.
    connect(box, &QMessageBox::buttonClicked, this, [this, keep, erase](QAbstractButton *b) {
        if (b == keep)
            m_state->closeAllPrivates(false);
        else if (b == erase)
            m_state->closeAllPrivates(true);
    });
    box->open();
}

// Asks before opening a call link sent by someone else. audioOnly sets the wording here and is
// passed on, so the call opens as the kind that was announced.
void ChatScreen::offerCallInvitation(const QString &nick, const QString &link, bool audioOnly)
{
    // Another user's link is only offered; it opens when the user says so.
    auto *box = new QMessageBox(
        QMessageBox::Question,
        audioOnly ? QStringLiteral("Audiollamada") : QStringLiteral("Videollamada"),
        QStringLiteral("%1 te invita a una %2.\n%3")
            .arg(nick, audioOnly ? QStringLiteral("audiollamada") : QStringLiteral("videollamada"),
                 link),
        QMessageBox::NoButton, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton *openButton = box->addButton(QStringLiteral("Abrir"), QMessageBox::AcceptRole);
    box->addButton(QStringLiteral("Ahora no"), QMessageBox::RejectRole);
    connect(box, &QMessageBox::buttonClicked, this,
            [this, openButton, link, audioOnly](QAbstractButton *b) {
                if (b == openButton)
                    openVideoLink(link, audioOnly);
            });
    box->open();
}

// An empty optional leaves the choice of channel to targetFor(), which also gets the open
// conversation. The sidebar passes the radio channel by name. The notice is shown by the callback
// and not when the dialog opens.
void ChatScreen::requestSong(const std::optional<QString> &channel)
{
    const QString target = SongRequestDialog::targetFor(channel, m_state->openTarget());
    openSongRequestDialog(m_app, this, target, [this] {
        showNotice(QStringLiteral("🎶  ¡Petición enviada al DJ!"), 2000, 6);
    });
}

// The function in the action is empty: a click on the button already hides the notice, and the
// click handler tests for a function before calling it.
ChatScreen::NoticeAction ChatScreen::closeNoticeAction()
{
    return {QStringLiteral("Cerrar"), QStringLiteral("Cerrar aviso"), {}};
}

// Shows one notice at a time, replacing the one before together with its action. An action with an
// empty label gives no button. The durations used in this code run from 1500 to 5000 ms.
void ChatScreen::showNotice(const QString &text, int durationMs, int kind, NoticeAction action)
{
    static const char *colours[] = {"#323232", "#2E7D32", "#C62828", "#EF6C00",
                                    "#EF6C00", "#1976D2", "#8E44AD"};
    // Kind 4 is the operator's own: orange and bold; kind 5 is blue; kind 6 the radio's purple.
    m_notice->setStyleSheet(
        QStringLiteral("QLabel { color: white; background: %1;"
                       " border-radius: 8px; padding: 9px 16px; %2}")
            .arg(QLatin1String(colours[std::clamp(kind, 0, 6)]),
                 kind == 4 ? QStringLiteral("font-weight: bold; ") : QString()));
    // One notice at a time on the window: this one is newer than any toast ("Nick cambiado a
    // Ana" after "Cambiando nick a Ana...").
    ToastNotice::dismissAll(this);
    m_noticeButton->hide();
    // Replaces the callback of the previous notice, even with an empty one, so an old action
    // cannot run from a newer notice's button.
    m_noticeCallback = std::move(action.run);
    // The button's room comes off the notice's, so the two fit side by side.
    int buttonRoom = 0;
    if (!action.label.isEmpty()) {
        const QString name = action.accessibleName.isEmpty() ? action.label : action.accessibleName;
        m_noticeButton->setText(action.label);
        m_noticeButton->setAccessibleName(name);
        m_noticeButton->setToolTip(name);
        m_noticeButton->adjustSize();
        // The 6 px are the gap that placeNoticeAction() leaves between notice and button; the two
        // figures have to stay equal for the pair to fit.
        buttonRoom = m_noticeButton->width() + 6;
    }
    m_notice->setText(text);
    // Wide enough for the text plus 40 px of padding, at least 240, but within the window. Text of
    // 300 px asks for 340: in an 800 px window without a button it gets them, in a 300 px window
    // it gets 260 and wraps.
    const int w = std::min(width() - 40 - buttonRoom,
                           std::max(240, m_notice->fontMetrics().horizontalAdvance(text) + 40));
    // The width is fixed before adjustSize(), so that the height is worked out for text wrapped at
    // that width.
    m_notice->setFixedWidth(w);
    m_notice->adjustSize();
    // Near the bottom, yet above the composer: a notice never covers what the user types.
    int y = height() - m_notice->height() - 28;
    // Example: in a window 600 px high a notice of 40 starts at 600 - 40 - 28 = 532. With the
    // composer's top at 540 the limit is 540 - 40 - 8 = 492, and the smaller value wins.
    if (QWidget *composer = m_area->composer(); composer && composer->isVisible())
        y = std::min(y, composer->mapTo(this, QPoint(0, 0)).y() - m_notice->height() - 8);
    // In a very low window the sum can fall below zero; the notice then sticks to the top edge so
    // that its first line can be read.
    m_notice->move((width() - m_notice->width()) / 2, std::max(0, y));
    m_notice->show();
    m_notice->raise();
    // Starting a running timer restarts it, so the new notice gets its full time whatever was left
    // of the old one.
    m_noticeTimer->start(durationMs);
    if (!buttonRoom)
        return;
    // Shown before it is placed, because placeNoticeAction() returns early while the button is not
    // visible.
    m_noticeButton->show();
    placeNoticeAction();
}

// Expects the notice to have its final size and height position. It moves the notice sideways too,
// since without the button the notice alone was centred.
void ChatScreen::placeNoticeAction()
{
    if (!m_noticeButton->isVisible())
        return;
    // The button sits after the notice's text, the two centred together.
    const int gap = 6;
    // With a notice of 300 px and a button of 94 the pair takes 400. In an 800 px window it starts
    // at 200, and the button stands at 200 + 300 + 6 = 506.
    const int total = m_notice->width() + gap + m_noticeButton->width();
    const int left = std::max(0, (width() - total) / 2);
    m_notice->move(left, m_notice->y());
    m_noticeButton->move(left + m_notice->width() + gap,
                         m_notice->y() + (m_notice->height() - m_noticeButton->height()) / 2);
    m_noticeButton->raise();
}

// Gives the button while a notice with an action is up, and null otherwise.
QPushButton *ChatScreen::noticeAction() const
{
    return m_noticeButton->isVisible() ? m_noticeButton : nullptr;
}

QString ChatScreen::noticeText() const
{
    // isVisible() is false for a child of a hidden screen even if the notice was shown, so a
    // running timer counts as well. When neither holds, the text left in the label is old and an
    // empty string is returned.
    return m_notice->isVisible() || m_noticeTimer->isActive() ? m_notice->text() : QString();
}

// The flag is all that changes here; rebuild() turns it into the column, its divider and the
// floating button that brings the sidebar back.
void ChatScreen::setSidebarVisible(bool on)
{
    m_sidebarVisible = on;
    rebuildNow();
}

// Keeps the user's wish apart from what is shown: in a private conversation the column is hidden
// while this flag stays as it was.
void ChatScreen::setUserListVisible(bool on)
{
    m_userListVisible = on;
    rebuildNow();
}

// Works out the palette from the current theme and hands it to each part. It runs from the
// constructor and at each theme change, so it must stand being repeated.
void ChatScreen::applyColours()
{
    // Kept in a field because paintEvent() fills the background from it.
    m_colours = ChatColours::from(m_app.theme().value());
    const ChatColours &c = m_colours;
    m_topBar->setColours(c);
    m_topBar->setThemeName(m_app.theme().value().name);
    m_sidebar->setColours(c);
    if (m_radioBar)
        m_radioBar->setColours(c);
    m_members->setColours(c);
    m_area->setColours(c);
    m_channelTools->setColours(c);
    m_jump->setColour(c.primary);
    m_sidebarDivider->setDark(c.dark);
    m_membersDivider->setDark(c.dark);
    // Text on the primary colour takes its contrast colour, so it stays readable on light and dark
    // themes alike. The reconnect strip and the floating buttons share it.
    const QColor onPrimary = ChatColours::contrastText(c.primary);
    // HexArgb writes the alpha value into the colour name; the plain form would drop it and make
    // the strip opaque.
    m_reconnect->setStyleSheet(
        QStringLiteral("#reconnectStrip { background: %1; }")
            .arg(ChatColours::withAlpha(c.primary, 0.85).name(QColor::HexArgb)));
    m_reconnectText->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(onPrimary.name()));
    m_reconnectSpinner->setColour(onPrimary);
    m_connectingText->setStyleSheet(QStringLiteral("color: %1;").arg(c.text.name()));
    // On the page's own background, like its text (white was lost on light themes).
    if (m_connectingSpinner)
        m_connectingSpinner->setColour(c.text);
    const QString floating =
        QStringLiteral("QPushButton { color: %1; background: %2; border: none; border-radius: 16px;"
                       " padding: 7px 14px; font-weight: bold; }"
                       "QPushButton:hover { background: %3; }")
            .arg(onPrimary.name(), c.primary.name(), c.primary.lighter(115).name());
    m_showSidebar->setStyleSheet(floating);
    m_showMembers->setStyleSheet(floating);
    // The screen paints its own background, so it has to be asked to repaint; the calls above
    // concern its children.
    update();
}

// Merges requests: the zero timer fires once the current events are handled, so ten changes in one
// go give one rebuild. If rebuildNow() runs before the timer, it clears the flag and the timer
// finds nothing to do.
void ChatScreen::scheduleRebuild()
{
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    QPointer<ChatScreen> self(this);
    QTimer::singleShot(0, this, [self] {
        // A rebuild in between has already done it.
        if (self && self->m_rebuildPending)
            self->rebuild();
    });
}

// Lets the first change through at once and spaces later ones, so rebuilds caused by incoming
// lines start about kLineFrameMs apart. Nothing is lost, because rebuild() reads the full state
// and not the change that asked for it.
void ChatScreen::scheduleRebuildPaced()
{
    // Without an earlier rebuild the timer is not valid, and the full interval is taken as
    // elapsed, which leads straight to scheduleRebuild().
    const qint64 since = m_sinceRebuild.isValid() ? m_sinceRebuild.elapsed() : kLineFrameMs;
    if (since >= kLineFrameMs) {
        scheduleRebuild();
        return;
    }
    // Either kind of pending rebuild will already pick up this change, so no second timer is
    // started.
    if (m_rebuildPending || m_pacedRebuildPending)
        return;
    m_pacedRebuildPending = true;
    QPointer<ChatScreen> self(this);
    // Waits just the rest of the interval: after a rebuild 10 ms ago, that is kLineFrameMs - 10.
    // The precise timer avoids the coarse rounding of Qt's default type, which would show at such
    // short times.
    QTimer::singleShot(int(kLineFrameMs - since), Qt::PreciseTimer, this, [self] {
        if (!self)
            return;
        // Cleared before the rebuild, so that a change reported while it runs can start a new
        // wait.
        self->m_pacedRebuildPending = false;
        self->rebuild();
    });
}

// For direct actions of the user, such as dragging a divider or typing in the filter, where
// waiting for the event loop would show as lag.
void ChatScreen::rebuildNow()
{
    rebuild();
}

// Called with the list's offset from its latest line and its scroll range. The tracker says when
// the count on the jump button changes; most scroll steps then cost no rebuild.
void ChatScreen::onScroll(double offset, double range)
{
    if (m_tracker.onScroll(offset))
        scheduleRebuild();
    const std::optional<QString> open = m_state->openTarget();
    // The optional is read without a test of its own, so wantsOlderHistory() has to answer false
    // when no conversation is open. The loading notifier goes along so that the request can mark
    // the conversation, and its change brings up the loading strip.
    if (isVisible() && NewMessageTracker::wantsOlderHistory(offset, range, open))
        m_app.messages().requestOlderHistory(*open, &m_app.historyLoadingTargets());
}

// The fonts used for measuring names, badges and members. The column widths in rebuild() come from
// them, so they have to match what the rows draw or names would be cut or leave a gap.
QFont ChatScreen::widthFont(int style) const
{
    QFont f = font();
    f.setBold(true);
    switch (WidthStyle(style)) {
    case WidthStyle::name:
        f.setPixelSize(13);
        break;
    case WidthStyle::badge:
        f.setPixelSize(9);
        f.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
        break;
    case WidthStyle::member:
        f.setPixelSize(12);
        break;
    }
    return f;
}

double ChatScreen::measure(const QString &text, int style) const
{
    // The style is part of the key because one text has a different width in each: "0|ana" and
    // "2|ana" are separate entries.
    const QString key = QString::number(style) + u'|' + text;
    const auto it = m_widthCache.constFind(key);
    if (it != m_widthCache.cend())
        return *it;
    const double w = QFontMetricsF(widthFont(style)).horizontalAdvance(text);
    // Bounded: names that come and go (joins, nick changes) would grow it without end.
    if (m_widthCache.size() > kMaxWidthCacheEntries)
        m_widthCache.clear();
    m_widthCache.insert(key, w);
    return w;
}

// Reads the full state and passes it to the widgets, top to bottom: page and strip, top bar,
// sidebar, message rows, member list, then the column widths that depend on both lists. It can be
// called at any time and does not rely on knowing what changed.
void ChatScreen::rebuild()
{
    // Cleared at the start, so that a change signalled by one of the widgets during this pass can
    // schedule another one.
    m_rebuildPending = false;
    m_sinceRebuild.start();
    IRCService &irc = m_app.irc();
    // Either source is enough: the connection counts as lost when both the notifier and the
    // service say so.
    const bool connected = m_app.connectionState().value() || irc.isConnected();
    const std::optional<QString> open = m_state->openTarget();
    const QStringList names = m_state->conversationNames();
    const QList<ChatMessage> &messages = m_app.messages().messages();

    const ChatScreenBody body =
        chatScreenBody(connected, m_state->initialChannelOpened(), !messages.isEmpty(), open);
    // Sent when the body changes to the login screen and not while it stays there, so repeated
    // rebuilds do not ask for it again. m_body is updated after the test because the test needs
    // the previous value.
    if (body == ChatScreenBody::loginScreen && m_body != ChatScreenBody::loginScreen)
        Q_EMIT loginScreenWanted();
    m_body = body;
    m_bodyStack->setCurrentWidget(body == ChatScreenBody::normal ? m_mainRow : m_connecting);
    m_connectingText->setText(connectingLabel(open));
    m_reconnect->setVisible(!connected);

    const QString ownNick = m_state->ownNick.value();
    const QMap<QString, int> &unread = m_app.unseenCounts().value();
    // Maps a private conversation's lower-case name to its written form. "Ana" is stored under
    // "ana"; a name already in lower case is skipped, since the lookups fall back to the name
    // itself.
    QHash<QString, QString> shownNames;
    for (const ChatChannel &c : irc.channels()) {
        if (!c.name.startsWith(u'#') && c.name != c.name.toLower())
            shownNames.insert(c.name.toLower(), c.name);
    }
    std::optional<QString> shownOpen = open;
    if (open)
        shownOpen = shownNames.value(open->toLower(), *open);
    m_topBar->refresh(ownNick, shownOpen, otherUnreadConversations(unread, open, names),
                      m_state->latency.value(), m_versionLabel);

    SidebarInput in;
    in.conversations = names;
    in.lastActivity = lastActivity();
    in.ownNick = ownNick;
    in.shownNames = shownNames;
    in.openConversation = open;
    in.unread = unread;
    in.favourites = m_state->favourites.value();
    in.archived = m_state->archived.value();
    in.recents = m_state->recents.value();
    in.order = m_state->sidebarOrder.value();
    // Filled while the pointer is over the list and empty otherwise, when the sidebar sorts by its
    // usual rules.
    in.held = m_sidebarHeld;
    in.officialChannel = irc.network().defaultChannel;
    m_sidebar->setEntries(buildSidebar(in));
    m_sidebar->list()->setMutePrivates(irc.ignoreAllPrivateMessages);
    refreshPrivateAvatars(names);

    m_area->showState(chatAreaState(open, names, !connected, irc.restoreChannels()), open);
    m_channelTools->refresh(shownOpen);
    const QString openKey = m_state->openKey();
    m_area->historyStrip()->setText(!openKey.isEmpty() &&
                                            m_app.historyLoadingTargets().contains(openKey)
                                        ? QStringLiteral("Cargando mensajes anteriores…")
                                        : QString());
    m_area->typingStrip()->setText(
        ChatAreaView::typingText(m_app.typingByTarget().value().value(openKey)));

    // Carries pointers to the notifier's messages and to the stored lines instead of copies. They
    // hold just for the call below, so this object must not be kept.
    ShownMessagesInput shownIn;
    shownIn.open = open;
    shownIn.messages = &messages;
    const auto local = m_state->localLines().constFind(openKey);
    // Null stands for a conversation without stored lines. The lookup goes by openKey, as do the
    // loading and typing lookups above.
    shownIn.preloaded = local == m_state->localLines().cend() ? nullptr : &*local;
    shownIn.blocked = m_state->settings.value().blockedUsers;
    shownIn.showJoinPart = m_state->settings.value().showJoinPart;
    shownIn.showNickChanges = m_state->settings.value().showNickChanges;
    // Brings m_shown up to date. The tracker, the jump count and the loading emblem all read
    // m_shown, so they have to come after it.
    const ShownUpdate update = updateShownMessages(openKey, shownIn);
    m_tracker.update(openKey, m_shown);
    m_jump->setCount(m_tracker.scrolledAway ? m_tracker.newWhileAway : 0);
    if (update.kind != ShownUpdate::Kind::same) {
        if (!m_area->hasConversationView())
            m_area->plainList()->setMessages(m_shown);
        // After an append, listeners get the first new row and the rows dropped from the top, so
        // they can alter the list in place. Any other change has to be read anew from the start.
        if (update.kind == ShownUpdate::Kind::appended)
            Q_EMIT shownMessagesAppended(update.from, update.dropped);
        else
            Q_EMIT shownMessagesChanged();
    }
    // A channel whose first lines are still on their way shows the loading emblem.
    m_channelLoading->setLoading(open && open->startsWith(u'#') && m_shown.isEmpty() &&
                                 m_app.historyLoadingTargets().contains(openKey));

    const double screenWidth = width();
    const MeasureText measureFn = [this](const QString &t, WidthStyle s) {
        return measure(t, int(s));
    };
    // Answers either the width set by hand or one measured from the names, and its computed flag
    // tells which. That flag decides further down whether the result is stored.
    const ColumnWidth sw = sidebarColumnWidth(screenWidth, m_sidebarWidthByHand, m_sidebarWidth,
                                              names, measureFn, in.officialChannel);
    // Computed widths keep still at one window width (see SteadyColumnWidth).
    // Never so narrow that its titles and buttons are cut, whether computed or dragged.
    const double sidebarFloor = std::max(kMinSideColumnWidth, double(m_sidebar->fittingWidth()));
    const double sidebarWanted = std::max(sidebarFloor, m_sidebarSteady.settle(sw, screenWidth));
    std::optional<double> membersWanted;
    m_sidebar->setVisible(m_sidebarVisible);
    m_sidebarDivider->setVisible(m_sidebarVisible);

    const bool membersShown = showsMemberColumn(open, m_userListVisible);
    m_members->setVisible(membersShown);
    m_membersDivider->setVisible(membersShown);
    if (membersShown) {
        // The record's key may differ from the open name, and there may be no record. The channel
        // is then null, the list is built without one and the member total is 0.
        const std::optional<QString> key = recordKeyFor(open, names);
        const ChatChannel *channel = key ? irc.chat(*key) : nullptr;
        // A big channel's members are read, sorted and measured once; after that only the
        // members it logged as changed are.
        const QList<RobotEntry> &robotList = PeopleState::of(m_app).robots().value();
        // Which group a member belongs to depends on the robot list, and the index updates just
        // the members logged as changed. A different robot list therefore has to throw the whole
        // index away.
        if (robotList != m_memberRobots) {
            m_memberRobots = robotList;
            m_memberIndex.invalidate();
        }
        MemberListInput mi;
        mi.channel = channel;
        mi.conversation = *open;
        const RobotRules::ChannelRobotMatcher robots(robotList, irc.network());
        // Holds the matcher by reference. Both live in this block, so the function may be used
        // during sync() below and not after it.
        mi.isRobot = [&robots, channel](const QString &nick, const std::optional<QString> &) {
            // Service nicks (ChanServ, ...) list with the robots too.
            return IRCService::isServiceOrBotNick(nick) || robots.isRobot(channel, nick);
        };
        mi.filter = m_memberFilter;
        mi.radioDjNick = m_app.liveDj().value().value_or(QString());
        // Nick widths are kept by the list, so they are not cached here as well.
        const QFontMetricsF memberMetrics(widthFont(int(WidthStyle::member)));
        // A member's width is the nick plus, if there are signs, their width and 8 px of space: 50
        // for the nick and 20 for the signs give 78, and without signs it stays 50.
        m_memberIndex.sync(mi, [&](const QString &nick, const QString &signs) {
            return memberMetrics.horizontalAdvance(nick) +
                   (signs.isEmpty() ? 0 : measureFn(signs, WidthStyle::badge) + 8);
        });
        // The functions put into this context are called later, when rows are painted. They
        // therefore hold guarded pointers and copies, and answer with nothing once a notifier is
        // gone.
        MemberRowContext context;
        context.ownNick = ownNick;
        PreferenceStore &prefs = m_app.preferences();
        // The key is looked for first, so that a colour never chosen stays different from a stored
        // index of 0. The own gender below is handled in the same way.
        if (prefs.contains(QStringLiteral("notification_nick_color_v1")))
            context.ownColourIndex = prefs.getInt(QStringLiteral("notification_nick_color_v1"));
        context.ownAura = m_app.notificationSettings().value().nickAura;
        // Read at paint time, so a style that arrives later shows with the next repaint.
        context.profileLook = [styles = QPointer<NickStyleNotifier>(&m_app.avatars().styles())](
                                  const QString &nick) -> std::optional<MemberProfileLook> {
            if (!styles)
                return std::nullopt;
            // Styles are stored by lower-case nick, so the nick is folded before the lookup; the
            // gender function receives it folded already.
            const auto it = styles->value().constFind(nick.toLower());
            if (it == styles->value().constEnd())
                return std::nullopt;
            return MemberProfileLook{it->color, it->aura, it->letters};
        };
        context.ownLetterColours = m_app.notificationSettings().value().nickLetterColors;
        // Others' gender from their published card, else from their nick style.
        context.profileGender = [metadata = QPointer<MetadataNotifier>(&m_app.avatars().metadata()),
                                 styles = QPointer<NickStyleNotifier>(&m_app.avatars().styles())](
                                    const QString &lowerNick) -> std::optional<QString> {
            // The card is asked first, and the style is consulted just when the card has no
            // gender. If neither has one, the row gets an empty answer.
            if (metadata) {
                if (auto card = metadata->valueOf(lowerNick, QStringLiteral("viriri.gender")))
                    return card;
            }
            if (styles) {
                const auto it = styles->value().constFind(lowerNick);
                if (it != styles->value().constEnd())
                    return it->gender;
            }
            return std::nullopt;
        };
        context.roleIcons = PeopleState::of(m_app).roleIcons().value();
        // The conversation is copied because it is needed at paint time, after this function has
        // ended. With no media service the pointer is null and nobody is marked.
        context.inConference = [media = QPointer<MediaRoomSource>(m_app.media()),
                                conversation = *open](const QString &nick) {
            return media && MemberRowValues::inConference(nick, conversation, media->presence());
        };
        if (prefs.contains(QStringLiteral("notification_gender_v1")))
            context.ownGender = prefs.getString(QStringLiteral("notification_gender_v1"));
        // The entries are what passed the filter, while the number is the channel's full
        // membership, so typing in the filter does not change the total.
        m_members->setMembers(m_memberIndex.entries(), channel ? int(channel->users.size()) : 0,
                              context);
        const ColumnWidth uw = userListColumnWidth(
            screenWidth, m_userListWidthByHand, m_userListWidth, m_memberIndex.widest(), measureFn);
        membersWanted = m_userListSteady.settle(uw, screenWidth);
        // Remembers the column's width together with the window width it was worked out for, for
        // use while a private conversation hides the column.
        m_membersBeside = {screenWidth, *membersWanted};
    }
    // Switching to a private conversation leaves the sidebar where it was.
    std::optional<double> membersForFit = membersWanted;
    // Example: in a 1200 px window the members took 220. In a private conversation those 220 still
    // enter the fit, so the sidebar keeps its width. After a resize to 1000 the pair no longer
    // matches and is ignored.
    if (!membersShown && m_userListVisible && m_membersBeside &&
        m_membersBeside->first == screenWidth)
        membersForFit = m_membersBeside->second;
    // On a narrow window the side columns give way first.
    const SideColumnWidths fitted = fitSideColumns(
        screenWidth,
        {m_sidebarVisible ? std::optional<double>(sidebarWanted) : std::nullopt, membersForFit},
        m_sidebarDivider->width() + m_membersDivider->width(),
        {sidebarFloor, std::max(kMinSideColumnWidth, double(m_members->fittingWidth()))});
    const double sidebarShown = fitted.sidebar.value_or(sidebarWanted);
    m_sidebar->setFixedWidth(int(sidebarShown));
    // A width set by hand is not overwritten by the fitted one: a narrow window may show less, and
    // the chosen width comes back when there is room again.
    if (sw.computed)
        m_sidebarWidth = sidebarShown;
    if (membersShown && fitted.members) {
        m_members->setFixedWidth(int(*fitted.members));
        if (!m_userListWidthByHand)
            m_userListWidth = *fitted.members;
    }

    m_showSidebar->setVisible(!m_sidebarVisible && body == ChatScreenBody::normal);
    // Offered in channels alone: a private conversation has no member column to bring back.
    m_showMembers->setVisible(open && open->startsWith(u'#') && !m_userListVisible &&
                              body == ChatScreenBody::normal);
    // Last, because the buttons' visibility has just changed and they must be raised above widgets
    // that were shown in this pass.
    placeFloatingButtons();
}

// Rebuilds the pictures of the private rows when something they depend on has changed. Indexing
// the nicks goes through the channels and messages, too much work for each pass, so a key of the
// inputs is compared first.
void ChatScreen::refreshPrivateAvatars(const QStringList &names)
{
    const QList<RobotEntry> &robots = PeopleState::of(m_app).robots().value();
    const QString robotIcon = PeopleState::of(m_app).roleIcons().value().robot;
    QStringList key{robotIcon};
    for (const QString &name : names) {
        if (!name.startsWith(u'#'))
            key.append(name.toLower());
    }
    for (const RobotEntry &r : robots)
        key.append(r.nick + u'\n' + r.icon);
    if (key == m_privateAvatarKey && !m_privateAvatarsDirty)
        return;
    // Stored before the work, with the dirty flag cleared, so the next pass with the same inputs
    // returns at once.
    m_privateAvatarKey = key;
    m_privateAvatarsDirty = false;
    NickCaseIndex index;
    index.rebuild(m_app.irc().channels(), m_app.messages().messages());
    NickStyleNotifier &styles = m_app.avatars().styles();
    // A published colour is passed on when there is one; otherwise nickColorFor() gets an empty
    // optional and picks a colour for the nick by itself.
    auto colourOf = [&styles](const QString &nick) {
        const auto it = styles.value().constFind(nick.toLower());
        return NickColors::nickColorFor(nick,
                                        it != styles.value().constEnd() ? it->color : std::nullopt);
    };
    QHash<QString, PrivateAvatar> avatars;
    for (const QString &name : names) {
        if (!name.startsWith(u'#'))
            avatars.insert(name.toLower(),
                           buildPrivateAvatar(name, index, robots, robotIcon, colourOf));
    }
    m_sidebar->list()->setPrivateAvatars(std::move(avatars));
}

// Gives the time of the last activity per conversation. New messages are folded into the stored
// result, and the full list is read again just when it changed in another way. The reference
// points to a field that the next call may change.
const QHash<QString, Timestamp> &ChatScreen::lastActivity()
{
    const MessagesNotifier &notifier = m_app.messages();
    const QList<ChatMessage> &messages = notifier.messages();
    ActivitySource &a = m_activity;
    // Unsigned on purpose of the check below: with 1000 counted last time and 1003 now, 3 are new.
    // If the counter ever stood lower, the difference would wrap to a huge number, exceed the list
    // size and lead to a full count.
    const quint64 fresh = notifier.appendedCount() - a.appended;
    if (!a.valid || a.revision != notifier.revision() || a.trims != notifier.trimCount() ||
        fresh > quint64(messages.size())) {
        a.value = lastActivityOf(messages);
    } else if (fresh > 0) {
        // New messages stand at the end, so the span starts that many before it. The size check
        // above ensures that the start does not fall before the first message.
        foldLastActivity(a.value, std::span<const ChatMessage>(
                                      messages.constData() + messages.size() - fresh, fresh));
    }
    a.valid = true;
    a.revision = notifier.revision();
    a.appended = notifier.appendedCount();
    a.trims = notifier.trimCount();
    return a.value;
}

// Brings m_shown up to date and reports how: unchanged, appended at the end with any rows dropped
// from the top, or replaced. The quick way is open while conversation, filters and stored lines
// are the same as last time; otherwise the list is assembled in full.
ChatScreen::ShownUpdate ChatScreen::updateShownMessages(const QString &openKey,
                                                        const ShownMessagesInput &in)
{
    // Lines of a busy channel arrive one by one: they join the end of the list without the
    // whole conversation being gathered, filtered and compared again.
    MessagesNotifier &notifier = m_app.messages();
    ShownSource &src = m_shownSource;
    // Stored lines are recognised by address and length, not by content. A change that leaves both
    // alone is covered by the localLinesChanged handler, which marks the source as not valid.
    const qsizetype preloadedSize = in.preloaded ? in.preloaded->size() : 0;
    const ChatMessage *preloaded = in.preloaded ? in.preloaded->constData() : nullptr;
    const quint64 fresh = notifier.appendedCount() - src.appended;
    const quint64 trims = notifier.trimCount() - src.trims;
    // Each input that affects which rows show is compared. At most one trim is accepted, because
    // lastTrimmed() tells of a single cut; after two of them the rows to drop are no longer known.
    const bool sameSource = src.valid && src.key == openKey && openKey == m_shownKey &&
                            src.revision == notifier.revision() && src.preloaded == preloaded &&
                            src.preloadedSize == preloadedSize && src.blocked == in.blocked &&
                            src.showJoinPart == in.showJoinPart &&
                            src.showNickChanges == in.showNickChanges &&
                            fresh <= quint64(in.messages->size()) && trims <= 1;
    // The counters are stored now, after the differences were taken, because each way out below
    // relies on them for the next call.
    src.appended = notifier.appendedCount();
    src.trims = notifier.trimCount();
    // With the same source and nothing added or cut there is nothing to do; this is the usual case
    // when a rebuild was caused by something other than messages.
    if (sameSource && fresh == 0 && trims == 0)
        return {};
    // Rows already gone from m_shown: it must be given out again even when it ends up as before.
    bool shownChanged = false;
    if (sameSource) {
        // A full list cuts its oldest lines as new ones come: those rows go from the top.
        std::optional<DroppedShownRows> dropped = DroppedShownRows{};
        // Takes the trimmed messages' rows out of m_shown and their keys out of the set. An empty
        // result means it could not be done row by row, and the code falls through to the full
        // assembly.
        if (trims == 1)
            dropped = dropTrimmedShownMessages(
                in, notifier.lastTrimmed(),
                [&notifier](const QString &id) { return notifier.holdsMessageId(id); }, m_shown,
                src.keys);
        if (dropped) {
            shownChanged = !dropped->rows.isEmpty();
            // The index of the first new message: 500 messages with 3 new ones give 497.
            const qsizetype from = in.messages->size() - qsizetype(fresh);
            // Merges the new messages that pass the filters and gives the index of the first row
            // added, or nothing if they cannot simply go at the end.
            if (const auto first = mergeAppendedShownMessages(in, from, m_shown, src.keys)) {
                // Compared after the merge: with 40 rows and none added, first and size are both
                // 40, so nothing changed, as when the new lines were hidden joins. With two added,
                // first is 40 and size 42.
                if (*first == m_shown.size() && !shownChanged)
                    return {};
                return {ShownUpdate::Kind::appended, *first, std::move(dropped->rows)};
            }
        }
    }
    // The full way: gathers the rows afresh and records the inputs they came from, so that the
    // next call can take the quick way.
    QList<ChatMessage> shown = assembleShownMessages(in);
    src.valid = true;
    src.key = openKey;
    src.revision = notifier.revision();
    src.preloaded = preloaded;
    src.preloadedSize = preloadedSize;
    src.blocked = in.blocked;
    src.showJoinPart = in.showJoinPart;
    src.showNickChanges = in.showNickChanges;
    // The identity keys of the rows shown, which later merges use to recognise messages already in
    // the list. They have to match m_shown row for row, hence the fresh start.
    src.keys.clear();
    src.keys.reserve(shown.size());
    for (const ChatMessage &m : std::as_const(shown))
        src.keys.insert(messageIdentityKey(m));
    // An equal list counts as unchanged within the same conversation. For another conversation it
    // is reported as replaced even if equal, for example when both are empty.
    if (!shownChanged && shown == m_shown && openKey == m_shownKey)
        return {};
    m_shown = std::move(shown);
    m_shownKey = openKey;
    return {ShownUpdate::Kind::replaced, 0};
}

// Sizes, places and raises the two buttons, which no layout manages. In a 1000 px window a members
// button 120 px wide stands at x = 1000 - 8 - 120 = 872.
void ChatScreen::placeFloatingButtons()
{
    m_showSidebar->adjustSize();
    m_showMembers->adjustSize();
    m_showSidebar->move(8, 100);
    m_showMembers->move(width() - 8 - m_showMembers->width(), 100);
    m_showSidebar->raise();
    m_showMembers->raise();
    if (m_notice->isVisible()) {
        m_notice->move((width() - m_notice->width()) / 2, height() - m_notice->height() - 28);
        placeNoticeAction();
    }
}

// Comes at each showing of the screen. The part below the m_firstShown test runs once, so hiding
// and showing the window does not reset the columns or reopen the first conversation.
void ChatScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The nick service may have asked for identification before this screen was there.
    offerPendingIdentification();
    if (m_firstShown)
        return;
    m_firstShown = true;
    // The starting widths depend on the screen's width, which the constructor could not know; by
    // the first showing the layout has set it.
    const PanelWidths start = initialPanelWidths(width());
    m_sidebarWidth = start.left;
    m_userListWidth = start.right;
    QPointer<ChatScreen> self(this);
    // The first conversation opens 50 ms later, so this event can finish and the screen can be
    // drawn before the work of opening it.
    QTimer::singleShot(50, this, [self] {
        if (self)
            self->m_state->openInitialTarget();
    });
    scheduleRebuild();
}

void ChatScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The floating buttons move at once to stay at the edge, while the rebuild with its width
    // calculation is merged over the many events that dragging a window edge sends.
    placeFloatingButtons();
    scheduleRebuild();
}

// Fills the whole widget from the stored palette, so areas that no child covers show the theme's
// background.
void ChatScreen::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), m_colours.background);
}

// openKey() is tested for the leading #, which also covers having no conversation open: an empty
// key fails the test and leads to the notice.
void ChatScreen::openMultiRoomDialog()
{
    const QString channel = m_state->openKey();
    if (!channel.startsWith(u'#')) {
        showNotice(QStringLiteral("Debes estar en un canal para crear multisala"), 4000);
        return;
    }
    auto *d = new MultiRoomDialog(m_app, *m_state, channel, m_multiRoomTimings, this);
    connect(d, &MultiRoomDialog::notice, this,
            [this](const QString &text, int ms) { showNotice(text, ms); });
    d->open();
}

// Checks that the conversation can take a file, lets the user choose one and starts the upload.
// The name comes from the composer. Channels must be joined; private conversations skip that test
// because there is nothing to join.
void ChatScreen::pickAndSendMedia(const QString &conversation)
{
    if (conversation.isEmpty()) {
        showNotice(QStringLiteral("Debes estar en un canal para enviar imágenes"), 2000);
        return;
    }
    if (conversation.startsWith(u'#') && !m_app.irc().isJoined(conversation.toLower())) {
        showNotice(QStringLiteral("No estás en %1. No puedes enviar imágenes.").arg(conversation),
                   3000);
        return;
    }
    // The conversation is copied, so the file goes where the user asked for it even if another
    // conversation is opened while the file dialog is up. An empty path means that nothing was
    // chosen.
    auto send = [this, conversation](const QString &path) {
        if (path.isEmpty())
            return;
        QFile file(path);
        QByteArray bytes;
        // One byte past the largest upload is enough to refuse it.
        if (file.open(QIODevice::ReadOnly))
            bytes = file.read(MediaUploader::kMaxVideoBytes + 1);
        // Empty bytes stand for a file that could not be opened and for one without content; both
        // are reported in the same way and nothing is uploaded.
        if (bytes.isEmpty()) {
            const QString failure = QStringLiteral("No se pudo leer el archivo seleccionado");
            TLOG(QStringLiteral("❌ [Upload] Error al seleccionar/subir: ") + failure);
            showNotice(QStringLiteral("Error al adjuntar: ") + failure, 5000, 2);
            return;
        }
        QString name = QFileInfo(path).fileName();
        if (name.isEmpty())
            name = QStringLiteral("upload.jpg");
        // Binds the waiting upload to this screen. The handler is empty because the upload flow
        // reports progress and failures through its notice signal, connected in the constructor.
        QCoro::connect(m_mediaUpload->uploadAndSendMedia(bytes, name, conversation), this, [] {});
    };
    // When a picker function is set it takes the place of the dialog; its path goes through the
    // same checks and the same upload.
    if (m_mediaPicker) {
        send(m_mediaPicker());
        return;
    }
    auto *dialog = new QFileDialog(this, QStringLiteral("Seleccionar imagen o video"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    // Where pictures are kept, else the home folder: never the folder the app was started in.
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    dialog->setDirectory(QDir(pictures).exists() ? pictures : QDir::homePath());
    dialog->setNameFilter(QStringLiteral(
        "Imágenes y videos (*.jpg *.jpeg *.png *.gif *.webp *.heic *.heif *.mp4 *.webm *.mov "
        "*.avi *.mkv)"));
    connect(dialog, &QFileDialog::fileSelected, this, send);
    dialog->open();
}

// Opens the viewer over the window. Modality, the frameless flag and the geometry are set before
// show(): Qt applies a change of modality at the next showing, and changing window flags hides a
// visible window.
void ChatScreen::openMedia(const QString &url, int kind)
{
    auto *viewer = new MediaViewer(m_app, url, kind, this);
    viewer->setWindowModality(Qt::WindowModal);
    // A page over the whole app window, as the window stands now.
    viewer->setWindowFlag(Qt::FramelessWindowHint);
    // geometry() leaves out the window frame, so the viewer covers the content and not the title
    // bar.
    viewer->setGeometry(window()->geometry());
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
}

void ChatScreen::openVoiceAssistant()
{
    auto *dialog = new VoiceDialog(m_app.voiceAssistant(), QString(), this);
    dialog->open();
}
