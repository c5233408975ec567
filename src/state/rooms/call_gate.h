#pragma once

#include "base/listener_list.h"

#include <QObject>
#include <QString>
#include <optional>

class IRCService;

// Who may go into a call: a banned call account is refused, unless it is an IRC operator or,
// for a channel's conference, holds rights in that channel.
namespace CallGate {

// A channel sign among "~", "@", "&", "%", "!", "h"; a voice ("+") gives none.
bool givesRights(const QString &signs);
// The first of "~@&%!h+" in a WHO status ("H@", "G*+"), or an empty text.
QString signFromWhoStatus(const QString &status);
// The channel of a conference room: "channel_Madrid_1700000000" gives "#Madrid"; any other
// room gives none.
std::optional<QString> conferenceChannel(const QString &room);

} // namespace CallGate

// One "WHO <channel>" for the own nick's sign. It ends once: with the sign found in the
// channel's WHO answer (empty when the nick is not there or holds none) or, after the
// time-out, with an empty sign.
class ChannelSignProbe : public QObject
{
    Q_OBJECT
public:
    explicit ChannelSignProbe(IRCService &irc, QObject *parent = nullptr);
    ~ChannelSignProbe() override;

    void start(const QString &channel, const QString &ownNick, int timeoutMs = 2000);

Q_SIGNALS:
    void answered(const QString &sign);

private:
    void finish(const QString &sign);

    IRCService &m_irc;
    std::optional<ListenerHandle> m_handle;
};
