// The entry point of the calls module: the app loads it on the first call.
#include "platform/media_room_service.h"

// The web engine's own set-up (its GL share context). Linked into an app, the engine runs it
// from the application's constructor; loaded later, as here, it runs before the first page.
namespace QtWebEngineCore {
void initialize();
}

extern "C" Q_DECL_EXPORT MediaRoomSource *tertulix_create_media_room(const NetworkConfig *network)
{
    static const bool engineReady = [] {
        QtWebEngineCore::initialize();
        return true;
    }();
    Q_UNUSED(engineReady);
    return network ? new MediaRoomService(*network) : nullptr;
}
