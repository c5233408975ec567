#pragma once

#include "services/irc/irc_records.h"

#include <QList>
#include <QString>

class IRCService;
struct ChatChannel;

// The rows of the /who and /names result dialogs. Server texts are plain, codes removed.
namespace PeopleLists {

// The badge colour of a member's prefix text, by its strongest sign ("#RRGGBB").
QString roleColour(const QString &prefix);

struct MemberRow
{
    QString nick;
    QString prefix; // empty: no badge
    QString colour;
    bool operator==(const MemberRow &) const = default;
};
// The members in the channel's own order.
QList<MemberRow> memberRows(const ChatChannel &channel);

// The conversation under that name: the key equal ignoring case, else the lower-cased name.
const ChatChannel *findConversation(const IRCService &service, const QString &name);

struct WhoRow
{
    QString nick;
    QString address;  // "user@host"
    QString realname; // empty when blank; starts with the hop count
    QString status;
    bool operator==(const WhoRow &) const = default;
};
QList<WhoRow> whoRows(const QList<WhoEntry> &entries);

} // namespace PeopleLists
