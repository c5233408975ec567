/*
 * Decides what a press of send does with the composer's text and keeps sent lines for recall.
 * planSend trims the text, sorts it into nothing, command or message, wraps only a message through
 * ComposerFormatting::wrap, and asks carriesSecret whether the line may be kept. It just returns a
 * plan: the line enters the history by a separate call to InputHistory::record. The history holds
 * a list for each conversation but a single cursor, browsed key and draft, so one list at a time
 * can be browsed.
 */
#include "state/composer/composer_state.h"

#include "state/history/stored_message.h"
#include "state/messages/irc_format.h"

#include <QRegularExpression>
#include <algorithm>

void ComposerFormatting::toggle(char16_t code)
{
    switch (code) {
    case IrcFormat::kBold:
        bold = !bold;
        break;
    case IrcFormat::kItalic:
        italic = !italic;
        break;
    case IrcFormat::kUnderline:
        underline = !underline;
        break;
    case IrcFormat::kStrikethrough:
        strikethrough = !strikethrough;
        break;
    case IrcFormat::kReverse:
        reverse = !reverse;
        break;
    case IrcFormat::kMonospace:
        monospace = !monospace;
        break;
    // The colour code ends here too: a colour is a value and not a flag, so it is armed by setting
    // the color field.
    default:
        break;
    }
}

bool ComposerFormatting::isArmed(char16_t code) const
{
    switch (code) {
    case IrcFormat::kBold:
        return bold;
    case IrcFormat::kItalic:
        return italic;
    case IrcFormat::kUnderline:
        return underline;
    case IrcFormat::kStrikethrough:
        return strikethrough;
    case IrcFormat::kReverse:
        return reverse;
    case IrcFormat::kMonospace:
        return monospace;
    case IrcFormat::kColor:
        return color.has_value();
    default:
        return false;
    }
}

bool ComposerFormatting::isEmpty() const
{
    return !bold && !italic && !underline && !strikethrough && !reverse && !monospace && !color;
}

void ComposerFormatting::clear()
{
    *this = ComposerFormatting{};
}

QString ComposerFormatting::wrap(const QString &text) const
{
    if (isEmpty())
        return text;
    QString prefix;
    if (bold)
        prefix += QChar(IrcFormat::kBold);
    if (italic)
        prefix += QChar(IrcFormat::kItalic);
    if (underline)
        prefix += QChar(IrcFormat::kUnderline);
    if (strikethrough)
        prefix += QChar(IrcFormat::kStrikethrough);
    if (reverse)
        prefix += QChar(IrcFormat::kReverse);
    if (monospace)
        prefix += QChar(IrcFormat::kMonospace);
    // The colour stands right before the text, and its two digits keep a leading digit of the text
    // out of it: "04" before "5 euros" is colour 4, while "4" would be read as 45.
    if (color)
        prefix += QChar(IrcFormat::kColor) + *color;
    return prefix + text + QChar(IrcFormat::kReset);
}

quint32 ComposerFormatting::swatch() const
{
    if (!color || color->isEmpty())
        return 0xFFFFFFFF;
    bool ok = false;
    const int n = color->toInt(&ok);
    // "07" is read in base 10 as 7. The range check must come before the palette lookup, as the
    // colour is free text and serves as an index there.
    if (!ok || n < 0 || n > 15)
        return 0xFFFFFFFF;
    return IrcFormat::pickerPalette()[size_t(n)];
}

ClearedText clearFormattingCodes(const QString &text, int selectionBase)
{
    ClearedText out;
    out.text = IrcFormat::removeFormattingCodes(text);
    out.changed = out.text != text;
    // The base was measured in the text before the removal, which may be longer: base 10 in a text
    // cut down to 7 units gives caret 7.
    out.caret = std::clamp(selectionBase, 0, int(out.text.size()));
    return out;
}

bool carriesSecret(const QString &text)
{
    const QString typed = text.trimmed();
    // Masking serves as the test: a line that comes back altered had something to hide.
    if (StoredMessage::maskedText(typed) != typed)
        return true;
    // "/alias name <template>": the template is a line that runs later.
    static const QRegularExpression alias(QStringLiteral("^/alias\\s+\\S+\\s+(.+)$"),
                                          QRegularExpression::CaseInsensitiveOption |
                                              QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = alias.match(typed);
    // The template goes through the same test, so "/alias x /oper name word" is judged by "/oper
    // name word", and an alias inside an alias is followed as well. Each capture is shorter than
    // its line, which ends the recursion.
    return m.hasMatch() && carriesSecret(m.captured(1));
}

SendPlan planSend(const QString &composerText, const ComposerFormatting &formatting)
{
    SendPlan plan;
    const QString typed = composerText.trimmed();
    if (typed.isEmpty())
        return plan;
    if (typed.startsWith(u'/')) {
        plan.kind = SendPlan::Kind::command;
        plan.text = typed;
    } else {
        plan.kind = SendPlan::Kind::message;
        plan.text = formatting.wrap(typed);
    }
    // Judged on the typed line and not on plan.text, where formatting codes may stand in front of
    // the words.
    plan.recordInHistory = !carriesSecret(typed);
    return plan;
}

void InputHistory::record(const QString &conversation, const QString &text)
{
    QStringList &list = m_entries[conversation.toLower()];
    // Only a repeat of the last entry is skipped: after "a", "b" another "a" is appended.
    if (list.isEmpty() || list.last() != text)
        list.append(text);
    while (list.size() > kMaxEntries)
        list.removeFirst();
    // The cursor is an index, and appending or trimming would leave it on a different line, so
    // browsing ends whichever conversation it was in.
    resetBrowsing();
}

QStringList InputHistory::entries(const QString &conversation) const
{
    return m_entries.value(conversation.toLower());
}

std::optional<QString> InputHistory::older(const QString &conversation, const QString &currentText)
{
    const QString key = conversation.toLower();
    const QStringList list = m_entries.value(key);
    if (list.isEmpty())
        return std::nullopt;
    // Browsing left open in another conversation counts as none: it starts afresh here and the
    // draft of the other one is replaced. With three entries, repeated calls give index 2, 1, 0
    // and then 0 again.
    if (m_cursor < 0 || m_browsed != key) {
        m_browsed = key;
        m_draft = currentText;
        m_cursor = int(list.size()) - 1;
    } else if (m_cursor > 0) {
        --m_cursor;
    }
    // The cursor fits the list because record, the one place that changes a list, resets it.
    return list.at(m_cursor);
}

std::optional<QString> InputHistory::newer(const QString &conversation)
{
    const QString key = conversation.toLower();
    if (m_cursor < 0 || m_browsed != key)
        return std::nullopt;
    const QStringList list = m_entries.value(key);
    if (m_cursor + 1 < list.size()) {
        ++m_cursor;
        return list.at(m_cursor);
    }
    // Copied first, since resetBrowsing clears m_draft. An empty draft is still returned as a
    // text, which tells it apart from not browsing.
    const QString draft = m_draft;
    resetBrowsing();
    return draft;
}

void InputHistory::resetBrowsing()
{
    m_cursor = -1;
    m_browsed.clear();
    m_draft.clear();
}
