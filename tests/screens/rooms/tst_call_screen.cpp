// Calls from the wired chat screen against the scripted server: the composer's call menu
// starts a channel's conference or a private call, an invitation's "Abrir" opens its room,
// and the call screen shows its states. The real media connection runs its bundled page
// against a local token endpoint and a local media socket that refuse; a stand-in media
// service plays a room that admits, since no media server runs here.
#include "app/app_root.h"
#include "platform/media_room_service.h"
#include "screens/chat/chat_screen.h"
#include "screens/chat/member_panel.h"
#include "screens/chat/service_dialogs.h"
#include "screens/composer/composer_area.h"
#include "screens/composer/composer_toolbar.h"
#include "screens/rooms/media_call_screen.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/chat/chat_screen_state.h"
#include "state/rooms/pre_join.h"
#include "support/image_bytes.h"
#include "support/irc_test_kit.h"
#include "support/local_http_peer.h"
#include "support/local_websocket_peer.h"
#include "support/scripted_chat_client.h"
#include "support/scripted_irc_peer.h"
#include "support/snapshot.h"
#include "support/standin_media_room.h"
#include "support/temp_home.h"
#include "support/test_kit.h"
#include "support/widget_test_kit.h"
#include "ui/message/message_delegate.h"
#include "ui/message/message_list_view.h"
#include "ui/message/message_model.h"
#include "ui/message/message_row_layout.h"

#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace {

// Reaches the application through closedNetwork(), which sets it as the media key prefix; no test
// compares against it.
const QString kPrefix = QStringLiteral("Pq7xKm2Rt9Vw4Ns");

// Looks an entry up by its exact label and returns nullptr when the call button is hidden or
// disabled, or when no label matches. A disabled entry is still returned, which lets a test read
// its state and tooltip. Several callers use the result unchecked, so call openConversation()
// first: it waits until the button shows.
QAction *callEntry(ComposerArea *composer, const QString &text)
{
    ComposerToolbar *bar = composer->toolbar();
    if (!bar->callButton()->isVisible() || !bar->callButton()->isEnabled())
        return nullptr;
    for (QAction *a : bar->callMenu()->actions()) {
        if (a->text() == text)
            return a;
    }
    return nullptr;
}

// A camera picture of one colour, as the media service hands it over.
QByteArray cameraPicture(const QColor &colour)
{
    // JPEG is lossy, so a pixel read back may differ slightly from the colour given here; compare
    // with a tolerance, as isGreen() does.
    return imageBytes(colour, QSize(160, 90), "JPEG");
}

// The margins absorb JPEG and scaling errors: the test colour (0, 200, 0) passes because 200 > 150
// and 0 < 80, while white fails on its red and blue.
bool isGreen(const QColor &c)
{
    return c.green() > 150 && c.red() < 80 && c.blue() < 80;
}

// The tip of a nick's row in the user list; empty when it has none or is not listed.
QString memberTip(MemberPanel *members, const QString &nick)
{
    // The nick must match the row's text exactly, case included. An unlisted nick and a row
    // without a tip both give an empty string, so a test for "no tip" means more after the same
    // nick has been seen with one.
    MemberListModel *model = members->model();
    for (int i = 0; i < model->rowCount(); ++i) {
        const MemberListEntry *e = model->entry(i);
        if (e && e->text == nick)
            return model->data(model->index(i), Qt::ToolTipRole).toString();
    }
    return QString();
}

// The token is pasted in without JSON escaping, so it must hold no quotes or backslashes.
// "tok-ana" gives {"token":"tok-ana","defaultMute":false}.
QByteArray tokenReply(const QByteArray &token, bool mute = false)
{
    return "{\"token\":\"" + token + "\",\"defaultMute\":" + (mute ? "true" : "false") + "}";
}

} // namespace

// Each test function, and each data row, builds its own Scene through start(); the temporary home
// is shared by the whole run.
class TestCallScreen : public QObject
{
    Q_OBJECT

    TempHome m_home;
    // One running client together with the IRC server it talks to.
    struct Scene : ScriptedChatClient
    {
        // Closing here matters because members are destroyed before the base class: irc would
        // already be gone by the time ~ScriptedChatClient runs. The destructor body still has both
        // alive.
        ~Scene() { close(); }
        ScriptedIrcPeer irc;
        // Null while no call is open; the tests wait on this both for a screen to appear and for
        // it to go away.
        MediaCallScreen *call() const { return chat()->callScreen(); }
    };

    // The chat screen as Ana, registered with the scripted server, with this media service.
    std::unique_ptr<Scene> start(MediaRoomSource *media, const NetworkConfig &network)
    {
        // Returns nullptr when the server cannot listen, the client does not open or the login
        // reports an error, so each caller checks the result first. The tests create the media
        // source with new and do not delete it themselves, but keep their pointer to inspect it
        // while the scene lives.
        auto s = std::make_unique<Scene>();
        if (!s->irc.listen())
            return nullptr;
        s->irc.autoRegister();
        // Echoes a JOIN back with the channel captured from it, so "JOIN #madrid" is confirmed for
        // #madrid. Without the echo the waits on isJoined() would time out.
        s->irc.replyTo(QRegularExpression(QStringLiteral("^JOIN (#\\S+)")),
                       {QStringLiteral(":{nick}!u@h JOIN \\1")});
        AppStateOptions o = ScriptedChatClient::options(s->irc, m_home);
        NetworkConfig n = network;
        // The three hosts and both ports lead to the one scripted peer, so it does not matter
        // which of them the client picks. The change is made on a copy, and the caller's
        // configuration stays as it was.
        n.primaryServer = n.secondServer = n.mainHost = QStringLiteral("127.0.0.1");
        n.tlsPort = n.plainPort = s->irc.port();
        o.irc.network = n;
        o.platform.media = media;
        // login() hands back a text, and an empty one means success. The options are moved into
        // open(), so everything in them must be set before this point.
        if (!s->open(std::move(o), {1100, 750}) || !s->login(s->irc).isEmpty())
            return nullptr;
        // The rules of calls were accepted earlier in this run.
        s->app->videoCallAccount().acceptRules();
        // Drops the lines of the registration, so that a later takeNewLines() does not return
        // them.
        s->irc.takeNewLines();
        return s;
    }

    // A base configuration whose web endpoints point at a closed loopback port, so a stray request
    // fails on this machine. Tests that need a working media endpoint override the fields
    // concerned afterwards.
    static NetworkConfig closedNetwork()
    {
        NetworkConfig n;
        n.pointWebEndpointsAt(QStringLiteral("http://127.0.0.1:%1").arg(closedPort()));
        n.mediaKeyPrefix = kPrefix;
        return n;
    }

    // A leading '#' selects a channel; any other name opens a private chat. Both waits are needed:
    // the first for the composer to switch conversation, the second for its call button to show.
    static void openConversation(Scene &s, const QString &name)
    {
        if (name.startsWith(u'#'))
            s.chat()->screenState().openChannel(name);
        else
            s.chat()->screenState().openPrivateChat(name);
        // The composer holds the name in lower case, so opening "#Madrid" is awaited as "#madrid".
        QTRY_COMPARE(s.composer()->conversation(), name.toLower());
        QTRY_VERIFY(s.composer()->toolbar()->callButton()->isVisible());
    }

private Q_SLOTS:
    // Qt Test runs this after every test function and data row, failed ones included, so a dialog
    // left open cannot be found by visibleDialog() in the next one.
    void cleanup() { closeOpenDialogs(); }

    // A private call whose room cannot be joined: the invitation goes out all the same, the
    // call screen says so and "Reintentar" asks again.
    void refusedRoomOffersRetry_data()
    {
        // The socket mode travels as an int so that -1 can stand for "the token step already
        // fails, nothing may reach the socket".
        QTest::addColumn<int>("tokenStatus");
        QTest::addColumn<int>("socketMode"); // -1: no socket expected
        QTest::newRow("token refused (403)") << 403 << -1;
        QTest::newRow("token endpoint fails (500)") << 500 << -1;
        QTest::newRow("socket refuses") << 200 << int(LocalWebSocketPeer::Mode::refuse);
        QTest::newRow("socket closes") << 200 << int(LocalWebSocketPeer::Mode::close);
    }
    void refusedRoomOffersRetry()
    {
        QFETCH(int, tokenStatus);
        QFETCH(int, socketMode);
        LocalHttpPeer http;
        QVERIFY(http.listen());
        // The failing rows get the same well-formed body as the others, so the status alone has to
        // make the client give up.
        http.setResponse("POST", QStringLiteral("/token"),
                         LocalHttpPeer::Response::of(tokenReply("tok-ana"), tokenStatus));
        // With -1 the socket still listens, in refuse mode. That way the later check for zero
        // requests proves that the client did not try, not just that nobody was there.
        LocalWebSocketPeer socket{
            socketMode < 0 ? LocalWebSocketPeer::Mode::refuse : LocalWebSocketPeer::Mode(socketMode)};
        QVERIFY(socket.listen());
        // Only the two media addresses are replaced; the other web endpoints stay closed. The same
        // configuration goes to the real service and to the client.
        NetworkConfig network = closedNetwork();
        network.mediaServiceBase = http.baseUrl().toString();
        network.mediaWebSocketUrl = socket.url();
        auto s = start(new MediaRoomService(network), network);
        QVERIFY(s);
        openConversation(*s, QStringLiteral("Luis"));

        QAction *video = callEntry(s->composer(), QStringLiteral("Videollamada"));
        QVERIFY(video);
        video->trigger();
        // The invitation is awaited before the call screen, since it must go out even though the
        // room will turn out to be unreachable.
        const auto invite = s->irc.waitForLine(QStringLiteral("PRIVMSG luis :"), 10000);
        QVERIFY(invite);
        // The nick is in lower case although the chat was opened as "Luis". The room is ten
        // digits, then eight characters from an alphabet without the look-alikes l, I, O, 0 and 1.
        // Capture 2 is the room, which the window title, the token request and the callLeft signal
        // must all repeat.
        static const QRegularExpression line(QStringLiteral(
            "^PRIVMSG luis :🎥 Te invita a una videollamada: (http://127\\.0\\.0\\.1:\\d+)/\\?guest=1#/"
            "video\\?room=(parlanet-private-\\d{10}-[a-km-zA-HJ-NP-Z2-9]{8})$"));
        const QRegularExpressionMatch m = line.match(*invite);
        QVERIFY2(m.hasMatch(), qPrintable(*invite));
        const QString room = m.captured(2);

        QTRY_VERIFY_WITH_TIMEOUT(s->call(), 60000);
        QTRY_VERIFY(!visibleDialog<ServiceProgressDialog>());
        MediaCallScreen *call = s->call();
        QCOMPARE(call->windowTitle(), QStringLiteral("Videollamada · ") + room);
        QTRY_VERIFY_WITH_TIMEOUT(call->errorLabel()->isVisible(), 60000);
        QCOMPARE(call->errorLabel()->text(), QStringLiteral("No se pudo conectar a la sala"));
        QVERIFY(call->retryButton()->isVisible());
        QVERIFY(call->closeButton()->isVisible());
        QVERIFY(!call->microphoneButton()->isEnabled());
        QVERIFY(!call->microphoneButton()->toolTip().isEmpty());
        QVERIFY(unnamedControls(call).isEmpty());
        if (socketMode >= 0) {
            // An attempt counts even when the socket refuses or closes it. The access_token in its
            // query must be the one the HTTP endpoint issued, which ties the two steps together.
            QVERIFY(socket.upgrades() >= 1);
            QCOMPARE(socket.requests().first().query.queryItemValue(QStringLiteral("access_token")),
                     QStringLiteral("tok-ana"));
        } else {
            QCOMPARE(socket.requests().size(), 0);
        }
        const QList<LocalHttpPeer::Request> asked = http.requests();
        QVERIFY(!asked.isEmpty());
        // The body is compared byte for byte, so the order of the keys and the spacing matter. The
        // identity keeps the nick's own case, "Ana".
        QCOMPARE(asked.last().body, QByteArray("{\"room\":\"" + room.toUtf8() +
                                               "\",\"identity\":\"Ana\",\"isOwner\":false}"));
        saveSnapshot(call, QStringLiteral("call_refused"));

        // The count is taken before the click because the error text could be left over from the
        // first attempt; a new request proves that the retry really asked again.
        const qsizetype before = asked.size();
        QTest::mouseClick(call->retryButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(http.requests().size() > before, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(call->errorLabel()->isVisible(), 60000);
        QCOMPARE(call->errorLabel()->text(), QStringLiteral("No se pudo conectar a la sala"));
        // A spy records only what is emitted after its creation, so it has to exist before the
        // click. The signal's first argument is the room that was left.
        QSignalSpy left(s->chat(), &ChatScreen::callLeft);
        QTest::mouseClick(call->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(!s->call());
        QCOMPARE(left.count(), 1);
        QCOMPARE(left.first().first().toString(), room);
    }

    // The channel's conference: the line with its link goes to the channel, the screen shows
    // who is there and switches the microphone and the camera; "Salir" leaves once.
    void conferenceFromTheCallMenu()
    {
        auto *media = new StandInMediaRoom;
        auto s = start(media, closedNetwork());
        QVERIFY(s);
        openConversation(*s, QStringLiteral("#Madrid"));
        // Opened as "#Madrid" and looked up as "#madrid": the call must wait for the server's JOIN
        // echo, not just for the conversation to open.
        QTRY_VERIFY(s->app->irc().isJoined(QStringLiteral("#madrid")));
        // The voice message entry stays in the menu but disabled, and its tooltip gives the
        // reason.
        QCOMPARE(callEntry(s->composer(), QStringLiteral("Mensaje de voz"))->isEnabled(), false);
        QCOMPARE(callEntry(s->composer(), QStringLiteral("Mensaje de voz"))->toolTip(),
                 QStringLiteral("La grabación de voz solo está disponible en la versión web."));
        callEntry(s->composer(), QStringLiteral("Videoconferencia"))->trigger();

        const auto sent = s->irc.waitForLine(QStringLiteral("PRIVMSG #madrid :"), 10000);
        QVERIFY(sent);
        // The room is built from the channel without its '#', in lower case, plus ten digits:
        // "#Madrid" gives channel_madrid_ and the digits.
        static const QRegularExpression line(QStringLiteral(
            "^PRIVMSG #madrid :🎥 Ha iniciado una videoconferencia. ¡Únete! "
            "http://127\\.0\\.0\\.1:\\d+/\\?guest=1#/video\\?room=(channel_madrid_\\d{10})$"));
        const QRegularExpressionMatch m = line.match(*sent);
        QVERIFY2(m.hasMatch(), qPrintable(*sent));
        // Compared without waiting: the join must already be made when the line with the link has
        // arrived, and for the very room the line names.
        QCOMPARE(media->joins.size(), 1);
        QCOMPARE(media->joins[0].room, m.captured(1));
        QCOMPARE(media->joins[0].identity, QStringLiteral("Ana"));
        QVERIFY(media->joins[0].canPublish);

        QTRY_VERIFY(s->call());
        // The wait is gone once the call shows.
        QTRY_VERIFY(!visibleDialog<ServiceProgressDialog>());
        MediaCallScreen *call = s->call();
        QVERIFY(QTest::qWaitForWindowExposed(call));
        // The own participant comes first, so tiles()[0] is Ana and a remote one follows at index
        // 1. The grid goes from one column to two when the second tile appears.
        QTRY_COMPARE(call->tiles().size(), 1);
        QCOMPARE(call->gridColumns(), 1);
        QCOMPARE(call->tiles()[0]->participant().identity, QStringLiteral("Ana"));
        // The microphone went on at the start; the screen shares the join already made.
        QCOMPARE(media->joins.size(), 1);
        QCOMPARE(media->microphoneSwitches, QList<bool>{true});
        QCOMPARE(call->microphoneButton()->text(), QStringLiteral("Silenciar"));
        QVERIFY(call->cameraButton()->isVisible());
        QCOMPARE(call->cameraButton()->text(), QStringLiteral("Video"));

        // In the channel's user list the own row says it is in the conference.
        auto *members = s->chat()->findChild<MemberPanel *>();
        QVERIFY(members);
        QTRY_COMPARE(memberTip(members, QStringLiteral("Ana")),
                     QStringLiteral("En videoconferencia"));
        saveSnapshot(s->root.get(), QStringLiteral("call_conference_member"));

        media->addRemote(MediaParticipant{QString(), QStringLiteral("Luis"), false, true, false});
        QTRY_COMPARE(call->tiles().size(), 2);
        QCOMPARE(call->gridColumns(), 2);
        QVERIFY(unnamedControls(call).isEmpty());

        // The button names what the next click will do, not the current state: "Activar" shows
        // while the microphone is off. The camera button follows the same pattern with "Video" and
        // "Parar video".
        QTest::mouseClick(call->microphoneButton(), Qt::LeftButton);
        QTRY_COMPARE(call->microphoneButton()->text(), QStringLiteral("Activar"));
        QTest::mouseClick(call->cameraButton(), Qt::LeftButton);
        QTRY_COMPARE(call->cameraButton()->text(), QStringLiteral("Parar video"));
        QCOMPARE(media->cameraSwitches, QList<bool>{true});
        // The own camera fills its tile once its first picture comes, and goes with it.
        QTRY_VERIFY(call->tiles()[0]->participant().hasVideo);
        // hasVideo says that the camera is on, showsPicture() that a frame has arrived. In
        // between, the tile must not claim to show a picture.
        QVERIFY(!call->tiles()[0]->showsPicture());
        media->showPicture(QStringLiteral("Ana"), cameraPicture(QColor(0, 200, 0)));
        QTRY_VERIFY(call->tiles()[0]->showsPicture());
        // grab() renders the tile itself, so the check covers what is painted and not just the
        // flag.
        QVERIFY(isGreen(
            call->tiles()[0]->grab().toImage().pixelColor(call->tiles()[0]->rect().center())));
        // A picture goes to the tile of the identity it was sent for; Luis's tile must stay
        // without one.
        QVERIFY(!call->tiles()[1]->showsPicture());
        saveSnapshot(call, QStringLiteral("call_conference_video"));
        // An empty picture ends the video in the tile.
        media->showPicture(QStringLiteral("Ana"), {});
        QTRY_VERIFY(!call->tiles()[0]->showsPicture());
        // A switch that fails leaves the button as it was.
        media->switchesFail = true;
        QTest::mouseClick(call->microphoneButton(), Qt::LeftButton);
        QTRY_COMPARE(media->microphoneSwitches.size(), 3);
        QCOMPARE(call->microphoneButton()->text(), QStringLiteral("Activar"));
        saveSnapshot(call, QStringLiteral("call_conference"));

        QSignalSpy left(s->chat(), &ChatScreen::callLeft);
        QTest::mouseClick(call->leaveButton(), Qt::LeftButton);
        QTRY_VERIFY(!s->call());
        QCOMPARE(media->disconnects, 1);
        QCOMPARE(left.count(), 1);
        QVERIFY(media->presence().isEmpty());
        // The tip was seen set earlier, so an empty one here means that it was removed. The wait
        // allows for the user list catching up after the leave.
        QTRY_COMPARE(memberTip(members, QStringLiteral("Ana")), QString());
    }

    // What each kind of call shows: a spectator has no microphone and never publishes; a
    // voice room has no camera; a muted start reads "Activar"; the room ending from the server
    // closes the screen after one leave.
    void callKinds_data()
    {
        // micText is read only in rows where the microphone shows, so the viewer row leaves it
        // empty. The video column says whether another participant's picture is drawn.
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("muteAtStart");
        QTest::addColumn<bool>("microphone");
        QTest::addColumn<bool>("camera");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("micText");
        QTest::addColumn<bool>("video");
        using M = CallRequest::Mode;
        QTest::newRow("viewer") << int(M::viewer) << false << false << false
                                << "Videollamada · sala"
                                << "" << true;
        QTest::newRow("voice room")
            << int(M::voiceRoom) << false << true << false << "Canal de voz · sala"
            << "Silenciar" << false;
        QTest::newRow("stream, muted at the start")
            << int(M::stream) << true << true << true << "Videollamada · sala"
            << "Activar" << true;
    }
    void callKinds()
    {
        QFETCH(int, mode);
        QFETCH(bool, muteAtStart);
        QFETCH(bool, microphone);
        QFETCH(bool, camera);
        QFETCH(QString, title);
        QFETCH(QString, micText);
        QFETCH(bool, video);
        auto *media = new StandInMediaRoom;
        // Has to be set before the call opens, because it decides the first microphone switch.
        media->muteAtStart = muteAtStart;
        auto s = start(media, closedNetwork());
        QVERIFY(s);
        // Opens the screen directly, without the composer's menu, so each mode can be tried with
        // the same room name.
        MediaCallScreen *call = s->chat()->openCallScreen(
            CallRequest::of(QStringLiteral("sala"), QStringLiteral("Ana"), CallRequest::Mode(mode)));
        QVERIFY(call);
        QCOMPARE(call->windowTitle(), title);
        QTRY_COMPARE(call->tiles().size(), 1);
        QCOMPARE(call->microphoneButton()->isVisible(), microphone);
        QCOMPARE(call->cameraButton()->isVisible(), camera);
        if (microphone) {
            QCOMPARE(call->microphoneButton()->text(), micText);
            // Exactly one switch at the start, and a muted start is an explicit switch off: the
            // list is {false} for the stream row and {true} for the voice room.
            QCOMPARE(media->microphoneSwitches, QList<bool>{!muteAtStart});
        } else {
            QVERIFY(media->microphoneSwitches.isEmpty());
            QVERIFY(!media->joins[0].canPublish);
        }
        // Another participant's camera: drawn in its tile, except in a voice room.
        media->addRemote(MediaParticipant{QStringLiteral("Eva"), {}, false, false, true});
        media->showPicture(QStringLiteral("Eva"), cameraPicture(QColor(0, 200, 0)));
        QTRY_COMPARE(call->tiles().size(), 2);
        // In the voice room the expected value is false, so the picture is sent before the wait
        // for the second tile; by then a wrongly drawn one has had a chance to show.
        QTRY_COMPARE(call->tiles()[1]->showsPicture(), video);
        QCOMPARE(media->videoShown, QList<bool>{video});
        QCOMPARE(isGreen(call->tiles()[1]->grab().toImage().pixelColor(
                     call->tiles()[1]->rect().center())),
                 video);
        if (mode == int(CallRequest::Mode::viewer))
            saveSnapshot(call, QStringLiteral("call_viewer"));

        QSignalSpy left(s->chat(), &ChatScreen::callLeft);
        // The room ends from the other side, yet the screen must still go through its own leave:
        // one callLeft and one disconnect, not a second from closing.
        media->endFromServer();
        QTRY_VERIFY(!s->call());
        QCOMPARE(left.count(), 1);
        QCOMPARE(media->disconnects, 1);
    }

    // A banned call account: a channel's conference and a conference's link go on for whoever
    // holds rights there (the sign in the member list, else the one of a WHO answer) or is an
    // IRC operator; everybody else, and any private call, gets the ban notice and nothing is
    // sent or joined. An account that is not banned goes on whatever its sign.
    void banGate_data()
    {
        // The rows cross the kind of call with the sources of rights. A plain voice sign does not
        // lift the ban, whether it comes from a MODE or from a WHO answer, while half-op and above
        // do. In a private call the channel's sign does not count, but being an IRC operator does.
        QTest::addColumn<QString>("how"); // "conference", "private", "link"
        QTest::addColumn<bool>("banned");
        QTest::addColumn<bool>("ircOperator");
        QTest::addColumn<QString>("mode");      // the own nick's channel mode, or ""
        QTest::addColumn<QString>("whoStatus"); // the WHO answer's status; "-": no answer
        QTest::addColumn<bool>("goesOn");
        QTest::newRow("banned operator (@)") << "conference" << true << false << "o" << "-" << true;
        QTest::newRow("banned voiced user (+)")
            << "conference" << true << false << "v" << "-" << false;
        QTest::newRow("banned owner (~)") << "conference" << true << false << "q" << "-" << true;
        QTest::newRow("banned IRC operator, no sign")
            << "conference" << true << true << "" << "-" << true;
        QTest::newRow("banned, WHO gives half-op") << "conference" << true << false << "" << "H%"
                                                   << true;
        QTest::newRow("banned, WHO gives voice") << "conference" << true << false << "" << "H+"
                                                 << false;
        QTest::newRow("banned, WHO silent") << "conference" << true << false << "" << "-" << false;
        QTest::newRow("not banned, voiced") << "conference" << false << false << "v" << "-" << true;
        QTest::newRow("banned private call, operator of the channel")
            << "private" << true << false << "o" << "-" << false;
        QTest::newRow("banned private call, IRC operator")
            << "private" << true << true << "" << "-" << true;
        QTest::newRow("banned, link to the channel's conference, operator")
            << "link" << true << false << "o" << "-" << true;
        QTest::newRow("banned, link to the channel's conference, voiced")
            << "link" << true << false << "v" << "-" << false;
    }
    void banGate()
    {
        QFETCH(QString, how);
        QFETCH(bool, banned);
        QFETCH(bool, ircOperator);
        QFETCH(QString, mode);
        QFETCH(QString, whoStatus);
        QFETCH(bool, goesOn);
        auto *media = new StandInMediaRoom;
        auto s = start(media, closedNetwork());
        QVERIFY(s);
        if (banned) {
            // The account is read, changed in its role and written back, so its other fields
            // survive, among them what start() has just set by accepting the rules.
            UserProfile account = s->app->videoCallAccount().value();
            account.role = UserProfile::Role::banned;
            s->app->videoCallAccount().set(account);
        }
        openConversation(*s, QStringLiteral("#Madrid"));
        QTRY_VERIFY(s->app->irc().isJoined(QStringLiteral("#madrid")));
        IRCService &irc = s->app->irc();
        // The local network's signs, owner and admin included.
        s->irc.send(QStringLiteral(":irc.test 005 Ana PREFIX=(qaohv)~&@%+ :are supported"));
        if (!mode.isEmpty()) {
            // PREFIX pairs letters and signs by position, so +q gives "~", +o gives "@" and +v
            // gives "+". The 005 line has to come before this one for the client to know the
            // pairs.
            s->irc.send(QStringLiteral(":ChanServ!s@services MODE #Madrid +%1 Ana").arg(mode));
            // Waits until the sign is in the member list; otherwise the gate could run before it
            // and fall back to WHO.
            QTRY_VERIFY(!irc.chat(QStringLiteral("#madrid"))->userPrefix(QStringLiteral("Ana"))
                             .value_or(QString())
                             .isEmpty());
        }
        if (ircOperator) {
            s->irc.send(QStringLiteral(":irc.test 381 Ana :You are now an IRC operator"));
            QTRY_VERIFY(irc.isOperator());
        }
        // In the 352 answer "H" means present and the character after it is the channel sign, so
        // "H%" is a half-operator. With "-" no answer is set up, and the client has to reach its
        // decision without one.
        if (whoStatus != u"-") {
            s->irc.replyTo(QRegularExpression(QStringLiteral("^WHO #madrid$")),
                           {QStringLiteral(":irc.test 352 Ana #Madrid u h irc.test Ana %1 :0 Ana")
                                .arg(whoStatus),
                            QStringLiteral(":irc.test 315 Ana #Madrid :End of /WHO list.")});
        }
        // Clears what the setup produced, so the last loop of this test judges only lines sent
        // from here on.
        s->irc.takeNewLines();

        if (how == u"conference") {
            callEntry(s->composer(), QStringLiteral("Videoconferencia"))->trigger();
        } else if (how == u"private") {
            // The operator sign in #Madrid is still held while the conversation moves to Luis,
            // which is how the row shows that it has no weight here.
            openConversation(*s, QStringLiteral("Luis"));
            callEntry(s->composer(), QStringLiteral("Videollamada"))->trigger();
        } else {
            // The link names the room with a capital M; the gate has to trace it back to the
            // joined channel to find the user's rights there.
            s->irc.send(QStringLiteral(":Marta!u@h PRIVMSG #Madrid :🎥 Ha iniciado una "
                                       "videoconferencia. ¡Únete! "
                                       "https://meet.parlanet.es/channel_Madrid_1700000000"));
            auto *list = s->chat()->findChild<MessageListView *>();
            const QString button = QStringLiteral("📹 Abrir Videoconferencia");
            // Fetches the last row's layout anew on each use instead of keeping the pointer, since
            // the rows can change while the test waits. Null while the list is empty.
            auto layout = [list]() -> const MessageRowLayout * {
                const int rows = list->model()->rowCount();
                return rows > 0 ? list->delegate()->layoutFor(list->model()->index(rows - 1))
                                : nullptr;
            };
            QTRY_VERIFY_WITH_TIMEOUT(layout() && layout()->texts().contains(button), 10000);
            const QRect row =
                list->rowsView()->visualRect(list->model()->index(list->model()->rowCount() - 1));
            // rectOfText() is relative to the row and visualRect() to the viewport, so the row's
            // corner is added to get the click position.
            QTest::mouseClick(list->rowsView()->viewport(), Qt::LeftButton, Qt::NoModifier,
                              row.topLeft() + layout()->rectOfText(button).center().toPoint());
        }
        // The client asks WHO when a banned user has neither a sign in the member list nor
        // operator status; those are the rows where the request must be seen.
        if (mode.isEmpty() && !ircOperator && banned && how == u"conference")
            QVERIFY(s->irc.waitForLine(QStringLiteral("WHO #madrid"), 10000));
        if (goesOn) {
            QTRY_VERIFY_WITH_TIMEOUT(s->call(), 15000);
            QTRY_COMPARE(media->joins.size(), 1);
            QVERIFY(!s->chat()->noticeText().contains(QStringLiteral("baneado")));
            return;
        }
        // The notice is awaited first because it marks the decision as taken; only then do the
        // checks that nothing was opened, joined or sent mean anything.
        QTRY_COMPARE_WITH_TIMEOUT(s->chat()->noticeText(),
                                  QStringLiteral("Has sido baneado del sistema de videoconferencias"),
                                  15000);
        QVERIFY(!s->call());
        QVERIFY(media->joins.isEmpty());
        // Other commands, such as the WHO itself, are allowed; a PRIVMSG would mean that the
        // invitation went out despite the ban.
        for (const QString &l : s->irc.takeNewLines())
            QVERIFY2(!l.startsWith(QStringLiteral("PRIVMSG")), qPrintable(l));
    }

    // A conference's button in a channel message opens its call; nothing opens by itself.
    void conferenceButtonOpensItsRoom()
    {
        auto *media = new StandInMediaRoom;
        auto s = start(media, closedNetwork());
        QVERIFY(s);
        openConversation(*s, QStringLiteral("#madrid"));
        QTRY_VERIFY(s->app->irc().isJoined(QStringLiteral("#madrid")));
        s->irc.send(QStringLiteral(":Marta!u@h PRIVMSG #madrid :🎥 Ha iniciado una videoconferencia. "
                                   "¡Únete! https://meet.parlanet.es/channel_madrid_1700000000"));
        auto *list = s->chat()->findChild<MessageListView *>();
        QVERIFY(list);
        const QString button = QStringLiteral("📹 Abrir Videoconferencia");
        auto layout = [list]() -> const MessageRowLayout * {
            const int rows = list->model()->rowCount();
            return rows > 0 ? list->delegate()->layoutFor(list->model()->index(rows - 1)) : nullptr;
        };
        QTRY_VERIFY_WITH_TIMEOUT(layout() && layout()->texts().contains(button), 10000);
        // Keeps the event loop running for a moment, so that a call opening by itself would have
        // time to show before the checks below.
        QTest::qWait(100);
        QVERIFY(!s->call());
        QVERIFY(media->joins.isEmpty());
        const QRect row =
            list->rowsView()->visualRect(list->model()->index(list->model()->rowCount() - 1));
        QTest::mouseClick(list->rowsView()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          row.topLeft() + layout()->rectOfText(button).center().toPoint());
        QTRY_VERIFY(s->call());
        // The room is the last part of the link's path, taken over unchanged.
        QCOMPARE(s->call()->state().request().roomId, QStringLiteral("channel_madrid_1700000000"));
        QTRY_COMPARE(media->joins.size(), 1);
        // Joining through another user's link does not allow publishing, unlike starting the
        // conference from the menu.
        QVERIFY(!media->joins[0].canPublish);
    }

    // Another user's invitation is only offered; "Abrir" opens its room's call screen, and a
    // second call for another room leaves the first.
    void invitationOpensItsRoom()
    {
        auto *media = new StandInMediaRoom;
        auto s = start(media, closedNetwork());
        QVERIFY(s);
        // The link tests the parsing of the room: "a%20b" must be decoded to "a b", and "&x=1" is
        // a separate parameter that must not end up in the name.
        s->irc.send(QStringLiteral(":Luis!u@h PRIVMSG Ana :🎥 Te invita a una videollamada: "
                                   "https://parlanet.es/?guest=1#/video?room=a%20b&x=1"));
        QMessageBox *offer = nullptr;
        // The assignment inside the condition is intended: the macro evaluates it again until a
        // dialog is found, and offer keeps that dialog.
        QTRY_VERIFY_WITH_TIMEOUT((offer = visibleDialog<QMessageBox>()), 10000);
        QVERIFY(!s->call());
        QVERIFY(media->joins.isEmpty());
        QPushButton *open = nullptr;
        // The button is found by its text because the order of a message box's buttons depends on
        // the platform.
        for (QAbstractButton *b : offer->buttons()) {
            if (b->text() == QStringLiteral("Abrir"))
                open = qobject_cast<QPushButton *>(b);
        }
        QVERIFY(open);
        QTest::mouseClick(open, Qt::LeftButton);
        QTRY_VERIFY(s->call());
        QCOMPARE(s->call()->state().request().roomId, QStringLiteral("a b"));
        QTRY_COMPARE(media->joins.size(), 1);
        QCOMPARE(media->joins[0].room, QStringLiteral("a b"));
        QVERIFY(!media->joins[0].canPublish);

        // A QPointer turns null when its object is destroyed, so the wait below proves that the
        // first screen is really gone; a plain pointer would be left dangling.
        QPointer<MediaCallScreen> first = s->call();
        MediaCallScreen *second = s->chat()->openCallScreen(
            CallRequest::of(QStringLiteral("otra"), QStringLiteral("Ana"),
                            CallRequest::Mode::voiceRoom));
        QTRY_VERIFY(!first);
        QCOMPARE(s->call(), second);
        // One disconnect belongs to the first room; the second call is still open and must not
        // have been left with it.
        QCOMPARE(media->disconnects, 1);
        QTRY_COMPARE(media->joins.size(), 2);
        QCOMPARE(media->joins[1].room, QStringLiteral("otra"));
    }
};

// Supplies main() with the application object that the widgets need. The .moc include after it is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestCallScreen)
#include "tst_call_screen.moc"
