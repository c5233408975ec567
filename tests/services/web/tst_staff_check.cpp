// The staff check against a local HTTP peer: the request, the ten-minute cache by nick, one
// request at a time, and answers that leave the last one.
#include "services/web/staff_check_service.h"
#include "support/local_http_peer.h"
#include "support/manual_clock.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>
#include <qcoro/qcorotask.h>

// QTest::addColumn accepts only types known to Qt's meta-type system, and
// failuresKeepTheLastAnswer_data has a column of this type.
Q_DECLARE_METATYPE(LocalHttpPeer::Response)

namespace {

LocalHttpPeer::Response answer(const QByteArray &body, int status = 200, int delayMs = 0)
{
    LocalHttpPeer::Response r;
    r.status = status;
    r.body = body;
    r.delayMs = delayMs;
    return r;
}

const QString kPath = QStringLiteral("/staff_check.php");

} // namespace

// Each test starts its own peer, clock and service, so no cached answer carries over. Time moves
// only through ManualClock, which lets ten minutes pass at once.
class TestStaffCheck : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cachedForTenMinutes()
    {
        LocalHttpPeer peer;
        QVERIFY(peer.listen());
        // The 150 ms delay keeps the first request open while the next calls are made.
        peer.setResponse(kPath, answer(R"({"isStaff": true})", 200, 150));
        QNetworkAccessManager network;
        ManualClock clock;
        StaffCheckService staff(peer.baseUrl().toString(), &network, {}, clock.clock());
        QSignalSpy results(&staff, &StaffCheckService::result);

        // Right after start: false, and one request however often it is asked.
        QVERIFY(!staff.isStaffCached(QStringLiteral(" Ana&Co ")));
        // Spaces around the nick and its case must not matter, or the peer would see a second
        // request.
        QVERIFY(!staff.isStaffCached(QStringLiteral("ana&co")));
        QVERIFY(staff.inFlight());
        QTRY_COMPARE(results.size(), 1);
        QCOMPARE(peer.requests().size(), 1);
        QCOMPARE(peer.requests().at(0).path, kPath);
        // The & has to be escaped in the query, or the value would end at "Ana". The nick is sent
        // trimmed but in its own case.
        QCOMPARE(
            peer.requests().at(0).query.queryItemValue(QStringLiteral("nick"), QUrl::FullyDecoded),
            QStringLiteral("Ana&Co"));
        QVERIFY(staff.isStaffCached(QStringLiteral("ANA&CO")));
        // 599 s is one second short of the ten minutes.
        clock.advanceMs(599'000);
        QVERIFY(staff.isStaffCached(QStringLiteral("ana&co")));
        QCOMPARE(peer.requests().size(), 1);
        // Stale: false until the new answer came.
        clock.advanceMs(2'000);
        // The clock stands at 599 + 2 = 601 s. The new answer is set first because the next
        // question already sends the request.
        peer.setResponse(kPath, answer(R"({"isStaff": false})"));
        QVERIFY(!staff.isStaffCached(QStringLiteral("ana&co")));
        QTRY_COMPARE(results.size(), 2);
        QCOMPARE(results.at(1).at(0).toBool(), false);
        QVERIFY(!staff.isStaffCached(QStringLiteral("ana&co")));
        QCOMPARE(peer.requests().size(), 2);
    }

    void failuresKeepTheLastAnswer_data()
    {
        QTest::addColumn<LocalHttpPeer::Response>("response");
        // The body is valid and says false, so only the status can make the service ignore it.
        QTest::newRow("server error") << answer(R"({"isStaff": false})", 500);
        QTest::newRow("not an object") << answer("[true]");
        QTest::newRow("not JSON") << answer("staff");
    }
    void failuresKeepTheLastAnswer()
    {
        QFETCH(LocalHttpPeer::Response, response);
        LocalHttpPeer peer;
        QVERIFY(peer.listen());
        peer.setResponse(kPath, answer(R"({"isStaff": true})"));
        QNetworkAccessManager network;
        ManualClock clock;
        StaffCheckService staff(peer.baseUrl().toString(), &network, {}, clock.clock());
        QVERIFY(QCoro::waitFor(staff.check(QStringLiteral("Ana"))));
        peer.setResponse(kPath, response);
        // The clock has not moved, so Ana's answer is still fresh; the recheck asks the peer all
        // the same, as the count of 2 shows. The true it yields is the kept answer, since the
        // peer's second one was unusable.
        QVERIFY(QCoro::waitFor(staff.forceRecheck(QStringLiteral("Ana"))));
        QCOMPARE(peer.requests().size(), 2);
        // Another nick never gets Ana's answer.
        QVERIFY(!QCoro::waitFor(staff.check(QStringLiteral("Bea"))));
        QVERIFY(staff.isStaffCached(QStringLiteral("ana")));
    }
};

QTEST_GUILESS_MAIN(TestStaffCheck)
#include "tst_staff_check.moc"
