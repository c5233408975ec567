// The radio's song, its reactions and the song tags.
#include "services/irc/irc_service.h"
#include "state/radio/radio_notifiers.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

// Drives the song notifier by writing radio statuses and checks the state and chat lines that
// result. A status set on the radio notifier reaches the song notifier, which derives title and
// key, drops old reactions and may post a summary through the service's message listeners.
// Reactions come in the other way, through the service's song tag listeners. Checks follow each
// change directly, without waiting for an event loop. The static helpers for title, key and
// summary are tested by themselves.
Q_DECLARE_METATYPE(RadioStatus)

namespace {

// Sets ok, because a status without it does not change the song. Artist and title stay empty
// unless given.
RadioStatus onAir(const QString &nowPlaying, const QString &artist = {}, const QString &title = {})
{
    RadioStatus s;
    s.ok = true;
    s.nowPlaying = nowPlaying;
    s.artist = artist;
    s.title = title;
    return s;
}

// Copies the whole state and replaces only the status, so the loading flag keeps its value. An
// empty optional clears the status.
void setStatus(RadioStatusNotifier &radio, const std::optional<RadioStatus> &status)
{
    RadioStatusState state = radio.value();
    state.status = status;
    radio.set(state);
}

} // namespace

// The service is one object for all the tests and is never connected here; it serves as the
// meeting point for listeners. Whatever a test registers on it should therefore not outlive that
// test's locals.
class TestRadioNotifiers : public QObject
{
    Q_OBJECT

    IRCService m_service;

private Q_SLOTS:
    void radioStatusStartsEmpty()
    {
        RadioStatusNotifier radio;
        QCOMPARE(radio.value().status, std::nullopt);
        QVERIFY(!radio.value().loading);
        // Creating the notifier does not start its periodic refresh, so the other tests can set
        // statuses without one replacing them.
        QVERIFY(!radio.refreshTimer().isActive());
    }

    void songTitle_data()
    {
        QTest::addColumn<RadioStatus>("status");
        QTest::addColumn<QString>("title");
        // The artist "X" is ignored because nowPlaying has text, which is trimmed to "A - B".
        QTest::newRow("now playing wins")
            << onAir(QStringLiteral("  A - B "), QStringLiteral("X")) << QStringLiteral("A - B");
        // A nowPlaying of blanks counts as empty, so the title is built from the other two fields,
        // each trimmed.
        QTest::newRow("artist and title")
            << onAir(QStringLiteral(" "), QStringLiteral(" Rosalía "), QStringLiteral("Malamente"))
            << QStringLiteral("Rosalía - Malamente");
        // Without an artist the separator is left out too.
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

    // Listeners' reactions are matched by this key, so spellings of one song that differ in case
    // or blanks must give the same key.
    void songKeyIsTheStartOfTheNormalisedSha1()
    {
        // Covers outer blanks, a tab between words and an accented capital, which must become "í"
        // as well.
        const QString key =
            SongSocialNotifier::songKeyOf(QStringLiteral("  Rosalía -\tMalamente "));
        QCOMPARE(key, SongSocialNotifier::songKeyOf(QStringLiteral("ROSALÍA - MALAMENTE")));
        QCOMPARE(key, SongSocialNotifier::songKeyOf(QStringLiteral("rosalía  -  malamente")));
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{10}$")).match(key).hasMatch());
        // Computed here separately from the normalised text: lower case, single blanks, UTF-8
        // bytes. The key is the first 10 of the 40 hex digits, so a change to any of these steps
        // would change the keys.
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
        // An emoji whose set of nicks is empty counts for nothing, so there is no summary at all.
        QTest::newRow("emoji without nicks")
            << SongReactions{{QStringLiteral("🔥"), {}}} << QString();
        QTest::newRow("one listener")
            << SongReactions{{QStringLiteral("🔥"), {QStringLiteral("ana")}}}
            << QStringLiteral("🎵 Fin de «Canción» — 🔥 1 (1 oyente reaccionaron)");
        // Three nicks put 🔥 before ❤️ with one. Ana is in both sets, so the sets hold four entries
        // but the total is 3 listeners.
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
        // Set before the song notifier exists, to show that its constructor takes up the song
        // already playing.
        setStatus(radio, onAir(QStringLiteral("Primera")));
        QList<ChatMessage> posted;
        // Declared after the list, so it is destroyed first, while the list that the listener
        // writes to still exists.
        QObject context;
        m_service.messageListeners.add(&context, [&](const ChatMessage &m) { posted.append(m); });

        SongSocialNotifier social(m_service, radio);
        const QString first = SongSocialNotifier::songKeyOf(QStringLiteral("Primera"));
        QCOMPARE(social.value().songKey, std::optional<QString>(first));
        QCOMPARE(social.value().songTitle, QStringLiteral("Primera"));
        QVERIFY(social.value().reactions.isEmpty());

        const QString second = SongSocialNotifier::songKeyOf(QStringLiteral("Segunda"));
        // Reactions are planted for the current song and the coming one, so that the change of
        // song can show which set is kept.
        SongSocialState withReactions = social.value();
        withReactions.reactions.insert(first, {{QStringLiteral("🔥"), {QStringLiteral("ana")}}});
        withReactions.reactions.insert(second, {{QStringLiteral("💃"), {QStringLiteral("eva")}}});
        withReactions.poll = SongPoll{QStringLiteral("p1"), QStringLiteral("eva"),
                                      {QStringLiteral("A"), QStringLiteral("B")}};
        social.set(withReactions);

        // Created after the planted state is set, so that this change is not counted.
        QSignalSpy changed(&social, &StateNotifier::changed);
        // Not on the air, no title, or the same song: nothing changes.
        RadioStatus off = onAir(QStringLiteral("Segunda"));
        // Carries a new title on purpose: only the missing ok keeps it from becoming the current
        // song.
        off.ok = false;
        setStatus(radio, off);
        setStatus(radio, onAir(QString()));
        setStatus(radio, onAir(QStringLiteral("  primera ")));
        setStatus(radio, std::nullopt);
        QCOMPARE(changed.count(), 0);
        QVERIFY(posted.isEmpty());

        // The statuses ignored above left "Primera" as the current song, so this one ends it, and
        // the summary is about "Primera".
        RadioStatus next = onAir(QStringLiteral("Segunda"));
        next.channel = QStringLiteral("#VexariaRadio");
        setStatus(radio, next);
        // Key, title and reactions change in one step; listeners never see the new key beside the
        // old title.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(social.value().songKey, std::optional<QString>(second));
        QCOMPARE(social.value().songTitle, QStringLiteral("Segunda"));
        QCOMPARE(social.value().reactions.keys(), QStringList{second}); // only the new song's
        QCOMPARE(social.value().poll, withReactions.poll);              // the poll stays
        // Uses the ended song's reactions, so the summary has to be made from them although the
        // new state no longer holds them.
        QCOMPARE(posted.size(), 1);
        // The summary goes to the channel named by the new status.
        QCOMPARE(posted.first().channel, QStringLiteral("#VexariaRadio"));
        QVERIFY(posted.first().isSystem);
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
        // Reported at once as the current song, although the notifier was built while the radio
        // had no status.
        setStatus(radio, onAir(QStringLiteral("Nueva")));
        QCOMPARE(social.value().songTitle, QStringLiteral("Nueva"));
        QVERIFY(posted.isEmpty());
    }

    void songTagsReachTheNotifier()
    {
        RadioStatusNotifier radio;
        setStatus(radio, onAir(QStringLiteral("Primera")));
        const QString key = SongSocialNotifier::songKeyOf(QStringLiteral("Primera"));
        {
            // The inner block ends the notifier's life before the last notify below, which must
            // then find no listener that still refers to it.
            SongSocialNotifier social(m_service, radio);
            // The tag's value holds the action, the emoji and the song key, separated by blanks.
            // The nick arrives as "Eva" and is stored in lower case, so one listener in two
            // spellings counts once.
            m_service.songTagsListeners.notify(
                QStringLiteral("#vexariaradio"), QStringLiteral("Eva"),
                {{QStringLiteral("+parlanet/song"), QStringLiteral("react 🔥 ") + key}});
            // Another channel is not the radio's.
            m_service.songTagsListeners.notify(
                QStringLiteral("#sala"), QStringLiteral("Bob"),
                {{QStringLiteral("+parlanet/song"), QStringLiteral("react 🔥 ") + key}});
            // The set holds "eva" alone: Bob sent the same tag with the right key, but from
            // another channel.
            QCOMPARE(social.value().reactions.value(key).value(QStringLiteral("🔥")),
                     QSet<QString>{QStringLiteral("eva")});
        }
        // Gone with the notifier.
        m_service.songTagsListeners.notify(QStringLiteral("#vexariaradio"), QStringLiteral("eva"),
                                           {});
    }
};

QTEST_GUILESS_MAIN(TestRadioNotifiers)
#include "tst_radio_notifiers.moc"
