// The translator against a local HTTP peer: what is sent, what counts as a translation, that
// every Spanish answer is kept, the English direction, and the queue that spaces requests.
#include "services/web/message_translator.h"
#include "support/local_http_peer.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QTest>

// Makes the peer's response a type QVariant can hold, so that the answers table can carry whole
// responses in a column. It has to stand at global scope, before the class that uses it.
Q_DECLARE_METATYPE(LocalHttpPeer::Response)

class TestMessageTranslator : public QObject
{
    Q_OBJECT

    LocalHttpPeer m_peer;
    // Shared by the translators of all tests. Each test builds its own MessageTranslator, so queue
    // and cache start empty.
    QNetworkAccessManager m_network;

    // What a callback delivered. No text together with failed means that no usable answer came,
    // which is also how the queue reports a line it dropped.
    struct Answer
    {
        std::optional<QString> text;
        bool failed = false;
    };

    // Asks in the Spanish direction and waits up to 20 s with the event loop running. The callback
    // may run during the call itself, as for a kept answer, or later; the optional covers both. If
    // the wait runs out, the Answer has no text but failed is false, so a test for a failure has
    // to check failed too.
    static Answer ask(MessageTranslator &t, const QString &text)
    {
        std::optional<Answer> out;
        t.translateToSpanish(text, nullptr, [&](std::optional<QString> v, bool failed) {
            out = Answer{std::move(v), failed};
        });
        if (!QTest::qWaitFor([&] { return out.has_value(); }, 20000))
            return Answer{};
        return out.value_or(Answer{});
    }

    // The same wait for the other direction, which keeps no answers and sends short texts as well.
    static Answer askEnglish(MessageTranslator &t, const QString &text)
    {
        std::optional<Answer> out;
        t.translateToEnglish(text, nullptr, [&](std::optional<QString> v, bool failed) {
            out = Answer{std::move(v), failed};
        });
        if (!QTest::qWaitFor([&] { return out.has_value(); }, 20000))
            return Answer{};
        return out.value_or(Answer{});
    }

    static LocalHttpPeer::Response json(const QByteArray &body, int status = 200)
    {
        LocalHttpPeer::Response r;
        r.status = status;
        r.body = body;
        return r;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_peer.listen()); }
    // Clears the requests only. The response for /get stays from the test before, so a test that
    // reaches the peer sets its own first.
    void init() { m_peer.clearRequests(); }

    void answers_data()
    {
        QTest::addColumn<LocalHttpPeer::Response>("response");
        QTest::addColumn<QString>("expected"); // empty: none
        QTest::newRow("translation")
            << json(R"({"responseData":{"translatedText":"buenos días"}})") << "buenos días";
        // The text sent is "good morning", so an answer that differs only in case counts as no
        // translation.
        QTest::newRow("same text in other case")
            << json(R"({"responseData":{"translatedText":"GOOD MORNING"}})") << "";
        // The body is well formed; the status alone rules it out.
        QTest::newRow("not 200") << json(R"({"responseData":{"translatedText":"x"}})", 500) << "";
        QTest::newRow("html page") << json("<html>error</html>") << "";
        QTest::newRow("blank") << json(R"({"responseData":{"translatedText":"  "}})") << "";
    }

    void answers()
    {
        QFETCH(LocalHttpPeer::Response, response);
        QFETCH(QString, expected);
        m_peer.setResponse(QStringLiteral("/get"), response);
        MessageTranslator translator(m_network, m_peer.baseUrl().toString());
        // The spaces are trimmed before sending, as the q check shows. They are trimmed for the
        // cache too, since the second call without them must find the same entry. In the rows that
        // expect nothing, this also shows that an answer without a translation is kept and not
        // asked for again.
        const Answer a = ask(translator, QStringLiteral(" good morning "));
        QCOMPARE(a.text.value_or(QString()), expected);
        QCOMPARE(m_peer.requests().size(), 1);
        const LocalHttpPeer::Request r = m_peer.requests().first();
        QCOMPARE(r.query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded),
                 QStringLiteral("good morning"));
        QCOMPARE(r.query.queryItemValue(QStringLiteral("langpair"), QUrl::FullyDecoded),
                 QStringLiteral("en|es"));
        // Asked again: the kept answer, no second request.
        QCOMPARE(ask(translator, QStringLiteral("good morning")).text.value_or(QString()),
                 expected);
        QCOMPARE(m_peer.requests().size(), 1);
    }

    void shortTextsAreNeverSent()
    {
        MessageTranslator translator(m_network, m_peer.baseUrl().toString());
        // Compare englishIsNeitherCachedNorCut, where the same word is sent.
        QVERIFY(!ask(translator, QStringLiteral(" ok ")).text);
        QVERIFY(m_peer.requests().isEmpty());
    }

    void noAnswerIsAFailureAndKept()
    {
        MessageTranslatorTimings timings;
        timings.requestTimeoutMs = 300;
        MessageTranslator translator(m_network, QStringLiteral("http://127.0.0.1:9"), timings);
        const Answer a = ask(translator, QStringLiteral("good night"));
        QVERIFY(!a.text);
        QVERIFY(a.failed);
        // cached has a value here although the answer held no text: it says that the text was
        // asked before, not that a translation exists.
        QVERIFY(translator.cached(QStringLiteral("good night")).has_value());
    }

    void keepsTheLast200Texts()
    {
        m_peer.setResponse(QStringLiteral("/get"),
                           json(R"({"responseData":{"translatedText":"hola"}})"));
        MessageTranslatorTimings timings;
        // With the usual half second between requests, the 201 texts below would take about 100 s.
        timings.spacingMs = 0;
        MessageTranslator translator(m_network, m_peer.baseUrl().toString(), timings);
        // The loop runs one past the cache size, from 0 to 200. Each ask finishes before the next
        // starts, so number 0 is the oldest entry and the only one pushed out.
        for (int i = 0; i <= MessageTranslator::kCacheSize; ++i)
            ask(translator, QStringLiteral("text number %1").arg(i));
        QVERIFY(!translator.cached(QStringLiteral("text number 0")).has_value());
        QVERIFY(translator.cached(QStringLiteral("text number 1")).has_value());
        QVERIFY(translator.cached(QStringLiteral("text number 200")).has_value());
    }
    void englishIsNeitherCachedNorCut()
    {
        m_peer.setResponse(QStringLiteral("/get"),
                           json(R"({"responseData":{"translatedText":" hello world "}})"));
        MessageTranslatorTimings timings;
        timings.spacingMs = 0;
        MessageTranslator translator(m_network, m_peer.baseUrl().toString(), timings);
        QCOMPARE(askEnglish(translator, QStringLiteral(" hola mundo ")).text.value_or(QString()),
                 QStringLiteral("hello world"));
        QCOMPARE(m_peer.requests().size(), 1);
        // The text encoded as a URI component; the pair "es|en".
        const QUrlQuery sent = m_peer.requests().first().query;
        // Read in its encoded form, because decoding would hide whether the space went out as %20
        // or in another way. The text must also be the first parameter.
        QCOMPARE(sent.query(QUrl::FullyEncoded).section(u'&', 0, 0),
                 QStringLiteral("q=hola%20mundo"));
        QCOMPARE(sent.queryItemValue(QStringLiteral("langpair"), QUrl::FullyDecoded),
                 QStringLiteral("es|en"));
        // Asked again: asked again. A short text is sent too; the same text back is a translation.
        askEnglish(translator, QStringLiteral("hola mundo"));
        QCOMPARE(askEnglish(translator, QStringLiteral("ok")).text.value_or(QString()),
                 QStringLiteral("hello world"));
        QCOMPARE(m_peer.requests().size(), 3);
        // Three answers have come back and none was stored.
        QCOMPARE(translator.cacheSize(), 0);
        // Blank: none without a request.
        QVERIFY(!askEnglish(translator, QStringLiteral("   ")).text);
        QCOMPARE(m_peer.requests().size(), 3);
        // Late past the time-out, or a 200 without the field: none.
        MessageTranslatorTimings slow;
        // The time-outs are given when a translator is built, so this case needs a second one. 300
        // ms runs out well before the 1500 ms delay.
        slow.requestTimeoutMs = 300;
        LocalHttpPeer::Response late = json(R"({"responseData":{"translatedText":"late"}})");
        late.delayMs = 1500;
        m_peer.setResponse(QStringLiteral("/get"), late);
        MessageTranslator impatient(m_network, m_peer.baseUrl().toString(), slow);
        const Answer timedOut = askEnglish(impatient, QStringLiteral("tarde"));
        QVERIFY(!timedOut.text);
        QVERIFY(timedOut.failed);
        m_peer.setResponse(QStringLiteral("/get"), json(R"({"responseStatus":200})"));
        // Uses the first translator again, whose time-out was left at the default, so the missing
        // field decides the result.
        QVERIFY(!askEnglish(translator, QStringLiteral("sin campo")).text);
    }

    // One request goes in each direction, so this also shows that both share a single queue and
    // its spacing.
    void requestsStartHalfASecondApart()
    {
        m_peer.setResponse(QStringLiteral("/get"),
                           json(R"({"responseData":{"translatedText":"x y"}})"));
        MessageTranslator translator(m_network, m_peer.baseUrl().toString());
        int answers = 0;
        QElapsedTimer clock;
        clock.start();
        translator.translateToEnglish(QStringLiteral("uno"), nullptr,
                                      [&](std::optional<QString>, bool) { ++answers; });
        translator.translateToSpanish(QStringLiteral("two words"), nullptr,
                                      [&](std::optional<QString>, bool) { ++answers; });
        QVERIFY(m_peer.waitForRequests(1));
        const qint64 first = clock.elapsed();
        QVERIFY(m_peer.waitForRequests(2));
        // The times are taken when the peer sees the requests, not when they start. A first
        // request that arrives a little late shortens the measured gap, hence 450 and not 500.
        QVERIFY2(clock.elapsed() - first >= 450, qPrintable(QString::number(clock.elapsed())));
        // Both callbacks write to a local variable, so they must have run before the function
        // returns.
        QTRY_COMPARE(answers, 2);
    }

    void theQueueKeepsTwentyAutomaticAndPutsTheUserFirst()
    {
        m_peer.setResponse(QStringLiteral("/get"),
                           json(R"({"responseData":{"translatedText":"hola"}})"));
        MessageTranslatorTimings timings;
        timings.spacingMs = 40;
        MessageTranslator translator(m_network, m_peer.baseUrl().toString(), timings);
        int answered = 0, dropped = 0;
        for (int i = 0; i < 100; ++i) {
            translator.translateToSpanish(QStringLiteral("line number %1").arg(i), nullptr,
                                          [&](std::optional<QString> v, bool failed) {
                                              ++answered;
                                              // Counts the callbacks that report a failure without
                                              // a text, which is what a dropped line gets.
                                              dropped += !v && failed;
                                          });
        }
        // The user's test goes before every waiting automatic line.
        translator.translateToSpanish(
            QStringLiteral("user text"), nullptr, [&](std::optional<QString>, bool) { ++answered; },
            MessageTranslator::Priority::user);
        // Checked before the event loop runs again, so the drops must be reported during the calls
        // themselves. The user's text added after them has cost no further line.
        QCOMPARE(dropped, 79);
        // Every asker hears back once: 79 dropped lines and 22 sent texts make 101.
        QTRY_COMPARE_WITH_TIMEOUT(answered, 101, 10000);
        // Five spacings of 40 ms, time enough for a surplus request to show up in the count below.
        QTest::qWait(200);
        const QList<LocalHttpPeer::Request> requests = m_peer.requests();
        QCOMPARE(requests.size(), 22);
        auto text = [](const LocalHttpPeer::Request &r) {
            return r.query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded);
        };
        QCOMPARE(text(requests.at(0)), QStringLiteral("line number 0"));
        QCOMPARE(text(requests.at(1)), QStringLiteral("user text"));
        QCOMPARE(text(requests.at(2)), QStringLiteral("line number 80"));
        QCOMPARE(text(requests.last()), QStringLiteral("line number 99"));
        // The dropped lines were not cached: asked again later, they go.
        QVERIFY(!translator.cached(QStringLiteral("line number 5")).has_value());
        QVERIFY(translator.cached(QStringLiteral("line number 99")).has_value());
        translator.clearCache();
        QCOMPARE(translator.cacheSize(), 0);
        QVERIFY(!translator.cached(QStringLiteral("line number 99")).has_value());
    }

    void aGoneAskerCostsNoRequest()
    {
        m_peer.setResponse(QStringLiteral("/get"),
                           json(R"({"responseData":{"translatedText":"hola"}})"));
        MessageTranslator translator(m_network, m_peer.baseUrl().toString());
        bool called = false;
        // Takes the first turn, so that the next text has to wait in the queue.
        translator.translateToEnglish(QStringLiteral("primero"), nullptr,
                                      [](std::optional<QString>, bool) {});
        {
            // The asker is destroyed at the end of this block, while "segundo" is still waiting
            // for its turn.
            QObject asker;
            translator.translateToEnglish(QStringLiteral("segundo"), &asker,
                                          [&](std::optional<QString>, bool) { called = true; });
        }
        // Longer than the half second between requests, so "segundo" would have been sent by now
        // if it were still in the queue.
        QTest::qWait(900);
        QCOMPARE(m_peer.requests().size(), 1);
        QVERIFY(!called);
    }
};

QTEST_GUILESS_MAIN(TestMessageTranslator)
#include "tst_message_translator.moc"
