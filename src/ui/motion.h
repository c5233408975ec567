#pragma once

#include "state/app/state_notifier.h"

class QObject;

// The app-wide switch for animations: off when the user's reduce-motion setting or the
// platform asks. Widgets that animate ask animationsOff() and then show the end state at once.
namespace UiMotion {

bool animationsOff();
void setAnimationsOff(bool off);
// Keeps the switch (and Qt's own widget effects) on `disabled` while `context` lives.
void follow(const ValueNotifier<bool> &disabled, QObject *context);
// The duration to use for an animation of `ms`: 0 while animations are off.
int duration(int ms);

} // namespace UiMotion
