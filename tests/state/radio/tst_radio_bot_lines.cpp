// The radio bot's lines: which card a line makes, and the texts each card shows.
#include "state/radio/radio_bot_lines.h"

#include <QTest>

using namespace RadioBotLines;

// Runs the radio line parsers on sample chat lines and compares what they return. The table-driven
// tests come in pairs: a function ending in _data fills the rows, and its partner fetches one row
// and makes one comparison or a few. Nothing is shared between tests, because the parsers are free
// functions that take a message or a text and hand back a value. The metatype declaration lets a
// card kind travel as a column of those tables.
Q_DECLARE_METATYPE(RadioBotLines::CardKind)

namespace {

// Only the system flag has a default, so a row must choose nick, channel and text. The time is the
// moment of the call, and no expectation here depends on it.
ChatMessage line(const QString &nick, const QString &channel, const QString &text,
                 bool system = false)
{
    ChatMessage m(nick, channel, text, Timestamp::now());
    m.isSystem = system;
    return m;
}

// Kept apart from the digits that follow it: a hex escape takes in every hex digit it meets, so
// "\x0304Ahora" in one literal would swallow "04A". Being a QString, it also makes + join strings
// with plain literals.
const QString kC = QStringLiteral("\x03");

} // namespace

class TestRadioBotLines : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows with kind none matter as much as the others: each changes one condition of a line
    // that would otherwise make a card.
    void cardKindOfLine_data()
    {
        QTest::addColumn<QString>("nick");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("system");
        QTest::addColumn<CardKind>("kind");
        const QString ch = QStringLiteral("#VexariaRadio");
        QTest::newRow("now playing, names in any case")
            << "Lucero" << ch << "Ahora sonando: Artista - Tema" << false << CardKind::nowPlaying;
        QTest::newRow("note sign and sonando") << "lucero" << ch << "♪ Sonando Tema" << false
                                               << CardKind::nowPlaying;
        QTest::newRow("song bot may say what plays")
            << "VexariaSong" << ch << "Ahora sonando X - Y" << false << CardKind::nowPlaying;
        // The second bot counts for nowPlaying only; the same sort of greeting from the first bot
        // makes a welcome card.
        QTest::newRow("song bot announces nothing else")
            << "vexariasong" << ch << "Bienvenido al universo musical" << false << CardKind::none;
        // Without its colour codes this reads "Ahora  sonando A - B", with two blanks, so the
        // match has to accept a run of blanks.
        QTest::newRow("colours and double blank")
            << "lucero" << ch << kC + "04Ahora" + kC + "  " + kC + "12,01sonando" + kC + " A - B"
            << false << CardKind::nowPlaying;
        // This text has the words of both cards, so the result depends on nowPlaying being tested
        // before djLive.
        QTest::newRow("now playing wins over live")
            << "lucero" << ch << "Ahora sonando en vivo el DJ Mara al aire" << false
            << CardKind::nowPlaying;
        QTest::newRow("dj live") << "lucero" << ch << "🔴 EN VIVO: DJ Mara está al aire" << false
                                 << CardKind::djLive;
        // Needs both the disconnection and the automated music; the next two rows give one each
        // and get no card.
        QTest::newRow("automated") << "lucero" << ch
                                   << "Invitado dj se desconectó, ahora música automatizada"
                                   << false << CardKind::automated;
        QTest::newRow("disconnect without automated")
            << "lucero" << ch << "Invitado dj se desconectó" << false << CardKind::none;
        QTest::newRow("automated without disconnect")
            << "lucero" << ch << "Música automatizada toda la noche" << false << CardKind::none;
        QTest::newRow("welcome") << "lucero" << ch << "¡Bienvenida, Ana!" << false
                                 << CardKind::welcome;
        QTest::newRow("other channel") << "lucero" << "#parlanet" << "Ahora sonando: A - B"
                                       << false << CardKind::none;
        // One letter away from the bot's nick: the whole nick has to match.
        QTest::newRow("other sender") << "lucera" << ch << "Ahora sonando: A - B" << false
                                      << CardKind::none;
        // A system line makes no card even with the right nick, channel and text.
        QTest::newRow("system line") << "lucero" << ch << "Ahora sonando: A - B" << true
                                     << CardKind::none;
        QTest::newRow("plain bot chatter") << "lucero" << ch << "hola a todos" << false
                                           << CardKind::none;
    }
    void cardKindOfLine()
    {
        QFETCH(QString, nick);
        QFETCH(QString, channel);
        QFETCH(QString, text);
        QFETCH(bool, system);
        QFETCH(CardKind, kind);
        // No nicks are passed, so the default pair of bots applies.
        QCOMPARE(cardKind(line(nick, channel, text, system)), kind);
    }

    // The bots are network settings: another network's bot nick is trusted instead.
    void botNicksComeFromTheCaller()
    {
        // The given pair replaces the defaults instead of adding to them: "Faro" matches "faro"
        // whatever its case, and "lucero" no longer makes a card.
        const BotNicks nicks{QStringLiteral("faro"), QStringLiteral("cancion")};
        const QString ch = QStringLiteral("#vexariaradio");
        QCOMPARE(cardKind(line("Faro", ch, "Ahora sonando: A - B"), nicks), CardKind::nowPlaying);
        QCOMPARE(cardKind(line("lucero", ch, "Ahora sonando: A - B"), nicks), CardKind::none);
    }

    void splitsNowPlaying_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("lead");
        QTest::addColumn<QString>("rest");
        QTest::newRow("prefix with colon") << "Ahora sonando: Artista - Tema" << "Artista"
                                           << "Tema";
        // The note, the prefix and the dash after it all go, which leaves no dash to split at:
        // lead is empty and the closing note stays in rest.
        QTest::newRow("note and dash prefix") << "♪ Ahora sonando — Tema ♪" << "" << "Tema ♪";
        // The em dash is preferred even when a hyphen comes earlier; splitting at the hyphen would
        // give "A" and "B — C".
        QTest::newRow("em dash before hyphen") << "A - B — C" << "A - B" << "C";
        QTest::newRow("hyphen without blank after") << "Artista -Tema" << "Artista" << "Tema";
        // With nothing before the dash there is no lead, and the text keeps its dash.
        QTest::newRow("dash at the start") << "- Tema" << "" << "- Tema";
        QTest::newRow("colours stripped") << kC + "04Nacha Pop" + kC + " – Chica de ayer"
                                          << "Nacha Pop" << "Chica de ayer";
    }
    void splitsNowPlaying()
    {
        QFETCH(QString, text);
        QFETCH(QString, lead);
        QFETCH(QString, rest);
        const auto split = splitNowPlaying(text);
        // Checked before the two parts are read, since an empty optional must not be dereferenced;
        // a failed QVERIFY leaves the function.
        QVERIFY(split);
        QCOMPARE(split->first, lead);
        QCOMPARE(split->second, rest);
    }

    void nothingLeftIsNoSplit()
    {
        // Only notes, prefix and blanks here, so the result is an empty optional and not a pair of
        // empty strings.
        QVERIFY(!splitNowPlaying(QStringLiteral("♪♫ Ahora sonando:  ")));
        // The card then shows the stripped text alone, in the bold line.
        const CardTexts t = cardTexts(CardKind::nowPlaying, QStringLiteral("♪ Ahora sonando "));
        QVERIFY(t.lead.isEmpty());
        QCOMPARE(t.rest, QStringLiteral("♪ Ahora sonando"));
    }

    // Both kinds fill the same djName field but fall back differently: djLive shows the whole
    // text, automated shows "DJ".
    void extractsDjNames_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<CardKind>("kind");
        QTest::addColumn<QString>("name");
        // The name may have several words, and the second "DJ" is not part of it.
        QTest::newRow("live, name then dj")
            << "EN VIVO ahora: DJ Mara Luz DJ está al aire" << CardKind::djLive << "Mara Luz";
        QTest::newRow("live, plain") << "🔴 En vivo el DJ Toni está al aire" << CardKind::djLive
                                     << "Toni";
        QTest::newRow("live, no name: the whole text")
            << "En vivo, el dj ya al aire" << CardKind::djLive << "En vivo, el dj ya al aire";
        QTest::newRow("gone") << "Invitado dj se desconectó, ahora música automatizada"
                              << CardKind::automated << "Invitado";
        // The word before "dj" is taken as it stands, even an article.
        QTest::newRow("gone, no name") << "El dj se desconectó. Música automatizada"
                                       << CardKind::automated << "El";
        QTest::newRow("gone, unmatched: DJ") << "Se desconectó el dj. Automatizada"
                                             << CardKind::automated << "DJ";
    }
    void extractsDjNames()
    {
        QFETCH(QString, text);
        QFETCH(CardKind, kind);
        QFETCH(QString, name);
        QCOMPARE(cardTexts(kind, text).djName, name);
    }

    void welcomeShowsStrippedText()
    {
        // Two bold codes, a run of three blanks and a closing tab: the codes vanish, the run
        // shrinks to one blank and the ends are trimmed.
        const QString raw = QStringLiteral("\x02¡Bienvenida\x02 a   Vexaria Radio!\t ");
        QCOMPARE(cardTexts(CardKind::welcome, raw).welcome,
                 QStringLiteral("¡Bienvenida a Vexaria Radio!"));
        // The literal is split so that the escape ends at 04 and does not take in FF00AA. The code
        // goes together with its six colour digits, and so does the replacement character.
        QCOMPARE(stripRadioFormatting(QStringLiteral("\x04" "FF00AAhola\uFFFD")),
                 QStringLiteral("hola"));
    }
};

QTEST_GUILESS_MAIN(TestRadioBotLines)
#include "tst_radio_bot_lines.moc"
