#include "models/message_json_cache.h"

void MessageJsonCache::write(const QString &list, QList<ChatMessage> messages, QByteArray &out,
                             bool &first)
{
    const Entry old = m_entries.take(list);
    m_order.removeOne(list);
    Entry now;
    now.ends.reserve(messages.size());
    now.text.reserve(std::max<qsizetype>(old.text.size(), messages.size() * 320));
    const qsizetype held = old.messages.size();
    // Where the new list starts in the old one: what came before it was cut.
    qsizetype j = held;
    if (messages.isEmpty()) {
        j = 0;
    } else {
        // The time and the text's length turn nearly every other message away before the
        // field-by-field comparison (lines of one sender in one chat share their first fields).
        const ChatMessage &start = messages.first();
        for (qsizetype k = 0; k < held; ++k) {
            const ChatMessage &m = old.messages.at(k);
            if (m.timestamp == start.timestamp && m.message.size() == start.message.size() &&
                m == start) {
                j = k;
                break;
            }
        }
    }
    auto reuse = [&](qsizetype k) {
        const qsizetype from = k > 0 ? old.ends.at(k - 1) : 0;
        now.text.append(old.text.constData() + from, old.ends.at(k) - from);
    };
    for (const ChatMessage &m : std::as_const(messages)) {
        if (j < held && old.messages.at(j) == m) {
            reuse(j++);
        } else if (j + 1 < held && old.messages.at(j + 1) == m) {
            // The one in between was taken out.
            reuse(j + 1);
            j += 2;
        } else {
            // New or changed: in the second case the next ones follow the changed one.
            m.writeJson(now.text);
            ++m_encoded;
            ++j;
        }
        now.ends.append(now.text.size());
    }
    qsizetype from = 0;
    for (const qsizetype end : std::as_const(now.ends)) {
        if (!first)
            out.append(',');
        first = false;
        out.append(now.text.constData() + from, end - from);
        from = end;
    }
    now.messages = std::move(messages);
    m_entries.insert(list, std::move(now));
    m_order.append(list);
    while (m_order.size() > m_maxLists)
        m_entries.remove(m_order.takeFirst());
}

QByteArray MessageJsonCache::array(const QString &list, QList<ChatMessage> messages)
{
    QByteArray out;
    out.reserve(2 + messages.size() * 320);
    out.append('[');
    bool first = true;
    write(list, std::move(messages), out, first);
    out.append(']');
    return out;
}
