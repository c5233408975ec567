// The rules of the chat's service forms ("Registro de Nick", "Solicitar IP Virtual", "Registro
// de Canal") and the lines they send, against the scripted server.
#include "services/irc/irc_service.h"
#include "state/account/service_requests.h"
#include "support/irc_test_kit.h"
#include "support/scripted_irc_peer.h"
#include "support/test_kit.h"

#include <QElapsedTimer>
#include <QTest>

using namespace ServiceRequests;

using Rule = std::optional<QString> (*)(const QString &);
// Lets a table column hold a pointer to a validator, so that one test body can run all the form
// rules.
Q_DECLARE_METATYPE(Rule)

class TestServiceRequests : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row names the validator to call, the input and the exact message shown to the user.
    // Since messages are compared whole, the rows also fix which rule speaks first when an input
    // breaks several.
    void rules_data()
    {
        QTest::addColumn<Rule>("rule");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message"); // empty: valid
        // The row operator checks the type of each value against its column. Storing the function
        // names in variables of type Rule turns them into the pointer type the column expects; the
        // Rule(...) casts further down do the same.
        const Rule nick = validateNick, password = validatePassword, email = validateEmail;
        // A nick of blanks alone counts as missing, not as one that contains spaces.
        QTest::newRow("nick: blanks") << nick << "   "
                                      << "Por favor ingresa un nick";
        QTest::newRow("nick: two letters") << nick << "ab"
                                           << "El nick debe tener al menos 3 caracteres";
        // Three characters long, so the minimum length is met and the space alone refuses it.
        QTest::newRow("nick: inner space, any length") << nick << "a b"
                                                       << "El nick no puede contener espacios";
        QTest::newRow("nick: long with a space") << nick << "Ana Luz Marina"
                                                 << "El nick no puede contener espacios";
        QTest::newRow("nick: three") << nick << "Ana"
                                     << "";
        QTest::newRow("password: empty") << password << ""
                                         << "Por favor ingresa una contraseña";
        // This row and the next pin the limit: five characters fail and six pass.
        QTest::newRow("password: five") << password << "abcde"
                                        << "La contraseña debe tener al menos 6 caracteres";
        QTest::newRow("password: six") << password << "abcdef"
                                       << "";
        // Passwords are not trimmed, so a space at the end is reported like one in the middle.
        QTest::newRow("password: trailing space") << password << "abcdef "
                                                  << "La contraseña no puede contener espacios";
        QTest::newRow("password: tab inside") << password << "abc\tdef"
                                              << "La contraseña no puede contener espacios";
        QTest::newRow("email: blanks") << email << "  "
                                       << "Por favor ingresa un email";
        // The form rule refuses the trailing space, although sendNickRegistration trims the
        // address itself before sending, as the wire test shows.
        QTest::newRow("email: trailing space") << email << "ana@ejemplo.es "
                                               << "Por favor ingresa un email válido";
        // The part after the last dot may have four letters, and the next row shows that five are
        // refused.
        QTest::newRow("email: four letters") << email << "ana@ejemplo.info"
                                             << "";
        QTest::newRow("email: five letters") << email << "ana@ejemplo.email"
                                             << "Por favor ingresa un email válido";
        QTest::newRow("email: two letters") << email << "a.b-c@mail.ejemplo.es"
                                            << "";

        const Rule vhost = validateVirtualHost;
        QTest::newRow("vhost: empty") << vhost << ""
                                      << "El vhost es requerido";
        // The format is checked before the length. A single letter already fails the format,
        // whereas "ab" passes it and gets the length message instead, so swapping the checks would
        // change this row.
        QTest::newRow("vhost: one letter") << vhost << "a"
                                           << "Formato de host inválido";
        QTest::newRow("vhost: two letters") << vhost << "ab"
                                            << "El vhost debe tener al menos 3 caracteres";
        QTest::newRow("vhost: leading hyphen") << vhost << "-ana.es"
                                               << "Formato de host inválido";
        QTest::newRow("vhost: trailing dot") << vhost << "ana.es."
                                             << "Formato de host inválido";
        QTest::newRow("vhost: inner space") << vhost << "ana es"
                                            << "Formato de host inválido";
        // As with the email, the rule takes the text as typed, while requestVirtualHost trims it
        // before sending.
        QTest::newRow("vhost: not trimmed") << vhost << " ana.es"
                                            << "Formato de host inválido";
        QTest::newRow("vhost: valid") << vhost << "ana.parlanet.es"
                                      << "";

        const Rule channel = validateChannelName;
        QTest::newRow("channel: empty") << channel << ""
                                        << "El nombre del canal es requerido";
        QTest::newRow("channel: no hash") << channel << "sala"
                                          << "El canal debe comenzar con #";
        // The minimum of three includes the hash: "#a" counts two and fails, "#ab" counts three
        // and passes.
        QTest::newRow("channel: hash and one") << channel << "#a"
                                               << "El canal debe tener al menos 3 caracteres";
        QTest::newRow("channel: hash and two") << channel << "#ab"
                                               << "";
        QTest::newRow("channel: dot") << channel << "#la.sala"
                                      << "Solo se permiten letras, números, [], - y _";
        QTest::newRow("channel: space") << channel << "#la sala"
                                        << "Solo se permiten letras, números, [], - y _";
        QTest::newRow("channel: brackets") << channel << "#[la]-sala_2"
                                           << "";
        // The validator called is the one for the description. It does not trim, so a single blank
        // is accepted, unlike a blank nick.
        QTest::newRow("channel: blank is not empty") << Rule(validateDescription) << " "
                                                     << "";
        QTest::newRow("description: empty") << Rule(validateDescription) << ""
                                            << "La descripción es requerida";
        // The channel form words its email errors differently from the nick form, so it has a
        // validator of its own.
        QTest::newRow("channel email: empty") << Rule(validateChannelEmail) << ""
                                              << "El email es requerido";
        QTest::newRow("channel email: bad") << Rule(validateChannelEmail) << "ana@"
                                            << "Email inválido";
        QTest::newRow("nick password: empty") << Rule(validateRequiredPassword) << ""
                                              << "La contraseña es requerida";
        QTest::newRow("answer: empty") << Rule(validateAntispamAnswer) << ""
                                       << "La respuesta es requerida";
        // The answer is trimmed before it is compared, and digits are required: the word in the
        // next row is wrong.
        QTest::newRow("answer: spaced seven") << Rule(validateAntispamAnswer) << " 7 "
                                              << "";
        QTest::newRow("answer: a word") << Rule(validateAntispamAnswer) << "siete"
                                        << "Respuesta incorrecta";
        // Emptiness is tested before trimming. Blanks therefore get past the "requerida" check and
        // are then refused as a wrong answer.
        QTest::newRow("answer: blanks") << Rule(validateAntispamAnswer) << "  "
                                        << "Respuesta incorrecta";
    }
    void rules()
    {
        QFETCH(Rule, rule);
        QFETCH(QString, text);
        QFETCH(QString, message);
        // A valid input returns no value, which becomes an empty string to match the table. A rule
        // that returned an empty message would look valid too.
        QCOMPARE(rule(text).value_or(QString()), message);
    }

    void notRegisteredTexts()
    {
        QCOMPARE(nickNotRegisteredText(QStringLiteral("Ana"), 1, Purpose::virtualHost),
                 QStringLiteral("Tu nick \"Ana\" no está registrado (status: 1). Debes registrar "
                                "tu nick primero antes de poder solicitar una IP virtual.\n\n"
                                "Status 3 = Registrado\nStatus 0 = No registrado"));
        // A missing status reads "desconocido" instead of a number, and the purpose changes the
        // end of the sentence.
        QVERIFY(nickNotRegisteredText(QStringLiteral("Ana"), std::nullopt, Purpose::channel)
                    .contains(QStringLiteral("(status: desconocido). Debes registrar tu nick "
                                             "primero antes de poder registrar un canal.")));
        QVERIFY(statusAllows(3));
        // Status 1 is refused like 0, and so is an unknown status: without an answer from the
        // service the form stays closed.
        QVERIFY(!statusAllows(1) && !statusAllows(0) && !statusAllows(std::nullopt));
    }

    // The lines on the wire: REGISTER to the nick service; the vhost to both host services,
    // the second after the delay even with nothing else alive; nothing when offline or when a
    // service nick would add a word.
    void linesOnTheWire()
    {
        ScriptedIrcPeer peer;
        // Must come before the network is built, because peer.port() is used there to reach the
        // listening socket.
        QVERIFY(peer.listen());
        peer.autoRegister();
        IRCService::Options o;
        NetworkConfig n = peerNetwork(peer.port());
        n.nickServNick = QStringLiteral("NickServ");
        o.network = n;
        o.timings.throttleIntervalMs = 20;
        IRCService irc(o);
        irc.autoJoinDefaultChannel = false;
        // The arguments of both calls are valid, so being offline is the one reason left for the
        // refusal.
        QVERIFY(!sendNickRegistration(irc, QStringLiteral("secreto"), QStringLiteral("a@b.es")));
        QVERIFY(!requestVirtualHost(irc, QStringLiteral("ana.es")));
        // The helper returns an empty string on success, so a failed connection shows its text in
        // the test output.
        QCOMPARE(connectRegistered(irc, peer), QString());
        peer.takeNewLines();

        QVERIFY(sendNickRegistration(irc, QStringLiteral("secreto"), QStringLiteral(" a@b.es ")));
        QVERIFY(peer.waitForLine(QStringLiteral("PRIVMSG NickServ :REGISTER secreto a@b.es")));
        QVERIFY(!sendNickRegistration(irc, QStringLiteral("se creto"), QStringLiteral("a@b.es")));

        // Started before the request so that the measured time covers the whole delay. The check
        // below sets a lower bound of 200 ms and no upper one, so a slow machine does not fail it.
        QElapsedTimer clock;
        clock.start();
        QVERIFY(requestVirtualHost(irc, QStringLiteral(" ana.parlanet.es "), {200}));
        QVERIFY(peer.waitForLine(QStringLiteral("PRIVMSG HostServ :REQUEST ana.parlanet.es")));
        QVERIFY(peer.waitForLine(QStringLiteral("PRIVMSG ipvirtual :REQUEST ana.parlanet.es")));
        QVERIFY(clock.elapsed() >= 200);
        // The connection is up now, so it is the format that stops this one: requestVirtualHost
        // validates for itself and does not rely on the form.
        QVERIFY(!requestVirtualHost(irc, QStringLiteral("-ana")));

        QVERIFY(!sendServicePrivmsg(irc, QStringLiteral("Host Serv"), QStringLiteral("HELP")));
        QVERIFY(!sendServicePrivmsg(irc, QStringLiteral("#sala"), QStringLiteral("HELP")));
        // A line break ends an IRC command, so the rest of this text would reach the server as a
        // QUIT of its own. The whole message is refused instead of being cut.
        QVERIFY(!sendServicePrivmsg(irc, QStringLiteral("HostServ"), QStringLiteral("a\r\nQUIT")));
        QVERIFY(sendServicePrivmsg(irc, QStringLiteral(" HostServ "), QStringLiteral("HELP")));
        QVERIFY(peer.waitForLine(QStringLiteral("PRIVMSG HostServ :HELP")));
        // Finding no QUIT proves something only once everything sent earlier has arrived. The ping
        // travels behind those lines on the same connection, so it has to come before the check.
        QVERIFY(pingThrough(peer));
        QVERIFY(linesStartingWith(peer.received(), QStringLiteral("QUIT")).isEmpty());
    }
};

// Sockets and the delayed second request need an event loop, which a core application provides
// without any GUI.
QTEST_GUILESS_MAIN(TestServiceRequests)
#include "tst_service_requests.moc"
