#pragma once

#include <QList>
#include <QString>
#include <optional>

class IRCService;

// What a channel moderator does to one member without typing commands: the rows of the
// member's options sheet and the entries of the moderator menu, and the lines they send.
namespace ChannelModeration {

// The rows show for the open conversation when it is a channel we are in and we may manage
// it (half-operator or above by the server's PREFIX, or an IRC operator).
bool showsSection(const IRCService &service, const std::optional<QString> &open);

struct SectionRow
{
    QString key;
    QString icon;
    QString title;
    QString subtitle;
    QString colour; // "#RRGGBB"
};
const QList<SectionRow> &sectionRows();

// A row that sends at once ("unban", "op", "deop", "halfop", "dehalfop", "voice", "devoice"):
// its notice; none for the rows that open a dialog.
std::optional<QString> applySectionRow(IRCService &service, const QString &channel,
                                       const QString &nick, const QString &key);

// The kick dialog's two wordings: the section's and the menu's.
enum class KickWording { section, menu };
QString kickPrompt(KickWording wording, const QString &nick);
// Sends the KICK (a reason only when the trimmed field holds one); the notice to show.
QString kick(IRCService &service, const QString &channel, const QString &nick,
             const QString &reason, KickWording wording);
int kickNoticeMs(KickWording wording);

// Moderator: half-operator or above by our sign in the channel (the channel found in any
// case). Owner: our sign stands for mode q or a in the server's PREFIX.
struct MenuRights
{
    bool moderator = false;
    bool owner = false;
};
MenuRights menuRights(const IRCService &service, const QString &channel);

struct MenuEntry
{
    QString value; // empty: a divider
    QString label;
    bool enabled = true;
};
QList<MenuEntry> menuEntries(const IRCService &service, const QString &channel,
                             const QString &nick);

struct MenuOutcome
{
    QString notice;
    bool showBans = false; // the notice carries "Ver bans"
};
// The entries that send at once (ban, unban, op, deop, voice, devoice, whois, ignore).
std::optional<MenuOutcome> applyMenuEntry(IRCService &service, const QString &channel,
                                          const QString &nick, const QString &value);

// The ChanServ dialog of one command (SET, ACCESS, FLAGS, TOPIC).
struct ChanServForm
{
    QString command;
    QString title;
    QString help;
    QString example;
};
std::optional<ChanServForm> chanServForm(const QString &menuValue, const QString &channel,
                                         const QString &nick);
// "<C> <channel>[ <params>]" to ChanServ; none when nothing could be sent.
std::optional<QString> sendChanServ(IRCService &service, const QString &channel,
                                    const QString &command, const QString &params);

} // namespace ChannelModeration
