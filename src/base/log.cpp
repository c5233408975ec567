#include "log.h"

#include <QDateTime>
#include <cstdio>

namespace {

bool initialEnabled()
{
    return qEnvironmentVariable("TERTULIX_DEBUG") == QLatin1String("1");
}

bool &enabledFlag()
{
    static bool on = initialEnabled();
    return on;
}

Log::Sink &sinkRef()
{
    static Log::Sink sink;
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

void setSink(Sink sink)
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
