#pragma once

#include "models/chat_message.h"

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

// Where the IRC service keeps messages beyond its in-memory chats (the message history store
// implements it). Keyed by server host and chat key. Without one, nothing is stored.
class IRCHistoryBackend
{
public:
    virtual ~IRCHistoryBackend() = default;
    // A received or sent message.
    virtual void saveMessage(const QString &host, const ChatMessage &message) = 0;
    // Replaces the stored copy of a message (same messageId), e.g. a pin.
    virtual void updateMessage(const QString &host, const ChatMessage &message) = 0;
    // The newest messages of a chat, oldest first; throws AppError on failure.
    virtual QCoro::Task<QList<ChatMessage>> loadMessages(QString host, QString chat, int limit) = 0;
    // Whether a line of the same chat, sender, text and time is held already.
    virtual bool holdsLine(const ChatMessage &) { return false; }
};
