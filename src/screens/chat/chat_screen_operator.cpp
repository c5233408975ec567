// The chat screen's operator and staff tools: the OPER login, the operator menu with its
// dialogs and results, and the staff panel, each behind the staff check.
#include "chat_screen.h"

#include "screens/moderation/operator_command_dialog.h"
#include "screens/moderation/operator_login_dialog.h"
#include "screens/moderation/operator_menu_sheet.h"
#include "screens/moderation/server_reply_dialog.h"
#include "screens/moderation/staff_admin_panel.h"
#include "services/irc/irc_service.h"
#include "services/irc/server_info_result.h"
#include "services/web/staff_check_service.h"
#include "state/app/app_state.h"
#include "state/app/preference_store.h"
#include "state/moderation/operator_commands.h"
#include "state/moderation/operator_feedback.h"
#include "state/people/people_state.h"
#include "ui/toast_notice.h"

#include "ui/external_link.h"
#include <QUrl>

// Connects the chat screen to the IRC operator events and opens the operator windows: login, menu,
// command dialogs, server replies and staff panel. A menu choice goes through runOperatorMenuEntry
// to a panel, a link, a command dialog or an information command. Commands that produce replies
// hand a title to showServerReplyDialog, which waits for the rows and then shows them. The menu
// and the panel share m_operatorWindow, the window over which refusals are shown.
void ChatScreen::wireOperator()
{
    IRCService &irc = m_app.irc();
    // Whatever shows the operator state is drawn again.
    irc.operUpListeners.add(this, [this] {
        scheduleRebuild();
        showNotice(QStringLiteral("🛡️  Te has identificado como operador IRC exitosamente"),
                   5000, 4);
    });
    irc.operRefusedListeners.add(this, [this](const QString &reason) {
        // In Spanish first; the server's own words after it, for whoever reads them.
        const QString meaning = QStringLiteral("credenciales de operador no válidas");
        QString text = QStringLiteral("⚠️ OPER rechazado: ") + meaning;
        // The server's reason is added only when it says something new. An empty reason, or one
        // equal to the Spanish text apart from case, leaves the notice without brackets; a reason
        // "bad password" ends it with " (bad password)".
        if (!reason.isEmpty() && reason.compare(meaning, Qt::CaseInsensitive) != 0)
            text += QStringLiteral(" (") + reason + u')';
        showNotice(text, 4000, 2);
    });
    // The refusal also goes to the conversation; the operator window hides that one.
    irc.commandRefusalListeners.add(this, [this](const QString &, const QString &text) {
        // This is the menu or the staff panel, whichever was opened last. When neither is on
        // screen the line in the conversation is enough, so no toast is shown.
        if (m_operatorWindow && m_operatorWindow->isVisible())
            ToastNotice::show(m_operatorWindow, text, 4000, ToastNotice::Placement::bottom);
    });
}

// Reads the cached staff answer for the nick in use now and shows the notice itself when it is
// negative, so a caller just returns on false.
bool ChatScreen::mayUseOperatorTools()
{
    if (PeopleState::of(m_app).staff().isStaffCached(m_app.irc().nick()))
        return true;
    showNotice(OperatorTexts::noPermission(), OperatorTexts::kNoPermissionMs);
    return false;
}

// Turns the look of a notice into the kind number showNotice takes: plain 0, success 1, error 2,
// operatorOrange 3. An empty text means there is nothing to say.
void ChatScreen::showOperatorNotice(const OperatorNotice &notice)
{
    if (notice.text.isEmpty())
        return;
    int kind = 0;
    switch (notice.look) {
    case OperatorNotice::Look::plain:
        break;
    case OperatorNotice::Look::success:
        kind = 1;
        break;
    case OperatorNotice::Look::error:
        kind = 2;
        break;
    case OperatorNotice::Look::operatorOrange:
        kind = 3;
        break;
    }
    showNotice(notice.text, notice.durationMs, kind);
}

// Returns null when the staff check refuses; callers must not use the result unchecked.
OperatorLoginDialog *ChatScreen::openOperatorLogin()
{
    if (!mayUseOperatorTools())
        return nullptr;
    auto *dialog = new OperatorLoginDialog(m_app.irc(), m_app.irc().nick(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &OperatorLoginDialog::sent, this, &ChatScreen::showOperatorNotice);
    dialog->open();
    return dialog;
}

// Prefers a toast over the given window, which would otherwise cover a notice on the chat screen.
// The toast takes just the text and duration; the look is passed on only in the fallback, when the
// window is null or hidden.
void ChatScreen::showOperatorNoticeOver(QWidget *window, const OperatorNotice &notice)
{
    if (notice.text.isEmpty())
        return;
    if (window && window->isVisible())
        ToastNotice::show(window, notice.text, notice.durationMs, ToastNotice::Placement::bottom);
    else
        showOperatorNotice(notice);
}

OperatorMenuSheet *ChatScreen::openOperatorMenu()
{
    if (!mayUseOperatorTools())
        return nullptr;
    // The operator state is read once, when the menu is built.
    auto *sheet = new OperatorMenuSheet(m_app.irc().isOperator(),
                                        m_app.irc().network().operWebPanelHost, m_colours, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // Kept so that a refused command can be shown over this menu.
    m_operatorWindow = sheet;
    connect(sheet, &OperatorMenuSheet::chosen, this,
            [this, sheet](const OperatorMenuEntry &e) { runOperatorMenuEntry(e, sheet); });
    sheet->open();
    return sheet;
}

void ChatScreen::runOperatorMenuEntry(const OperatorMenuEntry &entry, OperatorMenuSheet *sheet)
{
    switch (entry.action) {
    case OperatorMenuEntry::Action::staffPanel:
        openStaffPanel();
        break;
    case OperatorMenuEntry::Action::webPanel: {
        openExternalLink(operatorWebPanelUrl(m_app.irc().network().operWebPanelHost), this);
        break;
    }
    case OperatorMenuEntry::Action::dialog:
        // An entry that closes the menu gets the chat screen as the dialog's parent. Parented to
        // the menu, the dialog would be destroyed together with it, since the menu deletes itself
        // on closing.
        openOperatorCommand(entry.command, entry.closesMenu ? nullptr : sheet);
        break;
    case OperatorMenuEntry::Action::information: {
        const InformationRun run = runInformationCommand(m_app.irc(), entry.command);
        // A title means that replies are to be collected; without one the notice is the whole
        // result.
        if (!run.resultsTitle.isEmpty())
            showServerReplyDialog(run.resultsTitle);
        showOperatorNotice(run.notice);
        break;
    }
    }
}

// Returns null for a command that has no spec. The dialog is parented to the window it should lie
// over, or to the chat screen when there is none.
OperatorCommandDialog *ChatScreen::openOperatorCommand(const QString &command, QWidget *over)
{
    const OperatorCommandSpec *spec = operatorCommandSpec(command);
    if (!spec)
        return nullptr;
    auto *dialog = new OperatorCommandDialog(m_app.irc(), *spec, m_colours, over ? over : this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // A guarded pointer turns null once the window is destroyed, and showOperatorNoticeOver then
    // falls back to the chat screen.
    const QPointer<QWidget> window = over;
    connect(dialog, &OperatorCommandDialog::ran, this,
            [this, window](const OperatorCommandRun &run) {
                if (!run.resultsTitle.isEmpty())
                    showServerReplyDialog(run.resultsTitle);
                showOperatorNoticeOver(window, run.outcome.notice);
            });
    dialog->open();
    return dialog;
}

void ChatScreen::showServerReplyDialog(const QString &title)
{
    // Tied to this screen: a reply that comes after it closed opens nothing.
    auto *result = new ServerInfoResult(m_app.irc(), title, this);
    connect(result, &ServerInfoResult::finished, this, [this, result] {
        // deleteLater waits for the event loop, so the title and rows can still be read below. A
        // direct delete would destroy the object while it is emitting its signal.
        result->deleteLater();
        auto *dialog = new ServerReplyDialog(result->title(), result->rows(), m_colours, this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
    });
}

// The staff answer is handed to the panel instead of being tested here, so the panel opens in both
// cases and receives the result as a flag.
StaffAdminPanel *ChatScreen::openStaffPanel()
{
    const bool allowed = PeopleState::of(m_app).staff().isStaffCached(m_app.irc().nick());
    StaffAdminPanel::Deps deps{
        m_app.irc(), allowed,
        [this] { return m_app.preferences().getBool(QStringLiteral("message_show_idle"), false); }};
    auto *panel = new StaffAdminPanel(std::move(deps), m_colours, this);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    // Takes over from the menu as the window that shows refused commands.
    m_operatorWindow = panel;
    connect(panel, &StaffAdminPanel::resultsRequested, this, &ChatScreen::showServerReplyDialog);
    connect(panel, &StaffAdminPanel::noticeRequested, this,
            [this, panel](const OperatorNotice &n) { showOperatorNoticeOver(panel, n); });
    panel->open();
    return panel;
}
