/*
 * Turns an operator's colour choice into a QColor and builds the style sheet for a button in such
 * a colour.
 */
#include "screens/moderation/operator_colours.h"

namespace OperatorColours {

QColor of(OperatorColour colour, const ChatColours &theme)
{
    switch (colour) {
    case OperatorColour::red:
        return QColor(0xF44336);
    case OperatorColour::orange:
        return QColor(0xFF9800);
    case OperatorColour::purple:
        return QColor(0x9C27B0);
    case OperatorColour::blue:
        return QColor(0x2196F3);
    case OperatorColour::teal:
        return QColor(0x009688);
    case OperatorColour::green:
        return QColor(0x4CAF50);
    case OperatorColour::amber:
        return QColor(0xFFC107);
    case OperatorColour::primary:
        break;
    }
    // Reached for "primary" and for values outside the enum; the fixed blue steps in when the
    // theme has no valid primary.
    return theme.primary.isValid() ? theme.primary : QColor(0x1E88E5);
}

// The text colour is computed from the background, so light and dark choices both stay readable.
QString buttonStyle(const QColor &colour)
{
    return QStringLiteral("QPushButton { background: %1; color: %2; font-weight: bold;"
                          " border-radius: 6px; padding: 6px 16px; }"
                          "QPushButton:disabled { background: #9E9E9E; }")
        .arg(colour.name(), ChatColours::contrastText(colour).name());
}

} // namespace OperatorColours
