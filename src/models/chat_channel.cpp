/*
 * Tracks the state of one channel: messages, members with their hosts and prefixes, modes, key,
 * limit and bans. The mode table says which letters give a member a sign and which take a
 * parameter, and applyModes() relies on it to walk a mode change. Hosts and prefixes are keyed by
 * the nick exactly as the user list spells it, so methods resolve a nick to its listed form before
 * writing to them. Member changes made here also take a new revision and log the nick, which lets
 * a reader fetch just what changed since the revision it last saw.
 */
#include "chat_channel.h"

#include <algorithm>
#include <atomic>

const ChannelModeTable &ChannelModeTable::defaults()
{
    // Pairs run from highest rank to lowest. The first has a null letter: its sign is recognised
    // and ranked, but signFor() finds no mode letter for it.
    static const ChannelModeTable table{
        {{QChar(), u'~'}, {u'q', u'&'}, {u'a', u'!'}, {u'o', u'@'}, {u'h', u'%'}, {u'v', u'+'}},
        QStringLiteral("beI"),
        QStringLiteral("kljfL"),
        QString()};
    return table;
}

// Parses text such as (ov)@+ into the pairs o-@ and v-+, highest rank first. Empty text means
// there are no prefixes and clears the table; malformed text returns false and leaves the table as
// it was.
bool ChannelModeTable::setPrefixes(QStringView value)
{
    if (value.isEmpty()) {
        prefixes.clear();
        return true;
    }
    if (!value.startsWith(u'('))
        return false;
    const qsizetype close = value.indexOf(u')');
    if (close < 0)
        return false;
    const QStringView letters = value.mid(1, close - 1);
    const QStringView signs = value.mid(close + 1);
    if (letters.size() != signs.size())
        return false;
    // Filled separately so that a space found halfway through does not leave a partly replaced
    // table.
    QList<std::pair<QChar, QChar>> parsed;
    for (qsizetype i = 0; i < letters.size(); ++i) {
        if (letters[i].isSpace() || signs[i].isSpace())
            return false;
        parsed.append({letters[i], signs[i]});
    }
    prefixes = parsed;
    return true;
}

// Splits text such as b,k,l,imnt: b is a list mode, k takes a parameter both ways and l only when
// set. The fourth group is required but not stored, since a letter found in no group takes no
// parameter.
bool ChannelModeTable::setChanModes(QStringView value)
{
    const QList<QStringView> groups = value.split(u',');
    if (groups.size() < 4)
        return false;
    listModes = groups[0].toString();
    paramModes = groups[1].toString();
    paramOnSetModes = groups[2].toString();
    return true;
}

std::optional<QChar> ChannelModeTable::signFor(QChar letter) const
{
    if (letter.isNull())
        return std::nullopt;
    for (const auto &[l, sign] : prefixes) {
        if (l == letter)
            return sign;
    }
    return std::nullopt;
}

bool ChannelModeTable::isSign(QChar c) const
{
    return rank(c) >= 0;
}

// 0 is the highest rank and larger numbers are lower; -1 means the sign is not in the table.
int ChannelModeTable::rank(QChar sign) const
{
    for (qsizetype i = 0; i < prefixes.size(); ++i) {
        if (prefixes[i].second == sign)
            return int(i);
    }
    return -1;
}

// Walks the table rather than the input, so the result is sorted by rank, without duplicates or
// unknown signs: with the default table, +@+ becomes @+.
QString ChannelModeTable::ordered(QStringView signs) const
{
    QString out;
    for (const auto &[letter, sign] : prefixes) {
        if (signs.contains(sign) && !out.contains(sign))
            out.append(sign);
    }
    return out;
}

bool ChannelModeTable::takesParameter(QChar letter, bool adding) const
{
    if (listModes.contains(letter) || paramModes.contains(letter))
        return true;
    return adding && paramOnSetModes.contains(letter);
}

ChatChannel::ChatChannel(QString name)
    : name(std::move(name))
{
    markMembersChanged();
}

namespace {

// One counter serves all channels, so separate changes never get the same number, even in
// different channels. The first value is 1, and being atomic it can be called from several
// threads.
quint64 nextMemberRevision()
{
    static std::atomic<quint64> next{0};
    return ++next;
}

} // namespace

// For changes not described nick by nick: the log is emptied and complete moves up to the new
// revision, so a reader with an older one gets none from membersChangedSince() and must read the
// whole list.
void ChatChannel::markMembersChanged()
{
    memberRevision.value = nextMemberRevision();
    memberChanges.complete = memberRevision.value;
    memberChanges.changes.clear();
}

void ChatChannel::markMemberChanged(const QString &nick)
{
    memberRevision.value = nextMemberRevision();
    QList<std::pair<quint64, QString>> &log = memberChanges.changes;
    log.append({memberRevision.value, nick});
    // Past the member count the older half goes: reading everything costs no more then.
    constexpr qsizetype kMinKept = 256;
    // In a small channel the 257th entry triggers the trim: 128 go and 129 stay.
    if (log.size() > std::max(kMinKept, 2 * users.size())) {
        const qsizetype dropped = log.size() / 2;
        // The revision of the last dropped entry is the oldest one still answerable, since
        // everything after it remains in the log.
        memberChanges.complete = log.at(dropped - 1).first;
        log.remove(0, dropped);
    }
}

// Returns none when the log cannot answer, either because seen is older than the log reaches or
// because it is newer than this channel's revision. A reader that is up to date gets an empty
// list. A nick that changed several times appears several times.
std::optional<QStringList> ChatChannel::membersChangedSince(quint64 seen) const
{
    if (seen < memberChanges.complete || seen > memberRevision.value)
        return std::nullopt;
    const QList<std::pair<quint64, QString>> &log = memberChanges.changes;
    // Revisions rise along the log, so a binary search finds the first change after seen.
    auto it = std::upper_bound(log.cbegin(), log.cend(), seen,
                               [](quint64 r, const auto &change) { return r < change.first; });
    QStringList nicks;
    nicks.reserve(log.cend() - it);
    for (; it != log.cend(); ++it)
        nicks.append(it->second);
    return nicks;
}

void ChatChannel::addMessage(const ChatMessage &message)
{
    messages.add(message, kMaxMessages);
}

// Adds the nick if it is not listed in any case, and stores the host and prefix that are given. An
// absent value leaves the stored one alone, and a member already listed keeps its spelling.
void ChatChannel::addUser(const QString &nick, std::optional<QString> host,
                          std::optional<QString> prefix)
{
    const QString listed = users.listed(nick).value_or(nick);
    // Every chat line names its sender as a member: only a real change is logged, so that
    // readers of a big channel do no work for the lines of members already known.
    bool changed = listed == nick && users.append(nick);
    auto store = [&changed, &listed](QMap<QString, QString> &map, std::optional<QString> &value) {
        if (!value)
            return;
        const auto it = map.find(listed);
        if (it != map.end() && *it == *value)
            return;
        map.insert(listed, std::move(*value));
        changed = true;
    };
    store(userHosts, host);
    store(userPrefixes, prefix);
    if (changed)
        markMemberChanged(listed);
}

bool ChatChannel::addOrUpdateUser(const QString &nick, std::optional<QString> host,
                                  std::optional<QString> prefix)
{
    // Has to be asked before addUser(), which lists the nick.
    const bool added = !users.listed(nick);
    // An empty prefix means the member has none now, while an absent one means nothing is known.
    // The empty one is held back from addUser(), which would store it as an empty string, and the
    // entry is removed instead.
    const bool clearPrefix = prefix && prefix->isEmpty();
    addUser(nick, std::move(host), clearPrefix ? std::nullopt : std::move(prefix));
    if (clearPrefix) {
        const QString listed = *users.listed(nick);
        if (userPrefixes.remove(listed) > 0)
            markMemberChanged(listed);
    }
    return added;
}

std::optional<QString> ChatChannel::listedNick(const QString &nick) const
{
    return users.listed(nick);
}

bool ChatChannel::removeUser(const QString &nick)
{
    const std::optional<QString> listed = users.remove(nick);
    if (!listed)
        return false;
    markMemberChanged(*listed);
    userHosts.remove(*listed);
    userPrefixes.remove(*listed);
    return true;
}

bool ChatChannel::renameUser(const QString &from, const QString &to)
{
    const std::optional<QString> old = users.listed(from);
    if (!old)
        return false;
    // The old nick, a displaced one and the new nick are all logged, so a reader sees which names
    // to drop as well as which to add.
    markMemberChanged(*old);
    const std::optional<QString> host =
        userHosts.contains(*old) ? std::optional<QString>(userHosts.take(*old)) : std::nullopt;
    const std::optional<QString> prefix = userPrefixes.contains(*old)
                                              ? std::optional<QString>(userPrefixes.take(*old))
                                              : std::nullopt;
    std::optional<QString> displaced;
    users.rename(*old, to, &displaced);
    // This clean-up must come before the inserts below: the displaced member may be spelled
    // exactly like the new nick, and removing its data afterwards would delete what was just moved
    // over.
    if (displaced) {
        markMemberChanged(*displaced);
        userHosts.remove(*displaced);
        userPrefixes.remove(*displaced);
    }
    markMemberChanged(to);
    if (host)
        userHosts.insert(to, *host);
    if (prefix)
        userPrefixes.insert(to, *prefix);
    return true;
}

// The first sign is the highest one when the prefix is ordered by rank, as applyModes() stores it:
// @+ gives @.
QString ChatChannel::userRole(const QString &nick) const
{
    const std::optional<QString> prefix = userPrefix(nick);
    return prefix && !prefix->isEmpty() ? prefix->left(1) : QString();
}

// Applies a mode change letter by letter, taking parameters from left to right. With the default
// table, +ok with ana and pw gives ana the @ sign and sets the key to pw. Returns whether anything
// is reported as changed.
bool ChatChannel::applyModes(const QString &modeText, const QStringList &parameters,
                             const ChannelModeTable &table, const QString &setBy,
                             std::optional<Timestamp> at)
{
    bool bansChanged = false;
    bool prefixesChanged = false;
    // Modes, key and limit are compared with these copies at the end, so +n-n on a channel without
    // n counts as no change. Prefix changes are flagged as they happen, so giving and taking a
    // sign in one call still counts.
    const QSet<QString> modesBefore = modes;
    const std::optional<QString> keyBefore = key;
    const std::optional<int> limitBefore = limit;

    // Letters before the first sign character count as being set.
    bool adding = true;
    qsizetype next = 0;
    auto takeParameter = [&]() -> std::optional<QString> {
        if (next >= parameters.size())
            return std::nullopt;
        return parameters[next++];
    };

    for (const QChar letter : modeText) {
        if (letter == u'+' || letter == u'-') {
            adding = letter == u'+';
            continue;
        }
        if (const std::optional<QChar> sign = table.signFor(letter)) {
            // The parameter is taken before the nick is checked, so that an unknown nick does not
            // shift the parameters of later letters.
            const std::optional<QString> target = takeParameter();
            if (!target)
                continue;
            const std::optional<QString> listed = listedNick(*target);
            if (!listed)
                continue;
            const QString before = userPrefixes.value(*listed);
            QString held = before;
            // A member holding + who is given @ goes through +@ to @+. Giving a sign already held
            // comes back unchanged and is skipped below.
            if (adding)
                held = table.ordered(held + *sign);
            else
                held.remove(*sign);
            if (held == before)
                continue;
            if (held.isEmpty())
                userPrefixes.remove(*listed);
            else
                userPrefixes.insert(*listed, held);
            markMemberChanged(*listed);
            prefixesChanged = true;
            continue;
        }
        const QString name(letter);
        if (table.listModes.contains(letter)) {
            // Of the lists only the bans are kept; the others come with their own replies.
            const std::optional<QString> entry = takeParameter();
            if (letter == u'b' && entry && !entry->isEmpty()) {
                if (adding) {
                    BanEntry ban;
                    ban.mask = *entry;
                    ban.setBy = setBy;
                    ban.setAt = at;
                    addBan(ban);
                    bansChanged = true;
                } else {
                    bansChanged = removeBan(*entry) || bansChanged;
                }
            }
            continue;
        }
        const std::optional<QString> parameter =
            table.takesParameter(letter, adding) ? takeParameter() : std::nullopt;
        if (letter == u'k') {
            if (!adding)
                key.reset();
            else if (parameter)
                key = *parameter;
        } else if (letter == u'l') {
            if (!adding) {
                limit.reset();
            } else if (parameter) {
                bool ok = false;
                const int n = parameter->toInt(&ok);
                // Text that is not a number, or a number below 1, clears the limit.
                if (ok && n > 0)
                    limit = n;
                else
                    limit.reset();
            }
        }
        if (adding)
            modes.insert(name);
        else
            modes.remove(name);
    }
    return bansChanged || modes != modesBefore || key != keyBefore || limit != limitBefore ||
           prefixesChanged;
}

std::optional<QString> ChatChannel::userPrefix(const QString &nick) const
{
    // The spelling given is tried first, which spares folding the nick in the common case.
    const auto exact = userPrefixes.constFind(nick);
    if (exact != userPrefixes.cend())
        return exact.value();
    // Prefixes are kept under the listed form; the index finds it without a scan.
    const std::optional<QString> listed = users.listed(nick);
    if (!listed || *listed == nick)
        return std::nullopt;
    const auto held = userPrefixes.constFind(*listed);
    return held != userPrefixes.cend() ? std::optional<QString>(held.value()) : std::nullopt;
}

// A mask already listed in any case is replaced where it stands, so the newest setter and time win
// even when the list is full. A new mask is dropped once kMaxBans are held.
void ChatChannel::addBan(const BanEntry &entry)
{
    for (BanEntry &ban : bans) {
        if (ban.mask.compare(entry.mask, Qt::CaseInsensitive) == 0) {
            ban = entry;
            return;
        }
    }
    if (bans.size() < kMaxBans)
        bans.append(entry);
}

bool ChatChannel::removeBan(const QString &mask)
{
    return bans.removeIf([&mask](const BanEntry &b) {
               return b.mask.compare(mask, Qt::CaseInsensitive) == 0;
           }) > 0;
}

ChatChannel ChatChannel::copy() const
{
    // Qt containers share storage until written, so a plain copy is already independent.
    return *this;
}
