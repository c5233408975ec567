/*
 * Runs a call inside an undisplayed web page and mirrors its state for the app. connect() fetches
 * a token over HTTP, builds the page on first use and sends it the address, token and encryption
 * key through the bridge, a QObject shared over QWebChannel. The page's answers return as bridge
 * signals that update participants, presence and camera pictures, each announced only when it
 * changes. Requests that need an answer create a Completion, listen on the bridge, emit the
 * request and wait with a time limit. disconnect() clears the room's state, while the page stays
 * for the next call.
 */
#include "platform/media_room_service.h"

#include "base/app_error.h"
#include "base/completion.h"
#include "base/log.h"
#include "base/owned_wait.h"
#include "models/network_config.h"
#include "models/web_address.h"
#include "services/web/web_request.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <algorithm>
#include <chrono>
#include <functional>
#include <unistd.h>

namespace {

// Stands in for a token when the token service answers 403. runConnect() compares against it, so
// it is not sent to the page as a token.
const QString kPasswordRequired = QStringLiteral("__PASSWORD_REQUIRED__");

// Only the bundled page, and no window of its own.
class MediaPage : public QWebEnginePage
{
public:
    MediaPage(QWebEngineProfile *profile, std::function<QString(QString)> scrub)
        : QWebEnginePage(profile)
        , m_scrub(std::move(scrub))
    {}

protected:
    // Frames inside the page and any address other than the page's own are refused.
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame) override
    {
        return isMainFrame && url == MediaRoomService::pageUrl();
    }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &message,
                                  int line, const QString &) override
    {
        // Page messages can quote the token or the key, so they are scrubbed before they reach the
        // log.
        TLOG(QStringLiteral("🌐 [LiveKit] página:%1 %2").arg(line).arg(m_scrub(message)));
    }

private:
    // The function given here captures the service, so the page must not outlive it; the service's
    // destructor deletes the page.
    std::function<QString(QString)> m_scrub;
};

// A text as a JSON value, quotes and escapes included.
QByteArray jsonText(const QString &text)
{
    // A JSON document needs an array or object at its top, so the text is wrapped in an array and
    // the brackets are cut off: a"b becomes ["a\"b"] and then "a\"b".
    return QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
}

// Chromium refuses to run as root inside its sandbox; only then is it turned off.
void allowEngineAsRoot()
{
    // A value already in the environment is left as it is. This must run before the engine starts,
    // which is why preparePage() calls it ahead of the profile.
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

} // namespace

MediaRoomService::MediaRoomService(NetworkConfig network, MediaRoomTimings timings, QObject *parent)
    : MediaRoomSource(parent)
    , m_endpoints(std::move(network))
    , m_timings(timings)
    , m_network(new QNetworkAccessManager(this))
    , m_bridge(new MediaPageBridge(this))
{
    QObject::connect(m_bridge, &MediaPageBridge::participants, this,
                     &MediaRoomService::readParticipants);
    // The page names only who arrived; the room is the one held at that moment.
    QObject::connect(m_bridge, &MediaPageBridge::arrived, this,
                     [this](const QString &identity) { setPresence(identity, m_room); });
    QObject::connect(m_bridge, &MediaPageBridge::departed, this,
                     [this](const QString &identity) { setPresence(identity, std::nullopt); });
    QObject::connect(m_bridge, &MediaPageBridge::frame, this, &MediaRoomService::readPicture);
    QObject::connect(m_bridge, &MediaPageBridge::frameEnded, this, &MediaRoomService::dropPicture);
    // After disconnect() the flag is already false, so leaving on purpose does not emit
    // roomDisconnected. When the page ends the room itself, m_room stays set, and the next
    // connect() therefore still runs disconnect() to clear what is left.
    QObject::connect(m_bridge, &MediaPageBridge::ended, this, [this] {
        if (!m_connected)
            return;
        TLOG(QStringLiteral("📴 [LiveKit] Sala desconectada"));
        m_connected = false;
        Q_EMIT roomDisconnected();
    });
}

MediaRoomService::~MediaRoomService()
{
    // The page goes before its profile.
    delete m_page;
    // The profile has no parent, so it is freed here. Both pointers may be null if no call was
    // made.
    delete m_profile;
}

QUrl MediaRoomService::pageUrl()
{
    return QUrl(QStringLiteral("qrc:/media/room.html"));
}

// Gives the token, the marker for 403, or nothing for any other failure. The body is put together
// by hand because QJsonObject sorts its keys and would write identity, isOwner, room.
QCoro::Task<std::optional<QString>> MediaRoomService::requestToken(QString roomId,
                                                                   QString identity, bool isOwner)
{
    QNetworkRequest request(QUrl(webAddress(m_endpoints.mediaServiceBase, u"/token")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    // Keys in this order: room, identity, isOwner.
    const QByteArray body = "{\"room\":" + jsonText(roomId) + ",\"identity\":" +
                            jsonText(identity) + ",\"isOwner\":" +
                            (isOwner ? "true" : "false") + "}";
    const WebResponse reply =
        co_await webPost(*m_network, request, body, m_timings.tokenTimeoutMs);
    // No status means that no HTTP answer came: a timeout or a network error.
    if (!reply.status) {
        TLOG(QStringLiteral("❌ [LiveKit] Error getting token: %1")
                 .arg(reply.timedOut ? QStringLiteral("tiempo de espera agotado") : reply.error));
        co_return std::nullopt;
    }
    if (*reply.status == 403)
        co_return kPasswordRequired;
    if (*reply.status != 200) {
        TLOG(QStringLiteral("❌ [LiveKit] Error getting token: HTTP %1").arg(*reply.status));
        co_return std::nullopt;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(reply.body);
    if (!doc.isObject()) {
        TLOG(QStringLiteral("❌ [LiveKit] Error getting token: respuesta no válida"));
        co_return std::nullopt;
    }
    const QJsonObject object = doc.object();
    // Only a JSON true counts; a missing key, the text "true" or the number 1 gives false. It is
    // updated only by a valid reply, so a failed request keeps the earlier value.
    m_defaultMute = object.value(QLatin1String("defaultMute")) == QJsonValue(true);
    const QJsonValue token = object.value(QLatin1String("token"));
    if (!token.isString())
        co_return std::nullopt;
    co_return token.toString();
}

// Lets one connection attempt run at a time. m_pending marks the attempt and m_pendingResult
// carries its result to callers that joined it.
QCoro::Task<bool> MediaRoomService::connect(QString roomId, QString identity, bool canPublish)
{
    while (m_pending) {
        // A connect under way: for the same room its result is ours; another room waits for
        // it and then leaves it.
        QPointer<Completion> pending = m_pending;
        // Compared before waiting, because a failed attempt clears m_room.
        const bool same = m_room == roomId;
        // A failed wait needs no handling here: the result is read from m_pendingResult.
        try {
            co_await pending->wait();
        } catch (const AppError &) {
        }
        if (same)
            co_return m_pendingResult;
    }
    if (m_connected && m_room == roomId)
        co_return true;
    auto *pending = new Completion(this);
    // Set before the first wait below, so a second caller finds the attempt under way.
    m_pending = pending;
    m_pendingResult = false;
    const bool ok = co_await runConnect(roomId, identity, canPublish);
    // The result is stored before complete(), which wakes the callers that read it.
    m_pendingResult = ok;
    pending->complete();
    pending->deleteLater();
    co_return ok;
}

// Leaves the old room, gets a token, prepares the page and joins. Errors thrown on the way are
// AppErrors and meet in the outer catch, which logs them and resets the state, so the caller just
// gets false.
QCoro::Task<bool> MediaRoomService::runConnect(QString roomId, QString identity, bool canPublish)
{
    if (m_endpoints.mediaWebSocketUrl.isEmpty())
        co_return false;
    // Also true when a room ended by itself or an earlier attempt left its name behind.
    if (m_connected || !m_room.isEmpty())
        disconnect();
    // Set before the first wait: connect() compares a second caller's room with it, and arrivals
    // reported while joining are filed under it.
    m_room = roomId;
    m_identity = identity;
    try {
        const std::optional<QString> token = co_await requestToken(roomId, identity, canPublish);
        if (!token || *token == kPasswordRequired)
            co_return false;
        // Without a prefix there is no proper key, so the join is given up before the page is
        // involved.
        if (m_endpoints.mediaKeyPrefix.isEmpty())
            throw AppError(QStringLiteral("falta el prefijo de la clave de cifrado"));
        co_await preparePage();
        // Kept while joining so that scrubbed() can mask them in page messages and errors. The key
        // is the prefix followed by the room: "p-" and "r1" give "p-r1".
        m_secrets[0] = *token;
        m_secrets[1] = m_endpoints.mediaKeyPrefix + roomId;
        QVariantMap config{
            {QStringLiteral("url"), m_endpoints.mediaWebSocketUrl},
            {QStringLiteral("token"), *token},
            {QStringLiteral("key"), m_secrets[1]},
        };
        auto *done = new Completion(this);
        // The Completion is the receiver, so deleting it also ends this connection. It is made
        // before the request goes out, so the answer cannot be missed.
        QObject::connect(m_bridge, &MediaPageBridge::joinFinished, done,
                         [done](bool ok, const QString &error) {
                             if (ok)
                                 done->complete();
                             else
                                 done->fail(error);
                         });
        Q_EMIT m_bridge->joinRequested(config);
        config.clear();
        try {
            co_await done->wait(std::chrono::milliseconds(m_timings.joinTimeoutMs),
                                QStringLiteral("la sala no respondió"));
        } catch (const AppError &) {
            // Discarded before the error goes on; left alive, it would still be listening when the
            // next join is answered.
            done->deleteLater();
            throw;
        }
        done->deleteLater();
        m_connected = true;
        m_room = roomId;
        m_identity = identity;
        // The join is over, so the secrets are not held any longer. From here scrubbed() still
        // masks access_token values by their pattern.
        m_secrets[0].clear();
        m_secrets[1].clear();
        TLOG(QStringLiteral("✅ [LiveKit] Conectado a %1 como %2").arg(roomId, identity));
        setPresence(identity, roomId);
        co_return true;
    } catch (const AppError &e) {
        // Logged before the secrets are cleared, since scrubbed() needs them to find them in the
        // message.
        TLOG(QStringLiteral("❌ [LiveKit] Connection error: %1").arg(scrubbed(e.message())));
        m_secrets[0].clear();
        m_secrets[1].clear();
        // The page may be halfway into the room, for instance after a timeout, so it is told to
        // leave.
        if (m_page)
            Q_EMIT m_bridge->leaveRequested();
        m_room.clear();
        m_identity.clear();
        co_return false;
    }
}

// Builds the page once and waits until its script reports ready. Later calls find the page and
// wait on the same Completion.
QCoro::Task<> MediaRoomService::preparePage()
{
    if (!m_page) {
        allowEngineAsRoot();
        // Nothing of the page is kept on disk.
        m_profile = new QWebEngineProfile();
        m_profile->setHttpCacheType(QWebEngineProfile::NoCache);
        m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        m_page = new MediaPage(m_profile, [this](QString text) { return scrubbed(text); });
        QWebEngineSettings *settings = m_page->settings();
        // The page talks to the media service's socket; it loads nothing else.
        settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
        settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        // Nobody can click in this page, so sound must be able to start without a gesture.
        settings->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
        // Never shown, yet it draws the cameras for the call screen: a hidden page would have
        // its timers slowed to one a second.
        m_page->setVisible(true);
        // Microphone and camera are granted only to an origin with the bundled page's scheme, qrc.
        // The same request from an https origin is denied, and so is any other feature, such as
        // location.
        QObject::connect(m_page, &QWebEnginePage::featurePermissionRequested, m_page,
                         [page = m_page](const QUrl &origin, QWebEnginePage::Feature feature) {
                             const bool media = feature == QWebEnginePage::MediaAudioCapture ||
                                                feature == QWebEnginePage::MediaVideoCapture ||
                                                feature == QWebEnginePage::MediaAudioVideoCapture;
                             const bool ours =
                                 origin.scheme() == MediaRoomService::pageUrl().scheme();
                             page->setFeaturePermission(
                                 origin, feature,
                                 media && ours ? QWebEnginePage::PermissionGrantedByUser
                                               : QWebEnginePage::PermissionDeniedByUser);
                         });
        // The channel belongs to the page and goes with it. The bridge belongs to the service, so
        // its connections outlast a rebuilt page.
        m_channel = new QWebChannel(m_page);
        m_channel->registerObject(QStringLiteral("bridge"), m_bridge);
        m_page->setWebChannel(m_channel);
        m_pageReady = new Completion(this);
        // A finished load does not yet mean that the script runs, so success comes from the
        // bridge's own signal. loadFinished is used only to report failure.
        QObject::connect(m_bridge, &MediaPageBridge::ready, m_pageReady.data(),
                         &Completion::complete);
        QObject::connect(m_page, &QWebEnginePage::loadFinished, m_pageReady.data(),
                         [ready = m_pageReady](bool ok) {
                             if (!ok && ready)
                                 ready->fail(QStringLiteral("la página de llamada no cargó"));
                         });
        // Loaded last, when the channel and both handlers are in place.
        m_page->load(pageUrl());
    }
    QPointer<Completion> ready = m_pageReady;
    co_await ready->wait(std::chrono::milliseconds(m_timings.pageLoadTimeoutMs),
                         QStringLiteral("la página de llamada no respondió"));
    if (ready->isFailed()) {
        // Next time the page is built afresh.
        delete m_page;
        m_page = nullptr;
        throw AppError(ready->error());
    }
}

// Safe to repeat: each signal is sent only if there was something to clear.
void MediaRoomService::disconnect()
{
    // Taken before the fields are cleared, because later steps still depend on it.
    const bool had = m_connected || !m_room.isEmpty();
    // The own entry goes, and so do the others of that room: once out of it nobody sees them
    // leave.
    bool forgotten = m_presence.remove(m_identity) > 0;
    if (had) {
        // In room r1, the entries ana:r1 and luis:r2 leave only luis:r2. The room is copied into
        // the lambda, and one signal below covers all removals.
        forgotten |= m_presence.removeIf([room = m_room](QHash<QString, QString>::iterator it) {
            return it.value() == room;
        }) > 0;
    }
    if (forgotten)
        Q_EMIT presenceChanged(m_presence);
    if (m_page && had)
        Q_EMIT m_bridge->leaveRequested();
    m_connected = false;
    m_room.clear();
    m_identity.clear();
    // keys() returns a copy of the list, so dropPicture() can remove entries during the loop.
    for (const QString &identity : m_frames.keys())
        dropPicture(identity);
    if (!m_participants.isEmpty()) {
        m_participants.clear();
        Q_EMIT roomChanged();
    }
}

void MediaRoomService::setVideoShown(bool shown)
{
    // The page starts with pictures on; it is told only once it runs.
    if (m_page)
        Q_EMIT m_bridge->videoShownRequested(shown);
}

QCoro::Task<bool> MediaRoomService::setMicrophone(bool on)
{
    co_return co_await runSwitch(false, on);
}

QCoro::Task<bool> MediaRoomService::setCamera(bool on)
{
    co_return co_await runSwitch(true, on);
}

// Microphone and camera share this path. True means the page confirmed the change; a refusal, a
// timeout or no connection gives false.
QCoro::Task<bool> MediaRoomService::runSwitch(bool camera, bool on)
{
    if (!m_connected || !m_page)
        co_return false;
    // The number ties an answer to its request. With camera request 4 and microphone request 5
    // both open, answer 5 is ignored by the listener for 4.
    const int id = ++m_nextSwitch;
    auto *done = new Completion(this);
    QObject::connect(m_bridge, &MediaPageBridge::switched, done, [done, id](int got, bool ok) {
        if (got != id)
            return;
        if (ok)
            done->complete();
        else
            done->fail(QStringLiteral("no se pudo cambiar"));
    });
    if (camera)
        Q_EMIT m_bridge->cameraRequested(id, on);
    else
        Q_EMIT m_bridge->microphoneRequested(id, on);
    bool ok = true;
    try {
        co_await done->wait(std::chrono::milliseconds(m_timings.switchTimeoutMs));
    } catch (const AppError &) {
        ok = false;
    }
    // Removes the listener as well, so an answer after the timeout has no effect.
    done->deleteLater();
    co_return ok;
}

// Replaces the whole list with what the page sends; it is not merged with the earlier one.
void MediaRoomService::readParticipants(const QVariantList &list)
{
    QList<MediaParticipant> out;
    for (const QVariant &entry : list) {
        const QVariantMap map = entry.toMap();
        MediaParticipant p;
        p.identity = map.value(QStringLiteral("identity")).toString();
        p.name = map.value(QStringLiteral("name")).toString();
        p.local = map.value(QStringLiteral("local")).toBool();
        // An entry that does not say counts as muted, so nobody is shown with an open microphone
        // by omission.
        p.muted = map.value(QStringLiteral("muted"), true).toBool();
        p.hasVideo = map.value(QStringLiteral("hasVideo")).toBool();
        out.append(p);
    }
    // A list that arrives after leaving is treated as empty. While a connect is pending it is
    // accepted, because the page may report people before the join is confirmed.
    if (!m_connected && !m_pending)
        out.clear();
    // A camera that went takes its last picture with it.
    for (const QString &identity : m_frames.keys()) {
        const bool filming = std::any_of(out.cbegin(), out.cend(), [&](const MediaParticipant &p) {
            return p.identity == identity && p.hasVideo;
        });
        if (!filming)
            dropPicture(identity);
    }
    // The same list again causes no signal; outdated pictures have already been dropped above.
    if (out == m_participants)
        return;
    m_participants = out;
    Q_EMIT roomChanged();
}

void MediaRoomService::readPicture(const QString &identity, const QString &picture)
{
    // The limit applies to new identities only: when the store is full, someone already in it
    // still gets newer pictures.
    if (identity.isEmpty() || (!m_frames.contains(identity) && m_frames.size() >= kMaxPictures))
        return;
    const QByteArray bytes = cameraPictureBytes(picture, kMaxPictureBytes);
    // An unusable picture is ignored and the last good one stays.
    if (bytes.isEmpty())
        return;
    m_frames.insert(identity, bytes);
    Q_EMIT videoFrameChanged(identity);
}

void MediaRoomService::dropPicture(const QString &identity)
{
    if (m_frames.remove(identity))
        Q_EMIT videoFrameChanged(identity);
}

// Returns the JPEG bytes of a data URL, or nothing if the prefix, size, encoding or first bytes do
// not fit. The size is estimated before decoding, so a huge text is not decoded: with a limit of
// 300, 400 characters give 300 and pass, 404 give 303 and are refused. Padding counts as data in
// this estimate.
QByteArray cameraPictureBytes(const QString &picture, qsizetype maxBytes)
{
    static const QLatin1String prefix("data:image/jpeg;base64,");
    // Base64 holds three bytes in four characters.
    if (!picture.startsWith(prefix) || (picture.size() - prefix.size()) / 4 * 3 > maxBytes)
        return {};
    // Strict decoding: one invalid character rejects the whole picture instead of being skipped.
    const auto decoded =
        QByteArray::fromBase64Encoding(QStringView(picture).mid(prefix.size()).toLatin1(),
                                       QByteArray::AbortOnBase64DecodingErrors);
    // A JPEG starts with its SOI marker.
    if (!decoded || !decoded.decoded.startsWith("\xFF\xD8"))
        return {};
    return decoded.decoded;
}

// A room adds or moves the identity, no room removes it. The signal carries the whole map and is
// sent only if the map changed.
void MediaRoomService::setPresence(const QString &identity, const std::optional<QString> &room)
{
    if (identity.isEmpty())
        return;
    if (room) {
        // value() gives an empty text for an unknown identity, which would equal an empty room;
        // contains() tells the two apart.
        if (m_presence.value(identity) == *room && m_presence.contains(identity))
            return;
        m_presence.insert(identity, *room);
    } else if (!m_presence.remove(identity)) {
        return;
    }
    Q_EMIT presenceChanged(m_presence);
}

// Works on its own copy of the text. The stored secrets are masked first, wherever they stand,
// then whatever follows "access_token=".
QString MediaRoomService::scrubbed(QString text) const
{
    for (const QString &secret : m_secrets) {
        // Replacing an empty text would insert the stars between all characters, so cleared
        // secrets are skipped.
        if (!secret.isEmpty())
            text.replace(secret, QStringLiteral("***"));
    }
    // The media client names the token in the addresses it reports.
    static const QRegularExpression token(QStringLiteral("(access_token=)[^&\\s'\"]+"));
    // The name stays and the value goes, up to the next &, space or quote: "access_token=abc&v=1"
    // becomes "access_token=***&v=1".
    text.replace(token, QStringLiteral("\\1***"));
    return text;
}
