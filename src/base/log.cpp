/*
 * Drops lines while the debug switch is off; otherwise hands them to the installed sink or,
 * without one, prints them to stderr. Switch and sink are function-local statics, built on first
 * use, so code that runs during static initialisation can log too.
 */
#include "log.h"

#include <QDateTime>
#include <cstdio>
#include <functional>

namespace {

bool initialEnabled()
{
    return qEnvironmentVariable("TERTULIX_DEBUG") == QLatin1String("1");
}

bool &enabledFlag()
{
    // The environment is read once; afterwards only setEnabled() changes the value.
    static bool on = initialEnabled();
    return on;
}

// Where tests read the log (tests/support/log_sink.h declares the setter).
using Sink = std::function<void(const QString &)>;

Sink &sinkRef()
{
    static Sink sink;
    return sink;
}

} // namespace

namespace Log {

bool enabled()
{
    return enabledFlag();
}

void setEnabled(bool on)
{
    enabledFlag() = on;
}

void setSink(std::function<void(const QString &)> sink);
void setSink(std::function<void(const QString &)> sink)
{
    sinkRef() = std::move(sink);
}

void write(const QString &line)
{
    if (!enabledFlag())
        return;
    if (sinkRef()) {
        sinkRef()(line);
        return;
    }
    const QByteArray bytes = line.toUtf8();
    std::fprintf(stderr, "%s\n", bytes.constData());
    std::fflush(stderr);
}

} // namespace Log
