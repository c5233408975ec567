#pragma once

#include "state/app/state_notifier.h"

#include <QObject>
#include <memory>

class AppState;
class DisplaySettingsNotifier;
class FestiveThemesNotifier;
class PreferenceStore;

// "Ignorar todos los privados", under "ignore_all_privates"; read at creation and whenever the
// key changes underneath (a restored backup).
class IgnoreAllPrivatesNotifier : public ValueNotifier<bool>
{
public:
    static constexpr const char *kKey = "ignore_all_privates";
    explicit IgnoreAllPrivatesNotifier(PreferenceStore &preferences, QObject *parent = nullptr);
    // The state negated, then written. Callers hand the new state to the IRC service.
    void toggle();

private:
    PreferenceStore &m_preferences;
};

// Seconds to hold a typed message before it goes out, under "message_send_delay_seconds". A
// stored 10 from before the flag "message_send_delay_migrated_v5050" is reset to 0, once.
class SendDelayNotifier : public ValueNotifier<int>
{
public:
    static constexpr const char *kKey = "message_send_delay_seconds";
    static constexpr const char *kMigratedKey = "message_send_delay_migrated_v5050";
    explicit SendDelayNotifier(PreferenceStore &preferences, QObject *parent = nullptr);
};

// The desktop's text scaling factor (from the portal), kept to 0.8..2.4; 1 until it is known.
class DesktopTextScaleNotifier : public ValueNotifier<double>
{
public:
    explicit DesktopTextScaleNotifier(QObject *parent = nullptr)
        : ValueNotifier(1.0, parent)
    {}
    void setFactor(double factor);
};

// The appearance and behaviour holders the settings pages and the chat share, made once per
// app on first use. Making it hands the stored "Ignorar todos los privados" to the IRC
// service, lets the festive switch gate the theme and follows the network's festive theme
// ("parlanet.theme" of the default channel).
class AppearanceState : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *kFestiveMetadataKey = "parlanet.theme";

    static AppearanceState &of(AppState &app);
    ~AppearanceState() override;

    DisplaySettingsNotifier &display() { return *m_display; }
    FestiveThemesNotifier &festiveEnabled() { return *m_festive; }
    IgnoreAllPrivatesNotifier &ignoreAllPrivates() { return *m_ignoreAll; }
    SendDelayNotifier &sendDelay() { return *m_sendDelay; }
    DesktopTextScaleNotifier &desktopTextScale() { return *m_desktopTextScale; }

    // Toggles "Ignorar todos los privados" and hands the new state to the IRC service.
    void toggleIgnoreAllPrivates();
    // The network's festive value changed (none or an unknown one: no festive theme).
    void applyFestiveValue(const std::optional<QString> &value);

private:
    explicit AppearanceState(AppState &app);

    AppState &m_app;
    std::unique_ptr<DisplaySettingsNotifier> m_display;
    std::unique_ptr<FestiveThemesNotifier> m_festive;
    std::unique_ptr<IgnoreAllPrivatesNotifier> m_ignoreAll;
    std::unique_ptr<SendDelayNotifier> m_sendDelay;
    std::unique_ptr<DesktopTextScaleNotifier> m_desktopTextScale;
};
