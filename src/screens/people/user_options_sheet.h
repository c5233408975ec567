#pragma once

#include "screens/chat/chat_colours.h"
#include "state/people/user_options.h"

#include <QDialog>

class QPushButton;
class QWidget;

// "Opciones de usuario" for another user's nick: the entries in their fixed order; those not
// built yet are disabled and say why. Every choice closes the sheet, then acts.
class UserOptionsSheet : public QDialog
{
    Q_OBJECT
public:
    UserOptionsSheet(const QString &nick, bool inChannel,
                     const QList<UserOptions::Action> &customActions, const ChatColours &colours,
                     QWidget *parent = nullptr);
    QString nick() const { return m_nick; }
    // The entry's button by key, and an action's button by its emoji.
    QPushButton *entryButton(const QString &key) const;
    QPushButton *actionButton(const QString &emoji) const;
    QStringList entryTitles() const;
    // A part that goes after the entries (the moderation rows).
    void appendSection(QWidget *section);

Q_SIGNALS:
    void chosen(const QString &key);
    void actionChosen(const UserOptions::Action &action);
    // "Personalizada...": a new quick action for this nick.
    void customActionRequested();

private:
    QString m_nick;
    QList<QPushButton *> m_entries;
    QList<QPushButton *> m_actions;
    QWidget *m_actionGroup = nullptr;
    class QVBoxLayout *m_body = nullptr;
};
