/*
 * Tests three background helpers for avatars: the uploader that gives a nick a generated picture,
 * the check that compares avatar versions, and the sweep that sends WHOIS for channel members. The
 * uploader talks to a local HTTP peer, where a lookup, a download and an upload follow each other
 * and the recorded requests show their order. The version check is called directly on JSON bodies.
 * The sweep runs on a real IRC service connected to a scripted peer, so registration and the
 * channel's member list must be in place before it has anyone to ask about.
 */
#include "models/network_config.h"
#include "services/irc/irc_service.h"
#include "services/web/avatar_endpoints.h"
#include "state/avatars/avatar_hub_check.h"
#include "state/avatars/avatar_lookup_cache.h"
#include "state/avatars/channel_whois_sweep.h"
#include "state/avatars/default_avatar_uploader.h"
#include "support/irc_test_kit.h"
#include "support/local_http_peer.h"
#include "support/web_endpoints_at.h"
#include "support/scripted_irc_peer.h"

#include <QSignalSpy>
#include <QTest>

namespace {

const QString kProxy = QStringLiteral("/api/avatar_image_proxy.php");
const QString kGenerate = QStringLiteral("/generate-default-avatar.php");
const QString kUpload = QStringLiteral("/upload-default-avatar.php");

// The delay holds an answer back, which keeps a job in progress long enough for overlapping work
// to show up in the recorded requests.
LocalHttpPeer::Response with(int status, const QByteArray &body = {}, int delayMs = 0)
{
    LocalHttpPeer::Response r;
    r.status = status;
    r.body = body;
    r.contentType = "image/png";
    r.delayMs = delayMs;
    return r;
}

} // namespace

class TestDefaultAvatar : public QObject
{
    Q_OBJECT

    LocalHttpPeer m_web;
    NetworkConfig m_endpoints;

    // Keeps the order of arrival and returns copies. The list may be empty, so check its size
    // before calling first().
    QList<LocalHttpPeer::Request> at(const QString &path) const
    {
        QList<LocalHttpPeer::Request> out;
        for (const LocalHttpPeer::Request &r : m_web.requests()) {
            if (r.path == path)
                out.append(r);
        }
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_web.listen());
        m_endpoints = webEndpointsAt(m_web);
    }
    // The peer is shared by all tests, and the counts below are totals, so requests left from an
    // earlier row would falsify them.
    void init()
    {
        m_web.clearRequests();
        m_web.clearResponses();
    }

    // No avatar on the service: the generated picture goes up once a run, one at a time.
    void uploadsOncePerRun()
    {
        m_web.setResponse(kProxy, with(200)); // no "x-avatar-exists"
        // The 100 ms delay makes a parallel run visible: if Bea's download did not wait, it would
        // be recorded before Ana's upload and the order checked below would differ.
        m_web.setResponse(kGenerate, with(200, "PNGBYTES", 100));
        m_web.setResponse(kUpload, with(200, "ok"));
        // Declared before the uploader, so it is destroyed after the object that was built on it.
        AvatarLookupCache cache(m_endpoints);
        DefaultAvatarUploader uploader(cache);
        QSignalSpy done(&uploader, &DefaultAvatarUploader::finished);
        // " Ana" and "Ana" are the same nick once trimmed. The first call starts the job, the
        // second adds nothing, and Bea queues behind it, so one nick is waiting, not two.
        uploader.ensure(QStringLiteral(" Ana"));
        uploader.ensure(QStringLiteral("Ana"));
        uploader.ensure(QStringLiteral("Bea"));
        QVERIFY(uploader.busy());
        QCOMPARE(uploader.waiting(), 1);
        // Two signals for three calls: the repeated nick gets no job and no signal of its own.
        QTRY_COMPARE(done.size(), 2);
        QCOMPARE(at(kUpload).size(), 2);
        const LocalHttpPeer::Request first = at(kUpload).first();
        const QString hash = AvatarEndpoints::avatarHash(QStringLiteral("Ana"));
        QCOMPARE(first.part("hash").data, hash.toLatin1());
        QCOMPARE(first.part("username").data, QByteArray("Ana"));
        QCOMPARE(first.part("avatar").fileName, (hash + ".png").toLatin1());
        QCOMPARE(first.part("avatar").contentType, QByteArray("image/png"));
        QCOMPARE(first.part("avatar").data, QByteArray("PNGBYTES"));
        QCOMPARE(at(kGenerate).first().query.queryItemValue("username"), QStringLiteral("Ana"));
        // One at a time: Bea's download began after Ana's upload arrived.
        QStringList order;
        // Requests to the proxy are left out, so the list holds just the downloads and uploads.
        for (const LocalHttpPeer::Request &r : m_web.requests()) {
            if (r.path == kGenerate)
                order << QStringLiteral("get ") + r.query.queryItemValue("username");
            else if (r.path == kUpload)
                order << QStringLiteral("up ") + QString::fromUtf8(r.part("username").data);
        }
        QCOMPARE(order, (QStringList{"get Ana", "up Ana", "get Bea", "up Bea"}));
        // Ana's job has ended by now, yet asking again must not upload again: the uploader
        // remembers finished nicks, not just the one in progress and those queued.
        uploader.ensure(QStringLiteral("Ana"));
        QTest::qWait(100);
        QCOMPARE(at(kUpload).size(), 2);
    }

    void stopsEarly_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<int>("generated");
        QTest::newRow("already there") << true << 200;
        QTest::newRow("generator 404") << false << 404;
    }
    void stopsEarly()
    {
        QFETCH(bool, exists);
        QFETCH(int, generated);
        LocalHttpPeer::Response head = with(200);
        // The header is what marks an avatar as present. The status is 200 in both rows, so the
        // status alone cannot tell them apart.
        if (exists)
            head.headers.append(qMakePair(QByteArray("x-avatar-exists"), QByteArray("true")));
        m_web.setResponse(kProxy, head);
        m_web.setResponse(kGenerate, with(generated, "PNG"));
        AvatarLookupCache cache(m_endpoints);
        DefaultAvatarUploader uploader(cache);
        QSignalSpy done(&uploader, &DefaultAvatarUploader::finished);
        uploader.ensure(QStringLiteral("Ana"));
        QTRY_COMPARE(done.size(), 1);
        // The second argument of finished() is false in both rows, so it does not mean that
        // something went wrong: an avatar that was already there gives false too.
        QCOMPARE(done.first().at(1).toBool(), false);
        QCOMPARE(at(kUpload).size(), 0);
        // An existing avatar ends the job before the generator is asked. A 404 from the generator
        // ends it one step later, after one request and before the upload.
        QCOMPARE(at(kGenerate).size(), exists ? 0 : 1);
    }

    void hubVersions_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("changed");
        QTest::newRow("empty") << QByteArray(R"({"avatars":{}})") << QStringList();
        // Against the known h1 = 1 and h2 = 5: h1 differs and is reported, h2 is equal and is not,
        // and h3 is left out because it was not known before.
        QTest::newRow("moved") << QByteArray(R"({"avatars":{"h1":{"png":2},"h2":{"png":5},"h3":{"png":1}}})")
                               << QStringList{"h1"};
        // The missing number reads as 0, which differs from the known 5. A lower version therefore
        // counts as a change too.
        QTest::newRow("missing png is 0") << QByteArray(R"({"avatars":{"h2":{}}})") << QStringList{"h2"};
        QTest::newRow("no avatars") << QByteArray(R"({"x":1})") << QStringList();
        // A value of the wrong type is skipped without spoiling the rest: h1 goes from 1 to 3 and
        // is reported, h2 is not.
        QTest::newRow("not an integer, earlier kept")
            << QByteArray(R"({"avatars":{"h1":{"png":3},"h2":{"png":"x"}}})") << QStringList{"h1"};
    }
    void hubVersions()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, changed);
        QHash<QString, int> known{{"h1", 1}, {"h2", 5}};
        const auto versions = AvatarHubCheck::parseVersions(body);
        // An object without "avatars" still parses and leads to no changes, whereas "avatars" as
        // an array, at the end of this test, makes the parse fail.
        QVERIFY(versions);
        QCOMPARE(AvatarHubCheck::applyVersions(known, *versions), changed);
        QVERIFY(!AvatarHubCheck::parseVersions("{\"avatars\":[1]}"));
    }

    // The sweep asks about the current channel's members, paced, within its budget, and
    // never overlaps itself.
    void whoisSweep()
    {
        ScriptedIrcPeer peer;
        QVERIFY(peer.listen());
        peer.autoRegister();
        IRCService::Options o;
        o.network = peerNetwork(peer.port());
        // Keeps the service's own line throttle well below the 20 ms step, so the step sets the
        // pace.
        o.timings.throttleIntervalMs = 1;
        IRCService irc(o);
        // Without the automatic join there is no current channel yet, which the first sweep below
        // relies on to send nothing.
        irc.autoJoinDefaultChannel = false;
        QCOMPARE(run(irc.connect(QStringLiteral("127.0.0.1"), QStringLiteral("Ana"), peer.port(),
                                 false)),
                 QString());
        QCOMPARE(run(irc.waitForRegistration()), QString());
        ChannelWhoisSweep::Timings t;
        t.periodMs = 3600000; // ticks are driven by hand
        t.stepMs = 20;
        ChannelWhoisSweep sweep(irc, t);
        sweep.sweep();
        QTest::qWait(50);
        QVERIFY(linesStartingWith(peer.received(), QStringLiteral("WHOIS")).isEmpty());

        peer.send(QStringLiteral(":Ana!a@h JOIN #sala"));
        peer.send(QStringLiteral(":peer.test 353 Ana = #sala :Ana Bea Cris Dani"));
        peer.send(QStringLiteral(":peer.test 366 Ana #sala :End of /NAMES list."));
        // The member list arrives line by line through the event loop. The chat pointer is tested
        // first because the channel may not exist yet on early tries.
        QTRY_VERIFY(irc.chat(QStringLiteral("#sala")) &&
                    irc.chat(QStringLiteral("#sala"))->users.size() == 4);
        irc.setCurrentChannel(QStringLiteral("#sala"));
        peer.clearReceived();
        sweep.sweep();
        QVERIFY(sweep.running());
        sweep.sweep(); // still running: no second sweep
        // Four members but three lines: the user's own nick, Ana, is skipped.
        QTRY_COMPARE(linesStartingWith(peer.received(), QStringLiteral("WHOIS")).size(), 3);
        QCOMPARE(linesStartingWith(peer.received(), QStringLiteral("WHOIS")),
                 (QStringList{"WHOIS Bea", "WHOIS Cris", "WHOIS Dani"}));
        // At 20 ms a step, a second sweep of three nicks would have sent its lines within this
        // wait.
        QTest::qWait(100);
        QCOMPARE(linesStartingWith(peer.received(), QStringLiteral("WHOIS")).size(), 3);
    }

    void sweepBudget_data()
    {
        QTest::addColumn<int>("periodMs");
        QTest::addColumn<int>("stepMs");
        QTest::addColumn<int>("budget");
        // Both rows fit half the period divided by the slower of the step and the throttle. Here
        // 300000 / 600 = 500, halved to 250; in the next row the 400 ms throttle outweighs the 100
        // ms step, so 300000 / 400 = 750, halved to 375.
        QTest::newRow("defaults") << 300000 << 600 << 250;
        QTest::newRow("throttle slower than the step") << 300000 << 100 << 375;
    }
    void sweepBudget()
    {
        QFETCH(int, periodMs);
        QFETCH(int, stepMs);
        QFETCH(int, budget);
        // The budget is read without a connection or a running sweep.
        IRCService irc; // default throttle: 400 ms a line
        ChannelWhoisSweep sweep(irc, ChannelWhoisSweep::Timings{periodMs, stepMs});
        QCOMPARE(sweep.budget(), budget);
    }
};

QTEST_MAIN(TestDefaultAvatar)
#include "tst_default_avatar.moc"
