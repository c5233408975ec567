#include "app/app_root.h"
#include "app/desktop_settings.h"
#include "app/platform_preload.h"
#include "base/log.h"
#include "models/app_defaults.h"
#include "models/network_config.h"
#include "platform/speech.h"
#include "platform/dbus_notification_channel.h"
#include "platform/desktop_settings_portal.h"
#include "platform/keychain_credential_store.h"
#include "platform/media_room_loader.h"
#include "platform/network_connectivity.h"
#include "platform/system_lifecycle.h"
#include "state/people/private_housekeeping.h"
#include "state/app/app_start.h"
#include "state/app/app_state.h"
#include "state/app/stall_meter.h"
#include "ui/qt_texts.h"
#include "ui/theme.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPixmapCache>
#include <fontconfig/fontconfig.h>
#include <thread>

int main(int argc, char *argv[])
{
    // Fontconfig reads its configuration and font caches (several ms) before the first text is
    // measured: that runs on a thread of its own while the application connects to the display,
    // and Qt's own initialization later finds it done.
    std::thread fontConfig([] { FcInit(); });
    PlatformPreload platformPreload;
    // Every event delivery is guarded: an exception in a handler is logged, the app goes on.
    GuardedApplication<QApplication> app(argc, argv);
    fontConfig.join();
    platformPreload.finish();
    // Qt's font database (thread-safe) then reads fontconfig's list of fonts while the app's
    // state is built; the login screen's first text finds it filled.
    std::thread fontDatabase([] { QFontDatabase::families(); });
    QApplication::setApplicationName(QStringLiteral("tertulix"));
    QApplication::setOrganizationName(QStringLiteral("Tertulix"));
    QApplication::setApplicationVersion(kAppVersion.toString());
    QtTexts::installSpanish(app);

    // Fonts come from the system and the app's own resources; nothing is fetched at run time.
    // Qt bounds its pixmap cache by size only, so the image count limit has no counterpart.
    QPixmapCache::setCacheLimit(int(StartUp::kImageCacheMaxBytes / 1024));

    const NetworkConfig &network = NetworkConfig::current();
    TLOG(QStringLiteral("🚀 [Main] Tertulix %1 · servidor %2")
             .arg(QApplication::applicationVersion(), network.primaryServer));

    AppState::Options options;
    options.platform.lifecycle = new SystemLifecycle;
    options.platform.connectivity =
        new NetworkConnectivity({}, NetworkConnectivity::Mode::AutomaticAfterStart);
    options.platform.notifications = new DBusNotificationChannel;
    options.platform.credentials = new KeychainCredentialStore;
    options.platform.media = new MediaRoomLoader(network);
    options.platform.speechOutput = new QtSpeechOutput;
    options.platform.speechInput = new UnavailableSpeechInput;
    options.themes = UiTheme::themeList();
    // The desktop's light/dark choice, fewer animations and text scale, followed live.
    DesktopSettingsPortal portal;
    options.systemReducesMotion = portal.reducesMotion();
    AppState state(std::move(options));
    state.start();
    followDesktopSettings(portal, state);

    // With the debug log on, every stall of the event loop is logged.
    StallMeter stallMeter;
    stallMeter.start();

    // The top-level window: the login screen first, in the radio's theme.
    AppRoot::Options rootOptions;
    rootOptions.themePreset = StartUp::kThemePreset.toString();
    AppRoot window(state, rootOptions);
    window.resize(1000, 700);
    window.show();
    fontDatabase.join();
    const int code = app.exec();
    // Private chats last as long as the app runs: they go before it ends.
    QCoro::waitFor(PrivateHousekeeping::purgePrivateHistoryOnExit(state));
    return code;
}
