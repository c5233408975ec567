/*
 * Keeps an on/off value in memory, read from the preferences once at construction; set() then
 * updates it, stores it and signals the change.
 */
#include "state/history/history_enabled_notifier.h"

#include "state/app/preference_store.h"

HistoryEnabledNotifier::HistoryEnabledNotifier(PreferenceStore &preferences, QObject *parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_value(preferences.getBool(QLatin1String(kKey), true))
{}

void HistoryEnabledNotifier::set(bool value)
{
    // Setting the same value again neither writes nor signals.
    if (value == m_value)
        return;
    m_value = value;
    m_preferences.setBool(QLatin1String(kKey), value);
    Q_EMIT changed(value);
}
