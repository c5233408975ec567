// The channel browser's list: which entries are channels, the search, the three orders with the
// server's order kept on ties, the texts; and LIST answers reaching their own requests.
#include "services/irc/irc_service.h"
#include "state/people/channel_browser.h"
#include "support/irc_test_kit.h"
#include "support/scripted_irc_peer.h"

#include <QSignalSpy>
#include <QTest>
#include <qcoro/qcorotask.h>

namespace {

// The topic may be left out, for tests that care only about the name or the user count.
ChannelListEntry entry(const QString &name, int users, const QString &topic = {})
{
    return {name, users, topic};
}

// Reduces entries to their names in the same order, so a wrong order shows up as a readable list
// of names.
QStringList names(const QList<ChannelListEntry> &entries)
{
    QStringList out;
    for (const ChannelListEntry &e : entries)
        out.append(e.channel);
    return out;
}

// Chosen for ties: #b and #zeta both have 7 users, and #Ana and #ana differ only in case. One
// topic is empty and one holds bold codes. That topic is split after "\x02" because the F is a hex
// digit and would otherwise be read as part of the escape.
const QList<ChannelListEntry> kServer{entry("#b", 7, "Charla tranquila"), entry("#Ana", 50, ""),
                                      entry("#ana", 3, "Música"),
                                      entry("#zeta", 7,
                                            "\x02"
                                            "Fútbol\x02 y más"),
                                      entry("#A", 12, "Ayuda")};

} // namespace

// Most tests fill a ChannelBrowserList from memory and read back what it shows. The last two use
// ChannelListRequest with an IRCService, once connected to the scripted server and once offline.
class TestChannelBrowser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listedChannels_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("listed");
        QTest::newRow("channel") << "#sala" << true;
        QTest::newRow("two characters") << "#a" << true;
        // Blanks around a name don't keep it out of the list.
        QTest::newRow("blanks around") << "  #sala " << true;
        QTest::newRow("bare #") << "#" << false;
        QTest::newRow("star") << "*" << false;
        QTest::newRow("two stars") << "**" << false;
        QTest::newRow("not a channel") << "sala" << false;
        QTest::newRow("empty") << "" << false;
    }
    void listedChannels()
    {
        QFETCH(QString, name);
        QFETCH(bool, listed);
        QCOMPARE(ChannelBrowserList::isListedChannel(entry(name, 1)), listed);
    }

    void orders_data()
    {
        QTest::addColumn<QList<int>>("taps"); // 0 users, 1 name, 2 topic
        // Each number is one tap on a column header, played in order on a new list.
        QTest::addColumn<QStringList>("order");
        // Ties keep the server's order: #b before #zeta, #Ana before #ana.
        QTest::newRow("default: most users first")
            << QList<int>{} << QStringList{"#Ana", "#A", "#b", "#zeta", "#ana"};
        // A tap on the column in use turns the order round, but #b still comes before #zeta.
        // Reversing the finished list would swap them.
        QTest::newRow("users again: fewest first")
            << QList<int>{0} << QStringList{"#ana", "#b", "#zeta", "#A", "#Ana"};
        // The first tap on a new column sorts downwards. Case is ignored, so #Ana and #ana tie and
        // stay in the server's order.
        QTest::newRow("name: Z to A")
            << QList<int>{1} << QStringList{"#zeta", "#b", "#Ana", "#ana", "#A"};
        QTest::newRow("name twice: A to Z")
            << QList<int>{1, 1} << QStringList{"#A", "#Ana", "#ana", "#b", "#zeta"};
        // The topics sort as empty, Ayuda, Charla, Fútbol, Música. #zeta has its place by the F,
        // not by the control code in front of it.
        QTest::newRow("topic, codes removed, A to Z")
            << QList<int>{2, 2} << QStringList{"#Ana", "#A", "#b", "#zeta", "#ana"};
        // Name was sorted upwards before the last tap; the users column does not take that
        // direction over.
        QTest::newRow("another column starts downwards")
            << QList<int>{1, 1, 0} << QStringList{"#Ana", "#A", "#b", "#zeta", "#ana"};
    }
    void orders()
    {
        QFETCH(QList<int>, taps);
        QFETCH(QStringList, order);
        ChannelBrowserList list;
        list.setEntries(kServer);
        for (int t : taps)
            list.toggleSort(static_cast<ChannelListSortColumn>(t));
        QCOMPARE(names(list.shown()), order);
    }

    void search_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("count");
        QTest::newRow("empty") << "" << QStringList{"#Ana", "#A", "#b", "#zeta", "#ana"}
                               << "5 canales disponibles";
        QTest::newRow("spaces only")
            << "   " << QStringList{"#Ana", "#A", "#b", "#zeta", "#ana"} << "5 canales disponibles";
        // The search ignores case, and its hits keep the current order: #Ana with 50 users before
        // #ana with 3.
        QTest::newRow("upper case name")
            << "ANA" << QStringList{"#Ana", "#ana"} << "2 canales disponibles";
        // No name contains the word, so the hit comes from the topic, bold codes and capital
        // letter notwithstanding.
        QTest::newRow("topic only") << "fútbol" << QStringList{"#zeta"} << "1 canales disponibles";
        QTest::newRow("nothing") << "xyz" << QStringList{} << "0 canales disponibles";
    }
    void search()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, shown);
        QFETCH(QString, count);
        ChannelBrowserList list;
        list.setEntries(kServer);
        list.setSearch(query);
        QCOMPARE(names(list.shown()), shown);
        QCOMPARE(list.countText(), count);
    }

    void plainTopics_data()
    {
        QTest::addColumn<QString>("topic");
        QTest::addColumn<QString>("plain");
        QTest::newRow("plain") << "Charla"
                               << "Charla";
        // The mode block at the start goes together with the space after it.
        QTest::newRow("modes first") << "[+nt] Sala de pruebas"
                                     << "Sala de pruebas";
        QTest::newRow("modes only") << "[+nt]"
                                    << "";
        QTest::newRow("codes") << "\x02"
                                  "Hola\x0f  "
                               << "Hola";
        // Brackets further on are part of the topic and stay.
        QTest::newRow("brackets later") << "Hoy [+18] cine"
                                        << "Hoy [+18] cine";
    }
    void plainTopics()
    {
        QFETCH(QString, topic);
        QFETCH(QString, plain);
        QCOMPARE(ChannelBrowserList::plainTopic(topic), plain);
    }

    void emptyTexts()
    {
        ChannelBrowserList list;
        QCOMPARE(list.emptyText(), QStringLiteral("No hay canales disponibles"));
        // The list is empty both times; only the search text changes which message is given.
        list.setSearch(QStringLiteral("x"));
        QCOMPARE(list.emptyText(), QStringLiteral("No se encontraron canales"));
    }

    void keepsAtMostTheCap()
    {
        QList<ChannelListEntry> many;
        // Every name would pass as a channel, so only the cap can account for the 50 entries that
        // are missing afterwards.
        for (int i = 0; i < ChannelBrowserList::kMaxEntries + 50; ++i)
            many.append(entry(QStringLiteral("#c%1").arg(i), i % 17));
        ChannelBrowserList list;
        list.setEntries(many);
        QCOMPARE(list.all().size(), ChannelBrowserList::kMaxEntries);
        QCOMPARE(list.shown().size(), ChannelBrowserList::kMaxEntries);
    }

    void answersReachTheirRequests()
    {
        ScriptedIrcPeer peer;
        QVERIFY(peer.listen());
        peer.autoRegister();
        int n = 0;
        // The nth LIST is answered with channel #rn, so the name shows which request an answer was
        // meant for.
        peer.onLine(QStringLiteral("LIST"), [&n](ScriptedIrcPeer &p, const QString &) {
            ++n;
            p.send(QStringLiteral(":peer.test 321 Ana Channel :Users  Name"));
            p.send(QStringLiteral(":peer.test 322 Ana #r%1 %1 :respuesta %1").arg(n));
            p.send(QStringLiteral(":peer.test 323 Ana :End of /LIST"));
        });
        IRCService::Options o;
        o.timings.throttleIntervalMs = 20;
        o.network = peerNetwork(peer.port());
        IRCService irc(o);
        irc.autoJoinDefaultChannel = false;
        QCOMPARE(run(irc.connect(QStringLiteral("127.0.0.1"), QStringLiteral("Ana"), peer.port(),
                                 false)),
                 QString());
        // Registration has to be complete before the first LIST is sent.
        QCOMPARE(run(irc.waitForRegistration()), QString());

        // On the heap, so that it can be deleted while its answer is still on the way.
        auto *gone = new ChannelListRequest(irc);
        ChannelListRequest second(irc), third(irc);
        QList<QStringList> got;
        for (ChannelListRequest *r : {&second, &third})
            connect(r, &ChannelListRequest::ready, this,
                    [&got](const QList<ChannelListEntry> &e) { got.append(names(e)); });
        // LIST answers carry no mark of the request they belong to, so they can be matched only by
        // the order of sending.
        gone->start();
        second.start();
        third.start();
        QVERIFY(second.isLoading());
        // The first goes before its answer: that answer is dropped, not handed to the next.
        delete gone;
        QTRY_COMPARE(got.size(), 2);
        // #r1 belonged to the deleted request and reaches nobody. If the next request took it, the
        // result would be #r1 and #r2.
        QCOMPARE(got, (QList<QStringList>{{"#r2"}, {"#r3"}}));
        QVERIFY(!second.isLoading());
        // Finished and deleted requests leave no listener behind in the service.
        QVERIFY(irc.channelListListeners.isEmpty());
    }

    void notSentEndsAtOnce()
    {
        IRCService offline;
        ChannelListRequest r(offline);
        // The spy is set up before start(), so the signal is caught whether it comes during the
        // call or later.
        QSignalSpy failed(&r, &ChannelListRequest::failed);
        r.start();
        // Loading is already over when start() returns; the signal may still follow through the
        // event loop, hence the wait below.
        QVERIFY(!r.isLoading());
        QTRY_COMPARE(failed.size(), 1);
        QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("No estás conectado al servidor"));
    }
};

QTEST_GUILESS_MAIN(TestChannelBrowser)
#include "tst_channel_browser.moc"
