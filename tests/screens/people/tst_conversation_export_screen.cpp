// Ctrl+E on the chat screen: the form is asked, the key for the encrypted form must be long
// enough, the file lands in the export folder and the user is told.
#include "screens/chat/chat_screen.h"
#include "screens/people/export_dialogs.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/chat/chat_screen_state.h"
#include "state/chat/messages_notifier.h"
#include "state/export/conversation_export.h"
#include "support/temp_home.h"
#include "support/widget_test_kit.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

// One test goes through the export in the order a user could: nothing to export, no conversation
// open, HTML, then the encrypted form. Messages are put straight into the state, so no server is
// needed, and the files written are read back from a folder in the temporary home.
class TestConversationExportScreen : public QObject
{
    Q_OBJECT

    TempHome m_home;

private Q_SLOTS:
    void ctrlEExportsTheOpenConversation()
    {
        AppStateOptions o;
        o.preferencesPath = m_home.configPath() + QStringLiteral("/x.json");
        AppState app(std::move(o));
        ChatScreen chat(app);
        const QString folder = m_home.path() + QStringLiteral("/Documentos");
        chat.setExportFolder(folder);
        chat.screenState().openInitialTarget();
        // Both chats are created without a connection. "#vacia" stays without messages for the
        // refusal below, and "#sala" gets its message later.
        app.irc().ensureChat(QStringLiteral("#sala"));
        app.irc().ensureChat(QStringLiteral("#vacia"));
        chat.screenState().setCurrent(QStringLiteral("#vacia"));
        chat.resize(1000, 700);
        chat.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chat));
        chat.rebuildNow();

        QTest::keyClick(&chat, Qt::Key_E, Qt::ControlModifier);
        // Checked at once, without waiting: an empty conversation is refused with a notice before
        // a format is asked for.
        QCOMPARE(chat.noticeText(), QStringLiteral("No hay mensajes para exportar"));
        // With no conversation open, the menu entry is disabled and its tooltip gives the reason.
        // The menu is built anew for each check, after the state has been set.
        chat.screenState().setCurrent(std::nullopt);
        {
            QMenu *menu = chat.buildMainMenu(&chat);
            for (QAction *a : menu->actions()) {
                if (a->data().toString() == QStringLiteral("export")) {
                    QVERIFY(!a->isEnabled());
                    QCOMPARE(a->toolTip(), QStringLiteral("Abre una conversación para exportarla"));
                }
            }
            delete menu;
        }

        // The text has angle brackets, an ampersand, quotes and an accented letter, the characters
        // that HTML escaping and the encoding could spoil.
        app.messages().setMessages(
            {ChatMessage(QStringLiteral("ana"), QStringLiteral("#sala"),
                         QStringLiteral("<i>hola</i> & \"adiós\""), Timestamp::now())});
        chat.screenState().setCurrent(QStringLiteral("#sala"));
        // Typing in the composer: Ctrl+E still exports rather than moving the caret.
        auto *composer = new QPlainTextEdit;
        chat.setConversationView(new QWidget, composer);
        chat.rebuildNow();
        composer->setFocus();
        QTRY_VERIFY(composer->hasFocus());
        // The key goes to the text field itself, which has its own use for Ctrl+E, so this shows
        // that the shortcut gets there first.
        QTest::keyClick(composer, Qt::Key_E, Qt::ControlModifier);
        ExportFormatDialog *formats = nullptr;
        QTRY_VERIFY((formats = visibleDialog<ExportFormatDialog>()));
        QVERIFY(unnamedControls(formats).isEmpty());
        formats->choose(ConversationExport::Format::html);
        // Only the start of the name is compared, as the rest is not fixed. The "#" of the channel
        // does not appear in it.
        QTRY_VERIFY(
            chat.noticeText().startsWith(QStringLiteral("Conversación exportada a: irc_sala_")));
        QStringList files = QDir(folder).entryList({QStringLiteral("*.html")});
        QCOMPARE(files.size(), 1);
        QFile html(QDir(folder).filePath(files.first()));
        QVERIFY(html.open(QIODevice::ReadOnly));
        // The comparison is on bytes: the accented letter must be its two UTF-8 bytes, and the
        // brackets, ampersand and quotes must appear as entities.
        QVERIFY(html.readAll().contains(
            "&lt;ana&gt; &lt;i&gt;hola&lt;/i&gt; &amp; &quot;adi\xc3\xb3s&quot;</p>"));

        // The main menu's entry, the same action.
        QMenu *menu = chat.buildMainMenu(&chat);
        QAction *entry = nullptr;
        for (QAction *a : menu->actions()) {
            if (a->data().toString() == QStringLiteral("export"))
                entry = a;
        }
        QVERIFY(entry && entry->isEnabled());
        QCOMPARE(entry->text(), QStringLiteral("Exportar conversación"));
        delete menu;
        // Passes the entry's value directly, as choosing it in the menu would. Unlike HTML, the
        // encrypted format leads to a second dialog.
        chat.onMenuSelected(QStringLiteral("export"));
        QTRY_VERIFY((formats = visibleDialog<ExportFormatDialog>()));
        formats->choose(ConversationExport::Format::encrypted);
        ExportKeyDialog *key = nullptr;
        QTRY_VERIFY((key = visibleDialog<ExportKeyDialog>()));
        // Five characters are too few: the button stays disabled and its tooltip is not empty. The
        // 15 characters typed next are accepted.
        key->field()->setText(QStringLiteral("corta"));
        QVERIFY(!key->confirmButton()->isEnabled());
        QVERIFY(!key->confirmButton()->toolTip().isEmpty());
        key->field()->setText(QStringLiteral("una clave larga"));
        key->confirmButton()->click();
        QTRY_COMPARE(chat.noticeText(),
                     QStringLiteral("Logs encriptados exportados correctamente. Guarda la clave "
                                    "de forma segura."));
        // The HTML file is still in the same folder, so the filter by extension picks out the new
        // one.
        files = QDir(folder).entryList({QStringLiteral("*.enc")});
        QCOMPARE(files.size(), 1);
        QFile enc(QDir(folder).filePath(files.first()));
        QVERIFY(enc.open(QIODevice::ReadOnly));
        const auto plain =
            ConversationExport::decrypt(enc.readAll(), QStringLiteral("una clave larga"));
        // The result can be empty, so it is checked before it is read. Getting the text back with
        // the same key shows that the key typed in the dialog is the one used.
        QVERIFY(plain);
        // Inside the file the channel keeps its "#", unlike in the file name.
        QVERIFY(plain->startsWith("IRC Chat Export - #sala\n"));
    }
};

QTEST_MAIN(TestConversationExportScreen)
#include "tst_conversation_export_screen.moc"
