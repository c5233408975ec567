// A hostile server and floods of ordinary members, against the scripted peer: after each, the
// client still answers PING and what the flood could grow stays within its cap.
#include "base/log.h"
#include "services/irc/irc_history_backend.h"
#include "services/irc/irc_service.h"
#include "services/irc/irc_socket.h"
#include "support/irc_test_kit.h"
#include "support/scripted_irc_peer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>
#include <qcoro/qcorotask.h>

namespace {

// What the process may grow by during one flood, peer included. Under AddressSanitizer freed
// memory waits in its quarantine (256 MB by default) and every byte has shadow memory.
#if defined(__SANITIZE_ADDRESS__)
#define TERTULIX_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// GCC announces AddressSanitizer with a macro of its own, Clang through __has_feature. The test
// for the feature is nested because a compiler without __has_feature could not parse it on the
// same line as the defined() check.
#define TERTULIX_ASAN 1
#endif
#endif
// The PING bound is generous for a loaded machine; a flood that blocks the loop takes many
// times longer. Sanitized code runs several times slower.
#ifdef TERTULIX_ASAN
constexpr qint64 kRssBoundBytes = 512LL * 1024 * 1024;
constexpr int kPingBoundMs = 12000;
#else
constexpr qint64 kRssBoundBytes = 96LL * 1024 * 1024;
constexpr int kPingBoundMs = 3000;
#endif

// Two groups of values: short ones for what the tests wait for, and ten minutes for periodic work
// that would otherwise put lines of its own among those a test counts. Tests also call this to
// work out their limits, so connectWith must hand the service these same values.
IRCTimings fastTimings()
{
    IRCTimings t;
    t.connectTimeoutMs = 2000;
    t.retryDelayMs = 50;
    t.capLsCheckMs = 300;
    t.registrationTimeoutMs = 3000;
    t.throttleIntervalMs = 20;
    t.offlineRetryMs = 100000;
    t.pingIntervalMs = 600000;
    t.watchdogIntervalMs = 600000;
    // askedBatchesHaveALineCapAndATimeOut needs this both ways: it expects the batch to be still
    // open just after its flood was read, then waits at most five times this value, 2000 ms, for
    // it to close.
    t.historyBatchTimeoutMs = 400;
    t.joinerWhoisDelayMs = 10;
    t.whoisStaggerMs = 100;
    // Half of it over the stagger: ten WHOIS at most per period.
    t.maintenanceMs = 2000;
    t.namesRefreshFirstMs = t.namesRefreshSecondMs = t.namesRefreshThirdMs = 600000;
    t.whoAfterNamesMs = 600000;
    return t;
}

// Reads the resident set size from Linux's /proc. Where that file can't be opened or has no such
// line the result is 0, so both readings of a test are 0 and its growth check holds without
// measuring anything.
qint64 residentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // The line looks like "VmRSS:   12345 kB". Skipping the six characters of the label and
        // trimming leaves "12345 kB"; the first word times 1024 gives bytes.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

// Keeps what the service hands over for storage. Saves and updates go into the same list, so a
// check over it also sees texts that were replaced later. Loading gives an empty list at once, so
// no old messages mix with those of a test.
class RecordingHistory : public IRCHistoryBackend
{
public:
    QList<ChatMessage> saved;
    void saveMessage(const QString &, const ChatMessage &m) override { saved.append(m); }
    void updateMessage(const QString &, const ChatMessage &m) override { saved.append(m); }
    QCoro::Task<QList<ChatMessage>> loadMessages(QString, QString, int) override { co_return {}; }
};

// Nicks are lower case on purpose: the NAMES test looks them up as "M7" to show that lookups
// ignore case.
QString nickNo(int i)
{
    return QStringLiteral("m%1").arg(i);
}

} // namespace

// A test usually calls connectWith, joins #sala, sends its flood in raw writes, and calls
// answersPing before it looks at any state: without that wait the client may not have read the
// flood yet. Client and peer share this process and its event loop, so a flood that blocks the
// client also delays the peer.
class TestIRCHostile : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScriptedIrcPeer> peer;
    // Owned here; the service only gets the raw pointer. It must outlive svc, which both cleanup
    // and the order of these members see to.
    std::unique_ptr<RecordingHistory> history;
    std::unique_ptr<IRCService> svc;
    // Messages in the order the service announced them, over the whole test, so last() is the
    // latest line shown. Tests that count take the size beforehand and compare the difference.
    QList<ChatMessage> shown;
    // Not reset between tests, so each PING of the run has a token of its own.
    int pings = 0;

    // Builds the service and brings it to a registered connection. A non-empty CA file also turns
    // TLS on, so the two can't disagree. With TLS, listenTls must have run before, since the port
    // is read from the current peer.
    void connectWith(const QStringList &caps, const QString &caFile = {})
    {
        peer->autoRegister(QStringLiteral("peer.test"), true, caps);
        IRCService::Options o;
        o.timings = fastTimings();
        o.network = peerNetwork(peer->port());
        o.network->trustedCaFile = caFile;
        svc = std::make_unique<IRCService>(o);
        // Set before connecting, so that the channels present are those a test joins itself and
        // its counts of members and messages hold.
        svc->autoJoinDefaultChannel = false;
        svc->setHistoryBackend(history.get());
        // Added before connecting, so messages shown during registration are recorded too.
        svc->messageListeners.add([this](const ChatMessage &m) { shown.append(m); });
        // An empty string means success; otherwise the comparison prints the error text.
        QCOMPARE(run(svc->connect(QStringLiteral("127.0.0.1"), QStringLiteral("Ana"), peer->port(),
                                  !caFile.isEmpty())),
                 QString());
        QCOMPARE(run(svc->waitForRegistration()), QString());
    }

    // The peer over TLS with a fresh certificate for 127.0.0.1; the CA file the client trusts.
    QString listenTls(const QTemporaryDir &dir)
    {
        // Both files live in the caller's temporary directory, which must therefore last as long
        // as the connection needs them.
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
        // Also covers a machine without the openssl program: the wait then fails, the empty result
        // goes back, and the caller's check fails the test there.
        if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
            return {};
        // Replaces the plain peer that init made, so the port changes. Call this before
        // connectWith.
        peer = std::make_unique<ScriptedIrcPeer>();
        // The certificate is self-signed, so the same file serves as the peer's certificate and as
        // the CA the client trusts.
        return peer->listenTls(cert, key) ? cert : QString();
    }

    // Puts the client in #sala with two members, itself and the operator Bob. Later member counts
    // add 2 for them. The JOIN comes from the peer unasked, and the PING makes sure the channel
    // exists before a test goes on.
    void joinSala()
    {
        peer->send(QStringLiteral(":Ana!a@h JOIN #sala"));
        peer->send(QStringLiteral(":peer.test 353 Ana = #sala :Ana @Bob"));
        peer->send(QStringLiteral(":peer.test 366 Ana #sala :End of /NAMES list."));
        QVERIFY(answersPing());
    }

    // The peer's PING comes after everything sent before it; the answer shows the client
    // got through all of that and is free again.
    bool answersPing(int boundMs = kPingBoundMs)
    {
        // A new token each time keeps a late PONG to an earlier PING from counting as the answer
        // to this one.
        const QString token = QStringLiteral("vivo-%1").arg(++pings);
        peer->takeNewLines();
        QElapsedTimer clock;
        clock.start();
        peer->send(QStringLiteral("PING :") + token);
        // Waits two seconds past the bound, so an answer that is merely late is still caught and
        // the warning below gives its real delay. It fails the check all the same.
        const bool answered =
            peer->waitForLine(QStringLiteral("PONG :") + token, boundMs + 2000).has_value();
        // Setting this variable prints the time of each PING, which helps to choose the bound for
        // a slower machine.
        if (qEnvironmentVariableIsSet("TERTULIX_PING_TIMES"))
            qInfo("PING %s answered after %lld ms", qPrintable(token), clock.elapsed());
        if (!answered || clock.elapsed() > boundMs) {
            qWarning("PING %s answered: %d after %lld ms", qPrintable(token), answered,
                     clock.elapsed());
            return false;
        }
        return true;
    }

private Q_SLOTS:
    // Runs before each test and each data row. No client is made here: most tests get theirs from
    // connectWith, and linesAreCutWhereverTheReadsEnd uses a bare socket, with svc left empty.
    void init()
    {
        peer = std::make_unique<ScriptedIrcPeer>();
        QVERIFY(peer->listen());
        history = std::make_unique<RecordingHistory>();
        shown.clear();
    }
    void cleanup()
    {
        // The client goes first: it holds a pointer to the history and a connection to the peer,
        // and must not find either gone while it shuts down.
        svc.reset();
        peer.reset();
        history.reset();
    }

    // ---- Reactions ----

    void reactionFloodsStopAtTheCaps_data()
    {
        // The last row spreads 30,000 nicks over 300 emoji, 100 each, to press on the emoji cap
        // and the user cap together; the others put all nicks under a single emoji.
        QTest::addColumn<int>("members");
        QTest::addColumn<int>("emoji");
        QTest::newRow("5,000 nicks, one emoji") << 5000 << 1;
        QTest::newRow("20,000 nicks, one emoji") << 20000 << 1;
        QTest::newRow("30,000 nicks, 300 emoji") << 30000 << 300;
    }
    void reactionFloodsStopAtTheCaps()
    {
        QFETCH(int, members);
        QFETCH(int, emoji);
        connectWith({"message-tags"});
        joinSala();
        // The message all reactions point to: react() puts its msgid, m1, in the reply tag. It has
        // to be in the channel before the flood, hence the PING after it.
        peer->send(QStringLiteral("@msgid=m1 :Bob!b@h PRIVMSG #sala :vota"));
        QVERIFY(answersPing());
        // Taken after connecting and joining, so the difference measured later is the flood's
        // alone.
        const qint64 rss = residentBytes();
        // With 300 emoji, i runs through U+2600 to U+272B, and i = 300 gives the first one again.
        // All of these fit in a single QChar; the added U+FE0F asks for the emoji form.
        auto emojiOf = [emoji](int i) {
            return emoji == 1 ? QStringLiteral("👍")
                              : QString(QChar(0x2600 + i % emoji)) + QChar(0xFE0F);
        };
        auto react = [](const QString &e, const QString &nick) {
            return QStringLiteral("@+draft/reply-msgid=m1;+reaction=%1 :%2!u@h TAGMSG #sala\r\n")
                .arg(e, nick)
                .toUtf8();
        };
        QByteArray flood;
        for (int i = 0; i < members; ++i)
            flood += react(emojiOf(i), nickNo(i));
        peer->sendRaw(flood);
        QVERIFY(answersPing());
        const ChatMessage &m = svc->chat(QStringLiteral("#sala"))->messages.last();
        QCOMPARE(m.messageId, QStringLiteral("m1"));
        // With many emoji the exact total below also depends on this cap: each accepted emoji
        // gathers 100 nicks, so the emoji cap times 100 must be at least the user cap or the total
        // could not reach it.
        QVERIFY(m.reactionUsers.size() <= ChatMessage::kMaxReactionEmoji);
        QCOMPARE(m.reactionTotal(), std::min<qsizetype>(members, ChatMessage::kMaxReactionUsers));
        // The first ones came in and stay, and the counts are the lists' sizes.
        QCOMPARE(m.reactionUsers.value(emojiOf(0)).value(0), nickNo(0));
        // Counts and nick lists are held apart, so a reaction refused by a cap must leave both
        // alone. Raising the count but not the list would show here.
        for (auto it = m.reactionUsers.cbegin(); it != m.reactionUsers.cend(); ++it)
            QCOMPARE(m.reactions.value(it.key()), it->size());
        QVERIFY(residentBytes() - rss < kRssBoundBytes);

        // Taking one back makes room for one more.
        const qsizetype total = m.reactionTotal();
        // A leading "-" takes a reaction back. m0 leaves, "otra" gets the free place and "sobra"
        // finds it full again, so the total ends where it began. That needs the message to be full
        // already: even the smallest row, 5,000 nicks, has to reach the user cap.
        peer->sendRaw(react(u'-' + emojiOf(0), nickNo(0)) +
                      react(emojiOf(0), QStringLiteral("otra")) +
                      react(emojiOf(0), QStringLiteral("sobra")));
        QVERIFY(answersPing());
        const ChatMessage &after = svc->chat(QStringLiteral("#sala"))->messages.last();
        QCOMPARE(after.reactionTotal(), total);
        const QStringList nicks = after.reactionUsers.value(emojiOf(0));
        QVERIFY(!nicks.contains(nickNo(0)));
        QVERIFY(nicks.contains(QStringLiteral("otra")));
        QVERIFY(!nicks.contains(QStringLiteral("sobra")));
    }

    // ---- Members ----

    void largeNamesRepliesStayCheap_data()
    {
        // "listed" is how many of the nicks sent should end up in the channel. It equals "nicks"
        // where the lines fit the limit and is 0 where the whole list comes as one line.
        QTest::addColumn<int>("nicks");
        QTest::addColumn<int>("perLine");
        QTest::addColumn<int>("listed");
        QTest::newRow("50,000 in 1,000 lines") << 50000 << 50 << 50000;
        QTest::newRow("20,000 in 200 lines") << 20000 << 100 << 20000;
        // Far over the line limit: dropped whole by the receive side.
        QTest::newRow("50,000 in one line") << 50000 << 50000 << 0;
    }
    void largeNamesRepliesStayCheap()
    {
        QFETCH(int, nicks);
        QFETCH(int, perLine);
        QFETCH(int, listed);
        connectWith({});
        joinSala();
        const qint64 rss = residentBytes();
        QByteArray flood;
        for (int from = 0; from < nicks; from += perLine) {
            QString line = QStringLiteral(":peer.test 353 Ana = #sala :");
            // Each nick whose number divides by 7 gets the voice prefix, so m7 arrives as "+m7"
            // and its prefix can be checked below. The minimum keeps the last line from running
            // past the last nick.
            for (int i = from; i < std::min(nicks, from + perLine); ++i)
                line += (i % 7 == 0 ? QStringLiteral("+") : QString()) + nickNo(i) + u' ';
            flood += line.toUtf8() + "\r\n";
        }
        flood += ":peer.test 366 Ana #sala :End of /NAMES list.\r\n";
        peer->sendRaw(flood);
        QVERIFY(answersPing());
        const ChatChannel *c = svc->chat(QStringLiteral("#sala"));
        // The two extra are Ana and Bob from joinSala. In the row whose line is dropped they are
        // the only members left, so the 366 alone must not empty the channel.
        QCOMPARE(c->users.size(), qsizetype(listed) + 2);
        if (listed > 0) {
            QCOMPARE(c->listedNick(QStringLiteral("M%1").arg(listed - 1)), nickNo(listed - 1));
            QCOMPARE(c->userPrefix(QStringLiteral("M7")), QStringLiteral("+"));
        }
        // A big channel's members wait for no WHOIS of their own (Bob's, from the first
        // NAMES, may still wait).
        QVERIFY(svc->joinerWhoisWaiting() <= 1);
        QVERIFY(residentBytes() - rss < kRssBoundBytes);

        // Parts and renames in such a channel stay as cheap.
        QByteArray churn;
        // Odd numbers leave and even ones take an x in front, so m1 goes and m0 becomes xm0.
        // Renames must not change the member count, only parts do: 50,000 nicks less 2,500 parts
        // plus the first two members is 47,502. With nothing listed the loop sends nothing.
        for (int i = 0; i < std::min(listed, 5000); ++i) {
            churn += (i % 2 ? QStringLiteral(":%1!u@h PART #sala\r\n").arg(nickNo(i))
                            : QStringLiteral(":%1!u@h NICK x%1\r\n").arg(nickNo(i)))
                         .toUtf8();
        }
        peer->sendRaw(churn);
        QVERIFY(answersPing());
        QCOMPARE(c->users.size(), qsizetype(listed - std::min(listed, 5000) / 2 + 2));
        if (listed > 0)
            QVERIFY(c->users.contains(QStringLiteral("xm0")));
        // Two staggers, 200 ms, give a WHOIS wrongly queued by the list or the renames time to go
        // out, so that the check below can see it.
        QTest::qWait(fastTimings().whoisStaggerMs * 2);
        const QStringList whois = linesStartingWith(peer->received(), QStringLiteral("WHOIS "));
        for (const QString &l : whois)
            QVERIFY2(l == QStringLiteral("WHOIS Ana") || l == QStringLiteral("WHOIS Bob"),
                     qPrintable(l));
    }

    // Joins spread over many small channels: the WHOIS queue never holds more than the
    // throttle sends in one maintenance period, and none goes faster than the stagger.
    void joinerWhoisStaysWithinTheBudget_data()
    {
        // The rows bring 200 and 300 joiners, far more than the budget of ten, once thinly over
        // many channels and once all in one.
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("joinersEach");
        QTest::newRow("40 channels of 5") << 40 << 5;
        QTest::newRow("one channel of 300") << 1 << 300;
    }
    void joinerWhoisStaysWithinTheBudget()
    {
        QFETCH(int, channels);
        QFETCH(int, joinersEach);
        connectWith({});
        const IRCTimings t = fastTimings();
        // With the test timings this is (2000 / 2) / 100 = 10 WHOIS. It follows fastTimings, so
        // changing the values there moves the limit too.
        const int budget = (t.maintenanceMs / 2) / t.whoisStaggerMs;
        QByteArray flood;
        // The client's own joins go first; the others' joins must find channels it is already in.
        for (int ch = 0; ch < channels; ++ch)
            flood += QStringLiteral(":Ana!a@h JOIN #c%1\r\n").arg(ch).toUtf8();
        // Joiners are the outer loop, so one enters each channel before any channel gets its
        // second. No single channel looks busy while the total grows, which a limit kept per
        // channel would miss.
        for (int j = 0; j < joinersEach; ++j) {
            for (int ch = 0; ch < channels; ++ch)
                flood += QStringLiteral(":j%1x%2!u@h JOIN #c%1\r\n").arg(ch).arg(j).toUtf8();
        }
        int most = 0;
        // Samples the queue each millisecond while the waits below run the event loop, to catch a
        // peak that has gone by the time the checks run.
        QTimer sampler;
        connect(&sampler, &QTimer::timeout, this,
                [&] { most = std::max<int>(most, svc->joinerWhoisWaiting()); });
        sampler.start(1);
        QElapsedTimer clock;
        clock.start();
        peer->sendRaw(flood);
        QVERIFY(answersPing());
        // Shows that joins did queue something; otherwise the wait for an empty queue below would
        // pass without proving anything.
        QVERIFY(svc->joinerWhoisWaiting() > 0);
        // One period later all of them went, one per stagger at most.
        QTRY_COMPARE_WITH_TIMEOUT(svc->joinerWhoisWaiting(), 0, t.maintenanceMs * 2);
        QVERIFY(answersPing());
        sampler.stop();
        QVERIFY2(most <= budget, qPrintable(QString::number(most)));
        // They wait behind the channels' own NAMES and TOPIC in the throttle.
        QTRY_VERIFY_WITH_TIMEOUT(
            !linesStartingWith(peer->received(), QStringLiteral("WHOIS ")).isEmpty(), 10000);
        const QStringList whois = linesStartingWith(peer->received(), QStringLiteral("WHOIS "));
        // What may have gone out is a full queue plus one per stagger since the flood began. After
        // 1500 ms that is 10 + 15 + 1 = 26, well under the number of joiners. The last 1 covers
        // the stagger in progress.
        QVERIFY2(whois.size() <= budget + clock.elapsed() / t.whoisStaggerMs + 1,
                 qPrintable(QString::number(whois.size())));
    }

    // ---- Receive buffer ----

    void endlessLinesAreDroppedAsTheyStream_data()
    {
        QTest::addColumn<int>("megabytes");
        QTest::addColumn<int>("blockBytes");
        QTest::addColumn<bool>("tls");
        QTest::newRow("8 MB in 1 MB blocks") << 8 << 1024 * 1024 << false;
        QTest::newRow("2 MB in 5 KB blocks") << 2 << 5000 << false;
        // The socket's read-ahead limit fills up: reading must go on once it has room again.
        QTest::newRow("8 MB in 1 MB blocks over TLS") << 8 << 1024 * 1024 << true;
    }
    void endlessLinesAreDroppedAsTheyStream()
    {
        QFETCH(int, megabytes);
        QFETCH(int, blockBytes);
        QFETCH(bool, tls);
        QTemporaryDir dir;
        QString caFile;
        if (tls) {
            // Must come before connectWith, as it puts a new peer with another port in place.
            caFile = listenTls(dir);
            QVERIFY(!caFile.isEmpty());
        }
        connectWith({}, caFile);
        joinSala();
        // Starts after the join, so the warnings counted at the end come from the flood.
        LogCapture capture;
        const qint64 rss = residentBytes();
        qsizetype most = 0;
        QTimer sampler;
        connect(&sampler, &QTimer::timeout, this,
                [&] { most = std::max(most, svc->pendingReceiveBytes()); });
        sampler.start(1);
        const QByteArray block(blockBytes, 'x');
        QList<QByteArray> pieces;
        // Whole blocks are added until the size is reached, so the last may go past it: 2 MB in
        // blocks of 5000 bytes makes 420 pieces. None holds a CR or LF, so together they are one
        // single line.
        for (qint64 sent = 0; sent < qint64(megabytes) * 1024 * 1024; sent += blockBytes)
            pieces.append(block);
        peer->sendRawInPieces(pieces, 1);
        // The line that follows the endless one is read as usual.
        peer->sendRaw("\r\n:Bob!b@h PRIVMSG #sala :sigo aquí\r\n");
        QVERIFY(answersPing());
        sampler.stop();
        // The buffer may hold up to one line of the largest size, however much arrives: the excess
        // has to be thrown away while the line is still coming in, not once its end is found.
        QVERIFY2(most <= IRCSocket::kMaxLineBytes, qPrintable(QString::number(most)));
        QCOMPARE(svc->pendingReceiveBytes(), 0);
        QVERIFY(svc->isConnected());
        QCOMPARE(shown.last().message, QStringLiteral("sigo aquí"));
        // One warning for the whole line, not one per block, or the log would grow with the flood
        // instead of the buffer.
        QCOMPARE(capture.matching(QStringLiteral("descartada")).size(), 1);
        QVERIFY(residentBytes() - rss < kRssBoundBytes);
    }

    // Lines are cut the same wherever the reads end, and an over-long line is skipped up to
    // its own CR LF, however it is split.
    void linesAreCutWhereverTheReadsEnd_data()
    {
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<QStringList>("lines");
        const qsizetype max = IRCSocket::kMaxLineBytes;
        // The limit counts the CR LF: max - 2 letters plus those two bytes make exactly max and
        // pass, while one letter more, as in "one over", makes max + 1 and the line is dropped.
        const QByteArray atLimit(max - 2, 'a');
        QTest::newRow("CR LF split")
            << QList<QByteArray>{"uno\r", "\ndos\r\n"} << QStringList{"uno", "dos"};
        QTest::newRow("several in one read")
            << QList<QByteArray>{"a\r\nb\r\nc\r\n"} << QStringList{"a", "b", "c"};
        QTest::newRow("a line in many reads")
            << QList<QByteArray>{"he", "ll", "o", "\r", "\n"} << QStringList{"hello"};
        QTest::newRow("at the limit")
            << QList<QByteArray>{atLimit.left(100), atLimit.mid(100), "\r\nok\r\n"}
            << QStringList{QString::fromLatin1(atLimit), "ok"};
        QTest::newRow("one over, in one read")
            << QList<QByteArray>{"antes\r\n" + atLimit + "b\r\nok\r\n"}
            << QStringList{"antes", "ok"};
        QTest::newRow("over, across reads")
            << QList<QByteArray>{QByteArray(6000, 'x'), QByteArray(6000, 'x'), "x\r\nok\r\n"}
            << QStringList{"ok"};
        // The CR is the last byte of one read and the LF the first of the next, so the skipping
        // has to remember the CR between reads. Forgetting it would swallow "ok" along with the
        // long line.
        QTest::newRow("over, CR LF split after it")
            << QList<QByteArray>{QByteArray(9000, 'x') + "\r", "\nok\r\n"} << QStringList{"ok"};
        // The reverse case: the CR is followed by an x, so it ends nothing and the skipping goes
        // on to the real CR LF. Stopping at the CR would give a false line "x".
        QTest::newRow("over, a CR that ends nothing")
            << QList<QByteArray>{QByteArray(9000, 'x') + "\r", "x\r\nok\r\n"} << QStringList{"ok"};
        QTest::newRow("over, then more of it")
            << QList<QByteArray>{QByteArray(9000, 'x'), QByteArray(9000, 'x'), "\r\n", "ok\r\n"}
            << QStringList{"ok"};
    }
    void linesAreCutWhereverTheReadsEnd()
    {
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(QStringList, lines);
        // The bare socket without the service, so no registration or PING lines mix with the
        // pieces.
        IRCSocket socket;
        QStringList got;
        connect(&socket, &IRCSocket::lineReceived, this, [&](const QString &l) { got.append(l); });
        QCOMPARE(run(socket.connect(QStringLiteral("127.0.0.1"), peer->port(), false)), QString());
        // The client's side of the connection can be up before the peer has accepted it, and the
        // peer can't send until it has.
        QVERIFY(peer->waitForClient());
        peer->sendRawInPieces(pieces);
        // A known last line tells when all pieces were read. A row that loses or invents a line
        // then fails at the comparison, which shows both lists, and not by a time-out. It is taken
        // off again before comparing.
        peer->sendRaw("fin\r\n");
        QTRY_VERIFY(!got.isEmpty() && got.last() == QStringLiteral("fin"));
        got.removeLast();
        QCOMPARE(got, lines);
        QCOMPARE(socket.pendingLineBytes(), 0);
    }

    // ---- History batches ----

    void unaskedBatchesSwallowNothing()
    {
        connectWith({"batch", "draft/chathistory", "message-tags", "server-time"});
        joinSala();
        LogCapture capture;
        // The peer opens a batch although no history was requested. Lines tagged with it must be
        // treated as ordinary ones: collected for a batch that is never closed, they would not be
        // shown.
        peer->send(QStringLiteral(":peer.test BATCH +x chathistory #sala"));
        QByteArray flood;
        for (int i = 0; i < 2000; ++i) {
            flood += QStringLiteral("@batch=x;msgid=h%1 :Bob!b@h PRIVMSG #sala :viejo %1\r\n")
                         .arg(i)
                         .toUtf8();
        }
        flood += "@msgid=live1 :Bob!b@h PRIVMSG #sala :en directo\r\n";
        peer->sendRaw(flood);
        QVERIFY(answersPing());
        QVERIFY(!svc->historyBatchOpen());
        QCOMPARE(shown.last().messageId, QStringLiteral("live1"));
        // Logged once for the batch, not for each of its 2,000 lines.
        QCOMPARE(capture.matching(QStringLiteral("no pedido")).size(), 1);
        // 2,001 lines went into the channel, more than it keeps, so being exactly full shows both
        // that the tagged lines came in and that the oldest were dropped.
        QCOMPARE(svc->chat(QStringLiteral("#sala"))->messages.size(), ChatChannel::kMaxMessages);
    }

    void askedBatchesHaveALineCapAndATimeOut()
    {
        connectWith({"batch", "draft/chathistory", "message-tags", "server-time"});
        joinSala();
        LogCapture capture;
        QList<QList<ChatMessage>> batches;
        svc->historyBatchListeners.add(
            [&](const QString &, const QList<ChatMessage> &b) { batches.append(b); });
        // This request is what makes the batch below an asked one. The peer waits to see it before
        // it opens the batch; sent earlier, the batch would be handled as in
        // unaskedBatchesSwallowNothing.
        svc->requestChatHistoryBefore(QStringLiteral("#sala"));
        QVERIFY(peer->waitForLine(QStringLiteral("CHATHISTORY BEFORE #sala")));
        peer->send(QStringLiteral(":peer.test BATCH +h1 chathistory #sala"));
        QByteArray flood;
        for (int i = 0; i < 5000; ++i) {
            flood += QStringLiteral("@batch=h1;msgid=h%1;time=2026-01-01T10:00:%2.000Z :Bob!b@h "
                                    "PRIVMSG #sala :viejo %1\r\n")
                         .arg(i)
                         .arg(i % 60, 2, 10, QChar(u'0'))
                         .toUtf8();
            // Live lines in between are shown at once, never held in the replay.
            if (i % 1000 == 0)
                flood += QStringLiteral("@msgid=live%1 :Eva!e@h PRIVMSG #sala :ahora\r\n")
                             .arg(i)
                             .toUtf8();
        }
        // Live lines go in at i = 0, 1000, 2000, 3000 and 4000, so five new messages are expected.
        // More would mean that history lines were shown as live.
        const qsizetype shownBefore = shown.size();
        peer->sendRaw(flood);
        QVERIFY(answersPing());
        // No closing BATCH -h1 was sent, so the batch has to be still open here, full to its cap
        // and with the rest dropped.
        QVERIFY(svc->historyBatchOpen());
        QCOMPARE(svc->historyBatchLines(), IRCService::kMaxHistoryBatchLines);
        QCOMPARE(shown.size() - shownBefore, 5);
        QCOMPARE(capture.matching(QStringLiteral("el resto se descarta")).size(), 1);
        // Never closed: merged after its time-out, and live lines flow as before.
        QTRY_VERIFY_WITH_TIMEOUT(!svc->historyBatchOpen(), fastTimings().historyBatchTimeoutMs * 5);
        QCOMPARE(batches.size(), 1);
        QCOMPARE(batches.first().size(), IRCService::kMaxHistoryBatchLines);
        QCOMPARE(capture.matching(QStringLiteral("sin cerrar")).size(), 1);
        // Closing by time-out must also clear the request; the server will not send the end that
        // would normally do so.
        QVERIFY(!svc->automaticPending(QStringLiteral("chathistory:#sala")));
        // The same tag once more, after the batch is gone: h1 is no longer known, so the line
        // counts as live and is shown.
        peer->send(QStringLiteral("@batch=h1;msgid=late :Bob!b@h PRIVMSG #sala :tarde"));
        QVERIFY(answersPing());
        QCOMPARE(shown.last().messageId, QStringLiteral("late"));
    }

    // ---- Replies that never end ----

    void unendedRepliesStayWithinTheirCaps_data()
    {
        // "kind" selects which holder the switch in the test checks. Each count is above the
        // matching cap, since a flood that fitted would not reach the exact sizes expected there.
        QTest::addColumn<QString>("line"); // %1: a running number
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("kind");
        QTest::newRow("WHO without its end")
            << ":peer.test 352 Ana #c%1 u h peer.test n%1 H :0 real" << 60000 << 0;
        QTest::newRow("LIST without its end") << ":peer.test 322 Ana #c%1 5 :tema" << 60000 << 1;
        QTest::newRow("WHOIS of nicks never asked")
            << ":peer.test 311 Ana n%1 u h * :real" << 5000 << 2;
        QTest::newRow("metadata for endless targets")
            << ":peer.test METADATA n%1 avatar * :https://example.invalid/a.png" << 30000 << 3;
    }
    void unendedRepliesStayWithinTheirCaps()
    {
        QFETCH(QString, line);
        QFETCH(int, count);
        QFETCH(int, kind);
        connectWith({});
        joinSala();
        const qint64 rss = residentBytes();
        QByteArray flood;
        // The numeric that begins a channel list; the 322 lines that follow are its entries.
        if (kind == 1)
            flood += ":peer.test 321 Ana Channel :Users Name\r\n";
        // A single arg() replaces each %1 in the line, so the WHO row gets a new channel and a new
        // nick with every number.
        for (int i = 0; i < count; ++i)
            flood += line.arg(i).toUtf8() + "\r\n";
        peer->sendRaw(flood);
        QVERIFY(answersPing());
        switch (kind) {
        case 0:
            QCOMPARE(svc->whoEntriesHeld(), IRCService::kMaxWhoEntries);
            break;
        case 1:
            // One entry over the cap is allowed while the list is open; the list reported at its
            // end has exactly the cap, as checked below.
            QVERIFY(svc->listEntriesHeld() <= IRCService::kMaxListEntries + 1);
            break;
        case 2:
            QCOMPARE(svc->whoisInProgress().size(), IRCService::kMaxWhoisInProgress);
            break;
        case 3:
            QCOMPARE(svc->metadataTargetsHeld(), IRCService::kMaxMetadataTargets);
            break;
        }
        QVERIFY(residentBytes() - rss < kRssBoundBytes);
        if (kind == 1) {
            // The end still comes through, with what fitted.
            QList<ChannelListEntry> listed;
            svc->channelListListeners.add([&](const QList<ChannelListEntry> &e) { listed = e; });
            peer->send(QStringLiteral(":peer.test 323 Ana :End of /LIST"));
            QVERIFY(answersPing());
            QCOMPARE(listed.size(), IRCService::kMaxListEntries);
            // The entries kept are the first to arrive; later ones are refused and push nothing
            // out.
            QCOMPARE(listed.first().channel, QStringLiteral("#c0"));
        }
    }

    // ---- Others' profile texts ----

    void metadataValuesOverTheirCapAreIgnored_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("held");
        // The cap is in UTF-8 bytes, not letters: "é" takes two and the emoji four, so half the
        // cap in "é" just fits and one more does not. Counting QString units would let the
        // two-byte row through.
        const int cap = int(IRCService::kMaxMetadataValueBytes);
        QTest::newRow("at the cap") << "Bob" << QString(cap, u'a') << true;
        QTest::newRow("one byte over") << "Bob" << QString(cap + 1, u'a') << false;
        QTest::newRow("two-byte letters at the cap") << "Bob" << QString(cap / 2, u'é') << true;
        QTest::newRow("two-byte letters over it") << "Bob" << QString(cap / 2 + 1, u'é') << false;
        QTest::newRow("emoji over it")
            << "Bob" << QString::fromUtf8("😀").repeated(cap / 4 + 1) << false;
        // The cap holds for channels as for other users. The next row sends as many letters for
        // the client's own nick, and that value is kept whole.
        QTest::newRow("a channel's value") << "#sala" << QString(2000, u'a') << false;
        QTest::newRow("the own value") << "Ana" << QString(2000, u'a') << true;
    }
    void metadataValuesOverTheirCapAreIgnored()
    {
        QFETCH(QString, target);
        QFETCH(QString, value);
        QFETCH(bool, held);
        connectWith({QStringLiteral("draft/metadata-2")});
        QStringList told;
        // Counts the announcements: a value that is ignored must not be announced as a change
        // either, so an over-long one leaves just the first.
        svc->metadataKeyListeners.add(
            [&](const QString &t, const QString &k, const std::optional<QString> &) {
                told.append(t + u' ' + k);
            });
        // A short value comes first, so the test can tell ignoring from clearing: after an
        // over-long one the old "antes" must still be there.
        peer->send(QStringLiteral(":peer.test METADATA %1 viriri.about * :antes").arg(target));
        peer->send(QStringLiteral(":peer.test METADATA %1 viriri.about * :%2").arg(target, value));
        QVERIFY(answersPing());
        // Values are stored under the target's lower-case name, so "Ana" is found as "ana".
        const QString lower = target.toLower();
        QCOMPARE(svc->metadata().value(lower).value(QStringLiteral("viriri.about")),
                 held ? value : QStringLiteral("antes"));
        QCOMPARE(told.size(), held ? 2 : 1);
    }

    void metadataKeysAndWhoisChannelsStopAtTheirCaps()
    {
        connectWith({QStringLiteral("draft/metadata-2")});
        const int keys = int(IRCService::kMaxMetadataKeys);
        QByteArray flood;
        // Twenty keys more than fit. The first ones stay: k0 up to the last number under the cap
        // are held, and the next is refused.
        for (int i = 0; i < keys + 20; ++i)
            flood += QStringLiteral(":peer.test METADATA Bob k%1 * :v%1\r\n").arg(i).toUtf8();
        // A key already held still changes; a new one past the cap does not come in.
        flood += ":peer.test METADATA Bob k0 * :nuevo\r\n";
        flood += ":peer.test METADATA Bob k999 * :tarde\r\n";
        // Channels over several 319 lines, repeats included, for one WHOIS.
        const int channels = int(IRCService::kMaxWhoisChannels);
        // Each line starts half the cap further on and runs ten names into the next. With a cap of
        // 100 they would be #c0 to #c59, #c50 to #c109 and #c100 to #c159. Ending at exactly #c99
        // needs repeats to be skipped without using up room.
        for (int line = 0; line < 3; ++line) {
            QString l = QStringLiteral(":peer.test 319 Ana Bob :");
            for (int c = 0; c < channels / 2 + 10; ++c)
                l += QStringLiteral("#c%1 ").arg(line * (channels / 2) + c);
            flood += l.toUtf8() + "\r\n";
        }
        // The 318 ends the WHOIS and makes the service report the user, once, with the channels of
        // all three lines together.
        flood += ":peer.test 318 Ana Bob :End of /WHOIS list.\r\n";
        QList<IRCUser> reported;
        svc->userInfoListeners.add([&](const IRCUser &u) { reported.append(u); });
        peer->sendRaw(flood);
        QVERIFY(answersPing());

        const QHash<QString, QString> held = svc->metadata().value(QStringLiteral("bob"));
        QCOMPARE(held.size(), keys);
        QCOMPARE(held.value(QStringLiteral("k0")), QStringLiteral("nuevo"));
        QCOMPARE(held.value(QStringLiteral("k%1").arg(keys - 1)),
                 QStringLiteral("v%1").arg(keys - 1));
        QVERIFY(!held.contains(QStringLiteral("k%1").arg(keys)));
        QVERIFY(!held.contains(QStringLiteral("k999")));

        QCOMPARE(reported.size(), 1);
        const QStringList got = reported.first().channels;
        QCOMPARE(got.size(), channels);
        QCOMPARE(got.first(), QStringLiteral("#c0"));
        QCOMPARE(got.last(), QStringLiteral("#c%1").arg(channels - 1));
        QCOMPARE(QSet<QString>(got.cbegin(), got.cend()).size(), channels);
    }

    // ---- Secrets ----

    void passwordsStayMaskedInEveryForm_data()
    {
        // The rows vary what a simple match would miss: leading blanks, tabs, letter case, short
        // commands, and the password after a nick, a channel or a second word. The same password
        // in all of them lets one search cover every row.
        QTest::addColumn<QString>("service");
        QTest::addColumn<QString>("text");
        QTest::newRow("spaces") << "NickServ"
                                << "   identify   s3cretPw";
        QTest::newRow("tabs") << "NickServ"
                              << "\tIDENTIFY\ts3cretPw";
        QTest::newRow("id") << "NickServ"
                            << "Id s3cretPw";
        QTest::newRow("ghost") << "NickServ"
                               << "ghost Ana s3cretPw";
        QTest::newRow("recover") << "NickServ"
                                 << "RECOVER  Ana  s3cretPw";
        QTest::newRow("register") << "NickServ"
                                  << "register s3cretPw ana@example.org";
        QTest::newRow("set password") << "NickServ"
                                      << "set  PASSWORD s3cretPw";
        QTest::newRow("chanserv") << "ChanServ"
                                  << "identify #sala s3cretPw";
        QTest::newRow("hostserv") << "HostServ"
                                  << "login s3cretPw";
        // The target is plain "nick", so masking can't go by names that end in "Serv" alone.
        QTest::newRow("network nick service") << "nick"
                                              << "IDENTIFY s3cretPw";
    }
    void passwordsStayMaskedInEveryForm()
    {
        QFETCH(QString, service);
        QFETCH(QString, text);
        connectWith({});
        // Everything the client writes to the log or gives to raw listeners from here on is
        // searched, both what it sends and what comes back.
        LogCapture capture;
        QStringList raw;
        svc->rawDataListeners.add([&](const QString &d) { raw.append(d); });
        QVERIFY(svc->sendPrivateMessage(service, text));
        // The real password must still reach the service: masking applies to what is shown, stored
        // and logged, not to what goes out on the wire.
        QVERIFY(peer->waitForLine(QRegularExpression(QStringLiteral("s3cretPw"))));
        // The service quotes it back, in a notice and in a message.
        peer->send(QStringLiteral(":%1!s@services.test NOTICE Ana :Unknown command %2. \"/msg %1 "
                                  "HELP\"")
                       .arg(service, text.trimmed()));
        // Here the password stands in a sentence without its command, so looking for commands is
        // not enough: the client has to know the word it sent.
        peer->send(QStringLiteral(":%1!s@services.test PRIVMSG Ana :Password s3cretPw accepted")
                       .arg(service));
        QVERIFY(answersPing());
        // Without a message the loops below would have nothing to check and would pass.
        QVERIFY(!shown.isEmpty());
        for (const ChatMessage &m : std::as_const(shown))
            QVERIFY2(!m.message.contains(QLatin1String("s3cretPw")), qPrintable(m.message));
        for (const ChatMessage &m : std::as_const(history->saved))
            QVERIFY2(!m.message.contains(QLatin1String("s3cretPw")), qPrintable(m.message));
        for (const QString &l : std::as_const(capture.lines()))
            QVERIFY2(!l.contains(QLatin1String("s3cretPw")), qPrintable(l));
        for (const QString &d : std::as_const(raw))
            QVERIFY2(!d.contains(QLatin1String("s3cretPw")), qPrintable(d));
        // The conversation with the service is found under its lower-case name. Its messages are
        // checked apart from the announced ones, as a copy there could still hold the text.
        const ChatChannel *chat = svc->chat(service.toLower());
        QVERIFY(chat);
        for (const ChatMessage &m : chat->messages)
            QVERIFY2(!m.message.contains(QLatin1String("s3cretPw")), qPrintable(m.message));
    }

    // Someone else's line holding the same word is theirs to show.
    void othersLinesAreNotMasked()
    {
        connectWith({});
        joinSala();
        // Makes "hola" a word the client has sent as a password. Bob then says the same word in
        // #sala, and it must appear unchanged, so masking has to look at who is speaking.
        QVERIFY(
            svc->sendPrivateMessage(QStringLiteral("NickServ"), QStringLiteral("identify hola")));
        peer->send(QStringLiteral(":Bob!b@h PRIVMSG #sala :hola"));
        QVERIFY(answersPing());
        QCOMPARE(shown.last().message, QStringLiteral("hola"));
    }
};

QTEST_GUILESS_MAIN(TestIRCHostile)
#include "tst_irc_hostile.moc"
