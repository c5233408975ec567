#pragma once

#include "base/timestamp.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

// The conversation sidebar as rows: section headers, conversation rows and the two close-all
// actions, in the order they are shown.

enum class SidebarSection {
    favourites,
    channels,
    privates,
    archived,
    recents,
};

struct SidebarEntry
{
    enum class Kind { header, row, closeAllChannels, closeAllPrivates, roomsSection };

    Kind kind = Kind::row;
    SidebarSection section = SidebarSection::channels;
    QString label; // header text
    QString name;  // row: the conversation name as the service keys it
    QString title; // row: the name as shown (a private as the server spells the nick)
    bool isPrivate = false;
    bool archived = false;
    bool selected = false;
    bool starred = false;
    bool officialBadge = false; // "Canal Oficial"
    bool draggable = false;
    // A gap above it parts its section from the entries before; the gap is no entry of its
    // own, so neither the keyboard nor a screen reader stops on it.
    bool spacedAbove = false;
    int unread = 0;

    bool operator==(const SidebarEntry &) const = default;
};

struct SidebarInput
{
    QStringList conversations; // names in the service's map order
    // Lower-cased name -> newest message time.
    QHash<QString, Timestamp> lastActivity;
    QString ownNick;
    // Lower-cased name -> the name as shown, where it differs from the key.
    QHash<QString, QString> shownNames;
    std::optional<QString> openConversation;
    QMap<QString, int> unread; // lower-cased
    QSet<QString> favourites;  // lower-cased
    QSet<QString> archived;    // lower-cased
    QStringList recents;       // newest first
    QStringList order;         // lower-cased, the user's drag order
    // Lower-cased names in the order shown while the pointer is over the list: rows do not move
    // under the pointer (new activity re-sorts them once it leaves); empty when not held.
    QStringList held;
    QString officialChannel = QStringLiteral("#parlanet");
};

// Lower-cased name -> newest time among the messages of that conversation, folded into `out`.
template<typename Messages>
void foldLastActivity(QHash<QString, Timestamp> &out, const Messages &messages)
{
    for (const auto &m : messages) {
        const QString key = m.channel.toLower();
        auto it = out.find(key);
        if (it == out.end())
            out.insert(key, m.timestamp);
        else if (*it < m.timestamp)
            *it = m.timestamp;
    }
}

// Lower-cased name -> newest time among the messages of that conversation.
template<typename Messages> QHash<QString, Timestamp> lastActivityOf(const Messages &messages)
{
    QHash<QString, Timestamp> out;
    foldLastActivity(out, messages);
    return out;
}

// Whether a "#name" conversation is the pseudo-channel of the own nick ("#lola" for Lola).
bool isOwnNickPseudoChannel(const QString &name, const QString &ownNick);

// Names in the drag order first (by position), then as held (by position, lower-cased), then
// by newest activity; a name without messages sorts below any with messages.
QStringList sidebarSorted(QStringList names, const QStringList &order,
                          const QHash<QString, Timestamp> &lastActivity,
                          const QStringList &held = {});

QList<SidebarEntry> buildSidebar(const SidebarInput &input);
// A section's header text.
QString sectionTitle(SidebarSection section);
// The text of a "close all" row (closeAllChannels or closeAllPrivates).
QString closeAllLabel(SidebarEntry::Kind kind);

// The names of a section's rows, in the order shown (for a drop).
QStringList sidebarSectionNames(const QList<SidebarEntry> &entries, SidebarSection section);

// How a row is highlighted: background and border as accent alphas (0..1) and width.
struct ConversationRowHighlight
{
    double backgroundAlpha = 0;
    int borderWidth = 0;
    double borderAlpha = 0;
    bool operator==(const ConversationRowHighlight &) const = default;
};
ConversationRowHighlight conversationRowHighlight(bool isPrivate, bool archived, bool selected,
                                                  int unread);

// The unread badge text: the count below 100, "99+" from 100 on; empty for 0.
QString unreadBadgeText(int count);
