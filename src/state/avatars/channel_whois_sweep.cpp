/*
 * Sends WHOIS for the current channel's members in paced rounds. The period timer calls sweep,
 * which fills m_queue, and step sends one nick and rearms itself until the queue is empty. The
 * queue doubles as the running flag, so whatever empties it also ends the sweep.
 */
#include "state/avatars/channel_whois_sweep.h"

#include "base/log.h"
#include "services/irc/irc_service.h"
#include "state/app/whois_pass.h"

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
    // Emptying the queue makes running() false, so the next period can start afresh instead of
    // being skipped for a sweep that the lost connection cut short.
    m_irc.disconnectedListeners.add(this, [this] {
        m_queue.clear();
        m_step.stop();
    });
}

int ChannelWhoisSweep::stepMs() const
{
    return WhoisPass::paceMs(m_irc, m_timings.stepMs);
}

int ChannelWhoisSweep::budget() const
{
    return WhoisPass::budget(m_timings.periodMs, stepMs());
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
    if (m_otherPassRunning && m_otherPassRunning()) {
        TLOG(QStringLiteral("⏭️ [WHOIS] Otra pasada de WHOIS en curso; se omite este barrido"));
        return;
    }
    // Members beyond the budget are dropped from this sweep, not carried over to the next.
    m_queue = WhoisPass::currentMembers(m_irc).mid(0, budget());
    if (!m_queue.isEmpty())
        step();
}

void ChannelWhoisSweep::step()
{
    if (m_queue.isEmpty())
        return;
    // Taking the last nick already ends the sweep as running() sees it, without waiting for any
    // reply.
    const QString nick = m_queue.takeFirst();
    m_irc.sendAutomatic(QStringLiteral("WHOIS ") + nick, QStringLiteral("whois:") + nick.toLower());
    // The pace is worked out again for each wait, so a change in it takes effect within a sweep.
    if (!m_queue.isEmpty())
        m_step.start(stepMs());
}
