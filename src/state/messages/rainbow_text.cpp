/*
 * Supplies the colours for letter-by-letter nicks and splits text into the units a reader sees as
 * single characters. The colours come from the NickColors palette and hash, so a nick keeps its
 * sequence on every run.
 */
#include "state/messages/rainbow_text.h"

#include "state/messages/nick_color.h"

namespace RainbowText {

namespace {

bool isRegional(char32_t c)
{
    return c >= 0x1F1E6 && c <= 0x1F1FF;
}

// Combining marks, variation selectors and emoji skin tones, which belong to the character before
// them.
bool isAbsorbed(char32_t c)
{
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) ||
           (c >= 0x1DC0 && c <= 0x1DFF) || (c >= 0x20D0 && c <= 0x20FF) || c == 0xFE0E ||
           c == 0xFE0F || (c >= 0xFE20 && c <= 0xFE2F) || (c >= 0x1F3FB && c <= 0x1F3FF);
}

} // namespace

const QList<quint32> &palette()
{
    static const QList<quint32> list = [] {
        QList<quint32> out;
        for (const quint32 c : NickColors::palette()) {
            // Leaving out entries 16 and 19 makes 38 colours, so from 16 on the indexes differ
            // from those of NickColors.
            if (c != 0xFFFFFFFF && c != 0xFF263238)
                out.append(c);
        }
        return out;
    }();
    return list;
}

QList<quint32> coloursForNick(const QString &nick)
{
    QList<quint32> out;
    const QList<quint32> &p = palette();
    if (nick.isEmpty() || p.isEmpty())
        return out;
    // The nick "a" starts at 36, its hash modulo 38. From there a longer nick would go on with 37,
    // 0, 1. One colour is given per UTF-16 unit.
    const qsizetype start = qsizetype(NickColors::nickHash(nick) % quint32(p.size()));
    for (qsizetype j = 0; j < nick.size(); ++j)
        out.append(p[(start + j) % p.size()]);
    return out;
}

QStringList splitGraphemeClusters(const QString &text)
{
    const QList<uint> cps = text.toUcs4();
    QStringList out;
    qsizetype i = 0;
    auto str = [](uint c) {
        const char32_t ch = char32_t(c);
        return QString::fromUcs4(&ch, 1);
    };
    while (i < cps.size()) {
        QString cluster = str(cps[i]);
        const bool regional = isRegional(cps[i]);
        ++i;
        // Regional indicators pair up into flags, two at most, so three in a row give a flag and a
        // single one.
        if (regional && i < cps.size() && isRegional(cps[i]))
            cluster += str(cps[i++]);
        while (i < cps.size()) {
            if (isAbsorbed(cps[i])) {
                cluster += str(cps[i++]);
            } else if (cps[i] == 0x200D) {
                // A zero-width joiner also takes the code point after it, whatever that is:
                // 0x1F468, 0x200D, 0x1F469 form one cluster. The bounds check covers text that
                // ends in a joiner.
                cluster += str(cps[i++]);
                if (i < cps.size())
                    cluster += str(cps[i++]);
            } else {
                break;
            }
        }
        out.append(cluster);
    }
    return out;
}

} // namespace RainbowText
