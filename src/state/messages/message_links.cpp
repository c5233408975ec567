/*
 * Finds links in two steps: a loose pattern proposes candidates, then isLikelyLink discards those
 * whose host does not end in a plausible domain. findMessageLinks runs both and has linkTarget
 * complete the address, and previewLinkFor picks from its result. isOpenableTarget is a separate
 * check on a finished target, which findMessageLinks does not make, so code about to open or fetch
 * one has to call it. The domain set and the pattern are each built once, on first use.
 */
#include "state/messages/message_links.h"

#include <QSet>
#include <QUrl>
#include <optional>

namespace MessageLinks {

namespace {

const QSet<QString> &knownTopLevelDomains()
{
    // Entries must be lower case, because isLikelyLink looks up a lowered label. A domain absent
    // from this set is still linked when it is typed with a scheme.
    static const QSet<QString> set = [] {
        QSet<QString> s;
        for (const char *d :
             {"com",    "net",   "org",  "edu",   "gov",    "mil",    "int",   "io",    "ai",
              "app",    "dev",   "sh",   "me",    "tv",     "info",   "biz",   "co",    "xyz",
              "online", "site",  "blog", "tech",  "store",  "shop",   "club",  "live",  "news",
              "wiki",   "page",  "link", "top",   "icu",    "cloud",  "run",   "chat",  "social",
              "group",  "team",  "work", "works", "studio", "design", "media", "photo", "video",
              "audio",  "music", "help", "click", "pro",    "es",     "us",    "uk",    "de",
              "fr",     "it",    "pt",   "nl",    "eu",     "mx",     "ar",    "cl",    "br",
              "ca",     "jp",    "cn",   "ru",    "ch",     "se",     "no",    "fi",    "pl",
              "cz",     "gr",    "tr",   "au",    "nz",     "za",     "in",    "id",    "kr",
              "tw",     "hk",    "sg",   "ve",    "ec",     "uy",     "py",    "bo",    "pe",
              "do",     "cr",    "pa",   "hn",    "is",     "be",     "at",    "dk",    "ie",
              "ro",     "hu",    "bg",   "rs",    "hr",     "sk",     "si",    "lt",    "lv",
              "ee",     "lu",    "ua",   "il",    "qa",     "sa",     "ae",    "th",    "vn",
              "ph",     "my",    "by",   "kz"})
            s.insert(QString::fromLatin1(d));
        return s;
    }();
    return set;
}

bool hasScheme(const QString &lower)
{
    return lower.startsWith(u"http://") || lower.startsWith(u"https://") ||
           lower.startsWith(u"ftp://");
}

void cutAt(QString &s, QChar c, bool last = false)
{
    const qsizetype i = last ? s.lastIndexOf(c) : s.indexOf(c);
    if (i >= 0)
        s.truncate(i);
}

} // namespace

const QRegularExpression &urlPattern()
{
    // The word boundary after one to six characters makes "ejemplo.fotografia" no match at all.
    // Adding a longer domain to the set is therefore not enough to have it linked.
    static const QRegularExpression re(
        QStringLiteral("(?:(?:https?|ftp):\\/\\/"
                       ")?(?:www\\.)?[-a-zA-Z0-9@:%._\\+~#=]{1,256}\\.[a-zA-Z0-9()]{1,6}"
                       "\\b(?:[-a-zA-Z0-9()@:%_\\+.~#?&\\/=]*)"),
        QRegularExpression::CaseInsensitiveOption); // "HTTPS://" keeps its scheme
    return re;
}

bool isLikelyLink(const QString &candidate)
{
    QString s = candidate.trimmed();
    if (s.isEmpty())
        return false;
    const bool scheme = hasScheme(s.toLower());
    // The scheme has to go before the cuts below, or the cut at '/' would leave just "https:". The
    // test uses a lowered copy, so s keeps its case.
    if (scheme)
        s = s.mid(s.indexOf(u"://") + 3);
    cutAt(s, u'/');
    cutAt(s, u'?');
    cutAt(s, u'#');
    cutAt(s, u':');
    const qsizetype at = s.lastIndexOf(u'@');
    if (at >= 0)
        s = s.mid(at + 1);
    if (s.startsWith(u"www.", Qt::CaseInsensitive))
        s = s.mid(4);
    const qsizetype p = s.lastIndexOf(u'.');
    // Rejects a host with no dot, with its only dot in front, or with a dot at the end.
    if (p <= 0 || p == s.size() - 1)
        return false;
    const QString label = s.mid(p + 1).toLower();
    if (label.size() < 2 || label.size() > 24)
        return false;
    // Letters only, which keeps version numbers such as "v2.10" and numeric addresses as plain
    // text, even behind a scheme.
    for (const QChar c : label) {
        if (c < u'a' || c > u'z')
            return false;
    }
    return scheme || knownTopLevelDomains().contains(label);
}

QString linkTarget(const QString &text)
{
    return hasScheme(text.toLower()) ? text : QStringLiteral("https://") + text;
}

QList<Link> findMessageLinks(const QString &text)
{
    QList<Link> links;
    // Every link has a dot directly before a letter or digit; most prose has none.
    bool dotted = false;
    // A cheap scan that spares most texts the regular expression. The bound i + 1 keeps the
    // look-ahead inside the text and skips empty and one-character texts.
    for (qsizetype i = 0; i + 1 < text.size() && !dotted; ++i) {
        const QChar n = text[i + 1];
        dotted = text[i] == u'.' && n.unicode() < 128 && n.isLetterOrNumber();
    }
    if (!dotted)
        return links;
    auto it = urlPattern().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString found = m.captured();
        // Start and length refer to the text exactly as passed in, in UTF-16 units, so a caller
        // must apply them to that same string.
        if (isLikelyLink(found))
            links.append({m.capturedStart(), m.capturedLength(), found, linkTarget(found)});
    }
    return links;
}

bool isOpenableTarget(const QString &target)
{
    const QUrl url(target, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == u"http" || scheme == u"https" || scheme == u"ftp");
}

std::optional<QString> previewLinkFor(const QString &text, const QString &conferenceHost)
{
    static const char *const media[] = {".jpg", ".jpeg", ".png", ".gif", ".webp",
                                        ".mp4", ".webm", ".mov", ".avi"};
    for (const Link &link : findMessageLinks(text)) {
        const QString lower = link.text.toLower();
        // The test for an empty host is essential: every string contains the empty string, so
        // without it each link would be skipped.
        bool skip = lower.contains(u"#/video?room=") ||
                    (!conferenceHost.isEmpty() && lower.contains(conferenceHost.toLower()));
        for (const char *ext : media)
            skip = skip || lower.contains(QLatin1String(ext));
        if (!skip)
            return link.target;
    }
    return std::nullopt;
}

} // namespace MessageLinks
