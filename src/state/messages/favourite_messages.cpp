/*
 * Keeps an ordered list of message keys in memory and mirrors it to the preference store.
 * Construction loads the list; toggle() edits it, writes it back and then emits changed(); a
 * replaced signal from the store drops the list and reads it again. Messages themselves are not
 * held, so callers hand them in and they are matched by a key computed anew.
 */
#include "state/messages/favourite_messages.h"

#include "base/log.h"
#include "state/app/app_state.h"
#include "state/app/preference_store.h"
#include "state/messages/message_actions.h"

#include <QHash>

FavouriteMessages &FavouriteMessages::of(AppState &state)
{
    // The object tree is the registry: the instance is a direct child of the state, so it is found
    // again here and destroyed with it.
    if (auto *f = state.findChild<FavouriteMessages *>(QString(), Qt::FindDirectChildrenOnly))
        return *f;
    auto *f = new FavouriteMessages(state.preferences(), &state);
    return *f;
}

FavouriteMessages::FavouriteMessages(PreferenceStore &preferences, QObject *parent)
    : StateNotifier(parent)
    , m_preferences(preferences)
{
    load();
    connect(&preferences, &PreferenceStore::replaced, this, [this] {
        // load() returns early when the key is absent, so without this the old keys would survive.
        m_keys.clear();
        load();
        Q_EMIT changed();
    });
}

void FavouriteMessages::load()
{
    const QString key = QLatin1String(kKey);
    if (!m_preferences.contains(key))
        return;
    // A stray entry that is not a text is dropped by the store, not the rest.
    QStringList keys;
    for (const QString &k : m_preferences.getStringList(key)) {
        if (!k.isEmpty() && !keys.contains(k))
            keys.append(k);
    }
    m_keys = keys;
}

void FavouriteMessages::save()
{
    m_preferences.setStringList(QLatin1String(kKey), m_keys);
}

bool FavouriteMessages::contains(const ChatMessage &message) const
{
    return m_keys.contains(MessageActions::messageKey(message));
}

bool FavouriteMessages::toggle(const ChatMessage &message)
{
    const QString key = MessageActions::messageKey(message);
    const bool adding = !m_keys.removeOne(key);
    if (adding)
        m_keys.append(key);
    save();
    TLOG(QStringLiteral("⭐ [Favoritos] %1 %2")
             .arg(adding ? QStringLiteral("añadido") : QStringLiteral("quitado"), key));
    Q_EMIT changed();
    return adding;
}

QList<ChatMessage> FavouriteMessages::resolve(const QList<ChatMessage> &messages) const
{
    // Of two messages with the same key, the later one wins.
    QHash<QString, qsizetype> byKey;
    for (qsizetype i = 0; i < messages.size(); ++i)
        byKey.insert(MessageActions::messageKey(messages[i]), i);
    QList<ChatMessage> out;
    for (const QString &k : m_keys) {
        const auto it = byKey.constFind(k);
        if (it != byKey.constEnd())
            out.append(messages[*it]);
    }
    return out;
}
