// Channel background images: the stored map and its built-in entries, the address drawn (light
// mascot, allowed schemes, failed ones), and the loader against the local HTTP peer: a PNG, a
// 404, a broken body and one too large, each failure fetched once.
#include "screens/channel/channel_backdrop.h"
#include "screens/channel/channel_background_loader.h"
#include "state/app/preference_store.h"
#include "state/channel/channel_backgrounds.h"
#include "support/local_http_peer.h"
#include "support/temp_home.h"

#include <QBuffer>
#include <QListWidget>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>

namespace {

// Points the web endpoints at a chosen base, so the built-in addresses are predictable and can be
// compared as plain text.
NetworkConfig localNetwork(const QString &base)
{
    NetworkConfig n;
    n.pointWebEndpointsAt(base);
    return n;
}

// Encodes a real 4 x 4 picture in memory, so the tests need no image file and can recognise the
// decoded result by its size.
QByteArray pngBytes()
{
    QImage img(4, 4, QImage::Format_ARGB32);
    img.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return bytes;
}

} // namespace

class TestChannelBackgrounds : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempHome> home;
    // Valid between init and cleanup, while home is set.
    QString prefsPath() const { return home->path() + QStringLiteral("/prefs.json"); }

private Q_SLOTS:
    // Qt Test calls init and cleanup around each test function and data row, so stored preferences
    // cannot leak from one to the next.
    void init() { home = std::make_unique<TempHome>(); }
    void cleanup() { home.reset(); }

    void builtInsRestoredAtEveryStart()
    {
        const NetworkConfig net = localNetwork(QStringLiteral("http://127.0.0.1:9"));
        {
            // The inner block is the first run of the program. Its notifier and store are gone
            // before the second pair opens the same file.
            PreferenceStore prefs(prefsPath());
            // One key collides with a built-in entry in different case, the other is the user's
            // own. The result has three entries: the two built-ins, with the stored address for
            // #parlanet overruled, and #sala in lower case.
            prefs.setString(QString::fromLatin1(ChannelBackgroundsNotifier::kKey),
                            QStringLiteral("{\"#PARLANET\":\"https://otra/x.png\",\"#Sala\":\"https://a/b.png\"}"));
            ChannelBackgroundsNotifier n(prefs, net);
            QCOMPARE(n.value().size(), 3);
            QCOMPARE(n.value().value("#parlanet"),
                     QStringLiteral("http://127.0.0.1:9/avatar/avatars/branding/mascotapn.png"));
            QCOMPARE(n.value().value("#vexariaradio"),
                     QStringLiteral("http://127.0.0.1:9/branding/vexaria_mug.png"));
            QCOMPARE(n.value().value("#sala"), QStringLiteral("https://a/b.png"));
            // An address of blanks removes the entry, and the channel is found whatever its case.
            n.setBackground(QStringLiteral("#Sala"), QStringLiteral("   "));
            QVERIFY(!n.value().contains("#sala"));
            // A built-in can be removed too, but for this run only: it is there again after the
            // restart below.
            n.setBackground(QStringLiteral("#parlanet"), std::nullopt);
            QVERIFY(!n.value().contains("#parlanet"));
            // Puts the changes on disk; the second store has nothing but the file to load from.
            QVERIFY(prefs.flush());
        }
        PreferenceStore prefs(prefsPath());
        QVERIFY(prefs.load());
        ChannelBackgroundsNotifier again(prefs, net);
        QVERIFY(again.value().contains("#parlanet")); // back at the next start
        // Two entries, the built-ins: #sala stays deleted, while #parlanet has returned.
        QCOMPARE(again.value().size(), 2);
    }

    void damagedStoreKeepsTheBuiltIns()
    {
        PreferenceStore prefs(prefsPath());
        // This is valid JSON, but the value is a number and not an address. The entry is dropped
        // and the built-ins are unaffected.
        prefs.setString(QString::fromLatin1(ChannelBackgroundsNotifier::kKey),
                        QStringLiteral("{\"#a\": 3}"));
        ChannelBackgroundsNotifier n(prefs, localNetwork(QStringLiteral("http://127.0.0.1:9")));
        QCOMPARE(n.value().keys(), (QStringList{"#parlanet", "#vexariaradio"}));
    }

    void addressDrawn_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("light");
        QTest::addColumn<QString>("drawn"); // empty: none
        const QString mascot = QStringLiteral("http://h/avatar/avatars/branding/mascotapn.png");
        QTest::newRow("mascot, dark") << mascot << false << mascot;
        // The light theme swaps the mascot for its white variant. The next row shows that other
        // addresses stay as they are.
        QTest::newRow("mascot, light")
            << mascot << true << "http://h/avatar/avatars/branding/mascotapnwhite.png";
        QTest::newRow("other, light") << "https://x/y.png" << true << "https://x/y.png";
        // An inline address passes when it holds an image; the text/html row below is refused
        // although it has the same scheme.
        QTest::newRow("inline image") << "data:image/png;base64,AAAA" << false
                                      << "data:image/png;base64,AAAA";
        QTest::newRow("file") << "file:///etc/passwd" << false << "";
        QTest::newRow("ftp") << "ftp://x/y.png" << false << "";
        QTest::newRow("inline other") << "data:text/html,hola" << false << "";
        // The scheme is allowed here, so membership in the failed set is what leaves the channel
        // without a picture.
        QTest::newRow("failed before") << "https://x/failed.png" << false << "";
    }
    void addressDrawn()
    {
        QFETCH(QString, stored);
        QFETCH(bool, light);
        QFETCH(QString, drawn);
        NetworkConfig net;
        net.avatarHostBase = QStringLiteral("http://h");
        const QMap<QString, QString> map{{QStringLiteral("#parlanet"), stored}};
        const QSet<QString> failed{QStringLiteral("https://x/failed.png")};
        // The map key is in lower case and the lookup uses "#ParLanet", so the channel name is
        // folded before the search. No address turns into an empty string, to match the table.
        QCOMPARE(backgroundAddressFor(map, QStringLiteral("#ParLanet"), light, failed, net)
                     .value_or(QString()),
                 drawn);
        QCOMPARE(backgroundAddressFor(map, QStringLiteral("#otro"), light, failed, net),
                 std::nullopt);
    }

    void loaderFetchesOnceAndRemembersFailures()
    {
        LocalHttpPeer peer;
        QVERIFY(peer.listen());
        // /missing.png gets no response here on purpose; it is the 404 case of the loop below.
        peer.setResponse(QStringLiteral("/ok.png"), {200, pngBytes(), "image/png"});
        peer.setResponse(QStringLiteral("/broken.png"), {200, "not an image", "image/png"});
        // The body is 1024 bytes over the loader's limit.
        peer.setResponse(QStringLiteral("/huge.png"),
                         {200, QByteArray(ChannelBackgroundLoader::kMaxBytes + 1024, 'x'),
                          "image/png"});
        QNetworkAccessManager nam;
        ChannelBackgroundLoader loader(nam);
        QSignalSpy loaded(&loader, &ChannelBackgroundLoader::loaded);
        QSignalSpy failed(&loader, &ChannelBackgroundLoader::failedToLoad);

        const QString ok = peer.url(QStringLiteral("/ok.png")).toString();
        // The first request returns nothing and starts the fetch. The picture can be had once
        // loaded has been emitted, so callers have to ask again then.
        QCOMPARE(loader.image(ok), std::nullopt);
        QTRY_COMPARE(loaded.size(), 1);
        QCOMPARE(loader.image(ok)->size(), QSize(4, 4));

        for (const char *path : {"/missing.png", "/broken.png", "/huge.png"}) {
            const QString address = peer.url(QString::fromLatin1(path)).toString();
            // Failures add up over the loop, so each pass waits for one more than before.
            const qsizetype before = failed.size();
            QCOMPARE(loader.image(address), std::nullopt);
            QTRY_COMPARE(failed.size(), before + 1);
            QVERIFY(loader.failed().contains(address));
            // Taken after the failure has arrived: the second request must leave this number
            // unchanged, and isLoading confirms that no new fetch is pending.
            const qsizetype requests = peer.requests().size();
            QCOMPARE(loader.image(address), std::nullopt); // not fetched again
            QCOMPARE(peer.requests().size(), requests);
            QVERIFY(!loader.isLoading(address));
        }
    }

    void inlineImages()
    {
        QNetworkAccessManager nam;
        ChannelBackgroundLoader loader(nam);
        const QString good =
            QStringLiteral("data:image/png;base64,") + QString::fromLatin1(pngBytes().toBase64());
        // Inline data is decoded within the call, so the picture is there at once, without a
        // signal or the event loop.
        QCOMPARE(loader.image(good)->size(), QSize(4, 4));
        const QString bad = QStringLiteral("data:image/png;base64,AAAA");
        QCOMPARE(loader.image(bad), std::nullopt);
        QVERIFY(loader.failed().contains(bad));
        // A scheme that is refused is also remembered as failed, just like data that cannot be
        // decoded.
        QCOMPARE(loader.image(QStringLiteral("file:///etc/hosts")), std::nullopt);
        QVERIFY(loader.failed().contains(QStringLiteral("file:///etc/hosts")));
    }

    void backdropBehindTheRows()
    {
        // The picture keeps its size and is centred: (400 - 100) / 2 = 150 and (400 - 50) / 2 =
        // 175.
        QCOMPARE(ChannelBackdrop::placement(QSize(100, 50), QSize(400, 400)),
                 QRect(150, 175, 100, 50)); // never enlarged
        // The width needs a factor of 400 / 800 = 0.5, which gives 400 x 200. The free height is
        // split evenly: (400 - 200) / 2 = 100.
        QCOMPARE(ChannelBackdrop::placement(QSize(800, 400), QSize(400, 400)),
                 QRect(0, 100, 400, 200)); // fitted inside, centred

        QListWidget list;
        // A black background without a border makes the viewport fill the widget and gives the
        // colour checks a known base.
        list.setStyleSheet(QStringLiteral("QListView { background: #000000; border: none; }"));
        list.addItem(QStringLiteral("una fila"));
        list.resize(200, 200);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        ChannelBackdrop backdrop;
        backdrop.attach(&list);
        QImage white(200, 200, QImage::Format_RGB32);
        white.fill(Qt::white);
        // The point lies below the single row, so the row's text cannot colour it.
        auto centre = [&] {
            return list.viewport()->grab().toImage().pixelColor(100, 150);
        };
        QCOMPARE(centre(), QColor(Qt::black));
        // White at a quarter over black is 255 / 4, about 64; the tolerance of 3 leaves room for
        // rounding.
        backdrop.setImage(white, false);
        // A quarter of white over black.
        QVERIFY(qAbs(centre().red() - 64) <= 3);
        backdrop.setImage(white, true); // light grey underneath on a light theme
        QVERIFY(centre().red() > 0xDD);
        backdrop.setImage(std::nullopt, false);
        QCOMPARE(centre(), QColor(Qt::black));
    }

    // Without an image the theme's pattern lies behind the rows; an image replaces it. In
    // "#idle" the idle layer goes over either and steps once a second, still under reduced
    // motion.
    void patternAndIdleLayer()
    {
        QListWidget list;
        list.setStyleSheet(QStringLiteral("QListView { background: #000000; border: none; }"));
        list.resize(240, 240);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        ChannelBackdrop backdrop;
        backdrop.attach(&list);
        auto shown = [&] { return list.viewport()->grab().toImage(); };
        // Counts the pixels that are not pure black, each comparison adding 0 or 1. On the black
        // list this shows whether anything at all was drawn.
        auto lit = [](const QImage &image) {
            int n = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    n += image.pixelColor(x, y) != QColor(Qt::black);
            return n;
        };
        QCOMPARE(lit(shown()), 0);
        backdrop.setPattern(ThemePattern::crosses, Qt::white);
        QVERIFY(backdrop.showsPattern());
        // Kept as the reference frame: the idle layer must change it, and switching that layer off
        // must restore it exactly.
        const QImage pattern = shown();
        QVERIFY(lit(pattern) > 0);
        // Faint: at most the pattern's own strength, 38 % of it.
        int brightest = 0;
        // The pattern is white on black, so red equals the other channels and can stand for
        // brightness.
        for (int y = 0; y < pattern.height(); ++y)
            for (int x = 0; x < pattern.width(); ++x)
                brightest = std::max(brightest, pattern.pixelColor(x, y).red());
        // With the 38 % given above, the bound is 255 * 0.30 * 0.38, about 29, plus 8 of
        // tolerance, so roughly 37 of 255.
        QVERIFY2(brightest <= 255 * 0.30 * ChannelBackdrop::kPatternOpacity + 8,
                 qPrintable(QString::number(brightest)));
        // The image hides the pattern without discarding it: removing the image brings the pattern
        // back, with no second setPattern.
        QImage grey(100, 100, QImage::Format_RGB32);
        grey.fill(QColor(0x80, 0x80, 0x80));
        backdrop.setImage(grey, false);
        QVERIFY(!backdrop.showsPattern());
        backdrop.setImage(std::nullopt, false);
        QVERIFY(backdrop.showsPattern());

        backdrop.setIdle(true, false);
        // The idle layer is visible at once, before its first step.
        QVERIFY(shown() != pattern);
        QTRY_VERIFY_WITH_TIMEOUT(backdrop.idleStep() >= 1, 3000);
        backdrop.setIdle(true, true); // motion reduced: it stays where it is
        const int step = backdrop.idleStep();
        // Waits one full step and 300 ms more, long enough for a running timer to have moved the
        // step on.
        QTest::qWait(ChannelBackdrop::kIdleStepMs + 300);
        QCOMPARE(backdrop.idleStep(), step);
        backdrop.setIdle(false, false);
        QCOMPARE(shown(), pattern);
    }

    void patternsAndIdleNames()
    {
        QCOMPARE(themePatternFor(QStringLiteral("Parlanet")), ThemePattern::bubbles);
        // Theme names are matched without regard to case.
        QCOMPARE(themePatternFor(QStringLiteral("Verde")), themePatternFor(QStringLiteral("verde")));
        QVERIFY(isIdleConversation(QStringLiteral("#IDLE")));
        QVERIFY(isIdleConversation(QStringLiteral("#idle")));
        // The whole name has to match, including the leading #, so a longer name or the bare word
        // does not count.
        QVERIFY(!isIdleConversation(QStringLiteral("#idle2")));
        QVERIFY(!isIdleConversation(QStringLiteral("idle")));
    }
};

// The backdrop tests show real widgets, which need a QApplication, so the main function without a
// GUI would not do.
QTEST_MAIN(TestChannelBackgrounds)
#include "tst_channel_backgrounds.moc"
