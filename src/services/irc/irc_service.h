#pragma once

#include "base/clock.h"
#include "base/listener_list.h"
#include "models/chat_channel.h"
#include "models/chat_message.h"
#include "models/irc_user.h"
#include "models/network_config.h"
#include "services/irc/irc_history_backend.h"
#include "services/irc/irc_line.h"
#include "services/irc/irc_records.h"
#include "services/irc/irc_timings.h"
#include "services/irc/send_throttle.h"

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

class Completion;
class ConnectivitySource;
class IRCSocket;
class LifecycleSource;

// A chat line typed while the connection was down or its channel not yet joined.
struct OfflineQueuedMessage
{
    QString target; // normalised channel name, or the private target as given
    QString text;
    std::optional<QString> replyToMessageId;
    bool isChannel = false;
    bool isNotice = false;
    Timestamp queuedAt;
    // The id of the waiting copy shown while it waits, none when there was no chat to show it.
    std::optional<QString> pendingId;
    // Already shown as sent (a line that was waiting in the throttle when the link went): its
    // delivery adds no copy.
    bool shown = false;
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
        Clock clock = systemClock();
        std::optional<NetworkConfig> network; // the process-wide configuration when not given
    };

    explicit IRCService(QObject *parent = nullptr);
    explicit IRCService(Options options, QObject *parent = nullptr);
    ~IRCService() override;

    const IRCTimings &timings() const { return m_timings; }
    const NetworkConfig &network() const { return m_network; }
    Timestamp now() const { return m_clock(); }

    // ---- Connection and registration ----

    // Completes when the registration lines are written; throws AppError with the last
    // connection error. Never retried by itself when it fails.
    QCoro::Task<> connect(QString host, QString nick, int port, bool ssl, QString zncPassword = {});
    QCoro::Task<> connectWithRetry(QString host, int port, bool ssl);
    // Throws "El servidor no confirmó el registro IRC (001) a tiempo" at the time-out.
    QCoro::Task<> waitForRegistration(std::optional<int> timeoutMs = std::nullopt);
    // The user's QUIT: nothing reconnects afterwards.
    QCoro::Task<> disconnect(QString message = {});

    void setSaslPassword(const QString &password);
    // The password identified again after a reconnect; an empty text forgets it.
    void setIdentifyPassword(const QString &password);
    void identifyNick(const QString &password);

    // ==== Liveness, reconnect and restore (irc_service_liveness.cpp) ====
    // Tears the connection down so that the normal reconnect path runs.
    void forceReconnect(const QString &reason);
    void handleDisconnect(const QString &reason);
    void scheduleReconnect(const QString &reason);
    QCoro::Task<> reconnect(QString reason);
    void restoreSession();
    void startPingTimer();
    void stopPingTimer();
    void startHeartbeatWatchdog();
    void stopHeartbeatTimers();
    void revalidateConnection(const QString &reason);
    void revalidateNow(const QString &reason);
    void sendResumeProbe(const QString &reason);
    void onResumeProbeTimeout();
    // The platform's resume and exit events; the connectivity source's network kinds.
    void observeLifecycle(LifecycleSource *source);
    void listenNetworkChanges(ConnectivitySource *source);
    void onNetworkChanged(const QStringList &kinds);
    int reconnectAttempts() const { return m_reconnectAttempts; }
    bool reconnectScheduled() const { return m_reconnectTimer.isActive(); }
    int reconnectDelayMs(int attempt) const;
    std::optional<Timestamp> lastActivityAt() const { return m_lastActivityAt; }
    std::optional<Timestamp> lastPingSentAt() const { return m_lastPingSentAt; }

    // ---- Capability negotiation ----
    void handleCap(const IrcLine &line);
    void sendSaslPlain(const QStringList &params);
    void endCapNegotiation(bool success);
    void resetCapState();
    static const QStringList &wantedCapabilities();
    static QString identFor(const QString &nick);

    // ---- Queries ----
    bool isConnected() const { return m_isConnected; }
    bool isRegistered() const { return m_isRegistered; }
    bool isConnectedNow() const;
    bool hasCapability(const QString &name) const { return m_enabledCaps.contains(name); }
    bool supportsMessageTags() const { return hasCapability(QStringLiteral("message-tags")); }
    bool supportsMetadata() const;
    bool isSelfInChannel(const QString &chat) const;
    bool isJoined(const QString &chat) const;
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
    // The server refused the SASL credentials (904) on this connection: the password is wrong.
    bool saslRefused() const { return m_saslRefused; }
    bool saslInProgress() const { return m_saslInProgress; }
    bool capNegotiating() const { return m_capNegotiating; }
    const QHash<QString, std::optional<QString>> &serverCaps() const { return m_serverCaps; }
    const QSet<QString> &enabledCaps() const { return m_enabledCaps; }
    // The server made us an IRC operator (381, or a 313 about our nick) on this connection.
    bool isOperator() const { return m_isOperator; }
    bool manualDisconnect() const { return m_manualDisconnect; }
    bool reconnecting() const { return m_reconnecting; }
    std::optional<QString> account() const { return m_account; }
    std::optional<QString> identifyPassword() const { return m_nickServPassword; }
    std::optional<QString> currentChannel() const { return m_currentChannel; }
    void setCurrentChannel(const std::optional<QString> &chat) { m_currentChannel = chat; }

    bool autoJoinDefaultChannel = true;
    // Channels joined after each registration (the login screen's choice).
    QStringList autoJoinChannels;
    bool autoJoinChannelsSet = false;

    // ---- Chats and users ----
    const QMap<QString, ChatChannel> &channels() const { return m_channels; }
    ChatChannel *chat(const QString &key);
    const ChatChannel *chat(const QString &key) const;
    ChatChannel &ensureChat(const QString &key);
    // The private chat keyed by the lower-cased nick, named as a channel member list spells it,
    // else as given, unless the server already gave it a spelling.
    ChatChannel &ensurePrivateChat(const QString &nick);
    const QHash<QString, IRCUser> &users() const { return m_users; }
    const QSet<QString> &joinedChannels() const { return m_joinedChannels; }
    const QSet<QString> &closedChannels() const { return m_closedChannels; }
    const QStringList &restoreChannels() const { return m_restoreChannels; }
    void appendOwnMessage(const OfflineQueuedMessage &item);
    void addSystemMessage(const QString &chat, const QString &text);
    void setIdentifiedAccount(const std::optional<QString> &account);
    void leaveChannelLocally(const QString &chat);
    // Takes a private conversation out of the chat map (stored history is not touched).
    bool closePrivateChat(const QString &nick);
    void forgetRestoreChannel(const QString &chat);
    // Reads the chat's pins back from the history backend, once per chat.
    void loadPinnedMessages(const QString &chat);

    // ==== Refusals of typed commands (irc_service_refusals.cpp) ====
    // A command the user typed in `chat`; an error reply about what it names (or without a
    // subject) that comes soon after is shown there with the server's reason. Lines carrying a
    // secret are given by their command word only.
    void noteUserCommand(const QString &chat, const QString &typed);

    // ==== Channels and membership (irc_service_channels.cpp) ====
    void joinChannel(const QString &channel, const std::optional<QString> &key = std::nullopt);
    void sendJoin(const QString &channel, const std::optional<QString> &key = std::nullopt);
    void addRestoreChannel(const QString &channel);
    void joinDefaultChannel();
    void handleJoinRejected(const QString &channel, const QString &reason, const QString &numeric);
    void scheduleWhoRefresh(const QString &channel);
    void requestNamesAndTopic(const QString &channel);
    void requestUserMetadata(const QString &target, const QStringList &keys);
    QCoro::Task<bool> waitForConnectionReady();
    QCoro::Task<bool> ensureJoinedChannel(QString channel);
    // Without IRC colour and control codes; with robotCleaning also the noise bots add.
    static QString stripFormatting(const QString &text, bool robotCleaning = false);
    // A sender or NAMES entry that is a server rather than a user: three or more dot-separated
    // parts, or a known domain ending.
    static bool looksLikeServerName(const QString &name);
    bool registeredNickFlag() const { return m_registeredNickFlag; }
    const QSet<QString> &pendingJoins() const { return m_pendingJoins; }
    // The member prefixes in use, (mode letter, sign) highest first: the server's ISUPPORT
    // PREFIX once it sent one on this connection, the defaults before that (where "~" has a
    // null letter: NAMES may show it, no mode sets it).
    const QList<std::pair<QChar, QChar>> &memberPrefixes() const
    {
        return channelModeTable().prefixes;
    }
    // How channel MODE lines and NAMES entries are read on this connection.
    const ChannelModeTable &channelModeTable() const;

    // ==== Messages, notices, pins and reactions (irc_service_messages.cpp) ====
    bool confirmPendingMessage(const QString &chat, const QString &text,
                               const std::optional<QString> &messageId = std::nullopt);
    // A chat line the channel refused (404) while its copy waited for the echo: that copy is
    // taken out and its text returned. `refusal` is the server's reason, which may quote it.
    std::optional<QString> withdrawRefusedPending(const QString &chat, const QString &refusal);
    static QString joinErrorText(const QString &numeric);
    void applyReaction(const QString &chat, const QString &messageId, const QString &emoji,
                       const QString &nick);
    void applyUnreaction(const QString &chat, const QString &messageId, const QString &emoji,
                         const QString &nick);
    bool hasMessage(const QString &chat, const QString &messageId) const;
    void applyRemoteEdit(const QString &chat, const QString &nick, const QString &messageId,
                         const QString &newText);
    // pinnedBy: who pinned it, when another user's pin arrives; our nick otherwise.
    bool pinMessage(const QString &chat, const QString &messageId, bool broadcast = true,
                    const std::optional<QString> &pinnedBy = std::nullopt);
    bool unpinMessage(const QString &chat, const QString &messageId, bool broadcast = true);
    int applyPinnedState(const QString &chat);
    void savePinnedToHistory(const ChatMessage &message);
    struct MessageFilter
    {
        QString nickPart;
        QString textPart;
        std::optional<Timestamp> from;
        std::optional<Timestamp> to;
    };
    static bool messageMatchesFilter(const ChatMessage &message, const MessageFilter &filter);
    // Short names (":fire:", "fire") become their emoji once the emoji tables are known;
    // until then, and for any other text, the trimmed text.
    static QString normalizeReactionEmoji(const QString &text);
    // A reaction word to its emoji (the tables live above this layer; the app state sets it);
    // unset, the word is only trimmed.
    static inline std::function<QString(const QString &)> reactionWord;
    // We just wrote to the nick privately: a "no such nick" soon after tells the user it left.
    void notePrivateActivity(const QString &nick);
    QCoro::Task<bool> waitForOwnEcho(QString chat, QString text);
    // Completes with the status number of the nick service's reply, or none after 10 s.
    QCoro::Task<std::optional<int>> queryNickStatus(QString nick);
    void setHistoryBackend(IRCHistoryBackend *backend) { m_history = backend; }
    IRCHistoryBackend *historyBackend() const { return m_history; }
    bool ignoreAllPrivateMessages = false;
    QSet<QString> &ignoredNicks() { return m_ignoredNicks; }
    const QHash<QString, ChatMessage> &pinnedById() const { return m_pinnedById; }
    const QHash<QString, QSet<QString>> &pinnedIdsByChat() const { return m_pinnedIdsByChat; }
    // A history batch keeps at most this many lines: a chat holds no more anyway.
    static constexpr qsizetype kMaxHistoryBatchLines = ChatChannel::kMaxMessages;
    // Above this many members a channel's joiners get no WHOIS of their own; the regular sweep
    // covers them within its budget.
    static constexpr qsizetype kJoinerWhoisMaxMembers = 100;
    // Replies collected until their end line: a server that never sends it (or floods) cannot
    // grow them further. A WHO of the largest channels fits; a LIST of a large network too.
    static constexpr qsizetype kMaxWhoEntries = 50000;
    static constexpr qsizetype kMaxListEntries = 50000;
    static constexpr qsizetype kMaxWhoisInProgress = 64;
    static constexpr qsizetype kMaxServerReplyLines = 5000;
    static constexpr qsizetype kMaxMetadataTargets = 10000;
    static constexpr qsizetype kMaxMetadataKeys = 64;
    // Another target's value longer than this (UTF-8) is ignored; the own ones are kept whole
    // so the own profile editor never loses what it did not show.
    static constexpr qsizetype kMaxMetadataValueBytes = 1024;
    // Channels kept from one WHOIS reply, over all its 319 lines.
    static constexpr qsizetype kMaxWhoisChannels = 100;
    qsizetype whoEntriesHeld() const;
    qsizetype listEntriesHeld() const { return m_channelListBuffer.size(); }
    qsizetype serverReplyLinesHeld() const { return m_serverReplyBuffer.size(); }
    qsizetype metadataTargetsHeld() const { return m_metadata.size(); }
    qsizetype joinerWhoisWaiting() const { return m_joinerWhoisWaiting.size(); }
    // True while a chat-history batch is open; its messages are buffered, not added.
    bool historyBatchOpen() const { return m_historyBatch.has_value(); }
    // Lines the open history batch holds.
    qsizetype historyBatchLines() const
    {
        return m_historyBatch ? m_historyBatch->messages.size() : 0;
    }
    // Bytes the connection holds of a line whose end has not come yet.
    qsizetype pendingReceiveBytes() const;

    // ==== Queries, lists, batches, metadata (irc_service_queries.cpp) ====
    void sendWhois(const QString &nick);
    void sendWho(const QString &channel);
    void requestChatHistoryBefore(const QString &target,
                                  const std::optional<QString> &before = std::nullopt);
    void handleMetadata(const QString &target, const QString &key,
                        const std::optional<QString> &value);
    void finishHistoryBatch();
    // target (lower-cased) -> key -> value
    const QHash<QString, QHash<QString, QString>> &metadata() const { return m_metadata; }
    const QHash<QString, IRCUser> &whoisInProgress() const { return m_whoisInProgress; }

    // ==== Maintenance and bot detection (irc_service_maintenance.cpp) ====
    void startTempMessageSweep();
    void stopTempMessageSweep();
    void removeTemporaryMessage(const QString &chat, const QString &messageId);
    bool makeMessageTemporary(const QString &chat, const QString &messageId, int durationMs);
    void startMaintenanceTimer();
    void stopMaintenanceTimer();
    void runMaintenanceRefresh();
    bool maintenanceSweepRunning() const { return m_maintenanceSweepRunning; }
    // Another pass of the client's own WHOIS, run by the people features; the refresh skips
    // its turn while one runs.
    std::function<bool()> otherWhoisPassRunning;
    void startAvatarCheckTimer();
    void stopAvatarCheckTimer();
    void notifyAvatarChangedForHash(const QString &hash);
    // The avatar check of the people features; none until they exist.
    std::function<void(IRCService &)> avatarCheck;
    QHash<QString, int> &avatarState() { return m_avatarState; }
    static bool isServiceOrBotNick(const QString &nick);
    bool isBot(const QString &nick, const std::optional<QString> &host) const;
    const QHash<QString, Timestamp> &lastWhoisAt() const { return m_lastWhoisAt; }

    // ==== Sending, reactions, edits and pending sends (irc_service_outgoing.cpp) ====
    // Online for sending: a connected socket, registration done, no reconnect running.
    bool isOnlineForSend() const;
    // A channel line. Offline, or while the channel's JOIN is unconfirmed, it is queued (and
    // the JOIN sent); a channel the user closed refuses it. True when sent or queued.
    // With `refused`, a line that cannot go out nor wait (the send queue is full of the user's
    // own lines) is added to it instead of being reported in the chat, and so is every line
    // after it, so that what went out is what came first.
    bool sendMessage(const QString &target, const QString &text,
                     const std::optional<QString> &replyTo = std::nullopt,
                     QStringList *refused = nullptr);
    bool sendPrivateMessage(const QString &nick, const QString &text,
                            QStringList *refused = nullptr);
    // "/me": a target without "#" is a private action. Actions, whispers and pokes need a
    // connection; false when nothing was written.
    bool sendAction(const QString &target, const QString &text);
    // "/ame": the action to every channel of the chat map.
    bool sendActionAll(const QString &text);
    bool sendPrivateAction(const QString &nick, const QString &text);
    // A private line shown in a channel's context.
    bool sendWhisper(const QString &channel, const QString &nick, const QString &text);
    // The poke, in the channel (the current one when none is given) or in private.
    bool sendPoke(const QString &nick, const std::optional<QString> &channel = std::nullopt);
    // A user-menu action that names the nick (only in channels).
    bool sendCustomAction(const QString &target, const QString &actionText, const QString &nick);
    // The kiss effect line to a channel or a nick; the channel-wide kiss is the "💋" action.
    bool sendKiss(const QString &target);
    bool sendChannelKiss(const QString &channel);
    // Shows the line as pending and sends it after the delay (seconds); it can be edited, sent
    // at once or removed until then.
    bool scheduleDelayedSend(const QString &target, const QString &text, int delaySeconds);
    // True only once the line was sent and (with echo-message) the server echoed it; on a
    // time-out the unconfirmed copy is removed. Never throw.
    QCoro::Task<bool> sendMessageConfirmed(QString channel, QString text);
    QCoro::Task<bool> sendPrivateMessageConfirmed(QString nick, QString text);

    // The chat map's key for a chat named as a key, a channel or a nick.
    QString resolveChatKey(const QString &target) const;
    // Where a tag message for the chat goes: trimmed, channels normalised.
    static QString tagTarget(const QString &target);
    // Toggles our reaction; a message without id is given one.
    bool reactToMessage(const QString &target, const QString &messageId, const QString &emoji);
    bool reactToStoredMessage(const ChatMessage &message, const QString &emoji);
    void toggleOwnReaction(const QString &chatKey, qsizetype index, const QString &emoji);
    bool sendReaction(const QString &target, const QString &messageId, const QString &emoji);
    bool removeReaction(const QString &target, const QString &messageId, const QString &emoji);
    // Our own message only: a sent one is changed and announced by tag, a waiting one rewritten.
    bool editMessage(const QString &target, const QString &messageId, const QString &newText);
    // The same for a message the view shows, also one of ours kept from an earlier run.
    bool editStoredMessage(const ChatMessage &message, const QString &newText);
    // The oldest waiting message of the chat goes now.
    bool sendPendingNow(const QString &target);
    bool sendChannelPendingNow(const QString &target);
    bool markReadBy(const QString &target, const QString &messageId, const QString &nick);
    QList<ChatMessage> repliesTo(const QString &target, const QString &messageId) const;
    // Takes a waiting message out (its timer and queued send too) and tells the
    // message-removed listeners (chat, pending id).
    bool removePendingMessage(const QString &chat, const QString &pendingId);
    // After an echo time-out: the newest pending copy of the text leaves the chat.
    void dropUnconfirmedMessage(const QString &channel, const QString &sentText);
    static bool sameSentText(const QString &a, const QString &b) { return textsMatch(a, b); }

    // ==== Acting on one message (irc_service_actions.cpp) ====
    // A reply in the conversation: a channel, or in private to the nick itself (never as a
    // channel). The first line carries the reply id. False when nothing was sent or queued.
    bool sendReply(const QString &conversation, const QString &text, const QString &replyTo);
    // Whether the user may pin it: a channel line of their own, or half-op or higher there.
    bool canPin(const ChatMessage &message) const;
    // The line's id; a line without one is given a fresh id of its own in its chat.
    std::optional<QString> ensureMessageId(const ChatMessage &message);
    // Pins or unpins it for the channel ("+parlanet/pin" / "+parlanet/unpin").
    bool togglePin(const ChatMessage &message);

    // ==== Typing notices, game data and incoming tag messages (irc_service_tags.cpp) ====
    // Connected with message-tags: tag-based features can be offered.
    bool canSendTags() const;
    // kind "+parlanet/game" (a state) or "+parlanet/gact" (an action); the payload is JSON.
    bool sendGameData(const QString &target, const QString &kind, const QString &payloadJson);
    bool sendTttData(const QString &target, const QString &verbText);
    void sendTypingActive(const QString &target);
    void sendTypingDone(const QString &target);
    bool sendSongTags(const QString &target, const QList<std::pair<QString, QString>> &tags);
    // A "+data" value: the object when it is JSON with a text "gc".
    static std::optional<QJsonObject> parseDataTag(const std::optional<QString> &value);
    // One incoming TAGMSG: sender nick, the words after the command, the unescaped tags.
    void handleTagMsg(const QString &sender, const QStringList &params,
                      const QHash<QString, std::optional<QString>> &tags);

    // ==== User, channel, server-information and operator commands (irc_service_commands.cpp) ====
    // Each returns false when it refused its arguments or its line was not written. A nick,
    // channel, mask or key that is not a single token is refused, and texts are kept to one
    // line, so nothing from a dialog or another user can add a line or a parameter.

    // Used by setAway for an empty text (the setting "Mensaje de Ausencia por Defecto").
    std::optional<QString> defaultAwayMessage;
    // No text: "AWAY" (back). An empty text: the default text when there is one, else "AWAY".
    // Our own user record and the own-away and user listeners follow what was sent.
    bool setAway(const std::optional<QString> &text = std::nullopt);
    // "AWAY"; the server's 305 ends the away state.
    bool clearAway();
    // Only while connected, for a nick other than ours; it becomes the requested nick.
    bool changeNick(const QString &nick);
    // The "Cambiar" button of the nick dialog (and Enter in its field).
    struct NickDialogOutcome
    {
        bool closeDialog = false;
        bool sent = false;
        QString notice; // shown for noticeMs; empty for none
        int noticeMs = 0;
    };
    NickDialogOutcome submitNickDialog(const QString &text);
    // The user leaves: the channel is forgotten locally at once (not rejoined, no longer
    // current); the network's default channel is also marked closed by hand.
    bool partChannel(const QString &channel);
    bool isJoinedChannel(const QString &name) const { return isJoined(normalizeChannel(name)); }
    bool kick(const QString &channel, const QString &nick,
              const std::optional<QString> &reason = std::nullopt);
    // "<command> <channel>[ <params>]" as a private message to the network's ChanServ, whose
    // answers show in that conversation. The channel must be one token, the params one line.
    bool sendChanServCommand(const QString &channel, const QString &command,
                             const QString &params = QString());
    // Clears the stored ban list and asks for it again.
    bool requestBanList(const QString &channel);
    // The nick is (un)ignored locally even when its two lines cannot be written; the result
    // says whether they were.
    bool ignoreUser(const QString &nick);
    bool unignoreUser(const QString &nick);
    bool isIgnored(const QString &nick) const
    {
        return m_ignoredNicks.contains(nick.trimmed().toLower());
    }
    void setIgnoreAllPrivates(bool on);
    bool requestNames(const QString &channel);
    // Only with a metadata capability and after registration. No value or an empty one
    // clears the key.
    bool setMetadata(const QString &target, const QString &key,
                     const std::optional<QString> &value = std::nullopt);
    bool listMetadata(const QString &target);
    bool removeUserListener(ListenerHandle h) { return userInfoListeners.remove(h); }
    bool removeChannelListListener(ListenerHandle h) { return channelListListeners.remove(h); }
    bool removeWhoListener(ListenerHandle h) { return whoReplyListeners.remove(h); }

    // Server information. Each empties the reply buffer, makes its command the pending one and
    // sends its line; the collected lines reach the server-reply listeners once, at the
    // command's end reply or its time-out (an empty list when nothing came or the line could
    // not be sent). A later command takes over from an earlier one.
    bool sendRehash();
    bool requestTime();
    bool requestLusers();
    bool requestAdmin();
    bool requestVersion();
    bool requestMotd();
    bool requestMap();
    bool requestLinks();
    bool requestTrace(const QString &target);
    bool requestStats(const QString &query);
    // The command whose reply is being collected, if any.
    std::optional<QString> pendingServerInfo() const { return m_serverInfoRequest; }
    // Hands lines to the server-reply listeners, with operator passwords masked.
    void notifyServerReplyListeners(const QStringList &lines);

    // Operator commands: raw lines to the server, or relayed as private messages to the
    // network's operator service (queued while offline, echoed in its private chat).
    // "OPER <name> <password>": both single words; the password is shown as "***" everywhere.
    // The server answers 381 (operUpListeners) or refuses (operRefusedListeners).
    bool sendOper(const QString &name, const QString &password);
    bool sendMkpasswd(const QString &args);
    bool sendTsctl(const QString &args);
    bool sendDccDeny(const QString &args);
    bool sendUndccDeny(const QString &args);
    bool sendLocops(const QString &text);
    bool sendAdminNotice(const QString &text);
    bool sendGlobops(const QString &text);
    bool sendWallops(const QString &text);
    // CONNECT, DIE, RESTART and SQUIT collect their replies like the information commands.
    bool serverConnect(const QString &server, int port,
                       const std::optional<QString> &password = std::nullopt);
    bool serverDie(const std::optional<QString> &reason = std::nullopt);
    bool serverRestart(const std::optional<QString> &reason = std::nullopt);
    bool serverSquit(const QString &server, const std::optional<QString> &reason = std::nullopt);
    bool sapMessage(const QString &nick, const QString &text);
    bool svsNick(const QString &nick, const QString &newNick);
    bool saMode(const QString &target, const QString &modes,
                const std::optional<QString> &args = std::nullopt);
    bool saPart(const QString &nick, const QString &channel);
    // "SAJOIN <nick> <channel>" as a raw line, the channel normalised.
    bool saJoin(const QString &nick, const QString &channel);
    // "KILL <nick>[ :<reason>]".
    bool killUser(const QString &nick, const std::optional<QString> &reason = std::nullopt);
    // GLINE, KLINE, ZLINE or SHUN: "<command> <mask>[ <duration>][ :<reason>]"; the duration
    // goes as typed (one word), the server reads it.
    bool sendServerBan(const QString &command, const QString &mask,
                       const std::optional<QString> &duration = std::nullopt,
                       const std::optional<QString> &reason = std::nullopt);
    // The text with every password that a recent operator command carried (MKPASSWD's
    // argument, DIE's and RESTART's) replaced by "***": servers echo them in their replies.
    QString maskOperatorSecrets(const QString &text) const;
    // The same for lines as received: only in each line's text, never in its sender or target.
    QString maskOperatorSecretsInLines(const QString &data) const;

    // ==== Channel modes, bans and topic (irc_service_modes.cpp) ====
    // Each normalises the channel and goes out as the user's line; a channel, nick, mask or key
    // that is not a single token is refused (false, nothing sent). The server's refusal of any
    // of them is shown in that channel and told to channelRefusalListeners. The local state
    // changes only when the server's MODE or TOPIC arrives, except for the stored key and limit.
    // "MODE <channel> <mode>[ <nick>]"; the mode may be a typed text ("+n +t", "+k clave").
    bool setMode(const QString &channel, const QString &mode,
                 const std::optional<QString> &nick = std::nullopt);
    // "MODE <channel> <modes>[ <argument>]".
    bool setChannelModes(const QString &channel, const QString &modes,
                         const std::optional<QString> &argument = std::nullopt);
    bool addBan(const QString &channel, const QString &mask);
    bool removeBan(const QString &channel, const QString &mask);
    // An empty topic (after trimming) sends nothing.
    bool setTopic(const QString &channel, const QString &topic);
    // "MODE <channel>", an automatic query: one at a time per channel, answered by 324.
    bool requestChannelModes(const QString &channel);
    bool setChannelModeFlag(const QString &channel, QChar letter, bool enable);
    // A key sets it ("+k <key>") and is remembered; none or empty removes it ("-k <remembered>").
    bool setChannelKey(const QString &channel, const std::optional<QString> &key);
    // 1 or more sets it ("+l <n>"); none or below 1 removes it ("-l").
    bool setChannelLimit(const QString &channel, std::optional<int> limit);
    // (chat key, the text shown there) for a refusal of a line sent from a chat.
    ListenerList<QString, QString> commandRefusalListeners{
        true, QStringLiteral("⚠️ [IRCService] Error en listener de rechazo: <error>")};

    // ---- Automatic queries ----
    // A line the client sends on its own (NAMES, TOPIC, WHO, WHOIS, METADATA queries): it waits
    // behind the user's lines, and while one with the same key is pending (queued, or sent and
    // unanswered) another is not sent. False when it was not sent or queued.
    bool sendAutomatic(const QString &line, const QString &key);
    // The answer for the key arrived (or will never come): the next query may go.
    void finishAutomatic(const QString &key);
    bool automaticPending(const QString &key) const { return m_automaticPending.contains(key); }

    // ---- Send path ----
    using Priority = SendThrottle::Priority;
    // False when the line was not written or queued: no connected socket, a line holding CR,
    // LF or NUL, or a full throttle queue.
    bool sendRaw(const QString &line, Priority priority = Priority::User,
                 const QString &coalesceKey = {});
    bool trySendRaw(const QString &line, Priority priority = Priority::User,
                    const QString &coalesceKey = {});
    bool canSendImmediately(const QString &line, Priority priority = Priority::User);
    // Tokens a background line leaves in the bucket, so a user's next lines still go at once.
    static constexpr int kTokensKeptForUser = 2;
    bool writeLine(const QString &line, const QString &label);
    bool enqueueThrottled(const QString &line, Priority priority = Priority::User,
                          const QString &coalesceKey = {});
    void flushThrottleQueue();
    void stopThrottleTimer();
    // The link is gone: the user's chat lines still waiting in the throttle go back to the
    // front of the offline queue, to be sent once the session is restored; nothing else that
    // waited is kept, and nothing drains into the next connection before it is registered.
    void requeueThrottledLines();
    // A typed command that waited in the throttle when the link dropped: the offline queue
    // holds chat lines only, so the user is told it was not sent.
    void reportLostCommand(const IrcLine &l, const QString &line);
    bool sendPrivmsg(const QString &target, const QString &text,
                     const std::optional<QString> &replyTo = std::nullopt);
    void writeNotice(const QString &target, const QString &text);
    void sendNotice(const QString &target, const QString &text);
    bool sendTagMsg(const QString &target, const QList<std::pair<QString, QString>> &tags,
                    Priority priority = Priority::User, const QString &coalesceKey = {});
    // False when nothing was queued: a blank text, or a full queue (a waiting line is never
    // pushed out for a newer one; the caller tells the user or gives the text back).
    bool queueOfflineMessage(bool isChannel, const QString &text, const QString &target,
                             bool isNotice = false,
                             const std::optional<QString> &replyTo = std::nullopt);
    void flushOfflineQueue();
    // Drops, and names in their chats, the lines that waited longer than the offline age limit.
    void dropStaleOfflineMessages(const Timestamp &now);
    void startOfflineRetryTimer();
    void stopOfflineRetryTimer();
    const QList<OfflineQueuedMessage> &offlineQueue() const { return m_offlineQueue; }
    SendThrottle &sendThrottle() { return m_sendThrottle; }
    bool throttleTimerActive() const { return m_throttleTimer.isActive(); }
    bool offlineRetryTimerActive() const { return m_offlineRetryTimer.isActive(); }

    static constexpr int kOfflineQueueLimit = 50;
    static int privmsgBudget(const QString &target, const QString &extra);
    static int noticeBudget(const QString &target);
    static QStringList splitUtf8(const QString &text, int maxBytes)
    {
        return IrcCodec::splitUtf8(text, maxBytes);
    }

    // ---- Line codec, as the rest of the app calls it ----
    static QString normalizeChannel(const QString &name)
    {
        return IrcCodec::normalizeChannel(name);
    }
    static QString escapeTagValue(const QString &v) { return IrcCodec::escapeTagValue(v); }
    static QString unescapeTagValue(const QString &v) { return IrcCodec::unescapeTagValue(v); }
    static QString foldLineBreaks(const QString &t) { return IrcCodec::foldLineBreaks(t); }
    static QString unfoldLineBreaks(const QString &t) { return IrcCodec::unfoldLineBreaks(t); }
    static QString joinTrailing(const QStringList &w) { return IrcCodec::joinTrailing(w); }
    static bool textsMatch(const QString &a, const QString &b);

    // ---- Receiving ----
    void onSocketData(const QString &chunk);
    void handleData(const QString &data);
    void handleLine(const QString &line);

    // ---- Listener lists ----
    ListenerList<ChatMessage> messageListeners;
    // For messages the service no longer holds (restored from an earlier run): their stored
    // copies take the change. Reaction: chat, id, emoji, nick, added. Edit: chat, id, author,
    // new text, time of the edit.
    ListenerList<QString, QString, QString, QString, bool> historyReactionListeners;
    ListenerList<QString, QString, QString, QString, Timestamp> historyEditListeners;
    ListenerList<QString, QString> messageRemovedListeners;
    ListenerList<QString> channelListeners;
    // Someone else joined (true) or left (false) a channel: channel, nick.
    ListenerList<QString, QString, bool> membershipListeners{true};
    ListenerList<QString> topicListeners;
    ListenerList<> connectedListeners;
    ListenerList<> disconnectedListeners;
    ListenerList<IRCUser> userInfoListeners;
    ListenerList<QString> userGoneListeners{true};
    ListenerList<QString> ownNickListeners{true};
    ListenerList<QString, QString> kickedListeners{
        true, QStringLiteral("⚠️ [IRCService] Error en listener de KICK: <error>")};
    ListenerList<QString, QString, QString> joinRefusedListeners{
        true, QStringLiteral("⚠️ [IRCService] Error en listener de JOIN fallido: <error>")};
    ListenerList<QString, QString> inviteListeners{
        true, QStringLiteral("⚠️ [IRCService] Error en listener de INVITE: <error>")};
    ListenerList<> operUpListeners{true};
    // The server's reason when it refused our OPER (491, or 464 while an OPER waits).
    ListenerList<QString> operRefusedListeners{true};
    // The round trip of our last PING in ms; -1 when the link went and there is none.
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
    ListenerList<QStringList> serverReplyListeners;
    ListenerList<QList<ChannelListEntry>> channelListListeners;
    ListenerList<QList<WhoEntry>> whoReplyListeners;
    // The same answers with the target their 315 named (a channel normalised), so that a request
    // takes only its own.
    ListenerList<QString, QList<WhoEntry>> whoEndListeners;
    ListenerList<QString, QString, std::optional<QString>> metadataKeyListeners;
    ListenerList<QString, QList<ChatMessage>> historyBatchListeners;
    ListenerList<QString, QString, QHash<QString, QString>> gameDataListeners;
    ListenerList<QString, QString> tttDataListeners;

Q_SIGNALS:
    // The account our nick is identified to changed (none: not identified).
    void accountChanged(const std::optional<QString> &account);

private:
    // A queued line given up: its waiting copy goes (the system line says it was not sent).
    void dropQueuedCopy(const OfflineQueuedMessage &item);
    using Handler = void (IRCService::*)(const IrcLine &);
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
    void onOperRefused(const IrcLine &l);
    void onServerInfoLine(const IrcLine &l);
    void onServerInfoEnd(const IrcLine &l);
    void onIgnored(const IrcLine &l);
    void subscribeMetadata();

    // ==== Sending: private helpers and fields ====
    QString ownEchoNick() const;
    bool isOwnNick(const QString &nick) const;
    // awaitEcho: with echo-message the local copy stays pending until the server's echo;
    // *echoIds then names them.
    // The non-blank lines of a text, as typed.
    static QStringList chatLines(const QString &text);
    bool sendChannelText(const QString &target, const QString &text,
                         const std::optional<QString> &replyTo, bool awaitEcho,
                         QStringList *echoIds = nullptr, QStringList *refused = nullptr);
    bool sendPrivateText(const QString &nick, const QString &text, bool awaitEcho,
                         QStringList *echoIds = nullptr, QStringList *refused = nullptr);
    // Room the server takes on every line it relays for us (":nick!user@host "): a line that
    // fills our own 510 bytes would reach the others cut short.
    int relayPrefixReserve() const;
    // The text as PRIVMSG lines that reach the others whole: cut at line breaks or spaces where
    // possible, the reply marked on the first; false when one was not written. A text whose
    // lines do not all fit in the send queue sends none of them.
    bool sendText(const QString &target, const QString &text,
                  const std::optional<QString> &replyTo = std::nullopt);
    // The CTCP ACTION lines of the text, split to fit; false when one was not written.
    bool writeAction(const QString &target, const QString &text);
    void echoAction(const QString &key, const QString &text);
    void reportUnsent(const QString &key, const QString &text);
    void armDelayedSend(const QString &key, const QString &pendingId, const QString &text,
                        int delaySeconds);
    // Sends a waiting message now, or hands it to the offline queue when it cannot go yet.
    void deliverDelayed(const QString &key, const QString &pendingId, const QString &text,
                        bool confirmLinks = true);
    // Later, the waiting copy still there is flagged sent (for servers without echo-message).
    void confirmPendingLater(const QString &key, const QString &pendingId);
    void cancelPendingTimer(const QString &pendingId, bool *hadTimer = nullptr);
    // The offline-queue entry that a pending copy stands for, or -1.
    qsizetype queuedIndexFor(const QString &key, const ChatMessage &pending) const;
    bool sendPendingFirst(const QString &key, bool confirmHere);
    // Pending copies of lines already written, waiting for their echo in a confirmed send:
    // they are not sent again by an edit or "send now".
    QSet<QString> m_awaitingEcho;

    // ==== Tags: private helpers and fields ====
    void applyTagMsg(const QString &sender, const QStringList &params,
                     const QHash<QString, std::optional<QString>> &tags);
    // Another user's pin or unpin counts when they wrote the message or hold half-op or higher.
    bool maySetPin(const QString &chat, const QString &messageId, const QString &sender) const;

    // ==== Commands: private helpers and fields ====
    // A user's command line: false, and a system line in `chat` when that chat exists, when
    // it could not be written. `shown` is the line as it may be displayed.
    bool sendUserCommand(const QString &line, const QString &chat = {}, const QString &shown = {});
    // replyMs 0: the command waits for its end reply, up to serverReplyLimitMs.
    bool startServerInfo(const QString &command, const QString &line, int replyMs,
                         const QString &shown = {});
    void onServerReplyTimeout();
    // Whether a routed server-information numeric is part of the pending command's reply, and
    // whether it ends it.
    bool serverInfoLineBelongs(const IrcLine &l) const;
    bool serverInfoLineEnds(const IrcLine &l) const;
    bool sendOperatorLine(const QString &line, const QString &shown);
    bool relayToOperatorService(const QString &line);
    void rememberOperatorSecret(const QString &secret);
    // The command the reply timer was started for.
    QString m_serverReplyTimerCommand;
    // Passwords of recent operator and service commands (every line maskSecrets hides a part
    // of), kept only as long as their replies may come.
    QStringList m_operatorSecrets;

    // ==== Channels and membership: handlers and helpers ====
    void onJoin(const IrcLine &l);
    void onPart(const IrcLine &l);
    void onKick(const IrcLine &l);
    void onQuit(const IrcLine &l);
    void onNick(const IrcLine &l);
    void on353(const IrcLine &l);
    void on366(const IrcLine &l);
    void on332(const IrcLine &l);
    void onTopic(const IrcLine &l);
    void onInvite(const IrcLine &l);
    void onMode(const IrcLine &l);
    void on324(const IrcLine &l);
    void on367(const IrcLine &l);
    void on368(const IrcLine &l);
    void on005(const IrcLine &l);
    void onJoinAutoConfirm(const QString &channel);
    // The repeated NAMES / TOPIC of a join, for what is still unanswered.
    void retryJoinQueries(const QString &channel);
    // The channel line of a MODE change: "🛡 establece el modo +b mask".
    static QString modeLineText(const QString &modes, const QStringList &parameters);
    void addMembershipLine(const IrcLine &l, const QString &chat, const QString &nick,
                           const QString &text, bool withId = true);
    // A WHOIS for a member who just came, unless the channel is larger than
    // kJoinerWhoisMaxMembers or as many wait already as the maintenance budget allows.
    void scheduleJoinerWhois(const QString &nick, qsizetype channelMembers);
    void on331(const IrcLine &l);
    // 405, 471, 473 to 477 addressed to us.
    void handleJoinRefusalNumeric(const IrcLine &l);
    // 404: a pending message withdrawn in a joined channel, a refused JOIN elsewhere.
    void handleCannotSendNumeric(const IrcLine &l);
    // The Spanish reason of a refusal numeric whose reply carried none.
    static QString joinRefusalText(const QString &numeric);
    void requestChannelMetadata(const QString &channel);
    void stopJoinAutoConfirm(const QString &channel);
    // The server's PREFIX and CHANMODES, and the connection they came on.
    ChannelModeTable m_serverModeTable = ChannelModeTable::defaults();
    QPointer<IRCSocket> m_modeTableSocket;
    // Joiners' WHOIS leave one per WHOIS stagger at most: a NAMES of hundreds would otherwise
    // fill the send queue at once.
    std::chrono::steady_clock::time_point m_nextJoinerWhoisAt;
    // Joiners whose WHOIS is scheduled and not yet sent (lower case).
    QSet<QString> m_joinerWhoisWaiting;
    // Members a NAMES reply added, by channel, until its end (at most one over the threshold).
    QHash<QString, QStringList> m_namesJoiners;

    // ==== Refusals: handler and fields ====
    void onCommandRefusal(const IrcLine &l);
    // True when the error reply answered a typed command and was shown.
    bool showCommandRefusal(const IrcLine &l);
    struct CommandNote
    {
        QString chat;
        QString typed; // lower-cased
        Timestamp at;
    };
    QList<CommandNote> m_commandNotes;
    // A member taken off a channel's list by our own KICK before the server answered, kept so
    // that a refusal puts them back as they were.
    struct PendingKick
    {
        QString channel;
        QString nick; // as listed
        std::optional<QString> host;
        std::optional<QString> prefix;
        Timestamp at;
    };
    QList<PendingKick> m_pendingKicks;
    static constexpr qsizetype kMaxPendingKicks = 8;
    void forgetPendingKicks(const QString &channel, const QString &nick);
    // A refusal about a channel on which a KICK of ours is pending: the members it took off
    // the list are listed again.
    void restoreRefusedKicks(const IrcLine &l);

    // ==== Messages: handlers and helpers ====
    void onPrivmsg(const IrcLine &l);
    void onNotice(const IrcLine &l);
    void on401(const IrcLine &l);
    void on404(const IrcLine &l);
    void onJoinError(const IrcLine &l);
    QString messageChatKey(const QString &chat) const;
    // Our reaction toggled on a line kept from an earlier run that this service no longer holds.
    bool reactToKeptMessage(const QString &key, const ChatMessage &message, const QString &emoji);
    bool confirmOwnEcho(const QString &key, const QString &text, bool isAction,
                        const std::optional<QString> &serverId);
    void confirmAt(const QString &key, qsizetype index, const std::optional<QString> &messageId);
    bool inHistoryBatch(const IrcLine &l, const QString &key) const;
    // A line a bouncer plays back from what it kept while no client was attached.
    bool inBouncerPlayback(const IrcLine &l) const;
    // A played-back line the client holds already (a bouncer that keeps its buffers replays
    // lines that were seen live or in an earlier run).
    bool alreadyHeld(const ChatMessage &message) const;
    // Adds an incoming message to its chat (or to the open history batch), stores and reports
    // it.
    void deliverIncoming(const ChatMessage &message, bool toHistoryBatch);
    bool isTrustedNickService(const QString &nick, const std::optional<QString> &host) const;
    bool completeNickStatus(const QString &text);
    bool takeServerInfoNotice(const QString &sender, const QString &target, const QString &text);
    void answerProtectedPrivate(const QString &nick, const std::optional<QString> &host);
    QCoro::Task<> readPinnedFromHistory(QString chat, QString host);
    // Delayed sends still waiting for their time, by pending id (filled by the delayed-send
    // operations); the echo of a text never confirms one of these.
    QHash<QString, QTimer *> m_pendingSendTimers;
    // When the "+P" notice last went to a nick, so a flood of privates is not answered in kind.
    QHash<QString, Timestamp> m_protectedNoticeAt;

    // ==== Queries: handlers ====
    void on311(const IrcLine &l);
    void on312(const IrcLine &l);
    void on313(const IrcLine &l);
    void on317(const IrcLine &l);
    void on318(const IrcLine &l);
    void on319(const IrcLine &l);
    void on671(const IrcLine &l);
    void on301(const IrcLine &l);
    void on305(const IrcLine &l);
    void on306(const IrcLine &l);
    void on321(const IrcLine &l);
    void on322(const IrcLine &l);
    void on323(const IrcLine &l);
    void on352(const IrcLine &l);
    void on315(const IrcLine &l);
    void onBatch(const IrcLine &l);
    void onMetadataLine(const IrcLine &l);
    void on760(const IrcLine &l); // 760 and 761
    void on766(const IrcLine &l);
    void onMetadataLog(const IrcLine &l); // 770, 771, 762
    void on774(const IrcLine &l);
    void onFail(const IrcLine &l);
    void onTagmsg(const IrcLine &l);
    // Replies in flight belong to one connection; a new or closed one starts clean.
    void resetQueryState();
    void sendMetadataSync();
    void finishMetadataQuery(const QString &target);
    void onTempSweepTick();
    void onMaintenanceTick();
    void onMaintenanceStep();
    int maintenanceStepMs() const;
    // How many WHOIS the throttle carries in half a maintenance period: the most the sweep and
    // the joiners' WHOIS may have waiting together.
    int maintenanceBudget() const;
    void onAvatarTick();
    void removeWhenExpired(const QString &chat, const QString &messageId);
    // The chat map's key for a chat named as a key, a nick or a channel; empty when none.
    QString existingChatKey(const QString &chat) const;
    // WHO replies for channels asked for, by normalised channel; m_whoBuffer holds the rest
    // (masks, nicks).
    QHash<QString, QList<WhoEntry>> m_whoBuffers;
    QSet<QString> m_whoRequests;
    // The WHOIS refresh still to send in the running sweep, and its pacing timer.
    QStringList m_maintenanceQueue;
    QTimer m_maintenanceStepTimer;
    void scheduleDefaultChannelJoin();
    void notifyOwnNick(const QString &nick);

    Options m_options;
    IRCTimings m_timings;
    Clock m_clock;
    NetworkConfig m_network;

    QPointer<IRCSocket> m_socket;
    QPointer<Completion> m_connectInProgress;
    QPointer<Completion> m_registrationCompleter;
    bool m_isConnected = false;
    bool m_isRegistered = false;
    QString m_currentHost;
    QString m_savedHost;
    int m_savedPort = 0;
    bool m_savedSsl = true;
    QString m_savedNick;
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

    QHash<QString, std::optional<QString>> m_serverCaps;
    QSet<QString> m_enabledCaps;
    bool m_capNegotiating = false;
    bool m_capLsSeen = false;
    std::optional<QString> m_saslPassword;
    bool m_saslInProgress = false;
    bool m_saslSucceeded = false;
    bool m_saslRefused = false;
    std::optional<QString> m_nickServPassword;
    std::optional<QString> m_zncPassword; // only to know that a secret travels
    std::optional<QString> m_account;
    bool m_isOperator = false;
    bool m_operPending = false;
    bool m_defaultChannelJoinScheduled = false;

    QMap<QString, ChatChannel> m_channels;
    QHash<QString, IRCUser> m_users;
    QHash<QString, Timestamp> m_privateActivity;
    QSet<QString> m_joinedChannels;
    QSet<QString> m_pendingJoins;
    // Channels kept through a lost link whose rejoin the server has not answered yet: we are
    // not in them, and their member lists are the old ones.
    QSet<QString> m_rejoinAwaited;
    QSet<QString> m_closedChannels;
    // The newest chat line typed into each channel and not yet echoed back: a refusal (404)
    // that comes soon after names it to the user instead of leaving it shown as delivered.
    struct UnconfirmedLine
    {
        QString text;
        Timestamp sentAt;
    };
    QHash<QString, UnconfirmedLine> m_unconfirmedChannelLines;
    QStringList m_restoreChannels;
    QSet<QString> m_ignoredNicks;
    QSet<QString> m_pinnedLoaded;
    QHash<QString, ChatMessage> m_pinnedById;
    QHash<QString, QSet<QString>> m_pinnedIdsByChat;
    QHash<QString, Timestamp> m_lastWhoisAt;
    QHash<QString, IRCUser> m_whoisInProgress;
    QHash<QString, QPointer<Completion>> m_nickStatusWaiters;
    QHash<QString, std::optional<int>> m_nickStatusResults;
    IRCHistoryBackend *m_history = nullptr;

    // channels
    bool m_registeredNickFlag = false;
    QHash<QString, QTimer *> m_whoDebounce;
    QHash<QString, QTimer *> m_joinAutoConfirm;
    // Channels whose names list / topic have not been answered since our join: the join's
    // repeated NAMES and TOPIC are retries and go only for these.
    QSet<QString> m_joinNamesOpen;
    QSet<QString> m_joinTopicOpen;
    // Channels whose join already had its WHO after the end of NAMES: the server's own list
    // and the answers to the join's NAMES end one after another, and one WHO is enough.
    QSet<QString> m_joinWhoSent;
    // Channels with a NAMES the user asked for: its end still brings a WHO.
    QSet<QString> m_userNamesAsked;
    QList<std::pair<QChar, QChar>> m_memberPrefixes{
        {u'q', u'~'}, {u'a', u'&'}, {u'o', u'@'}, {u'h', u'%'}, {u'v', u'+'}};

    // queries, batches, metadata
    QList<WhoEntry> m_whoBuffer;
    QList<ChannelListEntry> m_channelListBuffer;
    struct HistoryBatch
    {
        QString id;
        QString target;
        QList<ChatMessage> messages;
        bool overflowed = false;
    };
    std::optional<HistoryBatch> m_historyBatch;
    // Ids of the bouncer's open playback batches (one per chat it replays).
    QSet<QString> m_playbackBatches;
    static constexpr qsizetype kMaxPlaybackBatches = 256;
    QTimer m_historyBatchTimer;
    QHash<QString, QHash<QString, QString>> m_metadata;
    QTimer m_metadataSyncTimer;
    QString m_metadataSyncTarget;

    // maintenance
    QTimer m_tempSweepTimer;
    QTimer m_maintenanceTimer;
    QTimer m_avatarTimer;
    QHash<QString, int> m_avatarState;
    bool m_maintenanceSweepRunning = false;

    // liveness
    QTimer m_pingTimer;
    QTimer m_watchdogTimer;
    QTimer m_probeTimer;
    QTimer m_revalidationTimer;
    QString m_revalidationReason;
    QString m_reconnectReason;
    // Keys of the channels to rejoin: the chat map that holds them is gone after a loss.
    QHash<QString, QString> m_restoreKeys;
    std::optional<Timestamp> m_probeActivityBefore;
    QString m_probeReason;
    std::optional<QStringList> m_lastConnectivity;
    QPointer<LifecycleSource> m_lifecycle;
    QPointer<ConnectivitySource> m_connectivity;

    // automatic queries: key -> when it was sent or queued
    QHash<QString, Timestamp> m_automaticPending;

    std::optional<QString> m_serverInfoRequest;
    QStringList m_serverReplyBuffer;
    QTimer m_serverReplyTimer;

    SendThrottle m_sendThrottle;
    QTimer m_throttleTimer;
    QList<OfflineQueuedMessage> m_offlineQueue;
    QTimer m_offlineRetryTimer;
    QTimer m_capLsTimer;
    QTimer m_saslTimer;
    QTimer m_reconnectTimer;
    QTimer m_defaultJoinTimer;
};
