// The home-screen banner: its text, and each button running its own action only.
#include "ui/home_screen_prompt.h"

#include <QPushButton>
#include <QTest>

class TestHomeScreenPrompt : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void buttonsRunTheirActions_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("ran");
        QTest::newRow("Añadir") << "Añadir"
                                << "add";
        QTest::newRow("Ahora no") << "Ahora no"
                                  << "dismiss";
    }
    void buttonsRunTheirActions()
    {
        QFETCH(QString, button);
        QFETCH(QString, ran);
        QStringList calls;
        // Both actions write to the same list, so a button that runs the wrong one, or both, shows
        // up in the comparison at the end.
        HomeScreenPrompt prompt([&calls] { calls << QStringLiteral("add"); },
                                [&calls] { calls << QStringLiteral("dismiss"); });
        prompt.resize(640, 60);
        prompt.show();
        QVERIFY(QTest::qWaitForWindowExposed(&prompt));
        QCOMPARE(prompt.text(),
                 QStringLiteral("Añade Parlanet a la pantalla de inicio para usarlo como app"));
        // Any text other than the add button's selects the dismiss button, so the next check
        // confirms that the button found really carries the row's text.
        QPushButton *b =
            button == prompt.addButton()->text() ? prompt.addButton() : prompt.dismissButton();
        QCOMPARE(b->text(), button);
        // The accessible name must equal the visible text, so that assistive tools announce what
        // is on screen.
        QCOMPARE(b->accessibleName(), button);
        QTest::mouseClick(b, Qt::LeftButton);
        // The list must hold exactly one entry, so a click that ran its action twice would fail
        // too.
        QCOMPARE(calls, QStringList{ran});
    }
};

QTEST_MAIN(TestHomeScreenPrompt)
#include "tst_home_screen_prompt.moc"
