#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class ChannelUsers;

// The channel members offered while a nick is typed in a channel: those whose nick begins
// with the word before the caret (with or without a leading "@"), sorted ignoring case.
class MentionSuggestions
{
public:
    bool active() const { return m_active; }
    const QStringList &candidates() const { return m_candidates; }
    int selected() const { return m_selected; }
    int wordStart() const { return m_wordStart; }

    // Recomputes from the text and caret; members: the open channel's, none when the open
    // conversation is not a channel or is not known.
    void update(const QString &text, int caret, const ChannelUsers *members);

    static bool matches(const QString &nick, const QString &lowerPrefix);
    static bool compare(const QString &a, const QString &b);

    void show(const QStringList &candidates, int wordStart);
    // A full clear forgets the word start too.
    void clear(bool full = false);
    void setSelected(int index) { m_selected = index; }

    // Whether the word before the caret already is one of the candidates in full (ignoring
    // case and a leading "@") and no other row was picked with the arrows: Enter then sends
    // the text as typed instead of completing it.
    bool typedInFull(const QString &text, int caret, int selected) const;

    struct Completion
    {
        QString text;
        int caret = 0;
    };
    // The word from its start to the caret replaced by the nick and a space ("@" kept when the
    // word had it); none when the state does not fit the text. Clears the state fully.
    std::optional<Completion> complete(const QString &text, int caret, const QString &nick);

private:
    bool m_active = false;
    QStringList m_candidates;
    int m_selected = -1;
    int m_wordStart = -1;
};
