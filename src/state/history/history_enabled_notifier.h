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
    // History is written only while this switch and the privacy setting both allow it.
    bool writesAllowed() const { return m_value && m_privacyAllows; }
    void setPrivacyAllows(bool allows) { m_privacyAllows = allows; }
    bool privacyAllows() const { return m_privacyAllows; }
    // The state changes first, then the store is written.
    void set(bool value);

Q_SIGNALS:
    void changed(bool value);

private:
    PreferenceStore &m_preferences;
    bool m_value = true;
    bool m_privacyAllows = true;
};
