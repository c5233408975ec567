// "Libreta social" as a user meets it: opened from the chat screen, contacts added, grouped,
// tagged, noted and starred, filters and search, export and import, and what a restart keeps.
#include "screens/chat/chat_screen.h"
#include "screens/people/contact_dialogs.h"
#include "screens/people/contacts_screen.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/chat/chat_screen_state.h"
#include "state/people/contact_book_notifier.h"
#include "state/people/people_state.h"
#include "support/snapshot.h"
#include "support/temp_home.h"
#include "support/widget_test_kit.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// Looks through the top-level windows for a visible one with the wanted type and object name, and
// gives null if there is none. Hidden ones are skipped, so a dialog that was closed but not yet
// deleted is not taken for a new one with the same name.
template<typename T> T *dialogNamed(const QString &name)
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *d = qobject_cast<T *>(w); d && d->isVisible() && d->objectName() == name)
            return d;
    }
    return nullptr;
}

// Collects the raw text of the labels not hidden inside the root. Visibility is judged relative to
// the root, so the result does not depend on whether the root itself is on screen.
QStringList texts(QWidget *root)
{
    QStringList out;
    for (QLabel *l : root->findChildren<QLabel *>()) {
        if (l->isVisibleTo(root))
            out.append(l->text());
    }
    return out;
}

// Waits for the named dialog, replaces its text and confirms. It does not wait for the dialog to
// close, so the caller can check either outcome: a rejected text leaves it open, an accepted one
// closes it.
void prompt(const QString &dialog, const QString &text)
{
    ContactPromptDialog *d = nullptr;
    QTRY_VERIFY((d = dialogNamed<ContactPromptDialog>(dialog)));
    d->field()->setText(text);
    d->confirmButton()->click();
}

// Finds the row's menu button by its accessible name and the action by its data value, not by its
// text, which can change ("Añadir nota" becomes "Editar nota"). The nick must match exactly, case
// included. Gives null when the row or the action does not exist; callers look the action up again
// after each change instead of keeping the pointer.
QAction *rowAction(ContactsScreen *screen, const QString &nick, const QString &value)
{
    for (QToolButton *b : screen->findChildren<QToolButton *>()) {
        if (b->accessibleName() == QStringLiteral("Acciones de ") + nick && b->menu()) {
            for (QAction *a : b->menu()->actions()) {
                if (a->data().toString() == value)
                    return a;
            }
        }
    }
    return nullptr;
}

} // namespace

// The tests work on real screens over an AppState with no server connection. One long test follows
// a user from an empty book to a restart, each step relying on the contacts, groups and notes left
// by the one before; a short one covers the main menu. Both use the same preferences file, so a
// test that adds contacts must not run ahead of the one that expects an empty book.
class TestContactsScreen : public QObject
{
    Q_OBJECT

    TempHome m_home;

    // The path is the same on every call, which is what makes a second AppState act as a restart:
    // it reads what the first one wrote.
    std::unique_ptr<AppState> makeApp()
    {
        AppStateOptions o;
        o.preferencesPath = m_home.configPath() + QStringLiteral("/contacts.json");
        return std::make_unique<AppState>(std::move(o));
    }

private Q_SLOTS:
    void aNewUserBuildsABookThatSurvivesARestart()
    {
        auto app = makeApp();
        ChatScreen chat(*app);
        chat.resize(1000, 700);
        chat.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chat));

        // Ctrl+Shift+A, and the main menu's entry.
        QTest::keyClick(&chat, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
        ContactsScreen *screen = chat.contactsScreen();
        QVERIFY(screen);
        QTRY_VERIFY(screen->isVisible());
        QCOMPARE(screen->windowTitle(), QStringLiteral("Libreta social"));
        QCOMPARE(screen->emptyText(),
                 QStringLiteral("Aún no tienes contactos.\nToca + para añadir el primero."));
        // The row of groups is hidden while there are none, and appears with the first one below.
        QVERIFY(!screen->groupRow()->isVisible());

        auto *add = screen->findChild<QToolButton *>(QStringLiteral("addContactButton"));
        add->click();
        // A name of blanks is not accepted and the dialog stays open. The next call types into
        // that same dialog, where "  Ana " is accepted and trimmed.
        prompt(QStringLiteral("addContactDialog"), QStringLiteral("   "));
        QVERIFY(dialogNamed<ContactPromptDialog>(QStringLiteral("addContactDialog")));
        prompt(QStringLiteral("addContactDialog"), QStringLiteral("  Ana "));
        QTRY_VERIFY(!dialogNamed<ContactPromptDialog>(QStringLiteral("addContactDialog")));
        // "ANA" is the same contact as "Ana": the dialog closes as usual, but the book keeps one
        // entry with its first spelling.
        for (const char *nick : {"beto", "Carla", "ANA"}) {
            add->click();
            prompt(QStringLiteral("addContactDialog"), QString::fromUtf8(nick));
            QTRY_VERIFY(!dialogNamed<ContactPromptDialog>(QStringLiteral("addContactDialog")));
        }
        // The order ignores case; by character code "Carla" would come before "beto".
        QCOMPARE(screen->shownNicks(), (QStringList{"Ana", "beto", "Carla"}));
        // This reference is used until the end of the test, so it sees each change made through
        // the screen. It belongs to the first app, which has to stay alive as long.
        ContactBookNotifier &book = PeopleState::of(*app).contacts();
        QVERIFY(book.value().contacts.at(0).firstMet);

        screen->findChild<QToolButton *>(QStringLiteral("newGroupButton"))->click();
        prompt(QStringLiteral("newGroupDialog"), QStringLiteral("Radio"));
        QTRY_VERIFY(screen->groupRow()->isVisible());
        screen->findChild<QToolButton *>(QStringLiteral("newGroupButton"))->click();
        prompt(QStringLiteral("newGroupDialog"), QStringLiteral("Vacío"));
        QTRY_COMPARE(book.value().groups, (QStringList{"Radio", "Vacío"}));
        QPushButton *all = nullptr;
        // Lets pending updates of the group row run before its buttons are searched; the
        // visibility test then skips buttons no longer shown.
        QApplication::processEvents();
        for (QPushButton *b : screen->groupRow()->findChildren<QPushButton *>()) {
            if (b->text() == QStringLiteral("Todos") && b->isVisible())
                all = b;
        }
        QVERIFY(all && all->isChecked());

        // The row menu: group, tag, note, favourite.
        rowAction(screen, QStringLiteral("beto"), QStringLiteral("group"))->trigger();
        ContactGroupDialog *groups = nullptr;
        QTRY_VERIFY((groups = dialogNamed<ContactGroupDialog>(QStringLiteral("groupDialog"))));
        QCOMPARE(groups->windowTitle(), QStringLiteral("Grupo de beto"));
        // Choice 1 is the first group, "Radio". Choice 0, used further down, takes the contact out
        // of its group.
        groups->choose(1);
        QTRY_COMPARE(book.find(QStringLiteral("beto"))->group, QStringLiteral("Radio"));

        rowAction(screen, QStringLiteral("beto"), QStringLiteral("tag"))->trigger();
        prompt(QStringLiteral("tagDialog"), QStringLiteral(" vet "));
        QTRY_COMPARE(book.find(QStringLiteral("beto"))->tags, QStringList{"vet"});

        // The action's text tells whether the contact already has a note, so it changes once the
        // note is saved.
        QCOMPARE(rowAction(screen, QStringLiteral("Carla"), QStringLiteral("note"))->text(),
                 QStringLiteral("Añadir nota"));
        rowAction(screen, QStringLiteral("Carla"), QStringLiteral("note"))->trigger();
        ContactNoteDialog *note = nullptr;
        QTRY_VERIFY((note = dialogNamed<ContactNoteDialog>(QStringLiteral("noteDialog"))));
        // The markup in the note is only text: the row's label and the restored book must give
        // back the same characters, neither stripped nor escaped.
        note->field()->setPlainText(QStringLiteral("Toca el bajo <b>los</b> jueves"));
        note->confirmButton()->click();
        QTRY_COMPARE(rowAction(screen, QStringLiteral("Carla"), QStringLiteral("note"))->text(),
                     QStringLiteral("Editar nota"));
        QVERIFY(texts(screen).contains(QStringLiteral("📝 Toca el bajo <b>los</b> jueves")));

        rowAction(screen, QStringLiteral("Carla"), QStringLiteral("favorite"))->trigger();
        // Favourites come first, and the rest keep their alphabetical order.
        QTRY_COMPARE(screen->shownNicks(), (QStringList{"Carla", "Ana", "beto"}));

        // Filters and search.
        screen->favoritesSwitch()->click();
        QCOMPARE(screen->shownNicks(), QStringList{"Carla"});
        screen->favoritesSwitch()->click();
        // This word appears only in Carla's note and the next one only in beto's tag, so the
        // search covers notes and tags as well as nicks, ignoring case.
        typeInto(screen->searchField(), QStringLiteral("JUEVES"));
        QCOMPARE(screen->shownNicks(), QStringList{"Carla"});
        typeInto(screen->searchField(), QStringLiteral("VET"));
        QCOMPARE(screen->shownNicks(), QStringList{"beto"});
        typeInto(screen->searchField(), QStringLiteral("zzz"));
        QCOMPARE(screen->emptyText(), QStringLiteral("Sin resultados"));
        screen->searchField()->clear();
        // A group without contacts gives the same text as a search without results; the text for
        // an empty book is kept for a book with no contacts.
        screen->selectGroup(QStringLiteral("Vacío"));
        QCOMPARE(screen->emptyText(), QStringLiteral("Sin resultados"));
        // Takes the group filter off again, since later checks expect the whole book to be shown.
        screen->selectGroup(std::nullopt);

        QVERIFY2(unnamedControls(screen).isEmpty(), qPrintable(unnamedControls(screen).join('\n')));
        QApplication::processEvents();
        saveSnapshot(screen, QStringLiteral("contacts_screen"));

        // The sheet, and removing the group from it.
        screen->openContactSheet(QStringLiteral("beto"));
        // The sheet is only known here as a QDialog, so its object name is what tells it from
        // other dialogs.
        QDialog *sheet = nullptr;
        QTRY_VERIFY((sheet = dialogNamed<QDialog>(QStringLiteral("contactSheet"))));
        QVERIFY(texts(sheet).contains(QStringLiteral("Grupo: Radio")));
        QVERIFY(unnamedControls(sheet).isEmpty());
        saveSnapshot(sheet, QStringLiteral("contact_sheet"));
        sheet->close();
        rowAction(screen, QStringLiteral("beto"), QStringLiteral("group"))->trigger();
        QTRY_VERIFY((groups = dialogNamed<ContactGroupDialog>(QStringLiteral("groupDialog"))));
        groups->choose(0);
        QTRY_VERIFY(!book.find(QStringLiteral("beto"))->group);
        screen->openContactSheet(QStringLiteral("beto"));
        QTRY_VERIFY((sheet = dialogNamed<QDialog>(QStringLiteral("contactSheet"))));
        // contains() on a list compares whole entries. Joining the labels first makes it a search
        // for the prefix anywhere, so a line for any group would be found.
        QVERIFY(!texts(sheet).join('|').contains(QStringLiteral("Grupo: ")));
        sheet->close();

        // Export, then import the file into the same book: counted, nothing doubled.
        const QString folder = m_home.path() + QStringLiteral("/Documentos");
        // Keeps the exported file inside the temporary home, in a folder where exactly one JSON
        // file is expected.
        screen->setExportFolder(folder);
        screen->exportBook();
        QCOMPARE(screen->noticeText(), QStringLiteral("Libreta exportada (JSON)"));
        const QStringList files = QDir(folder).entryList({QStringLiteral("*.json")});
        QCOMPARE(files.size(), 1);
        // Stands in for the file dialog. It captures the folder and the file list by reference,
        // and both live until the end of the test.
        screen->setImportPicker([&] { return QDir(folder).filePath(files.first()); });
        screen->importBook();
        // The notice counts the contacts in the file, not the new ones: 3 are reported although
        // the book already had them and still holds 3.
        QCOMPARE(screen->noticeText(), QStringLiteral("Importados 3 contactos"));
        QCOMPARE(book.value().contacts.size(), 3);
        screen->setImportPicker([] { return QString(); }); // cancelled: nothing said
        screen->importBook();
        QCOMPARE(screen->noticeText(), QStringLiteral("Importados 3 contactos"));

        // "Abrir privado" opens the conversation and closes the book.
        rowAction(screen, QStringLiteral("Carla"), QStringLiteral("query"))->trigger();
        // The conversation is opened under the nick in lower case, while the book keeps "Carla".
        QTRY_COMPARE(chat.screenState().openTarget(),
                     std::optional<QString>(QStringLiteral("carla")));
        QTRY_VERIFY(!chat.contactsScreen());

        // Delete, then a restart.
        chat.openContacts();
        // The earlier screen closed with the private chat, so the pointer must be fetched again
        // before it is used.
        screen = chat.contactsScreen();
        rowAction(screen, QStringLiteral("Ana"), QStringLiteral("delete"))->trigger();
        QTRY_COMPARE(screen->shownNicks(), (QStringList{"Carla", "beto"}));
        screen->close();
        // Writes pending changes to disk now. Without it the second AppState could read a file
        // that lacks the last ones, such as the deletion.
        QVERIFY(app->preferences().flush());

        auto again = makeApp();
        ContactBookNotifier &restored = PeopleState::of(*again).contacts();
        // The first app is still alive, so the restored lists can be compared directly with the
        // ones in memory.
        QCOMPARE(restored.value().contacts, book.value().contacts);
        QCOMPARE(restored.value().groups, book.value().groups);
        // Notes are read from their own store, not from the contact, and are found whatever the
        // case of the nick.
        QCOMPARE(PeopleState::of(*again).notes().note(QStringLiteral("CARLA")),
                 QStringLiteral("Toca el bajo <b>los</b> jueves"));
    }

    void theMainMenuOffersTheBook()
    {
        auto app = makeApp();
        ChatScreen chat(*app);
        // The menu can be built without showing the screen. Its entries are recognised by their
        // data value, the same value that onMenuSelected() receives below.
        QMenu *menu = chat.buildMainMenu(&chat);
        QAction *entry = nullptr;
        for (QAction *a : menu->actions()) {
            if (a->data().toString() == QStringLiteral("contacts"))
                entry = a;
        }
        QVERIFY(entry);
        QCOMPARE(entry->text(), QStringLiteral("Libreta social"));
        chat.onMenuSelected(QStringLiteral("contacts"));
        QVERIFY(chat.contactsScreen());
        QTRY_VERIFY(chat.contactsScreen()->isVisible());
        chat.contactsScreen()->close();
        // The menu was built with the screen as its parent; deleting it here simply ends it
        // earlier, and Qt then removes it from the parent's children.
        delete menu;
    }
};

QTEST_MAIN(TestContactsScreen)
#include "tst_contacts_screen.moc"
