/*
 * Exports the open conversation to a file through a chain of dialogs that do not block. The
 * messages, name and folder are fixed when the export starts, then the user picks a format and,
 * for the encrypted one, gives a key. Every path ends in one shared write step that reports the
 * result as a notice on the screen.
 */
#include "screens/chat/chat_screen.h"

#include "screens/people/export_dialogs.h"
#include "state/app/app_state.h"
#include "state/chat/chat_screen_state.h"
#include "state/chat/messages_notifier.h"
#include "state/export/conversation_export.h"

#include <QPointer>
#include <QStandardPaths>

void ChatScreen::exportConversation()
{
    const std::optional<QString> open = m_state->openTarget();
    if (!open)
        return;
    const QString name = *open;
    // Taken once and captured by value, so messages that arrive while the dialogs are open are not
    // in the file.
    const QList<ChatMessage> messages =
        ConversationExport::messagesOf(m_app.messages().messages(), name);
    if (messages.isEmpty()) {
        showNotice(QStringLiteral("No hay mensajes para exportar"), 4000);
        return;
    }
    // A folder set in m_exportFolder wins over the user's documents folder.
    const QString folder = m_exportFolder.isEmpty()
                               ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                               : m_exportFolder;
    QPointer<ChatScreen> self(this);
    auto write = [self, messages, name, folder](ConversationExport::Format format,
                                                const QString &key) {
        if (!self)
            return;
        const auto r = ConversationExport::exportConversation(messages, name, format, folder, key);
        // An empty file name is how a failed export is told apart from a finished one.
        if (r.fileName.isEmpty())
            self->showNotice(QStringLiteral("No se pudo exportar la conversación"), 4000, 2);
        else if (format == ConversationExport::Format::encrypted)
            self->showNotice(QStringLiteral("Logs encriptados exportados correctamente. Guarda "
                                            "la clave de forma segura."),
                             5000, 1);
        else
            self->showNotice(QStringLiteral("Conversación exportada a: ") + r.fileName, 3000, 1);
    };
    auto *formats = new ExportFormatDialog(this);
    connect(formats, &ExportFormatDialog::chosen, this,
            [self, write](ConversationExport::Format format) {
                if (!self)
                    return;
                // Only the encrypted format needs the second dialog; the others are written at
                // once with an empty key.
                if (format != ConversationExport::Format::encrypted) {
                    write(format, {});
                    return;
                }
                auto *keyDialog = new ExportKeyDialog(self);
                QObject::connect(keyDialog, &ExportKeyDialog::keyGiven, self,
                                 [write](const QString &key) {
                                     write(ConversationExport::Format::encrypted, key);
                                 });
                keyDialog->open();
            });
    formats->open();
}
