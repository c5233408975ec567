/*
 * Imitates a media room in memory: connect completes without waiting and puts the local
 * participant in the room and in the presence map. What the app asks for lands in the public lists
 * and counters, which a test reads afterwards. Flags such as switchesFail are read at the moment
 * of a call, so set them before it. The helpers that act for the other side change the state first
 * and emit the signal second, so a slot already sees the new state.
 */
#pragma once

#include "base/media_room_source.h"

#include <QStringList>

// A media service that admits every join at once, for the screens' tests of a connected call
// (no media server runs here). It records what the app asked of it; a test adds participants
// and ends the room from the other side.
class StandInMediaRoom : public MediaRoomSource
{
    Q_OBJECT
public:
    using MediaRoomSource::MediaRoomSource;

    struct Join
    {
        QString room, identity;
        bool canPublish = false;
    };
    QList<Join> joins;
    int disconnects = 0;
    QList<bool> microphoneSwitches, cameraSwitches;
    bool muteAtStart = false;
    // Makes both switches answer false and leave m_local as it was; the request is still recorded.
    bool switchesFail = false;
    // Kept across disconnect and endFromServer, so a later connection lists the same people again.
    QList<MediaParticipant> remote;
    QHash<QString, QByteArray> pictures;
    QList<bool> videoShown;

    QCoro::Task<bool> connect(QString roomId, QString identity, bool canPublish) override
    {
        // A repeated join of the current room succeeds without a new entry in joins or a second
        // presence signal.
        if (m_connected && roomId == m_room)
            co_return true;
        joins.append({roomId, identity, canPublish});
        m_connected = true;
        m_room = roomId;
        m_local = MediaParticipant{identity, {}, true, true, false};
        m_presence.insert(identity, roomId);
        Q_EMIT presenceChanged(m_presence);
        co_return true;
    }
    void disconnect() override
    {
        ++disconnects;
        // After endFromServer the presence entry is still there, and this is what removes it. A
        // second disconnect is counted but emits nothing.
        if (m_presence.remove(m_local.identity))
            Q_EMIT presenceChanged(m_presence);
        m_connected = false;
        m_room.clear();
    }
    bool hasRoom() const override { return m_connected; }
    bool defaultMute() const override { return muteAtStart; }
    QList<MediaParticipant> participants() const override
    {
        return m_connected ? QList<MediaParticipant>{m_local} + remote : QList<MediaParticipant>{};
    }
    QCoro::Task<bool> setMicrophone(bool on) override
    {
        microphoneSwitches.append(on);
        if (!switchesFail)
            m_local.muted = !on;
        co_return !switchesFail;
    }
    QCoro::Task<bool> setCamera(bool on) override
    {
        cameraSwitches.append(on);
        if (!switchesFail)
            m_local.hasVideo = on;
        co_return !switchesFail;
    }
    QHash<QString, QString> presence() const override { return m_presence; }
    QByteArray videoFrame(const QString &identity) const override
    {
        return m_connected ? pictures.value(identity) : QByteArray();
    }
    void setVideoShown(bool shown) override { videoShown.append(shown); }

    void addRemote(const MediaParticipant &p)
    {
        remote.append(p);
        Q_EMIT roomChanged();
    }
    // A camera picture arrives (JPEG bytes; empty: the camera went).
    void showPicture(const QString &identity, const QByteArray &jpeg)
    {
        pictures.insert(identity, jpeg);
        Q_EMIT videoFrameChanged(identity);
    }
    void endFromServer()
    {
        m_connected = false;
        Q_EMIT roomDisconnected();
    }
    QString room() const { return m_room; }

private:
    bool m_connected = false;
    QString m_room;
    MediaParticipant m_local;
    QHash<QString, QString> m_presence;
};
