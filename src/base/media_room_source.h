#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

// One participant of the joined media room, as the call screen draws it.
struct MediaParticipant
{
    QString identity;
    QString name;
    bool local = false;
    // Muted also when it has no microphone track at all.
    bool muted = true;
    // A camera track the client receives (or, for the local participant, publishes).
    bool hasVideo = false;
    bool operator==(const MediaParticipant &) const = default;
};

// The app's one connection to the network's media service, as the screens see it: the
// platform implements it and the app hands it over, so that the screens never include the
// platform layer.
class MediaRoomSource : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Joins the room; true once connected. A call while one is under way shares its result;
    // while a room is connected it answers true at once, whatever room it names.
    virtual QCoro::Task<bool> connect(QString roomId, QString identity, bool canPublish) = 0;
    // Leaves the room (the own entry leaves the presence map first).
    virtual void disconnect() = 0;
    // A connected room object is present.
    virtual bool hasRoom() const = 0;
    // Whether the last token reply asked to start with the microphone off.
    virtual bool defaultMute() const = 0;
    // Local participant first, then the others in the room's order; empty without a room.
    virtual QList<MediaParticipant> participants() const = 0;
    // Switch the local microphone or camera; false when that failed (nothing changed).
    virtual QCoro::Task<bool> setMicrophone(bool on) = 0;
    virtual QCoro::Task<bool> setCamera(bool on) = 0;
    // Who is in which room: identity -> room name.
    virtual QHash<QString, QString> presence() const = 0;
    // The newest picture of a participant's camera, as JPEG bytes; empty while none came.
    virtual QByteArray videoFrame(const QString &identity) const = 0;
    // Whether cameras are turned into pictures at all (not for a call without video).
    virtual void setVideoShown(bool shown) = 0;

Q_SIGNALS:
    // A participant or one of its tracks came, went or changed.
    void roomChanged();
    // The room ended from the other side (server, network).
    void roomDisconnected();
    void presenceChanged(const QHash<QString, QString> &presence);
    // A new camera picture of the participant, or its camera went (the picture is empty).
    void videoFrameChanged(const QString &identity);
};
