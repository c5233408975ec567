/*
 * Decides whether a message mentions the user and finds call links in it. isMentioned tries the
 * own nick first, then the highlight entries, which HighlightMatcher prepares once as literal
 * words or regular expressions. Nicks and literal entries share containsWholeWord, whose word
 * limits come from isNickWordChar.
 */
#include "state/chat/mention_match.h"

#include <QRegularExpression>

bool isNickWordChar(QChar c)
{
    const char16_t u = c.unicode();
    if ((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9'))
        return true;
    // The Latin-1 letters; the gaps at 0xD7 and 0xF7 leave out the multiplication and division
    // signs.
    if ((u >= 0xC0 && u <= 0xD6) || (u >= 0xD8 && u <= 0xF6) || (u >= 0xF8 && u <= 0xFF))
        return true;
    switch (u) {
    case u'_':
    case u'[':
    case u']':
    case u'\\':
    case u'^':
    case u'`':
    case u'{':
    case u'}':
    case u'|':
    case u'-':
        return true;
    default:
        return false;
    }
}

namespace {

// A whole-word, case-insensitive search for a literal word. Done by hand rather than with a
// pattern so that any character of the word is taken literally.
bool containsWholeWord(const QString &text, const QString &word)
{
    // An empty word would be found in any text, so it is refused.
    if (word.isEmpty())
        return false;
    qsizetype from = 0;
    while (true) {
        const qsizetype at = text.indexOf(word, from, Qt::CaseInsensitive);
        if (at < 0)
            return false;
        const qsizetype end = at + word.size();
        // For "ana", "hola ana!" matches at 5, as '!' ends the word; "anabel" does not, as 'b'
        // continues it.
        const bool startOk = at == 0 || !isNickWordChar(text.at(at - 1));
        const bool endOk = end >= text.size() || !isNickWordChar(text.at(end));
        if (startOk && endOk)
            return true;
        // Moves one character on, not a whole word, so overlapping finds count: "a a" in "xa a a"
        // fails at 1 but matches at 3.
        from = at + 1;
    }
}

} // namespace

bool matchesOwnNick(const QString &text, const std::optional<QString> &ownNick)
{
    if (!ownNick || ownNick->isEmpty())
        return false;
    return containsWholeWord(text, *ownNick);
}

// Prepares the entries anew on each call; for many messages, keep a HighlightMatcher and use the
// other overload of isMentioned.
bool customHighlightTest(const QString &text, const QStringList &highlights)
{
    return HighlightMatcher(highlights).matches(text);
}

bool isMentioned(const QString &text, const std::optional<QString> &ownNick,
                 const QStringList &highlights)
{
    return matchesOwnNick(text, ownNick) || customHighlightTest(text, highlights);
}

HighlightMatcher::HighlightMatcher(const QStringList &highlights)
    : m_entries(highlights)
{
    auto compiled = std::make_shared<QList<Entry>>();
    for (const QString &raw : highlights) {
        const QString entry = raw.trimmed();
        if (entry.isEmpty())
            continue;
        std::optional<QString> pattern;
        // "/foo/i" and "/foo/" both give the pattern foo, and both ignore case. The minimum sizes
        // rule out an empty pattern, so "//" and "//i" stay literal words.
        if (entry.size() >= 4 && entry.startsWith(u'/') && entry.endsWith(QLatin1String("/i")))
            pattern = entry.mid(1, entry.size() - 3);
        else if (entry.size() >= 3 && entry.startsWith(u'/') && entry.endsWith(u'/'))
            pattern = entry.mid(1, entry.size() - 2);
        Entry e;
        if (pattern) {
            e.regex = QRegularExpression(*pattern, QRegularExpression::CaseInsensitiveOption);
            e.regex->optimize();
        } else {
            e.word = entry;
        }
        compiled->append(std::move(e));
    }
    m_compiled = std::move(compiled);
}

bool HighlightMatcher::matches(const QString &text) const
{
    if (text.isEmpty() || !m_compiled)
        return false;
    for (const Entry &e : *m_compiled) {
        if (e.regex) {
            // An invalid pattern matches nothing and does not keep later entries from being tried.
            if (e.regex->isValid() && e.regex->match(text).hasMatch())
                return true;
            continue;
        }
        if (containsWholeWord(text, e.word))
            return true;
    }
    return false;
}

bool isMentioned(const QString &text, const std::optional<QString> &ownNick,
                 const HighlightMatcher &highlights)
{
    return matchesOwnNick(text, ownNick) || highlights.matches(text);
}

std::optional<QString> findCallLink(const QString &text, const QString &videoCallHost)
{
    QString alternatives;
    // This alternative ends in '|' because the general one always follows. Escaping makes the
    // host's dots match only dots.
    if (!videoCallHost.isEmpty())
        alternatives = QStringLiteral("https?://") + QRegularExpression::escape(videoCallHost) +
                       QStringLiteral("/\\S+|");
    alternatives += QStringLiteral("https?://[^\\s#/]+[^\\s#]*#/video\\?room=\\S+");
    const QRegularExpression re(alternatives);
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    // The whole link, up to the next white space.
    return m.captured(0);
}
