#pragma once

#include "base/listener_list.h"
#include "base/timestamp.h"
#include "services/radio/radio_web.h"
#include "state/app/state_notifier.h"
#include "state/radio/radio_bot_lines.h"

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QStringList>
#include <QSet>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class IRCService;
class QNetworkAccessManager;

struct RadioStatusState
{
    std::optional<RadioStatus> status;
    bool loading = false;
    std::optional<QString> error;
    std::optional<Timestamp> lastUpdated;
};

struct RadioStatusTimings
{
    int pollMs = 30000;
    int timeoutMs = 12000;
};

// The radio's live state from the network's status endpoint. Polled every 30 s while a radio
// channel is open; a failed poll keeps the last status.
class RadioStatusNotifier : public ValueNotifier<RadioStatusState>
{
public:
    explicit RadioStatusNotifier(QNetworkAccessManager *network = nullptr, QString webApiBase = {},
                                 RadioStatusTimings timings = {}, QObject *parent = nullptr);
    ~RadioStatusNotifier() override;

    QCoro::Task<> refresh(bool showLoading = true);
    // Refreshes at once and then every 30 s (quietly), unless polling already.
    void startPolling();
    void stopPolling();
    bool polling() const { return m_refreshTimer.isActive(); }

    QTimer &refreshTimer() { return m_refreshTimer; }

private:
    QNetworkAccessManager *m_network;
    QString m_base;
    RadioStatusTimings m_timings;
    QTimer m_refreshTimer;
    bool m_inFlight = false;
};

// The DJ on the air: the status's live streamer when it names one, else the one the radio bot
// announced in the radio channel. Other features read it through isLiveDj (who may launch song
// polls, who wears the "DJ" badge).
class LiveDjNotifier : public ValueNotifier<std::optional<QString>>
{
public:
    explicit LiveDjNotifier(QObject *parent = nullptr);

    // The status's name, trimmed; empty counts as none.
    void setFromStatus(const std::optional<QString> &name);
    // What a bot line said (none: no event).
    void onBotEvent(const RadioBotLines::DjPresenceEvent &event);
    // The nick is the live DJ's (trimmed, any letter case).
    bool isLiveDj(const QString &nick) const;
    std::optional<QString> statusName() const { return m_statusName; }
    std::optional<QString> botName() const { return m_botName; }

private:
    void recompute();

    std::optional<QString> m_statusName;
    std::optional<QString> m_botName;
};

// emoji -> nicks that chose it
using SongReactions = QHash<QString, QSet<QString>>;

// A vote on the next song, as every client in the radio channel keeps it.
struct SongPoll
{
    QString id;
    QString creator; // normalised nick
    QStringList options;
    QDateTime endsAt;
    QMap<QString, int> votes; // normalised nick -> option index
    bool ended = false;

    // Votes per option (indices outside the options count in the total only).
    QList<int> optionVotes() const;
    int totalVotes() const { return int(votes.size()); }
    // The option with most votes, the lower index on a tie; none without votes.
    std::optional<int> winner() const;
    bool operator==(const SongPoll &) const = default;
};

struct SongSocialState
{
    std::optional<QString> songKey;
    QString songTitle;
    // song key -> its reactions; reactionOrder lists the keys oldest first.
    QHash<QString, SongReactions> reactions;
    QStringList reactionOrder;
    std::optional<SongPoll> poll;
};

struct SongSocialTimings
{
    int rebroadcastMs = 15000;
    int throttleMs = 350;
};

class RadioProvider;

// The song now playing on the radio and what its listeners do with it: reactions, and votes
// on the next song launched by the live DJ or a channel operator. Every client keeps the same
// state from "+parlanet/song" TAGMSGs in the radio's social channel; a song that ends posts
// the summary of its reactions, a poll that closes posts its result.
class SongSocialNotifier : public ValueNotifier<SongSocialState>
{
public:
    static constexpr auto kTag = "+parlanet/song";
    static const QStringList &reactionEmojis();
    static constexpr int kSongKeyLength = 10;
    static constexpr int kMaxReactedSongs = 4;
    static constexpr int kMaxOptionLength = 80;

    // `radio` gives the social channel and the open channel; without it (tests) the social
    // channel is "#VexariaRadio".
    SongSocialNotifier(IRCService &service, RadioStatusNotifier &status,
                       LiveDjNotifier *liveDj = nullptr, RadioProvider *radio = nullptr,
                       SongSocialTimings timings = {}, QObject *parent = nullptr);
    ~SongSocialNotifier() override;

    // The song's display text: now-playing, else artist and title joined by " - ".
    static QString songTitleOf(const RadioStatus &status);
    // Lower-cased, trimmed, white space runs as one blank, SHA-1, the first 10 hex digits (what
    // other clients accept).
    static QString songKeyOf(const QString &title);
    // "🎵 Fin de «<title>» — 🔥 3 · ❤️ 1 (3 oyentes reaccionaron)"; empty without
    // reactions.
    static QString reactionSummary(const QString &title, const SongReactions &reactions);
    // "|", CR, LF and control characters as blanks, trimmed, blank runs as one, 80 at most.
    static QString cleanOption(const QString &text);
    // "🗳️ Votación terminada — ganó «…» con 2 de 3 votos." or "… sin votos."
    static QString pollResultLine(const SongPoll &poll);

    QString socialChannel() const;
    QString ownNick() const; // normalised; empty while not registered
    bool canSendTags() const;
    // The live DJ, or "~", "&", "@" or "%" in the social channel.
    bool canLaunchPoll(const QString &nick) const;
    bool isOwnPoll() const;
    std::optional<int> myVote() const;
    int reactionCount(const QString &emoji) const;
    bool reactedByMe(const QString &emoji) const;

    // The listener's actions; false when nothing was done.
    bool react(const QString &emoji);
    bool vote(int index);
    // "" on success, else the text to show.
    QString launchPoll(const QStringList &options, int minutes);
    void endPoll();
    // A closed poll's card goes away.
    void dismissPollResult();

    // One received "+parlanet/song" TAGMSG.
    void handleTag(const QString &channel, const QString &nick,
                   const QHash<QString, QString> &tags);

    // For tests: the clock.
    void setClock(std::function<QDateTime()> now) { m_now = std::move(now); }
    QTimer &rebroadcastTimer() { return m_rebroadcastTimer; }
    QTimer &closeTimer() { return m_closeTimer; }

private:
    void onStatus();
    void onOpenChannel();
    void applyReaction(const QString &key, const QString &emoji, const QString &nick, bool add);
    void setPoll(std::optional<SongPoll> poll);
    void closePoll();
    void broadcast();
    bool send(const QString &value);
    bool throttled();
    void receivePoll(const QString &nick, const QString &args);
    void receiveVote(const QString &nick, const QString &args);
    void receiveVotes(const QString &nick, const QString &args);

    IRCService &m_service;
    RadioStatusNotifier &m_radio;
    LiveDjNotifier *m_liveDj;
    RadioProvider *m_provider;
    SongSocialTimings m_timings;
    std::function<QDateTime()> m_now;
    QDateTime m_lastAction;
    QSet<QString> m_closedPolls;
    QString m_lastOpenChannel;
    QTimer m_rebroadcastTimer;
    QTimer m_closeTimer;
};
