// The chat screen's operator and staff tools: the OPER login and the server's answers to it.
#include "chat_screen.h"

#include "screens/moderation/operator_login_dialog.h"
#include "services/irc/irc_service.h"
#include "services/web/staff_check_service.h"
#include "state/app/app_state.h"
#include "state/moderation/operator_feedback.h"
#include "state/people/people_state.h"

void ChatScreen::wireOperator()
{
    IRCService &irc = m_app.irc();
    // Whatever shows the operator state is drawn again.
    irc.operUpListeners.add(this, [this] {
        scheduleRebuild();
        showNotice(QStringLiteral("🛡️  Te has identificado como operador IRC exitosamente"), 5000,
                   4);
    });
    irc.operRefusedListeners.add(this, [this](const QString &reason) {
        showNotice(QStringLiteral("⚠️ OPER rechazado: ") + reason, 4000, 2);
    });
}

bool ChatScreen::mayUseOperatorTools()
{
    if (PeopleState::of(m_app).staff().isStaffCached(m_app.irc().nick()))
        return true;
    showNotice(OperatorTexts::noPermission(), OperatorTexts::kNoPermissionMs);
    return false;
}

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
