#pragma once

#include "base/listener_list.h"
#include "base/timestamp.h"
#include "services/radio/radio_web.h"
#include "state/app/state_notifier.h"
#include "state/radio/radio_bot_lines.h"

#include <QHash>
#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QTimer>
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

struct SongSocialState
{
    std::optional<QString> songKey;
    QString songTitle;
    // song key -> its reactions
    QHash<QString, SongReactions> reactions;
    // The current poll as the radio feature keeps it.
    std::optional<QJsonObject> poll;
};

// The song now playing on the radio and the listeners' reactions to it. Follows the radio
// status: a new song on the air summarises the reactions to the one before into the radio's
// channel and keeps only the new song's reactions.
class SongSocialNotifier : public ValueNotifier<SongSocialState>
{
public:
    SongSocialNotifier(IRCService &service, RadioStatusNotifier &radio, QObject *parent = nullptr);
    ~SongSocialNotifier() override;

    // The song's display text: now-playing, else artist and title joined by " - ".
    static QString songTitleOf(const RadioStatus &status);
    // Lower-cased, trimmed, white space runs as one blank, SHA-1, the first 10 hex digits (what
    // other clients accept).
    static QString songKeyOf(const QString &title);
    static constexpr int kSongKeyLength = 10;
    // "🎵 Fin de «<title>» — 🔥 3 · ❤️ 1 (3 oyentes reaccionaron)"; empty without
    // reactions.
    static QString reactionSummary(const QString &title, const SongReactions &reactions);

    // The "+parlanet/song" tags the service receives (channel, nick, tags), for the radio
    // feature's handler.
    ListenerList<QString, QString, QHash<QString, QString>> songTagsReceived;

    QTimer &rebroadcastTimer() { return m_rebroadcastTimer; }
    QTimer &closeTimer() { return m_closeTimer; }

private:
    void onStatus();

    IRCService &m_service;
    RadioStatusNotifier &m_radio;
    QTimer m_rebroadcastTimer;
    QTimer m_closeTimer;
};
