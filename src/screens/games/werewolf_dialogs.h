#pragma once

#include <QDialog>
#include <functional>

class QLineEdit;

// The welcome shown on joining #werewolf: what the game is and its basic commands.
class WerewolfWelcomeDialog : public QDialog
{
    Q_OBJECT

public:
    WerewolfWelcomeDialog(const QString &rulesUrl, QWidget *parent = nullptr);

Q_SIGNALS:
    void commandsRequested();
};

// Buttons that send the werewolf robot's commands; the sheet stays open after each.
class WerewolfCommandSheet : public QDialog
{
    Q_OBJECT

public:
    WerewolfCommandSheet(const QString &rulesUrl, std::function<void(const QString &)> send,
                         QWidget *parent = nullptr);
    QPushButton *commandButton(const QString &word) const;
};

// The nick to vote against.
class WerewolfVoteDialog : public QDialog
{
    Q_OBJECT

public:
    WerewolfVoteDialog(std::function<void(const QString &)> send, QWidget *parent = nullptr);
    QLineEdit *field() const { return m_field; }

private:
    void vote();

    std::function<void(const QString &)> m_send;
    QLineEdit *m_field;
};
