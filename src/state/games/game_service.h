#pragma once

#include "base/listener_list.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class AppState;
class GameHost;
class IRCService;

// The latest known state of one channel game. For a state from the network the host is the
// sender of the tag message, never a field of the payload.
struct GameRecord
{
    QString id;
    QString host;
    QString kind;
    QJsonObject state;
    QDateTime receivedAt;
};

// The channel games that travel as "+data" tag messages. One per app, shared by every screen.
// This client hosts at most one trivia or hangman per channel; dice are a single throw.
class GameService : public QObject
{
    Q_OBJECT

public:
    struct Timings
    {
        int republishMs = 10'000;
        int triviaAnswerMs = 20'000;
        int triviaPauseMs = 5'000;
        int hangmanIdleMs = 300'000;
    };

    static GameService &of(AppState &app);
    explicit GameService(QObject *parent = nullptr);
    ~GameService() override;

    void attach(IRCService *irc);
    void setClock(std::function<QDateTime()> now) { m_now = std::move(now); }
    QDateTime now() const { return m_now(); }
    void setTimings(const Timings &t) { m_timings = t; }
    const Timings &timings() const { return m_timings; }
    // Tests fix the hangman word; the default draws one from the list.
    void setWordPicker(std::function<QString()> pick) { m_pickWord = std::move(pick); }

    std::optional<GameRecord> visibleGame(const QString &channel) const;
    // The channel's last dice throw, unless it was closed; a throw never replaces a game.
    std::optional<GameRecord> lastThrow(const QString &channel) const;
    static bool isEnded(const GameRecord &record);
    bool gameRunning(const QString &channel) const;
    bool isHosting(const QString &channel) const;
    bool hasAnswered(const GameRecord &record) const;
    bool mayLaunch(const QString &channel) const;
    // Whether the user's moves can reach the game now: ours, or we are in its channel.
    bool canPlay(const QString &channel) const;

    void sendAction(const QString &channel, const QJsonObject &action);
    void postState(const QString &channel, const QString &id, const QString &kind,
                   const QJsonObject &state);
    bool startTrivia(const QString &channel, int rounds);
    bool startHangman(const QString &channel);
    void rollDice(const QString &channel, int count = 2);
    void stopGame(const QString &channel);
    void dismiss(const QString &channel);
    // Starts a trivia (rounds) or a hangman (no rounds) after the start checks; a refusal is
    // told through `notice`.
    void launch(const QString &channel, std::optional<int> triviaRounds,
                const std::function<void(const QString &)> &notice);

    // The channel games command; the first argument chooses. Notices go through `notice`,
    // the games menu (no or an unknown argument) through `openMenu`.
    void handleGamesCommand(const QString &channel, const QStringList &args,
                            const std::function<void(const QString &)> &notice,
                            const std::function<void()> &openMenu);

    static QString newGameId();

    // A host's end: its timers stop and it is dropped; its last record stays.
    void finishHost(GameHost *host);

Q_SIGNALS:
    void changed();

private:
    void onGameData(const QString &channel, const QString &sender,
                    const QHash<QString, QString> &data);
    QString ownNick() const;
    bool registerHost(GameHost *host);
    bool inChannel(const QString &channel) const;
    // A trivia or hangman record that still counts as running here.
    bool runningRecord(const QString &key) const;
    void detachFrom(IRCService &irc);
    void onChannelChanged(const QString &key);
    void onPlayerLeft(const QString &channel, const QString &nick);

    QPointer<IRCService> m_irc;
    QHash<QString, GameRecord> m_records;
    QHash<QString, GameRecord> m_throws;
    QHash<QString, QString> m_dismissed;
    QHash<QString, QString> m_dismissedThrows;
    QHash<QString, GameHost *> m_hosts;
    QHash<QString, QSet<QString>> m_answered;
    // Channels with a game where we were last seen out (parted, kicked, disconnected).
    QSet<QString> m_outOf;
    Timings m_timings;
    std::function<QString()> m_pickWord;
    std::function<QDateTime()> m_now = [] { return QDateTime::currentDateTimeUtc(); };
};
