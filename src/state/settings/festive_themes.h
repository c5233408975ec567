#pragma once

#include "state/app/state_notifier.h"
#include "state/settings/theme_notifier.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class PreferenceStore;

// A festivity the network can switch every client to, with its colours and decorations.
struct FestiveThemeEntry
{
    QString id;
    QString name;
    QString emoji;
    QString dateLabel;
    ColorTheme theme;
    QStringList decorations;

    FestiveTheme festive() const { return FestiveTheme{id, theme}; }
};

namespace FestiveThemes {

// The eight festivities in their order. Halloween takes the app's theme of that name (or the
// first theme of the list when none has it).
QList<FestiveThemeEntry> all(const QList<ColorTheme> &appThemes);
// The festivity whose id is the value trimmed and lower-cased; none otherwise.
std::optional<FestiveThemeEntry> find(const QString &value, const QList<ColorTheme> &appThemes);

} // namespace FestiveThemes

// Whether a festive theme may show over the chosen one: "festive_themes_enabled" (default on).
class FestiveThemesNotifier : public ValueNotifier<bool>
{
public:
    static constexpr const char *kKey = "festive_themes_enabled";
    explicit FestiveThemesNotifier(PreferenceStore &preferences, QObject *parent = nullptr);
    void setEnabled(bool on);

private:
    PreferenceStore &m_preferences;
};
