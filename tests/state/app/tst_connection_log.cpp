// The connection log against a scripted server: which received lines are connection events,
// their time stamp and order, the cap of 1000, masking, and the tint of each kind of line.
#include "services/irc/irc_service.h"
#include "state/app/connection_log.h"
#include "support/irc_test_kit.h"
#include "support/scripted_irc_peer.h"

#include <QRegularExpression>
#include <QTest>

// Checks the connection log in three ways: the two line classifiers are called directly from data
// tables, a full registration runs against a scripted peer, and a batch of lines is fed straight
// into the log. A table row pairs an input line with the expected verdict, and the function of the
// same name without _data runs once for each row. The other two tests build the service first and
// the log on top of it, so the log is destroyed before the service it listens to. Stored lines
// carry a time stamp in front, so their text is checked with endsWith or contains, not for
// equality.
Q_DECLARE_METATYPE(ConnectionLineKind)

class TestConnectionLog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void whatIsAConnectionEvent_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("kept");
        QTest::newRow("names") << ":irc.test 353 Ana = #sala :@Ana Luis" << true;
        QTest::newRow("end of names") << ":irc.test 366 Ana #sala :End of /NAMES list." << true;
        QTest::newRow("join") << ":Luis!l@host JOIN #sala" << true;
        QTest::newRow("mode") << ":ChanServ!s@services MODE #sala +o Ana" << true;
        QTest::newRow("error") << "ERROR :Closing link" << true;
        // With tags in front the command is the third word, not the second; taking the second word
        // would give ":irc.test" here.
        QTest::newRow("cap with tags")
            << "@time=2025-01-01T00:00:00Z :irc.test CAP * ACK :echo-message" << true;
        // A notice is judged by its sender: a bare server name counts, while the nick!user@host
        // sender of the "user notice" row does not.
        QTest::newRow("server notice")
            << ":irc.test NOTICE * :*** Looking up your hostname" << true;
        QTest::newRow("chat") << ":Luis!l@host PRIVMSG #sala :hola a todos" << false;
        QTest::newRow("chat with tags") << "@msgid=1 :Luis!l@host PRIVMSG Ana :psst" << false;
        QTest::newRow("user notice")
            << ":NickServ!s@services NOTICE Ana :Password accepted" << false;
        QTest::newRow("tag message") << "@+typing=active :Luis!l@host TAGMSG #sala" << false;
        // Keep-alive traffic stays out; in a log with a cap it would slowly push out the lines
        // worth reading.
        QTest::newRow("ping") << "PING :irc.test" << false;
        QTest::newRow("pong") << ":irc.test PONG irc.test :tok" << false;
        // There is no command after the prefix, so the answer must be false without reading past
        // the end of the line.
        QTest::newRow("prefix only") << ":irc.test" << false;
    }

    void whatIsAConnectionEvent()
    {
        QFETCH(QString, line);
        QFETCH(bool, kept);
        QCOMPARE(ConnectionLog::isConnectionEvent(line), kept);
    }

    // Rows whose line fits two kinds fix which test goes first; reordering the checks in the
    // classifier shows up there.
    void kindsOfLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<ConnectionLineKind>("kind");
        using K = ConnectionLineKind;
        QTest::newRow("353") << ":s 353 a = #c :x" << K::names;
        // Both 366 and the word NAMES fit. NAMES wins, and the next row, without that word, gives
        // namesEnd.
        QTest::newRow("366 and NAMES is blue") << ":s 366 a #c :End of /NAMES list." << K::names;
        QTest::newRow("366") << ":s 366 a #c :End" << K::namesEnd;
        QTest::newRow("clipboard") << "📋 lista" << K::names;
        QTest::newRow("check") << "✅ Conectado" << K::success;
        QTest::newRow("JOIN and ERROR is red") << "ERROR en JOIN #c" << K::error;
        QTest::newRow("warning") << "⚠️ aviso" << K::error;
        QTest::newRow("cross") << "❌ fallo" << K::error;
        QTest::newRow("JOIN") << ":a!b@c JOIN #c" << K::join;
        QTest::newRow("magnifier") << "🔍 WHO" << K::search;
        QTest::newRow("antenna") << "📡 Conectando" << K::connect;
        QTest::newRow("CONNECT") << "CONNECT irc2" << K::connect;
        // The match on command words is case-sensitive: the same line with JOIN in capitals is
        // K::join.
        QTest::newRow("join in lower case") << ":a!b@c join #c" << K::plain;
        QTest::newRow("plain") << ":s 001 a :Welcome" << K::plain;
    }

    void kindsOfLine()
    {
        QFETCH(QString, line);
        QFETCH(ConnectionLineKind, kind);
        QCOMPARE(connectionLineKind(line), kind);
    }

    void collectsWhatTheServerSends()
    {
        ScriptedIrcPeer peer;
        QVERIFY(peer.listen());
        peer.autoRegister();
        IRCService::Options o;
        IRCService irc(o);
        irc.autoJoinDefaultChannel = false;
        // Built before the connection is opened, or the registration lines checked below would
        // have passed before it listened.
        ConnectionLog log(irc);
        QCOMPARE(connectRegistered(irc, peer), QString());
        peer.send(QStringLiteral(":Luis!l@peer.test PRIVMSG Ana :no va al registro"));
        // The own identify line echoed back (echo-message) never shows.
        peer.send(QStringLiteral(":Ana!a@peer.test PRIVMSG NickServ :IDENTIFY secreto"));
        // Sent last on purpose: the ping that follows is not a connection event, so this stays the
        // last line of the log.
        peer.send(QStringLiteral(":peer.test 353 Ana = #sala :@Ana"));
        QVERIFY(pingThrough(peer));
        // At least the 001 and the 353, both looked for below.
        QVERIFY(log.lines().size() >= 2);
        // A stamp looks like "[09:05:07] ", two digits in each part and a space before the raw
        // line.
        static const QRegularExpression stamp(QStringLiteral("^\\[\\d\\d:\\d\\d:\\d\\d\\] "));
        for (const QString &line : log.lines()) {
            QVERIFY2(stamp.match(line).hasMatch(), qPrintable(line));
            QVERIFY(!line.contains(QLatin1String("secreto")));
            QVERIFY(!line.contains(QLatin1String("no va al registro")));
        }
        // Registration is there, in order before the names.
        const auto welcome = std::find_if(log.lines().cbegin(), log.lines().cend(),
                                          [](const QString &l) { return l.contains(u" 001 "); });
        QVERIFY(welcome != log.lines().cend());
        QVERIFY(log.lines().last().endsWith(QLatin1String(":peer.test 353 Ana = #sala :@Ana")));
        run(irc.disconnect(QStringLiteral("fin")));
    }

    void keepsTheNewestThousand()
    {
        IRCService irc;
        ConnectionLog log(irc);
        int changes = 0;
        connect(&log, &ConnectionLog::changed, this, [&changes] { ++changes; });
        // One read holding many lines.
        QStringList lines;
        // One line more than the log holds, numbered 0 to 1000, so exactly one has to go.
        for (int i = 0; i < 1001; ++i)
            lines.append(QStringLiteral(":irc.test 372 Ana :linea %1").arg(i));
        // The text ends in a line break, as a read of whole lines does; the total of 1001 shows
        // that the empty piece after it is not counted as a line.
        log.addServerData(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
        QCOMPARE(log.lines().size(), ConnectionLog::kMaxLines);
        // The total counts what came in, not what is kept, so it goes on past the cap.
        QCOMPARE(log.total(), 1001);
        QVERIFY(log.lines().first().endsWith(QLatin1String(":linea 1")));
        QVERIFY(log.lines().last().endsWith(QLatin1String(":linea 1000")));
        // The signal is sent once per line, even when the lines arrive in one call.
        QCOMPARE(changes, 1001);
        // The service's own raw data reaches it the same way.
        irc.rawDataListeners.notify(QStringLiteral(":irc.test 375 Ana :- MOTD"));
        QVERIFY(log.lines().last().endsWith(QLatin1String(":irc.test 375 Ana :- MOTD")));
    }
};

// A core application is enough: the tests need an event loop for the sockets but no display.
QTEST_GUILESS_MAIN(TestConnectionLog)
#include "tst_connection_log.moc"
