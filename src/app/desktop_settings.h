#pragma once

#include "platform/desktop_settings_portal.h"
#include "state/app/app_state.h"
#include "state/chat/chat_shared_flags.h"
#include "state/settings/appearance_state.h"
#include "state/settings/reduce_motion_notifier.h"
#include "state/settings/theme_notifier.h"

// The desktop's settings reach the app from the first frame on: "Sistema" takes its light or
// dark colours, the reduce-motion default follows the desktop unless the user chose (and the
// desktop's request stops animations either way), and the
// desktop's text scale reaches the message area.
inline void followDesktopSettings(DesktopSettingsPortal &portal, AppState &state)
{
    ThemeNotifier &theme = state.theme();
    ReduceMotionNotifier &motion = state.reduceMotion();
    theme.setSystemDark(portal.prefersDark());
    QObject::connect(&portal, &DesktopSettingsPortal::colourSchemeChanged, &theme,
                     [&portal, &theme] { theme.setSystemDark(portal.prefersDark()); });
    // The desktop's request also holds on its own: with the user's switch off, animations
    // still stop while the desktop asks for less motion.
    ValueNotifier<bool> &platformAsks = ChatSharedFlags::of(state).platformReducesMotion;
    platformAsks.set(portal.reducesMotion());
    QObject::connect(&portal, &DesktopSettingsPortal::reduceMotionChanged, &motion,
                     [&portal, &motion, &platformAsks] {
                         motion.setSystemDefault(portal.reducesMotion());
                         platformAsks.set(portal.reducesMotion());
                     });
    DesktopTextScaleNotifier &scale = AppearanceState::of(state).desktopTextScale();
    scale.setFactor(portal.textScale());
    QObject::connect(&portal, &DesktopSettingsPortal::textScaleChanged, &scale,
                     [&portal, &scale] { scale.setFactor(portal.textScale()); });
}
