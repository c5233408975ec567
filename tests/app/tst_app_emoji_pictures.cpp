// Emoji in the wired window are drawn from the network's pictures: the animated picture by
// code point, else the still one, decoded while the font's glyph stands in.
#include "app/app_root.h"
#include "platform/credential_contract.h"
#include "screens/chat/chat_screen.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/chat/chat_screen_state.h"
#include "state/chat/messages_notifier.h"
#include "state/settings/reduce_motion_notifier.h"
#include "support/irc_test_kit.h"
#include "support/gif_maker.h"
#include "support/image_bytes.h"
#include "support/local_http_peer.h"
#include "support/temp_home.h"
#include "ui/message/message_list_view.h"
#include "ui/message/message_model.h"
#include "ui/motion/shared_ticker.h"
#include "ui/theme.h"

#include <QImage>
#include <QListView>
#include <QTcpServer>
#include <QTest>
#include <memory>

namespace {

QByteArray png(const QColor &colour)
{
    return imageBytes(colour, QSize(64, 64), "PNG");
}

// How many pixels of the shown rows are close to the colour.
int pixelsLike(const QImage &shown, const QColor &colour)
{
    int n = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            const QColor c = shown.pixelColor(x, y);
            n += std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                     std::abs(c.blue() - colour.blue()) <
                 40;
        }
    }
    return n;
}

// The wired window on one conversation, its emoji pictures served by `pictures`.
struct EmojiWindow
{
    TempHome home;
    QTcpServer closed;
    std::unique_ptr<AppState> app;
    std::unique_ptr<AppRoot> root;
    ChatScreen *chat = nullptr;
    MessageListView *list = nullptr;

    bool open(const LocalHttpPeer &pictures, const ChatMessage &line, bool reduceMotion = false)
    {
        if (!closed.listen(QHostAddress::LocalHost))
            return false;
        AppState::Options o;
        NetworkConfig n = closedNetwork(closed.serverPort());
        n.emojiAnimatedImageBase = pictures.baseUrl().toString();
        n.emojiStillImageBase = pictures.baseUrl().toString();
        o.irc.network = n;
        o.preferencesPath = home.configPath() + QStringLiteral("/tertulix/preferences.json");
        o.platform.credentials = new MemoryCredentialStore;
        o.themes = UiTheme::themeList();
        app = std::make_unique<AppState>(std::move(o));
        app->reduceMotion().setReduceMotion(reduceMotion);
        app->irc().ensureChat(QStringLiteral("#sala")).addUser(QStringLiteral("Carmen"));
        app->messages().setMessages({line});

        AppRoot::Options ro;
        ro.firstEntry = LoginEntry::AfterLogout;
        ro.login.probeServers = false;
        root = std::make_unique<AppRoot>(*app, ro);
        root->resize(1100, 700);
        root->show();
        if (!QTest::qWaitForWindowExposed(root.get()))
            return false;
        root->showChat();
        chat = qobject_cast<ChatScreen *>(root->currentScreen());
        if (!chat)
            return false;
        chat->screenState().ownNick.set(QStringLiteral("Lola"));
        chat->screenState().showConversation(QStringLiteral("#sala"));
        chat->rebuildNow();
        list = chat->findChild<MessageListView *>();
        return list && QTest::qWaitFor([this] { return list->model()->rowCount() == 1; });
    }
    QImage shown() const { return list->rowsView()->viewport()->grab().toImage(); }
};

} // namespace

class TestAppEmojiPictures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void messagesDrawEmojiFromTheirPictures()
    {
        LocalHttpPeer peer;
        QVERIFY(peer.listen());
        // The fire has its animated picture; the thumbs-up only its still one; the grin none.
        LocalHttpPeer::Response gif =
            LocalHttpPeer::Response::of(makeGif({Qt::blue, Qt::blue}, 10, 96, 96));
        gif.contentType = "image/gif";
        peer.setResponse(QStringLiteral("/s/e/notoemoji/latest/1f525/512.gif"), gif);
        LocalHttpPeer::Response still = LocalHttpPeer::Response::of(png(Qt::green));
        still.contentType = "image/png";
        peer.setResponse(QStringLiteral("/joypixels/assets/9.0/png/unicode/64/1f44d.png"), still);

        ChatMessage hello(QStringLiteral("Carmen"), QStringLiteral("#sala"),
                          QStringLiteral("Vamos 🔥 👍 😀 ya"), Timestamp::now());
        hello.messageId = QStringLiteral("m1");
        EmojiWindow w;
        QVERIFY(w.open(peer, hello));

        // The pictures come in on their own and the row is painted again with them.
        QTRY_VERIFY_WITH_TIMEOUT(pixelsLike(w.shown(), Qt::blue) > 60, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(pixelsLike(w.shown(), Qt::green) > 60, 20000);
        // The grin's two addresses were asked for and answered nothing: its glyph stays.
        auto asked = [&peer](const QString &path) {
            for (const LocalHttpPeer::Request &r : peer.requests())
                if (r.path == path)
                    return true;
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(
            asked(QStringLiteral("/joypixels/assets/9.0/png/unicode/64/1f600.png")), 20000);
        QVERIFY(asked(QStringLiteral("/s/e/notoemoji/latest/1f600/512.gif")));
        QVERIFY(asked(QStringLiteral("/s/e/notoemoji/latest/1f44d/512.gif")));
    }

    // An animated picture plays where it is drawn, in a body and in a reaction chip, on the
    // shared beat; with reduce motion on it keeps its first frame. Hidden, it leaves the beat.
    void animatedEmojiPlay_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("reaction"); // the emoji as a reaction to the line
        QTest::addColumn<bool>("reduceMotion");
        QTest::newRow("in a body") << "Vamos 🔥 ya" << false << false;
        QTest::newRow("in a reaction chip") << "hola" << true << false;
        QTest::newRow("motion reduced") << "Vamos 🔥 ya" << false << true;
    }
    void animatedEmojiPlay()
    {
        QFETCH(QString, text);
        QFETCH(bool, reaction);
        QFETCH(bool, reduceMotion);
        LocalHttpPeer peer;
        QVERIFY(peer.listen());
        LocalHttpPeer::Response gif =
            LocalHttpPeer::Response::of(makeGif({Qt::red, Qt::blue}, 10, 96, 96));
        gif.contentType = "image/gif";
        peer.setResponse(QStringLiteral("/s/e/notoemoji/latest/1f525/512.gif"), gif);

        ChatMessage line(QStringLiteral("Carmen"), QStringLiteral("#sala"), text,
                         Timestamp::now());
        line.messageId = QStringLiteral("m1");
        if (reaction)
            line.addReaction(QStringLiteral("🔥"), QStringLiteral("Ana"));
        EmojiWindow w;
        QVERIFY(w.open(peer, line, reduceMotion));

        // The first frame comes in; then, with motion, the second one follows on screen.
        QTRY_VERIFY_WITH_TIMEOUT(pixelsLike(w.shown(), Qt::red) > 20, 20000);
        if (reduceMotion) {
            for (int i = 0; i < 6; ++i) {
                SharedTicker::frames().tickNow();
                QTest::qWait(120);
                QCOMPARE(pixelsLike(w.shown(), Qt::blue), 0);
            }
            QVERIFY(!SharedTicker::frames().isRunning());
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(pixelsLike(w.shown(), Qt::blue) > 20, 20000);
        QVERIFY(SharedTicker::frames().isRunning());
        // Nothing on screen: nothing ticks.
        w.root->hide();
        QTRY_VERIFY_WITH_TIMEOUT(!SharedTicker::frames().isRunning(), 10000);
    }
};

QTEST_MAIN(TestAppEmojiPictures)
#include "tst_app_emoji_pictures.moc"
