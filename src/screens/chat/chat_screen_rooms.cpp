// The chat screen's voice rooms: the sidebar's section, entering a room, the rules of calls.
#include "screens/chat/chat_screen.h"

#include "base/log.h"
#include "base/owned_wait.h"
#include "screens/chat/sidebar_panel.h"
#include "screens/rooms/media_call_screen.h"
#include "screens/rooms/pre_join_dialog.h"
#include "screens/rooms/voice_rooms_section.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/chat/chat_screen_state.h"
#include "state/rooms/voice_room_rows.h"

#include <exception>

void ChatScreen::wireVoiceRooms()
{
    VoiceRoomService &rooms = m_app.voiceRooms();
    m_voiceRooms = new VoiceRoomsSection(rooms, this);
    // The nick is handed over once now and again on each change, because the signal alone would
    // leave the section without a nick until the first change.
    m_voiceRooms->setOwnNick(m_state->ownNick.value());
    connect(&m_state->ownNick, &StateNotifier::changed, m_voiceRooms,
            [this] { m_voiceRooms->setOwnNick(m_state->ownNick.value()); });
    m_voiceRooms->setOnRoomJoined([this](const VoiceRoom &room, const QString &role,
                                         bool created) { enterVoiceRoom(room, role, created); });
    connect(m_voiceRooms, &VoiceRoomsSection::noticeRequested, this,
            [this](const QString &text) { showNotice(text, 4000); });
    m_sidebar->setRoomsSection(m_voiceRooms);
    // Polling starts last, once the section and its callbacks are in place.
    rooms.startPolling();
}

// Gives the devices to enter with, or nothing when the user does not go in. Once the rules are
// accepted no dialog appears and a default choice comes back at once.
QCoro::Task<std::optional<DeviceChoice>> ChatScreen::askPreJoin(bool audioOnly)
{
    VideoCallAccount &account = m_app.videoCallAccount();
    if (account.rulesAccepted())
        co_return DeviceChoice{};
    // One at a time: a second call while the rules are shown goes no further.
    if (findChild<PreJoinDialog *>())
        co_return std::nullopt;
    auto *dialog = new PreJoinDialog(audioOnly, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The result is copied out while the dialog lives, as it deletes itself on closing. This
    // connection is made before the wait's, so the copy is there when the coroutine goes on. From
    // then on only the account and this local are used, never the screen, which may be gone.
    std::optional<PreJoinResult> result;
    connect(dialog, &QDialog::finished, dialog,
            [&result, dialog](int) { result = dialog->result(); });
    dialog->open();
    auto finished = untilSignal(dialog, &QDialog::finished);
    if (!co_await finished || !result || !result->accepted)
        co_return std::nullopt;
    account.acceptRules();
    co_return result->choice;
}

// The room and the role are taken by value: the caller's references end long before the pre-join
// dialog is answered.
QCoro::Task<> ChatScreen::enterVoiceRoom(VoiceRoom room, QString role, bool created)
{
    QPointer<ChatScreen> self(this);
    const QString nick = m_state->ownNick.value();
    if (nick.isEmpty())
        co_return;
    try {
        // In a "stream" room the role "streamer" publishes and any other role is a viewer, who
        // skips the pre-join questions. In other rooms everyone is asked, and only the role
        // "voice" may publish.
        const bool isStream = room.mode == QLatin1String("stream");
        const bool isStreamer = isStream && role == QLatin1String("streamer");
        const bool isViewer = isStream && !isStreamer;
        if (!isViewer) {
            QCoro::Task<std::optional<DeviceChoice>> asking = askPreJoin(!isStream);
            const std::optional<DeviceChoice> choice = co_await std::move(asking);
            // The screen can be destroyed while the dialog is open, so no member may be touched
            // before this check.
            if (!self)
                co_return;
            if (!choice) {
                // Not going in after all: the service must not keep the user listed there.
                VoiceRoomService &rooms = m_app.voiceRooms();
                // The current room is compared because the user may have moved to another one in
                // the meantime, which must not be left. A room just created is not left here.
                if (!created && rooms.currentRoom() == room.id)
                    rooms.leave(nick);
                co_return;
            }
        }
        // Set before the call screen opens, so that callLeftRoom() can already match a report from
        // it.
        m_callRoom = room.id;
        CallRequest request;
        request.roomId = room.id;
        request.nick = nick;
        request.isVoiceRoom = !isStream;
        request.canPublish = isStreamer || role == QLatin1String("voice");
        request.isViewer = isViewer;
        openCallScreen(request);
        if (created) {
            // The announcement goes out only when the open conversation is a channel: with a
            // private chat or nothing open, none is sent.
            const std::optional<QString> target = m_state->openTarget();
            if (target && target->startsWith(u'#'))
                m_app.irc().sendMessage(*target, VoiceRoomRows::announcement(room, nick));
        }
    } catch (const std::exception &e) {
        // The callback that starts this coroutine drops its task, so an exception is logged here
        // instead of being lost.
        TLOG(QStringLiteral("❌ [VOICE] Error entrando en sala de voz: ") +
             QString::fromUtf8(e.what()));
    }
}

void ChatScreen::callLeftRoom(const QString &roomId)
{
    // Reports about any room but the one being called are ignored. Forgetting the room before
    // leaving it makes a second report for the same call do nothing.
    if (!m_callRoom || *m_callRoom != roomId)
        return;
    m_callRoom.reset();
    m_app.voiceRooms().leave(m_state->ownNick.value());
}
