/*
 * Drives the avatar pipeline against a local HTTP peer. A lookup asks by HEAD whether a nick has a
 * picture; the store then fetches and decodes it, falls back to the generated default and at last
 * to initials. One peer serves the whole class and is wiped before each test, so a test first sets
 * its responses, then calls the cache or store, then lets the event loop turn until the answer
 * arrives. Expiry and stamps read a manual clock where one is passed, but timer delays run in real
 * time.
 */
#include "base/clock.h"
#include "models/network_config.h"
#include "services/web/avatar_endpoints.h"
#include "state/avatars/avatar_image_decoder.h"
#include "state/avatars/avatar_lookup_cache.h"
#include "state/avatars/avatar_pictures.h"
#include "state/avatars/avatar_version_notifier.h"
#include "support/local_http_peer.h"
#include "support/manual_clock.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

// Both paths serve as keys for setResponse() and for count(), which compares them whole with the
// path the peer recorded.
const QString kProxy = QStringLiteral("/api/avatar_image_proxy.php");
const QString kDefault = QStringLiteral("/generate-default-avatar.php");

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    // The buffer writes straight into bytes, so they hold the finished file once write() returns.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.write(image);
    return bytes;
}

QByteArray png(int w, int h, QColor colour = Qt::red)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return encoded(image, "png");
}

// Bitwise CRC-32 as PNG chunks carry it: the register starts at all ones, bits go in lowest first,
// and the result is inverted.
quint32 crc32(const QByteArray &data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (char ch : data) {
        // Without the cast a signed char of 0x80 or more would be sign-extended and flip the upper
        // 24 bits too.
        crc ^= quint8(ch);
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is mixed in only for a set bit, without a branch.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A small PNG whose header announces side × side pixels, with a valid checksum.
QByteArray pngClaiming(int side)
{
    // In a PNG the first chunk follows an 8-byte signature: length at 8, type at 12, width at 16,
    // height at 20, checksum at 29. Only these fields are patched; the pixel data stays that of a
    // 4 × 4 image.
    QByteArray bytes = png(4, 4);
    // Writes big-endian, as PNG wants: 30000 is 0x7530 and becomes 00 00 75 30.
    auto put32 = [&](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = char((v >> (24 - 8 * i)) & 0xFF);
    };
    put32(16, quint32(side));
    put32(20, quint32(side));
    // Has to come after both sizes are in place. The checksum covers the 4 type bytes and 13 data
    // bytes, 17 from offset 12; a stale one could get the file refused for the checksum and not
    // for its size.
    put32(29, crc32(bytes.mid(12, 17)));
    return bytes;
}

LocalHttpPeer::Response answer(const QByteArray &body, QByteArray type = "image/png")
{
    LocalHttpPeer::Response r;
    r.body = body;
    r.contentType = type;
    return r;
}

LocalHttpPeer::Response exists(const QByteArray &value = "true", int status = 200)
{
    LocalHttpPeer::Response r;
    r.status = status;
    r.contentType = "image/png";
    // A null array leaves the header out altogether, which is how the "no header" row is made.
    if (!value.isNull())
        r.headers.append({"x-avatar-exists", value});
    return r;
}

} // namespace

// Lets addColumn and QFETCH carry this type from a data row to its test.
Q_DECLARE_METATYPE(LocalHttpPeer::Response)
Q_DECLARE_METATYPE(AvatarPictureStore::Source)

class TestAvatarPictures : public QObject
{
    Q_OBJECT

    LocalHttpPeer m_peer;
    NetworkConfig m_config; // every web endpoint at the peer

    // Counts what the peer has recorded since init() last cleared it; the method and path must
    // both match exactly.
    int count(const QByteArray &method, const QString &path) const
    {
        int n = 0;
        for (const LocalHttpPeer::Request &r : m_peer.requests())
            n += (r.method == method && r.path == path) ? 1 : 0;
        return n;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // On failure QVERIFY returns here, so the config is never pointed at a peer that does not
        // listen.
        QVERIFY(m_peer.listen());
        m_config.pointWebEndpointsAt(m_peer.baseUrl().toString());
    }
    // Qt Test calls this before every test function and every data row, so neither answers nor
    // counts leak from one row to the next.
    void init()
    {
        m_peer.clearResponses();
        m_peer.clearRequests();
    }

    void addresses()
    {
        // The hash ignores surrounding blanks but keeps case, and an empty nick gives an empty
        // hash, not the hash of nothing.
        const QString hash = AvatarEndpoints::avatarHash(QStringLiteral(" Ana "));
        QCOMPARE(hash, AvatarEndpoints::avatarHash(QStringLiteral("Ana")));
        QCOMPARE(hash.size(), 64);
        QVERIFY(hash != AvatarEndpoints::avatarHash(QStringLiteral("ana")));
        QCOMPARE(AvatarEndpoints::avatarHash(QString()), QString());
        // The nick holds characters with a meaning in a URL: a raw & would start another parameter
        // and a raw # would cut the query short.
        const QUrl def = AvatarEndpoints::defaultAvatarUrl(m_config, QStringLiteral("a&b #c"));
        QVERIFY(def.toString(QUrl::FullyEncoded).contains("username=a%26b%20%23c&size=400&format=png&t="));
        QVERIFY(AvatarEndpoints::avatarEditorUrl(m_config, QStringLiteral("Ana"))
                    .toString()
                    .endsWith("/webchat-avatar.html?nick=Ana"));
        QVERIFY(AvatarEndpoints::avatarProxyUrl(m_config, hash, true).toString().endsWith("&img=.gif"));
    }

    // Only a 200 with "x-avatar-exists: true" means a picture.
    void existence_data()
    {
        QTest::addColumn<LocalHttpPeer::Response>("head");
        QTest::addColumn<bool>("found");
        QTest::newRow("true") << exists() << true;
        QTest::newRow("no header") << exists(QByteArray()) << false;
        QTest::newRow("TRUE") << exists("TRUE") << false;
        QTest::newRow("404 with header") << exists("true", 404) << false;
    }
    void existence()
    {
        QFETCH(LocalHttpPeer::Response, head);
        QFETCH(bool, found);
        m_peer.setResponse(kProxy, head);
        ManualClock clock;
        AvatarLookupCache cache(m_config, clock.clock());
        // Two levels: the outer optional says the callback has run, the inner value says whether a
        // picture was found. A "not found" answer therefore still ends the wait.
        std::optional<AvatarLookupCache::Result> got;
        cache.lookup(QStringLiteral("Ana"), false, this, [&](auto r) { got = r; });
        QTRY_VERIFY(got.has_value());
        QCOMPARE(got->has_value(), found);
        QCOMPARE(m_peer.requests().first().method, QByteArray("HEAD"));
        const QString hash = AvatarEndpoints::avatarHash(QStringLiteral("Ana"));
        QCOMPARE(m_peer.requests().first().query.queryItemValue("hash"), hash);
    }

    // Ten views of a nick within the minute make one HEAD; after it, one more.
    void oneHeadPerMinute()
    {
        m_peer.setResponse(kProxy, exists());
        ManualClock clock;
        AvatarLookupCache cache(m_config, clock.clock());
        int answers = 0;
        // All ten are asked before the loop turns, so the later nine must join the request already
        // under way rather than find a stored answer.
        for (int i = 0; i < 10; ++i)
            cache.lookup(QStringLiteral("Ana"), true, this, [&](auto) { ++answers; });
        QTRY_COMPARE(answers, 10);
        // Another spelling finds the same entry, although the hashes of "Ana" and "ana" differ:
        // the cache folds case, the hash does not.
        for (int i = 0; i < 10; ++i)
            cache.lookup(QStringLiteral("ana"), true, this, [&](auto) { ++answers; });
        // A plain QCOMPARE, with no wait: a cached answer has to reach the callback before
        // lookup() returns.
        QCOMPARE(answers, 20);
        QCOMPARE(count("HEAD", kProxy), 1);
        // One second past the minute, so the entry has expired.
        clock.advanceMs(61000);
        cache.lookup(QStringLiteral("Ana"), true, this, [&](auto) { ++answers; });
        QTRY_COMPARE(answers, 21);
        QCOMPARE(count("HEAD", kProxy), 2);
        // Invalidation is by prefix: "an" drops "ana".
        cache.invalidate(QStringLiteral("AN"));
        QVERIFY(!cache.cached(QStringLiteral("Ana"), true));
    }

    void atMostFourInFlight()
    {
        LocalHttpPeer::Response slow = exists();
        // Holds each request open long enough for the limit to be seen. Ten nicks at four a time
        // take about three rounds, some 900 ms, well inside the 10 s allowed below.
        slow.delayMs = 300;
        m_peer.setResponse(kProxy, slow);
        AvatarLookupCache cache(m_config);
        int answers = 0;
        for (int i = 0; i < 10; ++i)
            cache.lookup(QStringLiteral("nick%1").arg(i), false, this, [&](auto) { ++answers; });
        // Checked before the loop turns: four requests start inside lookup() itself and the other
        // six queue.
        QCOMPARE(cache.inFlight(), 4);
        int most = 0;
        // The macro evaluates this expression again at each poll, so the comma form samples the
        // peak every time before it tests whether all ten are done.
        QTRY_VERIFY_WITH_TIMEOUT((most = std::max(most, cache.inFlight()), answers == 10), 10000);
        QVERIFY(most <= 4);
        QCOMPARE(count("HEAD", kProxy), 10);
    }

    // What the proxy serves, and what the store ends with.
    void pictureAndFallback_data()
    {
        QTest::addColumn<LocalHttpPeer::Response>("picture");
        QTest::addColumn<LocalHttpPeer::Response>("generated");
        QTest::addColumn<AvatarPictureStore::Source>("source");
        const auto good = answer(png(200, 100));
        const auto broken = answer("not a picture at all");
        QTest::newRow("picture") << good << good << AvatarPictureStore::Source::network;
        QTest::newRow("broken, default good")
            << broken << good << AvatarPictureStore::Source::generatedDefault;
        QTest::newRow("broken, default broken")
            << broken << broken << AvatarPictureStore::Source::initials;
        // The default is broken too, so the row can only end in initials; a good default would
        // give generatedDefault.
        QTest::newRow("50 MB body") << answer(QByteArray(50 * 1024 * 1024, 'x')) << broken
                                    << AvatarPictureStore::Source::initials;
        // A file of a few bytes that announces 900 million pixels, about 3.6 GB at four bytes
        // each.
        QTest::newRow("30000 px header")
            << answer(pngClaiming(30000)) << broken << AvatarPictureStore::Source::initials;
        // The explicit length keeps the zero bytes, at which a plain C string would end.
        QTest::newRow("truncated GIF") << answer(QByteArray("GIF89a\x10\x00\x10\x00\xf7", 11), "image/gif")
                                       << good << AvatarPictureStore::Source::generatedDefault;
    }
    void pictureAndFallback()
    {
        QFETCH(LocalHttpPeer::Response, picture);
        QFETCH(LocalHttpPeer::Response, generated);
        QFETCH(AvatarPictureStore::Source, source);
        LocalHttpPeer::Response head = exists();
        // The HEAD and the GET share the path; the header says it exists either way.
        picture.headers = head.headers;
        m_peer.setResponse(kProxy, picture);
        m_peer.setResponse(kDefault, generated);
        AvatarLookupCache cache(m_config);
        AvatarPictureStore store(cache, nullptr);
        // The event loop keeps turning while the picture travels and decodes.
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&] { ++ticks; });
        ticker.start(20);
        // The first call returns null and starts the work; the source must read loading at once,
        // not only after the loop has turned.
        QCOMPARE(store.picture(QStringLiteral("Ana")), nullptr);
        QCOMPARE(store.sourceOf(QStringLiteral("Ana")), AvatarPictureStore::Source::loading);
        QTRY_VERIFY_WITH_TIMEOUT(store.sourceOf(QStringLiteral("ana")) !=
                                     AvatarPictureStore::Source::loading,
                                 15000);
        QCOMPARE(store.sourceOf(QStringLiteral("Ana")), source);
        const QImage *image = store.picture(QStringLiteral("Ana"));
        // Null is reserved for initials: a generated default is a real picture and comes back as
        // an image.
        QCOMPARE(image != nullptr, source != AvatarPictureStore::Source::initials);
        // The 200 × 100 picture ends up square, at 96 × 96.
        if (image)
            QCOMPARE(image->size(), QSize(96, 96));
        QVERIFY(ticks > 0);
        // No third attempt after the default.
        QVERIFY(count("GET", kDefault) <= 1);
    }

    void noAvatarCallsHandlerOnce()
    {
        m_peer.setResponse(kProxy, exists("false"));
        AvatarLookupCache cache(m_config);
        AvatarPictureStore store(cache, nullptr);
        QStringList asked;
        store.setNoAvatarHandler([&](const QString &nick) { asked << nick; });
        store.picture(QStringLiteral("Bea"));
        store.picture(QStringLiteral("bea"));
        QTRY_COMPARE(store.sourceOf(QStringLiteral("Bea")), AvatarPictureStore::Source::initials);
        // The two spellings count as one nick, and the handler gets the spelling that was asked
        // first.
        QCOMPARE(asked, QStringList{QStringLiteral("Bea")});
        QCOMPARE(count("HEAD", kProxy), 1);
    }

    void versionStampReloads()
    {
        m_peer.setResponse(kProxy, exists());
        ManualClock clock;
        AvatarLookupCache cache(m_config, clock.clock());
        AvatarVersionNotifier versions(clock.clock());
        AvatarPictureStore store(cache, &versions);
        QSignalSpy changed(&store, &AvatarPictureStore::pictureChanged);
        store.picture(QStringLiteral("Ana"));
        // Waits for the first load to finish, so that the second signal can only come from the
        // reload.
        QTRY_COMPARE(changed.size(), 1);
        // The clock stands still, so the first answer is still within its minute and a second HEAD
        // can come only from the bump.
        versions.bump(QStringLiteral("ANA"));
        QTRY_COMPARE(changed.size(), 2);
        QCOMPARE(count("HEAD", kProxy), 2); // the bump dropped the cached answer
        // Another nick's stamp leaves it alone.
        versions.bump(QStringLiteral("Bea"));
        // A signal that should not come cannot be waited for, so the loop gets 50 ms in which a
        // wrong one would show.
        QTest::qWait(50);
        QCOMPARE(changed.size(), 2);
    }

    // The refresh rotation: a first wait of 90 s, then each known nick re-stamped in map order
    // 20 s apart, then a 300 s rest; with no nicks it only waits again.
    void rotationRestampsOneNickAtATime()
    {
        {
            AvatarVersionNotifier plain;
            // The timer is reachable only by its object name; renaming it breaks both lookups in
            // this test.
            auto *timer = plain.findChild<QTimer *>(QStringLiteral("avatarRotation"));
            QVERIFY(timer && timer->isActive() && timer->isSingleShot());
            QCOMPARE(timer->interval(), 90000);
        }
        ManualClock clock;
        AvatarVersionNotifier::Timings t;
        t.firstWaitMs = 30;
        t.stepMs = 10;
        // Real time, far longer than the test runs, so a second pass cannot add stamps to the
        // counts below.
        t.restMs = 60000;
        AvatarVersionNotifier versions(clock.clock(), t);
        auto *timer = versions.findChild<QTimer *>(QStringLiteral("avatarRotation"));
        QVERIFY(timer);
        QSignalSpy stamped(&versions, &AvatarVersionNotifier::stampChanged);
        // Empty: it re-arms with the first wait and stamps nothing.
        QTest::qWait(80);
        QVERIFY(stamped.isEmpty());
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), t.firstWaitMs);

        // Bumped in the reverse of the expected order: the signals below come as "ana", "bea", so
        // the order is that of the folded names and not of the bumps.
        versions.bump(QStringLiteral("Bea"));
        versions.bump(QStringLiteral("ana"));
        // Drops whatever the bumps emitted; the two signals awaited below are then the rotation's
        // own.
        stamped.clear();
        const qint64 bumped = clock.now().millis();
        // Moves the stamps, not the timer: a re-stamped nick reads bumped + 5000, one the rotation
        // missed would still read bumped.
        clock.advanceMs(5000);
        QTRY_COMPARE(stamped.size(), 2);
        QCOMPARE(stamped.at(0).at(0).toString(), QStringLiteral("ana"));
        QCOMPARE(stamped.at(1).at(0).toString(), QStringLiteral("bea"));
        QCOMPARE(versions.stampOf(QStringLiteral("ANA")), bumped + 5000);
        QCOMPARE(versions.stampOf(QStringLiteral("Bea")), bumped + 5000);
        // The pass is over: the rest, with nothing stamped meanwhile.
        QTRY_COMPARE(timer->interval(), t.restMs);
        QVERIFY(timer->isActive());
        QCOMPARE(stamped.size(), 2);
    }

    void metadataAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("https") << "https://pics.example.org/a.png" << true;
        QTest::newRow("ftp") << "ftp://pics.example.org/a.png" << false;
        QTest::newRow("loopback") << "http://127.0.0.1:8080/a.png" << false;
        QTest::newRow("private") << "http://192.168.1.5/a.png" << false;
        QTest::newRow("private 10") << "http://10.1.2.3/a.png" << false;
        // Shows that neither plain http nor a numeric host is refused as such; the address range
        // decides.
        QTest::newRow("public literal") << "http://93.184.216.34/a.png" << true;
        QTest::newRow("link-local") << "http://169.254.1.1/a.png" << false;
        QTest::newRow("localhost") << "http://localhost/a.png" << false;
        QTest::newRow("v6 loopback") << "http://[::1]/a.png" << false;
    }
    void metadataAddress()
    {
        QFETCH(QString, address);
        QFETCH(bool, accepted);
        // A copy, so that m_config keeps pointing at the peer for the other tests.
        NetworkConfig config = m_config;
        config.webApiBase = config.avatarHostBase = QStringLiteral("https://parlanet.es");
        QCOMPARE(AvatarPictureStore::acceptableMetadataAddress(address, config), accepted);
    }

    void gifFromImage()
    {
        // The smallest GIF: one white pixel.
        const QByteArray gif("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00"
                             "!\xf9\x04\x01\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00"
                             "\x00\x02\x02D\x01\x00;",
                             43);
        // Input that is already a GIF comes back byte for byte, not encoded again.
        QCOMPARE(AvatarImages::avatarGifFromImage(gif), std::optional<QByteArray>(gif));
        // The right signature alone is not enough.
        QCOMPARE(AvatarImages::avatarGifFromImage(QByteArray("GIF89a!")), std::nullopt); // 7 bytes
        QCOMPARE(AvatarImages::avatarGifFromImage(QByteArray()), std::nullopt);
        QCOMPARE(AvatarImages::avatarGifFromImage(QByteArray("plain text, no picture")),
                 std::nullopt);

        // A wide picture: its central square, 256 × 256.
        QImage wide(1000, 500, QImage::Format_RGB32);
        wide.fill(Qt::blue);
        // Paints the central 500 × 500 square red: (1000 - 500) / 2 = 250, so columns 250 to 749.
        // The blue sides must vanish in the crop.
        for (int y = 0; y < 500; ++y)
            for (int x = 250; x < 750; ++x)
                wide.setPixel(x, y, qRgb(255, 0, 0));
        const auto out = AvatarImages::avatarGifFromImage(encoded(wide, "png"));
        QVERIFY(out);
        QVERIFY(out->startsWith("GIF89a"));
        QBuffer buffer;
        // Must precede open(), since QBuffer ignores setData() while it is open.
        buffer.setData(*out);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "gif");
        const QImage back = reader.read();
        QCOMPARE(back.size(), QSize(256, 256));
        // Pixel 2 of 256 lies about 4 pixels into the 500-pixel square, so it is red; had the
        // whole width been squeezed in, this corner would be blue.
        const QColor corner = back.pixelColor(2, 2);
        // Bounds rather than an exact colour, because a GIF stores a palette of at most 256
        // colours and may shift it slightly.
        QVERIFY(corner.red() > 200 && corner.blue() < 60);
        // A header larger than the limit is refused before decoding.
        QCOMPARE(AvatarImages::avatarGifFromImage(pngClaiming(30000)), std::nullopt);
    }
};

QTEST_MAIN(TestAvatarPictures)
#include "tst_avatar_pictures.moc"
