// The web clients against a local HTTP peer: the video site's oEmbed titles and the voice room
// list of the network's web server.
#include "base/app_error.h"
#include "services/web/video_preview_client.h"
#include "services/web/voice_room_service.h"
#include "support/local_http_peer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <qcoro/qcorotask.h>

// These types are used as data columns, and QTest::addColumn needs them declared to Qt's meta-type
// system.
Q_DECLARE_METATYPE(LinkPreview)
Q_DECLARE_METATYPE(VoiceRoomParticipant)
Q_DECLARE_METATYPE(LocalHttpPeer::Response)

namespace {

// Holds how a fetch ended: the preview when the task returned, or the message of the AppError it
// threw. Tests check both members, so a failure cannot pass for an empty preview.
struct Outcome
{
    std::optional<LinkPreview> preview;
    QString error;
};

// waitFor never returns when the task throws, so the error is caught here.
QCoro::Task<Outcome> outcomeOf(QCoro::Task<LinkPreview> task)
{
    Outcome out;
    try {
        // Awaited on its own line: GCC 12 mishandles a co_await inside a braced initialiser.
        LinkPreview preview = co_await std::move(task);
        out.preview = std::move(preview);
    } catch (const AppError &e) {
        // Only AppError is turned into text. Another exception type would leave this coroutine too
        // and keep waitFor from returning.
        out.error = e.message();
    }
    co_return out;
}

// Gives a void task a result, so that waiting for it can stand inside QVERIFY.
QCoro::Task<bool> finished(QCoro::Task<> task)
{
    co_await std::move(task);
    co_return true;
}

// Builds the peer's answer. The body is sent as given and need not be JSON; delayMs is what the
// timeout and disposal tests use to hold an answer back.
LocalHttpPeer::Response json(const QByteArray &body, int status = 200, int delayMs = 0)
{
    LocalHttpPeer::Response r;
    r.status = status;
    r.body = body;
    r.delayMs = delayMs;
    return r;
}

const QString kOembedPath = QStringLiteral("/oembed");
const QString kRoomsPath = QStringLiteral("/api/voice_channels.php");

// The second room and Luis leave out keys on purpose, to show the defaults. "hasPassword" is the
// text "yes" in the second room, which must not count as true.
const QByteArray kTwoRooms =
    R"({"rooms": [)"
    R"({"id": "r1", "name": "Charla", "mode": "voz", "owner": "Ana", "hasPassword": true,)"
    R"( "created": 1700000000, "participants": [)"
    R"({"nick": "Ana", "role": "voice", "hand": true, "joinedAt": 1700000001},)"
    R"({"nick": "Luis"}]},)"
    R"({"id": "r2", "name": "Directo", "mode": "stream", "owner": "Eva", "hasPassword": "yes"})"
    R"(]})";

} // namespace

using OptText = std::optional<QString>;

// The first half fetches link previews through outcomeOf, the second reads the room list through
// VoiceRoomService::refresh. Both talk to the same peer, which records the requests for the tests
// to compare. Clients and services are made per test.
class TestWebClients : public QObject
{
    Q_OBJECT

    LocalHttpPeer m_peer;
    QNetworkAccessManager m_network;

    // The client asks the shared peer; a test about timeouts passes its own limit in milliseconds.
    VideoPreviewClient videoClient(int timeoutMs = 5000)
    {
        return VideoPreviewClient(m_network, m_peer.url(kOembedPath).toString(),
                                  VideoPreviewTimings{timeoutMs});
    }

    Outcome fetch(VideoPreviewClient &client, const QString &link)
    {
        return QCoro::waitFor(outcomeOf(client.fetchVideoPreview(link)));
    }

    // A QVERIFY that fails here returns only from this helper. The calling test goes on, though it
    // is already marked as failed.
    void refresh(VoiceRoomService &list, bool quiet = false)
    {
        QVERIFY(QCoro::waitFor(finished(list.refresh(quiet))));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_peer.listen()); }

    // No default answer is set, so each test has to give the peer its own before it asks.
    void init()
    {
        m_peer.clearResponses();
        m_peer.clearRequests();
    }

    // ---- oEmbed ----

    void oembedAnswer_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<LinkPreview>("expected");

        // "width" has no place in the preview; an unknown key must not disturb the others.
        QTest::newRow("all fields")
            << QByteArray(R"({"title": "Canción", "author_name": "Canal",)"
                          R"( "thumbnail_url": "https://i.example/t.jpg",)"
                          R"( "provider_name": "VideoSite", "width": 200})")
            << LinkPreview{QStringLiteral("Canción"), QStringLiteral("Canal"),
                           QStringLiteral("https://i.example/t.jpg"), QStringLiteral("VideoSite")};
        // "YouTube" stands in only when the answer names no provider; the row above keeps
        // "VideoSite".
        QTest::newRow("no provider name")
            << QByteArray(R"({"title": "Solo título"})")
            << LinkPreview{QStringLiteral("Solo título"), std::nullopt, std::nullopt,
                           QStringLiteral("YouTube")};
        QTest::newRow("null fields count as absent")
            << QByteArray(R"({"title": null, "author_name": null, "provider_name": null})")
            << LinkPreview{std::nullopt, std::nullopt, std::nullopt, QStringLiteral("YouTube")};
    }

    void oembedAnswer()
    {
        QFETCH(QByteArray, body);
        QFETCH(LinkPreview, expected);
        m_peer.setResponse(kOembedPath, json(body));
        VideoPreviewClient client = videoClient();
        const Outcome out = fetch(client, QStringLiteral("https://youtu.be/abc"));
        QCOMPARE(out.error, QString());
        QVERIFY(out.preview);
        QCOMPARE(*out.preview, expected);
    }

    void oembedRequestCarriesTheLinkAsWritten()
    {
        m_peer.setResponse(kOembedPath, json(R"({"title": "t"})"));
        VideoPreviewClient client = videoClient();
        // The characters are chosen to break a careless query: a bare & would start a new
        // parameter, # would start the fragment, and + may be read as a space.
        const QString link = QStringLiteral("https://www.youtube.com/watch?v=a+b&list=x y#t=1m ñ");
        QCOMPARE(fetch(client, link).error, QString());
        const QList<LocalHttpPeer::Request> requests = m_peer.requests();
        QCOMPARE(requests.size(), 1);
        const LocalHttpPeer::Request &r = requests.first();
        QCOMPARE(r.method, QByteArray("GET"));
        QCOMPARE(r.path, kOembedPath);
        QCOMPARE(r.query.queryItemValue(QStringLiteral("url"), QUrl::FullyDecoded), link);
        QCOMPARE(r.query.queryItemValue(QStringLiteral("format")), QStringLiteral("json"));
        // Exactly url and format: the link's own "list=" must not have become a third parameter.
        QCOMPARE(r.query.queryItems().size(), 2);
        QCOMPARE(r.headers.value("accept"), QByteArray("application/json"));
    }

    void oembedHttpErrorGivesAnEmptyPreview_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("404") << 404;
        QTest::newRow("500") << 500;
        // 204 is a success status, yet it has to give the same empty preview as the error
        // statuses.
        QTest::newRow("204") << 204;
    }

    void oembedHttpErrorGivesAnEmptyPreview()
    {
        QFETCH(int, status);
        // The title would fill the preview if the body were read in spite of the status.
        m_peer.setResponse(kOembedPath, json(R"({"title": "no se lee"})", status));
        VideoPreviewClient client = videoClient();
        const Outcome out = fetch(client, QStringLiteral("https://youtu.be/x"));
        QCOMPARE(out.error, QString());
        QVERIFY(out.preview);
        QVERIFY(out.preview->isEmpty());
    }

    // Unlike an HTTP error status, a 200 answer that cannot be read is an error. The second column
    // is the part of the message that must name the cause: JSON as a whole, or the field.
    void oembedFailuresThrow_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("errorPart");
        QTest::newRow("not JSON") << QByteArray("<html>nope</html>") << QStringLiteral("JSON");
        QTest::newRow("JSON array") << QByteArray(R"(["title"])") << QStringLiteral("JSON");
        QTest::newRow("cut short") << QByteArray(R"({"title": "a)") << QStringLiteral("JSON");
        // A value of the wrong type is refused, whereas null in the same place counts as absent.
        QTest::newRow("title is a number")
            << QByteArray(R"({"title": 5})") << QStringLiteral("«title»");
        QTest::newRow("thumbnail is an object")
            << QByteArray(R"({"title": "a", "thumbnail_url": {}})")
            << QStringLiteral("«thumbnail_url»");
    }

    void oembedFailuresThrow()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, errorPart);
        m_peer.setResponse(kOembedPath, json(body));
        VideoPreviewClient client = videoClient();
        const Outcome out = fetch(client, QStringLiteral("https://youtu.be/x"));
        QVERIFY(!out.preview);
        // Only a part of the message is compared; the full text is printed when the check fails.
        QVERIFY2(out.error.contains(errorPart), qPrintable(out.error));
    }

    // The client waits 5 s; an answer at 6 s is too late. Both scaled down by 25.
    void oembedLateAnswerIsATimeOut()
    {
        // 6 s / 25 = 240 ms for the answer, against 5 s / 25 = 200 ms for the client's limit.
        m_peer.setResponse(kOembedPath, json(R"({"title": "tarde"})", 200, 240));
        VideoPreviewClient late = videoClient(200);
        const Outcome out = fetch(late, QStringLiteral("https://youtu.be/x"));
        QVERIFY(!out.preview);
        QVERIFY2(out.error.contains(QStringLiteral("Tiempo de espera agotado")),
                 qPrintable(out.error));

        // The same slow answer with a limit of 5 s. It shows that the time limit, and not the
        // answer itself, made the first fetch fail.
        VideoPreviewClient patient = videoClient(5000);
        const Outcome inTime = fetch(patient, QStringLiteral("https://youtu.be/x"));
        QCOMPARE(inTime.error, QString());
        QCOMPARE(inTime.preview->title, OptText(QStringLiteral("tarde")));
    }

    void oembedNetworkErrorThrows()
    {
        // Port 1 on loopback: nothing listens, the connection is refused.
        VideoPreviewClient client(m_network, QStringLiteral("http://127.0.0.1:1/oembed"));
        const Outcome out = fetch(client, QStringLiteral("https://youtu.be/x"));
        QVERIFY(!out.preview);
        QVERIFY(!out.error.isEmpty());
    }

    // ---- Voice rooms ----

    void roomsAreReadInOrder()
    {
        m_peer.setResponse(kRoomsPath, json(kTwoRooms));
        // The base URL ends in a slash here and in the other tests it does not. The path checked
        // below must come out the same, without a double slash.
        VoiceRoomService list(m_peer.baseUrl().toString() + QStringLiteral("/"), &m_network);
        // A successful refresh has to clear this error.
        list.setError(QStringLiteral("fallo anterior"));
        QSignalSpy changed(&list, &VoiceRoomService::changed);
        refresh(list);

        QCOMPARE(changed.count(), 1);
        QCOMPARE(list.error(), std::nullopt);
        QCOMPARE(list.rooms().size(), 2);
        const VoiceRoom &first = list.rooms().at(0);
        QCOMPARE(first.id, QStringLiteral("r1"));
        QCOMPARE(first.name, QStringLiteral("Charla"));
        QCOMPARE(first.owner, QStringLiteral("Ana"));
        QVERIFY(first.hasPassword);
        QCOMPARE(first.participants.size(), 2);
        // The extra parentheses keep the commas of the braced value from being read as further
        // macro arguments.
        QCOMPARE(
            first.participants.at(0),
            (VoiceRoomParticipant{QStringLiteral("Ana"), QStringLiteral("voice"), true, 1700000001}));
        // Luis has only a nick in the JSON: the role falls back to "voice", the hand is down and
        // joinedAt is 0.
        QCOMPARE(first.participants.at(1),
                 (VoiceRoomParticipant{QStringLiteral("Luis"), QStringLiteral("voice"), false, 0}));
        const VoiceRoom &second = list.rooms().at(1);
        QCOMPARE(second.mode, QStringLiteral("stream"));
        QVERIFY(!second.hasPassword); // only the JSON literal true
        QVERIFY(second.participants.isEmpty());

        const QList<LocalHttpPeer::Request> requests = m_peer.requests();
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().method, QByteArray("GET"));
        QCOMPARE(requests.first().path, kRoomsPath);
        QCOMPARE(requests.first().query.toString(), QStringLiteral("action=list"));
    }

    void emptyRoomListEmptiesAndNotifies()
    {
        VoiceRoomService list(m_peer.baseUrl().toString(), &m_network);
        m_peer.setResponse(kRoomsPath, json(kTwoRooms));
        refresh(list);
        QCOMPARE(list.rooms().size(), 2);

        // An empty array is a valid answer and replaces the two rooms. An answer without a "rooms"
        // list leaves them, as badAnswersChangeNothing shows.
        m_peer.setResponse(kRoomsPath, json(R"({"rooms": []})"));
        // Made after the first refresh, so only the change to the empty list is counted.
        QSignalSpy changed(&list, &VoiceRoomService::changed);
        refresh(list);
        QVERIFY(list.rooms().isEmpty());
        QCOMPARE(changed.count(), 1);
    }

    void quietRefreshReplacesWithoutNotifying()
    {
        m_peer.setResponse(kRoomsPath, json(kTwoRooms));
        VoiceRoomService list(m_peer.baseUrl().toString(), &m_network);
        QSignalSpy changed(&list, &VoiceRoomService::changed);
        // Quiet leaves out only the signal; the rooms are replaced as usual.
        refresh(list, true);
        QCOMPARE(list.rooms().size(), 2);
        QCOMPARE(changed.count(), 0);
    }

    void badAnswersChangeNothing_data()
    {
        QTest::addColumn<LocalHttpPeer::Response>("answer");
        QTest::addColumn<int>("limitMs");
        QTest::newRow("rooms is not a list") << json(R"({"rooms": {"id": "r9"}})") << 10000;
        QTest::newRow("no rooms key") << json(R"({"ok": true})") << 10000;
        QTest::newRow("not JSON") << json("Service Unavailable") << 10000;
        QTest::newRow("JSON array") << json(R"([{"id": "r9"}])") << 10000;
        // Read as a normal answer, this body would empty the list, so the status has to be checked
        // first.
        QTest::newRow("HTTP 500 with a room list") << json(R"({"rooms": []})", 500) << 10000;
        QTest::newRow("HTTP 404") << json({}, 404) << 10000;
        // One bad entry makes the whole answer invalid: the good room r9 next to it must not be
        // taken over either.
        QTest::newRow("a room that is not an object")
            << json(R"({"rooms": [{"id": "r9"}, "r10"]})") << 10000;
        QTest::newRow("a room id that is a number") << json(R"({"rooms": [{"id": 9}]})") << 10000;
        // A missing "created" is fine, as the second room of kTwoRooms shows, but one of the wrong
        // type is not.
        QTest::newRow("created that is not an integer")
            << json(R"({"rooms": [{"id": "r9", "created": "ayer"}]})") << 10000;
        QTest::newRow("participants not a list")
            << json(R"({"rooms": [{"id": "r9", "participants": "Ana"}]})") << 10000;
        // 10 s limit, answer at 12 s; scaled down by 5, so that the first, prompt answer
        // still comes in time on a loaded machine.
        QTest::newRow("answer after the time limit") << json(R"({"rooms": []})", 200, 2400) << 2000;
    }

    void badAnswersChangeNothing()
    {
        QFETCH(LocalHttpPeer::Response, answer);
        QFETCH(int, limitMs);
        VoiceRoomService list(m_peer.baseUrl().toString(), &m_network,
                              VoiceRoomTimings{limitMs, 10000});
        // A good answer first, so that there are rooms which a bad one could wrongly replace.
        m_peer.setResponse(kRoomsPath, json(kTwoRooms));
        refresh(list);
        QCOMPARE(list.rooms().size(), 2);
        const QList<VoiceRoom> before = list.rooms();
        // A failed refresh must neither clear this text nor put its own in its place.
        list.setError(QStringLiteral("fallo anterior"));

        m_peer.setResponse(kRoomsPath, answer);
        QSignalSpy changed(&list, &VoiceRoomService::changed);
        refresh(list);
        // Two requests in all: the second refresh did ask, and it was not repeated after the bad
        // answer.
        QCOMPARE(m_peer.requests().size(), 2);
        QCOMPARE(list.rooms(), before);
        QCOMPARE(list.error(), OptText(QStringLiteral("fallo anterior")));
        QCOMPARE(changed.count(), 0);
    }

    void nothingListensChangesNothing()
    {
        VoiceRoomService list(QStringLiteral("http://127.0.0.1:1"), &m_network);
        QSignalSpy changed(&list, &VoiceRoomService::changed);
        refresh(list);
        // The list was empty from the start, so what counts here is that refresh still ends and
        // tells no change.
        QVERIFY(list.rooms().isEmpty());
        QCOMPARE(changed.count(), 0);
    }

    void answerAfterDisposalChangesNothing()
    {
        // The delay leaves time to dispose of the service between the request and its answer.
        m_peer.setResponse(kRoomsPath, json(kTwoRooms, 200, 150));
        VoiceRoomService list(m_peer.baseUrl().toString(), &m_network);
        QSignalSpy changed(&list, &VoiceRoomService::changed);
        QCoro::Task<> pending = list.refresh();
        // Without this wait, dispose() could come before the request was out, and the test would
        // not cover a late answer.
        QVERIFY(m_peer.waitForRequests(1));
        list.dispose();
        // The pending refresh must still come to its end, or whoever awaits it would hang.
        QVERIFY(QCoro::waitFor(finished(std::move(pending))));
        QVERIFY(list.rooms().isEmpty());
        QCOMPARE(changed.count(), 0);
        // Disposed for good: later refreshes do not even ask.
        refresh(list);
        QCOMPARE(m_peer.requests().size(), 1);
    }

    void listDestroyedMidRequestIsSafe()
    {
        m_peer.setResponse(kRoomsPath, json(kTwoRooms, 200, 100));
        // No network manager is passed, so the service has to make its own, which the next checks
        // follow.
        auto list = std::make_unique<VoiceRoomService>(m_peer.baseUrl().toString());
        QVERIFY(!list->hasHttpClient());
        QCoro::Task<> pending = list->refresh();
        QVERIFY(list->hasHttpClient()); // made on first use
        QVERIFY(m_peer.waitForRequests(1));
        // The service goes away while its refresh is still waiting for the answer, and with it the
        // network manager it made itself.
        list.reset();
        // The task outlives the service and has to end without touching it.
        QVERIFY(QCoro::waitFor(finished(std::move(pending))));
    }

    void pollingFetchesAtOnceAndStartsOnce()
    {
        m_peer.setResponse(kRoomsPath, json(kTwoRooms));
        VoiceRoomService list(m_peer.baseUrl().toString(), &m_network);
        QSignalSpy changed(&list, &VoiceRoomService::changed);
        list.startPolling();
        // The second call must change nothing; a request of its own would show in the count below.
        list.startPolling();
        QVERIFY(list.polling());
        // Waits for the first list to arrive, which needs no further call because polling asks at
        // once.
        QVERIFY(changed.wait());
        QCOMPARE(m_peer.requests().size(), 1);
        QCOMPARE(list.rooms().size(), 2);
        // Disposing of the service also ends the polling.
        list.dispose();
        QVERIFY(!list.polling());
    }

    void stageParticipantJson_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<VoiceRoomParticipant>("expected");
        QTest::newRow("all keys")
            << QByteArray(R"({"nick": "Ana", "role": "streamer", "hand": true, "joinedAt": 42})")
            << VoiceRoomParticipant{QStringLiteral("Ana"), QStringLiteral("streamer"), true, 42};
        QTest::newRow("nothing") << QByteArray("{}")
                                 << VoiceRoomParticipant{QString(), QStringLiteral("voice"), false, 0};
        // Neither value is converted: the text "true" is not the literal, and 1.5 is not rounded
        // but gives the default 0.
        QTest::newRow("hand as text, joinedAt not whole")
            << QByteArray(R"({"nick": "Eva", "hand": "true", "joinedAt": 1.5})")
            << VoiceRoomParticipant{QStringLiteral("Eva"), QStringLiteral("voice"), false, 0};
        // The same holds for the number 1 as hand and for "42" as text.
        QTest::newRow("joinedAt as text")
            << QByteArray(R"({"nick": "Eva", "hand": 1, "joinedAt": "42"})")
            << VoiceRoomParticipant{QStringLiteral("Eva"), QStringLiteral("voice"), false, 0};
    }

    void stageParticipantJson()
    {
        // This local variable hides the helper function json() for the rest of the test.
        QFETCH(QByteArray, json);
        QFETCH(VoiceRoomParticipant, expected);
        const VoiceRoomParticipant read =
            VoiceRoomParticipant::fromJson(QJsonDocument::fromJson(json).object());
        QCOMPARE(read, expected);
        const QJsonObject written = read.toJson();
        // QJsonObject gives its keys sorted, hence this order. All four are written, even those
        // that hold only defaults, as in the row made from {}.
        QCOMPARE(written.keys(), (QStringList{QStringLiteral("hand"), QStringLiteral("joinedAt"),
                                              QStringLiteral("nick"), QStringLiteral("role")}));
        // Writing and reading back must lose nothing, including values that came from defaults.
        QCOMPARE(VoiceRoomParticipant::fromJson(written), read);
    }
};

// Runs without a GUI; the core application it sets up provides the event loop that the network
// access, the timers and waitFor depend on.
QTEST_GUILESS_MAIN(TestWebClients)
#include "tst_web_clients.moc"
