#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>

// What a page says about itself for a preview card.
struct LinkPagePreview
{
    std::optional<QString> title;
    std::optional<QString> description;
    std::optional<QString> imageUrl; // absolute
    std::optional<QString> siteName;

    // A site name alone is no preview.
    bool hasContent() const { return title || description || imageUrl; }
    bool operator==(const LinkPagePreview &) const = default;
};

namespace LinkPreviewPage {

// Trimmed, "https://" put in front without an http(s) scheme, trailing .,;:!?)]}>"' dropped.
QString normalizeUrl(const QString &text);
// http(s), a host of letters, digits and hyphens in two labels or more ending in letters, or a
// dotted quad.
bool isValidPreviewUrl(const QUrl &url);
bool isYouTubeUrl(const QUrl &url);
// og:title (else <title>), og:description (else the description meta), og:image made absolute
// against the page (only when it ends up http(s)), og:site_name.
LinkPagePreview parseHtml(const QByteArray &page, const QUrl &pageUrl);

} // namespace LinkPreviewPage
