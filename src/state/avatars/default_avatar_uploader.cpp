/*
 * Gives nicks without a stored picture their generated one. ensure filters and queues nicks,
 * startNext runs one uploadDefault at a time, and its callback starts the next. Each task checks
 * the server, downloads the default picture and posts it back, and a failure at any stage just
 * ends that nick's turn with false.
 */
#include "state/avatars/default_avatar_uploader.h"

#include "base/log.h"
#include "services/web/avatar_endpoints.h"
#include "state/avatars/avatar_lookup_cache.h"

#include <QPointer>
#include <qcoro/qcorotask.h>

namespace {

// True when a picture was uploaded.
QCoro::Task<bool> uploadDefault(QPointer<AvatarLookupCache> lookups, QString nick,
                                DefaultAvatarUploader::Limits limits)
{
    using namespace AvatarEndpoints;
    const QString hash = avatarHash(nick);
    // The cache also supplies the network manager, so without it no request can be made.
    if (hash.isEmpty() || !lookups || lookups->closing())
        co_return false;
    // A copy: the cache may go while this runs.
    const NetworkConfig endpoints = lookups->endpoints();
    if (co_await checkAvatarExists(lookups->network(), avatarProxyUrl(endpoints, hash))) {
        TLOG(QStringLiteral("[AVATAR] ✅ Avatar ya existe en servidor para \"%1\"").arg(nick));
        co_return false;
    }
    // The cache may have been destroyed or begun closing while the coroutine was suspended, so it
    // is tested again after a wait before it is used.
    if (!lookups || lookups->closing())
        co_return false;
    const BoundedReply picture =
        co_await boundedGet(lookups->network(), defaultAvatarUrl(endpoints, nick), 4 * 1024 * 1024,
                            limits.downloadTimeoutMs);
    // status is optional, and an empty one differs from 200, so a request that got no answer also
    // lands here and logs its error text instead of a number.
    if (picture.status != 200) {
        TLOG(QStringLiteral("[AVATAR] ⚠️ No se pudo descargar avatar generado: %1")
                 .arg(picture.status ? QString::number(*picture.status) : picture.error));
        co_return false;
    }
    if (picture.body.isEmpty() || !lookups || lookups->closing())
        co_return false;
    UploadPart file;
    file.name = QByteArrayLiteral("avatar");
    file.fileName = (hash + QStringLiteral(".png")).toLatin1();
    file.contentType = QByteArrayLiteral("image/png");
    file.data = picture.body;
    QList<QPair<QByteArray, QByteArray>> fields;
    fields.append({QByteArrayLiteral("hash"), hash.toLatin1()});
    fields.append({QByteArrayLiteral("username"), nick.toUtf8()});
    const BoundedReply answer =
        co_await postMultipart(lookups->network(), defaultAvatarUploadUrl(endpoints), fields, file,
                               limits.uploadTimeoutMs);
    if (answer.status == 200) {
        TLOG(QStringLiteral("[AVATAR] ✅ Avatar default guardado en servidor para \"%1\"").arg(nick));
        // The upload counts as done even if the cache has gone; a cache still in use must forget
        // what it held for the nick, or it would go on without the new picture.
        if (lookups && !lookups->closing())
            lookups->invalidate(nick);
        co_return true;
    }
    TLOG(QStringLiteral("[AVATAR] ⚠️ Error subiendo avatar default: %1 %2")
             .arg(answer.status ? QString::number(*answer.status) : answer.error,
                  QString::fromUtf8(answer.body)));
    co_return false;
}

} // namespace

DefaultAvatarUploader::DefaultAvatarUploader(AvatarLookupCache &lookups, QObject *parent)
    : DefaultAvatarUploader(lookups, Limits{}, parent)
{}

DefaultAvatarUploader::DefaultAvatarUploader(AvatarLookupCache &lookups, Limits limits,
                                             QObject *parent)
    : QObject(parent)
    , m_lookups(lookups)
    , m_limits(limits)
{}

void DefaultAvatarUploader::ensure(const QString &nick)
{
    const QString trimmed = nick.trimmed();
    // The comparison is case-sensitive, so "Ana" and "ana" are two entries. With the default
    // limit, the 5001st new nick is ignored.
    if (trimmed.isEmpty() || m_seen.contains(trimmed) || m_seen.size() >= m_limits.maxNicks)
        return;
    // Recorded before the upload and not removed on failure, so a failed nick is not tried again
    // by this object.
    m_seen.insert(trimmed);
    m_queue.append(trimmed);
    startNext();
}

void DefaultAvatarUploader::startNext()
{
    if (m_running || m_queue.isEmpty())
        return;
    // Set before the task starts, so an ensure that comes in meanwhile only queues its nick.
    m_running = true;
    const QString nick = m_queue.takeFirst();
    QCoro::connect(uploadDefault(QPointer<AvatarLookupCache>(&m_lookups), nick, m_limits), this,
                   [this, nick](bool uploaded) {
                       // Cleared before the signal so that a slot calling ensure can start the
                       // next upload itself; the startNext below then finds m_running set and
                       // returns.
                       m_running = false;
                       Q_EMIT finished(nick, uploaded);
                       startNext();
                   });
}
