/*
 * Builds the fixed table of chat looks on first use and hands out the same list on each call.
 */
#include "state/settings/chat_style_presets.h"

namespace ChatStylePresets {

// The reference stays valid while the program runs, so callers can keep pointers to entries
// without copying the list.
const QList<ChatStylePreset> &all()
{
    // The values are positional, in the field order of ChatStylePreset: id, label, emoji, four
    // colours, font family. Swapping two colour fields in the struct would still compile and would
    // mix up the rows. "default" has neither a fourth colour nor a font, while "mono" has no
    // fourth colour but names a font. A changed id would no longer match a choice stored under the
    // old one.
    static const QList<ChatStylePreset> presets = {
        {"default", QString::fromUtf8("Clásico"), QString::fromUtf8("💬"), 0xFF00CC66,
         0xFFCCCCCC, 0xFF666666, 0, {}},
        {"matrix", "Matrix", QString::fromUtf8("🟢"), 0xFF00FF41, 0xFF00CC33, 0xFF006619,
         0xFF00FF41, "monospace"},
        {"neon", "Neon Green", QString::fromUtf8("💚"), 0xFF39FF14, 0xFFB9FF66, 0xFF1A8A00,
         0xFF39FF14, {}},
        {"fuego", "Fuego", QString::fromUtf8("🔥"), 0xFFFF6600, 0xFFFFCC00, 0xFFCC3300,
         0xFFFF4500, {}},
        {"cyberpunk", "Cyberpunk", QString::fromUtf8("🤖"), 0xFF00FFFF, 0xFFFF00FF, 0xFF660066,
         0xFF00FFFF, {}},
        {"sunset", "Sunset", QString::fromUtf8("🌅"), 0xFFFF6B6B, 0xFFFFE66D, 0xFFFF8E53,
         0xFFFF6B6B, {}},
        {"ocean", "Ocean", QString::fromUtf8("🌊"), 0xFF0077BE, 0xFF4FC3F7, 0xFF01579B,
         0xFF00B4D8, {}},
        {"bosque", "Bosque", QString::fromUtf8("🌲"), 0xFF2E7D32, 0xFF81C784, 0xFF1B5E20,
         0xFF66BB6A, {}},
        {"lavanda", "Lavanda", QString::fromUtf8("💜"), 0xFF9575CD, 0xFFD1C4E9, 0xFF5E35B1,
         0xFFB39DDB, {}},
        {"oro", "Oro", QString::fromUtf8("🏆"), 0xFFFFC107, 0xFFFFE082, 0xFFFF8F00,
         0xFFFFD54F, {}},
        {"hielo", "Hielo", QString::fromUtf8("🧊"), 0xFF80DEEA, 0xFFE0F7FA, 0xFF00838F,
         0xFFB2EBF2, {}},
        {"retro", "Retro", QString::fromUtf8("📟"), 0xFFFFB000, 0xFFFFD166, 0xFF8C6100,
         0xFFFFB000, "monospace"},
        {"rosa", "Rosa", QString::fromUtf8("🌸"), 0xFFF06292, 0xFFF8BBD0, 0xFFC2185B,
         0xFFF48FB1, {}},
        {"noche", "Noche", QString::fromUtf8("🌙"), 0xFF3949AB, 0xFF9FA8DA, 0xFF1A237E,
         0xFF7986CB, {}},
        {"cafe", QString::fromUtf8("Café"), QString::fromUtf8("☕"), 0xFF8D6E63, 0xFFD7CCC8,
         0xFF4E342E, 0xFFA1887F, {}},
        {"mono", "Mono", QString::fromUtf8("⬛"), 0xFF9E9E9E, 0xFFE0E0E0, 0xFF424242, 0,
         "monospace"},
    };
    return presets;
}

} // namespace ChatStylePresets
