#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <optional>

// Links inside a message body: which words are links and where a click on them goes.
namespace MessageLinks {

struct Link
{
    qsizetype start = 0;
    qsizetype length = 0;
    QString text;   // as typed
    QString target; // with "https://" in front when typed without a scheme
    bool operator==(const Link &) const = default;
};

// An optional scheme and "www.", a host, a dot, a top-level part, then path characters.
const QRegularExpression &urlPattern();

// Whether a candidate of urlPattern is worth a link: a scheme, or a known top-level domain
// ("nota.txt" is a file, "(ejemplo.com)." keeps its brackets and full stop and fails).
bool isLikelyLink(const QString &candidate);

// The target of a link as typed: itself with an http, https or ftp scheme (any case), else
// "https://" + text.
QString linkTarget(const QString &text);

// The plausible links of a text, in order.
QList<Link> findMessageLinks(const QString &text);

// Whether a target may be opened or fetched: http, https or ftp only.
bool isOpenableTarget(const QString &target);

// The link a preview card is shown for: the first one that is no picture, video or call.
std::optional<QString> previewLinkFor(const QString &text, const QString &conferenceHost = {});

} // namespace MessageLinks
