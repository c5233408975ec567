#pragma once

// Every interval of the IRC service, with the production values. Tests shorten them;
// production never changes them.
struct IRCTimings
{
    int connectTimeoutMs = 8000;
    int retryDelayMs = 400; // times the attempt number, between the two tries of one server
    int capLsCheckMs = 500;
    int zncPassDelayMs = 100;
    int saslTimeoutMs = 8000;
    int registrationTimeoutMs = 30000;
    int throttleIntervalMs = 400;
    int offlineRetryMs = 3000;
    int offlineMaxAgeMs = 600000;
    int defaultJoinDelayMs = 300;
    int userGoneWindowMs = 30000;
    int ownEchoWindowMs = 30000;
};
