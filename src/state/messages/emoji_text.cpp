/*
 * Turns emoticons and short names in a message into emoji while leaving web addresses as typed.
 * convertEmoticons rewrites emoticons as short names such as ":smile:", and expandShortNames then
 * replaces the names the tables know. convertOnInput and emojiForDisplay run both steps between
 * protectAddresses, which swaps each address for a placeholder, and restoreAddresses, which needs
 * the same store to put them back.
 */
#include "state/messages/emoji_text.h"

#include "state/messages/emoji_tables.h"

#include <QRegularExpression>
#include <algorithm>
#include <vector>

namespace EmojiText {

namespace {

struct Emoticon
{
    const char *key;
    const char *name;
};

// Keys are matched with their case, hence the separate rows for ":p" and ":P". Any new key must
// contain a sign that mayHoldEmoticon looks for, or texts with nothing else in them return before
// the rules run.
const Emoticon kEmoticons[] = {
    {"XDD", ":rofl:"},
    {"xDD", ":rofl:"},
    {"Xdd", ":rofl:"},
    {"xdd", ":rofl:"},
    {"XD", ":rofl:"},
    {"xD", ":rofl:"},
    {"xd", ":rofl:"},
    {":-))", ":grin:"},
    {":))", ":grin:"},
    {":-D", ":grin:"},
    {":D", ":grin:"},
    {":-d", ":grin:"},
    {":d", ":grin:"},
    {"8-D", ":grin:"},
    {":-)", ":smile:"},
    {":)", ":smile:"},
    {":3", ":smile:"},
    {":-3", ":smile:"},
    {":]", ":smile:"},
    {":-]", ":smile:"},
    {"^_^", ":smile:"},
    {"^^", ":smile:"},
    {";o)", ":wink:"},
    {";-)", ":wink:"},
    {";)", ":wink:"},
    {":-P", ":stuck_out_tongue:"},
    {":P", ":stuck_out_tongue:"},
    {":-p", ":stuck_out_tongue:"},
    {":p", ":stuck_out_tongue:"},
    {":v", ":stuck_out_tongue:"},
    {":-(", ":slightly_frowning:"},
    {":(", ":slightly_frowning:"},
    {"._.", ":slightly_frowning:"},
    {":/(", ":slightly_frowning:"},
    {":'(", ":cry:"},
    {":'-(", ":cry:"},
    {"T_T", ":cry:"},
    {":'|", ":cry:"},
    {":-O", ":astonished:"},
    {":O", ":astonished:"},
    {":-o", ":astonished:"},
    {":o", ":astonished:"},
    {"O:)", ":innocent:"},
    {"O:-)", ":innocent:"},
    {"0:)", ":innocent:"},
    {"0:-)", ":innocent:"},
    {":-/", ":unamused:"},
    {":/", ":unamused:"},
    {":-|", ":neutral_face:"},
    {":|", ":neutral_face:"},
    {":-*", ":kissing_heart:"},
    {":*", ":kissing_heart:"},
    {":-B", ":nerd_face:"},
    {":B", ":nerd_face:"},
    {":-b", ":nerd_face:"},
    {":b", ":nerd_face:"},
    {"B-)", ":nerd_face:"},
    {"B)", ":nerd_face:"},
    {"<3", ":red_heart:"},
    {"</3", ":broken_heart:"},
    {":x", ":zipper_face:"},
    {":X", ":zipper_face:"},
    {":-x", ":zipper_face:"},
    {":-X", ":zipper_face:"},
    {">:-)", ":imp_smile:"},
    {">:)", ":imp_smile:"},
    {"3:-)", ":imp_smile:"},
    {"3:)", ":imp_smile:"},
    {">:-(", ":imp_frown:"},
    {">:(", ":imp_frown:"},
    {"3:(", ":imp_frown:"},
    {"D:<", ":anguished:"},
    {"D:", ":anguished:"},
    {"u_u", ":pensive:"},
    {">_<", ":confounded:"},
    {"8-)", ":sunglasses_face:"},
    {"8)", ":sunglasses_face:"},
};

// ASCII only, to agree with the character classes in the patterns built by rules().
bool isAlnum(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

// The ASCII characters a text holds, one bit each: a rule whose key needs a character the text
// lacks is passed over without a search (rows ask for this on every layout).
struct AsciiSet
{
    quint64 low = 0;
    quint64 high = 0;

    static AsciiSet of(QStringView text)
    {
        AsciiSet set;
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            // ':' is 58 and sets bit 58 of low; 'x' is 120 and sets bit 56 of high. Characters
            // from 128 up are left out.
            if (u < 64)
                set.low |= quint64(1) << u;
            else if (u < 128)
                set.high |= quint64(1) << (u - 64);
        }
        return set;
    }
    // True when no needed bit is missing. "hola :)" covers ":)" but not ":-)", which also needs
    // '-'. Order and adjacency are not known here, so a hit still has to be searched for.
    bool covers(const AsciiSet &needed) const
    {
        return (needed.low & ~low) == 0 && (needed.high & ~high) == 0;
    }
};

struct Rule
{
    QString key;
    QString name;
    QRegularExpression pattern; // invalid: a literal replacement
    AsciiSet needs;             // the key's ASCII characters
};

// Longest keys first, so ":-))" goes before ":-)" and "</3" before "<3". The laughs are left
// to the laugh pattern.
const std::vector<Rule> &rules()
{
    static const std::vector<Rule> list = [] {
        std::vector<Rule> out;
        for (const Emoticon &e : kEmoticons) {
            const QString key = QString::fromLatin1(e.key);
            const QString name = QString::fromLatin1(e.name);
            if (name == u":rofl:")
                continue;
            // Keys that begin with a letter or digit, or are a colon followed by one, must not
            // touch a word on their left: "nota:D" stays as it is, while "nota:)" is converted.
            const bool startsWord =
                isAlnum(key.front()) || (key.front() == u':' && isAlnum(key.back()));
            // Keys ending in a letter or digit must not run on to the right: "<30" keeps its "<3".
            // The colon in the lookahead leaves ":x:" whole, to be read as a short name.
            const bool endsWord = isAlnum(key.back());
            Rule r{key, name, {}, AsciiSet::of(key)};
            if (startsWord || endsWord) {
                r.pattern = QRegularExpression(
                    (startsWord ? QStringLiteral("(?<![a-zA-Z0-9_])") : QString()) +
                    QRegularExpression::escape(key) +
                    (endsWord ? QStringLiteral("(?![a-zA-Z0-9_:])") : QString()));
            }
            out.push_back(std::move(r));
        }
        // The stable sort keeps table order among keys of equal length.
        std::stable_sort(out.begin(), out.end(),
                         [](const Rule &a, const Rule &b) { return a.key.size() > b.key.size(); });
        return out;
    }();
    return list;
}

// The closing NUL keeps number 1 from matching the beginning of number 10 when the addresses are
// put back.
QString placeholder(qsizetype i)
{
    return QChar(0) + QStringLiteral("url") + QString::number(i) + QChar(0);
}

// No colon or space may stand between the two colons. In "10:30:45" the piece ":30:" matches as
// well, and expandShortNameMatch returns it unchanged if the tables do not know it.
const QRegularExpression &shortNamePattern()
{
    static const QRegularExpression re(QStringLiteral(":([^:\\s]+):"));
    return re;
}

// Copies the gaps between matches and the replacements in one pass, so inserted text is not
// scanned again.
QString expandShortNames(const QString &text)
{
    if (!text.contains(u':'))
        return text;
    QString out;
    qsizetype last = 0;
    auto it = shortNamePattern().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        out += EmojiTables::expandShortNameMatch(m.captured(1));
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

} // namespace

QString protectAddresses(const QString &text, QStringList &store)
{
    // Case is ignored: "HTTP://x.es/xD" is an address too.
    static const QRegularExpression address(QStringLiteral("(?:https?:/|ftp:/|www\\.)[^\\s]*"),
                                            QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype last = 0;
    auto it = address.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        // The number is the store's size before the append, so it equals the index
        // restoreAddresses reads.
        out += placeholder(store.size());
        store.append(m.captured());
        last = m.capturedEnd();
    }
    // A match is never empty, so zero here means that none was found.
    if (last == 0)
        return text;
    out += QStringView(text).mid(last);
    return out;
}

QString restoreAddresses(const QString &text, const QStringList &store)
{
    QString out = text;
    for (qsizetype i = 0; i < store.size(); ++i)
        out.replace(placeholder(i), store[i]);
    return out;
}

// Whether the text may hold an emoticon: each has one of these signs, or is a laugh.
bool mayHoldEmoticon(const QString &text)
{
    // A cheap test before any pattern runs. emojiForDisplay uses it for short names too, which
    // works because ':' is among the signs.
    for (qsizetype i = 0; i < text.size(); ++i) {
        switch (text[i].unicode()) {
        case ':':
        case ';':
        case '^':
        case '<':
        case '>':
        case '_':
        case ')':
        case '-':
            return true;
        case 'x':
        case 'X':
            // Laughs hold none of the signs, so an x followed by a d is enough to go on; the
            // pattern decides later.
            if (i + 1 < text.size() && (text[i + 1] == u'd' || text[i + 1] == u'D'))
                return true;
            break;
        default:
            break;
        }
    }
    return false;
}

QString convertEmoticons(const QString &text)
{
    if (text.isEmpty() || !mayHoldEmoticon(text))
        return text;
    QStringList store;
    QString t = protectAddresses(text, store);
    // One or two d's with no letter on either side: "xD" and "XDD" match, "xddd" and "jajaxd" do
    // not. A digit before it is allowed, as in "2xD".
    static const QRegularExpression laugh(QStringLiteral("(?<![a-zA-Z])[xX][dD]{1,2}(?![a-zA-Z])"));
    t.replace(laugh, QStringLiteral(":rofl:"));
    AsciiSet present = AsciiSet::of(t);
    for (const Rule &r : rules()) {
        if (!present.covers(r.needs) || !t.contains(r.key))
            continue;
        // A default-constructed expression counts as valid, so it is the empty pattern text that
        // sends a rule to the literal replacement.
        if (r.pattern.isValid() && !r.pattern.pattern().isEmpty())
            t.replace(r.pattern, r.name);
        else
            t.replace(r.key, r.name);
        // The replacement takes characters away and brings in those of the name, so the set has to
        // be taken again for the rules that follow.
        present = AsciiSet::of(t);
    }
    return restoreAddresses(t, store);
}

QString convertOnInput(const QString &text)
{
    if (text.isEmpty() || text.startsWith(u'/'))
        return text;
    QStringList store;
    const QString protectedText = protectAddresses(text, store);
    // convertEmoticons protects addresses too, but finds none left here; its own store stays empty
    // and the outer placeholders pass through.
    QString e = convertEmoticons(protectedText);
    // Short names are expanded only if an emoticon was converted: ":fire:" typed alone stays as
    // text, while in ":fire: :)" both go through the expansion.
    if (e != protectedText)
        e = expandShortNames(e);
    return restoreAddresses(e, store);
}

QString emojiForDisplay(const QString &text)
{
    if (text.isEmpty() || !mayHoldEmoticon(text))
        return text;
    QStringList store;
    const QString converted = convertEmoticons(protectAddresses(text, store));
    // Unlike convertOnInput this expands short names in any case. It does so before the addresses
    // return, so a ":fire:" inside an address is not touched.
    return restoreAddresses(expandShortNames(converted), store);
}

} // namespace EmojiText
