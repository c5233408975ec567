/*
 * Keeps the live notification record in step with the store and with its listeners. The setters
 * build a Change and pass it to update(), which hands the new record to replace() and then writes
 * it out; chat levels take a parallel path with their own write. replace() is the one place that
 * swaps the record after construction, rebuilds the highlight matcher and emits changed().
 * Listeners therefore run before the store is written and should take values from the notifier.
 */
#include "state/settings/notification_settings_notifier.h"

#include "state/app/preference_store.h"

NotificationSettingsNotifier::NotificationSettingsNotifier(PreferenceStore &preferences,
                                                           QObject *parent)
    : StateNotifier(parent)
    , m_preferences(preferences)
{
    // m_value still holds the defaults here, and they serve as the fallback for missing profile
    // keys.
    m_value = NotificationSettings::read(m_preferences, m_value);
    m_highlights = HighlightMatcher(m_value.customHighlights);
}

void NotificationSettingsNotifier::reload()
{
    // Starts from a default record and not from m_value, so a profile key missing from the
    // restored store goes back to its default instead of keeping the old value.
    NotificationSettings fresh = NotificationSettings::read(m_preferences, NotificationSettings{});
    // The comparison adds 0 or 1. At revision 3 a different aura gives 4, while the same aura
    // stays at 3 and so doesn't make equal records look changed.
    fresh.nickAuraRevision = m_value.nickAuraRevision + (fresh.nickAura != m_value.nickAura);
    replace(std::move(fresh));
}

void NotificationSettingsNotifier::replace(NotificationSettings next)
{
    if (next == m_value)
        return;
    // Has to be worked out before the move below overwrites the old list.
    const bool highlightsChanged = next.customHighlights != m_value.customHighlights;
    m_value = std::move(next);
    // The matcher is rebuilt before changed() goes out, so a listener that calls highlights() gets
    // one that fits the new list.
    if (highlightsChanged)
        m_highlights = HighlightMatcher(m_value.customHighlights);
    Q_EMIT changed();
}

bool NotificationSettingsNotifier::isConnectionMusicAllowed() const
{
    // A value present in the store wins; the held one stands in for a missing key.
    auto stored = [&](const char *key, bool held) {
        return m_preferences.getBool(QLatin1String(key), held);
    };
    return stored(NotificationSettings::kConnectionMusicKey, m_value.connectionMusic) &&
           stored(NotificationSettings::kSoundsEnabledKey, m_value.soundsEnabled) &&
           !stored(NotificationSettings::kDoNotDisturbKey, m_value.doNotDisturb);
}

void NotificationSettingsNotifier::update(const NotificationSettings::Change &change)
{
    // An equal record emits nothing, but the write below still takes place.
    replace(m_value.copyWith(change));
    m_value.write(m_preferences);
}

void NotificationSettingsNotifier::toggleSystemNotifications()
{
    update({.systemNotifications = !m_value.systemNotifications});
}

void NotificationSettingsNotifier::toggleConnectionMusic()
{
    update({.connectionMusic = !m_value.connectionMusic});
}

void NotificationSettingsNotifier::toggleSoundJoinPart()
{
    update({.soundJoinPart = !m_value.soundJoinPart});
}

void NotificationSettingsNotifier::toggleSoundMentions()
{
    update({.soundMentions = !m_value.soundMentions});
}

void NotificationSettingsNotifier::toggleSoundPrivates()
{
    update({.soundPrivates = !m_value.soundPrivates});
}

void NotificationSettingsNotifier::setDoNotDisturb(bool on)
{
    update({.doNotDisturb = on});
}

void NotificationSettingsNotifier::setMentionSound(MentionSound sound)
{
    update({.mentionSound = sound});
}

void NotificationSettingsNotifier::setCustomHighlights(const QStringList &highlights)
{
    update({.customHighlights = highlights});
}

void NotificationSettingsNotifier::setChannelLevel(const QString &chat, NotificationLevel level)
{
    // Works on a copy because replace() must still see the old map to notice the difference.
    QMap<QString, NotificationLevel> levels = m_value.channelLevels;
    levels.insert(chat.toLower(), level);
    replace(m_value.copyWith({.channelLevels = levels}));
    // Goes round update(), whose write() doesn't cover the levels.
    m_value.writeChannelLevels(m_preferences);
}

void NotificationSettingsNotifier::setNickAura(const QString &aura)
{
    NotificationSettings::Change c{.nickAura = aura};
    // Choosing the same aura again keeps the revision, so nothing is announced.
    if (aura != m_value.nickAura)
        c.nickAuraRevision = m_value.nickAuraRevision + 1;
    update(c);
}

NotificationLevel NotificationSettingsNotifier::levelFor(const QString &chat) const
{
    const QString key = chat.toLower();
    // Walks the map instead of looking the key up, because stored keys may have capitals: an entry
    // "#Sala" answers for "#sala".
    for (auto it = m_value.channelLevels.cbegin(); it != m_value.channelLevels.cend(); ++it) {
        if (it.key().toLower() == key)
            return it.value();
    }
    return NotificationLevel::mentionsOnly;
}
