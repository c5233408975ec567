// The song social state: reactions and song polls over "+parlanet/song" tags.
#include "state/radio/radio_notifiers.h"

#include "base/log.h"
#include "services/irc/irc_service.h"
#include "state/radio/radio_provider.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <algorithm>

namespace {

// Nicks are stored and compared in this form, as poll creators, voters and reacting listeners, so
// "Ana " and "ana" count as one person.
QString normalised(const QString &nick)
{
    return nick.trimmed().toLower();
}

// Leaves out l, o, 0 and 1, which are easily confused with one another. Neither a blank nor "|"
// may be added, since both separate fields in the tag texts.
constexpr auto kPollIdAlphabet = "abcdefghijkmnpqrstuvwxyz23456789";
constexpr int kPollIdLength = 6;
constexpr int kMinPollSeconds = 20;
constexpr int kMaxPollSeconds = 600;
// Both limits apply to one "votes" tag: broadcast stops at whichever is reached first, and
// receiveVotes reads no more than this number of entries.
constexpr int kMaxVoteEntries = 120;
constexpr int kMaxVoteBytes = 2300;

} // namespace

// Counts votes per option, with one slot for each option even when nobody chose it. An index
// outside the options is ignored rather than counted, so votes 0, 2, 2 and 9 over three options
// give 1, 0, 2.
QList<int> SongPoll::optionVotes() const
{
    QList<int> counts(options.size(), 0);
    for (const int index : votes) {
        if (index >= 0 && index < counts.size())
            ++counts[index];
    }
    return counts;
}

std::optional<int> SongPoll::winner() const
{
    if (votes.isEmpty())
        return std::nullopt;
    const QList<int> counts = optionVotes();
    if (counts.isEmpty())
        return std::nullopt;
    // max_element keeps the first of equal counts: a tie goes to the lower index.
    return int(std::max_element(counts.cbegin(), counts.cend()) - counts.cbegin());
}

const QStringList &SongSocialNotifier::reactionEmojis()
{
    static const QStringList emojis{QStringLiteral("🔥"), QStringLiteral("❤️"),
                                    QStringLiteral("😍"), QStringLiteral("👏"),
                                    QStringLiteral("💃"), QStringLiteral("😴")};
    return emojis;
}

// Prefers the ready-made nowPlaying text and otherwise joins artist and title, leaving out an
// empty one so that no stray " - " appears. An empty result means no song is known, and callers
// then keep the state they have.
QString SongSocialNotifier::songTitleOf(const RadioStatus &status)
{
    const QString nowPlaying = status.nowPlaying.trimmed();
    if (!nowPlaying.isEmpty())
        return nowPlaying;
    QStringList parts;
    for (const QString &part : {status.artist.trimmed(), status.title.trimmed()}) {
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts.join(QStringLiteral(" - "));
}

// Derives the key that lets clients name the same song in their tags without sending its title.
// Letter case and runs of white space are evened out first, so "Artist -  Song" and "artist -
// song" get the same key. handleTag accepts only ten lowercase hex digits, so kSongKeyLength has
// to stay in step with that pattern.
QString SongSocialNotifier::songKeyOf(const QString &title)
{
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    const QString normal = title.toLower().trimmed().replace(whiteSpace, QStringLiteral(" "));
    const QByteArray digest =
        QCryptographicHash::hash(normal.toUtf8(), QCryptographicHash::Sha1).toHex();
    return QString::fromLatin1(digest.left(kSongKeyLength));
}

// Writes the closing line for a song, or nothing when no reaction is left. Each emoji shows its
// own count, while the listeners are merged into one set so that a person with several reactions
// counts once. With ana and luis on 🔥 and ana on 👏, it reads "🔥 2 · 👏 1" and "2 oyentes".
QString SongSocialNotifier::reactionSummary(const QString &title, const SongReactions &reactions)
{
    QList<std::pair<QString, qsizetype>> counts;
    QSet<QString> listeners;
    for (auto it = reactions.cbegin(); it != reactions.cend(); ++it) {
        if (it.value().isEmpty())
            continue;
        counts.append({it.key(), it.value().size()});
        listeners.unite(it.value());
    }
    if (counts.isEmpty())
        return {};
    // Most chosen first; equal counts in a fixed order so every client writes the same line.
    std::sort(counts.begin(), counts.end(), [](const auto &a, const auto &b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    QStringList parts;
    for (const auto &[emoji, n] : counts)
        parts.append(QStringLiteral("%1 %2").arg(emoji).arg(n));
    const QString who = listeners.size() == 1 ? QStringLiteral("1 oyente")
                                              : QStringLiteral("%1 oyentes").arg(listeners.size());
    // The three texts go in through a single arg call, so a "%2" inside a song title is not taken
    // for a placeholder.
    return QStringLiteral("🎵 Fin de «%1» — %2 (%3 reaccionaron)")
        .arg(title, parts.join(QStringLiteral(" · ")), who);
}

// Makes an option fit for the "poll" tag, where "|" separates the fields: that sign, line breaks
// and control characters become blanks, and runs of blanks shrink to one. "Rock|Pop" becomes "Rock
// Pop". The result can be empty, which callers treat as no option. It is applied to local input
// and to received options alike.
QString SongSocialNotifier::cleanOption(const QString &text)
{
    static const QRegularExpression unsafe(QStringLiteral("[|\\r\\n\\x00-\\x1F]"));
    static const QRegularExpression blanks(QStringLiteral("\\s{2,}"));
    QString out = text;
    out.replace(unsafe, QStringLiteral(" "));
    out = out.trimmed();
    out.replace(blanks, QStringLiteral(" "));
    if (out.size() > kMaxOptionLength)
        out.truncate(kMaxOptionLength);
    return out;
}

QString SongSocialNotifier::pollResultLine(const SongPoll &poll)
{
    const std::optional<int> winner = poll.winner();
    if (poll.totalVotes() == 0 || !winner)
        return QStringLiteral("🗳️ Votación terminada sin votos.");
    const int total = poll.totalVotes();
    return QStringLiteral("🗳️ Votación terminada — ganó «%1» con %2 de %3 voto%4.")
        .arg(poll.options.value(*winner))
        .arg(poll.optionVotes().value(*winner))
        .arg(total)
        .arg(total == 1 ? QString() : QStringLiteral("s"));
}

// Takes over the song already playing, then connects the timers, the tag listener and the status
// and channel signals. The first song is set directly instead of through onStatus, as there is no
// earlier song to sum up. The provider is optional: without it, there is no channel change to
// follow and socialChannel uses its fixed name.
SongSocialNotifier::SongSocialNotifier(IRCService &service, RadioStatusNotifier &status,
                                       LiveDjNotifier *liveDj, RadioProvider *radio,
                                       SongSocialTimings timings, QObject *parent)
    : ValueNotifier({}, parent)
    , m_service(service)
    , m_radio(status)
    , m_liveDj(liveDj)
    , m_provider(radio)
    , m_timings(timings)
    , m_now([] { return QDateTime::currentDateTimeUtc(); })
{
    SongSocialState initial;
    const std::optional<RadioStatus> &st = status.value().status;
    if (st && st->ok) {
        const QString title = songTitleOf(*st);
        if (!title.isEmpty()) {
            initial.songKey = songKeyOf(title);
            initial.songTitle = title;
        }
    }
    set(std::move(initial));
    // The throttle starts counting here, so a reaction or vote within throttleMs of construction
    // is refused.
    m_lastAction = m_now();

    m_rebroadcastTimer.setInterval(m_timings.rebroadcastMs);
    QObject::connect(&m_rebroadcastTimer, &QTimer::timeout, this, [this] { broadcast(); });
    m_closeTimer.setSingleShot(true);
    QObject::connect(&m_closeTimer, &QTimer::timeout, this, [this] { closePoll(); });

    service.songTagsListeners.add(this, [this](const QString &channel, const QString &nick,
                                               const QHash<QString, QString> &tags) {
        handleTag(channel, nick, tags);
    });
    QObject::connect(&status, &StateNotifier::changed, this, [this] { onStatus(); });
    if (m_provider) {
        m_lastOpenChannel = m_provider->openChannel.value();
        QObject::connect(&m_provider->openChannel, &StateNotifier::changed, this,
                         [this] { onOpenChannel(); });
    }
}

SongSocialNotifier::~SongSocialNotifier()
{
    m_rebroadcastTimer.stop();
    m_closeTimer.stop();
}

QString SongSocialNotifier::socialChannel() const
{
    if (m_provider)
        return m_provider->socialChannel();
    return QStringLiteral("#VexariaRadio");
}

QString SongSocialNotifier::ownNick() const
{
    return normalised(m_service.nick());
}

bool SongSocialNotifier::canSendTags() const
{
    return m_service.canSendTags();
}

// Decides who may start a poll: the current live DJ, or someone whose prefix in the social channel
// holds one of ~, &, @ or %. launchPoll asks it for the own nick and receivePoll for the sender,
// so both sides apply the same rule. When the channel is not known, only the DJ check can succeed.
bool SongSocialNotifier::canLaunchPoll(const QString &nick) const
{
    const QString n = normalised(nick);
    if (n.isEmpty())
        return false;
    if (m_liveDj && m_liveDj->value() && normalised(*m_liveDj->value()) == n)
        return true;
    const ChatChannel *channel = m_service.chat(socialChannel().toLower());
    if (!channel)
        return false;
    const QString signs = channel->userPrefix(nick.trimmed()).value_or(QString());
    return std::any_of(signs.cbegin(), signs.cend(),
                       [](QChar c) { return QStringLiteral("~&@%").contains(c); });
}

// The creator is stored normalised and ownNick returns the same form, so plain equality is enough.
// An ended poll no longer counts as own, which keeps endPoll from sending a second "end".
bool SongSocialNotifier::isOwnPoll() const
{
    const auto &poll = value().poll;
    return poll && !poll->ended && !ownNick().isEmpty() && poll->creator == ownNick();
}

std::optional<int> SongSocialNotifier::myVote() const
{
    const auto &poll = value().poll;
    const QString own = ownNick();
    if (!poll || own.isEmpty() || !poll->votes.contains(own))
        return std::nullopt;
    return poll->votes.value(own);
}

int SongSocialNotifier::reactionCount(const QString &emoji) const
{
    if (!value().songKey)
        return 0;
    return int(value().reactions.value(*value().songKey).value(emoji).size());
}

bool SongSocialNotifier::reactedByMe(const QString &emoji) const
{
    const QString own = ownNick();
    return value().songKey && !own.isEmpty()
           && value().reactions.value(*value().songKey).value(emoji).contains(own);
}

// Answers whether the action comes too soon and, if it does not, records it as the latest one.
// Because asking uses up the slot, react and vote call it after all their other checks; a refused
// action does not extend the wait. With throttleMs at 1000, actions at 0, 600 and 1100 ms give
// allowed, refused, allowed.
bool SongSocialNotifier::throttled()
{
    const QDateTime now = m_now();
    if (m_lastAction.isValid() && m_lastAction.msecsTo(now) < m_timings.throttleMs)
        return true;
    m_lastAction = now;
    return false;
}

bool SongSocialNotifier::send(const QString &text)
{
    return m_service.sendSongTags(socialChannel(), {{QString::fromLatin1(kTag), text}});
}

// Toggles the own reaction to the current song. The change is applied locally before the tag goes
// out, so the display does not wait for the server. True means the reaction was accepted here; the
// result of sending is not part of it.
bool SongSocialNotifier::react(const QString &emoji)
{
    const QString own = ownNick();
    if (!reactionEmojis().contains(emoji) || own.isEmpty() || !value().songKey || !canSendTags())
        return false;
    if (throttled())
        return false;
    const QString key = *value().songKey;
    // Read before applyReaction changes the state, since it also decides whether the tag carries
    // the "-" of a withdrawal.
    const bool mine = reactedByMe(emoji);
    applyReaction(key, emoji, own, !mine);
    send(QStringLiteral("react %1%2 %3").arg(mine ? QStringLiteral("-") : QString(), emoji, key));
    return true;
}

// Adds or removes one nick for one emoji, for local and received reactions alike. The key need not
// be the current song: a client that is ahead may already be reacting to the next one, and
// onStatus picks those reactions up later.
void SongSocialNotifier::applyReaction(const QString &key, const QString &emoji,
                                       const QString &nick, bool add)
{
    if (!reactionEmojis().contains(emoji) || nick.isEmpty())
        return;
    SongSocialState next = value();
    SongReactions song = next.reactions.value(key);
    QSet<QString> &who = song[emoji];
    // Adding someone already present or removing someone absent changes nothing, so the method
    // leaves without notifying listeners.
    if (add == who.contains(nick)) {
        if (who.isEmpty())
            song.remove(emoji);
        return;
    }
    if (add)
        who.insert(nick);
    else
        who.remove(nick);
    if (who.isEmpty())
        song.remove(emoji);
    next.reactions.insert(key, song);
    if (!next.reactionOrder.contains(key))
        next.reactionOrder.append(key);
    // Only the last few songs keep their reactions; the current one and this one stay.
    for (int i = 0; next.reactions.size() > kMaxReactedSongs && i < next.reactionOrder.size();) {
        const QString old = next.reactionOrder.at(i);
        if (old == key || old == next.songKey) {
            ++i;
            continue;
        }
        next.reactions.remove(old);
        next.reactionOrder.removeAt(i);
    }
    set(std::move(next));
}

// Casts or changes the own vote in the running poll. Choosing the same option again is refused
// before the throttle is asked, so it does not use up the slot. The vote is stored first and then
// announced as "vote <id> <index>", with the index counted from 0.
bool SongSocialNotifier::vote(int index)
{
    std::optional<SongPoll> poll = value().poll;
    const QString own = ownNick();
    if (!poll || poll->ended || own.isEmpty() || !canSendTags() || index < 0
        || index >= poll->options.size())
        return false;
    if (poll->votes.contains(own) && poll->votes.value(own) == index)
        return false;
    if (throttled())
        return false;
    poll->votes.insert(own, index);
    const QString id = poll->id;
    setPoll(std::move(poll));
    send(QStringLiteral("vote %1 %2").arg(id).arg(index));
    return true;
}

// Starts a poll and returns an empty string, or returns the message that explains why it could not
// start. Options are cleaned, empty ones dropped and those beyond the fourth ignored; fewer than
// two left is an error.
QString SongSocialNotifier::launchPoll(const QStringList &options, int minutes)
{
    const QString own = ownNick();
    if (own.isEmpty())
        return QStringLiteral("No estás conectado.");
    if (!canSendTags())
        return QStringLiteral("El servidor no admite etiquetas IRCv3 en esta conexión.");
    if (!canLaunchPoll(m_service.nick()))
        return QStringLiteral("Solo el DJ en directo o los operadores pueden lanzar votaciones.");
    QStringList cleaned;
    for (const QString &o : options) {
        const QString c = cleanOption(o);
        if (!c.isEmpty() && cleaned.size() < 4)
            cleaned.append(c);
    }
    if (cleaned.size() < 2)
        return QStringLiteral("Escribe al menos dos opciones.");
    // Out-of-range durations are adjusted rather than refused: 0 minutes becomes 20 seconds, 3
    // become 180 and 15 become 600.
    const int seconds = std::clamp(minutes * 60, kMinPollSeconds, kMaxPollSeconds);
    QString id;
    const QString alphabet = QString::fromLatin1(kPollIdAlphabet);
    for (int i = 0; i < kPollIdLength; ++i)
        id.append(alphabet.at(int(QRandomGenerator::system()->bounded(alphabet.size()))));
    SongPoll poll;
    poll.id = id;
    poll.creator = own;
    poll.options = cleaned;
    poll.endsAt = m_now().addSecs(seconds);
    setPoll(poll);
    // Has to follow setPoll, because broadcast reads the poll from the state. Sending at once
    // spares the others the wait for the first timer tick.
    broadcast();
    m_rebroadcastTimer.start(m_timings.rebroadcastMs);
    TLOG(QStringLiteral("🗳️ [VexariaSongSocial] Votación %1 lanzada (%2 s)").arg(id).arg(seconds));
    return {};
}

void SongSocialNotifier::endPoll()
{
    if (!isOwnPoll())
        return;
    send(QStringLiteral("end ") + value().poll->id);
    closePoll();
}

// Clears only a finished poll; a running one stays. The id remains in m_closedPolls, so a late
// announcement cannot bring the poll back.
void SongSocialNotifier::dismissPollResult()
{
    if (!value().poll || !value().poll->ended)
        return;
    SongSocialState next = value();
    next.poll.reset();
    set(std::move(next));
}

// Replaces the poll and brings the closing timer in line with it, so poll changes that can move
// the deadline should pass through here. No poll or an ended one leaves the timer stopped.
void SongSocialNotifier::setPoll(std::optional<SongPoll> poll)
{
    SongSocialState next = value();
    next.poll = std::move(poll);
    set(next);
    m_closeTimer.stop();
    if (next.poll && !next.poll->ended)
        m_closeTimer.start(int(std::clamp<qint64>(m_now().msecsTo(next.poll->endsAt), 0,
                                                  qint64(kMaxPollSeconds) * 1000)));
}

// Ends the poll once, whether the deadline, the creator's "end" tag or endPoll gets here first;
// later calls find it ended and return. The poll stays in the state with ended set, so its result
// can be shown until it is dismissed.
void SongSocialNotifier::closePoll()
{
    std::optional<SongPoll> poll = value().poll;
    if (!poll || poll->ended)
        return;
    m_closeTimer.stop();
    m_rebroadcastTimer.stop();
    poll->ended = true;
    // Copied before the move in the next line, as the id and the result text are still needed
    // afterwards.
    const SongPoll closed = *poll;
    setPoll(std::move(poll));
    // A result line is written once per poll id; receivePoll consults the same set to turn away
    // polls that are over.
    if (m_closedPolls.contains(closed.id))
        return;
    m_closedPolls.insert(closed.id);
    m_service.addSystemMessage(socialChannel(), pollResultLine(closed));
}

// Repeats the own poll so that clients who joined later learn of it, followed by the votes known
// so far. It stops its own timer once the poll is gone, has ended or belongs to another nick.
void SongSocialNotifier::broadcast()
{
    const auto &poll = value().poll;
    if (!poll || poll->ended || poll->creator != ownNick()) {
        m_rebroadcastTimer.stop();
        return;
    }
    // The remaining seconds are sent instead of a clock time, so the clocks of the clients need
    // not agree.
    const qint64 left = m_now().secsTo(poll->endsAt);
    if (left <= 0)
        return;
    send(QStringLiteral("poll %1|%2|%3").arg(poll->id).arg(left).arg(poll->options.join(u'|')));
    if (poll->votes.isEmpty())
        return;
    QStringList entries;
    qsizetype bytes = 0;
    for (auto it = poll->votes.cbegin(); it != poll->votes.cend(); ++it) {
        const QString entry = QStringLiteral("%1:%2").arg(it.key()).arg(it.value());
        // The extra byte is the comma before every entry but the first: "ana:0" takes 5 bytes and
        // ",luis:1" another 7, which makes 12.
        const qsizetype more = entry.toUtf8().size() + (entries.isEmpty() ? 0 : 1);
        if (entries.size() >= kMaxVoteEntries || bytes + more > kMaxVoteBytes)
            break;
        entries.append(entry);
        bytes += more;
    }
    if (!entries.isEmpty())
        send(QStringLiteral("votes %1 %2").arg(poll->id, entries.join(u',')));
}

// Splits a tag from the social channel into command and arguments and passes it on. In "react -🔥
// 0123456789", the "-" marks a withdrawal and the last word is the song key. A text without a
// blank has no arguments and is dropped.
void SongSocialNotifier::handleTag(const QString &channel, const QString &nick,
                                   const QHash<QString, QString> &tags)
{
    if (channel.toLower() != socialChannel().toLower())
        return;
    const QString text = tags.value(QString::fromLatin1(kTag)).trimmed();
    const qsizetype blank = text.indexOf(u' ');
    if (text.isEmpty() || blank <= 0)
        return;
    const QString command = text.left(blank);
    const QString args = text.mid(blank + 1).trimmed();
    if (command == u"react") {
        static const QRegularExpression songKey(QStringLiteral("^[0-9a-f]{10}$"));
        const QStringList words = args.split(u' ', Qt::SkipEmptyParts);
        if (words.size() != 2 || !songKey.match(words.at(1)).hasMatch()) {
            TLOG(QStringLiteral("⚠️ [VexariaSongSocial] Tag inválida de %1: %2").arg(nick, text));
            return;
        }
        QString emoji = words.at(0);
        const bool withdraw = emoji.startsWith(u'-');
        if (withdraw)
            emoji.remove(0, 1);
        applyReaction(words.at(1), emoji, normalised(nick), !withdraw);
    } else if (command == u"poll") {
        receivePoll(nick, args);
    } else if (command == u"vote") {
        receiveVote(nick, args);
    } else if (command == u"votes") {
        receiveVotes(nick, args);
    } else if (command == u"end") {
        const auto &poll = value().poll;
        // Only the nick that created the poll can end it, and only by naming its id.
        if (poll && args == poll->id && normalised(nick) == poll->creator)
            closePoll();
    }
}

// Takes in a poll announcement such as "k3m9qa|180|Rock|Pop": id, seconds left, then two to four
// options. An unknown id starts a new poll here with the sender as creator. A known one is the
// periodic repeat and only renews the deadline, leaving options and votes as they are.
void SongSocialNotifier::receivePoll(const QString &nick, const QString &args)
{
    if (!canLaunchPoll(nick))
        return;
    const QStringList parts = args.split(u'|');
    // Four parts are the minimum: the id, the seconds and two options.
    if (parts.size() < 4)
        return;
    const QString id = parts.at(0).trimmed();
    bool ok = false;
    int seconds = parts.at(1).trimmed().toInt(&ok);
    if (!ok)
        seconds = 0;
    if (id.isEmpty() || seconds <= 0)
        return;
    QStringList options;
    for (const QString &part : parts.mid(2)) {
        const QString c = cleanOption(part);
        if (!c.isEmpty() && options.size() < 4)
            options.append(c);
    }
    if (options.size() < 2)
        return;
    const QDateTime endsAt = m_now().addSecs(std::min(seconds, kMaxPollSeconds));
    std::optional<SongPoll> current = value().poll;
    if (!current || current->id != id) {
        if (m_closedPolls.contains(id))
            return;
        SongPoll poll;
        poll.id = id;
        poll.creator = normalised(nick);
        poll.options = options;
        poll.endsAt = endsAt;
        setPoll(poll);
        return;
    }
    if (current->ended)
        return;
    current->endsAt = endsAt;
    setPoll(std::move(current));
}

// Records a single vote from another client. Votes are keyed by nick, so a second vote replaces
// the first instead of adding to the count.
void SongSocialNotifier::receiveVote(const QString &nick, const QString &args)
{
    std::optional<SongPoll> poll = value().poll;
    const QStringList words = args.split(u' ', Qt::SkipEmptyParts);
    if (!poll || poll->ended || words.size() != 2 || words.at(0) != poll->id)
        return;
    bool ok = false;
    const int index = words.at(1).toInt(&ok);
    const QString voter = normalised(nick);
    if (!ok || index < 0 || index >= poll->options.size() || voter.isEmpty())
        return;
    poll->votes.insert(voter, index);
    setPoll(std::move(poll));
}

// Merges the creator's list, such as "ana:0,luis:1", into the votes held here. Invalid entries are
// skipped one by one without rejecting the rest. Voters absent from the list keep their vote,
// since broadcast may have cut it short.
void SongSocialNotifier::receiveVotes(const QString &nick, const QString &args)
{
    std::optional<SongPoll> poll = value().poll;
    const qsizetype blank = args.indexOf(u' ');
    if (!poll || poll->ended || blank <= 0 || args.left(blank) != poll->id
        || normalised(nick) != poll->creator)
        return;
    QMap<QString, int> received;
    const QStringList entries = args.mid(blank + 1).split(u',');
    for (const QString &entry : entries.mid(0, kMaxVoteEntries)) {
        const qsizetype colon = entry.indexOf(u':');
        if (colon < 1)
            continue;
        const QString voter = normalised(entry.left(colon));
        bool ok = false;
        const int index = entry.mid(colon + 1).trimmed().toInt(&ok);
        if (voter.isEmpty() || !ok || index < 0 || index >= poll->options.size())
            continue;
        received.insert(voter, index);
    }
    if (received.isEmpty())
        return;
    const QString own = ownNick();
    for (auto it = received.cbegin(); it != received.cend(); ++it) {
        // The own vote held here wins, because the list may have been sent before the creator saw
        // the latest change. It is taken from the list only when none is held.
        if (it.key() == own && poll->votes.contains(own))
            continue;
        poll->votes.insert(it.key(), it.value());
    }
    setPoll(std::move(poll));
}

// Moves the state to a new song when the status names one. A failed status, an empty title or an
// unchanged key leaves everything in place, so a brief outage does not end the song.
void SongSocialNotifier::onStatus()
{
    const std::optional<RadioStatus> &status = m_radio.value().status;
    if (!status || !status->ok)
        return;
    const QString title = songTitleOf(*status);
    if (title.isEmpty())
        return;
    const QString key = songKeyOf(title);
    if (value().songKey == key)
        return;
    // The summary needs the old title and reactions, so it is written before the new state
    // replaces them.
    if (value().songKey) {
        const QString summary =
            reactionSummary(value().songTitle, value().reactions.value(*value().songKey));
        if (!summary.isEmpty())
            m_service.addSystemMessage(socialChannel(), summary);
    }
    SongSocialState next;
    next.songKey = key;
    next.songTitle = title;
    // Reactions that arrived for this song before the status changed are kept; those of other
    // songs are dropped. The poll carries on across songs.
    if (value().reactions.contains(key)) {
        next.reactions.insert(key, value().reactions.value(key));
        next.reactionOrder.append(key);
    }
    next.poll = value().poll;
    set(std::move(next));
}

// Starts afresh when a different radio channel is opened: reactions and poll go, the song stays.
// The last channel is remembered even when it is not a radio one, so going from a radio channel to
// another kind and back also resets. The poll is dropped without a result line, which is why the
// timers are stopped here.
void SongSocialNotifier::onOpenChannel()
{
    const QString open = m_provider->openChannel.value();
    const QString previous = std::exchange(m_lastOpenChannel, open);
    if (!RadioProvider::isRadioChannel(open) || open.toLower() == previous.toLower())
        return;
    m_rebroadcastTimer.stop();
    m_closeTimer.stop();
    SongSocialState next;
    next.songKey = value().songKey;
    next.songTitle = value().songTitle;
    set(std::move(next));
}
