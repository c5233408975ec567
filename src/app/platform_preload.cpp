#include "app/platform_preload.h"

#include <QByteArray>
#include <QLibraryInfo>
#include <QString>
#include <dlfcn.h>

namespace {

// Qt takes the X11 plugin when nothing names another one and the session is not Wayland's.
bool x11Chosen()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && platform != "xcb")
        return false;
    if (platform.isEmpty() && qgetenv("XDG_SESSION_TYPE") == "wayland")
        return false;
    // With another plugin folder Qt's choice could differ from the files named here.
    if (qEnvironmentVariableIsSet("QT_PLUGIN_PATH") ||
        qEnvironmentVariableIsSet("QT_QPA_PLATFORM_PLUGIN_PATH"))
        return false;
    return qEnvironmentVariableIsSet("DISPLAY");
}

} // namespace

PlatformPreload::PlatformPreload()
{
    if (!x11Chosen())
        return;
    const QString plugins = QLibraryInfo::path(QLibraryInfo::PluginsPath);
    QByteArray xcb = QString(plugins + QStringLiteral("/platforms/libqxcb.so")).toLocal8Bit();
    QByteArray compose;
    // The compose table is Qt's input method when none is asked for.
    const QByteArray im = qgetenv("QT_IM_MODULE");
    if (im.isEmpty() || im == "compose")
        compose = QString(plugins + QStringLiteral("/platforminputcontexts/"
                                                   "libcomposeplatforminputcontextplugin.so"))
                      .toLocal8Bit();
    // The same flags as Qt's plugin loader, so its load returns these handles. They are never
    // closed: Qt keeps its plugins loaded for the whole run as well.
    m_thread = std::thread([xcb = std::move(xcb), compose = std::move(compose)] {
        dlopen(xcb.constData(), RTLD_LAZY);
        if (!compose.isEmpty())
            dlopen(compose.constData(), RTLD_LAZY);
    });
}

void PlatformPreload::finish()
{
    if (m_thread.joinable())
        m_thread.join();
}
