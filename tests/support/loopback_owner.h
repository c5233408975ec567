#pragma once

class QAbstractSocket;

// True when the other end of an accepted loopback connection is a socket of another process.
// Every test process on the machine listens on ports the system picks, and a client elsewhere
// that tries a port it took for closed (or the port of a peer it outlived) can reach a test's
// peer. Only a positive finding counts: a connection whose other end is gone or cannot be looked
// up is taken as the test's own.
bool fromOtherProcess(const QAbstractSocket &socket);
