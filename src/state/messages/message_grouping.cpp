/*
 * Compares each message with its neighbours to decide on sender headers, folded system lines and
 * day separators, and removes repeated messages by key. The steps build on one another:
 * withoutDuplicateKeys comes first, because a repeated line would disturb the runs and groups,
 * then computeGroupInfo, then moveDayStartsOffHiddenRows on its result. The functions keep no
 * state between calls, and the info list matches the messages by index.
 */
#include "state/messages/message_grouping.h"

#include <QSet>

namespace MessageGrouping {

SystemCategory systemLineKind(const QString &text)
{
    const QString lower = text.toLower();
    // The phrase may stand anywhere in the line. Joins are tested first, so a text holding both
    // phrases counts as a join.
    if (lower.contains(QStringLiteral("se unió")) || lower.contains(QLatin1String("se unio")))
        return SystemCategory::join;
    if (lower.contains(QStringLiteral("ya no está conectado")) ||
        lower.contains(QLatin1String("ya no esta conectado")))
        return SystemCategory::offline;
    return SystemCategory::other;
}

QList<MessageGroupInfo> computeGroupInfo(const QList<ChatMessage> &messages,
                                         bool foldJoinsAndDepartures, bool groupMessages)
{
    const qsizetype n = messages.size();
    QList<MessageGroupInfo> info(n);
    // Local dates once per message: both passes need them.
    QList<QDate> dates(n);
    for (qsizetype i = 0; i < n; ++i)
        dates[i] = messages[i].timestamp.localDate();

    qsizetype d = 0;
    while (d < n) {
        const ChatMessage &m = messages[d];
        if (!m.isSystem) {
            bool continues = false;
            if (groupMessages && d > 0) {
                const ChatMessage &prev = messages[d - 1];
                // Whole minutes since the previous line, not since the group began: 9 min 59 s
                // gives 9 and continues, 10 min breaks, and a steady talker's group may last for
                // hours.
                const qint64 minutes = prev.timestamp.millisTo(m.timestamp) / 60000;
                // Comparing the day of the month is enough for messages in time order at most nine
                // minutes apart; 23:58 and 00:03 fall in separate groups.
                continues = !prev.isSystem && !prev.isPending && !m.isPending &&
                            prev.nick.compare(m.nick, Qt::CaseInsensitive) == 0 &&
                            prev.channel.compare(m.channel, Qt::CaseInsensitive) == 0 &&
                            minutes <= 9 && dates[d - 1].day() == dates[d].day();
            }
            info[d].continuesGroup = continues;
            ++d;
            continue;
        }
        const SystemCategory kind = systemLineKind(m.message);
        // A system line that is not folded keeps the defaults: visible, with a count of 1.
        if (!foldJoinsAndDepartures || kind == SystemCategory::other) {
            ++d;
            continue;
        }
        // The run ends at the first person's line or system line of another kind, so a departure
        // between two joins makes three runs.
        qsizetype end = d + 1;
        while (end < n && messages[end].isSystem && systemLineKind(messages[end].message) == kind)
            ++end;
        // Each user counts once: a join and a rejoin of the same nick are one person.
        QSet<QString> people;
        for (qsizetype k = d; k < end; ++k)
            people.insert(messages[k].nick.toLower());
        const int count = int(people.size());
        for (qsizetype k = d; k < end; ++k) {
            info[k].collapsedCount = count;
            // Only the last line of a run stays visible. Joins of "ana", "Ana" and "luis" give all
            // three lines the count 2 and hide the first two.
            info[k].hidden = k < end - 1;
        }
        d = end;
    }

    // Hidden rows receive separators here as well; moveDayStartsOffHiddenRows depends on finding
    // them there.
    for (qsizetype i = 0; i < n; ++i) {
        if (i == 0 || dates[i] != dates[i - 1])
            info[i].dayStart = dates[i];
    }
    return info;
}

void moveDayStartsOffHiddenRows(QList<MessageGroupInfo> &info)
{
    std::optional<QDate> carried;
    for (MessageGroupInfo &g : info) {
        if (g.hidden) {
            if (g.dayStart)
                carried = g.dayStart;
            g.dayStart.reset();
            continue;
        }
        // A visible row's own date wins over a carried one. If a run begins on the 3rd and its
        // visible line falls on the 4th, the 4th is kept.
        if (carried && !g.dayStart)
            g.dayStart = carried;
        // Without this reset the carried date would show up again on later visible rows.
        carried.reset();
    }
}

QString messageKey(const ChatMessage &message)
{
    if (message.messageId && !message.messageId->isEmpty())
        return *message.messageId;
    return message.channel + u'_' + message.nick + u'_' + message.message + u'_' +
           QString::number(message.timestamp.millis());
}

QList<ChatMessage> withoutDuplicateKeys(const QList<ChatMessage> &messages)
{
    QSet<QString> seen;
    seen.reserve(messages.size());
    QList<ChatMessage> out;
    bool dropped = false;
    for (const ChatMessage &m : messages) {
        const QString key = messageKey(m);
        // Lines without an id are merged too when channel, nick, text and millisecond all agree.
        if (seen.contains(key)) {
            dropped = true;
            continue;
        }
        seen.insert(key);
        out.append(m);
    }
    // Without duplicates the original (implicitly shared) list is handed back untouched.
    return dropped ? out : messages;
}

} // namespace MessageGrouping
