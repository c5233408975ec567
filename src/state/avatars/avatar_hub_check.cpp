/*
 * Polls the hub for avatar versions and tells the service which hashes moved. The answer goes
 * through parsing, then a merge into the service's own table, then one notification per changed
 * hash. A failed request or a malformed answer leaves that table untouched.
 */
#include "state/avatars/avatar_hub_check.h"

#include "services/irc/irc_service.h"
#include "services/web/avatar_endpoints.h"
#include "services/web/web_request.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

namespace AvatarHubCheck {

std::optional<QList<QPair<QString, int>>> parseVersions(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonValue avatars = doc.object().value(QLatin1String("avatars"));
    // An object without this member is a valid answer with no avatars, unlike a member of the
    // wrong type.
    if (avatars.isUndefined())
        return QList<QPair<QString, int>>{};
    if (!avatars.isObject())
        return std::nullopt;
    QList<QPair<QString, int>> out;
    const QJsonObject o = avatars.toObject();
    for (auto it = o.begin(); it != o.end(); ++it) {
        const QJsonValue png = it.value().toObject().value(QLatin1String("png"));
        int version = 0;
        // Only whole numbers count: 3.0 gives 3, while 3.5 ends the parsing. A missing or null
        // version is stored as 0.
        if (png.isDouble() && png.toDouble() == double(int(png.toDouble())))
            version = int(png.toDouble());
        else if (!png.isUndefined() && !png.isNull())
            return out.isEmpty() ? std::nullopt : std::optional(out); // versions so far stay
        out.append({it.key(), version});
    }
    return out;
}

QStringList applyVersions(QHash<QString, int> &known, const QList<QPair<QString, int>> &versions)
{
    QStringList changed;
    for (const auto &[hash, version] : versions) {
        const auto it = known.constFind(hash);
        // A hash seen for the first time is stored but not reported. With a at 1 known, an answer
        // of a at 2 and b at 5 returns only a.
        if (it != known.constEnd() && *it != version)
            changed.append(hash);
        known.insert(hash, version);
    }
    return changed;
}

QCoro::Task<void> check(IRCService &irc, QNetworkAccessManager &network)
{
    // The service can be destroyed while the request is awaited, so it is reached only through
    // this guard afterwards.
    QPointer<IRCService> guard(&irc);
    const WebResponse response = co_await webGet(
        network, QNetworkRequest(AvatarEndpoints::avatarHubUrl(irc.network())), 10000);
    if (!guard || response.status != 200)
        co_return;
    const auto versions = parseVersions(response.body);
    if (!versions)
        co_return;
    // The merge finishes before the loop starts, so every new version is already stored when the
    // first notification goes out.
    for (const QString &hash : applyVersions(guard->avatarState(), *versions))
        guard->notifyAvatarChangedForHash(hash);
}

} // namespace AvatarHubCheck
