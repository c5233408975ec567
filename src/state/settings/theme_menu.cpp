/*
 * Ties the menu's language-neutral values to the Spanish theme names and their icons. A chosen
 * value becomes a theme name and then a theme from the caller's list, while the icon is looked up
 * from a theme name.
 */
#include "state/settings/theme_menu.h"

QList<ThemeMenuEntry> themeMenuEntries()
{
    return {{QStringLiteral("light"), QStringLiteral("☀"), QStringLiteral("Claro")},
            {QStringLiteral("dark"), QStringLiteral("🌙"), QStringLiteral("Oscuro")},
            {QStringLiteral("system"), QStringLiteral("🌓"), QStringLiteral("Sistema")},
            {QStringLiteral("all"), QStringLiteral("🎨"), QStringLiteral("Todos los temas…")}};
}

QString themeMenuIcon(const QString &themeName)
{
    if (themeName == QLatin1String("Sistema"))
        return QStringLiteral("🌓");
    if (themeName == QLatin1String("Claro"))
        return QStringLiteral("☀");
    if (themeName == QLatin1String("Oscuro"))
        return QStringLiteral("🌙");
    // A custom or extra theme shares the palette of the "all" entry.
    return QStringLiteral("🎨");
}

std::optional<ColorTheme> themeForMenuValue(const QString &value, const QList<ColorTheme> &themes)
{
    QString name;
    if (value == QLatin1String("light"))
        name = QStringLiteral("Claro");
    else if (value == QLatin1String("dark"))
        name = QStringLiteral("Oscuro");
    else if (value == QLatin1String("system"))
        name = QStringLiteral("Sistema");
    else
        return std::nullopt;
    for (const ColorTheme &t : themes) {
        // The match is exact, letter case included, so renaming a listed theme means changing the
        // names here too.
        if (t.name == name)
            return t;
    }
    return std::nullopt;
}
