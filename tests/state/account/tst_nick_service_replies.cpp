// How the nick service's replies read: who counts as the service, the registered-nick test of
// the identification prompt, the card each registration notice becomes (the Spanish phrases
// and Anope's own texts in both languages), and which notices of a conversation are cards.
#include "models/network_config.h"
#include "state/account/nick_service_replies.h"

#include <QTest>

using namespace NickServiceReplies;
// The test tables store this enum in a QVariant through addColumn and QFETCH, which needs it known
// to the meta-type system. The macro specialises a Qt template, so it has to stay at global scope
// with the fully qualified name.
Q_DECLARE_METATYPE(NickServiceReplies::CardVariant)

namespace {

// Sets nothing but the service's nick; the other settings keep the defaults of NetworkConfig.
NetworkConfig network()
{
    NetworkConfig n;
    n.nickServNick = QStringLiteral("NickServ");
    return n;
}

// Times are offsets from one fixed instant, not from the clock, so a test states the gap between
// two notices directly: 0 and 9'000 are nine seconds apart. The chat name is the lower-case form
// of the sender's nick, as in a private conversation with the service.
ChatMessage fromService(const QString &text, qint64 atMs = 0)
{
    return ChatMessage(QStringLiteral("NickServ"), QStringLiteral("nickserv"), text,
                       Timestamp::fromMillis(1'800'000'000'000 + atMs));
}

} // namespace

// Qt Test runs the private slots in the order they are declared and calls a slot once for each row
// of its `_data` partner. Column names and types must match the QFETCH lines, or the row fails at
// run time.
class TestNickServiceReplies : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Sender and chat both have to be the service. The rows break one condition at a time: a nick
    // that merely starts with or contains part of the name, the right sender in a channel, and the
    // right chat with another sender.
    void onlyTheServiceCounts_data()
    {
        QTest::addColumn<QString>("nick");
        QTest::addColumn<QString>("chat");
        QTest::addColumn<bool>("service");
        QTest::newRow("the service") << "NickServ"
                                     << "nickserv" << true;
        QTest::newRow("any case") << "nickserv"
                                  << "NICKSERV" << true;
        QTest::newRow("look-alike nick") << "NickServ_"
                                         << "nickserv_" << false;
        QTest::newRow("holds nick") << "nickbot"
                                    << "nickbot" << false;
        QTest::newRow("the default name elsewhere") << "nick"
                                                    << "nick" << false;
        QTest::newRow("in a channel") << "NickServ"
                                      << "#sala" << false;
        QTest::newRow("our line to it") << "Ana"
                                        << "nickserv" << false;
    }
    void onlyTheServiceCounts()
    {
        QFETCH(QString, nick);
        QFETCH(QString, chat);
        QFETCH(bool, service);
        // The text is the same for every row and is itself a registration phrase, so
        // isRegistrationNotice can differ between rows only through sender and chat. That is why
        // both checks expect the same value.
        const ChatMessage m(nick, chat, QStringLiteral("Este nick está registrado y protegido."),
                            Timestamp::now());
        QCOMPARE(isFromNickService(m, network()), service);
        QCOMPARE(isRegistrationNotice(m, network()), service);
    }

    void registeredWording_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("registered");
        QTest::newRow("Anope, Spanish")
            << "Este nick está registrado y protegido. Si es tu nick," << true;
        // Matching has to ignore case for accented letters too: "ESTÁ" must equal "está".
        QTest::newRow("capitals") << "ESTE NICK ESTÁ REGISTRADO" << true;
        QTest::newRow("without accent") << "Tu nick esta registrado." << true;
        QTest::newRow("Anope, English")
            << "This nickname is registered and protected.  If it is your" << true;
        // "protegido" is enough without "registrado", as long as the text holds no negation.
        QTest::newRow("protected alone") << "Nick protegido, identifícate" << true;
        // The letters "no" inside "anota" already turn the answer to false. This test is therefore
        // stricter than classify, which still accepts the nick "Nora" in the card table below.
        QTest::newRow("protected with no inside a word")
            << "Nick protegido: anota tu contraseña" << false;
        // The text also contains "está registrado", so the negation has to outweigh the positive
        // phrase.
        QTest::newRow("not registered") << "El nick Ana no está registrado." << false;
        // The English negation has no separate "no", so "isn't" must be recognised as well.
        QTest::newRow("English not registered") << "Nick Ana isn't registered." << false;
        QTest::newRow("other") << "Contraseña aceptada." << false;
    }
    void registeredWording()
    {
        QFETCH(QString, text);
        QFETCH(bool, registered);
        QCOMPARE(saysNickIsRegistered(text), registered);
    }

    // Each row goes through classify for the variant and through cardFor for the title. Titles are
    // Spanish whatever language the notice came in, so both Anope texts of a pair expect the same
    // title.
    void cards_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<CardVariant>("variant");
        QTest::addColumn<QString>("title");
        const QString protectedTitle = QStringLiteral("Este nick está registrado y protegido");
        const QString notRegistered = QStringLiteral("Tu Nick no está registrado");
        // Anope's own texts, Spanish and English.
        QTest::newRow("Anope es: protected")
            << "Este nick está registrado y protegido. Si es tu nick," << CardVariant::protectedNick
            << protectedTitle;
        QTest::newRow("Anope en: protected")
            << "This nickname is registered and protected.  If it is your"
            << CardVariant::protectedNick << protectedTitle;
        QTest::newRow("Anope es: registered")
            << "Nick Luz registrado." << CardVariant::justRegistered << "Nick registrado con éxito";
        QTest::newRow("Anope en: registered")
            << "Nickname Luz registered." << CardVariant::justRegistered
            << "Nick registrado con éxito";
        QTest::newRow("Anope es: email not confirmed")
            << "Tu dirección de email no está confirmada. Para confirmarla, sigue las "
               "instrucciones que se enviaron a tu email."
            << CardVariant::pending << "Email no confirmado";
        QTest::newRow("Anope en: email not confirmed")
            << "Your email address is not confirmed. To confirm it, follow the instructions "
               "that were emailed to you."
            << CardVariant::pending << "Email no confirmado";
        // The sentence holds both "no" and "confirmada", yet it is neither notRegistered nor
        // pending: the expiry wording decides.
        QTest::newRow("Anope es: will expire") << "Tu cuenta expirará si no es confirmada en 1 día"
                                               << CardVariant::expiring << "Cuenta por confirmar";
        QTest::newRow("Anope en: will expire")
            << "Your account will expire, if not confirmed, in 1 day." << CardVariant::expiring
            << "Cuenta por confirmar";
        QTest::newRow("Anope es: not registered")
            << "Tu nick no está registrado." << CardVariant::notRegistered << notRegistered;
        QTest::newRow("Anope en: not registered")
            << "Your nick isn't registered." << CardVariant::notRegistered << notRegistered;
        // The table's own cases.
        QTest::newRow("registered beats pending")
            << "Tu nick está registrado; confirmarla por email" << CardVariant::protectedNick
            << protectedTitle;
        // Three phrases compete here. Together with the row before it and the expiry row below,
        // this fixes the precedence: notRegistered over protectedNick, protectedNick over pending,
        // and expiring over pending.
        QTest::newRow("not registered beats all") << "No está registrado, está registrado, expirará"
                                                  << CardVariant::notRegistered << notRegistered;
        // The nick begins with the letters of "no", which must not count as a negation here.
        QTest::newRow("registered, a nick holding no")
            << "Nick Nora registrado." << CardVariant::justRegistered
            << "Nick registrado con éxito";
        QTest::newRow("registered, as Anope words it")
            << "Nick \x02Bruno\x02 registrado." << CardVariant::justRegistered
            << "Nick registrado con éxito";
        // Unlike "Nora", this is a separate word "no", and it overrides the success wording even
        // though it refers to the confirmation.
        QTest::newRow("registered with a no") << "Nick Luz registrado, no confirmado."
                                              << CardVariant::notRegistered << notRegistered;
        QTest::newRow("both expiry and confirmation")
            << "Tu cuenta expirará: confirmarla pronto" << CardVariant::expiring
            << "Cuenta por confirmar";
        // No registration, confirmation or expiry phrase is present. A bare mention of the
        // command, here IDENTIFY and in the next row REGISTER, still yields the card that offers
        // to register.
        QTest::newRow("identify only")
            << "Usa IDENTIFY para entrar" << CardVariant::notRegistered << notRegistered;
        QTest::newRow("register only")
            << "REGISTER <clave> <email>" << CardVariant::notRegistered << notRegistered;
    }
    void cards()
    {
        QFETCH(QString, text);
        QFETCH(CardVariant, variant);
        QFETCH(QString, title);
        QCOMPARE(classify(text), variant);
        // The card is built from a whole message, while classify above takes the bare text; the
        // two must agree for each row.
        const Card c = cardFor(fromService(text));
        QCOMPARE(c.title, title);
        switch (variant) {
        case CardVariant::protectedNick:
            QCOMPARE(c.action, Card::Action::identify);
            QCOMPARE(c.buttonLabel, QStringLiteral("Identificar Nick"));
            QCOMPARE(c.body, text);
            break;
        // The body is not compared for this variant, so a change to it would pass unnoticed here.
        case CardVariant::notRegistered:
            QCOMPARE(c.action, Card::Action::registerNick);
            QCOMPARE(c.buttonLabel, QStringLiteral("Registrar Nick Ahora"));
            break;
        // The title says it all: the notice's own text is dropped and there is no button.
        case CardVariant::justRegistered:
            QCOMPARE(c.body, QString());
            QCOMPARE(c.action, Card::Action::none);
            break;
        // The pending and expiring rows end up here. They keep the notice's text and offer no
        // action.
        default:
            QCOMPARE(c.body, text);
            QCOMPARE(c.action, Card::Action::none);
        }
    }

    // Which notices of a conversation are cards: a recent "not registered" notice wins over
    // other notices up to 10 s before it; the service's how-to-identify line after a
    // protected notice is no card; other senders never are.
    void cardIndexesOfAConversation()
    {
        const QString n = network().nickServNick;
        QList<ChatMessage> list{
            fromService(QStringLiteral("Este nick está registrado y protegido. Si es tu nick,"), 0),
            fromService(QStringLiteral("escribe /msg NickServ IDENTIFY contraseña.  Si no,"), 10),
            fromService(QStringLiteral("por favor, elige un nick diferente."), 20),
            ChatMessage(QStringLiteral("Ana"), QStringLiteral("nickserv"),
                        QStringLiteral("REGISTER"), Timestamp::fromMillis(1'800'000'000'030)),
            fromService(QStringLiteral("Nick Luz registrado."), 60'000),
            fromService(QStringLiteral("Usa IDENTIFY para entrar"), 70'000)};
        // Index 1 comes 10 ms after the protected notice and is dropped, while the IDENTIFY line
        // at 70 s stands alone and becomes index 5. It leaves index 4, ten seconds earlier,
        // visible, although classify gives notRegistered for its text. Index 3 has a command word
        // but comes from Ana.
        QCOMPARE(cardIndexes(list, n), (QSet<qsizetype>{0, 4, 5}));

        // A "no está registrado" notice hides the notices up to 10 s after it (and any before).
        list = {fromService(QStringLiteral("Tu nick no está registrado."), 0),
                fromService(QStringLiteral("Nick Luz registrado."), 9'000),
                fromService(QStringLiteral("Nick Sol registrado."), 11'000)};
        // Counted from the first notice at 0, the one at 9 s falls inside the window and is
        // hidden, and the one at 11 s falls outside and stays.
        QCOMPARE(cardIndexes(list, n), (QSet<qsizetype>{0, 2}));
        // A how-to line long after the protected notice is a card of its own.
        list = {fromService(QStringLiteral("This nickname is registered and protected."), 0),
                fromService(QStringLiteral("nick, type /msg NickServ IDENTIFY password."), 10'000)};
        // The gap is 10 s here against 10 ms in the first list, so the limit for tying a how-to
        // line to its protected notice lies somewhere between the two.
        QCOMPARE(cardIndexes(list, n), (QSet<qsizetype>{0, 1}));
        // A refused REGISTER is a plain line, whatever the nick: no success card for a nick
        // that holds "registrado".
        list = {fromService(QStringLiteral("Nick \x02Registrado\x02 is already registered."), 0),
                fromService(QStringLiteral("Nick Luz registrado."), 60'000)};
        // The refusal also leaves the real success a minute later untouched: index 1 keeps its
        // card.
        QCOMPARE(cardIndexes(list, n), (QSet<qsizetype>{1}));
    }
};

// No application object is created, so tests added here cannot rely on an event loop, timers or
// sockets.
QTEST_APPLESS_MAIN(TestNickServiceReplies)
#include "tst_nick_service_replies.moc"
