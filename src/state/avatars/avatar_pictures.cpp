/*
 * Keeps one entry per lower-cased nick and brings its picture from an address to a decoded image.
 * start() picks the metadata address or asks the look-up cache, fetch() downloads and decodes,
 * fallBack() tries the generated default once, and settle() records the outcome and emits
 * pictureChanged. Each start raises the entry's generation, and the callbacks carry the number
 * they began with, so an answer overtaken by a newer start is dropped. GIF bytes are kept beside
 * the images under one shared budget, tracked by m_gifBytes and m_gifOrder.
 */
#include "state/avatars/avatar_pictures.h"

#include "base/log.h"
#include "models/network_config.h"
#include "services/web/avatar_endpoints.h"
#include "state/avatars/avatar_lookup_cache.h"
#include "state/avatars/avatar_version_notifier.h"

#include <QHostAddress>
#include <QUrl>
#include <qcoro/qcorotask.h>

AvatarPictureStore::AvatarPictureStore(AvatarLookupCache &lookups,
                                       AvatarVersionNotifier *versions, QObject *parent)
    : AvatarPictureStore(lookups, versions, Limits{}, parent)
{}

AvatarPictureStore::AvatarPictureStore(AvatarLookupCache &lookups,
                                       AvatarVersionNotifier *versions, Limits limits,
                                       QObject *parent)
    : QObject(parent)
    , m_lookups(lookups)
    , m_limits(limits)
{
    // Without a notifier nothing reloads by itself. A stamp for a nick with no entry is ignored,
    // because its first picture() call will load it anyway.
    if (versions)
        connect(versions, &AvatarVersionNotifier::stampChanged, this,
                [this](const QString &lower) {
                    if (m_entries.contains(lower))
                        reload(lower);
                });
}

// The pointer leads into m_entries or to m_ownPicture, so it holds only until the store next
// changes; callers should paint or copy at once and not keep it.
const QImage *AvatarPictureStore::picture(const QString &nick)
{
    const QString lower = nick.trimmed().toLower();
    if (lower.isEmpty())
        return nullptr;
    auto it = m_entries.find(lower);
    if (it == m_entries.end()) {
        if (m_entries.size() >= m_limits.maxNicks) {
            // Memory stays bounded; pictures are fetched again when next needed.
            for (auto e = m_entries.begin(); e != m_entries.end();) {
                // Loading entries stay: without its entry, an answer under way would fail
                // current() and the download would be wasted.
                if (e->source != Source::loading) {
                    if (!e->gif.isEmpty()) {
                        m_gifBytes -= e->gif.size();
                        m_gifOrder.removeOne(e.key());
                    }
                    e = m_entries.erase(e);
                }
                else
                    ++e;
            }
        }
        it = m_entries.insert(lower, Entry{nick.trimmed()});
        start(lower);
        // start() can settle before it returns, for a robot or a remembered look-up, and listeners
        // of pictureChanged may then ask for other nicks and change the hash. The old iterator
        // cannot be trusted after that, so the entry is found again.
        it = m_entries.find(lower);
        if (it == m_entries.end())
            return nullptr;
    }
    // The own picture stands in while the entry is loading, on the generated default or on
    // initials; only a picture loaded as Source::network takes its place.
    if (lower == m_ownLower && !m_ownPicture.isNull() && it->source != Source::network)
        return &m_ownPicture;
    // start() leaves the previous image in the entry, so a reload goes on showing it until
    // settle() replaces it.
    return it->image.isNull() ? nullptr : &it->image;
}

void AvatarPictureStore::setOwnPicture(const QString &ownNick, const QImage &picture,
                                       const QByteArray &gif)
{
    const QString old = m_ownLower;
    m_ownLower = ownNick.trimmed().toLower();
    m_ownPicture = picture;
    m_ownGif = picture.isNull() ? QByteArray() : gif;
    // After a nick change the views of the old nick must repaint too, as they no longer get the
    // own picture.
    if (!old.isEmpty() && old != m_ownLower)
        Q_EMIT pictureChanged(old);
    if (!m_ownLower.isEmpty())
        Q_EMIT pictureChanged(m_ownLower);
}

QByteArray AvatarPictureStore::gifBytes(const QString &nick) const
{
    const QString lower = nick.trimmed().toLower();
    const auto it = m_entries.constFind(lower);
    const bool loaded = it != m_entries.constEnd() && it->source == Source::network;
    if (lower == m_ownLower && !m_ownGif.isEmpty() && !loaded)
        return m_ownGif;
    return it == m_entries.constEnd() || it->image.isNull() ? QByteArray() : it->gif;
}

// The nick's earlier bytes are taken off the total first, so a reload does not count the same nick
// twice. m_gifBytes must equal the sum of all kept gif sizes, and m_gifOrder must name exactly the
// entries that hold one.
void AvatarPictureStore::keepGif(const QString &lower, const QByteArray &bytes)
{
    auto it = m_entries.find(lower);
    if (it == m_entries.end())
        return;
    if (!it->gif.isEmpty()) {
        m_gifBytes -= it->gif.size();
        m_gifOrder.removeOne(lower);
        it->gif.clear();
    }
    // A GIF larger than the whole budget is refused here; otherwise the loop below would empty
    // every other entry and still not make room.
    if (!m_animated || bytes.size() <= 6 || !bytes.startsWith("GIF8") ||
        bytes.size() > m_limits.maxGifBytes)
        return;
    // Bounded: the oldest kept GIFs go back to their still first frame.
    while (m_gifBytes + bytes.size() > m_limits.maxGifBytes && !m_gifOrder.isEmpty()) {
        // With a budget of 64 MB, 60 MB held and 6 MB arriving, the oldest go until at most 58 MB
        // is held. Their decoded images stay.
        const auto old = m_entries.find(m_gifOrder.takeFirst());
        if (old != m_entries.end()) {
            m_gifBytes -= old->gif.size();
            old->gif.clear();
        }
    }
    it->gif = bytes;
    m_gifBytes += bytes.size();
    m_gifOrder.append(lower);
}

AvatarPictureStore::Source AvatarPictureStore::sourceOf(const QString &nick) const
{
    return m_entries.value(nick.trimmed().toLower()).source;
}

void AvatarPictureStore::reload(const QString &nick)
{
    const QString lower = nick.trimmed().toLower();
    auto it = m_entries.find(lower);
    if (it == m_entries.end())
        return;
    // The look-up must be forgotten before start(), or a still fresh answer would lead back to the
    // old address.
    m_lookups.invalidate(lower);
    start(lower);
}

// Decides whether an address set by another user may be fetched. The order matters: the network's
// own hosts are accepted first, then local names are refused by their text, and IP literals by
// their range.
bool AvatarPictureStore::acceptableMetadataAddress(const QString &address,
                                                   const NetworkConfig &network)
{
    const QUrl url(address.trimmed());
    if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https"))
        return false;
    const QString host = url.host().toLower();
    if (host.isEmpty())
        return false;
    // The network's own hosts are trusted even where they are local (tests, a local run).
    for (const QString &base : {network.webApiBase, network.avatarHostBase}) {
        if (QUrl(base).host().toLower() == host)
            return true;
    }
    if (host == u"localhost" || host.endsWith(u".localhost") || host.endsWith(u".local"))
        return false;
    QHostAddress literal;
    if (literal.setAddress(host)) {
        bool ipv4 = false;
        const quint32 v4 = literal.toIPv4Address(&ipv4);
        if (ipv4) {
            for (const auto &[net, bits] : {std::pair{0x0A000000u, 8}, {0xAC100000u, 12},
                                            {0xC0A80000u, 16}, {0x64400000u, 10},
                                            {0x00000000u, 8}}) {
                if ((v4 >> (32 - bits)) == (net >> (32 - bits)))
                    return false;
            }
        }
        return literal.isGlobal() && !literal.isLinkLocal() && !literal.isSiteLocal() &&
               !literal.isUniqueLocalUnicast();
    }
    return true;
}

void AvatarPictureStore::setMetadataAvatar(const QString &nick, const QString &address)
{
    const QString lower = nick.trimmed().toLower();
    const QString value = address.trimmed();
    // An unknown nick reads as empty, so clearing an address that was never set ends here without
    // a restart.
    if (m_metadata.value(lower) == value)
        return;
    if (value.isEmpty())
        m_metadata.remove(lower);
    else
        m_metadata.insert(lower, value);
    if (m_entries.contains(lower) && !(m_isRobot && m_isRobot(lower)))
        start(lower);
}

bool AvatarPictureStore::current(const QString &lower, int generation) const
{
    const auto it = m_entries.constFind(lower);
    return it != m_entries.constEnd() && it->generation == generation;
}

void AvatarPictureStore::start(const QString &lower)
{
    Entry &e = m_entries[lower];
    // Raising the number makes the callbacks of earlier starts stale: if a reload moves the entry
    // from 3 to 4, an answer carrying 3 fails current().
    const int generation = ++e.generation;
    if (m_isRobot && m_isRobot(e.nick)) {
        settle(lower, generation, Source::initials);
        return;
    }
    e.source = Source::loading;
    const QString meta = m_metadata.value(lower);
    // A usable metadata address skips the proxy look-up altogether; if its download fails, the
    // generated default comes next, not the proxy. An address that is refused here leads to the
    // look-up below.
    if (!meta.isEmpty() && acceptableMetadataAddress(meta, m_lookups.endpoints())) {
        fetch(lower, generation, meta, false);
        return;
    }
    // Copied because the callback may run inside lookup(), and listeners may then change the hash
    // that e refers to.
    const QString nick = e.nick;
    m_lookups.lookup(nick, m_animated, this,
                     [this, lower, generation, nick](const AvatarLookupCache::Result &url) {
                         if (!current(lower, generation))
                             return;
                         if (url) {
                             fetch(lower, generation, *url, false);
                             return;
                         }
                         settle(lower, generation, Source::initials);
                         if (m_noAvatar)
                             m_noAvatar(nick);
                     });
}

void AvatarPictureStore::fetch(const QString &lower, int generation, const QString &url,
                               bool isFallback)
{
    QCoro::connect(
        AvatarEndpoints::boundedGet(m_lookups.network(), QUrl(url), m_limits.image.maxBytes,
                                    m_limits.getTimeoutMs),
        this, [this, lower, generation, isFallback](const AvatarEndpoints::BoundedReply &reply) {
            if (!current(lower, generation))
                return;
            if (reply.status != 200 || reply.body.isEmpty()) {
                TLOG(QStringLiteral("[AVATAR] ⚠️ Imagen de avatar no disponible para \"%1\": %2")
                         .arg(lower, reply.error.isEmpty() ? QString::number(reply.status.value_or(0))
                                                           : reply.error));
                fallBack(lower, generation, isFallback);
                return;
            }
            AvatarImages::decodeSquareAsync(
                reply.body, m_limits.side, this,
                [this, lower, generation, isFallback, body = reply.body](std::optional<QImage> image) {
                    // Checked a second time, since the nick may have been reloaded while the
                    // worker was decoding.
                    if (!current(lower, generation))
                        return;
                    if (!image) {
                        TLOG(QStringLiteral("[AVATAR] ⚠️ Imagen de avatar no válida para \"%1\"")
                                 .arg(lower));
                        fallBack(lower, generation, isFallback);
                        return;
                    }
                    // The bytes go in before settle() emits pictureChanged, so a listener that
                    // calls gifBytes() in answer already finds them.
                    keepGif(lower, body);
                    settle(lower, generation,
                           isFallback ? Source::generatedDefault : Source::network, *image);
                },
                m_limits.image);
        });
}

void AvatarPictureStore::fallBack(const QString &lower, int generation, bool wasFallback)
{
    // A failed default ends the chain, so one start makes at most two downloads.
    if (wasFallback) {
        settle(lower, generation, Source::initials);
        return;
    }
    const QString nick = m_entries.value(lower).nick;
    fetch(lower, generation,
          AvatarEndpoints::defaultAvatarUrl(m_lookups.endpoints(), nick).toString(), true);
}

void AvatarPictureStore::settle(const QString &lower, int generation, Source source, QImage image)
{
    auto it = m_entries.find(lower);
    if (it == m_entries.end() || it->generation != generation)
        return;
    it->source = source;
    it->image = std::move(image);
    // Settling without an image, as for initials, also gives the GIF's share of the budget back.
    if (it->image.isNull() && !it->gif.isEmpty()) {
        m_gifBytes -= it->gif.size();
        m_gifOrder.removeOne(lower);
        it->gif.clear();
    }
    Q_EMIT pictureChanged(lower);
}
