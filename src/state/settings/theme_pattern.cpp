/*
 * Picks a background pattern from a theme's name, first from a fixed table and then by a hash over
 * the name, and recognises the idle conversation.
 */
#include "state/settings/theme_pattern.h"

#include <QHash>

ThemePattern themePatternFor(const QString &themeName)
{
    // Keys must be lower case and trimmed, as the lookup key is.
    static const QHash<QString, ThemePattern> own{
        {QStringLiteral("parlanet"), ThemePattern::bubbles},
        {QStringLiteral("halloween"), ThemePattern::stars},
        {QStringLiteral("radioactive"), ThemePattern::diagonals},
        {QStringLiteral("semana santa"), ThemePattern::crosses},
        {QStringLiteral("onda regional"), ThemePattern::waves},
        {QStringLiteral("claro"), ThemePattern::dots},
        {QStringLiteral("sistema"), ThemePattern::dots},
        {QStringLiteral("oscuro"), ThemePattern::dots},
    };
    const QString key = themeName.trimmed().toLower();
    if (const auto it = own.constFind(key); it != own.cend())
        return *it;
    // Stars and crosses are left to the named themes. Changing the order or length of this list
    // gives existing themes another pattern.
    static const ThemePattern rest[] = {ThemePattern::dots,  ThemePattern::grid,
                                        ThemePattern::waves, ThemePattern::rings,
                                        ThemePattern::bubbles, ThemePattern::diagonals};
    // qHash changes between runs; a theme keeps its pattern on every start.
    quint32 h = 2166136261u;
    // Unsigned arithmetic wraps at 32 bits, so the result is well defined. A blank name skips the
    // loop, and 2166136261 % 6 = 1 picks grid.
    for (const QChar c : key)
        h = (h ^ c.unicode()) * 16777619u;
    return rest[h % (sizeof rest / sizeof rest[0])];
}

bool isIdleConversation(const QString &conversation)
{
    return conversation.compare(QLatin1String("#idle"), Qt::CaseInsensitive) == 0;
}
