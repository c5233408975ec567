#pragma once

#include "models/network_config.h"
#include "support/local_http_peer.h"

// The built-in network settings with every web endpoint at the peer, for the objects under
// test to be given (they take their network from their owner, never from the run's default).
inline NetworkConfig webEndpointsAt(const LocalHttpPeer &peer)
{
    NetworkConfig config;
    config.pointWebEndpointsAt(peer.baseUrl().toString());
    return config;
}
