#pragma once

#include <QObject>

class PreferenceStore;

// The user's "chat history on/off" switch, kept under "chat_history_enabled" (default on).
class HistoryEnabledNotifier : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *kKey = "chat_history_enabled";

    // Reads the switch from the store (which must outlive this notifier).
    explicit HistoryEnabledNotifier(PreferenceStore &preferences, QObject *parent = nullptr);

    bool value() const { return m_value; }
    // The state changes first, then the store is written.
    void set(bool value);

Q_SIGNALS:
    void changed(bool value);

private:
    PreferenceStore &m_preferences;
    bool m_value = true;
};
