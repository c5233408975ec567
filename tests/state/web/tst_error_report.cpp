// The error report: the field checks, the installation's facts, the report's JSON (keys in
// order), and what each answer of the web API makes of it, against a local HTTP peer.
#include "state/web/error_report.h"
#include "support/local_http_peer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTest>

// Checks the error report without a GUI: first the pure functions, then the sending over HTTP. The
// validators and the JSON builder get fixed inputs and their results are compared as exact text.
// The sending test gives m_peer a canned answer, posts through m_network, and then looks at both
// the outcome returned and the request the peer recorded. initTestCase has to bring the peer up
// before that, since its base URL is the target. Declaring the metatype lets a whole Response be a
// column of a test table.
Q_DECLARE_METATYPE(LocalHttpPeer::Response)

using Reply = LocalHttpPeer::Response;


class TestErrorReport : public QObject
{
    Q_OBJECT

    LocalHttpPeer m_peer;
    QNetworkAccessManager m_network;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_peer.listen()); }

    void checks_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("descriptionProblem");
        QTest::addColumn<QString>("emailProblem");
        const QString shortText = QStringLiteral("Describe el problema con al menos 10 caracteres");
        const QString badEmail = QStringLiteral("Introduce un email válido");
        // Spaces at the ends do not count: the text is 14 characters long but only 9 after
        // trimming, one short of the minimum of 10.
        QTest::newRow("nine letters in spaces") << "   abcdefghi  "
                                                << "" << shortText << "";
        // Exactly 10 is accepted, and an empty email is no problem, so the address is optional.
        QTest::newRow("ten letters") << "abcdefghij"
                                     << ""
                                     << ""
                                     << "";
        QTest::newRow("empty") << ""
                               << "" << shortText << "";
        // Spaces around an address are tolerated, unlike the space inside it in the last row.
        QTest::newRow("address") << "no carga el canal"
                                 << " ana@correo.es "
                                 << ""
                                 << "";
        QTest::newRow("no dot") << "no carga el canal"
                                << "ana@correo"
                                << "" << badEmail;
        // The part after the last @ would pass alone, so this row fails only for the second @.
        QTest::newRow("two at signs") << "no carga el canal"
                                      << "a@b@c.es"
                                      << "" << badEmail;
        QTest::newRow("a space") << "no carga el canal"
                                 << "ana @correo.es"
                                 << "" << badEmail;
    }

    void checks()
    {
        QFETCH(QString, description);
        QFETCH(QString, email);
        QFETCH(QString, descriptionProblem);
        QFETCH(QString, emailProblem);
        // The validators return a value only when there is a problem; value_or turns "no problem"
        // into the empty text the table uses.
        QCOMPARE(validateErrorDescription(description).value_or(QString()), descriptionProblem);
        QCOMPARE(validateContactEmail(email).value_or(QString()), emailProblem);
    }

    void theReportAsSent()
    {
        const ReportDeviceInfo info = reportDeviceInfo();
        QCOMPARE(info.platform, QStringLiteral("Linux"));
        // Both macros must be string literals, as the compiler joins them with the "+" into one.
        QCOMPARE(info.version, QStringLiteral(TERTULIX_VERSION "+" TERTULIX_BUILD_NUMBER));
        QCOMPARE(info.device, QStringLiteral("PC"));
        // The system's name differs between machines, so it is only required to exist here and is
        // copied into the expected JSON below.
        QVERIFY(!info.os.isEmpty());

        ErrorReportFields f;
        // The outer spaces must go while the inner quotes and line break stay, which also
        // exercises the JSON escaping.
        f.description = QStringLiteral("  La app se \"cierra\"\n al entrar  ");
        f.steps = QStringLiteral(" 1. Abro ");
        f.email = QStringLiteral(" ana@correo.es ");
        f.platform = info.platform;
        f.version = info.version;
        f.device = info.device;
        f.os = info.os;
        // Nick, severity and reproducible are left unset, so the expected text pins their
        // defaults: empty, "medio" and "a_veces". The size is rounded to the nearest whole pixel:
        // 1280.4 gives 1280 and 800.6 gives 801.
        const QByteArray json = errorReportJson(f, QString(), QSizeF(1280.4, 800.6));
        // Keys in their order, every value a text.
        const QByteArray expected =
            "{\"nick\":\"\",\"email\":\"ana@correo.es\",\"description\":\"La app se "
            "\\\"cierra\\\"\\n al entrar\",\"steps\":\"1. Abro\",\"severity\":\"medio\","
            "\"reproducible\":\"a_veces\",\"page\":\"\",\"platform\":\"Linux\",\"version\":\"" +
            info.version.toUtf8() + "\",\"device\":\"PC\",\"os\":\"" + info.os.toUtf8() +
            "\",\"screen\":\"1280x801\"}";
        // Compared as bytes because a parsed QJsonObject would lose the order of the keys.
        QCOMPARE(json, expected);
        QVERIFY(QJsonDocument::fromJson(json).isObject());
    }

    void answers_data()
    {
        QTest::addColumn<LocalHttpPeer::Response>("response");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("message");
        QTest::newRow("success") << Reply::of(R"({"success": true})") << true
                                 << "Reporte enviado. ¡Gracias por tu ayuda!";
        QTest::newRow("success with a message")
            << Reply::of(R"({"success": true, "message": "Recibido, gracias"})") << true
            << "Recibido, gracias";
        // Only a JSON true counts as success; the text "true" does not, and without a message the
        // general failure text is used.
        QTest::newRow("success as text") << Reply::of(R"({"success": "true"})") << false
                                         << "No se pudo enviar el reporte. Inténtalo de nuevo.";
        // A readable message from the server wins even with an error status.
        QTest::newRow("500 with a message")
            << Reply::of(R"({"success": false, "message": "Demasiados reportes"})", 500) << false
            << "Demasiados reportes";
        // A body that is not JSON carries no message, so it is reported as a connection error.
        QTest::newRow("502 html") << Reply::of("<html>Bad gateway</html>", 502) << false
                                  << "Error de conexión. Comprueba tu red e inténtalo de nuevo.";
        // The answer is held back 1500 ms while the test allows 500, so a good answer that comes
        // too late still fails.
        QTest::newRow("late") << Reply::of(R"({"success": true})", 200, 1500) << false
                              << "Error de conexión. Comprueba tu red e inténtalo de nuevo.";
    }

    void answers()
    {
        QFETCH(LocalHttpPeer::Response, response);
        QFETCH(bool, sent);
        QFETCH(QString, message);
        // The peer is shared by all rows; without this the count of one request below would fail
        // from the second row on.
        m_peer.clearRequests();
        m_peer.setResponse(QStringLiteral("/api/report_error.php"), response);
        // The base address is given with a trailing slash here and without one in
        // noServerIsAConnectionError, so both forms are passed in.
        const ErrorReportOutcome outcome = QCoro::waitFor(sendErrorReport(
            m_network, m_peer.baseUrl().toString() + QStringLiteral("/"), "{\"nick\":\"a\"}", 500));
        QCOMPARE(outcome.sent, sent);
        QCOMPARE(outcome.message, message);
        // One request even in the failing and late rows: a report is not retried by itself.
        QCOMPARE(m_peer.requests().size(), 1);
        const LocalHttpPeer::Request r = m_peer.requests().first();
        QCOMPARE(r.method, QByteArray("POST"));
        // The body is JSON but is sent labelled as plain text, and this header is part of what is
        // pinned.
        QCOMPARE(r.headers.value("content-type"), QByteArray("text/plain;charset=UTF-8"));
        QCOMPARE(r.body, QByteArray("{\"nick\":\"a\"}"));
    }

    void noServerIsAConnectionError()
    {
        // Nothing is expected to listen on this loopback port, so the connection fails; the 2000
        // ms limit bounds the wait if it does not fail at once.
        const ErrorReportOutcome outcome = QCoro::waitFor(
            sendErrorReport(m_network, QStringLiteral("http://127.0.0.1:9"), "{}", 2000));
        QVERIFY(!outcome.sent);
        QCOMPARE(outcome.message,
                 QStringLiteral("Error de conexión. Comprueba tu red e inténtalo de nuevo."));
    }
};

QTEST_GUILESS_MAIN(TestErrorReport)
#include "tst_error_report.moc"
