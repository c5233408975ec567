// The radio bar of the wired chat screen: play, pause and stop against a local stream, a
// failed start, the volume and favourites across a restart, the stations dialog and the
// status poll that runs only while a radio channel is open.
#include "app/app_root.h"
#include "platform/credential_contract.h"
#include "screens/chat/chat_screen.h"
#include "screens/chat/sidebar_panel.h"
#include "screens/radio/radio_controls_bar.h"
#include "screens/radio/radio_stations_dialog.h"
#include "screens/radio/song_social_bar.h"
#include "screens/radio/station_logo.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/app/preference_store.h"
#include "state/chat/chat_screen_state.h"
#include "support/audio_test_kit.h"
#include "support/irc_test_kit.h"
#include "support/local_http_peer.h"
#include "support/scripted_chat_client.h"
#include "support/scripted_irc_peer.h"
#include "support/snapshot.h"
#include "support/temp_home.h"
#include "support/url_recorder.h"
#include "support/widget_test_kit.h"
#include "ui/motion.h"
#include "ui/motion/indicators.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace {

// Counts the style changes a widget gets (a new style sheet or a repolish).
class StyleChanges : public QObject
{
public:
    // Counting starts here, so changes made to the widget before the counter was attached are left
    // out.
    explicit StyleChanges(QWidget *watched)
    {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The comparison adds 1 for a style change and 0 for other events. Returning false below
        // lets the event go on to the widget, which still restyles as usual.
        count += event->type() == QEvent::StyleChange;
        return false;
    }
    int count = 0;
};

} // namespace

class TestRadioBar : public QObject
{
    Q_OBJECT

    QTemporaryDir m_audioDir;
    // Declared after m_audioDir, the directory it is started in, so it is destroyed before that
    // directory is removed.
    PrivatePulseAudio m_pulse;
    QByteArray m_mp3;
    // Outlives stop(), so a second start() within the same test finds the preferences the first
    // one left.
    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<ScriptedIrcPeer> m_peer;
    std::unique_ptr<LocalHttpPeer> m_web;
    ScriptedChatClient m_client;

    // Asked for anew at each use rather than kept, since a restart in the middle of a test brings
    // a new chat screen and a new bar.
    ChatScreen *chat() const { return m_client.chat(); }
    RadioControlsBar *bar() const { return chat()->radioBar(); }
    const QString streamPath = QStringLiteral("/listen/vexaria_radio/radio.mp3");
    const QString logoPath = QStringLiteral("/branding/vexaria_radio_logo.png");

    // Builds the options from the current peer, home and web server, opens the app, logs in and
    // waits until the bar and its stations are there. A test that wants another peer must put it
    // in m_peer before this call.
    void start()
    {
        AppStateOptions o = ScriptedChatClient::options(*m_peer, *m_home);
        // The same file after a restart.
        o.preferencesPath = m_home->configPath() + QStringLiteral("/tertulix/preferences.json");
        // The web addresses have to point at the local server before the app opens, or its first
        // requests would go elsewhere.
        o.irc.network->pointWebEndpointsAt(m_web->baseUrl().toString());
        o.irc.network->radioLogoUrl =
            m_web->baseUrl().toString() + logoPath; // an address, not a base
        o.platform.credentials = new MemoryCredentialStore;
        // Short waits, in milliseconds, let a failed start or a stop be over well within the 15
        // seconds the tests allow.
        o.radioPlayback.startCheckMs = 800;
        o.radioPlayback.confirmMs = 400;
        o.radioPlayback.secondAttemptMs = 100;
        o.radioPlayback.releaseSettleMs = 50;
        o.radioPlayback.stopSettleMs = 50;
        o.radio.playSettleMs = 10;
        // statusPollRunsInRadioChannels() leans on this figure: its pause of 800 ms is long enough
        // for two polls at this pace.
        o.radioStatus.pollMs = 300;
        o.songSocial.throttleMs = 0; // the test taps sooner after start than a person does
        // The options are moved away here, so any setting has to be made above this line.
        QVERIFY(m_client.open(std::move(o), {1280, 800}));
        // login() answers with an empty string when it worked; otherwise its text shows up in the
        // failed comparison.
        QCOMPARE(m_client.login(*m_peer), QString());
        QTRY_VERIFY(bar()->isVisible());
        // Tests go straight to a station's card or to stations.first(), so the list must have been
        // filled before they carry on.
        QTRY_VERIFY(!m_client.app->radio().value().stations.isEmpty());
    }
    // Closes the app but leaves the home and the servers standing, so start() can be called again.
    // The flush comes first, so that the file already holds the last changes when the next start
    // reads it.
    void stop()
    {
        m_client.app->preferences().flush();
        m_client.close();
    }
    // Counts from the moment init() made the web server; a restart of the app does not set it back
    // to zero. The path must match exactly.
    int requestsFor(const QString &path) const
    {
        int n = 0;
        for (const auto &r : m_web->requests())
            n += r.path == path ? 1 : 0;
        return n;
    }
    // Serves the MP3 as a live stream would come: 3200 bytes every 100 ms, or 32,000 bytes a
    // second, instead of the whole body at once. Without this call the path answers 404.
    void serveStream()
    {
        LocalHttpPeer::Response r;
        r.contentType = "audio/mpeg";
        r.body = m_mp3;
        r.stream.chunkBytes = 3200;
        r.stream.intervalMs = 100;
        m_web->setResponse(streamPath, r);
    }

    // A server that offers message tags, which the song's reactions and votes travel in.
    bool peerWithTags()
    {
        // Takes the place of the peer from init(). It must happen before start(), which reads the
        // peer's details into the app's options.
        m_peer = std::make_unique<ScriptedIrcPeer>();
        if (!m_peer->listen())
            return false;
        m_peer->autoRegister(QStringLiteral("peer.test"), true, {QStringLiteral("message-tags")});
        m_peer->onLine(QStringLiteral("JOIN "), [](ScriptedIrcPeer &peer, const QString &line) {
            peer.send(QStringLiteral(":%1!u@peer.test %2").arg(peer.lastNick(), line));
        });
        return true;
    }
    // The app started with the status naming the song on the air.
    void startWithASong()
    {
        // The answer is set before start(), so the first status poll already finds a song;
        // openRadioChannel() waits for the card that comes with it.
        m_web->setResponse(
            QStringLiteral("/api/vexaria_radio_status.php"),
            {200, R"({"ok":true,"now_playing":{"display":"Nacha Pop - Chica de ayer"}})"});
        start();
    }
    // Opens the radio's channel and waits for the song's card; null when it never shows.
    SongSocialBar *openRadioChannel()
    {
        // Opening the channel leads to a JOIN at the peer, and later to a status poll that brings
        // the song. The two waits below follow that order, so a null result means that the JOIN,
        // the card or its reaction buttons did not come.
        chat()->screenState().openChannel(QStringLiteral("#VexariaRadio"));
        // The name is matched in either case, since it is opened with capitals and looked for in
        // small letters.
        if (!m_peer->waitForLine(QRegularExpression(QStringLiteral("^JOIN #vexariaradio"),
                                                    QRegularExpression::CaseInsensitiveOption)))
            return nullptr;
        auto *social = bar()->findChild<SongSocialBar *>();
        if (!social ||
            !QTest::qWaitFor([&] { return social->reactionButtons().first()->isVisible(); }, 15000))
            return nullptr;
        return social;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Runs once before the tests. The sound server and the encoded MP3 are shared by them,
        // while init() renews the rest.
        QVERIFY(m_audioDir.isValid());
        QVERIFY2(m_pulse.start(m_audioDir.path()), "pulseaudio (Debian's pulseaudio) is needed");
        m_mp3 = makeMp3(20);
        QVERIFY(!m_mp3.isEmpty());
    }

    // Runs before each test and each data row, so requests, preferences and channels do not carry
    // over from one to the next.
    void init()
    {
        m_home = std::make_unique<TempHome>();
        m_peer = std::make_unique<ScriptedIrcPeer>();
        QVERIFY(m_peer->listen());
        m_peer->autoRegister();
        // Joins are answered here too, because opening a channel in a test waits for the server's
        // echo of the JOIN.
        m_peer->onLine(QStringLiteral("JOIN "), [](ScriptedIrcPeer &peer, const QString &line) {
            peer.send(QStringLiteral(":%1!u@peer.test %2").arg(peer.lastNick(), line));
        });
        m_web = std::make_unique<LocalHttpPeer>();
        QVERIFY(m_web->listen());
    }
    // Goes from the outside in: open dialogs first, then the app, and the servers last, so that
    // the app is closed before the peers it talks to go away.
    void cleanup()
    {
        closeOpenDialogs();
        stop();
        m_web.reset();
        m_peer.reset();
    }

    void windowReadsVexariaRadio()
    {
        start();
        QCOMPARE(m_client.root->windowTitle(), QStringLiteral("Vexaria Radio"));
        // An empty list means that the helper found no control on the bar without a name.
        QVERIFY(unnamedControls(bar()).isEmpty());
    }

    // The button's tooltip names what the next click will do: "Reproducir" while silent, "Pausa"
    // while playing. Starting is waited for, since it needs the network; pausing and stopping are
    // checked right after the click, so they must take effect at once.
    void playPauseAndStop()
    {
        serveStream();
        start();
        QToolButton *play = bar()->playButton();
        QCOMPARE(play->toolTip(), QStringLiteral("Reproducir"));
        QTest::mouseClick(play, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(m_client.app->radioService().isPlaying(), 15000);
        // One request shows that the first attempt was enough; aFailedStartIsShown() expects two.
        QCOMPARE(requestsFor(streamPath), 1);
        QTRY_COMPARE(play->toolTip(), QStringLiteral("Pausa"));
        QCOMPARE(play->accessibleName(), QStringLiteral("Pausa"));
        saveSnapshot(m_client.root.get(), QStringLiteral("radio_bar_playing"));
        QTest::mouseClick(play, Qt::LeftButton);
        QVERIFY(!m_client.app->radioService().isPlaying());
        QCOMPARE(play->toolTip(), QStringLiteral("Reproducir"));
        QTest::mouseClick(play, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(m_client.app->radioService().isPlaying(), 15000);
        QVERIFY(bar()->stopButton()->isEnabled());
        QTest::mouseClick(bar()->stopButton(), Qt::LeftButton);
        QVERIFY(!m_client.app->radioService().isPlaying());
        // Stopping also lets go of the station, so currentStation() is empty afterwards and not
        // merely silent.
        QVERIFY(!m_client.app->radioService().currentStation());
        QCOMPARE(play->toolTip(), QStringLiteral("Reproducir"));
    }

    void aFailedStartIsShown()
    {
        start(); // no stream served: 404
        QTest::mouseClick(bar()->playButton(), Qt::LeftButton);
        // The error flag is raised only at the end of the attempts, so the request count below can
        // be read without waiting.
        QTRY_VERIFY_WITH_TIMEOUT(m_client.app->radio().value().playbackError, 15000);
        // Two requests: the first attempt and the one retry, which secondAttemptMs puts 100 ms
        // later. A third would mean that the app kept trying before it told the user.
        QCOMPARE(requestsFor(streamPath), 2);
        QVERIFY(
            chat()->noticeText().startsWith(QStringLiteral("No se pudo reproducir Vexaria_Radio")));
        QCOMPARE(bar()->title()->text(), QStringLiteral("Vexaria_Radio — sin conexión"));
        QCOMPARE(bar()->playButton()->toolTip(), QStringLiteral("Reproducir"));
        saveSnapshot(m_client.root.get(), QStringLiteral("radio_bar_failed"));
        // Its "Cerrar" takes the notice away before its time.
        QPushButton *close = chat()->noticeAction();
        QVERIFY(close && close->isVisible());
        QCOMPARE(close->accessibleName(), QStringLiteral("Cerrar aviso"));
        // Beside the notice, within the window.
        const auto *notice = chat()->findChild<QLabel *>(QStringLiteral("chatNotice"));
        // Both widgets must have been laid out side by side; an overlap would put the button over
        // the message's text.
        QVERIFY(!close->geometry().intersects(notice->geometry()));
        QVERIFY(chat()->rect().contains(close->geometry()));
        QCOMPARE(close->text(), QStringLiteral("Cerrar"));
        QTest::mouseClick(close, Qt::LeftButton);
        QVERIFY(chat()->noticeText().isEmpty());
    }

    void volumeAndFavouritesSurviveARestart()
    {
        start();
        QSlider *slider = bar()->volumeSlider();
        QCOMPARE(slider->value(), 34); // 0.85 of 40 steps
        slider->setFocus();
        // Fourteen steps down from 34 give 20, and 20 of 40 is 50%.
        for (int i = 0; i < 14; ++i)
            QTest::keyClick(slider, Qt::Key_Left);
        QCOMPARE(bar()->volumeLabel()->text(), QStringLiteral("50%"));
        QTest::mouseClick(bar()->muteButton(), Qt::LeftButton);
        QCOMPARE(bar()->muteButton()->toolTip(), QStringLiteral("Activar sonido"));
        // Turning the sound on again is expected to give 85%, not the 50% set before muting.
        QTest::mouseClick(bar()->muteButton(), Qt::LeftButton);
        QCOMPARE(bar()->volumeLabel()->text(), QStringLiteral("85%"));
        // Counted from the 34 steps that unmuting left: six fewer are 28, and 28 of 40 is 70%.
        // This is the value the restart must bring back.
        for (int i = 0; i < 6; ++i)
            QTest::keyClick(slider, Qt::Key_Left);
        QCOMPARE(bar()->volumeLabel()->text(), QStringLiteral("70%"));

        QTest::mouseClick(bar()->stationsButton(), Qt::LeftButton);
        auto *dialog = visibleDialog<RadioStationsDialog>();
        QVERIFY(dialog);
        QWidget *card = dialog->cardOf(QStringLiteral("Vexaria_Radio"));
        QVERIFY(card);
        // Nothing has been played yet, and this station's card is already the highlighted one.
        QVERIFY(card->property("current").toBool());
        auto *star = card->findChild<QToolButton *>(QStringLiteral("favouriteButton"));
        QCOMPARE(star->toolTip(), QStringLiteral("Añadir a favoritos"));
        QTest::mouseClick(star, Qt::LeftButton);
        // The card is looked up again at each try instead of going through star, so the check also
        // holds if the dialog rebuilds its cards after the click.
        QTRY_COMPARE(dialog->cardOf(QStringLiteral("Vexaria_Radio"))
                         ->findChild<QToolButton *>(QStringLiteral("favouriteButton"))
                         ->toolTip(),
                     QStringLiteral("Quitar de favoritos"));
        saveSnapshot(dialog, QStringLiteral("radio_stations_dialog"));
        dialog->close();

        // Only the app and the IRC peer are replaced; the home with the preference file and the
        // web server stay as they were.
        stop();
        m_peer = std::make_unique<ScriptedIrcPeer>();
        QVERIFY(m_peer->listen());
        m_peer->autoRegister();
        start();
        // Read from the new bar: the old slider pointer belongs to the window that stop() closed.
        QTRY_COMPARE(bar()->volumeSlider()->value(), 28);
        QCOMPARE(bar()->volumeLabel()->text(), QStringLiteral("70%"));
        // The star was given to "Vexaria_Radio", so this check also needs that station to be the
        // first in the list.
        QVERIFY(m_client.app->radio().isFavourite(m_client.app->radio().value().stations.first()));
    }

    void stationsDialogJoinsTheChannelAndOpensThePages()
    {
        // Made before the app starts, so that page links clicked later end up in its list, where
        // the test can read them.
        UrlRecorder urls;
        start();
        QTest::mouseClick(bar()->stationsButton(), Qt::LeftButton);
        auto *dialog = visibleDialog<RadioStationsDialog>();
        QVERIFY(dialog);
        // The name and key of this station come from the app's network settings, so the test
        // follows them if they change.
        QWidget *session = dialog->cardOf(m_client.app->irc().network().privateDjStationName);
        QVERIFY(session);
        // This station has a page but no channel, so its card must leave the channel link out.
        QVERIFY(!session->findChild<QWidget *>(QStringLiteral("channelLink")));
        QTest::mouseClick(session->findChild<QPushButton *>(QStringLiteral("pageLink")),
                          Qt::LeftButton);
        QCOMPARE(urls.opened.size(), 1);
        QCOMPARE(urls.opened.first().path(),
                 QStringLiteral("/public/") + m_client.app->irc().network().privateDjStationKey);
        auto *channel = dialog->cardOf(QStringLiteral("Vexaria_Radio"))
                            ->findChild<QPushButton *>(QStringLiteral("channelLink"));
        QCOMPARE(channel->text(), QStringLiteral("Canal: #VexariaRadio"));
        // Another channel is opened first; otherwise the last check could pass without the link
        // having done anything.
        chat()->screenState().openChannel(QStringLiteral("#sala"));
        QTRY_COMPARE(chat()->screenState().openKey(), QStringLiteral("#sala"));
        QTest::mouseClick(channel, Qt::LeftButton);
        QTRY_VERIFY(!dialog->isVisible());
        // Joining from the card closes the dialog and changes the open channel, both waited for.
        // The key is compared in small letters because the link spells the channel with capitals.
        QTRY_COMPARE(chat()->screenState().openKey().toLower(), QStringLiteral("#vexariaradio"));
        // "Shows privados del DJ" opens the same page.
        QTest::mouseClick(chat()->sidebar()->djShowsButton(), Qt::LeftButton);
        QCOMPARE(urls.opened.size(), 2);
        QCOMPARE(urls.opened.last(), urls.opened.first());
    }

    // A station's card plays that station and closes the dialog; the card of the station that
    // plays is the highlighted one; a long page address is cut to the card.
    void stationCardPlaysItsStation()
    {
        const QString key = QStringLiteral("sesiones_dj");
        LocalHttpPeer::Response r;
        r.contentType = "audio/mpeg";
        r.body = m_mp3;
        r.stream.chunkBytes = 3200;
        r.stream.intervalMs = 100;
        start();
        const QString session = m_client.app->irc().network().privateDjStationName;
        const QString sessionPath = QStringLiteral("/listen/%1/radio.mp3")
                                        .arg(m_client.app->irc().network().privateDjStationKey);
        // Set after start(), unlike in other tests, because the path is built from the running
        // app's station key. That is early enough: the stream is asked for only when its card is
        // clicked.
        m_web->setResponse(sessionPath, r);
        QTest::mouseClick(bar()->stationsButton(), Qt::LeftButton);
        auto *dialog = visibleDialog<RadioStationsDialog>();
        QVERIFY(dialog);
        QVERIFY(dialog->cardOf(QStringLiteral("Vexaria_Radio"))->property("current").toBool());
        QVERIFY(!dialog->cardOf(session)->property("current").toBool());
        // At 220 pixels the page address no longer fits, so the button must end in an ellipsis
        // while its tooltip still has the address through to the station's key.
        dialog->resize(220, dialog->height());
        auto *page = dialog->cardOf(session)->findChild<QPushButton *>(QStringLiteral("pageLink"));
        QTRY_VERIFY(page->text().endsWith(QStringLiteral("…")));
        QVERIFY(page->toolTip().endsWith(u'/' + m_client.app->irc().network().privateDjStationKey));
        QTest::mouseClick(
            dialog->cardOf(session)->findChild<QToolButton *>(QStringLiteral("playButton")),
            Qt::LeftButton);
        QTRY_VERIFY(!visibleDialog<RadioStationsDialog>());
        QTRY_VERIFY_WITH_TIMEOUT(m_client.app->radioService().isPlaying(), 15000);
        // The pair of counts shows which station was played: one request for the clicked card's
        // stream and none for the station that was highlighted before.
        QCOMPARE(requestsFor(sessionPath), 1);
        QCOMPARE(requestsFor(streamPath), 0);
        QTRY_COMPARE(bar()->playButton()->toolTip(), QStringLiteral("Pausa"));
        QTest::mouseClick(bar()->stationsButton(), Qt::LeftButton);
        // The old pointer belongs to the dialog that closed, so it is assigned anew inside the
        // wait. The extra parentheses mark the assignment as meant.
        QTRY_VERIFY((dialog = visibleDialog<RadioStationsDialog>()));
        QVERIFY(dialog->cardOf(session)->property("current").toBool());
        QVERIFY(!dialog->cardOf(QStringLiteral("Vexaria_Radio"))->property("current").toBool());
        QVERIFY(unnamedControls(dialog).isEmpty());
        dialog->close();
        // Ends the playback before cleanup(), and shows that the bar's stop button also works for
        // a station started from its card.
        QTest::mouseClick(bar()->stopButton(), Qt::LeftButton);
        QVERIFY(!m_client.app->radioService().isPlaying());
    }

    // The song's card: the station's logo from its address, and a reaction button that counts
    // the own reaction and moves to its new look over a moment (at once with reduced motion).
    void songCardLogoAndReactionLook_data()
    {
        QTest::addColumn<bool>("reducedMotion");
        QTest::addColumn<int>("logoStatus");
        QTest::addColumn<QByteArray>("logoBody");
        QTest::addColumn<int>("shown");
        // Wider than the 1920 pixels a logo is decoded to. Scaled by 0.8, 2400 x 600 becomes 1920
        // x 480, the size the test expects.
        QImage wide(2400, 600, QImage::Format_RGB32);
        wide.fill(QColor(0x8E, 0x44, 0xAD));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        wide.save(&buffer, "PNG");
        using S = StationLogo::Shown;
        QTest::newRow("logo, moving") << false << 200 << png << int(S::picture);
        QTest::newRow("logo missing, reduced motion")
            << true << 404 << QByteArray("no") << int(S::failed);
        // The status is 200 and the type says PNG, so this row can fail only when the body is
        // decoded; the row above fails by its status.
        QTest::newRow("not a picture") << false << 200 << QByteArray("<html>") << int(S::failed);
    }
    void songCardLogoAndReactionLook()
    {
        QFETCH(bool, reducedMotion);
        QFETCH(int, logoStatus);
        QFETCH(QByteArray, logoBody);
        QFETCH(int, shown);
        QVERIFY(peerWithTags());
        m_web->setResponse(
            QStringLiteral("/api/vexaria_radio_status.php"),
            {200, R"({"ok":true,"now_playing":{"display":"Nacha Pop - Chica de ayer"}})"});
        LocalHttpPeer::Response logo{logoStatus, logoBody};
        logo.contentType = "image/png";
        m_web->setResponse(logoPath, logo);
        start();
        // A static switch that outlasts this row's app, which is why the last line of the test
        // sets it back to false.
        UiMotion::setAnimationsOff(reducedMotion);
        SongSocialBar *social = openRadioChannel();
        QVERIFY(social);
        // The state is compared as a number, since the data column holds an int.
        QTRY_COMPARE_WITH_TIMEOUT(int(social->logo()->shown()), shown, 15000);
        // One request in the failing rows too: a logo that could not be shown has not been asked
        // for again.
        QCOMPARE(requestsFor(logoPath), 1);
        if (shown == int(StationLogo::Shown::picture)) {
            // Decoded no wider than 1920 and drawn whole, centred.
            QCOMPARE(social->logo()->picture().size(), QSize(1920, 480));
            const QRect drawn = social->logo()->pictureRect();
            const QRect space = social->logo()->rect();
            QVERIFY(space.contains(drawn));
            // Filling the space in one direction while staying inside it means the picture is as
            // large as it can be without being cut.
            QVERIFY(drawn.width() == space.width() || drawn.height() == space.height());
            // One pixel of difference is allowed, because an odd amount of spare room cannot be
            // split evenly.
            QVERIFY(qAbs(drawn.center().x() - space.center().x()) <= 1);
            QVERIFY(qAbs(drawn.center().y() - space.center().y()) <= 1);
        }

        SongReactionButton *fire = social->reactionButtons().first();
        QCOMPARE(fire->text(), QStringLiteral("🔥"));
        const QColor before = fire->fill();
        // Kept from before the tap: the text grows from the symbol alone to symbol and count, so
        // the button must ask for more width afterwards.
        const int narrow = fire->sizeHint().width();
        // A click on a disabled button does nothing, so the test waits until reactions are open.
        QTRY_VERIFY(fire->isEnabled());
        QTest::mouseClick(fire, Qt::LeftButton);
        // Nothing has run the event loop since the tap: a moving look has not moved yet.
        if (reducedMotion) {
            QCOMPARE(fire->lookProgress(), 1.0);
        } else {
            QVERIFY(fire->lookProgress() < 1.0);
            QCOMPARE(fire->fill(), before);
        }
        // The own reaction is counted at once, without waiting for an answer from the server; the
        // TAGMSG that carries it is looked for further down.
        QCOMPARE(fire->text(), QStringLiteral("🔥 1"));
        QCOMPARE(fire->toolTip(), QStringLiteral("Quitar reacción"));
        QVERIFY(fire->sizeHint().width() > narrow);
        QVERIFY(m_peer->waitForLine(QRegularExpression(QStringLiteral("TAGMSG #vexariaradio"),
                                                       QRegularExpression::CaseInsensitiveOption)));
        // The finished look is a see-through fill, 140 of 255, with a border of the same colour at
        // full strength.
        const QColor mine(0x8E, 0x44, 0xAD, 140);
        QTRY_COMPARE(fire->lookProgress(), 1.0);
        QCOMPARE(fire->fill(), mine);
        QCOMPARE(fire->border(), QColor(0x8E, 0x44, 0xAD));
        saveSnapshot(bar(), QStringLiteral("radio_song_card"));
        UiMotion::setAnimationsOff(false);
    }

    // Who is on the air: the status's DJ wins over the one the radio bot names; without one
    // in the status the bot's counts, until the bot says the DJ left. Seen as the DJ's right
    // to launch a vote on the next song.
    void theStatusDjWinsOverTheBots()
    {
        QVERIFY(peerWithTags());
        const QString statusPath = QStringLiteral("/api/vexaria_radio_status.php");
        // Puts the given object in as "live" and closes the outer one, as in
        // {"ok":true,"now_playing":{...},"live":{"is_live":false}}. A later call replaces the
        // answer, and the next poll picks it up.
        const auto status = [&](const char *live) {
            m_web->setResponse(statusPath,
                               {200, QByteArray(R"({"ok":true,"now_playing":{"display":)"
                                                R"("Nacha Pop - Chica de ayer"},"live":)") +
                                         live + '}'});
        };
        status(R"({"is_live":true,"streamer_name":"Mara"})");
        start();
        SongSocialBar *social = openRadioChannel();
        QVERIFY(social);
        const auto bot = [&](const QString &text) {
            m_peer->send(QStringLiteral(":lucero!bot@peer.test PRIVMSG #VexariaRadio :") + text);
        };
        bot(QStringLiteral("🔴 EN VIVO con DJ Ana DJ está al aire"));
        // Waits until the bot's DJ has been taken in. Without this the next check could pass
        // merely because the message had not arrived yet.
        QTRY_COMPARE(m_client.app->liveDj().botName(),
                     std::optional<QString>(QStringLiteral("Ana")));
        QCOMPARE(m_client.app->liveDj().value(), std::optional<QString>(QStringLiteral("Mara")));
        // The vote button follows the DJ that counts: hidden while that is Mara, shown once it is
        // Ana.
        QVERIFY(!social->voteButton()->isVisible());
        QCOMPARE(bar()->badge()->accessibleName(), QStringLiteral("EN VIVO"));

        // The app is not told of the change; it has to find it with its own next poll.
        status(R"({"is_live":false})");
        QTRY_VERIFY_WITH_TIMEOUT(social->voteButton()->isVisible(), 10000);
        QCOMPARE(m_client.app->liveDj().value(), std::optional<QString>(QStringLiteral("Ana")));
        // The badge stays live although the status now says otherwise, because the bot's DJ has
        // taken over.
        QCOMPARE(bar()->badge()->accessibleName(), QStringLiteral("EN VIVO"));
        saveSnapshot(m_client.root.get(), QStringLiteral("radio_bar_bot_dj"));

        bot(QStringLiteral("Ana DJ se desconectó, ahora suena música automatizada"));
        QTRY_VERIFY(!social->voteButton()->isVisible());
        // With the status not live and the bot's DJ gone, nobody is left, so the value is empty
        // and the badge falls back to "AUTO DJ".
        QVERIFY(!m_client.app->liveDj().value());
        QTRY_COMPARE(bar()->badge()->accessibleName(), QStringLiteral("AUTO DJ"));
    }

    void statusPollRunsInRadioChannels()
    {
        m_web->setResponse(QStringLiteral("/api/vexaria_radio_status.php"),
                           {200,
                            R"({"ok":true,"now_playing":{"display":"Nacha Pop - Chica de ayer",)"
                            R"("is_request":true},"live":{"is_live":false}})"});
        start();
        // Login and the station list are done by now, so a poll that did not wait for a radio
        // channel would have been able to show up here.
        QCOMPARE(requestsFor(QStringLiteral("/api/vexaria_radio_status.php")), 0);
        chat()->screenState().openChannel(QStringLiteral("#VexariaRadio"));
        QTRY_VERIFY(m_client.app->radioStatus().polling());
        // The second request matters: one alone could be a single question on opening the channel,
        // not a running poll.
        QTRY_VERIFY(requestsFor(QStringLiteral("/api/vexaria_radio_status.php")) >= 2);
        QTRY_VERIFY(requestsFor(QStringLiteral("/static/plugins/stations.json")) >= 1);
        // The title joins station, song and the mark for a requested song, which comes from
        // is_request in the answer.
        QTRY_COMPARE(bar()->title()->text(),
                     QStringLiteral("Vexaria_Radio · ♪ Nacha Pop - Chica de ayer   ·   Petición"));
        QCOMPARE(bar()->badge()->accessibleName(), QStringLiteral("AUTO DJ"));
        saveSnapshot(m_client.root.get(), QStringLiteral("radio_bar_status"));
        // The same answer again restyles nothing; the light bar of another channel does.
        StyleChanges restyled(bar()->badge());
        const int asked = requestsFor(QStringLiteral("/api/vexaria_radio_status.php"));
        // Two further requests, so that at least one poll has come round again with the same
        // answer before the count is read.
        QTRY_VERIFY(requestsFor(QStringLiteral("/api/vexaria_radio_status.php")) >= asked + 2);
        QCOMPARE(restyled.count, 0);
        chat()->screenState().openChannel(QStringLiteral("#sala"));
        // Also proves that the counter works: the zero above would mean nothing if a real restyle
        // went unseen.
        QTRY_VERIFY(restyled.count > 0);
        QTRY_VERIFY(!m_client.app->radioStatus().polling());
        const int n = requestsFor(QStringLiteral("/api/vexaria_radio_status.php"));
        // At one poll every 300 ms, 800 ms would bring two more requests. One is allowed, as it
        // may have been on its way when the polling stopped.
        QTest::qWait(800);
        QVERIFY(requestsFor(QStringLiteral("/api/vexaria_radio_status.php")) <= n + 1);
        // A channel without the radio's name in it starts the poll again, so the choice does not
        // rest on #VexariaRadio alone.
        chat()->screenState().openChannel(QStringLiteral("#parlanet"));
        QTRY_VERIFY(m_client.app->radioStatus().polling());
    }

    // The station's channel turns the bar dark whatever the theme: the countdown's figures
    // must be light there, not the light theme's dark ink.
    void countdownReadsOnTheDarkBar()
    {
        start();
        // The light theme is set before the channel opens, so the darkness measured below must
        // come from the channel.
        QVERIFY(m_client.root->applyThemePreset(QStringLiteral("Claro")));
        chat()->screenState().openChannel(QStringLiteral("#VexariaRadio"));
        QWidget *countdown = m_client.root->findChild<QWidget *>(QStringLiteral("radioCountdown"));
        QVERIFY(countdown);
        // Being visible is not enough: the height shows that the countdown has been given its room
        // and can be read in a picture.
        QTRY_VERIFY(countdown->isVisible() && countdown->height() > 40);
        // Takes the countdown's area out of a picture of the whole window, so that the bar painted
        // behind it is in the picture too. The position is mapped because grab() wants window
        // coordinates.
        const auto shot = [&] {
            return m_client.root
                ->grab(QRect(countdown->mapTo(m_client.root.get(), QPoint()), countdown->size()))
                .toImage();
        };
        // The bar behind it has turned dark.
        QTRY_VERIFY(QColor(shot().pixel(1, 1)).lightness() < 60);
        // Taken again now that the background is dark, so the count below works on one finished
        // picture.
        const QImage image = shot();
        int light = 0;
        // Lightness runs from 0 to 255. The bar behind was found to be below 60, so pixels above
        // 200 come from what the countdown draws; dark figures would give almost none.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                light += QColor(image.pixel(x, y)).lightness() > 200;
        QVERIFY2(light > 30, qPrintable(QString::number(light)));
    }

    // Made an operator of the radio's channel, the user gets the vote button at once. A poll
    // takes the ring's room while it shows; at every window size its rows keep their height,
    // never overlap, and each can be brought whole into view (scrolled to where room is short).
    void pollTakesTheRingsRoom_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QString>("options"); // as the tag carries them
        // In a message tag \s stands for a space, so the first option reads "Ñandú 日本 💃". The bar
        // separates the options, which makes two here, one of them with letters from several
        // scripts.
        QTest::newRow("two, 1000x700")
            << QSize(1000, 700) << QStringLiteral("Ñandú\\s日本\\s💃|Dos");
        QTest::newRow("four, 760x480") << QSize(760, 480) << QStringLiteral("Uno|Dos|Tres|Cuatro");
        QTest::newRow("four, 1000x700")
            << QSize(1000, 700) << QStringLiteral("Uno|Dos|Tres|Cuatro");
        QTest::newRow("four, 1400x900")
            << QSize(1400, 900) << QStringLiteral("Uno|Dos|Tres|Cuatro");
    }
    void pollTakesTheRingsRoom()
    {
        QFETCH(QSize, window);
        QFETCH(QString, options);
        QVERIFY(peerWithTags());
        startWithASong();
        // The channel is opened at a size that has room for the ring, which must be seen first; at
        // 800 x 500 it is already hidden. The row's own size is set only once the poll is up.
        m_client.root->resize(1000, 700);
        SongSocialBar *social = openRadioChannel();
        QVERIFY(social);
        QWidget *countdown = m_client.root->findChild<QWidget *>(QStringLiteral("radioCountdown"));
        QTRY_VERIFY(countdown && countdown->isVisible());
        QVERIFY(!social->voteButton()->isVisible());
        IRCService &irc = m_client.app->irc();
        // Looks the channel up at each use, so it gives null until the app has it; the wait below
        // checks for that first.
        const auto radio = [&irc] { return irc.chat(QStringLiteral("#vexariaradio")); };
        // The mode change is for a member of the channel, so the own nick must be in its list
        // before the line is sent.
        QTRY_VERIFY(radio() && radio()->listedNick(irc.nick()));
        m_peer->send(QStringLiteral(":srv.test MODE #vexariaradio +o %1").arg(irc.nick()));
        QTRY_VERIFY2(social->voteButton()->isVisible(),
                     qPrintable(radio()->userPrefix(irc.nick()).value_or(QStringLiteral("-"))));
        // The poll comes from Dj, who is therefore brought into the channel and made an operator
        // before it is sent.
        m_peer->send(QStringLiteral(":Dj!u@peer.test JOIN #vexariaradio"));
        m_peer->send(QStringLiteral(":srv.test MODE #vexariaradio +o Dj"));
        QVERIFY(pingThrough(*m_peer));
        m_peer->send(QStringLiteral("@+parlanet/song=poll\\sab3def|60|") + options +
                     QStringLiteral(" :Dj!u@peer.test TAGMSG #vexariaradio"));
        SongPollCard *card = social->pollCard();
        // One more than the separators: "Uno|Dos|Tres|Cuatro" has three of them and four options.
        const int count = int(options.count(u'|')) + 1;
        QTRY_VERIFY(card->isVisible() && card->optionRows().size() == count);
        QTRY_VERIFY(!countdown->isVisible());
        m_client.root->resize(window);
        // Each row whole and apart from the one before it, then each brought into view.
        const auto laidOut = [&]() -> QString {
            const QList<QWidget *> rows = card->optionRows();
            QRect previous;
            for (QWidget *row : rows) {
                // Window coordinates, so that rows can be compared whatever widget they sit in.
                const QRect r(row->mapTo(m_client.root.get(), QPoint(0, 0)), row->size());
                if (row->height() < row->minimumSizeHint().height())
                    return QStringLiteral("row %1 squeezed to %2")
                        .arg(rows.indexOf(row))
                        .arg(r.height());
                // For the first row previous is still a null rectangle, so there is nothing to
                // compare it with.
                if (!previous.isNull() && r.intersects(previous))
                    return QStringLiteral("rows overlap: %1..%2 and %3..%4")
                        .arg(previous.top())
                        .arg(previous.bottom())
                        .arg(r.top())
                        .arg(r.bottom());
                previous = r;
            }
            // A second pass, because scrolling moves the rows: the overlaps above have to be
            // measured before anything is scrolled.
            for (QWidget *row : rows) {
                // Climbs to the nearest scroll area around the row and stops there. If there is
                // none, nothing is scrolled and the row must already be in view.
                for (QWidget *up = row->parentWidget(); up; up = up->parentWidget()) {
                    if (auto *scroll = qobject_cast<QScrollArea *>(up)) {
                        scroll->ensureWidgetVisible(row, 0, 0);
                        break;
                    }
                }
                // The visible region is cut by the widgets around the row, so it matches the row's
                // rectangle only when no edge is hidden.
                if (row->visibleRegion().boundingRect() != row->rect())
                    return QStringLiteral("row %1 cannot be seen whole").arg(rows.indexOf(row));
            }
            return {};
        };
        // An empty text means that the layout is right. It is asked for repeatedly until the
        // resize has settled, and on failure the last text tells which row was wrong.
        QTRY_COMPARE(laidOut(), QString());
        saveSnapshot(m_client.root.get(), QStringLiteral("radio_poll_card_%1_%2x%3")
                                              .arg(count)
                                              .arg(window.width())
                                              .arg(window.height()));
    }

    // A short window gives the ring's room to the channel list, and takes it back when tall.
    void countdownMakesWayOnAShortWindow()
    {
        start();
        chat()->screenState().openChannel(QStringLiteral("#VexariaRadio"));
        QWidget *countdown = m_client.root->findChild<QWidget *>(QStringLiteral("radioCountdown"));
        QVERIFY(countdown);
        QTRY_VERIFY(countdown->isVisible());
        // Resized while the channel stays open, so the ring must answer to the window's height
        // alone, in both directions.
        m_client.root->resize(800, 500);
        QTRY_VERIFY(!countdown->isVisible());
        m_client.root->resize(1280, 800);
        QTRY_VERIFY(countdown->isVisible());
    }

    // Beside the radio's song card the conversation list keeps room for a few rows at the
    // window's first size: the two give way together, and in a tall window the bar takes no
    // more than it asks for.
    void channelListKeepsRoomBesideTheRadio()
    {
        QVERIFY(peerWithTags());
        startWithASong();
        m_client.root->resize(1000, 700);
        SongSocialBar *social = openRadioChannel();
        QVERIFY(social);
        auto *list = m_client.root->findChild<SidebarListView *>();
        QVERIFY(list);
        // The section's title, the channel and its "close all" row show whole.
        const auto threeRows = [list] {
            // Where the rows stand in the list, wherever it is scrolled to.
            const QList<SidebarEntry> &entries = list->sidebarModel()->entries();
            // The position of the "close all" entry among the entries serves as its row in the
            // model.
            int closeAll = 0;
            while (closeAll < entries.size() &&
                   entries.at(closeAll).kind != SidebarEntry::Kind::closeAllChannels)
                ++closeAll;
            // visualRect() is relative to the viewport, so the scroll position is added to get the
            // place in the whole list. The 1 is there because bottom() is the last pixel inside: a
            // row at 60 that is 30 high ends at 89, and needs 90.
            return list->visualRect(list->model()->index(closeAll, 0)).bottom() + 1 +
                   list->verticalScrollBar()->value();
        };
        // Waits until the list is filled, so that the "close all" row can be found when it is
        // measured.
        QTRY_VERIFY(list->model()->rowCount() >= 4);
        // Once the card has come in whole (its ring under it) and the column is laid out.
        QWidget *countdown = m_client.root->findChild<QWidget *>(QStringLiteral("radioCountdown"));
        QTRY_VERIFY(countdown && countdown->isVisible());
        // The size hint grows as the card and its ring come in; measured earlier, the bar would
        // leave the list more room than it really has.
        QTRY_VERIFY(bar()->sizeHint().height() >= 300);
        // Laying out one widget can post a new request for the one around it, so a single round
        // may not reach the outer column. Three rounds carry the change outwards without waiting
        // for the event loop.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // Measured once, without retrying; the message gives the height there is and the height
        // needed.
        QVERIFY2(list->viewport()->height() >= threeRows(),
                     qPrintable(QStringLiteral("%1 < %2")
                                    .arg(list->viewport()->height())
                                    .arg(threeRows())));
        // The song's reactions still show whole.
        for (SongReactionButton *b : social->reactionButtons())
            QTRY_VERIFY2(b->visibleRegion().boundingRect() == b->rect(), qPrintable(b->text()));
        m_client.root->resize(1280, 1100);
        // In a tall window the bar gets exactly the height it asks for, and the rest goes to the
        // list, which must then hold more than twice the three rows.
        QTRY_COMPARE(bar()->height(), bar()->sizeHint().height());
        QTRY_VERIFY(list->viewport()->height() > 2 * threeRows());
    }

    // On the smallest window the song's card still shows its caption and every reaction
    // whole, one above the other, nothing drawn over anything else.
    void songCardFitsASmallWindow()
    {
        QVERIFY(peerWithTags());
        startWithASong();
        // Made small before the channel opens, so the card is laid out in the tight space from the
        // start instead of being squeezed later.
        m_client.root->resize(760, 480);
        SongSocialBar *social = openRadioChannel();
        QVERIFY(social);
        auto *caption = social->findChild<QLabel *>(QStringLiteral("songCaption"));
        QVERIFY(caption);
        QTRY_VERIFY(caption->isVisible());
        // Places a widget in the card's own coordinates, so that the caption, logo and buttons can
        // be compared even when they have different parents.
        const auto at = [social](QWidget *w) {
            return QRect(w->mapTo(social, QPoint(0, 0)), w->size());
        };
        const auto whole = [](QWidget *w) {
            return w->visibleRegion().boundingRect() == w->rect();
        };
        // Retried until the layout has settled; the checks after it read the positions once.
        QTRY_VERIFY(whole(caption));
        // The logo may be hidden at this size, so its place counts only while it is shown.
        if (social->logo()->isVisible())
            QVERIFY(!at(social->logo()).intersects(at(caption)));
        for (SongReactionButton *b : social->reactionButtons()) {
            QVERIFY(b->isVisible());
            QVERIFY2(whole(b), qPrintable(b->text()));
            // The caption is compared with each reaction in turn, so a button that slid up under
            // the text is found by itself.
            QVERIFY(!at(b).intersects(at(caption)));
        }
        saveSnapshot(m_client.root.get(), QStringLiteral("radio_small_window"));
    }
};

// Gives the tests a QApplication. The class with Q_OBJECT stands in this source file, so its moc
// code is included below.
QTEST_MAIN(TestRadioBar)
#include "tst_radio_bar.moc"
