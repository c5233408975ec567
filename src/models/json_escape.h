#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace JsonEscape {

// Appends valid UTF-8 as the inside of a JSON string literal, escaped as Qt's JSON writer
// escapes it (quotes, backslashes, control characters; the rest as it is). Escaping works
// character by character, so the escape of a concatenation is the concatenation of the
// escapes: a big literal can be put together from pieces escaped once each.
void appendEscaped(QByteArrayView utf8, QByteArray &out);

} // namespace JsonEscape
