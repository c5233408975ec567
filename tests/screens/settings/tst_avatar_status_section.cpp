/*
 * Runs the avatar and status widgets of the settings screen without a real server: web requests go
 * to a local HTTP peer that records them, and IRC goes to a scripted peer on 127.0.0.1. An avatar
 * travels from a picked file or a byte array through the section into the state and the
 * preferences, and, once a nick is registered, out as an upload. The HTTP peer, the temporary home
 * and the file counter are shared by the tests, so the peer is emptied between them and each
 * AppState gets its own preferences file. Callbacks set on the section beforehand stand in for its
 * dialogs.
 */
#include "models/network_config.h"
#include "screens/people/own_account_widgets.h"
#include "screens/settings/avatar_status_section.h"
#include "services/irc/irc_service.h"
#include "services/web/avatar_endpoints.h"
#include "state/app/app_state.h"
#include "state/app/preference_store.h"
#include "state/avatars/avatar_state.h"
#include "state/avatars/avatar_upload.h"
#include "state/avatars/avatar_version_notifier.h"
#include "state/chat/chat_view_state.h"
#include "support/gif_maker.h"
#include "support/irc_test_kit.h"
#include "support/local_http_peer.h"
#include "support/scripted_irc_peer.h"
#include "support/snapshot.h"
#include "support/temp_home.h"
#include "support/web_endpoints_at.h"
#include "ui/gif/animated_frame_view.h"
#include "ui/gif/animated_gif_player.h"

#include <QBuffer>
#include <QCheckBox>
#include <QImageWriter>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

const QString kUpload = QStringLiteral("/api/avatar_upload_proxy.php");

// Labels each body as JSON, even the plain word sent with status 500, so the answers in a test
// differ only in status and body.
LocalHttpPeer::Response answer(int status, const QByteArray &body)
{
    LocalHttpPeer::Response r;
    r.status = status;
    r.body = body;
    r.contentType = "application/json";
    return r;
}

// The file name is fixed because withoutNick() expects "foto.png" to reach the preview; a second
// call with the same folder overwrites the first picture.
QString pngFile(const QString &folder, int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    const QString path = folder + QStringLiteral("/foto.png");
    image.save(path, "png");
    return path;
}

} // namespace

class TestAvatarStatusSection : public QObject
{
    Q_OBJECT

    TempHome m_home;
    LocalHttpPeer m_web;
    // Filled in initTestCase() once m_web is listening, and copied into the options by makeApp(),
    // so no AppState may be made before that.
    NetworkConfig m_endpoints;
    // Raised before each use, so the first file is number 1. uploadRetriedOnce() draws from the
    // same counter with the prefix "u" in place of "a".
    int m_n = 0;

    // A fresh preferences file for each call keeps an avatar or away message stored by one test or
    // data row from being loaded by the next.
    std::unique_ptr<AppState> makeApp()
    {
        AppStateOptions o;
        o.preferencesPath = m_home.configPath() + QStringLiteral("/a%1.json").arg(++m_n);
        o.irc.network = m_endpoints;
        return std::make_unique<AppState>(std::move(o));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Set before the first AppState exists, so code that reads the variable finds it whether
        // it looks at start-up or at the first fetch.
        qputenv("TERTULIX_TEST_FETCH_LOOPBACK", "1");
        QVERIFY(m_web.listen());
        m_endpoints = webEndpointsAt(m_web);
    }
    void init()
    {
        // Qt Test calls init() before each test function and each data row, so the request counts,
        // 0 in withoutNick() and 2 in uploadRetriedOnce(), cover only that test's own traffic.
        m_web.clearRequests();
        m_web.clearResponses();
    }

    // Without an own nick: the nick buttons are off with a reason, and a GIF is kept to be
    // sent after the next login.
    void withoutNick()
    {
        auto app = makeApp();
        AvatarStatusSection section(*app);
        for (QPushButton *b : {section.generatorButton(), section.regenerateButton(),
                               section.removeAvatarButton()}) {
            QVERIFY(!b->isEnabled());
            QVERIFY(!b->toolTip().isEmpty());
        }
        QVERIFY(section.uploadButton()->isEnabled());
        // The picked file is a PNG, yet the stored avatar must begin with the GIF data prefix: a
        // still picture is converted before it is kept.
        const QString path = pngFile(m_home.path(), 1000, 500);
        section.setFilePicker([&](QWidget *) { return path; });
        QString previewed;
        // Returning true accepts the preview. The name handed over is the bare file name, without
        // its folder.
        section.setPreviewAnswer([&](const QString &name) {
            previewed = name;
            return true;
        });
        section.pickAvatarGif();
        QCOMPARE(previewed, QStringLiteral("foto.png"));
        QCOMPARE(section.lastMessage(), QStringLiteral("Avatar guardado. Se subirá cuando te conectes."));
        QVERIFY(app->avatars().ownGif().value()->startsWith(AvatarUpload::kGifDataPrefix));
        QVERIFY(app->preferences().getString("global_avatar_gif").startsWith("data:image/gif"));
        // With no nick there is nobody to upload for, so the avatar is only stored and the web
        // peer must have seen nothing.
        QCOMPARE(m_web.requests().size(), 0);
        QVERIFY(section.removeGifButton()->isVisibleTo(&section));
        // No confirm callback is set and the message is there as soon as click() returns: this
        // button removes without asking, unlike removeAvatarButton() in uploadRetriedOnce().
        section.removeGifButton()->click();
        QCOMPARE(section.lastMessage(), QStringLiteral("Avatar GIF eliminado."));
        QVERIFY(!app->preferences().contains("global_avatar_gif"));
    }

    // The own GIF avatar plays in its row, from its data address or from the web; one that
    // cannot be decoded or fetched shows the broken picture, and the row hides with no GIF.
    void gifPreview_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("plays");
        // Two plain frames let gifPreview() tell them apart by the colour of a single pixel.
        const QByteArray gif = makeGif({Qt::red, Qt::blue}, 10);
        const QString data = AvatarUpload::kGifDataPrefix;
        QTest::newRow("data address") << data + QString::fromLatin1(gif.toBase64()) << true;
        QTest::newRow("data, a GIF header alone") << data + QStringLiteral("R0lGODlhAAAA") << false;
        QTest::newRow("data, no payload") << data << false;
        // Only the path is given here; gifPreview() puts the peer's base address in front of
        // anything that starts with a slash.
        QTest::newRow("web address") << "/gif/me.gif" << true;
        QTest::newRow("web address missing") << "/gif/gone.gif" << false;
    }

    void gifPreview()
    {
        QFETCH(QString, address);
        QFETCH(bool, plays);
        // Set again for each row because init() cleared the answers. "/gif/gone.gif" gets none,
        // which makes the missing row fail.
        m_web.setResponse(QStringLiteral("/gif/me.gif"),
                          LocalHttpPeer::Response::of(makeGif({Qt::red, Qt::blue}, 10), 200));
        if (address.startsWith(u'/'))
            address.prepend(m_web.baseUrl().toString());
        auto app = makeApp();
        AvatarStatusSection section(*app);
        // isVisible() is true only when the parents are shown too, so without this the preview
        // would count as hidden even with a GIF set.
        section.show();
        QVERIFY(QTest::qWaitForWindowExposed(&section));
        AnimatedFrameView *preview = section.gifPreview();
        QVERIFY(!preview->isVisible());
        app->avatars().ownGif().set(address);
        // Checked with no wait after set(): the row has to appear at once, before a web address
        // has been fetched.
        QVERIFY(preview->isVisible());
        QCOMPARE(preview->size(), QSize(56, 56));
        // Grabs the preview anew on each call, so the polling below sees what is painted at that
        // moment. 28 is half of the 56 pixel side; grab() yields device pixels, so this is the
        // middle at a scale factor of 1.
        const auto centre = [&] { return preview->grab().toImage().pixelColor(28, 28); };
        if (plays) {
            QTRY_COMPARE(centre(), QColor(Qt::red));
            // Seeing blue after red proves that the animation advances; a player stuck on its
            // first frame would time out here.
            QTRY_COMPARE(centre(), QColor(Qt::blue));
        } else {
            QTRY_VERIFY(preview->player().failed());
            const QImage shown = preview->grab().toImage();
            QVERIFY(shown.pixelColor(28, 28) != QColor(Qt::red));
            QVERIFY(shown.pixelColor(4, 4).alpha() > 0); // the fill behind the mark
        }
        app->avatars().ownGif().clear();
        QVERIFY(!preview->isVisible());
    }

    void pickRefusals_data()
    {
        // Picks what pickRefusals() puts in the file: 0 makes it too big, 1 leaves it empty, 2
        // writes plain text.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("over 8 MB") << 0 << "La imagen es demasiado grande (máximo 8 MB).";
        QTest::newRow("empty") << 1 << "No se pudieron leer los datos de la imagen.";
        QTest::newRow("not a picture") << 2 << "Ese archivo no es una imagen que se pueda usar como avatar.";
    }
    void pickRefusals()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        auto app = makeApp();
        AvatarStatusSection section(*app);
        const QString path = m_home.path() + QStringLiteral("/pick%1").arg(kind);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // 8 * 1024 * 1024 is 8388608 bytes, so the file has 8388618, just over the limit. It holds
        // no picture either, but the message about size must win.
        if (kind == 0)
            f.resize(8 * 1024 * 1024 + 10);
        if (kind == 2)
            f.write("solo texto");
        f.close();
        section.setFilePicker([&](QWidget *) { return path; });
        bool previewed = false;
        // An assignment, not a comparison: it notes the call and accepts. A refused file must
        // never get as far as the preview.
        section.setPreviewAnswer([&](const QString &) { return previewed = true; });
        section.pickAvatarGif();
        QCOMPARE(section.lastMessage(), message);
        QVERIFY(!previewed);
    }

    // Connected: the upload goes out; a first failure is retried once and only the second
    // answer is told.
    void uploadRetriedOnce()
    {
        ScriptedIrcPeer peer;
        QVERIFY(peer.listen());
        peer.autoRegister();
        AppStateOptions o;
        o.preferencesPath = m_home.configPath() + QStringLiteral("/u%1.json").arg(++m_n);
        o.irc.network = peerNetwork(peer.port());
        // makeApp() does not fit here, since this network needs the scripted peer's port for IRC
        // and m_web for the uploads.
        o.irc.network->pointWebEndpointsAt(m_web.baseUrl().toString());
        AppState app(std::move(o));
        app.irc().autoJoinDefaultChannel = false;
        QCOMPARE(run(app.irc().connect(QStringLiteral("127.0.0.1"), QStringLiteral("Ana"),
                                       peer.port(), false)),
                 QString());
        // The section is built only after registration, because its generator button needs the own
        // nick to be enabled.
        QCOMPARE(run(app.irc().waitForRegistration()), QString());
        AvatarStatusSection section(app);
        QVERIFY(section.generatorButton()->isEnabled());
        QList<QUrl> opened;
        // Catches the address, so the click does not start a browser.
        section.setUrlOpener([&](const QUrl &u) { opened << u; });
        section.generatorButton()->click();
        QCOMPARE(opened.size(), 1);
        QVERIFY(opened.first().toString().endsWith("/webchat-avatar.html?nick=Ana"));

        m_web.setResponse(kUpload, answer(500, "ocupado"));
        // Keeps the pause before the retry short, well inside the 5000 ms allowed for the finish
        // signal.
        section.setRetryDelayMs(50);
        // Created before useGif(), so the signal cannot slip by before the spy listens.
        QSignalSpy done(&section, &AvatarStatusSection::uploadFinished);
        const qint64 before = app.avatars().versions().stampOf(QStringLiteral("Ana"));
        section.useGif(QByteArray("GIF89a-bytes-of-a-gif"));
        // The failing answer has to be used before the good one replaces it; with 200 in place
        // from the start there would be nothing to retry.
        QVERIFY(m_web.waitForRequests(1));
        m_web.setResponse(kUpload, answer(200, R"({"success":true})"));
        QVERIFY(done.wait(5000));
        // One failed try plus one retry. If the first failure were told, the count would be 1 and
        // the message a different one.
        QCOMPARE(m_web.requests().size(), 2);
        QCOMPARE(section.lastMessage(), QStringLiteral("Avatar subido. Los demás usuarios lo verán animado."));
        QVERIFY(app.avatars().versions().stampOf(QStringLiteral("Ana")) > before);
        QCOMPARE(m_web.requests().last().part("avatar").data, QByteArray("GIF89a-bytes-of-a-gif"));

        // Removal asks first; "Cancelar" changes nothing.
        section.setConfirm([](QWidget *) { return false; });
        section.removeAvatarButton()->click();
        QVERIFY(app.avatars().ownGif().value());
        section.setConfirm([](QWidget *) { return true; });
        section.removeAvatarButton()->click();
        QVERIFY(!app.avatars().ownGif().value());
        QCOMPARE(section.lastMessage(),
                 QStringLiteral("Avatar eliminado. Se ha restaurado el avatar por defecto."));
        saveSnapshot(&section, QStringLiteral("avatar_status_section"));
    }

    void defaultAwayField()
    {
        auto app = makeApp();
        AvatarStatusSection section(*app);
        // setText() emits textChanged but neither textEdited nor editingFinished, so the field has
        // to save on each change. The blanks at both ends are dropped before storing.
        section.awayField()->setText(QStringLiteral("  Comiendo  "));
        QCOMPARE(app->preferences().getString("default_away_message"), QStringLiteral("Comiendo"));
        QCOMPARE(app->irc().defaultAwayMessage, std::optional<QString>(QStringLiteral("Comiendo")));
        section.awayField()->setText(QStringLiteral("   "));
        // Blanks trim to nothing, and then the key is removed and the optional reset, rather than
        // an empty message being kept.
        QVERIFY(!app->preferences().contains("default_away_message"));
        QVERIFY(!app->irc().defaultAwayMessage);
    }

    // The away card on the scripted peer: a bare "AWAY" with no message anywhere, the text
    // otherwise; "Guardar" with spaces only does nothing.
    void awayCard()
    {
        ScriptedIrcPeer peer;
        QVERIFY(peer.listen());
        peer.autoRegister();
        IRCService::Options o;
        o.network = peerNetwork(peer.port());
        IRCService irc(o);
        irc.autoJoinDefaultChannel = false;
        QCOMPARE(run(irc.connect(QStringLiteral("127.0.0.1"), QStringLiteral("Ana"), peer.port(),
                                 false)),
                 QString());
        QCOMPARE(run(irc.waitForRegistration()), QString());
        AwayStateNotifier away(irc);
        AwayStatusCard card(irc, away);
        QCOMPARE(card.subtitle(), QStringLiteral("Activa para indicar que estás ausente"));
        QVERIFY(!card.changeMessageButton()->isVisibleTo(&card));
        peer.clearReceived();
        card.awaySwitch()->click();
        QVERIFY(peer.waitForLine(QStringLiteral("AWAY")));
        // In IRC an AWAY without text means "back", so the state stays not away although the
        // switch was clicked.
        QVERIFY(!away.value().away);

        // Set after the card was built, so the card must read the default at the moment of the
        // click.
        irc.defaultAwayMessage = QStringLiteral("Vuelvo pronto");
        card.awaySwitch()->click();
        QVERIFY(peer.waitForLine(QStringLiteral("AWAY :Vuelvo pronto")));
        QTRY_VERIFY(away.value().away);
        QTRY_COMPARE(card.subtitle(), QStringLiteral("Mensaje: Vuelvo pronto"));
        QVERIFY(card.changeMessageButton()->isVisibleTo(&card));
        // Drops the bare AWAY of the first click, which could otherwise satisfy the wait for the
        // same line at the end.
        peer.clearReceived();
        QVERIFY(!card.saveMessage(QStringLiteral("   ")));
        QVERIFY(card.saveMessage(QStringLiteral(" En reunión ")));
        QVERIFY(peer.waitForLine(QStringLiteral("AWAY :En reunión")));
        QTRY_COMPARE(card.subtitle(), QStringLiteral("Mensaje: En reunión"));
        card.awaySwitch()->click();
        QVERIFY(peer.waitForLine(QStringLiteral("AWAY")));
    }

    void nickTile_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("asked");
        // A list shows the number of calls as well as the nick: one trimmed entry means asked
        // once, an empty list means never asked.
        QTest::newRow("new nick") << " Berta " << QStringList{"Berta"};
        QTest::newRow("same nick") << "Ana" << QStringList();
        QTest::newRow("spaces") << "   " << QStringList();
    }
    void nickTile()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, asked);
        QStringList got;
        NickChangeTile tile([&](const QString &n) { got << n; });
        QCOMPARE(tile.shownNick(), QStringLiteral("Usuario"));
        tile.setCurrentNick(QStringLiteral("Ana"));
        QCOMPARE(tile.input()->text(), QStringLiteral("Ana"));
        tile.startEditing();
        QVERIFY(tile.editing());
        tile.input()->setText(typed);
        QTest::keyClick(tile.input(), Qt::Key_Return);
        QCOMPARE(got, asked);
        // Return ends the editing in each row, also when the nick is unchanged or blank and
        // nothing was asked.
        QVERIFY(!tile.editing());
    }
};

// The class with Q_OBJECT lives in this .cpp file, so its moc output has to be included after it
// for the test to link.
QTEST_MAIN(TestAvatarStatusSection)
#include "tst_avatar_status_section.moc"
