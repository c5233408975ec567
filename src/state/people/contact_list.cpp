/*
 * Turns contacts into what their screen lists and says: one pass filters copies, a stable sort
 * orders them, and small helpers word the date, the count line and the empty list. No state is
 * kept between calls.
 */
#include "state/people/contact_list.h"

#include <algorithm>

QList<Contact> visibleContacts(const QList<Contact> &contacts, const QString &searchQuery,
                               const std::optional<QString> &selectedGroup, bool onlyFavorites)
{
    const QString q = searchQuery.toLower();
    QList<Contact> out;
    for (const Contact &c : contacts) {
        if (onlyFavorites && !c.isFavorite)
            continue;
        // A group that is set but empty filters nothing, as if none were chosen; a real one must
        // match exactly, case included.
        if (selectedGroup && !selectedGroup->isEmpty() && c.group != *selectedGroup)
            continue;
        if (!q.isEmpty()) {
            const bool hit = c.nick.toLower().contains(q) ||
                             (c.notes && c.notes->toLower().contains(q)) ||
                             std::any_of(c.tags.cbegin(), c.tags.cend(),
                                         [&](const QString &t) { return t.toLower().contains(q); });
            if (!hit)
                continue;
        }
        out.append(c);
    }
    // Stable, so two favourites "Ana" and "ana", equal on both keys, keep their input order.
    std::stable_sort(out.begin(), out.end(), [](const Contact &a, const Contact &b) {
        if (a.isFavorite != b.isFavorite)
            return a.isFavorite;
        return a.nick.toLower() < b.nick.toLower();
    });
    return out;
}

QString contactDayText(const std::optional<QDateTime> &time)
{
    if (!time)
        return QStringLiteral("—");
    // The day is taken after the change to local time: 23:30 UTC on 6 March reads "07/03/2025" at
    // UTC+1.
    return time->toLocalTime().date().toString(QStringLiteral("dd/MM/yyyy"));
}

QString contactCountLine(const Contact &contact)
{
    if (contact.messageCount <= 0)
        return {};
    return QString::number(contact.messageCount) + QStringLiteral(" mensajes · desde ") +
           contactDayText(contact.firstMet);
}

QString emptyContactsText(bool bookIsEmpty)
{
    return bookIsEmpty ? QStringLiteral("Aún no tienes contactos.\nToca + para añadir el primero.")
                       : QStringLiteral("Sin resultados");
}
