/*
 * Tests how nick styles are parsed, fetched, cached and published. A lookup returns what is known
 * and queues the nick if its data is missing or stale; queued nicks leave together in one GET, and
 * the next batch waits until that one is answered. In the other direction, the user's own style
 * and presence, and the departure of others, go out as POSTs. A local HTTP peer records both, and
 * a manual clock lets the tests age the cache without waiting. The last test covers metadata fed
 * by the service's listeners.
 */
#include "services/irc/irc_service.h"
#include "services/web/nick_style_api.h"
#include "state/avatars/metadata_notifier.h"
#include "state/avatars/nick_style_notifier.h"
#include "support/irc_test_kit.h"
#include "support/local_http_peer.h"
#include "support/web_endpoints_at.h"
#include "support/scripted_irc_peer.h"
#include "support/manual_clock.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTest>
#include <memory>

namespace {

const QString kPath = QStringLiteral("/api/nick_style.php");

// The status keeps the default of the response type; the delay holds the answer back so that a
// request can be observed in flight.
LocalHttpPeer::Response json(const QByteArray &body, int delayMs = 0)
{
    LocalHttpPeer::Response r;
    r.body = body;
    r.delayMs = delayMs;
    return r;
}

} // namespace

class TestNickStyles : public QObject
{
    Q_OBJECT

    LocalHttpPeer m_web;
    NetworkConfig m_endpoints;
    QNetworkAccessManager m_network;

    // Counts by method, because fetches and publications use the same path and would otherwise be
    // mixed.
    QList<LocalHttpPeer::Request> requests(const QByteArray &method) const
    {
        QList<LocalHttpPeer::Request> out;
        for (const LocalHttpPeer::Request &r : m_web.requests()) {
            if (r.method == method && r.path == kPath)
                out.append(r);
        }
        return out;
    }

    // A service whose network has its web endpoints at the peer.
    IRCService::Options atPeer() const
    {
        IRCService::Options o;
        o.network = m_endpoints;
        return o;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_web.listen());
        m_endpoints = webEndpointsAt(m_web);
    }
    void init()
    {
        m_web.clearRequests();
        m_web.clearResponses();
    }

    void parse_data()
    {
        // The text is the value stored under one nick, not a whole answer; parse() wraps it in an
        // object.
        QTest::addColumn<QByteArray>("member");
        QTest::addColumn<QString>("aura");
        QTest::addColumn<qint64>("color"); // -1: none
        QTest::addColumn<QString>("presence"); // null: none
        QTest::addColumn<int>("letters"); // -1: none
        // The color needs 64 bits: 4294901760 is above the largest signed 32-bit value,
        // 2147483647.
        QTest::newRow("full") << QByteArray(R"({"aura":"fire","color":4294901760,"presence":"dnd","letters":[1,2]})")
                              << "fire" << qint64(4294901760) << "dnd" << 2;
        QTest::newRow("aura null") << QByteArray(R"({"aura":null})") << "none" << qint64(-1) << QString() << -1;
        // The list is cut to 32 entries rather than rejected.
        QTest::newRow("40 letters") << QByteArray(R"({"letters":[1,2,3,4,5,6,7,8,9,10,1,2,3,4,5,6,7,8,9,10,1,2,3,4,5,6,7,8,9,10,1,2,3,4,5,6,7,8,9,10]})")
                                    << "none" << qint64(-1) << QString() << 32;
        // Text where a list belongs counts as no letters at all, which is -1 here and not 0.
        QTest::newRow("letters as text") << QByteArray(R"({"letters":"rojo"})") << "none" << qint64(-1) << QString() << -1;
        QTest::newRow("wrong types read as absent")
            << QByteArray(R"({"aura":5,"color":"red","presence":true})") << "none" << qint64(-1) << QString() << -1;
        QTest::newRow("null member") << QByteArray("null") << "none" << qint64(-1) << QString() << -1;
        QTest::newRow("text member") << QByteArray(R"("hola")") << "none" << qint64(-1) << QString() << -1;
    }
    void parse()
    {
        QFETCH(QByteArray, member);
        QFETCH(QString, aura);
        QFETCH(qint64, color);
        QFETCH(QString, presence);
        QFETCH(int, letters);
        // The tested value sits beside a well-formed one for Bea, so the checks below show whether
        // a bad member damages its neighbour.
        const auto answer = NickStyleApi::parseAnswer("{\"Ana\":" + member + ",\"Bea\":{\"aura\":\"ice\"}}");
        QVERIFY(answer);
        const NickStyle s = answer->value(QStringLiteral("Ana"));
        QCOMPARE(s.aura, aura);
        // Absent values are mapped to the markers used in the columns, so a single comparison
        // covers both present and absent.
        QCOMPARE(s.color.value_or(-1), color);
        QCOMPARE(s.presence.value_or(QString()), presence);
        QCOMPARE(s.letters ? int(s.letters->size()) : -1, letters);
        // The rest of the answer holds.
        QCOMPARE(answer->value(QStringLiteral("Bea")).aura, QStringLiteral("ice"));
        // The outermost value must be an object; an array or broken text gives no answer at all,
        // unlike a bad member, which costs just its own fields.
        QVERIFY(!NickStyleApi::parseAnswer("[1,2]"));
        QVERIFY(!NickStyleApi::parseAnswer("not json"));
    }

    void query()
    {
        // The nicks are joined with a comma and then encoded, so the comma becomes %2C, the space
        // + and the ampersand %26. An unencoded ampersand would split the list into two
        // parameters. The second argument ends up in "_".
        QCOMPARE(NickStyleApi::fetchQuery({QStringLiteral("Ana"), QStringLiteral("b c&d")}, 7),
                 QByteArray("nicks=Ana%2Cb+c%26d&_=7"));
    }

    // Fifty looks at one nick within the batch window: one GET naming it once.
    void batchedLookups()
    {
        m_web.setResponse(kPath, json(R"({"Ana":{"aura":"fire"}})"));
        IRCService irc(atPeer());
        // Drives the freshness of the cache only. The batch window runs in real time, since the
        // first GET leaves without this clock being moved.
        ManualClock clock;
        NickStyleNotifier styles(irc, m_network, clock.clock());
        // The two spellings alternate, so the 50 calls reach the batch as one nick. None returns a
        // style yet, because the GET goes out later.
        for (int i = 0; i < 50; ++i)
            QVERIFY(!styles.styleFor(i % 2 ? QStringLiteral("Ana") : QStringLiteral("ana")));
        QTRY_VERIFY(styles.styleFor(QStringLiteral("Ana")).has_value());
        const auto gets = requests("GET");
        QCOMPARE(gets.size(), 1);
        // The request names the nick in lower case. The answer's "Ana" must still be found under
        // any spelling, as the next check does with "ANA".
        QCOMPARE(gets.first().query.queryItemValue(QStringLiteral("nicks"), QUrl::FullyDecoded),
                 QStringLiteral("ana"));
        QCOMPARE(styles.styleFor(QStringLiteral("ANA"))->aura, QStringLiteral("fire"));
        // Fresh for 15 s: no further request.
        clock.advanceMs(14000);
        styles.styleFor(QStringLiteral("Ana"));
        // Longer than the batch window, so a wrongly queued GET would have arrived by now.
        QTest::qWait(300);
        QCOMPARE(requests("GET").size(), 1);
        // The age is now 14000 + 1000 = 15000 ms, and a style exactly that old is already stale.
        clock.advanceMs(1000);
        styles.styleFor(QStringLiteral("Ana"));
        QTRY_COMPARE(requests("GET").size(), 2);
    }

    // While one GET travels, the next batch waits for it.
    void oneGetInFlight()
    {
        m_web.setResponse(kPath, json(R"({"Ana":{"aura":"fire"},"Bea":{"aura":"ice"}})", 400));
        IRCService irc(atPeer());
        NickStyleNotifier styles(irc, m_network);
        styles.queueFetch(QStringLiteral("Ana"));
        // The peer records the request on arrival, 400 ms before it answers, so from here the
        // first GET is in flight.
        QTRY_COMPARE(requests("GET").size(), 1);
        styles.queueFetch(QStringLiteral("Bea"));
        QTest::qWait(300); // the second batch is due, the first answer is not yet back
        QCOMPARE(requests("GET").size(), 1);
        QVERIFY(styles.fetchRunning());
        QTRY_COMPARE(requests("GET").size(), 2);
        // The second batch holds only the nick queued meanwhile; Ana is not asked for again.
        QCOMPARE(requests("GET").last().query.queryItemValue(QStringLiteral("nicks")),
                 QStringLiteral("bea"));
        QTRY_COMPARE(styles.value().size(), 2);
    }

    // An empty answer marks the nicks asked and changes nothing.
    void emptyAnswer()
    {
        m_web.setResponse(kPath, json("{}"));
        IRCService irc(atPeer());
        ManualClock clock;
        NickStyleNotifier styles(irc, m_network, clock.clock());
        int changes = 0;
        connect(&styles, &StateNotifier::changed, this, [&] { ++changes; });
        styles.styleFor(QStringLiteral("Ana"));
        QTRY_COMPARE(requests("GET").size(), 1);
        // The first wait shows only that the request arrived. The nick is marked once the answer
        // has been handled, so the next lookup must come after this one.
        QTRY_VERIFY(!styles.fetchRunning());
        styles.styleFor(QStringLiteral("Ana"));
        QTest::qWait(300);
        // The clock has not moved, so the mark is still fresh. Without it, a nick that has no
        // style would be requested again at every look.
        QCOMPARE(requests("GET").size(), 1);
        QCOMPARE(changes, 0);
    }

    void userGone()
    {
        m_web.setResponse(kPath, json(R"({"Bea":{"aura":"ice","presence":"online"},"Cris":{"presence":"offline"}})"));
        IRCService irc(atPeer());
        NickStyleNotifier styles(irc, m_network);
        // Fills the cache first: the departure below is handled by changing a known entry, and the
        // two nicks start with different presences.
        styles.refreshStyles({QStringLiteral("Bea"), QStringLiteral("Cris")});
        QTRY_COMPARE(styles.value().size(), 2);
        m_web.clearRequests();
        irc.userGoneListeners.notify(QStringLiteral("Bea"));
        // Checked without running the event loop, so the local entry changes within the
        // notification, before the POST is seen.
        QCOMPARE(styles.value().value(QStringLiteral("bea")).presence, QStringLiteral("offline"));
        // Only the presence is replaced; the rest of the style stays.
        QCOMPARE(styles.value().value(QStringLiteral("bea")).aura, QStringLiteral("ice"));
        QTRY_COMPARE(requests("POST").size(), 1);
        const QJsonObject body = QJsonDocument::fromJson(requests("POST").first().body).object();
        QCOMPARE(body.value("nick").toString(), QStringLiteral("Bea"));
        QCOMPARE(body.value("presence").toString(), QStringLiteral("offline"));
        QVERIFY(body.value("presenceAt").isDouble());
        // The body is JSON, but it is labelled as plain text.
        QCOMPARE(requests("POST").first().headers.value("content-type"),
                 QByteArray("text/plain;charset=UTF-8"));
        // Already offline, unknown: nothing sent.
        irc.userGoneListeners.notify(QStringLiteral("Cris"));
        // The wait below gives wrong POSTs time to arrive; the count must stay at the one sent for
        // Bea.
        irc.userGoneListeners.notify(QStringLiteral("Nadie"));
        QTest::qWait(200);
        QCOMPARE(requests("POST").size(), 1);
    }

    // Ticks: the style once, then the presence; "offline" once after the connection is lost.
    void ticks()
    {
        ScriptedIrcPeer peer;
        QVERIFY(peer.listen());
        peer.autoRegister();
        IRCService::Options o;
        o.network = peerNetwork(peer.port());
        // Two peers serve one service here: the IRC connection goes to the scripted peer, while
        // web requests go to the HTTP peer shared by the tests.
        o.network->pointWebEndpointsAt(m_web.baseUrl().toString());
        IRCService irc(o);
        irc.autoJoinDefaultChannel = false;
        NickStyleNotifier styles(irc, m_network);
        NickStyleApi::OwnStyle own;
        own.aura = QStringLiteral("fire");
        own.presence = QStringLiteral("online");
        // The lambda captures own by reference, so changing own.presence later changes what the
        // next tick reads, with no further call.
        styles.setOwnStyleSource([&] { return own; });
        QCOMPARE(run(irc.connect(QStringLiteral("127.0.0.1"), QStringLiteral("Ana"), peer.port(),
                                 false)),
                 QString());
        QCOMPARE(run(irc.waitForRegistration()), QString());
        styles.periodicTick();
        QTRY_COMPARE(requests("POST").size(), 1);
        QJsonObject body = QJsonDocument::fromJson(requests("POST").last().body).object();
        // QJsonObject returns its keys sorted, so the list is in alphabetical order whatever the
        // order of insertion.
        QCOMPARE(body.keys(), (QStringList{"aura", "avatarHash", "color", "nick", "presence", "presenceAt"}));
        QCOMPARE(body.value("aura").toString(), QStringLiteral("fire"));
        // The color was left unset, and it is sent as an explicit null instead of being dropped
        // from the body.
        QVERIFY(body.value("color").isNull());
        // Only the presence changed: the presence alone goes.
        own.presence = QStringLiteral("dnd");
        styles.periodicTick();
        QTRY_COMPARE(requests("POST").size(), 2);
        body = QJsonDocument::fromJson(requests("POST").last().body).object();
        // Three keys instead of six: the style was sent at the first tick and has not changed
        // since.
        QCOMPARE(body.keys(), (QStringList{"nick", "presence", "presenceAt"}));
        QCOMPARE(body.value("presence").toString(), QStringLiteral("dnd"));

        peer.disconnectClient();
        QTRY_VERIFY(!irc.isConnected());
        // No tick runs here; losing the connection is what triggers the third POST.
        QTRY_COMPARE(requests("POST").size(), 3);
        body = QJsonDocument::fromJson(requests("POST").last().body).object();
        QCOMPARE(body.value("presence").toString(), QStringLiteral("offline"));
        // Ticks without a connection must not repeat "offline", so the count stays at 3.
        styles.periodicTick();
        styles.periodicTick();
        QTest::qWait(200);
        QCOMPARE(requests("POST").size(), 3);
    }

    void metadataFollowsService()
    {
        IRCService irc;
        MetadataNotifier metadata(irc);
        // Notifies the listeners directly, so no IRC line is parsed. "Ana" and "ana" must land in
        // the same entry.
        irc.metadataKeyListeners.notify(QStringLiteral("Ana"), QStringLiteral("avatar"),
                                        QStringLiteral("https://x.example/a.png"));
        irc.metadataKeyListeners.notify(QStringLiteral("ana"), QStringLiteral("url"),
                                        QStringLiteral("https://x.example"));
        QCOMPARE(metadata.valueOf(QStringLiteral("ANA"), QStringLiteral("avatar")),
                 std::optional<QString>(QStringLiteral("https://x.example/a.png")));
        irc.metadataKeyListeners.notify(QStringLiteral("Ana"), QStringLiteral("avatar"), std::nullopt);
        // Removing one key leaves the other, so the nick keeps its entry; it goes only when "url"
        // is removed as well.
        QCOMPARE(metadata.value().value(QStringLiteral("ana")).size(), 1);
        irc.metadataKeyListeners.notify(QStringLiteral("Ana"), QStringLiteral("url"), std::nullopt);
        QVERIFY(!metadata.value().contains(QStringLiteral("ana")));
    }
};

QTEST_MAIN(TestNickStyles)
#include "tst_nick_styles.moc"
