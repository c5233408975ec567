// /who and /list results reach the request they answer: two /who at once each get their own
// channel's entries, and a line that could not go out is told at once.
#include "services/irc/irc_service.h"
#include "state/composer/command_dispatcher.h"
#include "state/composer/composer_actions.h"
#include "state/people/people_lists.h"
#include "support/irc_test_kit.h"
#include "support/scripted_irc_peer.h"

#include <QTest>
#include <memory>
#include <qcoro/qcorotask.h>

namespace {

// Runs typed slash commands through CommandDispatcher and ComposerActions into an IRCService, with
// ListHost in place of the user interface to record what it is asked to show. The first test
// connects the service to a scripted server on the local machine, which answers in the reverse
// order of asking. The second leaves the service unconnected and looks at the notice and the
// listener lists. The dispatcher is declared after the service, actions and host it is built from,
// so it is destroyed before them.
class ListHost : public CommandHost
{
public:
    std::optional<QString> target = QStringLiteral("#sala");
    QStringList toasts;
    // One pair per call, in call order, so the test can tell which answer was completed first.
    QList<std::pair<QString, QStringList>> whoLists;
    int channelLists = 0;

    std::optional<QString> currentTarget() const override { return target; }
    bool isIrcOperator() const override { return false; }
    void showToast(const QString &text, int) override { toasts.append(text); }
    void showNoOperatorRights() override {}
    void openConversation(const std::optional<QString> &) override {}
    void joinChannel(const QString &, const std::optional<QString> &) override {}
    void logout(const QString &) override {}
    void showWhoisDialog(const QString &) override {}
    // Keeps just the nicks, after PeopleLists::whoRows has turned the entries into rows, so row
    // order is covered too.
    void showWhoList(const QString &t, const QList<WhoEntry> &entries) override
    {
        QStringList nicks;
        for (const PeopleLists::WhoRow &r : PeopleLists::whoRows(entries))
            nicks.append(r.nick);
        whoLists.append({t, nicks});
    }
    void showChannelList(const std::optional<QString> &, const QList<ChannelListEntry> &) override
    {
        ++channelLists;
    }
    void showChannelUsers(const QString &) override {}
    void showCommandHelp() override {}
    void requestChannelSummary() override {}
    void sendText(const QString &) override {}
    void showAliasList(const QMap<QString, QString> &) override {}
};

} // namespace

class TestWhoRequests : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void eachWhoGetsItsOwnEntries()
    {
        ScriptedIrcPeer peer;
        QVERIFY(peer.listen());
        peer.autoRegister();
        // Both answers come after both requests went out.
        peer.onLine(QStringLiteral("WHO #uno"), [](ScriptedIrcPeer &, const QString &) {});
        peer.onLine(QStringLiteral("WHO #dos"), [](ScriptedIrcPeer &p, const QString &) {
            p.send(QStringLiteral(":peer.test 352 Ana #dos bu bh peer.test Bea H :0 Bea"));
            // 315 closes the list for #dos while #uno, asked first, still has no entry.
            p.send(QStringLiteral(":peer.test 315 Ana #dos :End of /WHO list."));
            p.send(QStringLiteral(":peer.test 352 Ana #uno au ah peer.test Ana H@ :0 Ana"));
            p.send(QStringLiteral(":peer.test 352 Ana #uno cu ch peer.test Carla G :0 Carla"));
            p.send(QStringLiteral(":peer.test 315 Ana #uno :End of /WHO list."));
        });
        IRCService::Options o;
        o.timings.throttleIntervalMs = 20;
        o.network = peerNetwork(peer.port());
        IRCService irc(o);
        // Keeps the traffic of a default channel out of the scripted exchange.
        irc.autoJoinDefaultChannel = false;
        QCOMPARE(run(irc.connect(QStringLiteral("127.0.0.1"), QStringLiteral("Ana"), peer.port(),
                                 false)),
                 QString());
        QCOMPARE(run(irc.waitForRegistration()), QString());
        ComposerActions actions(irc);
        ListHost host;
        CommandDispatcher dispatcher(actions, host);

        dispatcher.handleSlashCommand(QStringLiteral("/who #uno"));
        // Typed in capitals while the server answers for #dos: the match must ignore case, and the
        // list is shown under the typed spelling.
        dispatcher.handleSlashCommand(QStringLiteral("/who #DOS"));
        QTRY_COMPARE(host.whoLists.size(), 2);
        // Asked second but shown first, because its 315 came first.
        QCOMPARE(host.whoLists.at(0), (std::pair<QString, QStringList>{QStringLiteral("#DOS"),
                                                                       {QStringLiteral("Bea")}}));
        QCOMPARE(host.whoLists.at(1),
                 (std::pair<QString, QStringList>{QStringLiteral("#uno"), {"Ana", "Carla"}}));
        // Each listener went with its answer.
        const qsizetype before = host.whoLists.size();
        peer.send(QStringLiteral(":peer.test 315 Ana #uno :End of /WHO list."));
        // Lines arrive in order, so the PONG proves that the stray 315 before the PING was already
        // handled. Without it the size check could pass too early.
        peer.send(QStringLiteral("PING :sync"));
        QVERIFY(peer.waitForLine(QStringLiteral("PONG :sync")));
        QCOMPARE(host.whoLists.size(), before);
    }

    void notSentIsToldAtOnce_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("who") << QStringLiteral("/who #sala");
        QTest::newRow("list") << QStringLiteral("/list");
    }
    void notSentIsToldAtOnce()
    {
        QFETCH(QString, command);
        IRCService irc;
        ComposerActions actions(irc);
        ListHost host;
        CommandDispatcher dispatcher(actions, host);
        dispatcher.handleSlashCommand(command);
        // A plain QCOMPARE, not QTRY_COMPARE: the notice must be there when handleSlashCommand
        // returns, and exactly once.
        QCOMPARE(host.toasts, QStringList{QStringLiteral("No estás conectado al servidor")});
        // A listener left behind by the failed request would take the answer to a later one.
        QVERIFY(irc.whoEndListeners.isEmpty());
        QVERIFY(irc.channelListListeners.isEmpty());
    }
};

// Sockets and timers need an event loop, which the core application object made here supplies
// without a GUI.
QTEST_GUILESS_MAIN(TestWhoRequests)
#include "tst_who_requests.moc"
