/*
 * Decides the letter colours and the level badge of a nick's label from the values passed in,
 * keeping no state.
 */
#include "state/messages/nick_label.h"

#include "state/messages/rainbow_text.h"

namespace NickLabel {

std::optional<QList<quint32>> letterColours(const QString &nick,
                                            const std::optional<QList<quint32>> &published,
                                            bool ownRainbow)
{
    if (nick.isEmpty())
        return std::nullopt;
    // Published colours go before the own rainbow. An empty list counts as none, which also keeps
    // the modulo below from dividing by zero. Three colours over five letters run 0, 1, 2, 0, 1.
    if (published && !published->isEmpty()) {
        QList<quint32> out;
        out.reserve(nick.size());
        for (qsizetype j = 0; j < nick.size(); ++j)
            out.append(published->at(j % published->size()));
        return out;
    }
    if (ownRainbow)
        return RainbowText::coloursForNick(nick);
    return std::nullopt;
}

std::optional<QString> levelBadge(const QString &nick, const QString &ownNick,
                                  std::optional<int> ownLevel)
{
    if (!ownLevel || *ownLevel < 2 || ownNick.isEmpty() ||
        nick.compare(ownNick, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    return QStringLiteral("N") + QString::number(*ownLevel);
}

} // namespace NickLabel
