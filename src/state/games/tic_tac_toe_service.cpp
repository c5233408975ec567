/*
 * Keeps this client's copy of each tic-tac-toe game in a table by id and keeps it in step with the
 * opponent's through short text commands such as "move:<id>:4". Local calls change the table and
 * send a command; commands that come in through the listener set by attach() go to onCommand(),
 * which checks them against the stored game. Both paths judge the board with evaluate() and emit
 * changed(), so no result is ever sent.
 */
#include "state/games/tic_tac_toe_service.h"

#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/games/game_service.h"

int TicTacToeGame::filled() const
{
    return int(std::count_if(board.begin(), board.end(), [](QChar c) { return !c.isNull(); }));
}

bool TicTacToeGame::myTurn() const
{
    // X always opens, so an even number of marks means X is to move. With 3 marks on the board (X,
    // O, X) it is O's turn.
    return status == TttStatus::playing && ((filled() % 2 == 0) == iAmX);
}

TicTacToeService &TicTacToeService::of(AppState &app)
{
    // The service is made on first use as a direct child of the app state, which then owns it and
    // is where later calls find it.
    if (auto *s = app.findChild<TicTacToeService *>(QString(), Qt::FindDirectChildrenOnly))
        return *s;
    return *new TicTacToeService(&app);
}

TicTacToeService::TicTacToeService(QObject *parent)
    : QObject(parent)
{}

TicTacToeService::~TicTacToeService()
{
    if (m_irc)
        m_irc->tttDataListeners.remove(m_listener);
}

void TicTacToeService::attach(IRCService *irc)
{
    // Attaching the same connection again must not add a second listener, or each command would be
    // handled twice. A null connection only detaches.
    if (irc == m_irc)
        return;
    if (m_irc)
        m_irc->tttDataListeners.remove(m_listener);
    m_irc = irc;
    if (irc)
        m_listener =
            irc->tttDataListeners.add(this, [this](const QString &sender, const QString &command) {
                onCommand(sender, command);
            });
}

std::optional<TicTacToeGame> TicTacToeService::game(const QString &id) const
{
    const auto it = m_games.constFind(id);
    return it == m_games.constEnd() ? std::nullopt : std::optional(*it);
}

bool TicTacToeService::send(const QString &nick, const QString &command)
{
    return m_irc && m_irc->sendTttData(nick, command);
}

std::optional<TicTacToeGame> TicTacToeService::invite(const QString &nick)
{
    const QString n = nick.trimmed();
    if (!m_irc || n.isEmpty())
        return std::nullopt;
    const QString id = GameService::newGameId();
    // Sent before anything is stored, so an invitation that can't go out leaves no waiting game
    // behind.
    if (!send(n, QStringLiteral("invite:") + id))
        return std::nullopt;
    TicTacToeGame g;
    g.id = id;
    g.opponent = n;
    g.iAmX = true;
    m_games.insert(id, g);
    Q_EMIT changed();
    return g;
}

void TicTacToeService::accept(const QString &nick, const QString &id)
{
    send(nick, QStringLiteral("accept:") + id);
    // iAmX stays false: whoever accepts plays O and waits for the inviter's first move.
    TicTacToeGame g;
    g.id = id;
    g.opponent = nick;
    g.status = TttStatus::playing;
    m_games.insert(id, g);
    Q_EMIT changed();
    Q_EMIT started(id);
}

void TicTacToeService::decline(const QString &nick, const QString &id)
{
    send(nick, QStringLiteral("decline:") + id);
}

bool TicTacToeService::move(const QString &id, int cell)
{
    auto it = m_games.find(id);
    // myTurn() also demands a game in play, so waiting and finished games are refused here too.
    // Cells run from 0 to 8.
    if (it == m_games.end() || !it->myTurn() || cell < 0 || cell > 8 || !it->board[cell].isNull())
        return false;
    it->board[cell] = it->mySymbol();
    send(it->opponent, QStringLiteral("move:%1:%2").arg(id).arg(cell));
    evaluate(*it);
    Q_EMIT changed();
    return true;
}

void TicTacToeService::resign(const QString &id)
{
    auto it = m_games.find(id);
    // An invitation still waiting for its answer is not finished, so it can be resigned as well.
    if (it == m_games.end() || it->finished())
        return;
    send(it->opponent, QStringLiteral("resign:") + id);
    it->status = TttStatus::resigned;
    Q_EMIT changed();
}

void TicTacToeService::evaluate(TicTacToeGame &g)
{
    // Cells are numbered row by row: three rows, three columns, then the two diagonals.
    static const int lines[8][3] = {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}, {0, 3, 6},
                                    {1, 4, 7}, {2, 5, 8}, {0, 4, 8}, {2, 4, 6}};
    for (const auto &l : lines) {
        const QChar c = g.board[l[0]];
        if (!c.isNull() && g.board[l[1]] == c && g.board[l[2]] == c) {
            g.winLine = {l[0], l[1], l[2]};
            g.status = c == g.mySymbol() ? TttStatus::won : TttStatus::lost;
            return;
        }
    }
    // Tested only after the lines, so a ninth mark that completes one is a win, not a draw.
    if (g.filled() == 9)
        g.status = TttStatus::draw;
}

void TicTacToeService::onCommand(const QString &sender, const QString &command)
{
    const QStringList f = command.split(u':');
    if (f.size() < 2)
        return;
    const QString &verb = f.at(0);
    const QString &id = f.at(1);
    if (id.isEmpty() || id.size() > kMaxIdLength)
        return;
    auto it = m_games.find(id);
    if (verb == QLatin1String("invite")) {
        // Nothing is stored for an invitation; the game enters the table in accept(). One that
        // repeats a known id is dropped, so it can't reset a running game.
        if (it == m_games.end())
            Q_EMIT invited(sender, id);
        return;
    }
    // From here on only the opponent of that game is heard, whatever the case of the nick.
    if (it == m_games.end() || it->opponent.compare(sender, Qt::CaseInsensitive) != 0)
        return;
    if (verb == QLatin1String("accept") && it->status == TttStatus::waiting) {
        it->status = TttStatus::playing;
        Q_EMIT changed();
        Q_EMIT started(id);
    } else if (verb == QLatin1String("decline") && it->status == TttStatus::waiting) {
        it->status = TttStatus::declined;
        Q_EMIT changed();
    } else if (verb == QLatin1String("resign") && !it->finished()) {
        it->status = TttStatus::opponentLeft;
        // The status from here on is a finished one, so later commands for this game match no
        // branch.
        Q_EMIT changed();
    } else if (verb == QLatin1String("move") && it->status == TttStatus::playing && !it->myTurn() &&
               f.size() >= 3) {
        bool ok = false;
        const int cell = f.at(2).toInt(&ok);
        // A cell that is no number, off the board or taken is ignored and the turn stays theirs.
        if (!ok || cell < 0 || cell > 8 || !it->board[cell].isNull())
            return;
        it->board[cell] = it->theirSymbol();
        evaluate(*it);
        Q_EMIT changed();
    }
}

QString TicTacToeService::statusText(const TicTacToeGame &g)
{
    switch (g.status) {
    case TttStatus::waiting:
        return QStringLiteral("Esperando a que %1 acepte…").arg(g.opponent);
    case TttStatus::playing:
        // The two-value arg() fills both places in one pass, so a "%2" inside a nick is left as it
        // is.
        return g.myTurn() ? QStringLiteral("Tu turno (%1)").arg(g.mySymbol())
                          : QStringLiteral("Turno de %1 (%2)").arg(g.opponent, g.theirSymbol());
    case TttStatus::won:
        return QStringLiteral("🏆 ¡Has ganado!");
    case TttStatus::lost:
        return QStringLiteral("Ha ganado %1").arg(g.opponent);
    case TttStatus::draw:
        return QStringLiteral("🤝 Empate");
    case TttStatus::declined:
        return QStringLiteral("%1 ha rechazado la partida").arg(g.opponent);
    case TttStatus::resigned:
        return QStringLiteral("Te has retirado");
    case TttStatus::opponentLeft:
        return QStringLiteral("%1 se ha retirado").arg(g.opponent);
    }
    return {};
}
