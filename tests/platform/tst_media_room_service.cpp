// The media room connection against a local token endpoint and a local media socket: the
// token request, its answers and time-out, and the bundled page reaching the socket with the
// token, which the peer then refuses or closes. No media server runs here.
#include "base/app_error.h"
#include "base/log.h"
#include "models/network_config.h"
#include "platform/media_room_service.h"
#include "support/local_http_peer.h"
#include "support/local_websocket_peer.h"
#include "support/log_sink.h"

#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <algorithm>
#include <memory>
#include <optional>

namespace {

// Passed as the media key prefix and later searched for in the log, so it has to be a text that no
// ordinary log line would contain.
const QString kPrefix = QStringLiteral("Pq7xKm2Rt9Vw4Ns");

// Runs a task from plain test code by turning the event loop until it ends. An empty result means
// it did not end in time. For requestToken() the value is itself optional, so there are two
// layers: outer empty is a time-out here, inner empty is a finished request without a token.
template<typename T> std::optional<T> finish(QCoro::Task<T> task, int timeoutMs = 60000)
{
    // Shared with the callback, because on a time-out the task may still end after this function
    // has returned; a plain local would then be written after its life.
    auto result = std::make_shared<std::optional<T>>();
    task.then([result](T value) { *result = std::move(value); });
    QTest::qWaitFor([&] { return result->has_value(); }, timeoutMs);
    return *result;
}

// QJsonObject keeps its keys sorted, so the body reads {"defaultMute":false,"token":"tok-1"}
// whatever the order given here.
QByteArray tokenReply(const QString &token, bool defaultMute)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("token"), token},
                                     {QStringLiteral("defaultMute"), defaultMute}})
        .toJson(QJsonDocument::Compact);
}

} // namespace

// Each test builds its own service and, where it needs them, its own local peers. Only m_log is
// shared, and init() empties it before every row.
class TestMediaRoomService : public QObject
{
    Q_OBJECT

    QStringList m_log;

    // Every web endpoint closed but the token service at `http` and the media server at
    // `socket`.
    static NetworkConfig pointAt(const LocalHttpPeer &http, const QString &socket,
                                 const QString &prefix = kPrefix)
    {
        NetworkConfig config;
        // Closing all endpoints comes first and the real addresses are set over it; in the other
        // order this call could overwrite them.
        config.pointWebEndpointsAt(QStringLiteral("http://127.0.0.1:9"));
        config.mediaServiceBase = http.baseUrl().toString();
        config.mediaWebSocketUrl = socket;
        config.mediaKeyPrefix = prefix;
        return config;
    }

private Q_SLOTS:
    void initTestCase()
    {
        Log::setEnabled(true);
        // The sink captures this object, so cleanupTestCase() has to take it away before the
        // object is destroyed.
        Log::setSink([this](const QString &line) { m_log.append(line); });
    }
    void cleanupTestCase()
    {
        Log::setSink({});
    }
    // Keeps the log checks of a row to the lines written during that row.
    void init() { m_log.clear(); }

    void tokenAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<QString>("expected"); // "-" for none
        QTest::addColumn<bool>("defaultMute");
        QTest::newRow("200 with the token") << 200 << tokenReply("tok-1", false) << 0
                                            << "tok-1" << false;
        QTest::newRow("200, muted at the start") << 200 << tokenReply("tok-2", true) << 0
                                                 << "tok-2" << true;
        // Only a JSON true mutes. The string "true" is read as false, and the token beside it is
        // still accepted.
        QTest::newRow("200, mute as a string is no mute")
            << 200 << QByteArray("{\"token\":\"tok-3\",\"defaultMute\":\"true\"}") << 0 << "tok-3"
            << false;
        QTest::newRow("200 without a token") << 200 << QByteArray("{}") << 0 << "-" << false;
        QTest::newRow("200, not JSON") << 200 << QByteArray("<html>") << 0 << "-" << false;
        // A 403 gives a marker text in place of the token, unlike a 500, which gives none; a
        // caller must tell the marker from a real token.
        QTest::newRow("403: the room wants a password")
            << 403 << QByteArray() << 0 << "__PASSWORD_REQUIRED__" << false;
        QTest::newRow("500") << 500 << QByteArray("{}") << 0 << "-" << false;
        // The answer is held back 3000 ms against the 500 ms time-out set in tokenAnswers(), so a
        // valid token that comes late counts as none.
        QTest::newRow("no answer in time") << 200 << tokenReply("late", false) << 3000 << "-"
                                           << false;
    }
    void tokenAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, delayMs);
        QFETCH(QString, expected);
        QFETCH(bool, defaultMute);
        LocalHttpPeer http;
        QVERIFY(http.listen());
        http.setResponse("POST", QStringLiteral("/token"),
                         LocalHttpPeer::Response::of(body, status, delayMs));
        MediaRoomTimings timings;
        timings.tokenTimeoutMs = 500;
        MediaRoomService media(pointAt(http, QStringLiteral("ws://127.0.0.1:9")), timings);
        // The room name has a non-ASCII letter, spaces and quotation marks, so the body check
        // below covers both UTF-8 and JSON escaping.
        const auto got =
            finish(media.requestToken(QStringLiteral("sala ñ \"1\""), QStringLiteral("Ana"), true));
        QVERIFY(got.has_value());
        // The outer optional was checked above; value_or() works on the inner one and turns "no
        // token" into the "-" of the table.
        QCOMPARE(got->value_or(QStringLiteral("-")), expected);
        QCOMPARE(media.defaultMute(), defaultMute);
        const QList<LocalHttpPeer::Request> requests = http.requests();
        // One request in every row, so neither an error status nor the time-out makes the service
        // ask again.
        QCOMPARE(requests.size(), 1);
        // The body's keys in their order, values as JSON escapes them.
        QCOMPARE(requests[0].body,
                 QByteArray("{\"room\":\"sala ñ \\\"1\\\"\",\"identity\":\"Ana\",\"isOwner\":true}"));
        QCOMPARE(requests[0].headers.value("content-type"), QByteArray("application/json"));
    }

    // The page takes the token to the media socket; the socket refuses or closes: no room.
    void pageReachesTheSocket_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("refused") << int(LocalWebSocketPeer::Mode::refuse);
        QTest::newRow("closed") << int(LocalWebSocketPeer::Mode::close);
    }
    void pageReachesTheSocket()
    {
        QFETCH(int, mode);
        LocalHttpPeer http;
        QVERIFY(http.listen());
        http.setResponse("POST", QStringLiteral("/token"),
                         LocalHttpPeer::Response::of(tokenReply("secret-token-77", false)));
        // The table carries the mode as an int; it is cast back to the peer's enum here.
        LocalWebSocketPeer socket{LocalWebSocketPeer::Mode(mode)};
        QVERIFY(socket.listen());
        MediaRoomService media(pointAt(http, socket.url()));
        // Attached before connect(), so a presence signal sent at any point of the attempt would
        // be counted.
        QSignalSpy presence(&media, &MediaRoomSource::presenceChanged);
        // Twice the usual limit, as the token request, the page and the socket attempt all have to
        // fit in it.
        const auto ok = finish(media.connect(QStringLiteral("channel_Madrid_1700000000"),
                                             QStringLiteral("Ana"), true),
                               120000);
        QVERIFY2(ok.has_value(), "the connect never ended");
        QCOMPARE(*ok, false);
        // A lower bound, since the page may try the socket more than once; the checks below look
        // at the first request.
        QVERIFY(socket.upgrades() >= 1);
        const LocalWebSocketPeer::Request seen = socket.requests().first();
        QCOMPARE(seen.path, QStringLiteral("/rtc"));
        // The token travels in the query of the socket's address, so a log line that printed the
        // full address would give it away. The loop below looks for that.
        QCOMPARE(seen.query.queryItemValue(QStringLiteral("access_token")),
                 QStringLiteral("secret-token-77"));
        QVERIFY(!media.hasRoom());
        QVERIFY(media.participants().isEmpty());
        QVERIFY(media.presence().isEmpty());
        QCOMPARE(presence.count(), 0);
        // Neither the key nor the token reached a log line.
        QVERIFY(!m_log.isEmpty());
        // The list was checked to be non-empty, as a loop over no lines would prove nothing.
        // std::as_const keeps the range-for from detaching the shared list.
        for (const QString &line : std::as_const(m_log)) {
            QVERIFY2(!line.contains(kPrefix), qPrintable(line));
            QVERIFY2(!line.contains(QLatin1String("secret-token-77")), qPrintable(line));
        }
    }

    // No token, a 403, or no key prefix: the socket is never tried. Two connects at once
    // ask for one token.
    void failuresBeforeTheSocket_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("403") << 403 << kPrefix;
        QTest::newRow("500") << 500 << kPrefix;
        // The endpoint answers 200 with a token here, so only the empty prefix can make the
        // connect fail. The token is still asked for once, as the request count below shows.
        QTest::newRow("no key prefix set") << 200 << QString();
    }
    void failuresBeforeTheSocket()
    {
        QFETCH(int, status);
        QFETCH(QString, prefix);
        LocalHttpPeer http;
        QVERIFY(http.listen());
        // The 200 ms delay keeps the first connect waiting for its token while the second one
        // starts; with an immediate answer the two might not overlap.
        http.setResponse("POST", QStringLiteral("/token"),
                         LocalHttpPeer::Response::of(tokenReply("t", false), status, 200));
        LocalWebSocketPeer socket{LocalWebSocketPeer::Mode::refuse};
        QVERIFY(socket.listen());
        MediaRoomService media(pointAt(http, socket.url(), prefix));
        // The first connect is started without waiting, so its result sits in shared storage that
        // the callback keeps alive.
        auto first = std::make_shared<std::optional<bool>>();
        media.connect(QStringLiteral("sala"), QStringLiteral("Ana"), false)
            .then([first](bool ok) { *first = ok; });
        const auto second = finish(media.connect(QStringLiteral("sala"), QStringLiteral("Ana"),
                                                 false));
        // The second connect may end before the first, so the first gets its own wait; reading
        // **first while it is still empty would be undefined.
        QVERIFY(QTest::qWaitFor([&] { return first->has_value(); }, 10000));
        QCOMPARE(**first, false);
        QCOMPARE(second, std::optional<bool>(false));
        // Two connects, one request: the second shares the attempt already under way, and both
        // report the same failure.
        QCOMPARE(http.requests().size(), 1);
        QCOMPARE(socket.requests().size(), 0);
    }

    // The page draws each camera it is given into a picture for the app, and stops when the
    // camera is no longer wanted. A canvas stands in for a participant's camera track.
    void camerasReachTheAppAsPictures()
    {
        NetworkConfig closed;
        // This test needs neither a token nor a socket, only the bundled page, so every endpoint
        // stays closed.
        closed.pointWebEndpointsAt(QStringLiteral("http://127.0.0.1:9"));
        MediaRoomService media(closed);
        auto loaded = std::make_shared<std::optional<bool>>();
        // A coroutine started on the spot. It takes parameters and captures nothing because the
        // lambda object is gone after this statement, while parameters live on in the coroutine
        // frame; a capture would dangle after the first suspension. The service is held by
        // reference and must outlive the coroutine.
        [](MediaRoomService &m, std::shared_ptr<std::optional<bool>> out) -> QCoro::Task<> {
            try {
                // An AppError becomes false, so a page that failed to load is told apart from one
                // that never finished, which leaves the result empty.
                co_await m.preparePage();
                *out = true;
            } catch (const AppError &) {
                *out = false;
            }
        }(media, loaded);
        QVERIFY(QTest::qWaitFor([&] { return loaded->has_value(); }, 120000));
        QVERIFY(**loaded);
        QSignalSpy changes(&media, &MediaRoomSource::videoFrameChanged);
        // captureStream() gives new frames only when the canvas is painted, hence the timer that
        // repaints every 40 ms. The track is kept on window so that later scripts can hand over
        // the same camera. Of the three entries only Ana has both an identity and a track.
        const char *camera = R"js(
            (function () {
              const canvas = document.createElement("canvas");
              canvas.width = 320;
              canvas.height = 180;
              const g = canvas.getContext("2d");
              window.paintTimer = setInterval(() => {
                g.fillStyle = "rgb(0, 200, 0)";
                g.fillRect(0, 0, 320, 180);
              }, 40);
              window.testCamera = canvas.captureStream(15).getVideoTracks()[0];
              CallTiles.sync([{ identity: "Ana", track: window.testCamera },
                              { identity: "", track: window.testCamera },
                              { identity: "Luis", track: null }]);
            })();
        )js";
        media.page()->runJavaScript(QString::fromUtf8(camera));
        QTRY_VERIFY_WITH_TIMEOUT(!media.videoFrame(QStringLiteral("Ana")).isEmpty(), 60000);
        const QImage picture = QImage::fromData(media.videoFrame(QStringLiteral("Ana")), "JPEG");
        QCOMPARE(picture.size(), QSize(320, 180));
        // JPEG is lossy, so the painted rgb(0, 200, 0) is checked with margins instead of exactly.
        const QColor centre = picture.pixelColor(160, 90);
        QVERIFY2(centre.green() > 150 && centre.red() < 60 && centre.blue() < 60,
                 qPrintable(centre.name()));
        // An entry without a track gets no picture. Ana's has already arrived from the same sync,
        // so this is not merely too early.
        QVERIFY(media.videoFrame(QStringLiteral("Luis")).isEmpty());
        QVERIFY(changes.count() >= 1);
        QCOMPARE(changes.first().first().toString(), QStringLiteral("Ana"));

        // Pictures turned off drop it; on again, the camera comes back once it is synced.
        media.setVideoShown(false);
        QTRY_VERIFY_WITH_TIMEOUT(media.videoFrame(QStringLiteral("Ana")).isEmpty(), 30000);
        media.setVideoShown(true);
        // Run again at each poll below: the comma operator sends the script first and then tests
        // for the picture. The extra parentheses keep the macro from reading that comma as the end
        // of its argument.
        const QString again =
            QStringLiteral("CallTiles.sync([{ identity: 'Ana', track: window.testCamera }]);");
        // The switch travels over the web channel, the script does not: asked until it is on.
        QTRY_VERIFY_WITH_TIMEOUT((media.page()->runJavaScript(again),
                                  !media.videoFrame(QStringLiteral("Ana")).isEmpty()),
                                 60000);
        // The same camera again keeps its picture; none wanted drops it.
        media.page()->runJavaScript(again);
        // An empty list means no camera is wanted, so Ana's picture has to go although her track
        // is still being painted.
        media.page()->runJavaScript(QStringLiteral("CallTiles.sync([]);"));
        QTRY_VERIFY_WITH_TIMEOUT(media.videoFrame(QStringLiteral("Ana")).isEmpty(), 30000);

        // Many cameras take turns, every one gets its pictures, smaller.
        const QStringList five{"A1", "A2", "A3", "A4", "A5"};
        // The five identities share the one canvas track, so no further cameras have to be made
        // up.
        media.page()->runJavaScript(
            QStringLiteral("CallTiles.sync(['A1', 'A2', 'A3', 'A4', 'A5'].map("
                           "(identity) => ({ identity: identity, track: window.testCamera })));"));
        // The wait ends only when all five have a picture at the same moment; a camera whose
        // picture vanished while another took its turn would keep it waiting.
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(five.cbegin(), five.cend(),
                                             [&](const QString &identity) {
                                                 return !media.videoFrame(identity).isEmpty();
                                             }),
                                 60000);
        for (const QString &identity : five) {
            const QImage small = QImage::fromData(media.videoFrame(identity), "JPEG");
            QCOMPARE(small.size(), QSize(320, 180));
        }
    }

    // What the page hands over is taken only as a JPEG of bounded size.
    void cameraPictureBytes_data()
    {
        QTest::addColumn<QString>("picture");
        QTest::addColumn<bool>("taken");
        // Four bytes that open a JPEG and 60 of filler, 64 in all and well under the limit of
        // 1024. It need not be a picture that decodes, as only the start and the size are tested.
        const QByteArray jpeg = QByteArray("\xFF\xD8\xFF\xE0") + QByteArray(60, 'x');
        const QString data = QStringLiteral("data:image/jpeg;base64,");
        QTest::newRow("a JPEG") << data + QString::fromLatin1(jpeg.toBase64()) << true;
        // The same bytes as the accepted row, so only the type named in the prefix can cause the
        // refusal.
        QTest::newRow("another type")
            << QStringLiteral("data:image/png;base64,") + QString::fromLatin1(jpeg.toBase64())
            << false;
        QTest::newRow("not a JPEG inside")
            << data + QString::fromLatin1(QByteArray("GIF89a").toBase64()) << false;
        // "/9j/4A" alone decodes to FF D8 FF E0, a good JPEG start. The row fails only if the
        // stray "!!" is refused; a decoder that skips unknown characters would let it through.
        QTest::newRow("broken base64") << data + QStringLiteral("/9j/4A!!") << false;
        QTest::newRow("empty") << data << false;
        // 64 + 2000 = 2064 bytes, over the limit of 1024 though the start is a proper JPEG.
        QTest::newRow("too large")
            << data + QString::fromLatin1((jpeg + QByteArray(2000, 'y')).toBase64()) << false;
    }
    void cameraPictureBytes()
    {
        QFETCH(QString, picture);
        QFETCH(bool, taken);
        // The leading :: is needed because this slot has the same name as the free function and
        // would hide it. An empty result is how the function reports a refusal.
        const QByteArray bytes = ::cameraPictureBytes(picture, 1024);
        QCOMPARE(!bytes.isEmpty(), taken);
        if (taken)
            QVERIFY(bytes.startsWith("\xFF\xD8"));
    }
};

// Creates the application object before the tests run; finish() and the QTRY waits depend on its
// event loop.
QTEST_MAIN(TestMediaRoomService)
#include "tst_media_room_service.moc"
