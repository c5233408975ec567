#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

// Whether a chat line names the user: the own nick as a whole word (ignoring case), or one of
// the user's highlight entries.

// Letters A-Z a-z, digits, the Latin-1 letters and the nick characters _ [ ] \ ^ ` { } | -.
bool isNickWordChar(QChar c);

// False for a null or empty nick; the nick is matched literally.
bool matchesOwnNick(const QString &text, const std::optional<QString> &ownNick);

// Each trimmed, non-empty entry in order: "/x/" (3 characters or more) and "/x/i" (4 or more)
// are expressions matched ignoring case (an invalid one is skipped); any other entry is a whole
// word like the own nick. True at the first hit.
bool customHighlightTest(const QString &text, const QStringList &highlights);

bool isMentioned(const QString &text, const std::optional<QString> &ownNick,
                 const QStringList &highlights);
class HighlightMatcher;
// The same with the entries compiled once (message handling, message rows).
bool isMentioned(const QString &text, const std::optional<QString> &ownNick,
                 const HighlightMatcher &highlights);

// The highlight entries, parsed and their expressions compiled once, when the list changes;
// matching a message then compiles nothing. Copies share the compiled entries.
class HighlightMatcher
{
public:
    HighlightMatcher() = default;
    explicit HighlightMatcher(const QStringList &highlights);

    // The same rules as customHighlightTest.
    bool matches(const QString &text) const;
    const QStringList &entries() const { return m_entries; }
    bool operator==(const HighlightMatcher &other) const { return m_entries == other.m_entries; }

private:
    struct Entry
    {
        QString word;                            // a whole word, when not an expression
        std::optional<QRegularExpression> regex; // invalid ones are kept and never match
    };
    QStringList m_entries;
    std::shared_ptr<const QList<Entry>> m_compiled;
};

// The first call link of a private invitation: a link on the network's video-call host
// ("http(s)://<host>/..."), or any http(s) link whose host part holds no "#" followed by
// "#/video?room=...". Case-sensitive. None when the text holds neither.
std::optional<QString> findCallLink(const QString &text, const QString &videoCallHost);
