#pragma once

#include "models/chat_message.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>

class IRCService;

struct NickIdentifyTimings
{
    int answerTimeoutMs = 10000;
    int autoCloseMs = 3000;
};

// The state of the NickServ identification dialog: its phase, what it shows, and the nick
// service's answers while it is open. The dialog widget paints it; the chat screen keeps one
// for its lifetime.
class NickIdentifyFlow : public QObject
{
    Q_OBJECT
public:
    enum Phase { Form = 0, Waiting = 1, Identified = 2, Failed = 3 };

    // currentNick: the nick in use (empty when none).
    NickIdentifyFlow(IRCService &service, std::function<QString()> currentNick,
                     NickIdentifyTimings timings = {}, QObject *parent = nullptr);

    // False (nothing changes) while already open.
    bool open();
    // However the dialog closes.
    void close();

    bool isOpen() const { return m_open; }
    Phase phase() const { return m_phase; }
    std::optional<QString> message() const { return m_message; }
    // The nick read when the dialog opened.
    QString nick() const { return m_nick; }
    bool nickIdentified() const { return m_nickIdentified; }
    bool answerTimerActive() const { return m_answerTimer.isActive(); }
    bool autoCloseTimerActive() const { return m_autoClose.isActive(); }

    // Texts of the phases.
    QString formText() const;
    static QString waitingText();
    static QString waitingFootText();
    static QString identifiedTitle();
    QString identifiedText() const;
    QString failedText() const;

    // The form's only rule: "La contraseña es requerida" for an empty field.
    static std::optional<QString> validatePassword(const QString &password);
    // Identifies with the password (trimmed); without a nick in use nothing changes.
    void submit(const QString &password);
    // An incoming message; only those of the nick service count.
    void handleMessage(const ChatMessage &message);

Q_SIGNALS:
    void changed();
    // The dialog should close (3 s after success).
    void closeRequested();
    // The private conversation with the nick service may be closed.
    void serviceConversationDone();

private:
    void setPhase(Phase phase, std::optional<QString> message = std::nullopt);

    IRCService &m_service;
    std::function<QString()> m_currentNick;
    NickIdentifyTimings m_timings;
    bool m_open = false;
    Phase m_phase = Form;
    std::optional<QString> m_message;
    QString m_nick;
    bool m_nickIdentified = false;
    QTimer m_answerTimer;
    QTimer m_autoClose;
    quint64 m_listener = 0;
};
