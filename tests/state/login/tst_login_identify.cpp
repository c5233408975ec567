// The NickServ identification dialog's state: phases, the service's answers, the time-out
// and the auto-close, with the identify line checked on a scripted server.
#include "services/irc/irc_service.h"
#include "state/login/login_identify.h"
#include "support/scripted_irc_peer.h"

#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <qcoro/qcorotask.h>

namespace {

// The second argument is the conversation the message belongs to, here the sender's name in lower
// case. The test of our own line builds its message by hand, because there sender and conversation
// differ.
ChatMessage fromService(const QString &sender, const QString &text)
{
    return ChatMessage(sender, sender.toLower(), text, Timestamp::now());
}

} // namespace

// Each test builds its own service and flow, drives the flow through open, submit and
// handleMessage, and reads the phase back. Only the first one connects to a peer. The others hand
// messages straight to the flow, so submit must also start the wait on a service that was never
// connected.
class TestLoginIdentify : public QObject
{
    Q_OBJECT

    std::unique_ptr<IRCService> makeService()
    {
        IRCService::Options o;
        NetworkConfig n;
        // Answers are accepted only from this nick, so the tests below must send from it. One
        // sends from "NICK" to show that the comparison ignores case.
        n.nickServNick = QStringLiteral("nick");
        o.network = n;
        auto s = std::make_unique<IRCService>(o);
        // Without the automatic join, the peer only has to deal with the registration and the
        // identify line.
        s->autoJoinDefaultChannel = false;
        return s;
    }

private Q_SLOTS:
    // Covers the whole path over a local socket: connect, register, open, submit, read the notice,
    // and ask for the close.
    void submitSendsIdentifyAndSuccessCloses()
    {
        ScriptedIrcPeer peer;
        QVERIFY(peer.listen());
        peer.autoRegister();
        auto service = makeService();
        // The lambda is a coroutine, and waitFor runs the event loop until it ends. QVERIFY
        // returns from its function with a plain return, which a coroutine can't contain, so
        // failures are turned into false and checked outside. The closure lives until the end of
        // this statement, which keeps its captured references valid while it is suspended.
        QVERIFY(QCoro::waitFor([&]() -> QCoro::Task<bool> {
            try {
                co_await service->connect(QStringLiteral("127.0.0.1"), QStringLiteral("Ana"),
                                          peer.port(), false);
                co_await service->waitForRegistration(5000);
            } catch (const std::exception &) {
                co_return false;
            }
            co_return true;
        }()));
        QString nick = QStringLiteral("Ana");
        // The flow gets the nick through a callback rather than as a value. The callback refers to
        // the local variable, which therefore has to be declared before the flow and outlive it.
        NickIdentifyFlow flow(*service, [&] { return nick; }, {200, 100});
        QSignalSpy closing(&flow, &NickIdentifyFlow::closeRequested);
        QSignalSpy done(&flow, &NickIdentifyFlow::serviceConversationDone);

        QVERIFY(flow.open());
        QVERIFY(!flow.open()); // a second opening does nothing
        QCOMPARE(flow.formText(),
                 QStringLiteral("Ingresa tu contraseña para identificar el nick \"Ana\":"));
        QCOMPARE(NickIdentifyFlow::validatePassword(QString()),
                 QStringLiteral("La contraseña es requerida"));
        // Blanks alone would send nothing and leave the dialog waiting for no answer.
        QCOMPARE(NickIdentifyFlow::validatePassword(QStringLiteral("  ")),
                 QStringLiteral("La contraseña es requerida"));
        // Blanks inside a password are allowed, and blanks around it don't make it invalid.
        // Removing the outer ones is left to submit.
        QCOMPARE(NickIdentifyFlow::validatePassword(QStringLiteral(" dos palabras ")),
                 std::nullopt);

        // The outer blanks are cut here, so both the line sent and the password kept by the
        // service hold just "clave".
        flow.submit(QStringLiteral("  clave  "));
        QCOMPARE(flow.phase(), NickIdentifyFlow::Waiting);
        QVERIFY(peer.waitForLine(QStringLiteral("PRIVMSG nick :identify clave")));
        QCOMPARE(service->identifyPassword(), QStringLiteral("clave"));

        // Other senders never move the phase, nor our own line in the service's conversation.
        flow.handleMessage(
            fromService(QStringLiteral("Pepe"), QStringLiteral("Contraseña aceptada")));
        // This message is in the service's conversation and has the accepted wording, but its
        // sender is our own nick. The flow must judge by the sender, or a user could confirm the
        // identification by typing the answer.
        flow.handleMessage(ChatMessage(QStringLiteral("Ana"), QStringLiteral("nick"),
                                       QStringLiteral("Contraseña aceptada"), Timestamp::now()));
        QCOMPARE(flow.phase(), NickIdentifyFlow::Waiting);
        // The real answer arrives as a notice of the service.
        peer.send(QStringLiteral(":nick!services@test NOTICE Ana :Contraseña aceptada - has sido "
                                 "reconocido."));
        // Nothing calls handleMessage for this notice: the flow hears it from the service by
        // itself. It first has to cross the socket, so the check retries while the event loop
        // runs.
        QTRY_COMPARE(flow.phase(), NickIdentifyFlow::Identified);
        QVERIFY(flow.nickIdentified());
        QCOMPARE(done.size(), 1);
        // A timer still running here could later report a missing answer after the success.
        QVERIFY(!flow.answerTimerActive());
        QCOMPARE(flow.identifiedText(), QStringLiteral("El nick \"Ana\" ya está identificado."));
        // The close request comes later than the change of phase, which leaves the success text on
        // screen for a moment.
        QTRY_COMPARE(closing.size(), 1);
    }

    // Asked while already identified, the service says so: that is the same outcome.
    void alreadyIdentifiedCountsAsAccepted_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("spanish") << QStringLiteral("Ya estás identificado.");
        QTest::newRow("english") << QStringLiteral("You are already identified.");
    }

    // The phase is compared right after handleMessage, with no event loop in between, so the flow
    // has to change it within the call.
    void alreadyIdentifiedCountsAsAccepted()
    {
        QFETCH(QString, answer);
        auto service = makeService();
        NickIdentifyFlow flow(*service, [] { return QStringLiteral("Ana"); }, {5000, 50});
        flow.open();
        flow.submit(QStringLiteral("clave"));
        flow.handleMessage(fromService(QStringLiteral("nick"), answer));
        QCOMPARE(flow.phase(), NickIdentifyFlow::Identified);
        QVERIFY(flow.nickIdentified());
        QVERIFY(!flow.answerTimerActive());
    }

    // Failed is not a final phase. A success that comes after the time-out still leads to
    // Identified and to the close request.
    void timeoutThenLateSuccess()
    {
        auto service = makeService();
        QString nick = QStringLiteral("Ana");
        NickIdentifyFlow flow(*service, [&] { return nick; }, {50, 50});
        QSignalSpy closing(&flow, &NickIdentifyFlow::closeRequested);
        flow.open();
        flow.submit(QStringLiteral("   ")); // trims to nothing: nothing sent, waits
        QCOMPARE(flow.phase(), NickIdentifyFlow::Waiting);
        // An unset value, not an empty string, shows that the blank password never reached the
        // service.
        QCOMPARE(service->identifyPassword(), std::nullopt);
        QTRY_COMPARE(flow.phase(), NickIdentifyFlow::Failed);
        QCOMPARE(flow.failedText(),
                 QStringLiteral("No se recibió confirmación del servidor. Inténtalo de nuevo."));
        // The wording differs from the other accepted answers: "reconocido" is enough, without any
        // mention of the password.
        flow.handleMessage(
            fromService(QStringLiteral("NICK"), QStringLiteral("Has sido reconocido")));
        QCOMPARE(flow.phase(), NickIdentifyFlow::Identified);
        QTRY_COMPARE(closing.size(), 1);
    }

    // A refusal is shown to the user exactly as the service wrote it, capitals included, and it
    // ends the wait at once.
    void failureNoticeKeepsItsText()
    {
        auto service = makeService();
        NickIdentifyFlow flow(*service, [] { return QStringLiteral("Ana"); });
        flow.open();
        flow.submit(QStringLiteral("mala"));
        const QString text = QStringLiteral("Contraseña INCORRECTA.");
        flow.handleMessage(fromService(QStringLiteral("nick"), text));
        QCOMPARE(flow.phase(), NickIdentifyFlow::Failed);
        QCOMPARE(flow.failedText(), text);
        QVERIFY(!flow.answerTimerActive());
        // An unrelated notice changes nothing.
        flow.handleMessage(fromService(QStringLiteral("nick"), QStringLiteral("Hola")));
        QCOMPARE(flow.phase(), NickIdentifyFlow::Failed);
    }

    void closingDuringWaitCancelsTheTimeout()
    {
        auto service = makeService();
        NickIdentifyFlow flow(*service, [] { return QStringLiteral("Ana"); }, {50, 50});
        flow.open();
        flow.submit(QStringLiteral("x"));
        flow.close();
        QVERIFY(!flow.answerTimerActive());
        // Waits for more than twice the 50 ms given to the flow, so a time-out that survived the
        // close would have fired and moved the phase.
        QTest::qWait(120);
        QCOMPARE(flow.phase(), NickIdentifyFlow::Form);
        QVERIFY(flow.open());
        QCOMPARE(flow.phase(), NickIdentifyFlow::Form);
        // Reopening starts from an empty form, with no message left from the attempt that was
        // closed.
        QCOMPARE(flow.message(), std::nullopt);
        // Closed: answers are not read.
        flow.close();
        flow.handleMessage(
            fromService(QStringLiteral("nick"), QStringLiteral("contraseña aceptada")));
        // The same words count as success while the dialog is open, so it is the closed state
        // alone that makes the flow ignore them.
        QVERIFY(!flow.nickIdentified());
    }

    // With an empty nick there is nothing to identify: submit stays in the form and starts no
    // timer that could end in a false failure.
    void noNickChangesNothing()
    {
        auto service = makeService();
        NickIdentifyFlow flow(*service, [] { return QString(); });
        flow.open();
        flow.submit(QStringLiteral("x"));
        QCOMPARE(flow.phase(), NickIdentifyFlow::Form);
        QVERIFY(!flow.answerTimerActive());
    }
};

// Runs with an event loop but no display, which is enough for the timers, signals and sockets used
// here.
QTEST_GUILESS_MAIN(TestLoginIdentify)
#include "tst_login_identify.moc"
