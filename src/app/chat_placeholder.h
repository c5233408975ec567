#pragma once

#include <QWidget>

class AppState;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// A plain chat window for a registered session until the chat screen takes its place: the
// nick and channel in use, the channel's lines, a field to write to it, and the ways out
// (logout, server switch, exit).
class ChatPlaceholder : public QWidget
{
    Q_OBJECT
public:
    explicit ChatPlaceholder(AppState &state, QWidget *parent = nullptr);

    QLabel *header() const { return m_header; }
    QListWidget *lines() const { return m_lines; }
    QLineEdit *input() const { return m_input; }
    QPushButton *logoutButton() const { return m_logout; }
    QPushButton *serverButton() const { return m_server; }
    QPushButton *exitButton() const { return m_exit; }
    QLabel *notice() const { return m_notice; }

private:
    void refreshHeader();
    void send();

    AppState &m_state;
    QLabel *m_header;
    QLabel *m_notice;
    QListWidget *m_lines;
    QLineEdit *m_input;
    QPushButton *m_logout;
    QPushButton *m_server;
    QPushButton *m_exit;
};
