#include "state/settings/theme_notifier.h"

#include "base/log.h"
#include "state/app/preference_store.h"

#include <QJsonDocument>
#include <QTimer>

namespace {

const QString kDefaultThemeName = QStringLiteral("Oscuro");
const QString kCustomThemeName = QStringLiteral("Personalizado");

std::optional<quint32> colourOf(const QJsonValue &value)
{
    if (value.isDouble()) {
        const double d = value.toDouble();
        if (d >= 0 && d <= 4294967295.0 && d == qint64(d))
            return quint32(qint64(d));
        return std::nullopt;
    }
    if (!value.isString())
        return std::nullopt;
    QString text = value.toString().trimmed();
    if (!text.startsWith(u'#'))
        return std::nullopt;
    text.remove(0, 1);
    if (text.size() != 6 && text.size() != 8)
        return std::nullopt;
    bool ok = false;
    const quint32 rgb = text.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return text.size() == 6 ? (0xFF000000u | rgb) : rgb;
}

} // namespace

std::optional<ColorTheme> ColorTheme::fromJson(const QJsonObject &json)
{
    ColorTheme theme;
    theme.name = json.value(QLatin1String("name")).toString(kCustomThemeName);
    const std::pair<const char *, quint32 *> fields[] = {{"primary", &theme.primary},
                                                         {"secondary", &theme.secondary},
                                                         {"accent", &theme.accent},
                                                         {"background", &theme.background},
                                                         {"surface", &theme.surface},
                                                         {"textPrimary", &theme.textPrimary},
                                                         {"textSecondary", &theme.textSecondary},
                                                         {"error", &theme.error}};
    for (const auto &[key, field] : fields) {
        const QJsonValue value = json.value(QLatin1String(key));
        if (value.isUndefined())
            continue;
        const std::optional<quint32> colour = colourOf(value);
        if (!colour)
            return std::nullopt;
        *field = *colour;
    }
    return theme;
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

ThemeNotifier::ThemeNotifier(PreferenceStore &preferences, QList<ColorTheme> themes,
                             QObject *parent)
    : ValueNotifier(initialTheme(themes), parent)
    , m_preferences(preferences)
    , m_themes(std::move(themes))
{
    QTimer::singleShot(0, this, [this] {
        if (!m_festiveId)
            loadSavedTheme();
    });
}

std::optional<ColorTheme> ThemeNotifier::savedTheme() const
{
    const QString name = m_preferences.getString(QString::fromLatin1(kThemeKey), kDefaultThemeName);
    if (name == kCustomThemeName) {
        const QString text = m_preferences.getString(QString::fromLatin1(kCustomThemeKey));
        const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
        if (!doc.isObject()) {
            TLOG(QStringLiteral(
                "⚠️ [Theme] Tema personalizado dañado; se mantiene el actual."));
            return std::nullopt;
        }
        return ColorTheme::fromJson(doc.object());
    }
    for (const ColorTheme &theme : m_themes) {
        if (theme.name == name)
            return theme;
    }
    if (name == kDefaultThemeName)
        return initialTheme(m_themes);
    return std::nullopt;
}

void ThemeNotifier::loadSavedTheme()
{
    if (const std::optional<ColorTheme> saved = savedTheme())
        set(*saved);
}

void ThemeNotifier::setFestiveTheme(const std::optional<FestiveTheme> &festive)
{
    const std::optional<QString> id =
        festive ? std::optional<QString>(festive->id) : std::optional<QString>();
    if (id == m_festiveId)
        return;
    m_festiveId = id;
    if (festive) {
        const ColorTheme colours = festive->theme;
        const QString wanted = festive->id;
        QTimer::singleShot(0, this, [this, colours, wanted] {
            if (m_festiveId == wanted)
                set(colours);
        });
        return;
    }
    const std::optional<ColorTheme> saved = savedTheme();
    set(saved.value_or(value()));
}
