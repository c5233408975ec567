#pragma once

#include "models/ban_entry.h"
#include "models/channel_messages.h"
#include "models/channel_users.h"
#include "models/chat_message.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>
#include <utility>

// How a server's channel modes are read: its member-status modes with their signs, highest rank
// first, and which of the other letters take a parameter. Servers announce both in ISUPPORT
// (PREFIX and CHANMODES); until they do, the defaults hold.
struct ChannelModeTable
{
    // (mode letter, sign), highest rank first. A null letter marks a sign that NAMES may carry
    // but no mode sets.
    QList<std::pair<QChar, QChar>> prefixes;
    QString listModes;       // always take a parameter; the mode set does not keep them (b, e, I)
    QString paramModes;      // always take a parameter (k)
    QString paramOnSetModes; // take a parameter only when set (l)

    // v o h a q as "+", "@", "%", "!", "&", with "~" above them as a sign only; b, e, I as lists;
    // k, l, j, f, L with a parameter on "+" and on "-".
    static const ChannelModeTable &defaults();

    // "(qaohv)~&@%+"; false, and nothing changed, when malformed. "" means no prefixes.
    bool setPrefixes(QStringView value);
    // "A,B,C,D"; false, and nothing changed, with fewer than four groups.
    bool setChanModes(QStringView value);

    std::optional<QChar> signFor(QChar letter) const;
    bool isSign(QChar c) const;
    // 0 for the highest; -1 for a sign the table does not know.
    int rank(QChar sign) const;
    // The known signs of `signs`, each once, highest first.
    QString ordered(QStringView signs) const;
    // Whether a mode letter (not a member status) takes a parameter in that direction.
    bool takesParameter(QChar letter, bool adding) const;

    bool operator==(const ChannelModeTable &) const = default;
};

// Which state of a member list a reader saw: no two states of any channel share a value.
// Channels equal in content are equal whatever their revisions.
struct MemberRevision
{
    quint64 value = 0;
    bool operator==(const MemberRevision &) const { return true; }
};

// The members changed since a revision, newest last. It keeps at most about as many entries
// as the channel has members: a reader further behind reads the whole list, which costs no
// more. Like the revision, it never makes two channels differ.
struct MemberChangeLog
{
    quint64 complete = 0; // every change after this revision is listed
    QList<std::pair<quint64, QString>> changes; // (revision, nick as listed)
    bool operator==(const MemberChangeLog &) const { return true; }
};

// The state of one channel or private conversation, owned by the IRC service's chat map.
struct ChatChannel
{
    static constexpr qsizetype kMaxMessages = 1000;

    QString name;
    ChannelMessages messages; // oldest first, at most kMaxMessages after addMessage()
    ChannelUsers users;          // in the order they were added, indexed ignoring case
    QMap<QString, QString> userHosts;
    // nick -> its signs ("@", "+", or several, as "~@", highest first); no entry without one
    QMap<QString, QString> userPrefixes;
    std::optional<QString> topic; // empty text when the server sent an empty topic
    QStringList extraNames;
    QSet<QString> modes; // mode letters ("i", "m", "k", ...)
    std::optional<QString> key;
    std::optional<int> limit;
    QList<BanEntry> bans;
    // Taken anew by every change of users, userHosts or userPrefixes (markMembersChanged), so
    // a member panel of a big channel sees at once whether it must be built again.
    MemberRevision memberRevision;
    // Which members the latest changes were about, so that a reader of a big channel updates
    // only their rows.
    MemberChangeLog memberChanges;

    explicit ChatChannel(QString name);

    // The whole member list changed: a reader reads it all again.
    void markMembersChanged();
    // One member changed (added, removed, renamed, or its host or signs); `nick` as listed.
    void markMemberChanged(const QString &nick);
    // The nicks of the changes after revision `seen` (as listed when they changed, oldest
    // first, repeats kept), or none when the log no longer reaches back there or `seen` is of
    // another record: then the whole list is to be read.
    std::optional<QStringList> membersChangedSince(quint64 seen) const;

    // Ignores a message whose id is already held; otherwise appends it, dropping the oldest
    // messages beyond kMaxMessages.
    void addMessage(const ChatMessage &message);

    // Lists the nick unless it is already listed in any case, then stores the given host and
    // prefix under the listed form.
    void addUser(const QString &nick, std::optional<QString> host = {},
                 std::optional<QString> prefix = {});

    // The same, and true when the nick was not listed yet. A given prefix replaces the one
    // held; an empty one removes it.
    bool addOrUpdateUser(const QString &nick, std::optional<QString> host = {},
                         std::optional<QString> prefix = {});

    // Removes the first listed nick equal to `nick` ignoring case, with its host and prefix.
    bool removeUser(const QString &nick);

    // Gives the listed nick equal to `from` ignoring case the name `to`, in place, with its host
    // and prefix. False when `from` is not listed.
    bool renameUser(const QString &from, const QString &to);

    // The nick as listed, matched ignoring case.
    std::optional<QString> listedNick(const QString &nick) const;

    // The prefix stored under the nick, falling back to a key equal to it ignoring case.
    std::optional<QString> userPrefix(const QString &nick) const;
    // The highest of the nick's signs ("~" of "~@"); empty without one.
    QString userRole(const QString &nick) const;

    // Applies a MODE change ("+o-v", its parameters in order) to the modes, key, limit,
    // member prefixes and ban list, reading letters by `table`; a ban it adds is set by `setBy`
    // at `at`. True when anything changed.
    bool applyModes(const QString &modeText, const QStringList &parameters,
                    const ChannelModeTable &table = ChannelModeTable::defaults(),
                    const QString &setBy = {}, std::optional<Timestamp> at = std::nullopt);

    // A server reports a channel's bans up to its own limit; more than this are not kept.
    static constexpr qsizetype kMaxBans = 1000;
    // Replaces the ban with the same mask (ignoring case), else appends (up to kMaxBans).
    void addBan(const BanEntry &entry);
    // False when no ban has the mask (ignoring case).
    bool removeBan(const QString &mask);

    // An independent channel with equal contents.
    ChatChannel copy() const;

    bool operator==(const ChatChannel &) const = default;
};
