// The quick jump dialog driven by keys: typing ranks, the arrows wrap, typing again goes back
// to the first row, Enter or a click chooses, no results say so and Enter does nothing.
#include "screens/composer/quick_switcher_dialog.h"
#include "support/snapshot.h"
#include "ui/theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

// Hands the dialog small fixed lists of names and compares the rows it offers, the selected index
// and the final choice after each key or click. Every test builds its own dialog on the stack, so
// nothing carries over between them. The choice is read from the dialog after it has closed, and
// stays empty when it was left without one.
class TestQuickSwitcherDialog : public QObject
{
    Q_OBJECT

    static bool showsNoResults(const QDialog &d)
    {
        // Being present is not enough: a label that exists but is hidden counts as no message
        // shown.
        for (const QLabel *l : d.findChildren<QLabel *>()) {
            if (l->text() == QLatin1String("Sin resultados"))
                return l->isVisible();
        }
        return false;
    }

private Q_SLOTS:
    void keysAndChoice()
    {
        QuickSwitcherDialog d({QStringLiteral("#agenda"), QStringLiteral("#general"),
                               QStringLiteral("#generos"), QStringLiteral("ana")},
                              {{QStringLiteral("#agenda"), 3}}, ColorTheme());
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QCOMPARE(d.field()->placeholderText(), QStringLiteral("Saltar a canal o privado…"));
        QCOMPARE(d.results().size(), 4);
        QCOMPARE(d.results().first(), QStringLiteral("#agenda"));
        QTest::keyClicks(d.field(), QStringLiteral("gen"));
        // "gen" begins two of the names but sits inside "#agenda", which therefore comes last in
        // spite of its 3; "ana" drops out.
        QCOMPARE(d.results(), (QStringList{QStringLiteral("#general"), QStringLiteral("#generos"),
                                           QStringLiteral("#agenda")}));
        saveSnapshot(&d, QStringLiteral("quick_switcher"));
        // Up from row 0 of three wraps to row 2, and Down from there returns to 0.
        QTest::keyClick(d.field(), Qt::Key_Up);
        QCOMPARE(d.selected(), 2);
        QTest::keyClick(d.field(), Qt::Key_Down);
        QCOMPARE(d.selected(), 0);
        QTest::keyClick(d.field(), Qt::Key_Down);
        QCOMPARE(d.selected(), 1);
        // The query is now "gene", which "#agenda" does not contain, and the selection falls back
        // from row 1 to row 0.
        QTest::keyClicks(d.field(), QStringLiteral("e"));
        QCOMPARE(d.selected(), 0);
        QCOMPARE(d.results(),
                 (QStringList{QStringLiteral("#general"), QStringLiteral("#generos")}));
        QTest::keyClick(d.field(), Qt::Key_Down);
        QTest::keyClick(d.field(), Qt::Key_Return);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(d.chosen(), QStringLiteral("#generos"));
    }

    void noResults()
    {
        QuickSwitcherDialog d({QStringLiteral("#sala")}, {}, ColorTheme());
        d.show();
        QTest::keyClicks(d.field(), QStringLiteral("xyz"));
        QVERIFY(d.results().isEmpty());
        QVERIFY(showsNoResults(d));
        QTest::keyClick(d.field(), Qt::Key_Return);
        QVERIFY(d.isVisible());
        QVERIFY(d.chosen().isEmpty());
        QTest::keyClick(d.field(), Qt::Key_Escape);
        QVERIFY(!d.isVisible());
        QVERIFY(d.chosen().isEmpty());
    }

    void aClickChooses()
    {
        QuickSwitcherDialog d({QStringLiteral("#sala"), QStringLiteral("ana")}, {}, ColorTheme());
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        auto *list = d.findChild<QListWidget *>();
        QVERIFY(list);
        const QRect r = list->visualItemRect(list->item(1));
        // Item rectangles are in viewport coordinates, so the click must go to the viewport, not
        // to the list itself.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
        QCOMPARE(d.chosen(), QStringLiteral("ana"));
    }
};

QTEST_MAIN(TestQuickSwitcherDialog)
#include "tst_quick_switcher_dialog.moc"
