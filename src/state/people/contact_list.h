#pragma once

#include "state/people/contact.h"

#include <QList>
#include <QString>
#include <optional>

// What the contacts screen lists: favourites only when asked, one group when chosen, a search
// over the lower-cased nick, the contact's note copy and its tags (the query lower-cased, not
// trimmed); favourites first, then by lower-cased nick.
QList<Contact> visibleContacts(const QList<Contact> &contacts, const QString &searchQuery,
                               const std::optional<QString> &selectedGroup, bool onlyFavorites);

// "07/03/2025"; "—" without a date.
QString contactDayText(const std::optional<QDateTime> &time);
// "12 mensajes · desde 07/03/2025", empty when no message was counted.
QString contactCountLine(const Contact &contact);

// What the list shows in place of rows when none passes the filter.
QString emptyContactsText(bool bookIsEmpty);
