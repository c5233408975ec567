#pragma once

#include <QWidget>
#include <functional>

class AwayStateNotifier;
class IRCService;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;

// "Estado de Ausencia": the own away switch and, while away, the message tile.
class AwayStatusCard : public QWidget
{
    Q_OBJECT
public:
    AwayStatusCard(IRCService &irc, AwayStateNotifier &away, QWidget *parent = nullptr);

    // The away message dialog; tests drive it through these.
    void openMessageDialog();
    // "Guardar": a trimmed, non-empty text goes out; an empty one does nothing.
    bool saveMessage(const QString &text);

    QCheckBox *awaySwitch() const { return m_switch; }
    QPushButton *changeMessageButton() const { return m_change; }
    QString subtitle() const;

private:
    void refresh();

    IRCService &m_irc;
    AwayStateNotifier &m_away;
    QCheckBox *m_switch;
    QLabel *m_subtitle;
    QPushButton *m_change;
};

// "Nick actual" with its edit button; editing shows "Nuevo nick" with "Cancelar" and "Cambiar".
class NickChangeTile : public QWidget
{
    Q_OBJECT
public:
    using OnNickChange = std::function<void(const QString &)>;
    NickChangeTile(OnNickChange onNickChange, QWidget *parent = nullptr);

    void setCurrentNick(const QString &nick);
    bool editing() const;
    void startEditing();
    void submit();
    void cancel();
    QLineEdit *input() const { return m_input; }
    QString shownNick() const;

private:
    QString current() const;

    OnNickChange m_onNickChange;
    QString m_nick;
    QString m_lastCopied;
    QStackedWidget *m_stack;
    QLabel *m_shown;
    QLineEdit *m_input;
};
