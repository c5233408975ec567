// The GIF search and its panel: the request as it goes out, what counts as an answer, the
// 400 ms wait after the last key, answers for an older text dropped, the hint, the grid and
// its broken pictures, and what a click hands on.
#include "services/web/gif_search.h"
#include "services/web/guarded_fetcher.h"
#include "support/gif_maker.h"
#include "support/local_http_peer.h"
#include "support/test_kit.h"
#include "ui/emoji/gif_picker.h"
#include "ui/gif/animated_gif_player.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <qcoro/qcorosignal.h>

namespace {

using Reply = LocalHttpPeer::Response;
// Used both for setting the peer's answer and for picking the searches out of its requests,
// because the preview pictures come from the same peer.
const QString kSearchPath = QStringLiteral("/api/giphy_search.php");

// One entry of the answer, with the preview address under images.fixed_height.url and the full
// picture's under images.original.url. The tests for bad answers start from such an entry and
// damage one part of it.
QJsonObject element(const QString &id, const QString &preview, const QString &original)
{
    return QJsonObject{
        {"id", id},
        {"images", QJsonObject{{"fixed_height",
                                QJsonObject{{"url", preview}, {"width", "200"}, {"height", "200"}}},
                               {"original", QJsonObject{{"url", original}}}}}};
}

QByteArray answerOf(const QJsonArray &data)
{
    return QJsonDocument(QJsonObject{{"data", data}}).toJson(QJsonDocument::Compact);
}

// A search the test answers by hand: each query waits until release() is called for it.
class HeldSearch : public QObject
{
    Q_OBJECT
public:
    // Filled as each search begins. A test has to see its query here before calling release(),
    // because a signal sent earlier reaches nobody and the query would go on waiting.
    QStringList queries;
    // Looked up at release time. A query without an entry gets an empty list, which is how "zzz"
    // ends without results.
    QHash<QString, QList<GifResult>> answers;

    // The query is taken by value, so it lives in the coroutine across its waits. The captured
    // this stays in the function object, which therefore has to exist for as long as a search is
    // waiting.
    std::function<QCoro::Task<QList<GifResult>>(QString)> function()
    {
        return [this](QString query) -> QCoro::Task<QList<GifResult>> {
            queries.append(query);
            // Checked after each wait and before any member is used, since this object may be
            // destroyed while the query is suspended.
            QPointer<HeldSearch> self(this);
            while (true) {
                // Every release wakes all waiting queries, and each one compares the text with its
                // own. Releasing "gatos" also wakes "gato", which goes round the loop and waits
                // again.
                const QString released = co_await qCoro(this, &HeldSearch::released);
                if (!self)
                    co_return QList<GifResult>{};
                if (released == query)
                    co_return answers.value(query);
            }
        };
    }
    void release(const QString &query) { Q_EMIT released(query); }

Q_SIGNALS:
    void released(const QString &query);
};

} // namespace

class TestGifPicker : public QObject
{
    Q_OBJECT

    QNetworkAccessManager m_network;
    // Built from m_network, so it must stay declared after it: members are constructed in this
    // order and destroyed in reverse.
    GuardedFetcher m_fetcher{m_network};
    LocalHttpPeer m_web;

    // Builds a search against the local peer. The address is read at the call, so the peer must
    // already be listening. Tests of late answers pass a short timeout to keep their waits short.
    GifSearch search(int timeoutMs = GifSearch::kTimeoutMs)
    {
        return GifSearch(m_network, m_web.baseUrl().toString(), timeoutMs);
    }

    // The searches among the peer's requests, in their order. Counting all requests would include
    // the preview pictures that the grid loads.
    QList<LocalHttpPeer::Request> searchRequests() const
    {
        QList<LocalHttpPeer::Request> out;
        for (const LocalHttpPeer::Request &r : m_web.requests()) {
            if (r.path == kSearchPath)
                out.append(r);
        }
        return out;
    }

private Q_SLOTS:
    // Runs once before all tests, so the peer has its address before the first search() reads it.
    void initTestCase()
    {
        qputenv("TERTULIX_TEST_FETCH_LOOPBACK", "1");
        QVERIFY(m_web.listen());
    }

    // The peer is shared by all tests. Without this, a test could get an answer set by the one
    // before, or count its requests.
    void init()
    {
        m_web.clearResponses();
        m_web.clearRequests();
    }

    void requestAddress_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QByteArray>("address");
        QTest::newRow("a blank") << "https://parlanet.es"
                                 << "gato negro"
                                 << QByteArray("https://parlanet.es/api/giphy_search.php"
                                               "?q=gato%20negro&limit=24");
        // The base ends in a slash here, yet only one may stand before "api". Each accented
        // character becomes its two UTF-8 bytes, é for instance %C3%A9, while the exclamation mark
        // stays as it is.
        QTest::newRow("accent, as UTF-8")
            << "https://parlanet.es/"
            << "¡qué!"
            << QByteArray("https://parlanet.es/api/giphy_search.php?q=%C2%A1qu%C3%A9!&limit=24");
        // Left unescaped, the & would start another parameter and the # would cut off the rest as
        // a fragment. The outer blanks are sent as %20.
        QTest::newRow("not trimmed, separators kept as text")
            << "http://127.0.0.1:9"
            << " a&b=c#d "
            << QByteArray("http://127.0.0.1:9/api/giphy_search.php?q=%20a%26b%3Dc%23d%20&limit=24");
        QTest::newRow("unreserved marks stay") << "http://h"
                                               << "it's (ok)*~"
                                               << QByteArray("http://h/api/giphy_search.php"
                                                             "?q=it's%20(ok)*~&limit=24");
    }

    void requestAddress()
    {
        QFETCH(QString, base);
        QFETCH(QString, query);
        QFETCH(QByteArray, address);
        // Compares the encoded bytes, because a QUrl turned into readable text may show some
        // escapes decoded.
        QCOMPARE(GifSearch::requestUrl(base, query).toEncoded(), address);
    }

    void answers_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("originals");
        const QJsonObject a = element("a", "https://m/a-small.gif", "https://m/a.gif");
        const QJsonObject b = element("b", "https://m/b-small.gif", "https://m/b.gif");
        // b comes before a, so a parser that sorted its results would fail here.
        QTest::newRow("in the answer's order")
            << answerOf({b, a}) << QStringList{"https://m/b.gif", "https://m/a.gif"};
        QTest::newRow("no data") << QByteArray("{}") << QStringList();
        QTest::newRow("null data") << QByteArray("{\"data\":null}") << QStringList();
        QTest::newRow("data not a list") << QByteArray("{\"data\":{}}") << QStringList();
        QTest::newRow("not JSON") << QByteArray("<html>") << QStringList();
        QJsonObject noOriginal = b;
        // toObject() returns a copy, so the edited images have to be put back into the entry to
        // take effect.
        QJsonObject images = noOriginal["images"].toObject();
        images.remove("original");
        noOriginal["images"] = images;
        // The first entry is complete, but the answer counts as a whole: one bad entry gives an
        // empty list and not a shorter one.
        QTest::newRow("one without original spoils all")
            << answerOf({a, noOriginal}) << QStringList();
        QJsonObject numberUrl = b;
        images = numberUrl["images"].toObject();
        // The preview address is a number instead of a string, while the original stays valid, so
        // both addresses have to be checked for type.
        images["fixed_height"] = QJsonObject{{"url", 5}};
        numberUrl["images"] = images;
        QTest::newRow("a url of the wrong type") << answerOf({numberUrl}) << QStringList();
        QJsonObject noId = a;
        noId.remove("id");
        // The id is not part of the results compared here, yet an entry without one is refused.
        QTest::newRow("no id") << answerOf({noId}) << QStringList();
        QTest::newRow("an element not an object") << answerOf({a, 3}) << QStringList();
    }

    void answers()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, originals);
        QStringList got;
        const QList<GifResult> results = GifSearch::parse(body);
        for (const GifResult &r : results)
            got.append(r.originalUrl);
        QCOMPARE(got, originals);
        // Makes sure the preview and the original have not changed places. Rows that expect no
        // results skip it.
        if (!results.isEmpty())
            QVERIFY(results.first().previewUrl.endsWith(u"-small.gif"));
    }

    // Over the wire: one GET with the two query keys and no extra headers; only a 200 counts;
    // a late answer is none; a blank query asks nothing.
    void searchOverTheWire()
    {
        const QByteArray body = answerOf({element("a", "https://m/s.gif", "https://m/o.gif")});
        m_web.setResponse(kSearchPath, Reply::of(body));
        // The temporary GifSearch lives until the end of the full statement, and waitFor() blocks
        // within it, so the search finishes before its object is destroyed.
        QList<GifResult> got = QCoro::waitFor(search().search(QStringLiteral("gato negro")));
        QCOMPARE(got, (QList<GifResult>{{"https://m/s.gif", "https://m/o.gif"}}));
        QCOMPARE(m_web.requests().size(), 1);
        const LocalHttpPeer::Request request = m_web.requests().first();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.path, kSearchPath);
        // FullyDecoded turns the %20 back into a blank, so this compares the text as it was typed.
        QCOMPARE(request.query.queryItemValue("q", QUrl::FullyDecoded),
                 QStringLiteral("gato negro"));
        QCOMPARE(request.query.queryItemValue("limit"), QStringLiteral("24"));

        // The body is the same valid one as before, so only the status can make the result empty.
        m_web.setResponse(kSearchPath, Reply::of(body, 500));
        QVERIFY(QCoro::waitFor(search().search(QStringLiteral("gato"))).isEmpty());
        // The answer is held back for 3000 ms while the search waits only 300, so it has to give
        // up with an empty list.
        m_web.setResponse(kSearchPath, Reply::of(body, 200, 3000));
        QVERIFY(QCoro::waitFor(search(300).search(QStringLiteral("gato"))).isEmpty());

        m_web.clearRequests();
        QVERIFY(QCoro::waitFor(search().search(QStringLiteral("   "))).isEmpty());
        // Leaves time for a request to reach the peer; without the wait, one still on its way
        // would be missed.
        QTest::qWait(50);
        QCOMPARE(m_web.requests().size(), 0);
    }

    // Typed letter by letter: one request with the whole text once the keys stop; the grid
    // plays the previews, a broken one shows its sign and still sends; blanks bring the hint.
    void typingSearchesOnceAndTheGridSends()
    {
        const QString base = m_web.baseUrl().toString();
        m_web.setResponse(QStringLiteral("/a.gif"),
                          Reply::of(makeGif({Qt::red, Qt::blue}, 10), 200));
        // Nothing is set for /missing.gif, so the second cell's preview cannot load. Both entries
        // still carry an original address to send.
        m_web.setResponse(
            kSearchPath,
            Reply::of(answerOf({element("a", base + "/a.gif", base + "/a-big.gif"),
                                element("b", base + "/missing.gif", base + "/b-big.gif")})));
        // The picker's function refers to this object, so it is declared first and outlives the
        // picker.
        GifSearch gifs = search();
        GifPicker picker([&gifs](QString q) { return gifs.search(std::move(q)); }, &m_fetcher);
        picker.resize(420, GifPicker::kHeight);
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        QVERIFY(picker.hint()->isVisible());
        QCOMPARE(picker.hint()->text(), QStringLiteral("Escribe para buscar GIFs"));
        QVERIFY(!picker.clearButton()->isVisible());

        QTest::keyClicks(picker.searchField(), QStringLiteral("gato negro"));
        // Checked right after the last key, while the wait for further keys is still running.
        QVERIFY(picker.searchPending());
        QVERIFY(picker.clearButton()->isVisible());
        QVERIFY(m_web.waitForRequests(1));
        QTRY_VERIFY(picker.grid()->isVisible());
        // Ten keys were typed and one search went out, with the whole text.
        QCOMPARE(searchRequests().size(), 1);
        QCOMPARE(searchRequests().first().query.queryItemValue("q", QUrl::FullyDecoded),
                 QStringLiteral("gato negro"));
        QCOMPARE(picker.cells().size(), 2);
        GifCell *playing = picker.cells().at(0);
        GifCell *broken = picker.cells().at(1);
        // Loading and decoding happen in the event loop, so both cells are polled: one for its
        // first frame, the other for its failure.
        QTRY_VERIFY(!playing->player().frame().isNull());
        QTRY_VERIFY(broken->player().failed());
        // Three columns, cells 1.2 times as wide as high, 8 px in from the left.
        QCOMPARE(playing->geometry().left(), GifPicker::kSideMargin);
        // The height is cut to a whole number: a width of 125 would give 104, from 104.17.
        QCOMPARE(playing->height(), int(playing->width() / 1.2));
        // QRect::right() is the last column inside the cell, left + width - 1, so the 1 is needed
        // to reach the edge from which the gap is measured.
        QCOMPARE(broken->geometry().left(), playing->geometry().right() + 1 + GifPicker::kGap);

        QSignalSpy chosen(&picker, &GifPicker::selected);
        QTest::mouseClick(broken, Qt::LeftButton);
        QTest::mouseClick(playing, Qt::LeftButton);
        QCOMPARE(chosen.size(), 2);
        // The broken cell was clicked first. It hands on the original address, not that of the
        // preview that failed.
        QCOMPARE(chosen.at(0).at(0).toString(), base + "/b-big.gif");
        QCOMPARE(chosen.at(1).at(0).toString(), base + "/a-big.gif");

        // Back to blanks: the hint again, nothing asked.
        picker.searchField()->setText(QStringLiteral("  "));
        QVERIFY(!picker.searchPending());
        QVERIFY(picker.hint()->isVisible());
        QVERIFY(picker.cells().isEmpty());
        // Waits longer than the typing delay, so a search wrongly scheduled for the blanks would
        // have gone out before the count.
        QTest::qWait(GifPicker::kDebounceMs + 100);
        QCOMPARE(searchRequests().size(), 1);
        // "Borrar" empties the field.
        QTest::mouseClick(picker.clearButton(), Qt::LeftButton);
        QVERIFY(picker.searchField()->text().isEmpty());
        QVERIFY(picker.hint()->isVisible());
    }

    // An answer for a text the field no longer holds is dropped; the current one's is shown,
    // in whatever order they come; an empty answer says "Sin resultados".
    void answersForAnotherTextAreDropped()
    {
        // Declared before the picker, which holds a function pointing to it, and so destroyed
        // after it.
        HeldSearch held;
        held.answers["gato"] = {{"p1", "o1"}};
        held.answers["gatos"] = {{"p2", "o2"}, {"p3", "o3"}};
        GifPicker picker(held.function(), &m_fetcher);
        picker.resize(420, GifPicker::kHeight);
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));

        QTest::keyClicks(picker.searchField(), QStringLiteral("gato"));
        // Waits until the first search has really begun. If the "s" came sooner, both texts would
        // merge into a single search for "gatos".
        QTRY_COMPARE(held.queries, QStringList{"gato"});
        QVERIFY(picker.isLoading());
        QVERIFY(picker.spinner()->isVisible());
        QTest::keyClicks(picker.searchField(), QStringLiteral("s"));
        QTRY_COMPARE(held.queries, (QStringList{"gato", "gatos"}));
        held.release("gatos");
        QTRY_COMPARE(picker.results().size(), 2);
        QVERIFY(picker.grid()->isVisible());
        held.release("gato");
        // Gives the late answer time to arrive. If the picker took it, the list would shrink from
        // two results to one.
        QTest::qWait(50);
        QCOMPARE(picker.results().size(), 2);
        // The two lists also differ in content, so this confirms that the results shown belong to
        // "gatos".
        QCOMPARE(picker.results().first().originalUrl, QStringLiteral("o2"));

        picker.searchField()->setText(QStringLiteral("zzz"));
        // The third query must be waiting before it is released, or the signal would be lost.
        QTRY_COMPARE(held.queries.size(), 3);
        held.release("zzz");
        QTRY_VERIFY(picker.noResults()->isVisible());
        QCOMPARE(picker.noResults()->text(), QStringLiteral("Sin resultados"));
    }

    // A search that takes longer than it may shows "Sin resultados".
    void lateAnswerShowsNoResults()
    {
        m_web.setResponse(
            kSearchPath,
            Reply::of(answerOf({element("a", "https://m/s", "https://m/o")}), 200, 3000));
        // The peer holds its answer for ten times as long as this search may take.
        GifSearch gifs = search(300);
        GifPicker picker([&gifs](QString q) { return gifs.search(std::move(q)); }, &m_fetcher);
        picker.show();
        QTest::keyClicks(picker.searchField(), QStringLiteral("tarde"));
        // Loading begins only after the typing delay, so it is polled and not read right after the
        // keys.
        QTRY_VERIFY(picker.isLoading());
        // Only a search that gives up can show this: the answer itself holds one result, so
        // waiting for it would fill the grid.
        QTRY_VERIFY_WITH_TIMEOUT(picker.noResults()->isVisible(), 5000);
        QVERIFY(picker.results().isEmpty());
    }
};

QTEST_MAIN(TestGifPicker)
#include "tst_gif_picker.moc"
