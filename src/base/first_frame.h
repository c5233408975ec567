#pragma once

#include <QObject>
#include <functional>

// Work the first frame does not need (plugins, bus connections, the start-up's connection):
// it runs once the app's first window has been exposed and painted, or after
// kLongestWaitMs when no window shows. Once a frame has shown, work runs at the next turn of
// the event loop. The work is dropped when its context goes first.
namespace FirstFrame {

inline constexpr int kLongestWaitMs = 500;

void after(QObject *context, std::function<void()> work);

} // namespace FirstFrame
