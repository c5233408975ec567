/*
 * Holds the table of festivities and the switch that lets them show. The list is put together on
 * each call from a fixed part and a Halloween entry that depends on the app's own themes, and
 * lookups by id go through that same list. The notifier keeps the switch in memory and in the
 * preference store.
 */
#include "state/settings/festive_themes.h"

#include "state/app/preference_store.h"

namespace {

// The parameter names are shifted against the fields: accent fills secondary and highlight fills
// accent, so a new row must follow the parameter order.
ColorTheme colours(const char *name, quint32 primary, quint32 accent, quint32 highlight,
                   quint32 background, quint32 surface, quint32 secondaryText)
{
    // The table's columns in order: primary, secondary, accent, background, surface, text,
    // secondary text; the error colour is the app's usual red.
    ColorTheme t;
    t.name = QString::fromUtf8(name);
    t.primary = primary;
    t.secondary = accent;
    t.accent = highlight;
    t.background = background;
    t.surface = surface;
    t.textPrimary = 0xFFFFFFFF;
    t.textSecondary = secondaryText;
    t.error = 0xFFFF5252;
    return t;
}

QStringList glyphs(const char *list)
{
    // Splits at single spaces and skips empty parts, so doubled spaces add no blank glyph. An
    // emoji repeated in the list stays repeated and is drawn more often by
    // FestiveGlyphs::generate.
    return QString::fromUtf8(list).split(u' ', Qt::SkipEmptyParts);
}

} // namespace

namespace FestiveThemes {

QList<FestiveThemeEntry> all(const QList<ColorTheme> &appThemes)
{
    // Built once, on the first call, since these entries do not depend on appThemes.
    static const QList<FestiveThemeEntry> fixed = {
        {"navidad", "Navidad", QString::fromUtf8("🎄"), "diciembre",
         colours("Navidad", 0xFFC62828, 0xFF2E7D32, 0xFFFFD54F, 0xFF0B1A12, 0xFF13261B,
                 0xFFF1E3C6),
         glyphs("❄️ ❄️ ✨ 🎄 🎁 ⭐")},
        {"anonuevo", QString::fromUtf8("Año Nuevo"), QString::fromUtf8("🎆"),
         "31 dic - 1 ene",
         colours("Año Nuevo", 0xFFD4AF37, 0xFFB0BEC5, 0xFFFFD700, 0xFF0A0A1A, 0xFF16162B,
                 0xFFE0D6B0),
         glyphs("🎉 🎊 ✨ 🥂 🎆 ⭐")},
        {"reyes", "Reyes Magos", QString::fromUtf8("👑"), "5-6 enero",
         colours("Reyes Magos", 0xFF6A1B9A, 0xFFFFB300, 0xFFFFD54F, 0xFF120B1F, 0xFF1E1430,
                 0xFFE8D9A8),
         glyphs("👑 ⭐ ✨ 🐫 🎁")},
        {"sanvalentin", QString::fromUtf8("San Valentín"), QString::fromUtf8("💘"),
         "14 febrero",
         colours("San Valentín", 0xFFE91E63, 0xFFF48FB1, 0xFFFF4081, 0xFF1A0B12, 0xFF2A1220,
                 0xFFF8C8DA),
         glyphs("❤️ 💕 💖 💘 🌹")},
        {"carnaval", "Carnaval", QString::fromUtf8("🎭"), "febrero",
         colours("Carnaval", 0xFF8E24AA, 0xFFFFB300, 0xFF00E5FF, 0xFF120A1A, 0xFF1F1530,
                 0xFFE1D5F0),
         glyphs("🎭 🎊 🎉 🪅 ✨")},
        {"pascua", "Semana Santa / Pascua", QString::fromUtf8("🐣"), "marzo - abril",
         colours("Pascua", 0xFF7B1FA2, 0xFFFFD54F, 0xFFA5D6A7, 0xFF140D1A, 0xFF22182B,
                 0xFFE6DCEB),
         glyphs("🐣 🌸 🥚 🌷 🐰")},
        {"verano", "Verano", QString::fromUtf8("☀️"), "julio - agosto",
         colours("Verano", 0xFFFF9800, 0xFF00BCD4, 0xFFFFEB3B, 0xFF0E1A24, 0xFF15283A,
                 0xFFCFE8F0),
         glyphs("☀️ 🌴 🏖️ 🍉 🌊")},
    };
    // A copy takes the Halloween entry, so the shared static list never grows or keeps a theme
    // from an earlier call.
    QList<FestiveThemeEntry> out = fixed;
    FestiveThemeEntry halloween{"halloween", "Halloween", QString::fromUtf8("🎃"),
                                "31 octubre", ColorTheme{}, glyphs("🎃 🦇 👻 🕸️ 🍬")};
    // Set before the search so that a list without a Halloween theme still gives colours; an empty
    // list leaves a default ColorTheme.
    halloween.theme = appThemes.isEmpty() ? ColorTheme{} : appThemes.first();
    for (const ColorTheme &t : appThemes) {
        // The name must match exactly, capital included, and the first match wins.
        if (t.name == QLatin1String("Halloween")) {
            halloween.theme = t;
            break;
        }
    }
    out.append(halloween);
    return out;
}

std::optional<FestiveThemeEntry> find(const QString &value, const QList<ColorTheme> &appThemes)
{
    // The input is folded but the table's ids are not, so ids have to be written in lower case: "
    // Navidad " finds "navidad".
    const QString id = value.trimmed().toLower();
    if (id.isEmpty())
        return std::nullopt;
    for (const FestiveThemeEntry &e : all(appThemes)) {
        if (e.id == id)
            return e;
    }
    return std::nullopt;
}

} // namespace FestiveThemes

// The base starts as on, and the body then replaces that with the stored choice.
FestiveThemesNotifier::FestiveThemesNotifier(PreferenceStore &preferences, QObject *parent)
    : ValueNotifier(true, parent)
    , m_preferences(preferences)
{
    set(preferences.getBool(QLatin1String(kKey), true));
}

// Memory changes first, then the key is written, even when the value is the same as before.
void FestiveThemesNotifier::setEnabled(bool on)
{
    set(on);
    m_preferences.setBool(QLatin1String(kKey), on);
}
