#pragma once

#include "ui/message/message_row_layout.h"

#include <functional>

// How a markdown body looks: the base font (15 px times the text factor), the monospace
// family, the base colour (white on own messages), and whether the theme is dark.
struct MarkdownBodyStyle
{
    QFont base;
    QString monospaceFamily;
    QColor text;
    bool isOwn = false;
    bool dark = true;
    double factor = 1.0;
};

using MessageTextMaker = std::function<MessageRowLayout::Text(
    const QString &content, const QFont &font, const QColor &colour, qreal wrapWidth,
    qreal lineHeight, const QList<QTextLayout::FormatRange> &formats)>;

// A person's markdown body: headings, lists, quotes, inline code, tables as rows, and code
// blocks highlighted on their dark panel. The first block is the returned text; the others
// and the panels are its parts.
MessageRowLayout::Text buildMarkdownBody(const QString &message, const MarkdownBodyStyle &style,
                                         qreal width, const MessageTextMaker &make);

class LinkPreviewStore;

struct LinkPreviewCardStyle
{
    QFont base; // 12 px times the text factor
    double factor = 1.0;
    QColor surface;
    QColor text;
    QColor textSecondary;
};

// Under a body with a link: "Cargando preview..." while the page loads, then the card (picture,
// site name in capitals, title, description) that opens the link on a click; nothing for a
// page without title, description or picture.
void appendLinkPreviewCard(MessageRowLayout::Text &body, const QString &message,
                           LinkPreviewStore &previews, const LinkPreviewCardStyle &style,
                           qreal width, const MessageTextMaker &make);

// "[Traducido de Ana]: ..." under a body: italic, in the accent colour, at most six lines.
void appendTranslatedLine(MessageRowLayout::Text &body, const QString &line, const QFont &font,
                          const QColor &colour, qreal width, const MessageTextMaker &make);
