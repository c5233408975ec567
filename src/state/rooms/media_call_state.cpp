/*
 * Carries one call from joining a room to leaving it, while a MediaRoomSource does the media work.
 * connectRoom() joins, hooks up the source's signals and sets the first microphone state; toggle()
 * then switches microphone or camera, and leave() ends the call for good, since m_left is never
 * cleared. The coroutines can be overtaken while they wait, so after each wait they check that the
 * object still exists before they touch a member.
 */
#include "state/rooms/media_call_state.h"

#include "base/log.h"
#include "state/avatars/avatar_tile_values.h"

// canPublish is only handed on to the source's connect(); the buttons and the first microphone
// state go by isVoiceRoom and isViewer. An audioCall, for example, has isVoiceRoom set and
// canPublish unset: it shows the microphone button but no camera button.
CallRequest CallRequest::of(const QString &roomId, const QString &nick, Mode mode)
{
    CallRequest r;
    r.roomId = roomId;
    r.nick = nick;
    switch (mode) {
    case Mode::conference:
        r.canPublish = true;
        break;
    case Mode::privateCall:
        break;
    case Mode::audioCall:
        r.isVoiceRoom = true;
        break;
    case Mode::voiceRoom:
        r.isVoiceRoom = true;
        r.canPublish = true;
        break;
    case Mode::stream:
        r.canPublish = true;
        break;
    case Mode::viewer:
        r.isViewer = true;
        break;
    }
    return r;
}

MediaCallState::MediaCallState(MediaRoomSource *media, CallRequest request, QObject *parent)
    : QObject(parent)
    , m_media(media)
    , m_request(std::move(request))
{}

MediaCallState::~MediaCallState()
{
    leave(false);
}

QString MediaCallState::title() const
{
    return (m_request.isVoiceRoom ? QStringLiteral("Canal de voz") : QStringLiteral("Videollamada")) +
           QStringLiteral(" · ") + m_request.roomId;
}

// m_connecting starts out true, so this is false before the first connectRoom() as well as during
// a join, after an error and after leaving.
bool MediaCallState::inRoom() const
{
    return m_media && !m_connecting && m_error.isEmpty() && !m_left && m_media->hasRoom();
}

QList<MediaParticipant> MediaCallState::participants() const
{
    return inRoom() ? m_media->participants() : QList<MediaParticipant>();
}

QString MediaCallState::displayName(const MediaParticipant &p)
{
    return p.identity.isEmpty() ? p.name : p.identity;
}

QString MediaCallState::initialOf(const MediaParticipant &p)
{
    return AvatarTileValues::firstLetter(displayName(p));
}

QByteArray MediaCallState::videoOf(const MediaParticipant &p) const
{
    if (!showsVideoOf(p) || !inRoom())
        return {};
    return m_media->videoFrame(p.identity);
}

QCoro::Task<> MediaCallState::connectRoom()
{
    if (m_left)
        co_return;
    m_connecting = true;
    m_error.clear();
    Q_EMIT changed();
    QPointer<MediaCallState> self(this);
    QPointer<MediaRoomSource> media = m_media;
    const bool ok = media ? co_await media->connect(m_request.roomId, m_request.nick,
                                                    m_request.canPublish)
                          : false;
    if (!self)
        co_return;
    if (m_left) {
        // Left while joining: the room it joined is not kept.
        if (ok && media)
            media->disconnect();
        co_return;
    }
    if (!ok) {
        m_connecting = false;
        m_error = QStringLiteral("No se pudo conectar a la sala");
        Q_EMIT changed();
        co_return;
    }
    // A join may report success while the source holds no room; that gets its own error text.
    if (!media->hasRoom()) {
        m_connecting = false;
        m_error = QStringLiteral("Sala no disponible");
        Q_EMIT changed();
        co_return;
    }
    // A retry comes through here again; without dropping the earlier connections, each source
    // signal would arrive twice.
    for (QMetaObject::Connection &c : m_roomEvents)
        disconnect(c);
    m_roomEvents[0] =
        QObject::connect(media, &MediaRoomSource::roomChanged, this, &MediaCallState::changed);
    m_roomEvents[1] = QObject::connect(media, &MediaRoomSource::roomDisconnected, this,
                                       [this] { leave(true); });
    m_roomEvents[2] = QObject::connect(media, &MediaRoomSource::videoFrameChanged, this,
                                       &MediaCallState::videoChanged);
    // A call without video makes no pictures of anyone's camera.
    media->setVideoShown(!m_request.isVoiceRoom);
    if (!m_request.isViewer) {
        // m_connecting is still true during this wait, so toggle() refuses to run until the first
        // microphone state is settled. With defaultMute() false, on is true, and m_micOn follows
        // only if the switch succeeded.
        const bool on = !media->defaultMute();
        const bool switched = co_await media->setMicrophone(on);
        if (!self)
            co_return;
        if (switched)
            m_micOn = on;
    }
    m_connecting = false;
    Q_EMIT changed();
}

QCoro::Task<> MediaCallState::toggleMicrophone()
{
    return toggle(false);
}

QCoro::Task<> MediaCallState::toggleCamera()
{
    return toggle(true);
}

// One switch at a time: m_switching turns away a second press while the source is still working.
// The shown state flips only on success, so a camera that fails to start leaves m_camOn false.
QCoro::Task<> MediaCallState::toggle(bool camera)
{
    if (!(camera ? showsCamera() : showsMicrophone()) || m_switching || m_connecting || m_left ||
        !m_media || !m_media->hasRoom())
        co_return;
    m_switching = true;
    QPointer<MediaCallState> self(this);
    bool &state = camera ? m_camOn : m_micOn;
    const bool on = !state;
    const bool ok = camera ? co_await m_media->setCamera(on) : co_await m_media->setMicrophone(on);
    if (!self)
        co_return;
    m_switching = false;
    if (ok)
        state = on;
    Q_EMIT changed();
}

void MediaCallState::leave(bool close)
{
    if (m_left)
        return;
    // Set before the source is told to disconnect, so a nested call returns at once and a
    // connectRoom() still waiting gives its room back when it resumes. The signals are unhooked
    // first too, or a roomDisconnected caused here would ask for another leave.
    m_left = true;
    for (QMetaObject::Connection &c : m_roomEvents)
        disconnect(c);
    if (m_media)
        m_media->disconnect();
    TLOG(QStringLiteral("👋 [LiveKit] Salida de la sala %1").arg(m_request.roomId));
    Q_EMIT left(m_request.roomId);
    if (close)
        Q_EMIT closeRequested();
    Q_EMIT changed();
}
