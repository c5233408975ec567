/*
 * Loads and keeps the pictures emoji are drawn with, one entry per short name and side. picture
 * creates an entry and starts tryNext, which walks the fallback chain; decode either fills the
 * entry and emits arrived or hands back to tryNext. The work finishes in later callbacks, so each
 * step finds its entry again by key and gives up if it has gone.
 */
#include "state/messages/emoji_pictures.h"

#include "services/web/avatar_endpoints.h"
#include "state/app/app_state.h"
#include "state/avatars/avatar_image_decoder.h"

#include <QFile>
#include <QUrl>
#include <cmath>

EmojiPictureStore &EmojiPictureStore::of(AppState &app)
{
    // The store is made a child of the app, so this search finds it on the next call and the app
    // deletes it. The hosts are read once, at creation.
    if (auto *store = app.findChild<EmojiPictureStore *>(QString(), Qt::FindDirectChildrenOnly))
        return *store;
    const NetworkConfig &network = app.irc().network();
    return *new EmojiPictureStore(
        app.network(), {network.emojiAnimatedImageBase, network.emojiStillImageBase}, &app);
}

EmojiPictureStore::EmojiPictureStore(QNetworkAccessManager &network, EmojiImages::Hosts hosts,
                                     QObject *parent)
    : QObject(parent)
    , m_network(network)
    , m_hosts(std::move(hosts))
{}

// Gives ":fire:|24" for a side of 24. An empty key means there is nothing to load, and picture
// never stores one.
QString EmojiPictureStore::keyOf(const QString &emoji, int side)
{
    if (side <= 0)
        return QString();
    const QString name = EmojiImages::shortNameOf(emoji);
    return name.isEmpty() ? QString() : name + u'|' + QString::number(side);
}

// A pure lookup: it starts no load, so picture has to be called first.
QByteArray EmojiPictureStore::animation(const QString &emoji, int side) const
{
    const auto it = m_entries.constFind(keyOf(emoji, side));
    return it == m_entries.cend() || it->image.isNull() ? QByteArray() : it->gif;
}

std::optional<QImage> EmojiPictureStore::picture(const QString &emoji, int side)
{
    const QString key = keyOf(emoji, side);
    if (key.isEmpty())
        return std::nullopt;
    const QString name = key.section(u'|', 0, 0);
    auto it = m_entries.find(key);
    if (it != m_entries.end()) {
        // A null image means still loading or the chain is used up. Neither starts again, so a
        // failed emoji is retried only after the entries are cleared.
        if (it->image.isNull())
            return std::nullopt;
        return it->image;
    }
    // Memory stays bounded: pictures are asked for again when next drawn.
    if (m_entries.size() >= kMaxEntries) {
        m_entries.clear();
        // The count refers to bytes held by the entries just dropped, so it must go back to zero
        // with them.
        m_animations = 0;
    }
    Entry entry;
    entry.chain = EmojiImages::fallbackChain(name, m_hosts);
    m_entries.insert(key, entry);
    // The entry has to be inserted first, because tryNext looks it up by key.
    tryNext(key, side);
    return std::nullopt;
}

void EmojiPictureStore::tryNext(const QString &key, int side)
{
    auto it = m_entries.find(key);
    if (it == m_entries.end())
        return;
    // step starts at -1, so the first call tries index 0 and each later one continues after the
    // candidate that failed.
    while (++it->step < it->chain.size()) {
        const QString source = it->chain.at(it->step);
        if (source.startsWith(QLatin1String("assets/"))) {
            // App assets are resources; one that is not shipped is skipped.
            QFile file(QStringLiteral(":/") + source);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            decode(key, side, file.read(kMaxBytes));
            return;
        }
        const QUrl url(source);
        if (url.scheme() != u"http" && url.scheme() != u"https")
            break; // the glyph or the text: the caller's to draw
        // The key is captured by value, as the entries may be cleared while the request runs.
        QCoro::connect(AvatarEndpoints::boundedGet(m_network, url, kMaxBytes, kTimeoutMs), this,
                       [this, key, side](const AvatarEndpoints::BoundedReply &reply) {
                           if (reply.status != 200 || reply.body.isEmpty() || reply.tooLarge) {
                               tryNext(key, side);
                               return;
                           }
                           decode(key, side, reply.body);
                       });
        return;
    }
    it->finished = true;
}

void EmojiPictureStore::decode(const QString &key, int side, QByteArray bytes)
{
    AvatarImages::Limits limits;
    limits.maxBytes = kMaxBytes;
    // The kept copy must be taken before bytes is moved into the decoder. "GIF8" begins both
    // GIF87a and GIF89a.
    limits.maxFrames = 1;
    // The first frame stands for the picture; an animation's bytes are kept for the painter
    // to play, a bounded number of them.
    QByteArray gif = bytes.startsWith("GIF8") && m_animations < kMaxAnimations ? bytes
                                                                             : QByteArray();
    AvatarImages::decodeFittedAsync(
        std::move(bytes), int(std::lround(2.0 * side)), this,
        [this, key, side, gif = std::move(gif)](std::optional<QImage> image) {
            auto it = m_entries.find(key);
            if (it == m_entries.end())
                return;
            if (!image || image->isNull()) {
                tryNext(key, side);
                return;
            }
            it->image = *image;
            // The limit is tested again because several decodes can be under way: with 63 kept,
            // two may start with bytes, and only the first to finish gets the last place.
            if (!gif.isEmpty() && it->gif.isEmpty() && m_animations < kMaxAnimations) {
                it->gif = gif;
                ++m_animations;
            }
            it->finished = true;
            // Emitted after the entry is filled, so a slot that calls picture at once gets the
            // image.
            Q_EMIT arrived();
        },
        limits);
}
