#pragma once

#include "models/chat_message.h"
#include "state/app/state_notifier.h"

#include <QHash>
#include <QList>

class AppState;
class PreferenceStore;

// The messages the user keeps pinned on this device, per conversation (lower-cased name),
// newest first, at most kLimit each; kept under "pinned_messages_v1". Only nick, channel,
// text, time and the system flag are kept. Nothing is sent to the server.
class PinnedMessages : public StateNotifier
{
    Q_OBJECT
public:
    static constexpr const char *kKey = "pinned_messages_v1";
    static constexpr qsizetype kLimit = 5;

    static PinnedMessages &of(AppState &state);
    explicit PinnedMessages(PreferenceStore &preferences, QObject *parent = nullptr);

    QList<ChatMessage> pinnedIn(const QString &conversation) const;
    bool isPinned(const ChatMessage &message) const;
    // Pins it first (the oldest beyond the limit drop) or unpins it; saves. True when pinned
    // afterwards.
    bool toggle(const ChatMessage &message);
    const QHash<QString, QList<ChatMessage>> &all() const { return m_byChat; }

private:
    void load();
    void save();
    PreferenceStore &m_preferences;
    QHash<QString, QList<ChatMessage>> m_byChat;
};
