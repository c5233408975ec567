#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

// The back action (mouse back button, Back key) on the chat screen: with nothing open, two
// presses within 2 s leave to the login screen, the first one saying so; with a conversation
// open, it asks first; while that question shows, presses do nothing.
class BackPressGuard : public QObject
{
    Q_OBJECT
public:
    enum class Action { notice, leave, ask, nothing };

    explicit BackPressGuard(int resetMs = 2000, QObject *parent = nullptr);

    // What this press does; `notice` comes with noticeText().
    Action press(bool conversationOpen);
    QString noticeText() const { return m_notice; }
    int count() const { return m_count; }
    // The exit question closed (either answer).
    void questionClosed() { m_asking = false; }

private:
    QTimer m_reset;
    int m_count = 0;
    bool m_asking = false;
    QString m_notice;
};
