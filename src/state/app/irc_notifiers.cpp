#include "state/app/irc_notifiers.h"

#include "base/log.h"
#include "services/irc/irc_service.h"

#include <QTimer>
#include <exception>
#include <utility>

ChannelsNotifier::ChannelsNotifier(IRCService &service, QObject *parent)
    : StateNotifier(parent)
    , m_service(service)
{
    service.channelListeners.add(this, [this](const QString &) { onChannelChanged(); });
}

void ChannelsNotifier::onChannelChanged()
{
    m_stale = true;
    m_value.clear();
    if (m_settleQueued) {
        m_changedSince = true;
        return;
    }
    Q_EMIT changed();
    m_settleQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_settleQueued = false;
        if (std::exchange(m_changedSince, false))
            Q_EMIT changed();
    });
}

const QMap<QString, ChatChannel> &ChannelsNotifier::value() const
{
    if (m_stale) {
        m_value.clear();
        for (auto it = m_service.channels().cbegin(); it != m_service.channels().cend(); ++it)
            m_value.insert(it.key(), it.value().copy());
        m_stale = false;
    }
    return m_value;
}

const ChatChannel *ChannelsNotifier::chat(const QString &key) const
{
    const auto it = value().constFind(key);
    return it == value().cend() ? nullptr : &*it;
}

ConnectionStateNotifier::ConnectionStateNotifier(IRCService &service, QObject *parent)
    : ValueNotifier(service.isConnected(), parent)
{
    service.connectedListeners.add(this, [this] {
        set(true);
        afterConnected.notify();
    });
    service.disconnectedListeners.add(this, [this] {
        set(false);
        afterDisconnected.notify();
    });
}

UsersNotifier::UsersNotifier(IRCService &service, QObject *parent)
    : ValueNotifier({}, parent)
{
    service.userInfoListeners.add(this, [this](const IRCUser &user) {
        QHash<QString, IRCUser> next = value();
        next.insert(user.nick.toLower(), user);
        set(std::move(next));
    });
}

std::optional<IRCUser> UsersNotifier::user(const QString &nick) const
{
    const auto it = value().constFind(nick.toLower());
    if (it == value().cend())
        return std::nullopt;
    return *it;
}

void PresenceService::publish(const QString &nick, const QString &status, qint64 epochSeconds)
{
    if (m_publisher)
        m_publisher(nick, status, epochSeconds);
}

PresenceNotifier::PresenceNotifier(IRCService &service, PresenceService &presence,
                                   const PresenceTimings &timings, QObject *parent)
    : ValueNotifier({}, parent)
    , m_service(service)
    , m_presence(&presence)
{
    m_refreshTimer.setInterval(timings.refreshMs);
    QObject::connect(&m_refreshTimer, &QTimer::timeout, this, [this] { refreshDue.notify(); });
    service.connectedListeners.add(this, [this] { onConnected(); });
    service.disconnectedListeners.add(this, [this] { onDisconnected(); });
    if (service.isConnected())
        m_refreshTimer.start();
}

PresenceNotifier::~PresenceNotifier()
{
    m_refreshTimer.stop();
}

void PresenceNotifier::markPublished(const QString &status)
{
    m_published = true;
    m_lastStatus = status;
}

void PresenceNotifier::onConnected()
{
    m_refreshTimer.start();
}

void PresenceNotifier::onDisconnected()
{
    m_refreshTimer.stop();
    const QString nick = m_service.nick();
    if (!m_published || nick.isEmpty())
        return;
    m_published = false;
    m_lastStatus = QStringLiteral("offline");
    try {
        if (m_presence)
            m_presence->publish(nick, m_lastStatus, m_service.now().millis() / 1000);
    } catch (const std::exception &e) {
        TLOG(QStringLiteral("⚠️ [Presence] No se pudo publicar la desconexión: %1")
                 .arg(QString::fromUtf8(e.what())));
    } catch (...) {
    }
}
