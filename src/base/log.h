#pragma once

#include <QString>

// One line per event: emoji, a [Component] tag, the text. Silent unless the debug switch is on
// (TERTULIX_DEBUG=1 or setEnabled). Secrets are masked by whoever builds the line; see
// maskSecrets() in the IRC codec for wire lines.
namespace Log {

bool enabled();
void setEnabled(bool on);

void write(const QString &line);

} // namespace Log

// Builds the text only when logging is on, so hot paths pay nothing.
#define TLOG(expr)                                                                                 \
    do {                                                                                           \
        if (Log::enabled())                                                                        \
            Log::write(expr);                                                                      \
    } while (0)
