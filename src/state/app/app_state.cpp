/*
 * Builds the app's shared objects on demand and wires them to each other. Each accessor fills its
 * own slot on the first call and returns the same object afterwards; the accessors it calls for
 * its arguments build whatever it depends on, so asking for one object can pull in a chain down to
 * the preferences and the IRC service. A few accessors also connect signals, listeners or
 * callbacks while building, and those links don't exist until somebody asks for the object.
 * start() sets up the pieces that must work before any screen asks.
 */
#include "state/app/app_state.h"
#include "base/media_room_source.h"

#include "state/rooms/pre_join.h"

#include "base/speech_sources.h"
#include "models/app_defaults.h"
#include "state/web/voice_assistant.h"

#include "base/log.h"
#include "base/platform_sources.h"
#include "state/app/app_start.h"
#include "state/app/system_notifier.h"
#include "state/avatars/avatar_state.h"
#include "state/avatars/channel_whois_sweep.h"
#include "state/composer/command_alias_store.h"
#include "state/composer/quick_reply_store.h"
#include "state/composer/scheduled_messages_store.h"
#include "state/messages/auto_translation.h"
#include "state/messages/emoji_tables.h"
#include "state/messages/link_preview_store.h"
#include "state/messages/own_nick_history.h"
#include "state/profile/score_sync.h"
#include "state/radio/radio_notifiers.h"
#include "state/rooms/pre_join.h"
#include "state/settings/backup_service.h"
#include "state/settings/display_settings.h"
#include "state/settings/notification_settings_notifier.h"
#include "state/settings/privacy_settings.h"
#include "state/settings/reduce_motion_notifier.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QTimer>

namespace {

// Runs make only while the slot is empty. The slot is filled after make returns, so a factory or
// constructor that asks for its own object again would find it still empty and recurse;
// dependencies between accessors must therefore form no cycle.
template<typename T, typename Make> T &lazy(std::unique_ptr<T> &slot, Make make)
{
    if (!slot)
        slot = make();
    return *slot;
}

} // namespace

// m_options is declared before m_platform, so the move has finished when m_platform copies its
// pointers; the parameter itself must not be read after that.
AppState::AppState(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_platform(m_options.platform)
{
    // As children of this object the platform sources are deleted in the QObject base destructor,
    // which runs after the unique_ptr members are gone. Services holding these raw pointers
    // therefore go before the sources do.
    for (QObject *object :
         std::initializer_list<QObject *>{m_platform.lifecycle, m_platform.connectivity,
                                          m_platform.notifications, m_platform.credentials,
                                          m_platform.media,
                                          m_platform.speechOutput, m_platform.speechInput}) {
        if (object)
            object->setParent(this);
    }
    // A static member, so it applies to every IRCService in the process; it is set here, before
    // irc() can create this container's one.
    IRCService::reactionWord = EmojiTables::shortNameForBareWord;
}

// Defined here because the header only forward-declares many of the held types, and unique_ptr
// needs them complete to delete them.
AppState::~AppState() = default;

void AppState::start()
{
    if (m_started)
        return;
    m_started = true;

    // Goes first so that Qt warnings raised by the steps below already reach the log.
    StartUp::installMessageHandler();
    startLoadingPreferences();
    // A failure here is logged under the name SystemNotifier and doesn't stop the rest of the
    // start.
    StartUp::runDetached(systemNotifier().initialize(), QStringLiteral("SystemNotifier"));

    IRCService &service = irc();
    service.observeLifecycle(m_platform.lifecycle);
    // connect needs a real sender, and a platform may come without a lifecycle source.
    if (m_platform.lifecycle) {
        connect(m_platform.lifecycle, &LifecycleSource::exitRequested, this, [this] {
            TLOG(QStringLiteral("👋 [AppState] El sistema pide salir."));
            if (m_options.onExitRequested)
                m_options.onExitRequested();
            else
                QCoreApplication::quit();
        });
    }
    service.listenNetworkChanges(m_platform.connectivity);
}

void AppState::startLoadingPreferences()
{
    // With this as context the queued call is dropped if the container is destroyed first. If
    // someone has asked for the preferences by then, the call finds them loaded and does nothing
    // more.
    QTimer::singleShot(0, this, [this] { preferences(); });
}

IRCService &AppState::irc()
{
    if (!m_irc) {
        // The service must be in its slot before the nick history is built on it. The history gets
        // a function instead of the store, so creating the service doesn't itself force the
        // preferences to load.
        m_irc = std::make_unique<IRCService>(m_options.irc);
        // From the first registration on, so the nick the session starts with is known.
        m_ownNicks = std::make_unique<OwnNickHistory>(
            *m_irc, [this]() -> PreferenceStore & { return preferences(); });
    }
    return *m_irc;
}

OwnNickHistory &AppState::ownNicks()
{
    // Called for its side effect: m_ownNicks is filled together with m_irc and nowhere else.
    irc();
    return *m_ownNicks;
}

PreferenceStore &AppState::preferences()
{
    PreferenceStore &store = lazy(m_preferences, [this] {
        return m_options.preferencesPath.isEmpty()
                   ? std::make_unique<PreferenceStore>()
                   : std::make_unique<PreferenceStore>(m_options.preferencesPath);
    });
    // Checked on every call, outside the factory, so whoever comes first does the load, be it the
    // queued call from start() or an accessor that needs the store earlier.
    if (!store.isLoaded())
        store.load();
    return store;
}

MessageHistoryStore &AppState::history()
{
    // Written out instead of using lazy because the slot must be filled before the wiring below,
    // which uses m_history itself.
    if (!m_history) {
        PreferenceStore &prefs = preferences();
        m_history = std::make_unique<MessageHistoryStore>(prefs, m_options.history);
        m_history->attach(&irc());
        // Saving history off in the privacy settings (or incognito) stops every history write.
        PrivacySettings &privacy = privacySettings();
        HistoryEnabledNotifier &enabled = m_history->historyEnabled();
        // The signal reports only later changes, so the current setting is applied by hand, and
        // before start(), so that the history doesn't begin with the wrong permission.
        enabled.setPrivacyAllows(privacy.saveHistory());
        // The history store is the context object, so the connection ends with it and the captured
        // reference to its notifier is not used afterwards.
        connect(&privacy, &StateNotifier::changed, m_history.get(),
                [&enabled, &privacy] { enabled.setPrivacyAllows(privacy.saveHistory()); });
        m_history->start();
    }
    return *m_history;
}

ScheduledMessagesStore &AppState::scheduledMessages()
{
    if (!m_scheduled) {
        m_scheduled = std::make_unique<ScheduledMessagesStore>(preferences());
        m_scheduled->load();
    }
    return *m_scheduled;
}

CommandAliasStore &AppState::commandAliases()
{
    return lazy(m_commandAliases,
                [this] { return std::make_unique<CommandAliasStore>(&preferences()); });
}

QuickReplyStore &AppState::quickReplies()
{
    return lazy(m_quickReplies,
                [this] { return std::make_unique<QuickReplyStore>(&preferences()); });
}

QNetworkAccessManager &AppState::network()
{
    return lazy(m_network, [] { return std::make_unique<QNetworkAccessManager>(); });
}

ChannelsNotifier &AppState::channels()
{
    return lazy(m_channels, [this] { return std::make_unique<ChannelsNotifier>(irc()); });
}

ConnectionStateNotifier &AppState::connectionState()
{
    return lazy(m_connectionState,
                [this] { return std::make_unique<ConnectionStateNotifier>(irc()); });
}

UsersNotifier &AppState::users()
{
    return lazy(m_users, [this] { return std::make_unique<UsersNotifier>(irc()); });
}

PresenceService &AppState::presenceService()
{
    return lazy(m_presenceService, [] { return std::make_unique<PresenceService>(); });
}

PresenceNotifier &AppState::presence()
{
    // The presence service is declared before this notifier in the header, so it is destroyed
    // after it. Keep that order when adding a dependency to any accessor.
    return lazy(m_presence, [this] {
        return std::make_unique<PresenceNotifier>(irc(), presenceService(), m_options.presence);
    });
}

CountsNotifier &AppState::unseenCounts()
{
    return lazy(m_unseenCounts, [] { return std::make_unique<CountsNotifier>(); });
}

AwayStateNotifier &AppState::awayState()
{
    return lazy(m_awayState, [this] { return std::make_unique<AwayStateNotifier>(irc()); });
}

TypingByTarget &AppState::typingByTarget()
{
    return lazy(m_typing, [] { return std::make_unique<TypingByTarget>(); });
}

TextSetNotifier &AppState::historyLoadingTargets()
{
    return lazy(m_historyLoading, [] { return std::make_unique<TextSetNotifier>(); });
}

FlagNotifier &AppState::privateAsNotice()
{
    return lazy(m_privateAsNotice, [] { return std::make_unique<FlagNotifier>(false); });
}

AutoTranslateChannels &AppState::autoTranslateChannels()
{
    return lazy(m_autoTranslate,
                [this] { return std::make_unique<AutoTranslateChannels>(preferences()); });
}

ScreenRegions &AppState::screenRegions()
{
    return lazy(m_screenRegions, [] { return std::make_unique<ScreenRegions>(); });
}

NotificationSettingsNotifier &AppState::notificationSettings()
{
    return lazy(m_notificationSettings,
                [this] { return std::make_unique<NotificationSettingsNotifier>(preferences()); });
}

PrivacySettings &AppState::privacySettings()
{
    return lazy(m_privacySettings,
                [this] { return std::make_unique<PrivacySettings>(preferences()); });
}

SimpleModeSetting &AppState::simpleMode()
{
    return lazy(m_simpleMode,
                [this] { return std::make_unique<SimpleModeSetting>(preferences()); });
}

ChatTextScaleSetting &AppState::chatTextScale()
{
    return lazy(m_chatTextScale,
                [this] { return std::make_unique<ChatTextScaleSetting>(preferences()); });
}

BackupService &AppState::backup()
{
    // Takes the whole container, so it can reach any other accessor, but its constructor must not
    // ask for backup() again.
    return lazy(m_backup, [this] { return std::make_unique<BackupService>(*this); });
}

CacheService &AppState::cache()
{
    return lazy(m_cache, [] { return std::make_unique<CacheService>(); });
}

ReduceMotionNotifier &AppState::reduceMotion()
{
    return lazy(m_reduceMotion, [this] {
        return std::make_unique<ReduceMotionNotifier>(preferences(), m_options.systemReducesMotion);
    });
}

RadioService &AppState::radioService()
{
    return lazy(m_radioService,
                [this] { return std::make_unique<RadioService>(m_options.radioPlayback); });
}

RadioStatusNotifier &AppState::radioStatus()
{
    return lazy(m_radioStatus, [this] {
        // irc().network() is the IRC network's settings, such as addresses and bot nicks; the
        // plain network() is the HTTP manager. The two are easily confused in the accessors below.
        auto status = std::make_unique<RadioStatusNotifier>(&network(), irc().network().webApiBase,
                                                            m_options.radioStatus);
        // A successful status names the live DJ, or says there is none.
        connect(status.get(), &StateNotifier::changed, this, [this, s = status.get()] {
            const std::optional<RadioStatus> &st = s->value().status;
            // Results still loading, or without a status, leave the live DJ as it was. Otherwise a
            // status with isLive true and streamerName "DJ1" sets "DJ1", and one with isLive false
            // sets nullopt, meaning nobody is live. The notifier is fetched inside the handler, so
            // the first usable status creates it if no one has yet.
            if (st && !s->value().loading)
                liveDj().setFromStatus(st->isLive ? std::optional<QString>(st->streamerName)
                                                  : std::nullopt);
        });
        return status;
    });
}

LiveDjNotifier &AppState::liveDj()
{
    return lazy(m_liveDj, [this] {
        auto dj = std::make_unique<LiveDjNotifier>();
        // The bot nicks are read once, when the notifier is built, and the listener keeps that
        // copy.
        const RadioBotLines::BotNicks nicks{irc().network().radioBotNick,
                                            irc().network().radioSongBotNick};
        // The raw pointer stays valid when dj is returned, since moving a unique_ptr doesn't move
        // the object. Messages that classifyDjPresence doesn't recognise are ignored. This is the
        // second source for the live DJ, beside the radio status.
        irc().messageListeners.add(dj.get(), [d = dj.get(), nicks](const ChatMessage &m) {
            if (const auto event = RadioBotLines::classifyDjPresence(m, nicks))
                d->onBotEvent(*event);
        });
        return dj;
    });
}

RadioProvider &AppState::radio()
{
    return lazy(m_radio, [this] {
        return std::make_unique<RadioProvider>(preferences(), network(), irc().network(),
                                               radioService(), radioStatus(), m_options.radio);
    });
}

ThemeNotifier &AppState::theme()
{
    return lazy(m_theme, [this] {
        return std::make_unique<ThemeNotifier>(preferences(), m_options.themes);
    });
}

SongSocialNotifier &AppState::songSocial()
{
    // Building this also builds the radio status, the live DJ and the radio provider, so the bot
    // listener is in place from here on.
    return lazy(m_songSocial, [this] {
        return std::make_unique<SongSocialNotifier>(irc(), radioStatus(), &liveDj(), &radio(),
                                                    m_options.songSocial);
    });
}

SystemNotifier &AppState::systemNotifier()
{
    return lazy(m_systemNotifier,
                [this] { return std::make_unique<SystemNotifier>(m_platform.notifications); });
}

VoiceAssistant &AppState::voiceAssistant()
{
    return lazy(m_voiceAssistant, [this] {
        // The speech handles are passed on as the platform gave them, possibly null. The address
        // is a plain join of base and path, with no separator added.
        return std::make_unique<VoiceAssistant>(
            m_platform.speechOutput, m_platform.speechInput,
            irc().network().webApiBase + kVoiceAssistantApiPath.toString());
    });
}

KeepAliveService &AppState::keepAlive()
{
    return lazy(m_keepAlive,
                [this] { return std::make_unique<KeepAliveService>(m_options.keepAlive); });
}

VoiceRoomService &AppState::voiceRooms()
{
    return lazy(m_voiceRooms, [this] {
        return std::make_unique<VoiceRoomService>(irc().network().webApiBase, &network(),
                                                  m_options.voiceRooms);
    });
}

VideoCallAccount &AppState::videoCallAccount()
{
    return lazy(m_videoCallAccount, [] { return std::make_unique<VideoCallAccount>(); });
}

AvatarState &AppState::avatars()
{
    return lazy(m_avatars, [this] { return std::make_unique<AvatarState>(*this); });
}

ScoreSync &AppState::scoreSync()
{
    return lazy(m_scoreSync, [this] {
        // Fetching the sweep first also fills m_avatars, which the QPointer below reads directly.
        ChannelWhoisSweep &sweep = avatars().whoisSweep();
        auto sync = std::make_unique<ScoreSync>(irc());
        // Neither starts while the other runs; the sweep outlives the score pass.
        sync->setOtherPass([&sweep] { return sweep.running(); });
        // The score pass is destroyed before the avatars, so the sweep holds it through a
        // QPointer; once it is gone the answer is simply false.
        sweep.setOtherPass(
            [pass = QPointer<ScoreSync>(sync.get())] { return pass && pass->running(); });
        // The service's own refresh waits for either.
        irc().otherWhoisPassRunning = [pass = QPointer<ScoreSync>(sync.get()),
                                       avatars = QPointer<AvatarState>(m_avatars.get())] {
            return (pass && pass->running()) || (avatars && avatars->whoisSweep().running());
        };
        return sync;
    });
}

GuardedFetcher &AppState::guardedFetcher()
{
    // The limits come from the options, whose default timeout is 5000 ms, and they apply to
    // whatever is loaded through this one fetcher.
    return lazy(m_guardedFetcher,
                [this] { return std::make_unique<GuardedFetcher>(network(), m_options.fetchLimits); });
}

LinkPreviewStore &AppState::linkPreviews()
{
    // Ordinary links go through the limited fetcher, while the video client works on the plain
    // HTTP manager. Both are declared earlier in the header, so they outlive this store.
    return lazy(m_linkPreviews, [this] {
        return std::make_unique<LinkPreviewStore>(guardedFetcher(), &videoPreviews());
    });
}

MessageTranslator &AppState::translator()
{
    return lazy(m_translator, [this] {
        return std::make_unique<MessageTranslator>(
            network(), irc().network().translationApiBase, m_options.translator);
    });
}

AutoTranslation &AppState::autoTranslation()
{
    // Shares the translator and the channel list with anyone else who asks for them, so a change
    // to that list is seen here too.
    return lazy(m_autoTranslation, [this] {
        return std::make_unique<AutoTranslation>(translator(), autoTranslateChannels());
    });
}

VideoPreviewClient &AppState::videoPreviews()
{
    return lazy(m_videoPreviews, [this] {
        return std::make_unique<VideoPreviewClient>(network(), irc().network().oembedEndpoint,
                                                    m_options.videoPreviews);
    });
}
