#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <optional>
#include <utility>

// Small pure text helpers the views share. Formatting codes are removed by
// IRCService::stripFormatting (services/irc_service.h).
namespace TextCleanup {

// HTML fragments of the channel directory as plain text: tags removed first, then the
// entities &nbsp; &amp; &lt; &gt; &quot; &#39; in that order, then trimmed.
QString stripHtml(const QString &text);

// The value under the key; else the first entry, in the entries' order, whose key equals it
// ignoring case; else none.
template<typename V>
std::optional<V> lookupIgnoringCase(const QList<std::pair<QString, V>> &entries, const QString &key)
{
    for (const auto &[k, v] : entries) {
        if (k == key)
            return v;
    }
    const QString lower = key.toLower();
    for (const auto &[k, v] : entries) {
        if (k.toLower() == lower)
            return v;
    }
    return std::nullopt;
}

// The same over a map, whose order is that of its keys.
template<typename V>
std::optional<V> lookupIgnoringCase(const QMap<QString, V> &map, const QString &key)
{
    const auto exact = map.constFind(key);
    if (exact != map.constEnd())
        return *exact;
    const QString lower = key.toLower();
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        if (it.key().toLower() == lower)
            return *it;
    }
    return std::nullopt;
}

} // namespace TextCleanup
