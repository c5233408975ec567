#pragma once

#include <QDialog>
#include <QString>

class AppState;
class ChatScreenState;
class QComboBox;
class QLineEdit;

// "Notificaciones para <chat>": the global do-not-disturb, the chat's level, the sound
// switches and the mention sound; for a channel its insights and moderation templates; for a
// private chat its archiving and, for the nick service's chat, "Recover nick".
class ChatNotificationSheet : public QDialog
{
    Q_OBJECT
public:
    ChatNotificationSheet(AppState &app, ChatScreenState *screen, const QString &chat,
                          bool isPrivate, QWidget *parent = nullptr);

Q_SIGNALS:
    void recoverNickRequested();
    void insightsRequested();
    void moderationTemplatesRequested();
};

// "Recover nick": sends "recover <nick> <password>" to the nick service; the password is only
// ever shown and kept masked.
class RecoverNickDialog : public QDialog
{
    Q_OBJECT
public:
    RecoverNickDialog(AppState &app, QWidget *parent = nullptr);
    QLineEdit *nickField() const { return m_nick; }
    QLineEdit *passwordField() const { return m_password; }

private:
    void send();

    AppState &m_app;
    QLineEdit *m_nick;
    QLineEdit *m_password;
};

// The label of each mention sound.
QString mentionSoundLabel(int sound);
