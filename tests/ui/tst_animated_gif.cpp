// The GIF player: what counts as a GIF, decoding off the loop at three times the drawn side,
// the 100 ms floor on frame times, late loads dropped, failures reported; and the frame view.
#include "services/web/guarded_fetcher.h"
#include "support/gif_maker.h"
#include "support/local_http_peer.h"
#include "ui/gif/animated_frame_view.h"
#include "ui/gif/animated_gif_player.h"
#include "ui/gif/gif_frames.h"
#include "ui/motion.h"
#include "ui/motion/shared_ticker.h"

#include <QNetworkAccessManager>
#include <QTest>

namespace {

// Solid, clearly different colours in a fixed order, so one pixel at the centre tells which frame
// is showing: red first, then green, then blue.
const QList<QColor> kThree = {Qt::red, Qt::green, Qt::blue};

QColor centre(const QImage &image)
{
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

} // namespace

class TestAnimatedGif : public QObject
{
    Q_OBJECT

private:
    // Declared before the fetcher, which is built from it: members are constructed in this order
    // and destroyed in reverse, so the manager outlives its user.
    QNetworkAccessManager network;
    GuardedFetcher fetcher{network};

private Q_SLOTS:
    void initTestCase() { qputenv("TERTULIX_TEST_FETCH_LOOPBACK", "1"); }
    // The switch belongs to the whole process, and Qt Test runs this after every row, also after a
    // failed check, so a case that turned motion off cannot freeze the next one.
    void cleanup() { UiMotion::setAnimationsOff(false); }

    void whatIsAGif_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("gif");
        // The signature alone is too short; the next row passes with one byte more and a different
        // version, so only the length and the "GIF8" start count.
        QTest::newRow("six bytes GIF89a") << QByteArray("GIF89a") << false;
        QTest::newRow("seven bytes from GIF8") << QByteArray("GIF87a!") << true;
        QTest::newRow("png") << QByteArray("\x89PNG\r\n\x1a\n0000", 12) << false;
        QTest::newRow("empty") << QByteArray() << false;
    }

    void whatIsAGif()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, gif);
        QCOMPARE(AnimatedGifPlayer::isGif(bytes), gif);
    }

    void shortFramesLastAHundredMilliseconds()
    {
        // The player reads time through a reference to this variable, so frames fall due only when
        // the test moves it, however slowly the machine runs.
        qint64 now = 1000;
        AnimatedGifPlayer player;
        player.setClock([&] { return now; });
        player.setSize(8);
        player.setShown(true);
        player.setBytes(makeGif(kThree, 2, 64, 64)); // 20 ms frames
        QTRY_VERIFY(!player.frame().isNull());
        // Decoded at three times the drawn side, not at full size.
        QCOMPARE(player.frame().width(), 24);
        QCOMPARE(centre(player.frame()), QColor(Qt::red));
        QVERIFY(player.isTicking());
        QVERIFY(SharedTicker::frames().contains(&player));
        // The clock stands at 1020: the file's own 20 ms have passed but the 100 ms floor has not.
        // The real wait lets a frame shown too early surface before the count is checked.
        now += 20;
        SharedTicker::frames().tickNow();
        QTest::qWait(30);
        QCOMPARE(player.framesShown(), 1);
        // Now 1100, exactly 100 ms after the first frame was shown, so the second one is due on
        // this tick.
        now += 80;
        SharedTicker::frames().tickNow();
        QTRY_COMPARE(player.framesShown(), 2);
        QCOMPARE(centre(player.frame()), QColor(Qt::green));
        // Round the loop: the third frame, then the first again.
        now += 100;
        SharedTicker::frames().tickNow();
        QTRY_COMPARE(player.framesShown(), 3);
        now += 100;
        SharedTicker::frames().tickNow();
        // The count is of frames shown, not of different frames: the fourth showing of a
        // three-frame file is red again.
        QTRY_COMPARE(player.framesShown(), 4);
        QCOMPARE(centre(player.frame()), QColor(Qt::red));

        // Hidden, or with motion reduced, it leaves the beat and stands on its frame.
        player.setShown(false);
        QVERIFY(!player.isTicking());
        // Shown again first, so that the last check depends on the motion switch alone.
        player.setShown(true);
        UiMotion::setAnimationsOff(true);
        QVERIFY(!player.isTicking());
    }

    void loadsFromTheWebAndFails_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("plays");
        QTest::newRow("gif") << 200 << makeGif(kThree, 10) << true;
        // The body would play, so the status alone has to make the load fail.
        QTest::newRow("404") << 404 << makeGif(kThree, 10) << false;
        QTest::newRow("png body") << 200 << QByteArray("\x89PNG\r\n\x1a\n0000", 12) << false;
        // Eight bytes, enough to pass the signature check, so the failure has to come from
        // decoding. The length is given because the data holds a zero byte, where a plain C string
        // would end.
        QTest::newRow("gif header only") << 200 << QByteArray("GIF89a\x01\x00", 8) << false;
        // A playable GIF followed by as many zero bytes as the cap allows: the body exceeds the
        // cap by the GIF's own length, and a good beginning must not save it.
        QTest::newRow("over the picture cap")
            << 200 << makeGif(kThree, 10) + QByteArray(GuardedFetchLimits{}.pictureBytes, '\0')
            << false;
    }

    void loadsFromTheWebAndFails()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, plays);
        LocalHttpPeer peer;
        QVERIFY(peer.listen());
        LocalHttpPeer::Response r;
        r.status = status;
        r.body = body;
        r.contentType = "image/gif";
        peer.setResponse(QStringLiteral("/a.gif"), r);
        AnimatedGifPlayer player(&fetcher);
        player.setSize(16);
        player.setSource(peer.url(QStringLiteral("/a.gif")).toString());
        if (plays) {
            QTRY_VERIFY(!player.frame().isNull());
            QVERIFY(!player.failed());
        } else {
            QTRY_VERIFY(player.failed());
            QVERIFY(player.frame().isNull());
        }
    }

    void aNewAddressWinsOverALateOne()
    {
        LocalHttpPeer peer;
        QVERIFY(peer.listen());
        LocalHttpPeer::Response slow;
        // One colour per file, so the centre pixel names the address that won at whatever moment
        // it is read.
        slow.body = makeGif({Qt::red}, 10);
        slow.contentType = "image/gif";
        slow.delayMs = 400;
        peer.setResponse(QStringLiteral("/lento.gif"), slow);
        LocalHttpPeer::Response quick;
        quick.body = makeGif({Qt::blue}, 10);
        quick.contentType = "image/gif";
        peer.setResponse(QStringLiteral("/rapido.gif"), quick);
        AnimatedGifPlayer player(&fetcher);
        player.setSize(16);
        player.setSource(peer.url(QStringLiteral("/lento.gif")).toString());
        // Set with no event loop run in between, so the first load is still pending when it is
        // replaced.
        player.setSource(peer.url(QStringLiteral("/rapido.gif")).toString());
        QTRY_VERIFY(!player.frame().isNull());
        QCOMPARE(centre(player.frame()), QColor(Qt::blue));
        // The wait is longer than the 400 ms delay, so the late answer falls inside it.
        QTest::qWait(600); // the slow answer came meanwhile and was dropped
        QCOMPARE(centre(player.frame()), QColor(Qt::blue));
    }

    void dataAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("plays");
        QTest::newRow("gif") << QStringLiteral("data:image/gif;base64,") +
                                    QString::fromLatin1(makeGif(kThree, 10).toBase64())
                             << true;
        QTest::newRow("nothing after the comma") << QStringLiteral("data:image/gif;base64,")
                                                 << false;
        QTest::newRow("not base64") << QStringLiteral("data:image/gif;base64,@@@@") << false;
        // A 16 px frame on a 20000 px square screen: past what Qt lets an image allocate.
        QByteArray huge = makeGif(kThree, 10);
        // Offsets 6 and 8 of a GIF hold the screen's width and height, low byte first: 20000 is
        // 0x4E20, written as 0x20 then 0x4E. At four bytes a pixel such a square takes 1.6 GB.
        for (int at : {6, 8}) {
            huge[at] = char(20000 & 0xff);
            huge[at + 1] = char(20000 >> 8);
        }
        QTest::newRow("past the image allocation limit")
            << QStringLiteral("data:image/gif;base64,") + QString::fromLatin1(huge.toBase64())
            << false;
    }

    void dataAddresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, plays);
        // Built without a fetcher: a data address carries its own bytes and needs no network.
        AnimatedGifPlayer player;
        player.setSize(16);
        player.setSource(address);
        if (plays)
            QTRY_VERIFY(!player.frame().isNull());
        else
            QTRY_VERIFY(player.failed());
    }

    void removedWhileDecodingLeavesNothingBehind()
    {
        auto *player = new AnimatedGifPlayer;
        player->setSize(200);
        player->setShown(true);
        player->setBytes(makeGif(kThree, 10, 512, 512));
        // Deleted before the event loop runs again, so no decoded frame can have been delivered
        // yet.
        delete player; // the decoding in flight ends with nothing to show it to
        QTest::qWait(200);
        // The ticker is shared, so a player left registered on it would show here.
        QVERIFY(!SharedTicker::frames().isRunning());
    }

    void keptFramesStopDecoding()
    {
        const auto frames = GifFrames::open(makeGif(kThree, 10, 32, 32), 0);
        QVERIFY(frames);
        // Three calls hand out every frame once, yet the set is not complete: the end is noticed
        // only when a fourth call finds no further frame and goes back to red.
        for (int i = 0; i < 3; ++i)
            QVERIFY(frames->next());
        QVERIFY(!frames->complete());
        QCOMPARE(centre(frames->next()->image), QColor(Qt::red)); // the loop's end
        QVERIFY(frames->complete());
        QCOMPARE(frames->keptFrames(), 3);
        QCOMPARE(centre(frames->next()->image), QColor(Qt::green));
        QVERIFY(GifFrames::keptBytes() > 0);
    }

    void frameViewShowsTheFrameOrTheFallback()
    {
        QWidget window;
        auto *view = new AnimatedFrameView(40, nullptr, &window);
        QImage fallback(8, 8, QImage::Format_ARGB32_Premultiplied);
        fallback.fill(Qt::yellow);
        view->setFallback(fallback);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(view->player().isShown());
        // Both frames repeat in a loop, so the retried grab can still meet blue if it first lands
        // on red.
        view->player().setBytes(makeGif({Qt::blue, Qt::red}, 10));
        QTRY_COMPARE(centre(view->grab().toImage()), QColor(Qt::blue));
        // An address with no data makes the player fail, which is what brings the yellow fallback
        // back over a GIF that was already playing.
        view->player().setSource(QStringLiteral("data:image/gif;base64,"));
        QTRY_VERIFY(view->player().failed());
        QTRY_COMPARE(centre(view->grab().toImage()), QColor(Qt::yellow));
        view->hide();
        QVERIFY(!view->player().isShown());
    }
};

QTEST_MAIN(TestAnimatedGif)
#include "tst_animated_gif.moc"
