/*
 * Declares the object that holds the state of one IRC connection and the calls that drive it. A
 * received line reaches a private handler, which updates the chats and users kept here and then
 * notifies a listener list, as onPrivmsg does for a chat line. Outgoing lines share one token
 * bucket, and chat lines that cannot be sent yet have a queue of their own. The calls that wait
 * are coroutines: other events run while they are suspended, so state read before a co_await must
 * be read again after it.
 */
#pragma once

#include "base/clock.h"
#include "base/listener_list.h"
#include "models/chat_channel.h"
#include "models/chat_message.h"
#include "models/irc_user.h"
#include "models/network_config.h"
#include "services/irc_line.h"
#include "services/irc_timings.h"
#include "services/send_throttle.h"

#include <QHash>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <optional>
#include <qcoro/qcorotask.h>

// Known by name only here. A source file that calls into the socket or a completion must include
// its header itself.
class Completion;
class IRCSocket;

// A chat line typed while the connection was down or its channel not yet joined.
struct OfflineQueuedMessage
{
    QString target; // normalised channel name, or the private target as given
    QString text;
    // No value means the line is not a reply.
    std::optional<QString> replyToMessageId;
    // Tells which of the two forms target holds, so the two must be set together.
    bool isChannel = false;
    bool isNotice = false;
    Timestamp queuedAt;
};

// The app's one IRC connection: connect with failover, registration, the line dispatcher, the
// send path with its throttle and offline queue, and the listener lists through which the rest
// of the app learns of events. Everything runs on the one event loop.
class IRCService : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        IRCTimings timings;
        // Time is read through this function and not from the system directly, so a caller can
        // supply a clock of its own. now() reads it, and so does onPrivmsg for a message without a
        // time tag.
        Clock clock = systemClock();
        std::optional<NetworkConfig> network; // the process-wide configuration when not given
    };

    explicit IRCService(QObject *parent = nullptr);
    explicit IRCService(Options options, QObject *parent = nullptr);
    ~IRCService() override;

    // A reference to the service's own copy. ServerInfoResult takes its time-out in milliseconds
    // from here.
    const IRCTimings &timings() const { return m_timings; }
    const NetworkConfig &network() const { return m_network; }
    Timestamp now() const { return m_clock(); }

    // ---- Connection and registration ----

    // Completes when the registration lines are written; throws AppError with the last
    // connection error. Never retried by itself when it fails.
    QCoro::Task<> connect(QString host, QString nick, int port, bool ssl, QString zncPassword = {});
    // The strings are taken by value because a coroutine can outlive the statement that called it;
    // a reference to a temporary would dangle after the first suspension. The names connect and
    // disconnect also hide those of QObject inside this class, so signals must be wired with
    // QObject::connect written out.
    QCoro::Task<> connectWithRetry(QString host, int port, bool ssl);
    // Throws "El servidor no confirmó el registro IRC (001) a tiempo" at the time-out.
    QCoro::Task<> waitForRegistration(std::optional<int> timeoutMs = std::nullopt);
    // The user's QUIT: nothing reconnects afterwards.
    QCoro::Task<> disconnect(QString message = {});

    void setSaslPassword(const QString &password);
    void identifyNick(const QString &password);

    // Tears the connection down so that the normal reconnect path runs.
    void forceReconnect(const QString &reason);
    void handleDisconnect(const QString &reason);
    void scheduleReconnect(const QString &reason);

    // ---- Capability negotiation ----
    void handleCap(const IrcLine &line);
    void sendSaslPlain(const QStringList &params);
    void endCapNegotiation(bool success);
    void resetCapState();
    static const QStringList &wantedCapabilities();
    static QString identFor(const QString &nick);

    // ---- Queries ----
    bool isConnected() const { return m_isConnected; }
    // Stricter than being connected: a server takes commands such as JOIN only after registration,
    // so joinDefaultChannel asks for both.
    bool isRegistered() const { return m_isRegistered; }
    bool isConnectedNow() const;
    // Looks in the enabled set, so a capability that the server merely offers does not count. The
    // match is exact, including case.
    bool hasCapability(const QString &name) const { return m_enabledCaps.contains(name); }
    bool supportsMessageTags() const { return hasCapability(QStringLiteral("message-tags")); }
    bool supportsMetadata() const;
    bool isSelfInChannel(const QString &chat) const;
    bool isJoined(const QString &chat) const;
    // Gives a copy: it stays valid when the user leaves, and changes made to it do not reach
    // m_users.
    std::optional<IRCUser> getUser(const QString &nick) const;
    static QString chatKeyFor(const QString &target, bool isChannel);

    QString nick() const { return m_nick; }
    QString requestedNick() const { return m_requestedNick; }
    std::optional<QString> zncUsername() const { return m_zncUsername; }
    QString currentHost() const { return m_currentHost; }
    QString savedHost() const { return m_savedHost; }
    int savedPort() const { return m_savedPort; }
    bool savedSsl() const { return m_savedSsl; }
    bool saslSucceeded() const { return m_saslSucceeded; }
    bool saslInProgress() const { return m_saslInProgress; }
    bool capNegotiating() const { return m_capNegotiating; }
    const QHash<QString, std::optional<QString>> &serverCaps() const { return m_serverCaps; }
    const QSet<QString> &enabledCaps() const { return m_enabledCaps; }
    bool isOperator() const { return m_isOperator; }
    bool manualDisconnect() const { return m_manualDisconnect; }
    bool reconnecting() const { return m_reconnecting; }
    std::optional<QString> account() const { return m_account; }
    std::optional<QString> identifyPassword() const { return m_nickServPassword; }
    std::optional<QString> currentChannel() const { return m_currentChannel; }
    // Only stores the value; no listener list is notified and no signal is emitted.
    void setCurrentChannel(const std::optional<QString> &chat) { m_currentChannel = chat; }

    bool autoJoinDefaultChannel = true;
    // Channels joined after each registration (the login screen's choice).
    QStringList autoJoinChannels;
    bool autoJoinChannelsSet = false;

    // ---- Chats and users ----
    const QMap<QString, ChatChannel> &channels() const { return m_channels; }
    // The result can be null, so test it before use. joinDefaultChannel does so to learn whether
    // it has to make the chat and announce it.
    ChatChannel *chat(const QString &key);
    const ChatChannel *chat(const QString &key) const;
    // Gives a reference into m_channels, so do not hold it past the removal of that chat. Read
    // whether the chat exists before this call if the difference matters, as onPrivmsg does.
    ChatChannel &ensureChat(const QString &key);
    // A view of the live table. Do not keep an iterator or a reference into it across a change,
    // since a hash may move its entries when it grows.
    const QHash<QString, IRCUser> &users() const { return m_users; }
    // Use this and not channels() to judge membership: joinDefaultChannel makes the chat as soon
    // as it has sent JOIN, before the server has answered.
    const QSet<QString> &joinedChannels() const { return m_joinedChannels; }
    // joinDefaultChannel skips a channel found here, so the default channel does not come back by
    // itself while it is in this set.
    const QSet<QString> &closedChannels() const { return m_closedChannels; }
    const QStringList &restoreChannels() const { return m_restoreChannels; }
    void appendOwnMessage(const OfflineQueuedMessage &item);
    void addSystemMessage(const QString &chat, const QString &text);
    void setIdentifiedAccount(const std::optional<QString> &account);
    void leaveChannelLocally(const QString &chat);
    void forgetRestoreChannel(const QString &chat);
    // Placeholder until pins are read from the history store.
    void loadPinnedMessages(const QString &chat);

    // ---- Send path ----
    using Priority = SendThrottle::Priority;
    // False when the line was not written or queued: no connected socket, a line holding CR,
    // LF or NUL, or a full throttle queue.
    bool sendRaw(const QString &line, Priority priority = Priority::User,
                 const QString &coalesceKey = {});
    bool trySendRaw(const QString &line, Priority priority = Priority::User,
                    const QString &coalesceKey = {});
    bool canSendImmediately(const QString &line);
    bool writeLine(const QString &line, const QString &label);
    bool enqueueThrottled(const QString &line, Priority priority = Priority::User,
                          const QString &coalesceKey = {});
    void flushThrottleQueue();
    void stopThrottleTimer();
    bool sendPrivmsg(const QString &target, const QString &text,
                     const std::optional<QString> &replyTo = std::nullopt);
    void writeNotice(const QString &target, const QString &text);
    void sendNotice(const QString &target, const QString &text);
    bool sendTagMsg(const QString &target, const QList<std::pair<QString, QString>> &tags);
    void queueOfflineMessage(bool isChannel, const QString &text, const QString &target,
                             bool isNotice = false,
                             const std::optional<QString> &replyTo = std::nullopt);
    void flushOfflineQueue();
    void startOfflineRetryTimer();
    void stopOfflineRetryTimer();
    const QList<OfflineQueuedMessage> &offlineQueue() const { return m_offlineQueue; }
    // Gives the throttle itself, not a copy: a token taken through this reference is gone for the
    // service's own lines too.
    SendThrottle &sendThrottle() { return m_sendThrottle; }
    bool throttleTimerActive() const { return m_throttleTimer.isActive(); }
    bool offlineRetryTimerActive() const { return m_offlineRetryTimer.isActive(); }

    static constexpr int kOfflineQueueLimit = 50;
    static int privmsgBudget(const QString &target, const QString &extra);
    static int noticeBudget(const QString &target);
    // The limit is in bytes, not characters, as IRC limits the length of a line in bytes. Ten "ñ"
    // are ten characters but 20 bytes in UTF-8.
    static QStringList splitUtf8(const QString &text, int maxBytes)
    {
        return IrcCodec::splitUtf8(text, maxBytes);
    }

    // ---- Line codec, as the rest of the app calls it ----
    static QString normalizeChannel(const QString &name)
    {
        // joinDefaultChannel and onPrivmsg both make their channel keys with this. A key made in
        // another way could miss the stored chat and lead to a second one.
        return IrcCodec::normalizeChannel(name);
    }
    // In the tag section a semicolon ends a value and a space ends the section, so a raw value
    // holding either would break the line apart.
    static QString escapeTagValue(const QString &v) { return IrcCodec::escapeTagValue(v); }
    static QString unescapeTagValue(const QString &v) { return IrcCodec::unescapeTagValue(v); }
    static QString foldLineBreaks(const QString &t) { return IrcCodec::foldLineBreaks(t); }
    // A line break would end an IRC line, so breaks inside a message travel in folded form.
    // onPrivmsg turns them back before it stores the text.
    static QString unfoldLineBreaks(const QString &t) { return IrcCodec::unfoldLineBreaks(t); }
    static QString joinTrailing(const QStringList &w) { return IrcCodec::joinTrailing(w); }
    static bool textsMatch(const QString &a, const QString &b);

    // ---- Receiving ----
    void onSocketData(const QString &chunk);
    void handleData(const QString &data);
    void handleLine(const QString &line);

    // ---- Listener lists ----
    ListenerList<ChatMessage> messageListeners;
    ListenerList<QString, QString, QString, QString, bool> historyReactionListeners;
    ListenerList<QString, QString> messageRemovedListeners;
    // Carries the key of a chat. It is notified when joinDefaultChannel or onPrivmsg has made a
    // new one, in the second case after messageListeners.
    ListenerList<QString> channelListeners;
    ListenerList<QString> topicListeners;
    ListenerList<> connectedListeners;
    ListenerList<> disconnectedListeners;
    ListenerList<IRCUser> userInfoListeners;
    ListenerList<QString> userGoneListeners{true};
    ListenerList<QString> ownNickListeners{true};
    ListenerList<QString, QString> kickedListeners;
    ListenerList<QString, QString, QString> joinRefusedListeners{
        true, QStringLiteral("⚠️ [IRCService] Error en listener de JOIN fallido: <error>")};
    ListenerList<QString, QString> inviteListeners;
    ListenerList<> operUpListeners{true};
    ListenerList<int> latencyListeners{true};
    ListenerList<QString> rawDataListeners{true};
    ListenerList<QString> helpChannelListeners{
        true, QStringLiteral("❌ [IRC] Error en listener de canal de ayuda: <error>")};
    ListenerList<QString> werewolfChannelListeners{
        true, QStringLiteral("❌ [IRC] Error en listener de canal #werewolf: <error>")};
    ListenerList<bool, std::optional<QString>> ownAwayListeners;
    ListenerList<QString, QString, bool> typingListeners;
    ListenerList<QString, QString, QHash<QString, QString>> songTagsListeners;
    ListenerList<QString> avatarChangedListeners;
    ListenerList<QString> ctcpPingListeners;
    ListenerList<QString> kissListeners;
    ListenerList<QString, QString> effectListeners;
    // ServerInfoResult adds itself here for one reply and removes itself by its handle, so its
    // handler changes this list while a notification is running.
    ListenerList<QStringList> serverReplyListeners;
    ListenerList<QString, QString, std::optional<QString>> metadataKeyListeners;
    ListenerList<QString, QList<ChatMessage>> historyBatchListeners;
    ListenerList<QString, QString, QHash<QString, QString>> gameDataListeners;
    ListenerList<QString, QString> tttDataListeners;

Q_SIGNALS:
    // The account our nick is identified to changed (none: not identified).
    void accountChanged(const std::optional<QString> &account);

private:
    using Handler = void (IRCService::*)(const IrcLine &);
    // The entries are pointers to members and the table is static, so the caller supplies the
    // object, as in (this->*handler)(line). A handler must keep the exact signature of Handler to
    // be listed.
    static const QHash<QString, Handler> &dispatchTable();

    // connect
    void subscribe(IRCSocket *socket);
    void unsubscribe();
    IRCSocket *freshSocket();
    void closeSocket();
    QCoro::Task<> startRegistration(QString zncPassword);
    bool holdsSecret() const;
    QCoro::Task<> runConnect(QString host, QString nick, int port, bool ssl, QString zncPassword);

    // dispatch: session start and end
    void onPing(const IrcLine &l);
    void onPong(const IrcLine &l);
    void onCap(const IrcLine &l);
    void onAuthenticate(const IrcLine &l);
    void on900(const IrcLine &l);
    void on901(const IrcLine &l);
    void onAccount(const IrcLine &l);
    void on903(const IrcLine &l);
    void onSaslFailed(const IrcLine &l);
    void on001(const IrcLine &l);
    void on433(const IrcLine &l);
    void on381(const IrcLine &l);
    void onServerInfoLine(const IrcLine &l);
    void onServerInfoEnd(const IrcLine &l);
    void onIgnored(const IrcLine &l);
    void onPrivmsg(const IrcLine &l);
    void subscribeMetadata();
    void scheduleDefaultChannelJoin();
    void runDefaultJoin();
    void notifyOwnNick(const QString &nick);

    Options m_options;
    // Declared before the members that may be built from it. Members are initialised in this order
    // whatever order a constructor lists them in, so m_clock is ready before m_sendThrottle.
    IRCTimings m_timings;
    Clock m_clock;
    NetworkConfig m_network;

    // Becomes null by itself when the socket is deleted, so test it again after each co_await or
    // call that may close the connection.
    QPointer<IRCSocket> m_socket;
    QPointer<Completion> m_connectInProgress;
    QPointer<Completion> m_registrationCompleter;
    // A flag of its own beside isConnectedNow(); joinDefaultChannel wants both to be true before
    // it sends.
    bool m_isConnected = false;
    bool m_isRegistered = false;
    QString m_currentHost;
    QString m_savedHost;
    int m_savedPort = 0;
    bool m_savedSsl = true;
    QString m_savedNick;
    // The nick by which our own lines are recognised. If it lagged behind a nick change, onPrivmsg
    // would file a private line to us under our own nick and not under the sender's.
    QString m_nick;
    QString m_requestedNick;
    int m_altNickCounter = 0;
    std::optional<QString> m_zncUsername;
    bool m_zncNickTried = false;
    std::optional<QString> m_currentChannel;
    bool m_certificateFailureSeen = false;
    bool m_manualDisconnect = false;
    bool m_reconnecting = false;
    int m_reconnectAttempts = 0;
    std::optional<Timestamp> m_lastPingSentAt;
    std::optional<QString> m_lastPingToken;
    std::optional<Timestamp> m_lastActivityAt;

    // The optional value keeps a capability that came without a value apart from one whose value
    // is empty.
    QHash<QString, std::optional<QString>> m_serverCaps;
    QSet<QString> m_enabledCaps;
    bool m_capNegotiating = false;
    bool m_capLsSeen = false;
    std::optional<QString> m_saslPassword;
    bool m_saslInProgress = false;
    bool m_saslSucceeded = false;
    std::optional<QString> m_nickServPassword;
    std::optional<QString> m_zncPassword; // only to know that a secret travels
    std::optional<QString> m_account;
    bool m_isOperator = false;
    bool m_defaultChannelJoinScheduled = false;

    // Holds private chats as well as channels. The key is the normalised channel name or the other
    // side's nick in lower case, so a private line from Guest7 is under "guest7".
    QMap<QString, ChatChannel> m_channels;
    QHash<QString, IRCUser> m_users;
    QHash<QString, Timestamp> m_privateActivity;
    QSet<QString> m_joinedChannels;
    QSet<QString> m_pendingJoins;
    QSet<QString> m_closedChannels;
    QStringList m_restoreChannels;
    QSet<QString> m_ignoredNicks;
    QSet<QString> m_pinnedLoaded;
    QHash<QString, Timestamp> m_lastWhoisAt;

    std::optional<QString> m_serverInfoRequest;
    QStringList m_serverReplyBuffer;
    QTimer m_serverReplyTimer;

    // Has no timer of its own: a line queued in it leaves only when drain() is called, so
    // something must keep calling while hasQueued() is true.
    SendThrottle m_sendThrottle;
    QTimer m_throttleTimer;
    QList<OfflineQueuedMessage> m_offlineQueue;
    QTimer m_offlineRetryTimer;
    QTimer m_capLsTimer;
    QTimer m_saslTimer;
    QTimer m_reconnectTimer;
    // The timers are declared last and so destroyed first, which stops them while the state above
    // still exists.
    QTimer m_defaultJoinTimer;
};
