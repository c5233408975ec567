#pragma once

#include "base/listener_list.h"
#include "base/timestamp.h"
#include "state/app/state_notifier.h"

#include <QHash>
#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <optional>

class IRCService;

// The radio station's status as its web endpoint reports it.
struct RadioStatus
{
    bool ok = false;
    qint64 fetchedAt = 0;
    std::optional<QString> error;
    QString channel = QStringLiteral("#VexariaRadio");
    bool isLive = false;
    QString streamerName;
    QString nowPlaying;
    QString artist;
    QString title;
    bool isRequest = false;
    std::optional<QString> playingNext;

    bool operator==(const RadioStatus &) const = default;
};

struct RadioStatusState
{
    std::optional<RadioStatus> status;
    bool loading = false;
    std::optional<QString> error;
    std::optional<Timestamp> lastUpdated;
};

// The radio's current status; the radio feature refreshes it on its timer.
class RadioStatusNotifier : public ValueNotifier<RadioStatusState>
{
public:
    explicit RadioStatusNotifier(QObject *parent = nullptr);
    ~RadioStatusNotifier() override;

    QTimer &refreshTimer() { return m_refreshTimer; }

private:
    QTimer m_refreshTimer;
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
    // Lower-cased, trimmed, white space runs as one blank, SHA-1, the first 10 hex digits (what other clients accept).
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
