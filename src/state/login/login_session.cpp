/*
 * Holds the session values the login and chat screens share and runs the ways out of a session.
 * Logging out, switching server and exiting all pass through logout(), which cleans up private
 * traffic, disconnects, clears the shared nick and channel and then signals. It suspends several
 * times, so m_logoutsRunning counts the ones in progress and waitForLogout() holds a new login
 * back until the count is zero. switchServer() records a handover before it starts the logout,
 * because the next login screen may appear before or after the values are cleared.
 */
#include "state/login/login_session.h"

#include "base/app_error.h"
#include "base/log.h"
#include "base/owned_wait.h"
#include "state/account/nick_identify_prompt.h"
#include "state/app/app_start.h"
#include "state/app/app_state.h"
#include "state/history/message_history_store.h"
#include "state/history/private_pruning.h"
#include "state/login/login_preferences.h"
#include "state/login/login_flow.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <qcoro/qcorosignal.h>

// The constructor is given the state as parent, so the next call finds the object among the
// state's direct children and the state deletes it with itself.
LoginSession &LoginSession::of(AppState &state)
{
    if (auto *session = state.findChild<LoginSession *>(QString(), Qt::FindDirectChildrenOnly))
        return *session;
    return *new LoginSession(state, &state);
}

LoginSession::LoginSession(AppState &state, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_identifyPrompt(new NickIdentifyPrompt(state.irc(), nickIdentifyModalAllowed, this))
{}

LoginSession::~LoginSession() = default;

ServerProfileNotifier &LoginSession::serverProfile()
{
    // Created and loaded on first use; later calls return the same notifier, so a choice made
    // through one caller is seen by the others.
    if (!m_serverProfile) {
        m_serverProfile = std::make_unique<ServerProfileNotifier>(
            m_state.preferences(), ServerProfiles::visible(m_state.irc().network()));
        m_serverProfile->load();
    }
    return *m_serverProfile;
}

QList<ServerProfile> LoginSession::serverProfiles() const
{
    return ServerProfiles::builtIn(m_state.irc().network());
}

std::optional<ServerProfile> LoginSession::profileInUse()
{
    const QList<ServerProfile> all = serverProfiles();
    if (const std::optional<ServerProfile> chosen = serverProfile().value()) {
        // The chosen profile is looked up again by id in the built-in list, so the entry returned
        // comes from that list. An id that is not in it falls through to the connection's host.
        for (const ServerProfile &p : all) {
            if (p.id == chosen->id)
                return p;
        }
    }
    // The connection's host and port, else its host alone.
    const QString host = m_state.irc().currentHost();
    const int port = m_state.irc().savedPort();
    if (!host.isEmpty()) {
        // Two passes: host and port first, then the host alone. With one host listed on 6667 and
        // then 6697, port 6697 finds the second entry, while port 7000 matches neither and gets
        // the first one on the second pass.
        for (bool withPort : {true, false}) {
            for (const ServerProfile &p : all) {
                if (p.host.compare(host, Qt::CaseInsensitive) == 0 && (!withPort || p.port == port))
                    return p;
            }
        }
    }
    for (const ServerProfile &p : all) {
        if (p.isDefault)
            return p;
    }
    return std::nullopt;
}

QCoro::Task<> LoginSession::logout(QString message)
{
    QPointer<LoginSession> self(this);
    // A count rather than a flag, since a second logout can start while one is suspended, for
    // instance on exit during a server switch.
    ++m_logoutsRunning;
    // Noted now because currentChannel is emptied further down; lastTarget outlives the session.
    if (!currentChannel.value().isEmpty()) {
        activeConversation.set(currentChannel.value());
        lastTarget = currentChannel.value();
    }

    // The conversation with the nick service holds identification traffic: it goes with the
    // session.
    QStringList names{QStringLiteral("nick"), QStringLiteral("nickserv"),
                      QStringLiteral("NickServ"), QStringLiteral("NICKSERV")};
    const QString configured = m_state.irc().network().nickServNick;
    if (!names.contains(configured))
        names.append(configured);
    // One failing name is logged and the loop goes on, so a history error cannot stop the user
    // from logging out.
    for (const QString &name : std::as_const(names)) {
        std::optional<QString> error;
        try {
            auto clearing = m_state.history().clearPrivateHistory(name);
            co_await std::move(clearing);
        } catch (const std::exception &e) {
            error = errorText(e);
        }
        // The session may have been destroyed during the await; no member may be touched before
        // this check.
        if (!self)
            co_return;
        if (error)
            TLOG(QStringLiteral("⚠️ [ChatScreen] Error al limpiar historial de NickServ: %1")
                     .arg(*error));
    }

    // Its lines in other private chats (a notice in the own nick's chat) go too.
    PrivatePruning::pruneNickService(m_state.messages(), configured);

    // Read before the connection goes: it forgets the nick asked for.
    const QString wanted = m_state.irc().requestedNick();
    std::optional<QString> error;
    try {
        auto quitting = m_state.irc().disconnect(message);
        co_await std::move(quitting);
    } catch (const std::exception &e) {
        error = errorText(e);
    }
    if (!self)
        co_return;
    if (error)
        TLOG(QStringLiteral("⚠️ [LOGOUT] Error al desconectar: %1").arg(*error));

    if (endedLogin) {
        // Must run before currentNick and currentChannel are emptied below. A private chat is no
        // channel to return to, so a conversation without "#" in front leaves the channel empty.
        endedLogin->nick = LoginFlow::keptNick(currentNick.value(), wanted);
        const QString shown = currentChannel.value();
        endedLogin->channel = shown.startsWith(u'#') ? shown : QString();
    }
    currentNick.set(QString());
    currentChannel.set(QString());
    m_state.preferences().setBool(QString::fromLatin1(LoginPreferences::kAutoReconnect), false);
    // Lowered before logoutFinished goes out, because waitForLogout() tests the count again when
    // the signal wakes it and would otherwise keep waiting.
    --m_logoutsRunning;
    TLOG(QStringLiteral("👋 [LOGOUT] Sesión cerrada"));
    Q_EMIT logoutFinished();
    Q_EMIT loginScreenRequested(LoginEntry::AfterLogout);
}

QCoro::Task<> LoginSession::waitForLogout()
{
    // A session destroyed mid-wait ends the wait instead of leaving it suspended for good.
    while (m_logoutsRunning > 0) {
        // The loop is needed because each logout signals separately: with two running, the first
        // signal leaves the count at 1 and the wait starts over.
        auto finished = untilSignal(this, &LoginSession::logoutFinished);
        if (!co_await finished)
            throw OwnerGone();
    }
}

void LoginSession::switchServer(const ServerProfile &profile)
{
    const QString nick = currentNick.value();
    const QString current = currentChannel.value();
    QStringList channels;
    const QMap<QString, ChatChannel> &chats = m_state.irc().channels();
    // Only names with "#" are carried over; private chats are also keys of this map but cannot be
    // joined.
    for (auto it = chats.constBegin(); it != chats.constEnd(); ++it) {
        if (it.key().startsWith(u'#'))
            channels.append(it.key());
    }
    TLOG(QStringLiteral("🔍 [SERVER_SWITCH] Nick: %1").arg(nick));
    TLOG(QStringLiteral("🔍 [SERVER_SWITCH] Canal actual: %1").arg(current));
    TLOG(QStringLiteral("🔍 [SERVER_SWITCH] Canales abiertos: %1").arg(channels.join(u',')));
    TLOG(QStringLiteral("🔍 [SERVER_SWITCH] Servidor seleccionado: %1 (%2:%3)")
             .arg(profile.name, profile.host)
             .arg(profile.port));

    serverProfile().setServerProfile(profile);
    TLOG(QStringLiteral("🔍 [SERVER_SWITCH] Servidor guardado en provider: %1 (%2:%3)")
             .arg(profile.name, profile.host)
             .arg(profile.port));
    if (!nick.isEmpty()) {
        currentNick.set(nick);
        TLOG(QStringLiteral("🔍 [SERVER_SWITCH] ✅ Nick guardado en provider: %1").arg(nick));
    }
    if (!channels.isEmpty()) {
        autoJoinChannels.set(channels);
        TLOG(QStringLiteral("🔍 [SERVER_SWITCH] ✅ Canales guardados para autojoin: %1")
                 .arg(channels.join(u',')));
    }
    if (!current.isEmpty()) {
        currentChannel.set(current);
        lastTarget = current;
        TLOG(QStringLiteral("🔍 [SERVER_SWITCH] ✅ Canal actual guardado en provider: %1")
                 .arg(current));
    }
    // The next login screen takes these rather than what the running logout is about to clear.
    m_handover = ServerSwitchHandover{nick, current, channels};
    // Not awaited: the login screen is asked for at once, and the new connect waits in
    // waitForLogout() until this logout is through.
    StartUp::runDetached(logout(), QStringLiteral("LoginSession.logout"));
    Q_EMIT loginScreenRequested(LoginEntry::AfterServerSwitch);
}

std::optional<ServerSwitchHandover> LoginSession::takeHandover()
{
    // Taking the handover also empties it, so a later login screen cannot pick up an old switch.
    return std::exchange(m_handover, std::nullopt);
}

void LoginSession::exitApplication(std::function<void()> quit, int quitDelayMs)
{
    if (!quit)
        quit = [] { QCoreApplication::quit(); };
    // The lambda is copied into both the signal connection and the timer. The shared flag lets
    // whichever comes first quit and turns the other into a no-op.
    auto done = std::make_shared<bool>(false);
    auto finish = [quit, done] {
        if (*done)
            return;
        *done = true;
        // Qt does not support exceptions leaving a slot, so a throwing quit callback is caught and
        // logged here.
        try {
            quit();
        } catch (const std::exception &e) {
            TLOG(QStringLiteral("⚠️ No se pudo cerrar la aplicación: %1").arg(errorText(e)));
        }
    };
    // Connected before logout() is called, because a QCoro task starts running at the call and
    // could signal before it returns.
    connect(this, &LoginSession::logoutFinished, this, finish, Qt::SingleShotConnection);
    QTimer::singleShot(quitDelayMs, this, finish);
    StartUp::runDetached(logout(), QStringLiteral("LoginSession.logout"));
}
