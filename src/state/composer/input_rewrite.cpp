#include "state/composer/input_rewrite.h"

#include <algorithm>

InputRewrite rewriteInput(const QString &text, int cursor, const TextConverter &convert)
{
    InputRewrite out{text, cursor, false};
    if (!convert || text.isEmpty() || text.startsWith(u'/'))
        return out;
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
