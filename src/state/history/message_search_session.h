#pragma once

#include "models/chat_message.h"
#include "state/history/message_search_filter.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class MessageHistoryStore;

// A search over every conversation: the messages in memory at once, then the stored ones of the
// current server that memory no longer holds. Each run has a generation; an answer of an older
// run, or one that comes after this object went, changes nothing.
class MessageSearchSession : public QObject
{
    Q_OBJECT
public:
    using MemoryMessages = std::function<QList<ChatMessage>()>;
    static constexpr int kStoredLimit = 300;

    // store: null for none; serverHost: empty when there is no stored history to search.
    MessageSearchSession(MemoryMessages memory, MessageHistoryStore *store, QString serverHost,
                         QObject *parent = nullptr);

    void setQuery(const QString &text);
    void setUser(const QString &nick);
    void setFrom(std::optional<Timestamp> from);
    void setTo(std::optional<Timestamp> to);
    void clearDates();
    void run();

    bool hasCriteria() const;
    const QList<ChatMessage> &results() const { return m_results; }
    int selected() const { return m_selected; }
    int savedCount() const { return m_saved; }
    const MessageSearchFilter &filter() const { return m_filter; }
    void next();
    void previous();
    void select(int index); // a row the user moved to in the list; ignored when out of range

    QString countText() const;
    QString emptyText() const;

    struct Span
    {
        QString text;
        bool highlighted = false;
        bool operator==(const Span &) const = default;
    };
    static QList<Span> highlightSpans(const QString &text, const QString &query);
    // Same message id, or else same chat, time, nick and text.
    static QString identity(const ChatMessage &m);

Q_SIGNALS:
    void changed();          // the results (and with them the selection) were replaced
    void selectionChanged(); // only the selected index moved

private:
    MemoryMessages m_memory;
    MessageHistoryStore *m_store;
    QString m_host;
    QString m_query;
    MessageSearchFilter m_filter;
    QList<ChatMessage> m_results;
    int m_selected = -1;
    int m_saved = 0;
    quint64 m_generation = 0;
};
