/*
 * Tidies an address typed in text, decides whether it can have a preview, and picks a card's
 * fields out of a page's HTML. The functions work on their arguments alone and load nothing.
 * parseHtml() searches with regular expressions instead of building a document, so a meta tag
 * counts only with its attributes in the order the patterns expect, and entities in the values
 * stay as written.
 */
#include "services/web/link_preview_page.h"

#include <QRegularExpression>
#include <QStringList>

namespace LinkPreviewPage {

namespace {

std::optional<QString> firstGroup(const QString &page, const QString &pattern, bool trim)
{
    const QRegularExpression re(pattern, QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(page);
    if (!m.hasMatch())
        return std::nullopt;
    // An empty value counts as none, so an empty og:title lets parseHtml() go on to the title
    // element.
    const QString value = trim ? m.captured(1).trimmed() : m.captured(1);
    if (value.isEmpty())
        return std::nullopt;
    return value;
}

QString metaProperty(const char *name)
{
    return QStringLiteral("<meta\\s+property=[\"']%1[\"']\\s+content=[\"'](.*?)[\"']")
        .arg(QLatin1String(name));
}

} // namespace

QString normalizeUrl(const QString &text)
{
    QString s = text.trimmed();
    if (!s.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) &&
        !s.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        s.prepend(QStringLiteral("https://"));
    static const QString trailing = QStringLiteral(".,;:!?)]}>\"'");
    while (!s.isEmpty() && trailing.contains(s.back()))
        s.chop(1);
    return s;
}

bool isValidPreviewUrl(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https"))
        return false;
    QString host = url.host().toLower();
    if (host.startsWith(QLatin1String("www.")))
        host = host.mid(4);
    if (host.isEmpty())
        return false;
    static const QRegularExpression quad(
        QStringLiteral("^\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}$"));
    // Tested ahead of the labels, because a quad would fail the rule that the last label is
    // letters.
    if (quad.match(host).hasMatch())
        return true;
    // Empty parts are kept, so a trailing dot leaves an empty label and is refused; localhost has
    // one label and fails on the count.
    const QStringList labels = host.split(u'.');
    if (labels.size() < 2)
        return false;
    for (const QString &label : labels) {
        if (label.isEmpty() || label.startsWith(u'-') || label.endsWith(u'-'))
            return false;
        for (const QChar c : label) {
            if (!((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-'))
                return false;
        }
    }
    const QString last = labels.last();
    if (last.size() < 2)
        return false;
    for (const QChar c : last) {
        if (c < u'a' || c > u'z')
            return false;
    }
    return true;
}

bool isYouTubeUrl(const QUrl &url)
{
    const QString host = url.host().toLower();
    return host == u"youtube.com" || host == u"www.youtube.com" || host == u"m.youtube.com" ||
           host == u"youtu.be";
}

LinkPagePreview parseHtml(const QByteArray &bytes, const QUrl &pageUrl)
{
    const QString page = QString::fromUtf8(bytes);
    LinkPagePreview p;
    p.title = firstGroup(page, metaProperty("og:title"), false);
    if (!p.title)
        p.title = firstGroup(page, QStringLiteral("<title[^>]*>([^<]+)</title>"), true);
    p.description = firstGroup(page, metaProperty("og:description"), false);
    if (!p.description)
        p.description = firstGroup(
            page, QStringLiteral("<meta\\s+name=[\"']description[\"']\\s+content=[\"'](.*?)[\"']"),
            false);
    if (std::optional<QString> image = firstGroup(page, metaProperty("og:image"), false)) {
        // A relative address such as /img/a.png takes the page's scheme and host. A data: address
        // stays as it is and is dropped by the scheme test below.
        QUrl resolved = image->startsWith(QLatin1String("http"), Qt::CaseInsensitive)
                            ? QUrl(*image)
                            : pageUrl.resolved(QUrl(*image));
        const QString scheme = resolved.scheme().toLower();
        if (resolved.isValid() && (scheme == u"http" || scheme == u"https"))
            p.imageUrl = resolved.toString();
    }
    p.siteName = firstGroup(page, metaProperty("og:site_name"), false);
    return p;
}

} // namespace LinkPreviewPage
