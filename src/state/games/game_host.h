#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QTimer>

class GameService;

// A channel game this client runs: it judges the players' actions and publishes the state,
// republishing it every few seconds so the others' copies never age out while it runs.
class GameHost : public QObject
{
    Q_OBJECT

public:
    GameHost(GameService &service, QString channel, QString id);

    const QString &channel() const { return m_channel; }
    const QString &id() const { return m_id; }
    bool closed() const { return m_closed; }

    virtual QString kind() const = 0;
    virtual QJsonObject snapshot() const = 0;
    virtual void handleAction(const QString &nick, const QJsonObject &action) = 0;
    virtual void stop(const QString &nick) = 0;
    // Called once the service has registered the host.
    virtual void begin() = 0;

    // Ends the host: no more timers, no more publications.
    void close();

protected:
    void publish();
    // Asks the service to drop this host after its last publication.
    void finish();
    virtual void cancelTimers() {}

    GameService &m_service;

private:
    QString m_channel;
    QString m_id;
    bool m_closed = false;
    QTimer m_republish;
};
