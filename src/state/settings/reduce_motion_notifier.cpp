/*
 * Starts from the system's animation setting and lets a stored user choice override it, then and
 * on later system changes.
 */
#include "state/settings/reduce_motion_notifier.h"

#include "state/app/preference_store.h"

ReduceMotionNotifier::ReduceMotionNotifier(PreferenceStore &preferences, bool systemReducesMotion,
                                           QObject *parent)
    : ValueNotifier(systemReducesMotion, parent)
    , m_preferences(preferences)
{
    const QString key = QString::fromLatin1(kKey);
    // Tests for the key itself, because a stored false is also a choice and must beat a system
    // true.
    if (preferences.contains(key))
        set(preferences.getBool(key, systemReducesMotion));
}

void ReduceMotionNotifier::setReduceMotion(bool on)
{
    set(on);
    m_preferences.setBool(QString::fromLatin1(kKey), on);
}

void ReduceMotionNotifier::setSystemDefault(bool reduces)
{
    if (!m_preferences.contains(QString::fromLatin1(kKey)))
        set(reduces);
}
