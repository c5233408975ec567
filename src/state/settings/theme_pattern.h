#pragma once

#include <QString>

// The decorative pattern a theme lays behind a conversation that has no background image.
enum class ThemePattern { dots, grid, diagonals, waves, rings, crosses, bubbles, stars };

// Chosen by the theme's name: a few themes have their own, the rest one by a stable hash.
ThemePattern themePatternFor(const QString &themeName);

// The conversation that shows the idle layer, whatever its letter case.
bool isIdleConversation(const QString &conversation);
