// What the radio bar shows: the now-playing strip, the volume icon, the countdown.
#include "state/radio/radio_view.h"

#include <QTest>

// Feeds hand-made inputs to the RadioView functions and compares the texts, flags and icons they
// return. status() and station() fill the few members a strip depends on, strip_data() combines
// them into StripInputs, and strip() runs each row. Declaring the metatype lets such a struct
// travel through a test table and be fetched again.
Q_DECLARE_METATYPE(RadioView::StripInputs)

namespace {

RadioStatus status(const QString &nowPlaying, bool live = false, bool request = false)
{
    RadioStatus s;
    // Set in every status made here, so an empty nowPlaying means a good answer without a song,
    // not a failed one.
    s.ok = true;
    s.nowPlaying = nowPlaying;
    s.isLive = live;
    s.isRequest = request;
    return s;
}

RadioStation station(const QString &name, std::optional<QString> song = std::nullopt)
{
    RadioStation s;
    s.name = name;
    s.currentSong = song;
    return s;
}

} // namespace

class TestRadioView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void strip_data()
    {
        using In = RadioView::StripInputs;
        QTest::addColumn<In>("in");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("spinner");
        // The request flag adds "Petición" after the song.
        In request{status("A - B", false, true), std::nullopt, station("Vexaria_Radio")};
        QTest::newRow("a request") << request << "AUTO DJ"
                                   << "Vexaria_Radio · ♪ A - B   ·   Petición" << false;
        // Two fallbacks in one row: a blank station name becomes "Vexaria Radio", and an empty
        // song in the status gives way to the station's own, trimmed.
        In live{status("", true), std::nullopt, station(" ", QStringLiteral(" Tema "))};
        QTest::newRow("live without a name, the station's song")
            << live << "EN VIVO"
            << "Vexaria Radio · ♪ Tema" << false;
        // A DJ's name is enough for the live badge, even with no status at all.
        In dj{std::nullopt, QStringLiteral("Nébula"), station("Vexaria_Radio")};
        QTest::newRow("a DJ named by the bot") << dj << "EN VIVO"
                                               << "Vexaria_Radio — En directo" << false;
        // Differs from the loading row in the last flag alone: the text changes to "sin conexión"
        // while the spinner stays.
        In failed{std::nullopt, std::nullopt, station("Vexaria_Radio"), true, true};
        QTest::newRow("failed start") << failed << "AUTO DJ"
                                      << "Vexaria_Radio — sin conexión" << true;
        In loading{std::nullopt, std::nullopt, station("Vexaria_Radio"), true, false};
        QTest::newRow("loading") << loading << "AUTO DJ"
                                 << "Vexaria_Radio — cargando estado…" << true;
        In quiet{status(""), std::nullopt, station("Vexaria_Radio")};
        QTest::newRow("status without a song") << quiet << "AUTO DJ"
                                               << "Vexaria_Radio — En directo" << false;
    }
    void strip()
    {
        QFETCH(RadioView::StripInputs, in);
        QFETCH(QString, badge);
        QFETCH(QString, text);
        QFETCH(bool, spinner);
        const RadioView::Strip s = RadioView::nowPlayingStrip(in);
        QCOMPARE(s.badge, badge);
        // Not a column of its own, because the flag must always agree with the badge.
        QCOMPARE(s.live, badge == QLatin1String("EN VIVO"));
        QCOMPARE(s.text, text);
        QCOMPARE(s.spinner, spinner);
    }

    void volume()
    {
        using V = RadioView::VolumeIcon;
        QCOMPARE(RadioView::volumeIcon(0), V::muted);
        // The limits belong to the upper step: 0.34 is still low and 0.35 is medium, just as 0.7
        // is already full.
        QCOMPARE(RadioView::volumeIcon(0.34), V::low);
        QCOMPARE(RadioView::volumeIcon(0.35), V::medium);
        QCOMPARE(RadioView::volumeIcon(0.7), V::full);
        // 85.5 per cent is rounded up, not cut to 85.
        QCOMPARE(RadioView::volumeLabel(0.855), QStringLiteral("86%"));
        RadioState idle;
        QVERIFY(!RadioView::canStop(idle));
        idle.activeStation = station("x");
        // A selected station is all that was changed in the default state, and it is enough to
        // allow stopping.
        QVERIFY(RadioView::canStop(idle));
    }

    void countdown()
    {
        // 53 minutes past the hour: 60 left; 52 past: 1 left.
        const qint64 hour = 1'700'000'000'000LL / 3'600'000 * 3'600'000;
        QCOMPARE(RadioView::countdownMinutes(hour + 53 * 60'000), 60);
        // Seconds are dropped: the last millisecond of minute 52 still counts as 52, and 53 - 52
        // leaves 1.
        QCOMPARE(RadioView::countdownMinutes(hour + 52 * 60'000 + 59'999), 1);
        QCOMPARE(RadioView::countdownMinutes(hour), 53);
        // The fraction grows as the time runs out: 60 minutes left give 1 - 59/60, about 0.017,
        // and the last minute gives 1.
        QCOMPARE(RadioView::countdownFraction(60), 1.0 - 59.0 / 60.0);
        QCOMPARE(RadioView::countdownFraction(1), 1.0);
        QCOMPARE(RadioView::countdownSeconds(hour + 15'000), QStringLiteral("45"));
        // A whole minute reads "00", not "60".
        QCOMPARE(RadioView::countdownSeconds(hour), QStringLiteral("00"));
    }
};

QTEST_GUILESS_MAIN(TestRadioView)
#include "tst_radio_view.moc"
