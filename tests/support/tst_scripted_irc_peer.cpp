/*
 * Checks the scripted IRC peer, and more briefly the web peer, closedPort and TempHome, over real
 * loopback sockets and real processes. The usual path is to script a peer, listen, connect a
 * RawClient, write raw input, and compare both what the client read and what the peer recorded.
 * Waits go through qWaitFor because it keeps the event loop running, which the sockets need to
 * make progress. A wait that gives up does not fail by itself in the read helpers; the comparison
 * after it does.
 */
#include "support/local_http_peer.h"
#include "support/scripted_irc_peer.h"
#include "support/temp_home.h"
#include "support/test_kit.h"

#include <QDir>
#include <QProcess>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// A bare client, so that what the peer sends is checked byte for byte.
class RawClient
{
public:
    // Takes ownership of the socket. The default argument is evaluated at each call, so clients do
    // not share one; the TLS test passes in its own QSslSocket.
    explicit RawClient(QTcpSocket *socket = new QTcpSocket)
        : m_socket(socket)
    {}

    // True once the client's end is connected. The peer may not have accepted yet, so a test that
    // makes the peer send first also calls waitForClient.
    bool connectTo(quint16 port)
    {
        m_socket->connectToHost(QHostAddress::LocalHost, port);
        return QTest::qWaitFor([this] { return isConnected(); });
    }
    bool isConnected() const { return m_socket->state() == QAbstractSocket::ConnectedState; }
    // A socket that was never connected is in this state too, so call it only after a successful
    // connect.
    bool waitForDisconnect()
    {
        return QTest::qWaitFor(
            [this] { return m_socket->state() == QAbstractSocket::UnconnectedState; });
    }
    QTcpSocket *socket() const { return m_socket.get(); }

    void write(const QByteArray &bytes)
    {
        m_socket->write(bytes);
        // Hands the bytes to the system now where it can, instead of at the next turn of the event
        // loop.
        m_socket->flush();
    }

    // Exactly count bytes, or what came before the wait gave up.
    QByteArray readBytes(qsizetype count)
    {
        (void)QTest::qWaitFor([&] {
            // Adds to what an earlier read left over. Asked for 5 bytes with 8 arrived, the call
            // returns 5 and keeps 3 for the next one.
            m_buffer += m_socket->readAll();
            return m_buffer.size() >= count;
        });
        const QByteArray bytes = m_buffer.left(count);
        m_buffer.remove(0, bytes.size());
        return bytes;
    }

    // The complete lines up to and including the first one that starts with prefix.
    QStringList readLinesUntil(const QString &prefix)
    {
        // With "A", "PONG x" and "B" arrived and the prefix "PONG", the result is "A" and "PONG
        // x", and "B" stays buffered for the next call. An empty prefix matches whatever line
        // comes next, so exactly that one is returned. On a timeout the lines so far come back,
        // and a failed comparison can show them.
        QStringList lines;
        (void)QTest::qWaitFor([&] {
            m_buffer += m_socket->readAll();
            qsizetype end;
            while ((end = m_buffer.indexOf("\r\n")) >= 0) {
                lines.append(QString::fromUtf8(m_buffer.left(end)));
                // Drops the line and its CR LF before the prefix is tested, so the matching line
                // is not returned again by the next call.
                m_buffer.remove(0, end + 2);
                if (lines.constLast().startsWith(prefix))
                    return true;
            }
            // A line still without its CR LF stays in m_buffer until the rest arrives.
            return false;
        });
        return lines;
    }

private:
    std::unique_ptr<QTcpSocket> m_socket;
    // Bytes taken off the socket but not yet returned. Both read helpers draw on it, so they can
    // be mixed on one connection; reading from socket() directly bypasses it.
    QByteArray m_buffer;
};

// Seven lines. The first CAP REQ mixes a known name with an unknown one to draw a NAK, the second
// asks for known names only. The closing PING draws the reply that tells the test where to stop
// reading, whether or not CAP is supported.
const QByteArray registrationInput = "CAP LS 302\r\n"
                                     "NICK alice\r\n"
                                     "USER alice 0 * :Alice\r\n"
                                     "CAP REQ :sasl bogus\r\n"
                                     "CAP REQ :multi-prefix sasl\r\n"
                                     "CAP END\r\n"
                                     "PING :tok en\r\n";

// A client of another process (bash) connects to the port and sends `bytes`: true when the peer
// ended that connection without taking it, as `taken` would show.
bool strangerIsTurnedAway(quint16 port, const QByteArray &bytes, const std::function<bool()> &taken)
{
    // The bytes are pasted into a single-quoted printf format inside the shell command. Callers
    // therefore write CR LF as backslash escapes, which printf turns into the real bytes, and must
    // keep out single quotes and percent signs.
    QProcess stranger;
    stranger.setProcessChannelMode(QProcess::MergedChannels);
    // Says "closed" once the peer ends its connection.
    stranger.start(QStringLiteral("bash"),
                   {QStringLiteral("-c"),
                    QStringLiteral("exec 3<>/dev/tcp/127.0.0.1/%1 || exit 1; printf '%2' >&3; "
                                   "cat <&3; echo closed")
                        .arg(port)
                        .arg(QString::fromLatin1(bytes))});
    if (!stranger.waitForStarted())
        return false;
    // The event loop has to run here, or a peer in this process could not deal with the
    // connection. The wait ends early when taken() turns true, since the answer is then known.
    const bool ended =
        QTest::qWaitFor([&] { return taken() || stranger.state() == QProcess::NotRunning; }, 15000);
    // The end of the process is not proof enough: if bash cannot connect it exits too, but without
    // printing "closed", and the result is false.
    return ended && !taken() && stranger.readAll().contains("closed");
}

} // namespace

class TestScriptedIrcPeer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void registration_data();
    void registration();
    void receivedLines();
    void sendRaw_data();
    void sendRaw();
    void sendInPieces();
    void rulesOverrideBuiltIn();
    void silent();
    void connectionLifecycle();
    void strangerDoesNotTakeTheClientsPlace();
    void httpPeerTurnsStrangersAway();
    void closedPortIsOutOfEveryPeersReach();
    void tls();
    void tempHome();
};

void TestScriptedIrcPeer::registration_data()
{
    QTest::addColumn<bool>("supportCap");
    QTest::addColumn<QStringList>("expected");
    // Names without their values: LS offers sasl=PLAIN, yet the enabled capability is plain sasl.
    QTest::addColumn<QStringList>("enabledCaps");

    const QString welcome = QStringLiteral(":peer.test 001 alice :Welcome");
    const QString isupport =
        QStringLiteral(":peer.test 005 alice NETWORK=PeerTest :are supported by this server");
    const QString pong = QStringLiteral(":peer.test PONG peer.test :tok en");

    // The ACK coming before 001 shows that registration waited for CAP END.
    QTest::newRow("with CAP")
        << true
        << QStringList{QStringLiteral(":peer.test CAP * LS :sasl=PLAIN multi-prefix"),
                       QStringLiteral(":peer.test CAP * NAK :sasl bogus"),
                       QStringLiteral(":peer.test CAP * ACK :multi-prefix sasl"),
                       welcome,
                       isupport,
                       pong}
        << QStringList{QStringLiteral("multi-prefix"), QStringLiteral("sasl")};
    // 001 first shows that CAP LS and REQ went unanswered; PONG right after 005, that CAP END did.
    QTest::newRow("old server") << false << QStringList{welcome, isupport, pong} << QStringList{};
}

void TestScriptedIrcPeer::registration()
{
    QFETCH(bool, supportCap);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, enabledCaps);

    ScriptedIrcPeer peer;
    // The script is complete before listen, so the first line a client sends already meets it.
    peer.autoRegister(QStringLiteral("peer.test"), supportCap,
                      {QStringLiteral("sasl=PLAIN"), QStringLiteral("multi-prefix")});
    peer.setISupport({QStringLiteral("NETWORK=PeerTest")});
    QVERIFY(peer.listen());
    RawClient client;
    QVERIFY(client.connectTo(peer.port()));
    client.write(registrationInput);

    QCOMPARE(client.readLinesUntil(QStringLiteral(":peer.test PONG")), expected);
    // The CAP lines count in both rows: a peer that leaves them unanswered still records them.
    QCOMPARE(peer.received().size(), 7);
    QCOMPARE(peer.lastNick(), QStringLiteral("alice"));
    QCOMPARE(peer.enabledCaps(), enabledCaps);
}

void TestScriptedIrcPeer::receivedLines()
{
    ScriptedIrcPeer peer;
    QVERIFY(peer.listen());
    RawClient client;
    QVERIFY(client.connectTo(peer.port()));
    QVERIFY(peer.waitForClient());

    // Only CR LF ends a line: the lone LF, the doubled CR LF and the stray CR stay visible.
    const QByteArray first =
        "NICK a\r\nPRIVMSG #c :one\ntwo\r\n\r\nPART #c\r\r\nNOTICE x :\xff\r\nJOIN";
    // Five complete lines, the third of them empty, and then "JOIN" without an ending, which must
    // wait as pending bytes.
    client.write(first);
    QVERIFY(peer.waitForLineCount(5));
    QCOMPARE(peer.pendingBytes(), QByteArray("JOIN"));
    // Completes the pending "JOIN" into a sixth line, so a line may arrive across two writes.
    client.write(" #d\r\n");
    QVERIFY(peer.waitForLineCount(6));

    const QStringList expected{QStringLiteral("NICK a"),
                               QStringLiteral("PRIVMSG #c :one\ntwo"),
                               QString(),
                               QStringLiteral("PART #c\r"),
                               QStringLiteral("NOTICE x :") + QChar(QChar::ReplacementCharacter),
                               QStringLiteral("JOIN #d")};
    QCOMPARE(peer.received(), expected);
    // The text form holds a replacement character for the byte FF, which is not valid UTF-8; the
    // byte form keeps the original.
    QCOMPARE(peer.receivedLineBytes().at(4), QByteArray("NOTICE x :\xff"));
    QCOMPARE(peer.receivedBytes(), first + " #d\r\n");
    QVERIFY(peer.pendingBytes().isEmpty());

    // Successive waits find successive lines.
    QCOMPARE(peer.waitForLine(QStringLiteral("P")), expected.at(1));
    // PRIVMSG #c would match this pattern as well, but the wait before has already passed it, so
    // the search goes on to PART #c. The capture stops before the stray CR, which is not a word
    // character.
    const auto part = peer.waitForMatch(QRegularExpression(QStringLiteral("^P\\w+ (#\\w+)")));
    QVERIFY(part);
    QCOMPARE(part->captured(0), QStringLiteral("PART #c"));
    // The two waits used up the lines as far as index 3, which leaves NOTICE and JOIN.
    QCOMPARE(peer.takeNewLines(), expected.mid(4));
    QVERIFY(peer.takeNewLines().isEmpty());

    peer.clearReceived();
    QVERIFY(peer.received().isEmpty());
    QVERIFY(peer.receivedBytes().isEmpty());
}

void TestScriptedIrcPeer::sendRaw_data()
{
    QTest::addColumn<QList<QByteArray>>("pieces");

    // C3 B1 is one character in UTF-8. Cut in the middle, neither half is valid text, so the peer
    // has to pass bytes through without decoding them.
    QTest::newRow("UTF-8 sequence split")
        << QList<QByteArray>{":a PRIVMSG #c :se\xc3", "\xb1or\r\n"};
    QTest::newRow("not UTF-8") << QList<QByteArray>{":a PRIVMSG #c :\xff\xfe\xe9\r\n"};
    QTest::newRow("CR and LF split") << QList<QByteArray>{":a PRIVMSG #c :hi\r", "\n"};
}

void TestScriptedIrcPeer::sendRaw()
{
    QFETCH(QList<QByteArray>, pieces);

    ScriptedIrcPeer peer;
    QVERIFY(peer.listen());
    RawClient client;
    QVERIFY(client.connectTo(peer.port()));
    QVERIFY(peer.waitForClient());
    for (const QByteArray &piece : pieces) {
        peer.sendRaw(piece);
        // Reading each piece before the next is sent proves that the peer does not hold back an
        // unfinished line or character.
        QCOMPARE(client.readBytes(piece.size()), piece);
    }
    QCOMPARE(client.socket()->bytesAvailable(), 0);
}

void TestScriptedIrcPeer::sendInPieces()
{
    ScriptedIrcPeer peer;
    QVERIFY(peer.listen());
    RawClient client;
    QList<QByteArray> reads;
    // Empties the socket on every readyRead, so each entry in reads is one arrival. The read
    // helpers of RawClient would find nothing here.
    QObject::connect(client.socket(), &QTcpSocket::readyRead,
                     [&] { reads.append(client.socket()->readAll()); });
    QVERIFY(client.connectTo(peer.port()));
    QVERIFY(peer.waitForClient());

    const QList<QByteArray> pieces{":a PRIVMSG #c :\xc3", "\xb1\r", "\n"};
    peer.sendRawInPieces(pieces);
    // Waits for as many reads as pieces; if two pieces arrived merged, the count would fall short
    // and the wait would fail.
    QVERIFY(QTest::qWaitFor([&] { return reads.size() == pieces.size(); }));
    QCOMPARE(reads, pieces);

    // Forgets the three pieces, so that the next wait reacts to the new line alone.
    reads.clear();
    peer.send(QStringLiteral("x \u00f1"));
    QVERIFY(QTest::qWaitFor([&] { return !reads.isEmpty(); }));
    // send encodes as UTF-8 and adds the line ending: three characters become four bytes, and CR
    // LF makes six.
    QCOMPARE(reads.join(), QByteArray("x \xc3\xb1\r\n"));
}

void TestScriptedIrcPeer::rulesOverrideBuiltIn()
{
    ScriptedIrcPeer peer;
    peer.autoRegister();
    peer.setISupport({QStringLiteral("NETWORK=PeerTest")});
    // The rule answers NICK bob in place of the built-in reply. NICK alice does not match and
    // falls through to it, so registration goes on as alice.
    peer.replyTo(QRegularExpression(QStringLiteral("^NICK (bob)$")),
                 {QStringLiteral(":peer.test 433 * \\1 :Nickname is already in use")});
    peer.onLine(QStringLiteral("PING"), [](ScriptedIrcPeer &p, const QString &line) {
        p.send(QStringLiteral("PONG from rule: ") + line);
    });
    // In a reply, {nick} stands for the client's nick, \1 for the first capture and \0 for the
    // whole match, while a doubled backslash yields a single one. For "JOIN #chan" the second
    // reply ends in ":End \o/ JOIN #chan".
    peer.replyTo(QRegularExpression(QStringLiteral("^JOIN (#\\S+)")),
                 {QStringLiteral(":{nick}!u@h JOIN \\1"),
                  QStringLiteral(":peer.test 366 {nick} \\1 :End \\\\o/ \\0")});
    QVERIFY(peer.listen());
    RawClient client;
    QVERIFY(client.connectTo(peer.port()));

    client.write("NICK bob\r\nNICK alice\r\nUSER alice 0 * :A\r\nPING :x\r\nJOIN #chan\r\n");
    const QStringList expected{
        QStringLiteral(":peer.test 433 * bob :Nickname is already in use"),
        QStringLiteral(":peer.test 001 alice :Welcome"),
        QStringLiteral(":peer.test 005 alice NETWORK=PeerTest :are supported by this server"),
        QStringLiteral("PONG from rule: PING :x"),
        QStringLiteral(":alice!u@h JOIN #chan"),
        QStringLiteral(":peer.test 366 alice #chan :End \\o/ JOIN #chan")};
    QCOMPARE(client.readLinesUntil(QStringLiteral(":peer.test 366")), expected);

    // Takes away the rules but not the built-in answers: PING gets the standard PONG again.
    peer.clearRules();
    client.write("PING y\r\n");
    QCOMPARE(client.readLinesUntil(QString()),
             QStringList{QStringLiteral(":peer.test PONG peer.test :y")});
}

void TestScriptedIrcPeer::silent()
{
    ScriptedIrcPeer peer;
    peer.autoRegister();
    // With a rule and the built-in registration both in place, the test shows that silence holds
    // back the two of them.
    peer.replyTo(QRegularExpression(QStringLiteral("^NICK")), {QStringLiteral("NOTICE * :hi")});
    peer.setSilent(true);
    QVERIFY(peer.listen());
    RawClient client;
    QVERIFY(client.connectTo(peer.port()));

    client.write("CAP LS 302\r\nNICK alice\r\nUSER alice 0 * :A\r\nPING :x\r\n");
    // PING is the last line written, so once it is recorded the peer has received the others too.
    // A direct send still goes out while the peer is silent.
    QVERIFY(peer.waitForLine(QStringLiteral("PING")));
    // The stream is ordered: any answer to the lines above would come before this one.
    peer.send(QStringLiteral("MARK"));
    QCOMPARE(client.readLinesUntil(QStringLiteral("MARK")), QStringList{QStringLiteral("MARK")});
    QVERIFY(client.isConnected());
    QVERIFY(peer.hasClient());
}

void TestScriptedIrcPeer::connectionLifecycle()
{
    ScriptedIrcPeer peer;
    peer.autoRegister();
    QVERIFY(peer.listen());
    QCOMPARE(peer.connectionCount(), 0);
    QVERIFY(!peer.hasClient());

    RawClient first;
    QVERIFY(first.connectTo(peer.port()));
    QVERIFY(peer.waitForClient());
    first.write("NICK a\r\n");
    // The line must be recorded before the peer hangs up, because the record is compared after the
    // disconnect and has to survive it.
    QVERIFY(peer.waitForLine(QStringLiteral("NICK a")));
    peer.disconnectClient();
    QVERIFY(first.waitForDisconnect());
    QVERIFY(peer.waitForDisconnect());
    QCOMPARE(peer.received(), QStringList{QStringLiteral("NICK a")});

    // A new connection starts a new record; QUIT is answered and closed.
    RawClient second;
    QVERIFY(second.connectTo(peer.port()));
    // The count covers past connections too, so 2 means that the second client has been taken, and
    // the checks below do not look at the first one's record.
    QVERIFY(peer.waitForConnectionCount(2));
    QVERIFY(peer.received().isEmpty());
    QVERIFY(peer.lastNick().isEmpty());
    second.write("QUIT :bye\r\n");
    QCOMPARE(second.readLinesUntil(QStringLiteral("ERROR")),
             QStringList{QStringLiteral("ERROR :Closing link (Quit)")});
    QVERIFY(second.waitForDisconnect());
    QVERIFY(peer.waitForDisconnect());

    // A newer client replaces an older one; close() drops the last.
    RawClient third;
    RawClient fourth;
    QVERIFY(third.connectTo(peer.port()));
    // The third client must be counted before the fourth connects, otherwise it would not be
    // certain which of them is the newer.
    QVERIFY(peer.waitForConnectionCount(3));
    QVERIFY(fourth.connectTo(peer.port()));
    QVERIFY(peer.waitForConnectionCount(4));
    QVERIFY(third.waitForDisconnect());
    QVERIFY(fourth.isConnected());
    peer.close();
    QVERIFY(fourth.waitForDisconnect());
    QVERIFY(!peer.hasClient());
    QCOMPARE(peer.port(), 0);
}

// Another process on the machine that tries this port (a client of another test, sure nothing
// listens here) is closed at once: the client keeps its connection and everything sent to it.
void TestScriptedIrcPeer::strangerDoesNotTakeTheClientsPlace()
{
    ScriptedIrcPeer peer;
    peer.autoRegister();
    QVERIFY(peer.listen());
    RawClient ours;
    QVERIFY(ours.connectTo(peer.port()));
    QVERIFY(peer.waitForClient());

    // Has to be registered before the warning appears. It also makes the test fail if the warning
    // does not come.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("connection from another process")));
    // Our own client is connection 1, so a count above 1 would mean that the stranger was taken.
    QVERIFY(strangerIsTurnedAway(peer.port(), "NICK intruso\\r\\n",
                                 [&] { return peer.connectionCount() > 1; }));
    QCOMPARE(peer.connectionCount(), 1);

    ours.write("PING :still\r\n");
    QCOMPARE(ours.readLinesUntil(QStringLiteral(":peer.test PONG")),
             QStringList{QStringLiteral(":peer.test PONG peer.test :still")});
    // The stranger's NICK is missing from the record, which still belongs to our client.
    QCOMPARE(peer.received(), QStringList{QStringLiteral("PING :still")});
}

// The web peer neither records nor answers another process's request.
void TestScriptedIrcPeer::httpPeerTurnsStrangersAway()
{
    LocalHttpPeer web;
    QVERIFY(web.listen());
    // The request is complete, blank line included, so an empty list cannot be explained by a peer
    // still waiting for the rest.
    QVERIFY(strangerIsTurnedAway(web.port(), "GET /ajeno HTTP/1.1\\r\\nHost: x\\r\\n\\r\\n",
                                 [&] { return !web.requests().isEmpty(); }));
    QVERIFY(web.requests().isEmpty());
}

// A port tests take for one where nothing listens is never one the system gives a listening
// peer, and nothing answers there.
void TestScriptedIrcPeer::closedPortIsOutOfEveryPeersReach()
{
    const int port = closedPort();
    // With a system range starting at 32768, closedPort picks from 10000 to 19999. Its fallback,
    // used when that search finds nothing, returns a port the system chose, and this check would
    // reject it.
    QVERIFY2(port > 0 && port < ephemeralPortsFrom(), qPrintable(QString::number(port)));
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, quint16(port));
    QVERIFY(
        QTest::qWaitFor([&] { return probe.state() == QAbstractSocket::UnconnectedState; }, 15000));
    // A refusal shows that nothing listens; a timeout would also end unconnected, but with another
    // error.
    QCOMPARE(probe.error(), QAbstractSocket::ConnectionRefusedError);
}

void TestScriptedIrcPeer::tls()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString cert = dir.filePath(QStringLiteral("cert.pem"));
    const QString key = dir.filePath(QStringLiteral("key.pem"));
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                   QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert,
                   QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=peer.test"), QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=IP:127.0.0.1")});
    // Also false when openssl cannot be started, which is why the message joins the process error
    // with the program's merged output.
    QVERIFY2(openssl.waitForFinished(30000) && openssl.exitCode() == 0,
             qPrintable(QStringLiteral("openssl could not make a test certificate: ") +
                        openssl.errorString() + QString::fromLocal8Bit(openssl.readAll())));

    ScriptedIrcPeer peer;
    peer.autoRegister();
    QVERIFY(peer.listenTls(cert, key));

    // The client verifies the peer against its certificate, as the real client does.
    auto *socket = new QSslSocket;
    // The client owns the socket from here on; the plain pointer stays valid as long as the client
    // lives.
    RawClient client(socket);
    QSslConfiguration config = socket->sslConfiguration();
    // A self-signed certificate has no known issuer, so it is added as an authority itself.
    // Without this the handshake would fail and isEncrypted would stay false.
    config.addCaCertificates(QSslCertificate::fromPath(cert));
    // The configuration is a copy, so the change takes effect only when set back, and that must
    // come before the handshake.
    socket->setSslConfiguration(config);
    // Not connectTo, which would open a plain connection and start no handshake.
    socket->connectToHostEncrypted(QStringLiteral("127.0.0.1"), peer.port());
    QVERIFY(QTest::qWaitFor([socket] { return socket->isEncrypted(); }));
    QVERIFY(peer.waitForClient());
    QCOMPARE(peer.connectionCount(), 1);

    client.write("PING :tls\r\n");
    QCOMPARE(client.readLinesUntil(QString()),
             QStringList{QStringLiteral(":peer.test PONG peer.test :tls")});
}

void TestScriptedIrcPeer::tempHome()
{
    const QByteArray home = qgetenv("HOME");
    // Remembers whether the variable was set at all, so that the end of the test can put the same
    // state back.
    const std::optional<QByteArray> cache = qEnvironmentVariableIsSet("XDG_CACHE_HOME")
                                                ? std::optional(qgetenv("XDG_CACHE_HOME"))
                                                : std::nullopt;
    // An unset variable must come back unset.
    qunsetenv("XDG_CACHE_HOME");
    // Declared outside the block, to check after temp is gone that its folder was deleted.
    QString path;
    {
        TempHome temp;
        QVERIFY(temp.isValid());
        path = temp.path();
        // Qt looks these places up in the environment, so matching paths show that the variables
        // took effect.
        QCOMPARE(QDir::homePath(), path);
        QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
                 temp.configPath());
        QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
                 temp.dataPath());
        QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation),
                 temp.cachePath());
        QVERIFY(QDir(temp.configPath()).exists());
    }
    QCOMPARE(qgetenv("HOME"), home);
    QVERIFY(!qEnvironmentVariableIsSet("XDG_CACHE_HOME"));
    QVERIFY(!QDir(path).exists());
    if (cache)
        qputenv("XDG_CACHE_HOME", *cache);
}

// Sockets, processes and timers need an event loop but no display, so a core application is
// enough.
QTEST_GUILESS_MAIN(TestScriptedIrcPeer)
#include "tst_scripted_irc_peer.moc"
