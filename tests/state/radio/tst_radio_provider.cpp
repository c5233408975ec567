// The radio's state: stations, favourites, volume and the refreshes from the web, against a
// local HTTP peer.
#include "services/radio/radio_service.h"
#include "services/radio/radio_web.h"
#include "state/app/preference_store.h"
#include "state/radio/radio_notifiers.h"
#include "state/radio/radio_provider.h"
#include "support/local_http_peer.h"
#include "support/temp_home.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>
#include <qcoro/qcorotask.h>

// Runs the radio state against a peer whose replies the tests choose. init() puts up a new home,
// peer and preference store for each run; a provider test then writes the preferences or canned
// replies it needs and calls make(), which builds the service, the status notifier and the
// provider on top of them. Refreshes and steps are coroutines, so QCoro::waitFor runs them to
// their end before value() is compared. The status notifier is also tested by itself, without a
// provider.
class TestRadioProvider : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<LocalHttpPeer> m_peer;
    std::unique_ptr<PreferenceStore> m_prefs;
    // Held by value, so it outlives the provider and the notifiers that are handed it, and it is
    // shared by all tests of a run.
    QNetworkAccessManager m_network;
    std::unique_ptr<RadioService> m_service;
    std::unique_ptr<RadioStatusNotifier> m_status;
    std::unique_ptr<RadioProvider> m_radio;

    // Reads the peer's address at the moment of the call, so m_peer has to exist and be listening
    // first.
    NetworkConfig config() const
    {
        NetworkConfig c;
        c.pointWebEndpointsAt(m_peer->baseUrl().toString());
        return c;
    }
    // Preferences a test wants loaded must be set before this call, because the provider reads
    // them while it runs. Call it once per test: a second call would replace the service and the
    // status notifier while the old provider still refers to them.
    RadioProvider &make()
    {
        m_service = std::make_unique<RadioService>();
        m_status = std::make_unique<RadioStatusNotifier>(&m_network, config().webApiBase);
        m_radio =
            std::make_unique<RadioProvider>(*m_prefs, m_network, config(), *m_service, *m_status);
        QTest::qWait(0); // the preferences load on the next turn
        // A second pass delivers what the first turn may have queued.
        QCoreApplication::processEvents();
        return *m_radio;
    }
    // A later call for the same path replaces the reply, which is how statusRefresh() turns a good
    // answer into a failing one.
    void serveJson(const QString &path, const QByteArray &body, int status = 200)
    {
        LocalHttpPeer::Response r;
        r.status = status;
        r.body = body;
        m_peer->setResponse(path, r);
    }
    // Keeps the order, so one comparison covers the number of stations, their names and their
    // sequence.
    QStringList names(const QList<RadioStation> &stations) const
    {
        QStringList out;
        for (const RadioStation &s : stations)
            out.append(s.name);
        return out;
    }

private Q_SLOTS:
    // QTest calls this before each test function, and before each row of those with a data table.
    // If a check fails here, the test itself is not run.
    void init()
    {
        m_home = std::make_unique<TempHome>();
        m_peer = std::make_unique<LocalHttpPeer>();
        QVERIFY(m_peer->listen());
        m_prefs = std::make_unique<PreferenceStore>(m_home->configPath() + "/prefs.json");
        m_prefs->load();
    }
    // The provider goes first because it refers to the other objects. m_home is left alone until
    // the next init() replaces it, so it outlives the store whose file lies under it.
    void cleanup()
    {
        m_radio.reset();
        m_status.reset();
        m_service.reset();
        m_prefs.reset();
        m_peer.reset();
    }

    void builtInStations()
    {
        const QList<RadioStation> a = RadioStations::builtInStations(config());
        // The private station's name and key come from a default NetworkConfig, so this holds
        // whatever they are set to.
        QCOMPARE(names(a), (QStringList{"Vexaria_Radio", NetworkConfig().privateDjStationName}));
        QCOMPARE(a[0].source, m_peer->url("/listen/vexaria_radio/radio.mp3").toString());
        QCOMPARE(a[0].salon, std::optional<QString>("#VexariaRadio"));
        QCOMPARE(a[1].source,
                 m_peer->url("/listen/" + NetworkConfig().privateDjStationKey + "/radio.mp3")
                     .toString());
        // The mapping is case-sensitive: "Coralia" becomes the main station, while "coralia" comes
        // back unchanged.
        QCOMPARE(RadioStations::mapLegacyStationName(QStringLiteral("Coralia")),
                 QStringLiteral("Vexaria_Radio"));
        QCOMPARE(RadioStations::mapLegacyStationName(QStringLiteral("coralia")),
                 QStringLiteral("coralia"));
    }

    // Legacy names load as the main station and are written back so.
    void legacyPreferencesAreMapped()
    {
        // Three entries come out as one: a name that turns up again after mapping is kept once.
        m_prefs->setString("radio_starred", R"(["Callejera","Vexaria_Radio","Melodar"])");
        m_prefs->setString("radio_active", "Coralia");
        m_prefs->setDouble("radio_volume", 0.4);
        RadioProvider &radio = make();
        QCOMPARE(radio.value().starred, QStringList{"Vexaria_Radio"});
        QCOMPARE(radio.value().volume, 0.4);
        QCOMPARE(radio.value().activeStation->name, QStringLiteral("Vexaria_Radio"));
        // No setter was called since make(), so loading by itself has to write the mapped names
        // back to the store.
        QCOMPARE(m_prefs->getString("radio_active"), QStringLiteral("Vexaria_Radio"));
        QCOMPARE(m_prefs->getString("radio_starred"), QStringLiteral(R"(["Vexaria_Radio"])"));
    }

    void volumeMuteAndFavouritesAreSaved()
    {
        RadioProvider &radio = make();
        // Values above the range are clamped, so 1.5 is held as 1.0.
        radio.setVolume(1.5);
        QCOMPARE(radio.value().volume, 1.0);
        radio.setVolume(0.3);
        radio.toggleMute();
        QCOMPARE(radio.value().volume, 0.0);
        radio.toggleMute(); // from 0 back to 0.85, not to what it was
        QCOMPARE(radio.value().volume, 0.85);
        // The volume reached by unmuting has to be in the store too, not just in the state.
        QCOMPARE(m_prefs->getDouble("radio_volume"), 0.85);
        // A copy, so the toggles below cannot change the station they are called with.
        const RadioStation main = radio.value().stations.first();
        radio.toggleFavourite(main);
        QVERIFY(radio.isFavourite(main));
        radio.toggleFavourite(main);
        QVERIFY(!radio.isFavourite(main));
        // Removing the last favourite stores an empty JSON array rather than an empty string.
        QCOMPARE(m_prefs->getString("radio_starred"), QStringLiteral("[]"));
    }

    // Next and previous go through every station with fewer than two favourites, else through
    // the favourites; without a selection next takes the first, previous the last.
    void stepCyclesTheCandidates()
    {
        RadioProvider &radio = make();
        const QList<RadioStation> all = radio.value().stations;
        // With nothing stored, the first station is selected from the start.
        QCOMPARE(radio.value().activeStation->name, all[0].name);
        QCoreApplication::processEvents();
        // There are two stations, so the steps also cover the wrap at both ends: 0 to 1, then 1
        // back to 0, then one step back from 0 to 1.
        QCoro::waitFor(radio.step(1));
        QCOMPARE(radio.value().activeStation->name, all[1].name);
        QCoro::waitFor(radio.step(1));
        QCOMPARE(radio.value().activeStation->name, all[0].name);
        QCoro::waitFor(radio.step(-1));
        QCOMPARE(radio.value().activeStation->name, all[1].name);
        radio.toggleFavourite(all[1]); // one favourite: still all stations
        QCoro::waitFor(radio.step(1));
        // Had the single favourite been the whole candidate list, the step would have stayed on
        // all[1].
        QCOMPARE(radio.value().activeStation->name, all[0].name);
        // Stepping while stopped moves the selection and does not start playback.
        QVERIFY(!radio.value().isPlaying);
    }

    // The file enriches the built-in stations; it never adds or removes one.
    void stationListMerge_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("genre");
        QTest::addColumn<QString>("song");
        // "Nueva" is not a built-in station, so the list must still hold two afterwards. The song
        // is read from "current_song" here and from "currentArtistSong" in the next row.
        QTest::newRow("enriched")
            << QByteArray(R"([{"name":"Vexaria_Radio","genre":"POP","bitrate":320,)"
                          R"("current_song":"A - B"},{"name":"Nueva","source":"x"}])")
            << "POP"
            << "A - B";
        QTest::newRow("no genre keeps the built-in one")
            << QByteArray(R"([{"name":"Vexaria_Radio","currentArtistSong":"C"}])") << "VARIEDAD"
            << "C";
        // Valid JSON of the wrong shape is ignored as a whole: the name matches a station, yet
        // genre "X" is not taken.
        QTest::newRow("not an array")
            << QByteArray(R"({"name":"Vexaria_Radio","genre":"X"})") << "VARIEDAD"
            << "";
    }
    void stationListMerge()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, genre);
        QFETCH(QString, song);
        serveJson("/static/plugins/stations.json", body);
        RadioProvider &radio = make();
        QCoro::waitFor(radio.refreshStations());
        const QList<RadioStation> s = radio.value().stations;
        QCOMPARE(s.size(), 2);
        // value_or() turns a missing value into an empty string, so a row can expect "no song" as
        // "".
        QCOMPARE(s[0].genre.value_or(QString()), genre);
        QCOMPARE(s[0].currentSong.value_or(QString()), song);
        // The active station is a member of its own beside the list, so the merge has to reach
        // both.
        QCOMPARE(radio.value().activeStation->currentSong.value_or(QString()), song);
    }

    void mainNowPlaying_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("song");
        QTest::addColumn<QString>("description");
        // The description while nobody is live; a live show appends its marker to this text.
        const QString base = QStringLiteral("Vexaria Radio - Canal #VexariaRadio en IRC Parlanet");
        // The artist is trimmed before the parts are joined: " Nacha Pop " and "Chica" give "Nacha
        // Pop - Chica".
        QTest::newRow("song")
            << QByteArray(R"({"now_playing":{"song":{"artist":" Nacha Pop ","title":"Chica"}}})")
            << "Nacha Pop - Chica" << base;
        // A live show wins over the song: "X" is in the reply but does not appear.
        QTest::newRow("live with a streamer")
            << QByteArray(R"({"now_playing":{"song":{"text":"X"}},"live":{"is_live":true,)"
                          R"("streamer_name":"Nébula"}})")
            << "En directo: Nébula" << base + " 🔴 EN VIVO (Nébula)";
        // Without a streamer's name the song line becomes a general one and the description gets
        // no brackets.
        QTest::newRow("live without one") << QByteArray(R"({"live":{"is_live":true}})")
                                          << "Emisión en directo" << base + " 🔴 EN VIVO";
    }
    void mainNowPlaying()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, song);
        QFETCH(QString, description);
        serveJson("/api/nowplaying/vexaria_radio", body);
        RadioProvider &radio = make();
        QCoro::waitFor(radio.refreshMainNowPlaying());
        QCOMPARE(radio.value().stations[0].currentSong.value_or(QString()), song);
        QCOMPARE(radio.value().stations[0].description, description);
        QCOMPARE(radio.value().activeStation->currentSong.value_or(QString()), song);
    }

    void failureNotice()
    {
        // An error that mentions CORS is replaced by fixed advice, so its own wording does not
        // reach the user.
        QCOMPARE(RadioProvider::playFailureText("Vexaria_Radio", "El servidor puede tener "
                                                                 "restricciones CORS"),
                 QStringLiteral("No se pudo reproducir Vexaria_Radio\n\nEl servidor de radio "
                                "puede tener restricciones de CORS.\nIntenta con otra estación."));
        // The sixth of 221 letters is replaced by a newline, a tab and a blank, 223 characters in
        // all. The run of white space shrinks to one blank, which leaves 221, one more than is
        // kept.
        const QString text =
            RadioProvider::playFailureText("X", QString(221, u'a').replace(5, 1, "\n\t "));
        QVERIFY(text.contains(QStringLiteral("Error: ") + QString(5, u'a') + u' '));
        // Takes the text from "Error: " to the end of that line. This works because the newline
        // inside the error has already become a blank.
        const QString cut = text.section(QStringLiteral("Error: "), 1).section(u'\n', 0, 0);
        // 220 characters of the error plus the ellipsis.
        QCOMPARE(cut.size(), 221);
        QVERIFY(cut.endsWith(QStringLiteral("…")));
    }

    // Status: the parse, the server's error texts and HTTP failures; a failure keeps the
    // last status.
    void statusRefresh_data()
    {
        QTest::addColumn<int>("http");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        // The rows describe the second reply, which arrives after a good one. Here the server's
        // own text is preferred to the general message of the next row.
        QTest::newRow("ok false with an error")
            << 200 << QByteArray(R"({"error":"Sin datos"})") << "Sin datos";
        QTest::newRow("ok missing") << 200 << QByteArray("{}") << "Estado de radio no disponible";
        // The same body with status 200 gives the "no disponible" text, so the HTTP status has to
        // be looked at before the body.
        QTest::newRow("503") << 503 << QByteArray("{}") << "HTTP 503";
        // A number where text is expected makes the whole reply invalid, although "ok" is true.
        QTest::newRow("mistyped member")
            << 200 << QByteArray(R"({"ok":true,"now_playing":{"display":5}})")
            << "Respuesta de estado de radio no válida";
    }
    void statusRefresh()
    {
        QFETCH(int, http);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        RadioStatusNotifier status(&m_network, m_peer->baseUrl().toString());
        serveJson(
            "/api/vexaria_radio_status.php",
            R"({"ok":true,"channel":"#VexariaRadio","live":{"is_live":true,"streamer_name":""},)"
            R"("now_playing":{"display":"A - B","is_request":true},"playing_next":{"display":"C"},)"
            R"("listeners":{"current":3},"lucero":{"commands":[{"command":".pedir"}]}})");
        QCoro::waitFor(status.refresh());
        // Checked before the status is dereferenced below.
        QVERIFY(status.value().status);
        QCOMPARE(status.value().status->nowPlaying, QStringLiteral("A - B"));
        // The flag alone decides: the streamer's name is empty in this reply.
        QVERIFY(status.value().status->isLive);
        QVERIFY(status.value().status->isRequest);
        QCOMPARE(status.value().status->playingNext, std::optional<QString>("C"));
        serveJson("/api/vexaria_radio_status.php", body, http);
        QCoro::waitFor(status.refresh());
        QCOMPARE(status.value().error, std::optional<QString>(error));
        // A failed refresh must clear the loading flag as well, or the state would seem busy for
        // good.
        QVERIFY(!status.value().loading);
        QCOMPARE(status.value().status->nowPlaying, QStringLiteral("A - B"));
    }

    void statusPollsOnlyWhenAsked()
    {
        RadioStatusNotifier status(&m_network, m_peer->baseUrl().toString(), {200, 2000});
        serveJson("/api/vexaria_radio_status.php", R"({"ok":true})");
        status.startPolling();
        QVERIFY(status.polling());
        // Waiting for three requests shows that polling repeats and is not a single refresh.
        QVERIFY(m_peer->waitForRequests(3));
        status.stopPolling();
        // Gives a request that was already on its way when polling stopped time to arrive before
        // the count is taken.
        QTest::qWait(50);
        const qsizetype n = m_peer->requests().size();
        QTest::qWait(500);
        QCOMPARE(m_peer->requests().size(), n);
    }
};

// Needs an event loop for the network but no GUI, so it can run without a display.
QTEST_GUILESS_MAIN(TestRadioProvider)
#include "tst_radio_provider.moc"
