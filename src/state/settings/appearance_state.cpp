/*
 * Holds the appearance and privacy settings shared across the app and keeps the IRC service and
 * the theme in step with them. Each notifier loads its stored value when it is made;
 * AppearanceState then passes the starting values on and connects to later changes, so code that
 * alters a setting need only change its notifier. The festive theme also depends on the network: a
 * metadata value of the default channel names it, and the user's switch decides whether it is
 * allowed.
 */
#include "state/settings/appearance_state.h"

#include "base/log.h"
#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/app/preference_store.h"
#include "state/settings/display_settings_notifier.h"
#include "state/settings/festive_themes.h"
#include "state/settings/theme_notifier.h"

#include <algorithm>
#include <cmath>

IgnoreAllPrivatesNotifier::IgnoreAllPrivatesNotifier(PreferenceStore &preferences,
                                                     QObject *parent)
    : ValueNotifier(preferences.getBool(QLatin1String(kKey), false), parent)
    , m_preferences(preferences)
{
    // A restored backup brings its own choice.
    connect(&preferences, &PreferenceStore::changed, this, [this](const QString &key) {
        if (key == QLatin1String(kKey))
            set(m_preferences.getBool(QLatin1String(kKey), false));
    });
}

void IgnoreAllPrivatesNotifier::toggle()
{
    set(!value());
    // Reads value() after the change, so the store gets the new state.
    m_preferences.setBool(QLatin1String(kKey), value());
}

SendDelayNotifier::SendDelayNotifier(PreferenceStore &preferences, QObject *parent)
    : ValueNotifier(0, parent)
{
    // With 10 stored and no flag, both the notifier and the store end up at 0; a stored 5 is taken
    // as it is.
    int seconds = preferences.getInt(QLatin1String(kKey), 0);
    if (seconds == 10 && !preferences.getBool(QLatin1String(kMigratedKey), false)) {
        // An old build stored 10 for everyone; only a choice made after it counts.
        preferences.setInt(QLatin1String(kKey), 0);
        preferences.setBool(QLatin1String(kMigratedKey), true);
        seconds = 0;
    }
    set(seconds);
}

// Examples: 3.0 becomes 2.4 and 0.5 becomes 0.8, but 0, a negative number, NaN or infinity gives
// 1.0.
void DesktopTextScaleNotifier::setFactor(double factor)
{
    // An unreadable factor is no scaling, not the smallest one.
    set(std::isfinite(factor) && factor > 0 ? std::clamp(factor, 0.8, 2.4) : 1.0);
}

// The constructor makes the app its parent, so the next call finds the same object among the app's
// direct children, and the app deletes it at its end.
AppearanceState &AppearanceState::of(AppState &app)
{
    if (auto *s = app.findChild<AppearanceState *>(QString(), Qt::FindDirectChildrenOnly))
        return *s;
    return *new AppearanceState(app);
}

AppearanceState::AppearanceState(AppState &app)
    : QObject(&app)
    , m_app(app)
    , m_display(std::make_unique<DisplaySettingsNotifier>(app.preferences()))
    , m_festive(std::make_unique<FestiveThemesNotifier>(app.preferences()))
    , m_ignoreAll(std::make_unique<IgnoreAllPrivatesNotifier>(app.preferences()))
    , m_sendDelay(std::make_unique<SendDelayNotifier>(app.preferences()))
    , m_desktopTextScale(std::make_unique<DesktopTextScaleNotifier>())
{
    IRCService &irc = app.irc();
    // Only a stored "on" is sent at the start; from then on the connection below passes on every
    // change, whether it came from toggle() or from a restored backup.
    if (m_ignoreAll->value())
        irc.setIgnoreAllPrivates(true);
    connect(m_ignoreAll.get(), &StateNotifier::changed, this,
            [this] { m_app.irc().setIgnoreAllPrivates(m_ignoreAll->value()); });

    ThemeNotifier &theme = app.theme();
    theme.setFestiveAllowed(m_festive->value());
    connect(m_festive.get(), &StateNotifier::changed, this,
            [this] { m_app.theme().setFestiveAllowed(m_festive->value()); });

    // Lowered once here, since it serves both to compare with the lowered target and as the key
    // into the metadata below.
    const QString channel = irc.network().defaultChannel.toLower();
    irc.metadataKeyListeners.add(
        this, [this, channel](const QString &target, const QString &key,
                              const std::optional<QString> &value) {
            if (target.toLower() == channel && key == QLatin1String(kFestiveMetadataKey))
                applyFestiveValue(value);
        });
    // The object is made on first use, and the channel's value may have arrived before that.
    // Without this look the theme would wait for the next change.
    const auto held = irc.metadata().constFind(channel);
    if (held != irc.metadata().cend() && held->contains(QLatin1String(kFestiveMetadataKey)))
        applyFestiveValue(held->value(QLatin1String(kFestiveMetadataKey)));
}

// Defined here because the header only forward-declares some of the held types, and unique_ptr
// needs them complete to delete them.
AppearanceState::~AppearanceState() = default;

void AppearanceState::toggleIgnoreAllPrivates()
{
    // The service follows the notifier's change.
    m_ignoreAll->toggle();
}

void AppearanceState::applyFestiveValue(const std::optional<QString> &value)
{
    const std::optional<FestiveThemeEntry> entry =
        value ? FestiveThemes::find(*value, m_app.theme().themes()) : std::nullopt;
    if (entry)
        TLOG(QStringLiteral("🎉 [Theme] Tema festivo de la red: %1").arg(entry->name));
    // Having no value and having a name that find() does not know end alike: the empty optional
    // takes away a festive theme set earlier.
    m_app.theme().setFestiveTheme(entry ? std::optional<FestiveTheme>(entry->festive())
                                        : std::nullopt);
}
