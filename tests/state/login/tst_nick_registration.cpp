// The login's nick registration: its field checks in order, the request body, and how the web
// service's answers read (success words only in a 2xx answer, refusals as received, cut).
#include "services/web/nick_registration_api.h"
#include "services/web/web_request.h"
#include "state/login/nick_registration.h"
#include "support/local_http_peer.h"
#include "support/test_kit.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>

// The first three tests take the parts of a registration one by one, without a network: the field
// checks, the body built from the fields, and the reading of the answer. The last one joins them
// in the form, against a web server on this machine.
class TestNickRegistration : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Rows that break two rules at once fix the order, since only the first broken rule is
    // reported. The email is optional and empty in most rows.
    void checksInOrder_data()
    {
        QTest::addColumn<QString>("nick");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("message"); // empty: passes
        const QString incomplete = QStringLiteral("Completa nickname y contraseña.");
        const QString length = QStringLiteral("El nick debe tener entre 3 y 31 caracteres.");
        const QString chars =
            QStringLiteral("El nick solo puede contener letras, números y guiones bajos.");
        const QString shortPassword =
            QStringLiteral("La contraseña debe tener al menos 5 caracteres.");
        QTest::newRow("blank nick") << "   "
                                    << "secreto"
                                    << "" << incomplete;
        // The nick "a b" would fail the character rule as well, but a missing field is reported
        // before anything else.
        QTest::newRow("blank password, bad nick too") << "a b"
                                                      << "  "
                                                      << "" << incomplete;
        QTest::newRow("two letters") << "ab"
                                     << "secreto"
                                     << "" << length;
        // Both ends of the range count as valid: 31 letters pass here and 32 fail in the next row.
        QTest::newRow("31 pass") << QString(31, u'a') << "secreto"
                                 << ""
                                 << "";
        QTest::newRow("32 fail") << QString(32, u'a') << "secreto"
                                 << "" << length;
        // Two characters long and with a hyphen, this nick breaks both nick rules, and the length
        // is the one reported.
        QTest::newRow("length before letters") << "a-"
                                               << "secreto"
                                               << "" << length;
        // The hyphen is refused only for registration. NickRules accepts it in a nick used to
        // connect, and radio guest nicks contain one.
        QTest::newRow("hyphen") << "ana-luz"
                                << "secreto"
                                << "" << chars;
        // Only unaccented letters count, so the "ñ" is refused although it is a letter.
        QTest::newRow("accent") << "Añita"
                                << "secreto"
                                << "" << chars;
        QTest::newRow("four-letter password") << "Anita"
                                              << "abcd"
                                              << "" << shortPassword;
        // Eight characters as typed but four once the blanks are cut, and the cut length is the
        // one compared with 5.
        QTest::newRow("trimmed password too short") << "Anita"
                                                    << "  abcd  "
                                                    << "" << shortPassword;
        // Upper and lower case make no difference here. The five letters are just enough for the
        // length rule, so only the comparison with the nick can refuse them.
        QTest::newRow("password is the nick") << "Anita"
                                              << "ANITA"
                                              << ""
                                              << "La contraseña no puede ser igual al nick.";
        QTest::newRow("bad email") << "Anita"
                                   << "secreto"
                                   << "ana@"
                                   << "Introduce un email válido.";
        QTest::newRow("email trimmed") << "Anita"
                                       << "secreto"
                                       << " ana@ej.es "
                                       << "";
        // The blanks around the nick are cut before the character rule looks at it, or it would
        // fail.
        QTest::newRow("underscores and digits") << " Ana_2 "
                                                << "secreto"
                                                << ""
                                                << "";
    }
    // A passed check returns no value, which becomes an empty string here so that it can be
    // compared with the empty message of the passing rows.
    void checksInOrder()
    {
        QFETCH(QString, nick);
        QFETCH(QString, password);
        QFETCH(QString, email);
        QFETCH(QString, message);
        QCOMPARE(NickRegistration::check(nick, password, email).value_or(QString()), message);
    }

    // A raw "&" or "=" in the password would start a new field on the server, so they travel as
    // %26 and %3D. A blank becomes %20, and an empty email leaves its field out altogether.
    void body()
    {
        QCOMPARE(NickRegistrationApi::formBody(QStringLiteral("Ana_2"), QStringLiteral("a b&c=d"),
                                               QString()),
                 QByteArray("username=Ana_2&password=a%20b%26c%3Dd"));
        // The "ñ" goes as its two UTF-8 bytes, and the "+" as %2B because servers read a bare one
        // as a blank. The marks !*'()~ stay as they are.
        QCOMPARE(NickRegistrationApi::formBody(QStringLiteral("Ana"), QStringLiteral("ñ!*'()~"),
                                               QStringLiteral("a+b@ej.es")),
                 QByteArray("username=Ana&password=%C3%B1!*'()~&email=a%2Bb%40ej.es"));
    }

    // Each row pairs a status and body with the refusal the user should read.
    void answers_data()
    {
        QTest::addColumn<int>("status"); // 0: no answer
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("refusal"); // empty: a registration
        const QString long300 = QString(300, u'x');
        QTest::newRow("OK") << 200 << "OK"
                            << "";
        // A 2xx answer with no text counts as a registration, since nothing in it says otherwise.
        QTest::newRow("empty 200") << 200 << ""
                                   << "";
        // A success word outweighs "error" in the same text, so success has to be looked for
        // first.
        QTest::newRow("registered, though it says error") << 200 << "Error? no: registered"
                                                          << "";
        QTest::newRow("already exists") << 200 << "ERROR: the nick Already Exists"
                                        << "ERROR: the nick Already Exists";
        // The text starts with 6 characters, and 194 more bring it to the limit of 200. The three
        // dots come on top, which makes 203.
        QTest::newRow("300 characters cut")
            << 200 << QStringLiteral("error ") + long300
            << QStringLiteral("error ") + long300.left(194) + QStringLiteral("...");
        // 5 and 195 make exactly 200, so the text stays whole: the cut starts at 201.
        QTest::newRow("200 characters stay") << 200 << QStringLiteral("error") + QString(195, u'y')
                                             << QStringLiteral("error") + QString(195, u'y');
        // Outside the 2xx range the success words are not looked at, and the body is shown as the
        // reason.
        QTest::newRow("error page with success words") << 500 << "Internal error: success unknown"
                                                       << "Internal error: success unknown";
        // The body is blank once trimmed and would show the user nothing, so the status takes its
        // place.
        QTest::newRow("404 empty") << 404 << "  "
                                   << "Error de conexión: HTTP 404";
        QTest::newRow("no answer") << 0 << ""
                                   << "Error de conexión: Connection refused";
    }
    // Either a status or a transport error is filled in, never both. Status 0 stands for a request
    // that got no answer, and then the response's status is left as constructed.
    void answers()
    {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(QString, refusal);
        WebResponse r;
        if (status)
            r.status = status;
        else
            r.error = QStringLiteral("Connection refused");
        r.body = body.toUtf8();
        QCOMPARE(NickRegistration::refusalOf(r).value_or(QString()), refusal);
    }

    // The form against a local web peer: one form-encoded POST, busy meanwhile, a second press
    // while busy does nothing, the success text, and the close 2 s (here 50 ms) later.
    void formPostsOnceAndCloses()
    {
        LocalHttpPeer peer;
        QVERIFY(peer.listen());
        peer.setResponse(QStringLiteral("/confirm"), {200, "OK", "text/plain", 300});
        QNetworkAccessManager network;
        // The base address ends in a slash and the request arrives at /confirm, so the form adds
        // that last part itself.
        NickRegistrationForm form(network, peer.baseUrl().toString() + u'/', {5000, 50});
        QSignalSpy registered(&form, &NickRegistrationForm::registered);
        QSignalSpy closing(&form, &NickRegistrationForm::closeRequested);
        form.submit(QStringLiteral(" Ana_2 "), QStringLiteral(" secreto "), QString());
        // The form is busy as soon as submit returns, before the event loop has run. That is what
        // makes the second press below harmless.
        QVERIFY(form.loading());
        form.submit(QStringLiteral("Otro"), QStringLiteral("secreto"), QString());
        QTRY_COMPARE(registered.size(), 1);
        // The signal carries the nick without its blanks, as it was registered, so a listener can
        // use it directly.
        QCOMPARE(registered.first().first().toString(), QStringLiteral("Ana_2"));
        QVERIFY(!form.loading());
        QCOMPARE(*form.success(),
                 QStringLiteral("¡Nick \"Ana_2\" registrado! Ahora puedes usarlo al conectar."));
        QTRY_COMPARE(closing.size(), 1);
        const QList<LocalHttpPeer::Request> got = peer.requests();
        // The press for "Otro" came while the first request was open. It was dropped, not queued,
        // or a second request would be here by now.
        QCOMPARE(got.size(), 1);
        QCOMPARE(got.first().method, QByteArray("POST"));
        QCOMPARE(got.first().path, QStringLiteral("/confirm"));
        QCOMPARE(got.first().headers.value("content-type"),
                 QByteArray("application/x-www-form-urlencoded"));
        QCOMPARE(got.first().body, QByteArray("username=Ana_2&password=secreto"));

        // A failed check sends nothing and shows the rule.
        form.submit(QStringLiteral("ab"), QStringLiteral("secreto"), QString());
        // The check fails inside submit, so the message is there at once, without waiting for the
        // network.
        QCOMPARE(*form.error(), QStringLiteral("El nick debe tener entre 3 y 31 caracteres."));
        // The success text of the previous registration has to go, or the form would show both
        // results together.
        QVERIFY(!form.success());
        // Gives a request sent by mistake the time to reach the peer before they are counted
        // again.
        QTest::qWait(50);
        QCOMPARE(peer.requests().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestNickRegistration)
#include "tst_nick_registration.moc"
