#pragma once

#include "base/timestamp.h"

#include <QString>
#include <optional>

// One entry of a channel's ban list, as the server reported it.
struct BanEntry
{
    QString mask;
    QString setBy; // empty when the server omitted it
    std::optional<Timestamp> setAt;

    // From the ban-list reply: setAtSeconds is the server's seconds-since-epoch text; an empty,
    // non-numeric or non-positive value leaves setAt unset.
    static BanEntry fromServer(QString mask, QString setBy = {}, QStringView setAtSeconds = {});
    static std::optional<Timestamp> timeFromEpochSeconds(QStringView seconds);

    bool operator==(const BanEntry &) const = default;
};
