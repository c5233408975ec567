#pragma once

#include <QString>

class IRCService;
class PreferenceStore;

// "Mensaje de Ausencia por Defecto": the away text an away without one uses, kept under
// "default_away_message" and copied into the service, at start and whenever it changes.
namespace DefaultAway {

inline constexpr const char *kKey = "default_away_message";

// The stored text into the service (none when absent or blank).
void load(const PreferenceStore &preferences, IRCService &irc);
// The trimmed text stored (an empty one removes the key) and copied into the service.
void set(PreferenceStore &preferences, IRCService &irc, const QString &text);

} // namespace DefaultAway
