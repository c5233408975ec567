#pragma once

#include "models/chat_message.h"
#include "models/robot_rules.h"
#include "screens/chat/chat_colours.h"
#include "services/irc/irc_records.h"
#include "services/web/voice_room_service.h"
#include "state/account/service_requests.h"
#include "state/chat/chat_screen_layout.h"
#include "state/chat/chat_screen_messages.h"
#include "state/chat/member_list.h"
#include "state/chat/multi_room.h"
#include "state/people/whois_lookup.h"
#include "state/rooms/pre_join.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <QWidget>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

class ModerationTemplatesDialog;
class AppState;
class ChatAreaView;
class ChannelLoadingView;
class ChannelToolsController;
class JumpToLatestButton;
class ChatScreenState;
class ChatSoundPlayer;
class ChatTopBar;
class ConnectionDebugWindow;
class CreditsDialog;
class ErrorReportDialog;
class HelpCenterSheet;
class RemoteSupportDialog;
class ColumnDivider;
class ContactsScreen;
class RobotsScreen;
class NickFormatSheet;
class OwnProfileSheet;
class OperatorLoginDialog;
class OperatorMenuSheet;
class StaffAdminPanel;
class OperatorCommandDialog;
struct OperatorMenuEntry;
struct OperatorNotice;
class MediaUploadFlow;
class RoleIconEditor;
class IncomingMessageHandler;
class JoinPartSound;
class MemberPanel;
class MentionSoundPlayer;
class BackPressGuard;
class QuickSwitcherDialog;
class QuickActionDialog;
class QLabel;
class QMenu;
class QMessageBox;
class AvatarStatusSection;
class NickIdentifyDialog;
class NickIdentifyFlow;
class NickRegisterDialog;
class ServicesDialog;
class QPushButton;
class QStackedWidget;
class QTimer;
class SidebarPanel;
class RadioControlsBar;
class SpinnerWidget;
class MediaCallScreen;
struct CallRequest;
class VoiceRoomsSection;

// The main window after login: the top bar, the conversations on the left, the open
// conversation in the middle and the members of the open channel on the right. It registers on
// the service's listeners (tied to itself), opens the initial conversation shortly after it is
// first shown, and turns incoming messages into sounds, notifications and unseen counts.
class ChatScreen : public QWidget
{
    Q_OBJECT
public:
    explicit ChatScreen(AppState &state, QWidget *parent = nullptr);
    ~ChatScreen() override;

    ChatScreenState &screenState() { return *m_state; }
    IncomingMessageHandler &incomingMessages() { return *m_incoming; }
    // Replaces the built-in sounds (tests record them); null for none. Not owned.
    void setSoundPlayer(MentionSoundPlayer *player);

    // The message list and the composer of the open conversation go here; until they are
    // given, a plain list shows the conversation's lines.
    void setConversationView(QWidget *messageList, QWidget *composer);
    // The open conversation's messages as the message list shows them, and that
    // conversation's key ("" for none).
    const QList<ChatMessage> &shownMessages() const { return m_shown; }
    QString shownKey() const { return m_shownKey; }
    NewMessageTracker &newMessageTracker() { return m_tracker; }

    // Parts, for tests and the app's own wiring.
    ChatTopBar *topBar() const { return m_topBar; }
    SidebarPanel *sidebar() const { return m_sidebar; }
    RadioControlsBar *radioBar() const { return m_radioBar; }
    MemberPanel *memberPanel() const { return m_members; }
    // The member panel's list: how often it was read whole, for tests of big channels.
    const MemberListIndex &memberIndex() const { return m_memberIndex; }
    ChatAreaView *chatArea() const { return m_area; }
    ChannelToolsController *channelTools() const { return m_channelTools; }
    class GamePanel *gamePanel() const { return m_gamePanel; }
    JumpToLatestButton *jumpToLatest() const { return m_jump; }
    QWidget *reconnectStrip() const { return m_reconnect; }
    ChatScreenBody body() const { return m_body; }
    bool sidebarVisible() const { return m_sidebarVisible; }
    bool userListVisible() const { return m_userListVisible; }
    void setSidebarVisible(bool on);
    void setUserListVisible(bool on);
    double sidebarWidth() const { return m_sidebarWidth; }
    double userListWidth() const { return m_userListWidth; }

    // Recomputes everything now (the screen otherwise does it on the next turn of the loop).
    void rebuildNow();
    // The message list scrolled to `offset` from its newest end, of `range` in all: tracks
    // whether the user left the newest messages, and near the oldest end of a channel asks
    // for older history.
    void onScroll(double offset, double range);
    void openJoinDialog();
    // The mouse back button or the Back key: see BackPressGuard.
    void handleBackPress();
    // Ctrl+J / Ctrl+Shift+K (and Cmd): jump to a conversation by a few of its letters.
    QuickSwitcherDialog *openQuickSwitcher();
    // The song request dialog for `channel`, else the open conversation; the confirmation once
    // the request went out.
    void requestSong(const std::optional<QString> &channel);
    // The notice's optional button after its text: a click runs `run` (when given) and closes
    // the notice.
    struct NoticeAction
    {
        QString label;
        QString accessibleName; // the label when empty
        std::function<void()> run;
    };
    // A button that only takes the notice away.
    static NoticeAction closeNoticeAction();
    // kind: 0 plain, 1 success (green), 2 error (red), 3 orange, 4 orange and bold, 5 blue,
    // 6 the radio's purple.
    void showNotice(const QString &text, int durationMs, int kind = 0,
                    NoticeAction action = {});
    // The notice's button while the notice shows with one, else null.
    QPushButton *noticeAction() const;
    // A WHOIS the user asked for, once its line is on its way: the wait, then the answer's
    // dialog or a notice.
    void showWhoisDialog(const QString &nick);
    void setWhoisTimings(WhoisTimings timings) { m_whoisTimings = timings; }
    void setMultiRoomTimings(MultiRoomSearchTimings timings) { m_multiRoomTimings = timings; }
    // "Unirse multisala": the creation dialog for the open channel.
    void openMultiRoomDialog();
    // "Seleccionar imagen o video": picks a file, uploads it and sends its address to the
    // conversation. Tests give the picker (a file path; empty: nothing picked).
    void pickAndSendMedia(const QString &conversation);
    void setMediaPicker(std::function<QString()> picker) { m_mediaPicker = std::move(picker); }
    MediaUploadFlow *mediaUpload() const { return m_mediaUpload; }
    // "Asistente de voz" of the main menu.
    void openVoiceAssistant();
    // A picture, GIF, video or voice recording of a message, full screen.
    void openMedia(const QString &url, int kind);
    // The /who answer and the /names view of a channel's known members.
    void showWhoList(const QString &channel, const QList<WhoEntry> &entries);
    void showChannelUsers(const QString &channel);
    // The channel browser (a LIST on opening) and the "/list" answer; a channel chosen there is
    // opened, and joined unless it already is.
    void openChannelBrowser();
    void showChannelList(const QString &pattern, const QList<ChannelListEntry> &entries);
    // "Opciones de usuario" for another user's nick.
    void showUserOptions(const QString &nick);
    // What the moderation rows and the moderator menu of a member do in a channel.
    void actOnModerationRow(const QString &channel, const QString &nick, const QString &key);
    void actOnModeratorMenu(const QString &channel, const QString &nick, const QString &value);
    // "Acción Personalizada" for the nick: "Guardar y enviar" stores the action and sends it
    // to the open conversation (or the current channel).
    QuickActionDialog *openQuickActionDialog(const QString &nick);
    // A nick picked in the member list or on a message's sender: the sheet for another user,
    // a notice for the own nick.
    void openUserSheet(const QString &nick);
    // The profile screen of a nick (the own one too); its "Mensaje Privado" opens the chat.
    void openProfile(const QString &nick);
    // The own nick's sheet, from the own nick and the top bar's profile button.
    OwnProfileSheet *openOwnProfileSheet();
    // "Formato IRC" of the own nick, from the composer's toolbar.
    NickFormatSheet *openNickFormat();
    // The member list's second gesture: the private chat with the nick (not the own one).
    void openPrivateFromList(const QString &nick);
    // The member rows' quick buttons: the kiss line to the nick, the "👊" poke with its notice.
    void sendKissTo(const QString &nick);
    void sendBuzzTo(const QString &nick);
    // Asks first, then deletes the stored history of the private chat with the nick.
    void confirmClearPrivateHistory(const QString &nick);
    // The confirmed deletion, with its outcome notice.
    void clearPrivateHistory(const QString &nick);
    // "Buscar mensajes" over every conversation (Ctrl+F).
    void openMessageSearch();
    QString noticeText() const;
    // How many text widths the screen keeps (at most a little over 4000).
    qsizetype widthCacheSize() const { return m_widthCache.size(); }
    // Down to this size the side columns give way to the conversation and still leave the
    // whole composer row (song request button included) its room.
    static constexpr QSize kMinimumSize{760, 480};
    static constexpr int kMaxWidthCacheEntries = 4000;
    // The longest a new line of a busy conversation waits before it shows.
    static constexpr int kLineFrameMs = 40;
    // A chat effect ("kiss", "poke", "slap", ...) from the sender over the screen, while shown.
    void showEffect(const QString &key, const QString &sender);

    // The main menu of the "more" button, built anew on each opening; each entry's data is its
    // value for onMenuSelected().
    QMenu *buildMainMenu(QWidget *parent);
    void onMenuSelected(const QString &value);
    // "settings" opens the settings home, "advanced" the advanced settings, "cache" clears the
    // cache folder.
    void openSettings(const QString &which);
    // "Caché (comprobar actualizaciones)" of the advanced settings: a check that always asks.
    void checkForUpdatesFromMenu();
    // "Debug (Conexión)" of the advanced settings: the connection log of this run.
    ConnectionDebugWindow *openConnectionDebug();
    // "Atención al usuario": the help centre and what it leads to (chat_screen_help.cpp).
    HelpCenterSheet *openHelpCenter();
    RemoteSupportDialog *openRemoteSupport();
    // The report carries the nick now known, or this one.
    ErrorReportDialog *openErrorReport(const QString &nick);
    // "Créditos y Apoyos".
    CreditsDialog *openCredits();
    // "Notificaciones para <chat>", from the chat's row in the sidebar.
    void openChatNotifications(const QString &chat, bool isPrivate);
    // "Plantillas de moderación" of the channel; a chosen text replaces the composer's.
    ModerationTemplatesDialog *openModerationTemplates(const QString &channel);
    void openGamesMenu(const QString &channel);
    // Tic-tac-toe: our challenge opens the board at once; theirs asks first, one at a time.
    void challengeTicTacToe(const QString &nick);
    void onTicTacToeInvitation(const QString &nick, const QString &id);
    // The short attention signal of the desktop: the window asks the shell to flag it.
    void feedbackPulse();
    class TicTacToeDialog *openTicTacToeBoard(const QString &id);
    QDialog *ticTacToePrompt() const { return m_tttPrompt; }
    // #werewolf: the welcome, the robot's command sheet and what a button sends.
    class WerewolfWelcomeDialog *openWerewolfWelcome();
    class WerewolfCommandSheet *openWerewolfCommands();
    void sendWerewolfCommand(const QString &command);
    // Gifts: the panel in the composer (with a recipient, or empty), the choice it reports,
    // the confirmation and the sending; and the season screen.
    void openGiftPanel(const QString &recipient);
    void onGiftChosen(const struct Gift &gift, const QString &recipient);
    class GiftConfirmDialog *giftConfirmation() const;
    void sendGift(const struct Gift &gift, const QString &recipient);
    class SeasonScreen *openSeasonScreen();
    // Once after each registration, when the notification settings allow it.
    void playConnectionMusic();
    void showServerSwitch();
    void showExitConfirm();
    // ---- The network's services (chat_screen_services.cpp) ----
    // "Servicios": "Registrar Nick", "Registrar Canal", "IP Virtual".
    ServicesDialog *showServicesDialog();
    // "Registro de Nick" with the nick in use filled in.
    NickRegisterDialog *showNickRegistration();
    // The nick service's status first; at 3 the request form, else "Nick no registrado".
    void startVirtualHostRequest();
    void startChannelRegistration();
    // "Identificar Nick" (the registered-nick prompt, the registration card); null while it is
    // already open.
    NickIdentifyDialog *openNickIdentification();
    NickIdentifyFlow &identifyFlow() { return *m_identify; }
    void setServiceRequestTimings(ServiceRequestTimings t) { m_serviceTimings = t; }

    // "Libreta social"; one window, raised when already open.
    void openContacts();
    ContactsScreen *contactsScreen() const;
    // Ctrl+E: the open conversation saved as text, HTML or an encrypted file, into the
    // documents folder unless another is set.
    void exportConversation();
    void setExportFolder(const QString &folder) { m_exportFolder = folder; }
    // "Gestión de Robots", likewise.
    void openRobots();
    RobotsScreen *robotsScreen() const;
    // "Cambiar Foto de Perfil": pick a picture, preview it, store and upload it.
    void pickProfilePhoto();
    // Tests give the photo pick their file and answer.
    void setPhotoFlowSetup(std::function<void(AvatarStatusSection &)> setup)
    {
        m_photoFlowSetup = std::move(setup);
    }
    // "Limpiar favoritos"' question; "Limpiar" empties the favourite channels.
    QMessageBox *confirmClearFavourites();
    // The avatar generator page in the browser, every avatar looked up afresh.
    void openAvatarGenerator(const QString &nick);
    // "Quitar Avatar" asks, then goes back to the default avatar.
    QMessageBox *askToRemoveOwnAvatar(const QString &nick);
    // Who asks before erasing every private conversation's history (the message actions).
    void setAllPrivatesClearer(std::function<void()> clearer)
    {
        m_allPrivatesClearer = std::move(clearer);
    }
    // "Configurar Emoticonos", the role icons of this run.
    RoleIconEditor *openRoleIcons();
    // ---- Operator and staff tools (chat_screen_operator.cpp) ----
    // Each asks the staff check for the own nick first and otherwise only says "No tienes
    // permiso para usar herramientas de IRCop".
    OperatorLoginDialog *openOperatorLogin();
    OperatorMenuSheet *openOperatorMenu();
    // "Administración Staff"; it decides on opening whether the user may stay.
    StaffAdminPanel *openStaffPanel();
    // One command's dialog, over `over` (the operator menu) when given.
    OperatorCommandDialog *openOperatorCommand(const QString &command, QWidget *over = nullptr);
    // The next collected server reply, shown once in a results dialog with that title.
    void showServerReplyDialog(const QString &title);
    void showOperatorNotice(const OperatorNotice &notice);

    // ---- Calls (chat_screen_calls.cpp) ----
    // The call screen for a room, joined as the nick: one at a time; the same room raises the
    // open one, another room leaves the open one first.
    MediaCallScreen *openCallScreen(const CallRequest &request);
    MediaCallScreen *callScreen() const;
    // The composer's call menu for a conversation: "video" starts the channel's conference or
    // the private call, "voice" (a voice message) only says it is not available here.
    void onCallMenu(const QString &value, const QString &conversation);
    QCoro::Task<> startChannelConference();
    QCoro::Task<> startPrivateVideoCall(const QString &nick);
    // A call link the user chose to open: its room's call screen, else the browser.
    QCoro::Task<> openVideoLink(const QString &link, bool audioOnly);
    // The rules before a call; false when the user did not accept them.
    QCoro::Task<bool> ensureVideoRulesAccepted(bool audioOnly);
    // A banned call account goes on only as an IRC operator or with rights in the given
    // channel; otherwise the ban notice shows and the answer is false.
    QCoro::Task<bool> passesBanGate(std::optional<QString> channel);
    // The own nick holds "~", "@", "&", "%", "!" or "h" in the channel: the sign in its member
    // list, else the one of a WHO answer within 2 s.
    QCoro::Task<bool> hasConferenceRights(const QString &channel);

    // Ends the session (QUIT with the message) and goes back to the login screen.
    void logout(const QString &message = QStringLiteral("Goodbye"));
    // How "Salir" ends the app (tests replace it); QCoreApplication::quit when unset.
    void setQuitFunction(std::function<void()> quit) { m_quit = std::move(quit); }
    // Whether closing the window now would lose text typed and not sent (in the composer, or
    // waiting for the connection); false once the user chose "Salir".
    bool holdsUnsentText() const;
    // The exit question, saying that the unsent text would be lost; one at a time.
    void askExitWithUnsentText();

    // ---- Voice rooms and calls (chat_screen_rooms.cpp) ----
    VoiceRoomsSection *voiceRoomsSection() const { return m_voiceRooms; }
    // The rules of calls and the devices, once per run: the choice when the user may go on,
    // none when not (the dialog was cancelled, or another one is open).
    QCoro::Task<std::optional<DeviceChoice>> askPreJoin(bool audioOnly);
    // A voice room the web service admitted the user to, or one the user created.
    QCoro::Task<> enterVoiceRoom(VoiceRoom room, QString role, bool created);
    // The call screen tells that it left the room: the voice room that opened it is left too.
    void callLeftRoom(const QString &roomId);

Q_SIGNALS:
    // Nothing is open and the connection is down before the first conversation: the app shows
    // the login screen.
    void loginScreenWanted();
    void shownMessagesChanged();
    // Only lines added at the end of the shown list, from that position on.
    // The rows from `from` on are new, after the oldest rows `dropped` went.
    void shownMessagesAppended(qsizetype from, const QList<ChatMessage> &dropped);
    void channelSettingsRequested(const QString &channel);
    void channelListRequested();
    // Text for the composer, the focus in it ("/susurro <nick> ").
    void composerTextRequested(const QString &text);
    // A call screen left its room.
    void callLeft(const QString &roomId);
    // A search result was chosen: its conversation is open, the row is to be brought into view.
    void messageJumpWanted(const ChatMessage &message);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void scheduleRebuild();
    void rebuild();
    void applyColours();
    void placeFloatingButtons();
    void wireSidebar();
    void wireMembers();
    void wireState();
    void installShortcuts();
    void confirmCloseAllPrivates();
    void offerCallInvitation(const QString &nick, const QString &link, bool audioOnly);
    void wireOperator();
    void runOperatorMenuEntry(const OperatorMenuEntry &entry, OperatorMenuSheet *sheet);
    // Over a window still open (the operator menu), else at the foot of the screen.
    void showOperatorNoticeOver(QWidget *window, const OperatorNotice &notice);
    bool mayUseOperatorTools();
    double measure(const QString &text, int style) const;
    QFont widthFont(int style) const;
    // The status check before a vhost or a channel: the form's opener runs at status 3.
    QCoro::Task<> checkNickStatusThen(ServiceRequests::Purpose purpose);
    void openVirtualHostForm(const QString &nick);
    void openChannelRegistrationForm(const QString &nick);
    void offerPendingIdentification();
    void wireServices();
    void wireVoiceRooms();
    // The sidebar's private tiles, prepared again only when the privates, the robots or the
    // published styles changed.
    void refreshPrivateAvatars(const QStringList &names);

    AppState &m_app;
    ChatScreenState *m_state;
    BackPressGuard *m_backGuard;
    IncomingMessageHandler *m_incoming;
    JoinPartSound *m_joinPart = nullptr;
    ChatSoundPlayer *m_ownSound;
    ChatColours m_colours;

    ChatTopBar *m_topBar;
    QWidget *m_reconnect;
    SpinnerWidget *m_reconnectSpinner;
    SpinnerWidget *m_connectingSpinner = nullptr;
    QLabel *m_reconnectText;
    QStackedWidget *m_bodyStack;
    QWidget *m_mainRow;
    QWidget *m_connecting;
    QLabel *m_connectingText;
    SidebarPanel *m_sidebar;
    ColumnDivider *m_sidebarDivider;
    ChatAreaView *m_area;
    ChannelToolsController *m_channelTools = nullptr;
    class GamePanel *m_gamePanel = nullptr;
    QPointer<QDialog> m_tttPrompt;
    QPointer<class ComposerArea> m_composer;
    QPointer<class GiftConfirmDialog> m_giftConfirm;
    void wireGifts();
    QHash<QString, QPointer<class TicTacToeDialog>> m_tttBoards;
    JumpToLatestButton *m_jump = nullptr;
    ChannelLoadingView *m_channelLoading = nullptr;
    ColumnDivider *m_membersDivider;
    MemberPanel *m_members;
    QPushButton *m_showSidebar;
    QPushButton *m_showMembers;
    void placeNoticeAction();

    QLabel *m_notice;
    QPushButton *m_noticeButton;
    std::function<void()> m_noticeCallback;
    QTimer *m_noticeTimer;

    bool m_rebuildPending = false;
    // Lines of a busy channel arrive one event-loop turn each, often several a frame: what they
    // change is rebuilt at most once in this interval, short enough to read as immediate.
    void scheduleRebuildPaced();
    bool m_pacedRebuildPending = false;
    QElapsedTimer m_sinceRebuild;
    bool m_firstShown = false;
    bool m_sidebarVisible = true;
    bool m_userListVisible = true;
    double m_sidebarWidth = 220;
    RadioControlsBar *m_radioBar = nullptr;
    bool m_sidebarWidthByHand = false;
    double m_userListWidth = 290;
    // The computed widths keep still across conversations and nicks.
    SteadyColumnWidth m_sidebarSteady;
    SteadyColumnWidth m_userListSteady;
    // The member column's last width and the window width it had then: a private conversation
    // has no member column, yet the sidebar keeps the share it had beside one.
    std::optional<std::pair<double, double>> m_membersBeside;
    // The sidebar's row order while the pointer is over it (lower-cased names).
    QStringList m_sidebarHeld;
    bool m_userListWidthByHand = false;
    QString m_memberFilter;
    QString m_versionLabel;
    QStringList m_privateAvatarKey;
    bool m_privateAvatarsDirty = true;
    ChatScreenBody m_body = ChatScreenBody::normal;
    QList<ChatMessage> m_shown;
    QString m_shownKey;
    // What m_shown was assembled from, so lines appended since reach it on their own.
    struct ShownSource
    {
        bool valid = false;
        QString key;
        quint64 revision = 0;
        quint64 appended = 0;
        quint64 trims = 0;
        const ChatMessage *preloaded = nullptr;
        qsizetype preloadedSize = 0;
        QSet<QString> blocked;
        bool showJoinPart = true;
        bool showNickChanges = true;
        QSet<QString> keys;
    };
    ShownSource m_shownSource;
    // The sidebar's last activity per conversation, brought up to date with the lines appended
    // since, read whole again after any other change of the store.
    struct ActivitySource
    {
        bool valid = false;
        quint64 revision = 0;
        quint64 appended = 0;
        quint64 trims = 0;
        QHash<QString, Timestamp> value;
    };
    ActivitySource m_activity;
    const QHash<QString, Timestamp> &lastActivity();
    // The member panel's rows and its widest row, kept across the channel's changes; read
    // anew when the robot list changes.
    MemberListIndex m_memberIndex;
    QList<RobotEntry> m_memberRobots;
    // What became of m_shown: the same, grown at the end from `from`, or assembled anew.
    struct ShownUpdate
    {
        enum class Kind { same, appended, replaced } kind = Kind::same;
        qsizetype from = 0;
        QList<ChatMessage> dropped; // appended: the oldest rows that went first
    };
    ShownUpdate updateShownMessages(const QString &openKey, const ShownMessagesInput &input);
    NewMessageTracker m_tracker;
    mutable QHash<QString, double> m_widthCache;
    std::function<void()> m_quit;
    QPointer<QDialog> m_exitQuestion;
    bool m_exitChosen = false;
    std::function<void()> m_allPrivatesClearer;
    std::function<void(AvatarStatusSection &)> m_photoFlowSetup;
    QPointer<ContactsScreen> m_contacts;
    QPointer<MediaCallScreen> m_call;
    VoiceRoomsSection *m_voiceRooms = nullptr;
    // The voice room whose call is open, left when its call ends.
    std::optional<QString> m_callRoom;
    QPointer<RobotsScreen> m_robots;
    // The operator menu or staff panel last opened, over which refusals of its commands show.
    QPointer<QWidget> m_operatorWindow;
    QString m_exportFolder;
    WhoisTimings m_whoisTimings;
    MultiRoomSearchTimings m_multiRoomTimings;
    std::function<QString()> m_mediaPicker;
    MediaUploadFlow *m_mediaUpload = nullptr;
    NickIdentifyFlow *m_identify;
    ServiceRequestTimings m_serviceTimings;
};
