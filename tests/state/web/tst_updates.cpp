// The update check against a local release API: version order, what a release answer gives,
// the request and its once-a-day limit, the notifier's states and the download's address, and
// the release's age in words.
#include "services/web/update_checker.h"
#include "state/web/update_notifier.h"
#include "support/local_http_peer.h"
#include "support/manual_clock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTest>

namespace {

// Tests the update check from the version comparison up to the notifier, using release answers
// built here and served by a local peer. release and asset make the JSON, serve puts it at kPath,
// and checker makes an UpdateChecker that asks that peer as version 8.1.4. The notifier tests wrap
// such a checker and record the addresses it wants opened instead of opening them. A null body is
// written as JSON null, while an undefined one leaves the key out, so the two cases can be told
// apart.
QByteArray release(const QString &tag, const QJsonArray &assets, const QJsonValue &body = "Notas")
{
    QJsonObject o{{"tag_name", tag},
                  {"html_url", "https://example.test/releases/" + tag},
                  {"published_at", "2025-01-31T10:00:00Z"},
                  {"assets", assets}};
    if (!body.isUndefined())
        o.insert("body", body);
    return QJsonDocument(o).toJson();
}

QJsonObject asset(const QString &name)
{
    return {{"name", name}, {"browser_download_url", "https://example.test/files/" + name}};
}

// Contains the same owner that checker uses by default; change one and the served answer no longer
// matches the request.
const QString kPath = QStringLiteral("/repos/parlanet/tertulix/releases/latest");

} // namespace

class TestUpdates : public QObject
{
    Q_OBJECT

    LocalHttpPeer m_peer;
    QNetworkAccessManager m_network;

    // Replaces the answer for kPath, so a test can call it again midway to change what the next
    // check receives.
    void serve(const QByteArray &body, int status = 200)
    {
        LocalHttpPeer::Response r;
        r.status = status;
        r.body = body;
        m_peer.setResponse(kPath, r);
    }

    // The current version is fixed, so the results do not depend on the version being built. The
    // clock can be replaced to test the daily limit without waiting.
    UpdateChecker checker(const QString &owner = QStringLiteral("parlanet"),
                          Clock clock = systemClock())
    {
        return UpdateChecker(m_network, m_peer.baseUrl().toString(), owner, QStringLiteral("8.1.4"),
                             {}, std::move(clock));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_peer.listen()); }
    // Runs before every test and every data row, so request counts start from zero each time.
    void init() { m_peer.clearRequests(); }

    void versionOrder_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("latest");
        QTest::addColumn<bool>("newer");
        // Compared as text, "10" would sort before "4" and this update would be missed.
        QTest::newRow("10 over 4 as numbers") << "8.1.4"
                                              << "8.1.10" << true;
        // Missing parts count as zero: 8.2 is taken as 8.2.0, which is above 8.1.4.
        QTest::newRow("padded") << "8.1.4"
                                << "8.2" << true;
        QTest::newRow("same") << "8.1.4"
                              << "8.1.4" << false;
        QTest::newRow("fourth ignored") << "8.1.4"
                                        << "8.1.4.1" << false;
        // Its numbers alone are higher than 8.1.4, yet a version with a suffix is not offered.
        QTest::newRow("pre-release") << "8.1.4"
                                     << "8.2.0-beta" << false;
        QTest::newRow("older") << "8.1.4"
                               << "8.0.9" << false;
        QTest::newRow("major") << "8.1.4"
                               << "9" << true;
        QTest::newRow("empty piece") << "8.1.4"
                                     << "8..5" << false;
    }

    void versionOrder()
    {
        QFETCH(QString, current);
        QFETCH(QString, latest);
        QFETCH(bool, newer);
        QCOMPARE(UpdateChecker::isNewerVersion(current, latest), newer);
    }

    void whatAReleaseGives()
    {
        // The first file for this platform, in the order given.
        auto r = UpdateChecker::parseRelease(
            release("v8.1.10", {asset("notes.txt"), asset("Tertulix-8.1.10.tar.gz"),
                                asset("Tertulix-8.1.10.dmg"), asset("tertulix-linux.AppImage")}),
            QStringLiteral("8.1.4"));
        QVERIFY(r);
        // The "v" of the tag is dropped.
        QCOMPARE(r->latestVersion, QStringLiteral("8.1.10"));
        QCOMPARE(r->currentVersion, QStringLiteral("8.1.4"));
        QVERIFY(r->hasDownloadAsset);
        // notes.txt is passed over as no package, and the archive wins over the AppImage only
        // because it is listed earlier.
        QCOMPARE(r->downloadUrl,
                 QStringLiteral("https://example.test/files/Tertulix-8.1.10.tar.gz"));
        QCOMPARE(r->releaseNotes, QStringLiteral("Notas"));
        QCOMPARE(r->publishedAt.toUTC(), QDateTime(QDate(2025, 1, 31), QTime(10, 0), Qt::UTC));
        // Another platform's files only: the release page; no notes.
        r = UpdateChecker::parseRelease(
            release("8.2", {asset("Tertulix.exe"), asset("Tertulix.dmg")}, QJsonValue::Null),
            QStringLiteral("8.1.4"));
        QVERIFY(r);
        QVERIFY(!r->hasDownloadAsset);
        QCOMPARE(r->downloadUrl, QStringLiteral("https://example.test/releases/8.2"));
        QCOMPARE(r->releaseNotes, QStringLiteral("Sin notas de la versión"));
        // A missing body is tolerated just like a null one; the release is still offered.
        QVERIFY(UpdateChecker::parseRelease(release("8.2", {}, QJsonValue::Undefined), "8.1.4"));
        // Not newer, a file without a name, a missing key, not JSON.
        QVERIFY(!UpdateChecker::parseRelease(release("v8.1.4", {}), "8.1.4"));
        // Version 9.0.0 is newer, so it is the nameless file that makes the whole answer be
        // rejected.
        QVERIFY(
            !UpdateChecker::parseRelease(release("9.0.0", {QJsonObject{{"size", 1}}}), "8.1.4"));
        // The version is newer here too, but html_url and published_at are absent.
        QVERIFY(!UpdateChecker::parseRelease(R"({"tag_name":"9.0","assets":[]})", "8.1.4"));
        QVERIFY(!UpdateChecker::parseRelease("<html>", "8.1.4"));
    }

    void theRequestAndItsDailyLimit()
    {
        serve(release("v8.1.10", {asset("tertulix-linux-x86_64.tar.gz")}));
        // Time moves only when the test advances it, so the limit can be checked to the second.
        ManualClock clock;
        UpdateChecker c = checker(QStringLiteral("parlanet"), clock.clock());
        QVERIFY(QCoro::waitFor(c.fetchLatestRelease(false)));
        QCOMPARE(m_peer.requests().size(), 1);
        const LocalHttpPeer::Request r = m_peer.requests().first();
        QCOMPARE(r.path, kPath);
        QCOMPARE(r.headers.value("accept"), QByteArray("application/vnd.github.v3+json"));
        QCOMPARE(r.headers.value("user-agent"), QByteArray("Tertulix-Updater"));
        // Again within a day: nothing asked; forced, asked.
        clock.advanceMs(86'399'000);
        // A skipped check returns nothing, not the release found earlier.
        QVERIFY(!QCoro::waitFor(c.fetchLatestRelease(false)));
        QCOMPARE(m_peer.requests().size(), 1);
        QVERIFY(QCoro::waitFor(c.fetchLatestRelease(true)));
        QCOMPARE(m_peer.requests().size(), 2);
        // A full day after the forced check as well, so the next unforced one is allowed whichever
        // of the two the limit counts from.
        clock.advanceMs(86'400'000);
        // A refusal (the API's rate limit) finds nothing, and counts as the day's check.
        serve("{}", 403);
        QVERIFY(!QCoro::waitFor(c.fetchLatestRelease(false)));
        QVERIFY(!QCoro::waitFor(c.fetchLatestRelease(false)));
        // Two unforced checks after the refusal add one request, from 2 to 3: the first was
        // refused and the second never left.
        QCOMPARE(m_peer.requests().size(), 3);
    }

    void noOwnerNoRequest_data()
    {
        QTest::addColumn<QString>("owner");
        QTest::newRow("none") << "";
        // Put into the request's path, these characters could lead to another address, so such an
        // owner is treated like none.
        QTest::newRow("a path") << "a/../b";
        QTest::newRow("a query") << "a?x=1";
    }

    void noOwnerNoRequest()
    {
        QFETCH(QString, owner);
        serve(release("v9.0.0", {}));
        UpdateChecker c = checker(owner);
        // Forced, so the daily limit cannot be the reason that no request is made.
        QVERIFY(!QCoro::waitFor(c.fetchLatestRelease(true)));
        QVERIFY(m_peer.requests().isEmpty());
    }

    void theNotifier()
    {
        serve(release("v8.1.10", {asset("tertulix-linux.tar.gz")}));
        // The callback holds opened and opens by reference; they are declared before the notifier
        // so that they outlive it.
        QStringList opened;
        bool opens = true;
        UpdateNotifier n(
            checker(),
            [&](const QString &a) {
                opened.append(a);
                return opens;
            },
            50);
        // By itself, shortly after it is made.
        QTRY_VERIFY(n.value().release.has_value());
        QVERIFY(!n.value().isChecking);
        QCOMPARE(m_peer.requests().size(), 1);
        // A second check that is not forced asks nothing and keeps the release.
        QCoro::waitFor(n.checkForUpdates(false));
        QCOMPARE(m_peer.requests().size(), 1);
        QVERIFY(n.value().release);

        n.downloadUpdate();
        QCOMPARE(opened,
                 QStringList{QStringLiteral("https://example.test/files/tertulix-linux.tar.gz")});
        QVERIFY(!n.value().error);
        QVERIFY(!n.value().isDownloading);
        // From here the callback reports failure, which the notifier has to turn into its error
        // text.
        opens = false;
        n.downloadUpdate();
        QCOMPARE(n.value().error.value_or(QString()),
                 QStringLiteral("No se pudo iniciar la descarga"));
        // Dismissed: hidden, the rest as it was.
        n.dismiss();
        QVERIFY(!n.value().release);
        QCOMPARE(n.value().error.value_or(QString()),
                 QStringLiteral("No se pudo iniciar la descarga"));
        n.downloadUpdate(); // nothing offered: nothing opened
        // Two entries: the successful opening and the failed one, which was also recorded. The
        // call after dismissing added none.
        QCOMPARE(opened.size(), 2);
        // A forced check clears the error and offers it again.
        QCoro::waitFor(n.checkForUpdates(true));
        QVERIFY(n.value().release);
        QVERIFY(!n.value().error);
    }

    void onlyHttpsLeaves()
    {
        // The file's address from the answer is not https: nothing opens.
        QJsonObject plain{{"name", "tertulix-linux.tar.gz"},
                          {"browser_download_url", "http://example.test/x.tar.gz"}};
        serve(release("v8.1.10", {plain}));
        int calls = 0;
        UpdateNotifier n(
            checker(), [&](const QString &) { return ++calls > 0; }, 0);
        QTRY_VERIFY(n.value().release.has_value());
        n.downloadUpdate();
        QCOMPARE(calls, 0);
        QCOMPARE(n.value().error.value_or(QString()),
                 QStringLiteral("No se pudo iniciar la descarga"));
    }

    void releaseAge_data()
    {
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("text");
        const qint64 day = 86400;
        // Elapsed time counts, not the calendar: published at 10:00, 23 hours later is 09:00 the
        // next day and still reads as today.
        QTest::newRow("23 hours") << 23 * 3600LL << "Hoy";
        QTest::newRow("1 day") << day << "Ayer";
        // Whole days are counted and the rest is dropped, so 6 days and 23 hours give 6.
        QTest::newRow("6 days 23 hours") << 6 * day + 23 * 3600 << "Hace 6 días";
        QTest::newRow("7 days") << 7 * day << "Hace 1 semanas";
        // Weeks are whole too: 29 / 7 gives 4. One day later the text changes to the publication
        // date itself.
        QTest::newRow("29 days") << 29 * day << "Hace 4 semanas";
        QTest::newRow("30 days") << 30 * day << "2025-01-31";
        // A publication date ahead of the current time is not clamped; the negative count of days
        // appears in the text.
        QTest::newRow("future") << -2 * day << "Hace -2 días";
    }

    void releaseAge()
    {
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, text);
        const QDateTime published(QDate(2025, 1, 31), QTime(10, 0), Qt::UTC);
        // The current time is passed in as an argument, so the result does not depend on the day
        // the test runs.
        QCOMPARE(relativeReleaseDate(published, published.addSecs(secondsAgo)), text);
    }
};

QTEST_GUILESS_MAIN(TestUpdates)
#include "tst_updates.moc"
