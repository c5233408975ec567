/*
 * Reads and publishes nick styles as JSON over HTTP. Reading goes from fetchStyles through
 * fetchQuery and webGet to parseAnswer, which turns each member into a NickStyle; any failure ends
 * as an empty hash. The three publishing functions build a JSON object and share post, which
 * reports just the HTTP status, and only saveLetters passes that on as success or failure. A blank
 * nick is never sent in either direction.
 */
#include "services/web/nick_style_api.h"

#include "models/web_address.h"
#include "services/web/web_request.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include "base/owned_wait.h"

namespace {

// An empty text still counts as a value; only a missing or non-text member gives none.
std::optional<QString> textOf(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isString())
        return std::nullopt;
    return v.toString();
}

QUrl endpoint(const QString &apiBase)
{
    return QUrl(webAddress(apiBase, u"/api/nick_style.php"));
}

// Sends the JSON object and gives the HTTP status, or none when no status arrived, as on a network
// error or when the deadline aborts the request before the headers come.
QCoro::Task<std::optional<int>> post(QNetworkAccessManager &network, QString apiBase,
                                     QJsonObject body)
{
    QNetworkRequest request(endpoint(apiBase));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("text/plain;charset=UTF-8"));
    QPointer<QNetworkReply> reply =
        network.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    QTimer deadline;
    deadline.setSingleShot(true);
    // The reply is the connection's context, so the timer can't reach a deleted one. The timer
    // lives in the coroutine and ends with it.
    QObject::connect(&deadline, &QTimer::timeout, reply, [reply] { reply->abort(); });
    deadline.start(NickStyleApi::kTimeoutMs);
    // A reply that has already finished won't emit the signal again, so waiting for it would never
    // end.
    if (!reply->isFinished()) {
        auto finished = untilSignal(reply.data(), &QNetworkReply::finished);
        co_await finished;
    }
    // The manager owns its replies, so this one may have been deleted with it during the wait.
    if (!reply)
        co_return std::nullopt;
    reply->deleteLater();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    co_return status.isValid() ? std::optional<int>(status.toInt()) : std::nullopt;
}

} // namespace

NickStyle NickStyle::fromJson(const QJsonValue &value)
{
    NickStyle s;
    if (!value.isObject())
        return s;
    const QJsonObject o = value.toObject();
    if (const auto aura = textOf(o, "aura"))
        s.aura = *aura;
    const QJsonValue color = o.value(QLatin1String("color"));
    // Only whole numbers count as a colour: 255 is kept, 255.5 reads as absent.
    if (color.isDouble() && color.toDouble() == double(qint64(color.toDouble())))
        s.color = qint64(color.toDouble());
    s.avatarHash = textOf(o, "avatarHash");
    s.gender = textOf(o, "gender");
    s.presence = textOf(o, "presence");
    const QJsonValue letters = o.value(QLatin1String("letters"));
    if (letters.isArray()) {
        QList<qint64> list;
        for (const QJsonValue &v : letters.toArray()) {
            // The limit counts kept numbers, so an entry of another type is skipped without using
            // up one of the 32 places.
            if (list.size() >= 32)
                break;
            if (v.isDouble())
                list.append(qint64(v.toDouble()));
        }
        if (!list.isEmpty())
            s.letters = list;
    }
    return s;
}

// Works on a copy and keeps the limit of fromJson: 40 colours are cut to the first 32, and an
// empty list becomes none.
NickStyle NickStyle::withLetters(const QList<qint64> &letters) const
{
    NickStyle s = *this;
    if (letters.isEmpty())
        s.letters.reset();
    else
        s.letters = letters.mid(0, 32);
    return s;
}

namespace NickStyleApi {

// Nicks "ana" and "luis p" at time 5 give "nicks=ana%2Cluis+p&_=5". A "+" inside a nick is already
// "%2B" when blanks become "+", so the two stay distinct.
QByteArray fetchQuery(const QStringList &nicks, qint64 nowMs)
{
    QByteArray joined = QUrl::toPercentEncoding(nicks.join(u','));
    joined.replace("%20", "+");
    return "nicks=" + joined + "&_=" + QByteArray::number(nowMs);
}

// None means the body is not a JSON object; "{}" is a valid answer and gives an empty hash.
std::optional<QHash<QString, NickStyle>> parseAnswer(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    QHash<QString, NickStyle> out;
    const QJsonObject o = doc.object();
    for (auto it = o.begin(); it != o.end(); ++it)
        out.insert(it.key(), NickStyle::fromJson(it.value()));
    return out;
}

QCoro::Task<QHash<QString, NickStyle>> fetchStyles(QNetworkAccessManager &network, QString apiBase,
                                                   QStringList nicks)
{
    QStringList kept;
    // Blank nicks don't count towards the limit. Past 100 kept nicks the rest are dropped without
    // notice, so a caller with more must split them over several calls.
    for (const QString &n : std::as_const(nicks)) {
        if (kept.size() >= kMaxNicks)
            break;
        if (!n.trimmed().isEmpty())
            kept.append(n);
    }
    if (kept.isEmpty())
        co_return {};
    QUrl url = endpoint(apiBase);
    // The query is already encoded, so strict mode takes it as it is instead of trying to repair
    // it.
    url.setQuery(QString::fromLatin1(fetchQuery(kept, QDateTime::currentMSecsSinceEpoch())),
                 QUrl::StrictMode);
    const WebResponse response = co_await webGet(network, QNetworkRequest(url), kTimeoutMs);
    if (response.status != 200)
        co_return {};
    co_return parseAnswer(response.body).value_or(QHash<QString, NickStyle>{});
}

// Aura, colour and presence are always in the body, with null for an unset colour or presence.
// Avatar hash, gender and presenceAt are left out when unset, so the receiver can tell "none" from
// "not mentioned". Numbers travel as double, exact for whole values up to 2^53.
QJsonObject styleBody(const QString &nick, const OwnStyle &style,
                      const std::optional<QString> &avatarHash, std::optional<qint64> presenceAt)
{
    QJsonObject o;
    o.insert(QStringLiteral("nick"), nick);
    o.insert(QStringLiteral("aura"), style.aura);
    o.insert(QStringLiteral("color"), style.color ? QJsonValue(double(*style.color)) : QJsonValue());
    if (avatarHash)
        o.insert(QStringLiteral("avatarHash"), *avatarHash);
    if (style.gender)
        o.insert(QStringLiteral("gender"), *style.gender);
    o.insert(QStringLiteral("presence"),
             style.presence ? QJsonValue(*style.presence) : QJsonValue());
    if (presenceAt)
        o.insert(QStringLiteral("presenceAt"), double(*presenceAt));
    return o;
}

QCoro::Task<void> publishStyle(QNetworkAccessManager &network, QString apiBase, QString nick,
                               OwnStyle style, std::optional<QString> avatarHash,
                               std::optional<qint64> presenceAt)
{
    if (nick.trimmed().isEmpty())
        co_return;
    // The status is dropped: the caller learns when the attempt is over, not whether it worked.
    co_await post(network, apiBase, styleBody(nick, style, avatarHash, presenceAt));
}

// Sends no aura or colour, unlike styleBody, which would put both into the body.
QCoro::Task<void> publishPresence(QNetworkAccessManager &network, QString apiBase, QString nick,
                                  QString presence, qint64 presenceAt)
{
    if (nick.trimmed().isEmpty())
        co_return;
    QJsonObject o;
    o.insert(QStringLiteral("nick"), nick);
    o.insert(QStringLiteral("presence"), presence);
    o.insert(QStringLiteral("presenceAt"), double(presenceAt));
    co_await post(network, apiBase, o);
}

// True only for status 200; a missing status compares unequal and gives false.
QCoro::Task<bool> saveLetters(QNetworkAccessManager &network, QString apiBase, QString nick,
                              std::optional<QList<qint64>> letters)
{
    if (nick.trimmed().isEmpty())
        co_return false;
    QJsonObject o;
    o.insert(QStringLiteral("nick"), nick);
    if (letters && !letters->isEmpty()) {
        QJsonArray a;
        for (qint64 v : *letters)
            a.append(double(v));
        o.insert(QStringLiteral("letters"), a);
    } else {
        // None and an empty list both send an explicit null; the member is never left out.
        o.insert(QStringLiteral("letters"), QJsonValue());
    }
    co_return (co_await post(network, apiBase, o)) == 200;
}

std::optional<QString> genderCode(const QString &gender)
{
    // Upper-casing leaves the symbols alone, so " f " and "♀" both end as "F".
    const QString g = gender.trimmed().toUpper();
    if (g == u"♂" || g == u"M")
        return QStringLiteral("M");
    if (g == u"♀" || g == u"F")
        return QStringLiteral("F");
    if (g == u"⚧" || g == u"O")
        return QStringLiteral("O");
    return std::nullopt;
}

} // namespace NickStyleApi
