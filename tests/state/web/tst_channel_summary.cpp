// The assistant proxy and the channel summary against a local HTTP peer: availability asked
// once, the transcript and prompt sent, the answers that count, busy and the ten-minute gap;
// and the voice assistant's help answers.
#include "services/web/assistant_proxy.h"
#include "state/web/assistant_answers.h"
#include "state/web/channel_summary.h"
#include "support/local_http_peer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTest>
#include <qcoro/qcorotask.h>

// Drives the assistant proxy and the channel summary over real HTTP requests to a local peer, then
// looks at the peer's request log to see what was sent. A GET on the proxy path answers whether
// the assistant is available and a POST on the same path carries the question, so counting POSTs
// separates questions from probes. Blocking tests wait for each task, while the overlap tests
// start two coroutines and let the event loop finish them. The prompt, transcript and help answers
// are plain function calls and need no server.
Q_DECLARE_METATYPE(LocalHttpPeer::Response)

using Reply = LocalHttpPeer::Response;

namespace {

// Gives exactly n transcript lines, so a test can choose to be under or over the five-line
// minimum.
QStringList talk(int n)
{
    QStringList lines;
    for (int i = 0; i < n; ++i)
        lines.append(QStringLiteral("Ana: linea %1").arg(i));
    return lines;
}

} // namespace

// The peer and the network manager last for the whole run and each proxy borrows the manager. What
// a proxy remembers ends with it, so a test that needs a new availability answer builds a new
// proxy.
class TestChannelSummary : public QObject
{
    Q_OBJECT

    LocalHttpPeer m_peer;
    QNetworkAccessManager m_network;

    // Clears the request log as well, so the counts after this call start from zero. Both answers
    // share a path and are told apart by the method.
    void serve(const LocalHttpPeer::Response &available, const LocalHttpPeer::Response &post)
    {
        m_peer.clearRequests();
        m_peer.setResponse("GET", QStringLiteral("/ai_proxy.php"), available);
        m_peer.setResponse("POST", QStringLiteral("/ai_proxy.php"), post);
    }

    // The total number of requests would include the availability GET, so only POSTs are added up,
    // each comparison giving 0 or 1.
    int posts() const
    {
        int n = 0;
        for (const LocalHttpPeer::Request &r : m_peer.requests())
            n += r.method == "POST";
        return n;
    }

    // Runs an event loop until the task ends, so it cannot show two overlapping requests;
    // oneRequestAtATime() starts its own coroutines for that.
    static std::optional<QString> summarise(ChannelSummary &s, const QStringList &lines, bool force)
    {
        return QCoro::waitFor(s.request(QStringLiteral("#sala"), lines, force));
    }

private Q_SLOTS:
    // If this fails, QTest skips the tests instead of letting each one fail against a peer that is
    // not there.
    void initTestCase() { QVERIFY(m_peer.listen()); }

    void availability_data()
    {
        QTest::addColumn<LocalHttpPeer::Response>("response");
        QTest::addColumn<bool>("available");
        QTest::newRow("true") << Reply::of(R"({"available": true})", 200) << true;
        // Only the JSON value true counts; the text "true" is a no.
        QTest::newRow("a text") << Reply::of(R"({"available": "true"})", 200) << false;
        QTest::newRow("false") << Reply::of(R"({"available": false})", 200) << false;
        // The body says yes, so the status alone must turn this into a no.
        QTest::newRow("500") << Reply::of(R"({"available": true})", 500) << false;
        QTest::newRow("html") << Reply::of("<html></html>", 200) << false;
        // The answer is held for 1500 ms while the probe gives up after 500 ms, so a timeout
        // counts as not available.
        QTest::newRow("late") << Reply::of(R"({"available": true})", 200, 1500) << false;
    }

    void availability()
    {
        QFETCH(LocalHttpPeer::Response, response);
        QFETCH(bool, available);
        m_peer.clearRequests();
        m_peer.setResponse("GET", QStringLiteral("/ai_proxy.php"), response);
        AssistantProxyTimings t;
        t.probeTimeoutMs = 500;
        // The slash added to the base address must not change the path that is asked for.
        AssistantProxy proxy(m_network, m_peer.baseUrl().toString() + QStringLiteral("/"), t);
        // Two askers at once share one request; a later one asks nothing.
        bool first = !available, second = !available;
        // A coroutine lambda reaches its captures through the closure object, so the closure is
        // kept in a named variable that outlives both tasks.
        auto ask = [&proxy](bool &into) -> QCoro::Task<> {
            QCoro::Task<bool> t = proxy.isAvailable();
            into = co_await std::move(t);
        };
        QCoro::Task<> a = ask(first);
        // The first call is still waiting for the network here, so this one has to join its
        // request instead of sending another.
        QCoro::Task<> b = ask(second);
        QTRY_VERIFY_WITH_TIMEOUT(proxy.availabilityKnown(), 5000);
        // The answer can be known before both waiting coroutines have resumed; a short turn of the
        // event loop lets them store their results.
        QTest::qWait(20);
        QCOMPARE(first, available);
        QCOMPARE(second, available);
        QCOMPARE(QCoro::waitFor(proxy.isAvailable()), available);
        QCOMPARE(m_peer.requests().size(), 1);
        QCOMPARE(m_peer.requests().first().method, QByteArray("GET"));
    }

    void answers_data()
    {
        QTest::addColumn<LocalHttpPeer::Response>("response");
        QTest::addColumn<QString>("expected"); // empty: none
        // Blanks at both ends are trimmed, while the dash that opens the bullet stays.
        QTest::newRow("answer") << Reply::of(R"({"answer": "  - Se habló de fútbol  "})", 200)
                                << QStringLiteral("- Se habló de fútbol");
        // The body holds a usable answer, so it is the status that makes the result empty.
        QTest::newRow("429") << Reply::of(R"({"answer": "x"})", 429) << QString();
        QTest::newRow("500") << Reply::of(R"({"answer": "x"})", 500) << QString();
        QTest::newRow("no answer") << Reply::of(R"({"other": 1})", 200) << QString();
        QTest::newRow("blank answer") << Reply::of(R"({"answer": "   "})", 200) << QString();
        QTest::newRow("html") << Reply::of("<html>proxy</html>", 200) << QString();
    }

    void answers()
    {
        QFETCH(LocalHttpPeer::Response, response);
        QFETCH(QString, expected);
        serve(Reply::of(R"({"available": true})", 200), response);
        AssistantProxy proxy(m_network, m_peer.baseUrl().toString());
        ChannelSummary summary(proxy);
        const std::optional<QString> got = summarise(summary, talk(5), true);
        QCOMPARE(got.value_or(QString()), expected);
        QVERIFY(!summary.busy());
        // One question was sent even in the rows that give no answer, so a failure is not retried.
        QCOMPARE(posts(), 1);
        const LocalHttpPeer::Request post = m_peer.requests().last();
        QCOMPARE(post.headers.value("content-type"), QByteArray("application/json"));
        const QJsonObject body = QJsonDocument::fromJson(post.body).object();
        // The channel and the transcript travel inside the question text; the body has no other
        // key.
        QCOMPARE(body.keys(), QStringList{QStringLiteral("question")});
        QCOMPARE(body.value(u"question").toString(),
                 ChannelSummary::prompt(QStringLiteral("#sala"), talk(5)));
    }

    void whenNothingIsAsked()
    {
        serve(Reply::of(R"({"available": true})", 200), Reply::of(R"({"answer": "ok"})", 200));
        AssistantProxy proxy(m_network, m_peer.baseUrl().toString());
        ChannelSummary summary(proxy);
        // Fewer than five lines: nothing at all.
        QVERIFY(!summarise(summary, talk(4), true));
        QVERIFY(m_peer.requests().isEmpty());
        // An automatic request within ten minutes of the last one is not sent; a manual one is.
        QCOMPARE(summarise(summary, talk(8), false).value_or(QString()), QStringLiteral("ok"));
        QVERIFY(!summarise(summary, talk(8), false));
        QCOMPARE(posts(), 1);
        QCOMPARE(summarise(summary, talk(8), true).value_or(QString()), QStringLiteral("ok"));
        QCOMPARE(posts(), 2);

        // Not available: never a question in this run.
        serve(Reply::of(R"({"available": false})", 200), Reply::of(R"({"answer": "ok"})", 200));
        // A new proxy is needed because the first one has already learnt that the assistant is
        // available.
        AssistantProxy closed(m_network, m_peer.baseUrl().toString());
        ChannelSummary none(closed);
        QVERIFY(!summarise(none, talk(8), true));
        QVERIFY(!summarise(none, talk(8), true));
        QCOMPARE(posts(), 0);
        // Two refused requests cost a single GET: a negative answer is remembered just like a
        // positive one.
        QCOMPARE(m_peer.requests().size(), 1);
    }

    void oneRequestAtATime()
    {
        // The 600 ms delay keeps the first question open while the second is tried.
        serve(Reply::of(R"({"available": true})", 200), Reply::of(R"({"answer": "ok"})", 200, 600));
        AssistantProxy proxy(m_network, m_peer.baseUrl().toString());
        QVERIFY(QCoro::waitFor(proxy.isAvailable()));
        ChannelSummary summary(proxy);
        // The second result starts with a value, so finding it empty proves that the refused
        // request really returned nothing.
        std::optional<QString> first, second = QStringLiteral("unset");
        auto run = [&summary](std::optional<QString> &into) -> QCoro::Task<> {
            QCoro::Task<std::optional<QString>> t =
                summary.request(QStringLiteral("#sala"), talk(6), true);
            into = co_await std::move(t);
        };
        QCoro::Task<> a = run(first);
        QVERIFY(summary.busy());
        // Refused while the first is busy, and without waiting: the result is stored before this
        // line ends.
        QCoro::Task<> b = run(second);
        QVERIFY(!second); // at once, nothing
        QTRY_COMPARE(first.value_or(QString()), QStringLiteral("ok"));
        QVERIFY(!summary.busy());
    }

    void transcriptAndPrompt()
    {
        const Timestamp t = Timestamp::now();
        QList<ChatMessage> messages;
        // Of the 45 lines the last 40 are kept, numbers 5 to 44. Odd ones use #Sala, even ones
        // #sala, and the call below asks for #SALA, so channel names must match whatever their
        // case.
        for (int i = 0; i < 45; ++i)
            messages.append(ChatMessage(QStringLiteral("Ana"),
                                        i % 2 ? QStringLiteral("#Sala") : QStringLiteral("#sala"),
                                        QStringLiteral("linea %1").arg(i), t));
        ChatMessage system(QStringLiteral("*"), QStringLiteral("#sala"), QStringLiteral("aviso"),
                           t);
        system.isSystem = true;
        // The notice and the message from the other channel come last on purpose: if they were
        // counted, the kept lines would begin at 7 instead of 5.
        messages.append(system);
        messages.append(ChatMessage(QStringLiteral("Luis"), QStringLiteral("#otra"),
                                    QStringLiteral("otro canal"), t));
        const QStringList lines = ChannelSummary::transcript(messages, QStringLiteral("#SALA"));
        QCOMPARE(lines.size(), 40);
        QCOMPARE(lines.first(), QStringLiteral("Ana: linea 5"));
        QCOMPARE(lines.last(), QStringLiteral("Ana: linea 44"));

        const QString prompt = ChannelSummary::prompt(QStringLiteral("#sala"), {"Ana: hola"});
        QCOMPARE(prompt, QStringLiteral("Resume en español lo que ha pasado en el canal #sala. "
                                        "Escribe EXACTAMENTE así:\n"
                                        "- Máximo 5 viñetas cortas (una idea por línea, sin "
                                        "numerar).\n"
                                        "- Sin saludos, sin despedidas, sin \"el usuario dice\".\n"
                                        "- Si hay temas claros, menciónalos; si hay chistes o "
                                        "tensiones, dilo.\n"
                                        "- NO inventes nicks ni hechos que no aparezcan.\n"
                                        "\n"
                                        "Transcripción:\n"
                                        "Ana: hola"));
        // Long talk: its last 4500 characters.
        const QStringList long40(40, QString(200, u'x') + QStringLiteral("!"));
        const QString cut = ChannelSummary::prompt(QStringLiteral("#sala"), long40);
        // The heading is 15 characters long with its colon and line break, so what remains is the
        // transcript alone.
        const QString sent = cut.mid(cut.indexOf(QStringLiteral("Transcripción:\n")) + 15);
        QCOMPARE(sent.size(), ChannelSummary::kMaxChars);
        // Each line ends with the mark, so this shows that the newest end of the talk was kept and
        // the start was cut.
        QVERIFY(sent.endsWith(u'!'));
    }

    void helpAnswers_data()
    {
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("starts");
        // The question also contains registrar, which alone leads to the account answer, so the
        // channel case has to be tried first.
        QTest::newRow("channel") << "¿Cómo registrar canal?"
                                 << "Para registrar un canal";
        QTest::newRow("account") << "quiero registrar mi nick"
                                 << "Para registrar una cuenta";
        QTest::newRow("register") << "how to register"
                                  << "Para registrar una cuenta";
        // Capitals must not matter here, nor in the radio row below.
        QTest::newRow("LOGIN") << "LOGIN"
                               << "Para identificarte";
        QTest::newRow("password") << "olvidé mi contraseña"
                                  << "Para cambiar tu contraseña";
        QTest::newRow("información") << "más información"
                                     << "Para ver información";
        // Parts of words match too: opción gets the operator answer and memoria the memo one. A
        // change to whole-word matching would break these rows.
        QTest::newRow("opción") << "otra opción"
                                << "Para dar operador";
        QTest::newRow("memoria") << "memoria"
                                 << "Para enviar un memo";
        QTest::newRow("hostname") << "mi hostname"
                                  << "Para cambiar tu hostname";
        QTest::newRow("radio") << "la RADIO"
                               << "Parlanet tiene la estación Vexaria Radio";
        QTest::newRow("video") << "videollamada"
                               << "Las videollamadas están disponibles";
        // Close to registrar and register but containing neither, so it gets the same fallback as
        // an empty question.
        QTest::newRow("registro") << "registro"
                                  << "Lo siento, no tengo información";
        QTest::newRow("empty") << ""
                               << "Lo siento, no tengo información";
    }

    void helpAnswers()
    {
        QFETCH(QString, question);
        QFETCH(QString, starts);
        // Checking the opening words shows which answer was chosen without fixing the rest of its
        // text. On failure the full help answer is printed.
        QVERIFY2(voiceAssistantAnswer(question).startsWith(starts),
                 qPrintable(helpAnswerFor(question)));
    }

    // The one answer compared in full, so the sample command has to keep its password and its
    // email argument, in that order.
    void theRegistrationExampleIsWhole()
    {
        QCOMPARE(helpAnswerFor(QStringLiteral("registrar")),
                 QStringLiteral("Para registrar una cuenta en Parlanet, usa el comando: /msg "
                                "NickServ REGISTER seguido de tu contraseña y email. Por ejemplo: "
                                "/msg NickServ REGISTER tuClaveXk45 tucorreo@ejemplo.com"));
    }
};

QTEST_GUILESS_MAIN(TestChannelSummary)
#include "tst_channel_summary.moc"
