/*
 * Tests the store that turns an icon string into a picture. A call to picture() returns null and
 * starts the load, and later calls return the image once it has arrived. Failures are remembered
 * as well, so the test compares the peer's request count before and after asking again.
 */
#include "state/avatars/icon_pictures.h"
#include "support/local_http_peer.h"

#include <QBuffer>
#include <QImageWriter>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>

namespace {

QByteArray png(int w, int h, QColor colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(image);
    return bytes;
}

} // namespace

class TestIconPictures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pictureIcons_data()
    {
        QTest::addColumn<QString>("icon");
        QTest::addColumn<bool>("picture");
        QTest::newRow("emoji") << "🐱" << false;
        QTest::newRow("asset") << "asset:assets/avatars/avatar_llorando.png" << true;
        QTest::newRow("https") << "https://cdn.example.test/a.png" << true;
        QTest::newRow("http") << "http://cdn.example.test/a.png" << true;
        QTest::newRow("other scheme") << "ftp://cdn.example.test/a.png" << false;
        QTest::newRow("empty") << "" << false;
    }
    void pictureIcons()
    {
        QFETCH(QString, icon);
        QFETCH(bool, picture);
        QCOMPARE(IconPictureStore::isPictureIcon(icon), picture);
    }

    // A web icon comes once, fitted to the store's side with its proportions; one that cannot
    // be had (no answer, not a picture, too big, a missing asset) fails once and is not asked
    // for again.
    void loadsOnceAndFallsBack()
    {
        LocalHttpPeer peer;
        QVERIFY(peer.listen());
        peer.setResponse(QStringLiteral("/wide.png"), {200, png(600, 300, Qt::blue), "image/png"});
        peer.setResponse(QStringLiteral("/text"), {200, "no soy una imagen", "text/plain"});
        // Ten bytes over the limit. The bytes are not a picture either, so this row shows the
        // failure but not which check caused it.
        peer.setResponse(QStringLiteral("/huge.png"),
                         {200, QByteArray(IconPictureStore::kMaxBytes + 10, 'x'), "image/png"});
        QNetworkAccessManager network;
        IconPictureStore store(network);
        QSignalSpy changed(&store, &IconPictureStore::pictureChanged);

        const QString wide = peer.url(QStringLiteral("/wide.png")).toString();
        QVERIFY(!store.picture(wide));
        QVERIFY(!store.picture(wide)); // still loading: one request
        // The macro calls picture() repeatedly while running the event loop, and the download can
        // only progress there.
        QTRY_VERIFY(store.picture(wide));
        // Points to an image held by the store, so nothing here frees it.
        const QImage *image = store.picture(wide);
        // 600 × 300 is twice as wide as high, so the width takes the full side and the height half
        // of it.
        QCOMPARE(image->size(), QSize(IconPictureStore::kSide, IconPictureStore::kSide / 2));
        QCOMPARE(image->pixelColor(10, 10), QColor(Qt::blue));

        const QStringList bad{peer.url(QStringLiteral("/text")).toString(),
                              peer.url(QStringLiteral("/huge.png")).toString(),
                              peer.url(QStringLiteral("/missing.png")).toString(),
                              QStringLiteral("asset:assets/avatars/no_existe.png")};
        for (const QString &icon : bad)
            QVERIFY(!store.picture(icon));
        // The failures arrive in no fixed order, so each icon is waited for on its own before the
        // requests are counted.
        for (const QString &icon : bad)
            QTRY_VERIFY2(store.failed(icon), qPrintable(icon));
        const int asked = int(peer.requests().size());
        for (const QString &icon : bad)
            QVERIFY(!store.picture(icon));
        QTest::qWait(50);
        QCOMPARE(int(peer.requests().size()), asked);
        // One request each for wide, text, huge and missing. The asset is not looked up on the
        // web, and the repeated calls add none.
        QCOMPARE(int(peer.requests().size()), 4);
    }
};

QTEST_MAIN(TestIconPictures)
#include "tst_icon_pictures.moc"
