#pragma once

#include "state/app/state_notifier.h"

#include <QObject>

// Emitted whenever the app-wide animation switch flips.
class UiMotionSignal : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void changed();
};

// The app-wide switch for animations: off when the user's reduce-motion setting or the
// platform asks. Widgets that animate ask animationsOff() and then show the end state at once.
namespace UiMotion {

bool animationsOff();
void setAnimationsOff(bool off);
// Keeps the switch (and Qt's own widget effects) on `disabled` while `context` lives.
void follow(const ValueNotifier<bool> &disabled, QObject *context);
// The duration to use for an animation of `ms`: 0 while animations are off.
int duration(int ms);
// Tells when animationsOff() changes; controls that move connect to it and stop or start.
UiMotionSignal &changes();

} // namespace UiMotion
