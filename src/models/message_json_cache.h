#pragma once

#include "models/chat_message.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The JSON forms (ChatMessage::writeJson) of the lists last written, by list. A list written
// again that only grew at its newest end, lost some of its oldest, or had a message changed or
// taken out (a busy chat between two saves) costs the encoding of the messages that differ;
// a message is only reused when it equals the one encoded. The output is the same as writing
// every message anew. Holds the newest few lists; not thread-safe (one owner at a time, e.g.
// the jobs of one serial worker).
class MessageJsonCache
{
public:
    explicit MessageJsonCache(int maxLists = 8)
        : m_maxLists(maxLists)
    {}

    // Appends the messages' JSON objects to out (when given), separated by commas (and a comma
    // before the first unless *first), and keeps them under `list` for the next call. With
    // `escaped`, the same text escaped as the inside of a JSON string goes there too
    // (JsonEscape), each message's escape kept beside its JSON for the next call that asks for
    // it.
    void write(const QString &list, QList<ChatMessage> messages, QByteArray *out, bool &first,
               QByteArray *escaped = nullptr);
    // "[...]" of the messages, as ChatMessage::toJsonArray.
    QByteArray array(const QString &list, QList<ChatMessage> messages);

    // Messages encoded anew by the calls so far (the rest were reused).
    qsizetype encodedCount() const { return m_encoded; }

private:
    struct Entry
    {
        QList<ChatMessage> messages;
        QByteArray text;       // their JSON objects, one after the other
        QList<qsizetype> ends; // where each one ends in text
        QByteArray escaped;    // the same escaped, when the last call asked for it
        QList<qsizetype> escapedEnds;
    };

    int m_maxLists;
    QHash<QString, Entry> m_entries;
    QStringList m_order; // oldest written first
    qsizetype m_encoded = 0;
};
