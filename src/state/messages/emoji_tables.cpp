/*
 * Looks up short names in three tables and turns their codes into emoji text and back. Each table
 * is a hash built from the included rows on first use and kept. Name lookups lower-case the key
 * and try primary, legacy, then extended; lookupEmoji then passes the value to emojiCodeToText,
 * which refuses image identifiers. The reverse map reads the raw rows instead, because there the
 * order of rows matters.
 */
#include "state/messages/emoji_tables.h"

#include <QList>
#include <QStringList>

namespace {
#include "emoji_tables_data.inc"

using Table = QHash<QString, QString>;

// Rows without a name are skipped. If a name occurs twice in one table the later row wins, since
// insert replaces the value.
Table build(const EmojiTableEntry *rows, int count)
{
    Table t;
    t.reserve(count);
    for (int i = 0; i < count; ++i) {
        if (rows[i].name)
            t.insert(QString::fromUtf8(rows[i].name), QString::fromLatin1(rows[i].code));
    }
    return t;
}

const Table &primary()
{
    static const Table t = build(kPrimaryEmoji, kPrimaryEmojiCount);
    return t;
}

const Table &legacy()
{
    static const Table t = build(kLegacyEmoji, kLegacyEmojiCount);
    return t;
}

const Table &extended()
{
    static const Table t = build(kExtendedEmoji, kExtendedEmojiCount);
    return t;
}

} // namespace

namespace EmojiTables {

std::optional<QString> emojiCodeToText(const QString &code)
{
    if (code.isEmpty())
        return std::nullopt;
    QString out;
    qsizetype start = 0;
    // Runs one step past the last character so that the end closes the final part as a separator
    // would. "1f44d_1f3fb" is cut at index 5 and at its end, 11, giving U+1F44D and U+1F3FB.
    for (qsizetype i = 0; i <= code.size(); ++i) {
        if (i < code.size() && code[i] != u'-' && code[i] != u'_')
            continue;
        bool ok = false;
        const uint cp = QStringView(code).mid(start, i - start).toUInt(&ok, 16);
        // One bad part rejects the whole code: "zumbo_59877" fails at "zumbo", and a doubled
        // separator fails on the empty part between.
        if (!ok || i == start || cp > 0x10FFFF)
            return std::nullopt;
        const char32_t c = char32_t(cp);
        out += QString::fromUcs4(&c, 1);
        start = i + 1;
    }
    return out;
}

// The value may be an image identifier, so it is not yet text to show; lookupEmoji does that step.
std::optional<QString> valueFor(const QString &shortName)
{
    const QString key = shortName.toLower();
    for (const Table *t : {&primary(), &legacy(), &extended()}) {
        const auto it = t->constFind(key);
        if (it != t->constEnd())
            return *it;
    }
    return std::nullopt;
}

std::optional<QString> lookupEmoji(const QString &shortName)
{
    const std::optional<QString> value = valueFor(shortName);
    return value ? emojiCodeToText(*value) : std::nullopt;
}

QString shortNameForBareWord(const QString &word)
{
    const QString w = word.trimmed();
    if (w.isEmpty())
        return w;
    for (const QChar c : w) {
        if (c.unicode() >= 128)
            return w;
    }
    // A word that starts with a colon is taken as a complete name. "fire" is looked up as
    // ":fire:", while an unknown word comes back trimmed but without added colons.
    const QString name = w.startsWith(u':') ? w : u':' + w + u':';
    return lookupEmoji(name).value_or(w);
}

// Looks at the characters only, not at whether the parts form valid code points: "_" alone passes
// here and is refused by emojiCodeToText.
bool isCodePointValue(const QString &value)
{
    if (value.isEmpty())
        return false;
    for (const QChar c : value) {
        const bool hex =
            (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (!hex && c != u'_')
            return false;
    }
    return true;
}

const QHash<QString, QString> &emojiToShortNameMap()
{
    static const QHash<QString, QString> map = [] {
        QHash<QString, QString> m;
        auto visit = [&m](const EmojiTableEntry *rows, int count) {
            for (int i = 0; i < count; ++i) {
                if (!rows[i].name)
                    continue;
                const QString value = QString::fromLatin1(rows[i].code);
                if (!isCodePointValue(value))
                    continue;
                const std::optional<QString> text = emojiCodeToText(value);
                if (!text)
                    continue;
                const QString name = QString::fromUtf8(rows[i].name);
                // The first name registered keeps the emoji, so the order of the visits below
                // gives primary names precedence over legacy and extended ones.
                if (!m.contains(*text))
                    m.insert(*text, name);
                // Text may carry the variation selector or not, so both forms lead to the name.
                const QString withSelector = *text + QChar(0xFE0F);
                if (!m.contains(withSelector))
                    m.insert(withSelector, name);
            }
        };
        visit(kPrimaryEmoji, kPrimaryEmojiCount);
        visit(kLegacyEmoji, kLegacyEmojiCount);
        visit(kExtendedEmoji, kExtendedEmojiCount);
        return m;
    }();
    return map;
}

// Takes the text between the colons. An unknown group gets its colons back in its own case, so the
// caller can put the result in place of the match either way.
QString expandShortNameMatch(const QString &group)
{
    const QString name = u':' + group + u':';
    return lookupEmoji(name).value_or(name);
}

namespace {

std::optional<QString> probe(const Table &t, const QString &shortName)
{
    const auto it = t.constFind(shortName.toLower());
    return it == t.constEnd() ? std::nullopt : std::optional<QString>(*it);
}

} // namespace

std::optional<QString> primaryValue(const QString &shortName)
{
    return probe(primary(), shortName);
}

std::optional<QString> legacyValue(const QString &shortName)
{
    return probe(legacy(), shortName);
}

std::optional<QString> extendedValue(const QString &shortName)
{
    return probe(extended(), shortName);
}

const QStringList &primaryLiteralNames()
{
    static const QStringList names = [] {
        QStringList out;
        out.reserve(kPrimaryLiteralCount);
        // Reads the leading rows of the primary table, bounded by both counts. Row order is kept
        // because buildCategories takes the tail of this list.
        for (int i = 0; i < kPrimaryLiteralCount && i < kPrimaryEmojiCount; ++i)
            out.append(QString::fromUtf8(kPrimaryEmoji[i].name));
        return out;
    }();
    return names;
}

} // namespace EmojiTables
