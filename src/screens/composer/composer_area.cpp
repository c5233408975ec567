/*
 * Runs the message composer: the text field with its buttons, toolbar, suggestion list and panels,
 * and the way from a key press to a sent message. Keys reach handleKey() first; edits go through
 * onTextChanged(), which converts emoticons, refreshes the suggestions and reports typing.
 * sendCurrentInput() plans the line, empties the field, and hands it either to sendText() or to
 * the command dispatcher, which calls back into this class as its host. The open conversation
 * (m_key) decides where text goes, and unsent text is kept per conversation under its lower-case
 * name. Code that replaces the field's text itself raises m_rewriting around the change, so that
 * it is not taken for typing.
 */
#include "screens/composer/composer_area.h"
#include "screens/composer/gift_panel.h"
#include "state/economy/gp_wallet.h"
#include "state/economy/season_stats.h"

#include "base/log.h"
#include "screens/chat/chat_colours.h"
#include "screens/composer/alias_list_dialog.h"
#include "screens/composer/composer_format_bar.h"
#include "screens/composer/composer_icons.h"
#include "screens/composer/composer_input_field.h"
#include "screens/composer/composer_suggestions.h"
#include "screens/composer/composer_toolbar.h"
#include "screens/composer/extras_menu.h"
#include "screens/composer/help_dialog.h"
#include "screens/composer/letter_colour_formatter.h"
#include "screens/composer/quick_reply_button.h"
#include "screens/composer/schedule_message_dialog.h"
#include "screens/composer/scheduled_list_dialog.h"
#include "screens/composer/translator_status_dialog.h"
#include "screens/profile/aura_panel.h"
#include "screens/settings/appearance_pages.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/app/irc_notifiers.h"
#include "state/app/preference_store.h"
#include "state/avatars/avatar_state.h"
#include "state/avatars/nick_style_notifier.h"
#include "state/composer/command_alias_store.h"
#include "state/composer/command_table.h"
#include "state/composer/composer_panels.h"
#include "state/composer/quick_reply_store.h"
#include "state/composer/schedule_format.h"
#include "state/composer/scheduled_messages_service.h"
#include "state/composer/scheduled_recheck.h"
#include "state/games/game_service.h"
#include "state/messages/emoji_text.h"
#include "state/messages/irc_format.h"
#include "state/messages/message_row_values.h"
#include "state/people/people_state.h"
#include "state/people/robot_list_notifier.h"
#include "ui/emoji/emoji_picker_panel.h"
#include "ui/emoji/gif_picker.h"
#include "ui/theme.h"
#include "ui/toast_notice.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <qcoro/qcorotask.h>

namespace {

// Esc anywhere in one of the composer's panels closes it, as its close button does.
void closeOnEscape(QWidget *panel, std::function<void()> close)
{
    // The shortcut answers while the focus is on the panel or any widget inside it, so Esc in the
    // text field does not trigger it. It is a child of the panel and goes away with it.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), panel);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(escape, &QShortcut::activated, panel, std::move(close));
}

constexpr int kRefocusAfterSendMs = 50;
constexpr int kNarrowWidth = 600;
// Below this composer width the song request shows only its icon, so the field keeps room.
constexpr int kSongTextWidth = 560;
// Compared with the lower-cased conversation name in refreshInputRow(), so it has to stay in lower
// case itself.
const QString kRadioChannel = QStringLiteral("#vexariaradio");

// The user's QUIT; the service outlives the composer, the wait ends with it.
QCoro::Task<> quitSession(QPointer<IRCService> irc, QString reason)
{
    // Both parameters are taken by value, so they live in the coroutine for as long as it is
    // suspended. The pointer is tested because it turns null if the service is destroyed first. A
    // failed disconnect is logged and goes no further, since logout() has already moved on by
    // then.
    if (!irc)
        co_return;
    try {
        auto quitting = irc->disconnect(reason);
        co_await std::move(quitting);
    } catch (const std::exception &e) {
        TLOG(QStringLiteral("⚠️ [Composer] Error al desconectar: %1")
                 .arg(QString::fromUtf8(e.what())));
    }
}

bool isCtrl(const QKeyEvent *e)
{
    // Ctrl and Meta count alike. Qt swaps the two on macOS, so there both Command and Control run
    // the composer's shortcuts.
    return e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
}

} // namespace

ComposerArea::ComposerArea(AppState &state, QWidget *parent)
    : ComposerArea(state, QString(), parent)
{}

ComposerArea::ComposerArea(AppState &state, const QString &conversation, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_actions(state.irc())
    , m_typing(state.irc(), &state.preferences())
{
    // Typed emoticons become emoji as they are typed, outside links and commands.
    m_emoticons = [](const QString &text) { return EmojiText::convertOnInput(text); };
    // The dispatcher gets this object as its host, so a command may call back into
    // openConversation(), joinChannel() or setInputText() while sendCurrentInput() is still
    // running. That method is ordered with this in mind.
    m_dispatcher =
        std::make_unique<CommandDispatcher>(m_actions, static_cast<CommandHost &>(*this));
    m_staffCheck = [this] { return m_state.irc().isOperator(); };
    m_dispatcher->setAliasStore(&m_state.commandAliases());
    m_dispatcher->setKnownRobots([this] { return PeopleState::of(m_state).robots().value(); });
    m_dispatcher->setGames(&GameService::of(m_state));
    m_dispatcher->setAuditLog(&m_state.preferences());
    m_dispatcher->setTranslationTools(
        {&m_state.translator(), &m_state.autoTranslateChannels(), &m_state.autoTranslation()});
    // A scheduled message goes to the target it is handed, whatever conversation is open when it
    // falls due, and it does not pass through sendText(): notice mode has no effect on it.
    m_scheduled = std::make_unique<ScheduledMessagesService>(
        m_state.scheduledMessages(), [this](const QString &target, const QString &text) {
            if (target.startsWith(u'#'))
                m_actions.sendChannelMessage(target, text);
            else
                m_actions.sendPrivateMessage(target, text);
        });
    // The timers run on the steady clock: a wake, a reconnection or a clock change rechecks them
    // against the wall clock at once.
    new ScheduledRecheck([s = m_scheduled.get()] { s->recheck(); }, m_state.lifecycle(),
                         &m_state.connectionState(), {}, m_scheduled.get());

    // The panel state object comes first among the children because it is the one place that says
    // which panel is open. Buttons ask it for a change, and its changed signal then brings the
    // widgets into line through showPanels().
    m_panels = new ComposerPanels(this);
    m_toolbar = new ComposerToolbar(this);
    m_formatBar = new ComposerFormatBar(this);
    m_suggestions = new ComposerSuggestionList(this);
    m_input = new ComposerInputField(this);
    LetterColourFormatter::installOwnColours(m_input, m_state);
    m_notice = new QToolButton(this);
    m_microphone = new QToolButton(this);
    m_send = new QToolButton(this);
    m_songRequest = new QToolButton(this);
    m_quickReplies = new QuickReplyButton(m_state.quickReplies(), this);
    // The count is worked out when the menu asks for it, so it follows both the open conversation
    // and the schedule. Without a conversation it is 0. The scheduler has to exist before this
    // point, as the function reads it.
    m_extras = new ExtrasMenu(
        [this] { return m_key.isEmpty() ? 0 : int(m_scheduled->messagesFor(m_key).size()); }, this);
    connect(m_extras, &ExtrasMenu::selected, this, &ComposerArea::onExtrasMenuSelected);

    auto *inputColumn = new QVBoxLayout;
    inputColumn->setContentsMargins(0, 0, 0, 0);
    inputColumn->setSpacing(0);
    inputColumn->addWidget(m_formatBar);
    inputColumn->addWidget(m_input);

    // A plain box layout, kept in m_inputRow, because placeInputRow() later switches its direction
    // between side by side and stacked.
    auto *inputRow = new QBoxLayout(QBoxLayout::LeftToRight);
    m_inputRow = inputRow;
    inputRow->setContentsMargins(8, 0, 8, 0);
    inputRow->setSpacing(0);
    inputRow->addLayout(inputColumn, 1);
    // These 8 pixels and the 4 in front of the song button are counted again as constants in
    // placeInputRow(). A change here has to be repeated there, or the stacking decision is taken
    // on the wrong width.
    inputRow->addSpacing(8);
    // Level with the text field, whatever shows above it in the column.
    auto *buttons = new QHBoxLayout;
    m_buttonRow = buttons;
    buttons->setContentsMargins(0, 0, 0, 3);
    buttons->setSpacing(0);
    buttons->addWidget(m_extras);
    buttons->addWidget(m_quickReplies);
    buttons->addWidget(m_notice);
    buttons->addWidget(m_microphone);
    buttons->addWidget(m_send);
    buttons->addSpacing(4);
    buttons->addWidget(m_songRequest);
    inputRow->addLayout(buttons);
    inputRow->setAlignment(buttons, Qt::AlignBottom);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 8);
    column->setSpacing(4);
    m_panelSlot = new QVBoxLayout;
    m_panelSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_panelSlot);
    column->addWidget(m_toolbar);
    column->addLayout(inputRow);

    // The height follows the layout's size hint, so opening a panel or the format bar makes the
    // composer taller and spare height in the window goes elsewhere.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_notice->setAutoRaise(true);
    m_notice->setIconSize(QSize(22, 22));
    // Reachable with Tab, but a mouse click does not take the focus, so the caret stays in the
    // text field. The other buttons of this row are set up the same way.
    m_notice->setFocusPolicy(Qt::TabFocus);
    m_microphone->setToolTip(QStringLiteral("Grabar voz (solo disponible en web)"));
    m_microphone->setAccessibleName(m_microphone->toolTip());
    m_microphone->setAutoRaise(true);
    m_microphone->setIconSize(QSize(22, 22));
    m_microphone->setFocusPolicy(Qt::TabFocus);
    m_send->setToolTip(QStringLiteral("Enviar mensaje"));
    m_send->setAccessibleName(QStringLiteral("Enviar mensaje"));
    m_send->setFixedSize(40, 40);
    m_send->setContentsMargins(0, 0, 0, 0);
    m_send->setIconSize(QSize(20, 20));
    m_send->setFocusPolicy(Qt::TabFocus);
    m_songRequest->setText(QStringLiteral("Pedir canción"));
    m_songRequest->setAccessibleName(QStringLiteral("Pedir canción"));
    m_songRequest->setToolTip(QStringLiteral("Pedir canción al DJ de Vexaria Radio"));
    m_songRequest->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_songRequest->setIconSize(QSize(24, 24));
    m_songRequest->setFixedHeight(40);
    m_songRequest->setFocusPolicy(Qt::TabFocus);
    m_suggestions->hide();
    m_formatBar->hide();
    ToastNotice::keepClear(m_input);

    m_input->keyHandler = [this](QKeyEvent *e) { return handleKey(e); };
    connect(m_input, &QPlainTextEdit::textChanged, this, &ComposerArea::onTextChanged);
    connect(m_send, &QToolButton::clicked, this, &ComposerArea::sendCurrentInput);
    connect(m_notice, &QToolButton::clicked, this, &ComposerArea::toggleNoticeMode);
    connect(m_microphone, &QToolButton::clicked, this, [this] {
        ToastNotice::show(this,
                          QStringLiteral("La grabación de voz solo está disponible en la "
                                         "versión web."),
                          3000, ToastNotice::Placement::bottom);
    });
    connect(m_quickReplies, &QuickReplyButton::phraseChosen, this, &ComposerArea::insertQuickReply);
    connect(m_songRequest, &QToolButton::clicked, this,
            [this] { Q_EMIT songRequestRequested(m_key); });
    connect(m_suggestions, &ComposerSuggestionList::entryClicked, this,
            &ComposerArea::acceptSuggestion);
    connect(m_formatBar, &ComposerFormatBar::toggleRequested, this, &ComposerArea::toggleFormat);
    connect(m_formatBar, &ComposerFormatBar::colorRequested, this, [this] { openColorPicker(); });
    connect(m_formatBar, &ComposerFormatBar::clearRequested, this, &ComposerArea::clearFormatting);

    connect(m_toolbar, &ComposerToolbar::formattingBarToggleRequested, m_panels,
            &ComposerPanels::toggleFormattingBar);
    // The comparison stops a loop: setFormattingBarOpen() stores its new value before it tells
    // m_panels, so when the change is reported back both sides already agree and it is not called
    // again.
    connect(m_panels, &ComposerPanels::changed, this, [this] {
        if (m_panels->formattingBarOpen() != m_formattingBarOpen)
            setFormattingBarOpen(m_panels->formattingBarOpen());
        showPanels();
    });
    // The focus goes back to the field once the toolbar's click is over; not after the
    // composer is gone.
    connect(m_panels, &ComposerPanels::focusWanted, this, [this] {
        QTimer::singleShot(100, this, [this] {
            // The GIF panel is typed into; everything else gives the field back.
            if (m_panels->gifPanelOpen() && m_gifPanel)
                m_gifPanel->searchField()->setFocus(Qt::OtherFocusReason);
            else
                m_input->setFocus(Qt::OtherFocusReason);
        });
    });
    connect(m_toolbar, &ComposerToolbar::nickFormatRequested, this,
            &ComposerArea::nickFormatRequested);
    connect(m_toolbar, &ComposerToolbar::emojiPanelRequested, m_panels,
            &ComposerPanels::toggleEmojiPanel);
    // The same click also leaves the composer as a signal. Slots run in the order they were
    // connected, so an outside receiver finds the panel state already toggled.
    connect(m_toolbar, &ComposerToolbar::emojiPanelRequested, this,
            &ComposerArea::emojiPanelRequested);
    connect(m_toolbar, &ComposerToolbar::gifPanelRequested, m_panels,
            &ComposerPanels::toggleGifPanel);
    connect(m_toolbar, &ComposerToolbar::gifPanelRequested, this, &ComposerArea::gifPanelRequested);
    connect(m_toolbar, &ComposerToolbar::gamesMenuRequested, this,
            [this] { Q_EMIT gamesMenuRequested(m_key); });
    connect(m_toolbar, &ComposerToolbar::callRequested, this,
            [this](const QString &value) { Q_EMIT callRequested(value, m_key); });
    // Only the preference is written here. The control itself moves when the store reports the
    // change and refreshInputRow() reads the value back, so a scale restored from elsewhere takes
    // the same path. Indexes outside 0 to 3 are dropped.
    connect(m_toolbar->fontSize(), &ComposerFontSizeControl::indexRequested, this, [this](int i) {
        if (i >= 0 && i < 4)
            m_state.preferences().setInt(QString::fromLatin1(kTextScalePreference), i);
    });

    PreferenceStore &prefs = m_state.preferences();
    // The shared notice state starts from the saved preference. It is set before the connection
    // below exists, so this first value causes no refresh of a half-built composer.
    m_state.privateAsNotice().set(prefs.getBool(QString::fromLatin1(kNoticePreference), false));
    connect(&prefs, &PreferenceStore::changed, this, [this](const QString &key) {
        // A restored backup brings its own choice.
        if (key == QLatin1String(kNoticePreference))
            m_state.privateAsNotice().set(
                m_state.preferences().getBool(QString::fromLatin1(kNoticePreference), false));
        if (key == QLatin1String(kTextScalePreference) ||
            key == QLatin1String(kSimpleModePreference) || key == QLatin1String(kNoticePreference))
            refreshInputRow();
    });
    connect(&m_state.privateAsNotice(), &StateNotifier::changed, this,
            &ComposerArea::refreshInputRow);
    connect(&m_state.theme(), &StateNotifier::changed, this, &ComposerArea::applyTheme);

    // Only while the app is in front: a reminder to a window nobody looks at is noise.
    connect(&m_idle, &IdleReminder::remind, this, [this] {
        if (isVisible() && window()->isActiveWindow())
            showToast(IdleReminder::text(), 4000);
    });
    // Coming back to the application starts the idle time afresh instead of continuing it, so a
    // reminder does not pop up the moment the user returns.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        if (s == Qt::ApplicationActive)
            m_idle.restart();
        else
            m_idle.stop();
    });
    m_idle.restart();

    // Ctrl+N (Cmd+N): a private chat; what is already typed stays after the command, so
    // "/query Ana hola" opens it and sends the text.
    for (const QKeySequence &keys :
         {QKeySequence(Qt::CTRL | Qt::Key_N), QKeySequence(Qt::META | Qt::Key_N)}) {
        // Window-wide, so it works wherever the focus is in this window. The visibility test in
        // the handler keeps it from writing into a composer that is not on screen.
        auto *s = new QShortcut(keys, this);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, [this] {
            if (!m_input->isVisible() || m_key.isEmpty())
                return;
            // With "Ana hola" in the field the result is "/query Ana hola", and the caret stands
            // at position 7, just before "Ana". With an empty field the caret ends up after the
            // space, ready for a nick.
            const QString typed = m_input->text();
            const QString command = QStringLiteral("/query ");
            m_rewriting = true;
            m_input->setText(command + typed, int(command.size()));
            m_rewriting = false;
            m_input->setFocus();
        });
    }

    // The theme goes first, then the conversation. The key is still empty here, so
    // setConversation() saves no draft and stops no typing; with an empty argument it still runs
    // through and leaves the row in its state for no conversation.
    applyTheme();
    setConversation(conversation);
}

ComposerArea::~ComposerArea()
{
    // The list floats over the window, so the window may hold it; it goes with the composer.
    if (m_suggestions && m_suggestions->parentWidget() != this)
        delete m_suggestions.data();
}

ComposerSuggestionList *ComposerArea::suggestions() const
{
    return m_suggestions.data();
}

// ---- Conversation ----

bool ComposerArea::hasUnsentText() const
{
    // While a history line is on show, the user's own unsent text is the draft set aside when
    // browsing began, not what the field displays.
    const QString shown = m_history.isBrowsing() ? m_history.draft() : m_input->text();
    if (!shown.trimmed().isEmpty())
        return true;
    // The open conversation is skipped because its text was just read from the field and its
    // stored draft may be out of date. Switching back to "#a" with the draft "hola" and erasing it
    // leaves "hola" in the map until the next switch or send.
    for (auto it = m_drafts.cbegin(); it != m_drafts.cend(); ++it) {
        if (it.key() != m_key.toLower() && !it.value().trimmed().isEmpty())
            return true;
    }
    return false;
}

void ComposerArea::setConversation(const QString &key)
{
    // The same conversation in another spelling, such as "#Sala" for "#sala", takes over the new
    // spelling and leaves the text, the history position and the suggestions alone.
    if (key.compare(m_key, Qt::CaseInsensitive) == 0 && !key.isEmpty()) {
        m_key = key;
        refreshInputRow();
        return;
    }
    // Has to run while m_key still names the conversation being left, as does the saving of the
    // draft below.
    if (!m_key.isEmpty())
        m_typing.stopTyping(m_key);
    // The unsent text stays with its conversation.
    if (!m_key.isEmpty()) {
        const QString text = m_input->text();
        if (text.trimmed().isEmpty())
            m_drafts.remove(m_key.toLower());
        else
            m_drafts.insert(m_key.toLower(), text);
    }
    // From here on the key is the new one. History browsing ends before the draft is put in,
    // because updateSuggestions() would otherwise treat the restored text as a history line and
    // offer nothing.
    m_key = key;
    m_history.resetBrowsing();
    m_rewriting = true;
    m_input->setText(m_drafts.value(key.toLower()));
    m_rewriting = false;
    // The change handler ignored the restored draft, so the list has to be brought up to date by
    // hand. The draft is not reported as typing either.
    updateSuggestions();
    refreshInputRow();
}

void ComposerArea::refreshInputRow()
{
    // Private means any open conversation whose name doesn't start with "#". The notice button
    // shows only there, although the mode itself is one setting shared by all private chats.
    const bool isPrivate = !m_key.isEmpty() && !m_key.startsWith(u'#');
    const bool on = noticeMode();
    m_notice->setVisible(isPrivate);
    const ColorTheme &t = m_state.theme().value();
    m_notice->setIcon(
        ComposerIcons::icon(on ? ComposerIcons::Glyph::bell : ComposerIcons::Glyph::speechBubble,
                            on ? UiTheme::color(t.accent) : UiTheme::color(t.textSecondary), 22));
    m_notice->setToolTip(on ? QStringLiteral("Cambiar a PRIVMSG")
                            : QStringLiteral("Cambiar a NOTICE"));
    m_notice->setAccessibleName(m_notice->toolTip());
    m_songRequest->setVisible(m_key.toLower() == kRadioChannel);
    m_toolbar->setConversation(m_key);
    m_toolbar->setSimpleMode(
        m_state.preferences().getBool(QString::fromLatin1(kSimpleModePreference), false));
    // A stored value outside 0 to 3 falls back to 1, the same value used when nothing is stored,
    // so a preference of 7 shows as 1.
    const int scale = m_state.preferences().getInt(QString::fromLatin1(kTextScalePreference), 1);
    m_toolbar->fontSize()->setIndex(scale >= 0 && scale <= 3 ? scale : 1);
    m_toolbar->fontSize()->setNarrow(window()->width() < kNarrowWidth);
    m_toolbar->setFormattingBarOpen(m_formattingBarOpen);
    // Last on purpose: it adds up the widths of the buttons that are showing, and the lines above
    // decide which ones those are.
    placeInputRow();
}

bool ComposerArea::noticeMode() const
{
    return m_state.privateAsNotice().value();
}

void ComposerArea::toggleNoticeMode()
{
    // Setting the shared state already refreshes the row through its changed signal. The
    // preference then keeps the choice for the next start; its own change handler sets the state
    // to the same value once more.
    const bool on = !noticeMode();
    // The state first, then its preference.
    m_state.privateAsNotice().set(on);
    m_state.preferences().setBool(QString::fromLatin1(kNoticePreference), on);
    ToastNotice::show(
        this, on ? QStringLiteral("Modo NOTICE activado") : QStringLiteral("Modo PRIVMSG activado"),
        1000, ToastNotice::Placement::bottom);
}

void ComposerArea::setCallsShown(bool on)
{
    m_toolbar->setCallsShown(on);
}

EmojiPickerPanel *ComposerArea::emojiPanel()
{
    // Built on first use and returned hidden. showPanels() decides about visibility, so calling
    // this does not open anything, and later calls return the same panel.
    if (m_emojiPanel)
        return m_emojiPanel;
    m_emojiPanel = new EmojiPickerPanel(m_state.preferences(), this);
    m_emojiPanel->setTheme(m_state.theme().value());
    m_emojiPanel->hide();
    m_panelSlot->addWidget(m_emojiPanel);
    // A pick goes in at the caret, the caret after it; the panel stays open for more.
    connect(m_emojiPanel, &EmojiPickerPanel::picked, this, &ComposerArea::insertQuickReply);
    // One closing routine serves both the panel's close button and Esc. It changes the panel state
    // instead of hiding the widget, so that state and screen cannot drift apart.
    auto closeEmoji = [this] {
        m_panels->closeEmojiPanel();
        // Typing goes on where it was.
        m_input->setFocus();
    };
    connect(m_emojiPanel, &EmojiPickerPanel::closeRequested, this, closeEmoji);
    closeOnEscape(m_emojiPanel, closeEmoji);
    // The page is made when the picker asks for it, so it takes its colours from the theme in
    // force at that moment and not from the one the picker was built with.
    m_emojiPanel->setAuraPageFactory([this](QWidget *parent) -> QWidget * {
        const ChatColours colours = ChatColours::from(m_state.theme().value());
        // The publishing callback holds on to the application state and not to the composer, so it
        // does not depend on this object.
        AppState &app = m_state;
        auto *auras = new AuraPanel(
            m_state.notificationSettings(),
            [&app] { app.avatars().styles().publishOwnNickStyle(); }, colours.text, colours.surface,
            parent);
        connect(auras, &AuraPanel::backRequested, m_emojiPanel, &EmojiPickerPanel::showCategories);
        connect(auras, &AuraPanel::closeRequested, m_panels, &ComposerPanels::closeEmojiPanel);
        return auras;
    });
    return m_emojiPanel;
}

GifPicker *ComposerArea::gifPanel()
{
    if (m_gifPanel)
        return m_gifPanel;
    QNetworkAccessManager &network = m_state.network();
    const IRCService &irc = m_state.irc();
    // The search address is read from the service at each search and not when the panel is built,
    // so a change of network is followed. Both references belong to the application state, not to
    // the composer.
    m_gifPanel = new GifPicker(
        [&network, &irc](QString query) {
            return GifSearch(network, irc.network().webApiBase).search(std::move(query));
        },
        &m_state.guardedFetcher(), this);
    m_gifPanel->setTheme(m_state.theme().value());
    m_gifPanel->hide();
    m_panelSlot->addWidget(m_gifPanel);
    // The picture goes to the open conversation as its address, and the panel closes.
    connect(m_gifPanel, &GifPicker::selected, this, [this](const QString &address) {
        // The name is taken when a picture is picked, so it goes to the conversation open at that
        // moment. With none open nothing is sent, but the panel still closes and the field gets
        // the focus back.
        const QString name = m_key.toLower();
        if (!name.isEmpty()) {
            if (name.startsWith(u'#'))
                m_actions.sendChannelMessage(name, address);
            else
                m_actions.sendPrivateMessage(name, address);
        }
        m_panels->closeGifPanel();
        m_input->setFocus(Qt::OtherFocusReason);
    });
    closeOnEscape(m_gifPanel, [this] {
        m_panels->closeGifPanel();
        m_input->setFocus(Qt::OtherFocusReason);
    });
    return m_gifPanel;
}

void ComposerArea::showPanels()
{
    // The builders run only for a panel that is open. A closed one is reached through its pointer,
    // so a panel the user has never opened is not built just to be hidden. Safe to repeat: it only
    // matches the widgets to the current state.
    if (m_panels->emojiPanelOpen())
        emojiPanel()->show();
    else if (m_emojiPanel)
        m_emojiPanel->hide();
    if (m_panels->gifPanelOpen())
        gifPanel()->show();
    else if (m_gifPanel)
        m_gifPanel->hide();
    // Only over an open conversation: a gift goes to it.
    if (m_panels->giftPanelOpen() && !m_key.isEmpty())
        giftPanel()->show();
    else if (m_giftPanel)
        m_giftPanel->hide();
}

GiftPanel *ComposerArea::giftPanel()
{
    // Follows the same pattern as the other panels: built once, themed, added hidden to the slot
    // above the toolbar. The chosen gift is passed on as a signal and not sent from here.
    if (m_giftPanel)
        return m_giftPanel;
    m_giftPanel = new GiftPanel(SeasonStats::walletOf(m_state), this);
    m_giftPanel->setTheme(m_state.theme().value());
    m_giftPanel->hide();
    m_panelSlot->addWidget(m_giftPanel);
    connect(m_giftPanel, &GiftPanel::giftChosen, this, &ComposerArea::giftChosen);
    return m_giftPanel;
}

void ComposerArea::openGiftPanel(const QString &recipient)
{
    // The recipient is in place before the panel appears. With no open conversation showPanels()
    // keeps the panel hidden even though its state says open. An empty recipient puts the focus in
    // the field where one is typed.
    giftPanel()->setRecipient(recipient);
    m_panels->openGiftPanel();
    showPanels();
    if (recipient.isEmpty())
        m_giftPanel->recipientField()->setFocus(Qt::OtherFocusReason);
}

void ComposerArea::closeGiftPanel()
{
    m_panels->closeGiftPanel();
    // The next opening starts from its own recipient.
    if (m_giftPanel)
        m_giftPanel->setRecipient(QString());
}

void ComposerArea::applyTheme()
{
    // Panels not built yet are skipped: each takes the current theme when it is created. The rest
    // of the look is rebuilt from scratch at every theme change.
    const ColorTheme &t = m_state.theme().value();
    if (m_emojiPanel)
        m_emojiPanel->setTheme(t);
    if (m_gifPanel)
        m_gifPanel->setTheme(t);
    if (m_giftPanel)
        m_giftPanel->setTheme(t);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, UiTheme::color(t.background));
    setPalette(pal);
    setAutoFillBackground(true);
    m_toolbar->setTheme(t);
    m_quickReplies->setTheme(t);
    m_extras->setTheme(t);
    m_suggestions->setTheme(t);
    m_formatBar->setState(m_formatting, t);
    // #111111 on a light primary, white on a dark one.
    const QColor onPrimary = UiTheme::contrastOn(UiTheme::color(t.primary));
    m_send->setIcon(ComposerIcons::icon(ComposerIcons::Glyph::send, onPrimary, 20));
    m_microphone->setIcon(
        ComposerIcons::icon(ComposerIcons::Glyph::microphone, UiTheme::color(t.textSecondary), 22));
    // The radius is half of the fixed 40 by 40 size set in the constructor, which makes the button
    // round. Changing one without the other breaks the circle.
    m_send->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none;"
                                         " border-radius: 20px; }"
                                         "QToolButton:pressed { background: %2; }")
                              .arg(UiTheme::css(UiTheme::color(t.primary)),
                                   UiTheme::css(UiTheme::color(t.primary, 0.8))) +
                          UiTheme::focusRing(QStringLiteral("QToolButton"),
                                             UiTheme::color(t.textPrimary)));
    m_songRequest->setIcon(
        ComposerIcons::icon(ComposerIcons::Glyph::musicQueue, QColor(Qt::white), 24));
    m_songRequest->setStyleSheet(QStringLiteral("QToolButton { background: #1A1A1A; color: white;"
                                                " font-weight: bold; border: none;"
                                                " border-radius: 20px; padding: 0 14px; }"));
    m_input->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; color: %2;"
                                          " border: 1px solid %3; border-radius: 8px; }"
                                          "QPlainTextEdit:focus { border: 1px solid %4; }")
                               .arg(UiTheme::css(UiTheme::color(t.surface)),
                                    UiTheme::css(UiTheme::color(t.textPrimary)),
                                    UiTheme::css(UiTheme::color(t.textSecondary, 0.35)),
                                    UiTheme::css(UiTheme::color(t.primary))));
    // The style sheet above sets the text colour but not that of the hint, which comes from the
    // palette.
    QPalette inputPal = m_input->palette();
    inputPal.setColor(QPalette::PlaceholderText, UiTheme::color(t.textSecondary));
    inputPal.setColor(QPalette::Text, UiTheme::color(t.textPrimary));
    m_input->setPalette(inputPal);
    // The notice icon and its colour come from the theme too, and they are set there.
    refreshInputRow();
}

void ComposerArea::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_toolbar->fontSize()->setNarrow(window()->width() < kNarrowWidth);
    // Two different widths are in play: this one is the composer's own, while the microphone and
    // the size control go by the window's. In a window of 620 with a composer of 540, the song
    // button shrinks to its icon and the microphone stays. Both changes come before
    // placeInputRow(), which measures the result.
    m_songRequest->setToolButtonStyle(width() < kSongTextWidth ? Qt::ToolButtonIconOnly
                                                               : Qt::ToolButtonTextBesideIcon);
    // Only an explanation: it gives its room up to the text field in a narrow window.
    m_microphone->setVisible(window()->width() >= kNarrowWidth);
    placeInputRow();
    placeSuggestions();
}

void ComposerArea::placeInputRow()
{
    if (!m_inputRow)
        return;
    // Beside the field the buttons would leave it too narrow to read its hint: they go to a
    // row of their own under it, with the letter size control that the toolbar has no room
    // for either.
    int buttons = 0;
    for (QWidget *w : {static_cast<QWidget *>(m_extras), static_cast<QWidget *>(m_quickReplies),
                       static_cast<QWidget *>(m_notice), static_cast<QWidget *>(m_microphone),
                       static_cast<QWidget *>(m_send), static_cast<QWidget *>(m_songRequest)}) {
        // Asks whether the widget was hidden on purpose. A test for visibility would also fail
        // while the window is not yet shown, and every button would then count as zero.
        if (!w->isHidden())
            buttons += w->sizeHint().width();
    }
    const QMargins m = m_inputRow->contentsMargins();
    // The width left for the text beside the buttons. With a composer of 500, margins of 8 on both
    // sides, spacings of 8 and 4 and buttons adding up to 240, that is 500 - 16 - 12 - 240 = 232.
    const int field = width() - m.left() - m.right() - 8 - 4 - buttons;
    // The toolbar's own row counts its letter size control only while it holds it.
    int tools = 0;
    for (QToolButton *b : m_toolbar->buttons())
        tools += std::max(b->sizeHint().width(), b->minimumWidth());
    // The second reason to stack: the toolbar cannot hold its own buttons and the size control.
    // Tools of 380 and a control of 120 need 380 + 8 + 120 = 508, too much for a width of 500. It
    // counts the control even while it sits in the lower row, so moving it does not flip the
    // answer.
    const bool toolsCut = tools + 8 + m_toolbar->fontSize()->sizeHint().width() > width();
    const bool stacked = toolsCut || field < m_input->widthForWholeHint();
    // Without this return each resize in the stacked state would insert the size control and one
    // more stretch again.
    if (stacked == m_inputStacked)
        return;
    m_inputStacked = stacked;
    if (stacked) {
        m_inputRow->setDirection(QBoxLayout::TopToBottom);
        // With no alignment the button row takes the full width. The stretch at index 1 then keeps
        // the size control at the left edge and pushes the buttons to the right.
        m_inputRow->setAlignment(m_buttonRow, {});
        m_buttonRow->insertWidget(0, m_toolbar->fontSize());
        m_buttonRow->insertStretch(1, 1);
        // Its own row has room for one line only: the whole hint or "Mensaje...".
        m_input->setHintLines(1);
    } else {
        m_input->setHintLines(2);
        // The stretch is looked up by position, so it goes while the size control still occupies
        // index 0; docking the control first would shift the positions. The type check keeps a
        // button's item from being removed by mistake. takeAt() hands over ownership, hence the
        // delete.
        if (QLayoutItem *stretch = m_buttonRow->itemAt(1); stretch && stretch->spacerItem()) {
            m_buttonRow->takeAt(1);
            delete stretch;
        }
        m_toolbar->dockFontSize();
        m_inputRow->setDirection(QBoxLayout::LeftToRight);
        m_inputRow->setAlignment(m_buttonRow, Qt::AlignBottom);
    }
}

void ComposerArea::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    placeSuggestions();
}

void ComposerArea::hideEvent(QHideEvent *event)
{
    // The suggestion list belongs to the window once it has been shown, so hiding the composer
    // does not hide it along with it.
    QWidget::hideEvent(event);
    if (m_suggestions)
        m_suggestions->hide();
}

bool ComposerArea::eventFilter(QObject *watched, QEvent *event)
{
    // updateSuggestions() installs this filter on the window, whose moves and layout changes the
    // composer would not otherwise hear about. The event is only watched and goes on its normal
    // way.
    if (event->type() == QEvent::Resize || event->type() == QEvent::Move ||
        event->type() == QEvent::LayoutRequest)
        placeSuggestions();
    return QWidget::eventFilter(watched, event);
}

void ComposerArea::placeSuggestions()
{
    if (!m_suggestions || m_suggestions->isHidden())
        return;
    QWidget *host = window();
    // Bottom-left corner 8 px above the field's top-left; never narrower than its minimum nor
    // than its rows need to read whole, kept inside the window.
    const QPoint field = m_input->mapTo(host, QPoint(0, 0));
    // A field 700 wide gives 520, as both candidates are capped there, unless the list's minimum
    // is larger. In a window only 400 wide the outer limit brings it down to 400.
    const int w = std::min(std::max({int(ComposerSuggestionList::kMinWidth),
                                     std::min(m_input->width(), 520),
                                     std::min(m_suggestions->fittingWidth(), 520)}),
                           std::max(host->width(), 1));
    const int h = m_suggestions->sizeHint().height();
    // The left edge follows the field until the list would stick out on the right: with the field
    // at 300, a list of 520 and a window of 700 it moves to 180. Upwards, a field at 600 and a
    // list 200 high give 600 - 8 - 200 = 392, and 0 is the least.
    const int x = std::clamp(field.x(), 0, std::max(0, host->width() - w));
    const int y = std::max(0, field.y() - 8 - h);
    m_suggestions->setGeometry(x, y, w, h);
    m_suggestions->raise();
}

void ComposerArea::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A new parent can mean a new window, and the row's narrow layout depends on the window's
    // width.
    if (event->type() == QEvent::ParentChange)
        refreshInputRow();
}

// ---- Formatting ----

void ComposerArea::setFormattingBarOpen(bool open)
{
    // Stored before m_panels is told, because the handler of its changed signal compares against
    // this field.
    m_formattingBarOpen = open;
    m_panels->setFormattingBarOpen(open);
    m_formatBar->setVisible(open);
    m_toolbar->setFormattingBarOpen(open);
}

void ComposerArea::toggleFormat(char16_t code)
{
    // Nothing is written into the text: the format stays armed in m_formatting and is applied by
    // planSend() when the line is sent.
    m_formatting.toggle(code);
    showArmedFormatting();
}

void ComposerArea::setFormatColor(const std::optional<QString> &code)
{
    m_formatting.color = code;
    showArmedFormatting();
}

void ComposerArea::showArmedFormatting()
{
    // A shortcut typed with the bar closed would arm a format nobody sees until it is sent:
    // the bar opens and shows it.
    if (!m_formattingBarOpen && !m_formatting.isEmpty())
        setFormattingBarOpen(true);
    m_formatBar->setState(m_formatting, m_state.theme().value());
    m_input->setFocus();
}

void ComposerArea::clearFormatting()
{
    m_formatting.clear();
    m_formatBar->setState(m_formatting, m_state.theme().value());
    const QTextCursor c = m_input->textCursor();
    // Works on two things: the armed formats, dropped above, and codes already inside the text.
    // The text is replaced only if it really held some, so an unformatted line keeps its undo
    // history and caret untouched.
    const ClearedText cleared = clearFormattingCodes(m_input->text(), c.anchor());
    if (cleared.changed) {
        m_rewriting = true;
        m_input->setText(cleared.text, cleared.caret);
        m_rewriting = false;
    }
    m_input->setFocus();
}

ComposerColorDialog *ComposerArea::openColorPicker()
{
    // The dialog deletes itself when closed, so the returned pointer must not be kept beyond that.
    // Picking a colour and choosing none both give the focus back by way of showArmedFormatting();
    // cancelling leaves the armed colour as it was and needs its own connection for the focus.
    auto *dialog = new ComposerColorDialog(m_state.theme().value(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &ComposerColorDialog::colorChosen, this,
            [this](const QString &code) { setFormatColor(code); });
    connect(dialog, &ComposerColorDialog::noColorChosen, this,
            [this] { setFormatColor(std::nullopt); });
    connect(dialog, &QDialog::rejected, this, [this] { m_input->setFocus(); });
    dialog->open();
    return dialog;
}

void ComposerArea::onExtrasMenuSelected(const QString &value)
{
    // The words have to match those the menu sends. One that isn't listed here does nothing.
    if (value == QLatin1String("pick"))
        Q_EMIT mediaPickRequested(m_key);
    else if (value == QLatin1String("chat_style")) {
        auto *sheet = new ChatStyleSheet(m_state, this);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->open();
    } else if (value == QLatin1String("schedule"))
        openScheduleDialog();
    else if (value == QLatin1String("view_scheduled"))
        showScheduledMessages();
}

ScheduleMessageDialog *ComposerArea::openScheduleDialog()
{
    if (m_key.isEmpty())
        return nullptr;
    // The dialog starts from the text in the field, which is emptied only once the message has
    // been scheduled. Cancelling therefore costs the user nothing.
    auto *dialog = new ScheduleMessageDialog(
        *m_scheduled, m_key, m_input->text(), m_state.theme().value(),
        [] { return Timestamp::now(); }, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &ScheduleMessageDialog::scheduled, this, [this](Timestamp when) {
        setInputText(QString());
        showToast(QStringLiteral("Mensaje programado para ") + ScheduleFormat::dateTime(when),
                  4000);
    });
    dialog->open();
    return dialog;
}

ScheduledListDialog *ComposerArea::showScheduledMessages()
{
    if (m_key.isEmpty())
        return nullptr;
    auto *dialog =
        new ScheduledListDialog(m_scheduled->messagesFor(m_key), m_state.theme().value(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<ScheduledListDialog> guard(dialog);
    // The dialog shows the messages it was given when it opened, so after a removal it is closed
    // and a fresh one is opened from the scheduler's current list. If cancel() reports failure,
    // the dialog stays as it is and no notice appears. The guarded pointer turns null if the
    // dialog has been deleted meanwhile.
    connect(dialog, &ScheduledListDialog::removeRequested, this, [this, guard](const QString &id) {
        if (!m_scheduled->cancel(id) || !guard)
            return;
        guard->close();
        showScheduledMessages();
        showToast(QStringLiteral("Mensaje programado cancelado"), 4000);
    });
    connect(dialog, &ScheduledListDialog::cancelAllRequested, this, [this, guard] {
        // The messages are cancelled before the dialog is looked at, so the order is carried out
        // even if the dialog has gone; only the closing and the notice are then left out.
        m_scheduled->cancelAll();
        if (!guard)
            return;
        guard->close();
        showToast(QStringLiteral("Todos los mensajes programados han sido cancelados"), 4000);
    });
    dialog->open();
    return dialog;
}

HelpDialog *ComposerArea::openCommandHelp()
{
    auto *dialog = new HelpDialog(isIrcOperator(), m_state.theme().value(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

// ---- Keys ----

bool ComposerArea::handleKey(QKeyEvent *e)
{
    // Returns true when the key has been used up here and false to leave it to the editor or the
    // window. The order of the blocks matters: format shortcuts work even with the list open, an
    // open list takes the arrows, Tab and Esc before anything else, and the history gets the
    // arrows only when there is no list.
    const int key = e->key();
    const bool ctrl = isCtrl(e);
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    if (ctrl && !shift) {
        switch (key) {
        case Qt::Key_B:
            toggleFormat(IrcFormat::kBold);
            return true;
        case Qt::Key_I:
            toggleFormat(IrcFormat::kItalic);
            return true;
        case Qt::Key_U:
            toggleFormat(IrcFormat::kUnderline);
            return true;
        case Qt::Key_S:
            toggleFormat(IrcFormat::kStrikethrough);
            return true;
        case Qt::Key_R:
            toggleFormat(IrcFormat::kReverse);
            return true;
        case Qt::Key_M:
            toggleFormat(IrcFormat::kMonospace);
            return true;
        case Qt::Key_K:
            openColorPicker();
            return true;
        default:
            break;
        }
    }
    if (ctrl && shift && key == Qt::Key_K) {
        // The screen's jump-to-chat shortcut.
        e->ignore();
        return false;
    }

    // Worked out once, before any block acts. The blocks below rely on this same answer to share
    // out Enter, Up and Down between the list and the field.
    const bool listOpen = m_suggestions->isVisible() && !m_suggestions->entries().isEmpty();
    if (listOpen) {
        if (key == Qt::Key_Down || (key == Qt::Key_Tab && !shift)) {
            moveSelection(+1);
            return true;
        }
        if (key == Qt::Key_Up || key == Qt::Key_Backtab || (key == Qt::Key_Tab && shift)) {
            moveSelection(-1);
            return true;
        }
        // Closes only the list: the text stays, and the key is used up, so it reaches no other
        // handler. The next edit may bring the list back.
        if (key == Qt::Key_Escape) {
            m_suggestions->setEntries({});
            m_suggestions->hide();
            return true;
        }
    }

    // With no list to walk, Tab leaves the field like any other control.
    if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && !ctrl) {
        // Qt reports Shift+Tab as its own key, so both forms count as backwards. The walk skips
        // widgets that are hidden, disabled or not reachable by Tab, and ends when it is back at
        // the field. The limit of 1000 steps covers a chain that never returns there.
        const bool forward = key == Qt::Key_Tab && !shift;
        QWidget *w = m_input;
        for (int guard = 0; guard < 1000; ++guard) {
            w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
            if (!w || w == m_input)
                break;
            if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled()) {
                w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                break;
            }
        }
        // Used up even if no other widget could take the focus, so Tab puts no tab character into
        // the message.
        return true;
    }

    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Enter with any of these modifiers starts a new line instead of sending. The line break
        // goes in through the cursor without m_rewriting, so it counts as ordinary typing.
        if (e->modifiers() &
            (Qt::ShiftModifier | Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier)) {
            m_input->textCursor().insertText(QStringLiteral("\n"));
            m_input->ensureCursorVisible();
            return true;
        }
        // Decides what a plain Enter means while the list is open: true sends the text as it
        // stands, false accepts the highlighted row. Nicks and commands each have their own test,
        // chosen by whether a mention is being completed.
        const bool runsTyped =
            m_mentions.active()
                ? m_mentions.typedInFull(m_input->text(), m_input->textCursor().position(),
                                         m_suggestions->selected())
                : CommandTable::enterRunsTypedCommand(m_input->text(), m_suggestions->entries(),
                                                      m_suggestions->selected(),
                                                      CommandDispatcher::handledWords());
        if (listOpen && !runsTyped) {
            // With no row highlighted the selection is negative, and the first row is taken.
            acceptSuggestion(std::max(0, m_suggestions->selected()));
            return true;
        }
        if (m_input->text().trimmed().isEmpty())
            return true;
        sendCurrentInput();
        return true;
    }

    if (key == Qt::Key_Up && !listOpen && !ctrl && !shift) {
        const QTextCursor c = m_input->textCursor();
        // In a text of several lines Up first moves through it.
        if (c.blockNumber() != 0 && !m_history.isBrowsing())
            return false;
        // The current text is handed over so the way back down can return to it. When there is
        // nothing older the field stays unchanged, but the key is still used up.
        if (const auto entry = m_history.older(m_key, m_input->text())) {
            m_rewriting = true;
            m_input->setText(*entry);
            m_rewriting = false;
            updateSuggestions();
        }
        return true;
    }
    // Outside history browsing Down is left to the editor, which moves the caret through the
    // lines.
    if (key == Qt::Key_Down && !listOpen && !ctrl && !shift && m_history.isBrowsing()) {
        if (const auto entry = m_history.newer(m_key)) {
            m_rewriting = true;
            m_input->setText(*entry);
            m_rewriting = false;
            updateSuggestions();
        }
        return true;
    }
    return false;
}

void ComposerArea::onTextChanged()
{
    // Raised by every method here that replaces the field's text itself. Such a change converts no
    // emoticons, ends no history browsing and reports no typing, so those methods have to call
    // updateSuggestions() or reset the history on their own where they need it.
    if (m_rewriting)
        return;
    // The first edit of a line fetched from the history is left alone, since browsing is still on
    // at this point. It ends below, so emoticons are converted again from the next edit on.
    if (!m_history.isBrowsing() && m_emoticons) {
        const QTextCursor caret = m_input->textCursor();
        const InputRewrite r = rewriteInput(m_input->text(), caret.position(), m_emoticons);
        if (r.changed) {
            // Replaced in place; the caret keeps its distance from the end.
            m_rewriting = true;
            // The whole text is replaced in one edit block, so a single undo takes the conversion
            // back. The insertion would call this handler again, which the raised flag prevents.
            QTextCursor c(m_input->document());
            c.beginEditBlock();
            c.select(QTextCursor::Document);
            c.insertText(r.text);
            c.endEditBlock();
            c.setPosition(r.cursor);
            m_input->setTextCursor(c);
            m_rewriting = false;
        }
    }
    // Typing ends history browsing: later edits are new input.
    m_history.resetBrowsing();
    updateSuggestions();
    m_typing.onInputChanged(currentTarget(), m_input->text());
}

// ---- Suggestions ----

void ComposerArea::updateSuggestions()
{
    // A line brought back from the history is not being typed: no list may take Up and Down
    // (and so the way back to the draft) from it.
    if (m_history.isBrowsing()) {
        m_mentions.clear(true);
        m_suggestions->setEntries({});
        m_suggestions->hide();
        return;
    }
    // Commands and nicks share one list. A text that yields a command prefix turns mentions off;
    // otherwise the word at the caret is matched against the members of the open channel.
    // acceptSuggestion() later asks m_mentions which of the two it is dealing with.
    const auto prefix = CommandTable::suggestionPrefix(m_input->text());
    QList<CommandEntry> list;
    if (prefix) {
        m_mentions.clear(true);
        QList<std::pair<QString, QString>> aliases;
        const QMap<QString, QString> &map = m_state.commandAliases().value();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            aliases.append({it.key(), it.value()});
        list = CommandTable::suggestions(*prefix, isIrcOperator(), aliases);
        m_suggestions->setRowPrefix(QStringLiteral("/"));
        m_suggestions->setAccessibleName(QStringLiteral("Sugerencias de comandos"));
    } else {
        m_mentions.update(m_input->text(), m_input->textCursor().position(), openChannelMembers());
        // A nick travels in the command field of an entry with the other two left empty, which
        // lets acceptSuggestion() read the same field for both kinds.
        for (const QString &nick : m_mentions.candidates())
            list.append({nick, QString(), QString()});
        m_suggestions->setRowPrefix(QString());
        m_suggestions->setAccessibleName(QStringLiteral("Sugerencias de nicks"));
    }
    // Filled before it is shown, because placeSuggestions() takes its width and height from the
    // rows.
    m_suggestions->setEntries(list);
    if (list.isEmpty() || !isVisible()) {
        m_suggestions->hide();
        return;
    }
    QWidget *host = window();
    // As a child of the composer the list would be clipped at the composer's edge, so it moves to
    // the window and floats above the field. The check keeps the filter from being installed again
    // on every edit. Changing the parent hides a widget, which is why show() comes afterwards.
    if (m_suggestions->parentWidget() != host) {
        m_suggestions->setParent(host);
        host->installEventFilter(this);
    }
    m_suggestions->show();
    placeSuggestions();
}

const ChannelUsers *ComposerArea::openChannelMembers() const
{
    if (!m_key.startsWith(u'#'))
        return nullptr;
    // The exact name is tried first, then every chat regardless of case, as the key may be spelled
    // differently from the joined channel. The result points into the chat's own data: use it at
    // once and don't store it.
    if (const ChatChannel *chat = m_actions.chat(m_key))
        return &chat->users;
    for (const QString &name : m_actions.chatNames()) {
        if (name.compare(m_key, Qt::CaseInsensitive) == 0) {
            const ChatChannel *chat = m_actions.chat(name);
            return chat ? &chat->users : nullptr;
        }
    }
    return nullptr;
}

void ComposerArea::moveSelection(int step)
{
    const int n = int(m_suggestions->entries().size());
    if (n == 0)
        return;
    // Wraps around at both ends, and a negative value means nothing is selected. With 3 rows, Down
    // goes from none to 0 and from 2 to 0; Up goes from 0 or from none to 2.
    int s = m_suggestions->selected();
    if (step > 0)
        s = s < 0 ? 0 : (s + 1) % n;
    else
        s = s <= 0 ? n - 1 : s - 1;
    m_suggestions->setSelected(s);
}

void ComposerArea::acceptSuggestion(int index)
{
    const QList<CommandEntry> &entries = m_suggestions->entries();
    if (index < 0 || index >= entries.size())
        return;
    if (m_mentions.active()) {
        // The completion may give no result; the text then stays as it is, and the list closes all
        // the same.
        const auto done = m_mentions.complete(m_input->text(), m_input->textCursor().position(),
                                              entries[index].command);
        if (done) {
            m_rewriting = true;
            m_input->setText(done->text, done->caret);
            m_rewriting = false;
        }
    } else {
        const QString text = CommandTable::applySuggestion(m_input->text(), entries[index].command);
        m_rewriting = true;
        m_input->setText(text);
        m_rewriting = false;
    }
    // Closed by hand, since the change handler ignored the replaced text and so did not refresh
    // the list.
    m_suggestions->setEntries({});
    m_suggestions->hide();
    refocusInputSoon();
}

void ComposerArea::setInputText(const QString &text)
{
    // For text set by the program: it ends history browsing and refreshes the suggestions, but the
    // other side is not told that someone is typing.
    m_rewriting = true;
    m_input->setText(text);
    m_rewriting = false;
    m_history.resetBrowsing();
    updateSuggestions();
}

void ComposerArea::insertQuickReply(const QString &phrase)
{
    QTextCursor c = m_input->textCursor();
    // The planned result is used only for its caret, from which the insertion point follows. With
    // the phrase "hola" and a resulting caret of 9, the phrase goes in at 9 - 4 = 5.
    const InsertedPhrase in = insertPhrase(m_input->text(), c.anchor(), phrase);
    // Typed in through the cursor, so undo takes it back and the change handler sees an edit.
    c.setPosition(in.caret - int(phrase.size()));
    c.insertText(phrase);
    c.setPosition(in.caret);
    m_input->setTextCursor(c);
    m_input->setFocus();
}

void ComposerArea::refocusInputSoon()
{
    // Tries several times, as something else may still take the focus shortly after the pick. Each
    // attempt does nothing if the field already has it or cannot take it, and pending ones are
    // dropped when the composer is destroyed.
    for (int ms : {60, 250, 500, 900}) {
        QTimer::singleShot(ms, this, [this] {
            if (m_input->isEnabled() && m_input->isVisible() && !m_input->hasFocus())
                m_input->setFocus();
        });
    }
}

// ---- Sending ----

void ComposerArea::sendCurrentInput()
{
    if (m_key.isEmpty())
        return;
    // The untouched text is kept beside the converted one: the history records it, and a refused
    // command gets it back exactly as it was.
    const QString typed = m_input->text();
    // Emoticons go out as emoji ("hola :)" as "hola 😀"); commands stay as typed.
    const SendPlan plan = planSend(EmojiText::convertOnInput(typed), m_formatting);
    if (plan.kind == SendPlan::Kind::nothing)
        return;
    // The field is emptied before anything is sent. giveBackText() puts refused lines in front of
    // whatever the field holds, so the sent text would otherwise appear twice, and a command may
    // want to fill the field itself.
    m_rewriting = true;
    m_input->setText(QString(), 0);
    m_rewriting = false;
    // The message itself ends the typing state; no "done" goes out.
    m_typing.stopTyping(std::nullopt);
    m_suggestions->setEntries({});
    m_suggestions->hide();
    // The line as typed is what Up brings back; one carrying a password is never kept.
    if (plan.recordInHistory)
        m_history.record(m_key, typed.trimmed());
    else
        m_history.resetBrowsing();
    m_drafts.remove(m_key.toLower());
    QTimer::singleShot(kRefocusAfterSendMs, this, [this] { m_input->setFocus(); });
    m_idle.restart();
    if (plan.kind != SendPlan::Kind::command)
        return sendText(plan.text);
    // A command can switch to another conversation. The key is remembered so that the text is
    // given back only if the same one is still open and the command has left the field empty.
    const QString key = m_key;
    m_dispatcher->handleSlashCommand(plan.text, 0);
    // A refused command sent nothing: the text comes back to be mended or sent later.
    if (m_dispatcher->lastRefused() && m_key == key && m_input->text().isEmpty()) {
        m_rewriting = true;
        m_input->setText(typed);
        m_rewriting = false;
    }
}

void ComposerArea::sendText(const QString &text)
{
    if (m_key.isEmpty() || text.isEmpty())
        return;
    const QString name = m_key.toLower();
    // Collects the lines that were not accepted. If it comes back holding "b" and "c", the field
    // receives them as two lines and the notice counts 2. An empty list means there is nothing to
    // give back.
    QStringList refused;
    if (name.startsWith(u'#'))
        m_actions.sendChannelMessage(name, text, &refused);
    else if (noticeMode())
        m_actions.sendPrivateNotice(name, text);
    else
        m_actions.sendPrivateMessage(name, text, &refused);
    if (refused.isEmpty())
        return;
    // What the send queue could not take stays with the user instead of being lost.
    giveBackText(m_key, refused.join(u'\n'));
    showToast(refused.size() == 1
                  ? QStringLiteral("La cola de envío está llena: 1 línea no se envió y sigue en "
                                   "el cuadro de mensaje.")
                  : QStringLiteral("La cola de envío está llena: %1 líneas no se enviaron y "
                                   "siguen en el cuadro de mensaje.")
                        .arg(refused.size()),
              CommandDispatcher::kResultMs);
}

void ComposerArea::giveBackText(const QString &conversation, const QString &text)
{
    if (text.trimmed().isEmpty() || conversation.isEmpty())
        return;
    // Anything typed since stays after it.
    auto joined = [&text](const QString &typed) {
        // With "b" returned and "c" typed in the meantime the result is "b", a line break and "c",
        // which keeps the order in which they were written.
        return typed.trimmed().isEmpty() ? text : text + u'\n' + typed;
    };
    // For the open conversation the text goes straight into the field with the caret at its end.
    // For any other it joins that conversation's draft and appears when the user goes there.
    if (conversation.compare(m_key, Qt::CaseInsensitive) == 0) {
        const QString now = joined(m_input->text());
        m_rewriting = true;
        m_input->setText(now, int(now.size()));
        m_rewriting = false;
        m_history.resetBrowsing();
        return;
    }
    const QString key = conversation.toLower();
    m_drafts.insert(key, joined(m_drafts.value(key)));
}

// ---- CommandHost ----

void ComposerArea::openGamesMenu(const QString &channel)
{
    Q_EMIT gamesMenuRequested(channel);
}

void ComposerArea::showAliasList(const QMap<QString, QString> &aliases)
{
    auto *dialog = new AliasListDialog(aliases, m_state.theme().value(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog knows nothing of the store, so the alias is removed here. The dialog has closed
    // by then, and its finished signal has already returned the focus to the field, whichever way
    // it was closed.
    connect(dialog, &AliasListDialog::removeRequested, this, [this](const QString &name) {
        m_state.commandAliases().remove(name);
        showToast(QStringLiteral("Alias /%1 eliminado").arg(name), CommandDispatcher::kNoticeMs);
    });
    connect(dialog, &QDialog::finished, this, [this] { m_input->setFocus(); });
    dialog->open();
}

std::optional<QString> ComposerArea::currentTarget() const
{
    if (m_key.isEmpty())
        return std::nullopt;
    return m_key;
}

bool ComposerArea::isIrcOperator() const
{
    // Tested from left to right: without a nick the answer is no, and the check is called only if
    // one is set. Asked afresh each time, so a change of rights shows up at the next suggestion
    // list or help dialog.
    return !m_state.irc().nick().isEmpty() && m_staffCheck && m_staffCheck();
}

void ComposerArea::showToast(const QString &text, int durationMs)
{
    ToastNotice::show(this, text, durationMs);
}

void ComposerArea::showTitledToast(const QString &title, const QString &text, int durationMs)
{
    ToastNotice::showTitled(this, title, text, durationMs);
}

void ComposerArea::showTranslatorStatus(const TranslatorStatus &status)
{
    auto *dialog = new TranslatorStatusDialog(status, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::finished, this, [this] { m_input->setFocus(); });
    dialog->open();
}

void ComposerArea::showNoOperatorRights()
{
    ToastNotice::show(this, QStringLiteral("No tienes permiso para usar herramientas de IRCop"),
                      3000, ToastNotice::Placement::bottom);
}

void ComposerArea::openConversation(const std::optional<QString> &name)
{
    // No name means leaving the current conversation for none. The composer switches first and
    // signals afterwards, so receivers find it already on the new key.
    const QString key = name.value_or(QString());
    setConversation(key);
    Q_EMIT conversationRequested(key);
}

void ComposerArea::joinChannel(const QString &name, const std::optional<QString> &key)
{
    if (name.trimmed().isEmpty())
        return;
    // Accepts a name with a leading colon: " :#sala " is trimmed and becomes "#sala" before it is
    // normalized.
    QString channel = name.trimmed();
    if (channel.startsWith(u':'))
        channel.remove(0, 1);
    const QString normalized = IRCService::normalizeChannel(channel);
    // A name the server would not take as one channel opens no conversation either.
    if (!IrcCodec::isChannelName(normalized))
        return;
    // A channel that already has a chat is only brought to the front, with no second join. An
    // empty channel key is passed on as none.
    if (!m_state.irc().chat(normalized))
        m_actions.joinChannel(normalized, key && !key->isEmpty() ? key : std::nullopt);
    openConversation(normalized);
    setInputText(QString());
}

void ComposerArea::logout(const QString &reason)
{
    // An installed handler takes the place of the built-in quit. The signal follows in both cases
    // and does not wait for the disconnect to finish.
    if (m_logoutHandler)
        m_logoutHandler(reason);
    else
        QCoro::connect(quitSession(&m_state.irc(), reason), this, [] {});
    Q_EMIT logoutRequested(reason);
}

void ComposerArea::showWhoisDialog(const QString &nick)
{
    // This and the next few methods pass a dispatcher request on as a signal, since the composer
    // doesn't own the views that answer it.
    Q_EMIT whoisDialogRequested(nick);
}

void ComposerArea::showServerReplyDialog(const QString &title)
{
    Q_EMIT serverReplyDialogRequested(title);
}

void ComposerArea::showWhoList(const QString &target, const QList<WhoEntry> &entries)
{
    Q_EMIT whoListReady(target, entries);
}

void ComposerArea::showChannelList(const std::optional<QString> &pattern,
                                   const QList<ChannelListEntry> &entries)
{
    // A missing pattern becomes an empty string, so receivers cannot tell the two apart.
    Q_EMIT channelListReady(pattern.value_or(QString()), entries);
}

void ComposerArea::showChannelUsers(const QString &channel)
{
    Q_EMIT channelUsersRequested(channel);
}

void ComposerArea::requestChannelSummary()
{
    // Takes the conversation open at this moment, and the key is empty when there is none.
    Q_EMIT channelSummaryRequested(m_key);
}
