// The chat screen's calls: the composer's call menu, the conference of a channel, the private
// call, call links, and the one call screen.
#include "chat_screen.h"

#include "base/log.h"
#include "base/owned_wait.h"
#include "screens/chat/service_dialogs.h"
#include "screens/rooms/pre_join_dialog.h"
#include "screens/rooms/media_call_screen.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/chat/chat_screen_state.h"
#include "state/rooms/call_gate.h"
#include "state/rooms/pre_join.h"
#include "state/rooms/video_links.h"
#include "ui/message/message_link_opener.h"

#include <QDateTime>
#include <QPointer>

namespace {

// Whole seconds since the epoch. The division drops the rest, so 1999 ms gives 1, and two calls
// within the same second give the same number.
qint64 nowSeconds()
{
    return QDateTime::currentMSecsSinceEpoch() / 1000;
}

const QString kBannedNotice = QStringLiteral("Has sido baneado del sistema de videoconferencias");

} // namespace

// Keeps at most one current call in m_call. A request for the room already open brings that screen
// to the front; another room, or the same room once its call has been left, gets a new screen.
MediaCallScreen *ChatScreen::openCallScreen(const CallRequest &request)
{
    if (m_call) {
        if (m_call->state().request().roomId == request.roomId && !m_call->state().hasLeft()) {
            m_call->raise();
            m_call->activateWindow();
            return m_call;
        }
        // Another room: the open call is left first.
        m_call->state().leave(true);
        // Leaving may already have cleared m_call through the handlers of the left signal, so the
        // pointer is tested again before use.
        if (m_call)
            m_call->deleteLater();
        m_call = nullptr;
    }
    auto *screen = new MediaCallScreen(m_app.media(), request, this);
    screen->setAttribute(Qt::WA_DeleteOnClose);
    // Both handlers are connected before show(), so a call that ends at once still reaches them.
    connect(screen, &MediaCallScreen::left, this, &ChatScreen::callLeft);
    // A voice room's call that ends leaves the room on the web service too.
    connect(screen, &MediaCallScreen::left, this, &ChatScreen::callLeftRoom);
    m_call = screen;
    screen->show();
    screen->raise();
    return screen;
}

MediaCallScreen *ChatScreen::callScreen() const
{
    return m_call.data();
}

// A conference gets no name from here, since startChannelConference reads the open target itself.
// The returned tasks are dropped: QCoro starts a task at once and lets it run on without its
// owner, so this handler returns at the first wait.
void ChatScreen::onCallMenu(const QString &value, const QString &conversation)
{
    if (value != QLatin1String("video"))
        return;
    if (conversation.startsWith(QLatin1Char('#')))
        startChannelConference();
    else if (!conversation.isEmpty())
        startPrivateVideoCall(conversation);
}

// True when askPreJoin came back with a device choice, false when it came back empty. The choice
// itself goes no further, so callers learn only whether to carry on.
QCoro::Task<bool> ChatScreen::ensureVideoRulesAccepted(bool audioOnly)
{
    QCoro::Task<std::optional<DeviceChoice>> asking = askPreJoin(audioOnly);
    const std::optional<DeviceChoice> choice = co_await std::move(asking);
    co_return choice.has_value();
}

// Answers from the local member list when it can and asks the server only when the nick is listed
// without a known sign. No own nick, an unknown channel or an unlisted nick means no rights.
QCoro::Task<bool> ChatScreen::hasConferenceRights(const QString &channel)
{
    IRCService &irc = m_app.irc();
    const QString own = irc.nick().trimmed();
    const ChatChannel *chat = irc.chat(IRCService::normalizeChannel(channel));
    if (own.isEmpty() || !chat || !chat->listedNick(own))
        co_return false;
    if (const std::optional<QString> held = chat->userPrefix(own); held && !held->isEmpty())
        co_return CallGate::givesRights(*held);
    // No sign known here: the server says which one the nick holds (its WHO answer also keeps
    // the sign in the channel's member list).
    QPointer<ChannelSignProbe> probe = new ChannelSignProbe(irc, this);
    QString sign;
    connect(probe, &ChannelSignProbe::answered, this, [&sign](const QString &s) { sign = s; });
    // The wait is set up before start(), so a quick answer is not missed, and after the connection
    // that stores the sign, so sign is filled when the coroutine goes on.
    auto answered = untilSignal(probe.data(), &ChannelSignProbe::answered);
    probe->start(channel, own);
    const bool fired = co_await answered;
    // The probe is a child of the screen and may have gone with it during the wait.
    if (probe)
        probe->deleteLater();
    co_return fired && CallGate::givesRights(sign);
}

// Only an account with the banned role is held up here: it passes as an operator or with rights in
// the given channel. Without a channel, as for private calls, only operator status helps. The
// parameter is a copy because it must outlive the wait.
QCoro::Task<bool> ChatScreen::passesBanGate(std::optional<QString> channel)
{
    if (m_app.videoCallAccount().value().role != UserProfile::Role::banned)
        co_return true;
    QPointer<ChatScreen> self(this);
    bool allowed = m_app.irc().isOperator();
    if (!allowed && channel) {
        QCoro::Task<bool> rights = hasConferenceRights(*channel);
        allowed = co_await std::move(rights);
    }
    // The screen may have been deleted while the server was asked, and showNotice needs it.
    // Callers treat false as the end of the call.
    if (!self)
        co_return false;
    if (!allowed)
        showNotice(kBannedNotice, 4000, 2);
    co_return allowed;
}

// Asks the user, checks the ban, joins the room and only then posts the invitation, so a failed
// join leaves no link in the channel.
QCoro::Task<> ChatScreen::startChannelConference()
{
    const std::optional<QString> target = m_state->openTarget();
    const QString nick = m_app.irc().nick().trimmed();
    if (!target || !target->startsWith(QLatin1Char('#')) || nick.isEmpty()) {
        showNotice(QStringLiteral("Error al iniciar videoconferencia"), 4000, 2);
        co_return;
    }
    const QString channel = *target;
    // The user can close the screen during any wait below, so self is tested after each one and
    // before any member is touched.
    QPointer<ChatScreen> self(this);
    if (!co_await ensureVideoRulesAccepted(false) || !self)
        co_return;
    QCoro::Task<bool> gate = passesBanGate(channel);
    if (!co_await std::move(gate) || !self)
        co_return;
    auto *progress = new ServiceProgressDialog(QStringLiteral("Iniciando videoconferencia..."), this);
    progress->setAttribute(Qt::WA_DeleteOnClose);
    progress->open();
    // The dialog deletes itself on close, so it may be gone before the join ends.
    QPointer<ServiceProgressDialog> wait(progress);
    const QString room = VideoLinks::conferenceRoomName(channel, nowSeconds());
    MediaRoomSource *media = m_app.media();
    // A null media source counts as a failed join.
    const bool joined = media && co_await media->connect(room, nick, true);
    if (!self)
        co_return;
    if (wait)
        wait->accept();
    if (!joined) {
        showNotice(QStringLiteral("No se pudo iniciar la conferencia"), 4000, 2);
        co_return;
    }
    const QString link = VideoLinks::videoLink(m_app.irc().network().webChatBaseUrl, room);
    m_app.irc().sendMessage(channel, VideoLinks::conferenceInvitation(link));
    TLOG(QStringLiteral("🎥 [ChatScreen] Videoconferencia en %1: %2").arg(channel, room));
    openCallScreen(CallRequest::of(room, nick, CallRequest::Mode::conference));
}

// Unlike a conference, the invitation goes out before the room is joined; if it cannot be sent, no
// room is joined and no call screen opens.
QCoro::Task<> ChatScreen::startPrivateVideoCall(const QString &nick)
{
    const QString own = m_app.irc().nick().trimmed();
    if (own.isEmpty() || nick.trimmed().isEmpty()) {
        showNotice(QStringLiteral("Error al iniciar videollamada"), 4000, 2);
        co_return;
    }
    QPointer<ChatScreen> self(this);
    if (!co_await ensureVideoRulesAccepted(false) || !self)
        co_return;
    QCoro::Task<bool> gate = passesBanGate(std::nullopt);
    if (!co_await std::move(gate) || !self)
        co_return;
    const QString room = VideoLinks::privateRoomName(nowSeconds());
    const QString link = VideoLinks::videoLink(m_app.irc().network().webChatBaseUrl, room);
    if (!m_app.irc().sendPrivateMessage(nick.trimmed(), VideoLinks::privateInvitation(link))) {
        showNotice(QStringLiteral("Error: no se pudo enviar la invitación"), 4000, 2);
        co_return;
    }
    auto *progress = new ServiceProgressDialog(QStringLiteral("Iniciando videollamada..."), this);
    progress->setAttribute(Qt::WA_DeleteOnClose);
    progress->open();
    QPointer<ServiceProgressDialog> wait(progress);
    // Whether this first join worked is the call screen's to show.
    if (MediaRoomSource *media = m_app.media())
        co_await media->connect(room, own, false);
    if (!self)
        co_return;
    if (wait)
        wait->accept();
    openCallScreen(CallRequest::of(room, own, CallRequest::Mode::privateCall));
}

// A link that names no conference room, or one opened without an own nick, goes to the ordinary
// link opener. Otherwise the same questions and ban check apply as when starting a call, but
// nothing is joined here before the call screen opens.
QCoro::Task<> ChatScreen::openVideoLink(const QString &link, bool audioOnly)
{
    const std::optional<QString> room =
        VideoLinks::roomFromVideoLink(link, m_app.irc().network().conferenceHost);
    const QString own = m_app.irc().nick().trimmed();
    if (!room || own.isEmpty()) {
        openMessageLink(link, this);
        co_return;
    }
    QPointer<ChatScreen> self(this);
    if (!co_await ensureVideoRulesAccepted(audioOnly) || !self)
        co_return;
    // A conference's link lets in whoever may start one in its channel.
    QCoro::Task<bool> gate = passesBanGate(CallGate::conferenceChannel(*room));
    if (!co_await std::move(gate) || !self)
        co_return;
    openCallScreen(CallRequest::of(
        *room, own, audioOnly ? CallRequest::Mode::audioCall : CallRequest::Mode::privateCall));
}
