#include "services/irc/irc_line.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <string_view>

namespace {

constexpr QChar kFoldChar(0xE000);

// Appends the space-separated words of s (empty words kept) to out.
template<typename Out> void splitWords(QStringView s, Out &out)
{
    qsizetype start = 0;
    while (true) {
        const qsizetype sp = s.indexOf(u' ', start);
        if (sp < 0) {
            out.append(s.sliced(start));
            return;
        }
        out.append(s.sliced(start, sp - start));
        start = sp + 1;
    }
}

} // namespace

std::optional<IrcLine> IrcLine::parse(const QString &line)
{
    // Built in place: moving a line copies its inline arrays of views.
    std::optional<IrcLine> parsed(std::in_place);
    IrcLine &l = *parsed;
    l.m_raw = line;
    QStringView rest(l.m_raw);

    if (rest.startsWith(u'@')) {
        const qsizetype sp = rest.indexOf(u' ');
        if (sp < 0)
            return std::nullopt;
        const QStringView section = rest.sliced(1, sp - 1);
        qsizetype start = 0;
        while (start <= section.size()) {
            qsizetype semi = section.indexOf(u';', start);
            if (semi < 0)
                semi = section.size();
            const QStringView item = section.sliced(start, semi - start);
            if (!item.isEmpty()) {
                Tag t;
                const qsizetype eq = item.indexOf(u'=');
                if (eq < 0) {
                    t.key = item;
                } else {
                    t.key = item.left(eq);
                    t.rawValue = item.sliced(eq + 1);
                    t.hasValue = true;
                }
                l.m_tags.append(t);
            }
            start = semi + 1;
        }
        rest = rest.sliced(sp + 1);
    }

    l.m_afterTags = rest;
    QVarLengthArray<QStringView, 20> words;
    splitWords(rest, words);

    if (rest.startsWith(u':')) {
        if (words.size() < 2)
            return std::nullopt;
        l.m_hasPrefix = true;
        l.m_prefix = words[0].sliced(1);
        const qsizetype bang = l.m_prefix.indexOf(u'!');
        l.m_nick = bang < 0 ? l.m_prefix : l.m_prefix.left(bang);
        const qsizetype at = l.m_prefix.indexOf(u'@');
        if (at >= 0) {
            l.m_hasHost = true;
            l.m_host = l.m_prefix.sliced(at + 1);
        }
        l.m_body = rest.sliced(words[0].size() + 1);
        l.m_command = words[1];
        l.m_params.append(words.constData() + 2, words.size() - 2);
    } else {
        if (words.isEmpty() || words[0].isEmpty())
            return std::nullopt;
        l.m_body = rest;
        l.m_command = words[0];
        l.m_params.append(words.constData() + 1, words.size() - 1);
    }
    return parsed;
}

bool IrcLine::hasTag(QStringView key) const
{
    for (const Tag &t : m_tags) {
        if (t.key == key)
            return true;
    }
    return false;
}

std::optional<QString> IrcLine::tag(QStringView key) const
{
    for (qsizetype i = m_tags.size() - 1; i >= 0; --i) {
        const Tag &t = m_tags[i];
        if (t.key != key)
            continue;
        if (!t.hasValue)
            return std::nullopt;
        return IrcCodec::unescapeTagValue(t.rawValue);
    }
    return std::nullopt;
}

QHash<QString, std::optional<QString>> IrcLine::tagMap() const
{
    QHash<QString, std::optional<QString>> map;
    for (const Tag &t : m_tags) {
        if (t.hasValue)
            map.insert(t.key.toString(), IrcCodec::unescapeTagValue(t.rawValue));
        else
            map.insert(t.key.toString(), std::nullopt);
    }
    return map;
}

std::optional<QStringView> IrcLine::senderHost() const
{
    if (!m_hasHost)
        return std::nullopt;
    return m_host;
}

QStringList IrcLine::params(qsizetype from) const
{
    QStringList out;
    for (qsizetype i = from; i < m_params.size(); ++i)
        out.append(m_params[i].toString());
    return out;
}

QStringView IrcLine::afterCommand() const
{
    const qsizetype skip = m_command.size() + 1;
    if (skip >= m_body.size())
        return {};
    return m_body.mid(skip).trimmed();
}

QStringView IrcLine::trailingAfterParam(qsizetype index) const
{
    if (index < 0 || index >= m_params.size())
        return {};
    const QStringView p = m_params[index];
    const qsizetype end = (p.data() - m_raw.constData()) + p.size();
    QStringView after = QStringView(m_raw).mid(end);
    if (!after.startsWith(u' '))
        return {};
    after = after.mid(1);
    if (after.startsWith(u':'))
        after = after.mid(1);
    return after;
}

namespace IrcCodec {

QString unescapeTagValue(QStringView value)
{
    if (!value.contains(u'\\'))
        return value.toString();
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c != u'\\') {
            out.append(c);
            continue;
        }
        if (i + 1 >= value.size())
            break; // a lone backslash at the end is dropped
        const QChar n = value[++i];
        switch (n.unicode()) {
        case ':':
            out.append(u';');
            break;
        case 's':
            out.append(u' ');
            break;
        case '\\':
            out.append(u'\\');
            break;
        case 'r':
        case 'n':
            break; // never turned into a real line break
        default:
            out.append(n);
        }
    }
    return out;
}

QString escapeTagValue(QStringView value)
{
    QString out;
    out.reserve(value.size() + 8);
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '\\':
            out.append(QLatin1String("\\\\"));
            break;
        case ';':
            out.append(QLatin1String("\\:"));
            break;
        case ' ':
            out.append(QLatin1String("\\s"));
            break;
        case '\r':
            out.append(QLatin1String("\\r"));
            break;
        case '\n':
            out.append(QLatin1String("\\n"));
            break;
        case 0:
            break; // cannot travel in a tag
        default:
            out.append(c);
        }
    }
    return out;
}

QString foldLineBreaks(const QString &text)
{
    QString out = text;
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    out.replace(u'\n', kFoldChar);
    return out;
}

QString unfoldLineBreaks(const QString &text)
{
    if (!text.contains(kFoldChar))
        return text;
    QString out = text;
    out.replace(kFoldChar, u'\n');
    return out;
}

QString joinTrailing(const QStringList &words)
{
    if (words.isEmpty())
        return {};
    QString joined = words.join(u' ');
    if (joined.startsWith(u':'))
        joined.remove(0, 1);
    return joined;
}

QString normalizeChannel(const QString &name)
{
    if (name.isEmpty())
        return name;
    QString n = name.trimmed();
    while (n.startsWith(u':'))
        n = n.mid(1).trimmed();
    while (n.startsWith(QLatin1String("##")))
        n.remove(0, 1);
    if (!n.startsWith(u'#'))
        n.prepend(u'#');
    n = n.toLower();
    if (n.startsWith(u'#') && !n.contains(QLatin1String(":#")))
        return n;
    n.replace(QLatin1String(":#"), QLatin1String("#"));
    n.replace(QLatin1String("::"), QLatin1String(":"));
    if (n.startsWith(u':'))
        n.remove(0, 1);
    if (!n.startsWith(u'#'))
        n.prepend(u'#');
    return n.toLower();
}

int utf8Length(QStringView text)
{
    int n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80)
            n += 1;
        else if (c < 0x800)
            n += 2;
        else if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
                 QChar::isLowSurrogate(text[i + 1].unicode())) {
            n += 4;
            ++i;
        } else
            n += 3;
    }
    return n;
}

QStringList splitUtf8(const QString &text, int maxBytes)
{
    const QByteArray bytes = text.toUtf8();
    if (maxBytes <= 0 || bytes.size() <= maxBytes)
        return {text};
    QStringList out;
    // Each piece is decoded alone: a U+FEFF that starts one is text, not a byte order mark.
    QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom |
                                                    QStringDecoder::Flag::Stateless);
    const qsizetype length = bytes.size();
    qsizetype start = 0;
    while (start < length) {
        qsizetype end = std::min<qsizetype>(start + maxBytes, length);
        while (end > start && end < length && (static_cast<uchar>(bytes[end]) & 0xC0) == 0x80)
            --end;
        if (end == start)
            end = std::min<qsizetype>(start + maxBytes, length);
        out.append(decode(QByteArrayView(bytes.constData() + start, end - start)));
        start = end;
    }
    return out;
}

bool isChannelName(QStringView name)
{
    if (name.size() < 2 || !name.startsWith(u'#'))
        return false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u == ' ' || u == ',' || u == '\a' || u == '\r' || u == '\n' || u == 0)
            return false;
    }
    return true;
}

bool hasLineBreakOrNul(QStringView line)
{
    for (const QChar c : line) {
        const char16_t u = c.unicode();
        if (u == '\r' || u == '\n' || u == 0)
            return true;
    }
    return false;
}

namespace {

// The letter a character reads as in a case-blind match, upper-cased, or 0 when it reads as
// no ASCII letter ("ſ" reads as "S", the Kelvin sign as "K").
char16_t foldedLetter(QChar c)
{
    char16_t u = c.unicode();
    if (u >= 0x80)
        u = QChar::toCaseFolded(u);
    if (u >= 'a' && u <= 'z')
        return char16_t(u - 'a' + 'A');
    return u >= 'A' && u <= 'Z' ? u : 0;
}

// Whether a line can hold a secret at all: every rule needs one of these words, standing at
// the start or after a blank or ":", and a blank after it. Most lines are chat and fail here,
// well before the rules' patterns would.
bool mayHoldSecret(QStringView line)
{
    static constexpr std::u16string_view words[] = {
        u"PASS",     u"PASSWORD", u"SETPASS", u"AUTHENTICATE", u"OPER",     u"JOIN",
        u"IDENTIFY", u"ID",       u"LOGIN",   u"REGISTER",     u"RECOVER",  u"GHOST",
        u"RELEASE",  u"GROUP",    u"DROP",    u"REGAIN",       u"MKPASSWD", u"CONNECT"};
    // The words' first letters, one bit each: most word starts are rejected by one test.
    static constexpr quint32 firsts = [] {
        quint32 m = 0;
        for (const std::u16string_view w : words)
            m |= 1u << (w.front() - u'A');
        return m;
    }();
    const qsizetype n = line.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0) {
            const char16_t before = line[i - 1].unicode();
            if (before != ' ' && before != '\t' && before != ':')
                continue;
        }
        const char16_t first = foldedLetter(line[i]);
        if (first == 0 || !(firsts & (1u << (first - u'A'))))
            continue;
        for (const std::u16string_view w : words) {
            const qsizetype end = i + qsizetype(w.size());
            if (w.front() != first || end >= n)
                continue;
            const char16_t after = line[end].unicode();
            if (after != ' ' && after != '\t')
                continue;
            qsizetype k = 1;
            while (k < qsizetype(w.size()) && foldedLetter(line[i + k]) == w[size_t(k)])
                ++k;
            if (k == qsizetype(w.size()))
                return true;
        }
    }
    return false;
}

// Where a line's secret starts, or -1. Spaces and tabs may come in any number and the
// words in any case, as servers and services read them.
qsizetype secretStart(const QString &line)
{
    static const QList<QRegularExpression> rules = [] {
        const auto ci = QRegularExpression::CaseInsensitiveOption;
        const QString sp = QStringLiteral("[ \\t]+");
        const QString lead =
            QStringLiteral("^[ \\t]*(?:@\\S+[ \\t]+)?(?:QUOTE[ \\t]+|RAW[ \\t]+)?");
        // Services are nicks: a line to a channel ("Id a casa" in Spanish) is chat.
        const QString target = QStringLiteral("(?![~&@%+]*[#&])\\S+");
        const QString toService = QStringLiteral("(?:PRIVMSG|NOTICE|SQUERY)") + sp + target +
                                  sp + QStringLiteral(":?[ \\t]*");
        // "/ns", "/msg NickServ", "NICKSERV ..." as typed or as servers' aliases take them.
        const QString alias = QStringLiteral("(?:(?:NS|NICKSERV|CS|CHANSERV|HS|HOSTSERV)") + sp +
                              QStringLiteral("|MSG") + sp + target + sp +
                              QStringLiteral(")?");
        QList<QRegularExpression> r;
        auto add = [&](const QString &pattern) {
            r.append(
                QRegularExpression(QStringLiteral("^(") + pattern + QStringLiteral(")\\S"), ci));
        };
        add(lead + QStringLiteral("PASS") + sp);
        r.append(QRegularExpression(
            QStringLiteral("^(") + lead + QStringLiteral("AUTHENTICATE") + sp +
                QStringLiteral(")(?![ \\t]*(?:PLAIN|EXTERNAL|SCRAM-\\S+|\\+|\\*)[ \\t]*$)\\S"),
            ci));
        add(lead + QStringLiteral("OPER") + sp + QStringLiteral("\\S+") + sp);
        // The word to hash (after the hash's name when one is given), and a server link's
        // password after its port.
        add(lead + QStringLiteral("MKPASSWD") + sp + QStringLiteral("(?:\\S+") + sp +
            QStringLiteral(")?"));
        add(lead + QStringLiteral("CONNECT") + sp + QStringLiteral("\\S+") + sp +
            QStringLiteral("\\S+") + sp);
        // A channel key is the channel's password.
        add(lead + QStringLiteral("JOIN") + sp + QStringLiteral("\\S+") + sp);
        for (const QString &to : {toService, alias}) {
            const QString head = lead + to;
            // ChanServ's form names the channel first; the channel stays readable.
            add(head + QStringLiteral("(?:IDENTIFY|ID|LOGIN)") + sp + QStringLiteral("#\\S*") + sp);
            // Registering a channel names it first, and whatever follows (a description, or
            // an older services' password) is hidden; a password and e-mail address for the
            // nick service are hidden whole even when the password starts with "#".
            add(head + QStringLiteral("REGISTER") + sp + QStringLiteral("#\\S*") + sp +
                QStringLiteral("(?!\\S+@\\S+[ \\t]*$)"));
            add(head + QStringLiteral("REGISTER") + sp + QStringLiteral("(?!#\\S*[ \\t]*$)"));
            add(head + QStringLiteral("(?:IDENTIFY|ID|LOGIN|SETPASS)") + sp);
            add(head + QStringLiteral("(?:RECOVER|GHOST|RELEASE|GROUP|DROP|REGAIN)") + sp +
                QStringLiteral("\\S+") + sp);
            add(head + QStringLiteral("SET") + sp + QStringLiteral("PASS(?:WORD)?") + sp);
            add(head + QStringLiteral("SASET") + sp + QStringLiteral("\\S+") + sp +
                QStringLiteral("PASS(?:WORD)?") + sp);
        }
        return r;
    }();
    if (!mayHoldSecret(line))
        return -1;
    for (const QRegularExpression &re : rules) {
        const QRegularExpressionMatch m = re.match(line);
        if (m.hasMatch())
            return m.capturedEnd(1);
    }
    return -1;
}

} // namespace

QString maskSecrets(const QString &line)
{
    const qsizetype at = secretStart(line);
    return at < 0 ? line : line.left(at) + QStringLiteral("***");
}

QString secretOf(const QString &line)
{
    const qsizetype at = secretStart(line);
    if (at < 0)
        return QString();
    QString secret = line.mid(at).trimmed();
    // REGISTER's e-mail address after the password is hidden too, but it is not the secret.
    static const QRegularExpression registerHead(QStringLiteral("REGISTER[ \\t]+$"),
                                                 QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression email(QStringLiteral("[ \\t]+\\S+@\\S+$"));
    if (registerHead.match(QStringView(line).left(at)).hasMatch())
        secret.remove(email);
    return secret;
}

qsizetype textStart(QStringView line)
{
    qsizetype i = 0;
    auto skipWord = [&] {
        while (i < line.size() && line[i] != u' ')
            ++i;
        while (i < line.size() && line[i] == u' ')
            ++i;
    };
    if (line.startsWith(u'@'))
        skipWord();
    if (i >= line.size() || line[i] != u':')
        return i;
    skipWord(); // the sender
    skipWord(); // the command or numeric
    if (i < line.size() && line[i] != u':')
        skipWord(); // the target: a nick or a channel
    return i;
}

} // namespace IrcCodec
