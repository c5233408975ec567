// The chat screen's road to the network's services: the "Servicios" dialog, registering the
// nick with the nick service, the vhost request and the channel registration form, and the
// identification offered when the nick service says the nick is registered.
#include "chat_screen.h"

#include "screens/chat/service_dialogs.h"
#include "screens/login/session_dialogs.h"
#include "services/irc/irc_service.h"
#include "state/account/nick_identify_prompt.h"
#include "state/app/app_start.h"
#include "state/app/app_state.h"
#include "state/chat/chat_screen_state.h"
#include "state/login/login_identify.h"
#include "state/login/login_session.h"
#include "ui/message/message_link_opener.h"
#include "ui/toast_notice.h"

#include <QPointer>
#include <QTimer>

using namespace ServiceRequests;

void ChatScreen::wireServices()
{
    // The nick is passed as a function, so the flow can ask for the one in use at that moment
    // rather than keep the one from start-up.
    m_identify = new NickIdentifyFlow(
        m_app.irc(), [this] { return m_app.irc().nick(); }, {}, this);
    // The identification's talk is done: its conversation closes. Later lines of the service
    // (answers to what the user asks it) open it again as anyone's would.
    connect(m_identify, &NickIdentifyFlow::serviceConversationDone, m_state,
            &ChatScreenState::closeNickServiceChat);
    connect(&LoginSession::of(m_app).identifyPrompt(), &NickIdentifyPrompt::requested, this,
            &ChatScreen::offerPendingIdentification);
}

// Offers the identification only while the screen is visible. On a hidden screen it returns
// without taking the request, so this can be called again later to offer it.
void ChatScreen::offerPendingIdentification()
{
    if (!isVisible() || !LoginSession::of(m_app).identifyPrompt().pending())
        return;
    // After the current frame: the notice that asked is still being delivered.
    QTimer::singleShot(0, this, [this] {
        // Checked again because the screen may have been hidden before the timer fired. Visibility
        // comes first so that a hidden screen does not take the request. With the screen as the
        // timer's context, nothing runs if it is destroyed.
        if (isVisible() && LoginSession::of(m_app).identifyPrompt().take())
            openNickIdentification();
    });
}

NickIdentifyDialog *ChatScreen::openNickIdentification()
{
    return NickIdentifyDialog::open(*m_identify, this);
}

// Opens the menu without blocking and returns it. The dialog deletes itself on closing, so a
// caller must not keep the bare pointer beyond that.
ServicesDialog *ChatScreen::showServicesDialog()
{
    auto *dialog = new ServicesDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &ServicesDialog::chosen, this, [this](ServicesDialog::Choice choice) {
        switch (choice) {
        case ServicesDialog::Choice::registerNick:
            showNickRegistration();
            break;
        case ServicesDialog::Choice::registerChannel:
            startChannelRegistration();
            break;
        case ServicesDialog::Choice::virtualHost:
            startVirtualHostRequest();
            break;
        }
    });
    dialog->open();
    return dialog;
}

NickRegisterDialog *ChatScreen::showNickRegistration()
{
    auto *dialog = new NickRegisterDialog(m_app.irc().nick(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The raw dialog pointer is good inside the callback because the dialog itself is the sender.
    // The typed nick serves only the notice: the request is given the password and the email.
    connect(dialog, &NickRegisterDialog::submitted, this,
            [this, dialog](const QString &nick, const QString &password, const QString &email) {
                // Nothing went out: the dialog stays with what was typed.
                if (!sendNickRegistration(m_app.irc(), password, email)) {
                    ToastNotice::show(dialog, notConnectedText(), 3000,
                                      ToastNotice::Placement::bottom);
                    return;
                }
                // Accepted only after the request was sent, and the notice then goes on the
                // screen, since the dialog is closing.
                dialog->accept();
                showNotice(registeringText(nick), 3000);
            });
    dialog->open();
    return dialog;
}

// Runs on its own, as does the channel registration: the caller does not wait for the status
// query, and the name given here labels the task.
void ChatScreen::startVirtualHostRequest()
{
    StartUp::runDetached(checkNickStatusThen(Purpose::virtualHost),
                         QStringLiteral("ChatScreen.startVirtualHostRequest"));
}

void ChatScreen::startChannelRegistration()
{
    StartUp::runDetached(checkNickStatusThen(Purpose::channel),
                         QStringLiteral("ChatScreen.startChannelRegistration"));
}

// The common road to both forms: check the connection, ask for the nick's status behind a progress
// dialog, then open the form or explain why not. Every way out before the last step ends the
// attempt, and the user has to start it again.
QCoro::Task<> ChatScreen::checkNickStatusThen(Purpose purpose)
{
    const QPointer<ChatScreen> self(this);
    // Read once: the query, the refusal text and the form all speak of this nick, even if the user
    // changes it while the answer is on its way.
    const QString nick = m_app.irc().nick();
    if (nick.isEmpty() || !m_app.irc().isOnlineForSend()) {
        showNotice(notConnectedText(), 3000, int(ChatNoticeKind::warning));
        co_return;
    }
    auto *progress = new ServiceProgressDialog(this);
    progress->setAttribute(Qt::WA_DeleteOnClose);
    progress->open();
    // The user may close the progress dialog before the answer comes, and it then deletes itself.
    // The guarded pointer turns null in that case, so it is not accepted after its deletion.
    const QPointer<ServiceProgressDialog> shown(progress);
    QCoro::Task<std::optional<int>> asking = m_app.irc().queryNickStatus(nick);
    const std::optional<int> status = co_await std::move(asking);
    // The screen comes first: if it is gone, so is its child dialog, and no member can be read.
    if (!self)
        co_return;
    if (shown)
        shown->accept();
    // Nothing is opened over a screen the user has left. The progress dialog is closed before this
    // check so that it does not stay behind.
    if (!isVisible())
        co_return;
    // The status may be absent as well as a number. Both cases go through the same test, and the
    // refusal text receives the status to word its explanation.
    if (!statusAllows(status)) {
        auto *dialog =
            new NickNotRegisteredDialog(nickNotRegisteredText(nick, status, purpose), this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // Asking to register from here opens the nick registration. It does not come back to the
        // form first wanted.
        connect(dialog, &NickNotRegisteredDialog::registerRequested, this,
                &ChatScreen::showNickRegistration);
        dialog->open();
        co_return;
    }
    if (purpose == Purpose::virtualHost)
        openVirtualHostForm(nick);
    else
        openChannelRegistrationForm(nick);
}

void ChatScreen::openVirtualHostForm(const QString &nick)
{
    // The example shown in the form is built from the current network's domain, so it differs
    // between networks.
    auto *dialog =
        new VirtualHostDialog(nick, exampleVirtualHost(m_app.irc().network().networkDomain), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &VirtualHostDialog::submitted, this, [this, dialog](const QString &vhost) {
        // On failure the dialog leaves its busy state and stays open with the toast over it, so
        // the user can try again without typing the host anew.
        if (!requestVirtualHost(m_app.irc(), vhost, m_serviceTimings)) {
            dialog->setBusy(false);
            ToastNotice::show(dialog, notConnectedText(), 3000, ToastNotice::Placement::bottom);
            return;
        }
        dialog->accept();
        showNotice(QStringLiteral("ℹ️ ") + requestingVirtualHostText(vhost), 4000);
    });
    dialog->open();
}

void ChatScreen::openChannelRegistrationForm(const QString &nick)
{
    auto *dialog = new ChannelRegistrationDialog(nick, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &ChannelRegistrationDialog::submitted, this, [this, dialog] {
        // The page opens empty: nothing typed in the form goes with it.
        if (!openMessageLink(m_app.irc().network().channelRegistrationPageUrl)) {
            dialog->setSubmitting(false);
            // Said over the form, which stays open with what was typed.
            ToastNotice::show(dialog, formNotOpenedText(), 2000, ToastNotice::Placement::bottom);
            return;
        }
        dialog->accept();
        showNotice(formOpenedText(), 4000, int(ChatNoticeKind::success));
    });
    dialog->open();
}
