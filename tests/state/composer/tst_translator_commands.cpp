// The translator's commands against a scripted server and a local translation service: what /t
// sends and where, the answers of /traducir, /tradstatus, /tradtest and /tradeclear.
#include "services/irc/irc_service.h"
#include "services/web/message_translator.h"
#include "state/app/preference_store.h"
#include "state/chat/chat_view_state.h"
#include "state/composer/command_dispatcher.h"
#include "state/composer/composer_actions.h"
#include "state/messages/auto_translation.h"
#include "support/irc_test_kit.h"
#include "support/local_http_peer.h"
#include "support/scripted_irc_peer.h"
#include "support/temp_home.h"
#include "support/test_kit.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {

class Host : public CommandHost
{
public:
    // The open conversation, or nullopt when none is open. Tests set it directly, and
    // openConversation() overwrites it, so a command that opens a chat also changes what later
    // commands see as current.
    std::optional<QString> target;
    QStringList toasts;
    // Runs parallel to toasts: showToast() appends to both, so the duration at index i belongs to
    // the text at index i.
    QList<int> toastMs;
    QList<TranslatorStatus> statuses;

    std::optional<QString> currentTarget() const override { return target; }
    bool isIrcOperator() const override { return false; }
    void showToast(const QString &text, int ms) override
    {
        toasts.append(text);
        toastMs.append(ms);
    }
    // Goes through showToast(), so a titled toast takes one place in both lists. Title and text
    // are joined without a blank: "[Test] Traducido:" and "buenos días" give "<b>[Test]
    // Traducido:</b>buenos días".
    void showTitledToast(const QString &title, const QString &text, int ms) override
    {
        showToast(QStringLiteral("<b>") + title + QStringLiteral("</b>") + text, ms);
    }
    void showTranslatorStatus(const TranslatorStatus &status) override { statuses.append(status); }
    void showNoOperatorRights() override {}
    void openConversation(const std::optional<QString> &name) override { target = name; }
    void joinChannel(const QString &, const std::optional<QString> &) override {}
    void logout(const QString &) override {}
    void showWhoisDialog(const QString &) override {}
    void showWhoList(const QString &, const QList<WhoEntry> &) override {}
    void showChannelList(const std::optional<QString> &, const QList<ChannelListEntry> &) override
    {}
    void showChannelUsers(const QString &) override {}
    void showCommandHelp() override {}
    void requestChannelSummary() override {}
    void sendText(const QString &) override {}
    // Chat and text become one string, so a test checks both at once: "#sala" and "/t hola" are
    // kept as "#sala /t hola".
    void giveBackText(const QString &to, const QString &text) override
    {
        givenBack.append(to + u' ' + text);
    }
    void showAliasList(const QMap<QString, QString> &) override {}
    QStringList givenBack;
};

// The text goes into the JSON as it is, without escaping, so a quote or backslash in it would make
// the body invalid. A delay holds the answer back, which leaves time to change state while the
// request is pending.
LocalHttpPeer::Response translated(const QString &text, int delayMs = 0)
{
    LocalHttpPeer::Response r;
    r.body = QStringLiteral(R"({"responseData":{"translatedText":"%1"}})").arg(text).toUtf8();
    r.delayMs = delayMs;
    return r;
}

} // namespace

// Drives real translator, IRC and preference objects through the dispatcher, with only the two
// network ends and the window replaced. init() builds a joined client in #sala for each test or
// data row. A command entered with run() then shows its effects in three places: the lines at
// m_peer, the requests at m_web and the lists in m_host.
class TestTranslatorCommands : public QObject
{
    Q_OBJECT

    TempHome m_home;
    // Kept for the whole run, unlike the pointers below that init() fills again, so its request
    // list has to be cleared between tests.
    LocalHttpPeer m_web;
    QNetworkAccessManager m_network;
    // The pointers are declared in the order init() fills them, each object after the ones it is
    // built on; cleanup() goes the other way.
    std::unique_ptr<ScriptedIrcPeer> m_peer;
    std::unique_ptr<IRCService> m_irc;
    std::unique_ptr<PreferenceStore> m_prefs;
    std::unique_ptr<MessageTranslator> m_translator;
    std::unique_ptr<AutoTranslateChannels> m_channels;
    std::unique_ptr<AutoTranslation> m_display;
    std::unique_ptr<ComposerActions> m_actions;
    std::unique_ptr<Host> m_host;
    std::unique_ptr<CommandDispatcher> m_dispatcher;
    // Numbers the preference files, p1.json, p2.json and so on, so channels enabled in one data
    // row are not loaded by the next.
    int m_n = 0;

    // Hides the global run() inside this class, which is why init() has to write ::run for the
    // connection calls.
    void run(const QString &text) { m_dispatcher->handleSlashCommand(text); }

private Q_SLOTS:
    // One listener serves all tests. When this check fails, Qt Test runs none of the test
    // functions.
    void initTestCase() { QVERIFY(m_web.listen()); }

    void init()
    {
        // Tests count the requests and look at the first one, so those of the previous test must
        // go.
        m_web.clearRequests();
        // The default answer, at once and in English; tests that need a delay, an error or another
        // text replace it for the same path.
        m_web.setResponse(QStringLiteral("/get"), translated(QStringLiteral("hello world")));
        m_peer = std::make_unique<ScriptedIrcPeer>();
        QVERIFY(m_peer->listen());
        m_peer->autoRegister();
        // Echoes the client's JOIN back with the captured channel in place of \1. The isJoined()
        // check below waits for this confirmation and would time out without it.
        m_peer->replyTo(QRegularExpression(QStringLiteral("^JOIN (#\\S+)")),
                        {QStringLiteral(":{nick}!u@peer.test JOIN \\1")});
        IRCService::Options o;
        o.timings.throttleIntervalMs = 20;
        m_irc = std::make_unique<IRCService>(o);
        // Must be off before connecting, so that #sala, joined by hand below, is the channel the
        // tests work with.
        m_irc->autoJoinDefaultChannel = false;
        // Both connection steps report an error text, and an empty one means success, so a failure
        // shows its reason in the test output.
        QCOMPARE(::run(m_irc->connect(QStringLiteral("127.0.0.1"), QStringLiteral("Nacho"),
                                      m_peer->port(), false)),
                 QString());
        QCOMPARE(::run(m_irc->waitForRegistration()), QString());
        m_irc->joinChannel(QStringLiteral("#sala"));
        QTRY_VERIFY(m_irc->isJoined(QStringLiteral("#sala")));
        m_prefs = std::make_unique<PreferenceStore>(m_home.configPath() +
                                                    QStringLiteral("/p%1.json").arg(++m_n));
        m_prefs->load();
        MessageTranslatorTimings timings;
        // Short times keep the tests quick, but the timeout must stay above the 300 ms delay used
        // in translateAndSendGoesWhereItWasTyped(), or that translation would be given up.
        timings.spacingMs = 50;
        timings.requestTimeoutMs = 600;
        m_translator =
            std::make_unique<MessageTranslator>(m_network, m_web.baseUrl().toString(), timings);
        m_channels = std::make_unique<AutoTranslateChannels>(*m_prefs);
        m_display = std::make_unique<AutoTranslation>(*m_translator, *m_channels);
        m_actions = std::make_unique<ComposerActions>(*m_irc);
        m_host = std::make_unique<Host>();
        m_host->target = QStringLiteral("#sala");
        m_dispatcher = std::make_unique<CommandDispatcher>(*m_actions, *m_host);
        // The dispatcher receives raw pointers while the fixture keeps ownership. Replacing one of
        // these objects therefore means calling this again, as translateAndSendNotices() does.
        m_dispatcher->setTranslationTools({m_translator.get(), m_channels.get(), m_display.get()});
    }

    void cleanup()
    {
        // Reverse of the order in init(): the dispatcher goes first because it was built on the
        // actions and the host and was given pointers to the translator objects. The service goes
        // before the peer it is connected to.
        m_dispatcher.reset();
        m_host.reset();
        m_actions.reset();
        m_display.reset();
        m_channels.reset();
        m_translator.reset();
        m_prefs.reset();
        m_irc.reset();
        m_peer.reset();
    }

    void translateAndSendGoesWhereItWasTyped_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("line");
        QTest::newRow("channel") << "#sala"
                                 << "PRIVMSG #sala :hello world";
        QTest::newRow("private") << "luis"
                                 << "PRIVMSG luis :hello world";
    }

    void translateAndSendGoesWhereItWasTyped()
    {
        QFETCH(QString, target);
        QFETCH(QString, line);
        // The 300 ms give the test time to switch the chat before the translation arrives. With an
        // immediate answer, a send to the chat open at that later moment could go unnoticed.
        m_web.setResponse(QStringLiteral("/get"), translated(QStringLiteral("hello world"), 300));
        m_host->target = target;
        // init() has already joined #sala, so only the private row needs its chat created.
        if (!target.startsWith(u'#'))
            m_actions->ensurePrivateChat(target);
        // The extra blanks are deliberate: the query checked below must be "hola mundo", without
        // the ones around it.
        run(QStringLiteral("/t  hola mundo "));
        // Another chat opened meanwhile: the translation still goes where it was asked for.
        m_host->target = QStringLiteral("#otra");
        QVERIFY(m_peer->waitForLine(line, 5000));
        // The toast is waited for separately, since the line reaching the peer does not prove that
        // the toast has been shown.
        QTRY_COMPARE(m_host->toasts, QStringList{QStringLiteral("Enviado: hello world")});
        QCOMPARE(m_web.requests().size(), 1);
        QCOMPARE(
            m_web.requests().first().query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded),
            QStringLiteral("hola mundo"));
        // Outgoing text goes from Spanish to English. The value is decoded fully because the bar
        // may be percent-encoded in the URL.
        QCOMPARE(m_web.requests().first().query.queryItemValue(QStringLiteral("langpair"),
                                                               QUrl::FullyDecoded),
                 QStringLiteral("es|en"));
    }

    void translateAndSendNotices_data()
    {
        QTest::addColumn<QString>("target"); // empty: none open
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("down"); // nothing listens where the service should be
        QTest::addColumn<QString>("toast");
        QTest::addColumn<int>("toastMs");
        // Whether the command gets as far as asking for a translation. It is also true for
        // "service down", where the attempt never reaches m_web.
        QTest::addColumn<bool>("asks");
        QTest::addColumn<QStringList>("givenBack");
        const QString usage = QStringLiteral("Uso: /t <texto> - Traduce al inglés y envía");
        QTest::newRow("alone") << "#sala"
                               << "/t" << false << usage << 2000 << false << QStringList();
        QTest::newRow("blanks only") << "#sala"
                                     << "/t    " << false << usage << 2000 << false
                                     << QStringList();
        QTest::newRow("nothing open")
            << ""
            << "/t hola" << false << "[Traductor] Selecciona un canal o privado" << 2000 << false
            << QStringList();
        // The command as typed comes back where it was typed, so nothing is lost.
        QTest::newRow("no answer")
            << "#sala"
            << "/t hola " << false
            << "[Traductor] No se pudo traducir. Tu texto sigue en el cuadro de mensaje." << 4000
            << true << QStringList{"#sala /t hola"};
        QTest::newRow("service down")
            << "luis"
            << "/t hola" << true
            << "[Traductor] No se pudo traducir: el servicio de traducción no responde. Tu texto "
               "sigue en el cuadro de mensaje."
            << 4000 << true << QStringList{"luis /t hola"};
    }

    void translateAndSendNotices()
    {
        QFETCH(QString, target);
        QFETCH(QString, input);
        QFETCH(bool, down);
        QFETCH(QString, toast);
        QFETCH(int, toastMs);
        QFETCH(bool, asks);
        QFETCH(QStringList, givenBack);
        // Applies to all rows. Rows that stop at a notice must not ask at all, and "no answer"
        // gets this 500 as its failed translation.
        m_web.setResponse(QStringLiteral("/get"), LocalHttpPeer::Response{500, "{}"});
        // Closed port instead of an error answer, which must give the other toast text. The
        // display is built on the translator, so it is made anew too, and the dispatcher gets the
        // new pointers before a command runs.
        if (down) {
            m_translator = std::make_unique<MessageTranslator>(
                m_network, QStringLiteral("http://127.0.0.1:%1").arg(closedPort()));
            m_display = std::make_unique<AutoTranslation>(*m_translator, *m_channels);
            m_dispatcher->setTranslationTools(
                {m_translator.get(), m_channels.get(), m_display.get()});
        }
        // Data columns hold plain strings, so the empty one stands for "no conversation" and
        // becomes nullopt.
        m_host->target = target.isEmpty() ? std::nullopt : std::optional<QString>(target);
        run(input);
        QTRY_COMPARE(m_host->toasts, QStringList{toast});
        // No second wait is needed: the duration is appended in the same showToast() call as the
        // text.
        QCOMPARE(m_host->toastMs, QList<int>{toastMs});
        // With the service down the request goes to the closed port, so m_web counts 0 although
        // asks is true; "no answer" is the row that expects 1.
        QCOMPARE(m_web.requests().size(), asks && !down ? 1 : 0);
        QCOMPARE(m_host->givenBack, givenBack);
        QVERIFY(pingThroughNoPrivmsg());
    }

    // The toasts repeat the channel as the chat spells it, #Sala, while the test looks it up as
    // #sala. Each row thus also checks that the setting ignores case.
    void autoTranslateSwitch_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<QString>("lastToast");
        QTest::addColumn<bool>("on");
        const QString on = QStringLiteral("[Traductor] Traducción automática ACTIVADA en #Sala");
        const QString off =
            QStringLiteral("[Traductor] Traducción automática DESACTIVADA en #Sala");
        QTest::newRow("toggle") << "#Sala" << QStringList{"/traducir"} << on << true;
        QTest::newRow("toggle twice")
            << "#Sala" << QStringList{"/traducir", "/traducir"} << off << false;
        QTest::newRow("SI") << "#Sala" << QStringList{"/traducir SI"} << on << true;
        QTest::newRow("1 then off")
            << "#Sala" << QStringList{"/traducir 1", "/traducir off"} << off << false;
        // An explicit "on" sets the state and does not flip it: the second one leaves the channel
        // on, where a second bare /traducir turns it off.
        QTest::newRow("on twice") << "#Sala" << QStringList{"/traducir on", "/traducir on"} << on
                                  << true;
        // An unknown word must not count as a toggle, so the channel stays off.
        QTest::newRow("other word") << "#Sala" << QStringList{"/traducir quizas"}
                                    << "[Traductor] Uso: /traducir [on|off]" << false;
        QTest::newRow("private chat")
            << "luis" << QStringList{"/traducir on"}
            << "[Traductor] Debes estar en un canal para activar/desactivar la traducción" << false;
    }

    void autoTranslateSwitch()
    {
        QFETCH(QString, target);
        QFETCH(QStringList, inputs);
        QFETCH(QString, lastToast);
        QFETCH(bool, on);
        m_host->target = target;
        for (const QString &input : inputs)
            run(input);
        // Checked without waiting: each command has to answer with exactly one toast before it
        // returns.
        QCOMPARE(m_host->toasts.size(), inputs.size());
        QCOMPARE(m_host->toasts.last(), lastToast);
        QCOMPARE(m_channels->isEnabled(QStringLiteral("#sala")), on);
        // Looks at the stored list as well as the live object, so a switch that worked only in
        // memory would fail here.
        QCOMPARE(m_prefs->getStringList(QStringLiteral("translation_enabled_channels"))
                     .contains(QStringLiteral("#sala")),
                 on);
    }

    // One sequence in which each step builds on the last: the cache goes from 0 to 1 and back to
    // 0, and the channel list from none to two. Moving a step changes the numbers expected after
    // it.
    void statusTestAndClear()
    {
        run(QStringLiteral("/tradstatus"));
        QCOMPARE(m_host->statuses.size(), 1);
        QStringList shown;
        // Gap lines are turned into empty strings, so one list comparison covers the texts, their
        // order and the spacing.
        for (const TranslatorStatus::Line &l : m_host->statuses.last().lines())
            shown.append(l.kind == TranslatorStatus::Line::Kind::gap ? QString() : l.text);
        QCOMPARE(shown, (QStringList{
                            "Idioma destino: Español", "Mínimo caracteres: 3",
                            "Mensajes en caché: 0", "", "Canales activados:", "Ninguno", "",
                            "Comandos:", "/traducir [on|off] - Activar/desactivar en canal actual",
                            "/tradstatus - Ver estado", "/tradtest <texto> - Probar traducción",
                            "/tradeclear - Limpiar caché"}));

        m_web.setResponse(QStringLiteral("/get"), translated(QStringLiteral("buenos días")));
        // Without text this gives the usage notice at once. The next command has to wait for the
        // service, hence the wait for two toasts, in this order.
        run(QStringLiteral("/tradtest"));
        run(QStringLiteral("/tradtest good  morning"));
        QTRY_COMPARE(m_host->toasts.size(), 2);
        QCOMPARE(m_host->toasts,
                 (QStringList{"Uso: /tradtest <texto>", "<b>[Test] Traducido:</b>buenos días"}));
        QCOMPARE(m_host->toastMs, (QList<int>{2000, 4000}));
        // Opposite direction to /t: the test command translates English into Spanish, as for
        // incoming messages.
        QCOMPARE(m_web.requests().first().query.queryItemValue(QStringLiteral("langpair"),
                                                               QUrl::FullyDecoded),
                 QStringLiteral("en|es"));
        // Too short to need it, or no answer.
        run(QStringLiteral("/tradtest ok"));
        // "ok" has two characters and the minimum shown above is 3. The refusal comes at once, so
        // nothing is waited for.
        QCOMPARE(m_host->toasts.last(),
                 QStringLiteral("[Test] No se pudo traducir o no es necesario"));

        // Enabled in reverse alphabetical order and with a capital, so the list below proves that
        // the status sorts the channels and shows them in lower case.
        m_channels->setEnabled(QStringLiteral("#zeta"), true);
        m_channels->setEnabled(QStringLiteral("#Sala"), true);
        run(QStringLiteral("/tradstatus"));
        const QList<TranslatorStatus::Line> lines = m_host->statuses.last().lines();
        // Only "good morning" was stored; the refused "ok" adds nothing to the cache.
        QCOMPARE(lines.at(2).text, QStringLiteral("Mensajes en caché: 1"));
        // The channels follow the heading at index 4. The mark "(actual)" comes from the host's
        // target, which init() set to #sala.
        QCOMPARE(lines.at(5).text, QStringLiteral("  • #sala (actual)"));
        QCOMPARE(lines.at(6).text, QStringLiteral("  • #zeta"));

        // Created after the channels were switched on, so the single signal counted below belongs
        // to clearing the cache, which asks the display to draw again.
        QSignalSpy redraw(m_display.get(), &AutoTranslation::changed);
        run(QStringLiteral("/tradeclear"));
        QCOMPARE(m_host->toasts.last(), QStringLiteral("Caché del traductor limpiado"));
        QCOMPARE(redraw.size(), 1);
        run(QStringLiteral("/tradstatus"));
        QCOMPARE(m_host->statuses.last().lines().at(2).text,
                 QStringLiteral("Mensajes en caché: 0"));
    }

    void withoutTheTranslatorTheyAreUnknown()
    {
        // A second dispatcher that never gets setTranslationTools(). It shares the host, so its
        // toast lands in the same list.
        CommandDispatcher bare(*m_actions, *m_host);
        bare.handleSlashCommand(QStringLiteral("/tradstatus"));
        QCOMPARE(m_host->toasts, QStringList{QStringLiteral("Comando desconocido: /tradstatus")});
    }

private:
    // Nothing more was sent to the server than what the test expected: no chat line.
    bool pingThroughNoPrivmsg()
    {
        // The received lines are read only after the ping has gone through; looking at once could
        // miss a chat line still on its way.
        if (!pingThrough(*m_peer))
            return false;
        // The peer has also seen registration and the JOIN from init(), so the check looks for
        // PRIVMSG and does not demand an empty list.
        for (const QString &l : m_peer->received()) {
            if (l.startsWith(QLatin1String("PRIVMSG")))
                return false;
        }
        return true;
    }
};

// Runs with an event loop but no GUI, which is enough for sockets and timers.
QTEST_GUILESS_MAIN(TestTranslatorCommands)
#include "tst_translator_commands.moc"
