#pragma once

#include "base/listener_list.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class AppState;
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
// Only dice are thrown here yet; other kinds from the network are kept but not hosted.
class GameService : public QObject
{
    Q_OBJECT

public:
    static GameService &of(AppState &app);
    explicit GameService(QObject *parent = nullptr);
    ~GameService() override;

    void attach(IRCService *irc);
    void setClock(std::function<QDateTime()> now) { m_now = std::move(now); }
    QDateTime now() const { return m_now(); }

    std::optional<GameRecord> visibleGame(const QString &channel) const;
    static bool isEnded(const GameRecord &record);
    bool gameRunning(const QString &channel) const;
    bool isHosting(const QString &) const { return false; }

    void postState(const QString &channel, const QString &id, const QString &kind,
                   const QJsonObject &state);
    void rollDice(const QString &channel, int count = 2);
    void dismiss(const QString &channel);

    // The channel games command; the first argument chooses. Notices go through `notice`,
    // the games menu (no or an unknown argument) through `openMenu`.
    void handleGamesCommand(const QString &channel, const QStringList &args,
                            const std::function<void(const QString &)> &notice,
                            const std::function<void()> &openMenu);

    static QString newGameId();

Q_SIGNALS:
    void changed();

private:
    void onGameData(const QString &channel, const QString &sender,
                    const QHash<QString, QString> &data);
    QString ownNick() const;

    QPointer<IRCService> m_irc;
    ListenerHandle m_listener = 0;
    QHash<QString, GameRecord> m_records;
    QHash<QString, QString> m_dismissed;
    std::function<QDateTime()> m_now = [] { return QDateTime::currentDateTimeUtc(); };
};
