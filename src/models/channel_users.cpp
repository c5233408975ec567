/*
 * Keeps each member in two maps that must change together: one from a rising order number to the
 * nick, which gives the iteration order, and one from the folded nick to that number and the
 * listed spelling. Look-ups go through the folded map, and its order number then leads to the
 * matching entry in the ordered map.
 */
#include "models/channel_users.h"

#include <QByteArray>

ChannelUsers::ChannelUsers(const QStringList &nicks)
{
    for (const QString &nick : nicks)
        append(nick);
}

ChannelUsers::ChannelUsers(std::initializer_list<QString> nicks)
{
    for (const QString &nick : nicks)
        append(nick);
}

bool ChannelUsers::contains(const QString &nick) const
{
    const auto it = m_byFolded.constFind(fold(nick));
    return it != m_byFolded.cend() && it->nick == nick;
}

std::optional<QString> ChannelUsers::listed(const QString &nick) const
{
    const auto it = m_byFolded.constFind(fold(nick));
    if (it == m_byFolded.cend())
        return std::nullopt;
    return it->nick;
}

bool ChannelUsers::append(const QString &nick)
{
    const QString key = fold(nick);
    if (m_byFolded.contains(key))
        return false;
    // Numbers are not reused after a removal: with Ana at 0 and Bob at 1, removing and adding Ana
    // again puts her at 2, behind Bob.
    const quint64 order = m_next++;
    m_byFolded.insert(key, Entry{order, nick});
    m_ordered.insert(order, nick);
    return true;
}

std::optional<QString> ChannelUsers::remove(const QString &nick)
{
    const auto it = m_byFolded.find(fold(nick));
    if (it == m_byFolded.end())
        return std::nullopt;
    // Copied out because erasing invalidates the iterator, and both the number and the spelling
    // are still needed.
    const Entry entry = it.value();
    m_byFolded.erase(it);
    m_ordered.remove(entry.order);
    return entry.nick;
}

bool ChannelUsers::rename(const QString &from, const QString &to, std::optional<QString> *displaced)
{
    const QString fromKey = fold(from);
    const auto it = m_byFolded.constFind(fromKey);
    if (it == m_byFolded.cend())
        return false;
    const quint64 order = it->order;
    const QString toKey = fold(to);
    // A change of case only, such as ana to Ana, keeps the key; calling remove(to) then would
    // delete the very entry being renamed.
    if (toKey != fromKey) {
        // Another entry already under the new name (a missed QUIT) gives way.
        std::optional<QString> other = remove(to);
        if (displaced)
            *displaced = std::move(other);
        m_byFolded.remove(fromKey);
    } else if (displaced) {
        displaced->reset();
    }
    m_byFolded.insert(toKey, Entry{order, to});
    // Reusing the order number overwrites the old nick in place, so the member keeps its position.
    m_ordered.insert(order, to);
    return true;
}

void ChannelUsers::clear()
{
    m_ordered.clear();
    m_byFolded.clear();
    m_next = 0;
}

QStringList ChannelUsers::toList() const
{
    QStringList out;
    out.reserve(m_ordered.size());
    for (const QString &nick : m_ordered)
        out.append(nick);
    return out;
}

// The text, such as [Ana, Bob], is allocated with qstrdup(), so the caller frees it with delete[].
char *toString(const ChannelUsers &users)
{
    const QString text =
        QLatin1Char('[') + users.toList().join(QStringLiteral(", ")) + QLatin1Char(']');
    return qstrdup(text.toUtf8().constData());
}
