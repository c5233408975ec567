// The back action: with nothing open the first press warns and a second within the reset time
// leaves, a later one starts again; with a conversation open it asks once at a time.
#include "state/composer/back_press_guard.h"

#include <QTest>

class TestBackPressGuard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nothingOpen()
    {
        BackPressGuard g(150);
        QCOMPARE(g.press(false), BackPressGuard::Action::notice);
        QCOMPARE(g.noticeText(), QStringLiteral("Pulsa atrás 1 vez más para salir"));
        QCOMPARE(g.press(false), BackPressGuard::Action::leave);
        QCOMPARE(g.count(), 0);
        // Too slow: the count went back to 0 in between.
        QCOMPARE(g.press(false), BackPressGuard::Action::notice);
        QTRY_COMPARE(g.count(), 0);
        QCOMPARE(g.press(false), BackPressGuard::Action::notice);
    }

    void aConversationOpen()
    {
        BackPressGuard g;
        QCOMPARE(g.press(true), BackPressGuard::Action::ask);
        QCOMPARE(g.press(true), BackPressGuard::Action::nothing);
        g.questionClosed();
        QCOMPARE(g.press(true), BackPressGuard::Action::ask);
        QCOMPARE(g.count(), 0);
    }
};

QTEST_GUILESS_MAIN(TestBackPressGuard)
#include "tst_back_press_guard.moc"
