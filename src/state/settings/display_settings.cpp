/*
 * Two stored display settings that notify on change: each reads its key when constructed, and
 * again on reload.
 */
#include "state/settings/display_settings.h"

#include "state/app/preference_store.h"

SimpleModeSetting::SimpleModeSetting(PreferenceStore &preferences, QObject *parent)
    : ValueNotifier(false, parent)
    , m_preferences(preferences)
{
    reload();
}

void SimpleModeSetting::reload()
{
    set(m_preferences.getBool(QLatin1String(kKey), false));
}

void SimpleModeSetting::toggle()
{
    set(!value());
    // Written after the set, so value() is already the new state.
    m_preferences.setBool(QLatin1String(kKey), value());
}

ChatTextScaleSetting::ChatTextScaleSetting(PreferenceStore &preferences, QObject *parent)
    : ValueNotifier(1, parent)
    , m_preferences(preferences)
{
    reload();
}

void ChatTextScaleSetting::reload()
{
    // A stored index such as 7 falls back to 1, so the value held stays a valid index.
    const int stored = m_preferences.getInt(QLatin1String(kKey), 1);
    set(stored >= 0 && stored < kCount ? stored : 1);
}

void ChatTextScaleSetting::setIndex(int index)
{
    if (index < 0 || index >= kCount)
        return;
    set(index);
    m_preferences.setInt(QLatin1String(kKey), index);
}
