// The toast notice: it fades in, stays, fades out and goes; one at a time per window; the
// pointer passes through it.
#include "ui/toast_notice.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

class TestToastNotice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cycle()
    {
        QWidget window;
        window.resize(600, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QPointer<ToastNotice> toast = ToastNotice::show(&window, QStringLiteral("Hola"), 300);
        QVERIFY(toast);
        QCOMPARE(toast->text(), QStringLiteral("Hola"));
        QCOMPARE(ToastNotice::current(&window), toast.data());
        // Centred, 16 px below the top, no wider than 480 px of box.
        QVERIFY(std::abs(toast->geometry().center().x() - window.width() / 2) <= 1);
        QVERIFY(toast->y() <= 16);
        QVERIFY(toast->width() <= 480 + 16);
        QTRY_COMPARE(toast->opacity(), 1.0);
        QVERIFY(!toast->hiding());
        QTRY_VERIFY(toast && toast->hiding());
        QTRY_VERIFY(!toast);
        QCOMPARE(ToastNotice::current(&window), nullptr);
    }

    void aNewToastReplacesTheOld()
    {
        QWidget window;
        window.resize(600, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QPointer<ToastNotice> first = ToastNotice::show(&window, QStringLiteral("Uno"));
        QPointer<ToastNotice> second = ToastNotice::show(&window, QStringLiteral("Dos"));
        QVERIFY(first->isHidden());
        QCOMPARE(ToastNotice::current(&window), second.data());
        QTRY_VERIFY(!first);
        QCOMPARE(window.findChildren<ToastNotice *>().size(), 1);
    }

    void clicksReachWhatLiesBelow()
    {
        QWidget window;
        window.resize(600, 400);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *button = new QPushButton(QStringLiteral("Debajo"), &window);
        button->setMinimumHeight(120);
        layout->addWidget(button);
        layout->addStretch(1);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ToastNotice *toast = ToastNotice::show(&window, QStringLiteral("Encima"), 5000);
        QSignalSpy clicked(button, &QPushButton::clicked);
        const QPoint under = toast->geometry().center();
        QVERIFY(button->geometry().contains(under));
        QTest::mouseClick(window.childAt(under) ? window.childAt(under) : &window, Qt::LeftButton,
                          Qt::NoModifier, button->mapFrom(&window, under));
        QCOMPARE(window.childAt(under), button);
        QCOMPARE(clicked.size(), 1);
    }

    void snackBarsSitAtTheBottom()
    {
        QWidget window;
        window.resize(600, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ToastNotice *toast = ToastNotice::show(&window, QStringLiteral("Modo NOTICE activado"),
                                               1000, ToastNotice::Placement::bottom);
        QVERIFY(toast->geometry().bottom() > window.height() - 48);
        QCOMPARE(toast->durationMs(), 1000);
    }

    // A text that fits stays on one line; a longer one wraps inside the window.
    void textsFitTheirLines()
    {
        QWidget window;
        window.resize(560, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ToastNotice *toast = ToastNotice::show(
            &window, QStringLiteral("No se pudo abrir el formulario web"), 5000);
        auto *label = toast->findChild<QLabel *>();
        QVERIFY(label);
        const int line = label->fontMetrics().lineSpacing();
        QVERIFY2(label->height() < 2 * line, qPrintable(QString::number(label->height())));

        toast = ToastNotice::show(&window, QString(40, u'a') + QStringLiteral(" palabra").repeated(30),
                                  5000);
        label = toast->findChild<QLabel *>();
        QVERIFY(label->height() >= 2 * line);
        QVERIFY(toast->geometry().left() >= 0 && toast->geometry().right() < window.width());
    }
};

QTEST_MAIN(TestToastNotice)
#include "tst_toast_notice.moc"
