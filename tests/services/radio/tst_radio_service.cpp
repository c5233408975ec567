// The radio's player against a local stream server: real MP3 through GStreamer into a null
// sink, with streams that play, stall, end, or answer 404.
#include "base/app_error.h"
#include "services/radio/radio_service.h"
#include "support/audio_test_kit.h"
#include "support/local_http_peer.h"

#include <QTest>
#include <qcoro/qcorotask.h>

namespace {

RadioServiceTimings quick()
{
    RadioServiceTimings t;
    t.stopSettleMs = 50;
    t.secondAttemptMs = 100;
    t.releaseSettleMs = 50;
    t.startCheckMs = 800;
    t.confirmMs = 400;
    t.watchdogMs = 700;
    t.stallStepMs = 300;
    t.webRetryStepMs = 300;
    return t;
}

// Plays, and says what went wrong ("" when it played).
QString play(RadioService &radio, const RadioStation &station)
{
    auto run = [](RadioService &r, RadioStation s) -> QCoro::Task<QString> {
        try {
            co_await r.playStation(std::move(s));
        } catch (const AppError &e) {
            co_return e.message();
        }
        co_return QString();
    };
    return QCoro::waitFor(run(radio, station));
}

} // namespace

class TestRadioService : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    PrivatePulseAudio m_pulse;
    LocalHttpPeer m_peer;
    QByteArray m_mp3;

    RadioStation station(const QString &path) const
    {
        RadioStation s;
        s.name = QStringLiteral("Vexaria_Radio");
        s.source = m_peer.url(path).toString();
        return s;
    }
    int requestsFor(const QString &path) const
    {
        int n = 0;
        for (const auto &r : m_peer.requests())
            n += r.path == path ? 1 : 0;
        return n;
    }
    // A live stream: twice as fast as it plays for `sendMs` worth of audio, then stop.
    void serve(const QString &path, int seconds, bool stall)
    {
        LocalHttpPeer::Response r;
        r.contentType = "audio/mpeg";
        r.body = m_mp3;
        r.stream.chunkBytes = 3200;
        r.stream.intervalMs = 100;
        r.stream.sendBytes = qint64(seconds) * 16000;
        r.stream.stall = stall;
        m_peer.setResponse(path, r);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(m_pulse.start(m_dir.path()), "pulseaudio (Debian's pulseaudio) is needed");
        QVERIFY(m_peer.listen());
        m_mp3 = makeMp3(30);
        QVERIFY2(m_mp3.size() > 100000, "lame (Debian's lame) is needed");
    }

    void init() { m_peer.clearRequests(); }

    void playsTheStreamAndStopsIt()
    {
        serve(QStringLiteral("/listen/ok.mp3"), 30, false);
        RadioService radio(quick());
        radio.init();
        radio.setVolume(1.7);
        QCOMPARE(radio.volume(), 1.0);
        QCOMPARE(play(radio, station(QStringLiteral("/listen/ok.mp3"))), QString());
        QVERIFY(radio.isPlaying());
        QCOMPARE(radio.currentStation()->name, QStringLiteral("Vexaria_Radio"));
        QVERIFY(radio.watchdogRunning());
        QCOMPARE(requestsFor(QStringLiteral("/listen/ok.mp3")), 1);
        radio.pause();
        QVERIFY(!radio.isPlaying());
        QVERIFY(!radio.watchdogRunning());
        radio.stop();
        QVERIFY(!radio.isPlaying());
        QVERIFY(!radio.currentStation());
        QVERIFY(!radio.playerState());
    }

    // Both attempts fail and the service is left idle.
    void aStartThatNeverPlaysFails_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("404") << QStringLiteral("/listen/missing.mp3");
        QTest::newRow("stream over at once") << QStringLiteral("/listen/short.mp3");
        QTest::newRow("empty address") << QString();
    }
    void aStartThatNeverPlaysFails()
    {
        QFETCH(QString, path);
        serve(QStringLiteral("/listen/short.mp3"), 0, false);
        RadioService radio(quick());
        RadioStation s = station(path);
        if (path.isEmpty())
            s.source.clear();
        const QString error = play(radio, s);
        QVERIFY(!error.isEmpty());
        if (path.isEmpty())
            QCOMPARE(error, QStringLiteral("URL de la estación está vacía"));
        else if (path.contains(u"missing"))
            QCOMPARE(requestsFor(path), 2);
        else // on a loaded machine the hang-up can read as an error, which a start resumes once
            QVERIFY2(requestsFor(path) >= 2, qPrintable(QString::number(requestsFor(path))));
        QVERIFY(!radio.isPlaying());
        QVERIFY(!radio.currentStation());
        QVERIFY(!radio.watchdogRunning());
    }

    // Two watchdog ticks without progress (the first tries a resume), then a new request.
    void aStalledStreamIsRecreated()
    {
        serve(QStringLiteral("/listen/stall.mp3"), 3, true);
        RadioService radio(quick());
        QCOMPARE(play(radio, station(QStringLiteral("/listen/stall.mp3"))), QString());
        QTRY_VERIFY_WITH_TIMEOUT(requestsFor(QStringLiteral("/listen/stall.mp3")) >= 2, 20000);
        QVERIFY(radio.stallAttempts() >= 1);
        // A pause while the next recovery waits cancels it: nothing more is asked.
        QTRY_VERIFY_WITH_TIMEOUT(radio.isPlaying(), 10000);
        radio.pause();
        QVERIFY(!radio.recoveryPending());
        const int asked = requestsFor(QStringLiteral("/listen/stall.mp3"));
        QTest::qWait(1500);
        QCOMPARE(requestsFor(QStringLiteral("/listen/stall.mp3")), asked);
    }

    // A stream that ends by itself is asked for again, once per end.
    void anEndedStreamIsRetried()
    {
        serve(QStringLiteral("/listen/end.mp3"), 3, false);
        RadioService radio(quick());
        QCOMPARE(play(radio, station(QStringLiteral("/listen/end.mp3"))), QString());
        QTRY_VERIFY_WITH_TIMEOUT(radio.webRetryCount() == 1, 20000);
        QVERIFY(radio.recoveryPending());
        QVERIFY(!radio.isPlaying());
        QTRY_VERIFY_WITH_TIMEOUT(requestsFor(QStringLiteral("/listen/end.mp3")) >= 2, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(radio.isPlaying(), 10000);
        radio.stop();
        QVERIFY(!radio.recoveryPending());
        QCOMPARE(radio.webRetryCount(), 0);
    }

    void stallRecoveryWaits()
    {
        const RadioServiceTimings t; // 4 s steps
        QList<std::optional<int>> waits;
        for (int n = 1; n <= 8; ++n)
            waits.append(RadioService::stallDelayMs(n, t));
        QCOMPARE(waits, (QList<std::optional<int>>{0, 8000, 12000, 16000, 20000, 24000, 28000,
                                                   std::nullopt}));
    }
};

QTEST_MAIN(TestRadioService)
#include "tst_radio_service.moc"
