#pragma once

#include "models/chat_message.h"
#include "state/chat/chat_view_state.h"

#include <QObject>

class IRCService;

// Offers identification once when the nick service says the nick in use is registered: while
// the login allows the prompt and no identify password is remembered, the first such notice
// switches the permission off and leaves a request the chat screen takes when it shows (the
// notice often comes before the chat screen exists). Listens from its creation, with the
// session.
class NickIdentifyPrompt : public QObject
{
    Q_OBJECT
public:
    NickIdentifyPrompt(IRCService &irc, FlagNotifier &allowed, QObject *parent = nullptr);

    // The prompt's test for one message (no effect).
    bool isRegisteredNickNotice(const ChatMessage &message) const;
    void onMessage(const ChatMessage &message);

    bool pending() const { return m_pending; }
    // True once per request: the caller opens the identification.
    bool take();
    // A new session: an old request is dropped.
    void clear() { m_pending = false; }

Q_SIGNALS:
    void requested();

private:
    IRCService &m_irc;
    FlagNotifier &m_allowed;
    bool m_pending = false;
};
