// Acting on one message against the scripted peer: replies in a channel and in private, with
// and without message-tags; who may pin; a line without id pinned under an id of its own.
#include "services/irc/irc_service.h"
#include "support/irc_test_kit.h"
#include "support/scripted_irc_peer.h"

#include <QTest>
#include <memory>

namespace {

// The waits a test has to sit through are short. Those set to 100000 ms are longer than any test
// should take, so retries, name refreshes and WHO or WHOIS queries do not slip in between the
// lines the tests wait for.
IRCTimings fastTimings()
{
    IRCTimings t;
    t.connectTimeoutMs = 2000;
    t.capLsCheckMs = 300;
    t.registrationTimeoutMs = 3000;
    t.throttleIntervalMs = 10;
    t.offlineRetryMs = 100000;
    t.joinAutoConfirmMs = 100000;
    t.namesRefreshFirstMs = 100000;
    t.namesRefreshSecondMs = 100000;
    t.namesRefreshThirdMs = 100000;
    t.joinerWhoisDelayMs = 100000;
    t.whoDebounceMs = 100000;
    return t;
}

} // namespace

// Each test calls start() for a new peer and a new service. svc is declared after peer, so at the
// end the service is destroyed while its peer still exists.
class TestIRCActions : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScriptedIrcPeer> peer;
    std::unique_ptr<IRCService> svc;

    void start(const QStringList &caps)
    {
        peer = std::make_unique<ScriptedIrcPeer>();
        QVERIFY(peer->listen());
        // Pairs the modes q, a, o, h, v with the signs ~ & @ % + in that order. It has to be set
        // before registration, since the service needs it to read the % and + in the member list
        // below.
        peer->setISupport({QStringLiteral("PREFIX=(qaohv)~&@%+")});
        peer->autoRegister(QStringLiteral("peer.test"), true, caps);
        IRCService::Options o;
        o.timings = fastTimings();
        o.network = peerNetwork(peer->port());
        svc = std::make_unique<IRCService>(o);
        // Set before connecting, so that #sala is the only channel joined.
        svc->autoJoinDefaultChannel = false;
        // An empty result means that registration succeeded; otherwise the comparison prints the
        // reason.
        QCOMPARE(connectRegistered(*svc, *peer), QString());
        peer->send(QStringLiteral(":Ana!ana@h JOIN :#sala"));
        // Ana, our own nick, is listed without a sign and so starts without any rank, which
        // pinRights() depends on.
        peer->send(QStringLiteral(":peer.test 353 Ana = #sala :Ana %Medio +Voz Bob"));
        peer->send(QStringLiteral(":peer.test 366 Ana #sala :End of /NAMES list."));
        // The ids b1 and p1 are the ones the reply rows refer to, one in the channel and one in
        // private.
        peer->send(QStringLiteral("@msgid=b1 :Bob!b@h PRIVMSG #sala :hola sala"));
        peer->send(QStringLiteral("@msgid=p1 :Bob!b@h PRIVMSG Ana :hola en privado"));
        // The private line was sent last, so once the conversation with bob exists the lines
        // before it have been handled too.
        QTRY_VERIFY(svc->chat(QStringLiteral("bob")) && svc->isJoined(QStringLiteral("#sala")));
        // Takes away the lines received during the connection, so the tests look only at what
        // follows.
        peer->takeNewLines();
    }

private Q_SLOTS:
    void replies_data()
    {
        QTest::addColumn<QStringList>("caps");
        QTest::addColumn<QString>("conversation");
        QTest::addColumn<QString>("replyTo");
        QTest::addColumn<QString>("line");
        // With message-tags the id travels in a tag ahead of the command. Without it, the id is
        // appended to the text, as in "sí [reply:b1]".
        QTest::newRow("channel, tags") << QStringList{"message-tags"} << "#sala"
                                       << "b1"
                                       << "@+draft/reply-msgid=b1 PRIVMSG #sala :sí";
        QTest::newRow("private, tags: to the nick") << QStringList{"message-tags"} << "bob"
                                                    << "p1"
                                                    << "@+draft/reply-msgid=p1 PRIVMSG bob :sí";
        QTest::newRow("channel, no tags") << QStringList{} << "#sala"
                                          << "b1"
                                          << "PRIVMSG #sala :sí [reply:b1]";
        QTest::newRow("private, no tags") << QStringList{} << "bob"
                                          << "p1"
                                          << "PRIVMSG bob :sí [reply:p1]";
    }

    void replies()
    {
        QFETCH(QStringList, caps);
        QFETCH(QString, conversation);
        QFETCH(QString, replyTo);
        QFETCH(QString, line);
        start(caps);
        // A reply of blanks alone is refused.
        QVERIFY(!svc->sendReply(conversation, QStringLiteral("   "), replyTo));
        QVERIFY(svc->sendReply(conversation, QStringLiteral("sí"), replyTo));
        // The complete line is compared, so tag, target and text must all match.
        QCOMPARE(peer->waitForLine(QStringLiteral("")), std::optional<QString>(line));
        // Never a channel made of the nick.
        QVERIFY(!svc->chat(u'#' + conversation));
        const ChatChannel *chat = svc->chat(conversation);
        QVERIFY(chat);
        // The sent reply is also added to the local conversation, linked to the message it
        // answers.
        QCOMPARE(chat->messages.last().replyToMessageId, std::optional<QString>(replyTo));
        // Exactly one: the refused blank reply left no trace and the sent one was not added twice.
        QCOMPARE(svc->repliesTo(conversation, replyTo).size(), 1);
    }

    void pinRights()
    {
        start({QStringLiteral("message-tags")});
        // A voiced member may not pin another's line, a half-op may; one's own always.
        const ChatMessage bobs = svc->chat(QStringLiteral("#sala"))->messages.last();
        // bobs is a copy, so it stays valid while further lines change the conversation.
        QVERIFY(!svc->canPin(bobs));
        peer->send(QStringLiteral(":peer.test MODE #sala +h Ana"));
        // The rank arrives over the connection, so the answer changes only once the MODE line has
        // been processed.
        QTRY_VERIFY(svc->canPin(bobs));
        ChatMessage own(QStringLiteral("Ana"), QStringLiteral("#sala"), QStringLiteral("mío"),
                        Timestamp::now());
        QVERIFY(svc->canPin(own));
        ChatMessage priv = svc->chat(QStringLiteral("bob"))->messages.last();
        // Ana is a half-op by now, but her rank in #sala gives her no right over Bob's private
        // line.
        QVERIFY(!svc->canPin(priv));
    }

    void pinsTheLineWithoutIdItself()
    {
        start({QStringLiteral("message-tags")});
        // Two lines of ours without an id; the older one is pinned.
        ChatChannel &sala = *svc->chat(QStringLiteral("#sala"));
        // The two lines share sender and channel and have no id; only text and time, 1000 and 2000
        // ms, tell them apart.
        ChatMessage older(QStringLiteral("Ana"), QStringLiteral("#sala"), QStringLiteral("primera"),
                          Timestamp::fromMillis(1000));
        ChatMessage newer(QStringLiteral("Ana"), QStringLiteral("#sala"), QStringLiteral("segunda"),
                          Timestamp::fromMillis(2000));
        // Appended directly to the conversation without sending anything. The list holds copies,
        // so togglePin() has to find the stored line that matches older.
        sala.messages.append(older);
        sala.messages.append(newer);
        QVERIFY(svc->togglePin(older));
        const std::optional<QString> line = peer->waitForLine(QStringLiteral("@+parlanet/pin="));
        QVERIFY(line);
        const ChatChannel &after = *svc->chat(QStringLiteral("#sala"));
        // The older line is expected second from the end, which also requires that pinning adds no
        // message of its own.
        const ChatMessage &first = after.messages[after.messages.size() - 2];
        const ChatMessage &second = after.messages.last();
        QCOMPARE(first.message, QStringLiteral("primera"));
        QVERIFY(first.isPinned);
        // The stored line has been given an id, and the same id is in the line sent, so that
        // others can refer to it.
        QVERIFY(first.messageId && line->contains(*first.messageId));
        // Matching on the id alone would be wrong here: both lines lacked one, and the newer would
        // have been pinned as well.
        QVERIFY(!second.isPinned);
        QVERIFY(!second.messageId);
        // Again: unpinned.
        QVERIFY(svc->togglePin(first));
        QVERIFY(peer->waitForLine(QStringLiteral("@+parlanet/unpin=") + *first.messageId));
    }
};

// No widgets are involved, so a QCoreApplication is enough; it still provides the event loop the
// sockets need.
QTEST_GUILESS_MAIN(TestIRCActions)
#include "tst_irc_actions.moc"
