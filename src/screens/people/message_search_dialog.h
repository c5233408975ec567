#pragma once

#include "screens/chat/chat_colours.h"
#include "state/history/message_search_session.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// "Buscar mensajes": every conversation in memory and the stored ones; Ctrl+G and Ctrl+Shift+G
// move through the results, Enter or a click opens the message's conversation.
class MessageSearchDialog : public QDialog
{
    Q_OBJECT
public:
    MessageSearchDialog(MessageSearchSession *session, const ChatColours &colours,
                        QWidget *parent = nullptr);
    MessageSearchSession &session() { return *m_session; }
    QLineEdit *queryField() const { return m_query; }
    QLineEdit *userField() const { return m_user; }
    QString countText() const;
    QString emptyText() const; // empty while results show
    QListWidget *results() const { return m_list; }
    QString rowHtml(int row) const; // the rich text a result row paints

Q_SIGNALS:
    void messageChosen(const ChatMessage &message);

private:
    void rebuild();
    void showSelection();
    void pick(bool from);
    void openRow(int row);

    MessageSearchSession *m_session;
    ChatColours m_colours;
    QLineEdit *m_query;
    QLineEdit *m_user;
    QPushButton *m_from;
    QPushButton *m_to;
    QPushButton *m_clearDates;
    QLabel *m_count;
    QLabel *m_empty;
    QListWidget *m_list;
    int m_shownSelection = -1;
};
