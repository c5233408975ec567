#pragma once

#include "base/listener_list.h"
#include "models/chat_message.h"
#include "state/app/debounce.h"
#include "state/app/serial_worker.h"

#include <QByteArray>
#include <functional>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <memory>

class MessageJsonCache;
class TextSetNotifier;
class HistoryEnabledNotifier;
class IRCService;
class PreferenceStore;

struct MessagesTimings
{
    int saveDelayMs = 1000;
    // Busy chats still get saved this long after the first unsaved change.
    int maxSaveDelayMs = 5000;
    // An older-history request without an answer stops showing as loading after this.
    int olderHistoryTimeoutMs = 12000;
};

// Every chat message the client has seen, of all targets, oldest first in arrival order, and
// its copy under the preference "all_messages_history": a JSON array grouped by lower-cased
// channel (groups in order of first appearance), each group sorted by time and cut to its
// newest 500.
//
// Saving: a change restarts a 1 s timer; when it fires the event loop only takes an
// implicitly shared copy of the list. Grouping, sorting and encoding (ChatMessage::writeJson)
// run on a background thread; the text's JSON string literal comes back to the loop and goes
// to the preference store, which writes its file in the background too (and decodes the text
// only if it is read). saveHistoryNow() does it all at once.
//
// Password commands in a message's text are masked before the message enters the list.
class MessagesNotifier : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *kKey = "all_messages_history";
    static constexpr int kMaxMessages = 2000;
    static constexpr int kTrimmedSize = 1500;
    static constexpr int kSavedPerChat = 500;

    // Both must outlive the notifier. Nothing is read until start().
    MessagesNotifier(PreferenceStore &preferences, HistoryEnabledNotifier &enabled,
                     MessagesTimings timings = {}, QObject *parent = nullptr);
    // Saves what is pending.
    ~MessagesNotifier() override;

    // Feeds the list from the service's message, removed-message and history-batch listeners
    // (tied to this object's lifetime).
    void attach(IRCService *service);
    // Loads the saved history when history is on.
    void start();

    const QList<ChatMessage> &messages() const { return m_messages; }
    // Changes with every change of the list other than a message appended at its end and the
    // oldest ones cut to make room for it; the appended ones are counted, so a reader that saw
    // the list at one revision and count finds what came since at the end of the list.
    quint64 revision() const { return m_revision; }
    quint64 appendedCount() const { return m_appended; }
    // How many times the oldest messages were cut to make room, and what the last cut took:
    // a reader that saw one cut less can drop those instead of reading the whole list again.
    quint64 trimCount() const { return m_trims; }
    const QList<ChatMessage> &lastTrimmed() const { return m_lastTrimmed; }
    bool holdsMessageId(const QString &id);
    // A line of the same conversation, sender, text and time (to the millisecond).
    bool holdsLine(const ChatMessage &message);

    void onMessage(const ChatMessage &message);
    void removePending(const QString &target, const QString &pendingId);
    void mergeHistoryBatch(const QString &target, const QList<ChatMessage> &messages);
    // Sets the list and restarts the save timer.
    void setMessages(QList<ChatMessage> messages);
    // Removes every message of the chat (case ignored); returns how many went.
    qsizetype removeChat(const QString &name);
    // A reaction for a message no longer held by the service; true when one changed.
    bool applyReaction(const QString &chat, const QString &messageId, const QString &emoji,
                       const QString &nick, bool added);
    // The newest message of the chat with that id changed by `change`; true when it changed.
    bool changeMessage(const QString &chat, const QString &messageId,
                       const std::function<bool(ChatMessage &)> &change);

    // Saves without waiting for the timer: the encoding runs in the background.
    void saveHistory();
    // Encodes and hands the text to the preference store now, on the calling thread.
    void saveHistoryNow();
    bool savePending() const { return m_saveTimer.isPending() || m_encodesInFlight > 0; }
    void loadHistory();

    // The stored form of a list (grouped, sorted, capped). Pure; safe on any thread. With a
    // cache, the groups' messages encoded by the last call are reused (the cache is the
    // caller's, used by one thread at a time). With `literal`, the JSON string literal the
    // preference file holds that text as goes there (from the cache's escaped pieces).
    static QByteArray encodeForStorage(const QList<ChatMessage> &messages,
                                       MessageJsonCache *cache = nullptr,
                                       QByteArray *literal = nullptr);
    // That literal alone (what a save needs), without the text itself.
    static QByteArray storedLiteral(const QList<ChatMessage> &messages,
                                    MessageJsonCache *cache = nullptr);

    // Chat-history requests to the server, by lower-cased target.
    void markHistoryRequested(const QString &target);
    bool isHistoryRequestUnderWay(const QString &target) const;
    bool isHistoryExhausted(const QString &target) const;
    // Asks the server for the channel's messages before its oldest stored one (when it offers
    // chat history and nothing is under way or known to be the end); while it runs the channel
    // is in `loading` (when given).
    void requestOlderHistory(const QString &channel, TextSetNotifier *loading = nullptr);

Q_SIGNALS:
    void changed();
    // A message appended at the end (not a replacement), e.g. for the radio's DJ detector.
    void messageAppended(const ChatMessage &message);
    // The server's history for the target has arrived (for the loading indicator).
    void historyBatchDone(const QString &target);

private:
    // encodeForStorage's work: the text into json, its literal into literal (either may be
    // null).
    static void encodeGroups(const QList<ChatMessage> &messages, MessageJsonCache *cache,
                             QByteArray *json, QByteArray *literal);
    // Tells the watchers; with scheduleSave, (re)starts the save timer. The lookup index is
    // dropped unless the caller kept it up to date.
    void commit(bool scheduleSave, bool indexKept = false, bool appended = false);

    // Where to look for the message an incoming one confirms or replaces, so a line costs no
    // walk over the whole list: built on demand, extended on append, dropped on other changes.
    // Positions are kept plus `shift`, so cutting the oldest lines moves the shift instead of
    // every entry (and costs the index only the cut lines' entries).
    struct Index
    {
        bool valid = false;
        qsizetype shift = 0;
        qsizetype repeats = 0;                 // ids or pending ids held by more than one line
        QHash<QString, qsizetype> byId;        // first position of each message id
        QHash<QString, qsizetype> byPendingId; // first position of each pending id
        QList<qsizetype> pending;              // positions of lines still pending
        QList<qsizetype> localIds;             // positions of lines under our own id
        QMultiHash<qint64, qsizetype> byTime;  // positions by their time in milliseconds
    };
    const Index &index();
    void indexAt(qsizetype i);
    // The cut oldest lines leave the index; false when it must be built again instead.
    bool unindexTrimmed(const QList<ChatMessage> &trimmed);
    Index m_index;

    PreferenceStore &m_preferences;
    HistoryEnabledNotifier &m_enabled;
    bool m_wasEnabled;
    QList<ChatMessage> m_messages;
    quint64 m_revision = 0;
    quint64 m_appended = 0;
    quint64 m_trims = 0;
    QList<ChatMessage> m_lastTrimmed;
    QSet<QString> m_requestsUnderWay;
    QSet<QString> m_exhausted;
    QPointer<TextSetNotifier> m_loadingMarks;
    int m_olderHistoryTimeoutMs = 12000;
    // Which request a time-out belongs to, so an old one never ends a newer request.
    QHash<QString, quint64> m_historyRequestSeq;
    quint64 m_lastHistoryRequest = 0;
    QPointer<IRCService> m_service;
    QList<ListenerHandle> m_handles;
    // Each save takes the next number; a background result older than the newest is dropped.
    quint64 m_saveSeq = 0;
    int m_encodesInFlight = 0;
    Debounce m_saveTimer;
    // The background saves' encodings, kept from one save to the next; only their jobs use it.
    std::shared_ptr<MessageJsonCache> m_saveCache;
    SerialWorker m_worker;
};
