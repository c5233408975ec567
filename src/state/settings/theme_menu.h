#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "state/settings/theme_notifier.h"

// The top bar's theme menu.
struct ThemeMenuEntry
{
    QString value; // "light", "dark", "system", "all"
    QString icon;
    QString label;
};

QList<ThemeMenuEntry> themeMenuEntries();
// Automatic for "Sistema", a sun for "Claro", a moon for "Oscuro", a palette for any other.
QString themeMenuIcon(const QString &themeName);
// The first theme of the list that a menu value names; none for "all", an unknown value, or a
// list without that theme.
std::optional<ColorTheme> themeForMenuValue(const QString &value, const QList<ColorTheme> &themes);
