/*
 * Writes a chat list as JSON, reusing the bytes kept from the previous write of that list. write()
 * takes the old entry out, walks old and new messages side by side to fill a new entry, copies
 * that to the given buffers and stores it as the newest. A wrong guess in the walk costs only
 * extra encoding, since bytes are reused only after the messages compare equal.
 */
#include "models/message_json_cache.h"

#include "models/json_escape.h"

void MessageJsonCache::write(const QString &list, QList<ChatMessage> messages, QByteArray *out,
                             bool &first, QByteArray *escaped)
{
    const Entry old = m_entries.take(list);
    m_order.removeOne(list);
    Entry now;
    now.ends.reserve(messages.size());
    now.text.reserve(std::max<qsizetype>(old.text.size(), messages.size() * 320));
    // False when the last call asked for no escape: the JSON is then still reused and only escaped
    // again.
    const bool oldEscaped = old.escapedEnds.size() == old.ends.size();
    if (escaped) {
        now.escapedEnds.reserve(messages.size());
        now.escaped.reserve(std::max<qsizetype>(old.escaped.size(), messages.size() * 360));
    }
    const qsizetype held = old.messages.size();
    // Where the new list starts in the old one: what came before it was cut.
    qsizetype j = held;
    if (messages.isEmpty()) {
        j = 0;
    } else {
        // The time and the text's length turn nearly every other message away before the
        // field-by-field comparison (lines of one sender in one chat share their first fields).
        const ChatMessage &start = messages.constFirst();
        // Old A B C D and new C D E give j = 2: C and D are copied, E is encoded. Without a match
        // j stays at held and every message is encoded.
        for (qsizetype k = 0; k < held; ++k) {
            const ChatMessage &m = old.messages.at(k);
            if (m.timestamp == start.timestamp && m.message.size() == start.message.size() &&
                m == start) {
                j = k;
                break;
            }
        }
    }
    // Message k runs from the previous end to its own: with ends 40 and 95, message 1 is bytes 40
    // to 94.
    auto reuse = [&](qsizetype k) {
        const qsizetype from = k > 0 ? old.ends.at(k - 1) : 0;
        now.text.append(old.text.constData() + from, old.ends.at(k) - from);
        if (!escaped)
            return;
        if (oldEscaped) {
            const qsizetype at = k > 0 ? old.escapedEnds.at(k - 1) : 0;
            now.escaped.append(old.escaped.constData() + at, old.escapedEnds.at(k) - at);
        } else {
            JsonEscape::appendEscaped(
                QByteArrayView(old.text.constData() + from, old.ends.at(k) - from), now.escaped);
        }
    };
    for (const ChatMessage &m : std::as_const(messages)) {
        if (j < held && old.messages.at(j) == m) {
            reuse(j++);
        } else if (j + 1 < held && old.messages.at(j + 1) == m) {
            // The one in between was taken out.
            reuse(j + 1);
            // Old A B C, new A C: at j = 1, C matches index 2 and j moves on to 3.
            j += 2;
        } else {
            // New or changed: in the second case the next ones follow the changed one.
            const qsizetype at = now.text.size();
            m.writeJson(now.text);
            if (escaped)
                JsonEscape::appendEscaped(QByteArrayView(now.text).sliced(at), now.escaped);
            ++m_encoded;
            // Steps past the old version, so new A X C against old A B C encodes X and still
            // copies C.
            ++j;
        }
        now.ends.append(now.text.size());
        if (escaped)
            now.escapedEnds.append(now.escaped.size());
    }
    qsizetype from = 0;
    qsizetype escapedFrom = 0;
    for (qsizetype i = 0; i < now.ends.size(); ++i) {
        // The caller's flag outlives the call, so several lists can be joined in one array.
        if (!first) {
            if (out)
                out->append(',');
            if (escaped)
                escaped->append(',');
        }
        first = false;
        const qsizetype end = now.ends.at(i);
        if (out)
            out->append(now.text.constData() + from, end - from);
        from = end;
        if (escaped) {
            const qsizetype escapedEnd = now.escapedEnds.at(i);
            escaped->append(now.escaped.constData() + escapedFrom, escapedEnd - escapedFrom);
            escapedFrom = escapedEnd;
        }
    }
    now.messages = std::move(messages);
    m_entries.insert(list, std::move(now));
    m_order.append(list);
    // removeOne() above keeps each name in the order once, so the front is the list written
    // longest ago.
    while (m_order.size() > m_maxLists)
        m_entries.remove(m_order.takeFirst());
}

QByteArray MessageJsonCache::array(const QString &list, QList<ChatMessage> messages)
{
    QByteArray out;
    out.reserve(2 + messages.size() * 320);
    out.append('[');
    bool first = true;
    write(list, std::move(messages), &out, first);
    out.append(']');
    return out;
}
