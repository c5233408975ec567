// The translator against a local HTTP peer: what is sent, what counts as a translation, and
// that every answer is kept.
#include "services/web/message_translator.h"
#include "support/local_http_peer.h"

#include <QNetworkAccessManager>
#include <QTest>

Q_DECLARE_METATYPE(LocalHttpPeer::Response)

class TestMessageTranslator : public QObject
{
    Q_OBJECT

    LocalHttpPeer m_peer;
    QNetworkAccessManager m_network;

    struct Answer
    {
        std::optional<QString> text;
        bool failed = false;
    };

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

    static LocalHttpPeer::Response json(const QByteArray &body, int status = 200)
    {
        LocalHttpPeer::Response r;
        r.status = status;
        r.body = body;
        return r;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_peer.listen()); }
    void init() { m_peer.clearRequests(); }

    void answers_data()
    {
        QTest::addColumn<LocalHttpPeer::Response>("response");
        QTest::addColumn<QString>("expected"); // empty: none
        QTest::newRow("translation")
            << json(R"({"responseData":{"translatedText":"buenos días"}})") << "buenos días";
        QTest::newRow("same text in other case")
            << json(R"({"responseData":{"translatedText":"GOOD MORNING"}})") << "";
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
        QVERIFY(translator.cached(QStringLiteral("good night")).has_value());
    }

    void keepsTheLast200Texts()
    {
        m_peer.setResponse(QStringLiteral("/get"),
                           json(R"({"responseData":{"translatedText":"hola"}})"));
        MessageTranslatorTimings timings;
        timings.spacingMs = 0;
        MessageTranslator translator(m_network, m_peer.baseUrl().toString(), timings);
        for (int i = 0; i <= MessageTranslator::kCacheSize; ++i)
            ask(translator, QStringLiteral("text number %1").arg(i));
        QVERIFY(!translator.cached(QStringLiteral("text number 0")).has_value());
        QVERIFY(translator.cached(QStringLiteral("text number 1")).has_value());
        QVERIFY(translator.cached(QStringLiteral("text number 200")).has_value());
    }
};

QTEST_GUILESS_MAIN(TestMessageTranslator)
#include "tst_message_translator.moc"
