/*
 * Posts a running game's snapshot to the service, at once on each publish and then on a repeating
 * timer until the host is closed.
 */
#include "state/games/game_host.h"

#include "state/games/game_service.h"

GameHost::GameHost(GameService &service, QString channel, QString id)
    : m_service(service)
    , m_channel(std::move(channel))
    , m_id(std::move(id))
{
    connect(&m_republish, &QTimer::timeout, this, [this] {
        if (!m_closed)
            m_service.postState(m_channel, m_id, kind(), snapshot());
    });
}

void GameHost::publish()
{
    if (m_closed)
        return;
    m_service.postState(m_channel, m_id, kind(), snapshot());
    // Started only when idle, so frequent publishes do not keep pushing the next repeat back.
    if (!m_republish.isActive())
        m_republish.start(m_service.timings().republishMs);
}

void GameHost::finish()
{
    m_service.finishHost(this);
}

void GameHost::close()
{
    cancelTimers();
    m_closed = true;
    m_republish.stop();
}
