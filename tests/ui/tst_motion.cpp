// The app-wide animation switch: while it is off, a notice shows at full strength at once and
// Qt's own widget effects are off too; switched on again, notices fade in as before.
#include "ui/motion.h"
#include "ui/toast_notice.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

class TestMotion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void noticesFollowTheSwitch()
    {
        QWidget window;
        window.resize(600, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const bool platformEffects = QApplication::isEffectEnabled(Qt::UI_General);

        ValueNotifier<bool> disabled(true);
        {
            QObject context;
            UiMotion::follow(disabled, &context);
            QVERIFY(UiMotion::animationsOff());
            QVERIFY(!QApplication::isEffectEnabled(Qt::UI_General));
            QCOMPARE(UiMotion::duration(180), 0);
            QPointer<ToastNotice> still = ToastNotice::show(&window, QStringLiteral("Quieto"));
            QCOMPARE(still->opacity(), 1.0);

            disabled.set(false);
            QVERIFY(!UiMotion::animationsOff());
            QCOMPARE(QApplication::isEffectEnabled(Qt::UI_General), platformEffects);
            QPointer<ToastNotice> fading = ToastNotice::show(&window, QStringLiteral("Suave"));
            QVERIFY(fading->opacity() < 1.0);
            QTRY_COMPARE(fading->opacity(), 1.0);
        }
        // The switch no longer follows once its context is gone.
        disabled.set(true);
        QVERIFY(!UiMotion::animationsOff());
    }
};

QTEST_MAIN(TestMotion)
#include "tst_motion.moc"
