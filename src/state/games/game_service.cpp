#include "state/games/game_service.h"

#include "services/irc/irc_service.h"
#include "state/app/app_state.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

namespace {

const QString kStateKey = QStringLiteral("+parlanet/game");
constexpr qint64 kStaleSecs = 40;
constexpr int kMaxDice = 5;
constexpr qsizetype kMaxIdLength = 16;

// Peers may send anything: a dice state is a short list of small integers.
bool validDiceState(const QJsonObject &st)
{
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

} // namespace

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
    if (m_irc)
        m_irc->gameDataListeners.remove(m_listener);
}

void GameService::attach(IRCService *irc)
{
    if (irc == m_irc)
        return;
    if (m_irc)
        m_irc->gameDataListeners.remove(m_listener);
    m_irc = irc;
    if (irc) {
        m_listener =
            irc->gameDataListeners.add(this, [this](const QString &channel, const QString &sender,
                                                    const QHash<QString, QString> &data) {
                onGameData(channel, sender, data);
            });
    }
}

QString GameService::ownNick() const
{
    return m_irc ? m_irc->nick() : QString();
}

QString GameService::newGameId()
{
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
    // Actions only matter to a host; no kind is hosted here yet.
    const auto it = data.constFind(kStateKey);
    if (it == data.constEnd())
        return;
    const QJsonDocument doc = QJsonDocument::fromJson(it.value().toUtf8());
    if (!doc.isObject())
        return;
    const QJsonObject d = doc.object();
    const QJsonValue idValue = d.value(QStringLiteral("id"));
    const QJsonValue kindValue = d.value(QStringLiteral("k"));
    const QJsonValue st = d.value(QStringLiteral("st"));
    if (!idValue.isString() || !kindValue.isString() || !st.isObject())
        return;
    const QString id = idValue.toString();
    const QString kind = kindValue.toString();
    if (id.isEmpty() || id.size() > kMaxIdLength)
        return;
    if (kind == QLatin1String("dice") && !validDiceState(st.toObject()))
        return;
    // Only the nick that started a game may update it.
    const auto present = m_records.constFind(key);
    if (present != m_records.constEnd() && present->id == id &&
        present->host.compare(sender, Qt::CaseInsensitive) != 0)
        return;
    m_records.insert(key, {id, sender, kind, st.toObject(), m_now()});
    Q_EMIT changed();
}

std::optional<GameRecord> GameService::visibleGame(const QString &channel) const
{
    const QString key = channel.toLower();
    const auto it = m_records.constFind(key);
    if (it == m_records.constEnd())
        return std::nullopt;
    if (m_dismissed.value(key) == it->id)
        return std::nullopt;
    if (isEnded(*it) || it->kind == QLatin1String("dice"))
        return *it;
    if (it->receivedAt.secsTo(m_now()) > kStaleSecs && !isHosting(channel))
        return std::nullopt;
    return *it;
}

bool GameService::isEnded(const GameRecord &record)
{
    return record.state.value(QStringLiteral("end")).toBool(false);
}

bool GameService::gameRunning(const QString &channel) const
{
    const std::optional<GameRecord> r = visibleGame(channel);
    return r && !isEnded(*r) && r->kind != QLatin1String("dice");
}

void GameService::postState(const QString &channel, const QString &id, const QString &kind,
                            const QJsonObject &state)
{
    const QString nick = ownNick();
    m_records.insert(channel.toLower(), {id, nick, kind, state, m_now()});
    Q_EMIT changed();
    if (!m_irc)
        return;
    QJsonObject d;
    d.insert(QStringLiteral("id"), id);
    d.insert(QStringLiteral("h"), nick);
    d.insert(QStringLiteral("k"), kind);
    d.insert(QStringLiteral("st"), state);
    m_irc->sendGameData(channel, kStateKey,
                        QString::fromUtf8(QJsonDocument(d).toJson(QJsonDocument::Compact)));
}

void GameService::rollDice(const QString &channel, int count)
{
    count = std::clamp(count, 1, kMaxDice);
    QRandomGenerator rng = QRandomGenerator::securelySeeded();
    QJsonArray vals;
    for (int i = 0; i < count; ++i)
        vals.append(int(rng.bounded(1, 7)));
    QJsonObject st;
    st.insert(QStringLiteral("vals"), vals);
    st.insert(QStringLiteral("end"), true);
    postState(channel, newGameId(), QStringLiteral("dice"), st);
}

void GameService::dismiss(const QString &channel)
{
    const QString key = channel.toLower();
    const auto it = m_records.constFind(key);
    if (it == m_records.constEnd())
        return;
    m_dismissed.insert(key, it->id);
    Q_EMIT changed();
}

void GameService::handleGamesCommand(const QString &channel, const QStringList &args,
                                     const std::function<void(const QString &)> &notice,
                                     const std::function<void()> &openMenu)
{
    const QString choice = args.isEmpty() ? QString() : args.at(0).toLower();
    std::optional<int> number;
    if (args.size() > 1) {
        bool ok = false;
        const int n = args.at(1).toInt(&ok);
        if (ok)
            number = n;
    }
    if (choice == QLatin1String("dados"))
        return rollDice(channel, number.value_or(2));
    if (choice == QLatin1String("parar") || choice == QLatin1String("stop"))
        return notice(QStringLiteral("No diriges ninguna partida en este canal"));
    if (choice == QLatin1String("trivial") || choice == QLatin1String("ahorcado"))
        return notice(QStringLiteral("El trivial y el ahorcado aún no están disponibles"));
    openMenu();
}
