// Sharing the radio's song from the own profile: the song chosen, the three lines sent, and
// which profiles carry the radio sections.
#include "state/radio/radio_share.h"

#include <QTest>

// Checks the wording and the visibility rules of RadioShare by calling its functions directly,
// with no service, network or stored state. Two tables pair inputs with expected results, and the
// last test covers single texts and the fallback for a missing song.
class TestRadioShare : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sharedText_data()
    {
        QTest::addColumn<QString>("station");
        QTest::addColumn<QString>("current");
        // A QString column cannot say "no value", so this flag tells sharedText() when to pass
        // nullopt.
        QTest::addColumn<bool>("hasCurrent");
        QTest::addColumn<QString>("cardSong");
        QTest::addColumn<QString>("text");
        // The current song is trimmed and wins over the card's "Otra".
        QTest::newRow("main station, song now")
            << "Vexaria_Radio" << "  Nacha Pop - Chica de ayer " << true << "Otra"
            << "🎵 🎶 ¡Escuchando ahora en Vexaria_Radio! 🎶 🎵\n▶️ Nacha Pop - Chica de ayer\n"
               "📻 ¡Únete a escuchar en #VexariaRadio! 🎧";
        // The placeholder "Sin información" counts as no song, so the card's song is used. The
        // station is recognised despite the case and the blank, and the heading keeps the spelling
        // it was given.
        QTest::newRow("spelled with a blank, any case, the card's song")
            << "VEXARIA radio" << "Sin información" << true << "Tema"
            << "🎵 🎶 ¡Escuchando ahora en VEXARIA radio! 🎶 🎵\n▶️ Tema\n"
               "📻 ¡Únete a escuchar en #VexariaRadio! 🎧";
        // With no song on either side the placeholder itself is sent, and a station other than the
        // main one loses the invitation to the channel.
        QTest::newRow("other station, no song anywhere")
            << "Sesión de Nébula" << "" << false << "Sin información"
            << "🎵 🎶 ¡Escuchando ahora en Sesión de Nébula! 🎶 🎵\n▶️ Sin información\n📻 🎧";
    }
    void sharedText()
    {
        QFETCH(QString, station);
        QFETCH(QString, current);
        QFETCH(bool, hasCurrent);
        QFETCH(QString, cardSong);
        QFETCH(QString, text);
        const QString song = RadioShare::songToShare(
            hasCurrent ? std::optional<QString>(current) : std::nullopt, cardSong);
        QCOMPARE(RadioShare::shareText(station, song), text);
    }

    void sectionsByProfile_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("own");
        QTest::addColumn<bool>("radio");
        QTest::addColumn<bool>("requests");
        // Nicks are compared without regard to case.
        QTest::newRow("own, other case") << "ANA" << "Ana" << true << true;
        // The bot's profile shows the requests but not the radio section.
        QTest::newRow("the radio bot") << "Lucero" << "Ana" << false << true;
        QTest::newRow("someone else") << "Bob" << "Ana" << false << false;
        // Two empty names are equal, yet they must not count as the own profile.
        QTest::newRow("not connected") << "" << "" << false << false;
    }
    void sectionsByProfile()
    {
        QFETCH(QString, profile);
        QFETCH(QString, own);
        QFETCH(bool, radio);
        QFETCH(bool, requests);
        QCOMPARE(RadioShare::showsRadioSection(profile, own), radio);
        QCOMPARE(RadioShare::showsRequestSection(profile, own, QStringLiteral("lucero")), requests);
    }

    void buttonAndShownSong()
    {
        QCOMPARE(RadioShare::shareButtonText(QStringLiteral("Bob")),
                 QStringLiteral("Enviar canción a Bob"));
        // An empty target means there is no channel to send to, so the button explains that
        // instead.
        QCOMPARE(RadioShare::shareButtonText(QString()), QStringLiteral("Debes estar en un canal"));
        QCOMPARE(RadioShare::shownSong(QStringLiteral("   ")), QStringLiteral("Sin información"));
        QCOMPARE(RadioShare::shownSong(std::nullopt), QStringLiteral("Sin información"));
    }
};

QTEST_MAIN(TestRadioShare)
#include "tst_radio_share.moc"
