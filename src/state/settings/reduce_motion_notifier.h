#pragma once

#include "state/app/state_notifier.h"

#include <QString>

class PreferenceStore;

// Whether animations are reduced: the system's accessibility setting, unless the user stored a
// choice under "reduce_motion".
class ReduceMotionNotifier : public ValueNotifier<bool>
{
public:
    static constexpr const char *kKey = "reduce_motion";

    ReduceMotionNotifier(PreferenceStore &preferences, bool systemReducesMotion,
                         QObject *parent = nullptr);

    // The state first, then the stored preference.
    void setReduceMotion(bool on);
    // The system's setting changed: followed unless the user stored a choice.
    void setSystemDefault(bool reduces);

private:
    PreferenceStore &m_preferences;
};
