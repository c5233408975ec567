#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

class AppState;
class ChatScreenState;
class PreferenceStore;
struct NetworkConfig;

// Wipes the user confirmed, and the private history that goes when the app ends.
namespace PrivateHousekeeping {

// "Todos los favoritos han sido eliminados. ..." (the notice after clearing).
QString favouritesClearedText();
// The favourite channels and the ones kept out of them go, and the store is written at once;
// the reason when it could not be written.
std::optional<QString> clearFavoriteChannels(ChatScreenState &screen, PreferenceStore &preferences);

// The server keys whose stored private chats go at exit: "default", the third server, the
// primary server and the main host (blank and repeated ones left out).
QStringList exitPurgeHosts(const NetworkConfig &network);
// Private lines leave the message history (saved at once) and the stored private chats of
// those servers are deleted; nothing is reported.
QCoro::Task<> purgePrivateHistoryOnExit(AppState &app);

} // namespace PrivateHousekeeping
