/*
 * Passes what happens to messages on to two stores, the kept list and the per-chat files. After
 * attach() the IRC service drives it: new and updated messages arrive as backend calls that name
 * their host, while reactions, edits and removals arrive through listeners and use the service's
 * current host. Reactions and edits go through changeStored(), which applies one change to both
 * stores. Loading and searching read the per-chat files only. The clear operations empty the list
 * as well as the file, whereas the delete operations touch files alone.
 */
#include "state/history/message_history_store.h"

#include "base/app_error.h"
#include "base/log.h"
#include "services/irc/irc_service.h"
#include "state/app/preference_store.h"
#include "state/history/stored_message.h"

#include <exception>

// m_messages is given m_enabled, so the switch has to be declared, and thereby built, before it.
MessageHistoryStore::MessageHistoryStore(PreferenceStore &preferences,
                                         MessageHistoryOptions options, QObject *parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_enabled(preferences)
    , m_files(options.chatHistoryDirectory, options.files)
    , m_messages(preferences, m_enabled, options.messages)
{}

MessageHistoryStore::~MessageHistoryStore()
{
    // The pointer is null when the service was destroyed first, and then there is nothing to
    // leave.
    if (m_service) {
        // Another backend may have been set since attach(), and that one must stay.
        if (m_service->historyBackend() == this)
            m_service->setHistoryBackend(nullptr);
        m_service->historyReactionListeners.removeAll(this);
        m_service->historyEditListeners.removeAll(this);
    }
}

void MessageHistoryStore::attach(IRCService *service)
{
    m_service = service;
    // A null service is passed on to the list too, before the early return.
    m_messages.attach(service);
    if (!service)
        return;
    service->setHistoryBackend(this);
    service->historyReactionListeners.add(
        this,
        [this](const QString &chat, const QString &id, const QString &emoji, const QString &nick,
               bool added) { applyHistoryReaction(chat, id, emoji, nick, added); });
    service->historyEditListeners.add(
        this, [this](const QString &chat, const QString &id, const QString &nick,
                     const QString &text, const Timestamp &at) {
            applyHistoryEdit(chat, id, nick, text, at);
        });
    // A message taken away (a temporary one that ended) leaves its chat's file too.
    service->messageRemovedListeners.add(this, [this](const QString &chat, const QString &id) {
        // This does not depend on the history switch: a removed message leaves the file even while
        // nothing new is being stored.
        m_files.removeMessage(currentHost(), chat, id);
    });
}

void MessageHistoryStore::start()
{
    m_messages.start();
}

QString MessageHistoryStore::currentHost() const
{
    return m_service ? m_service->currentHost() : QString();
}

void MessageHistoryStore::saveMessage(const QString &host, const ChatMessage &message)
{
    if (!m_enabled.writesAllowed())
        return;
    m_files.appendMessage(StoredMessage::masked(message), host);
}

// Unlike saveMessage(), only the privacy setting stops an update here. The user's switch is handed
// on as a flag, so that messages already stored can be updated while history is off.
void MessageHistoryStore::updateMessage(const QString &host, const ChatMessage &message)
{
    if (!m_enabled.privacyAllows())
        return;
    m_files.updateMessage(StoredMessage::masked(message), host, m_enabled.value());
}

QCoro::Task<QList<ChatMessage>> MessageHistoryStore::loadMessages(QString host, QString chat,
                                                                  int limit)
{
    if (limit < 1 || host.isEmpty())
        co_return {};
    // Tasks are named rather than temporaries of the co_await expression: GCC 12 may destroy
    // such temporaries twice.
    QCoro::Task<QList<ChatMessage>> loading = m_files.loadChat(ChatHistory::chatKey(host, chat));
    QList<ChatMessage> list = co_await std::move(loading);
    // The list runs from oldest to newest, so the surplus is cut from the front: 500 messages with
    // a limit of 50 lose the first 450.
    if (list.size() > limit)
        list.remove(0, list.size() - limit);
    co_return list;
}

void MessageHistoryStore::applyHistoryReaction(const QString &chat, const QString &messageId,
                                               const QString &emoji, const QString &nick,
                                               bool added)
{
    // The values are copied into the change, so it stays valid if it runs after this call has
    // returned, for example once a pending read ends.
    changeStored(chat, messageId, [=](ChatMessage &m) {
        return StoredMessage::applyReaction(m, emoji, nick, added);
    });
}

void MessageHistoryStore::applyHistoryEdit(const QString &chat, const QString &messageId,
                                           const QString &nick, const QString &text,
                                           const Timestamp &at)
{
    changeStored(chat, messageId, [=](ChatMessage &m) {
        // An edit brings in new text, which has to be masked just as a saved message is.
        return StoredMessage::applyEdit(m, nick, StoredMessage::maskedText(text), at);
    });
}

void MessageHistoryStore::changeStored(const QString &chat, const QString &messageId,
                                       const std::function<bool(ChatMessage &)> &change)
{
    // The list is changed whatever the privacy setting says; the check below guards only the file.
    m_messages.changeMessage(chat, messageId, change);
    // Where the service filed the message when it had no server yet.
    const QString host = currentHost();
    if (!m_enabled.privacyAllows())
        return;
    m_files.changeMessage(host.isEmpty() ? QStringLiteral("unknown") : host, chat, messageId,
                          change);
}

// A failure is logged and gives an empty result, so callers cannot tell it from a search without
// matches.
QCoro::Task<QList<ChatMessage>> MessageHistoryStore::search(ChatHistorySearch query)
{
    try {
        QCoro::Task<QList<ChatMessage>> searching = m_files.search(std::move(query));
        co_return co_await std::move(searching);
    } catch (const std::exception &e) {
        TLOG(QStringLiteral("⚠️ [ChatHistory] Error buscando en el historial: %1")
                 .arg(errorText(e)));
    }
    co_return {};
}

QCoro::Task<> MessageHistoryStore::clearPrivateHistory(QString nick)
{
    return clearChat(std::move(nick), false);
}

QCoro::Task<> MessageHistoryStore::clearChannelHistory(QString channel)
{
    return clearChat(std::move(channel), true);
}

// The chat leaves the list first, then its file is deleted, and the list is saved last, even when
// the deletion failed.
QCoro::Task<> MessageHistoryStore::clearChat(QString name, bool isChannel)
{
    const QPointer<MessageHistoryStore> self(this);
    m_messages.removeChat(name);
    const QString host = currentHost();
    if (!host.isEmpty()) {
        const QString errorLog =
            isChannel
                ? QStringLiteral("⚠️ [MessagesNotifier] Error borrando historial del canal: ")
                : QStringLiteral("⚠️ [MessagesNotifier] Error borrando historial privado: ");
        // The error is held back so that the list is saved before the caller hears of it.
        std::exception_ptr failure;
        try {
            QCoro::Task<> deleting = deleteFiles(name, host, isChannel, errorLog, true);
            co_await std::move(deleting);
        } catch (...) {
            failure = std::current_exception();
        }
        // The wait may outlive this object, and then there is no list left to save.
        if (!self)
            co_return;
        m_messages.saveHistoryNow();
        // The caller tells the user the file is still there.
        if (failure)
            std::rethrow_exception(failure);
        co_return;
    }
    // Without a server there is no host to find a file by, so only the list is cleared and saved.
    m_messages.saveHistoryNow();
}

// Shared by the clear and delete operations. Errors are logged with the caller's text and passed
// on only when rethrow is set, as clearChat() does.
QCoro::Task<> MessageHistoryStore::deleteFiles(QString name, QString serverHost, bool isChannel,
                                               QString errorLog, bool rethrow)
{
    // The file is named after the chat key; a name typed differently still finds it.
    QStringList targets{name};
    const QString key = IRCService::chatKeyFor(name, isChannel);
    // A name that already is the chat key is listed once, so its file is not deleted twice.
    if (key != name)
        targets.append(key);
    const QPointer<MessageHistoryStore> self(this);
    try {
        for (const QString &target : std::as_const(targets)) {
            // Checked on each round, because this object may have gone during the previous
            // deletion.
            if (!self)
                co_return;
            QCoro::Task<> deleting = m_files.deleteChat(target, serverHost);
            co_await std::move(deleting);
        }
    } catch (const std::exception &e) {
        TLOG(errorLog + errorText(e));
        if (rethrow)
            throw;
    }
}

// Logs a failure and ends normally, so the caller is not told that something went wrong.
QCoro::Task<> MessageHistoryStore::deletePrivateHistories(QString serverHost)
{
    try {
        QCoro::Task<> deleting = m_files.deletePrivateHistories(std::move(serverHost));
        co_await std::move(deleting);
    } catch (const std::exception &e) {
        TLOG(QStringLiteral("⚠️ [ChatHistory] Error borrando privados: ") + errorText(e));
    }
}

QCoro::Task<> MessageHistoryStore::deletePrivateHistory(QString nick, QString serverHost)
{
    return deleteFiles(std::move(nick), std::move(serverHost), false,
                       QStringLiteral("⚠️ [ChatHistory] Error borrando historial privado: "));
}

QCoro::Task<> MessageHistoryStore::deleteChannelHistory(QString channel, QString serverHost)
{
    return deleteFiles(std::move(channel), std::move(serverHost), true,
                       QStringLiteral("⚠️ [ChatHistory] Error borrando historial del canal: "));
}

void MessageHistoryStore::flush()
{
    // The list is saved again only when a save is still waiting.
    if (m_messages.savePending())
        m_messages.saveHistoryNow();
    m_files.flush();
    // Comes last because the list is kept in the preference store, so its save has to be handed
    // over before that store is flushed.
    m_preferences.flush();
}
