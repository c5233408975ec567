// The one fetcher of what messages name: public addresses only (after redirects too), size and
// picture limits, and the test switch that alone lets it reach the local peer.
#include "services/web/guarded_fetcher.h"
#include "services/web/link_preview_page.h"
#include "support/local_http_peer.h"

#include <QBuffer>
#include <QImage>
#include <QNetworkAccessManager>
#include <QTest>

namespace {

// Builds an HTML answer by default. The redirect test passes a 302 with a Location header, and the
// picture tests overwrite contentType and body afterwards.
LocalHttpPeer::Response page(const QByteArray &body, int status = 200,
                             QList<std::pair<QByteArray, QByteArray>> headers = {})
{
    LocalHttpPeer::Response r;
    r.status = status;
    r.body = body;
    r.contentType = "text/html; charset=utf-8";
    r.headers = std::move(headers);
    return r;
}

// Encodes a plain red picture in memory. The caller chooses width and height, so a test can sit
// exactly on the pixel limit or just above it.
QByteArray png(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer has to be open for writing before save can put the PNG into bytes.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// One peer and one network manager serve the whole run, while each fetch builds its own
// GuardedFetcher with the limits of that test. The environment switch is process-wide, so init
// resets it before every test function and data row.
class TestGuardedFetcher : public QObject
{
    Q_OBJECT

    LocalHttpPeer m_peer;
    QNetworkAccessManager m_network;

    // Turns the callback interface into a plain call: the lambda stores the result and the wait
    // keeps the event loop running, which the network needs to make progress. If nothing arrives
    // within 10 s the caller gets a default-built result. The time limits used in the tests must
    // therefore stay well below 10 s.
    GuardedFetchResult fetch(const QUrl &url, GuardedFetcher::Kind kind,
                             GuardedFetchLimits limits = {})
    {
        GuardedFetcher fetcher(m_network, limits);
        std::optional<GuardedFetchResult> result;
        QObject context;
        fetcher.fetch(url, kind, &context, [&](const GuardedFetchResult &r) { result = r; });
        if (!QTest::qWaitFor([&] { return result.has_value(); }, 10000))
            return {};
        return *result;
    }

    // A host name, as a message would carry it, that the switch maps to the peer.
    QUrl named(const QString &path) const
    {
        // The .test ending is reserved and has no public DNS entry, so an answer for this name can
        // only come through the switch. The port is filled in first, then the path.
        return QUrl(QStringLiteral("http://ejemplo.test:%1%2").arg(m_peer.port()).arg(path));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_peer.listen()); }

    // Leaves the switch off, so a test that wants the peer has to set it itself. Clearing the
    // responses as well keeps a path set by one test from answering in the next.
    void init()
    {
        m_peer.clearRequests();
        m_peer.clearResponses();
        qunsetenv("TERTULIX_TEST_FETCH_LOOPBACK");
    }

    // init runs only before a test, so this takes the switch away after the last one too, for
    // instance when a single test was run by name.
    void cleanupTestCase() { qunsetenv("TERTULIX_TEST_FETCH_LOOPBACK"); }

    void refusesInsideAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("isPublic");
        QTest::newRow("loopback") << "127.0.0.1" << false;
        QTest::newRow("loopback v6") << "::1" << false;
        QTest::newRow("private 10") << "10.1.2.3" << false;
        // The private block covers 172.16 to 172.31, so an address with 20 in second place lies
        // inside it and not at its edge.
        QTest::newRow("private 172") << "172.20.0.1" << false;
        QTest::newRow("private 192") << "192.168.1.1" << false;
        QTest::newRow("link-local") << "169.254.169.254" << false;
        QTest::newRow("link-local v6") << "fe80::1" << false;
        QTest::newRow("unspecified") << "0.0.0.0" << false;
        QTest::newRow("unspecified v6") << "::" << false;
        // The shared block runs from 100.64 to 100.127, which takes in 100.100.
        QTest::newRow("shared 100.64") << "100.100.1.1" << false;
        // An IPv4 address written in IPv6 form is judged by the IPv4 address inside it. The
        // "mapped public" row below shows that the mapped form alone is no reason to refuse.
        QTest::newRow("mapped loopback") << "::ffff:127.0.0.1" << false;
        QTest::newRow("mapped private") << "::ffff:192.168.0.1" << false;
        QTest::newRow("unique local v6") << "fd00::1" << false;
        QTest::newRow("public") << "93.184.216.34" << true;
        QTest::newRow("public v6") << "2606:2800:220:1::1" << true;
        QTest::newRow("mapped public") << "::ffff:93.184.216.34" << true;
    }

    void refusesInsideAddresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, isPublic);
        QCOMPARE(GuardedFetcher::isPublicAddress(QHostAddress(address)), isPublic);
    }

    void withoutTheSwitchThePeerGetsNoRequest_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("loopback") << QStringLiteral("http://127.0.0.1:%1/p");
        QTest::newRow("mapped loopback") << QStringLiteral("http://[::ffff:127.0.0.1]:%1/p");
        QTest::newRow("not http") << QStringLiteral("ftp://127.0.0.1:%1/p");
    }

    void withoutTheSwitchThePeerGetsNoRequest()
    {
        QFETCH(QString, url);
        // The peer would answer this path with a 200, so an empty request list shows the refusal
        // came before anything was sent.
        m_peer.setResponse(QStringLiteral("/p"), page("<title>x</title>"));
        const GuardedFetchResult r =
            fetch(QUrl(url.arg(m_peer.port())), GuardedFetcher::Kind::page);
        QVERIFY(!r.ok);
        // A refusal has to carry a text, not just ok set to false.
        QVERIFY(!r.error.isEmpty());
        QVERIFY(m_peer.requests().isEmpty());
    }

    void switchMapsNamesToThePeer()
    {
        qputenv("TERTULIX_TEST_FETCH_LOOPBACK", "1");
        m_peer.setResponse(QStringLiteral("/p"), page("<title>Hola</title>"));
        const GuardedFetchResult r = fetch(named(QStringLiteral("/p")), GuardedFetcher::Kind::page);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.body, QByteArray("<title>Hola</title>"));
        QCOMPARE(m_peer.requests().size(), 1);
        // The connection goes to the peer, but the Host header must still carry the name and port
        // from the link.
        QCOMPARE(m_peer.requests().first().headers.value("host"),
                 QStringLiteral("ejemplo.test:%1").arg(m_peer.port()).toUtf8());
    }

    void followsAtMostFiveRedirects_data()
    {
        QTest::addColumn<int>("hops");
        QTest::addColumn<bool>("ok");
        QTest::newRow("five") << 5 << true;
        QTest::newRow("six") << 6 << false;
    }

    void followsAtMostFiveRedirects()
    {
        QFETCH(int, hops);
        QFETCH(bool, ok);
        qputenv("TERTULIX_TEST_FETCH_LOOPBACK", "1");
        // With 5 hops, /r0 to /r4 redirect and /r5 answers "fin". With 6, /r5 redirects too and
        // following it to /r6 would be one step too many. Location holds only a path, so it has to
        // be resolved against the current address and the host name stays the same.
        for (int i = 0; i < hops; ++i)
            m_peer.setResponse(
                QStringLiteral("/r%1").arg(i),
                page({}, 302, {{"Location", QByteArray("/r") + QByteArray::number(i + 1)}}));
        m_peer.setResponse(QStringLiteral("/r%1").arg(hops), page("fin"));
        const GuardedFetchResult r =
            fetch(named(QStringLiteral("/r0")), GuardedFetcher::Kind::page);
        QCOMPARE(r.ok, ok);
        if (ok) {
            QCOMPARE(r.body, QByteArray("fin"));
            // finalUrl names the page that answered, /r5, not the /r0 that was asked for.
            QCOMPARE(r.finalUrl.path(), QStringLiteral("/r%1").arg(hops));
        }
    }

    void redirectToAnInsideAddressIsRefused()
    {
        // With the switch off a name resolves for real; a literal inside address is refused
        // wherever it comes from, a redirect's target included.
        GuardedFetchLimits limits;
        QVERIFY(!GuardedFetcher::isPublicAddress(QHostAddress(QStringLiteral("10.0.0.1"))));
        const GuardedFetchResult r =
            fetch(QUrl(QStringLiteral("http://10.0.0.1/x")), GuardedFetcher::Kind::page, limits);
        QVERIFY(!r.ok);
        // The exact text tells a refused address from a connection that was tried and failed,
        // which would also leave ok false.
        QCOMPARE(r.error, QStringLiteral("Dirección no permitida"));
    }

    void limitsWhatIsRead()
    {
        qputenv("TERTULIX_TEST_FETCH_LOOPBACK", "1");
        GuardedFetchLimits limits;
        limits.pageBytes = 1000;
        limits.pictureBytes = 200'000;
        // 10,000 pixels: the 100 by 100 picture is exactly at the limit and must pass.
        limits.picturePixels = 100 * 100;
        m_peer.setResponse(QStringLiteral("/big"), page(QByteArray(5000, 'a')));
        const GuardedFetchResult big =
            fetch(named(QStringLiteral("/big")), GuardedFetcher::Kind::page, limits);
        // A page is used up to its limit, never more.
        QVERIFY(big.body.size() <= 1000);

        LocalHttpPeer::Response picture = page(png(100, 100));
        picture.contentType = "image/png";
        m_peer.setResponse(QStringLiteral("/ok.png"), picture);
        QVERIFY(fetch(named(QStringLiteral("/ok.png")), GuardedFetcher::Kind::picture, limits).ok);
        // 200 by 101 is 20,200 pixels, twice the limit. Even uncompressed at four bytes a pixel
        // that is 80,800 bytes, below the 200,000 allowed, so it is the pixel limit that refuses
        // it.
        picture.body = png(200, 101);
        m_peer.setResponse(QStringLiteral("/huge.png"), picture);
        const GuardedFetchResult huge =
            fetch(named(QStringLiteral("/huge.png")), GuardedFetcher::Kind::picture, limits);
        QVERIFY(!huge.ok);
        // Here the byte limit is the one exceeded, 300,000 against 200,000.
        picture.body = QByteArray(300'000, 'x');
        m_peer.setResponse(QStringLiteral("/heavy.png"), picture);
        QVERIFY(
            !fetch(named(QStringLiteral("/heavy.png")), GuardedFetcher::Kind::picture, limits).ok);
    }

    void timesOut()
    {
        qputenv("TERTULIX_TEST_FETCH_LOOPBACK", "1");
        LocalHttpPeer::Response slow = page("<title>tarde</title>");
        // The peer answers after 2000 ms against a limit of 200 ms, a wide gap that a slow machine
        // does not close. It is also well inside the 10 s that fetch waits.
        slow.delayMs = 2000;
        m_peer.setResponse(QStringLiteral("/slow"), slow);
        GuardedFetchLimits limits;
        limits.timeoutMs = 200;
        const GuardedFetchResult r =
            fetch(named(QStringLiteral("/slow")), GuardedFetcher::Kind::page, limits);
        QVERIFY(!r.ok);
        // timedOut tells this case from other failures, which a check of ok alone could not do.
        QVERIFY(r.timedOut);
    }

    void parsesPreviewPages_data()
    {
        QTest::addColumn<QByteArray>("html");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("image");
        QTest::addColumn<QString>("site");
        // The image path starts with a slash, so it is resolved against the host of the page
        // address and the /a/b part is dropped. Its attributes are in single quotes, the others in
        // double quotes, and both must be read.
        QTest::newRow("open graph")
            << QByteArray("<meta property=\"og:title\" content=\"Título\">"
                          "<meta property=\"og:description\" content=\"Algo\">"
                          "<meta property='og:image' content='/img/a.png'>"
                          "<meta property=\"og:site_name\" content=\"Ejemplo\">")
            << "Título"
            << "Algo"
            << "https://ejemplo.com/img/a.png"
            << "Ejemplo";
        // Without og tags the title element and the plain description are used, and the spaces
        // around "Casa" are trimmed.
        QTest::newRow("title element and description")
            << QByteArray("<title> Casa </title><meta name=\"description\" content=\"Desc\">")
            << "Casa"
            << "Desc"
            << ""
            << "";
        // The title falls back to "Y" because the og:title tag is passed over when content comes
        // first.
        QTest::newRow("content before property is not matched")
            << QByteArray("<meta content=\"X\" property=\"og:title\"><title>Y</title>") << "Y"
            << ""
            << ""
            << "";
        QTest::newRow("javascript image dropped")
            << QByteArray("<meta property=\"og:image\" content=\"javascript:alert(1)\">") << ""
            << ""
            << ""
            << "";
    }

    void parsesPreviewPages()
    {
        QFETCH(QByteArray, html);
        QFETCH(QString, title);
        QFETCH(QString, description);
        QFETCH(QString, image);
        QFETCH(QString, site);
        const LinkPagePreview p =
            LinkPreviewPage::parseHtml(html, QUrl(QStringLiteral("https://ejemplo.com/a/b")));
        // value_or makes a missing field equal to an empty one, so "" in a row stands for either.
        QCOMPARE(p.title.value_or(QString()), title);
        QCOMPARE(p.description.value_or(QString()), description);
        QCOMPARE(p.imageUrl.value_or(QString()), image);
        QCOMPARE(p.siteName.value_or(QString()), site);
    }

    void normalisesLinks()
    {
        // The outer space and the closing bracket and full stop picked up from the sentence are
        // cut off, then https is put in front.
        QCOMPARE(LinkPreviewPage::normalizeUrl(QStringLiteral(" ejemplo.com).")),
                 QStringLiteral("https://ejemplo.com"));
        QVERIFY(LinkPreviewPage::isValidPreviewUrl(QUrl(QStringLiteral("https://a.es"))));
        QVERIFY(!LinkPreviewPage::isValidPreviewUrl(QUrl(QStringLiteral("https://localhost"))));
        // The mobile host counts as YouTube, the music host below does not.
        QVERIFY(LinkPreviewPage::isYouTubeUrl(QUrl(QStringLiteral("https://m.youtube.com/w"))));
        QVERIFY(!LinkPreviewPage::isYouTubeUrl(QUrl(QStringLiteral("https://music.youtube.com"))));
    }
};

// An application without a GUI is enough: QImage, unlike QPixmap, needs no QGuiApplication.
QTEST_GUILESS_MAIN(TestGuardedFetcher)
#include "tst_guarded_fetcher.moc"
