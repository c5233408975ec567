#include "screens/moderation/operator_command_dialog.h"

#include "screens/moderation/operator_colours.h"
#include "ui/toast_notice.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

OperatorCommandDialog::OperatorCommandDialog(IRCService &irc, const OperatorCommandSpec &spec,
                                             const ChatColours &colours, QWidget *parent)
    : OperatorCommandDialog(
          spec,
          [&irc, spec](const QStringList &values) { return runOperatorCommand(irc, spec, values); },
          colours, parent)
{}

OperatorCommandDialog::OperatorCommandDialog(const OperatorCommandSpec &spec, Runner runner,
                                             const ChatColours &colours, QWidget *parent)
    : QDialog(parent)
    , m_runner(std::move(runner))
    , m_spec(spec)
{
    setObjectName(QStringLiteral("operatorCommandDialog"));
    setWindowTitle(spec.title);
    setAccessibleName(spec.title);
    setModal(true);
    setMinimumWidth(420);
    auto *column = new QVBoxLayout(this);
    auto *title = new QLabel(spec.title, this);
    QFont tf = title->font();
    tf.setBold(true);
    tf.setPointSizeF(tf.pointSizeF() * 1.15);
    title->setFont(tf);
    const QColor accent = OperatorColours::of(spec.colour, colours);
    if (!spec.warning.isEmpty())
        title->setStyleSheet(QStringLiteral("color: %1;").arg(accent.name()));
    column->addWidget(title);
    if (!spec.warning.isEmpty()) {
        auto *warning = new QLabel(spec.warning, this);
        warning->setObjectName(QStringLiteral("operatorWarning"));
        warning->setWordWrap(true);
        column->addWidget(warning);
    }
    auto *form = new QFormLayout;
    form->setVerticalSpacing(12);
    for (const OperatorField &f : spec.fields) {
        QWidget *editor = nullptr;
        if (f.lines > 1) {
            auto *text = new QPlainTextEdit(f.initial, this);
            text->setPlaceholderText(f.hint);
            text->setTabChangesFocus(true);
            const int line = text->fontMetrics().lineSpacing();
            text->setFixedHeight(line * f.lines + 14);
            editor = text;
        } else {
            auto *line = new QLineEdit(f.initial, this);
            line->setPlaceholderText(f.hint);
            if (f.obscured) {
                line->setEchoMode(QLineEdit::Password);
                line->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData |
                                          Qt::ImhNoPredictiveText);
            }
            if (f.kind == OperatorField::Kind::port)
                line->setInputMethodHints(Qt::ImhDigitsOnly);
            connect(line, &QLineEdit::returnPressed, this, &OperatorCommandDialog::submit);
            editor = line;
        }
        editor->setAccessibleName(f.label);
        if (!f.hint.isEmpty())
            editor->setAccessibleDescription(f.hint);
        form->addRow(f.label, editor);
        m_fields.append(editor);
    }
    column->addLayout(form);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *cancel =
        buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    cancel->setAccessibleName(QStringLiteral("Cancelar"));
    cancel->setAutoDefault(false);
    const QString label = spec.actionLabel.isEmpty() ? spec.command : spec.actionLabel;
    m_action = buttons->addButton(label, QDialogButtonBox::ActionRole);
    m_action->setObjectName(QStringLiteral("operatorAction"));
    m_action->setAccessibleName(label);
    m_action->setAutoDefault(false);
    m_action->setStyleSheet(OperatorColours::buttonStyle(accent));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_action, &QPushButton::clicked, this, &OperatorCommandDialog::submit);
    column->addWidget(buttons);
}

void OperatorCommandDialog::setFieldText(int index, const QString &text)
{
    QWidget *w = m_fields.value(index);
    if (auto *line = qobject_cast<QLineEdit *>(w))
        line->setText(text);
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(w))
        plain->setPlainText(text);
}

QStringList OperatorCommandDialog::values() const
{
    QStringList out;
    for (QWidget *w : m_fields) {
        if (auto *line = qobject_cast<QLineEdit *>(w))
            out.append(line->text());
        else if (auto *plain = qobject_cast<QPlainTextEdit *>(w))
            out.append(plain->toPlainText());
    }
    return out;
}

void OperatorCommandDialog::submit()
{
    const OperatorCommandRun run = m_runner(values());
    if (!run.outcome.closeDialog) {
        if (!run.outcome.notice.text.isEmpty())
            ToastNotice::show(this, run.outcome.notice.text, run.outcome.notice.durationMs,
                              ToastNotice::Placement::bottom);
        return;
    }
    // Passwords leave no trace in a closed dialog.
    for (qsizetype i = 0; i < m_spec.fields.size(); ++i) {
        if (m_spec.fields.at(i).obscured)
            setFieldText(int(i), QString());
    }
    accept();
    Q_EMIT ran(run);
}
