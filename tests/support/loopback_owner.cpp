/*
 * Looks up the far end of a loopback connection in the kernel's TCP tables on Linux, takes that
 * socket's inode and searches this process's open descriptors for it. If none holds it, another
 * process owns the socket. A connection missing from the tables gives false, and so does any other
 * platform.
 */
#include "loopback_owner.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QFile>
#include <QHostAddress>
#include <QList>
#include <QString>

#ifdef Q_OS_LINUX
#include <QDir>
#include <unistd.h>
#endif

bool fromOtherProcess(const QAbstractSocket &socket)
{
#ifdef Q_OS_LINUX
    if (!socket.peerAddress().isLoopback())
        return false;
    // The other end's entry: its local port is our peer port, its remote port our own.
    const QString wanted = QStringLiteral(":%1").arg(socket.peerPort(), 4, 16, QChar(u'0'));
    const QString ourEnd = QStringLiteral(":%1").arg(socket.localPort(), 4, 16, QChar(u'0'));
    QByteArray inode;
    for (const char *table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile file(QString::fromLatin1(table));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        file.readLine(); // the header
        while (inode.isEmpty() && !file.atEnd()) {
            const QList<QByteArray> f = file.readLine().simplified().split(' ');
            // The tables write a port as four hex digits, so port 6667 ends its address field with
            // ":1A0B". Fields 1, 2 and 9 are the local address, the remote address and the inode.
            if (f.size() > 9 && f[1].toUpper().endsWith(wanted.toUpper().toLatin1()) &&
                f[2].toUpper().endsWith(ourEnd.toUpper().toLatin1()))
                inode = f[9];
        }
        if (!inode.isEmpty())
            break;
    }
    // Inode 0 marks an entry no process holds any more, such as one in TIME_WAIT.
    if (inode.isEmpty() || inode == "0")
        return false;
    const QByteArray target = "socket:[" + inode + "]";
    const QStringList fds =
        QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System);
    for (const QString &fd : fds) {
        char link[64];
        const QByteArray path = QByteArrayLiteral("/proc/self/fd/") + fd.toLatin1();
        const ssize_t n = ::readlink(path.constData(), link, sizeof(link));
        if (n > 0 && QByteArray(link, int(n)) == target)
            return false;
    }
    return true;
#else
    Q_UNUSED(socket);
    return false;
#endif
}
