/*
 * Turns a snapshot of chat data into the flat list of rows the sidebar shows. buildSidebar splits
 * the conversations into channels and privates, sorts both through sidebarSorted, deals them out
 * to sections and emits headers, rows and actions in display order. The functions keep no state
 * between calls, so the same input gives the same list. Lookups use lower-cased names, so the
 * sets, maps and lists passed in must already hold lower-cased keys. The remaining functions
 * derive a section's names, a row's highlight and its badge text from values the caller passes.
 */
#include "state/chat/sidebar_model.h"

#include <algorithm>
#include <utility>

bool isOwnNickPseudoChannel(const QString &name, const QString &ownNick)
{
    // Without the empty check, a conversation named just "#" would match an empty nick, since both
    // sides would then be empty.
    if (ownNick.isEmpty() || !name.startsWith(u'#'))
        return false;
    QString bare = name.toLower();
    // Removes every "#", not just the leading one, so "##Lola" also matches the nick "lola".
    bare.remove(u'#');
    return bare == ownNick.toLower();
}

QStringList sidebarSorted(QStringList names, const QStringList &order,
                          const QHash<QString, Timestamp> &lastActivity, const QStringList &held)
{
    auto position = [&](const QString &n) { return order.indexOf(n.toLower()); };
    auto heldAt = [&](const QString &n) { return held.indexOf(n.toLower()); };
    // The comparator falls through three tiers, and a name found in a tier beats one that is not.
    // With order ["#b"], held ["#c"] and activity only for "#a", the result is "#b", "#c", "#a".
    // Names equal in all tiers compare false both ways, so the stable sort leaves them in their
    // incoming order.
    std::stable_sort(names.begin(), names.end(), [&](const QString &a, const QString &b) {
        const qsizetype pa = position(a);
        const qsizetype pb = position(b);
        if (pa >= 0 && pb >= 0)
            return pa < pb;
        if (pa >= 0 || pb >= 0)
            return pa >= 0;
        const qsizetype ha = heldAt(a);
        const qsizetype hb = heldAt(b);
        if (ha >= 0 && hb >= 0)
            return ha < hb;
        if (ha >= 0 || hb >= 0)
            return ha >= 0;
        const auto ta = lastActivity.constFind(a.toLower());
        const auto tb = lastActivity.constFind(b.toLower());
        const bool hasA = ta != lastActivity.cend();
        const bool hasB = tb != lastActivity.cend();
        // Operands are swapped so that the newest time comes first.
        if (hasA && hasB)
            return *tb < *ta;
        return hasA && !hasB;
    });
    return names;
}

namespace {

SidebarEntry header(SidebarSection section)
{
    SidebarEntry e;
    e.kind = SidebarEntry::Kind::header;
    e.section = section;
    e.label = sectionTitle(section);
    return e;
}

SidebarEntry action(SidebarEntry::Kind kind, const QString &label)
{
    SidebarEntry e;
    e.kind = kind;
    e.label = label;
    return e;
}

} // namespace

QString sectionTitle(SidebarSection section)
{
    switch (section) {
    case SidebarSection::favourites:
        return QStringLiteral("FAVORITOS");
    case SidebarSection::channels:
        return QStringLiteral("CANALES");
    case SidebarSection::privates:
        return QStringLiteral("MENSAJES PRIVADOS");
    case SidebarSection::archived:
        return QStringLiteral("PRIVADOS ARCHIVADOS");
    case SidebarSection::recents:
        return QStringLiteral("RECIENTES");
    }
    return {};
}

QString closeAllLabel(SidebarEntry::Kind kind)
{
    return kind == SidebarEntry::Kind::closeAllPrivates
               ? QStringLiteral("Cerrar todos los privados")
               : QStringLiteral("Cerrar todos los canales");
}

QList<SidebarEntry> buildSidebar(const SidebarInput &in)
{
    QStringList channels;
    QStringList privates;
    for (const QString &n : in.conversations) {
        if (n.startsWith(u'#')) {
            if (!isOwnNickPseudoChannel(n, in.ownNick))
                channels.append(n);
        } else {
            privates.append(n);
        }
    }
    // Sorting happens before the split into sections, and the loops below append in sequence, so
    // each section inherits the order without a sort of its own.
    channels = sidebarSorted(channels, in.order, in.lastActivity, in.held);
    privates = sidebarSorted(privates, in.order, in.lastActivity, in.held);

    QStringList archivedPrivates, activePrivates;
    // Archiving is decided before favourites: a private in both sets lands under the archived
    // header, though its row still carries the star.
    for (const QString &p : privates)
        (in.archived.contains(p.toLower()) ? archivedPrivates : activePrivates).append(p);
    QStringList favChannels, otherChannels, favPrivates, otherPrivates;
    for (const QString &c : channels)
        (in.favourites.contains(c.toLower()) ? favChannels : otherChannels).append(c);
    for (const QString &p : activePrivates)
        (in.favourites.contains(p.toLower()) ? favPrivates : otherPrivates).append(p);

    // A recent that is still open already has a row above, so it is dropped from the recents
    // whatever its case.
    QSet<QString> openNames;
    for (const QString &n : channels + privates)
        openNames.insert(n.toLower());
    QStringList recents;
    for (const QString &r : in.recents) {
        if (!openNames.contains(r.toLower()))
            recents.append(r);
    }

    // With no open conversation this is empty, which no named row equals, so nothing is selected.
    const QString open = in.openConversation.value_or(QString()).toLower();
    const QString official = in.officialChannel.toLower();
    auto row = [&](const QString &name, SidebarSection section, bool archived, bool draggable) {
        SidebarEntry e;
        e.kind = SidebarEntry::Kind::row;
        e.section = section;
        e.name = name;
        const QString lower = name.toLower();
        e.title = in.shownNames.value(lower, name);
        e.isPrivate = !name.startsWith(u'#');
        e.archived = archived;
        e.selected = lower == open;
        e.starred = in.favourites.contains(lower);
        e.officialBadge = !e.isPrivate && (lower == official || u'#' + lower == official);
        e.unread = in.unread.value(lower);
        e.draggable = draggable;
        return e;
    };

    QList<SidebarEntry> out;
    // A gap parts a section from what comes before it: the next entry is drawn below it.
    bool gap = false;
    // Reads and clears the pending gap in one step, so several requests before an entry still give
    // one gap, and only the first entry after them is spaced.
    auto push = [&out, &gap](SidebarEntry e) {
        e.spacedAbove = std::exchange(gap, false);
        out.append(std::move(e));
    };
    if (!favChannels.isEmpty() || !favPrivates.isEmpty()) {
        push(header(SidebarSection::favourites));
        // Channels and privates are counted apart because each kind is dragged among its own: one
        // favourite channel and two favourite privates make just the privates draggable.
        const bool dragChannels = favChannels.size() >= 2;
        const bool dragPrivates = favPrivates.size() >= 2;
        for (const QString &c : favChannels)
            push(row(c, SidebarSection::favourites, false, dragChannels));
        for (const QString &p : favPrivates)
            push(row(p, SidebarSection::favourites, false, dragPrivates));
        gap = true;
    }
    if (!otherChannels.isEmpty()) {
        push(header(SidebarSection::channels));
        for (const QString &c : otherChannels)
            push(row(c, SidebarSection::channels, false, otherChannels.size() >= 2));
        gap = true;
    }
    // Tests all channels, favourites included, so the action also appears when the channels
    // section itself is empty.
    if (!channels.isEmpty()) {
        push(action(SidebarEntry::Kind::closeAllChannels,
                    closeAllLabel(SidebarEntry::Kind::closeAllChannels)));
        gap = true;
    }
    // This header is pushed even when there are no privates, unlike the other sections.
    push(header(SidebarSection::privates));
    for (const QString &p : otherPrivates)
        push(row(p, SidebarSection::privates, false, otherPrivates.size() >= 2));
    if (!archivedPrivates.isEmpty()) {
        gap = true;
        push(header(SidebarSection::archived));
        for (const QString &p : archivedPrivates)
            push(row(p, SidebarSection::archived, true, false));
    }
    if (!privates.isEmpty()) {
        gap = true;
        push(action(SidebarEntry::Kind::closeAllPrivates,
                    closeAllLabel(SidebarEntry::Kind::closeAllPrivates)));
    }
    push(action(SidebarEntry::Kind::roomsSection, QString()));
    if (!recents.isEmpty()) {
        gap = true;
        push(header(SidebarSection::recents));
        for (const QString &r : recents)
            push(row(r, SidebarSection::recents, false, false));
    }
    return out;
}

QStringList sidebarSectionNames(const QList<SidebarEntry> &entries, SidebarSection section)
{
    QStringList out;
    for (const SidebarEntry &e : entries) {
        // The kind test matters as well as the section: headers carry a section too, and action
        // entries keep the default one, channels.
        if (e.kind == SidebarEntry::Kind::row && e.section == section)
            out.append(e.name);
    }
    return out;
}

ConversationRowHighlight conversationRowHighlight(bool isPrivate, bool archived, bool selected,
                                                  int unread)
{
    // Selection wins over unread, and an unselected channel gets no highlight even with unread
    // messages; only privates are tinted by their unread count.
    if (selected)
        return {isPrivate ? 0.20 : 0.30, 2, 1.0};
    if (!isPrivate)
        return {};
    if (unread > 0)
        return {archived ? 0.18 : 0.15, 2, 0.60};
    return {archived ? 0.08 : 0.05, 1, 0.30};
}

QString unreadBadgeText(int count)
{
    if (count <= 0)
        return {};
    return count >= 100 ? QStringLiteral("99+") : QString::number(count);
}
