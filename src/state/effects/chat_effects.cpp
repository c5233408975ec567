/*
 * Turns an effect key into what the overlay shows by looking it up in a fixed table, and builds
 * the gift effect separately because its emoji and name vary.
 */
#include "state/effects/chat_effects.h"

#include <QList>

namespace ChatEffects {

std::optional<ChatEffect> effectFor(const QString &key)
{
    static const QList<ChatEffect> table{
        {"kiss", "💋", "te ha dado un beso", 0xFFFF4081, {"❤️", "💕", "💖"}, false},
        {"poke", "👊", "te ha dado un zumbido", 0xFF009688, {"💥", "⚡"}, true},
        {"slap", "🤚", "te ha dado una bofetada", 0xFFF44336, {"💥", "💢"}, true},
        {"wave", "👋", "te ha saludado", 0xFFFFC107, {"✨", "👋"}, false},
        {"highfive", "🤝", "te ha dado un high five", 0xFFFF9800, {"✨", "🙌"}, false},
        {"hug", "🤗", "te ha dado un abrazo", 0xFFE91E63, {"💞", "🤗"}, false},
        {"spray", "💦", "te ha rociado con agua", 0xFF03A9F4, {"💦", "💧"}, false},
        {"coffee", "☕", "te ha dado un café", 0xFF795548, {"☕", "✨"}, false},
        {"beer", "🍺", "te ha invitado una cerveza", 0xFFFFB300, {"🍺", "🍻"}, false},
        {"fire", "🔥", "te ha lanzado fuego", 0xFFFF5722, {"🔥", "💥"}, false},
    };
    // An exact, case-sensitive match: "Kiss" finds nothing. The caller gets a copy, so editing it
    // leaves the table as it was.
    for (const ChatEffect &e : table) {
        if (e.key == key)
            return e;
    }
    return std::nullopt;
}

QString line(const QString &sender, const ChatEffect &effect)
{
    return sender + u' ' + effect.text;
}

// effectFor("gift") finds nothing, so a gift has to be built here; shake keeps its default of
// false.
ChatEffect gift(const QString &emoji, const QString &name)
{
    ChatEffect e;
    e.key = QStringLiteral("gift");
    e.emoji = emoji;
    e.text = QStringLiteral("te ha enviado un regalo!");
    e.colour = 0xFFFFD700;
    e.particles = {emoji, QStringLiteral("✨")};
    e.caption = name;
    return e;
}

} // namespace ChatEffects
