#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

// What the composer keeps between keystrokes: the armed formatting codes, the per-conversation
// input history with its browsing cursor, and the decision of what a press of send does.

// Formatting armed in the toolbar; wrapped around the whole line when it is sent as a chat
// message, and kept armed for the next one.
struct ComposerFormatting
{
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;
    bool reverse = false;
    bool monospace = false;
    std::optional<QString> color; // two digits "00".."15"

    // One of the six toggle codes (0x02, 0x1D, 0x1F, 0x1E, 0x16, 0x11); others are ignored.
    void toggle(char16_t code);
    bool isArmed(char16_t code) const;
    bool isEmpty() const;
    void clear();

    // The codes in the fixed order bold, italic, underline, strikethrough, reverse, monospace,
    // then 0x03 and the colour, the text, and 0x0F; the text unchanged when nothing is armed.
    QString wrap(const QString &text) const;
    // The armed colour's swatch; white without one or when it is not a number 0..15.
    quint32 swatch() const;

    bool operator==(const ComposerFormatting &) const = default;
};

// The text after "Limpiar formato": the eight code characters removed (digits after a colour
// code stay); the caret collapses to the old selection base, clamped.
struct ClearedText
{
    QString text;
    int caret = 0;
    bool changed = false;
};
ClearedText clearFormattingCodes(const QString &text, int selectionBase);

// What send does with the composer text.
struct SendPlan
{
    enum class Kind { nothing, command, message };
    Kind kind = Kind::nothing;
    QString text; // a command as typed (trimmed), a message wrapped in the armed codes
    // Whether the line may be kept in the input history (not when it carries a password).
    bool recordInHistory = false;
};
// A slash command is recognised on the trimmed text as typed, before any formatting: only
// chat messages are wrapped.
SendPlan planSend(const QString &composerText, const ComposerFormatting &formatting);

// Whether a typed line carries a password (/identify, /ns identify, /msg NickServ identify,
// /oper, /pass, /register, /raw PASS ...).
bool carriesSecret(const QString &text);

// Sent lines per conversation (lower-cased name), oldest first, at most 24; and the browsing
// of one conversation's list with Up and Down.
class InputHistory
{
public:
    static constexpr int kMaxEntries = 24;

    // Appended unless it equals the last entry; the oldest goes beyond 24. Ends browsing.
    void record(const QString &conversation, const QString &text);
    QStringList entries(const QString &conversation) const;

    // Up: the first keeps currentText as the draft and gives the newest entry, the next ones
    // older entries, stopping at the oldest. None when the list is empty.
    std::optional<QString> older(const QString &conversation, const QString &currentText);
    // Down while browsing: newer entries, then, past the newest, the draft (browsing ends).
    // None when not browsing.
    std::optional<QString> newer(const QString &conversation);
    bool isBrowsing() const { return m_cursor >= 0; }
    // The text put aside by the first Up while browsing.
    QString draft() const { return m_draft; }
    void resetBrowsing();

private:
    QHash<QString, QStringList> m_entries;
    int m_cursor = -1;
    QString m_browsed; // the conversation being browsed
    QString m_draft;
};
