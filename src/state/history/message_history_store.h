#pragma once

#include "services/irc/irc_history_backend.h"
#include "state/chat/messages_notifier.h"
#include "state/history/chat_history.h"
#include "state/history/history_enabled_notifier.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

class IRCService;
class PreferenceStore;

struct MessageHistoryOptions
{
    QString chatHistoryDirectory = ChatHistory::defaultDirectory();
    MessagesTimings messages;
    ChatHistoryTimings files;
};

// The message history: the switch (HistoryEnabledNotifier), the list of all messages saved
// under "all_messages_history" (MessagesNotifier) and the per-chat files (ChatHistory), wired
// to the IRC service as its history backend. This is the facade the rest of the app uses: its
// operations catch and log storage errors and never throw.
//
// Nothing stored holds a password: texts that are password commands (identify, register,
// PASS, OPER, ... also typed as /msg or /raw) are masked before they are kept.
//
// The event loop is never held up by a save: saving copies only implicitly shared lists
// (a reference count each); encoding and the atomic file writes (QSaveFile) run on
// background threads, one per store, in order. See MessagesNotifier and ChatHistory.
//
// While history is off nothing new is stored: no appends to the chat files and no saves of the
// list. Messages already stored still get their pins and reactions updated.
class MessageHistoryStore : public QObject, public IRCHistoryBackend
{
    Q_OBJECT
public:
    // The preference store must outlive this one.
    explicit MessageHistoryStore(PreferenceStore &preferences, MessageHistoryOptions options = {},
                                 QObject *parent = nullptr);
    // Leaves the service and writes what is pending.
    ~MessageHistoryStore() override;

    // Becomes the service's history backend and listens to its message, removed-message,
    // history-batch and history-reaction lists.
    void attach(IRCService *service);
    // Loads the saved list (when history is on).
    void start();

    HistoryEnabledNotifier &historyEnabled() { return m_enabled; }
    MessagesNotifier &messages() { return m_messages; }
    ChatHistory &chatHistory() { return m_files; }

    // ---- IRCHistoryBackend ----
    void saveMessage(const QString &host, const ChatMessage &message) override;
    void updateMessage(const QString &host, const ChatMessage &message) override;
    // The newest `limit` stored messages of the chat, oldest first.
    QCoro::Task<QList<ChatMessage>> loadMessages(QString host, QString chat, int limit) override;
    bool holdsLine(const ChatMessage &message) override { return m_messages.holdsLine(message); }

    // A reaction for a message the service no longer holds: applied to its stored copies.
    void applyHistoryReaction(const QString &chat, const QString &messageId, const QString &emoji,
                              const QString &nick, bool added);
    // The same for an edit by the message's author.
    void applyHistoryEdit(const QString &chat, const QString &messageId, const QString &nick,
                          const QString &text, const Timestamp &at);

    // Stored matches, newest first; an error gives an empty list (logged).
    QCoro::Task<QList<ChatMessage>> search(ChatHistorySearch query);

    // Forget one chat in the list and, when the service has a server, its file; then save.
    // Throws when the file could not be removed (the list is saved without the chat anyway).
    QCoro::Task<> clearPrivateHistory(QString nick);
    QCoro::Task<> clearChannelHistory(QString channel);
    // File history only.
    QCoro::Task<> deletePrivateHistories(QString serverHost);
    QCoro::Task<> deletePrivateHistory(QString nick, QString serverHost);
    QCoro::Task<> deleteChannelHistory(QString channel, QString serverHost);

    // Saves the list and writes every file now; returns when they are on disk.
    void flush();

private:
    QCoro::Task<> clearChat(QString name, bool isChannel);
    QCoro::Task<> deleteFiles(QString name, QString serverHost, bool isChannel, QString errorLog,
                              bool rethrow = false);
    QString currentHost() const;
    // One change to a message's stored copies: the kept list and the chat's file.
    void changeStored(const QString &chat, const QString &messageId,
                      const std::function<bool(ChatMessage &)> &change);

    PreferenceStore &m_preferences;
    HistoryEnabledNotifier m_enabled;
    ChatHistory m_files;
    MessagesNotifier m_messages;
    QPointer<IRCService> m_service;
};
