#pragma once

#include "screens/chat/chat_colours.h"

#include <QFrame>

class QLabel;
class QLineEdit;
class QPushButton;
class SpinnerWidget;
class UserSearch;

// "Buscar Usuario": a nick field and a search button that run a WHOIS lookup; while it runs
// the button shows a spinner and is disabled; its error shows below in red.
class UserSearchCard : public QFrame
{
    Q_OBJECT
public:
    UserSearchCard(UserSearch &search, const ChatColours &colours, QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    QPushButton *button() const { return m_button; }
    QLabel *error() const { return m_error; }

private:
    void refresh();

    UserSearch &m_search;
    QLineEdit *m_field;
    QPushButton *m_button;
    SpinnerWidget *m_spinner;
    QLabel *m_error;
};
