#pragma once

#include "state/settings/theme_notifier.h"

#include <QColor>
#include <QString>

// The chat screen's colours, taken from the current colour theme.
struct ChatColours
{
    QColor primary;
    QColor secondary;
    QColor accent;
    QColor background;
    QColor surface;
    QColor text;
    QColor textSecondary;
    QColor error;
    bool dark = true;

    static ChatColours from(const ColorTheme &theme);
    // The side panels: the background mixed 8 % towards black (light) or white (dark).
    QColor panel() const;
    QColor divider() const;
    // Readable text on the colour: #111111 or white, whichever contrasts more.
    static QColor contrastText(const QColor &background);
    // A GradientHeader runs from headerFrom() to headerTo() (primary to secondary, deepened
    // where needed) so that headerText() reads at both of its ends.
    QColor headerText() const;
    QColor headerFrom() const;
    QColor headerTo() const;
    static double luminance(const QColor &c);
    static QColor withAlpha(QColor c, double alpha);
    static QColor mix(const QColor &a, const QColor &b, double t);
    // A thin vertical scroll bar with a handle of this colour, for a panel of its own colour.
    static QString thinScrollBarSheet(const QColor &handle);
};
