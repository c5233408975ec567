#pragma once

#include "base/listener_list.h"
#include "models/chat_channel.h"
#include "models/irc_user.h"
#include "state/app/state_notifier.h"

#include <QHash>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>

class IRCService;

// Each notifier here registers on the service's listener lists when it is built, tied to
// itself, so no callback outlives it.

// Chat name -> a copy of the service's chat, taken when read after a channel event.
class ChannelsNotifier : public StateNotifier
{
public:
    explicit ChannelsNotifier(IRCService &service, QObject *parent = nullptr);

    const QMap<QString, ChatChannel> &value() const;
    // The chat under its key, or null.
    const ChatChannel *chat(const QString &key) const;

private:
    void onChannelChanged();
    IRCService &m_service;
    // A copy held makes the service's next change copy the channel, so one taken per event
    // would cost the member count each time: it is taken only when read, and `changed` is
    // told at once and once more at the end of a turn of the event loop, not once per line.
    mutable QMap<QString, ChatChannel> m_value;
    mutable bool m_stale = true;
    bool m_settleQueued = false;
    bool m_changedSince = false;
};

// Whether the service is connected.
class ConnectionStateNotifier : public ValueNotifier<bool>
{
public:
    explicit ConnectionStateNotifier(IRCService &service, QObject *parent = nullptr);

    // Told after the value became true (the message notifier) and after it became false (the
    // state that a lost connection resets), in that order.
    ListenerList<> afterConnected;
    ListenerList<> afterDisconnected;
};

// Lower-cased nick -> what the service last reported of that user.
class UsersNotifier : public ValueNotifier<QHash<QString, IRCUser>>
{
public:
    explicit UsersNotifier(IRCService &service, QObject *parent = nullptr);

    std::optional<IRCUser> user(const QString &nick) const;
};

// Publishes our presence (nick, status text, seconds since the epoch) to the network. The
// presence feature installs the publisher; without one nothing is sent.
class PresenceService : public QObject
{
    Q_OBJECT
public:
    using Publisher =
        std::function<void(const QString &nick, const QString &status, qint64 epochSeconds)>;

    using QObject::QObject;
    void setPublisher(Publisher publisher) { m_publisher = std::move(publisher); }
    bool hasPublisher() const { return bool(m_publisher); }
    // May throw; callers swallow.
    void publish(const QString &nick, const QString &status, qint64 epochSeconds);

private:
    Publisher m_publisher;
};

struct PresenceTimings
{
    int refreshMs = 30000;
};

// Presence entries (nick -> status text) and whether our own presence is published. On
// disconnect a published presence is withdrawn with "offline".
class PresenceNotifier : public ValueNotifier<QMap<QString, QString>>
{
public:
    PresenceNotifier(IRCService &service, PresenceService &presence,
                     const PresenceTimings &timings = {}, QObject *parent = nullptr);
    ~PresenceNotifier() override;

    bool published() const { return m_published; }
    QString lastStatus() const { return m_lastStatus; }
    // The presence feature reports what it published.
    void markPublished(const QString &status);
    bool refreshTimerActive() const { return m_refreshTimer.isActive(); }

    // Each 30 s tick while connected; the presence feature republishes from here.
    ListenerList<> refreshDue;

private:
    void onConnected();
    void onDisconnected();

    IRCService &m_service;
    QPointer<PresenceService> m_presence;
    bool m_published = false;
    QString m_lastStatus;
    QTimer m_refreshTimer;
};
