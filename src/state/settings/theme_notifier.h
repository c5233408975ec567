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
    // "textPrimary", "textSecondary" and "error"; a colour is a number (0xAARRGGBB) or a text
    // "#RRGGBB" / "#AARRGGBB". None when the object is unusable.
    static std::optional<ColorTheme> fromJson(const QJsonObject &json);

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
// theme is active.
class ThemeNotifier : public ValueNotifier<ColorTheme>
{
public:
    static constexpr const char *kThemeKey = "appTheme";
    static constexpr const char *kCustomThemeKey = "customTheme";

    // Loads the saved theme on the next turn of the event loop.
    ThemeNotifier(PreferenceStore &preferences, QList<ColorTheme> themes,
                  QObject *parent = nullptr);

    static ColorTheme initialTheme(const QList<ColorTheme> &themes);
    // The saved theme, or none when the stored name is unknown.
    std::optional<ColorTheme> savedTheme() const;
    void loadSavedTheme();

    // The active festive theme changed (none: no festive theme). A new id applies its colours
    // on the next turn of the event loop; none brings back the saved theme, else the current.
    void setFestiveTheme(const std::optional<FestiveTheme> &festive);
    std::optional<QString> festiveId() const { return m_festiveId; }

private:
    PreferenceStore &m_preferences;
    QList<ColorTheme> m_themes;
    std::optional<QString> m_festiveId;
};
