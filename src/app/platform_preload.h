#pragma once

#include <thread>

// Loading the X11 platform plugin (and the two dozen xcb libraries under it) is a few
// milliseconds of the loader's work on the way to the first window. Started before the
// application object, that work runs on a thread while Qt reads its command line and scans its
// plugin folder; Qt's own load of the same files then finds them mapped. Only when Qt will
// surely pick the X11 plugin from its usual folder; otherwise nothing is loaded early.
class PlatformPreload
{
public:
    PlatformPreload();
    // Waits for the thread (call once the application object exists).
    void finish();
    ~PlatformPreload() { finish(); }

    PlatformPreload(const PlatformPreload &) = delete;
    PlatformPreload &operator=(const PlatformPreload &) = delete;

private:
    std::thread m_thread;
};
