// The slash-command dispatcher against a scripted server: the exact lines each everyday command
// writes, the notices it answers with, and what it asks of the chat screen.
#include "base/app_error.h"
#include "services/irc/irc_service.h"
#include "state/composer/command_dispatcher.h"
#include "state/app/preference_store.h"
#include "state/composer/composer_actions.h"
#include "state/moderation/staff_audit_log.h"
#include "support/scripted_irc_peer.h"
#include "support/temp_home.h"
#include "support/test_kit.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <memory>
#include <qcoro/qcorotask.h>

namespace {

const QString kCtcp(QChar(0x01));

// The chat screen as the commands see it; records what they asked for.
class RecordingHost : public CommandHost
{
public:
    explicit RecordingHost(ComposerActions &actions)
        : m_actions(actions)
    {}

    std::optional<QString> target;
    bool staff = false;
    QList<std::pair<QString, int>> toasts;
    int noRights = 0;
    QList<std::optional<QString>> opened;
    QStringList whois;
    QStringList whoTargets;
    QList<std::optional<QString>> listPatterns;
    QStringList channelUsers;
    int help = 0;
    int summaries = 0;
    QStringList logouts;
    QStringList replyTitles;

    std::optional<QString> currentTarget() const override { return target; }
    bool isIrcOperator() const override { return staff; }
    void showToast(const QString &text, int ms) override { toasts.append({text, ms}); }
    void showNoOperatorRights() override { ++noRights; }
    void openConversation(const std::optional<QString> &name) override
    {
        opened.append(name);
        target = name;
    }
    void joinChannel(const QString &name, const std::optional<QString> &key) override
    {
        const QString channel = IRCService::normalizeChannel(name);
        m_actions.joinChannel(channel, key && !key->isEmpty() ? key : std::nullopt);
        openConversation(channel);
    }
    void logout(const QString &reason) override
    {
        logouts.append(reason);
        QCoro::waitFor(m_actions.service().disconnect(reason));
    }
    void showWhoisDialog(const QString &nick) override { whois.append(nick); }
    void showWhoList(const QString &t, const QList<WhoEntry> &) override { whoTargets.append(t); }
    void showChannelList(const std::optional<QString> &pattern,
                         const QList<ChannelListEntry> &) override
    {
        listPatterns.append(pattern);
    }
    void showChannelUsers(const QString &channel) override { channelUsers.append(channel); }
    void showCommandHelp() override { ++help; }
    void requestChannelSummary() override { ++summaries; }
    void sendText(const QString &) override {}
    void showAliasList(const QMap<QString, QString> &) override {}
    void showServerReplyDialog(const QString &title) override { replyTitles.append(title); }

private:
    ComposerActions &m_actions;
};

} // namespace

class TestCommandDispatcher : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScriptedIrcPeer> m_peer;
    std::unique_ptr<IRCService> m_irc;
    std::unique_ptr<ComposerActions> m_actions;
    std::unique_ptr<RecordingHost> m_host;
    std::unique_ptr<CommandDispatcher> m_dispatcher;
    TempHome m_home;
    std::unique_ptr<PreferenceStore> m_prefs;
    int m_marks = 0;

    // The audit entries, oldest first, as "action target[ detail]".
    QStringList auditEntries() const
    {
        QStringList out;
        for (const QString &text : m_prefs->getStringList(QLatin1String(StaffAuditLog::kKey))) {
            const QJsonObject o = QJsonDocument::fromJson(text.toUtf8()).object();
            QString e = o.value(QStringLiteral("action")).toString() + u' ' +
                        o.value(QStringLiteral("target")).toString();
            if (o.contains(QStringLiteral("detail")))
                e += u' ' + o.value(QStringLiteral("detail")).toString();
            out.prepend(e);
        }
        return out;
    }

    // What the client wrote until the line written after the command, PINGs aside.
    // The client's own queries after its JOINs (NAMES, WHO, TOPIC, MODE of a channel) are left
    // out unless `expected` holds them.
    QStringList linesOf(const std::function<void()> &command, const QStringList &expected = {})
    {
        const qsizetype before = m_peer->received().size();
        command();
        // A user line queues behind whatever the command queued in the throttle (a PING would
        // jump the queue).
        const QString mark = QStringLiteral("ISON fin%1").arg(++m_marks);
        m_irc->sendRaw(mark);
        if (!m_peer->waitForLine(mark, 8000))
            return {QStringLiteral("<no mark>")};
        QStringList lines;
        const QStringList all = m_peer->received();
        for (qsizetype i = before; i < all.size() && all[i] != mark; ++i) {
            if (!all[i].startsWith(QLatin1String("PONG")) &&
                !all[i].startsWith(QLatin1String("PING")))
                lines.append(all[i]);
        }
        static const QRegularExpression query(QStringLiteral("^(NAMES|WHO|TOPIC|MODE) #\\S+$"));
        lines.removeIf(
            [&](const QString &l) { return query.match(l).hasMatch() && !expected.contains(l); });
        return lines;
    }

private Q_SLOTS:
    void init()
    {
        m_peer = std::make_unique<ScriptedIrcPeer>();
        QVERIFY(m_peer->listen());
        m_peer->autoRegister();
        m_peer->replyTo(QRegularExpression(QStringLiteral("^JOIN (#\\S+)")),
                        {QStringLiteral(":{nick}!u@peer.test JOIN \\1")});
        m_peer->replyTo(QRegularExpression(QStringLiteral("^WHO (#\\S+)")),
                        {QStringLiteral(":peer.test 352 {nick} \\1 ana h peer.test Ana H :0 Ana"),
                         QStringLiteral(":peer.test 315 {nick} \\1 :End of /WHO list.")});
        m_peer->replyTo(QRegularExpression(QStringLiteral("^LIST")),
                        {QStringLiteral(":peer.test 321 {nick} Channel :Users  Name"),
                         QStringLiteral(":peer.test 322 {nick} #sala 3 :Charla"),
                         QStringLiteral(":peer.test 323 {nick} :End of /LIST")});
        IRCService::Options o;
        // Ordering is what matters here, not the pace.
        o.timings.throttleIntervalMs = 20;
        m_irc = std::make_unique<IRCService>(o);
        m_irc->autoJoinDefaultChannel = false;
        QCOMPARE(run(m_irc->connect(QStringLiteral("127.0.0.1"), QStringLiteral("Nacho"),
                                    m_peer->port(), false)),
                 QString());
        QCOMPARE(run(m_irc->waitForRegistration()), QString());
        m_irc->joinChannel(QStringLiteral("#sala"));
        m_irc->joinChannel(QStringLiteral("#otra"));
        QTRY_VERIFY(m_irc->isJoined(QStringLiteral("#sala")) &&
                    m_irc->isJoined(QStringLiteral("#otra")));
        m_actions = std::make_unique<ComposerActions>(*m_irc);
        m_host = std::make_unique<RecordingHost>(*m_actions);
        m_host->target = QStringLiteral("#sala");
        m_dispatcher = std::make_unique<CommandDispatcher>(*m_actions, *m_host);
        m_prefs = std::make_unique<PreferenceStore>(m_home.configPath() +
                                                    QStringLiteral("/dispatcher.json"));
        m_prefs->load();
        m_prefs->remove(QLatin1String(StaffAuditLog::kKey));
        m_dispatcher->setAuditLog(m_prefs.get());
        m_marks = 0;
    }

    void cleanup()
    {
        m_dispatcher.reset();
        m_prefs.reset();
        m_host.reset();
        m_actions.reset();
        m_irc.reset();
        m_peer.reset();
    }

    void writesTheExactLines_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<int>("toastMs");

        const QString sala = QStringLiteral("#sala");
        auto row = [&](const char *name, const QString &target, const QString &input,
                       const QStringList &lines, const QString &toast, int ms = 2000) {
            QTest::newRow(name) << target << input << lines << toast << ms;
        };
        row("join", sala, QStringLiteral("/join #Nueva"), {QStringLiteral("JOIN #nueva")},
            QStringLiteral("Uniéndose a #Nueva..."));
        row("join in capitals, with a key", sala, QStringLiteral("/JOIN #clave llave"),
            {QStringLiteral("JOIN #clave llave")}, QStringLiteral("Uniéndose a #clave..."));
        row("join without a channel", sala, QStringLiteral("/join"), {},
            QStringLiteral("Uso: /join <canal> [contraseña]"));
        row("part the open channel", sala, QStringLiteral("/part"), {QStringLiteral("PART #sala")},
            QStringLiteral("Saliendo de #sala..."));
        row("part a named channel", sala, QStringLiteral("/part Otra"),
            {QStringLiteral("PART #otra")}, QStringLiteral("Saliendo de #otra..."));
        row("part from a private chat", QStringLiteral("ana"), QStringLiteral("/part"), {},
            QStringLiteral("Uso: /part [canal]\nO estar en un canal para salir"));
        row("msg", sala, QStringLiteral("/msg Ana hola  qué tal"),
            {QStringLiteral("PRIVMSG Ana :hola  qué tal")},
            QStringLiteral("Enviando mensaje privado a Ana..."));
        row("msg without text", sala, QStringLiteral("/msg Ana"), {},
            QStringLiteral("Uso: /msg <nick> <mensaje>"));
        row("query with a message", sala, QStringLiteral("/query Luis hola"),
            {QStringLiteral("PRIVMSG Luis :hola")},
            QStringLiteral("Abriendo mensaje privado con Luis..."));
        row("query alone sends nothing", sala, QStringLiteral("/query Luis"), {},
            QStringLiteral("Abriendo mensaje privado con Luis..."));
        row("me", sala, QStringLiteral("/me saluda a todos"),
            {QStringLiteral("PRIVMSG #sala :") + kCtcp + QStringLiteral("ACTION saluda a todos") +
             kCtcp},
            QString());
        row("me in private", QStringLiteral("ana"), QStringLiteral("/me se ríe"),
            {QStringLiteral("PRIVMSG ana :") + kCtcp + QStringLiteral("ACTION se ríe") + kCtcp},
            QString());
        row("me without text", sala, QStringLiteral("/me"), {},
            QStringLiteral("Uso: /me <acción>\nEjemplo: /me saluda a todos"), 3000);
        row("ame", sala, QStringLiteral("/ame vuelve"),
            {QStringLiteral("PRIVMSG #otra :") + kCtcp + QStringLiteral("ACTION vuelve") + kCtcp,
             QStringLiteral("PRIVMSG #sala :") + kCtcp + QStringLiteral("ACTION vuelve") + kCtcp},
            QStringLiteral("Enviando acción a todos los canales: vuelve"));
        row("nick", sala, QStringLiteral("/nick Nuevo"), {QStringLiteral("NICK Nuevo")},
            QStringLiteral("Cambiando nick a Nuevo..."));
        row("nick without a name", sala, QStringLiteral("/nick"), {},
            QStringLiteral("Uso: /nick <nuevonick>"));
        row("topic", sala, QStringLiteral("/topic Nuevo tema"),
            {QStringLiteral("TOPIC #sala :Nuevo tema")},
            QStringLiteral("Cambiando topic a: Nuevo tema..."));
        row("a topic of several lines stays one line", sala,
            QStringLiteral("/topic uno\nQUIT :adiós"),
            {QStringLiteral("TOPIC #sala :uno QUIT :adiós")},
            QStringLiteral("Cambiando topic a: uno QUIT :adiós..."));
        row("topic without text and no topic", sala, QStringLiteral("/topic"), {},
            QStringLiteral("Este canal no tiene topic"));
        row("topic outside a channel", QStringLiteral("ana"), QStringLiteral("/topic x"), {},
            QStringLiteral("Debes estar en un canal para usar este comando"));
        row("away", sala, QStringLiteral("/away En la ducha"),
            {QStringLiteral("AWAY :En la ducha")},
            QStringLiteral("Mensaje de ausencia establecido: En la ducha"));
        row("an away text of several lines stays one line", sala,
            QStringLiteral("/away fuera\nJOIN #x"), {QStringLiteral("AWAY :fuera JOIN #x")},
            QStringLiteral("Mensaje de ausencia establecido: fuera JOIN #x"));
        row("away without text", sala, QStringLiteral("/away"), {QStringLiteral("AWAY")},
            QStringLiteral("Modo away desactivado"));
        row("back", sala, QStringLiteral("/back"), {QStringLiteral("AWAY")},
            QStringLiteral("Volviendo de ausencia..."));
        row("names", sala, QStringLiteral("/names"), {QStringLiteral("NAMES #sala")},
            QStringLiteral("Solicitando lista de usuarios..."));
        row("names of another channel", sala, QStringLiteral("/names #otra"),
            {QStringLiteral("NAMES #otra")}, QStringLiteral("Solicitando lista de usuarios..."));
        row("who", sala, QStringLiteral("/who"), {QStringLiteral("WHO #sala")},
            QStringLiteral("Solicitando información de usuarios..."));
        row("who outside a channel", QStringLiteral("ana"), QStringLiteral("/who"), {},
            QStringLiteral("Uso: /who <canal> o estar en un canal"));
        row("list", sala, QStringLiteral("/list"), {QStringLiteral("LIST")},
            QStringLiteral("Solicitando lista de canales..."));
        row("list with a pattern", sala, QStringLiteral("/list *charla*"),
            {QStringLiteral("LIST *charla*")},
            QStringLiteral("Solicitando lista de canales (patrón: *charla*)..."));
        row("whois", sala, QStringLiteral("/whois Ana"), {QStringLiteral("WHOIS Ana")},
            QStringLiteral("Solicitando información de Ana..."));
        row("whois of a robot", sala, QStringLiteral("/whois RadioBot"), {},
            QStringLiteral("Los bots no responden a WHOIS. No se realizará la consulta para "
                           "RadioBot."),
            3000);
        row("notice", sala, QStringLiteral("/notice Ana hola"),
            {QStringLiteral("NOTICE Ana :hola")}, QStringLiteral("Enviando NOTICE a Ana..."));
        row("notice to a target that is not one word", sala,
            QStringLiteral("/notice Ana,Luis hola"), {},
            QStringLiteral("No se pudo enviar el comando"), 3000);
        row("invite", sala, QStringLiteral("/invite Ana"), {QStringLiteral("INVITE Ana #sala")},
            QStringLiteral("Invitando a Ana a #sala..."));
        row("invite from a private chat", QStringLiteral("luis"), QStringLiteral("/invite Ana"), {},
            QStringLiteral("Uso: /invite <nick> [canal]\n(indica un canal # o estando en uno)"),
            3000);
        row("ignore", sala, QStringLiteral("/ignore Pepe"),
            {QStringLiteral("MODE Pepe +b"), QStringLiteral("IGNORE Pepe")},
            QStringLiteral("Ignorando mensajes de Pepe..."));
        row("raw", sala, QStringLiteral("/raw PRIVMSG #sala :crudo"),
            {QStringLiteral("PRIVMSG #sala :crudo")}, QStringLiteral("→ PRIVMSG #sala :crudo"));
        row("raw PASS is shown masked", sala, QStringLiteral("/raw PASS secreto"),
            {QStringLiteral("PASS secreto")}, QStringLiteral("→ PASS ***"));
        row("raw with a line break is refused", sala, QStringLiteral("/raw WHO #a\nQUIT"), {},
            QStringLiteral("No se pudo enviar el comando"), 3000);
        row("raw without a line", sala, QStringLiteral("/raw"), {},
            QStringLiteral("Uso: /raw <comando IRC>\nEjemplo: /raw WHO #parlanet"), 3000);
        row("welcome without metadata", sala, QStringLiteral("/bienvenida Hola"), {},
            QStringLiteral("El servidor no admite metadatos de canal"));
        row("lone slash", sala, QStringLiteral("/"), {}, QStringLiteral("Comando desconocido: /"));
        row("space after the slash", sala, QStringLiteral("/ join #a"), {},
            QStringLiteral("Comando desconocido: /"));
        row("unknown", sala, QStringLiteral("/bailar"), {},
            QStringLiteral("Comando desconocido: /bailar"));
        row("whisper", sala, QStringLiteral("/susurro Ana  hola a ti"),
            {QStringLiteral("@+draft/channel-context=#sala PRIVMSG Ana :hola a ti")}, QString());
        row("whisper to two nicks", sala, QStringLiteral("/susurro Ana,Luis hola"), {},
            QStringLiteral("No se pudo enviar el susurro"), 2000);
        row("identify is not a command", sala, QStringLiteral("/identify secreto"), {},
            QStringLiteral("Comando desconocido: /identify"));
    }

    void writesTheExactLines()
    {
        QFETCH(QString, target);
        QFETCH(QString, input);
        QFETCH(QStringList, lines);
        QFETCH(QString, toast);
        QFETCH(int, toastMs);
        m_host->target = target;
        if (!target.startsWith(u'#'))
            m_actions->ensurePrivateChat(target);
        QCOMPARE(linesOf([&] { m_dispatcher->handleSlashCommand(input); }, lines), lines);
        if (toast.isEmpty()) {
            QVERIFY(m_host->toasts.isEmpty());
        } else {
            QCOMPARE(m_host->toasts.size(), 1);
            QCOMPARE(m_host->toasts.first().first, toast);
            QCOMPARE(m_host->toasts.first().second, toastMs);
        }
    }

    // Each moderation command's line, notice and audit entry ("action target[ detail]").
    void moderationCommands_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<int>("toastMs");
        QTest::addColumn<QStringList>("audit");

        const QString sala = QStringLiteral("#sala");
        const QString inChannel = QStringLiteral("Debes estar en un canal para usar este comando");
        auto row = [&](const char *name, const QString &target, const QString &input,
                       const QStringList &lines, const QString &toast, const QStringList &audit,
                       int ms = 2000) {
            QTest::newRow(name) << target << input << lines << toast << ms << audit;
        };
        row("kick with a reason", sala, QStringLiteral("/kick Ana por spam"),
            {QStringLiteral("KICK #sala Ana :por spam")},
            QStringLiteral("Expulsando Ana (razón: por spam)..."),
            {QStringLiteral("kick Ana por spam")});
        row("kick without a reason logs the channel", sala, QStringLiteral("/kick Ana"),
            {QStringLiteral("KICK #sala Ana")}, QStringLiteral("Expulsando Ana..."),
            {QStringLiteral("kick Ana #sala")});
        row("kick with a blank reason", sala, QStringLiteral("/kick Ana   "),
            {QStringLiteral("KICK #sala Ana")}, QStringLiteral("Expulsando Ana..."),
            {QStringLiteral("kick Ana #sala")});
        row("kick without a nick", sala, QStringLiteral("/kick"), {},
            QStringLiteral("Uso: /kick <nick> [razón]"), {});
        row("kick with an empty nick", sala, QStringLiteral("/kick  Ana"), {},
            QStringLiteral("Uso: /kick <nick> [razón]"), {});
        row("kick of two nicks", sala, QStringLiteral("/kick Ana,Luis"), {},
            QStringLiteral("Uso: /kick <nick> [razón]"), {});
        row("kick in a private chat", QStringLiteral("ana"), QStringLiteral("/kick Luis"), {},
            inChannel, {});
        row("ban", sala, QStringLiteral("/ban Ana"), {QStringLiteral("MODE #sala +b Ana")},
            QStringLiteral("Baneando Ana..."), {QStringLiteral("ban Ana #sala")});
        row("ban of a mask", sala, QStringLiteral("/ban *!*@malo.test"),
            {QStringLiteral("MODE #sala +b *!*@malo.test")},
            QStringLiteral("Baneando *!*@malo.test..."),
            {QStringLiteral("ban *!*@malo.test #sala")});
        row("ban of a mask that adds a parameter", sala, QStringLiteral("/ban :x"), {},
            QStringLiteral("Uso: /ban <nick>"), {});
        // The server keeps "/ban Ana" as "Ana!*@*", and removes only the mask it keeps.
        row("unban", sala, QStringLiteral("/unban Ana"),
            {QStringLiteral("MODE #sala -b Ana!*@*")}, QStringLiteral("Desbaneando Ana..."),
            {QStringLiteral("unban Ana #sala")});
        row("unban of a mask", sala, QStringLiteral("/unban *!*@malo.test"),
            {QStringLiteral("MODE #sala -b *!*@malo.test")},
            QStringLiteral("Desbaneando *!*@malo.test..."),
            {QStringLiteral("unban *!*@malo.test #sala")});
        row("unban of an extended ban", sala, QStringLiteral("/unban m:Ana!*@*"),
            {QStringLiteral("MODE #sala -b m:Ana!*@*")},
            QStringLiteral("Desbaneando m:Ana!*@*..."), {QStringLiteral("unban m:Ana!*@* #sala")});
        row("unban without a nick", sala, QStringLiteral("/unban"), {},
            QStringLiteral("Uso: /unban <nick>"), {});
        row("mode alone logs the channel", sala, QStringLiteral("/mode +m"),
            {QStringLiteral("MODE #sala +m")}, QStringLiteral("Cambiando modo: +m..."),
            {QStringLiteral("mode #sala +m")});
        row("mode with arguments", sala, QStringLiteral("/mode +ov Ana Luis"),
            {QStringLiteral("MODE #sala +ov Ana Luis")},
            QStringLiteral("Cambiando modo: +ov Ana Luis..."),
            {QStringLiteral("mode Ana Luis +ov")});
        row("mode without modes", sala, QStringLiteral("/mode"), {},
            QStringLiteral("Uso: /mode <modos> [target]\nEjemplo: /mode +o nick (dar op)"), {},
            3000);
        row("voice", sala, QStringLiteral("/voice Ana"), {QStringLiteral("MODE #sala +v Ana")},
            QStringLiteral("Dando voz a Ana..."), {});
        row("v", sala, QStringLiteral("/V Ana"), {QStringLiteral("MODE #sala +v Ana")},
            QStringLiteral("Dando voz a Ana..."), {});
        row("-v", sala, QStringLiteral("/-v Ana"), {QStringLiteral("MODE #sala -v Ana")},
            QStringLiteral("Quitando voz a Ana..."), {});
        row("devoice without a nick", sala, QStringLiteral("/devoice"), {},
            QStringLiteral("Uso: /devoice <nick> o /-v <nick>"), {});
        row("halfop", sala, QStringLiteral("/h Ana"), {QStringLiteral("MODE #sala +h Ana")},
            QStringLiteral("Dando halfop a Ana..."), {});
        row("dehalfop", sala, QStringLiteral("/dehalfop Ana"),
            {QStringLiteral("MODE #sala -h Ana")}, QStringLiteral("Quitando halfop a Ana..."), {});
        row("v in a private chat", QStringLiteral("ana"), QStringLiteral("/v Ana"), {}, inChannel,
            {});
        row("op", sala, QStringLiteral("/op Ana"), {QStringLiteral("MODE #sala +o Ana")},
            QStringLiteral("Dando op a Ana en #sala..."), {QStringLiteral("op Ana #sala")});
        row("op of a named channel from a private chat", QStringLiteral("ana"),
            QStringLiteral("/op Ana #Otra"), {QStringLiteral("MODE #otra +o Ana")},
            QStringLiteral("Dando op a Ana en #Otra..."), {QStringLiteral("op Ana #Otra")});
        row("op in a private chat without a channel", QStringLiteral("ana"),
            QStringLiteral("/op Ana"), {}, QStringLiteral("Debes estar en un canal para usar /op"),
            {});
        row("op without a nick", sala, QStringLiteral("/op"), {},
            QStringLiteral("Uso: /op <nick> [canal]"), {});
    }

    void moderationCommands()
    {
        QFETCH(QString, target);
        QFETCH(QString, input);
        QFETCH(QStringList, lines);
        QFETCH(QString, toast);
        QFETCH(int, toastMs);
        QFETCH(QStringList, audit);
        m_host->target = target;
        if (!target.startsWith(u'#'))
            m_actions->ensurePrivateChat(target);
        QCOMPARE(linesOf([&] { m_dispatcher->handleSlashCommand(input); }), lines);
        QCOMPARE(m_host->toasts.size(), 1);
        QCOMPARE(m_host->toasts.first().first, toast);
        QCOMPARE(m_host->toasts.first().second, toastMs);
        QCOMPARE(auditEntries(), audit);
    }

    // A line the service could not write is no success: no audit entry, no "...ando" notice.
    void moderationOfflineIsNotASuccess()
    {
        QCOMPARE(run(m_irc->disconnect(QStringLiteral("fin"))), QString());
        m_dispatcher->handleSlashCommand(QStringLiteral("/kick Ana"));
        QCOMPARE(m_host->toasts.size(), 1);
        QCOMPARE(m_host->toasts.first().first, QStringLiteral("No se pudo enviar el comando"));
        QVERIFY(auditEntries().isEmpty());
    }

    void operLoginKeepsThePassword()
    {
        // Not confirmed as staff: refused, nothing sent.
        QCOMPARE(linesOf([&] {
                     m_dispatcher->handleSlashCommand(QStringLiteral("/oper admin secreto"));
                 }),
                 QStringList());
        QCOMPARE(m_host->noRights, 1);
        m_host->staff = true;
        const QList<std::pair<QString, QString>> refusals{
            {QStringLiteral("/oper admin"), QStringLiteral("Uso: /oper <nick> <contraseña>")},
            {QStringLiteral("/oper"), QStringLiteral("Uso: /oper <nick> <contraseña>")},
            {QStringLiteral("/oper admin  "),
             QStringLiteral("Por favor ingresa un nick y contraseña válidos")},
            {QStringLiteral("/oper admin dos palabras"),
             QStringLiteral("Por favor ingresa un nick y contraseña válidos")}};
        for (const auto &[typedLine, answer] : refusals) {
            const QString typed = typedLine; // a lambda may not capture a structured binding
            m_host->toasts.clear();
            QCOMPARE(linesOf([&] { m_dispatcher->handleSlashCommand(typed); }), QStringList());
            QCOMPARE(m_host->toasts.size(), 1);
            QCOMPARE(m_host->toasts.first().first, answer);
        }
        m_host->toasts.clear();
        QCOMPARE(linesOf([&] {
                     m_dispatcher->handleSlashCommand(QStringLiteral("/oper admin secreto "));
                 }),
                 QStringList{QStringLiteral("OPER admin secreto")});
        QCOMPARE(m_host->toasts.first().first,
                 QStringLiteral("Intentando autenticarse como operador IRC..."));
        QCOMPARE(auditEntries(), QStringList{QStringLiteral("oper admin")});
        QVERIFY(!m_prefs->getStringList(QLatin1String(StaffAuditLog::kKey))
                     .join(u' ')
                     .contains(QLatin1String("secreto")));
    }

    void serverInformationRequests_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("gated");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("title");
        QTest::newRow("links") << "/links" << true << "LINKS" << "Lista de Servidores";
        QTest::newRow("stats") << "/stats u" << true << "STATS u" << "Estadísticas del Servidor";
        QTest::newRow("trace") << "/trace Ana" << true << "TRACE Ana" << "Rastreo de Ruta";
        QTest::newRow("map") << "/map" << true << "MAP" << "Mapa de la Red";
        QTest::newRow("motd") << "/motd" << false << "MOTD" << "Mensaje del Día";
        QTest::newRow("version") << "/version" << false << "VERSION" << "Versión del Servidor";
        QTest::newRow("admin") << "/admin" << true << "ADMIN" << "Información de Administración";
        QTest::newRow("lusers") << "/lusers" << false << "LUSERS" << "Estadísticas de Usuarios";
        QTest::newRow("time") << "/time" << false << "TIME" << "Hora del Servidor";
        QTest::newRow("rehash") << "/rehash" << true << "REHASH" << "Recarga de Configuración";
    }

    void serverInformationRequests()
    {
        QFETCH(QString, input);
        QFETCH(bool, gated);
        QFETCH(QString, line);
        QFETCH(QString, title);
        // Without staff rights the gated ones send nothing; the others need none.
        const QStringList sent = linesOf([&] { m_dispatcher->handleSlashCommand(input); });
        QCOMPARE(sent, gated ? QStringList() : QStringList{line});
        QCOMPARE(m_host->noRights, gated ? 1 : 0);
        QCOMPARE(m_host->replyTitles, gated ? QStringList() : QStringList{title});
        m_host->staff = true;
        m_host->replyTitles.clear();
        QCOMPARE(linesOf([&] { m_dispatcher->handleSlashCommand(input); }), QStringList{line});
        QCOMPARE(m_host->replyTitles, QStringList{title});
        QVERIFY(m_host->toasts.isEmpty());
    }

    void serverInformationUsage()
    {
        m_host->staff = true;
        const QList<std::pair<QString, QString>> rows{
            {QStringLiteral("/stats"), QStringLiteral("Uso: /stats <tipo>\nEjemplo: /stats c "
                                                      "(comandos), /stats u (usuarios), etc.")},
            {QStringLiteral("/trace"), QStringLiteral("Uso: /trace <usuario/servidor>")},
            {QStringLiteral("/trace a b"), QStringLiteral("Uso: /trace <usuario/servidor>")}};
        for (const auto &[typedLine, usage] : rows) {
            const QString typed = typedLine; // a lambda may not capture a structured binding
            m_host->toasts.clear();
            QCOMPARE(linesOf([&] { m_dispatcher->handleSlashCommand(typed); }), QStringList());
            QCOMPARE(m_host->toasts.first().first, usage);
        }
        QVERIFY(m_host->replyTitles.isEmpty());
    }

    void refusalsShowInTheConversationWhereTyped_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("shown");
        QTest::newRow("topic as a non-operator")
            << "#sala"
            << "/topic nuevo tema"
            << "TOPIC #sala :nuevo tema"
            << ":peer.test 482 Nacho #sala :You're not channel operator"
            << "⚠️ #sala: No tienes permisos suficientes en el canal (You're not channel operator)";
        QTest::newRow("unknown mode") << "#sala"
                                      << "/raw MODE #sala +z"
                                      << "MODE #sala +z"
                                      << ":peer.test 472 Nacho z :is unknown mode char to me"
                                      << "⚠️ z: is unknown mode char to me";
        QTest::newRow("part of a channel we are not in")
            << "#otra"
            << "/part #nada"
            << "PART #nada"
            << ":peer.test 442 Nacho #nada :You're not on that channel"
            << "⚠️ #nada: No estás en ese canal (You're not on that channel)";
        QTest::newRow("missing parameters") << "#otra"
                                            << "/raw TOPIC"
                                            << "TOPIC"
                                            << ":peer.test 461 Nacho TOPIC :Not enough parameters"
                                            << "⚠️ TOPIC: Not enough parameters";
        QTest::newRow("operator command, no subject")
            << "#sala"
            << "/raw KILL Bob :fuera"
            << "KILL Bob :fuera"
            << ":peer.test 481 Nacho :Permission Denied - You're not an IRC operator"
            << "⚠️ Hace falta ser operador de la red (Permission Denied - You're not an IRC "
               "operator)";
    }
    void refusalsShowInTheConversationWhereTyped()
    {
        QFETCH(QString, target);
        QFETCH(QString, input);
        QFETCH(QString, sent);
        QFETCH(QString, reply);
        QFETCH(QString, shown);
        QStringList lines;
        m_irc->messageListeners.add([&](const ChatMessage &m) {
            if (m.isSystem)
                lines.append(m.channel + u' ' + m.message);
        });
        m_host->target = target;
        m_dispatcher->handleSlashCommand(input);
        QVERIFY(m_peer->waitForLine(sent));
        // A refusal about something the user did not name belongs to the client's own queries.
        m_peer->send(QStringLiteral(":peer.test 401 Nacho Fulano :No such nick/channel"));
        m_peer->send(reply);
        QTRY_VERIFY(!lines.isEmpty());
        QTest::qWait(50);
        QCOMPARE(lines, QStringList{target + u' ' + shown});
    }

    void commandsChangeTheOpenConversation()
    {
        // /msg and /query open the private chat, lower-cased, the nick keeps its case on the wire.
        m_dispatcher->handleSlashCommand(QStringLiteral("/msg Ana hola"));
        QCOMPARE(m_host->opened.last(), std::optional<QString>(QStringLiteral("ana")));
        QVERIFY(m_irc->chat(QStringLiteral("ana")));
        // /part of the open channel opens the first other channel, then none.
        m_host->target = QStringLiteral("#sala");
        m_dispatcher->handleSlashCommand(QStringLiteral("/part"));
        QCOMPARE(m_host->opened.last(), std::optional<QString>(QStringLiteral("#otra")));
        m_dispatcher->handleSlashCommand(QStringLiteral("/part"));
        QCOMPARE(m_host->opened.last(), std::optional<QString>());
        // /join of a new channel opens it.
        m_dispatcher->handleSlashCommand(QStringLiteral("/join #Nueva"));
        QCOMPARE(m_host->target, std::optional<QString>(QStringLiteral("#nueva")));
    }

    // A channel named to /msg hears the message without becoming a private chat; /query
    // opens private chats only.
    void channelNamesAreNoPrivateChats()
    {
        m_host->target = QStringLiteral("ana");
        m_actions->ensurePrivateChat(QStringLiteral("ana"));
        QCOMPARE(linesOf([&] { m_dispatcher->handleSlashCommand(QStringLiteral("/query #nada")); }),
                 QStringList());
        QCOMPARE(m_host->toasts.last().first, QStringLiteral("Por favor ingresa un nick válido"));
        QCOMPARE(linesOf([&] {
                     m_dispatcher->handleSlashCommand(QStringLiteral("/msg #Otra hola a todos"));
                 }),
                 QStringList{QStringLiteral("PRIVMSG #otra :hola a todos")});
        QCOMPARE(m_host->target, std::optional<QString>(QStringLiteral("#otra")));
        QCOMPARE(linesOf([&] { m_dispatcher->handleSlashCommand(QStringLiteral("/msg #fuera hola")); }),
                 QStringList{QStringLiteral("PRIVMSG #fuera :hola")});
        QCOMPARE(m_host->target, std::optional<QString>(QStringLiteral("#otra")));
        QVERIFY(!m_irc->chat(QStringLiteral("#nada")));
        QVERIFY(!m_irc->chat(QStringLiteral("#fuera")));
    }

    void resultsReachTheScreenOnce()
    {
        m_dispatcher->handleSlashCommand(QStringLiteral("/who"));
        QTRY_COMPARE(m_host->whoTargets, QStringList{QStringLiteral("#sala")});
        m_dispatcher->handleSlashCommand(QStringLiteral("/list *a*"));
        QTRY_COMPARE(m_host->listPatterns.size(), 1);
        QCOMPARE(m_host->listPatterns.first(), std::optional<QString>(QStringLiteral("*a*")));
        // A later reply finds no listener of the earlier request.
        m_irc->sendWho(QStringLiteral("#sala"));
        QTest::qWait(300);
        QCOMPARE(m_host->whoTargets.size(), 1);
        QCOMPARE(m_irc->whoReplyListeners.size(), 0);
        QCOMPARE(m_irc->whoEndListeners.size(), 0);
        QCOMPARE(m_irc->channelListListeners.size(), 0);
        m_dispatcher->handleSlashCommand(QStringLiteral("/whois Ana"));
        QCOMPARE(m_host->whois, QStringList{QStringLiteral("Ana")});
        m_dispatcher->handleSlashCommand(QStringLiteral("/names"));
        QCOMPARE(m_host->channelUsers, QStringList{QStringLiteral("#sala")});
        for (const char *help : {"/help", "/ayuda", "/comandos"})
            m_dispatcher->handleSlashCommand(QString::fromLatin1(help));
        QCOMPARE(m_host->help, 3);
        m_dispatcher->handleSlashCommand(QStringLiteral("/resumen"));
        QCOMPARE(m_host->summaries, 1);
    }

    void operatorNamesAnswerByRights()
    {
        m_dispatcher->handleSlashCommand(QStringLiteral("/kill Ana"));
        QCOMPARE(m_host->noRights, 1);
        QVERIFY(m_host->toasts.isEmpty());
        m_host->staff = true;
        m_dispatcher->handleSlashCommand(QStringLiteral("/kill Ana"));
        QCOMPARE(m_host->noRights, 1);
        QCOMPARE(m_host->toasts.last().first, QStringLiteral("Comando desconocido: /kill"));
    }

    void aPasswordToTheNickServiceLeavesNoCopy()
    {
        const QStringList lines = linesOf([&] {
            m_dispatcher->handleSlashCommand(QStringLiteral("/msg NickServ IDENTIFY secreto"));
        });
        QCOMPARE(lines, QStringList{QStringLiteral("PRIVMSG NickServ :IDENTIFY secreto")});
        const ChatChannel *chat = m_irc->chat(QStringLiteral("nickserv"));
        if (chat) {
            for (const ChatMessage &m : chat->messages)
                QVERIFY2(!m.message.contains(QLatin1String("secreto")), qPrintable(m.message));
        }
        for (const auto &[text, ms] : std::as_const(m_host->toasts))
            QVERIFY(!text.contains(QLatin1String("secreto")));
    }

    void quitDisconnectsWithTheReason_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("line");
        QTest::newRow("with a reason")
            << QStringLiteral("/quit Hasta luego") << QStringLiteral("QUIT :Hasta luego");
        QTest::newRow("without") << QStringLiteral("/quit") << QStringLiteral("QUIT :Goodbye");
    }

    void quitDisconnectsWithTheReason()
    {
        QFETCH(QString, input);
        QFETCH(QString, line);
        m_dispatcher->handleSlashCommand(input);
        QVERIFY(m_peer->waitForLine(line));
        QCOMPARE(m_host->logouts.size(), 1);
        QVERIFY(!m_irc->isConnected());
    }

    void notConnected()
    {
        QCOMPARE(run(m_irc->disconnect(QStringLiteral("fin"))), QString());
        for (const char *command : {"/raw WHO #sala", "/join #a", "/nick Otro", "/me hola"}) {
            m_host->toasts.clear();
            m_dispatcher->handleSlashCommand(QString::fromLatin1(command));
            QCOMPARE(m_host->toasts.size(), 1);
            QCOMPARE(m_host->toasts.first().first,
                     QStringLiteral("No estás conectado al servidor"));
        }
    }

    // A command that sent nothing because of the connection or the user's rights hands what was
    // typed back to the composer; a usage answer and a sent command do not.
    void refusedCommandsLeaveTheTextToTheUser_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("notice"); // empty: the no-rights snack bar
        const QString offline = QStringLiteral("No estás conectado al servidor");
        const QString notSent = QStringLiteral("No se pudo enviar el comando");
        QTest::newRow("who offline") << "/who #sala" << false << true << offline;
        QTest::newRow("list offline") << "/list" << false << true << offline;
        QTest::newRow("msg offline") << "/msg Ana hola" << false << true << offline;
        QTest::newRow("kick offline") << "/kick Ana" << false << true << notSent;
        QTest::newRow("ban offline") << "/ban Ana" << false << true << notSent;
        QTest::newRow("voice offline") << "/v Ana" << false << true << notSent;
        QTest::newRow("mode offline") << "/mode +m" << false << true << notSent;
        QTest::newRow("op offline") << "/op Ana" << false << true << notSent;
        QTest::newRow("gated information") << "/links" << true << true << QString();
        QTest::newRow("gated stats") << "/stats u" << true << true << QString();
        QTest::newRow("oper without rights") << "/oper Ana clave" << true << true << QString();
        QTest::newRow("operator name") << "/kill Ana" << true << true << QString();
        QTest::newRow("usage") << "/kick" << true << false << "Uso: /kick <nick> [razón]";
        QTest::newRow("sent") << "/who #sala" << true << false
                              << "Solicitando información de usuarios...";
    }

    void refusedCommandsLeaveTheTextToTheUser()
    {
        QFETCH(QString, input);
        QFETCH(bool, connected);
        QFETCH(bool, refused);
        QFETCH(QString, notice);
        if (!connected)
            QCOMPARE(run(m_irc->disconnect(QStringLiteral("fin"))), QString());
        m_dispatcher->handleSlashCommand(input);
        QCOMPARE(m_dispatcher->lastRefused(), refused);
        if (notice.isEmpty()) {
            QCOMPARE(m_host->noRights, 1);
            QVERIFY(m_host->toasts.isEmpty());
        } else {
            QCOMPARE(m_host->toasts.size(), 1);
            QCOMPARE(m_host->toasts.first().first, notice);
        }
        // The next command starts afresh.
        m_dispatcher->handleSlashCommand(QStringLiteral("/away"));
        QVERIFY(!m_dispatcher->lastRefused());
    }

    void splitters()
    {
        QCOMPARE(splitCommand(QStringLiteral("/JOIN  #a")).word, QStringLiteral("join"));
        QCOMPARE(splitCommand(QStringLiteral("/JOIN  #a")).args,
                 (QStringList{QString(), QStringLiteral("#a")}));
        QCOMPARE(commandRest(QStringLiteral("/me  hola")),
                 std::optional<QString>(QStringLiteral(" hola")));
        QVERIFY(!commandRest(QStringLiteral("/me")));
        QVERIFY(!commandRest(QStringLiteral("/me ")));
        const auto wr = commandWordAndRest(QStringLiteral("/msg Ana hola a todos"));
        QVERIFY(wr);
        QCOMPARE(wr->first, QStringLiteral("Ana"));
        QCOMPARE(wr->second, QStringLiteral("hola a todos"));
        QVERIFY(!commandWordAndRest(QStringLiteral("/msg Ana")));
    }
};

QTEST_GUILESS_MAIN(TestCommandDispatcher)
#include "tst_command_dispatcher.moc"
