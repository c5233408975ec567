#pragma once

#include "models/network_config.h"
#include "support/local_http_peer.h"

#include <optional>

// While alive, every web endpoint of the current network settings points at the peer; the
// settings before it come back when it goes.
class WebEndpointsAt
{
public:
    explicit WebEndpointsAt(const LocalHttpPeer &peer)
        : m_saved(NetworkConfig::current())
    {
        NetworkConfig config = m_saved;
        config.pointWebEndpointsAt(peer.baseUrl().toString());
        NetworkConfig::setCurrent(config);
    }
    ~WebEndpointsAt() { NetworkConfig::setCurrent(m_saved); }
    WebEndpointsAt(const WebEndpointsAt &) = delete;
    WebEndpointsAt &operator=(const WebEndpointsAt &) = delete;

private:
    NetworkConfig m_saved;
};
