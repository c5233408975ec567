// The login form's channel suggestions: the built-in list, the live directory (against a local
// web peer), topic cleaning and the picker's search.
#include "state/login/login_channel_directory.h"
#include "support/local_http_peer.h"

#include <QNetworkAccessManager>
#include <QTest>
#include <qcoro/qcorotask.h>

namespace {

// delayMs holds the answer back, which lets fetch() run into its time limit.
LocalHttpPeer::Response answer(int status, const QByteArray &body, int delayMs = 0)
{
    LocalHttpPeer::Response r;
    r.status = status;
    r.body = body;
    r.delayMs = delayMs;
    return r;
}

// Keeps the order of the entries, so a comparison checks the sorting as well as the names.
QStringList names(const QList<ChannelDirectoryEntry> &entries)
{
    QStringList out;
    for (const ChannelDirectoryEntry &e : entries)
        out << e.name;
    return out;
}

} // namespace

class TestLoginDirectory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void builtInList()
    {
        const QList<ChannelDirectoryEntry> &d = ChannelDirectory::defaults();
        QCOMPARE(names(d), (QStringList{"#global", "#chat", "#ayuda", "#musica", "#gaming",
                                        "#programacion", "#arte", "#espanol"}));
        // 0 stands for "count not given"; showsUserCount() relies on that to hide the number.
        for (const ChannelDirectoryEntry &e : d)
            QCOMPARE(e.users, 0);
        QCOMPARE(d[3].description, QStringLiteral("Música y recomendaciones"));
    }

    void cleanTopic_data()
    {
        QTest::addColumn<QString>("topic");
        QTest::addColumn<QString>("clean");
        // Tags go and entities are decoded in the same call: "<b>Rock &amp; Pop</b>" becomes "Rock
        // & Pop".
        QTest::newRow("bold tags") << "<b>Rock &amp; Pop</b>"
                                   << "Rock & Pop";
        QTest::newRow("entities") << "&lt;hola&gt; &quot;x&quot; it&#39;s&nbsp;ok"
                                  << "<hola> \"x\" it's ok";
        // Trimming comes after the tags are gone. Done before, it would leave the blank between
        // "</i>" and "hola" at the front.
        QTest::newRow("trimmed") << "  <i></i> hola  "
                                 << "hola";
        // Tags are removed before entities are decoded. The other way round, "&lt;b&gt;" would
        // first become a tag and then vanish.
        QTest::newRow("decoded tag stays text") << "&lt;b&gt;"
                                                << "<b>";
    }
    void cleanTopic()
    {
        QFETCH(QString, topic);
        QFETCH(QString, clean);
        QCOMPARE(ChannelDirectory::cleanTopic(topic), clean);
    }

    void parse()
    {
        // The two service channels have the highest counts, so they would head the list if they
        // were not dropped, and "#nouser" has neither count nor topic.
        const QByteArray body =
            "{\"channels\":[{\"name\":\"#chat\",\"users\":5,\"topic\":\"<b>Rock &amp; "
            "Pop</"
            "b>\"},{\"name\":\"#OPERS\",\"users\":99},{\"name\":\"#Services\",\"users\":98},{"
            "\"name\":\"#big\",\"users\":40,\"topic\":\"grande\"},{\"name\":\"#nouser\"}]}";
        const std::optional<QList<ChannelDirectoryEntry>> entries = ChannelDirectory::parse(body);
        QVERIFY(entries);
        // Sorted by users, highest first: 40, 5, and 0 for the missing count. "#OPERS" and
        // "#Services" are dropped whatever their case.
        QCOMPARE(names(*entries), (QStringList{"#big", "#chat", "#nouser"}));
        QCOMPARE(entries->at(1).description, QStringLiteral("Rock & Pop"));
        QCOMPARE(entries->at(2).users, 0);
        QCOMPARE(entries->at(2).description, QString());

        // A body without a usable channel gives nullopt, not an empty list. The empty array, an
        // object in place of the array, a missing key and broken JSON all end the same way.
        QCOMPARE(ChannelDirectory::parse("{\"channels\":[]}"), std::nullopt);
        QCOMPARE(ChannelDirectory::parse("{\"channels\":{\"a\":1}}"), std::nullopt);
        QCOMPARE(ChannelDirectory::parse("{\"other\":[]}"), std::nullopt);
        QCOMPARE(ChannelDirectory::parse("not json"), std::nullopt);
    }

    void filterAndShortDescription()
    {
        QList<ChannelDirectoryEntry> entries = ChannelDirectory::defaults();
        // The name does not contain the query but the description does, in capitals, so the search
        // has to cover both fields and ignore case.
        entries.append({QStringLiteral("#soporte"), 3, QStringLiteral("Pide AYUDA aquí")});
        QCOMPARE(names(ChannelDirectory::filter(entries, QStringLiteral("  Ayuda "))),
                 (QStringList{"#ayuda", "#soporte"}));
        QCOMPARE(ChannelDirectory::filter(entries, QString()).size(), entries.size());
        QVERIFY(ChannelDirectory::filter(entries, QStringLiteral("zzz")).isEmpty());

        // Exactly 60 characters stay as they are; with 61 the first 60 are kept and "..." is
        // added, 63 in all.
        const QString sixty(60, u'a');
        QCOMPARE(ChannelDirectory::shortDescription(sixty), sixty);
        QCOMPARE(ChannelDirectory::shortDescription(sixty + u'b'), sixty + QStringLiteral("..."));
    }

    // What the picker lists for a query: an unlisted channel named in the query is offered too.
    void rowsForAQuery_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("everything") << "" << QStringList{"#global", "#chat", "#ayuda"};
        QTest::newRow("a listed one") << "ayuda" << QStringList{"#ayuda"};
        // With its "#" the query is not found in the descriptions that mention "general", so the
        // named channel itself is the single row.
        QTest::newRow("unlisted, named") << "#general" << QStringList{"#general"};
        // A bare word that matches nothing is offered as a channel, with the "#" put in front.
        QTest::newRow("unlisted, no match") << "nuevasala" << QStringList{"#nuevasala"};
        // Compared without regard to case, or "#AYUDA" would be offered next to the listed
        // "#ayuda".
        QTest::newRow("listed, named in another case") << "#AYUDA" << QStringList{"#ayuda"};
        // The bare word finds listed channels, so no "#a" is added to them.
        QTest::newRow("a search that matches") << "a" << QStringList{"#global", "#chat", "#ayuda"};
        // An IRC channel name cannot contain a space, so there is no channel to offer.
        QTest::newRow("two words: nothing to offer") << "dos palabras" << QStringList();
    }
    void rowsForAQuery()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, names);
        const QList<ChannelDirectoryEntry> entries{{"#global", 0, "Canal general de Parlanet"},
                                                   {"#chat", 0, "Charla general"},
                                                   {"#ayuda", 12, "Ayuda y soporte"}};
        // The fetched variable names hides the helper names() in this function, hence the loop.
        QStringList got;
        for (const ChannelDirectoryEntry &e : ChannelDirectory::rowsFor(entries, query))
            got.append(e.name);
        QCOMPARE(got, names);
        // Counts not given (the built-in suggestions) are not shown as real ones.
        QVERIFY(!ChannelDirectory::showsUserCount(entries[0]));
        QVERIFY(ChannelDirectory::showsUserCount(entries[2]));
    }

    void fetch_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<QStringList>("expected"); // empty: the built-in list
        // The answer lists "#a" first; the expected order follows the user counts, 9 before 1.
        QTest::newRow("live")
            << 200
            << QByteArray(
                   "{\"channels\":[{\"name\":\"#a\",\"users\":1},{\"name\":\"#b\",\"users\":9}]}")
            << 0 << QStringList{"#b", "#a"};
        QTest::newRow("empty list") << 200 << QByteArray("{\"channels\":[]}") << 0 << QStringList();
        QTest::newRow("server error") << 500 << QByteArray("{}") << 0 << QStringList();
        // The answer takes 1500 ms against the 500 ms that fetch() is given below, so a valid list
        // is lost to the time limit.
        QTest::newRow("too slow") << 200 << QByteArray("{\"channels\":[{\"name\":\"#a\"}]}") << 1500
                                  << QStringList();
    }
    void fetch()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, delayMs);
        QFETCH(QStringList, expected);
        LocalHttpPeer peer;
        QVERIFY(peer.listen());
        peer.setResponse(QStringLiteral("/proxy/channels.php"), answer(status, body, delayMs));
        QNetworkAccessManager network;
        // waitFor() runs an event loop until the coroutine has ended, so the test can go on in a
        // straight line.
        const QList<ChannelDirectoryEntry> got =
            QCoro::waitFor(ChannelDirectory::fetch(network, peer.baseUrl().toString(), 500));
        // An empty expectation means the fallback: each failure has to end in the built-in list,
        // not in an error or an empty picker.
        QCOMPARE(names(got), expected.isEmpty() ? names(ChannelDirectory::defaults()) : expected);
        // One request in the failing rows too: a failed fetch is not tried again.
        QCOMPARE(peer.requests().size(), 1);
        // The time stamp keeps caches from answering.
        const QString t = peer.requests().first().query.queryItemValue(QStringLiteral("t"));
        // The bound also checks the unit: the time in seconds, around 1.7 thousand million, would
        // fall far below it.
        QVERIFY(t.toLongLong() > 1'600'000'000'000LL);
    }
};

QTEST_GUILESS_MAIN(TestLoginDirectory)
#include "tst_login_directory.moc"
