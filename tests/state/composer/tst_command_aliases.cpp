// The user's own slash commands against a scripted server: /alias and /unalias with their
// notices, the exact lines an alias run writes, nesting, passwords kept out, and the stored map
// across a restart.
#include "services/irc/irc_service.h"
#include "state/app/preference_store.h"
#include "state/composer/command_alias_store.h"
#include "state/composer/command_dispatcher.h"
#include "state/composer/composer_actions.h"
#include "state/composer/composer_state.h"
#include "support/scripted_irc_peer.h"
#include "support/temp_home.h"
#include "support/test_kit.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>
#include <memory>

namespace {

const QString kCtcp(QChar(0x01));

class AliasHost : public CommandHost
{
public:
    explicit AliasHost(ComposerActions &actions)
        : m_actions(actions)
    {}

    std::optional<QString> target = QStringLiteral("#sala");
    QStringList toasts;
    QStringList texts;
    QList<QMap<QString, QString>> lists;
    QStringList whois;

    std::optional<QString> currentTarget() const override { return target; }
    bool isIrcOperator() const override { return false; }
    void showToast(const QString &text, int) override { toasts.append(text); }
    void showNoOperatorRights() override {}
    void openConversation(const std::optional<QString> &name) override { target = name; }
    void joinChannel(const QString &, const std::optional<QString> &) override {}
    void logout(const QString &) override {}
    void showWhoisDialog(const QString &nick) override { whois.append(nick); }
    void showWhoList(const QString &, const QList<WhoEntry> &) override {}
    void showChannelList(const std::optional<QString> &, const QList<ChannelListEntry> &) override
    {}
    void showChannelUsers(const QString &) override {}
    void showCommandHelp() override {}
    void requestChannelSummary() override {}
    void sendText(const QString &text) override
    {
        texts.append(text);
        if (target && target->startsWith(u'#'))
            m_actions.sendChannelMessage(*target, text);
    }
    void showAliasList(const QMap<QString, QString> &aliases) override { lists.append(aliases); }

private:
    ComposerActions &m_actions;
};

using Aliases = QMap<QString, QString>;

} // namespace

class TestCommandAliases : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<PreferenceStore> m_prefs;
    std::unique_ptr<CommandAliasStore> m_aliases;
    std::unique_ptr<ScriptedIrcPeer> m_peer;
    std::unique_ptr<IRCService> m_irc;
    std::unique_ptr<ComposerActions> m_actions;
    std::unique_ptr<AliasHost> m_host;
    std::unique_ptr<CommandDispatcher> m_dispatcher;
    int m_marks = 0;

    // What the client wrote for the commands, PINGs and its own channel queries aside.
    QStringList linesOf(const QStringList &inputs)
    {
        const qsizetype before = m_peer->received().size();
        for (const QString &input : inputs)
            m_dispatcher->handleSlashCommand(input);
        const QString mark = QStringLiteral("ISON fin%1").arg(++m_marks);
        m_irc->sendRaw(mark);
        if (!m_peer->waitForLine(mark, 8000))
            return {QStringLiteral("<no mark>")};
        QStringList lines;
        const QStringList all = m_peer->received();
        static const QRegularExpression own(
            QStringLiteral("^(PING|PONG|NAMES #|WHO #|TOPIC #|MODE #)"));
        for (qsizetype i = before; i < all.size() && all[i] != mark; ++i) {
            if (!own.match(all[i]).hasMatch())
                lines.append(all[i]);
        }
        return lines;
    }

private Q_SLOTS:
    void init()
    {
        m_home = std::make_unique<TempHome>();
        m_prefs = std::make_unique<PreferenceStore>();
        m_prefs->load();
        m_aliases = std::make_unique<CommandAliasStore>(m_prefs.get());
        m_peer = std::make_unique<ScriptedIrcPeer>();
        QVERIFY(m_peer->listen());
        m_peer->autoRegister();
        m_peer->replyTo(QRegularExpression(QStringLiteral("^JOIN (#\\S+)")),
                        {QStringLiteral(":{nick}!u@peer.test JOIN \\1")});
        IRCService::Options o;
        o.timings.throttleIntervalMs = 20;
        m_irc = std::make_unique<IRCService>(o);
        m_irc->autoJoinDefaultChannel = false;
        QCOMPARE(run(m_irc->connect(QStringLiteral("127.0.0.1"), QStringLiteral("Nacho"),
                                    m_peer->port(), false)),
                 QString());
        QCOMPARE(run(m_irc->waitForRegistration()), QString());
        m_irc->joinChannel(QStringLiteral("#sala"));
        QTRY_VERIFY(m_irc->isJoined(QStringLiteral("#sala")));
        m_actions = std::make_unique<ComposerActions>(*m_irc);
        m_host = std::make_unique<AliasHost>(*m_actions);
        m_dispatcher = std::make_unique<CommandDispatcher>(*m_actions, *m_host);
        m_dispatcher->setAliasStore(m_aliases.get());
    }

    void cleanup()
    {
        m_dispatcher.reset();
        m_host.reset();
        m_actions.reset();
        m_irc.reset();
        m_peer.reset();
        m_aliases.reset();
        m_prefs.reset();
        m_home.reset();
    }

    void aliasAndUnaliasAnswer_data()
    {
        QTest::addColumn<Aliases>("before");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<Aliases>("after");
        const Aliases none;
        const Aliases hola{{QStringLiteral("hola"), QStringLiteral("hola a todos")}};
        QTest::newRow("saved, name lower-cased")
            << none << QStringLiteral("/alias Saluda /me saluda a ${1}")
            << QStringLiteral("Alias /saluda guardado: /me saluda a ${1}")
            << Aliases{{QStringLiteral("saluda"), QStringLiteral("/me saluda a ${1}")}};
        QTest::newRow("replaced") << hola << QStringLiteral("/alias hola  buenas  ")
                                  << QStringLiteral("Alias /hola guardado: buenas")
                                  << Aliases{{QStringLiteral("hola"), QStringLiteral("buenas")}};
        QTest::newRow("21 characters")
            << none << QStringLiteral("/alias abcdefghijklmnopqrstu hola")
            << QStringLiteral("Nombre de alias no válido (letras, números y _)") << none;
        QTest::newRow("20 characters")
            << none << QStringLiteral("/alias abcdefghijklmnopqrst hola")
            << QStringLiteral("Alias /abcdefghijklmnopqrst guardado: hola")
            << Aliases{{QStringLiteral("abcdefghijklmnopqrst"), QStringLiteral("hola")}};
        QTest::newRow("ñ in the name")
            << none << QStringLiteral("/alias señal hola")
            << QStringLiteral("Nombre de alias no válido (letras, números y _)") << none;
        QTest::newRow("one argument, known")
            << hola << QStringLiteral("/alias HOLA") << QStringLiteral("Alias /hola = hola a todos")
            << hola;
        QTest::newRow("one argument, unknown")
            << hola << QStringLiteral("/alias otro") << QStringLiteral("No existe el alias /otro")
            << hola;
        QTest::newRow("empty template")
            << none << QStringLiteral("/alias vacio   ")
            << QStringLiteral("La plantilla del alias no puede estar vacía") << none;
        QTest::newRow("no aliases to list")
            << none << QStringLiteral("/alias")
            << QStringLiteral("No hay aliases. Crea uno: /alias <nombre> <plantilla>") << none;
        QTest::newRow("unalias without a name") << hola << QStringLiteral("/unalias")
                                                << QStringLiteral("Uso: /unalias <nombre>") << hola;
        QTest::newRow("unalias unknown") << hola << QStringLiteral("/unalias nada")
                                         << QStringLiteral("No existe el alias /nada") << hola;
        QTest::newRow("unalias") << hola << QStringLiteral("/unalias Hola")
                                 << QStringLiteral("Alias /hola eliminado") << none;
        QTest::newRow("identify password")
            << hola << QStringLiteral("/alias id /msg NickServ IDENTIFY secreto")
            << QStringLiteral("Un alias no puede guardar contraseñas") << hola;
        QTest::newRow("identify placeholder")
            << none << QStringLiteral("/alias id /ns identify ${1}")
            << QStringLiteral("Un alias no puede guardar contraseñas") << none;
        QTest::newRow("raw PASS") << none << QStringLiteral("/alias p /raw PASS secreto")
                                  << QStringLiteral("Un alias no puede guardar contraseñas")
                                  << none;
    }

    void aliasAndUnaliasAnswer()
    {
        QFETCH(Aliases, before);
        QFETCH(QString, input);
        QFETCH(QString, toast);
        QFETCH(Aliases, after);
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            m_aliases->set(it.key(), it.value());
        QCOMPARE(linesOf({input}), QStringList());
        QCOMPARE(m_host->toasts, QStringList{toast});
        QCOMPARE(m_aliases->value(), after);
        QVERIFY(m_host->lists.isEmpty());
        // The line that defined nothing with a password is neither kept nor noted in the clear.
        if (toast.startsWith(QLatin1String("Un alias"))) {
            QVERIFY(carriesSecret(input));
            QVERIFY(!m_prefs->getString(QStringLiteral("irc_command_aliases"))
                         .contains(QLatin1String("secreto")));
        }
    }

    void theListShowsTheMapAsItIs()
    {
        m_aliases->set(QStringLiteral("b"), QStringLiteral("dos"));
        m_aliases->set(QStringLiteral("a"), QStringLiteral("uno"));
        m_dispatcher->handleSlashCommand(QStringLiteral("/alias"));
        QCOMPARE(m_host->lists.size(), 1);
        QCOMPARE(m_host->lists.first().keys(),
                 (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        QVERIFY(m_host->toasts.isEmpty());
    }

    void runsWriteTheExactLines_data()
    {
        QTest::addColumn<Aliases>("aliases");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("toasts");
        const QString saluda = QStringLiteral("/me saluda a ${1}");
        QTest::newRow("action with an argument")
            << Aliases{{QStringLiteral("saluda"), saluda}} << QStringLiteral("/saluda Ana")
            << QStringList{QStringLiteral("PRIVMSG #sala :") + kCtcp +
                           QStringLiteral("ACTION saluda a Ana") + kCtcp}
            << QStringList();
        QTest::newRow("missing positional is empty")
            << Aliases{{QStringLiteral("dos"), QStringLiteral("hola ${1} y ${2}.")}}
            << QStringLiteral("/dos Ana")
            << QStringList{QStringLiteral("PRIVMSG #sala :hola Ana y .")} << QStringList();
        QTest::newRow("nick, channel and args")
            << Aliases{{QStringLiteral("yo"), QStringLiteral("soy ${nick} en ${channel}: ${args}")}}
            << QStringLiteral("/yo a  b")
            << QStringList{QStringLiteral("PRIVMSG #sala :soy Nacho en #sala: a  b")}
            << QStringList();
        QTest::newRow("leading spaces then a command")
            << Aliases{{QStringLiteral("baila"), QStringLiteral("   /me baila")}}
            << QStringLiteral("/baila")
            << QStringList{QStringLiteral("PRIVMSG #sala :") + kCtcp +
                           QStringLiteral("ACTION baila") + kCtcp}
            << QStringList();
        QTest::newRow("white space only does nothing")
            << Aliases{{QStringLiteral("nada"), QStringLiteral(" ${1} ")}}
            << QStringLiteral("/nada") << QStringList() << QStringList();
        QTest::newRow("takes a built-in's place")
            << Aliases{{QStringLiteral("whois"), QStringLiteral("/me mira a ${1}")}}
            << QStringLiteral("/whois Ana")
            << QStringList{QStringLiteral("PRIVMSG #sala :") + kCtcp +
                           QStringLiteral("ACTION mira a Ana") + kCtcp}
            << QStringList();
        QTest::newRow("alias to a command with its notice")
            << Aliases{{QStringLiteral("fuera"), QStringLiteral("/away ${args}")}}
            << QStringLiteral("/fuera comiendo") << QStringList{QStringLiteral("AWAY :comiendo")}
            << QStringList{QStringLiteral("Mensaje de ausencia establecido: comiendo")};
        QTest::newRow("alias cannot replace /alias")
            << Aliases{{QStringLiteral("alias"), QStringLiteral("hola")}}
            << QStringLiteral("/alias alias") << QStringList()
            << QStringList{QStringLiteral("Alias /alias = hola")};
        QTest::newRow("self loop stops")
            << Aliases{{QStringLiteral("bucle"), QStringLiteral("/bucle")}}
            << QStringLiteral("/bucle") << QStringList()
            << QStringList{QStringLiteral("Alias demasiado anidado (máx. 10)")};

        // a1 -> a2 -> ... -> aN, and aN is the action.
        for (int n : {11, 12}) {
            Aliases chain;
            for (int i = 1; i < n; ++i)
                chain.insert(QStringLiteral("a%1").arg(i), QStringLiteral("/a%1").arg(i + 1));
            chain.insert(QStringLiteral("a%1").arg(n), QStringLiteral("/me fin"));
            const bool deep = n > 11;
            QTest::addRow("%d chained", n)
                << chain << QStringLiteral("/a1")
                << (deep ? QStringList()
                         : QStringList{QStringLiteral("PRIVMSG #sala :") + kCtcp +
                                       QStringLiteral("ACTION fin") + kCtcp})
                << (deep ? QStringList{QStringLiteral("Alias demasiado anidado (máx. 10)")}
                         : QStringList());
        }
    }

    void runsWriteTheExactLines()
    {
        QFETCH(Aliases, aliases);
        QFETCH(QString, input);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, toasts);
        for (auto it = aliases.cbegin(); it != aliases.cend(); ++it)
            m_aliases->set(it.key(), it.value());
        QCOMPARE(linesOf({input}), lines);
        QCOMPARE(m_host->toasts, toasts);
    }

    void channelIsEmptyWithNoConversation()
    {
        m_aliases->set(QStringLiteral("donde"), QStringLiteral("[${channel}] ${nick}"));
        m_host->target = std::nullopt;
        QCOMPARE(linesOf({QStringLiteral("/donde")}), QStringList());
        QCOMPARE(m_host->texts, QStringList{QStringLiteral("[] Nacho")});
    }

    void aliasesSurviveARestart()
    {
        m_dispatcher->handleSlashCommand(QStringLiteral("/alias Saluda /me saluda a ${1}"));
        m_dispatcher->handleSlashCommand(QStringLiteral("/alias adios hasta luego, ${1}"));
        m_dispatcher->handleSlashCommand(QStringLiteral("/unalias adios"));
        m_dispatcher->handleSlashCommand(QStringLiteral("/alias yo ${nick}"));
        QVERIFY(m_prefs->flush());
        PreferenceStore reread;
        QVERIFY(reread.load());
        const CommandAliasStore restarted(&reread);
        QCOMPARE(restarted.value(),
                 (Aliases{{QStringLiteral("saluda"), QStringLiteral("/me saluda a ${1}")},
                          {QStringLiteral("yo"), QStringLiteral("${nick}")}}));
        const QJsonObject stored =
            QJsonDocument::fromJson(
                reread.getString(QStringLiteral("irc_command_aliases")).toUtf8())
                .object();
        QCOMPARE(stored.value(QStringLiteral("saluda")).toString(),
                 QStringLiteral("/me saluda a ${1}"));
    }

    void unreadableStoredValueLeavesNoAliases_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<Aliases>("expected");
        QTest::newRow("array") << QStringLiteral("[\"a\"]") << Aliases();
        QTest::newRow("not JSON") << QStringLiteral("{hola") << Aliases();
        QTest::newRow("a value that is not text")
            << QStringLiteral("{\"a\":\"uno\",\"b\":2}") << Aliases();
        QTest::newRow("names lower-cased")
            << QStringLiteral("{\"Hola\":\"buenas\"}")
            << Aliases{{QStringLiteral("hola"), QStringLiteral("buenas")}};
    }

    void unreadableStoredValueLeavesNoAliases()
    {
        QFETCH(QString, stored);
        QFETCH(Aliases, expected);
        m_prefs->setString(QStringLiteral("irc_command_aliases"), stored);
        CommandAliasStore store(m_prefs.get());
        QCOMPARE(store.value(), expected);
        // The next change writes the map as it is now, the unreadable value gone.
        store.set(QStringLiteral("x"), QStringLiteral("y"));
        expected.insert(QStringLiteral("x"), QStringLiteral("y"));
        QCOMPARE(CommandAliasStore(m_prefs.get()).value(), expected);
    }
};

QTEST_GUILESS_MAIN(TestCommandAliases)
#include "tst_command_aliases.moc"
