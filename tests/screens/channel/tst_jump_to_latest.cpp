// The jump-to-latest button: shown only with a count, "99+" above 99, and a press sends the
// list to its newest end and hides the button.
#include "screens/channel/jump_to_latest_button.h"
#include "ui/motion.h"
#include "ui/motion/shared_ticker.h"

#include <QListWidget>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

// Tests the button's badge text by itself, then the button placed over a real scrolling list.
// setCount decides whether it is visible, and a click scrolls the attached list, emits jumped and
// hides the button. The animation setting decides whether it bounces and whether the list moves at
// once or gradually.
class TestJumpToLatest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void badge_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("one") << 1 << "1";
        QTest::newRow("99") << 99 << "99";
        QTest::newRow("100") << 100 << "99+";
    }
    void badge()
    {
        QFETCH(int, count);
        QFETCH(QString, text);
        QCOMPARE(JumpToLatestButton::badgeText(count), text);
    }

    void jumpsToTheNewest()
    {
        QWidget list;
        auto *rows = new QListWidget(&list);
        (new QVBoxLayout(&list))->addWidget(rows);
        for (int i = 0; i < 300; ++i)
            rows->addItem(QStringLiteral("mensaje %1").arg(i));
        list.resize(400, 300);
        list.show();
        // The scroll bar has its real range only once the list is laid out and on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        rows->verticalScrollBar()->setValue(0);

        JumpToLatestButton jump;
        // Attached to the outer widget, so the button has to find the scrolling list inside it.
        jump.attach(&list);
        jump.setCount(0);
        QVERIFY(!jump.isVisible());
        jump.setCount(120);
        QVERIFY(jump.isVisible());
        QCOMPARE(jump.accessibleDescription(), QStringLiteral("99+ mensajes nuevos"));
        // QRect::right() is left + width - 1, hence the extra 1: at a width of 400 the edge is
        // 387, a margin of 12. Likewise a height of 300 gives 291, a margin of 8.
        QCOMPARE(jump.geometry().right(), list.width() - 12 - 1);
        QCOMPARE(jump.geometry().bottom(), list.height() - 8 - 1);

        // Shown, it bounces on the shared beat; reduced motion stands it still and stops the beat.
        QVERIFY(jump.isMoving());
        QVERIFY(SharedTicker::indicators().isRunning());
        SharedTicker::indicators().tickNow();
        QCOMPARE(jump.clockMs(), 66);
        UiMotion::setAnimationsOff(true);
        QVERIFY(!jump.isMoving());
        QVERIFY(!SharedTicker::indicators().isRunning());
        QSignalSpy jumped(&jump, &JumpToLatestButton::jumped);
        jump.click();
        QCOMPARE(jumped.size(), 1);
        // With animations off the list is at its end as soon as click() returns, so no waiting is
        // needed here.
        QCOMPARE(rows->verticalScrollBar()->value(), rows->verticalScrollBar()->maximum());
        QVERIFY(!jump.isVisible());

        // With motion, the list gets there by itself.
        rows->verticalScrollBar()->setValue(0);
        // Motion returns before the count is set, so the button starts bouncing when it appears.
        UiMotion::setAnimationsOff(false);
        jump.setCount(3);
        QVERIFY(jump.isMoving());
        jump.click();
        QTRY_COMPARE(rows->verticalScrollBar()->value(), rows->verticalScrollBar()->maximum());
    }
};

QTEST_MAIN(TestJumpToLatest)
#include "tst_jump_to_latest.moc"
