#pragma once

#include "base/media_room_source.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

// What a call screen is opened with.
struct CallRequest
{
    enum class Mode {
        conference,  // a channel's video conference, joined as its owner
        privateCall, // a one-to-one video call
        audioCall,   // a one-to-one call without video
        voiceRoom,   // a voice room: sound only, everybody speaks
        stream,      // a stream, as its streamer
        viewer,      // a stream, as a spectator: listens and watches only
    };

    QString roomId;
    QString nick;
    bool isVoiceRoom = false;
    bool canPublish = false;
    bool isViewer = false;

    static CallRequest of(const QString &roomId, const QString &nick, Mode mode);
};

// One call: connects on start, follows the room, switches the microphone and the camera, and
// leaves once. The call screen draws it.
class MediaCallState : public QObject
{
    Q_OBJECT
public:
    // media may be null: every connect then fails.
    MediaCallState(MediaRoomSource *media, CallRequest request, QObject *parent = nullptr);
    // Leaves without asking to close.
    ~MediaCallState() override;

    const CallRequest &request() const { return m_request; }
    bool connecting() const { return m_connecting; }
    QString error() const { return m_error; }
    bool micOn() const { return m_micOn; }
    bool camOn() const { return m_camOn; }
    bool hasLeft() const { return m_left; }

    // "Canal de voz · <room>" or "Videollamada · <room>".
    QString title() const;
    bool showsMicrophone() const { return !m_request.isViewer; }
    bool showsCamera() const { return !m_request.isVoiceRoom && !m_request.isViewer; }
    // Local participant first; empty unless connected.
    QList<MediaParticipant> participants() const;
    // One column for a single participant, two otherwise.
    static int columnsFor(int count) { return count == 1 ? 1 : 2; }
    // The identity, or the display name when that is empty.
    static QString displayName(const MediaParticipant &p);
    // First letter of the name in capitals, "?" for none.
    static QString initialOf(const MediaParticipant &p);
    // Video is drawn only outside voice rooms.
    bool showsVideoOf(const MediaParticipant &p) const
    {
        return !m_request.isVoiceRoom && p.hasVideo;
    }
    // The newest camera picture (JPEG bytes) of a participant whose video is drawn; empty
    // otherwise, and while none came.
    QByteArray videoOf(const MediaParticipant &p) const;

    // The connect routine, also behind "Reintentar".
    QCoro::Task<> connectRoom();
    QCoro::Task<> toggleMicrophone();
    QCoro::Task<> toggleCamera();
    // The leave routine: runs once; later calls do nothing.
    void leave(bool close);

Q_SIGNALS:
    void changed();
    // The room is left; the screen closes itself.
    void closeRequested();
    // Once, with the room's name, when the call is left.
    void left(const QString &roomId);
    // A participant's camera picture changed (see videoOf).
    void videoChanged(const QString &identity);

private:
    QCoro::Task<> toggle(bool camera);
    bool inRoom() const;

    QPointer<MediaRoomSource> m_media;
    CallRequest m_request;
    bool m_connecting = true;
    QString m_error;
    bool m_micOn = false;
    bool m_camOn = false;
    bool m_left = false;
    bool m_switching = false;
    QMetaObject::Connection m_roomEvents[3];
};
