#pragma once

#include <QString>
#include <functional>

namespace Log {

// Receives every line written while the log is enabled, in place of stderr, so a test reads
// what was logged. Defined beside Log::write.
using Sink = std::function<void(const QString &)>;
void setSink(Sink sink);

} // namespace Log
