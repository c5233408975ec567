// Work put off until the first frame: it waits for the first window's paint, never for long
// without one, and is dropped with its context.
#include "base/first_frame.h"

#include <QElapsedTimer>
#include <QTest>
#include <QWidget>
#include <memory>

namespace {

class PaintedWidget : public QWidget
{
public:
    bool painted = false;

protected:
    void paintEvent(QPaintEvent *) override { painted = true; }
};

} // namespace

class TestFirstFrame : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The steps share the app's one first frame, so they run in this order.
    void waitsForTheFirstPaint()
    {
        QObject context;
        // No window yet: the work still runs, after the longest wait.
        bool ranAlone = false;
        QElapsedTimer clock;
        clock.start();
        FirstFrame::after(&context, [&] { ranAlone = true; });
        QCoreApplication::processEvents();
        QVERIFY(!ranAlone);
        QTRY_VERIFY_WITH_TIMEOUT(ranAlone, 10000);
        QVERIFY(clock.elapsed() >= FirstFrame::kLongestWaitMs - 50);

        // A window on its way: the work runs after its first paint; work whose context went
        // is dropped.
        PaintedWidget window;
        window.resize(200, 100);
        bool paintedFirst = false;
        int ran = 0;
        FirstFrame::after(&context, [&] {
            paintedFirst = window.painted;
            ++ran;
        });
        auto gone = std::make_unique<QObject>();
        bool ranGone = false;
        FirstFrame::after(gone.get(), [&] { ranGone = true; });
        gone.reset();
        clock.restart();
        window.show();
        QTRY_COMPARE_WITH_TIMEOUT(ran, 1, 10000);
        // Unless the loop stalled past the longest wait (a very busy machine).
        if (clock.elapsed() < FirstFrame::kLongestWaitMs)
            QVERIFY(paintedFirst);
        QTest::qWait(FirstFrame::kLongestWaitMs + 100);
        QCOMPARE(ran, 1);
        QVERIFY(!ranGone);

        // After the first frame: at the next turn of the loop.
        bool ranLater = false;
        FirstFrame::after(&context, [&] { ranLater = true; });
        QVERIFY(!ranLater);
        QTRY_VERIFY(ranLater);
    }
};

QTEST_MAIN(TestFirstFrame)
#include "tst_first_frame.moc"
