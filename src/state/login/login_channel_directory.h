#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <optional>
#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

// One suggestion of the login form's channel picker.
struct ChannelDirectoryEntry
{
    QString name;
    int users = 0;
    QString description;

    bool operator==(const ChannelDirectoryEntry &) const = default;
};

// The channels the login form suggests: a built-in list at once, the network's live directory
// when it answers in time.
namespace ChannelDirectory {

const QList<ChannelDirectoryEntry> &defaults();

// <base>/proxy/channels.php?t=<ms since the epoch>
QUrl requestUrl(const QString &base, qint64 nowMs);
// HTML tags removed, the common entities decoded, trimmed.
QString cleanTopic(const QString &topic);
// The entries of a directory answer, without "#opers" and "#services", most users first;
// none when the answer has no usable non-empty "channels" list.
std::optional<QList<ChannelDirectoryEntry>> parse(const QByteArray &body);
// The entries whose lower-cased name or description holds the trimmed, lower-cased query, in
// order; all of them for an empty query.
QList<ChannelDirectoryEntry> filter(const QList<ChannelDirectoryEntry> &entries,
                                    const QString &query);
// What Enter in the picker's search field takes: the shown entry the typed text names (with or
// without "#", any case), else the typed name itself as the form joins it; none when nothing
// usable is typed (blank, or more than one word).
std::optional<QString> nameForEnter(const QString &typed,
                                    const QList<ChannelDirectoryEntry> &shown);
// The rows the picker shows for a query: the matching entries, then the typed channel itself
// when it is a usable name that none of them is and the query names a channel ("#general") or
// matches nothing, so an unlisted channel is still offered.
QList<ChannelDirectoryEntry> rowsFor(const QList<ChannelDirectoryEntry> &entries,
                                     const QString &query);
inline constexpr const char *kUnlistedDescription = "Canal no listado";
// A count of 0 means the count is not known (the built-in suggestions): no number is shown.
inline bool showsUserCount(const ChannelDirectoryEntry &e)
{
    return e.users > 0;
}
// The description as a picker row shows it: its first 60 characters and "..." when longer.
QString shortDescription(const QString &description);

// The live list, or the built-in one on any failure or after timeoutMs. Never throws.
QCoro::Task<QList<ChannelDirectoryEntry>> fetch(QNetworkAccessManager &network, QString base,
                                                int timeoutMs = 4000);

} // namespace ChannelDirectory
