/*
 * Finds out whether a nick has an uploaded avatar and at which address, and keeps the answer for a
 * while. A lookup tries the stored results, then a request already pending for the same key, and
 * only then queues a new one. startNext() moves queued keys into run() while slots are free, and
 * finishKey() stores the answer and hands it to the waiters. A key stays in m_pending from
 * queueing until its answer, so later callers can join.
 */
#include "state/avatars/avatar_lookup_cache.h"

#include "base/log.h"
#include "services/web/avatar_endpoints.h"

#include <qcoro/qcorotask.h>

AvatarLookupCache::AvatarLookupCache(NetworkConfig endpoints, Clock clock, QObject *parent)
    : AvatarLookupCache(std::move(endpoints), Limits{}, std::move(clock), parent)
{}

AvatarLookupCache::AvatarLookupCache(NetworkConfig endpoints, Limits limits, Clock clock,
                                     QObject *parent)
    : QObject(parent)
    , m_endpoints(std::move(endpoints))
    , m_limits(limits)
    , m_clock(std::move(clock))
{}

AvatarLookupCache::~AvatarLookupCache()
{
    // The manager ends the requests still running; their answers arrive while we go.
    m_closing = true;
    // Resetting the manager here, while the members still exist, lets late answers read m_closing
    // and return before they touch the queue or the waiters.
    m_network.reset();
}

QString AvatarLookupCache::keyFor(const QString &nick, bool animated)
{
    return nick.toLower() + u'#' + (animated ? QStringLiteral("anim") : QStringLiteral("static"));
}

// The outer optional tells whether a fresh answer exists, the inner one whether the nick has an
// avatar, so a remembered "no avatar" differs from nothing known. An answer exactly freshMs old
// already counts as stale.
std::optional<AvatarLookupCache::Result> AvatarLookupCache::cached(const QString &nick,
                                                                   bool animated) const
{
    const auto it = m_results.constFind(keyFor(nick, animated));
    if (it == m_results.constEnd() || it->at.millisTo(m_clock()) >= m_limits.freshMs)
        return std::nullopt;
    return it->value;
}

void AvatarLookupCache::lookup(const QString &nick, bool animated, QObject *context,
                               Callback done)
{
    const QString key = keyFor(nick, animated);
    if (const auto it = m_results.constFind(key); it != m_results.constEnd()) {
        if (it->at.millisTo(m_clock()) < m_limits.freshMs) {
            TLOG(QStringLiteral("[AVATAR] 💾 Cache hit para \"%1\" (%2): %3")
                     .arg(nick, animated ? QStringLiteral("anim") : QStringLiteral("static"),
                          it->value.value_or(QStringLiteral("ninguno"))));
            // A stored answer is given before lookup() returns, so callers must be ready for done
            // to run inside their own call.
            done(it->value);
            return;
        }
        TLOG(QStringLiteral("[AVATAR] ⏰ Cache expirada para \"%1\", recalculando...").arg(nick));
        m_results.remove(key);
    }
    if (auto it = m_pending.find(key); it != m_pending.end()) {
        TLOG(QStringLiteral("[AVATAR] 🔄 Reutilizando petición en curso para \"%1\"").arg(nick));
        it->append({context, std::move(done)});
        return;
    }
    const QString hash = AvatarEndpoints::avatarHash(nick);
    if (hash.isEmpty()) {
        store(key, std::nullopt);
        done(std::nullopt);
        return;
    }
    TLOG(QStringLiteral("[AVATAR] 🔍 Buscando avatar personalizado para \"%1\" (%2)")
             .arg(nick, hash));
    m_pending[key].append({context, std::move(done)});
    m_queue.emplace_back(key, hash);
    startNext();
}

void AvatarLookupCache::startNext()
{
    // With maxInFlight 4 and six keys queued, four start and two wait for a slot.
    while (m_running < m_limits.maxInFlight && !m_queue.empty()) {
        auto [key, hash] = m_queue.front();
        m_queue.pop_front();
        run(key, hash);
    }
}

void AvatarLookupCache::run(const QString &key, const QString &hash)
{
    ++m_running;
    QCoro::connect(
        AvatarEndpoints::checkAvatarExists(
            *m_network, AvatarEndpoints::avatarProxyUrl(m_endpoints, hash), m_limits.headTimeoutMs),
        this, [this, key](const Result &value) {
            if (m_closing)
                return;
            // The slot is freed before the waiters run, since a callback may call lookup() and so
            // startNext() itself.
            --m_running;
            finishKey(key, value);
            startNext();
        });
}

void AvatarLookupCache::finishKey(const QString &key, const Result &value)
{
    store(key, value);
    // take() removes the key first, so a callback that looks up again changes m_pending without
    // touching this list, and finds the answer just stored.
    const QList<Waiter> waiters = m_pending.take(key);
    for (const Waiter &w : waiters) {
        if (w.context)
            w.done(value);
    }
}

void AvatarLookupCache::store(const QString &key, const Result &value)
{
    m_results.insert(key, {value, m_clock()});
}

void AvatarLookupCache::invalidate(const QString &nick)
{
    const QString lower = nick.toLower();
    for (auto it = m_results.begin(); it != m_results.end();) {
        if (it.key().startsWith(lower))
            it = m_results.erase(it);
        else
            ++it;
    }
    TLOG(QStringLiteral("[AVATAR] 🗑️ Caché invalidada para \"%1\"").arg(nick));
    Q_EMIT invalidated(lower);
}

void AvatarLookupCache::invalidateAll()
{
    m_results.clear();
    TLOG(QStringLiteral("[AVATAR] 🗑️ Toda la caché de avatares invalidada"));
    Q_EMIT invalidated(QString());
}
