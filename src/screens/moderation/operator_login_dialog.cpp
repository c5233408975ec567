#include "screens/moderation/operator_login_dialog.h"

#include "services/irc/irc_service.h"
#include "state/moderation/operator_login.h"
#include "ui/toast_notice.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

OperatorLoginDialog::OperatorLoginDialog(IRCService &irc, const QString &nick, QWidget *parent)
    : QDialog(parent)
    , m_irc(irc)
    , m_nick(new QLineEdit(nick, this))
    , m_password(new QLineEdit(this))
    , m_submit(nullptr)
{
    setObjectName(QStringLiteral("operatorLoginDialog"));
    setWindowTitle(QStringLiteral("Autenticarse como IRCop"));
    setAccessibleName(windowTitle());
    setModal(true);
    setMinimumWidth(380);
    auto *column = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("🛡️  Autenticarse como IRCop"), this);
    QFont tf = title->font();
    tf.setBold(true);
    tf.setPointSizeF(tf.pointSizeF() * 1.2);
    title->setFont(tf);
    column->addWidget(title);
    if (irc.isOperator()) {
        m_already = new QLabel(QStringLiteral("✔  Ya estás autenticado como operador IRC"), this);
        m_already->setObjectName(QStringLiteral("alreadyOperator"));
        m_already->setStyleSheet(QStringLiteral(
            "QLabel { background: #E8F5E9; color: #1B5E20; border: 1px solid #43A047;"
            " border-radius: 8px; padding: 8px; font-weight: bold; }"));
        column->addWidget(m_already);
    }
    auto *form = new QFormLayout;
    m_nick->setObjectName(QStringLiteral("operatorNick"));
    m_nick->setPlaceholderText(QStringLiteral("Tu nick de operador"));
    m_nick->setAccessibleName(QStringLiteral("Nick de operador"));
    form->addRow(QStringLiteral("Nick de operador"), m_nick);
    m_password->setObjectName(QStringLiteral("operatorPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData |
                                    Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    m_password->setPlaceholderText(QStringLiteral("Contraseña de operador"));
    m_password->setAccessibleName(QStringLiteral("Contraseña de operador"));
    form->addRow(QStringLiteral("Contraseña de operador"), m_password);
    column->addLayout(form);
    auto *note = new QLabel(
        QStringLiteral("Nota: La contraseña se enviará al servidor para autenticarte como "
                       "operador IRC."),
        this);
    note->setWordWrap(true);
    QFont nf = note->font();
    nf.setItalic(true);
    nf.setPointSizeF(nf.pointSizeF() * 0.9);
    note->setFont(nf);
    column->addWidget(note);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *cancel =
        buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    cancel->setAccessibleName(QStringLiteral("Cancelar"));
    m_submit = buttons->addButton(QStringLiteral("Autenticarse"), QDialogButtonBox::ActionRole);
    m_submit->setObjectName(QStringLiteral("operatorLoginSubmit"));
    m_submit->setAccessibleName(QStringLiteral("Autenticarse"));
    m_submit->setDefault(true);
    m_submit->setStyleSheet(
        QStringLiteral("QPushButton { background: #EF6C00; color: white; font-weight: bold;"
                       " border-radius: 6px; padding: 6px 14px; }"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_submit, &QPushButton::clicked, this, &OperatorLoginDialog::submit);
    column->addWidget(buttons);
}

void OperatorLoginDialog::submit()
{
    const OperatorOutcome outcome = submitOperatorLogin(m_irc, m_nick->text(), m_password->text());
    if (!outcome.closeDialog) {
        ToastNotice::show(this, outcome.notice.text, outcome.notice.durationMs,
                          ToastNotice::Placement::bottom);
        return;
    }
    m_password->clear();
    accept();
    Q_EMIT sent(outcome.notice);
}
