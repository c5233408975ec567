/*
 * Escapes text for a JSON string in two passes over the input: the first counts the exact growth,
 * the second fills the space gained by a single resize of out. Both passes must class each byte
 * alike, or the write pointer misses the end of the buffer.
 */
#include "models/json_escape.h"

namespace JsonEscape {

// utf8 must not view out itself, as the resize can move that buffer.
void appendEscaped(QByteArrayView utf8, QByteArray &out)
{
    // Measured first, then written through a pointer: texts of JSON are full of quotes, and
    // an append per escape would cost more than the escaping.
    qsizetype size = utf8.size();
    for (const char ch : utf8) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and pass for control
        // characters.
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\' || c == '\b' || c == '\f' || c == '\n' || c == '\r' ||
            c == '\t')
            size += 1;
        else if (c < 0x20)
            size += 5;
    }
    const qsizetype at = out.size();
    out.resize(at + size);
    char *w = out.data() + at;
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c != '"' && c != '\\') {
            *w++ = ch;
            continue;
        }
        *w++ = '\\';
        switch (c) {
        case '"':
            *w++ = '"';
            break;
        case '\\':
            *w++ = '\\';
            break;
        case '\b':
            *w++ = 'b';
            break;
        case '\f':
            *w++ = 'f';
            break;
        case '\n':
            *w++ = 'n';
            break;
        case '\r':
            *w++ = 'r';
            break;
        case '\t':
            *w++ = 't';
            break;
        default: {
            static constexpr char kHex[] = "0123456789abcdef";
            *w++ = 'u';
            *w++ = '0';
            *w++ = '0';
            *w++ = kHex[c >> 4];
            *w++ = kHex[c & 0xf];
            break;
        }
        }
    }
    Q_ASSERT(w == out.constData() + out.size());
}

} // namespace JsonEscape
