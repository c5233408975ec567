// Media in conversations: what a picked file is, which room a call link names, and what an
// upload to the local web peer sends and answers, from the uploader up to the chat line.
#include "base/app_error.h"
#include "services/irc/irc_service.h"
#include "services/web/media_uploader.h"
#include "state/app/app_state.h"
#include "state/chat/media_upload_flow.h"
#include "state/messages/message_media.h"
#include "state/rooms/video_links.h"
#include "support/irc_test_kit.h"
#include "support/local_http_peer.h"
#include "support/scripted_irc_peer.h"
#include "support/temp_home.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {

// Turns the uploader's exception into a text the test can compare: the result is the address, or
// empty with *failure set. The bytes and type are taken by value, so they live in the coroutine's
// frame across suspensions. The uploader and failure are only referred to, so the caller must keep
// both alive until the task ends.
QCoro::Task<QString> uploaded(MediaUploader &uploader, QByteArray bytes, QString type,
                              bool video, QString *failure)
{
    try {
        QCoro::Task<QString> t =
            video ? uploader.uploadVideo(bytes, type) : uploader.uploadImage(bytes, type);
        // The await has to be inside the try: an error in the upload is rethrown at this point,
        // not when the task is created.
        co_return co_await std::move(t);
    } catch (const std::exception &e) {
        *failure = errorText(e);
    }
    co_return QString();
}

} // namespace

// The tests climb from plain functions to the whole path. The tables for types, links and
// extensions need no network, uploads() drives MediaUploader against a local HTTP peer, and
// uploadReachesTheConversation() adds a scripted IRC peer and follows the address into a chat
// line.
class TestMediaUpload : public QObject
{
    Q_OBJECT

    TempHome m_home;

private Q_SLOTS:
    // The rows show an order of evidence: a known signature in the bytes wins over the name, then
    // the name's extension decides, and a JPEG picture is the answer when neither helps.
    void mediaTypes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("isVideo");
        QTest::addColumn<QString>("mime");
        // The literal is split because a hex escape takes every hex digit that follows; "\xE0"
        // directly before zeros would be read as one oversized escape. The length is 4 + 10 = 14.
        const QByteArray jpeg("\xFF\xD8\xFF\xE0" "0000000000", 14);
        QTest::newRow("JPEG bytes named PNG") << "foto.PNG" << jpeg << false << "image/jpeg";
        // The extension says video, the signature says GIF, and the bytes win, so isVideo is false
        // as well.
        QTest::newRow("GIF bytes") << "x.mp4" << QByteArray("GIF89a......") << false
                                   << "image/gif";
        QTest::newRow("PNG bytes") << "" << QByteArray("\x89PNG\r\n\x1A\n....", 12) << false
                                   << "image/png";
        // Two bytes are too few for a signature, so the extension decides. The webm, heif and webp
        // rows do the same with no bytes at all.
        QTest::newRow("short mp4") << "clip.mp4" << QByteArray("ab") << true << "video/mp4";
        QTest::newRow("mov") << "CLIP.MOV" << QByteArray("0000") << true << "video/quicktime";
        QTest::newRow("webm") << "a.webm" << QByteArray() << true << "video/webm";
        QTest::newRow("heif name") << "a.heif" << QByteArray() << false << "image/heic";
        QTest::newRow("webp name") << "a.webp" << QByteArray() << false << "image/webp";
        QTest::newRow("10 bytes, no name") << "" << QByteArray(10, 'x') << false << "image/jpeg";
        // An ftyp box has its name at bytes 4 to 7 and its brand at 8 to 11. The explicit length
        // 12 is needed because the data starts with zero bytes, where a length taken from the C
        // string would stop. The literal is split since "f" is a hex digit and would join the
        // escape before it.
        QTest::newRow("ftyp isom") << "sin_nombre" << QByteArray("\0\0\0\x18" "ftypisom", 12)
                                   << true << "video/mp4";
        QTest::newRow("ftyp mif1") << "sin_nombre" << QByteArray("\0\0\0\x18" "ftypmif1", 12)
                                   << false << "image/heic";
        // Brands are four characters long, so "qt" is padded with two spaces; they are part of the
        // match.
        QTest::newRow("ftyp qt") << "sin_nombre" << QByteArray("\0\0\0\x14" "ftypqt  ", 12)
                                 << true << "video/quicktime";
        // The box alone does not make a file a video. An unknown brand falls through to the JPEG
        // default.
        QTest::newRow("ftyp other") << "sin_nombre" << QByteArray("\0\0\0\x14" "ftypabcd", 12)
                                    << false << "image/jpeg";
        QTest::newRow("anything else") << "datos.bin" << QByteArray(40, 'z') << false
                                       << "image/jpeg";
    }
    void mediaTypes()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, isVideo);
        QFETCH(QString, mime);
        // Compares the video flag and the type together. The parentheses protect the comma in the
        // braces from the macro.
        QCOMPARE(detectMediaType(name, bytes), (MediaKind{isVideo, mime}));
    }

    void roomsOfLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("room"); // "-": none
        // The link has two queries. "guest=1" stands before the "#" and is not the one that names
        // the room; the room is read from the query inside the fragment.
        QTest::newRow("web chat link") << "https://parlanet.es/?guest=1#/video?room=parlanet-private-1700000000"
                                       << "parlanet-private-1700000000";
        // The value ends at "&" and is percent-decoded: "a%20b&x=1" gives "a b".
        QTest::newRow("encoded, more keys") << "https://parlanet.es/#/video?room=a%20b&x=1"
                                            << "a b";
        // A plus is not turned into a space, unlike in form encoding, so a room named "a+b" keeps
        // its name.
        QTest::newRow("plus stays") << "https://parlanet.es/#/video?room=a+b" << "a+b";
        QTest::newRow("accents") << "https://parlanet.es/#/video?room=sal%C3%B3n" << "salón";
        // On the video host the path itself names the room, without its slashes: "/abc/" gives
        // "abc". The host is passed in by roomsOfLinks(), so the same path on another host gives
        // no room.
        QTest::newRow("video host path") << "https://meet.parlanet.es/abc/" << "abc";
        QTest::newRow("video host, no path") << "https://meet.parlanet.es/" << "-";
        QTest::newRow("other host") << "https://otro.example/abc" << "-";
        // An empty value counts as no room at all, not as a room with an empty name.
        QTest::newRow("empty room") << "https://parlanet.es/#/video?room=&x=1" << "-";
        QTest::newRow("not a link") << "hola que tal" << "-";
    }
    void roomsOfLinks()
    {
        QFETCH(QString, link);
        QFETCH(QString, room);
        const auto got = VideoLinks::roomFromVideoLink(link, QStringLiteral("meet.parlanet.es"));
        // "-" stands for an empty optional. A returned empty string would differ from it and fail
        // the row.
        QCOMPARE(got.value_or(QStringLiteral("-")), room);
    }

    void playbackTimes()
    {
        // Times are in milliseconds: 83000 is 83 seconds, shown as 1:23.
        QCOMPARE(MessageMedia::playbackText(5000, 83000), QStringLiteral("0:05 / 1:23"));
        QCOMPARE(MessageMedia::playbackText(0, 75000), QStringLiteral("0:00 / 1:15"));
        // A negative position is shown as 0:00. Minutes do not roll over into hours, so 3600000
        // reads 60:00.
        QCOMPARE(MessageMedia::playbackText(-1, 3600000), QStringLiteral("0:00 / 60:00"));
        MessageMedia::MediaLink gif;
        gif.url = QStringLiteral("https://x.test/risa.GIF?v=1");
        // The extension is found although it is in capitals and followed by a query.
        QCOMPARE(MessageMedia::kindOf(gif), MessageMedia::gif);
        gif.isAudio = true;
        // The audio mark takes precedence over what the address looks like; the .GIF address is
        // unchanged.
        QCOMPARE(MessageMedia::kindOf(gif), MessageMedia::audio);
    }

    void extensionsAndTypes_data()
    {
        QTest::addColumn<QString>("mediaType");
        QTest::addColumn<bool>("isVideo");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("contentType"); // "-": none
        QTest::newRow("jpeg") << "image/jpeg" << false << "jpeg" << "image/jpeg";
        QTest::newRow("heic") << "image/heic" << false << "heic" << "image/heic";
        // A video is always named mp4, whatever its subtype, while the content type still states
        // the real one. The uploaded file is therefore "video.mp4" sent as video/quicktime, which
        // uploads() checks on the wire.
        QTest::newRow("quicktime") << "video/quicktime" << true << "mp4" << "video/quicktime";
        // The parameter after ";" is dropped both from the extension and from the content type.
        QTest::newRow("png with parameter") << "image/png; q=1" << false << "png" << "image/png";
        QTest::newRow("no slash") << "imagen" << false << "jpg" << "-";
        // More than one slash is not a valid type, so no content type is given. The extension is
        // still mp4, because for a video it does not come from the type.
        QTest::newRow("three pieces") << "a/b/c" << true << "mp4" << "-";
        // A line break would end the header line that carries the content type, so the whole value
        // is refused instead of being cut at the break; a picture then falls back to "jpg".
        QTest::newRow("line break") << "image/png\r\nX: y" << false << "jpg" << "-";
    }
    void extensionsAndTypes()
    {
        QFETCH(QString, mediaType);
        QFETCH(bool, isVideo);
        QFETCH(QString, extension);
        QFETCH(QString, contentType);
        QCOMPARE(MediaUploader::extensionFor(mediaType, isVideo), extension);
        QCOMPARE(QString::fromLatin1(MediaUploader::contentTypeFor(mediaType).value_or("-")),
                 contentType);
    }

    // One upload against the peer: the address, or the failure's text and whether a request
    // went out.
    void uploads_data()
    {
        QTest::addColumn<bool>("isVideo");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("expected"); // the address, or "!" + the failure
        QTest::addColumn<bool>("sent");
        const QByteArray ok = "{\"secure_url\":\"https://res.test/v1/foto.png\"}";
        QTest::newRow("picture") << false << qint64(2000) << 200 << ok << 0 << "sin_firma"
                                 << "https://res.test/v1/foto.png" << true;
        // The limit is inclusive: 10 × 1024 × 1024 = 10485760 bytes still go out, and the next
        // row, one byte larger, is refused before any request.
        QTest::newRow("largest picture") << false << qint64(10'485'760) << 200 << ok << 0
                                         << "sin_firma" << "https://res.test/v1/foto.png" << true;
        QTest::newRow("picture too large")
            << false << qint64(10'485'761) << 200 << ok << 0 << "sin_firma"
            << "!Imagen demasiado grande (máximo 10MB)" << false;
        // One byte over 100 × 1024 × 1024 = 104857600.
        QTest::newRow("video too large")
            << true << qint64(104'857'601) << 200 << ok << 0 << "sin_firma"
            << "!Video demasiado grande (máximo 100MB)" << false;
        QTest::newRow("no preset") << false << qint64(100) << 200 << ok << 0 << ""
                                   << "!La subida de archivos no está configurada (falta la "
                                      "cuenta o el preset)"
                                   << false;
        // A 401 has a message of its own that names the preset. The "x" from the answer's body
        // does not appear in it.
        QTest::newRow("401") << false << qint64(100) << 401 << QByteArray("{\"error\":\"x\"}") << 0
                             << "sin_firma"
                             << "!Error de autenticación (401): El upload preset \"sin_firma\" no "
                                "existe o no está configurado correctamente en Cloudinary. "
                                "Verifica que el preset exista y esté habilitado en tu cuenta de "
                                "Cloudinary."
                             << true;
        // With nothing in the body, the detail falls back to the status text, which is why "Error
        // HTTP 500" appears twice.
        QTest::newRow("500 empty") << false << qint64(100) << 500 << QByteArray() << 0
                                   << "sin_firma" << "!Error HTTP 500: Error HTTP 500" << true;
        // An error that is an object and not a string is written out as compact JSON instead of
        // being lost.
        QTest::newRow("400 object error")
            << true << qint64(100) << 400 << QByteArray("{\"error\":{\"message\":\"mal\"}}") << 0
            << "sin_firma" << "!Error HTTP 400: {\"message\":\"mal\"}" << true;
        QTest::newRow("502 text body") << false << qint64(100) << 502
                                       << QByteArray("Bad gateway") << 0 << "sin_firma"
                                       << "!Error HTTP 502: Bad gateway" << true;
        QTest::newRow("200 without address")
            << false << qint64(100) << 200 << QByteArray("{}") << 0 << "sin_firma"
            << "!Error de Cloudinary: Error desconocido" << true;
        // The expected text ends after the colon because uploads() compares beginnings; whatever
        // detail follows is not fixed by this row.
        QTest::newRow("200 not JSON") << false << qint64(100) << 200 << QByteArray("<html>")
                                      << 0 << "sin_firma"
                                      << "!Error parseando respuesta de Cloudinary: " << true;
        // The doubled backslashes leave a JSON escape in the body, so the break appears only once
        // the answer is parsed. The address later goes into a PRIVMSG, where a line break would
        // end the command and make "QUIT" the next one; it is refused although the status is 200.
        QTest::newRow("200 address with a line break")
            << false << qint64(100) << 200
            << QByteArray("{\"secure_url\":\"https://res.test/a\\r\\nQUIT\"}") << 0 << "sin_firma"
            << "!Error de Cloudinary: dirección no válida" << true;
        // The answer is held back for 3000 ms, longer than the uploader waits. The request itself
        // did go out, hence sent is true.
        QTest::newRow("time-out") << false << qint64(100) << 200 << ok << 3000 << "sin_firma"
                                  << "!Timeout al subir imagen a Cloudinary" << true;
        QTest::newRow("video time-out") << true << qint64(100) << 200 << ok << 3000
                                        << "sin_firma" << "!Timeout al subir video a Cloudinary"
                                        << true;
    }
    void uploads()
    {
        QFETCH(bool, isVideo);
        QFETCH(qint64, size);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, delayMs);
        QFETCH(QString, preset);
        QFETCH(QString, expected);
        QFETCH(bool, sent);
        LocalHttpPeer peer;
        QVERIFY(peer.listen());
        const QString path = isVideo ? QStringLiteral("/v1_1/nube/video/upload")
                                     : QStringLiteral("/v1_1/nube/image/upload");
        // Only this address has an answer set, so a request built with the wrong cloud name or
        // kind of media would not get the body the row expects.
        peer.setResponse(QByteArrayLiteral("POST"), path,
                         LocalHttpPeer::Response::of(body, status, delayMs));
        QNetworkAccessManager network;
        MediaUploader uploader(network,
                               {peer.baseUrl().toString(), QStringLiteral("nube"), preset},
                               {600, 600});
        QByteArray bytes(size, 'x');
        // Replaces four bytes with four, so the size stays exactly what the row asks for; the
        // limit rows depend on that.
        bytes.replace(0, 4, "\x89PNG");
        QString failure;
        // Blocks here, with the event loop running, until the task is done. That keeps the
        // uploader and failure alive for as long as the coroutine refers to them.
        const QString address = QCoro::waitFor(
            uploaded(uploader, bytes, isVideo ? QStringLiteral("video/quicktime")
                                              : QStringLiteral("image/png"),
                     isVideo, &failure));
        // A leading "!" marks a failure row. The address must then be empty too, so an upload
        // cannot report an error and a result together.
        if (expected.startsWith(u'!'))
            QVERIFY2(failure.startsWith(expected.mid(1)) && address.isEmpty(),
                     qPrintable(failure));
        else
            QCOMPARE(address, expected);
        // For rows refused beforehand this checks that the peer saw no request; for the others it
        // waits until the one request has been recorded, and a second one would fail the row.
        QTRY_COMPARE(peer.requests().size(), sent ? 1 : 0);
        if (!sent)
            return;
        const LocalHttpPeer::Request r = peer.requests().first();
        QCOMPARE(r.path, path);
        QCOMPARE(r.part("upload_preset").data, preset.toUtf8());
        const LocalHttpPeer::Request::Part file = r.part("file");
        QCOMPARE(file.fileName, isVideo ? QByteArray("video.mp4") : QByteArray("image.png"));
        QCOMPARE(file.contentType, isVideo ? QByteArray("video/quicktime") : QByteArray("image/png"));
        // The whole file has to arrive, including in the row at the size limit.
        QCOMPARE(file.data.size(), bytes.size());
    }

    // The flow from the picked bytes to the chat line, with its notices.
    void uploadReachesTheConversation()
    {
        ScriptedIrcPeer irc;
        QVERIFY(irc.listen());
        irc.autoRegister();
        // The server echoes the line, which confirms it.
        irc.replyTo(QRegularExpression(QStringLiteral("^PRIVMSG (\\S+) :(.*)$")),
                    {QStringLiteral(":{nick}!u@peer.test PRIVMSG \\1 :\\2")});
        LocalHttpPeer web;
        QVERIFY(web.listen());
        web.setResponse(QByteArrayLiteral("POST"), QStringLiteral("/v1_1/nube/image/upload"),
                        LocalHttpPeer::Response::of(
                            "{\"secure_url\":\"https://res.test/v1/gato.png\"}"));
        AppStateOptions o;
        o.preferencesPath = m_home.configPath() + QStringLiteral("/upload.json");
        // Gives the options a network before the three lines below write through it with "->";
        // they have to come after it. They point the upload at the local web peer.
        o.irc.network = peerNetwork(irc.port());
        o.irc.network->mediaUploadApiBase = web.baseUrl().toString();
        o.irc.network->mediaUploadCloudName = QStringLiteral("nube");
        o.irc.network->mediaUploadPreset = QStringLiteral("sin_firma");
        // A short interval between sent lines keeps the test from waiting on the flood control.
        o.irc.timings.throttleIntervalMs = 10;
        AppState app(std::move(o));
        // Set before connecting, so that the app does not join a channel by itself and the
        // membership test below starts from no channels.
        app.irc().autoJoinDefaultChannel = false;
        QCOMPARE(connectRegistered(app.irc(), irc, QStringLiteral("Lola")), QString());
        MediaUploadFlow flow(app);
        QSignalSpy notices(&flow, &MediaUploadFlow::notice);

        // Not in the channel: nothing is uploaded.
        QCOMPARE(run(flow.uploadAndSendMedia("\x89PNG....", QStringLiteral("gato.png"),
                                             QStringLiteral("#Gatos"))),
                 QString());
        // The refusal comes as a notice while run() returns an empty text, just as it does after a
        // success. takeFirst() also removes the notice, so the list collected below holds only
        // those of the second upload. The channel keeps the case it was given in.
        QCOMPARE(notices.takeFirst().first().toString(),
                 QStringLiteral("No estás en #Gatos. No puedes enviar archivos."));
        QCOMPARE(web.requests().size(), 0);

        // A private conversation: no membership test, the address goes out as a private line.
        QCOMPARE(run(flow.uploadAndSendMedia(QByteArray("\x89PNG\r\n\x1A\n....", 12),
                                             QStringLiteral("gato.png"), QStringLiteral("Ana"))),
                 QString());
        // The conversation was named "Ana" but the line goes to "ana": the target is lower-cased
        // on its way out.
        QVERIFY(irc.waitForLine(QStringLiteral("PRIVMSG ana :https://res.test/v1/gato.png")));
        QStringList texts;
        for (const QList<QVariant> &n : std::as_const(notices))
            texts.append(n.first().toString());
        // The exact order matters: one notice before the upload, one before the line is sent and
        // one after it. The middle text says "canal" for a private conversation too.
        QCOMPARE(texts, (QStringList{"Subiendo imagen a Cloudinary...",
                                     "Enviando imagen al canal...",
                                     "Imagen subida y URL enviada"}));
        // The kind of notice is the signal's last argument, compared as a number; the final one
        // must be a success.
        QCOMPARE(notices.last().last().toInt(), int(MediaUploadFlow::success));
    }
};

// No GUI is created, but the event loop is there for the network peers and the coroutines. The
// .moc include belongs after the class, whose Q_OBJECT code it supplies.
QTEST_GUILESS_MAIN(TestMediaUpload)
#include "tst_media_upload.moc"
