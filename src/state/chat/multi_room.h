#pragma once

#include "base/listener_list.h"
#include "services/irc/irc_records.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

class IRCService;
class ChatScreenState;

// A multi-room: an ordinary channel opened for a chosen group, private with a key and the
// secret mode, or public; the chosen nicks are invited.
namespace MultiRoom {

// No "l", "o", "I", "O", "0" or "1": keys are read aloud and typed by hand.
inline constexpr QStringView kKeyAlphabet =
    u"abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
inline constexpr int kKeyLength = 8;
inline constexpr int kMaxKeyLength = 32;
inline constexpr int kMaxResults = 30;

QString generateKey(QRandomGenerator &rng = *QRandomGenerator::system());
// "#sala-<own nick lower-cased>-<0..9999>".
QString defaultRoomName(const QString &ownNick,
                        QRandomGenerator &rng = *QRandomGenerator::system());
// Empty or a single word of at most 32 characters: no blank, comma or control character.
bool isValidKey(const QString &key);
// The room as it goes on the wire: a leading "#" added when missing.
QString roomOnWire(const QString &name);

// The members of `channel` in the service's order, without the own nick (either ignoring case).
QStringList channelMembers(const IRCService &irc, const QString &channel);

// WHO entries kept as search results: a non-blank nick, once ignoring case, not the own nick,
// not already selected (exact text), containing the lower-cased query; sorted by lower-cased
// nick, the first kMaxResults.
QList<WhoEntry> searchResults(const QList<WhoEntry> &entries, const QString &query,
                              const QString &ownNick, const QStringList &selected);

struct Request
{
    QString name;       // as typed
    QString key;        // as typed
    bool isPrivate = true;
    QStringList invitees; // in the order chosen
};

struct Outcome
{
    bool created = false;
    QString room; // on the wire
    QString key;  // the one set (generated when none was typed)
    QString notice;
    int noticeMs = 0;
};

// Checks the request and, when it holds, opens the room through the chat screen's state, sets
// its key and secret mode when private and invites every chosen nick. A refused request sends
// nothing and says why in the notice.
Outcome create(ChatScreenState &screen, IRCService &irc, const Request &request,
               QRandomGenerator &rng = *QRandomGenerator::system());

} // namespace MultiRoom

struct MultiRoomSearchTimings
{
    int answerTimeoutMs = 8000;
};

// One "WHO 0" search of the whole network at a time. Its listener ends in exactly one way: the
// first network-wide WHO result after it was registered (a channel's WHO is not one), the
// time-out, or stop(); a stale time-out never ends a newer search.
class MultiRoomSearch : public QObject
{
    Q_OBJECT
public:
    MultiRoomSearch(IRCService &irc, MultiRoomSearchTimings timings = {},
                    QObject *parent = nullptr);
    ~MultiRoomSearch() override;

    // False (nothing sent) for a blank query or while a search runs.
    bool start(const QString &query, const QString &ownNick, const QStringList &selected);
    void stop();
    bool isSearching() const { return m_handle.has_value(); }

Q_SIGNALS:
    void finished(const QList<WhoEntry> &results);
    void timedOut();

private:
    IRCService &m_irc;
    MultiRoomSearchTimings m_timings;
    std::optional<ListenerHandle> m_handle;
    int m_generation = 0;
};
