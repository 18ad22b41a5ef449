// The TCP connection to the sync editor. The platform's sockets live behind
// these functions, so another platform replaces only their source file.
#pragma once

#include <cstddef>
#include <cstdint>

typedef intptr_t sync_socket;                 // a connected socket
constexpr sync_socket SYNC_SOCKET_NONE = -1;  // no connection

// Starts connecting to host:port (a numeric address, so nothing waits for a name lookup) without
// waiting; the socket never blocks. SYNC_SOCKET_NONE when the attempt can't even start.
sync_socket sync_socket_begin_connect(const char *host, unsigned short port);
// Whether a started connection is made, without waiting: 1 made, 0 not yet, -1 failed.
int sync_socket_connect_done(sync_socket s);
// Waits at most timeoutMs until the socket can be written (writing non-zero) or read.
void sync_socket_wait(sync_socket s, int writing, int timeoutMs);
// Sends size bytes at once without waiting; 0, or -1 when they could not all be sent.
int sync_socket_send(sync_socket s, const void *data, size_t size);
// Reads what has arrived without waiting: bytes read, 0 when nothing waits, -1 when closed or failed.
int sync_socket_receive(sync_socket s, void *buffer, size_t size);
// Closes the socket.
void sync_socket_close(sync_socket s);
