#pragma once

#include "base/clock.h"
#include "models/network_config.h"

#include <QHash>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

// Which nicks have an uploaded avatar, and at which address: one HEAD of the image proxy per
// nick and variant, kept 60 s; callers asking meanwhile share the request. At most a few
// lookups travel at once, the rest wait their turn.
class AvatarLookupCache : public QObject
{
    Q_OBJECT
public:
    using Result = std::optional<QString>;
    using Callback = std::function<void(const Result &)>;

    struct Limits
    {
        int freshMs = 60000;
        int maxInFlight = 4;
        int headTimeoutMs = 12000;
    };

    // `endpoints`: the network whose avatar services are asked (the state's own).
    explicit AvatarLookupCache(NetworkConfig endpoints, Clock clock = systemClock(),
                               QObject *parent = nullptr);
    AvatarLookupCache(NetworkConfig endpoints, Limits limits, Clock clock = systemClock(),
                      QObject *parent = nullptr);

    static QString keyFor(const QString &nick, bool animated);

    // The stored answer when still fresh (nothing is sent), else none.
    std::optional<Result> cached(const QString &nick, bool animated) const;
    // Answers at once when fresh; else joins or starts the lookup. The callback runs only while
    // context lives.
    void lookup(const QString &nick, bool animated, QObject *context, Callback done);
    void store(const QString &key, const Result &value);
    // Drops every key that begins with the lower-cased nick.
    void invalidate(const QString &nick);
    void invalidateAll();

    ~AvatarLookupCache() override;

    int inFlight() const { return m_running; }
    QNetworkAccessManager &network() { return *m_network; }
    const NetworkConfig &endpoints() const { return m_endpoints; }
    // True while going: requests still finishing must not start others.
    bool closing() const { return m_closing; }

Q_SIGNALS:
    void invalidated(const QString &lowerNickOrEmpty);

private:
    struct Waiter
    {
        QPointer<QObject> context;
        Callback done;
    };
    struct Entry
    {
        Result value;
        Timestamp at;
    };
    void startNext();
    void run(const QString &key, const QString &hash);
    void finishKey(const QString &key, const Result &value);

    NetworkConfig m_endpoints;
    Limits m_limits;
    Clock m_clock;
    std::unique_ptr<QNetworkAccessManager> m_network = std::make_unique<QNetworkAccessManager>();
    bool m_closing = false;
    QHash<QString, Entry> m_results;
    QHash<QString, QList<Waiter>> m_pending;
    std::deque<std::pair<QString, QString>> m_queue; // key, hash
    int m_running = 0;
};
