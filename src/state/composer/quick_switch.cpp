/*
 * Gathers conversation names without duplicates, scores names against the typed query, and lists
 * the matches from best to worst.
 */
#include "state/composer/quick_switch.h"

#include <QSet>
#include <algorithm>

namespace QuickSwitch {

std::optional<int> score(const QString &query, const QString &name)
{
    const QString q = query.toLower().remove(u'#');
    const QString t = name.toLower().remove(u'#');
    // A query of nothing but "#" also lands here: all names tie at 0, so results puts the unread
    // ones first.
    if (q.isEmpty())
        return 0;
    const int length = int(t.size());
    if (t.startsWith(q))
        return 1000 - length;
    if (const qsizetype at = t.indexOf(q); at >= 0)
        return 800 - 5 * int(at) - length;
    int pos = 0;
    int run = 0;
    int sum = 0;
    // Each letter earns 10, less the letters skipped to reach it, plus 5 for each step of an
    // unbroken run. "ac" in "abc": "a" gives 15, "c" skips one and gives 9, and the length 3
    // leaves 21.
    for (const QChar c : q) {
        const qsizetype f = t.indexOf(c, pos);
        if (f < 0)
            return std::nullopt;
        run = f == pos ? run + 1 : 0;
        sum += 5 * run + (pos - int(f)) + 10;
        pos = int(f) + 1;
    }
    return sum - length;
}

QStringList results(const QString &query, const QStringList &candidates,
                    const QMap<QString, int> &unread)
{
    const QString q = query.trimmed();
    QList<std::pair<qint64, QString>> ranked;
    for (const QString &name : candidates) {
        const auto s = score(q, name);
        if (!s)
            continue;
        // The factor 10 keeps the unread bonus below one point of score: 994 with unread messages
        // ranks 9945, still behind 995 without at 9950.
        ranked.append({qint64(*s) * 10 + (unread.value(name) > 0 ? 5 : 0), name});
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    QStringList out;
    for (const auto &[rank, name] : ranked) {
        if (out.size() >= kMaxResults)
            break;
        out.append(name);
    }
    return out;
}

QStringList candidates(const QStringList &conversations, const QStringList &recents)
{
    QStringList out;
    QSet<QString> seen;
    for (const QStringList *list : {&conversations, &recents}) {
        for (const QString &name : *list) {
            if (name.trimmed().isEmpty() || seen.contains(name))
                continue;
            seen.insert(name);
            out.append(name);
        }
    }
    return out;
}

} // namespace QuickSwitch
