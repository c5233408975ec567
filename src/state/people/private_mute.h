#pragma once

class AppState;

// "ignore_all_privates": while on, the service drops every incoming private message. Stored,
// so it holds after a restart.
namespace PrivateMute {

inline constexpr const char *kKey = "ignore_all_privates";

bool stored(AppState &app);
// Stores the value and sets the service's flag.
void set(AppState &app, bool on);
// The stored value given to the service (at start).
void apply(AppState &app);

} // namespace PrivateMute
