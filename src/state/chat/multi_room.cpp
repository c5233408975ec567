/*
 * Creates a chat room over IRC, with its key, modes and invitations, and finds users to invite
 * through a WHO query. The helpers check or derive the single values; create checks everything
 * before the first command goes out and reports through an Outcome. MultiRoomSearch runs one query
 * at a time, which ends with an answer, a time-out or stop(), and a generation number keeps late
 * callbacks of an earlier search from touching a newer one.
 */
#include "multi_room.h"

#include "base/log.h"
#include "services/irc/irc_service.h"
#include "state/chat/chat_screen_state.h"
#include "state/composer/composer_actions.h"

#include <QDateTime>
#include <QTimer>
#include <algorithm>

namespace MultiRoom {

QString generateKey(QRandomGenerator &rng)
{
    QString key;
    key.reserve(kKeyLength);
    // bounded(n) gives 0 to n - 1, so the index always lies within the alphabet.
    for (int i = 0; i < kKeyLength; ++i)
        key.append(kKeyAlphabet[rng.bounded(int(kKeyAlphabet.size()))]);
    return key;
}

QString defaultRoomName(const QString &ownNick, QRandomGenerator &rng)
{
    // The number runs from 0 to 9999 without padding: nick " Duck " and 42 give "#sala-duck-42".
    return QStringLiteral("#sala-") + ownNick.trimmed().toLower() + u'-' +
           QString::number(rng.bounded(10000));
}

// An empty key passes, and create then generates one. A comma is refused because JOIN separates
// several keys with it.
bool isValidKey(const QString &key)
{
    if (key.size() > kMaxKeyLength)
        return false;
    return std::none_of(key.cbegin(), key.cend(), [](QChar c) {
        return c.isSpace() || c == u',' || c.category() == QChar::Other_Control;
    });
}

// An empty name becomes "#" alone, which create rejects by its length.
QString roomOnWire(const QString &name)
{
    return name.startsWith(u'#') ? name : u'#' + name;
}

// The channel is matched ignoring case and the own nick left out; with no own nick yet, everyone
// is listed. An unknown channel gives an empty list.
QStringList channelMembers(const IRCService &irc, const QString &channel)
{
    const QString own = irc.nick().trimmed();
    const QString wanted = channel.toLower();
    const auto &chats = irc.channels();
    for (auto it = chats.cbegin(); it != chats.cend(); ++it) {
        if (it.key().toLower() != wanted)
            continue;
        QStringList out;
        for (const QString &nick : it.value().users) {
            if (own.isEmpty() || nick.compare(own, Qt::CaseInsensitive) != 0)
                out.append(nick);
        }
        return out;
    }
    return {};
}

// The query must already be lower-cased, as it is searched for in the lower-cased nick; start()
// sees to that. An empty query would match every nick.
QList<WhoEntry> searchResults(const QList<WhoEntry> &entries, const QString &query,
                              const QString &ownNick, const QStringList &selected)
{
    QList<WhoEntry> kept;
    QSet<QString> seen;
    for (const WhoEntry &e : entries) {
        const QString nick = e.nick.trimmed();
        const QString folded = nick.toLower();
        if (nick.isEmpty() || seen.contains(folded))
            continue;
        if (!ownNick.isEmpty() && nick.compare(ownNick, Qt::CaseInsensitive) == 0)
            continue;
        if (selected.contains(nick) || !folded.contains(query))
            continue;
        seen.insert(folded);
        WhoEntry copy = e;
        copy.nick = nick;
        kept.append(copy);
    }
    std::stable_sort(kept.begin(), kept.end(), [](const WhoEntry &a, const WhoEntry &b) {
        return a.nick.toLower() < b.nick.toLower();
    });
    // Cut after sorting, so the first names in order are kept and not the first ones the server
    // sent.
    if (kept.size() > kMaxResults)
        kept.resize(kMaxResults);
    return kept;
}

Outcome create(ChatScreenState &screen, IRCService &irc, const Request &request,
               QRandomGenerator &rng)
{
    Outcome out;
    const QString name = request.name.trimmed();
    // Returns with neither a notice nor created set, so the caller sees that nothing happened.
    if (name.isEmpty())
        return out;
    QString key = request.key.trimmed();
    if (!isValidKey(key)) {
        out.notice = QStringLiteral("Contraseña inválida: sin espacios ni comas, máx. 32 caracteres");
        out.noticeMs = 4000;
        return out;
    }
    const QString room = roomOnWire(name);
    // The name becomes a parameter of JOIN, MODE and INVITE: one token or nothing goes out.
    if (!ComposerActions::isTargetToken(room) || room.size() < 2) {
        out.notice = QStringLiteral("Nombre de sala no válido: sin espacios ni comas");
        out.noticeMs = 4000;
        return out;
    }
    if (key.isEmpty())
        key = generateKey(rng);
    // The room is opened before its modes are set, because a server accepts mode changes only from
    // those already in the channel with the right to make them.
    screen.openChannel(room);
    if (request.isPrivate) {
        // The local record gets the key and modes at once, without waiting for the server's reply.
        if (ChatChannel *record = irc.chat(room.toLower())) {
            record->key = key;
            record->modes.insert(QStringLiteral("k"));
            record->modes.insert(QStringLiteral("s"));
        }
        irc.setChannelModes(room, QStringLiteral("+k"), key);
        irc.setChannelModes(room, QStringLiteral("+s"));
    }
    for (const QString &nick : request.invitees) {
        // The nick goes into a raw line, where a space would start another parameter. A bad one is
        // logged and skipped, and the other invitations still go out.
        if (!ComposerActions::isTargetToken(nick)) {
            TLOG(QStringLiteral("⚠️ [MultiRoom] Nick no válido para invitar: \"%1\"").arg(nick));
            continue;
        }
        irc.sendRaw(QStringLiteral("INVITE ") + nick + u' ' + room);
    }
    out.created = true;
    out.room = room;
    out.key = key;
    out.notice = request.isPrivate
                     ? QStringLiteral("Multisala %1 creada (privada). Clave: %2").arg(name, key)
                     : QStringLiteral("Multisala %1 creada (pública)").arg(name);
    out.noticeMs = 6000;
    return out;
}

} // namespace MultiRoom

MultiRoomSearch::MultiRoomSearch(IRCService &irc, MultiRoomSearchTimings timings, QObject *parent)
    : QObject(parent)
    , m_irc(irc)
    , m_timings(timings)
{}

MultiRoomSearch::~MultiRoomSearch()
{
    stop();
}

// Returns false, sending nothing, for a blank query or while a search is running.
bool MultiRoomSearch::start(const QString &query, const QString &ownNick,
                            const QStringList &selected)
{
    const QString q = query.trimmed().toLower();
    if (q.isEmpty() || isSearching())
        return false;
    const int generation = ++m_generation;
    // The end of a channel's WHO (the client's own queries after a join) is not this answer.
    m_handle = m_irc.whoEndListeners.add(
        this, [this, generation, q, ownNick, selected](const QString &mask,
                                                        const QList<WhoEntry> &entries) {
            if (generation != m_generation || !m_handle || mask.startsWith(u'#'))
                return;
            m_irc.whoEndListeners.remove(*m_handle);
            // With the handle cleared, the timer of this search finds nothing left to end. If a
            // new search has begun by then, its handle is set but the generation differs, and the
            // old timer returns as well.
            m_handle.reset();
            Q_EMIT finished(MultiRoom::searchResults(entries, q, ownNick, selected));
        });
    m_irc.sendRaw(QStringLiteral("WHO 0"));
    QTimer::singleShot(m_timings.answerTimeoutMs, this, [this, generation] {
        if (generation != m_generation || !m_handle)
            return;
        m_irc.whoEndListeners.remove(*m_handle);
        m_handle.reset();
        Q_EMIT timedOut();
    });
    return true;
}

// Also fine with no search running. Raising the generation makes a timer already set return
// without emitting timedOut, so a stopped search ends in silence.
void MultiRoomSearch::stop()
{
    if (m_handle)
        m_irc.whoEndListeners.remove(*m_handle);
    m_handle.reset();
    ++m_generation;
}
