#pragma once

// Every interval of the IRC service, with the production values. Tests shorten them;
// production never changes them.
struct IRCTimings
{
    // connect and registration
    int connectTimeoutMs = 8000;
    int retryDelayMs = 400; // times the attempt number, between the two tries of one server
    int capLsCheckMs = 500;
    int zncPassDelayMs = 100;
    int saslTimeoutMs = 8000;
    int registrationTimeoutMs = 30000;
    int defaultJoinDelayMs = 300;

    // send path
    int throttleIntervalMs = 400;
    int offlineRetryMs = 3000;
    int offlineMaxAgeMs = 600000;

    // liveness
    int pingIntervalMs = 20000;
    int recentPingMs = 5000; // a PING younger than this is not repeated by the timer
    int watchdogIntervalMs = 15000;
    int deadPingMs = 40000;   // PING unanswered and no activity since
    int inactivityMs = 75000; // nothing received at all
    int revalidationDebounceMs = 2000;
    int probeTimeoutMs = 5000;
    int staleActivityMs = 90000;
    int probeAfterMs = 30000;

    // reconnect: attempt n (from 0) waits reconnectFirstDelayMs when n is 0, else 2^n s bounded
    // to [reconnectMinDelayMs, reconnectMaxDelayMs]; reconnectUnitMs is the "second" of 2^n.
    int reconnectFirstDelayMs = 2000;
    int reconnectUnitMs = 1000;
    int reconnectMinDelayMs = 2000;
    int reconnectMaxDelayMs = 30000;
    int maxReconnectAttempts = 15;

    // restore after a reconnect
    int restoreIdentifyMs = 2500;
    int restoreJoinBaseMs = 3200;
    int restoreJoinStepMs = 450;
    int restoreFlushBaseMs = 6200;

    // channels
    int joinAutoConfirmMs = 4000;
    int joinBeforeRegistrationMs = 100;
    int whoDebounceMs = 2000;
    int joinerWhoisDelayMs = 2000;
    int whoAfterNamesMs = 500;
    // NAMES and TOPIC again after a join: a join request repeats them at the first two, our
    // own JOIN at all three.
    int namesRefreshFirstMs = 500;
    int namesRefreshSecondMs = 1500;
    int namesRefreshThirdMs = 3000;
    int specialChannelDelayMs = 500;
    int readyPollMs = 150;
    int readyTimeoutMs = 10000;

    // queries and maintenance
    int userGoneWindowMs = 30000;
    int ownEchoWindowMs = 30000;
    int protectedNoticeIntervalMs = 60000; // one "+P" auto-notice per nick in this time
    int nickStatusTimeoutMs = 10000;
    int tempSweepMs = 10000;
    int maintenanceMs = 120000;
    int whoisStaggerMs = 500;
    int whoisFreshMs = 120000;
    int signonFreshMs = 300000;
    int avatarFirstCheckMs = 10000;
    int avatarCheckMs = 300000;
    int historyBatchTimeoutMs = 30000;   // a history batch never closed is merged after this
    int automaticQueryTimeoutMs = 15000; // a query whose answer never came stops blocking others
    int metadataSyncDefaultMs = 5000; // a SYNC-later reply that names no delay
    int metadataSyncUnitMs = 1000;    // the "second" of the delay a SYNC-later reply names

    // sending
    int delayedSendUnitMs = 1000;    // the "second" of a delayed send's delay
    int pendingConfirmDelayMs = 500; // a delayed line just sent is flagged sent this much later

    // server-information and operator commands: REHASH, TIME, LUSERS, ADMIN, VERSION, DIE,
    // RESTART and SQUIT deliver what came after serverReplyMs, CONNECT after
    // serverConnectReplyMs; a command that waits for an end reply that never comes ends at
    // serverReplyLimitMs; a result view that got no reply at all gives up at
    // serverResultTimeoutMs.
    int serverReplyMs = 3000;
    int serverConnectReplyMs = 5000;
    int serverReplyLimitMs = 15000;
    int serverResultTimeoutMs = 20000;
};
