#pragma once

#include "services/irc/irc_records.h"
#include "state/composer/command_dispatcher.h"
#include "state/composer/composer_actions.h"
#include "state/composer/composer_state.h"
#include "state/composer/idle_reminder.h"
#include "state/composer/input_rewrite.h"
#include "state/composer/mention_suggestions.h"
#include "state/composer/typing_notices.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class AppState;
class ComposerColorDialog;
class ComposerFormatBar;
class EmojiPickerPanel;
class GifPicker;
class GiftPanel;
struct Gift;
class QBoxLayout;
class QHBoxLayout;
class QVBoxLayout;
class ComposerInputField;
class ComposerPanels;
class ComposerSuggestionList;
class ComposerToolbar;
class ExtrasMenu;
class HelpDialog;
class ScheduleMessageDialog;
class ScheduledListDialog;
class QuickReplyButton;
class ScheduledMessagesService;
class QToolButton;

// The composer block under the open conversation: the toolbar row (formatting, nick format,
// emoji, GIF, games, calls, font size) above the input row (formatting bar, command
// suggestions and the text field, the NOTICE switch of private chats, the send button, the
// song request of the radio channel). Sending goes through the AppState's IRC service: text as
// a chat message wrapped in the armed formatting, or a slash command through the dispatcher.
//
// To show it: construct with the AppState, put it under the message list and call
// setConversation() with the open conversation's chat key whenever it changes. What belongs to
// the chat screen (opening another conversation, the WHO and channel lists, WHOIS, the panels
// of the toolbar, logging out) is asked for through the signals below.
class ComposerArea : public QWidget, private CommandHost
{
    Q_OBJECT
public:
    explicit ComposerArea(AppState &state, QWidget *parent = nullptr);
    ComposerArea(AppState &state, const QString &conversation, QWidget *parent = nullptr);
    ~ComposerArea() override;

    void setConversation(const QString &key);
    QString conversation() const { return m_key; }

    // The send action (Enter or the send button).
    void sendCurrentInput();
    // Text typed and not sent: in the field (or put aside while browsing the history), or
    // left in another conversation.
    bool hasUnsentText() const;
    // Replaces the text (caret at its end) and ends history browsing.
    void setInputText(const QString &text);
    // Puts the phrase in at the selection's anchor, the caret after it, the focus in the field.
    void insertQuickReply(const QString &phrase);
    // Asks for the keyboard focus at 60, 250, 500 and 900 ms.
    void refocusInputSoon();

    // The formatting bar and the panels under the composer, and how they close each other.
    ComposerPanels &panels() { return *m_panels; }
    // The emoji panel (made on its first opening) shows while the panels say so.
    EmojiPickerPanel *emojiPanel();
    // The GIF panel (made on its first opening); a picked picture is sent to the open
    // conversation and closes it.
    GifPicker *gifPanel();
    // The gift panel, opened with the recipient field holding `recipient`; the other panels
    // close. The chat screen closes it.
    GiftPanel *giftPanel();
    void openGiftPanel(const QString &recipient);
    void closeGiftPanel();
    void setFormattingBarOpen(bool open);
    bool formattingBarOpen() const { return m_formattingBarOpen; }
    const ComposerFormatting &formatting() const { return m_formatting; }
    void toggleFormat(char16_t code);
    void setFormatColor(const std::optional<QString> &code);
    void clearFormatting();
    ComposerColorDialog *openColorPicker();
    // The extras menu's entries; an unknown value does nothing.
    void onExtrasMenuSelected(const QString &value);
    // None without an open conversation.
    ScheduleMessageDialog *openScheduleDialog();
    ScheduledListDialog *showScheduledMessages();
    // The "Comandos disponibles" dialog (also /help, /ayuda, /comandos).
    HelpDialog *openCommandHelp();

    // The network staff check; the service's operator flag until the staff check exists.
    void setStaffCheck(std::function<bool()> check) { m_staffCheck = std::move(check); }
    // How "/quit" ends the session (the chat screen's logout); unset, the QUIT alone is sent.
    void setLogoutHandler(std::function<void(const QString &reason)> handler)
    {
        m_logoutHandler = std::move(handler);
    }
    // Typed text is run through this on every change (emoticons into emoji), commands
    // excepted; unset, the text stays as typed.
    void setEmoticonConverter(TextConverter convert) { m_emoticons = std::move(convert); }
    // Whether the call menu is offered.
    void setCallsShown(bool on);

    const InputHistory &inputHistory() const { return m_history; }
    CommandDispatcher &dispatcher() { return *m_dispatcher; }

    ComposerInputField *input() const { return m_input; }
    ComposerFormatBar *formatBar() const { return m_formatBar; }
    ComposerSuggestionList *suggestions() const;
    ComposerToolbar *toolbar() const { return m_toolbar; }
    QToolButton *sendButton() const { return m_send; }
    QToolButton *microphoneButton() const { return m_microphone; }
    QToolButton *noticeSwitch() const { return m_notice; }
    QToolButton *songRequestButton() const { return m_songRequest; }
    QuickReplyButton *quickReplyButton() const { return m_quickReplies; }
    ExtrasMenu *extrasMenu() const { return m_extras; }
    // True while the row's buttons stand under the text field (a narrow composer).
    bool inputStacked() const { return m_inputStacked; }
    IdleReminder &idleReminder() { return m_idle; }
    // Sends the scheduled messages while this composer lives.
    ScheduledMessagesService &scheduledMessages() { return *m_scheduled; }

    static constexpr const char *kNoticePreference = "use_notice_for_private";
    static constexpr const char *kTextScalePreference = "chat_font_size";
    static constexpr const char *kSimpleModePreference = "simple_mode_enabled";

Q_SIGNALS:
    // A command opened another conversation (empty: none is open now).
    void conversationRequested(const QString &key);
    // "/quit": the session ends (the QUIT is already on its way); back to the login screen.
    void logoutRequested(const QString &reason);
    void whoisDialogRequested(const QString &nick);
    // An information request went out: its reply opens in a dialog with this title.
    void serverReplyDialogRequested(const QString &title);
    void whoListReady(const QString &target, const QList<WhoEntry> &entries);
    // pattern: empty when none was typed.
    void channelListReady(const QString &pattern, const QList<ChannelListEntry> &entries);
    void channelUsersRequested(const QString &channel);
    void channelSummaryRequested(const QString &channel);
    void nickFormatRequested();
    void emojiPanelRequested();
    void gifPanelRequested();
    // A gift tapped in the gift panel (id -1: its close button), with the trimmed recipient.
    void giftChosen(const Gift &gift, const QString &recipient);
    void gamesMenuRequested(const QString &channel);
    // "Seleccionar imagen o video" for the open conversation (empty: none).
    void mediaPickRequested(const QString &conversation);
    void ticTacToeRequested(const QString &nick);
    // value: "video" or "voice".
    void callRequested(const QString &value, const QString &conversation);
    void songRequestRequested(const QString &conversation);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // After a format changed: its bar shows it, the focus stays in the field.
    void showArmedFormatting();
    // ---- CommandHost ----
    std::optional<QString> currentTarget() const override;
    bool isIrcOperator() const override;
    void showToast(const QString &text, int durationMs) override;
    void showTitledToast(const QString &title, const QString &text, int durationMs) override;
    void showTranslatorStatus(const TranslatorStatus &status) override;
    void showNoOperatorRights() override;
    void openConversation(const std::optional<QString> &name) override;
    void joinChannel(const QString &name, const std::optional<QString> &key) override;
    void logout(const QString &reason) override;
    void showWhoisDialog(const QString &nick) override;
    void showServerReplyDialog(const QString &title) override;
    void showWhoList(const QString &target, const QList<WhoEntry> &entries) override;
    void showChannelList(const std::optional<QString> &pattern,
                         const QList<ChannelListEntry> &entries) override;
    void showChannelUsers(const QString &channel) override;
    void showCommandHelp() override { openCommandHelp(); }
    void requestChannelSummary() override;
    void sendText(const QString &text) override;
    void giveBackText(const QString &conversation, const QString &text) override;
    void showAliasList(const QMap<QString, QString> &aliases) override;
    void openGamesMenu(const QString &channel) override;
    void challengeTicTacToe(const QString &nick) override { Q_EMIT ticTacToeRequested(nick); }

    bool handleKey(QKeyEvent *event);
    void onTextChanged();
    void updateSuggestions();
    const ChannelUsers *openChannelMembers() const;
    void placeSuggestions();
    void acceptSuggestion(int index);
    void moveSelection(int step);
    void toggleNoticeMode();
    void applyTheme();
    void showPanels();
    void refreshInputRow();
    void placeInputRow();
    bool noticeMode() const;

    AppState &m_state;
    ComposerActions m_actions;
    TypingNotices m_typing;
    std::unique_ptr<CommandDispatcher> m_dispatcher;
    std::unique_ptr<ScheduledMessagesService> m_scheduled;
    QString m_key;
    ComposerFormatting m_formatting;
    InputHistory m_history;
    MentionSuggestions m_mentions; // active while the list shows nicks
    IdleReminder m_idle;
    QHash<QString, QString> m_drafts; // lower-cased conversation -> unsent text
    bool m_formattingBarOpen = false;
    bool m_rewriting = false; // the composer itself is changing the text
    std::function<bool()> m_staffCheck;
    TextConverter m_emoticons;
    std::function<void(const QString &)> m_logoutHandler;

    ComposerPanels *m_panels = nullptr;
    QVBoxLayout *m_panelSlot = nullptr;
    EmojiPickerPanel *m_emojiPanel = nullptr;
    GifPicker *m_gifPanel = nullptr;
    GiftPanel *m_giftPanel = nullptr;
    ComposerToolbar *m_toolbar = nullptr;
    ComposerFormatBar *m_formatBar = nullptr;
    QPointer<ComposerSuggestionList> m_suggestions;
    ComposerInputField *m_input = nullptr;
    QToolButton *m_notice = nullptr;
    QToolButton *m_microphone = nullptr; // recording is the web version's
    QToolButton *m_send = nullptr;
    QToolButton *m_songRequest = nullptr;
    QuickReplyButton *m_quickReplies = nullptr;
    ExtrasMenu *m_extras = nullptr;
    QBoxLayout *m_inputRow = nullptr;
    QHBoxLayout *m_buttonRow = nullptr;
    bool m_inputStacked = false; // the buttons under the field, not beside it
};
