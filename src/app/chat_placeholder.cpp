/*
 * Builds the chat window's widgets and ties them to the login session's notifiers, so the header
 * and notice follow the session without further calls. Lines for the current channel arrive
 * through the IRC service's message listener, while typed text leaves through send(), which either
 * logs out or writes to that channel.
 */
#include "chat_placeholder.h"

#include "screens/login/session_dialogs.h"
#include "services/irc_service.h"
#include "state/app_start.h"
#include "state/app_state.h"
#include "state/login_session.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

ChatPlaceholder::ChatPlaceholder(AppState &state, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_header(new QLabel(this))
    , m_notice(new QLabel(this))
    , m_lines(new QListWidget(this))
    , m_input(new QLineEdit(this))
    , m_logout(new QPushButton(QStringLiteral("Desconectar"), this))
    , m_server(new QPushButton(QStringLiteral("Cambiar de servidor"), this))
    , m_exit(new QPushButton(QStringLiteral("Salir"), this))
{
    setObjectName(QStringLiteral("chatScreen"));
    LoginSession &session = LoginSession::of(state);
    m_header->setFont(UiTheme::fontPx(16, QFont::DemiBold));
    m_notice->setWordWrap(true);
    m_notice->setStyleSheet(QStringLiteral("QLabel { background: #FFF8E1; color: #7A4F01;"
                                           " border-radius: 8px; padding: 8px 12px; }"));
    m_input->setPlaceholderText(QStringLiteral("Escribe un mensaje..."));
    m_input->setMinimumHeight(40);
    m_lines->setWordWrap(true);
    m_lines->setFrameShape(QFrame::NoFrame);
    UiTheme::setButtonRole(m_logout, "flat");
    UiTheme::setButtonRole(m_server, "flat");
    UiTheme::setButtonRole(m_exit, "flat");

    auto *top = new QHBoxLayout;
    top->addWidget(m_header, 1);
    top->addWidget(m_server);
    top->addWidget(m_logout);
    top->addWidget(m_exit);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(10);
    column->addLayout(top);
    column->addWidget(m_notice);
    column->addWidget(m_lines, 1);
    column->addWidget(m_input);

    // The captured reference binds to the session itself, not to the constructor's local name, so
    // this and the later lambdas stay valid for as long as the session lives.
    auto noticeChanged = [this, &session] {
        m_notice->setText(session.credentialNotice.value());
        m_notice->setVisible(!session.credentialNotice.value().isEmpty());
    };
    // The signal reports only later changes, so a notice that is already set needs this first
    // call. An empty one hides the label, coloured box included.
    noticeChanged();
    connect(&session.credentialNotice, &StateNotifier::changed, this, noticeChanged);
    connect(&session.currentNick, &StateNotifier::changed, this, &ChatPlaceholder::refreshHeader);
    connect(&session.currentChannel, &StateNotifier::changed, this,
            &ChatPlaceholder::refreshHeader);
    refreshHeader();

    IRCService &irc = state.irc();
    // The channel is read on each message, so one listener keeps up with channel changes; lines
    // already listed stay. Case is ignored: with "#Radio" current, "#radio" passes.
    irc.messageListeners.add(this, [this, &session](const ChatMessage &m) {
        if (m.channel.compare(session.currentChannel.value(), Qt::CaseInsensitive) != 0)
            return;
        // Both values go into a single arg() call, so a message containing "%1" appears as written
        // instead of being substituted.
        m_lines->addItem(m.isSystem ? m.message : QStringLiteral("<%1> %2").arg(m.nick, m.message));
        m_lines->scrollToBottom();
    });
    connect(m_input, &QLineEdit::returnPressed, this, &ChatPlaceholder::send);
    connect(m_logout, &QPushButton::clicked, this, [&session] {
        StartUp::runDetached(session.logout(), QStringLiteral("ChatPlaceholder.logout"));
    });
    connect(m_server, &QPushButton::clicked, this, [this, &session] {
        // open() returns at once, so the dialog lives on the heap and deletes itself on closing.
        auto *dialog = new ServerSwitchDialog(session, this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
    });
    connect(m_exit, &QPushButton::clicked, this, [this, &session] {
        auto *dialog = new ExitConfirmDialog(session, {}, this);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
    });
}

void ChatPlaceholder::refreshHeader()
{
    LoginSession &session = LoginSession::of(m_state);
    m_header->setText(
        QStringLiteral("%1 · %2").arg(session.currentNick.value(), session.currentChannel.value()));
}

void ChatPlaceholder::send()
{
    const QString text = m_input->text().trimmed();
    if (text.isEmpty())
        return;
    LoginSession &session = LoginSession::of(m_state);
    // Matches the bare command or one followed by a space: "/quitar" is sent as ordinary text, and
    // so is "/QUIT".
    if (text == QLatin1String("/quit") || text.startsWith(QLatin1String("/quit "))) {
        // Skips the five characters of "/quit": "/quit hasta luego" gives "hasta luego", while a
        // bare "/quit" gives an empty text and so the default message.
        const QString message = text.mid(5).trimmed();
        m_input->clear();
        StartUp::runDetached(
            session.logout(message.isEmpty()
                               ? QString::fromLatin1(LoginSession::kDefaultQuitMessage)
                               : message),
            QStringLiteral("ChatPlaceholder.quit"));
        return;
    }
    const QString channel = session.currentChannel.value();
    // The field is cleared only once sendMessage() reports success; without a channel, or on
    // failure, the text stays for another try.
    if (!channel.isEmpty() && m_state.irc().sendMessage(channel, text))
        m_input->clear();
}
