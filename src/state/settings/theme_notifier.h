#pragma once

#include "state/app/state_notifier.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

class PreferenceStore;

// A colour theme; colours as 0xAARRGGBB.
struct ColorTheme
{
    QString name;
    quint32 primary = 0xFF7C4DFF;
    quint32 secondary = 0xFF448AFF;
    quint32 accent = 0xFFFF4081;
    quint32 background = 0xFF121212;
    quint32 surface = 0xFF1E1E1E;
    quint32 textPrimary = 0xFFFFFFFF;
    quint32 textSecondary = 0xB3FFFFFF;
    quint32 error = 0xFFCF6679;

    // The keys "name", "primary", "secondary", "accent", "background", "surface",
    // "textPrimary", "textSecondary" and "error"; each colour an integer 0..0xFFFFFFFF
    // (0xAARRGGBB), the name a text when given ("Personalizado" when absent). None when a
    // colour is missing or not such an integer, or the name is not a text.
    static std::optional<ColorTheme> fromJson(const QJsonObject &json);
    QJsonObject toJson() const;

    bool operator==(const ColorTheme &) const = default;
};

// A network-wide festive theme with its colours.
struct FestiveTheme
{
    QString id;
    ColorTheme theme;
};

// The colour theme in use. Starts with "Oscuro" from the theme list (or its third theme), then
// the user's saved theme ("appTheme"; "Personalizado" reads "customTheme"), unless a festive
// theme is active. The notifier is the one writer of both keys. The saved theme is loaded once:
// a theme chosen, saved or settled before that load leaves it nothing to do.
class ThemeNotifier : public ValueNotifier<ColorTheme>
{
public:
    static constexpr const char *kThemeKey = "appTheme";
    static constexpr const char *kCustomThemeKey = "customTheme";

    // Loads the saved theme on the next turn of the event loop.
    ThemeNotifier(PreferenceStore &preferences, QList<ColorTheme> themes,
                  QObject *parent = nullptr);

    static ColorTheme initialTheme(const QList<ColorTheme> &themes);
    // The saved theme: a custom one needs a whole "customTheme"; otherwise (logged, the text
    // left as it is) the built-in theme of the saved name, else "Oscuro".
    ColorTheme savedTheme() const;
    void loadSavedTheme();
    bool isLoaded() const { return m_loaded; }

    // The chosen theme: it ends a festive override for the rest of the run, and is stored.
    void selectPreset(const ColorTheme &theme);
    // The edited theme, stored as "customTheme" with "appTheme" "Personalizado". An active
    // festive theme still shows over it.
    void saveCustomTheme(const ColorTheme &theme);
    // A theme imposed at start (the app's preset): shown, not stored, and the saved choice
    // is no longer loaded over it.
    void settle(const ColorTheme &theme);
    const QList<ColorTheme> &themes() const { return m_themes; }
    // The theme below any festive one.
    const ColorTheme &baseTheme() const { return m_base; }

    // The active festive theme changed (none: no festive theme). A new id applies its colours
    // on the next turn of the event loop; none brings back the saved theme, else the current.
    void setFestiveTheme(const std::optional<FestiveTheme> &festive);
    std::optional<QString> festiveId() const { return m_festiveId; }
    // Whether the festive theme is the one in use now (switch on, not ended by a choice).
    bool showsFestive() const { return m_festive && m_festiveAllowed && !m_festiveDismissed; }
    // Whether a festive theme may show: the user's festive switch. Off removes one that shows.
    void setFestiveAllowed(bool allowed);
    // The desktop's light or dark choice (none: no preference). While "Sistema" is chosen it
    // shows "Oscuro"'s colours on a dark desktop and "Claro"'s on a light one, under its name.
    void setSystemDark(std::optional<bool> dark);
    std::optional<bool> systemDark() const { return m_systemDark; }

private:
    void setBase(const ColorTheme &theme);
    void applyFestive();
    ColorTheme resolved(const ColorTheme &theme) const;

    PreferenceStore &m_preferences;
    QList<ColorTheme> m_themes;
    std::optional<QString> m_festiveId;
    std::optional<FestiveTheme> m_festive;
    ColorTheme m_base;
    bool m_loaded = false;
    bool m_festiveDismissed = false;
    bool m_festiveAllowed = true;
    std::optional<bool> m_systemDark;
    // What listeners were last told besides the colours.
    struct Shown
    {
        ColorTheme base;
        bool festive = false;
        std::optional<QString> festiveId;
        bool operator==(const Shown &) const = default;
    };
    Shown m_shown;
};
