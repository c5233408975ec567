#include "message_search_session.h"

#include "state/history/chat_history.h"
#include "state/history/message_history_store.h"

#include <QPointer>
#include <QSet>
#include <algorithm>
#include <qcoro/qcorotask.h>

MessageSearchSession::MessageSearchSession(MemoryMessages memory, MessageHistoryStore *store,
                                           QString serverHost, QObject *parent)
    : QObject(parent)
    , m_memory(std::move(memory))
    , m_store(store)
    , m_host(std::move(serverHost))
{
    m_results = m_memory();
    m_selected = m_results.isEmpty() ? -1 : 0;
}

void MessageSearchSession::setQuery(const QString &text)
{
    m_query = text;
    m_filter.text = text;
    run();
}

void MessageSearchSession::setUser(const QString &nick)
{
    m_filter.nick = nick;
    run();
}

void MessageSearchSession::setFrom(std::optional<Timestamp> from)
{
    m_filter.setFrom(from);
    run();
}

void MessageSearchSession::setTo(std::optional<Timestamp> to)
{
    m_filter.setTo(to);
    run();
}

void MessageSearchSession::clearDates()
{
    m_filter.from.reset();
    m_filter.to.reset();
    run();
}

bool MessageSearchSession::hasCriteria() const
{
    return !m_query.trimmed().isEmpty() || !m_filter.nick.isEmpty() || m_filter.from || m_filter.to;
}

void MessageSearchSession::run()
{
    const quint64 generation = ++m_generation;
    const QList<ChatMessage> memory = filterMessages(m_memory(), m_filter);
    m_results = memory;
    m_saved = 0;
    m_selected = m_results.isEmpty() ? -1 : 0;
    Q_EMIT changed();
    if (!m_store || m_host.isEmpty() || !hasCriteria())
        return;

    ChatHistorySearch q;
    q.limit = kStoredLimit;
    q.serverHost = m_host;
    const QString text = m_query.trimmed();
    if (!text.isEmpty())
        q.text = text;
    if (!m_filter.nick.isEmpty())
        q.nick = m_filter.nick;
    q.from = m_filter.from;
    q.to = m_filter.to;
    QPointer<MessageSearchSession> self(this);
    QCoro::connect(m_store->search(q), this,
                   [self, generation, memory](const QList<ChatMessage> &stored) {
                       if (!self || self->m_generation != generation)
                           return;
                       QSet<QString> seen;
                       for (const ChatMessage &m : memory)
                           seen.insert(identity(m));
                       QList<ChatMessage> kept;
                       for (const ChatMessage &m : stored) {
                           const QString id = identity(m);
                           if (seen.contains(id))
                               continue;
                           seen.insert(id);
                           kept.append(m);
                       }
                       if (kept.isEmpty())
                           return;
                       QList<ChatMessage> all = memory + kept;
                       std::stable_sort(all.begin(), all.end(),
                                        [](const ChatMessage &a, const ChatMessage &b) {
                                            return b.timestamp < a.timestamp;
                                        });
                       self->m_results = all;
                       self->m_saved = int(kept.size());
                       self->m_selected = 0;
                       Q_EMIT self->changed();
                   });
}

void MessageSearchSession::next()
{
    if (m_results.isEmpty())
        return;
    m_selected = (m_selected + 1) % int(m_results.size());
    Q_EMIT selectionChanged();
}

void MessageSearchSession::previous()
{
    if (m_results.isEmpty())
        return;
    m_selected = m_selected <= 0 ? int(m_results.size()) - 1 : m_selected - 1;
    Q_EMIT selectionChanged();
}

void MessageSearchSession::select(int index)
{
    if (index < 0 || index >= m_results.size() || index == m_selected)
        return;
    m_selected = index;
    Q_EMIT selectionChanged();
}

QString MessageSearchSession::countText() const
{
    const qsizetype n = m_results.size();
    QString out = QStringLiteral("%1 resultado%2").arg(n).arg(n == 1 ? "" : "s");
    if (m_saved > 0)
        out += QStringLiteral(" (%1 guardados)").arg(m_saved);
    return out;
}

QString MessageSearchSession::emptyText() const
{
    return hasCriteria() ? QStringLiteral("No se encontraron resultados")
                         : QStringLiteral("Busca en todos los canales y privados");
}

QList<MessageSearchSession::Span> MessageSearchSession::highlightSpans(const QString &text,
                                                                       const QString &query)
{
    if (query.isEmpty())
        return {{text, false}};
    QList<Span> out;
    const QString lowerText = text.toLower();
    const QString lowerQuery = query.toLower();
    qsizetype from = 0;
    while (true) {
        const qsizetype at = lowerText.indexOf(lowerQuery, from);
        if (at < 0)
            break;
        if (at > from)
            out.append({text.mid(from, at - from), false});
        out.append({text.mid(at, query.size()), true});
        from = at + query.size();
    }
    if (out.isEmpty())
        return {{text, false}};
    if (from < text.size())
        out.append({text.mid(from), false});
    return out;
}

QString MessageSearchSession::identity(const ChatMessage &m)
{
    if (m.messageId && !m.messageId->isEmpty())
        return *m.messageId;
    return QStringLiteral("%1|%2|%3|%4")
        .arg(m.channel)
        .arg(m.timestamp.millis())
        .arg(m.nick, m.message);
}
