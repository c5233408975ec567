#pragma once

#include "models/app_defaults.h"

#include <QString>

// The seven role badges, in order: owner, admin, operator, half-operator, voice, ordinary
// member, robot.
struct RoleBadges
{
    QString owner = kRoleBadgeTexts[0].toString();
    QString admin = kRoleBadgeTexts[1].toString();
    QString op = kRoleBadgeTexts[2].toString();
    QString halfOp = kRoleBadgeTexts[3].toString();
    QString voice = kRoleBadgeTexts[4].toString();
    QString member = kRoleBadgeTexts[5].toString();
    QString robot = kRoleBadgeTexts[6].toString();

    bool operator==(const RoleBadges &) const = default;
};
