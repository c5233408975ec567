/*
 * Drives the login form from its first values to a registered IRC session. Construction fills the
 * fields, and startUp() then loads the saved login, merges what a logout or server switch left
 * behind and, at the app's start, connects as a radio guest. Connects from the form, the radio
 * start and the automatic rejoin meet in runConnect(), which lets one through at a time;
 * connectSteps() validates and handles failure, and attempt() tries the servers and fills the
 * shared LoginSession. Views follow changed() and loggedIn(). Coroutines check a QPointer to this
 * state after an await, since the screen can be gone by then.
 */
#include "state/login/login_state.h"

#include "models/app_defaults.h"

#include "base/app_error.h"
#include "base/first_frame.h"
#include "base/log.h"
#include "base/owned_wait.h"
#include "services/irc/irc_service.h"
#include "state/account/nick_identify_prompt.h"
#include "state/app/app_start.h"
#include "state/app/app_state.h"
#include "state/app/preference_store.h"
#include "state/login/nick_rules.h"
#include "state/settings/display_settings.h"
#include "state/settings/notification_settings_notifier.h"
#include "state/settings/privacy_settings.h"

#include <QCoreApplication>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>
#include <qcoro/qcorosignal.h>

namespace {

const QString kRadioChannel = QStringLiteral("#vexariaradio");

QString boolText(bool b)
{
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

LoginScreenState::LoginScreenState(AppState &app, LoginEntry entry, LoginTimings timings,
                                   QObject *parent)
    : QObject(parent)
    , m_app(app)
    , m_session(LoginSession::of(app))
    , m_irc(app.irc())
    , m_entry(entry)
    , m_timings(timings)
{
    // Runs inside the constructor, when nobody can be connected to changed() yet, so initState()
    // sets fields without emitting. The asynchronous part is left to startUp(), which has to be
    // called separately.
    initState();
}

LoginScreenState::~LoginScreenState()
{
    // The listener's lambda captures this, so it must not stay registered beyond this object.
    if (m_nickListener)
        m_irc.ownNickListeners.remove(*m_nickListener);
    if (m_probe)
        m_probe->abort();
}

void LoginScreenState::initState()
{
    const NetworkConfig &network = m_irc.network();
    m_host = network.primaryServer;
    m_port = QString::number(network.tlsPort);
    m_versionText = kAppVersionLabel.toString();

    // Only the app's start opens on the radio's full-screen connecting view.
    if (m_entry == LoginEntry::AppStart) {
        m_fullScreenProgress = true;
        m_connecting = true;
    }
    m_irc.autoJoinDefaultChannel = false;
    m_session.nickIdentifyModalAllowed.set(false);
    TLOG(QStringLiteral("🔐 [LOGIN] nickIdentifyModalAllowed = false"));
    m_nick = NickRules::radioGuestNick();

    bool lookUpContinent = false;
    QList<ServerProfile> candidates;
    if (!m_selectedPreset) {
        candidates = ServerChoice::candidates(network);
        // The preselected server fills the form immediately, so there is something to connect to
        // while the country lookup is still to come or if it fails.
        if (const std::optional<ServerProfile> first = ServerChoice::preselect(candidates)) {
            m_selectedPreset = first;
            m_host = first->host;
            m_port = QString::number(first->port);
            // The continent decides only when no server was chosen before.
            lookUpContinent = !m_session.serverProfile().value();
        }
    }
    // The web lookups wait for the first frame: their first request loads the TLS backend.
    FirstFrame::after(this, [this, lookUpContinent, candidates] {
        if (lookUpContinent)
            StartUp::runDetached(chooseServerByContinent(candidates),
                                 QStringLiteral("LoginScreen.chooseServerByContinent"));
        StartUp::runDetached(loadChannelDirectory(),
                             QStringLiteral("LoginScreen.loadChannelDirectory"));
    });
}

// Refines the preselected server by the country the lookup reports. The code may be missing;
// regionOf() and choose() take that case too. Host and port are compared with the preselection
// afterwards: if it was port 6697 and the user has typed 6667 meanwhile, the answer is logged and
// dropped.
QCoro::Task<> LoginScreenState::chooseServerByContinent(QList<ServerProfile> candidates)
{
    QPointer<LoginScreenState> self(this);
    // A copy, not a reference, because it is used again after the await.
    const NetworkConfig network = m_irc.network();
    // The form holds the preselected server until the user changes it.
    const std::optional<ServerProfile> preselected = ServerChoice::preselect(candidates);
    auto lookup = ServerChoice::fetchCountryCode(m_app.network(), network.geoIpBase,
                                                 m_timings.geoIpTimeoutMs);
    const std::optional<QString> code = co_await std::move(lookup);
    if (!self)
        co_return;
    const ServerChoice::Region region = ServerChoice::regionOf(code);
    const ServerProfile chosen = ServerChoice::choose(candidates, region, network);
    TLOG(ServerChoice::logLine(code, region));
    // A server the user typed or chose while the answer was on its way is theirs: it stays.
    if (!preselected || m_host != preselected->host ||
        m_port != QString::number(preselected->port))
        co_return;
    // Reached only while the form still shows the preselected host and port.
    m_selectedPreset = chosen;
    applyServerProfile(chosen);
}

// ---- Fields ----

void LoginScreenState::setHost(const QString &text)
{
    // Unchanged text returns before the signal, so a view that writes the field back on changed()
    // does not loop, and no new probe is started for the same address.
    if (text == m_host)
        return;
    m_host = text;
    Q_EMIT changed();
    probeServer();
}

void LoginScreenState::setPort(const QString &text)
{
    if (text == m_port)
        return;
    // Kept as typed, even when it is no number; probeServer() and connectSteps() parse it when
    // they need it.
    m_port = text;
    Q_EMIT changed();
    probeServer();
}

void LoginScreenState::setNick(const QString &text)
{
    if (text == m_nick)
        return;
    m_nick = text;
    Q_EMIT changed();
}

void LoginScreenState::setChannel(const QString &text)
{
    if (text == m_channel)
        return;
    m_channel = text;
    Q_EMIT changed();
}

void LoginScreenState::setPassword(const QString &text)
{
    if (text == m_password)
        return;
    m_password = text;
    Q_EMIT changed();
}

bool LoginScreenState::simpleMode() const
{
    return m_app.simpleMode().value();
}

void LoginScreenState::setSimpleMode(bool on)
{
    // The settings home toggles it as well; both go through its one owner.
    if (on != m_app.simpleMode().value())
        m_app.simpleMode().toggle();
    Q_EMIT changed();
}

void LoginScreenState::applyServerProfile(const ServerProfile &profile)
{
    // Writes the fields directly instead of through setHost() and setPort(), which would start a
    // probe for each. A caller that wants one calls probeServer() afterwards, as startUp() does.
    m_host = profile.host;
    m_port = QString::number(profile.port);
    Q_EMIT changed();
}

void LoginScreenState::selectMode(LoginMode mode)
{
    m_mode = mode;
    // Remembering follows the mode: choosing a registered login switches it on, choosing guest
    // switches it off and empties the password.
    m_rememberIdentify = mode == LoginMode::Registered;
    if (mode == LoginMode::Guest)
        m_password.clear();
    Q_EMIT changed();
}

void LoginScreenState::randomizeNick()
{
    m_nick = NickRules::radioGuestNick();
    Q_EMIT changed();
}

void LoginScreenState::togglePasswordHidden()
{
    m_passwordHidden = !m_passwordHidden;
    Q_EMIT changed();
}

void LoginScreenState::setGender(const QString &letter)
{
    // Held here only; attempt() passes it to the notification settings once the server has
    // accepted the login.
    m_gender = letter;
    Q_EMIT changed();
}

void LoginScreenState::setReconnectOnOpen(bool on)
{
    m_reconnectOnOpen = on;
    // Stored at once rather than after a successful login, so the choice survives even if the user
    // never connects.
    m_app.preferences().setBool(QString::fromLatin1(LoginPreferences::kAutoReconnectEnabled), on);
    Q_EMIT changed();
}

void LoginScreenState::chooseTheme(const ColorTheme &theme)
{
    m_app.theme().selectPreset(theme);
    Q_EMIT changed();
}

// ---- Channel directory ----

QCoro::Task<> LoginScreenState::loadChannelDirectory()
{
    QPointer<LoginScreenState> self(this);
    // The built-in list is shown first, and the loading flag is already off, so the form is usable
    // during the request. The fetched list then replaces it.
    m_directory = ChannelDirectory::defaults();
    m_directoryLoading = false;
    Q_EMIT changed();
    auto fetching = ChannelDirectory::fetch(m_app.network(), m_irc.network().webApiBase,
                                            m_timings.directoryTimeoutMs);
    QList<ChannelDirectoryEntry> entries = co_await std::move(fetching);
    if (!self)
        co_return;
    m_directory = entries;
    m_directoryLoading = false;
    Q_EMIT changed();
}

// ---- Probe ----

void LoginScreenState::probeServer()
{
    // Opens a connection to the server in the form and drops it as soon as it stands; no result is
    // recorded. Plain sockets are done at connected, TLS ones at encrypted. It starts nothing for
    // a blank host or when probing is switched off in the timings.
    const QString host = m_host.trimmed();
    if (host.isEmpty() || !m_timings.probeServers)
        return;
    // One probe at a time: the one for the previous host or port is aborted before the next
    // starts.
    if (m_probe) {
        m_probe->abort();
        m_probe->deleteLater();
    }
    const int port = LoginFlow::parsePort(m_port);
    const bool tls = ServerProfiles::usesTls(port, m_irc.network());
    QAbstractSocket *socket = nullptr;
    if (tls) {
        auto *ssl = new QSslSocket(this);
        const QString ca = m_irc.network().trustedCaFile;
        if (!ca.isEmpty()) {
            // sslConfiguration() returns a copy, so the extra CA has to be set back on the socket,
            // and before connecting, because the handshake uses it.
            QSslConfiguration config = ssl->sslConfiguration();
            config.addCaCertificates(ca);
            ssl->setSslConfiguration(config);
        }
        QObject::connect(ssl, &QSslSocket::encrypted, ssl, [ssl] { ssl->abort(); });
        // A certificate error ends the probe as well; errors are not ignored here.
        QObject::connect(ssl, &QSslSocket::sslErrors, ssl, [ssl] { ssl->abort(); });
        ssl->connectToHostEncrypted(host, quint16(port));
        socket = ssl;
    } else {
        socket = new QTcpSocket(this);
        QObject::connect(socket, &QAbstractSocket::connected, socket,
                         [socket] { socket->abort(); });
        socket->connectToHost(host, quint16(port));
    }
    ++m_probesStarted;
    m_probe = socket;
    // Whatever the outcome, the socket goes once it is done or its time is up.
    QObject::connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
    QObject::connect(socket, &QAbstractSocket::errorOccurred, socket, &QObject::deleteLater);
    // The socket is the timer's context object, so if it was deleted earlier the lambda does not
    // run on a dangling pointer.
    QTimer::singleShot(tls ? m_timings.probeTlsTimeoutMs : m_timings.probePlainTimeoutMs, socket,
                       [socket] {
                           socket->abort();
                           socket->deleteLater();
                       });
}

// ---- Start-up ----

void LoginScreenState::loadPreferencesInto(const SavedLogin &saved)
{
    // Values that were not saved leave the field as initState() set it, so on a first start the
    // generated guest nick stays.
    if (!saved.nick.isEmpty())
        m_nick = saved.nick;
    if (!saved.channel.isEmpty())
        m_channel = saved.channel;
    if (saved.rememberIdentify)
        m_rememberIdentify = *saved.rememberIdentify;
    if (!saved.password.isEmpty()) {
        // A remembered password belongs to a registered login: the form comes back as one.
        m_password = saved.password;
        m_mode = LoginMode::Registered;
    }
    if (saved.reconnectOnOpen)
        m_reconnectOnOpen = *saved.reconnectOnOpen;
    m_userDisconnected = saved.userDisconnected;
    if (!saved.credentialError.isEmpty())
        m_notice = saved.credentialError;
}

// Runs after the preferences and the session have filled the form and overrides both. Logged in as
// "Luna", changed to "Sol" with /nick, then logged out: the form shows "Sol" as a guest without
// password. Had the nick stayed "Luna", the form would be registered again, with the password only
// if the saved nick is "Luna" too.
void LoginScreenState::restoreEndedLogin(const LoginSession::EndedLogin &ended,
                                         const SavedLogin &saved)
{
    // The nick at the logout can be empty; the one the login was made with stands in for it.
    const QString nick = ended.nick.isEmpty() ? ended.loginNick : ended.nick;
    if (!nick.isEmpty())
        m_nick = nick;
    if (!ended.channel.isEmpty())
        m_channel = ended.channel;
    // Registered again only under the nick it was made with; the remembered password only
    // with its own nick.
    if (ended.registered && nick == ended.loginNick) {
        m_mode = LoginMode::Registered;
        if (nick != saved.nick)
            m_password.clear();
    } else {
        m_mode = LoginMode::Guest;
        m_password.clear();
    }
}

QCoro::Task<> LoginScreenState::startUp()
{
    // A second call returns at once, so the radio start cannot run twice for one screen.
    if (m_startedUp)
        co_return;
    m_startedUp = true;
    QPointer<LoginScreenState> self(this);

    std::optional<QString> loadError;
    SavedLogin saved;
    try {
        auto loading = LoginPreferences::load(m_app.preferences(), m_app.credentials());
        saved = co_await std::move(loading);
    } catch (const std::exception &e) {
        // A failed load is not fatal: the error is logged below and the form keeps the values from
        // initState().
        loadError = ::errorText(e);
    }
    if (!self)
        co_return;
    if (loadError)
        TLOG(QStringLiteral("🔍 [LOGIN] Error cargando preferencias: %1").arg(*loadError));
    else
        loadPreferencesInto(saved);
    // What the radio start sets aside, and gives back should it fail.
    FormSnapshot loaded{m_mode, m_nick, m_channel, m_password, m_rememberIdentify};
    Q_EMIT changed();

    ServerProfileNotifier &profiles = m_session.serverProfile();
    if (const std::optional<ServerProfile> preset = profiles.value()) {
        m_selectedPreset = preset;
        applyServerProfile(*preset);
    }
    probeServer();

    // A switch's logout runs on its own and may already have cleared the session's channel:
    // what the switch handed over counts as set, or the network's channel would replace it.
    const std::optional<ServerSwitchHandover> handover =
        m_entry == LoginEntry::AfterServerSwitch ? m_session.takeHandover() : std::nullopt;
    // A handover with neither a current channel nor a list counts as none, and the network's
    // channel is then used.
    const bool handedOver =
        handover && (!handover->currentChannel.isEmpty() || !handover->channels.isEmpty());
    const QString defaultChannel = m_irc.network().defaultChannel;
    // Applies only when nothing says where to go: no handover, no current channel and no list. It
    // also replaces a channel read from the preferences; the snapshot taken above still has that
    // one, and restoreEndedLogin() puts back the ended session's.
    if (!handedOver && m_session.currentChannel.value().isEmpty() &&
        m_session.autoJoinChannels.value().isEmpty()) {
        m_session.currentChannel.set(defaultChannel);
        m_session.activeConversation.set(defaultChannel);
        m_session.autoJoinChannels.set({defaultChannel});
        m_channel = defaultChannel;
    }

    QString currentChannel = m_session.currentChannel.value();
    QString currentNick = m_session.currentNick.value();
    const QStringList autoJoin = m_session.autoJoinChannels.value();
    // The handover wins over the session's values, which the running logout may have emptied at
    // this point or may still empty.
    if (handover) {
        if (!handover->currentChannel.isEmpty())
            currentChannel = handover->currentChannel;
        if (!handover->nick.isEmpty())
            currentNick = handover->nick;
    }
    const bool autoJoinPossible =
        !currentNick.isEmpty() && (!currentChannel.isEmpty() || !autoJoin.isEmpty());
    // Without a chosen server this block is skipped, so there is no automatic rejoin either.
    if (const std::optional<ServerProfile> preset = profiles.value()) {
        m_selectedPreset = preset;
        applyServerProfile(*preset);
        // A private conversation is no channel: its nick would be joined as "#nick".
        if (currentChannel.startsWith(u'#'))
            m_channel = currentChannel;
        else if (!autoJoin.isEmpty())
            m_channel = autoJoin.first();
        if (!currentNick.isEmpty()) {
            // The remembered password goes with its own nick only.
            if (currentNick != saved.nick && m_mode == LoginMode::Registered) {
                // connectSteps() refuses a registered login with an empty password, so the mode
                // has to drop to guest together with it.
                m_mode = LoginMode::Guest;
                m_password.clear();
                m_rememberIdentify = false;
            }
            m_nick = currentNick;
        }
        Q_EMIT changed();
        // A server switch asked to reconnect; otherwise only the user's switch and setting do.
        const bool wanted =
            m_entry == LoginEntry::AfterServerSwitch || (!m_userDisconnected && m_reconnectOnOpen);
        // After a switch the rejoin is scheduled even if the user had logged out earlier.
        // Otherwise it takes both the reconnect setting and a last session that was not ended by
        // logout. The timer belongs to this object and does not fire once it is destroyed.
        if (autoJoinPossible && wanted) {
            QTimer::singleShot(m_timings.autoJoinDelayMs, this, [this] {
                StartUp::runDetached(autoJoinAfterServerChange(),
                                     QStringLiteral("LoginScreen.autoJoinAfterServerChange"));
            });
        }
    }

    if (m_entry == LoginEntry::AfterLogout && m_session.endedLogin)
        restoreEndedLogin(*m_session.endedLogin, saved);
    // After a logout or a switch the form is now ready; only the app's start goes on to connect
    // from here.
    if (m_entry != LoginEntry::AppStart) {
        Q_EMIT changed();
        co_return;
    }

    // The radio start: every start of the app enters as a radio guest. Should it fail, the saved
    // login comes back; without a saved channel, the one the steps above chose (the network's
    // on a first start), so that "Entrar" needs no more typing.
    if (loaded.channel.trimmed().isEmpty())
        loaded.channel = m_channel;
    // Kept until the outcome is known: endProgress() puts it back into the form after a failure,
    // attempt() drops it on success.
    m_beforeRadio = loaded;
    m_userDisconnected = false;
    m_mode = LoginMode::Guest;
    m_password.clear();
    m_rememberIdentify = false;
    m_fullScreenProgress = true;
    m_connecting = true;
    m_errorText.reset();
    m_channel = kRadioChannel;
    // attempt() takes its channels from the session rather than from the form for automatic
    // connects, so the radio channel has to be set here as well as in the field.
    m_session.currentChannel.set(kRadioChannel);
    m_session.activeConversation.set(kRadioChannel);
    m_session.autoJoinChannels.set({kRadioChannel});
    // A radio guest nick already in the form is kept; a nick of the user's own is swapped for a
    // generated one.
    if (!NickRules::isRadioGuestNick(m_nick.trimmed()))
        m_nick = NickRules::radioGuestNick();
    Q_EMIT changed();

    // Connection failures are handled inside connectSteps(). What arrives here is an exception
    // from outside attempt(), such as one from the disconnect that follows a failure.
    std::optional<QString> error;
    try {
        auto connecting = runConnect(Origin::RadioStart);
        co_await std::move(connecting);
    } catch (const std::exception &e) {
        error = ::errorText(e);
    }
    if (!self)
        co_return;
    if (error) {
        TLOG(QStringLiteral("📻 [VEXARIA] ❌ Error en auto-conexión: %1").arg(*error));
        m_fullScreenProgress = false;
        m_connecting = false;
        m_errorText = LoginFlow::radioFailureText();
        Q_EMIT changed();
    }
}

QCoro::Task<> LoginScreenState::autoJoinAfterServerChange()
{
    QPointer<LoginScreenState> self(this);
    const QString host = m_host.trimmed();
    const QString nick = m_nick.trimmed();
    const QString channel = m_channel.trimmed();
    // Incomplete fields are only logged: the user did not press anything, so no error is shown.
    if (host.isEmpty() || nick.isEmpty() || channel.isEmpty()) {
        TLOG(QStringLiteral(
                 "🔍 [AUTOJOIN] ⚠️ Campos incompletos - host: %1, nick: %2, channel: %3")
                 .arg(boolText(!host.isEmpty()), boolText(!nick.isEmpty()),
                      boolText(!channel.isEmpty())));
        co_return;
    }
    // Checked before the progress is switched on. runConnect() would return silently if another
    // connect were running, and m_connecting would then have been set on its behalf.
    if (m_connectGuard)
        co_return;
    // The inline progress: the full-screen view belongs to the radio start.
    m_connecting = true;
    Q_EMIT changed();
    std::optional<QString> error;
    try {
        auto connecting = runConnect(Origin::Automatic);
        co_await std::move(connecting);
    } catch (const std::exception &e) {
        error = ::errorText(e);
    }
    if (!self)
        co_return;
    if (error) {
        TLOG(QStringLiteral("🔍 [AUTOJOIN] ❌ Error en conexión: %1").arg(*error));
        m_connecting = false;
        m_fullScreenProgress = false;
        m_errorText = QStringLiteral("Error en auto-join: %1").arg(*error);
        Q_EMIT changed();
    }
}

// ---- Connect ----

void LoginScreenState::onConnectPressed()
{
    StartUp::runDetached(connect(), QStringLiteral("LoginScreen.connect"));
}

void LoginScreenState::quickConnect()
{
    // Covers a connect that is running as well as the stretch of it where only one of the two
    // flags is set, such as the bouncer prompt.
    if (m_connecting || m_connectGuard)
        return;
    m_mode = LoginMode::Guest;
    m_rememberIdentify = false;
    m_password.clear();
    // Only empty fields are filled in; a nick or channel the user typed is used as it stands.
    if (m_nick.isEmpty())
        m_nick = NickRules::quickGuestNick();
    if (m_channel.isEmpty())
        m_channel = m_irc.network().defaultChannel;
    Q_EMIT changed();
    onConnectPressed();
}

QCoro::Task<> LoginScreenState::connect()
{
    auto running = runConnect(Origin::Form);
    co_await std::move(running);
}

QCoro::Task<> LoginScreenState::pause(int ms)
{
    // Zero or less skips the wait without suspending.
    if (ms <= 0)
        co_return;
    // Ends with OwnerGone when this state goes first, rather than staying suspended for good.
    auto pausing = delayOwnedBy(this, ms);
    co_await std::move(pausing);
}

void LoginScreenState::setStep(int step)
{
    m_connectStep = step;
    Q_EMIT changed();
}

void LoginScreenState::endProgress()
{
    // Ends an attempt that did not get through. The error text is left alone, so callers set it
    // before or after as they need. On success it is not called.
    m_connecting = false;
    m_fullScreenProgress = false;
    if (m_beforeRadio) {
        // The radio start did not get through: the saved login is the form again.
        m_mode = m_beforeRadio->mode;
        m_nick = m_beforeRadio->nick;
        m_channel = m_beforeRadio->channel;
        m_password = m_beforeRadio->password;
        m_rememberIdentify = m_beforeRadio->rememberIdentify;
        // Cleared so that a later failure, from the form this time, does not overwrite what the
        // user has typed since.
        m_beforeRadio.reset();
    }
    Q_EMIT changed();
}

void LoginScreenState::refuse(const QString &text)
{
    // Set before endProgress(), whose changed() then shows the form and the error in one update.
    m_errorText = text;
    endProgress();
}

// The single gate for connects. While one is running a second call returns without a signal or an
// error. The guard is released whether the steps succeed, refuse or throw, and an exception is
// passed on as AppError only after that.
QCoro::Task<> LoginScreenState::runConnect(Origin origin)
{
    if (m_connectGuard)
        co_return;
    m_connectGuard = true;
    QPointer<LoginScreenState> self(this);
    std::optional<QString> unexpected;
    try {
        auto steps = connectSteps(origin);
        co_await std::move(steps);
    } catch (const std::exception &e) {
        unexpected = ::errorText(e);
    }
    // If the state is gone there is no guard to release and nobody to tell, so an exception is
    // dropped here.
    if (!self)
        co_return;
    m_connectGuard = false;
    if (unexpected)
        throw AppError(*unexpected);
}

// Validates the form, asks for bouncer credentials where needed and runs attempt(). The checks go
// from password to nick characters to empty fields, and the first that fails sets the only error
// shown. Nothing is sent to the server before all of them pass.
QCoro::Task<> LoginScreenState::connectSteps(Origin origin)
{
    QPointer<LoginScreenState> self(this);
    PreferenceStore &prefs = m_app.preferences();
    prefs.setBool(QString::fromLatin1(LoginPreferences::kAgeOver14), true);
    prefs.setBool(QString::fromLatin1(LoginPreferences::kRulesAccepted), true);

    const bool registered = m_mode == LoginMode::Registered;
    // A guest never sends a password, whatever the field still holds.
    const QString password = registered ? m_password.trimmed() : QString();
    if (registered && password.isEmpty()) {
        refuse(LoginFlow::missingPasswordText());
        co_return;
    }
    const QString host = m_host.trimmed();
    const int port = LoginFlow::parsePort(m_port);
    // Tested on the text as typed, because sanitizeNick() below may alter it and hide what the
    // user has to correct.
    if (NickRules::hasInvalidNickCharacters(m_nick)) {
        refuse(LoginFlow::invalidNickText());
        co_return;
    }
    const QString nick = NickRules::sanitizeNick(m_nick);
    const QString channel = m_channel.trimmed();
    TLOG(QStringLiteral("🔍 [LOGIN] Nick escrito: \"%1\" -> saneado: \"%2\"").arg(m_nick, nick));
    // Looks at the sanitized nick, so one that has nothing left after cleaning is refused as
    // incomplete.
    if (host.isEmpty() || nick.isEmpty() || channel.isEmpty()) {
        refuse(LoginFlow::incompleteText());
        co_return;
    }

    std::optional<QString> znc;
    if (ServerProfiles::isBouncer(host, port, m_irc.network())) {
        // zncPrompt is a callback the view may leave unset. No callback and no credentials from it
        // end the same way: progress stops quietly and no error is set, as after a cancel.
        if (zncPrompt) {
            auto asking = zncPrompt();
            znc = co_await std::move(asking);
            if (!self)
                co_return;
        }
        if (!znc) {
            endProgress();
            co_return;
        }
    }

    // Switched on only now, so neither a refused form nor the prompt is covered by the progress
    // view.
    m_connecting = true;
    m_errorText.reset();
    m_connectStep = 0;
    Q_EMIT changed();

    // co_await is not allowed inside a catch handler, so the text is carried out of it and the
    // disconnect is awaited below.
    std::optional<QString> error;
    try {
        auto trying = attempt(origin, nick, host, port, znc, password);
        co_await std::move(trying);
    } catch (const std::exception &e) {
        error = ::errorText(e);
    }
    if (!self)
        co_return;
    // On success m_connecting stays set; attempt() has already emitted loggedIn().
    if (!error)
        co_return;

    // Nothing may register behind the error the user sees: no open socket, no reconnect.
    auto quitting = m_irc.disconnect();
    co_await std::move(quitting);
    if (!self)
        co_return;
    // The error is shown while the progress is still up, for failurePauseMs, and only then does
    // endProgress() bring the form back.
    m_errorText = LoginFlow::classifyError(*error);
    setStep(4);
    co_await pause(m_timings.failurePauseMs);
    if (!self)
        co_return;
    endProgress();
}

// Tries the candidate servers in turn until one registers the nick, then settles the password,
// fills the shared session, joins the channels and stores the login. It throws when no candidate
// works, which connectSteps() turns into the error on screen. The arguments are taken by value
// because the coroutine goes on using them after it has suspended.
QCoro::Task<> LoginScreenState::attempt(Origin origin, QString nick, QString host, int port,
                                        std::optional<QString> zncCredentials, QString password)
{
    QPointer<LoginScreenState> self(this);
    const NetworkConfig network = m_irc.network();
    const bool tls = ServerProfiles::usesTls(port, network);
    TLOG(QStringLiteral("🔐 [ZNC] Puerto: %1, SSL: %2").arg(port).arg(boolText(tls)));

    // A retry on the same screen replaces the listener of the previous attempt; otherwise one
    // would pile up per try.
    if (m_nickListener)
        m_irc.ownNickListeners.remove(*m_nickListener);
    m_nickListener = m_irc.ownNickListeners.add(this, [this](const QString &newNick) {
        m_session.currentNick.set(newNick);
        TLOG(QStringLiteral("🔍 [LOGIN] Nick actualizado en provider: %1").arg(newNick));
    });
    setStep(1);

    const QList<ServerCandidate> candidates =
        LoginFlow::candidates(host, port, zncCredentials.has_value(), network);
    // Set before connecting, since SASL takes place during registration. For a guest the text is
    // empty, which replaces the password of an earlier login.
    m_irc.setSaslPassword(password);
    m_irc.setIdentifyPassword(password);
    // Without a password the nick may turn out to be registered: identification is offered.
    m_session.nickIdentifyModalAllowed.set(password.isEmpty());
    m_session.identifyPrompt().clear();
    TLOG(QStringLiteral("🔐 [LOGIN] nickIdentifyModalAllowed = %1")
             .arg(boolText(password.isEmpty())));

    // A logout still closing the last session finishes before a new one starts.
    auto waiting = m_session.waitForLogout();
    // Without this wait the old logout could disconnect the new connection, or empty the nick and
    // channel set further down.
    co_await std::move(waiting);
    if (!self)
        co_return;

    QString lastError;
    bool registered = false;
    // Stops at the first server that registers: if the first of three fails and the second
    // answers, the third is not contacted. The step goes to 2 again for each server that connects.
    for (qsizetype i = 0; i < candidates.size() && !registered; ++i) {
        const ServerCandidate c = candidates.at(i);
        std::optional<QString> failure;
        try {
            auto connecting =
                m_irc.connect(c.host, nick, c.port, c.tls, zncCredentials.value_or(QString()));
            co_await std::move(connecting);
            if (!self)
                co_return;
            setStep(2);
            auto registering = m_irc.waitForRegistration(m_timings.registrationTimeoutMs);
            co_await std::move(registering);
            registered = true;
        } catch (const std::exception &e) {
            failure = ::errorText(e);
        }
        if (!self)
            co_return;
        if (failure) {
            lastError = *failure;
            TLOG(QStringLiteral("🔁 [LOGIN] Registro falló en %1:%2 (%3)")
                     .arg(c.host)
                     .arg(c.port)
                     .arg(*failure));
            // The pause lies between candidates only, so two failing servers cost one pause and
            // the last failure is reported without delay.
            if (i + 1 < candidates.size()) {
                co_await pause(m_timings.candidatePauseMs);
                if (!self)
                    co_return;
            }
        }
    }
    // Only the last candidate's failure reaches the user; the earlier ones are in the log.
    if (!registered)
        throw AppError(lastError);

    // A password the server refused is no use to the nick service either, nor for the next
    // connection: the session goes on unidentified and the user is told so.
    const bool refused = !password.isEmpty() && m_irc.saslRefused();
    // Three outcomes for a login with a password: refused by SASL, so it is wiped; accepted by
    // SASL, so it is kept for later connections; or SASL did neither, and the nick service is
    // asked to identify the nick.
    if (refused) {
        m_irc.setSaslPassword(QString());
        m_irc.setIdentifyPassword(QString());
    } else if (!password.isEmpty()) {
        m_irc.setIdentifyPassword(password);
        if (!m_irc.saslSucceeded())
            m_irc.identifyNick(password);
    }
    const QString channel = m_channel.trimmed();
    if (zncCredentials)
        m_irc.addSystemMessage(channel, QString::fromUtf8(LoginFlow::kZncJoinedText));
    // The server may have given another nick (in use, or the bouncer's own).
    const QString confirmed = m_irc.nick().isEmpty() ? nick : m_irc.nick();
    // If "Luna" was asked for and the server gave "Luna_", the session shows "Luna_". The result
    // of keptNick() is what goes into the ended login and the preferences.
    m_session.currentNick.set(confirmed);
    const QString kept = LoginFlow::keptNick(confirmed, nick);
    // Only the mode and the login nick are filled in; logout() adds the final nick and channel.
    m_session.endedLogin = LoginSession::EndedLogin{m_mode == LoginMode::Registered, kept};
    // Set on each login, so a notice left from an earlier one disappears when the password was not
    // refused.
    m_session.credentialNotice.set(refused ? LoginFlow::passwordRefusedText(nick) : QString());
    if (refused)
        m_irc.addSystemMessage(channel,
                               QStringLiteral("⚠️ ") + LoginFlow::passwordRefusedText(nick));
    // An untouched gender field leaves the stored setting as it is.
    if (!m_gender.isEmpty())
        m_app.notificationSettings().update({.gender = LoginFlow::genderSymbol(m_gender)});

    const QString normalized = LoginFlow::normalizeLoginChannel(channel);
    // Channels left by a switch or the radio start are for the automatic connects; a login
    // the user starts goes to the channel of the form.
    QStringList list = origin == Origin::Form ? QStringList() : m_session.autoJoinChannels.value();
    const QString providerChannel = m_session.currentChannel.value();
    const bool remember = m_rememberIdentify;
    // Empty for a guest, when remembering is off and after a refusal; it feeds both the automatic
    // join and the stored login.
    const std::optional<QString> keptPassword = remember && !password.isEmpty() && !refused
                                                    ? std::optional<QString>(password)
                                                    : std::nullopt;
    LoginFlow::configureAutoJoin(m_irc, list.isEmpty() ? QStringList{normalized} : list,
                                 keptPassword);
    TLOG(QStringLiteral("🔍 [CONNECT] Canales para autojoin: %1").arg(list.join(u',')));
    TLOG(QStringLiteral("🔍 [CONNECT] Canal actual desde provider: %1").arg(providerChannel));
    QString current;
    if (list.isEmpty()) {
        current = normalized;
        TLOG(QStringLiteral("🔍 [CONNECT] Usando canal del formulario: %1").arg(normalized));
    } else {
        // With "#a" and "#b" in the list and "#b" as the session's channel, "#b" is shown; with no
        // channel in the session it is "#a".
        current =
            (origin != Origin::Form && !providerChannel.isEmpty()) ? providerChannel : list.first();
        TLOG(QStringLiteral("🔍 [AUTOJOIN] ✅ %1 canales: %2 (actual: %3)")
                 .arg(list.size())
                 .arg(list.join(u','), current));
    }
    // The two values go together: the chat screen takes the open conversation from them.
    m_session.currentChannel.set(current);
    m_session.activeConversation.set(current);
    // The list is spent; the next login starts from its own form.
    m_session.autoJoinChannels.set({});
    for (const QString &c : std::as_const(m_irc.autoJoinChannels))
        m_irc.joinChannel(c);
    m_irc.setCurrentChannel(IRCService::normalizeChannel(current));
    setStep(3);

    PreferenceStore &prefs = m_app.preferences();
    if (origin == Origin::RadioStart || m_app.privacySettings().incognito()) {
        // The radio guest is not the user's login, and incognito keeps no session data: the
        // saved login stays as it was.
        prefs.setBool(QString::fromLatin1(LoginPreferences::kAutoReconnect), true);
    } else {
        // The saving runs detached and can outlive this screen, so it holds guarded pointers to
        // the session and the store and does not touch this.
        QPointer<LoginSession> session(&m_session);
        QPointer<PreferenceStore> store(&prefs);
        // The lambda captures nothing and receives all it needs as parameters. Parameters are
        // copied into the coroutine's frame, whereas captures would live in the lambda object,
        // which is gone once attempt() returns.
        auto saving = [](QPointer<LoginSession> session, QPointer<PreferenceStore> store,
                         CredentialStore *credentials, QString nick, QString channel, bool remember,
                         std::optional<QString> password, bool refused) -> QCoro::Task<> {
            if (!store)
                co_return;
            auto writing =
                LoginPreferences::save(*store, credentials, nick, channel, remember, password);
            const QString problem = co_await std::move(writing);
            // After a refusal keptPassword is empty, and with remembering on save() then leaves
            // the old secret where it is, so it has to be removed explicitly.
            if (refused && store) {
                // An earlier login may have kept the password the server now refuses.
                auto forgetting = LoginPreferences::forgetPassword(*store, credentials);
                co_await std::move(forgetting);
            }
            // Undoes the false that logout() stores, so the next load() no longer reports that the
            // user disconnected.
            if (store)
                store->setBool(QString::fromLatin1(LoginPreferences::kAutoReconnect), true);
            // Only a real problem is written; an empty result would wipe the notice about a
            // refused password.
            if (session && !problem.isEmpty())
                session->credentialNotice.set(problem);
        };
        StartUp::runDetached(
            saving(session, store, m_app.credentials(), kept, normalized, remember, keptPassword,
                   refused),
            QStringLiteral("LoginPreferences.save"));
    }
    // The radio start got through, so a later endProgress() must not put the saved form back.
    m_beforeRadio.reset();
    setStep(4);
    TLOG(QStringLiteral("✅ [LOGIN] Conectado como %1").arg(confirmed));
    // Emitted last, when nick, channels and ended login are all in the session for receivers to
    // read. Nothing here touches a member afterwards, and the callers check their QPointer, so a
    // receiver may close the screen.
    Q_EMIT loggedIn();
}
