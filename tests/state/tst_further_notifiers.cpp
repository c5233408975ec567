// Reduced motion, role badges, the radio's song and reactions, and the colour theme.
#include "services/irc_service.h"
#include "state/preference_store.h"
#include "state/radio_notifiers.h"
#include "state/reduce_motion_notifier.h"
#include "state/role_badges.h"
#include "state/theme_notifier.h"
#include "support/temp_home.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <memory>

// Checks small state notifiers and the static helpers behind them by setting their inputs directly
// and reading value() and the changed signal. Preference tests each open their own store file,
// while the song tests share one IRC service and feed a radio notifier by hand, so a song change
// travels from the radio to the song state and on to the service's message listeners. Theme tests
// depend on the event loop, since some themes are applied in a later turn and others at once. The
// metatype declarations serve the QTest tables that carry these structs as columns.
Q_DECLARE_METATYPE(RadioStatus)
Q_DECLARE_METATYPE(ColorTheme)

namespace {

// Builds a status with ok set, as a song change needs. The channel keeps its default, so a test
// that checks where the summary is posted has to set it.
RadioStatus onAir(const QString &nowPlaying, const QString &artist = {}, const QString &title = {})
{
    RadioStatus s;
    s.ok = true;
    s.nowPlaying = nowPlaying;
    s.artist = artist;
    s.title = title;
    return s;
}

// Copies the whole state, replaces the status and sets it back, so the other fields, such as
// loading, keep their values. An empty optional clears the status.
void setStatus(RadioStatusNotifier &radio, const std::optional<RadioStatus> &status)
{
    RadioStatusState state = radio.value();
    state.status = status;
    radio.set(state);
}

// Fills in the name and the primary colour alone. The small numbers used as colours work as tags:
// a check on primary tells which theme of a list was picked.
ColorTheme theme(const QString &name, quint32 primary)
{
    ColorTheme t;
    t.name = name;
    t.primary = primary;
    return t;
}

} // namespace

// QTest runs every slot on one object, so the members live across tests: the file counter keeps
// growing and the service keeps whatever is still registered on it.
class TestFurtherNotifiers : public QObject
{
    Q_OBJECT

    TempHome m_home;
    int m_files = 0;

    // Counts up before building the name, so the calls use prefs-1.json, prefs-2.json and so on,
    // and nothing stored by one test is read by the next. Notifiers are given a reference to the
    // store, so the returned pointer must be declared before them and outlive them.
    std::unique_ptr<PreferenceStore> freshPreferences()
    {
        auto prefs = std::make_unique<PreferenceStore>(
            m_home.configPath() + QStringLiteral("/prefs-%1.json").arg(++m_files));
        prefs->load();
        return prefs;
    }

    IRCService m_service;

private Q_SLOTS:
    void reduceMotion_data()
    {
        QTest::addColumn<bool>("system");
        // The optional has three states: empty leaves the key out of the store so that the system
        // setting decides, while a stored false must still beat a system true.
        QTest::addColumn<std::optional<bool>>("stored");
        QTest::addColumn<bool>("expected");
        QTest::newRow("system on, nothing stored") << true << std::optional<bool>() << true;
        QTest::newRow("system off, nothing stored") << false << std::optional<bool>() << false;
        QTest::newRow("stored off wins") << true << std::optional<bool>(false) << false;
        QTest::newRow("stored on wins") << false << std::optional<bool>(true) << true;
    }

    void reduceMotion()
    {
        QFETCH(bool, system);
        QFETCH(std::optional<bool>, stored);
        QFETCH(bool, expected);
        auto prefs = freshPreferences();
        // Written before the notifier is built, because its value is checked straight after
        // construction.
        if (stored)
            prefs->setBool(QString::fromLatin1(ReduceMotionNotifier::kKey), *stored);
        ReduceMotionNotifier notifier(*prefs, system);
        QCOMPARE(notifier.value(), expected);

        QSignalSpy changed(&notifier, &StateNotifier::changed);
        // Setting the opposite of the expected value makes this a real change in every row, so
        // exactly one signal is due.
        notifier.setReduceMotion(!expected);
        QCOMPARE(notifier.value(), !expected);
        QCOMPARE(changed.count(), 1);
        // The fallback passed here is the opposite of the wanted value, so a key that was not
        // written fails the check instead of passing by default.
        QCOMPARE(prefs->getBool(QString::fromLatin1(ReduceMotionNotifier::kKey), expected),
                 !expected);
    }

    void roleBadgesInOrder()
    {
        const RoleBadges badges;
        // Comparing all the badges as one list also catches two that have been swapped.
        const QStringList all{badges.owner, badges.admin,  badges.op,   badges.halfOp,
                              badges.voice, badges.member, badges.robot};
        QCOMPARE(all, (QStringList{QStringLiteral("👑"), QStringLiteral("🛡️"),
                                   QStringLiteral("⚡"), QStringLiteral("🎵"), QStringLiteral("⭐"),
                                   QStringLiteral("👤"), QStringLiteral("🤖")}));
    }

    void radioStatusStartsEmpty()
    {
        RadioStatusNotifier radio;
        QCOMPARE(radio.value().status, std::nullopt);
        QVERIFY(!radio.value().loading);
        // Building the notifier does not start the refresh timer, so the tests that create one can
        // set each status themselves.
        QVERIFY(!radio.refreshTimer().isActive());
    }

    void songTitle_data()
    {
        QTest::addColumn<RadioStatus>("status");
        QTest::addColumn<QString>("title");
        // The song line is trimmed and beats the artist, which is filled in here to show that it
        // is ignored.
        QTest::newRow("now playing wins")
            << onAir(QStringLiteral("  A - B "), QStringLiteral("X")) << QStringLiteral("A - B");
        // A song line of one space counts as empty, so the title is built from the artist and
        // title, each trimmed.
        QTest::newRow("artist and title")
            << onAir(QStringLiteral(" "), QStringLiteral(" Rosalía "), QStringLiteral("Malamente"))
            << QStringLiteral("Rosalía - Malamente");
        // Without an artist the separator is left out too: the result is Solo, not a dash followed
        // by Solo.
        QTest::newRow("title only")
            << onAir({}, {}, QStringLiteral("Solo")) << QStringLiteral("Solo");
        QTest::newRow("nothing") << onAir({}) << QString();
    }

    void songTitle()
    {
        QFETCH(RadioStatus, status);
        QFETCH(QString, title);
        QCOMPARE(SongSocialNotifier::songTitleOf(status), title);
    }

    // The key must not depend on how a station spaces or capitalises a title. Outer blanks go,
    // runs of blanks and tabs become one space, and letters are lowered, Í included. All three
    // spellings become "rosalía - malamente" before hashing.
    void songKeyIsTheStartOfTheNormalisedSha1()
    {
        const QString key =
            SongSocialNotifier::songKeyOf(QStringLiteral("  Rosalía -\tMalamente "));
        QCOMPARE(key, SongSocialNotifier::songKeyOf(QStringLiteral("ROSALÍA - MALAMENTE")));
        QCOMPARE(key, SongSocialNotifier::songKeyOf(QStringLiteral("rosalía  -  malamente")));
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{10}$")).match(key).hasMatch());
        // The digest is worked out here on its own from the UTF-8 bytes of the normalised text;
        // its first ten hex digits must equal the key.
        const QByteArray digest =
            QCryptographicHash::hash(QStringLiteral("rosalía - malamente").toUtf8(),
                                     QCryptographicHash::Sha1)
                .toHex();
        QCOMPARE(key, QString::fromLatin1(digest.left(10)));
        QVERIFY(key != SongSocialNotifier::songKeyOf(QStringLiteral("Otra canción")));
    }

    void reactionSummary_data()
    {
        QTest::addColumn<SongReactions>("reactions");
        QTest::addColumn<QString>("summary");
        QTest::newRow("none") << SongReactions{} << QString();
        // An emoji left with an empty list of nicks counts as no reaction, so there is no summary
        // at all.
        QTest::newRow("emoji without nicks")
            << SongReactions{{QStringLiteral("🔥"), {}}} << QString();
        QTest::newRow("one listener")
            << SongReactions{{QStringLiteral("🔥"), {QStringLiteral("ana")}}}
            << QStringLiteral("🎵 Fin de «Canción» — 🔥 1 (1 oyente reaccionaron)");
        // Ana used both emoji, so there are 3 + 1 = 4 reactions but 3 listeners. The heart comes
        // first in the input and last in the text, which shows the sorting by count.
        QTest::newRow("most first, listeners counted once")
            << SongReactions{{QStringLiteral("❤️"), {QStringLiteral("ana")}},
                             {QStringLiteral("🔥"),
                              {QStringLiteral("ana"), QStringLiteral("eva"),
                               QStringLiteral("luis")}}}
            << QStringLiteral(
                   "🎵 Fin de «Canción» — 🔥 3 · ❤️ 1 (3 oyentes reaccionaron)");
    }

    void reactionSummary()
    {
        QFETCH(SongReactions, reactions);
        QFETCH(QString, summary);
        QCOMPARE(SongSocialNotifier::reactionSummary(QStringLiteral("Canción"), reactions),
                 summary);
    }

    void songSocialFollowsTheRadio()
    {
        RadioStatusNotifier radio;
        // Set before the social notifier exists, so it has to pick up the current song while being
        // built, without waiting for a change.
        setStatus(radio, onAir(QStringLiteral("Primera")));
        QList<ChatMessage> posted;
        // Declared after the list, so it is destroyed first, while the list that the callback
        // appends to still exists.
        QObject context;
        // Listening starts before the social notifier is built, so the later check that nothing
        // was posted covers its construction as well.
        m_service.messageListeners.add(&context, [&](const ChatMessage &m) { posted.append(m); });

        SongSocialNotifier social(m_service, radio);
        const QString first = SongSocialNotifier::songKeyOf(QStringLiteral("Primera"));
        QCOMPARE(social.value().songKey, std::optional<QString>(first));
        QCOMPARE(social.value().songTitle, QStringLiteral("Primera"));
        QVERIFY(social.value().reactions.isEmpty());

        const QString second = SongSocialNotifier::songKeyOf(QStringLiteral("Segunda"));
        SongSocialState withReactions = social.value();
        // Reactions are kept by song key. Seeding both the playing song and the next one shows
        // which entry survives the change.
        withReactions.reactions.insert(first, {{QStringLiteral("🔥"), {QStringLiteral("ana")}}});
        withReactions.reactions.insert(second, {{QStringLiteral("💃"), {QStringLiteral("eva")}}});
        withReactions.poll = QJsonObject{{QStringLiteral("id"), QStringLiteral("p1")}};
        social.set(withReactions);

        // Created after the seeding above, so that set() is not counted.
        QSignalSpy changed(&social, &StateNotifier::changed);
        // Not on the air, no title, or the same song: nothing changes.
        RadioStatus off = onAir(QStringLiteral("Segunda"));
        // The title differs from the current one, so the ok flag is the one thing that can hold
        // this change back.
        off.ok = false;
        setStatus(radio, off);
        setStatus(radio, onAir(QString()));
        // Differs in blanks and case only, so it gives the same key as Primera and is no new song.
        setStatus(radio, onAir(QStringLiteral("  primera ")));
        setStatus(radio, std::nullopt);
        QCOMPARE(changed.count(), 0);
        QVERIFY(posted.isEmpty());

        RadioStatus next = onAir(QStringLiteral("Segunda"));
        // The summary is posted to the channel named by the new status.
        next.channel = QStringLiteral("#VexariaRadio");
        setStatus(radio, next);
        // Key, title and reactions change in a single step: listeners get one signal and see no
        // half-changed state.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(social.value().songKey, std::optional<QString>(second));
        QCOMPARE(social.value().songTitle, QStringLiteral("Segunda"));
        QCOMPARE(social.value().reactions.keys(), QStringList{second}); // only the new song's
        QCOMPARE(social.value().poll, withReactions.poll);              // the poll stays
        QCOMPARE(posted.size(), 1);
        QCOMPARE(posted.first().channel, QStringLiteral("#VexariaRadio"));
        QVERIFY(posted.first().isSystem);
        // The text is about the song that ended and uses its one reaction, so it has to be built
        // before the old entry is dropped.
        QCOMPARE(posted.first().message,
                 QStringLiteral("🎵 Fin de «Primera» — 🔥 1 (1 oyente reaccionaron)"));
    }

    void songSocialStartsEmptyWithoutASong()
    {
        RadioStatusNotifier radio;
        SongSocialNotifier social(m_service, radio);
        QCOMPARE(social.value().songKey, std::nullopt);
        QCOMPARE(social.value().songTitle, QString());
        // The first song after that posts no summary: there was no song before.
        QList<ChatMessage> posted;
        QObject context;
        m_service.messageListeners.add(&context, [&](const ChatMessage &m) { posted.append(m); });
        setStatus(radio, onAir(QStringLiteral("Nueva")));
        QCOMPARE(social.value().songTitle, QStringLiteral("Nueva"));
        QVERIFY(posted.isEmpty());
    }

    void songTagsReachTheRadioHandler()
    {
        RadioStatusNotifier radio;
        QList<QString> seen;
        {
            // The inner block ends the notifier's life before the second notify. The list outlives
            // it, so a late call would show up as a second entry.
            SongSocialNotifier social(m_service, radio);
            social.songTagsReceived.add(&social, [&](const QString &channel, const QString &nick,
                                                     const QHash<QString, QString> &tags) {
                seen.append(channel + u' ' + nick + u' ' +
                            tags.value(QStringLiteral("+parlanet/song")));
            });
            // Fired on the service and received through the notifier's own listener list, so the
            // test covers the forwarding between the two.
            m_service.songTagsListeners.notify(
                QStringLiteral("#vexariaradio"), QStringLiteral("ana"),
                {{QStringLiteral("+parlanet/song"), QStringLiteral("react 🔥 abc")}});
        }
        // Gone with the notifier.
        m_service.songTagsListeners.notify(QStringLiteral("#vexariaradio"), QStringLiteral("eva"),
                                           {});
        QCOMPARE(seen, QStringList{QStringLiteral("#vexariaradio ana react 🔥 abc")});
    }

    void themeStartsFromOscuro_data()
    {
        QTest::addColumn<QList<ColorTheme>>("themes");
        QTest::addColumn<quint32>("primary");
        // Oscuro is placed fourth, so neither the first nor the third position could give the
        // expected 4.
        QTest::newRow("named Oscuro") << QList<ColorTheme>{theme(QStringLiteral("Claro"), 1),
                                                           theme(QStringLiteral("Azul"), 2),
                                                           theme(QStringLiteral("Verde"), 3),
                                                           theme(QStringLiteral("Oscuro"), 4)}
                                      << quint32(4);
        QTest::newRow("no Oscuro: the third")
            << QList<ColorTheme>{theme(QStringLiteral("Claro"), 1),
                                 theme(QStringLiteral("Azul"), 2),
                                 theme(QStringLiteral("Verde"), 3)}
            << quint32(3);
        // Compared with a default-built theme, so the test does not repeat the built-in colour.
        QTest::newRow("no list: the built-in dark theme")
            << QList<ColorTheme>{} << ColorTheme().primary;
    }

    void themeStartsFromOscuro()
    {
        QFETCH(QList<ColorTheme>, themes);
        QFETCH(quint32, primary);
        QCOMPARE(ThemeNotifier::initialTheme(themes).primary, primary);
    }

    void savedThemeComesAfterTheFirstTurn()
    {
        auto prefs = freshPreferences();
        prefs->setString(QString::fromLatin1(ThemeNotifier::kThemeKey), QStringLiteral("Azul"));
        const QList<ColorTheme> themes{theme(QStringLiteral("Oscuro"), 4),
                                       theme(QStringLiteral("Azul"), 2)};
        // The saved name is already in the store, yet construction ends with the initial theme;
        // the saved one arrives once the event loop has run.
        ThemeNotifier notifier(*prefs, themes);
        QCOMPARE(notifier.value().name, QStringLiteral("Oscuro")); // not waited for
        QTRY_COMPARE(notifier.value().name, QStringLiteral("Azul"));

        // This name is not in the list; it points to the JSON kept under the custom theme key.
        prefs->setString(QString::fromLatin1(ThemeNotifier::kThemeKey),
                         QStringLiteral("Personalizado"));
        // Three ways to write a colour: six hex digits get full alpha (FF112233), a plain number
        // is taken as it is (4278255360 is FF00FF00), and eight digits begin with the alpha
        // (80FF0000).
        prefs->setString(QString::fromLatin1(ThemeNotifier::kCustomThemeKey),
                         QStringLiteral(R"({"name": "Mío", "primary": "#112233",)"
                                        R"( "accent": 4278255360, "error": "#80FF0000"})"));
        // Called directly, the load takes effect at once, so the checks below need no wait.
        notifier.loadSavedTheme();
        QCOMPARE(notifier.value().name, QStringLiteral("Mío"));
        QCOMPARE(notifier.value().primary, 0xFF112233u);
        QCOMPARE(notifier.value().accent, 0xFF00FF00u);
        QCOMPARE(notifier.value().error, 0x80FF0000u);

        // A damaged custom theme or an unknown name keeps the current one.
        prefs->setString(QString::fromLatin1(ThemeNotifier::kCustomThemeKey),
                         QStringLiteral("{roto"));
        notifier.loadSavedTheme();
        QCOMPARE(notifier.value().name, QStringLiteral("Mío"));
        // From here the custom JSON no longer matters; the load fails on a name that the list does
        // not have.
        prefs->setString(QString::fromLatin1(ThemeNotifier::kThemeKey),
                         QStringLiteral("Inexistente"));
        notifier.loadSavedTheme();
        QCOMPARE(notifier.value().name, QStringLiteral("Mío"));
    }

    void festiveThemeTakesOverAndGivesBack()
    {
        auto prefs = freshPreferences();
        // Azul differs from the initial Oscuro, so the end of the test can tell the saved theme
        // from the first one.
        prefs->setString(QString::fromLatin1(ThemeNotifier::kThemeKey), QStringLiteral("Azul"));
        ThemeNotifier notifier(
            *prefs, {theme(QStringLiteral("Oscuro"), 4), theme(QStringLiteral("Azul"), 2)});
        const FestiveTheme navidad{QStringLiteral("navidad"), theme(QStringLiteral("Navidad"), 9)};
        notifier.setFestiveTheme(navidad);
        QCOMPARE(notifier.value().name, QStringLiteral("Oscuro")); // applied in a later step
        QTRY_COMPARE(notifier.value().name, QStringLiteral("Navidad"));
        // The saved theme's own load, queued at build, does not undo the festive one.
        QTest::qWait(10);
        QCOMPARE(notifier.value().name, QStringLiteral("Navidad"));

        QSignalSpy changed(&notifier, &StateNotifier::changed);
        // The id decides whether there is anything to do, so repeating it emits no signal even
        // after the event loop has run.
        notifier.setFestiveTheme(navidad); // same id: nothing
        QTest::qWait(10);
        QCOMPARE(changed.count(), 0);

        notifier.setFestiveTheme(std::nullopt);
        // Taking the festive theme away brings back the saved Azul within the call, not the
        // initial Oscuro and not in a later turn.
        QCOMPARE(notifier.value().name, QStringLiteral("Azul"));
        QCOMPARE(notifier.festiveId(), std::nullopt);
    }
};

// No display is needed, but the core application still supplies the event loop that the waiting
// checks rely on.
QTEST_GUILESS_MAIN(TestFurtherNotifiers)
#include "tst_further_notifiers.moc"
