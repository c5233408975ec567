#pragma once

#include "models/chat_message.h"
#include "state/app/state_notifier.h"

#include <QStringList>

class AppState;
class PreferenceStore;

// The messages the user starred, by their key (MessageActions::messageKey), in the order they
// were starred; kept under "favorite_messages_v1". One per AppState, made on first use.
class FavouriteMessages : public StateNotifier
{
    Q_OBJECT
public:
    static constexpr const char *kKey = "favorite_messages_v1";

    static FavouriteMessages &of(AppState &state);
    explicit FavouriteMessages(PreferenceStore &preferences, QObject *parent = nullptr);

    const QStringList &keys() const { return m_keys; }
    bool contains(const ChatMessage &message) const;
    // Adds the message's key when missing, removes it otherwise, and saves. True when it is a
    // favourite afterwards.
    bool toggle(const ChatMessage &message);
    // The favourites among these messages, in the order of `keys`, each once.
    QList<ChatMessage> resolve(const QList<ChatMessage> &messages) const;

private:
    void load();
    void save();
    PreferenceStore &m_preferences;
    QStringList m_keys;
};
