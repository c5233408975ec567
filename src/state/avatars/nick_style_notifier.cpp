/*
 * Keeps a cache of nick styles, filled by one request at a time, and publishes the own style and
 * presence on a timer. A lookup puts its nick in a pending set; the batch timer moves the nicks
 * still due to a waiting list, and startNext sends them in slices, each reply starting the next
 * request. Queued nicks go ahead of a periodic refresh. Replies are merged under lower-cased keys,
 * and a merge tells the watchers only when some style differs. The tick compares the own style
 * with the one last sent to choose between sending the style and sending the bare presence.
 */
#include "state/avatars/nick_style_notifier.h"

#include "services/irc/irc_service.h"
#include "services/web/avatar_endpoints.h"

#include <QNetworkAccessManager>
#include <qcoro/qcorotask.h>

NickStyleNotifier::NickStyleNotifier(IRCService &irc, QNetworkAccessManager &network, Clock clock,
                                     QObject *parent)
    : NickStyleNotifier(irc, network, Timings{}, std::move(clock), parent)
{}

NickStyleNotifier::NickStyleNotifier(IRCService &irc, QNetworkAccessManager &network,
                                     Timings timings, Clock clock, QObject *parent)
    : StateNotifier(parent)
    , m_irc(irc)
    , m_network(network)
    , m_timings(timings)
    , m_clock(std::move(clock))
{
    // Single shot: queueFetch starts it again, so no batch runs while nothing is asked.
    m_batch.setSingleShot(true);
    connect(&m_batch, &QTimer::timeout, this, &NickStyleNotifier::flushPending);
    connect(&m_tick, &QTimer::timeout, this, &NickStyleNotifier::periodicTick);
    m_tick.start(m_timings.tickMs);
    // Presence goes through the web API and not through the IRC link, so "offline" can still be
    // sent after a disconnect.
    m_irc.disconnectedListeners.add(this, [this] { publishOffline(); });
    m_irc.userGoneListeners.add(this, [this](const QString &nick) { onUserGone(nick); });
}

std::optional<NickStyle> NickStyleNotifier::styleFor(const QString &nick)
{
    const QString lower = nick.trimmed().toLower();
    if (lower.isEmpty())
        return std::nullopt;
    const auto it = m_styles.constFind(lower);
    std::optional<NickStyle> rec;
    if (it != m_styles.constEnd())
        rec = *it;
    // A stale style is still returned while its replacement is fetched. With freshMs at 15000, a
    // nick fetched 14999 ms ago is left alone and one fetched 15000 ms ago is queued.
    const auto at = m_lastFetch.constFind(lower);
    if (at == m_lastFetch.constEnd() || at->millisTo(m_clock()) >= m_timings.freshMs)
        queueFetch(lower);
    return rec;
}

void NickStyleNotifier::queueFetch(const QString &nick)
{
    const QString lower = nick.trimmed().toLower();
    if (lower.isEmpty())
        return;
    m_pending.insert(lower);
    // Later asks do not restart the timer, or a steady stream of lookups would put the batch off
    // for ever. With batchMs at 200, asks at 0, 100 and 190 ms leave together at 200 ms.
    if (!m_batch.isActive())
        m_batch.start(m_timings.batchMs);
}

void NickStyleNotifier::flushPending()
{
    const Timestamp now = m_clock();
    QStringList chosen;
    for (const QString &n : std::as_const(m_pending)) {
        // A nick that is travelling or waiting already would otherwise be asked for twice.
        if (m_inFlight.contains(n) || m_waitingQueued.contains(n))
            continue;
        const auto at = m_lastFetch.constFind(n);
        // The age is checked again because a reply may have arrived since the nick was queued.
        if (!m_styles.contains(n) || at == m_lastFetch.constEnd() ||
            at->millisTo(now) >= m_timings.freshMs)
            chosen.append(n);
    }
    m_pending.clear();
    m_waitingQueued.append(chosen);
    startNext();
}

void NickStyleNotifier::startNext()
{
    // Callers need not check for a running request: its reply calls startNext again and picks up
    // whatever was left waiting.
    if (m_getRunning)
        return;
    QStringList batch;
    bool queued = false;
    if (!m_waitingQueued.isEmpty()) {
        // What exceeds kMaxNicks stays at the front of the list for the next request, so a long
        // list goes out in several requests, one after another.
        batch = m_waitingQueued.mid(0, NickStyleApi::kMaxNicks);
        m_waitingQueued = m_waitingQueued.mid(batch.size());
        queued = true;
    } else if (!m_waitingRefresh.isEmpty()) {
        batch = m_waitingRefresh;
        m_waitingRefresh.clear();
    } else {
        return;
    }
    m_getRunning = true;
    if (queued) {
        for (const QString &n : std::as_const(batch))
            m_inFlight.insert(n);
    }
    // An empty answer is stamped with this sending time, a merged one with the time of its
    // arrival.
    const Timestamp started = m_clock();
    // With `this` as context, the callback is not run once the notifier is destroyed.
    QCoro::connect(NickStyleApi::fetchStyles(m_network, apiBase(), batch), this,
                   [this, batch, queued, started](const QHash<QString, NickStyle> &answer) {
                       // Must be cleared before the startNext below, which would otherwise return
                       // at once and leave the waiting lists standing.
                       m_getRunning = false;
                       if (queued) {
                           for (const QString &n : batch)
                               m_inFlight.remove(n);
                           if (answer.isEmpty()) {
                               // Asked and not answered: not asked again for a while.
                               for (const QString &n : batch)
                                   m_lastFetch.insert(n, started);
                           }
                       }
                       if (!answer.isEmpty())
                           merge(answer, m_clock());
                       startNext();
                   });
}

void NickStyleNotifier::refreshStyles(const QStringList &nicks)
{
    QStringList list;
    for (const QString &n : nicks) {
        const QString lower = n.trimmed().toLower();
        // Duplicates are dropped before the cap counts them: "Luna", "luna " and "" take one
        // place. Order is kept, so the front of the list wins when the cap cuts it.
        if (!lower.isEmpty() && !list.contains(lower))
            list.append(lower);
        if (list.size() >= NickStyleApi::kMaxNicks)
            break;
    }
    // An empty list leaves an earlier waiting refresh in place.
    if (list.isEmpty())
        return;
    // One refresh waits at most; a newer one replaces it.
    m_waitingRefresh = list;
    startNext();
}

void NickStyleNotifier::merge(const QHash<QString, NickStyle> &answer, Timestamp at)
{
    QHash<QString, NickStyle> copy = m_styles;
    bool changed = false;
    for (auto it = answer.cbegin(); it != answer.cend(); ++it) {
        const QString key = it.key().toLower();
        const auto old = copy.constFind(key);
        if (old == copy.constEnd() || !(*old == it.value()))
            changed = true;
        copy.insert(key, it.value());
        // Stamped for unchanged styles too; without it each later lookup would queue them again.
        m_lastFetch.insert(key, at);
    }
    if (changed) {
        m_styles = std::move(copy);
        Q_EMIT this->changed();
    }
}

void NickStyleNotifier::setLetters(const QString &nick, const QList<qint64> &letters)
{
    const QString lower = nick.trimmed().toLower();
    if (lower.isEmpty())
        return;
    // An unknown nick gets a default style carrying the letters. The fetch time is not touched, so
    // the next lookup may still ask the server.
    m_styles.insert(lower, m_styles.value(lower).withLetters(letters));
    Q_EMIT changed();
}

void NickStyleNotifier::periodicTick()
{
    const QString own = m_irc.nick().trimmed();
    if (!own.isEmpty()) {
        // The source may be unset, and calling an empty std::function throws.
        const bool hidden = m_presenceHidden && m_presenceHidden();
        if (!m_irc.isConnected() || hidden) {
            // Hidden: once "offline", so the last state published does not linger.
            if (m_publishedOnline)
                publishOffline();
            if (hidden && m_irc.isConnected())
                publishHiddenStyle();
        } else {
            m_publishedOnline = true;
            const NickStyleApi::OwnStyle style = ownStyleNow();
            const QString hash = AvatarEndpoints::avatarHash(own);
            const QString presence = style.presence.value_or(QStringLiteral("online"));
            if (ownStyleDue(style, hash)) {
                QCoro::connect(NickStyleApi::publishStyle(m_network, apiBase(), own, style, hash,
                                                          nowSeconds()),
                               this, [] {});
                m_lastPublished = style;
                m_lastHash = hash;
                m_publishedStyle = true;
            } else {
                QCoro::connect(NickStyleApi::publishPresence(m_network, apiBase(), own, presence,
                                                             nowSeconds()),
                               this, [] {});
            }
            m_lastPublished.presence = presence;
        }
    }
    if (m_refresh)
        refreshStyles(m_refresh());
}

QString NickStyleNotifier::apiBase() const
{
    return m_irc.network().webApiBase;
}

NickStyleApi::OwnStyle NickStyleNotifier::ownStyleNow() const
{
    NickStyleApi::OwnStyle style = m_ownStyle ? m_ownStyle() : NickStyleApi::OwnStyle{};
    // Converted before ownStyleDue compares it, as the gender last sent is kept in the same form.
    style.gender = style.gender ? NickStyleApi::genderCode(*style.gender) : std::nullopt;
    return style;
}

bool NickStyleNotifier::ownStyleDue(const NickStyleApi::OwnStyle &style, const QString &hash) const
{
    // A style at its defaults is not due here, even after another was sent; publishOwnNickStyle
    // has no such test and sends it.
    const bool present = style.aura != u"none" || style.color || style.gender;
    return present && (!m_publishedStyle || style.aura != m_lastPublished.aura ||
                       style.color != m_lastPublished.color ||
                       style.gender != m_lastPublished.gender || m_lastHash != hash);
}

void NickStyleNotifier::publishHiddenStyle()
{
    // The style still goes when it changed; it carries no presence.
    const QString own = m_irc.nick().trimmed();
    NickStyleApi::OwnStyle style = ownStyleNow();
    style.presence.reset();
    const QString hash = AvatarEndpoints::avatarHash(own);
    if (!ownStyleDue(style, hash))
        return;
    QCoro::connect(NickStyleApi::publishStyle(m_network, apiBase(), own, style, hash, std::nullopt),
                   this, [] {});
    // Copied field by field so that the presence last announced stays on record; this style has
    // none.
    m_lastPublished.aura = style.aura;
    m_lastPublished.color = style.color;
    m_lastPublished.gender = style.gender;
    m_lastHash = hash;
    m_publishedStyle = true;
}

void NickStyleNotifier::publishOffline()
{
    // One "offline" for each online period: after a disconnect has sent it, the next tick finds
    // the flag down and sends nothing.
    if (!m_publishedOnline)
        return;
    m_publishedOnline = false;
    m_lastPublished.presence = QStringLiteral("offline");
    const QString own = m_irc.nick().trimmed();
    if (own.isEmpty())
        return;
    QCoro::connect(NickStyleApi::publishPresence(m_network, apiBase(), own,
                                                 QStringLiteral("offline"), nowSeconds()),
                   this, [] {});
}

void NickStyleNotifier::onUserGone(const QString &nick)
{
    const QString lower = nick.trimmed().toLower();
    // The own presence is left to publishOffline.
    if (lower.isEmpty() || lower == m_irc.nick().toLower())
        return;
    const auto it = m_styles.constFind(lower);
    if (it == m_styles.constEnd() || it->presence == u"offline")
        return;
    NickStyle gone = *it;
    gone.presence = QStringLiteral("offline");
    m_styles.insert(lower, gone);
    Q_EMIT changed();
    // Counts as a fetch, so lookups keep the local "offline" for freshMs instead of asking at
    // once.
    m_lastFetch.insert(lower, m_clock());
    QCoro::connect(NickStyleApi::publishPresence(m_network, apiBase(), nick,
                                                 QStringLiteral("offline"), nowSeconds()),
                   this, [] {});
}

void NickStyleNotifier::publishOwnNickStyle()
{
    const QString own = m_irc.nick().trimmed();
    if (own.isEmpty())
        return;
    NickStyleApi::OwnStyle style = m_ownStyle ? m_ownStyle() : NickStyleApi::OwnStyle{};
    style.gender = style.gender ? NickStyleApi::genderCode(*style.gender) : std::nullopt;
    QCoro::connect(
        NickStyleApi::publishStyle(m_network, apiBase(), own, style, std::nullopt, std::nullopt),
        this, [] {});
    // The cached style stays readable until the new answer replaces it.
    m_lastFetch.remove(own.toLower());
}
