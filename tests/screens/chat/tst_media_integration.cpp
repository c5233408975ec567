// Media in a channel of the local network, on the wired window: a picture picked from the
// extras menu is uploaded to the local web peer and its address reaches the other user; the
// pictures, GIFs, videos and voice recordings in messages show inline and open full screen.
#include "app/app_root.h"
#include "screens/chat/chat_screen.h"
#include "screens/chat/media_viewer.h"
#include "screens/composer/composer_area.h"
#include "screens/composer/composer_toolbar.h"
#include "screens/composer/extras_menu.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/chat/chat_screen_state.h"
#include "state/messages/link_preview_store.h"
#include "state/messages/message_media.h"
#include "support/chat_clients.h"
#include "support/gif_maker.h"
#include "support/inline_media_probe.h"
#include "support/local_http_peer.h"
#include "support/snapshot.h"
#include "support/temp_home.h"
#include "support/test_kit.h"

#include <QBuffer>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolTip>
#include <QToolButton>
#include "ui/message/inline_media.h"
#include "ui/gif/animated_gif_player.h"
#include "ui/message/message_list_view.h"
#include "ui/message/message_model.h"
#include "ui/message/message_row_layout.h"
#include "ui/message/message_delegate.h"
#include <memory>
#include <optional>

// Runs the whole app against a local IRC server and a local web peer, with a second bare client as
// the other user. One long test first follows a picture out: picked file, upload, address in the
// channel, arrival at the other side. It then follows media in: the other user sends addresses,
// the list lays out rows, and clicks on their media areas open a viewer or play in place. The
// helpers find those areas by message text, so the rows must have a layout before they are used.
// Each viewer must be gone before the next opens, since it is found by type.
class TestMediaIntegration : public QObject
{
    Q_OBJECT

    std::optional<LocalNetwork> m_network;
    TempHome m_home;

    // The viewport point of the first media area of the newest row holding `text`, scrolled
    // into view; none when there is none.
    static std::optional<QPoint> mediaPoint(MessageListView *list, const QString &text)
    {
        // Walks from the last row up, so when a text occurs twice the newest row is the one used.
        for (int i = list->model()->rowCount() - 1; i >= 0; --i) {
            const QModelIndex index = list->model()->index(i);
            // A substring match, so "mira " followed by an address is found by the address alone.
            if (!list->model()->messages().at(i).message.contains(text))
                continue;
            // A matching row without a layout ends the search with no point, so callers wait for
            // layoutFor() first. A row laid out without media lets the search go on to older rows.
            const MessageRowLayout *layout = list->delegate()->layoutFor(index);
            if (!layout)
                return std::nullopt;
            for (const MessageRowLayout::Target &t : layout->targets) {
                if (t.kind != MessageRowLayout::Target::media)
                    continue;
                // Scrolling has to come before visualRect(), which gives viewport coordinates and
                // changes with the scroll position. The target's rectangle counts from the row's
                // corner: with the row at (0, 300) and a centre of (60, 40), the point is (60,
                // 340).
                list->rowsView()->scrollTo(index);
                return list->rowsView()->visualRect(index).topLeft() + t.rect.center().toPoint();
            }
        }
        return std::nullopt;
    }

    // The result tells that a media area was found and clicked, not that the click did anything;
    // the caller checks the effect.
    static bool clickMedia(MessageListView *list, const QString &text)
    {
        const std::optional<QPoint> at = mediaPoint(list, text);
        if (at)
            QTest::mouseClick(list->rowsView()->viewport(), Qt::LeftButton, Qt::NoModifier, *at);
        return at.has_value();
    }

    // The tip a pointer resting there is shown.
    static QString mediaTip(MessageListView *list, const QString &text)
    {
        // Sends the tooltip event itself instead of waiting for a hover. sendEvent() returns after
        // delivery, so the tip can be read straight away. An empty string means either no media
        // area or no visible tip.
        const std::optional<QPoint> at = mediaPoint(list, text);
        if (!at)
            return QString();
        QWidget *viewport = list->rowsView()->viewport();
        QHelpEvent help(QEvent::ToolTip, *at, viewport->mapToGlobal(*at));
        QCoreApplication::sendEvent(viewport, &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }

private Q_SLOTS:
    // When this fails, Qt Test runs none of the test functions, which is why the test below
    // dereferences m_network without checking it.
    void initTestCase()
    {
        m_network = LocalNetwork::fromEnvironment();
        if (!m_network)
            QFAIL(LocalNetwork::kNotRunning);
    }

    void uploadReachesTheOtherUserAndMediaOpen()
    {
        // Declared before the client, so the peer outlives the app that fetches from it.
        LocalHttpPeer web;
        QVERIFY(web.listen());
        const QString channel = QStringLiteral("#") + uniqueNick("fotos");
        // The upload service answers with an address on the same peer, which serves it.
        QImage photo(320, 200, QImage::Format_RGB32);
        photo.fill(QColor(0, 120, 255));
        // The same bytes are served as the picture, written to disk as the picked file and
        // compared with the uploaded part, so the upload check is exact.
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        photo.save(&buffer, "PNG");
        LocalHttpPeer::Response picture = LocalHttpPeer::Response::of(png);
        picture.contentType = "image/png";
        web.setResponse(QStringLiteral("/res/gato.png"), picture);
        const QString address = web.url(QStringLiteral("/res/gato.png")).toString();
        // The path must contain the cloud name configured below, "nube", or the upload would not
        // meet this answer. The app is expected to send the secure_url it reads here to the
        // channel.
        web.setResponse(QByteArrayLiteral("POST"), QStringLiteral("/v1_1/nube/image/upload"),
                        LocalHttpPeer::Response::of(
                            QStringLiteral("{\"secure_url\":\"%1\"}").arg(address).toUtf8()));
        // Neither colour is black, and the viewer check further down relies on that.
        LocalHttpPeer::Response gif =
            LocalHttpPeer::Response::of(makeGif({Qt::red, Qt::green}, 10, 32, 32));
        gif.contentType = "image/gif";
        web.setResponse(QStringLiteral("/res/risa.gif"), gif);

        const std::unique_ptr<ChatClient> user = ChatClient::start(
            *m_network, m_home, uniqueNick("foto"),
            [&web](AppState::Options &o) {
                NetworkConfig &net = *o.irc.network; // the local network's, set by start
                // These settings are changed in the options callback, so they are in place when
                // the client starts.
                net.mediaUploadApiBase = web.baseUrl().toString();
                net.mediaUploadCloudName = QStringLiteral("nube");
                // Must match the upload_preset value looked for in the recorded request.
                net.mediaUploadPreset = QStringLiteral("sin_firma");
                // Voice recordings are those under "/audio/" of the web chat's host.
                net.webChatBaseUrl = web.baseUrl().toString();
            },
            {1100, 760});
        QVERIFY(user);
        QVERIFY(user->enter(channel));
        AppState &app = *user->app;
        AppRoot &root = *user->root;
        ChatScreen *screen = user->chat();

        const std::unique_ptr<IRCService> other = m_network->bareClient(uniqueNick("otra"));
        QVERIFY(other);
        QStringList heard;
        // Added before the join, so no line of the channel can arrive unheard.
        other->messageListeners.add(other.get(), [&heard](const ChatMessage &m) {
            heard.append(m.message);
        });
        other->joinChannel(channel);
        // The lookup uses the lower-case name, as do the sends from this client. Nothing is posted
        // until the join is confirmed, since the other side would miss it.
        QTRY_VERIFY_WITH_TIMEOUT(other->isJoined(channel.toLower()), 15000);

        // "Mensaje de voz" says why it cannot be used.
        auto *composer = root.findChild<ComposerArea *>();
        QVERIFY(composer);
        QAction *voice = nullptr;
        for (QAction *a : composer->toolbar()->callButton()->menu()->actions()) {
            if (a->text() == QStringLiteral("Mensaje de voz"))
                voice = a;
        }
        QVERIFY(voice);
        QVERIFY(!voice->isEnabled());
        QCOMPARE(voice->toolTip(),
                 QStringLiteral("La grabación de voz solo está disponible en la versión web."));

        // The extras menu's entry: the picked file goes up and its address to the channel.
        const QString path = m_home.dataPath() + QStringLiteral("/gato.png");
        {
            // The inner block closes the file, which flushes it, before the upload reads it from
            // its path.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(png);
        }
        // Stands in for the file dialog, which would block the test.
        screen->setMediaPicker([path] { return path; });
        QMenu *extras = composer->extrasMenu()->menu();
        // The menu is never opened, so its signal is emitted by hand to let connected slots run
        // before the entries are read.
        Q_EMIT extras->aboutToShow();
        QAction *pick = nullptr;
        for (QAction *a : extras->actions()) {
            if (a->text() == QStringLiteral("Seleccionar imagen o video"))
                pick = a;
        }
        QVERIFY(pick);
        pick->trigger();
        // The notice shows that the sender's side finished; the wait after it shows that the
        // address crossed the server.
        QTRY_COMPARE_WITH_TIMEOUT(screen->noticeText(),
                                  QStringLiteral("Imagen subida y URL enviada"), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(heard.contains(address), 15000);
        const auto posts = web.requests();
        QVERIFY(std::any_of(posts.cbegin(), posts.cend(), [&](const LocalHttpPeer::Request &r) {
            return r.method == "POST" && r.part("file").data == png &&
                   r.part("upload_preset").data == "sin_firma";
        }));

        // The picture shows inline and opens full screen.
        auto *list = root.findChild<MessageListView *>();
        // The lambda is called inside the macro's expression, so each retry reads the model and
        // the picture's status again. The click needs the picture to be ready, not just the
        // message to be there.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const auto &m = list->model()->messages();
                return !m.isEmpty() && m.last().message == address &&
                       app.linkPreviews().picture(address).status ==
                           LinkPreviewStore::Status::ready;
            }(),
            15000);
        QVERIFY(clickMedia(list, address));
        // A QPointer turns null when the viewer is deleted, so the later waits for !viewer mean
        // destroyed, not merely hidden.
        QPointer<MediaViewer> viewer;
        // The assignment is part of the condition, so each retry searches again until a visible
        // viewer turns up.
        QTRY_VERIFY((viewer = screen->findChild<MediaViewer *>()) && viewer->isVisible());
        QCOMPARE(viewer->kind(), int(MessageMedia::picture));
        // Full screen here means covering the app's window exactly.
        QCOMPARE(viewer->geometry(), root.geometry());
        // Waits for the status text to clear, so it does not end up in the snapshot.
        QTRY_VERIFY(viewer->findChild<QLabel *>(QStringLiteral("mediaStatus"))->text().isEmpty());
        saveSnapshot(viewer, QStringLiteral("media_viewer_picture"));
        viewer->findChild<QToolButton *>()->click();
        QTRY_VERIFY(!viewer);

        // From the other user: a GIF, a video and a voice recording.
        const QString gifAddress = web.url(QStringLiteral("/res/risa.gif")).toString();
        const QString clip = web.url(QStringLiteral("/res/clip.mp4")).toString();
        QVERIFY(other->sendMessage(channel.toLower(), gifAddress));
        QVERIFY(other->sendMessage(channel.toLower(), QStringLiteral("mira ") + clip));
        // Both lines come from one connection in order, so once the clip is the last row the GIF's
        // row is there too.
        QTRY_VERIFY_WITH_TIMEOUT(list->model()->messages().last().message.contains(clip), 15000);
        QTRY_VERIFY(list->delegate()->layoutFor(
            list->model()->index(list->model()->rowCount() - 1)));
        // The GIF plays in its row, on its own player, while the row is painted.
        QTRY_VERIFY_WITH_TIMEOUT(InlineMedia::gifPlayerFor(gifAddress) &&
                                     InlineMedia::gifPlayerFor(gifAddress)->framesShown() >= 2,
                                 20000);
        QVERIFY(clickMedia(list, gifAddress));
        QTRY_VERIFY((viewer = screen->findChild<MediaViewer *>()) && viewer->isVisible());
        QCOMPARE(viewer->kind(), int(MessageMedia::gif));
        // The centre pixel turns from black to red or green once a frame is drawn, so the grab is
        // repeated until it does.
        QTRY_VERIFY_WITH_TIMEOUT(!viewer->grab().toImage().isNull() &&
                                     viewer->grab().toImage().pixelColor(viewer->rect().center()) !=
                                         QColor(Qt::black),
                                 15000);
        viewer->close();
        QTRY_VERIFY(!viewer);

        QVERIFY(clickMedia(list, clip));
        QTRY_VERIFY((viewer = screen->findChild<MediaViewer *>()) && viewer->isVisible());
        QCOMPARE(viewer->kind(), int(MessageMedia::video));
        QCOMPARE(viewer->url(), clip);
        // Opening the video already puts it in the playing state, so the first click on the button
        // pauses it.
        QVERIFY(viewer->isPlaying());
        auto *play = viewer->findChild<QPushButton *>(QStringLiteral("mediaPlay"));
        QCOMPARE(play->toolTip(), QStringLiteral("Pausar"));
        play->click();
        QVERIFY(!viewer->isPlaying());
        QCOMPARE(play->toolTip(), QStringLiteral("Reproducir"));
        // The test registers no response for the clip, so there is no length to show and both
        // times stay at zero.
        QCOMPARE(viewer->timesText(), QStringLiteral("0:00 / 0:00"));
        saveSnapshot(viewer, QStringLiteral("media_viewer_video"));
        viewer->close();
        QTRY_VERIFY(!viewer);

        // A voice recording plays and pauses in its bar; nothing opens over the window.
        const QString recording = web.url(QStringLiteral("/audio/nota.webm")).toString();
        // The "/audio/" path on the configured web chat host is what makes this address a voice
        // recording.
        QVERIFY(other->sendMessage(channel.toLower(), recording));
        QTRY_VERIFY_WITH_TIMEOUT(list->model()->messages().last().message == recording, 15000);
        QTRY_VERIFY(list->delegate()->layoutFor(
            list->model()->index(list->model()->rowCount() - 1)));
        // Playback state is looked up by address, so it can be read without going through the row.
        QVERIFY(!InlineMedia::audioState(recording).playing);
        QCOMPARE(mediaTip(list, recording), QStringLiteral("Reproducir"));
        QVERIFY(clickMedia(list, recording));
        QTRY_VERIFY(InlineMedia::audioState(recording).playing);
        // Checked once playing is true, when the click has certainly been handled; a viewer opened
        // by it would be found here.
        QVERIFY(!screen->findChild<MediaViewer *>());
        QTRY_COMPARE(mediaTip(list, recording), QStringLiteral("Pausar"));
        saveSnapshot(&root, QStringLiteral("media_inline_voice"));
        // The same area toggles: this second click has to pause, and the tip goes back to its
        // first text.
        QVERIFY(clickMedia(list, recording));
        QTRY_VERIFY(!InlineMedia::audioState(recording).playing);
        QTRY_COMPARE(mediaTip(list, recording), QStringLiteral("Reproducir"));

        QCOMPARE(run(other->disconnect(QStringLiteral("adiós"))), QString());
        QCOMPARE(run(app.irc().disconnect(QStringLiteral("adiós"))), QString());
    }
};

QTEST_MAIN(TestMediaIntegration)
#include "tst_media_integration.moc"
