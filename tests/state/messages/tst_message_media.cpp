// Media named in message bodies: picture, video and voice links, calls, data-URL pictures.
#include "state/messages/message_media.h"

#include <QBuffer>
#include <QTest>

namespace {
// Hosts handed to the finders. kWeb decides whether an /audio/ path is a voice recording, kMedia
// lets links without a file extension count as media, and kMeet is the host whose path names a
// conference room.
const QString kWeb = QStringLiteral("parlanet.es");
const QString kMedia = QStringLiteral("media.parlanet.es");
const QString kMeet = QStringLiteral("meet.parlanet.es");

// Builds real PNG bytes in memory, so that the decoder tests have an input whose size is known and
// no image file is needed on disk.
QByteArray png(int w, int h)
{
    // QImage leaves its pixels uninitialised, so the fill below is needed for the encoder to get
    // defined data.
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    // The buffer writes straight into bytes and must be open before save() is called. Being
    // declared after bytes, it is destroyed first.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
} // namespace

class TestMessageMedia : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void mediaLinks_data()
    {
        QTest::addColumn<QString>("text");
        // Each link as "url|kind", kind one of image, video, audio.
        QTest::addColumn<QStringList>("found");
        QTest::newRow("picture then video, in order")
            << "mira https://x.es/a.png y luego https://x.es/b.mp4 fin"
            << QStringList{"https://x.es/a.png|image", "https://x.es/b.mp4|video"};
        // The link ends with the extension: "?tam=2" belongs neither to the url nor to the length,
        // so it stays in the surrounding text.
        QTest::newRow("query after the extension stays text")
            << "https://x.es/foto.jpg?tam=2" << QStringList{"https://x.es/foto.jpg|image"};
        // The extension and scheme match in any case, but the url is reported as it was written.
        QTest::newRow("capital extension") << "HTTPS://X.ES/GATO.GIF"
                                           << QStringList{"HTTPS://X.ES/GATO.GIF|image"};
        // An .mp4 would count as a video by its extension; the /audio/ path on kWeb turns it into
        // audio. The next row has the same path on another host and stays a video.
        QTest::newRow("voice recording on the web host")
            << "https://parlanet.es/audio/nota.mp4" << QStringList{"https://parlanet.es/audio/nota.mp4|audio"};
        QTest::newRow("audio path elsewhere is a video")
            << "https://otro.es/audio/nota.webm" << QStringList{"https://otro.es/audio/nota.webm|video"};
        // Without an extension the path on kMedia decides: /v/ gives a video here and /i/ a
        // picture in the row after it.
        QTest::newRow("hosted video without extension")
            << "https://media.parlanet.es/v/video123 ok"
            << QStringList{"https://media.parlanet.es/v/video123|video"};
        QTest::newRow("hosted picture without extension")
            << "https://media.parlanet.es/i/abc" << QStringList{"https://media.parlanet.es/i/abc|image"};
        QTest::newRow("no scheme, no media") << "x.es/a.png" << QStringList{};
        // The extension has to end the word. A match on ".png" alone would wrongly take the first
        // part of ".pngx".
        QTest::newRow("a word going on after the extension") << "https://x.es/a.pngx"
                                                            << QStringList{};
        QTest::newRow("page") << "https://x.es/pagina.html" << QStringList{};
    }

    void mediaLinks()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        QStringList got;
        for (const MessageMedia::MediaLink &l : MessageMedia::findMediaLinks(text, kWeb, kMedia)) {
            // start and length have to index the original text, so cutting that range out must
            // give the url back exactly, whatever stands before or after it.
            QCOMPARE(text.mid(l.start, l.length), l.url);
            // isAudio is asked first, so a link flagged both audio and video is written as audio.
            // A link with neither flag is a picture.
            got.append(l.url + u'|' +
                       (l.isAudio ? u"audio"_qs : l.isVideo ? u"video"_qs : u"image"_qs));
        }
        QCOMPARE(got, found);
    }

    void conferenceLinks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("url"); // empty: none
        QTest::addColumn<QString>("room");
        QTest::newRow("conference host path")
            << "entra https://meet.parlanet.es/tertulia ya" << "https://meet.parlanet.es/tertulia"
            << "tertulia";
        // The host is not kMeet here; the "#/video?room=" fragment alone makes it a call. The room
        // is percent-decoded, "sala%20azul" to "sala azul", while the url keeps its escapes.
        QTest::newRow("room fragment anywhere")
            << "https://parlanet.es/#/video?room=sala%20azul" << "https://parlanet.es/#/video?room=sala%20azul"
            << "sala azul";
        // The conference host alone names no room, so it is no call.
        QTest::newRow("host without path") << "https://meet.parlanet.es" << "" << "";
        QTest::newRow("other host") << "https://otro.es/tertulia" << "" << "";
    }

    void conferenceLinks()
    {
        QFETCH(QString, text);
        QFETCH(QString, url);
        QFETCH(QString, room);
        const auto call = MessageMedia::findConferenceLink(text, kMeet);
        // An empty url in the row stands for "no call expected", which lets one column carry both
        // the expectation and the value.
        QCOMPARE(call.has_value(), !url.isEmpty());
        // Rows without a call end here, because the checks below dereference the optional.
        if (!call)
            return;
        QCOMPARE(call->url, url);
        QCOMPARE(text.mid(call->start, call->length), url);
        QCOMPARE(call->room, room);
    }

    void dataUrlImages_data()
    {
        const QString data = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png(4, 3).toBase64());
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QSize>("decoded"); // invalid: undecodable
        QTest::newRow("shown with caption") << "[Imagen] " + data + " mi gato" << true << "mi gato"
                                            << QSize(4, 3);
        // Without "[Imagen] " the data URL is still found and can be decoded; only shown turns
        // false.
        QTest::newRow("without the prefix only the caption") << data + " mi gato" << false
                                                             << "mi gato" << QSize(4, 3);
        QTest::newRow("no caption") << "[Imagen] " + data << true << "" << QSize(4, 3);
        // Finding and decoding are separate steps. "@" is outside the base64 alphabet, yet the URL
        // is still found and split from its caption "hola"; the failure shows up later as a null
        // image.
        QTest::newRow("broken base64") << "[Imagen] data:image/png;base64,@@@@ hola" << true
                                       << "hola" << QSize();
        QTest::newRow("base64 of no picture") << "[Imagen] data:image/png;base64,aG9sYQ==" << true
                                              << "" << QSize();
    }

    void dataUrlImages()
    {
        QFETCH(QString, text);
        QFETCH(bool, shown);
        QFETCH(QString, caption);
        QFETCH(QSize, decoded);
        const auto image = MessageMedia::findDataUrlImage(text);
        // Every row holds a data URL, so a missing result fails here, before the dereferences
        // below.
        QVERIFY(image);
        QCOMPARE(image->shown, shown);
        QCOMPARE(image->caption, caption);
        QVERIFY(image->source.startsWith(u"data:image/png;base64,"));
        // The limits are a width of 600 and 16 << 20 = 16777216 pixels, both far above the 4x3
        // picture, so a null image can only come from bad data.
        const QImage picture = MessageMedia::decodeDataUrl(image->source, 600, 16 << 20);
        // A default QSize is invalid, which is how the rows mark a source that cannot be decoded.
        QCOMPARE(picture.isNull(), !decoded.isValid());
        if (decoded.isValid())
            QCOMPARE(picture.size(), decoded);
        QVERIFY(!MessageMedia::findDataUrlImage(QStringLiteral("sin imagen")));
    }

    // The second argument limits the width and the third the number of pixels. 1200x300 at width
    // 600 is halved on both sides to 600x150, keeping its shape.
    void pictureLimits()
    {
        // Wide pictures are decoded at the display width; too many pixels are never decoded.
        QCOMPARE(MessageMedia::decodePicture(png(1200, 300), 600, 16 << 20).size(), QSize(600, 150));
        // A picture narrower than the limit keeps its size; it is not scaled up to 600.
        QCOMPARE(MessageMedia::decodePicture(png(100, 100), 600, 16 << 20).size(), QSize(100, 100));
        // 200 * 200 is 40000 pixels against a limit of 39999, so one pixel too many is enough for
        // a null image.
        QVERIFY(MessageMedia::decodePicture(png(200, 200), 600, 200 * 200 - 1).isNull());
        QVERIFY(MessageMedia::decodePicture("no es una imagen", 600, 16 << 20).isNull());
    }
};

// Runs with a QCoreApplication and no display, which is enough because QImage needs no window
// system.
QTEST_GUILESS_MAIN(TestMessageMedia)
#include "tst_message_media.moc"
