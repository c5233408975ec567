#include "ui/channel_loading_view.h"

#include "ui/theme.h"

#include <QImage>
#include <QLabel>
#include <QTest>

class TstChannelLoadingView : public QObject
{
    Q_OBJECT

    static ColorTheme theme()
    {
        ColorTheme t;
        t.primary = 0xFFFF0000;
        t.secondary = 0xFF00FF00;
        t.accent = 0xFF0000FF;
        t.background = 0xFF101010;
        t.surface = 0xFF404040;
        return t;
    }

private Q_SLOTS:
    // The emblem turns a whole round and pulses to 1.2 at half time; the ends are still.
    void emblemRound_data()
    {
        QTest::addColumn<double>("t");
        QTest::addColumn<double>("turn");
        QTest::addColumn<double>("scale");
        QTest::newRow("start") << 0.0 << 0.0 << 1.0;
        QTest::newRow("half") << 0.5 << 3.14159 << 1.2;
        QTest::newRow("end") << 1.0 << 6.28318 << 1.0;
    }
    void emblemRound()
    {
        QFETCH(double, t);
        QFETCH(double, turn);
        QFETCH(double, scale);
        LoadingEmblem e;
        e.setProgress(t);
        QVERIFY2(std::abs(e.turn() - turn) < 1e-3, qPrintable(QString::number(e.turn())));
        QVERIFY2(std::abs(e.scale() - scale) < 1e-3, qPrintable(QString::number(e.scale())));
        // Eased: a quarter of the time is less than a quarter of the turn.
        e.setProgress(0.25);
        QVERIFY(e.turn() < 2 * 3.14159 * 0.25);
    }

    // Shown: both move; under reduced motion both stand still, and move again when allowed.
    void motion_data()
    {
        QTest::addColumn<bool>("reduced");
        QTest::newRow("motion") << false;
        QTest::newRow("reduced motion") << true;
    }
    void motion()
    {
        QFETCH(bool, reduced);
        QWidget host;
        host.resize(500, 400);
        ChannelLoadingView *view = new ChannelLoadingView(&host);
        view->setTheme(theme());
        view->setReduceMotion(reduced);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QVERIFY(!view->isVisible());
        QVERIFY(!view->emblem()->isMoving());
        view->setLoading(true);
        QVERIFY(view->isVisible());
        QCOMPARE(view->geometry(), host.rect());
        QCOMPARE(view->statusText(), QStringLiteral("Cargando canal"));
        QCOMPARE(view->bar()->width(), 200);
        QCOMPARE(view->emblem()->isMoving(), !reduced);
        QCOMPARE(view->bar()->isMoving(), !reduced);
        if (reduced) {
            QCOMPARE(view->emblem()->turn(), 0.0);
            QCOMPARE(view->emblem()->scale(), 1.0);
            QVERIFY(view->bar()->filled() > 0);
            view->setReduceMotion(false);
            QVERIFY(view->emblem()->isMoving());
        } else {
            view->setReduceMotion(true);
            QVERIFY(!view->emblem()->isMoving());
            QVERIFY(!view->bar()->isMoving());
        }
        // Follows its widget's size; hidden once loaded, and nothing runs.
        host.resize(640, 480);
        QTRY_COMPARE(view->geometry(), host.rect());
        view->setReduceMotion(false);
        view->setLoading(false);
        QVERIFY(!view->isVisible());
        QVERIFY(!view->emblem()->isMoving());
        QVERIFY(!view->bar()->isMoving());
    }

    // The bar's filled part is the value's share of its width, in the theme's colours.
    void barFill()
    {
        LoadingBar bar;
        bar.setTheme(theme());
        bar.setProgress(0.5);
        QImage img(bar.size(), QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        bar.render(&img);
        const QColor start = img.pixelColor(4, 2);
        QVERIFY2(start.red() > 200 && start.blue() < 60, qPrintable(start.name()));
        const QColor empty = img.pixelColor(170, 2);
        QCOMPARE(empty.rgb(), QColor(0x40, 0x40, 0x40).rgb());
    }
};

QTEST_MAIN(TstChannelLoadingView)
#include "tst_channel_loading_view.moc"
