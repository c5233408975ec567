#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrlQuery>

class QTcpServer;
class QTcpSocket;

// A media service's socket played by a test on 127.0.0.1: it reads each WebSocket opening
// request (and any plain HTTP request beside it), records it, and then either refuses it
// with an HTTP error or accepts it and closes it at once.
class LocalWebSocketPeer : public QObject
{
    Q_OBJECT
public:
    enum class Mode { refuse, close };

    struct Request
    {
        QByteArray method;
        QString path;
        QUrlQuery query;
        // Header names lower-cased.
        QHash<QByteArray, QByteArray> headers;
        bool upgrade = false;
    };

    explicit LocalWebSocketPeer(Mode mode, QObject *parent = nullptr);
    ~LocalWebSocketPeer() override;

    bool listen();
    quint16 port() const;
    // "ws://127.0.0.1:<port>"
    QString url() const;
    QList<Request> requests() const { return m_requests; }
    // Opening requests (with "Upgrade: websocket") seen so far.
    int upgrades() const;
    // Runs the caller's event loop until that many opening requests arrived.
    bool waitForUpgrades(int count, int timeoutMs = 30000) const;

private:
    void serve(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const Request &request, const QByteArray &key);

    Mode m_mode;
    QTcpServer *m_server;
    QList<Request> m_requests;
};
