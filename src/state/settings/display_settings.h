#pragma once

#include "state/app/state_notifier.h"

class PreferenceStore;

// Simple mode, under "simple_mode_enabled" (default off).
class SimpleModeSetting : public ValueNotifier<bool>
{
public:
    static constexpr const char *kKey = "simple_mode_enabled";
    explicit SimpleModeSetting(PreferenceStore &preferences, QObject *parent = nullptr);
    // Both places that switch it toggle, whatever the switch shows.
    void toggle();
    void reload();

private:
    PreferenceStore &m_preferences;
};

// The chat text scale, index 0..3 under "chat_font_size" (default 1).
class ChatTextScaleSetting : public ValueNotifier<int>
{
public:
    static constexpr const char *kKey = "chat_font_size";
    static constexpr int kCount = 4;
    explicit ChatTextScaleSetting(PreferenceStore &preferences, QObject *parent = nullptr);
    // Outside 0..3 nothing happens; the same index is written again.
    void setIndex(int index);
    void reload();

private:
    PreferenceStore &m_preferences;
};
