// The voice and stream rooms as a user reaches them on the wired chat screen (AppRoot after
// login to a scripted IRC server, the voice-channel service on a local HTTP peer): the list in
// "CANALES DE VOZ", the password prompt, the rules before the first call, the heartbeat inside
// a room, creating with its channel line, and the sheet of a room the user owns.
#include "app/app_root.h"
#include "screens/chat/chat_screen.h"
#include "screens/composer/composer_area.h"
#include "screens/composer/composer_toolbar.h"
#include "screens/rooms/pre_join_dialog.h"
#include "screens/rooms/room_dialogs.h"
#include "screens/rooms/voice_rooms_section.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/chat/chat_screen_state.h"
#include "support/irc_test_kit.h"
#include "support/local_http_peer.h"
#include "support/scripted_chat_client.h"
#include "support/scripted_irc_peer.h"
#include "support/snapshot.h"
#include "support/temp_home.h"
#include "support/widget_test_kit.h"
#include "ui/theme.h"
#include "ui/toast_notice.h"

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <memory>

using Reply = LocalHttpPeer::Response;

namespace {

const QString kPath = QStringLiteral("/api/voice_channels.php");

// A protected voice room of Ana's, an open voice room, and a stream with a streamer.
const QByteArray kRooms =
    R"({"rooms": [)"
    R"({"id": "r1", "name": "Charla", "mode": "voz", "owner": "Ana", "hasPassword": true,)"
    R"( "participants": [{"nick": "Ana", "hand": true}]},)"
    R"({"id": "r2", "name": "Abierta", "mode": "voz", "owner": "Luis"},)"
    R"({"id": "s1", "name": "Directo", "mode": "stream", "owner": "Eva",)"
    R"( "participants": [{"nick": "Eva", "role": "streamer"}, {"nick": "Leo", "role": "viewer"}]})"
    R"(]})";

const QByteArray kOk = R"({"ok": true})";
const QByteArray kWantsPassword = R"({"ok": false, "error": "__PASSWORD_REQUIRED__"})";

} // namespace

class TestVoiceRooms : public QObject
{
    Q_OBJECT

    TempHome m_home;
    LocalHttpPeer m_web;
    std::unique_ptr<ScriptedIrcPeer> m_peer;
    ScriptedChatClient m_client;

    ChatScreen *chat() const { return m_client.chat(); }
    VoiceRoomsSection *section() const { return chat()->voiceRoomsSection(); }

    // Logged in as Nacho in #sala, the rooms' heartbeat every 200 ms.
    void startChat()
    {
        AppState::Options o = ScriptedChatClient::options(*m_peer, m_home);
        o.irc.network->pointWebEndpointsAt(m_web.baseUrl().toString());
        o.themes = UiTheme::themeList();
        o.voiceRooms.heartbeatIntervalMs = 200;
        QVERIFY(m_client.open(std::move(o), {1200, 900}));
        QCOMPARE(m_client.login(*m_peer, QStringLiteral("Nacho"), {QStringLiteral("#sala")}),
                 QString());
        QTRY_COMPARE(chat()->screenState().openTarget(),
                     std::optional<QString>(QStringLiteral("#sala")));
        // The screen asked for the rooms as it opened.
        QTRY_VERIFY_WITH_TIMEOUT(section()->rowButton(QStringLiteral("s1")), 15000);
        m_peer->takeNewLines();
    }

    QList<QByteArray> posts() const
    {
        QList<QByteArray> out;
        for (const LocalHttpPeer::Request &r : m_web.requests()) {
            if (r.method == "POST" && !r.body.contains("presence"))
                out.append(r.body);
        }
        return out;
    }

    bool posted(const QByteArray &body) const { return posts().contains(body); }

    void tap(const QString &roomId)
    {
        VoiceRoomRowButton *row = section()->rowButton(roomId);
        QVERIFY(row);
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(40, 12));
    }

    // The password prompt that shows now, answered.
    // refused: the dialog says the password given before was not accepted.
    void answerPassword(const QString &password, bool refused = false)
    {
        RoomPasswordDialog *d = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((d = visibleDialog<RoomPasswordDialog>()), 15000);
        QCOMPARE(d->windowTitle(), QStringLiteral("Sala protegida"));
        auto *again = d->findChild<QLabel *>(QStringLiteral("passwordRefused"));
        QCOMPARE(again != nullptr, refused);
        if (again)
            QCOMPARE(again->text(),
                     QStringLiteral("Esa contraseña no es correcta. Prueba otra vez."));
        QCOMPARE(d->field()->accessibleName(), QStringLiteral("Contraseña de \"Charla\""));
        QCOMPARE(d->field()->echoMode(), QLineEdit::Password);
        QTRY_VERIFY(d->field()->hasFocus());
        QTest::keyClicks(d->field(), password);
        QTest::keyClick(d->field(), Qt::Key_Return);
        QTRY_VERIFY(!d || !d->isVisible());
    }

    // The rules dialog that shows now: its "Aceptar y entrar" waits for the end of the rules.
    void readRulesAndAccept(bool audioOnly)
    {
        PreJoinDialog *d = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((d = visibleDialog<PreJoinDialog>()), 15000);
        QCOMPARE(d->audioOnly(), audioOnly);
        QTest::qWait(50); // a turn for the first end check: it must not pass yet
        QVERIFY(!d->acceptButton()->isEnabled());
        QVERIFY(d->endHint()->isVisible());
        QTest::mouseClick(d->acceptButton(), Qt::LeftButton);
        QVERIFY(d->isVisible());
        QScrollBar *bar = d->body()->verticalScrollBar();
        QVERIFY(bar->maximum() > 60);
        bar->setValue(bar->maximum() - 60); // not quite there
        QVERIFY(!d->acceptButton()->isEnabled());
        bar->setValue(bar->maximum() - 40); // within 50 px of the end
        QVERIFY(d->acceptButton()->isEnabled());
        QVERIFY(!d->endHint()->isVisible());
        bar->setValue(0); // once read, stays read
        QVERIFY(d->acceptButton()->isEnabled());
        QTest::mouseClick(d->acceptButton(), Qt::LeftButton);
        QTRY_VERIFY(!d || !d->isVisible());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        QVERIFY(m_web.listen());
    }

    void init()
    {
        m_web.clearResponses();
        m_web.clearRequests();
        m_web.setResponse("GET", kPath, Reply::of(kRooms));
        m_web.setResponse("POST", kPath, Reply::of(kOk));
        m_peer = std::make_unique<ScriptedIrcPeer>();
        QVERIFY(m_peer->listen());
        m_peer->autoRegister();
        m_peer->replyTo(QRegularExpression(QStringLiteral("^JOIN (#\\S+)")),
                        {QStringLiteral(":{nick}!u@peer.test JOIN \\1")});
    }

    void cleanup()
    {
        closeOpenDialogs();
        m_client.close();
        m_peer.reset();
    }

    // The rooms of the service, as rows a screen reader can name.
    void roomsAreListed()
    {
        startChat();
        QCOMPARE(section()->rowButtons().size(), 3);
        QCOMPARE(section()->rowButton(QStringLiteral("r1"))->accessibleName(),
                 QStringLiteral("Charla, con contraseña, 1 participante"));
        QCOMPARE(section()->rowButton(QStringLiteral("s1"))->accessibleName(),
                 QStringLiteral("Directo, en vivo, 2 participantes"));
        QVERIFY(section()->isVisible());
        QVERIFY(unnamedControls(section()).isEmpty());
        saveSnapshot(m_client.root.get(), QStringLiteral("voice_rooms_section"));
        // Every row shows at the height its name needs at the width it has, one under the
        // other, in a wide sidebar and in a narrow one.
        auto rowsPlaced = [this] {
            int bottom = -1;
            for (VoiceRoomRowButton *b : section()->rowButtons()) {
                if (!b->isVisible() || b->height() != b->heightForWidth(b->width()) ||
                    b->y() < bottom)
                    return false;
                bottom = b->y() + b->height();
            }
            return true;
        };
        QTRY_VERIFY(rowsPlaced());
        m_client.root->resize(800, 900);
        QTRY_VERIFY(rowsPlaced());
        m_client.root->resize(1200, 900);
        QTRY_VERIFY(rowsPlaced());

        // Collapsed by its header, the rows go; the service emptied, the hint shows.
        QToolButton *title = section()->titleButton();
        QCOMPARE(title->text(), QStringLiteral("CANALES DE VOZ"));
        // The title reads whole beside its buttons in a narrow window too.
        for (int width : {1200, 900, 800}) {
            m_client.root->resize(width, 900);
            QTRY_VERIFY2(title->width() >= title->sizeHint().width(),
                         qPrintable(QStringLiteral("%1: %2 < %3")
                                        .arg(width)
                                        .arg(title->width())
                                        .arg(title->sizeHint().width())));
        }
        m_client.root->resize(1200, 900);
        QTest::mouseClick(title, Qt::LeftButton);
        QVERIFY(section()->rowButtons().isEmpty());
        QTest::mouseClick(title, Qt::LeftButton);
        QCOMPARE(section()->rowButtons().size(), 3);
        m_web.setResponse("GET", kPath, Reply::of(R"({"rooms": []})"));
        m_client.app->voiceRooms().refresh();
        QTRY_VERIFY(section()->rowButtons().isEmpty());
        QLabel *hint = nullptr;
        for (QLabel *l : section()->findChildren<QLabel *>()) {
            if (l->text() == QStringLiteral("Sin salas todavía. Crea una con los botones +"))
                hint = l;
        }
        QVERIFY(hint && hint->isVisible());
    }

    // The service down: entering and creating say what failed, in Spanish, with the status.
    void serviceErrorsAreTold()
    {
        startChat();
        m_web.setResponse("POST", kPath, Reply::of(R"({"error": "caído"})", 503));
        tap(QStringLiteral("r2"));
        QTRY_COMPARE(chat()->noticeText(),
                     QStringLiteral("No se pudo entrar en la sala (el servicio de salas respondió "
                                    "HTTP 503)"));
        QCOMPARE(m_client.app->voiceRooms().currentRoom(), std::nullopt);
        QTest::mouseClick(section()->createVoiceButton(), Qt::LeftButton);
        CreateVoiceRoomDialog *d = nullptr;
        QTRY_VERIFY((d = visibleDialog<CreateVoiceRoomDialog>()));
        QTest::keyClicks(d->nameField(), QStringLiteral("Tertulia"));
        QTest::mouseClick(d->createButton(), Qt::LeftButton);
        QTRY_COMPARE(chat()->noticeText(),
                     QStringLiteral("No se pudo crear la sala (el servicio de salas respondió "
                                    "HTTP 503)"));
        QTRY_VERIFY(!visibleDialog<CreateVoiceRoomDialog>());
    }

    // A protected room: the password is asked, asked again when refused, and a second refusal
    // says "Contraseña incorrecta". With the right one, the rules come first (once), then the
    // heartbeat runs until the user leaves.
    void protectedRoomAndHeartbeat()
    {
        startChat();
        m_web.setResponse("POST", kPath, Reply::of(kWantsPassword));
        tap(QStringLiteral("r1"));
        answerPassword(QStringLiteral("mal"));
        answerPassword(QStringLiteral("otra"), true);
        QTRY_COMPARE(chat()->noticeText(), QStringLiteral("Contraseña incorrecta"));
        QCOMPARE(posts(),
                 (QList<QByteArray>{
                     R"({"action":"join","room":"r1","nick":"Nacho","role":"voice","password":"mal"})",
                     R"({"action":"join","room":"r1","nick":"Nacho","role":"voice","password":"otra"})"}));

        // Cancelling the prompt joins nothing.
        tap(QStringLiteral("r1"));
        RoomPasswordDialog *prompt = nullptr;
        QTRY_VERIFY((prompt = visibleDialog<RoomPasswordDialog>()));
        QTest::mouseClick(prompt->findChild<QPushButton *>(), Qt::LeftButton); // "Cancelar"
        QTRY_VERIFY(!visibleDialog<RoomPasswordDialog>());
        QTest::qWait(100);
        QCOMPARE(posts().size(), 2);

        m_web.setResponse("POST", kPath, Reply::of(kOk));
        tap(QStringLiteral("r1"));
        answerPassword(QStringLiteral("bien"));
        readRulesAndAccept(true);
        const QByteArray beat = R"({"action":"heartbeat","room":"r1","nick":"Nacho"})";
        QTRY_VERIFY_WITH_TIMEOUT(posts().count(beat) >= 2, 20000);
        QTRY_VERIFY(section()->rowButton(QStringLiteral("r1"))->row().active);

        // Tapping the room the user is in leaves it; the beat stops.
        tap(QStringLiteral("r1"));
        const QByteArray leave = R"({"action":"leave","room":"r1","nick":"Nacho"})";
        QTRY_VERIFY(posted(leave));
        QTRY_VERIFY(!section()->rowButton(QStringLiteral("r1"))->row().active);
        // A beat already on its way as the user left may still land; none follows it.
        QTest::qWait(600);
        const qsizetype beats = posts().count(beat);
        QTest::qWait(600);
        QCOMPARE(posts().count(beat), beats);

        // The rules were accepted in this run: the next room is entered without them.
        tap(QStringLiteral("r2"));
        QTRY_VERIFY_WITH_TIMEOUT(
            posts().count(R"({"action":"heartbeat","room":"r2","nick":"Nacho"})") >= 1, 20000);
        QVERIFY(!visibleDialog<PreJoinDialog>());
    }

    // Cancelling the rules leaves the room the service admitted the user to; a spectator of a
    // stream is never shown them.
    void rulesRefusedAndSpectators()
    {
        startChat();
        tap(QStringLiteral("r2"));
        PreJoinDialog *d = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((d = visibleDialog<PreJoinDialog>()), 15000);
        QTest::mouseClick(d->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(posted(R"({"action":"leave","room":"r2","nick":"Nacho"})"));
        QCOMPARE(m_client.app->voiceRooms().currentRoom(), std::nullopt);
        QVERIFY(!m_client.app->videoCallAccount().rulesAccepted());

        tap(QStringLiteral("s1"));
        QTRY_VERIFY(posted(R"({"action":"join","room":"s1","nick":"Nacho","role":"viewer"})"));
        QTRY_COMPARE(m_client.app->voiceRooms().currentRoom(),
                     std::optional<QString>(QStringLiteral("s1")));
        QTest::qWait(100);
        QVERIFY(!visibleDialog<PreJoinDialog>());
    }

    // Creating a stream announces it in the open channel; its owner's sheet demotes and
    // deletes it.
    void createAndOwnerSheet()
    {
        startChat();
        QTest::mouseClick(section()->createStreamButton(), Qt::LeftButton);
        CreateVoiceRoomDialog *d = nullptr;
        QTRY_VERIFY((d = visibleDialog<CreateVoiceRoomDialog>()));
        QCOMPARE(d->mode(), QStringLiteral("stream"));
        QVERIFY(d->streamChoice()->isChecked() && !d->voiceChoice()->isChecked());
        QTRY_VERIFY(d->nameField()->hasFocus());
        // Without a name the button is off and says why; blanks are no name.
        QVERIFY(!d->createButton()->isEnabled());
        QCOMPARE(d->createButton()->toolTip(), QStringLiteral("Escribe un nombre para la sala"));
        QTest::keyClicks(d->nameField(), QStringLiteral("   "));
        QVERIFY(!d->createButton()->isEnabled());
        QTest::keyClick(d->nameField(), Qt::Key_Return);
        QVERIFY(d->isVisible());
        for (const QByteArray &body : posts())
            QVERIFY(!body.contains(R"("action":"create")"));
        d->nameField()->clear();
        QTest::keyClicks(d->nameField(), QStringLiteral("  Mi directo "));
        QVERIFY(d->createButton()->isEnabled());
        QCOMPARE(d->createButton()->toolTip(), QString());
        QTest::keyClicks(d->passwordField(), QStringLiteral("clave"));
        QCOMPARE(d->passwordField()->echoMode(), QLineEdit::Password);
        QTest::mouseClick(d->revealButton(), Qt::LeftButton);
        QCOMPARE(d->passwordField()->echoMode(), QLineEdit::Normal);
        m_web.setResponse(
            "GET", kPath,
            Reply::of(R"({"rooms": [{"id": "m1", "name": "Mi directo", "mode": "stream",)"
                      R"( "owner": "nacho", "participants": [{"nick": "Nacho", "role": "streamer"}]}]})"));
        QTest::mouseClick(d->createButton(), Qt::LeftButton);
        QTRY_VERIFY(posted(R"({"action":"create","name":"Mi directo","mode":"stream","nick":"Nacho","password":"clave"})"));
        QTRY_COMPARE(chat()->noticeText(), QStringLiteral("Sala \"Mi directo\" creada"));
        readRulesAndAccept(false);
        QVERIFY(m_peer->waitForLine(
            QStringLiteral("PRIVMSG #sala :📢 Nacho ha iniciado el stream \"Mi directo\". ¡Únete "
                           "desde la sección Canales de voz!"),
            15000));
        // Creating does not join: no heartbeat.
        QCOMPARE(m_client.app->voiceRooms().currentRoom(), std::nullopt);

        QTRY_VERIFY(section()->rowButton(QStringLiteral("m1")));
        QMenu *sheet = section()->openSheet(QStringLiteral("m1"));
        QVERIFY(sheet);
        QStringList texts;
        for (QAction *a : sheet->actions())
            texts.append(a->text());
        QCOMPARE(texts, (QStringList{QStringLiteral("Entrar en \"Mi directo\""),
                                     QStringLiteral("Degradar a espectador"),
                                     QStringLiteral("Eliminar sala")}));
        // Deleting reads as the dangerous entry: its text is drawn red, the others' is not.
        QTRY_VERIFY(sheet->isVisible());
        const QImage drawn = sheet->grab().toImage();
        auto reddish = [&](QAction *a) {
            const QRect r = sheet->actionGeometry(a);
            int n = 0;
            for (int y = r.top(); y <= r.bottom(); ++y) {
                for (int x = r.left(); x <= r.right(); ++x) {
                    const QColor c = drawn.pixelColor(x * drawn.width() / sheet->width(),
                                                      y * drawn.height() / sheet->height());
                    n += c.red() > 150 && c.green() < 110 && c.blue() < 110;
                }
            }
            return n;
        };
        QVERIFY(reddish(sheet->actions().at(2)) > 20);
        QCOMPARE(reddish(sheet->actions().at(0)), 0);
        QCOMPARE(reddish(sheet->actions().at(1)), 0);
        m_web.setResponse("POST", kPath, Reply::of(R"({"ok": false})"));
        sheet->actions().at(1)->trigger();
        QTRY_VERIFY(posted(R"({"action":"demote","room":"m1","nick":"Nacho","target":"Nacho"})"));
        QTRY_COMPARE(chat()->noticeText(), QStringLiteral("No se pudo cambiar el rol"));
        sheet->close();

        m_web.setResponse("POST", kPath, Reply::of(kOk));
        m_web.setResponse("GET", kPath, Reply::of(R"({"rooms": []})"));
        // The long press itself opens the sheet.
        VoiceRoomRowButton *row = section()->rowButton(QStringLiteral("m1"));
        QTest::mousePress(row, Qt::LeftButton, {}, QPoint(40, 12));
        QMenu *held = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (held = section()->findChild<QMenu *>(QStringLiteral("voiceRoomSheet"))) &&
                held->isVisible(),
            10000);
        QTest::mouseRelease(row, Qt::LeftButton, {}, QPoint(40, 12));
        QVERIFY(!posted(R"({"action":"join","room":"m1","nick":"Nacho","role":"viewer"})"));
        held->actions().constLast()->trigger();
        QTRY_VERIFY(posted(R"({"action":"delete","room":"m1","nick":"Nacho"})"));
        QTRY_COMPARE(chat()->noticeText(), QStringLiteral("Sala eliminada"));
        QTRY_VERIFY(section()->rowButtons().isEmpty());

        // A room the user is not listed in offers no sheet.
        m_web.setResponse("GET", kPath, Reply::of(kRooms));
        m_client.app->voiceRooms().refresh();
        QTRY_VERIFY(section()->rowButton(QStringLiteral("r2")));
        QVERIFY(!section()->openSheet(QStringLiteral("r2")));
    }

    // Voice messages are the web version's: the call menu's entry says so and is off, and the
    // microphone beside the text field explains it.
    void voiceMessageEntries()
    {
        startChat();
        auto *composer = chat()->findChild<ComposerArea *>();
        QVERIFY(composer);
        QMenu *menu = composer->toolbar()->callButton()->menu();
        QVERIFY(menu && menu->toolTipsVisible());
        QAction *voice = nullptr;
        for (QAction *a : menu->actions()) {
            if (a->text() == QStringLiteral("Mensaje de voz"))
                voice = a;
        }
        QVERIFY(voice);
        QVERIFY(!voice->isEnabled());
        QCOMPARE(voice->toolTip(),
                 QStringLiteral("La grabación de voz solo está disponible en la versión web."));

        QToolButton *mic = composer->microphoneButton();
        QVERIFY(mic->isVisible());
        QCOMPARE(mic->accessibleName(), QStringLiteral("Grabar voz (solo disponible en web)"));
        QTest::mouseClick(mic, Qt::LeftButton);
        ToastNotice *toast = nullptr;
        QTRY_VERIFY((toast = ToastNotice::current(m_client.root.get())));
        QCOMPARE(toast->text(),
                 QStringLiteral("La grabación de voz solo está disponible en la versión web."));
        QCOMPARE(toast->durationMs(), 3000);
    }
};

QTEST_MAIN(TestVoiceRooms)
#include "tst_voice_rooms.moc"
