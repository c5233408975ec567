/*
 * Looks up the latest release of the project and reports it only when it is newer than the running
 * version. fetchLatestRelease applies the throttle and the owner check, sends the request and
 * passes a 200 body to parseRelease, which relies on isNewerVersion for the decision. None stands
 * for every other outcome alike: throttled, failed, malformed or up to date.
 */
#include "services/web/update_checker.h"

#include "models/web_address.h"
#include "services/web/web_request.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

UpdateChecker::UpdateChecker(QNetworkAccessManager &network, QString apiBase, QString owner,
                             QString currentVersion, UpdateCheckerTimings timings, Clock clock)
    : m_network(network)
    , m_base(webBase(apiBase))
    , m_owner(owner.trimmed())
    , m_current(std::move(currentVersion))
    , m_timings(timings)
    , m_clock(std::move(clock))
{}

// The pattern admits no slash, dot or percent sign, so the owner stays a single path segment. It
// allows at most 39 characters, the first not a hyphen.
bool UpdateChecker::isPlainOwner(const QString &owner)
{
    // An account name: it goes into the request's path.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9](?:[A-Za-z0-9-]{0,38})$"));
    return plain.match(owner).hasMatch();
}

bool UpdateChecker::isNewerVersion(const QString &current, const QString &latest)
{
    // Pads to three numbers, so "1.2" reads as 1, 2, 0. An empty piece, a suffix as in
    // "1.2.0-beta" or a number too big for 64 bits makes the whole version unreadable, which the
    // caller treats as not newer.
    auto numbers = [](const QString &text) -> std::optional<QList<qint64>> {
        QList<qint64> out;
        for (const QString &piece : text.split(u'.')) {
            bool ok = !piece.isEmpty();
            // isDigit also accepts digits of other scripts; the second test limits them to ASCII.
            for (QChar c : piece)
                ok = ok && c.isDigit() && c.unicode() < 128;
            const qint64 n = ok ? piece.toLongLong(&ok) : 0;
            if (!ok)
                return std::nullopt;
            out.append(n);
        }
        while (out.size() < 3)
            out.append(0);
        return out;
    };
    const auto a = numbers(current);
    const auto b = numbers(latest);
    if (!a || !b)
        return false;
    // Compared as numbers from the left, the first difference deciding: 1.10.0 is newer than 1.9.5
    // because 10 > 9. A fourth number is ignored.
    for (int i = 0; i < 3; ++i) {
        if (a->at(i) != b->at(i))
            return b->at(i) > a->at(i);
    }
    return false;
}

std::optional<ReleaseInfo> UpdateChecker::parseRelease(const QByteArray &body,
                                                       const QString &current)
{
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    const QJsonValue tag = o.value(u"tag_name");
    const QJsonValue page = o.value(u"html_url");
    const QJsonValue notes = o.value(u"body");
    const QJsonValue published = o.value(u"published_at");
    const QJsonValue assets = o.value(u"assets");
    // Notes may be missing or null; every other field is required, and a wrong type rejects the
    // release.
    if (!tag.isString() || !page.isString() || !published.isString() || !assets.isArray() ||
        !(notes.isString() || notes.isNull() || notes.isUndefined()))
        return std::nullopt;
    const QDateTime when = QDateTime::fromString(published.toString(), Qt::ISODate);
    if (!when.isValid())
        return std::nullopt;
    ReleaseInfo r;
    // The first matching asset in the service's order wins and ends the search. An asset without a
    // text name before that point rejects the whole release.
    for (const QJsonValue &asset : assets.toArray()) {
        const QJsonValue name = asset.toObject().value(u"name");
        if (!name.isString())
            return std::nullopt;
        const QString n = name.toString().toLower();
        if (n.endsWith(QLatin1String(".tar.gz")) || n.contains(QLatin1String("linux"))) {
            const QJsonValue url = asset.toObject().value(u"browser_download_url");
            if (!url.isString())
                return std::nullopt;
            r.downloadUrl = url.toString();
            r.hasDownloadAsset = true;
            break;
        }
    }
    r.currentVersion = current;
    // A tag "v1.4.0" must become "1.4.0", since isNewerVersion reads only digits and dots.
    r.latestVersion = tag.toString().remove(u'v');
    if (!isNewerVersion(current, r.latestVersion))
        return std::nullopt;
    r.releasePageUrl = page.toString();
    // Without a matching asset the download address falls back to the release page, and
    // hasDownloadAsset tells the two cases apart.
    if (!r.hasDownloadAsset)
        r.downloadUrl = r.releasePageUrl;
    r.releaseNotes =
        notes.isString() ? notes.toString() : QStringLiteral("Sin notas de la versión");
    r.publishedAt = when;
    return r;
}

QCoro::Task<std::optional<ReleaseInfo>> UpdateChecker::fetchLatestRelease(bool force)
{
    if (!force && m_lastCheck && m_lastCheck->millisTo(m_clock()) < m_timings.throttleMs)
        co_return std::nullopt;
    // Checked before the time is recorded, so a refused owner doesn't start the throttle period.
    if (!isPlainOwner(m_owner))
        co_return std::nullopt;
    // Before the request: a failed one counts too.
    m_lastCheck = m_clock();
    QNetworkRequest request(QUrl(m_base + QStringLiteral("/repos/") + m_owner +
                                 QStringLiteral("/tertulix/releases/latest")));
    request.setRawHeader("Accept", "application/vnd.github.v3+json");
    request.setRawHeader("User-Agent", "Tertulix-Updater");
    // Copied before the wait, so that nothing after it reads a member and the checker may be gone
    // by then.
    const QString current = m_current;
    QCoro::Task<WebResponse> getting = webGet(m_network, request, m_timings.timeoutMs);
    const WebResponse response = co_await std::move(getting);
    if (response.status != 200)
        co_return std::nullopt;
    co_return parseRelease(response.body, current);
}
