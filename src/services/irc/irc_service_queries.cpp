/*
 * Sends WHOIS, WHO, CHATHISTORY and METADATA queries and gathers the server's replies into users,
 * chats and caches. A multi-line answer collects in a buffer or an in-progress record until its
 * end line (318, 315, 323 or a closing BATCH), which takes the collected data out and tells the
 * listeners. Automatic requests are tracked under string keys such as "whois:" plus the nick, so
 * the handler that ends an answer must build the same key the request was sent under. Caps limit
 * how far the WHOIS, WHO, LIST and metadata stores can grow from server input. resetQueryState
 * drops half-collected answers and stops the two timers.
 */
#include "services/irc/irc_service.h"

#include "base/completion.h"
#include "base/log.h"
#include "services/irc/irc_socket.h"

#include <algorithm>

namespace {

// A nick, channel or anchor that can stand as one parameter of a command.
bool isSingleToken(const QString &t)
{
    // A space would split the text into two parameters, a leading colon would turn it into the
    // trailing parameter, and a line break would end the command and begin another. A colon
    // further in is accepted.
    return !t.isEmpty() && !t.startsWith(u':') && !t.contains(u' ') &&
           !IrcCodec::hasLineBreakOrNul(t);
}

QString stripColon(QString text)
{
    // Removes one colon at most, so ":30" becomes "30" and "::30" becomes ":30".
    if (text.startsWith(u':'))
        text.remove(0, 1);
    return text;
}

// CHATHISTORY accepts only these anchors; a bare id is a msgid and anything else means "the
// newest".
QString historyAnchor(const std::optional<QString> &before)
{
    if (!before)
        return QStringLiteral("*");
    // Trimmed before the checks, so padding around an id does not count as a second word; a space
    // inside it does and gives "*".
    const QString a = before->trimmed();
    if (!isSingleToken(a) || a == QLatin1String("*"))
        return QStringLiteral("*");
    for (const QLatin1String form : {QLatin1String("msgid="), QLatin1String("timestamp=")}) {
        // A prefix with nothing after it names no message: "msgid=" gives "*", while "msgid=ab1"
        // passes unchanged and a bare "ab1" leaves the function as "msgid=ab1".
        if (a.startsWith(form))
            return a.size() > form.size() ? a : QStringLiteral("*");
    }
    if (a.contains(u'='))
        return QStringLiteral("*");
    return QStringLiteral("msgid=") + a;
}

QString historyKey(const QString &target)
{
    // Built on the chat key, so the request, the batch that answers it and a FAIL about it all
    // meet at one pending entry. A change to this format has to reach all of them, which is why
    // they all call this function.
    return QStringLiteral("chathistory:") +
           IRCService::chatKeyFor(target, target.trimmed().startsWith(u'#'));
}

} // namespace

void IRCService::sendWhois(const QString &nick)
{
    const QString n = nick.trimmed();
    if (!isSingleToken(n)) {
        TLOG(
            QStringLiteral("⚠️ [IRCService] WHOIS no enviado, nick no válido: \"%1\"").arg(n));
        return;
    }
    sendRaw(QStringLiteral("WHOIS ") + n);
}

void IRCService::sendWho(const QString &channel)
{
    const QString ch = normalizeChannel(channel);
    // A lone "#" is one token but names no channel, hence the minimum of two characters.
    if (!isSingleToken(ch) || ch.size() < 2) {
        TLOG(
            QStringLiteral("⚠️ [IRCService] WHO no enviado, canal no válido: \"%1\"").arg(ch));
        return;
    }
    // Recorded only when the line was sent. The entry makes on352 give this channel its own
    // buffer, and on315 removes it when the answer ends.
    if (sendRaw(QStringLiteral("WHO ") + ch))
        m_whoRequests.insert(ch);
}

void IRCService::requestChatHistoryBefore(const QString &target,
                                          const std::optional<QString> &before)
{
    if (!hasCapability(QStringLiteral("draft/chathistory")) || !m_isRegistered)
        return;
    const QString t = target.trimmed();
    if (!isSingleToken(t))
        return;
    // Both values go into one arg call, which fills the places in a single pass: a "%2" inside the
    // target is not taken for the anchor's place. The key lets onBatch recognise the answer as
    // asked for.
    sendAutomatic(QStringLiteral("CHATHISTORY BEFORE %1 %2 100").arg(t, historyAnchor(before)),
                  historyKey(t));
}

void IRCService::handleMetadata(const QString &target, const QString &key,
                                const std::optional<QString> &value)
{
    // Targets are stored in lower case, so two spellings of a nick that differ only in capitals
    // share one set of keys.
    const QString t = target.toLower();
    if (t.isEmpty() || key.isEmpty())
        return;
    if (value) {
        // At most three UTF-8 bytes per UTF-16 unit: a short value is never encoded to check.
        if (value->size() * 3 > kMaxMetadataValueBytes &&
            value->toUtf8().size() > kMaxMetadataValueBytes && t != m_nick.toLower())
            return;
        // From here to the end of the block, target is the iterator into m_metadata and hides the
        // parameter; t is still the key.
        auto target = m_metadata.find(t);
        if (target == m_metadata.end()) {
            // The cap stops new targets only. One already held can still gain keys and have them
            // replaced.
            if (m_metadata.size() >= kMaxMetadataTargets)
                return;
            target = m_metadata.insert(t, {});
        }
        QHash<QString, QString> &keys = *target;
        const auto it = keys.constFind(key);
        // A repeated value changes nothing, so listeners are not told. This keeps a second sync of
        // the same data quiet.
        if (it != keys.constEnd() && *it == *value)
            return;
        // Replacing the value of a known key is still allowed when the target is full; only a new
        // key is refused.
        if (it == keys.constEnd() && keys.size() >= kMaxMetadataKeys)
            return;
        keys.insert(key, *value);
        metadataKeyListeners.notify(t, key, value);
        return;
    }
    const auto it = m_metadata.find(t);
    // Removing a key that was not held is silent: listeners hear of a removal only when there was
    // something to remove.
    if (it == m_metadata.end() || !it->contains(key))
        return;
    it->remove(key);
    // A target with no keys left is dropped, so that it does not use up a place under
    // kMaxMetadataTargets.
    if (it->isEmpty())
        m_metadata.erase(it);
    metadataKeyListeners.notify(t, key, std::nullopt);
}

void IRCService::finishHistoryBatch()
{
    if (!m_historyBatch)
        return;
    // The batch is moved out and the member cleared before anything else, so code called from here
    // on, listeners included, sees no open batch, and the stopped timer cannot end it a second
    // time.
    const HistoryBatch batch = std::move(*m_historyBatch);
    m_historyBatch.reset();
    m_historyBatchTimer.stop();
    const QString target = batch.target.trimmed();
    const QString key = chatKeyFor(target, target.startsWith(u'#'));
    // Ends the pending request before the key is checked, so a target that gives no chat key does
    // not leave it waiting.
    finishAutomatic(historyKey(target));
    if (key.isEmpty())
        return;

    QList<ChatMessage> sorted = batch.messages;
    sortByTime(sorted);
    // One message per id, the last one received standing for it.
    QHash<QString, qsizetype> lastIndexOf;
    // Later positions overwrite earlier ones. If positions 0 and 2 carry the same id, the hash
    // ends with 2, and the loop below drops 0 and keeps 2. Messages without an id cannot be
    // compared and all stay.
    for (qsizetype i = 0; i < sorted.size(); ++i) {
        if (sorted[i].messageId)
            lastIndexOf.insert(*sorted[i].messageId, i);
    }
    QList<ChatMessage> messages;
    messages.reserve(sorted.size());
    for (qsizetype i = 0; i < sorted.size(); ++i) {
        const std::optional<QString> &id = sorted[i].messageId;
        if (!id || lastIndexOf.value(*id) == i)
            messages.append(sorted[i]);
    }
    sortByTime(messages);

    // Has to be read before ensureChat, after which the chat can no longer be told from one that
    // was there already.
    const bool created = !m_channels.contains(key);
    ChatChannel &c = ensureChat(key);
    // Ids the chat already has. For these the chat's own copy stays and the one from the batch is
    // left out of the merge.
    QSet<QString> held;
    for (const ChatMessage &m : std::as_const(c.messages)) {
        if (m.messageId)
            held.insert(*m.messageId);
    }
    QList<ChatMessage> merged;
    merged.reserve(messages.size() + c.messages.size());
    for (const ChatMessage &m : std::as_const(messages)) {
        if (!m.messageId || !held.contains(*m.messageId))
            merged.append(m);
    }
    merged.append(c.messages);
    sortByTime(merged);
    c.messages = merged;

    applyPinnedState(key);
    // Listeners get the batch without its repeated ids, including messages the chat already had,
    // not the merged list. They run after the chat is updated, so they can read the new state from
    // it.
    historyBatchListeners.notify(key, messages);
    if (created)
        channelListeners.notify(key);
}

void IRCService::resetQueryState()
{
    // An open history batch is discarded here without being merged, unlike in finishHistoryBatch.
    // The timers stop along with the data they work on, so neither fires later for a query that is
    // gone.
    m_whoBuffer.clear();
    m_whoBuffers.clear();
    m_whoRequests.clear();
    m_joinNamesOpen.clear();
    m_joinTopicOpen.clear();
    m_joinWhoSent.clear();
    m_userNamesAsked.clear();
    m_channelListBuffer.clear();
    m_historyBatch.reset();
    m_historyBatchTimer.stop();
    m_playbackBatches.clear();
    m_whoisInProgress.clear();
    m_metadataSyncTimer.stop();
    m_metadataSyncTarget.clear();
}

// ---- WHOIS ----

namespace {

// Replies about more nicks than a client asks for at once go to a scratch record that no one
// reads: a server cannot grow the map with 311s that never end.
IRCUser &inProgress(QHash<QString, IRCUser> &map, const QString &nick)
{
    // The lookup is by exact spelling, and the reference returned points into the map: use it
    // before anything else is inserted. The cap is tested only for a nick with no record yet, so a
    // WHOIS already under way can finish.
    auto it = map.find(nick);
    if (it == map.end()) {
        if (map.size() >= IRCService::kMaxWhoisInProgress) {
            static IRCUser scratch{QString()};
            // Overwritten on each use, so nothing from one nick's replies shows up in another's.
            scratch = IRCUser(nick);
            return scratch;
        }
        it = map.insert(nick, IRCUser(nick));
    }
    return it.value();
}

} // namespace

void IRCService::on311(const IrcLine &l)
{
    if (l.paramCount() < 5)
        return;
    const QString nick = l.param(1);
    IRCUser &u = inProgress(m_whoisInProgress, nick);
    u.username = l.param(2);
    u.host = l.param(3);
    u.realname = l.trailingAfterParam(4).toString();
    // The host is also refreshed in each chat that lists this nick, under the spelling that chat
    // uses, so no second entry appears beside the member's own.
    for (ChatChannel &c : m_channels) {
        if (const std::optional<QString> member = c.listedNick(nick)) {
            c.userHosts.insert(*member, *u.host);
            c.markMemberChanged(*member);
        }
    }
}

void IRCService::on312(const IrcLine &l)
{
    if (l.paramCount() < 3)
        return;
    IRCUser &u = inProgress(m_whoisInProgress, l.param(1));
    u = u.copyWith({.server = l.param(2), .serverInfo = l.trailingAfterParam(2).toString()});
}

void IRCService::on313(const IrcLine &l)
{
    if (l.paramCount() < 2)
        return;
    const QString nick = l.param(1);
    QString text = l.trailingAfterParam(1).trimmed().toString();
    // Gives the listeners something to show when the server sends the reply without a text.
    if (text.isEmpty())
        text = QStringLiteral("Operador IRC");
    IRCUser &u = inProgress(m_whoisInProgress, nick);
    u = u.copyWith({.isOperator = true, .operatorInfo = text});
    // The same reply about our own nick, in any mix of capitals, also sets our operator flag. The
    // test for an empty nick keeps it from matching before we have one.
    if (!m_nick.isEmpty() && nick.compare(m_nick, Qt::CaseInsensitive) == 0)
        m_isOperator = true;
}

void IRCService::on317(const IrcLine &l)
{
    if (l.paramCount() < 3)
        return;
    IRCUser::Changes changes;
    bool ok = false;
    const int idle = l.param(2).toInt(&ok);
    // A field that does not parse, or does not fit the type, stays unset in changes instead of
    // turning into zero. Idle and sign-on are judged separately, so one can be taken without the
    // other.
    if (ok)
        changes.idleSeconds = idle;
    const qint64 signon = l.param(3).toLongLong(&ok);
    // Seconds since 1970 up to the year 9999: a larger value from the peer would overflow.
    constexpr qint64 kLastSecond = 253402300799;
    if (ok && signon > 0 && signon <= kLastSecond)
        changes.signonTime = Timestamp::fromMillis(signon * 1000);
    IRCUser &u = inProgress(m_whoisInProgress, l.param(1));
    u = u.copyWith(changes);
}

void IRCService::on318(const IrcLine &l)
{
    if (l.paramCount() < 2)
        return;
    const QString nick = l.param(1);
    const QString lower = nick.toLower();
    std::optional<IRCUser> record;
    // Tries the exact spelling first, then goes through the map ignoring capitals, since the end
    // line may spell the nick differently from the replies that built the record.
    auto it = m_whoisInProgress.find(nick);
    if (it == m_whoisInProgress.end()) {
        for (it = m_whoisInProgress.begin(); it != m_whoisInProgress.end(); ++it) {
            if (it.key().toLower() == lower)
                break;
        }
    }
    if (it != m_whoisInProgress.end()) {
        record = it.value();
        m_whoisInProgress.erase(it);
    }
    // With no record, a user holding just the nick is stored and announced, so whoever waits for
    // this WHOIS still learns that it ended. The insert replaces what m_users held for the nick.
    const IRCUser user = record.value_or(IRCUser(nick));
    m_users.insert(lower, user);
    m_lastWhoisAt.insert(lower, m_clock());
    finishAutomatic(QStringLiteral("whois:") + lower);
    userInfoListeners.notify(user);
}

void IRCService::on319(const IrcLine &l)
{
    if (l.paramCount() < 2)
        return;
    const QStringList channels = l.trailingAfterParam(1).toString().split(u' ', Qt::SkipEmptyParts);
    IRCUser &u = inProgress(m_whoisInProgress, l.param(1));
    // Long channel lists come over several lines.
    QStringList all = u.channels;
    for (const QString &c : channels) {
        if (all.size() >= kMaxWhoisChannels)
            break;
        if (!all.contains(c))
            all.append(c);
    }
    u = u.copyWith({.channels = all});
}

void IRCService::on671(const IrcLine &l)
{
    if (l.paramCount() < 2)
        return;
    IRCUser &u = inProgress(m_whoisInProgress, l.param(1));
    u = u.copyWith({.isSecure = true});
}

void IRCService::on301(const IrcLine &l)
{
    if (l.paramCount() < 2)
        return;
    const QString nick = l.param(1);
    const QString lower = nick.toLower();
    const QString message = l.trailingAfterParam(1).toString();
    const IRCUser::Changes away{.isAway = true, .awayMessage = message};
    // A 301 also answers a private message to someone away; only a running WHOIS takes it.
    const auto running = m_whoisInProgress.find(nick);
    // The away state goes both here and into m_users: on318 later replaces the stored user with
    // this record and would otherwise lose it. No record is started, because outside a WHOIS no
    // 318 would come to remove it.
    if (running != m_whoisInProgress.end())
        *running = running->copyWith(away);
    const IRCUser user = m_users.value(lower, IRCUser(nick)).copyWith(away);
    m_users.insert(lower, user);
    m_lastWhoisAt.insert(lower, m_clock());
    userInfoListeners.notify(user);
}

void IRCService::on305(const IrcLine &)
{
    ownAwayListeners.notify(false, std::nullopt);
    const auto it = m_users.find(m_nick.toLower());
    // Updates a stored user if there is one and adds none. The listeners above are told in either
    // case.
    if (!m_nick.isEmpty() && it != m_users.end()) {
        it->isAway = false;
        it->awayMessage.reset();
    }
}

void IRCService::on306(const IrcLine &l)
{
    // The server's 306 text is a stock sentence; the message we set ourselves says more.
    const QString lower = m_nick.toLower();
    IRCUser user = m_users.value(lower, IRCUser(m_nick));
    // The stored message comes first, then the server's text; if both are empty, listeners get no
    // message at all.
    std::optional<QString> message = user.awayMessage;
    if (!message || message->isEmpty()) {
        const QString text = l.trailingAfterParam(0).trimmed().toString();
        message = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    }
    ownAwayListeners.notify(true, message);
    // Without a nick there is no key to store the user under, though the listeners have already
    // been told.
    if (m_nick.isEmpty())
        return;
    user.isAway = true;
    user.awayMessage = message;
    m_users.insert(lower, user);
}

// ---- LIST ----

void IRCService::on321(const IrcLine &)
{
    // Drops what an earlier list left behind, so two lists do not run together.
    m_channelListBuffer.clear();
}

void IRCService::on322(const IrcLine &l)
{
    if (l.paramCount() < 3)
        return;
    ChannelListEntry entry;
    entry.channel = l.param(1);
    bool ok = false;
    const int users = l.param(2).toInt(&ok);
    // A count that cannot be read becomes 0, and the channel still appears in the list.
    entry.users = ok ? users : 0;
    entry.topic = l.trailingAfterParam(2).toString();
    if (m_channelListBuffer.size() >= kMaxListEntries) {
        // Past the cap, the size tells whether the warning has been given. With a cap of 1000,
        // entry 1001 is logged and added, the size becomes 1001, and entry 1002 returns without a
        // word.
        if (m_channelListBuffer.size() == kMaxListEntries) {
            TLOG(QStringLiteral("⚠️ [IRC] Lista de canales de más de %1 entradas: el resto se "
                                "descarta")
                     .arg(kMaxListEntries));
            // One entry over the cap marks that it was logged; it is dropped at the end.
            m_channelListBuffer.append(entry);
        }
        return;
    }
    m_channelListBuffer.append(entry);
}

void IRCService::on323(const IrcLine &)
{
    // Emptied before the listeners run, so one that asks for a new list starts with a clean
    // buffer.
    QList<ChannelListEntry> entries = std::exchange(m_channelListBuffer, {});
    if (entries.size() > kMaxListEntries)
        entries.resize(kMaxListEntries);
    channelListListeners.notify(entries);
}

// ---- WHO ----

void IRCService::on352(const IrcLine &l)
{
    if (l.paramCount() < 7)
        return;
    WhoEntry e;
    e.channel = l.param(1);
    e.username = l.param(2);
    e.host = l.param(3);
    e.server = l.param(4);
    e.nick = l.param(5);
    e.status = l.param(6);
    // "<hop count> <real name>"
    const QString tail = l.trailingAfterParam(6).toString();
    const qsizetype space = tail.indexOf(u' ');
    // "0 Ana Sol" gives "Ana Sol"; a tail with only the hop count gives an empty name.
    e.realname = space < 0 ? QString() : tail.mid(space + 1);

    const QString ch = e.channel.startsWith(u'#') ? normalizeChannel(e.channel) : QString();
    // Entries of a channel we asked about get their own buffer, so answers that arrive mixed do
    // not blend. The rest, such as those of a mask that is not a channel, share m_whoBuffer.
    const bool asked = !ch.isEmpty() && (m_whoRequests.contains(ch) ||
                                         automaticPending(QStringLiteral("who:") + ch));
    QList<WhoEntry> &buffer = asked ? m_whoBuffers[ch] : m_whoBuffer;
    if (buffer.size() < kMaxWhoEntries)
        buffer.append(e);

    // Only a chat we already hold is updated; a WHO about another channel does not open one.
    if (ChatChannel *c = ch.isEmpty() ? nullptr : chat(ch)) {
        // With multi-prefix the status holds every sign; they are kept in the server's rank
        // order.
        QString signs;
        for (const auto &[mode, sign] : memberPrefixes()) {
            // If memberPrefixes lists "@" before "+", a status of "H+@" gives "@+", and the "H" is
            // ignored.
            if (e.status.contains(sign))
                signs.append(sign);
        }
        c->addUser(e.nick, e.host);
        // Looked up after addUser, so that the signs are filed under the spelling the chat lists
        // and not necessarily the one in this reply.
        const QString listed = c->listedNick(e.nick).value_or(e.nick);
        // No signs means the member holds no rank now, so an older entry must go or it would go on
        // showing.
        if (signs.isEmpty())
            c->userPrefixes.remove(listed);
        else
            c->userPrefixes.insert(listed, signs);
    }
}

void IRCService::on315(const IrcLine &l)
{
    const QString mask = l.param(1);
    QList<WhoEntry> entries;
    if (mask.startsWith(u'#')) {
        const QString ch = normalizeChannel(mask);
        if (m_whoBuffers.contains(ch)) {
            entries = m_whoBuffers.take(ch);
        } else {
            // Asked for without our knowing (a raw line): its entries are in the common buffer.
            QList<WhoEntry> rest;
            for (const WhoEntry &e : std::as_const(m_whoBuffer)) {
                if (e.channel.startsWith(u'#') && normalizeChannel(e.channel) == ch)
                    entries.append(e);
                else
                    rest.append(e);
            }
            // Entries that belong to other channels or masks stay for their own end line.
            m_whoBuffer = rest;
        }
        // Both marks are cleared before the listeners run, so a listener that sends a new WHO for
        // the channel does not have it wiped out here.
        m_whoRequests.remove(ch);
        finishAutomatic(QStringLiteral("who:") + ch);
    } else {
        entries = std::exchange(m_whoBuffer, {});
    }

    whoReplyListeners.notify(entries);
    // Unlike the listeners above, these also get the mask, so they can tell which WHO ended even
    // when the list is empty.
    whoEndListeners.notify(mask.startsWith(u'#') ? normalizeChannel(mask) : mask, entries);
    QStringList told;
    for (const WhoEntry &e : std::as_const(entries)) {
        if (!e.channel.startsWith(u'#'))
            continue;
        const QString ch = normalizeChannel(e.channel);
        // One notice per chat, however many members came: three entries of #a and one of #b give
        // two notices, provided both chats are held.
        if (!told.contains(ch) && m_channels.contains(ch)) {
            told.append(ch);
            channelListeners.notify(ch);
        }
    }
}

// ---- Batches ----

void IRCService::onBatch(const IrcLine &l)
{
    if (l.paramCount() < 1)
        return;
    const QString ref = l.param(0);
    if (ref.size() < 2)
        return;
    // The first character says whether the batch opens or closes and the rest is its id: "+ab1"
    // opens the batch that "-ab1" closes.
    const QString id = ref.mid(1);
    if (ref.startsWith(u'+')) {
        const QString type = l.param(1);
        if (type == QLatin1String("draft/chathistory-target") ||
            type == QLatin1String("chathistory")) {
            const QString target = l.param(2);
            if (target.isEmpty())
                return;
            // Collected only when asked for: any other is an ordinary run of lines.
            if (!m_automaticPending.contains(historyKey(target))) {
                TLOG(QStringLiteral("⚠️ [IRC] Lote de historial no pedido para %1: sus líneas "
                                    "se tratan como normales")
                         .arg(target));
                return;
            }
            // Batches do not overlap here; one left open is merged before the next begins.
            if (m_historyBatch)
                finishHistoryBatch();
            m_historyBatch = HistoryBatch{id, target, {}, false};
            // One the server never closes is merged with what came and ends there.
            m_historyBatchTimer.start(m_timings.historyBatchTimeoutMs);
        } else if (type == QLatin1String("znc.in/playback")) {
            // Past the cap the id is not recorded, so m_playbackBatches cannot grow without end if
            // batches are opened and never closed.
            if (m_playbackBatches.size() < kMaxPlaybackBatches)
                m_playbackBatches.insert(id);
        } else if (type == QLatin1String("metadata")) {
            TLOG(QStringLiteral("📡 [METADATA] Batch abierto: %1").arg(id));
        }
        return;
    }
    if (!ref.startsWith(u'-'))
        return;
    m_playbackBatches.remove(id);
    // Only the id of the batch being collected ends it. The end of another batch leaves it open.
    if (m_historyBatch && m_historyBatch->id == id)
        finishHistoryBatch();
}

// ---- METADATA ----

void IRCService::finishMetadataQuery(const QString &target)
{
    const QString t = target.trimmed();
    if (t.isEmpty())
        return;
    // The request may be pending under the target as written, which is how sendMetadataSync files
    // it, or under its chat key, so both are ended.
    finishAutomatic(QStringLiteral("metadata:") + t);
    finishAutomatic(QStringLiteral("metadata:") + chatKeyFor(t, t.startsWith(u'#')));
}

void IRCService::onMetadataLine(const IrcLine &l)
{
    // <target> <key> <visibility> [:<value>]
    if (l.paramCount() < 2)
        return;
    // The value is the rest of the line as it came, read without splitting it into words.
    handleMetadata(l.param(0), l.param(1),
                   l.paramCount() > 3 ? std::optional<QString>(l.trailingAfterParam(2).toString())
                                      : std::nullopt);
}

void IRCService::on760(const IrcLine &l)
{
    // <client> <target> <key> <visibility> [:<value>]
    if (l.paramCount() < 3)
        return;
    const QString target = l.param(1);
    // The numeric carries our own nick first, so each position is one higher than in
    // onMetadataLine. A line that stops at the visibility has no value and removes the key.
    handleMetadata(target, l.param(2),
                   l.paramCount() > 4 ? std::optional<QString>(l.trailingAfterParam(3).toString())
                                      : std::nullopt);
    finishMetadataQuery(target);
}

void IRCService::on766(const IrcLine &l)
{
    // <client> <target> <key> :key not set
    if (l.paramCount() < 3)
        return;
    handleMetadata(l.param(1), l.param(2), std::nullopt);
    finishMetadataQuery(l.param(1));
}

void IRCService::onMetadataLog(const IrcLine &l)
{
    const QStringView command = l.command();
    if (command == QLatin1String("762")) {
        TLOG(QStringLiteral("📡 [METADATA] Fin de la lista (%1)").arg(l.param(1)));
        finishMetadataQuery(l.param(1));
        return;
    }
    TLOG(QStringLiteral("📡 [METADATA] Suscripción confirmada: %1").arg(joinTrailing(l.params(1))));
}

void IRCService::on774(const IrcLine &l)
{
    // <client> <target> [<retry after, seconds>]
    if (l.paramCount() < 2)
        return;
    const QString target = l.param(1);
    // The target is sent back to the server in a later command, so it has to fit in one parameter.
    if (!isSingleToken(target))
        return;
    int delayMs = m_timings.metadataSyncDefaultMs;
    bool ok = false;
    const int seconds = stripColon(l.param(2)).toInt(&ok);
    // Kept between 1 and 60 units: 0 waits one unit and 500 waits sixty. A missing or unreadable
    // number leaves the default delay.
    if (ok)
        delayMs = std::clamp(seconds, 1, 60) * m_timings.metadataSyncUnitMs;
    // The query that got this answer is over; the SYNC below is a new one.
    finishMetadataQuery(target);
    m_metadataSyncTarget = target;
    m_metadataSyncTimer.setSingleShot(true);
    // The unique connection keeps a second 774 from adding another call, so one timeout sends one
    // SYNC. Starting the timer again restarts its wait.
    QObject::connect(&m_metadataSyncTimer, &QTimer::timeout, this, &IRCService::sendMetadataSync,
                     Qt::UniqueConnection);
    m_metadataSyncTimer.start(delayMs);
}

void IRCService::sendMetadataSync()
{
    // The state may have changed while the timer ran, so the connection, registration and metadata
    // support are checked again at the moment of sending.
    if (!m_isConnected || !isConnectedNow() || !m_isRegistered || !supportsMetadata() ||
        m_metadataSyncTarget.isEmpty())
        return;
    // Emptied as it is read, so another call without a new 774 sends nothing.
    const QString target = std::exchange(m_metadataSyncTarget, {});
    sendAutomatic(QStringLiteral("METADATA %1 SYNC").arg(target),
                  QStringLiteral("metadata:") + target);
}

void IRCService::onFail(const IrcLine &l)
{
    const QString command = l.param(0);
    if (command == QLatin1String("METADATA")) {
        TLOG(QStringLiteral("⚠️ [METADATA] FAIL %1").arg(joinTrailing(l.params(1))));
        // FAIL METADATA <code> [<target> ...] :<description>
        if (l.paramCount() >= 3 && !l.param(2).startsWith(u':'))
            finishMetadataQuery(l.param(2));
        return;
    }
    if (command == QLatin1String("CHATHISTORY")) {
        // FAIL CHATHISTORY <code> <subcommand> [<target> ...] :<description>: the request for
        // the target will get no batch.
        for (qsizetype i = 2; i < l.paramCount() && !l.param(i).startsWith(u':'); ++i)
            finishAutomatic(historyKey(l.param(i)));
    }
}
