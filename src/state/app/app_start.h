#pragma once

#include <QEvent>
#include <QObject>
#include <QString>
#include <QStringView>
#include <exception>
#include <functional>
#include <qcoro/qcorotask.h>

// Start-up pieces that keep the app running through errors.
namespace StartUp {

// Image cache limits the app sets on its toolkit.
inline constexpr int kImageCacheMaxImages = 2500;
inline constexpr qint64 kImageCacheMaxBytes = 52'428'800;
// The theme the top-level window starts with.
inline constexpr QStringView kThemePreset = u"vexariaradio";

// Qt's warnings and errors still go to the console as before, and also to the debug log.
void installMessageHandler();

// Logs an error nobody caught: "❌ [<where>] Error no capturado: <text>".
void logUncaught(const QString &where, std::exception_ptr error);

// Logs an exception thrown out of an event handler (the one being handled now) with the
// event and its receiver.
void logUncaughtEvent(QObject *receiver, QEvent *event);

// Runs the delivery; an exception thrown out of an event handler is logged and the event
// counts as not handled, so the app goes on. A template: every event of the app passes here,
// and a std::function would allocate for each.
template<typename Deliver> bool deliverGuarded(Deliver &&deliver, QObject *receiver, QEvent *event)
{
    try {
        return deliver();
    } catch (...) {
        logUncaughtEvent(receiver, event);
        return false;
    }
}

// Starts a task nobody waits for; an exception it ends with is logged instead of lost.
void runDetached(QCoro::Task<> task, QString what);

} // namespace StartUp

// The application object with every event delivery guarded (QCoreApplication or
// QApplication).
template<typename Application> class GuardedApplication : public Application
{
public:
    using Application::Application;

    bool notify(QObject *receiver, QEvent *event) override
    {
        return StartUp::deliverGuarded([&] { return Application::notify(receiver, event); },
                                       receiver, event);
    }
};
