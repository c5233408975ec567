#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVarLengthArray>
#include <optional>

// One received IRC line, parsed without copying: every view points into `raw`, which the line
// owns (copies share the same buffer, so the views stay valid).
//
// Grammar as the client reads it: optional "@tags ", optional ":prefix ", the command, then the
// parameters split at every single space (a trailing parameter arrives as several words, the
// first still starting with ":"; two spaces give an empty word).
class IrcLine
{
public:
    struct Tag
    {
        QStringView key;
        QStringView rawValue; // still escaped
        bool hasValue = false;
    };

    // Returns none for a line that cannot be read: "@" without a space, or fewer than two words
    // after the tags.
    static std::optional<IrcLine> parse(const QString &line);

    const QString &raw() const { return m_raw; }

    bool hasTags() const { return !m_tags.isEmpty(); }
    const QVarLengthArray<Tag, 8> &tags() const { return m_tags; }
    // Whether the tag is present (with or without value). A later duplicate wins.
    bool hasTag(QStringView key) const;
    // The unescaped value; none when the tag is absent or carries no value.
    std::optional<QString> tag(QStringView key) const;
    QHash<QString, std::optional<QString>> tagMap() const;

    bool hasPrefix() const { return m_hasPrefix; }
    QStringView prefix() const { return m_prefix; }
    // The prefix up to the first "!" (a server name acts as the nick).
    QStringView senderNick() const { return m_nick; }
    // The prefix after the first "@", when it holds one.
    std::optional<QStringView> senderHost() const;

    QStringView command() const { return m_command; }

    qsizetype paramCount() const { return m_params.size(); }
    QStringView paramView(qsizetype i) const
    {
        return i >= 0 && i < m_params.size() ? m_params[i] : QStringView();
    }
    QString param(qsizetype i) const { return paramView(i).toString(); }
    QStringList params(qsizetype from = 0) const;
    // The line after the tag section (the prefix included).
    QStringView afterTags() const { return m_afterTags; }
    // The line after the tags and prefix, starting at the command.
    QStringView body() const { return m_body; }
    // The text after the command word, trimmed (a PING token, say).
    QStringView afterCommand() const;
    // The text after the first " :" that follows the parameter with index `index`; empty when
    // there is none. Message text is read this way so that spaces are kept exactly.
    QStringView trailingAfterParam(qsizetype index) const;

private:
    QString m_raw;
    QVarLengthArray<Tag, 8> m_tags;
    QStringView m_prefix;
    QStringView m_nick;
    QStringView m_host;
    bool m_hasPrefix = false;
    bool m_hasHost = false;
    QStringView m_command;
    QStringView m_body;
    QStringView m_afterTags;
    QVarLengthArray<QStringView, 16> m_params;
};

// The text transformations of the wire, both directions.
namespace IrcCodec {

QString unescapeTagValue(QStringView value);
// Backslash, ";", space, CR and LF escaped, so a tag value can never end the line or split it.
QString escapeTagValue(QStringView value);

// Outgoing chat text: CR LF and LF become U+E000, so a multi-line message is one IRC line.
QString foldLineBreaks(const QString &text);
// Incoming chat text: U+E000 becomes LF.
QString unfoldLineBreaks(const QString &text);

// Words joined by single spaces, one leading ":" removed.
QString joinTrailing(const QStringList &words);

// Channel key form: trimmed, lower case, exactly one leading "#".
QString normalizeChannel(const QString &name);

// Whether the name goes into a command as exactly one channel: "#" and at least one more
// character, none of them a space, comma, BEL, CR, LF or NUL.
bool isChannelName(QStringView name);

// Splits text into pieces whose UTF-8 form fits maxBytes, never inside a character unless
// one character is longer than the budget.
QStringList splitUtf8(const QString &text, int maxBytes);
int utf8Length(QStringView text);

// Whether the line holds CR, LF or NUL, which would let it add lines or cut itself short.
bool hasLineBreakOrNul(QStringView line);

// The line as it may be shown or logged: passwords of PASS, AUTHENTICATE payloads, OPER, JOIN
// keys and service commands (identify, register, recover, ghost, set password, ...) replaced
// by "***", however the words are spaced or cased.
QString maskSecrets(const QString &line);
// What maskSecrets() hides in the line, whole as it was sent (a password may hold spaces);
// empty when it hides nothing.
QString secretOf(const QString &line);
// Where a received line's own text starts: after its tags, its sender and command and the
// target they name. A secret is only ever masked from there on.
qsizetype textStart(QStringView line);

} // namespace IrcCodec
