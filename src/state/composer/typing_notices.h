#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <optional>

class IRCService;
class PreferenceStore;

struct TypingTimings
{
    // An "active" notice is repeated at most this often while the user keeps typing.
    int resendMs = 2500;
    // This long without a keystroke counts as having stopped.
    int idleMs = 4000;
};

// Our typing state towards the open conversation, driven by every change of the input text:
// "active" while a message (not a command) is being written, "done" when the text is emptied,
// becomes a command or rests. Nothing is sent while the user hides the typing indicator.
class TypingNotices : public QObject
{
public:
    static constexpr const char *kHideTypingKey = "privacy_hide_typing";

    // `preferences` may be null (nothing hidden).
    TypingNotices(IRCService &service, PreferenceStore *preferences, TypingTimings timings = {},
                  QObject *parent = nullptr);

    void onInputChanged(const std::optional<QString> &chat, const QString &text);
    // Ends the typing state; tells `target` (when given) that we stopped.
    void stopTyping(const std::optional<QString> &target);
    bool isActive() const { return m_active; }

private:
    IRCService &m_service;
    PreferenceStore *m_preferences;
    TypingTimings m_timings;
    bool m_active = false;
    QElapsedTimer m_lastActive;
    QTimer m_idle;
    QString m_idleChat;
};
