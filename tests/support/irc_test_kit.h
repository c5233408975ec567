#pragma once

// Small pieces the IRC tests share: the scripted peer's network settings and line filters,
// over the general test kit.

#include "models/network_config.h"
#include "services/irc/irc_service.h"
#include "support/scripted_irc_peer.h"
#include "support/test_kit.h"

#include <QString>
#include <QTest>
#include <QStringList>

// Every server role on 127.0.0.1 at the scripted peer's port, and every web endpoint on a
// closed loopback port: the built-in defaults are the real network's, whose names a request
// would look up even where the test never waits for its answer.
inline NetworkConfig peerNetwork(quint16 port)
{
    NetworkConfig n;
    n.pointWebEndpointsAt(QStringLiteral("http://127.0.0.1:9"));
    n.operWebPanelHost = QStringLiteral("127.0.0.1:9");
    n.primaryServer = QStringLiteral("127.0.0.1");
    n.secondServer = QStringLiteral("127.0.0.1");
    n.mainHost = QStringLiteral("127.0.0.1");
    n.tlsPort = port;
    n.plainPort = port;
    return n;
}

// Every server role and every web endpoint on 127.0.0.1 at a port with nothing behind it: a
// client that tries them is refused at once, and nothing leaves the machine.
inline NetworkConfig closedNetwork(int port)
{
    NetworkConfig n;
    n.primaryServer = n.secondServer = n.thirdServer = n.mainHost = n.zncServer =
        QStringLiteral("127.0.0.1");
    n.tlsPort = n.plainPort = port;
    n.pointWebEndpointsAt(QStringLiteral("http://127.0.0.1:%1").arg(port));
    return n;
}

inline QStringList linesStartingWith(const QStringList &lines, const QString &prefix)
{
    QStringList out;
    for (const QString &l : lines) {
        if (l.startsWith(prefix))
            out.append(l);
    }
    return out;
}


// A PING the peer sends and the client's PONG: every line the peer sent before it has been
// read by the client, and every line the client wrote before answering has arrived.
inline bool pingThrough(ScriptedIrcPeer &peer)
{
    static int n = 0;
    const QString token = QStringLiteral("sync%1").arg(++n);
    peer.send(QStringLiteral("PING :") + token);
    return peer.waitForLine(QStringLiteral("PONG :") + token).has_value();
}

// Connects the service to the scripted peer in plain text and waits for registration: an empty
// text, or the first failure.
inline QString connectRegistered(IRCService &svc, ScriptedIrcPeer &peer,
                                 const QString &nick = QStringLiteral("Ana"))
{
    const QString failed = run(svc.connect(QStringLiteral("127.0.0.1"), nick, peer.port(), false));
    return failed.isEmpty() ? run(svc.waitForRegistration()) : failed;
}

// Sends OPER with the local network's operator block and waits until the server made the
// service an IRC operator.
inline bool operUp(IRCService &svc, int timeoutMs = 10000)
{
    bool up = false;
    const ListenerHandle h = svc.operUpListeners.add([&up] { up = true; });
    const bool sent = svc.sendRaw(QStringLiteral("OPER %1 %2")
                                      .arg(env("TERTULIX_OPER_NAME"), env("TERTULIX_OPER_PASSWORD")));
    const bool done = sent && QTest::qWaitFor([&up] { return up; }, timeoutMs);
    svc.operUpListeners.remove(h);
    return done;
}
