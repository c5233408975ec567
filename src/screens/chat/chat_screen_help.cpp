// The chat screen's support: the help centre, remote support, the error report, the credits.
#include "screens/chat/chat_screen.h"

#include "screens/help/error_report_dialog.h"
#include "screens/help/help_center_sheet.h"
#include "screens/help/remote_support_dialog.h"
#include "screens/login/login_dialogs.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/chat/chat_screen_state.h"

#include <QTimer>

// Opens the four support windows as children of the chat screen. Each window deletes itself when
// closed, so a returned pointer is good only while its window is open. The help centre is the hub:
// its signals lead on to the help channel, remote support and the error report. Outcomes come back
// as short notices on the chat screen.
HelpCenterSheet *ChatScreen::openHelpCenter()
{
    auto *sheet = new HelpCenterSheet(m_app.irc().network().supportTicketsUrl, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(sheet, &HelpCenterSheet::joinHelpChannelRequested, this, [this] {
        m_state->openChannel(QStringLiteral("Ayuda"));
        showNotice(QStringLiteral("Uniéndote al canal #Ayuda..."), 2000);
    });
    // The wait lets the click's own handling return before the next window opens. The screen is
    // the timer's context, so the call is dropped if the screen is destroyed within those 100 ms.
    connect(sheet, &HelpCenterSheet::remoteSupportRequested, this,
            [this] { QTimer::singleShot(100, this, [this] { openRemoteSupport(); }); });
    connect(sheet, &HelpCenterSheet::errorReportRequested, this,
            [this] { openErrorReport(m_app.irc().nick()); });
    sheet->open();
    return sheet;
}

RemoteSupportDialog *ChatScreen::openRemoteSupport()
{
    auto *dialog = new RemoteSupportDialog(
        m_app.irc().network().remoteSupportUrl,
        [this] {
            showNotice(QStringLiteral("Puedes unirte manualmente a #Ayuda o #cau desde la lista de "
                                      "canales"),
                       3000);
        },
        this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

ErrorReportDialog *ChatScreen::openErrorReport(const QString &nick)
{
    IRCService &irc = m_app.irc();
    // The dialog gets the nick twice: as a function that reads the service's nick at each call,
    // and as the fixed value the caller passed. The function holds a reference, so the IRC service
    // must outlive the dialog.
    auto *dialog = new ErrorReportDialog(
        m_app.network(), irc.network().webApiBase, [&irc] { return irc.nick(); }, nick, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &ErrorReportDialog::sent, this,
            [this](const QString &message) { showNotice(message, 4000, 1); });
    dialog->open();
    return dialog;
}

CreditsDialog *ChatScreen::openCredits()
{
    auto *dialog = new CreditsDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}
