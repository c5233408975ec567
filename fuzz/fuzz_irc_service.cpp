// Received lines through the service's own slot, with a fresh service per input. The first
// byte of an input chooses the state the lines meet:
//   bit 0  connected to a loopback peer that never answers (what is sent stays unread)
//   bit 1  registered (capabilities acknowledged, 001 and 005 seen)
//   bit 2  a server information request pending (the next bits choose which)
//   bit 3  a PING in flight
// The rest is cut at CR LF and each piece decoded as UTF-8, as the socket does. A history
// backend is always attached.
#include "services/irc/irc_history_backend.h"
#include "services/irc/irc_service.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <arpa/inet.h>
#include <cstdint>
#include <memory>
#include <netinet/in.h>
#include <qcoro/qcorotask.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

class MemoryHistory : public IRCHistoryBackend
{
public:
    void saveMessage(const QString &host, const ChatMessage &message) override
    {
        QList<ChatMessage> &list = m_chats[{host, message.channel}];
        if (list.size() < 50)
            list.append(message);
    }
    void updateMessage(const QString &host, const ChatMessage &message) override
    {
        for (ChatMessage &m : m_chats[{host, message.channel}]) {
            if (m.messageId && m.messageId == message.messageId)
                m = message;
        }
    }
    QCoro::Task<QList<ChatMessage>> loadMessages(QString host, QString chat, int limit) override
    {
        QList<ChatMessage> list = m_chats.value({host, chat});
        if (list.size() > limit)
            list = list.mid(list.size() - limit);
        co_return list;
    }

private:
    QHash<std::pair<QString, QString>, QList<ChatMessage>> m_chats; // (host, chat)
};

// A listening socket the service connects to. The kernel completes each handshake from the
// backlog, and what the service sends waits in the kernel's buffers; after the input the
// connections are taken and closed. No Qt socket objects, notifiers or reads per input.
class SinkPeer
{
public:
    SinkPeer()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr *>(&addr), len) != 0
            || ::listen(m_fd, 64) != 0
            || ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&addr), &len) != 0)
            qFatal("fuzz_irc_service: no loopback listening socket");
        m_port = ntohs(addr.sin_port);
    }
    quint16 serverPort() const { return m_port; }
    void dropAll()
    {
        while (true) {
            const int s = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (s < 0)
                break;
            ::close(s);
        }
    }

private:
    int m_fd = -1;
    quint16 m_port = 0;
};

QCoreApplication *app = nullptr;
SinkPeer *peer = nullptr;

NetworkConfig loopbackNetwork()
{
    NetworkConfig n;
    const QString here = QStringLiteral("127.0.0.1");
    n.primaryServer = n.secondServer = n.mainHost = n.thirdServer = n.zncServer = here;
    n.tlsPort = n.plainPort = n.zncPort = peer->serverPort();
    n.servicesHost = QStringLiteral("services.test");
    return n;
}

void feed(IRCService &svc, const QByteArray &bytes)
{
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf("\r\n", start);
        if (end < 0)
            end = bytes.size();
        svc.onSocketData(QString::fromUtf8(bytes.constData() + start, end - start));
        start = end + 2;
    }
}

void registerService(IRCService &svc)
{
    const QString caps = IRCService::wantedCapabilities().join(u' ');
    feed(svc, QStringLiteral(":irc.test CAP * LS :%1 sasl\r\n"
                             ":irc.test CAP * ACK :%1\r\n"
                             ":irc.test 001 fuzz :Welcome to the network fuzz\r\n"
                             ":irc.test 005 fuzz PREFIX=(qaohv)~&@%+ CHANTYPES=# NETWORK=Test "
                             "CHANMODES=beI,k,l,imnpst :are supported\r\n")
                  .arg(caps)
                  .toUtf8());
}

void requestServerInfo(IRCService &svc, uint8_t which)
{
    switch (which % 6) {
    case 0: svc.requestTime(); break;
    case 1: svc.requestLusers(); break;
    case 2: svc.requestMotd(); break;
    case 3: svc.requestLinks(); break;
    case 4: svc.requestStats(QStringLiteral("u")); break;
    default: svc.requestTrace(QStringLiteral("irc.test")); break;
    }
}

// Caught inside: QCoro::waitFor does not come back from a task that throws.
QCoro::Task<bool> connected(QCoro::Task<> connecting)
{
    try {
        co_await std::move(connecting);
    } catch (const std::exception &) {
        co_return false;
    }
    co_return true;
}

void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QSet<QObject *> pendingSingleShots()
{
    QSet<QObject *> out;
    for (QObject *o : QAbstractEventDispatcher::instance()->children()) {
        if (qstrcmp(o->metaObject()->className(), "QSingleShotTimer") == 0)
            out.insert(o);
    }
    return out;
}

// A delayed call of a service that is gone waits on the event loop until its time comes and
// only then frees itself, during some later input: each input would seem to leak, and
// libFuzzer then runs a full leak check after it. They go with their input.
void dropSingleShotsSince(const QSet<QObject *> &before)
{
    for (QObject *o : pendingSingleShots()) {
        if (!before.contains(o))
            delete o;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    app = new QCoreApplication(*argc, *argv);
    peer = new SinkPeer;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t mode = data[0];
    const QByteArray lines =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    const QSet<QObject *> timersBefore = pendingSingleShots();
    {
        MemoryHistory history;
        IRCService::Options options;
        options.network = loopbackNetwork();
        IRCService svc(options);
        svc.setHistoryBackend(&history);
        if (mode & 1) {
            // Not connected when it fails: the lines then meet a service without a socket.
            QCoro::waitFor(connected(svc.connect(QStringLiteral("127.0.0.1"),
                                                 QStringLiteral("fuzz"), peer->serverPort(),
                                                 false)));
        }
        if (mode & 2)
            registerService(svc);
        if (mode & 4)
            requestServerInfo(svc, mode >> 4);
        if (mode & 8)
            svc.sendResumeProbe(QStringLiteral("fuzz"));
        feed(svc, lines);
        settle();
    }
    settle();
    peer->dropAll();
    dropSingleShotsSince(timersBefore);
    return 0;
}
