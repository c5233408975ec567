#pragma once

#include "base/listener_list.h"
#include "models/app_enums.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <array>
#include <optional>

class AppState;
class IRCService;



struct TicTacToeGame
{
    QString id;
    QString opponent;
    bool iAmX = false;
    std::array<QChar, 9> board{}; // 'X', 'O' or null
    TttStatus status = TttStatus::waiting;
    QList<int> winLine;

    QChar mySymbol() const { return iAmX ? u'X' : u'O'; }
    QChar theirSymbol() const { return iAmX ? u'O' : u'X'; }
    int filled() const;
    bool myTurn() const;
    bool finished() const { return status != TttStatus::waiting && status != TttStatus::playing; }
};

// Private two-player games: every command is a private tag message to the other nick, and each
// side keeps and judges its own board.
class TicTacToeService : public QObject
{
    Q_OBJECT

public:
    static TicTacToeService &of(AppState &app);
    explicit TicTacToeService(QObject *parent = nullptr);
    ~TicTacToeService() override;

    void attach(IRCService *irc);
    std::optional<TicTacToeGame> game(const QString &id) const;

    std::optional<TicTacToeGame> invite(const QString &nick);
    void accept(const QString &nick, const QString &id);
    void decline(const QString &nick, const QString &id);
    bool move(const QString &id, int cell);
    void resign(const QString &id);

    // What the game dialog shows as its status line.
    static QString statusText(const TicTacToeGame &game);

    static constexpr qsizetype kMaxIdLength = 16;

Q_SIGNALS:
    void changed();
    // A challenge for a game id we don't know yet.
    void invited(const QString &nick, const QString &id);
    // A game began: the other side accepted ours, or we accepted theirs.
    void started(const QString &id);

private:
    void onCommand(const QString &sender, const QString &command);
    bool send(const QString &nick, const QString &command);
    static void evaluate(TicTacToeGame &game);

    QPointer<IRCService> m_irc;
    ListenerHandle m_listener = 0;
    QHash<QString, TicTacToeGame> m_games;
};
