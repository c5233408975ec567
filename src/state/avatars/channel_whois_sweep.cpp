#include "state/avatars/channel_whois_sweep.h"

#include "base/log.h"
#include "services/irc/irc_line.h"
#include "services/irc/irc_service.h"

ChannelWhoisSweep::ChannelWhoisSweep(IRCService &irc, QObject *parent)
    : ChannelWhoisSweep(irc, Timings{}, parent)
{}

ChannelWhoisSweep::ChannelWhoisSweep(IRCService &irc, Timings timings, QObject *parent)
    : QObject(parent)
    , m_irc(irc)
    , m_timings(timings)
{
    connect(&m_period, &QTimer::timeout, this, &ChannelWhoisSweep::sweep);
    m_period.start(m_timings.periodMs);
    m_step.setSingleShot(true);
    connect(&m_step, &QTimer::timeout, this, &ChannelWhoisSweep::step);
    m_irc.disconnectedListeners.add(this, [this] {
        m_queue.clear();
        m_step.stop();
    });
}

int ChannelWhoisSweep::stepMs() const
{
    return std::max({m_timings.stepMs, m_irc.timings().throttleIntervalMs, 1});
}

int ChannelWhoisSweep::budget() const
{
    return std::max(1, (m_timings.periodMs / 2) / stepMs());
}

void ChannelWhoisSweep::sweep()
{
    if (running()) {
        TLOG(QStringLiteral("⏭️ [WHOIS] Barrido anterior aún en curso; se omite este turno"));
        return;
    }
    if (m_irc.maintenanceSweepRunning()) {
        TLOG(QStringLiteral("⏭️ [WHOIS] Refresco de usuarios en curso; se omite este barrido"));
        return;
    }
    const std::optional<QString> current = m_irc.currentChannel();
    if (!current || !m_irc.isConnected())
        return;
    const ChatChannel *chat = m_irc.chat(*current);
    if (!chat)
        chat = m_irc.chat(current->toLower());
    if (!chat)
        return;
    const QString own = m_irc.nick().toLower();
    const int cap = budget();
    for (const QString &member : chat->users) {
        if (m_queue.size() >= cap)
            break;
        if (member.isEmpty() || member.toLower() == own || member.contains(u' ') ||
            member.startsWith(u':') || IrcCodec::hasLineBreakOrNul(member))
            continue;
        m_queue.append(member);
    }
    if (!m_queue.isEmpty())
        step();
}

void ChannelWhoisSweep::step()
{
    if (m_queue.isEmpty())
        return;
    const QString nick = m_queue.takeFirst();
    m_irc.sendAutomatic(QStringLiteral("WHOIS ") + nick, QStringLiteral("whois:") + nick.toLower());
    if (!m_queue.isEmpty())
        m_step.start(stepMs());
}
