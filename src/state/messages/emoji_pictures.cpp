#include "state/messages/emoji_pictures.h"

#include "services/web/avatar_endpoints.h"
#include "state/app/app_state.h"
#include "state/avatars/avatar_image_decoder.h"

#include <QFile>
#include <QUrl>
#include <cmath>

EmojiPictureStore &EmojiPictureStore::of(AppState &app)
{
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

std::optional<QImage> EmojiPictureStore::picture(const QString &emoji, int side)
{
    if (side <= 0)
        return std::nullopt;
    const QString name = EmojiImages::shortNameOf(emoji);
    if (name.isEmpty())
        return std::nullopt;
    const QString key = name + u'|' + QString::number(side);
    auto it = m_entries.find(key);
    if (it != m_entries.end()) {
        if (it->image.isNull())
            return std::nullopt;
        return it->image;
    }
    // Memory stays bounded: pictures are asked for again when next drawn.
    if (m_entries.size() >= kMaxEntries)
        m_entries.clear();
    Entry entry;
    entry.chain = EmojiImages::fallbackChain(name, m_hosts);
    m_entries.insert(key, entry);
    tryNext(key, side);
    return std::nullopt;
}

void EmojiPictureStore::tryNext(const QString &key, int side)
{
    auto it = m_entries.find(key);
    if (it == m_entries.end())
        return;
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
    limits.maxFrames = 1;
    AvatarImages::decodeFittedAsync(
        std::move(bytes), int(std::lround(2.0 * side)), this,
        [this, key, side](std::optional<QImage> image) {
            auto it = m_entries.find(key);
            if (it == m_entries.end())
                return;
            if (!image || image->isNull()) {
                tryNext(key, side);
                return;
            }
            it->image = *image;
            it->finished = true;
            Q_EMIT arrived();
        },
        limits);
}
