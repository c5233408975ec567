#include "ban_entry.h"

namespace {

// The widest date-time span the app accepts, in seconds either side of the epoch.
constexpr qint64 kMaxEpochSeconds = 8'640'000'000'000LL;

} // namespace

BanEntry BanEntry::fromServer(QString mask, QString setBy, QStringView setAtSeconds)
{
    return BanEntry{std::move(mask), std::move(setBy), timeFromEpochSeconds(setAtSeconds)};
}

std::optional<Timestamp> BanEntry::timeFromEpochSeconds(QStringView seconds)
{
    bool ok = false;
    const qint64 value = seconds.trimmed().toLongLong(&ok);
    if (!ok || value < 1 || value > kMaxEpochSeconds)
        return std::nullopt;
    return Timestamp::fromMicros(value * 1'000'000);
}
