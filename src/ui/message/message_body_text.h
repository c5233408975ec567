#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTextLayout>
#include <vector>

// The text of a plain body (no IRC formatting) as the row shows it: links underlined in their
// colour and carrying their target, or, without links, emoticons and short names as emoji.
struct MessageBodyText
{
    QString text;
    QList<QTextLayout::FormatRange> formats;
    bool hasLinks = false;

    // With rainbow colours, every grapheme takes the next of them in turn, from the first.
    static MessageBodyText build(const QString &content, const QColor &base, bool isOwn,
                                 const QList<quint32> &rainbow = {});

    // Every grapheme of the text in the next of the colours, over the formats it has.
    static void applyRainbow(const QString &text, QList<QTextLayout::FormatRange> &formats,
                             const QList<quint32> &colours);

private:
    static MessageBodyText buildPlain(const QString &content, const QColor &base, bool isOwn);
};

// Where the links of a laid-out text are, one rectangle per line a link covers.
struct MessageBodyLinkArea
{
    QRectF rect;
    QString target;
};
std::vector<MessageBodyLinkArea> messageBodyLinkAreas(const QTextLayout &layout,
                                                      const QPointF &origin);
