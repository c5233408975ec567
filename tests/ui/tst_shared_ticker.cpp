// The shared beats and the indicators that move on them: one timer per beat, running exactly
// while something moves; reduced motion stands everything still and stops the timer.
#include "ui/gif/avatar_ring.h"
#include "ui/motion.h"
#include "ui/motion/indicators.h"
#include "ui/motion/shared_ticker.h"

#include <QBackingStore>
#include <QPainter>
#include <QTest>

namespace {

// Paints one pulsing badge and one turning ring, as a list's delegate does.
class Painted : public QWidget
{
public:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        UnreadPulseBadge::paint(p, QPoint(4, 20), 5, Qt::red);
        AvatarRing::paint(p, QRectF(60, 4, 30, 30), Qt::yellow, true);
        ++paints;
    }
    int paints = 0;
};

// A plain face of one colour.
class Face : public QWidget
{
public:
    Face(QColor colour, QWidget *parent = nullptr)
        : QWidget(parent)
        , colour(colour)
    {}
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), colour); }
    QColor colour;
};

// What the window shows: its buffer, as its next flush puts it on screen.
QImage windowPixels(QWidget &window)
{
    QPaintDevice *device = window.backingStore() ? window.backingStore()->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image)
        return {};
    return static_cast<QImage *>(device)->convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TestSharedTicker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { UiMotion::setAnimationsOff(false); }

    void runsOnlyWhileSomethingIsRegistered()
    {
        SharedTicker ticker(66);
        QObject a, b;
        int aTicks = 0, bTicks = 0;
        QVERIFY(!ticker.isRunning());
        ticker.add(&a, [&] { ++aTicks; });
        ticker.add(&a, [&] { ++aTicks; }); // the same owner counts once
        QCOMPARE(ticker.count(), 1);
        QVERIFY(ticker.isRunning());
        // A callback removed by an earlier one in the same beat is not called.
        ticker.add(&b, [&] {
            ++bTicks;
            ticker.remove(&a);
        });
        ticker.add(&a, [&] {
            ++aTicks;
            ticker.remove(&b);
        });
        ticker.tickNow();
        QCOMPARE(aTicks + bTicks, 1);
        // Removing the last cancels the timer; adding one starts it again.
        ticker.remove(&a);
        ticker.remove(&b);
        QVERIFY(!ticker.isRunning());
        {
            QObject c;
            TickerSlot slot(ticker, &c, [] {});
            QVERIFY(slot.setActive(true));
            QVERIFY(!slot.setActive(true));
            QVERIFY(ticker.isRunning());
        }
        // The slot went with its control.
        QVERIFY(!ticker.isRunning());
        auto *d = new QObject;
        ticker.add(d, [] {});
        delete d;
        QVERIFY(!ticker.isRunning());
        QCOMPARE(ticker.count(), 0);
    }

    void aTimerBeatsAtItsPeriod()
    {
        SharedTicker ticker(20);
        QObject owner;
        int ticks = 0;
        ticker.add(&owner, [&] { ++ticks; });
        QTRY_VERIFY(ticks >= 3);
    }

    void radioTitleScrollsOnlyWhenItDoesNotFit_data()
    {
        QTest::addColumn<int>("tooWide");
        QTest::addColumn<bool>("moves");
        QTest::addColumn<double>("cycle");
        QTest::newRow("fits") << -20 << false << 0.0;
        QTest::newRow("exactly") << 0 << false << 0.0;
        QTest::newRow("one pixel too wide") << 1 << true << 33.0;
        QTest::newRow("far too wide") << 200 << true << 232.0;
    }

    void radioTitleScrollsOnlyWhenItDoesNotFit()
    {
        QFETCH(int, tooWide);
        QFETCH(bool, moves);
        QFETCH(double, cycle);
        QWidget window;
        auto *title = new ScrollingRadioTitle(&window);
        title->setText(QStringLiteral("Vexaria Radio · Los éxitos de siempre con DJ Marta"));
        const int natural = title->fontMetrics().horizontalAdvance(title->text());
        title->resize(natural - tooWide, 20);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(title->isMoving(), moves);
        QCOMPARE(title->cycleLength(), cycle);
        QCOMPARE(SharedTicker::indicators().contains(title), moves);
        if (!moves)
            return;
        // 35 px/s: after a full cycle of beats it starts from its beginning again.
        const int beats = int(std::ceil(cycle / (66 * 35 / 1000.0)));
        for (int i = 0; i < beats - 1; ++i)
            SharedTicker::indicators().tickNow();
        QVERIFY(title->offset() > cycle - 3);
        SharedTicker::indicators().tickNow();
        QVERIFY(title->offset() < 3);
        // A minimized window shows nothing: the beat stops there and comes back with it.
        window.showMinimized();
        QTRY_VERIFY(!title->isMoving());
        QVERIFY(!SharedTicker::indicators().contains(title));
        window.showNormal();
        QTRY_VERIFY(title->isMoving());
        title->hide();
        QVERIFY(!title->isMoving());
    }

    // The moving title shows its text in its colour at every offset, and a new colour or text
    // shows at the next paint.
    void movingTitleShowsWhatItWasGiven()
    {
        QWidget window;
        auto *title = new ScrollingRadioTitle(&window);
        title->setText(QStringLiteral("Vexaria Radio · Los éxitos de siempre con DJ Marta"));
        title->resize(60, 20);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(title->isMoving());
        auto inked = [title](QRgb colour) {
            const QImage image = title->grab().toImage();
            int n = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x)
                    n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
            }
            return n;
        };
        title->setColour(QColor(0xFF0000));
        const int red = inked(qRgb(0xFF, 0, 0));
        QVERIFY(red > 0);
        const QImage first = title->grab().toImage();
        for (int i = 0; i < 20; ++i)
            SharedTicker::indicators().tickNow();
        QVERIFY(title->offset() > 10);
        QVERIFY(inked(qRgb(0xFF, 0, 0)) > 0);
        QVERIFY(title->grab().toImage() != first);
        title->setColour(QColor(0x0000FF));
        QCOMPARE(inked(qRgb(0xFF, 0, 0)), 0);
        QVERIFY(inked(qRgb(0, 0, 0xFF)) > 0);
        const QImage before = title->grab().toImage();
        title->setText(QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"));
        QVERIFY(title->isMoving());
        QVERIFY(title->grab().toImage() != before);
    }

    // At every beat the window shows the title at its offset, cut by its parent, and never
    // over a widget that lies on top of it.
    void movingTitleShowsInItsWindow_data()
    {
        QTest::addColumn<bool>("covered");
        QTest::addColumn<bool>("cut");
        // 0: the lid stays as it was; 1: shown over it while it moves; 2: moved over it.
        QTest::addColumn<int>("lidLater");
        QTest::newRow("alone") << false << false << 0;
        QTest::newRow("a widget over it") << true << false << 0;
        QTest::newRow("cut by its parent") << false << true << 0;
        QTest::newRow("a widget shown over it while it moves") << true << false << 1;
        QTest::newRow("a widget moved over it while it moves") << true << false << 2;
    }

    void movingTitleShowsInItsWindow()
    {
        QFETCH(bool, covered);
        QFETCH(bool, cut);
        QFETCH(int, lidLater);
        const QColor back(0x1020C0), face(0x202020), over(0x10C020);
        Face window(back);
        window.resize(200, 60);
        auto *holder = new Face(back, &window);
        holder->setGeometry(10, 20, cut ? 50 : 160, 20);
        auto *title = new ScrollingRadioTitle(holder);
        title->setText(QStringLiteral("Vexaria Radio · Los éxitos de siempre con DJ Marta"));
        title->setColour(Qt::white);
        title->setBackground(face);
        title->setGeometry(0, 0, 80, 20);
        Face *lid = nullptr;
        if (covered) {
            lid = new Face(over, holder);
            lid->setGeometry(lidLater == 2 ? 140 : 50, 0, 20, 20);
            lid->setVisible(lidLater != 1);
        }
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(title->isMoving());
        const QRect shown = QRect(title->mapTo(&window, QPoint()), title->size())
                                .intersected(QRect(holder->pos(), holder->size()));
        const auto showsTitle = [&] {
            const QImage screen = windowPixels(window);
            const QImage own = title->grab().toImage().convertToFormat(QImage::Format_RGB32);
            if (screen.isNull() || own.isNull())
                return false;
            for (int y = 0; y < screen.height(); ++y) {
                for (int x = 0; x < screen.width(); ++x) {
                    const QPoint at(x, y);
                    QRgb want = back.rgb();
                    if (lid && lid->isVisible() &&
                        QRect(lid->mapTo(&window, QPoint()), lid->size()).contains(at))
                        want = over.rgb();
                    else if (shown.contains(at))
                        want = own.pixel(title->mapFrom(&window, at));
                    if (screen.pixel(at) != want)
                        return false;
                }
            }
            return true;
        };
        QTRY_VERIFY(showsTitle());
        for (int beat = 0; beat < 12; ++beat) {
            if (beat == 4 && lidLater == 1)
                lid->show();
            if (beat == 4 && lidLater == 2)
                lid->move(50, 0);
            SharedTicker::indicators().tickNow();
            QTRY_VERIFY2(showsTitle(), qPrintable(QStringLiteral("beat %1").arg(beat)));
        }
        QVERIFY(title->offset() > 20);
    }

    void reducedMotionStandsEverythingStill()
    {
        Painted painted;
        painted.resize(120, 40);
        auto *title = new ScrollingRadioTitle(&painted);
        title->setText(QStringLiteral("Un título larguísimo que nunca cabe en tan poco sitio"));
        title->setGeometry(0, 0, 40, 20);
        painted.show();
        QVERIFY(QTest::qWaitForWindowExposed(&painted));
        QTRY_VERIFY(painted.paints > 0);
        QVERIFY(title->isMoving());
        QVERIFY(PaintedMotion::indicators().isBeating());
        // The painted motion repaints what it drew on every beat.
        const int before = painted.paints;
        SharedTicker::indicators().tickNow();
        QTRY_VERIFY(painted.paints > before);

        UiMotion::setAnimationsOff(true);
        QVERIFY(!title->isMoving());
        // A beat repaints what was drawn before; drawn still, nothing asks for another.
        SharedTicker::indicators().tickNow();
        QTest::qWait(50);
        SharedTicker::indicators().tickNow();
        QVERIFY(!PaintedMotion::indicators().isBeating());
        QVERIFY(!SharedTicker::indicators().isRunning());

        UiMotion::setAnimationsOff(false);
        QVERIFY(title->isMoving());
        QVERIFY(SharedTicker::indicators().isRunning());
    }

    void curves()
    {
        QCOMPARE(IndicatorCurves::ease(0), 0.0);
        QCOMPARE(IndicatorCurves::ease(1), 1.0);
        QVERIFY(qAbs(IndicatorCurves::ease(0.5) - 0.5) < 1e-3);
        QCOMPARE(IndicatorCurves::jumpGlow(0), 0.35);
        QCOMPARE(IndicatorCurves::jumpGlow(0.45), 1.0);
        QCOMPARE(IndicatorCurves::jumpGlow(1), 0.35);
        QCOMPARE(IndicatorCurves::jumpLift(0.5), -4.0);
        QCOMPARE(IndicatorCurves::jumpLift(1), 0.0);
        QCOMPARE(IndicatorCurves::pulseOpacity(0), 0.5);
        QCOMPARE(IndicatorCurves::pulseOpacity(1000), 1.0);
        QCOMPARE(IndicatorCurves::countText(99), QStringLiteral("99"));
        QCOMPARE(IndicatorCurves::countText(100), QStringLiteral("99+"));
        // A ring turns once every 3 s: 66 ms is 66/3000 of a turn.
        QCOMPARE(AvatarRing::angleAt(66), 66.0 / 3000 * 360);
        QCOMPARE(AvatarRing::angleAt(3000), 0.0);
    }
};

QTEST_MAIN(TestSharedTicker)
#include "tst_shared_ticker.moc"
