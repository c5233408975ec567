// Our typing notices as the input text changes, against the scripted peer with message-tags.
#include "services/irc/irc_service.h"
#include "state/app/preference_store.h"
#include "state/composer/typing_notices.h"
#include "support/irc_test_kit.h"
#include "support/scripted_irc_peer.h"
#include "support/temp_home.h"

#include <QTest>
#include <memory>

// Each test puts its own TypingNotices on a connected service, feeds it input changes and compares
// the lines that reach the peer. The notices are message tags, so the connection must have
// negotiated them before a test starts.
class TestTypingNotices : public QObject
{
    Q_OBJECT

    TempHome m_home;
    std::unique_ptr<ScriptedIrcPeer> m_peer;
    std::unique_ptr<IRCService> m_svc;

    // Every TAGMSG the client sent so far after the read cursor, read up to a marker line.
    QStringList tagLines()
    {
        // Static, so the number keeps rising across calls and tests, and a marker left from an
        // earlier call cannot end a later one.
        static int n = 0;
        const QString marker = QStringLiteral("PING mark%1").arg(++n);
        // Sent after the notices, so reaching it means the earlier lines have been read. This also
        // proves that nothing was sent, without a fixed wait.
        m_svc->sendRaw(marker);
        QStringList out;
        for (;;) {
            const std::optional<QString> line = m_peer->waitForLine(QString());
            if (!line || *line == marker)
                return out;
            if (line->contains(QLatin1String("TAGMSG")))
                out.append(*line);
        }
    }

private Q_SLOTS:
    void init()
    {
        m_peer = std::make_unique<ScriptedIrcPeer>();
        QVERIFY(m_peer->listen());
        m_peer->autoRegister(QStringLiteral("peer.test"), true, {QStringLiteral("message-tags")});
        IRCService::Options o;
        o.network = peerNetwork(m_peer->port());
        o.timings.throttleIntervalMs = 10;
        m_svc = std::make_unique<IRCService>(o);
        m_svc->autoJoinDefaultChannel = false;
        QCOMPARE(connectRegistered(*m_svc, *m_peer), QString());
        // Support is known only after the capability exchange, so the test waits for it.
        QTRY_VERIFY(m_svc->supportsMessageTags());
        // Drops the registration lines, so tagLines() starts at what the test itself causes.
        m_peer->takeNewLines();
    }

    void cleanup()
    {
        m_svc.reset();
        m_peer.reset();
    }

    void activeWhileWritingDoneWhenStopped()
    {
        TypingTimings t;
        // The two times must lie around the waits below: 200 ms is past the resend interval but
        // short of the idle limit, and 550 ms is past the idle limit.
        t.resendMs = 150;
        t.idleMs = 400;
        TypingNotices typing(*m_svc, nullptr, t);
        const std::optional<QString> sala = QStringLiteral("#sala");
        // Three changes well within 150 ms must give a single "active", not one per key.
        typing.onInputChanged(sala, QStringLiteral("h"));
        typing.onInputChanged(sala, QStringLiteral("ho"));
        typing.onInputChanged(sala, QStringLiteral("hol"));
        QCOMPARE(tagLines(), QStringList{QStringLiteral("@+typing=active TAGMSG #sala")});
        QVERIFY(typing.isActive());
        // Still typing after the resend interval: one more "active".
        QTest::qWait(200);
        typing.onInputChanged(sala, QStringLiteral("hola"));
        QCOMPARE(tagLines(), QStringList{QStringLiteral("@+typing=active TAGMSG #sala")});
        // Emptied: "done".
        typing.onInputChanged(sala, QString());
        QCOMPARE(tagLines(), QStringList{QStringLiteral("@+typing=done TAGMSG #sala")});
        QVERIFY(!typing.isActive());
        // A command is not a message being written.
        typing.onInputChanged(sala, QStringLiteral("/join #otra"));
        QCOMPARE(tagLines(), QStringList());
        // Resting: "done" by itself.
        typing.onInputChanged(sala, QStringLiteral("otra vez"));
        // No input changes during this wait, so the "done" expected below can only come from the
        // idle limit of 400 ms.
        QTest::qWait(550);
        QCOMPARE(tagLines(), (QStringList{QStringLiteral("@+typing=active TAGMSG #sala"),
                                          QStringLiteral("@+typing=done TAGMSG #sala")}));
        // Sent: the state ends without a notice; nothing open: nothing at all.
        typing.onInputChanged(sala, QStringLiteral("adiós"));
        typing.stopTyping(std::nullopt);
        typing.onInputChanged(std::nullopt, QStringLiteral("x"));
        // The one line is the "active" for "adiós". A "done" from stopTyping() or a notice for "x"
        // would make the list longer.
        QCOMPARE(tagLines(), QStringList{QStringLiteral("@+typing=active TAGMSG #sala")});
        QVERIFY(!typing.isActive());
    }

    void hiddenTypingSendsNothing()
    {
        PreferenceStore prefs(m_home.configPath() + QStringLiteral("/prefs.json"));
        prefs.load();
        // Set before the notices object is built. The same two changes, text and then emptied,
        // give "active" and "done" in the test above.
        prefs.setBool(QString::fromLatin1(TypingNotices::kHideTypingKey), true);
        TypingNotices typing(*m_svc, &prefs);
        typing.onInputChanged(QStringLiteral("#sala"), QStringLiteral("hola"));
        typing.onInputChanged(QStringLiteral("#sala"), QString());
        QCOMPARE(tagLines(), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestTypingNotices)
#include "tst_typing_notices.moc"
