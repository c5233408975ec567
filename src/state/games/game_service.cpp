/*
 * Keeps the latest known game state per lower-cased channel name and turns local moves and
 * received tag messages into changes of it. Received data enters through onGameData: an action
 * goes to the local host of that channel, a state is checked and stored as a record. Outgoing
 * states go through postState, which stores them in the same tables before sending, so our own
 * games and those of others are read alike through visibleGame and lastThrow. changed() tells
 * readers to look again. A trivia or hangman needs a connection from attach before it can start; a
 * dice throw works without one but stays local.
 */
#include "state/games/game_service.h"

#include "services/irc/irc_service.h"
#include "state/app/app_state.h"
#include "state/games/game_data.h"
#include "state/games/hangman_host.h"
#include "state/games/trivia_host.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

namespace {

const QString kStateKey = QStringLiteral("+parlanet/game");
const QString kActionKey = QStringLiteral("+parlanet/gact");
// Another host's running record older than this no longer counts as running, so it leaves the card
// and a new game may start. Ended records and games hosted here do not go stale.
constexpr qint64 kStaleSecs = 40;
constexpr int kMaxDice = 5;
// Our own ids have 6 characters; a longer one from another client is taken up to this size.
constexpr qsizetype kMaxIdLength = 16;

// Peers may send anything: a dice state is a short list of small integers.
bool validDiceState(const QJsonObject &st)
{
    // A missing key gives an undefined value, which fails the array test too.
    const QJsonValue vals = st.value(QStringLiteral("vals"));
    if (!vals.isArray())
        return false;
    const QJsonArray a = vals.toArray();
    if (a.isEmpty() || a.size() > kMaxDice)
        return false;
    for (const QJsonValue &v : a) {
        if (!v.isDouble())
            return false;
    }
    return true;
}

// A trivia question always comes with four text options.
bool validTriviaState(const QJsonObject &st)
{
    // A state without options is valid: there is none to offer between two questions or at the
    // end.
    if (!st.contains(QStringLiteral("o")))
        return true;
    const QJsonValue o = st.value(QStringLiteral("o"));
    if (!o.isArray() || o.toArray().size() != 4)
        return false;
    for (const QJsonValue &v : o.toArray()) {
        if (!v.isString())
            return false;
    }
    return true;
}

// Broken JSON and JSON that is not an object both come back as an empty object, so callers need no
// error branch: their look-up of "id" just finds nothing.
QJsonObject decodeObject(const QString &json)
{
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8());
    return doc.isObject() ? doc.object() : QJsonObject();
}

} // namespace

// The service is created on first use as a child of the app object, which owns it and deletes it.
// Later calls find that same child.
GameService &GameService::of(AppState &app)
{
    if (auto *s = app.findChild<GameService *>(QString(), Qt::FindDirectChildrenOnly))
        return *s;
    return *new GameService(&app);
}

GameService::GameService(QObject *parent)
    : QObject(parent)
{}

GameService::~GameService()
{
    // Hosts are children; they must not publish while the service goes.
    for (GameHost *host : std::as_const(m_hosts))
        host->close();
    // The listeners capture this, so they must leave a connection that outlives the service. If
    // the connection went first, the QPointer is already null.
    if (m_irc)
        detachFrom(*m_irc);
}

// Mirrors attach: each list that attach adds to needs its line here, or a callback would reach a
// service that has moved on or is gone.
void GameService::detachFrom(IRCService &irc)
{
    irc.gameDataListeners.removeAll(this);
    irc.channelListeners.removeAll(this);
    irc.membershipListeners.removeAll(this);
    irc.userGoneListeners.removeAll(this);
    irc.disconnectedListeners.removeAll(this);
}

void GameService::attach(IRCService *irc)
{
    // Attaching the same connection twice must not register the listeners twice. A null connection
    // only detaches; records and hosts stay as they are.
    if (irc == m_irc)
        return;
    if (m_irc)
        detachFrom(*m_irc);
    m_irc = irc;
    if (!irc)
        return;
    irc->gameDataListeners.add(
        this, [this](const QString &channel, const QString &sender,
                     const QHash<QString, QString> &data) { onGameData(channel, sender, data); });
    irc->channelListeners.add(this, [this](const QString &key) { onChannelChanged(key); });
    // A lost connection means we are in no channel, so each channel with a record is marked as
    // out. onChannelChanged takes the mark away once it finds us joined again.
    irc->disconnectedListeners.add(this, [this] {
        for (auto it = m_records.cbegin(); it != m_records.cend(); ++it)
            m_outOf.insert(it.key());
        Q_EMIT changed();
    });
    irc->membershipListeners.add(this,
                                 [this](const QString &channel, const QString &nick, bool joined) {
                                     if (!joined)
                                         onPlayerLeft(channel, nick);
                                 });
    irc->userGoneListeners.add(this, [this](const QString &nick) {
        // This event names no channel, so each record is tried. The keys are copied first because
        // onPlayerLeft removes entries from m_records during the loop.
        const QStringList channels = m_records.keys();
        for (const QString &key : channels)
            onPlayerLeft(key, nick);
    });
}

void GameService::onChannelChanged(const QString &key)
{
    // Only our own leaving or joining again changes what the card's controls can do; the
    // channel's other changes (members coming and going) leave the card as it is.
    const QString k = key.toLower();
    if (m_records.contains(k)) {
        const bool out = !inChannel(k);
        if (out != m_outOf.contains(k)) {
            if (out)
                m_outOf.insert(k);
            else
                m_outOf.remove(k);
            Q_EMIT changed();
        }
    }
    // Gone from the channel (part or kick): a game we host there can reach nobody, and every
    // state it sent would come back refused.
    GameHost *host = m_hosts.value(k);
    // The test is whether the channel's chat still exists, not whether we are joined, so a hosted
    // game lives on while its chat is kept.
    if (!host || !m_irc || m_irc->chat(IRCService::normalizeChannel(key)))
        return;
    finishHost(host);
}

void GameService::onPlayerLeft(const QString &channel, const QString &nick)
{
    // The host of a running game left: nobody judges it any more, so it stops showing.
    const QString key = channel.toLower();
    // An ended record stays so that its result can still be read, and our own game is left to its
    // host object. The end test must come first, as the later ones read the record.
    const auto it = m_records.constFind(key);
    if (it == m_records.constEnd() || isHosting(key) || isEnded(*it) ||
        it->host.compare(nick, Qt::CaseInsensitive) != 0)
        return;
    m_records.remove(key);
    Q_EMIT changed();
}

QString GameService::ownNick() const
{
    return m_irc ? m_irc->nick() : QString();
}

QString GameService::newGameId()
{
    // Six characters out of 36 give about 2.2 billion ids, so repeats are not checked for. The id
    // ties actions, answers and dismissals to one game.
    static const QString digits = QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyz");
    QString id;
    for (int i = 0; i < 6; ++i)
        id += digits.at(int(QRandomGenerator::global()->bounded(36)));
    return id;
}

void GameService::onGameData(const QString &channel, const QString &sender,
                             const QHash<QString, QString> &data)
{
    const QString key = channel.toLower();
    // A message with an action is dealt with here alone; a state in the same message is not read.
    const auto action = data.constFind(kActionKey);
    if (action != data.constEnd()) {
        // Only our own host judges actions, and only those for its present game.
        GameHost *host = m_hosts.value(key);
        const QJsonObject a = decodeObject(action.value());
        if (host && !host->closed() && a.value(QStringLiteral("id")).toString() == host->id())
            host->handleAction(sender, a);
        return;
    }
    const auto it = data.constFind(kStateKey);
    if (it == data.constEnd())
        return;
    const QJsonObject d = decodeObject(it.value());
    // Everything is checked before a table is touched, so a malformed state leaves the present
    // record as it was.
    const QJsonValue idValue = d.value(QStringLiteral("id"));
    const QJsonValue kindValue = d.value(QStringLiteral("k"));
    const QJsonValue st = d.value(QStringLiteral("st"));
    if (!idValue.isString() || !kindValue.isString() || !st.isObject())
        return;
    const QString id = idValue.toString();
    const QString kind = kindValue.toString();
    if (id.isEmpty() || id.size() > kMaxIdLength)
        return;
    // Dice need a valid list of values, trivia needs valid options, and hangman passes without a
    // further check, as hangmanView falls back to defaults. Any other kind is dropped.
    const bool dice = kind == QLatin1String("dice");
    if (dice ? !validDiceState(st.toObject())
             : kind != QLatin1String("hang") &&
                   (kind != QLatin1String("trivia") || !validTriviaState(st.toObject())))
        return;
    // Only the nick that started a game may update it.
    QHash<QString, GameRecord> &records = dice ? m_throws : m_records;
    // present is read again in the check on running games below. That holds because runningRecord
    // is true only when m_records has the key, and for a game that is not dice records is
    // m_records.
    const auto present = records.constFind(key);
    if (present != records.constEnd() && present->id == id &&
        present->host.compare(sender, Qt::CaseInsensitive) != 0)
        return;
    // One game per channel: while ours or another host's runs, a second host's game is not
    // taken, or the two would take turns on everyone's card.
    if (!dice && (isHosting(key) ||
                  (runningRecord(key) && present->host.compare(sender, Qt::CaseInsensitive) != 0)))
        return;
    // The sender is stored as the host whatever the payload claims, and the time is our own clock
    // at arrival, so the age of a record does not depend on the sender's clock.
    records.insert(key, {id, sender, kind, st.toObject(), m_now()});
    Q_EMIT changed();
}

// Expects a key already in lower case. A record received at 12:00:00 still counts at 12:00:40 but
// not at 12:00:41, unless we host the game. The age is worked out at each call; no signal marks
// the moment it runs out.
bool GameService::runningRecord(const QString &key) const
{
    const auto it = m_records.constFind(key);
    return it != m_records.constEnd() && !isEnded(*it) &&
           (it->receivedAt.secsTo(m_now()) <= kStaleSecs || isHosting(key));
}

std::optional<GameRecord> GameService::lastThrow(const QString &channel) const
{
    const QString key = channel.toLower();
    // A dismissal holds the id of one throw, so the next throw, with a new id, shows again.
    const auto it = m_throws.constFind(key);
    if (it == m_throws.constEnd() || m_dismissedThrows.value(key) == it->id)
        return std::nullopt;
    return *it;
}

std::optional<GameRecord> GameService::visibleGame(const QString &channel) const
{
    const QString key = channel.toLower();
    // A running game keeps the card; a throw shows instead only of an ended game.
    std::optional<GameRecord> game;
    if (const auto it = m_records.constFind(key); it != m_records.constEnd() &&
                                                  m_dismissed.value(key) != it->id &&
                                                  (isEnded(*it) || runningRecord(key)))
        game = *it;
    if (game && !isEnded(*game))
        return game;
    const std::optional<GameRecord> dice = lastThrow(channel);
    // The later of the two wins, and a throw wins a tie. With a hangman ended at 12:00:10, a throw
    // at 12:00:20 is shown, but one from 12:00:05 leaves the hangman's result in place. Without a
    // game the throw is returned, or nothing if there is none.
    if (!game || (dice && game->receivedAt <= dice->receivedAt))
        return dice;
    return game;
}

bool GameService::isEnded(const GameRecord &record)
{
    // A missing "end", or one that is not a boolean, counts as still running.
    return record.state.value(QStringLiteral("end")).toBool(false);
}

bool GameService::isHosting(const QString &channel) const
{
    return m_hosts.contains(channel.toLower());
}

bool GameService::hasAnswered(const GameRecord &record) const
{
    // Answers are filed under id and round, as in "ab12cd:3", so the next round starts unanswered.
    // An answer under any nick of ours counts, so changing nick does not open the round again.
    const int round = record.state.value(QStringLiteral("round")).toInt();
    return !m_answered.value(QStringLiteral("%1:%2").arg(record.id).arg(round)).isEmpty();
}

bool GameService::mayLaunch(const QString &channel) const
{
    const QString key = channel.toLower();
    if (!key.startsWith(u'#'))
        return false;
    // A channel with one of these words in its name lets everyone start games, as "#juegos-es"
    // does; this is decided before the connection is looked at.
    for (const char *word : {"juego", "games", "trivial"}) {
        if (key.contains(QLatin1String(word)))
            return true;
    }
    const QString nick = ownNick();
    if (!m_irc || nick.isEmpty())
        return false;
    const ChatChannel *c = m_irc->chat(IRCService::normalizeChannel(channel));
    if (!c || !m_irc->isJoined(IRCService::normalizeChannel(channel)))
        return false;
    // Outside the game channels a role of half operator or higher is needed; voice or no role is
    // refused.
    const QString role = c->userRole(nick);
    return role == QLatin1String("@") || role == QLatin1String("%") || role == QLatin1String("~") ||
           role == QLatin1String("&");
}

void GameService::sendAction(const QString &channel, const QJsonObject &action)
{
    const std::optional<GameRecord> record = visibleGame(channel);
    if (!record || isEnded(*record))
        return;
    // The card may still show a game after we left its channel, where a move could no longer be
    // delivered.
    if (!canPlay(channel))
        return;
    GameHost *host = m_hosts.value(channel.toLower());
    // A move in our own game goes straight to the host object without the network. The ids are
    // compared because the card could be showing a different record.
    if (host && host->id() == record->id) {
        host->handleAction(ownNick(), action);
    } else {
        // The action's fields are copied in after the id, so an action must not bring an "id" of
        // its own.
        QJsonObject d{{QStringLiteral("id"), record->id}};
        for (auto it = action.constBegin(); it != action.constEnd(); ++it)
            d.insert(it.key(), it.value());
        m_irc->sendGameData(channel, kActionKey,
                            QString::fromUtf8(QJsonDocument(d).toJson(QJsonDocument::Compact)));
    }
    // Remembering the answer lets hasAnswered lock the options at once, before the host replies.
    // The record is a copy taken before the move, so the answer is filed under the round it was
    // given in even if our own host has moved on meanwhile.
    if (action.value(QStringLiteral("a")).toString() == QLatin1String("ans")) {
        const int round = record->state.value(QStringLiteral("round")).toInt();
        m_answered[QStringLiteral("%1:%2").arg(record->id).arg(round)].insert(ownNick());
        Q_EMIT changed();
    }
}

bool GameService::inChannel(const QString &channel) const
{
    return m_irc && m_irc->isJoined(IRCService::normalizeChannel(channel));
}

bool GameService::canPlay(const QString &channel) const
{
    return isHosting(channel) || inChannel(channel);
}

// Takes ownership of the host either way: a refused one is deleted here, so callers must not use
// the pointer afterwards.
bool GameService::registerHost(GameHost *host)
{
    const QString channel = host->channel();
    if (!m_irc || isHosting(channel) || gameRunning(channel) || !mayLaunch(channel)) {
        delete host;
        return false;
    }
    host->setParent(this);
    // The host is entered before begin(), which for hangman publishes at once, so that isHosting
    // is already true for whoever reacts to that first state.
    m_hosts.insert(channel.toLower(), host);
    host->begin();
    return true;
}

bool GameService::startTrivia(const QString &channel, int rounds)
{
    return registerHost(new TriviaHost(*this, channel, newGameId(), rounds));
}

bool GameService::startHangman(const QString &channel)
{
    const QStringList &words = hangmanWordList();
    // The list must hold at least one word, as bounded(n) picks an index from 0 to n - 1.
    const QString word =
        m_pickWord ? m_pickWord()
                   : words.at(int(QRandomGenerator::global()->bounded(quint32(words.size()))));
    return registerHost(new HangmanHost(*this, channel, newGameId(), word));
}

void GameService::finishHost(GameHost *host)
{
    host->close();
    const QString key = host->channel().toLower();
    // The entry is removed only if it still points to this host, so a successor under the same
    // channel would be kept.
    if (m_hosts.value(key) == host)
        m_hosts.remove(key);
    // A host can be finished while one of its own methods is still running; an immediate delete
    // would take the object away beneath it.
    host->deleteLater();
    Q_EMIT changed();
}

void GameService::stopGame(const QString &channel)
{
    GameHost *host = m_hosts.value(channel.toLower());
    if (!host)
        return;
    const QString nick = ownNick();
    // The order matters: stop() sets the result and its text, snapshot() reads them, and the final
    // state goes out before the host is dropped.
    host->stop(nick.isEmpty() ? QStringLiteral("el anfitrión") : nick);
    QJsonObject st = host->snapshot();
    // Set here too, so the record counts as ended whatever the host's snapshot says.
    st.insert(QStringLiteral("end"), true);
    postState(channel, host->id(), host->kind(), st);
    finishHost(host);
}

void GameService::launch(const QString &channel, std::optional<int> triviaRounds,
                         const std::function<void(const QString &)> &notice)
{
    if (gameRunning(channel))
        return notice(QStringLiteral("Ya hay una partida en marcha en este canal"));
    if (!mayLaunch(channel))
        return notice(
            QStringLiteral("Las partidas se lanzan en #juegos o en canales donde seas operador"));
    // registerHost repeats the checks above and also needs a connection, so "#juegos" without one
    // passes mayLaunch and ends in the general notice below.
    const bool started = triviaRounds ? startTrivia(channel, *triviaRounds) : startHangman(channel);
    if (!started)
        notice(QStringLiteral("No se pudo empezar la partida"));
}

bool GameService::gameRunning(const QString &channel) const
{
    // Goes by what the card shows, so a game the user closed or one that went stale does not count
    // as running.
    const std::optional<GameRecord> r = visibleGame(channel);
    return r && !isEnded(*r) && r->kind != QLatin1String("dice");
}

void GameService::postState(const QString &channel, const QString &id, const QString &kind,
                            const QJsonObject &state)
{
    // The record is stored and announced before the channel check, so our own card stays current
    // while we are offline. Each call also renews its time.
    const QString nick = ownNick();
    (kind == QLatin1String("dice") ? m_throws : m_records)
        .insert(channel.toLower(), {id, nick, kind, state, m_now()});
    Q_EMIT changed();
    // Out of the channel (a reconnect not yet rejoined) a state would be refused, and the
    // refusal read as one of our join; the next publication after the rejoin tells all.
    if (!inChannel(channel))
        return;
    QJsonObject d;
    d.insert(QStringLiteral("id"), id);
    // onGameData does not read this field; it goes by the sender of the message.
    d.insert(QStringLiteral("h"), nick);
    d.insert(QStringLiteral("k"), kind);
    d.insert(QStringLiteral("st"), state);
    m_irc->sendGameData(channel, kStateKey,
                        QString::fromUtf8(QJsonDocument(d).toJson(QJsonDocument::Compact)));
}

void GameService::rollDice(const QString &channel, int count)
{
    // A count of 0 rolls one die and a count of 9 rolls five, which keeps the list within what
    // validDiceState accepts.
    count = std::clamp(count, 1, kMaxDice);
    QRandomGenerator rng = QRandomGenerator::securelySeeded();
    QJsonArray vals;
    // The upper bound is exclusive, so this gives 1 to 6.
    for (int i = 0; i < count; ++i)
        vals.append(int(rng.bounded(1, 7)));
    QJsonObject st;
    st.insert(QStringLiteral("vals"), vals);
    // A throw is over as soon as it is made, so sendAction takes no moves for it.
    st.insert(QStringLiteral("end"), true);
    postState(channel, newGameId(), QStringLiteral("dice"), st);
}

void GameService::dismiss(const QString &channel)
{
    // Only the shown id is marked, so later states of the same game stay hidden while a new game
    // appears. Closing an ended game can bring up an older throw that was not closed itself.
    const std::optional<GameRecord> shown = visibleGame(channel);
    if (!shown)
        return;
    (shown->kind == QLatin1String("dice") ? m_dismissedThrows : m_dismissed)
        .insert(channel.toLower(), shown->id);
    Q_EMIT changed();
}

void GameService::handleGamesCommand(const QString &channel, const QStringList &args,
                                     const std::function<void(const QString &)> &notice,
                                     const std::function<void()> &openMenu)
{
    const QString choice = args.isEmpty() ? QString() : args.at(0).toLower();
    // Stays empty when the second argument is missing or not a number, and each choice then uses
    // its own default: "dados x" rolls two dice.
    std::optional<int> number;
    if (args.size() > 1) {
        bool ok = false;
        const int n = args.at(1).toInt(&ok);
        if (ok)
            number = n;
    }
    if (choice == QLatin1String("dados"))
        return rollDice(channel, number.value_or(2));
    if (choice == QLatin1String("parar") || choice == QLatin1String("stop")) {
        // Only a game hosted by this client can be stopped from here.
        if (isHosting(channel))
            return stopGame(channel);
        return notice(QStringLiteral("No diriges ninguna partida en este canal"));
    }
    if (choice == QLatin1String("trivial"))
        return launch(channel, number.value_or(10), notice);
    if (choice == QLatin1String("ahorcado"))
        return launch(channel, std::nullopt, notice);
    openMenu();
}
