#pragma once

#include "base/clock.h"

#include <QString>
#include <optional>

class PreferenceStore;

// The local record of the moderation commands the user typed ("staff_audit_log_v1"): a list of
// JSON texts {"ts", "action", "target"[, "detail"]}, newest first, the 200 newest kept. Writers
// pass the command's name in lower case ("kick", "ban", "unban", "mode", "oper", "op"), its
// target and, when there is one, a detail; never a password. Nothing in the client reads it
// back; it survives restarts in the preference store.
namespace StaffAuditLog {

inline constexpr const char *kKey = "staff_audit_log_v1";
inline constexpr int kMaxEntries = 200;

// Adds one entry at the front ("ts" is the local time, ISO 8601 with milliseconds and no
// zone). Never fails: a store that cannot take it loses the entry silently.
void record(PreferenceStore &preferences, const QString &action, const QString &target,
            const std::optional<QString> &detail = std::nullopt,
            const Clock &clock = systemClock());

} // namespace StaffAuditLog
