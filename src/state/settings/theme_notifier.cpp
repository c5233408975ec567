/*
 * Keeps one base theme and works out from it the theme that listeners see. Each change of the base
 * goes through setBase(), which stores it and calls applyFestive(); the festive switch, the
 * festive theme and the desktop preference lead to applyFestive() as well. There the festive
 * colours win when they may show, otherwise the base is used after resolved() has handled
 * "Sistema". The saved theme and a new festive theme arrive through zero-delay timers, so their
 * callbacks check that nothing newer has overtaken them.
 */
#include "state/settings/theme_notifier.h"

#include "base/log.h"
#include "state/app/preference_store.h"

#include <QJsonDocument>
#include <QTimer>
#include <cmath>

namespace {

const QString kDefaultThemeName = QStringLiteral("Oscuro");
const QString kCustomThemeName = QStringLiteral("Personalizado");

} // namespace

namespace {

// Both fromJson() and toJson() walk this table, so the keys read and written stay the same. A
// colour added to the struct must be added here too, or it is neither stored nor restored.
const std::pair<const char *, quint32 ColorTheme::*> kColourFields[] = {
    {"primary", &ColorTheme::primary},
    {"secondary", &ColorTheme::secondary},
    {"accent", &ColorTheme::accent},
    {"background", &ColorTheme::background},
    {"surface", &ColorTheme::surface},
    {"textPrimary", &ColorTheme::textPrimary},
    {"textSecondary", &ColorTheme::textSecondary},
    {"error", &ColorTheme::error}};

std::optional<quint32> integerColour(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    // The range test is negated so that NaN fails it too, and it comes before the cast, which
    // would be undefined for a value out of range. 4294967295 passes; -1, 1.5 and 4294967296 give
    // none.
    if (!(d >= 0 && d <= 4294967295.0) || d != std::floor(d))
        return std::nullopt;
    return quint32(qint64(d));
}

} // namespace

std::optional<ColorTheme> ColorTheme::fromJson(const QJsonObject &json)
{
    ColorTheme theme;
    const QJsonValue name = json.value(QLatin1String("name"));
    if (name.isUndefined() || name.isNull())
        theme.name = kCustomThemeName;
    else if (name.isString())
        theme.name = name.toString();
    else
        return std::nullopt;
    for (const auto &[key, field] : kColourFields) {
        const std::optional<quint32> colour = integerColour(json.value(QLatin1String(key)));
        if (!colour)
            return std::nullopt;
        theme.*field = *colour;
    }
    return theme;
}

QJsonObject ColorTheme::toJson() const
{
    QJsonObject o;
    o.insert(QLatin1String("name"), name);
    // Widened to a signed 64-bit number because an opaque colour such as 0xFF121212 does not fit a
    // 32-bit int and would come out negative, which integerColour() refuses.
    for (const auto &[key, field] : kColourFields)
        o.insert(QLatin1String(key), qint64(this->*field));
    return o;
}

ColorTheme ThemeNotifier::initialTheme(const QList<ColorTheme> &themes)
{
    for (const ColorTheme &theme : themes) {
        if (theme.name == kDefaultThemeName)
            return theme;
    }
    if (themes.size() >= 3)
        return themes.at(2);
    ColorTheme fallback;
    fallback.name = kDefaultThemeName;
    return fallback;
}

// The base class reads the list before m_themes takes it over by move. m_base must stay declared
// before m_shown, which copies it.
ThemeNotifier::ThemeNotifier(PreferenceStore &preferences, QList<ColorTheme> themes,
                             QObject *parent)
    : ValueNotifier(initialTheme(themes), parent)
    , m_preferences(preferences)
    , m_themes(std::move(themes))
    , m_base(value())
    , m_shown{m_base}
{
    // With this as the timer's context, the call is dropped if the notifier is destroyed first.
    QTimer::singleShot(0, this, [this] { loadSavedTheme(); });
}

ColorTheme ThemeNotifier::savedTheme() const
{
    const QString name = m_preferences.getString(QString::fromLatin1(kThemeKey), kDefaultThemeName);
    if (name == kCustomThemeName) {
        const QString text = m_preferences.getString(QString::fromLatin1(kCustomThemeKey));
        const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
        if (doc.isObject()) {
            if (const std::optional<ColorTheme> custom = ColorTheme::fromJson(doc.object()))
                return *custom;
        }
        TLOG(QStringLiteral("⚠️ [Theme] Tema personalizado incompleto o dañado; se usa un tema "
                            "integrado (el guardado se conserva)."));
    }
    // A custom theme that could not be read also reaches this search under its own name, and then
    // falls to initialTheme().
    for (const ColorTheme &theme : m_themes) {
        if (theme.name == name)
            return theme;
    }
    if (name != kDefaultThemeName && name != kCustomThemeName)
        TLOG(QStringLiteral("⚠️ [Theme] Tema guardado desconocido: %1").arg(name));
    return initialTheme(m_themes);
}

void ThemeNotifier::loadSavedTheme()
{
    if (m_loaded)
        return;
    m_loaded = true;
    setBase(savedTheme());
}

void ThemeNotifier::selectPreset(const ColorTheme &theme)
{
    // Set before setBase(), because applyFestive() reads it to decide what shows.
    m_festiveDismissed = true;
    m_loaded = true;
    m_preferences.setString(QString::fromLatin1(kThemeKey), theme.name);
    setBase(theme);
}

void ThemeNotifier::saveCustomTheme(const ColorTheme &theme)
{
    m_loaded = true;
    m_preferences.setString(QString::fromLatin1(kCustomThemeKey),
                            QString::fromUtf8(QJsonDocument(theme.toJson())
                                                  .toJson(QJsonDocument::Compact)));
    m_preferences.setString(QString::fromLatin1(kThemeKey), kCustomThemeName);
    setBase(theme);
}

void ThemeNotifier::settle(const ColorTheme &theme)
{
    m_loaded = true;
    setBase(theme);
}

void ThemeNotifier::setBase(const ColorTheme &theme)
{
    m_base = theme;
    applyFestive();
}

void ThemeNotifier::applyFestive()
{
    // Shown is compared besides the theme because the base can change unseen: saving a custom
    // theme under a festive one leaves next as it was but alters shown.base, and that still
    // reaches set().
    ColorTheme next = showsFestive() ? m_festive->theme : resolved(m_base);
    const Shown shown{m_base, showsFestive(), m_festiveId};
    // Listeners restyle every widget on a change: a theme asked for again as it is (a saved
    // theme equal to the start one) is no change.
    if (next == value() && shown == m_shown)
        return;
    m_shown = shown;
    set(std::move(next));
}

ColorTheme ThemeNotifier::resolved(const ColorTheme &theme) const
{
    if (theme.name != QLatin1String("Sistema") || !m_systemDark)
        return theme;
    const QString wanted = *m_systemDark ? kDefaultThemeName : QStringLiteral("Claro");
    for (const ColorTheme &t : m_themes) {
        if (t.name == wanted) {
            ColorTheme shown = t;
            // The copy keeps the name "Sistema", so the theme in use still carries the name of the
            // user's choice and not that of the theme whose colours it borrows.
            shown.name = theme.name;
            return shown;
        }
    }
    return theme;
}

void ThemeNotifier::setSystemDark(std::optional<bool> dark)
{
    if (dark == m_systemDark)
        return;
    m_systemDark = dark;
    applyFestive();
}

void ThemeNotifier::setFestiveAllowed(bool allowed)
{
    if (allowed == m_festiveAllowed)
        return;
    m_festiveAllowed = allowed;
    // Without a festive theme, or after the user has dismissed it, the switch changes nothing on
    // screen.
    if (!m_festive || m_festiveDismissed)
        return;
    applyFestive();
}

void ThemeNotifier::setFestiveTheme(const std::optional<FestiveTheme> &festive)
{
    const std::optional<QString> id =
        festive ? std::optional<QString>(festive->id) : std::optional<QString>();
    // Only ids are compared: the same id with other colours is ignored.
    if (id == m_festiveId)
        return;
    m_festiveId = id;
    if (festive) {
        const QString wanted = festive->id;
        const FestiveTheme copy = *festive;
        QTimer::singleShot(0, this, [this, copy, wanted] {
            // The id changes at once but the theme a turn later. If A is followed by B or by none
            // before the timer fires, A's callback finds another id and leaves.
            if (m_festiveId != wanted)
                return;
            // Stored even while festive themes are switched off, so that setFestiveAllowed(true)
            // can show it later.
            m_festive = copy;
            if (m_festiveAllowed && !m_festiveDismissed)
                applyFestive();
        });
        return;
    }
    m_festive.reset();
    applyFestive();
}
