#pragma once

#include "screens/chat/chat_colours.h"
#include "state/moderation/operator_commands.h"

#include <QColor>
#include <QString>

namespace OperatorColours {

QColor of(OperatorColour colour, const ChatColours &theme);
// A filled, bold action button in that colour.
QString buttonStyle(const QColor &colour);

} // namespace OperatorColours
