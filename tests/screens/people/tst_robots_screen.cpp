// "Gestión de Robots": the built-in list on first start, add, edit and delete with their
// messages, and the dialogs' rules for blank fields.
#include "screens/chat/chat_screen.h"
#include "screens/people/custom_icon_picker.h"
#include "screens/people/robots_screen.h"
#include "state/people/role_icons.h"
#include "state/app/app_state.h"
#include "state/app/preference_store.h"
#include "state/people/people_state.h"
#include "state/people/robot_list_notifier.h"
#include "support/snapshot.h"
#include "support/temp_home.h"
#include "support/widget_test_kit.h"

#include <QApplication>
#include <QLineEdit>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

// Takes the robot list through its life: opened from the main menu, then changed through the add,
// edit and delete dialogs, with each change checked in the RobotListNotifier and again in the rows
// or notice of the screen. The notifier comes from PeopleState for the same app, so the test and
// the screen look at one list. Rows and dialogs may be updated or destroyed through the event
// loop, which is why some checks poll. A second case covers the icon picker inside the add dialog,
// and a third starts from an empty list.
class TestRobotsScreen : public QObject
{
    Q_OBJECT

    TempHome m_home;

    // Every app here uses the same preferences file, so what one case stores can reach the next.
    // The first case counts on the built-in list and therefore has to stay first.
    std::unique_ptr<AppState> makeApp()
    {
        AppStateOptions o;
        o.preferencesPath = m_home.configPath() + QStringLiteral("/robots.json");
        return std::make_unique<AppState>(std::move(o));
    }

private Q_SLOTS:
    void addEditDeleteFromTheMainMenu()
    {
        auto app = makeApp();
        ChatScreen chat(*app);
        QMenu *menu = chat.buildMainMenu(&chat);
        bool listed = false;
        // Identifier and caption must match on the same entry; two entries with one match each do
        // not count.
        for (QAction *a : menu->actions())
            listed |= a->data().toString() == QStringLiteral("robots") &&
                      a->text() == QStringLiteral("Gestión de Robots");
        delete menu;
        QVERIFY(listed);
        chat.onMenuSelected(QStringLiteral("robots"));
        RobotsScreen *screen = chat.robotsScreen();
        QVERIFY(screen);
        QTRY_VERIFY(screen->isVisible());
        QCOMPARE(screen->shownNicks().size(), 16);
        QCOMPARE(screen->shownNicks().first(), QStringLiteral("Parlanet"));

        RobotListNotifier &robots = PeopleState::of(*app).robots();
        // A blank nick keeps the dialog open; blanks in the host store no host part.
        RobotEditDialog *d = screen->showAddDialog();
        // Becomes null when the dialog is destroyed, which tells "saved and gone" from merely
        // hidden. After that d dangles until it is assigned again.
        QPointer<RobotEditDialog> guard(d);
        d->nickField()->setText(QStringLiteral("   "));
        d->saveButton()->click();
        QVERIFY(guard && d->isVisible());
        d->nickField()->setText(QStringLiteral(" stats "));
        d->hostField()->setText(QStringLiteral("   "));
        d->saveButton()->click();
        QTRY_VERIFY(!guard);
        QCOMPARE(screen->noticeText(), QStringLiteral("Robot \"stats\" añadido"));
        // The typed " stats " is trimmed and matches the robot already at index 3, so adding it
        // overwrites that entry and the size stays at 16.
        QCOMPARE(robots.value().at(3).nick, QStringLiteral("stats")); // replaced in place
        QVERIFY(!robots.value().at(3).host);
        QCOMPARE(robots.value().size(), 16);

        d = screen->showAddDialog();
        d->nickField()->setText(QStringLiteral("Vigia"));
        d->hostField()->setText(QStringLiteral(" 10.0.0. "));
        d->saveButton()->click();
        // Only the outer blanks go; the final dot is kept, so " 10.0.0. " is stored as "10.0.0.".
        QCOMPARE(robots.value().last().host, QStringLiteral("10.0.0."));
        QTRY_COMPARE(screen->shownNicks().last(), QStringLiteral("Vigia"));
        // Each row says how the robot is recognised: by its host, or by its nick alone.
        auto detectionTexts = [screen] {
            QStringList out;
            // Labels hidden within the screen are skipped, so only rows on show are counted.
            for (QLabel *l : screen->findChildren<QLabel *>(QStringLiteral("robotDetection")))
                if (l->isVisibleTo(screen))
                    out.append(l->text());
            return out;
        };
        // The 16 built-in robots plus Vigia.
        QTRY_COMPARE(detectionTexts().size(), 17);
        const QStringList detection = detectionTexts();
        QCOMPARE(detection.at(3), QStringLiteral("Detección por nick"));
        QCOMPARE(detection.last(), QStringLiteral("Host: 10.0.0."));

        d = screen->showEditDialog(robots.value().last());
        QCOMPARE(d->windowTitle(), QStringLiteral("Editar Robot: Vigia"));
        QCOMPARE(d->hostField()->text(), QStringLiteral("10.0.0."));
        d->nickField()->setText(QStringLiteral("Quirlo"));
        d->saveButton()->click();
        QCOMPARE(screen->noticeText(), QStringLiteral("Robot \"Quirlo\" actualizado"));
        // The edit changed the nick alone: the icon and the host of the entry are the same as
        // before.
        QCOMPARE(robots.value().count(RobotEntry{QStringLiteral("Quirlo"), QStringLiteral("🤖"),
                                                 QStringLiteral("10.0.0.")}),
                 1);
        // The list already held a robot with this nick. Renaming another to it keeps both rows,
        // unlike adding, which replaced "stats".
        QCOMPARE(screen->shownNicks().count(QStringLiteral("Quirlo")), 2);

        QVERIFY2(unnamedControls(screen).isEmpty(), qPrintable(unnamedControls(screen).join('\n')));
        QApplication::processEvents();
        // processEvents does not deliver deferred deletions when called outside an event loop, so
        // they are sent by hand. The passes before and after let the layout settle, and the
        // snapshot shows only current rows.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        saveSnapshot(screen, QStringLiteral("robots_screen"));

        // Delete asks first; "Cancelar" keeps the robot.
        screen->confirmDelete(robots.value().at(2));
        QMessageBox *box = nullptr;
        QTRY_VERIFY((box = visibleDialog<QMessageBox>()));
        QCOMPARE(box->text(), QStringLiteral("¿Eliminar el robot \"SeenAllBot\"?"));
        // The buttons are found by caption, which also checks the Spanish texts: with a wrong
        // caption nothing is clicked and the box stays open until the poll below fails.
        for (QAbstractButton *b : box->buttons()) {
            if (b->text() == QStringLiteral("Cancelar"))
                b->click();
        }
        QTRY_VERIFY(!visibleDialog<QMessageBox>());
        QCOMPARE(robots.value().at(2).nick, QStringLiteral("SeenAllBot"));
        // Index 2 is still the same robot because the cancelled attempt changed nothing.
        screen->confirmDelete(robots.value().at(2));
        QTRY_VERIFY((box = visibleDialog<QMessageBox>()));
        for (QAbstractButton *b : box->buttons()) {
            if (b->text() == QStringLiteral("Eliminar"))
                b->click();
        }
        QTRY_VERIFY(!screen->shownNicks().contains(QStringLiteral("SeenAllBot")));
        QCOMPARE(screen->noticeText(), QStringLiteral("Robot \"SeenAllBot\" eliminado"));
        screen->close();
    }

    // "Seleccionar icono" opens the per-nick icon picker for the typed nick; "Guardar" stores
    // the icon under the lower-cased nick, "Eliminar icono personalizado" removes it.
    void perNickIconFromTheRobotDialog()
    {
        auto app = makeApp();
        ChatScreen chat(*app);
        chat.openRobots();
        RobotsScreen *screen = chat.robotsScreen();
        QVERIFY(screen);
        RobotEditDialog *d = screen->showAddDialog();
        QVERIFY(d->iconButton()->isVisibleTo(d) && d->iconButton()->isEnabled());
        // The blanks around the nick must not reach the picker, whose title below shows the
        // trimmed name.
        d->nickField()->setText(QStringLiteral(" DadosBot "));
        d->iconButton()->click();
        auto *picker = d->findChild<CustomIconPicker *>();
        QVERIFY(picker);
        QTRY_VERIFY(picker->isVisible());
        QCOMPARE(picker->windowTitle(), QStringLiteral("Seleccionar Icono para DadosBot"));
        // With no icon stored, the preview falls back to the first letter of the nick.
        QCOMPARE(picker->previewText(), QStringLiteral("D"));
        // Nothing is chosen yet, so there is nothing to save, and nothing stored that could be
        // removed.
        QVERIFY(!picker->saveButton()->isEnabled());
        QVERIFY(!picker->removeButton()->isVisible());
        QCOMPARE(CustomIconPicker::emojis().size(), 239);
        // The zero-width joiner binds heart and fire into one emoji, which must stay a single
        // entry in the list.
        QVERIFY(CustomIconPicker::emojis().contains(QStringLiteral("❤️\u200d🔥")));
        // The repeated entry belongs to the expected list and counts towards the 239, so removing
        // duplicates would break both checks.
        QCOMPARE(CustomIconPicker::emojis().count(QStringLiteral("💋")), 2);
        QVERIFY(unnamedControls(picker).isEmpty());
        picker->cellFor(QStringLiteral("🤠"))->click();
        QCOMPARE(picker->previewText(), QStringLiteral("🤠"));
        saveSnapshot(picker, QStringLiteral("custom_icon_picker"));
        picker->saveButton()->click();
        CustomIconNotifier &icons = PeopleState::of(*app).customIcons();
        // Stored for "DadosBot" and found under "dadosbot". The icon is kept although the robot
        // itself has not been saved.
        QCOMPARE(icons.iconFor(QStringLiteral("dadosbot")), std::optional<QString>(QStringLiteral("🤠")));
        QCOMPARE(screen->noticeText(), QStringLiteral("Icono actualizado para DadosBot"));

        d->iconButton()->click();
        // The picker is looked up again on each poll, since the pointer from the first opening may
        // no longer be the one on show.
        QTRY_VERIFY(d->findChild<CustomIconPicker *>() && d->findChild<CustomIconPicker *>()->isVisible());
        picker = d->findChild<CustomIconPicker *>();
        QCOMPARE(picker->previewText(), QStringLiteral("🤠"));
        QVERIFY(picker->removeButton()->isVisible());
        picker->removeButton()->click();
        QVERIFY(!icons.iconFor(QStringLiteral("DadosBot")));
        QVERIFY(!picker->removeButton()->isVisible());
        QCOMPARE(screen->noticeText(),
                 QStringLiteral("Icono personalizado eliminado para DadosBot"));
        picker->close();
        d->close();
    }

    void emptyListStillOffersAdding()
    {
        auto app = makeApp();
        // Written before this case first asks PeopleState for the robots, so that the stored list
        // is already the empty one.
        app->preferences().setString(QStringLiteral("custom_robots"), QStringLiteral("[]"));
        RobotListNotifier &robots = PeopleState::of(*app).robots();
        // Loops over a copy, because removeRobot changes the list that value() gives access to.
        for (const RobotEntry &e : QList<RobotEntry>(robots.value()))
            robots.removeRobot(e.nick);
        // Built without a chat screen: the list and the host text are all it is given.
        RobotsScreen screen(robots, QStringLiteral("robot.parlanet.es"));
        screen.show();
        QVERIFY(screen.shownNicks().isEmpty());
        QVERIFY(!screen.findChild<QWidget *>(QStringLiteral("robotList"))->isVisible());
        RobotEditDialog *d = screen.showAddDialog();
        // The hint shows the host passed above with each part between the dots capitalised.
        QCOMPARE(d->hostField()->placeholderText(), QStringLiteral("Ej: Robot.Parlanet.Es"));
        d->nickField()->setText(QStringLiteral("Solo"));
        d->saveButton()->click();
        // The first robot added to an empty list must bring the rows back without reopening the
        // screen.
        QTRY_COMPARE(screen.shownNicks(), QStringList{"Solo"});
    }
};

QTEST_MAIN(TestRobotsScreen)
#include "tst_robots_screen.moc"
