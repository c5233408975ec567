#pragma once

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

class AppState;
class ChatScreenState;
struct NetworkConfig;

// Wipes the user confirmed, and the private history that goes when the app ends.
namespace PrivateHousekeeping {

// "Todos los favoritos han sido eliminados. ..." (the notice after clearing).
QString favouritesClearedText();
void clearFavoriteChannels(ChatScreenState &screen);

// The server keys whose stored private chats go at exit: "default", the third server, the
// primary server and the main host (blank and repeated ones left out).
QStringList exitPurgeHosts(const NetworkConfig &network);
// Private lines leave the message history (saved at once) and the stored private chats of
// those servers are deleted; nothing is reported.
QCoro::Task<> purgePrivateHistoryOnExit(AppState &app);

} // namespace PrivateHousekeeping
