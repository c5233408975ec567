#pragma once

#include "models/ban_entry.h"
#include "models/chat_channel.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <optional>

class IRCService;

// What a member may do in a channel. A member's role is the highest of its signs; signs are
// ranked by the server's PREFIX, so owner "~" and admin "&" stand above "@".
struct ChannelRights
{
    bool manage = false;    // modes, bans, key: half-operator or above, or an IRC operator
    bool editTopic = false; // voiced or above, or an IRC operator

    bool operator==(const ChannelRights &) const = default;
};

ChannelRights channelRightsFor(const QString &role, bool ircOperator,
                               const ChannelModeTable &table = ChannelModeTable::defaults());
// Our rights in the service's channel (none for a private chat or a channel we are not in).
ChannelRights ownChannelRights(const IRCService &service, const QString &channel);

// "#parlanet" in any letter case.
bool isOfficialChannel(const QString &name);
// The channel has a stored key or the "k" mode.
bool hasRoomKey(const IRCService &service, const QString &channel);

// One of the seven common channel modes, in the order the modes dialog lists them.
struct ChannelModeInfo
{
    QChar letter;
    QString label;
    QString description;
};
const QList<ChannelModeInfo> &channelModeCatalog();
// "+" and the letters sorted ("+nst"), or "Sin modos especiales".
QString channelModeSummary(const QSet<QString> &modes);

// "por op · 7/3/2025 09:05" (local time); either part only when known.
QString banEntryDetail(const BanEntry &entry);
// The bans whose mask holds the query ignoring case; all of them for an empty query.
QList<BanEntry> filterBans(const QList<BanEntry> &bans, const QString &query);

// A key or mask typed in a dialog: trimmed, and one token. None for an empty text or one with
// inner white space (the dialog stays open and nothing is sent).
std::optional<QString> singleTokenInput(const QString &text);
// A decimal number, surrounding spaces allowed; none otherwise.
std::optional<int> parseChannelLimit(const QString &text);

// What the dialogs' buttons do: each returns the confirmation to show, or none when nothing
// was sent and the dialog stays open.
namespace ChannelActions {
std::optional<QString> changeTopic(IRCService &service, const QString &channel,
                                   const QString &text);
std::optional<QString> applyModeText(IRCService &service, const QString &channel,
                                     const QString &text);
std::optional<QString> setKey(IRCService &service, const QString &channel, const QString &text);
QString removeKey(IRCService &service, const QString &channel);
std::optional<QString> setLimit(IRCService &service, const QString &channel,
                                const QString &text);
QString removeLimit(IRCService &service, const QString &channel);
std::optional<QString> addBan(IRCService &service, const QString &channel, const QString &text);
QString removeBan(IRCService &service, const QString &channel, const QString &mask);
} // namespace ChannelActions

// Tells its owner the server's refusals of lines sent for one channel (shown as a notice over
// an open dialog); ends with the object.
class ChannelRefusalWatch : public QObject
{
    Q_OBJECT
public:
    ChannelRefusalWatch(IRCService &service, const QString &channel, QObject *parent = nullptr);

Q_SIGNALS:
    void refused(const QString &text);
};

// What a rights tile of the member sheet sends, and its notice.
enum class MemberModeAction { giveVoice, takeVoice, giveHalfop, takeHalfop, giveOp, takeOp, unban };
namespace ChannelActions {
QString applyMemberMode(IRCService &service, const QString &channel, const QString &nick,
                        MemberModeAction action);
// "Banear" of the ban dialog: the reason is only shown, never sent.
QString confirmBan(IRCService &service, const QString &channel, const QString &nick,
                   const QString &reason);
} // namespace ChannelActions

// "Insights de <canal>": figures from the messages the app holds.
struct ChannelInsights
{
    int total = 0;
    int lastDay = 0;
    QList<std::pair<QString, int>> topUsers; // lower-cased nick, count; largest first
};
ChannelInsights channelInsights(const QList<ChatMessage> &messages, const QString &channel,
                                Timestamp now);

// The channels where the nick is owner ("~") or admin ("&"), in the map's order.
QStringList ownedChannels(const QMap<QString, ChatChannel> &channels, const QString &nick);
// "Dueño del canal", "Dueño de <n> canales".
QString ownerBadgeTitle(qsizetype owned);
