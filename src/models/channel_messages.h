#pragma once

#include "models/chat_message.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>
#include <type_traits>
#include <utility>

// The messages of one conversation, oldest first. Readers see the list as it is; every change
// goes through the functions below, which keep an index from message id to position in step, so
// that the duplicate check of each new line and every look-up by id cost the same however many
// messages are held.
class ChannelMessages
{
public:
    using List = QList<ChatMessage>;
    using value_type = ChatMessage;
    using size_type = qsizetype;
    using const_iterator = List::const_iterator;
    using const_reverse_iterator = List::const_reverse_iterator;

    ChannelMessages() = default;
    explicit ChannelMessages(List messages) : m_list(std::move(messages)) {}
    // A copy shares the list but builds its own index when first asked, so that a copy taken
    // for a reader never makes the next change here copy the index too.
    ChannelMessages(const ChannelMessages &other) : m_list(other.m_list) {}
    ChannelMessages &operator=(const ChannelMessages &other);
    ChannelMessages(ChannelMessages &&other) noexcept = default;
    ChannelMessages &operator=(ChannelMessages &&other) noexcept = default;

    // Reading: the list itself, and the reading half of its interface.
    const List &list() const { return m_list; }
    operator const List &() const { return m_list; }
    qsizetype size() const { return m_list.size(); }
    qsizetype count() const { return m_list.size(); }
    qsizetype length() const { return m_list.size(); }
    bool isEmpty() const { return m_list.isEmpty(); }
    bool empty() const { return m_list.isEmpty(); }
    const ChatMessage &at(qsizetype i) const { return m_list.at(i); }
    const ChatMessage &operator[](qsizetype i) const { return m_list.at(i); }
    const ChatMessage &first() const { return m_list.first(); }
    const ChatMessage &last() const { return m_list.last(); }
    const ChatMessage &constFirst() const { return m_list.constFirst(); }
    const ChatMessage &constLast() const { return m_list.constLast(); }
    const ChatMessage &front() const { return m_list.front(); }
    const ChatMessage &back() const { return m_list.back(); }
    List first(qsizetype n) const { return m_list.first(n); }
    List last(qsizetype n) const { return m_list.last(n); }
    List mid(qsizetype pos, qsizetype n = -1) const { return m_list.mid(pos, n); }
    List sliced(qsizetype pos) const { return m_list.sliced(pos); }
    List sliced(qsizetype pos, qsizetype n) const { return m_list.sliced(pos, n); }
    const_iterator begin() const { return m_list.cbegin(); }
    const_iterator end() const { return m_list.cend(); }
    const_iterator cbegin() const { return m_list.cbegin(); }
    const_iterator cend() const { return m_list.cend(); }
    const_iterator constBegin() const { return m_list.cbegin(); }
    const_iterator constEnd() const { return m_list.cend(); }
    const_reverse_iterator rbegin() const { return m_list.crbegin(); }
    const_reverse_iterator rend() const { return m_list.crend(); }
    const_reverse_iterator crbegin() const { return m_list.crbegin(); }
    const_reverse_iterator crend() const { return m_list.crend(); }

    // The position of the first message at or after `from` holding the id, or -1.
    qsizetype indexOfId(const QString &id, qsizetype from = 0) const;
    bool containsId(const QString &id) const { return indexOfId(id) >= 0; }

    // Ignores a message whose id is already held and returns false; otherwise appends it,
    // dropping the oldest messages beyond `cap`.
    bool add(const ChatMessage &message, qsizetype cap);

    void append(const ChatMessage &message);
    void insert(qsizetype i, const ChatMessage &message);
    void replace(qsizetype i, const ChatMessage &message);
    void removeAt(qsizetype i);
    ChatMessage takeAt(qsizetype i);
    void remove(qsizetype i, qsizetype n = 1);
    void clear();
    ChannelMessages &operator=(List messages);

    // Changes the message at i in place through `change(ChatMessage &)`; returns what it
    // returns.
    template<typename F>
    decltype(auto) edit(qsizetype i, F &&change)
    {
        ChatMessage &m = m_list[i];
        const std::optional<QString> before = m.messageId;
        if constexpr (std::is_void_v<std::invoke_result_t<F, ChatMessage &>>) {
            std::forward<F>(change)(m);
            idChanged(i, before);
        } else {
            auto result = std::forward<F>(change)(m);
            idChanged(i, before);
            return result;
        }
    }

    // Removes every message for which `pred(const ChatMessage &)` holds; how many.
    template<typename P>
    qsizetype removeIf(P &&pred)
    {
        const qsizetype removed = m_list.removeIf(std::forward<P>(pred));
        if (removed > 0)
            dropIndex();
        return removed;
    }

    bool operator==(const ChannelMessages &other) const { return m_list == other.m_list; }
    bool operator==(const List &other) const { return m_list == other; }

private:
    void ensureIndex() const;
    void dropIndex() const;
    void indexAppended();
    void removeFront(qsizetype n);
    void removeBack();
    void idChanged(qsizetype i, const std::optional<QString> &before);

    List m_list;
    // Id -> position + m_shift of the first message holding it. Appends and removals at either
    // end keep it; other changes drop it, and the next look-up builds it again.
    mutable QHash<QString, qint64> m_index;
    mutable qint64 m_shift = 0;
    // Messages whose id an earlier message already holds (only writes that skip the duplicate
    // check make them).
    mutable qsizetype m_repeats = 0;
    mutable bool m_indexed = false;
};
