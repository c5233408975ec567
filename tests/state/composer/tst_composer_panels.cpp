// The composer's panels closing each other: emoji and GIF never together, the gift panel
// beside either, the back action closing all, and when the field is asked for the focus.
#include "state/composer/composer_panels.h"

#include <QSignalSpy>
#include <QTest>

// Each data row replays its steps on a fresh ComposerPanels, then checks which panels are left
// open and how often focusWanted was emitted.
class TestComposerPanels : public QObject
{
    Q_OBJECT

    static QString state(const ComposerPanels &p)
    {
        // The names go in a fixed order whatever was opened first: gift and then emoji still reads
        // "emoji regalo".
        QStringList open;
        if (p.formattingBarOpen())
            open << QStringLiteral("formato");
        if (p.emojiPanelOpen())
            open << QStringLiteral("emoji");
        if (p.gifPanelOpen())
            open << QStringLiteral("gif");
        if (p.giftPanelOpen())
            open << QStringLiteral("regalo");
        return open.join(u' ');
    }

private Q_SLOTS:
    void panelsCloseEachOther_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("open");
        // Opening emoji or GIF asks for the focus once, and the formatting bar asks both when
        // opening and when closing. Opening the gift panel, toggling emoji shut, closeEmoji and
        // back add nothing.
        QTest::addColumn<int>("focusRequests");
        QTest::newRow("nothing") << QStringList{} << "" << 0;
        QTest::newRow("emoji over gif") << QStringList{"gif", "emoji"} << "emoji" << 2;
        QTest::newRow("emoji twice leaves gif closed")
            << QStringList{"gif", "emoji", "emoji"} << "" << 2;
        QTest::newRow("gif over emoji") << QStringList{"emoji", "gif"} << "gif" << 2;
        // The relation is one-sided: opening the gift panel closes emoji, but in the next row
        // opening emoji leaves the gift panel open.
        QTest::newRow("gift beside emoji is closed by it")
            << QStringList{"emoji", "gift"} << "regalo" << 1;
        QTest::newRow("emoji beside gift") << QStringList{"gift", "emoji"} << "emoji regalo" << 1;
        QTest::newRow("formatting bar stays")
            << QStringList{"bar", "emoji", "gif"} << "formato gif" << 3;
        QTest::newRow("formatting bar closing asks the focus too")
            << QStringList{"bar", "bar"} << "" << 2;
        QTest::newRow("close emoji") << QStringList{"emoji", "closeEmoji"} << "" << 1;
        // The count is 1 for the bar, 0 for the gift, 1 for the GIF and 0 for back, so 2.
        QTest::newRow("back closes all") << QStringList{"bar", "gift", "gif", "back"} << "" << 2;
    }
    void panelsCloseEachOther()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, open);
        QFETCH(int, focusRequests);
        ComposerPanels panels;
        // The spy must exist before the first step, or early requests would be missed.
        QSignalSpy focus(&panels, &ComposerPanels::focusWanted);
        for (const QString &s : steps) {
            // A new step name needs its own branch here, since a name that matches none leaves the
            // panels untouched.
            if (s == QLatin1String("emoji"))
                panels.toggleEmojiPanel();
            else if (s == QLatin1String("gif"))
                panels.toggleGifPanel();
            else if (s == QLatin1String("gift"))
                panels.openGiftPanel();
            else if (s == QLatin1String("bar"))
                panels.toggleFormattingBar();
            else if (s == QLatin1String("closeEmoji"))
                panels.closeEmojiPanel();
            else if (s == QLatin1String("back"))
                panels.closeAll();
            // The rule that holds after every step.
            QVERIFY(!(panels.emojiPanelOpen() && panels.gifPanelOpen()));
        }
        QCOMPARE(state(panels), open);
        // The bar and the gift panel count as open too, as the "regalo" row shows with no other
        // panel left.
        QCOMPARE(panels.anyOpen(), !open.isEmpty());
        QCOMPARE(int(focus.size()), focusRequests);
    }
};

QTEST_GUILESS_MAIN(TestComposerPanels)
#include "tst_composer_panels.moc"
