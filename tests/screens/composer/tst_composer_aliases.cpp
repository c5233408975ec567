// Aliases driven from the composer like a user: defined and run by typing, suggested beside
// the built-in commands, listed and deleted in their dialog, a password never kept.
#include "screens/composer/alias_list_dialog.h"
#include "screens/composer/composer_area.h"
#include "screens/composer/composer_test_base.h"
#include "screens/composer/composer_input_field.h"
#include "screens/composer/composer_suggestions.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/composer/command_alias_store.h"
#include "support/scripted_irc_peer.h"
#include "support/snapshot.h"
#include "support/temp_home.h"
#include "support/test_kit.h"
#include "ui/theme.h"
#include "ui/toast_notice.h"

#include <QPointer>
#include <QRandomGenerator>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

// Each slot gets a new state with its own preferences file, so aliases defined in one test are not
// there in the next. The tests go in through typed commands or straight through the alias store,
// and look at the result on the wire, in the notice, in the history and in the store.
class TestComposerAliases : public ComposerTestBase
{
    Q_OBJECT

    void typeAndSend(const QString &text)
    {
        // Emptied first, or text left by an earlier step would run together with the new command.
        m_composer->setInputText(QString());
        QTest::keyClicks(m_composer->input(), text);
        QTest::keyClick(m_composer->input(), Qt::Key_Return);
    }
    // Null while the composer has no such dialog, which is why the caller checks it before use.
    AliasListDialog *openDialog() const { return m_composer->findChild<AliasListDialog *>(); }

private Q_SLOTS:
    void init()
    {
        startComposer();
    }

    void cleanup() { stopComposer(); }

    void definedAndRunByTyping()
    {
        // ${1} stands for the first word after the alias, so "/saluda Ana" becomes "/me saluda a
        // Ana" and leaves as an action.
        typeAndSend(QStringLiteral("/alias saluda /me saluda a ${1}"));
        QCOMPARE(toastText(), QStringLiteral("Alias /saluda guardado: /me saluda a ${1}"));
        typeAndSend(QStringLiteral("/saluda Ana"));
        // The literal is split after \x01 because a hex escape swallows every hex digit that
        // follows: the A and C of ACTION would become part of it.
        const QString action = QStringLiteral("PRIVMSG #sala :\x01"
                                              "ACTION saluda a Ana\x01");
        QCOMPARE(waitLine(action), action);
        // Up brings back what was typed, not what the alias made of it.
        QCOMPARE(m_composer->inputHistory().entries(QStringLiteral("#sala")).last(),
                 QStringLiteral("/saluda Ana"));
    }

    void aPasswordInATemplateIsRefusedAndNotKept()
    {
        typeAndSend(QStringLiteral("/alias id /msg NickServ identify secreto"));
        QCOMPARE(toastText(), QStringLiteral("Un alias no puede guardar contraseñas"));
        QVERIFY(m_state->commandAliases().value().isEmpty());
        for (const QString &entry : m_composer->inputHistory().entries(QStringLiteral("#sala")))
            QVERIFY2(!entry.contains(QLatin1String("secreto")), qPrintable(entry));
        // Reads the saved setting itself, so a password written to disk but missing from the store
        // would still be noticed.
        QVERIFY(!m_state->preferences()
                     .getString(QStringLiteral("irc_command_aliases"))
                     .contains(QLatin1String("secreto")));
    }

    void suggestedAfterTheBuiltInCommands()
    {
        // Set in the store directly, so no typed /alias lands in the field or the history first.
        m_state->commandAliases().set(QStringLiteral("jaja"), QStringLiteral("me parto"));
        QTest::keyClicks(m_composer->input(), QStringLiteral("/j"));
        ComposerSuggestionList *list = m_composer->suggestions();
        QVERIFY(list->isVisible());
        const QList<CommandEntry> entries = list->entries();
        QVERIFY(entries.size() >= 2);
        QVERIFY(entries.first().description != QStringLiteral("Alias: me parto"));
        QCOMPARE(entries.last().command, QStringLiteral("jaja"));
        QCOMPARE(entries.last().description, QStringLiteral("Alias: me parto"));
        // With no row selected, Up goes to the last one, which is the alias; Enter then fills it
        // in with a space after it, ready for arguments, instead of running it.
        QTest::keyClick(m_composer->input(), Qt::Key_Up);
        QTest::keyClick(m_composer->input(), Qt::Key_Return);
        QCOMPARE(m_composer->input()->text(), QStringLiteral("/jaja "));
    }

    void listedAndDeletedInTheDialog()
    {
        // Stored as b, then a: the dialog is expected to list them by name and not by the order
        // they were added.
        m_state->commandAliases().set(QStringLiteral("b"), QStringLiteral("/me baila"));
        m_state->commandAliases().set(QStringLiteral("a"), QStringLiteral("hola a todos"));
        typeAndSend(QStringLiteral("/alias"));
        // A guarded pointer, since closing may destroy the dialog; the wait after the click
        // accepts it either gone or hidden.
        QPointer<AliasListDialog> dialog = openDialog();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Alias de comandos (/alias)"));
        QCOMPARE(dialog->rows(), (QStringList{QStringLiteral("/a: hola a todos"),
                                              QStringLiteral("/b: /me baila")}));
        saveSnapshot(dialog, QStringLiteral("alias_list_dialog"));
        QToolButton *remove = dialog->deleteButtons().first();
        QCOMPARE(remove->accessibleName(), QStringLiteral("Eliminar /a"));
        QVERIFY(remove);
        QCOMPARE(remove->toolTip(), QStringLiteral("Eliminar"));
        QTest::mouseClick(remove, Qt::LeftButton);
        QTRY_VERIFY(!dialog || !dialog->isVisible());
        QCOMPARE(toastText(), QStringLiteral("Alias /a eliminado"));
        QCOMPARE(m_state->commandAliases().value().keys(), QStringList{QStringLiteral("b")});

        // Removes the last alias, so the next /alias has nothing to list and answers with a
        // notice.
        typeAndSend(QStringLiteral("/unalias b"));
        typeAndSend(QStringLiteral("/alias"));
        QCOMPARE(toastText(),
                 QStringLiteral("No hay aliases. Crea uno: /alias <nombre> <plantilla>"));
    }
};

// The test class is declared in this source file, so its moc output has to be included below it.
QTEST_MAIN(TestComposerAliases)
#include "tst_composer_aliases.moc"
