// The voice-room service's actions against a local HTTP peer: the POST bodies as the web
// service reads them, what each answer does to the current room, the role and the list, and
// the heartbeat while inside a room.
#include "services/web/voice_room_service.h"
#include "support/local_http_peer.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <qcoro/qcorotask.h>

using Reply = LocalHttpPeer::Response;
using OptText = std::optional<QString>;
// Needed for the OptText columns of the data tables. An empty value there means that nothing is
// expected: no result, no room or no error.
Q_DECLARE_METATYPE(OptText)

namespace {

const QString kPath = QStringLiteral("/api/voice_channels.php");

// The order and names matter: createdRoom expects "Directo" to be s1, the second entry, and r1 to
// be the fallback because it comes first. joinAnswers counts two rooms.
const QByteArray kRooms =
    R"({"rooms": [)"
    R"({"id": "r1", "name": "Charla", "mode": "voz", "owner": "Ana",)"
    R"( "participants": [{"nick": "Ana"}, {"nick": "Nacho", "role": "viewer"}]},)"
    R"({"id": "s1", "name": "Directo", "mode": "stream", "owner": "Nacho"})"
    R"(]})";

// Turns a task with any result, void included, into one that yields true, so that it can stand
// inside QVERIFY. The task's own result is dropped.
template<typename T> QCoro::Task<bool> finished(QCoro::Task<T> task)
{
    co_await std::move(task);
    co_return true;
}

// Runs the event loop until the task ends and gives its result, so the tests read as plain
// sequential code.
template<typename T> T wait(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

VoiceRoom room(const QString &id, const QString &mode)
{
    VoiceRoom r;
    r.id = id;
    r.name = id;
    r.mode = mode;
    return r;
}

} // namespace

// All tests share one peer and one network manager, while each makes its own service, so room,
// role and heartbeat start afresh. A test sets the peer's answer, runs an action to its end, then
// compares the recorded POSTs and the service's state.
class TestVoiceRoomService : public QObject
{
    Q_OBJECT

    LocalHttpPeer m_peer;
    QNetworkAccessManager m_network;

    // The default period of 15 s is far longer than these exchanges with a local peer take, so no
    // heartbeat mixes with the POSTs a test compares. The heartbeat tests pass a short period.
    std::unique_ptr<VoiceRoomService> service(int heartbeatMs = 15000)
    {
        VoiceRoomTimings t;
        t.requestTimeoutMs = 3000;
        t.heartbeatIntervalMs = heartbeatMs;
        return std::make_unique<VoiceRoomService>(m_peer.baseUrl().toString(), &m_network, t);
    }

    // Bodies of the POSTs in the order they arrived; the GETs that read the list are left out. A
    // wrong content type is added as an extra entry, so a caller that compares the whole list
    // fails and shows the header it got.
    QList<QByteArray> posts() const
    {
        QList<QByteArray> out;
        for (const LocalHttpPeer::Request &r : m_peer.requests()) {
            if (r.method == "POST") {
                out.append(r.body);
                if (r.headers.value("content-type") != "application/json")
                    out.append("wrong content type: " + r.headers.value("content-type"));
            }
        }
        return out;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_peer.listen()); }

    // QTest runs this before each test function and each data row, so an answer set by one row
    // does not reach the next.
    void init()
    {
        m_peer.clearResponses();
        m_peer.clearRequests();
        // GET and POST share one path but get separate answers, because a successful join or
        // create is followed by a read of the list.
        m_peer.setResponse("GET", kPath, Reply::of(kRooms));
        m_peer.setResponse("POST", kPath, Reply::of(R"({"ok": true})"));
    }

    // Every action's body, members in the documented order, empty extras left out.
    void bodies_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QByteArray>("body");
        // The password holds a quote and a space. The quote must reach the peer as \" inside the
        // JSON string, hence the doubled escapes in this literal.
        QTest::newRow("join with role and password")
            << "join+pw"
            << QByteArray("{\"action\":\"join\",\"room\":\"r1\",\"nick\":\"Nacho\","
                          "\"role\":\"voice\",\"password\":\"se\\\"cr eto\"}");
        QTest::newRow("join without role or password")
            << "join" << QByteArray(R"({"action":"join","room":"r1","nick":"Nacho"})");
        QTest::newRow("create with password")
            << "create+pw"
            << QByteArray(R"({"action":"create","name":"Mi sala","mode":"stream","nick":"Nacho",)"
                          R"("password":"x"})");
        QTest::newRow("create without password")
            << "create"
            << QByteArray(R"({"action":"create","name":"Mi sala","mode":"voz","nick":"Nacho"})");
        QTest::newRow("delete") << "delete"
                                << QByteArray(R"({"action":"delete","room":"r1","nick":"Nacho"})");
        QTest::newRow("promote")
            << "promote"
            << QByteArray(R"({"action":"promote","room":"s1","nick":"Nacho","target":"Eva"})");
        QTest::newRow("demote")
            << "demote"
            << QByteArray(R"({"action":"demote","room":"s1","nick":"Nacho","target":"Eva"})");
    }

    // The action column is only a key that picks the call. The last branch serves both "promote"
    // and "demote": the comparison gives true for the first and false for the second.
    void bodies()
    {
        QFETCH(QString, action);
        QFETCH(QByteArray, body);
        auto s = service();
        const VoiceRoom r1 = room(QStringLiteral("r1"), QStringLiteral("voz"));
        const QString nick = QStringLiteral("Nacho");
        if (action == "join+pw")
            wait(s->join(nick, QStringLiteral("se\"cr eto"), QStringLiteral("voice"), r1));
        else if (action == "join")
            wait(s->join(nick, {}, {}, r1));
        else if (action == "create+pw")
            wait(s->createRoom(QStringLiteral("stream"), QStringLiteral("Mi sala"), nick,
                              QStringLiteral("x")));
        else if (action == "create")
            wait(s->createRoom(QStringLiteral("voz"), QStringLiteral("Mi sala"), nick, {}));
        else if (action == "delete")
            wait(s->deleteRoom(QStringLiteral("r1"), nick));
        else
            wait(s->setRole(action == "promote", nick, QStringLiteral("s1"), QStringLiteral("Eva")));
        // Comparing the whole list checks the exact bytes, member order included, and also that
        // the action sent a single POST.
        QCOMPARE(posts(), QList<QByteArray>{body});
    }

    // What a join's answer makes of the user's room and role.
    void joinAnswers_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<Reply>("answer");
        QTest::addColumn<OptText>("result");
        QTest::addColumn<OptText>("current");
        QTest::addColumn<QString>("role");
        QTest::addColumn<OptText>("error");
        const OptText none;
        // The room x1 is not in kRooms, so a current room of x1 can come only from the room passed
        // to join, not from the list read afterwards.
        const OptText in = QStringLiteral("x1");
        QTest::newRow("voice room, no role given")
            << "voz" << Reply::of(R"({"ok": true})") << OptText("voice") << in << "voice" << none;
        QTest::newRow("stream, no role given") << "stream" << Reply::of(R"({"ok": true})")
                                               << OptText("viewer") << in << "viewer" << none;
        QTest::newRow("the service's role wins")
            << "stream" << Reply::of(R"({"ok": true, "myRole": "streamer"})")
            << OptText("streamer") << in << "streamer" << none;
        // The marker comes back as the result and not as an error, which lets the caller tell "ask
        // for a password" from a refusal. The user is still in no room.
        QTest::newRow("password wanted")
            << "voz" << Reply::of(R"({"ok": false, "error": "__PASSWORD_REQUIRED__"})")
            << OptText("__PASSWORD_REQUIRED__") << none << "voice" << none;
        QTest::newRow("refused with a reason")
            << "voz" << Reply::of(R"({"ok": false, "error": "Sala llena"})") << none << none
            << "voice" << OptText("Sala llena");
        // The text "true" does not count as success. The answer names no reason either, so both
        // result and error stay empty.
        QTest::newRow("ok that is not the literal true")
            << "voz" << Reply::of(R"({"ok": "true"})") << none << none << "voice" << none;
        // The body alone would be a success; the status decides, and it becomes the error text.
        QTest::newRow("HTTP 500") << "voz" << Reply::of(R"({"ok": true})", 500) << none << none
                                  << "voice" << OptText("HTTP 500");
        // A 2xx status is not enough: without a JSON object the join fails, and the error names
        // the status, here 201.
        QTest::newRow("2xx that is not an object")
            << "voz" << Reply::of("[true]", 201) << none << none << "voice" << OptText("HTTP 201");
    }

    void joinAnswers()
    {
        QFETCH(QString, mode);
        QFETCH(Reply, answer);
        QFETCH(OptText, result);
        QFETCH(OptText, current);
        QFETCH(QString, role);
        QFETCH(OptText, error);
        m_peer.setResponse("POST", kPath, answer);
        auto s = service();
        // No row expects this text afterwards, so each join must drop the old error, even when it
        // fails without a reason of its own.
        s->setError(QStringLiteral("fallo anterior"));
        QSignalSpy changed(s.get(), &VoiceRoomService::changed);
        QCOMPARE(wait(s->join(QStringLiteral("Nacho"), {}, {}, room(QStringLiteral("x1"), mode))),
                 result);
        QCOMPARE(s->currentRoom(), current);
        QCOMPARE(s->role(), role);
        // The heartbeat has to run exactly when there is a current room.
        QCOMPARE(s->heartbeatRunning(), bool(current));
        if (current) {
            // Joined: the list was read again (quietly), then one change was told.
            QCOMPARE(s->rooms().size(), 2);
            QCOMPARE(changed.count(), 1);
            QCOMPARE(s->error(), std::nullopt);
        } else {
            // A join that does not succeed tells no change, though the error may be new. Callers
            // have to look at the result.
            QCOMPARE(changed.count(), 0);
            QCOMPARE(s->error(), error);
        }
    }

    void unreachableServiceLeavesItsReason()
    {
        // Port 1 on loopback is expected to refuse the connection, so there is no HTTP answer at
        // all.
        auto s = std::make_unique<VoiceRoomService>(QStringLiteral("http://127.0.0.1:1"), &m_network);
        QCOMPARE(wait(s->createRoom(QStringLiteral("voz"), QStringLiteral("a"), QStringLiteral("b"),
                                   {})),
                 std::nullopt);
        // Only the presence of a text is checked, because its wording is not fixed here.
        QVERIFY(s->error() && !s->error()->isEmpty());
    }

    // Inside a room the heartbeat goes out on its period; leaving stops it and says so once.
    void heartbeatWhileInside()
    {
        auto s = service(150);
        QCOMPARE(wait(s->join(QStringLiteral("Nacho"), {}, QStringLiteral("voice"),
                             room(QStringLiteral("r1"), QStringLiteral("voz")))),
                 OptText("voice"));
        const QByteArray beat = R"({"action":"heartbeat","room":"r1","nick":"Nacho"})";
        // Two beats show that the heartbeat repeats. The wait ends as soon as they are seen; the
        // 20 s are only the limit for a slow machine.
        QVERIFY(QTest::qWaitFor([&] { return posts().count(beat) >= 2; }, 20000));

        // Made after the join, so that the change told by joining is not counted.
        QSignalSpy changed(s.get(), &VoiceRoomService::changed);
        QVERIFY(QCoro::waitFor(finished(s->leave(QStringLiteral("Nacho")))));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(s->currentRoom(), std::nullopt);
        QCOMPARE(s->role(), QStringLiteral("voice"));
        QVERIFY(!s->heartbeatRunning());
        QCOMPARE(posts().constLast(), QByteArray(R"({"action":"leave","room":"r1","nick":"Nacho"})"));
        // The count is taken after the leave was sent, as the base for the check below.
        const qsizetype sent = posts().size();
        // Leaving again sends nothing; no beat follows.
        QVERIFY(QCoro::waitFor(finished(s->leave(QStringLiteral("Nacho")))));
        // 400 ms cover more than two periods of 150 ms, enough for a beat to show up if the timer
        // still ran.
        QTest::qWait(400);
        QCOMPARE(posts().size(), sent);
    }

    void deletingTheCurrentRoomLeavesIt()
    {
        auto s = service();
        // With no role given, a stream room makes the user a viewer.
        wait(s->join(QStringLiteral("Nacho"), {}, {}, room(QStringLiteral("s1"), QStringLiteral("stream"))));
        QCOMPARE(s->role(), QStringLiteral("viewer"));
        // The service accepts this deletion too, so only the comparison of ids keeps the user in
        // s1.
        QVERIFY(wait(s->deleteRoom(QStringLiteral("r9"), QStringLiteral("Nacho"))));
        QCOMPARE(s->currentRoom(), OptText("s1")); // another room: still inside
        QVERIFY(wait(s->deleteRoom(QStringLiteral("s1"), QStringLiteral("Nacho"))));
        QCOMPARE(s->currentRoom(), std::nullopt);
        QVERIFY(!s->heartbeatRunning());

        // From here the service refuses, and deleteRoom must report false.
        m_peer.setResponse("POST", kPath, Reply::of(R"({"ok": false})"));
        QVERIFY(!wait(s->deleteRoom(QStringLiteral("r1"), QStringLiteral("Nacho"))));
    }

    // The role changes only when the target is the user (in any case of the nick).
    void roleOfTheUser_data()
    {
        QTest::addColumn<bool>("promote");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("role");
        QTest::newRow("promote self") << true << "nacho" << "streamer";
        QTest::newRow("demote self") << false << "NACHO" << "viewer";
        // The expected role is voice because that is what a new service starts with; promoting Eva
        // leaves it alone.
        QTest::newRow("promote another") << true << "Eva" << "voice";
    }

    void roleOfTheUser()
    {
        QFETCH(bool, promote);
        QFETCH(QString, target);
        QFETCH(QString, role);
        // No room is joined first: setRole works on the room id it is given.
        auto s = service();
        QSignalSpy changed(s.get(), &VoiceRoomService::changed);
        QCOMPARE(wait(s->setRole(promote, QStringLiteral("Nacho"), QStringLiteral("s1"), target)),
                 OptText(role));
        QCOMPARE(s->role(), role);
        // One change is told in each row, also when another user was promoted and the own role
        // stayed the same.
        QCOMPARE(changed.count(), 1);
        m_peer.setResponse("POST", kPath, Reply::of(R"({"ok": false})"));
        // A refused request gives an empty result instead of a role.
        QCOMPARE(wait(s->setRole(promote, QStringLiteral("Nacho"), QStringLiteral("s1"), target)),
                 std::nullopt);
    }

    // The created room is found by its name; a name the service changed gives the first room.
    void createdRoom_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<OptText>("id");
        // s1 is the second room in the list, so taking the first one blindly would fail this row.
        QTest::newRow("by name") << "Directo" << kRooms << OptText("s1");
        // No room is called "Directo!!", so the first one, r1, is taken.
        QTest::newRow("renamed by the service") << "Directo!!" << kRooms << OptText("r1");
        QTest::newRow("empty list") << "Directo" << QByteArray(R"({"rooms": []})") << OptText();
    }

    void createdRoom()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, list);
        QFETCH(OptText, id);
        m_peer.setResponse("GET", kPath, Reply::of(list));
        auto s = service();
        const std::optional<VoiceRoom> r =
            wait(s->createRoom(QStringLiteral("stream"), name, QStringLiteral("Nacho"), {}));
        // An optional room cannot be compared with an optional id, so it is reduced to its id, or
        // to nothing when no room was found.
        QCOMPARE(r ? OptText(r->id) : OptText(), id);
        // Creating is not joining.
        QCOMPARE(s->currentRoom(), std::nullopt);
        QVERIFY(!s->heartbeatRunning());
    }

    void nothingAfterDisposal()
    {
        // The short period makes a beat that survives disposal visible within the 300 ms wait
        // below, which spans three periods.
        auto s = service(100);
        wait(s->join(QStringLiteral("Nacho"), {}, {}, room(QStringLiteral("r1"), QStringLiteral("voz"))));
        s->dispose();
        QVERIFY(!s->heartbeatRunning());
        const qsizetype sent = posts().size();
        // After dispose() an action still completes, with an empty result, and sends no POST.
        QCOMPARE(wait(s->createRoom(QStringLiteral("voz"), QStringLiteral("a"), QStringLiteral("b"),
                                   {})),
                 std::nullopt);
        QTest::qWait(300);
        QCOMPARE(posts().size(), sent);
    }
};

QTEST_GUILESS_MAIN(TestVoiceRoomService)
#include "tst_voice_room_service.moc"
