// What the moderation rows and the moderator menu send, read at the scripted peer with
// Parlanet's signs (q "&", a "!", o "@", h "%", v "+"), and which entries each rank sees.
#include "services/irc/irc_service.h"
#include "state/moderation/channel_moderation.h"
#include "state/moderation/moderation_templates.h"
#include "support/irc_test_kit.h"
#include "support/scripted_irc_peer.h"

#include <QTest>
#include <memory>

using namespace ChannelModeration;

// Each test seats Ana and bob in #sala with chosen signs, calls a moderation function, and
// compares both the notice it returns and the line that reaches the scripted server. Calls often
// name the channel in another case than the server does, to show that the channel is found anyway
// and goes out in the server's spelling.
class TestChannelModeration : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScriptedIrcPeer> peer;
    // Declared after the peer and therefore destroyed before it, the same order cleanup() uses.
    std::unique_ptr<IRCService> svc;

    // Ana in #sala with `own`, bob with `target`.
    void seat(const QString &own, const QString &target)
    {
        // The signs come straight before the names in the 353 line: seat("@", "") sends "@Ana
        // bob", which makes Ana an operator and leaves bob plain. The 366 line closes the name
        // list.
        peer->send(QStringLiteral(":Ana!a@h JOIN #sala"));
        peer->send(QStringLiteral(":peer.test 353 Ana = #sala :%1Ana %2bob").arg(own, target));
        peer->send(QStringLiteral(":peer.test 366 Ana #sala :End"));
        QVERIFY(pingThrough(*peer));
        // Forgets what the client sent while joining, so the tests look only at lines caused by
        // their own calls.
        peer->clearReceived();
    }
    // The next line the client sends that is not a PONG or a WHO/MODE query of its own.
    QString nextLine()
    {
        // The pattern skips "WHO " with its space, so a WHOIS still counts. "MODE #sala$" skips
        // only the bare query, so "MODE #sala +o bob" is still returned.
        const auto line = peer->waitForLine(
            QRegularExpression(QStringLiteral("^(?!PONG|WHO |MODE #sala$|NAMES)")), 3000);
        // A wait that runs out gives a null string, which then fails the caller's comparison with
        // the expected line.
        return line.value_or(QString());
    }

private Q_SLOTS:
    // Qt Test calls this before each test and each data row, so every row starts with a new server
    // and a new connection.
    void init()
    {
        peer = std::make_unique<ScriptedIrcPeer>();
        QVERIFY(peer->listen());
        peer->autoRegister();
        // Has to be set before the client connects, because the server announces it during
        // registration. PREFIX pairs modes and signs by position: q with "&", a with "!", o with
        // "@", h with "%", v with "+". In CHANMODES, b is a list, k and l take a parameter, and
        // the last group are plain flags.
        peer->setISupport({QStringLiteral("CASEMAPPING=rfc1459"), QStringLiteral("CHANTYPES=#"),
                           QStringLiteral("CHANMODES=b,k,l,imnst"),
                           QStringLiteral("PREFIX=(qaohv)&!@%+")});
        IRCService::Options o;
        o.network = peerNetwork(peer->port());
        svc = std::make_unique<IRCService>(o);
        // Set before connecting, so that no automatic JOIN gets in front of the lines the tests
        // wait for.
        svc->autoJoinDefaultChannel = false;
        QCOMPARE(connectRegistered(*svc, *peer), QString());
    }
    void cleanup()
    {
        // The client goes first, while the server it is connected to still exists.
        svc.reset();
        peer.reset();
    }

    void sectionRowsSend_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("notice");
        // The nick itself is sent as the ban mask; no host mask is built from it.
        QTest::newRow("unban") << "unban" << "MODE #sala -b bob" << "Desbaneando bob...";
        QTest::newRow("op") << "op" << "MODE #sala +o bob" << "Dando op a bob...";
        QTest::newRow("deop") << "deop" << "MODE #sala -o bob" << "Quitando op a bob...";
        QTest::newRow("halfop") << "halfop" << "MODE #sala +h bob" << "Dando halfop a bob...";
        QTest::newRow("dehalfop") << "dehalfop" << "MODE #sala -h bob"
                                  << "Quitando halfop a bob...";
        QTest::newRow("voice") << "voice" << "MODE #sala +v bob" << "Dando voz a bob...";
        QTest::newRow("devoice") << "devoice" << "MODE #sala -v bob" << "Quitando voz a bob...";
    }
    void sectionRowsSend()
    {
        QFETCH(QString, key);
        QFETCH(QString, line);
        QFETCH(QString, notice);
        seat(QStringLiteral("@"), QString());
        // The channel as opened, with capitals.
        QCOMPARE(applySectionRow(*svc, QStringLiteral("#Sala"), QStringLiteral("bob"), key),
                 std::optional<QString>(notice));
        // The call said "#Sala", but the line must carry "#sala", the name the server used in the
        // JOIN.
        QCOMPARE(nextLine(), line);
    }

    void kickWordings_data()
    {
        QTest::addColumn<bool>("fromMenu");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("notice");
        // A reason of blanks counts as none: the line ends after the nick, without a colon, and
        // the notice has no brackets.
        QTest::newRow("section, no reason") << false << "   " << "KICK #sala bob"
                                            << "Expulsando bob...";
        // The blanks around the reason are trimmed. The colon lets the two words travel as one
        // parameter.
        QTest::newRow("section, reason") << false << " flood fuerte " << "KICK #sala bob :flood fuerte"
                                         << "Expulsando bob (razón: flood fuerte)...";
        QTest::newRow("menu, no reason") << true << "" << "KICK #sala bob"
                                         << "Usuario expulsado: bob";
        // The menu's notice leaves out the reason even when the line carries one; only the
        // section's notice repeats it.
        QTest::newRow("menu, reason") << true << "spam" << "KICK #sala bob :spam"
                                      << "Usuario expulsado: bob";
    }
    void kickWordings()
    {
        QFETCH(bool, fromMenu);
        QFETCH(QString, reason);
        QFETCH(QString, line);
        QFETCH(QString, notice);
        seat(QStringLiteral("@"), QString());
        const KickWording w = fromMenu ? KickWording::menu : KickWording::section;
        QCOMPARE(kick(*svc, QStringLiteral("#SALA"), QStringLiteral("bob"), reason, w), notice);
        QCOMPARE(nextLine(), line);
        // At once, before the server's answer.
        QVERIFY(!svc->chat(QStringLiteral("#sala"))->listedNick(QStringLiteral("bob")));
    }

    void menuByRank_data()
    {
        QTest::addColumn<QString>("own");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("labels"); // "-" a divider, "(x)" disabled
        const QString tail = QStringLiteral("|Lista de baneados|WHOIS|Ignorar");
        // This block ends with its own divider, so it can be put between the common entries and
        // the tail, or left out.
        const QString chanServ =
            QStringLiteral("|ChanServ SET|ChanServ ACCESS|ChanServ FLAGS|ChanServ TOPIC|-");
        // With only voice the menu has no entries at all, so the joined text is empty.
        QTest::newRow("voiced: none") << "+" << "" << "";
        // The labels follow what bob has now: his "+" gives "Quitar Voz", and as he has no "@" the
        // other entry is "Dar OP". A halfop does not get the ChanServ block.
        QTest::newRow("halfop on voiced")
            << "%" << "+" << "Expulsar|Banear|Desbanear|-|Dar OP|Quitar Voz|-" + tail;
        // An operator sees the entry that takes op from an equal, but disabled. The owner in the
        // next row has it enabled.
        QTest::newRow("op on op") << "@" << "@"
                                  << "Expulsar|Banear|Desbanear|-|(Quitar OP)|Dar Voz|-" + tail;
        QTest::newRow("owner on op")
            << "&" << "@" << "Expulsar|Banear|Desbanear|-|Quitar OP|Dar Voz|-" + chanServ + tail;
        QTest::newRow("admin on plain")
            << "!" << "" << "Expulsar|Banear|Desbanear|-|Dar OP|Dar Voz|-" + chanServ + tail;
    }
    void menuByRank()
    {
        QFETCH(QString, own);
        QFETCH(QString, target);
        QFETCH(QString, labels);
        seat(own, target);
        QStringList shown;
        for (const MenuEntry &e :
             menuEntries(*svc, QStringLiteral("#SALA"), QStringLiteral("bob"))) {
            // A divider is an entry with an empty value, so the value is looked at before the
            // label.
            if (e.value.isEmpty())
                shown << QStringLiteral("-");
            else
                shown << (e.enabled ? e.label : u'(' + e.label + u')');
        }
        QCOMPARE(shown.join(u'|'), labels);
    }

    void menuEntriesSend_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("nick");
        QTest::addColumn<QString>("line"); // empty: nothing goes out
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("showBans");
        // Ban and unban set showBans; the other entries leave it false.
        QTest::newRow("ban") << "ban" << "bob" << "MODE #sala +b bob" << "Usuario baneado: bob"
                             << true;
        // "-b bob" lifts only a ban set on exactly that mask. A ban on a host mask stays, which is
        // why the notice points to the list.
        QTest::newRow("unban")
            << "unban" << "bob" << "MODE #sala -b bob"
            << "Desbaneando bob… si estaba baneado por máscara, usa la lista de bans" << true;
        QTest::newRow("op") << "op" << "bob" << "MODE #sala +o bob" << "OP dado a: bob" << false;
        QTest::newRow("deop") << "deop" << "bob" << "MODE #sala -o bob" << "OP quitado a: bob"
                              << false;
        QTest::newRow("voice") << "voice" << "bob" << "MODE #sala +v bob" << "Voz dada a: bob"
                               << false;
        QTest::newRow("devoice") << "devoice" << "bob" << "MODE #sala -v bob"
                                 << "Voz quitada a: bob" << false;
        QTest::newRow("whois") << "whois" << "bob" << "WHOIS bob" << "WHOIS enviado para: bob"
                               << false;
        // NewsBot is taken for a robot, so the user gets an explanation and no WHOIS is sent.
        QTest::newRow("whois of a robot")
            << "whois" << "NewsBot" << ""
            << "Los bots no responden a WHOIS. No se realizará la consulta para NewsBot."
            << false;
        // The member rule knows robots by nick and host only: a service nick is asked.
        QTest::newRow("whois of a service nick")
            << "whois" << "ChanServ" << "WHOIS ChanServ" << "WHOIS enviado para: ChanServ"
            << false;
        QTest::newRow("ignore") << "ignore" << "bob" << "" << "Usuario ignorado: bob" << false;
    }
    void menuEntriesSend()
    {
        QFETCH(QString, value);
        QFETCH(QString, nick);
        QFETCH(QString, line);
        QFETCH(QString, notice);
        QFETCH(bool, showBans);
        seat(QStringLiteral("@"), QString());
        const auto outcome = applyMenuEntry(*svc, QStringLiteral("#Sala"), nick, value);
        // The outcome is optional; this check ends the test before the lines below read an empty
        // one.
        QVERIFY(outcome);
        QCOMPARE(outcome->notice, notice);
        QCOMPARE(outcome->showBans, showBans);
        if (!line.isEmpty()) {
            QCOMPARE(nextLine(), line);
        } else if (value == QLatin1String("whois")) {
            // That nothing was sent can't be waited for directly. The ping round trip gives a
            // stray WHOIS time to arrive before the received lines are searched.
            QVERIFY(pingThrough(*peer));
            QVERIFY(linesStartingWith(peer->takeNewLines(), QStringLiteral("WHOIS")).isEmpty());
        }
    }

    void chanServCommands_data()
    {
        QTest::addColumn<QString>("menuValue");
        QTest::addColumn<QString>("params");
        QTest::addColumn<QString>("line"); // empty: refused, nothing sent
        // Blank parameters add nothing, not even a space after the channel.
        QTest::newRow("access, empty") << "chanserv_access" << "  "
                                       << "PRIVMSG ChanServ :ACCESS #sala";
        QTest::newRow("set") << "chanserv_set" << "FOUNDER bob"
                             << "PRIVMSG ChanServ :SET #sala FOUNDER bob";
        // The parameters follow the channel as typed, so a channel named in them appears twice in
        // the line.
        QTest::newRow("topic") << "chanserv_topic" << "SET #sala :hola"
                               << "PRIVMSG ChanServ :TOPIC #sala SET #sala :hola";
        // CR and LF become one space each, which gives the two spaces before QUIT. Sent as they
        // are, they would end the message and make QUIT a command of its own.
        QTest::newRow("a line break is one line") << "chanserv_flags" << "LIST\r\nQUIT"
                                                  << "PRIVMSG ChanServ :FLAGS #sala LIST  QUIT";
    }
    void chanServCommands()
    {
        QFETCH(QString, menuValue);
        QFETCH(QString, params);
        QFETCH(QString, line);
        // Seated as owner, one of the two ranks whose menu holds the ChanServ entries.
        seat(QStringLiteral("&"), QString());
        // The form turns the menu's value into the service's command word, for example
        // "chanserv_set" into "SET". The same word then goes into the call and into the expected
        // notice.
        const auto form = chanServForm(menuValue, QStringLiteral("#sala"), QStringLiteral("bob"));
        QVERIFY(form);
        QCOMPARE(sendChanServ(*svc, QStringLiteral("#Sala"), form->command, params),
                 std::optional<QString>(QStringLiteral("Comando ChanServ %1 enviado")
                                            .arg(form->command)));
        QCOMPARE(nextLine(), line);
        // Sending also opens a chat with the service, found here under its lower-case name.
        QVERIFY(svc->chat(QStringLiteral("chanserv")));
    }

    // A nick or channel that is not one token sends nothing.
    void notOneTokenSendsNothing()
    {
        seat(QStringLiteral("@"), QString());
        // In a raw line "bo b" would become two parameters and "bo" would be kicked. The results
        // of this call and the next are not looked at; what counts is that no line goes out.
        kick(*svc, QStringLiteral("#sala"), QStringLiteral("bo b"), QString(), KickWording::menu);
        applyMenuEntry(*svc, QStringLiteral("#sala"), QStringLiteral("bo b"),
                       QStringLiteral("op"));
        // Here the refusal shows in the result as well: an empty optional in place of the notice.
        QVERIFY(!sendChanServ(*svc, QStringLiteral("#sa la"), QStringLiteral("SET"), QString()));
        QVERIFY(pingThrough(*peer));
        const QStringList sent = peer->takeNewLines();
        QVERIFY(linesStartingWith(sent, QStringLiteral("KICK")).isEmpty());
        // The sign is part of the prefix, so a bare "MODE #sala" query from the client would not
        // count.
        QVERIFY(linesStartingWith(sent, QStringLiteral("MODE #sala +o")).isEmpty());
        QVERIFY(linesStartingWith(sent, QStringLiteral("PRIVMSG")).isEmpty());
    }

    // The channel is written in when the templates are built; markers a text holds are filled
    // when it goes into the input.
    void templatesNameTheChannel()
    {
        const QList<ModerationTemplate> list =
            ModerationTemplates::forChannel(QStringLiteral("#madrid"));
        QCOMPARE(list.size(), 4);
        QCOMPARE(list.at(2).title, QStringLiteral("Solo español"));
        QCOMPARE(list.at(2).text,
                 QStringLiteral("\U0001F310 Por favor, usad español en #madrid para "
                                "que todos podamos seguir la conversación."));
        QVERIFY(
            list.at(0).text.startsWith(QStringLiteral("\u26A0\uFE0F Recordamos que en #madrid ")));
        for (const ModerationTemplate &t : list) {
            QVERIFY(t.text.contains(QLatin1String("#madrid")));
            // A built template holds no markers any more, so filling it again must change nothing.
            QCOMPARE(ModerationTemplates::filled(t.text, QStringLiteral("#madrid"),
                                                 QStringLiteral("Ana")),
                     t.text);
        }
        // Each place where a marker stands is filled, so "$nick" gives "Ana" twice.
        QCOMPARE(ModerationTemplates::filled(QStringLiteral("$nick avisa en $channel a $nick"),
                                             QStringLiteral("#sala"), QStringLiteral("Ana")),
                 QStringLiteral("Ana avisa en #sala a Ana"));
    }
};

QTEST_GUILESS_MAIN(TestChannelModeration)
#include "tst_channel_moderation.moc"
