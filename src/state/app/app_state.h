#pragma once

#include "services/irc/irc_service.h"
#include "services/radio/radio_service.h"
#include "services/web/guarded_fetcher.h"
#include "services/web/message_translator.h"
#include "services/web/video_preview_client.h"
#include "services/web/voice_room_service.h"
#include "state/app/irc_notifiers.h"
#include "state/app/keep_alive_service.h"
#include "state/app/preference_store.h"
#include "state/chat/chat_view_state.h"
#include "state/history/message_history_store.h"
#include "state/radio/radio_notifiers.h"
#include "state/radio/radio_provider.h"
#include "state/settings/theme_notifier.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class CommandAliasStore;
class QuickReplyStore;
class ConnectivitySource;
class CredentialStore;
class LifecycleSource;
class MediaRoomSource;
class NotificationChannel;
class QNetworkAccessManager;
class AvatarState;
class OwnNickHistory;
class LinkPreviewStore;
class MessageTranslator;
class AutoTranslation;
class RadioStatusNotifier;
class ScoreSync;
class BackupService;
class CacheService;
class ChatTextScaleSetting;
class NotificationSettingsNotifier;
class PrivacySettings;
class ReduceMotionNotifier;
class SimpleModeSetting;
class ScheduledMessagesStore;
class SongSocialNotifier;
class SystemNotifier;
class VideoCallAccount;
class SpeechInput;
class SpeechOutput;
class VoiceAssistant;

// The platform's facilities as the app core sees them. AppState takes ownership of those
// given; any may be missing (tests, a platform without it).
struct AppPlatform
{
    LifecycleSource *lifecycle = nullptr;
    ConnectivitySource *connectivity = nullptr;
    NotificationChannel *notifications = nullptr;
    CredentialStore *credentials = nullptr;
    MediaRoomSource *media = nullptr;
    SpeechOutput *speechOutput = nullptr;
    SpeechInput *speechInput = nullptr;
};

struct AppStateOptions
{
    IRCService::Options irc;
    QString preferencesPath; // empty: the standard place
    MessageHistoryOptions history;
    AppPlatform platform;
    // The app's colour themes; ThemeNotifier starts from "Oscuro" among them.
    QList<ColorTheme> themes;
    // The system's "reduce animations" accessibility setting.
    bool systemReducesMotion = false;
    PresenceTimings presence;
    VoiceRoomTimings voiceRooms;
    RadioServiceTimings radioPlayback;
    RadioTimings radio;
    RadioStatusTimings radioStatus;
    SongSocialTimings songSocial;
    VideoPreviewTimings videoPreviews;
    // What links in messages may make us load (previews wait 5 s at most).
    GuardedFetchLimits fetchLimits = [] {
        GuardedFetchLimits l;
        l.timeoutMs = 5000;
        return l;
    }();
    MessageTranslatorTimings translator;
    KeepAliveTimings keepAlive;
    // What the system's request to quit does; QCoreApplication::quit when unset.
    std::function<void()> onExitRequested;
};

// The container of the app's shared state: the one IRC service, the stores and the notifiers,
// each created once, on first use, and alive until the container goes. Screens reach
// everything through it.
class AppState : public QObject
{
    Q_OBJECT
public:
    using Options = AppStateOptions;

    explicit AppState(Options options = {}, QObject *parent = nullptr);
    ~AppState() override;

    // In order: error handlers; loading the preferences started without waiting for it; the
    // system notifications initialised without waiting; the service wired to the system's
    // resume, quit and network-change signals. The window comes after.
    void start();
    bool started() const { return m_started; }
    // Queues the preference load on the event loop; whoever needs the store first loads it.
    void startLoadingPreferences();
    // Without creating or loading the store.
    bool preferencesLoaded() const { return m_preferences && m_preferences->isLoaded(); }

    // ---- Core ----
    IRCService &irc();
    // The nicks the user went by, recorded from the service's first registration on.
    OwnNickHistory &ownNicks();
    PreferenceStore &preferences(); // loaded on first use
    MessageHistoryStore &history(); // the service's history backend, started
    ScheduledMessagesStore &scheduledMessages();
    CommandAliasStore &commandAliases();
    QuickReplyStore &quickReplies();
    QNetworkAccessManager &network();

    // ---- Notifiers over the service ----
    ChannelsNotifier &channels();
    ConnectionStateNotifier &connectionState();
    UsersNotifier &users();
    PresenceNotifier &presence();
    PresenceService &presenceService();

    // ---- Chat-view holders ----
    HistoryEnabledNotifier &historyEnabled() { return history().historyEnabled(); }
    MessagesNotifier &messages() { return history().messages(); }
    ChatHistory &chatHistory() { return history().chatHistory(); }
    CountsNotifier &unseenCounts();
    AwayStateNotifier &awayState();
    TypingByTarget &typingByTarget();
    TextSetNotifier &historyLoadingTargets();
    FlagNotifier &privateAsNotice();
    AutoTranslateChannels &autoTranslateChannels();
    ScreenRegions &screenRegions();

    // ---- Further notifiers ----
    ReduceMotionNotifier &reduceMotion();
    NotificationSettingsNotifier &notificationSettings();
    PrivacySettings &privacySettings();
    SimpleModeSetting &simpleMode();
    ChatTextScaleSetting &chatTextScale();
    BackupService &backup();
    CacheService &cache();
    // ---- The radio ----
    RadioService &radioService();
    RadioStatusNotifier &radioStatus();
    LiveDjNotifier &liveDj();
    RadioProvider &radio();
    ThemeNotifier &theme();
    SongSocialNotifier &songSocial();

    // ---- Platform and web ----
    SystemNotifier &systemNotifier();
    // The voice assistant, over the platform's speech handles.
    VoiceAssistant &voiceAssistant();
    SpeechOutput *speechOutput() const { return m_platform.speechOutput; }
    KeepAliveService &keepAlive();
    VoiceRoomService &voiceRooms();
    // The user's video-call record of this run (the accepted rules of calls).
    VideoCallAccount &videoCallAccount();
    VideoPreviewClient &videoPreviews();
    AvatarState &avatars();
    // The periodic score pass; it shares its turns with the avatars' WHOIS sweep.
    ScoreSync &scoreSync();
    GuardedFetcher &guardedFetcher();
    LinkPreviewStore &linkPreviews();
    MessageTranslator &translator();
    AutoTranslation &autoTranslation();
    // May be null; the caller then tells the user that passwords cannot be kept.
    CredentialStore *credentials() const { return m_platform.credentials; }
    LifecycleSource *lifecycle() const { return m_platform.lifecycle; }
    ConnectivitySource *connectivity() const { return m_platform.connectivity; }
    // The media-room connection; null where the platform has none (the calls then fail).
    MediaRoomSource *media() const { return m_platform.media; }

private:
    Options m_options;
    AppPlatform m_platform;
    bool m_started = false;

    // Declared in dependency order: destroyed in reverse, so nothing outlives what it uses.
    std::unique_ptr<PreferenceStore> m_preferences;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<IRCService> m_irc;
    std::unique_ptr<OwnNickHistory> m_ownNicks;
    std::unique_ptr<MessageHistoryStore> m_history;
    std::unique_ptr<ScheduledMessagesStore> m_scheduled;
    std::unique_ptr<CommandAliasStore> m_commandAliases;
    std::unique_ptr<QuickReplyStore> m_quickReplies;
    std::unique_ptr<PresenceService> m_presenceService;
    std::unique_ptr<ChannelsNotifier> m_channels;
    std::unique_ptr<ConnectionStateNotifier> m_connectionState;
    std::unique_ptr<UsersNotifier> m_users;
    std::unique_ptr<PresenceNotifier> m_presence;
    std::unique_ptr<CountsNotifier> m_unseenCounts;
    std::unique_ptr<AwayStateNotifier> m_awayState;
    std::unique_ptr<TypingByTarget> m_typing;
    std::unique_ptr<TextSetNotifier> m_historyLoading;
    std::unique_ptr<FlagNotifier> m_privateAsNotice;
    std::unique_ptr<AutoTranslateChannels> m_autoTranslate;
    std::unique_ptr<ScreenRegions> m_screenRegions;
    std::unique_ptr<ReduceMotionNotifier> m_reduceMotion;
    std::unique_ptr<NotificationSettingsNotifier> m_notificationSettings;
    std::unique_ptr<PrivacySettings> m_privacySettings;
    std::unique_ptr<SimpleModeSetting> m_simpleMode;
    std::unique_ptr<ChatTextScaleSetting> m_chatTextScale;
    std::unique_ptr<BackupService> m_backup;
    std::unique_ptr<CacheService> m_cache;
    std::unique_ptr<RadioService> m_radioService;
    std::unique_ptr<RadioStatusNotifier> m_radioStatus;
    std::unique_ptr<LiveDjNotifier> m_liveDj;
    std::unique_ptr<RadioProvider> m_radio;
    std::unique_ptr<ThemeNotifier> m_theme;
    std::unique_ptr<SongSocialNotifier> m_songSocial;
    std::unique_ptr<SystemNotifier> m_systemNotifier;
    std::unique_ptr<VoiceAssistant> m_voiceAssistant;
    std::unique_ptr<KeepAliveService> m_keepAlive;
    std::unique_ptr<VoiceRoomService> m_voiceRooms;
    std::unique_ptr<VideoCallAccount> m_videoCallAccount;
    std::unique_ptr<VideoPreviewClient> m_videoPreviews;
    std::unique_ptr<AvatarState> m_avatars;
    std::unique_ptr<ScoreSync> m_scoreSync;
    std::unique_ptr<GuardedFetcher> m_guardedFetcher;
    std::unique_ptr<LinkPreviewStore> m_linkPreviews;
    std::unique_ptr<MessageTranslator> m_translator;
    std::unique_ptr<AutoTranslation> m_autoTranslation;
};
