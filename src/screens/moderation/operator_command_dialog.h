#pragma once

#include "screens/chat/chat_colours.h"
#include "state/moderation/operator_commands.h"

#include <QDialog>
#include <functional>

class IRCService;
class QPushButton;

// The dialog of one operator command: its fields, "Cancelar" and the button named after the
// command. The button sends when the fields allow it and closes; otherwise the dialog stays
// with what was typed (and says so when the line could not go out).
class OperatorCommandDialog : public QDialog
{
    Q_OBJECT
public:
    OperatorCommandDialog(IRCService &irc, const OperatorCommandSpec &spec,
                          const ChatColours &colours, QWidget *parent = nullptr);
    // What the button does with the fields' texts, in the spec's order.
    using Runner = std::function<OperatorCommandRun(const QStringList &values)>;
    OperatorCommandDialog(const OperatorCommandSpec &spec, Runner runner,
                          const ChatColours &colours, QWidget *parent = nullptr);

    const OperatorCommandSpec &spec() const { return m_spec; }
    // The field editors in the spec's order (QLineEdit, or QPlainTextEdit for messages).
    QList<QWidget *> fields() const { return m_fields; }
    void setFieldText(int index, const QString &text);
    QPushButton *actionButton() const { return m_action; }
    QStringList values() const;

Q_SIGNALS:
    // The command went out and the dialog closed.
    void ran(const OperatorCommandRun &run);

private:
    void submit();

    Runner m_runner;
    OperatorCommandSpec m_spec;
    QList<QWidget *> m_fields;
    QPushButton *m_action = nullptr;
};
