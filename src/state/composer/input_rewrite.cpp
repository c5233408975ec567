#include "state/composer/input_rewrite.h"

#include <algorithm>

InputRewrite rewriteInput(const QString &text, int cursor, const TextConverter &convert)
{
    InputRewrite out{text, cursor, false};
    if (!convert || text.isEmpty() || text.startsWith(u'/'))
        return out;
    // The word being typed may still grow ("xd" on its way to "xddd"): it converts once it is
    // finished, only as a whole word. An emoticon ending in a sign (":)") is finished at once.
    if (cursor > 0 && cursor <= text.size() && text.at(cursor - 1).isLetterOrNumber()) {
        qsizetype start = cursor;
        while (start > 0 && !text.at(start - 1).isSpace())
            --start;
        qsizetype end = cursor;
        while (end < text.size() && !text.at(end).isSpace())
            ++end;
        const auto part = [&convert](const QString &piece) {
            return piece.isEmpty() ? piece : convert(piece);
        };
        const QString before = part(text.left(start));
        const QString result = before + text.mid(start, end - start) + part(text.mid(end));
        if (result == text)
            return out;
        out.text = result;
        out.cursor = int(before.size() + (cursor - start));
        out.changed = true;
        return out;
    }
    const QString result = convert(text);
    if (result == text)
        return out;
    const int length = int(result.size());
    out.text = result;
    out.cursor = cursor < 0 || cursor > text.size()
                     ? length
                     : std::clamp(length + (cursor - int(text.size())), 0, length);
    out.changed = true;
    return out;
}
