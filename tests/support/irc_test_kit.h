#pragma once

// Small pieces the IRC tests share: the scripted peer's network settings and line filters,
// over the general test kit.

#include "models/network_config.h"
#include "support/test_kit.h"

#include <QString>
#include <QStringList>

// Every server role on 127.0.0.1 at the scripted peer's port.
inline NetworkConfig peerNetwork(quint16 port)
{
    NetworkConfig n;
    n.primaryServer = QStringLiteral("127.0.0.1");
    n.secondServer = QStringLiteral("127.0.0.1");
    n.mainHost = QStringLiteral("127.0.0.1");
    n.tlsPort = port;
    n.plainPort = port;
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

