#include "screens/people/own_account_widgets.h"

#include "services/irc/irc_service.h"
#include "state/chat/chat_view_state.h"
#include "ui/toast_notice.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

AwayStatusCard::AwayStatusCard(IRCService &irc, AwayStateNotifier &away, QWidget *parent)
    : QWidget(parent)
    , m_irc(irc)
    , m_away(away)
    , m_switch(new QCheckBox(QStringLiteral("Estoy ausente"), this))
    , m_subtitle(new QLabel(this))
    , m_change(new QPushButton(QStringLiteral("✏️  Cambiar mensaje de away  ›"), this))
{
    setAccessibleName(QStringLiteral("Estado de Ausencia"));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("<b>Estado de Ausencia</b>"), this);
    layout->addWidget(title);
    layout->addWidget(m_switch);
    layout->addWidget(m_subtitle);
    layout->addSpacing(8);
    layout->addWidget(m_change);
    m_switch->setAccessibleName(QStringLiteral("Estoy ausente"));
    m_change->setAccessibleName(QStringLiteral("Cambiar mensaje de away"));
    m_subtitle->setWordWrap(true);
    connect(m_switch, &QCheckBox::clicked, this, [this](bool on) {
        if (on) {
            const AwayState s = m_away.value();
            const std::optional<QString> text = s.text ? s.text : m_irc.defaultAwayMessage;
            // The server confirms the flag; the text is ours to keep.
            if (m_irc.setAway(text) && text && !text->trimmed().isEmpty())
                m_away.set(AwayState{m_away.value().away, text->trimmed()});
        } else {
            m_irc.clearAway();
        }
        refresh();
    });
    connect(m_change, &QPushButton::clicked, this, &AwayStatusCard::openMessageDialog);
    connect(&m_away, &StateNotifier::changed, this, &AwayStatusCard::refresh);
    refresh();
}

QString AwayStatusCard::subtitle() const
{
    return m_subtitle->text();
}

void AwayStatusCard::refresh()
{
    const AwayState &s = m_away.value();
    m_switch->setChecked(s.away);
    if (s.away)
        m_subtitle->setText(QStringLiteral("Mensaje: ") +
                            (s.text && !s.text->isEmpty() ? *s.text : QStringLiteral("Sin mensaje")));
    else
        m_subtitle->setText(QStringLiteral("Activa para indicar que estás ausente"));
    m_change->setVisible(s.away);
}

bool AwayStatusCard::saveMessage(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    if (m_irc.setAway(trimmed))
        m_away.set(AwayState{m_away.value().away, trimmed});
    ToastNotice::show(this, QStringLiteral("Mensaje de away actualizado"), 4000,
                      ToastNotice::Placement::bottom);
    return true;
}

void AwayStatusCard::openMessageDialog()
{
    auto *dialog = new QDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Mensaje de Ausencia"));
    dialog->setAccessibleName(QStringLiteral("Mensaje de Ausencia"));
    auto *layout = new QVBoxLayout(dialog);
    layout->addWidget(new QLabel(QStringLiteral("<b>Mensaje de Ausencia</b>"), dialog));
    auto *field = new QPlainTextEdit(dialog);
    field->setAccessibleName(QStringLiteral("Mensaje de ausencia"));
    field->setPlaceholderText(QStringLiteral("Ej: Estoy ocupado, volveré pronto"));
    field->setPlainText(m_away.value().text.value_or(QString()));
    field->setMaximumHeight(field->fontMetrics().lineSpacing() * 3 + 16);
    layout->addWidget(field);
    auto *buttons = new QDialogButtonBox(dialog);
    QPushButton *cancel = buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    QPushButton *save = buttons->addButton(QStringLiteral("Guardar"), QDialogButtonBox::AcceptRole);
    cancel->setAccessibleName(QStringLiteral("Cancelar"));
    save->setAccessibleName(QStringLiteral("Guardar"));
    layout->addWidget(buttons);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    connect(save, &QPushButton::clicked, dialog, [this, dialog, field] {
        if (saveMessage(field->toPlainText()))
            dialog->accept();
    });
    dialog->setObjectName(QStringLiteral("awayMessageDialog"));
    dialog->open();
    field->setFocus();
}

NickChangeTile::NickChangeTile(OnNickChange onNickChange, QWidget *parent)
    : QWidget(parent)
    , m_onNickChange(std::move(onNickChange))
    , m_stack(new QStackedWidget(this))
    , m_shown(new QLabel(this))
    , m_input(new QLineEdit(this))
{
    setAccessibleName(QStringLiteral("Cambiar Nick"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);

    auto *view = new QWidget(m_stack);
    auto *row = new QHBoxLayout(view);
    auto *texts = new QVBoxLayout;
    texts->addWidget(new QLabel(QStringLiteral("✏️  Nick actual"), view));
    QFont bold = m_shown->font();
    bold.setBold(true);
    m_shown->setFont(bold);
    m_shown->setAccessibleName(QStringLiteral("Nick actual"));
    texts->addWidget(m_shown);
    row->addLayout(texts, 1);
    auto *edit = new QToolButton(view);
    edit->setText(QStringLiteral("✏️"));
    edit->setToolTip(QStringLiteral("Editar"));
    edit->setAccessibleName(QStringLiteral("Editar"));
    row->addWidget(edit);
    m_stack->addWidget(view);

    auto *form = new QWidget(m_stack);
    auto *formLayout = new QVBoxLayout(form);
    m_input->setPlaceholderText(QStringLiteral("Escribe el nuevo nick"));
    m_input->setAccessibleName(QStringLiteral("Nuevo nick"));
    formLayout->addWidget(new QLabel(QStringLiteral("👤  Nuevo nick"), form));
    formLayout->addWidget(m_input);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancelButton = new QPushButton(QStringLiteral("Cancelar"), form);
    auto *changeButton = new QPushButton(QStringLiteral("Cambiar"), form);
    cancelButton->setAccessibleName(QStringLiteral("Cancelar"));
    changeButton->setAccessibleName(QStringLiteral("Cambiar"));
    changeButton->setDefault(true);
    buttons->addWidget(cancelButton);
    buttons->addWidget(changeButton);
    formLayout->addLayout(buttons);
    m_stack->addWidget(form);

    connect(edit, &QToolButton::clicked, this, &NickChangeTile::startEditing);
    connect(cancelButton, &QPushButton::clicked, this, &NickChangeTile::cancel);
    connect(changeButton, &QPushButton::clicked, this, &NickChangeTile::submit);
    connect(m_input, &QLineEdit::returnPressed, this, &NickChangeTile::submit);
    setCurrentNick(QString());
}

QString NickChangeTile::current() const
{
    return m_nick.isEmpty() ? QStringLiteral("Usuario") : m_nick;
}

QString NickChangeTile::shownNick() const
{
    return m_shown->text();
}

void NickChangeTile::setCurrentNick(const QString &nick)
{
    m_nick = nick;
    m_shown->setText(current());
    if (!editing() && current() != m_lastCopied) {
        m_input->setText(current());
        m_lastCopied = current();
    }
}

bool NickChangeTile::editing() const
{
    return m_stack->currentIndex() == 1;
}

void NickChangeTile::startEditing()
{
    m_stack->setCurrentIndex(1);
    m_input->setFocus();
}

void NickChangeTile::submit()
{
    const QString wanted = m_input->text().trimmed();
    if (!wanted.isEmpty() && wanted != current() && m_onNickChange)
        m_onNickChange(wanted);
    cancel();
}

void NickChangeTile::cancel()
{
    m_stack->setCurrentIndex(0);
    setCurrentNick(m_nick);
}
