/*
 * Finds the word that ends at the caret, offers the channel nicks that begin with it and puts the
 * chosen one in its place. update keeps the word's start through show; complete and typedInFull
 * measure from it to the caret they are given, so that text and caret must be the ones update last
 * saw. complete uses the start up: calling it again before a new update or show gives none.
 */
#include "state/composer/mention_suggestions.h"

#include "models/channel_users.h"

#include <algorithm>

bool MentionSuggestions::matches(const QString &nick, const QString &lowerPrefix)
{
    return nick.toLower().startsWith(lowerPrefix);
}

bool MentionSuggestions::compare(const QString &a, const QString &b)
{
    return a.toLower() < b.toLower();
}

void MentionSuggestions::show(const QStringList &candidates, int wordStart)
{
    m_active = true;
    m_candidates = candidates;
    m_selected = -1;
    m_wordStart = wordStart;
}

void MentionSuggestions::clear(bool full)
{
    m_active = false;
    m_candidates.clear();
    m_selected = -1;
    if (full)
        m_wordStart = -1;
}

void MentionSuggestions::update(const QString &text, int caret, const ChannelUsers *members)
{
    if (caret < 0 || caret > text.size())
        return clear(true);
    // Without members the list closes, but the word start stays as it was.
    if (!members || members->isEmpty())
        return clear();
    // Walks back to the space or "@" before the word, then takes the "@" in. In "hi @an" with the
    // caret at 6 the loop stops at 4 and start becomes 3.
    int start = caret;
    while (start > 0 && text.at(start - 1) != u' ' && text.at(start - 1) != u'@')
        --start;
    if (start > 0 && text.at(start - 1) == u'@')
        --start;
    const QString word = text.mid(start, caret - start).trimmed();
    if (word.isEmpty() || word == QLatin1String("@"))
        return clear(true);
    const QString prefix = (word.startsWith(u'@') ? word.mid(1) : word).toLower();
    if (prefix.isEmpty())
        return clear(true);
    // Lower-cased once per match, not once per comparison: a big channel stays quick.
    QList<std::pair<QString, QString>> found;
    for (const QString &nick : *members) {
        // This test makes no copy, so nicks that do not match cost little; the lower-cased copy
        // made after it is also the sort key.
        if (nick.size() < prefix.size() || !nick.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        QString lower = nick.toLower();
        if (lower.startsWith(prefix))
            found.append({std::move(lower), nick});
    }
    if (found.isEmpty())
        return clear(true);
    std::stable_sort(found.begin(), found.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList nicks;
    nicks.reserve(found.size());
    for (const auto &[lower, nick] : found)
        nicks.append(nick);
    show(nicks, start);
}

std::optional<MentionSuggestions::Completion>
MentionSuggestions::complete(const QString &text, int caret, const QString &nick)
{
    // Read before the clear, which sets it to -1.
    const int start = m_wordStart;
    clear(true);
    if (start < 0 || start > caret || caret > text.size())
        return std::nullopt;
    // For "hi @an" with start 3, caret 6 and nick "Ana", "@Ana " replaces the word: the text
    // becomes "hi @Ana " and the caret 3 + 5 = 8.
    const QString inserted =
        (start < text.size() && text.at(start) == u'@' ? QStringLiteral("@") : QString()) + nick +
        u' ';
    return Completion{text.left(start) + inserted + text.mid(caret), start + int(inserted.size())};
}

bool MentionSuggestions::typedInFull(const QString &text, int caret, int selected) const
{
    if (!m_active || m_wordStart < 0 || m_wordStart > caret || caret > text.size())
        return false;
    QString word = text.mid(m_wordStart, caret - m_wordStart).trimmed();
    if (word.startsWith(u'@'))
        word.remove(0, 1);
    for (qsizetype i = 0; i < m_candidates.size(); ++i) {
        if (m_candidates[i].compare(word, Qt::CaseInsensitive) == 0)
            return selected < 0 || selected == i;
    }
    return false;
}
