// Song reactions and song polls between listeners: what the "+parlanet/song" tags of others do
// to the song's state, what our own actions send, and the lines a closed poll posts.
#include "services/irc/irc_service.h"
#include "state/radio/radio_notifiers.h"
#include "support/irc_test_kit.h"
#include "support/scripted_irc_peer.h"

#include <QRegularExpression>
#include <QTest>
#include <memory>

namespace {

// Connects an IRCService as Ana to a scripted IRC server and drives the song notifier from both
// sides. tag() plays the other listeners, sentTags() and take() collect what our side sends, and
// describe() turns the resulting state into one line that a table can hold. init() has to finish
// the login, the join and the current song before a test makes its notifier with social(). Tests
// call pingThrough() between sending lines and reading the state, so that a check does not run
// ahead of the lines it is about.
const QString kChannel = QStringLiteral("#VexariaRadio");

RadioStatus onAir(const QString &song)
{
    RadioStatus s;
    s.ok = true;
    s.nowPlaying = song;
    return s;
}

// The state in one line: the current song's reactions ("🔥=ana,bob") and the poll
// ("id|creator|options|votes|open or ended").
QString describe(const SongSocialNotifier &social)
{
    const SongSocialState &s = social.value();
    QStringList parts;
    // Without a current song there is nothing to look reactions up by, so just the poll is
    // described.
    if (s.songKey) {
        const SongReactions r = s.reactions.value(*s.songKey);
        // Follows the notifier's own emoji list, which gives the text a fixed order.
        for (const QString &emoji : SongSocialNotifier::reactionEmojis()) {
            // An emoji left with an empty entry would still be printed, as "🔥=", so the rows that
            // expect "" also show that no such entry stays behind.
            if (!r.contains(emoji))
                continue;
            QStringList who(r.value(emoji).cbegin(), r.value(emoji).cend());
            // Sorted so that the text does not depend on the order in which the nicks are stored.
            who.sort();
            parts.append(emoji + u'=' + who.join(u','));
        }
    }
    if (s.poll) {
        QStringList votes;
        for (auto it = s.poll->votes.cbegin(); it != s.poll->votes.cend(); ++it)
            votes.append(QStringLiteral("%1:%2").arg(it.key()).arg(it.value()));
        // Passing all five values to one arg() call fills the places in a single pass, so a "%1"
        // inside an option would not be replaced again.
        parts.append(QStringLiteral("poll %1|%2|%3|%4|%5")
                         .arg(s.poll->id, s.poll->creator, s.poll->options.join(u'/'),
                              votes.join(u','),
                              s.poll->ended ? QStringLiteral("ended") : QStringLiteral("open")));
    }
    return parts.join(u' ');
}

} // namespace

class TestSongSocial : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScriptedIrcPeer> m_peer;
    std::unique_ptr<IRCService> m_service;
    std::unique_ptr<RadioStatusNotifier> m_status;
    std::unique_ptr<LiveDjNotifier> m_dj;
    QString m_key;

    // Lines a tag from `nick` would be: a TAGMSG to the radio channel.
    void tag(const QString &nick, const QString &value)
    {
        // A raw blank would end the tag, so the value is escaped: "react 🔥 key" travels as
        // "react\s🔥\skey".
        m_peer->send(QStringLiteral("@+parlanet/song=%1 :%2!u@peer.test TAGMSG %3")
                         .arg(IrcCodec::escapeTagValue(value), nick, kChannel));
    }
    // The throttle is off by default so that tests can act without waiting. The notifier is built
    // on m_service, m_status and m_dj; the test owns it, so it is gone before cleanup() takes
    // those away.
    std::unique_ptr<SongSocialNotifier> social(int throttleMs = 0)
    {
        SongSocialTimings t;
        t.throttleMs = throttleMs;
        return std::make_unique<SongSocialNotifier>(*m_service, *m_status, m_dj.get(), nullptr,
                                                    t);
    }
    // Every song tag we sent since the last take() (kept across calls, so a QTRY can wait).
    QStringList m_sent;
    QStringList sentTags()
    {
        QStringList &out = m_sent;
        for (const QString &l : m_peer->takeNewLines()) {
            // Anchored at both ends: a line with other tags or for another channel does not count.
            // The channel is matched in any case.
            static const QRegularExpression re(
                QStringLiteral("^@\\+parlanet/song=(.*) TAGMSG #vexariaradio$"),
                QRegularExpression::CaseInsensitiveOption);
            const auto m = re.match(l);
            if (m.hasMatch())
                out.append(IrcCodec::unescapeTagValue(m.captured(1)));
        }
        return out;
    }
    // Collects the waiting lines first. Without that, a tag that had already arrived would turn up
    // in the next check.
    QStringList take()
    {
        sentTags();
        return std::exchange(m_sent, {});
    }

private Q_SLOTS:
    void init()
    {
        m_peer = std::make_unique<ScriptedIrcPeer>();
        QVERIFY(m_peer->listen());
        // The peer offers message-tags, which the wait for canSendTags() below depends on.
        m_peer->autoRegister(QStringLiteral("peer.test"), true, {QStringLiteral("message-tags")});
        IRCService::Options o;
        o.network = peerNetwork(m_peer->port());
        o.timings.throttleIntervalMs = 5;
        m_service = std::make_unique<IRCService>(o);
        // Leaves the join to the explicit call below.
        m_service->autoJoinDefaultChannel = false;
        QCOMPARE(connectRegistered(*m_service, *m_peer, QStringLiteral("Ana")), QString());
        QTRY_VERIFY(m_service->canSendTags());
        // In the radio channel with Bob the operator and Eva.
        m_service->joinChannel(kChannel);
        QVERIFY(m_peer->waitForLine(QRegularExpression(
            QStringLiteral("^JOIN #vexariaradio"), QRegularExpression::CaseInsensitiveOption)));
        // The peer does not answer a JOIN by itself here, so the echo, the list of names and its
        // end are sent by hand.
        m_peer->send(QStringLiteral(":Ana!u@peer.test JOIN #VexariaRadio"));
        // The "@" makes Bob an operator, and the poll rows rest on it. Ana and Eva have no rights.
        m_peer->send(QStringLiteral(":peer.test 353 Ana = #VexariaRadio :Ana @Bob Eva"));
        m_peer->send(QStringLiteral(":peer.test 366 Ana #VexariaRadio :End of /NAMES list."));
        QVERIFY(pingThrough(*m_peer));
        QTRY_VERIFY(m_service->isJoined(QStringLiteral("#vexariaradio")));
        // Drops the lines of the login and the join, so the tests start from an empty record.
        m_peer->takeNewLines();
        m_status = std::make_unique<RadioStatusNotifier>();
        RadioStatusState st;
        st.status = onAir(QStringLiteral("Tema"));
        // The current song is in place before any notifier is made, and m_key is the key of that
        // same title.
        m_status->set(st);
        m_dj = std::make_unique<LiveDjNotifier>();
        m_key = SongSocialNotifier::songKeyOf(QStringLiteral("Tema"));
    }
    void cleanup()
    {
        // The test object is shared by all tests, so tags left over here would show up in the next
        // one.
        m_sent.clear();
        m_dj.reset();
        m_status.reset();
        m_service.reset();
        m_peer.reset();
    }

    // Tags from others, one row a sequence: what the state reads after them.
    void tagsFromOthers_data()
    {
        QTest::addColumn<QStringList>("tags"); // "nick value"
        QTest::addColumn<QString>("state");
        const QString k = SongSocialNotifier::songKeyOf(QStringLiteral("Tema"));
        // Eva's withdrawal leaves Bob's reaction in place. Nicks are kept in lower case.
        QTest::newRow("reactions add and withdraw")
            << QStringList{"Eva react 🔥 " + k, "Bob react 🔥 " + k, "Eva react -🔥 " + k}
            << "🔥=bob";
        QTest::newRow("withdrawing what was never given")
            << QStringList{"Eva react -❤️ " + k} << "";
        // Each of the three is malformed in its own way and must be ignored: the key has to match
        // exactly, with nothing after it.
        QTest::newRow("upper-case key, extra word, unknown emoji")
            << QStringList{"Eva react 🔥 " + k.toUpper(), "Eva react 🔥 " + k + " más",
                           "Eva react 🍕 " + k}
            << "";
        // The value holds the id, the duration in seconds and then the options, separated by bars.
        QTest::newRow("a poll from an operator")
            << QStringList{"Bob poll abc234|60|Uno|Dos"} << "poll abc234|bob|Uno/Dos||open";
        // In turn: a single option, no duration, a blank second option, and a sender who is
        // neither an operator nor the live DJ.
        QTest::newRow("polls that are not polls")
            << QStringList{"Bob poll abc234|60|Uno", "Bob poll abc234|0|Uno|Dos",
                           "Bob poll abc234|60|Uno|  ", "Eva poll abc234|60|Uno|Dos"}
            << "";
        // Options count from 0, so 2 is out of range when there are two. Eva's second vote
        // replaces her first, and a vote for another id is dropped.
        QTest::newRow("votes: in range, a change, out of range, another poll")
            << QStringList{"Bob poll abc234|60|Uno|Dos", "Eva vote abc234 0", "Eva vote abc234 1",
                           "Zoe vote abc234 2", "Zoe vote zzz999 0"}
            << "poll abc234|bob|Uno/Dos|eva:1|open";
        // Eva's list is ignored as a whole, Bob's is judged entry by entry: the empty nick and
        // option 7 are dropped, and "Lu" is stored as "lu".
        QTest::newRow("votes lists count only from the creator")
            << QStringList{"Bob poll abc234|60|Uno|Dos", "Eva votes abc234 zoe:1",
                           "Bob votes abc234 zoe:1,:0,max:7,Lu:0"}
            << "poll abc234|bob|Uno/Dos|lu:0,zoe:1|open";
        // Eva's attempt to end the poll has no effect, so the two votes after it still count.
        QTest::newRow("an end from the creator closes")
            << QStringList{"Bob poll abc234|60|Uno|Dos", "Eva end abc234", "Bob vote abc234 1",
                           "Eva vote abc234 1", "Bob end abc234"}
            << "poll abc234|bob|Uno/Dos|bob:1,eva:1|ended";
        // Nebula is no operator and may poll as the live DJ alone. The fifth option is cut off.
        QTest::newRow("the live DJ may poll")
            << QStringList{"Nebula poll q7k2mn|30|A|B|C|D|E"} << "poll q7k2mn|nebula|A/B/C/D||open";
    }
    void tagsFromOthers()
    {
        QFETCH(QStringList, tags);
        QFETCH(QString, state);
        // Set for every row, though just the last one has Nebula as a sender.
        m_dj->setFromStatus(QStringLiteral("Nebula"));
        auto s = social();
        for (const QString &t : tags) {
            // Splits at the first blank: "Eva vote abc234 0" gives the nick "Eva" and the value
            // "vote abc234 0".
            const qsizetype blank = t.indexOf(u' ');
            tag(t.left(blank), t.mid(blank + 1));
        }
        // Without this wait the rows that expect an empty state would pass before their tags had
        // even arrived.
        QVERIFY(pingThrough(*m_peer));
        QCOMPARE(describe(*s), state);
    }

    // Launching checks who may, cleans the options and announces the poll; our vote goes out,
    // a second tap on the same option does not; the end posts the result once.
    void launchVoteAndEnd()
    {
        auto s = social();
        QList<ChatMessage> posted;
        QObject context;
        m_service->messageListeners.add(&context, [&](const ChatMessage &m) {
            if (m.isSystem && m.message.startsWith(QStringLiteral("🗳️")))
                posted.append(m);
        });
        // launchPoll() returns the reason for a refusal, or an empty string once the poll is
        // running. Ana is not an operator yet.
        QCOMPARE(s->launchPoll({QStringLiteral("A"), QStringLiteral("B")}, 2),
                 QStringLiteral("Solo el DJ en directo o los operadores pueden lanzar votaciones."));
        m_peer->send(QStringLiteral(":Bob!u@peer.test MODE #VexariaRadio +o Ana"));
        QVERIFY(pingThrough(*m_peer));
        // The first option holds nothing but a bar, a control character and blanks, so it is empty
        // once cleaned, and only "B" is left.
        QCOMPARE(s->launchPoll({QStringLiteral(" | \x01 "), QStringLiteral("B"), QString()}, 2),
                 QStringLiteral("Escribe al menos dos opciones."));
        // A refused launch must not send anything.
        QVERIFY(take().isEmpty());
        const QString longOption(100, u'x');
        // The bar separates fields in the tag, so it cannot stay in an option: "Rock|  Pop"
        // becomes "Rock Pop". The 100 letters are cut to 80 and the fifth option is dropped.
        QCOMPARE(s->launchPoll({QStringLiteral("Rock|  Pop"), longOption, QStringLiteral("C"),
                                QStringLiteral("D"), QStringLiteral("E")},
                               5),
                 QString());
        const std::optional<SongPoll> poll = s->value().poll;
        QVERIFY(poll);
        // Six characters without l, o, 0 and 1, which are easily confused.
        QVERIFY(QRegularExpression(QStringLiteral("^[a-km-np-z2-9]{6}$")).match(poll->id).hasMatch());
        QCOMPARE(poll->creator, QStringLiteral("ana"));
        QCOMPARE(poll->options,
                 (QStringList{"Rock Pop", QString(80, u'x'), QStringLiteral("C"), "D"}));
        QVERIFY(s->isOwnPoll());
        QVERIFY(s->rebroadcastTimer().isActive());
        QTRY_COMPARE(sentTags().size(), 1);
        take();
        tag(QStringLiteral("Eva"), QStringLiteral("vote %1 3").arg(poll->id));
        QVERIFY(s->vote(1));
        QVERIFY(!s->vote(1));
        // Four options allow 0 to 3.
        QVERIFY(!s->vote(4));
        // Three calls, one line: neither the repeated vote nor the one out of range was sent.
        QTRY_COMPARE(sentTags(), QStringList{QStringLiteral("vote %1 1").arg(poll->id)});
        take();
        QCOMPARE(s->myVote(), std::optional<int>(1));
        // The default of -1 keeps a vote that has not arrived apart from a vote for option 0.
        QTRY_COMPARE(s->value().poll->votes.value(QStringLiteral("eva"), -1), 3);
        // The announcement repeats the poll and the votes we know.
        s->rebroadcastTimer().setInterval(50);
        QTRY_VERIFY(sentTags().size() >= 2);
        const QStringList again = take();
        QVERIFY2(again.at(0).startsWith(QStringLiteral("poll %1|").arg(poll->id)),
                 qPrintable(again.at(0)));
        // The second field is the time left: five minutes are 300 seconds, with ten allowed for
        // the test's own running time.
        const int seconds = again.at(0).section(u'|', 1, 1).toInt();
        QVERIFY(seconds > 290 && seconds <= 300);
        // Both voters are listed, so a listener who missed the single votes can catch up.
        QCOMPARE(again.at(1), QStringLiteral("votes %1 ana:1,eva:3").arg(poll->id));

        // Back to a long interval, so that repeats do not crowd the lines checked next.
        s->rebroadcastTimer().setInterval(15000);
        s->endPoll();
        QTRY_VERIFY(sentTags().contains(QStringLiteral("end ") + poll->id));
        QVERIFY(s->value().poll->ended);
        QVERIFY(!s->rebroadcastTimer().isActive());
        // Both timers have to stop, or the poll could be announced or closed again after its end.
        QVERIFY(!s->closeTimer().isActive());
        // Announced again by someone after it closed here: no second result.
        tag(QStringLiteral("Bob"), QStringLiteral("poll %1|60|A|B").arg(poll->id));
        QVERIFY(pingThrough(*m_peer));
        QCOMPARE(posted.size(), 1);
        QCOMPARE(posted.first().channel.toLower(), QStringLiteral("#vexariaradio"));
        // Ana chose option 1 and Eva option 3, a tie at one vote each, so the lower index wins.
        QCOMPARE(posted.first().message,
                 QStringLiteral("🗳️ Votación terminada — ganó «%1» con 1 de 2 votos.")
                     .arg(QString(80, u'x')));
        // An ended poll stays in the state, with its result, until it is dismissed.
        s->dismissPollResult();
        QVERIFY(!s->value().poll);
    }

    void resultLine_data()
    {
        QTest::addColumn<QList<int>>("votes");
        QTest::addColumn<QString>("line");
        QTest::newRow("no votes") << QList<int>{} << "🗳️ Votación terminada sin votos.";
        // A total of one uses the singular "voto".
        QTest::newRow("one vote") << QList<int>{1} << "🗳️ Votación terminada — ganó «B» con 1 de 1 voto.";
        // A and B have two votes each. The order of the options decides, not the order of the
        // votes, since the first vote was for B.
        QTest::newRow("a tie goes to the first")
            << QList<int>{1, 0, 1, 0} << "🗳️ Votación terminada — ganó «A» con 2 de 4 votos.";
        // Option 9 does not exist, so it cannot win, but its vote still makes the total 2.
        QTest::newRow("out of range counts in the total")
            << QList<int>{2, 9} << "🗳️ Votación terminada — ganó «C» con 1 de 2 votos.";
    }
    void resultLine()
    {
        QFETCH(QList<int>, votes);
        QFETCH(QString, line);
        SongPoll poll;
        poll.options = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
        for (int i = 0; i < votes.size(); ++i)
            poll.votes.insert(QStringLiteral("n%1").arg(i), votes.at(i));
        QCOMPARE(SongSocialNotifier::pollResultLine(poll), line);
    }

    // Our reactions: a second tap withdraws, taps closer than the throttle count once, and
    // only the last four songs keep their reactions.
    void ownReactions()
    {
        auto s = social(10000);
        QDateTime now = QDateTime::currentDateTimeUtc().addSecs(60);
        // The clock reads now by reference, so moving that variable forward moves the notifier's
        // time without any waiting.
        s->setClock([&] { return now; });
        QVERIFY(s->react(QStringLiteral("🔥")));
        // The throttle covers all emojis together: another one is refused as well.
        QVERIFY(!s->react(QStringLiteral("❤️"))); // within the throttle
        // Eleven seconds are just past the throttle of 10000 ms.
        now = now.addSecs(11);
        QVERIFY(s->react(QStringLiteral("🔥")));
        // The refused heart sent nothing, and the minus sign marks the withdrawal.
        QTRY_COMPARE(sentTags(), (QStringList{QStringLiteral("react 🔥 ") + m_key,
                                              QStringLiteral("react -🔥 ") + m_key}));
        QCOMPARE(s->reactionCount(QStringLiteral("🔥")), 0);
        // Reactions to six songs: the current one and the three newest stay.
        for (int i = 0; i < 6; ++i)
            tag(QStringLiteral("Eva"),
                QStringLiteral("react 👏 ") + SongSocialNotifier::songKeyOf(QString::number(i)));
        // With this one, seven songs have had reactions, so the oldest must have been dropped by
        // now.
        tag(QStringLiteral("Eva"), QStringLiteral("react 👏 ") + m_key);
        QVERIFY(pingThrough(*m_peer));
        QCOMPARE(s->value().reactions.size(), SongSocialNotifier::kMaxReactedSongs);
        QVERIFY(s->value().reactions.contains(m_key));
        QVERIFY(s->value().reactions.contains(SongSocialNotifier::songKeyOf(QStringLiteral("5"))));
        // "0" came first of the six, so it is among those pushed out, while "5" above is the
        // newest and stays.
        QVERIFY(!s->value().reactions.contains(SongSocialNotifier::songKeyOf(QStringLiteral("0"))));
    }
};

QTEST_MAIN(TestSongSocial)
#include "tst_song_social.moc"
