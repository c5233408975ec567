/*
 * Cuts the input into grapheme clusters and gives them the palette's colours in turn; paletteFor
 * makes, from a nick, a palette the controller can be given.
 */
#include "state/composer/letter_coloured_input.h"

#include "state/messages/rainbow_text.h"

QList<LetterColourRun> LetterColouredInputController::runs(const QString &text,
                                                           const ComposingRegion &composing) const
{
    QList<LetterColourRun> out;
    if (!isActive() || text.isEmpty())
        return out;
    const QList<QColor> &palette = *m_palette;
    // The same splitting as the own messages' colours, so the input matches the sent line.
    int at = 0;
    qsizetype j = 0;
    for (const QString &cluster : RainbowText::splitGraphemeClusters(text)) {
        LetterColourRun r;
        r.start = at;
        r.length = int(cluster.size());
        // With 3 colours, cluster 4 gets colour 1. The isActive check above rules out an empty
        // palette, which would divide by zero here.
        r.colour = palette.at(j % palette.size());
        r.underlined = composing.isValid() && at >= composing.start && at < composing.end;
        out.append(r);
        // Positions advance in UTF-16 units and colours by cluster: an emoji of two units moves at
        // by 2 but j by 1.
        at += r.length;
        ++j;
    }
    return out;
}

std::optional<QList<QColor>> LetterColouredInputController::paletteFor(bool letterColours,
                                                                       const QString &ownNick)
{
    if (!letterColours || ownNick.isEmpty())
        return std::nullopt;
    QList<QColor> out;
    for (const quint32 argb : RainbowText::coloursForNick(ownNick))
        out.append(QColor::fromRgba(argb));
    if (out.isEmpty())
        return std::nullopt;
    return out;
}
