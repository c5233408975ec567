#include "state/login/login_channel_directory.h"

#include "base/log.h"
#include "models/web_address.h"
#include "services/web/web_request.h"
#include "state/login/login_flow.h"
#include "state/messages/text_cleanup.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>
#include <algorithm>

namespace ChannelDirectory {

const QList<ChannelDirectoryEntry> &defaults()
{
    static const QList<ChannelDirectoryEntry> entries = {
        {QStringLiteral("#global"), 0, QStringLiteral("Canal general de Parlanet")},
        {QStringLiteral("#chat"), 0, QStringLiteral("Charla general")},
        {QStringLiteral("#ayuda"), 0, QStringLiteral("Ayuda y soporte")},
        {QStringLiteral("#musica"), 0, QStringLiteral("Música y recomendaciones")},
        {QStringLiteral("#gaming"), 0, QStringLiteral("Videojuegos")},
        {QStringLiteral("#programacion"), 0, QStringLiteral("Programación y tecnología")},
        {QStringLiteral("#arte"), 0, QStringLiteral("Arte y creatividad")},
        {QStringLiteral("#espanol"), 0, QStringLiteral("Habla hispana")},
    };
    return entries;
}

QUrl requestUrl(const QString &base, qint64 nowMs)
{
    QUrl url(webAddress(base.trimmed(), u"/proxy/channels.php"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("t"), QString::number(nowMs));
    url.setQuery(query);
    return url;
}

QString cleanTopic(const QString &topic)
{
    return TextCleanup::stripHtml(topic);
}

std::optional<QList<ChannelDirectoryEntry>> parse(const QByteArray &body)
{
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject())
        return std::nullopt;
    const QJsonValue channels = doc.object().value(QLatin1String("channels"));
    if (!channels.isArray() || channels.toArray().isEmpty())
        return std::nullopt;
    QList<ChannelDirectoryEntry> entries;
    for (const QJsonValue &item : channels.toArray()) {
        const QJsonObject o = item.toObject();
        ChannelDirectoryEntry entry;
        entry.name = o.value(QLatin1String("name")).toString();
        entry.users = o.value(QLatin1String("users")).toInt(0);
        entry.description = cleanTopic(o.value(QLatin1String("topic")).toString());
        const QString lower = entry.name.toLower();
        if (lower == QLatin1String("#opers") || lower == QLatin1String("#services"))
            continue;
        entries.append(entry);
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const ChannelDirectoryEntry &a, const ChannelDirectoryEntry &b) {
                         return a.users > b.users;
                     });
    return entries;
}

QList<ChannelDirectoryEntry> filter(const QList<ChannelDirectoryEntry> &entries,
                                    const QString &query)
{
    const QString q = query.trimmed().toLower();
    if (q.isEmpty())
        return entries;
    QList<ChannelDirectoryEntry> out;
    for (const ChannelDirectoryEntry &e : entries) {
        if (e.name.toLower().contains(q) || e.description.toLower().contains(q))
            out.append(e);
    }
    return out;
}

std::optional<QString> nameForEnter(const QString &typed, const QList<ChannelDirectoryEntry> &shown)
{
    const QString name = LoginFlow::normalizeLoginChannel(typed);
    if (name.size() < 2)
        return std::nullopt;
    // One token only: a blank, comma or control character would split the JOIN.
    for (const QChar c : name) {
        if (c.isSpace() || c == u',' || c.category() == QChar::Other_Control)
            return std::nullopt;
    }
    for (const ChannelDirectoryEntry &e : shown) {
        if (e.name.compare(name, Qt::CaseInsensitive) == 0)
            return e.name;
    }
    return name;
}

QList<ChannelDirectoryEntry> rowsFor(const QList<ChannelDirectoryEntry> &entries,
                                     const QString &query)
{
    QList<ChannelDirectoryEntry> rows = filter(entries, query);
    if (!query.trimmed().startsWith(u'#') && !rows.isEmpty())
        return rows;
    const std::optional<QString> typed = nameForEnter(query, rows);
    if (!typed)
        return rows;
    for (const ChannelDirectoryEntry &e : std::as_const(rows)) {
        if (e.name.compare(*typed, Qt::CaseInsensitive) == 0)
            return rows;
    }
    rows.append({*typed, 0, QString::fromUtf8(kUnlistedDescription)});
    return rows;
}

QString shortDescription(const QString &description)
{
    if (description.size() <= 60)
        return description;
    return description.left(60) + QStringLiteral("...");
}

QCoro::Task<QList<ChannelDirectoryEntry>> fetch(QNetworkAccessManager &network, QString base,
                                                int timeoutMs)
{
    QNetworkRequest request(requestUrl(base, QDateTime::currentMSecsSinceEpoch()));
    request.setTransferTimeout(timeoutMs);
    const WebResponse response = co_await webGet(network, request, timeoutMs);
    if (response.status == 200) {
        if (std::optional<QList<ChannelDirectoryEntry>> entries = parse(response.body))
            co_return *entries;
    } else {
        TLOG(QStringLiteral("📋 [LOGIN] Directorio de canales no disponible: %1")
                 .arg(response.status ? QString::number(*response.status) : response.error));
    }
    co_return defaults();
}

} // namespace ChannelDirectory
