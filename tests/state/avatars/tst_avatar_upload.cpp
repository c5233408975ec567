/*
 * Checks the path a picked picture takes to the web service: the file is read, turned into a GIF,
 * sent as a multipart form, and the reply is turned into a result. Uploads run against a local
 * HTTP peer, and the tests then inspect the requests it recorded. That peer is shared, so its
 * requests and prepared answers are wiped before each test. Preparation and reply parsing are also
 * called directly, with no network between. The last test follows one stored GIF through a failed
 * and a successful upload, and each of its stages starts from the value the previous one left.
 */
#include "models/network_config.h"
#include "services/web/avatar_endpoints.h"
#include "state/app/preference_store.h"
#include "state/avatars/avatar_upload.h"
#include "support/local_http_peer.h"
#include "support/web_endpoints_at.h"
#include "support/test_kit.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kUpload = QStringLiteral("/api/avatar_upload_proxy.php");
// The length is passed explicitly because the data holds zero bytes; a constructor that measures
// the text would stop after the first seven bytes.
const QByteArray kGif("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00"
                      "!\xf9\x04\x01\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00"
                      "\x00\x02\x02D\x01\x00;",
                      43);

// The buffer writes straight into bytes, which is declared first so that it outlives the buffer
// pointing at it.
QByteArray png(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::green);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(image);
    return bytes;
}

// An unreadable image gives an invalid QSize, so comparing the result with 256 × 256 also fails
// when the bytes are not a picture.
QSize gifSize(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer, "gif").size();
}

// Replies are labelled text/plain even when the body is JSON, so uploads() passes only if the
// message is parsed regardless of the content type.
LocalHttpPeer::Response answer(int status, const QByteArray &body)
{
    LocalHttpPeer::Response r;
    r.status = status;
    r.body = body;
    r.contentType = "text/plain";
    return r;
}

} // namespace

Q_DECLARE_METATYPE(LocalHttpPeer::Response)

class TestAvatarUpload : public QObject
{
    Q_OBJECT

    LocalHttpPeer m_web;
    // Filled in initTestCase(), because it is built from the peer once that is listening.
    NetworkConfig m_endpoints;
    QNetworkAccessManager m_network;
    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_web.listen());
        m_endpoints = webEndpointsAt(m_web);
    }
    // Runs before every test function and every data row. Without it the second row of uploads()
    // would count two requests instead of one.
    void init()
    {
        m_web.clearRequests();
        m_web.clearResponses();
    }

    void pickedFiles()
    {
        const QString big = m_dir.filePath("big.png");
        QFile f(big);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // One byte over the limit, 8388609 bytes, so the size check is tested right at its edge.
        // Resizing sets the length without building the content in memory.
        f.resize(8 * 1024 * 1024 + 1);
        f.close();
        QCOMPARE(AvatarUpload::readPickedFile(big).error,
                 QStringLiteral("La imagen es demasiado grande (máximo 8 MB)."));
        QVERIFY(AvatarUpload::readPickedFile(big).bytes.isEmpty());
        const QString empty = m_dir.filePath("empty.png");
        QFile e(empty);
        QVERIFY(e.open(QIODevice::WriteOnly));
        e.close();
        QCOMPARE(AvatarUpload::readPickedFile(empty).error,
                 QStringLiteral("No se pudieron leer los datos de la imagen."));
        QCOMPARE(AvatarUpload::prepare("text", false).error,
                 QStringLiteral("Ese archivo no es una imagen que se pueda usar como avatar."));
        // A photo larger than 512 px is scaled first, then made a 256 × 256 GIF.
        const auto photo = AvatarUpload::prepare(png(2000, 1000), true);
        // QVERIFY leaves the test when the optional is empty, so the next line can dereference it.
        QVERIFY(photo.gif);
        QCOMPARE(gifSize(*photo.gif), QSize(256, 256));
        // A source that is already a GIF comes back as the same bytes, not encoded again.
        QCOMPARE(AvatarUpload::prepare(kGif, true).gif, std::optional<QByteArray>(kGif));
    }

    // A 1000 × 500 PNG goes up as a 256 × 256 GIF named by the hash; a GIF byte for byte.
    void uploads_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<bool>("isGif");
        QTest::newRow("png") << png(1000, 500) << false;
        QTest::newRow("gif") << kGif << true;
    }
    void uploads()
    {
        QFETCH(QByteArray, source);
        QFETCH(bool, isGif);
        m_web.setResponse(kUpload, answer(200, R"({"success":true,"message":"ok"})"));
        // waitFor() runs an event loop until the coroutine ends. The nick has spaces around it,
        // while the form fields checked below must carry the trimmed "Ana" and the hash of that
        // trimmed form.
        const AvatarUploadResult r =
            QCoro::waitFor(AvatarUpload::uploadAvatarGif(m_network, m_endpoints, QStringLiteral(" Ana "), source));
        QVERIFY(r.success);
        QCOMPARE(r.message, std::optional<QString>(QStringLiteral("ok")));
        QVERIFY(r.url && r.url->endsWith("&img=.gif"));
        QCOMPARE(m_web.requests().size(), 1);
        const auto req = m_web.requests().first();
        const QString hash = AvatarEndpoints::avatarHash(QStringLiteral("Ana"));
        QCOMPARE(req.part("hash").data, hash.toLatin1());
        QCOMPARE(req.part("username").data, QByteArray("Ana"));
        QCOMPARE(req.part("avatar").fileName, (hash + ".gif").toLatin1());
        QCOMPARE(req.part("avatar").contentType, QByteArray("image/gif"));
        if (isGif)
            QCOMPARE(req.part("avatar").data, kGif);
        else
            QCOMPARE(gifSize(req.part("avatar").data), QSize(256, 256));
    }

    void answers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("message");
        // A 200 whose body is not JSON still counts as a success, with no message. The next row
        // shows a 200 failing because its body says so.
        QTest::newRow("not json") << 200 << QByteArray("OK") << true << QString();
        QTest::newRow("success false, no message")
            << 200 << QByteArray(R"({"success":false})") << false
            << "Error en servidor al subir avatar GIF";
        QTest::newRow("success false with message")
            << 200 << QByteArray(R"({"success":false,"message":"cuota"})") << false << "cuota";
        QTest::newRow("500") << 500 << QByteArray("boom") << false << "HTTP 500: boom";
    }
    void answers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, success);
        QFETCH(QString, message);
        const AvatarUploadResult r = AvatarUpload::resultOf(status, body, QStringLiteral("u"));
        QCOMPARE(r.success, success);
        // An absent message is read as an empty string, which is what the "not json" row expects.
        QCOMPARE(r.message.value_or(QString()), message);
    }

    void refusals()
    {
        // Each call breaks one condition only: here the nick is blank after trimming but the GIF
        // is good, below the nick is good but the data is not. Both must be refused before a
        // request leaves.
        QCOMPARE(QCoro::waitFor(AvatarUpload::uploadAvatarGif(m_network, m_endpoints, QStringLiteral("  "), kGif)).message,
                 std::optional<QString>(QStringLiteral("Nick o datos vacíos")));
        QCOMPARE(QCoro::waitFor(AvatarUpload::uploadAvatarGif(m_network, m_endpoints, QStringLiteral("Ana"), "xx")).message,
                 std::optional<QString>(QStringLiteral("El archivo no es una imagen válida")));
        QCOMPARE(m_web.requests().size(), 0);
    }

    // Kept locally, sent after the login, replaced by the proxy address once the server has
    // it; a failed one stays for the next login.
    void globalGif()
    {
        PreferenceStore prefs(m_dir.filePath("prefs.json"));
        prefs.load();
        GlobalGifAvatarNotifier gif(prefs);
        QVERIFY(!gif.value());
        const QString data = AvatarUpload::kGifDataPrefix + QString::fromLatin1(kGif.toBase64());
        QVERIFY(gif.set(data));
        QCOMPARE(prefs.getString("global_avatar_gif"), data);
        QCOMPARE(gif.gifBytes(), kGif);

        m_web.setResponse(kUpload, answer(500, "down"));
        gif.reuploadAfterLogin(m_network, m_endpoints, QStringLiteral("Ana"));
        QVERIFY(m_web.waitForRequests(1));
        // The request has reached the peer, but its answer may still be on the way; the pause lets
        // the 500 be handled before the value is checked.
        QTest::qWait(100);
        QCOMPARE(*gif.value(), data);

        m_web.setResponse(kUpload, answer(200, R"({"success":true})"));
        gif.reuploadAfterLogin(m_network, m_endpoints, QStringLiteral("Ana"));
        QTRY_VERIFY(gif.value()->startsWith("http://"));
        QCOMPARE(prefs.getString("global_avatar_gif"), *gif.value());
        m_web.clearRequests();
        gif.reuploadAfterLogin(m_network, m_endpoints, QStringLiteral("Ana")); // an address: nothing to send
        QTest::qWait(100);
        QCOMPARE(m_web.requests().size(), 0);

        // A second notifier on the same store must start with the stored value, without a call to
        // set().
        GlobalGifAvatarNotifier reread(prefs);
        QCOMPARE(reread.value(), gif.value());
        // One character over the limit is refused, and set() reports it by returning false.
        QVERIFY(!gif.set(QString(GlobalGifAvatarNotifier::kMaxStoredChars + 1, u'a')));
        gif.clear();
        QVERIFY(!prefs.contains("global_avatar_gif"));
    }
};

QTEST_MAIN(TestAvatarUpload)
#include "tst_avatar_upload.moc"
