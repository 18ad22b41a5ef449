// The TCP connection to the sync editor. The platform's sockets live behind
// these functions, so another platform replaces only their source file.
#pragma once

#include <cstddef>
#include <cstdint>

typedef intptr_t sync_socket;                 // a connected socket
constexpr sync_socket SYNC_SOCKET_NONE = -1;  // no connection

// Connects to the first address of host:port that answers hello with answer
// within timeoutMs; the socket then never blocks. SYNC_SOCKET_NONE when none does.
sync_socket sync_socket_connect(const char *host, unsigned short port, const void *hello, size_t helloSize,
                                const void *answer, size_t answerSize, int timeoutMs);
// Sends size bytes at once without waiting; 0, or -1 when they could not all be sent.
int sync_socket_send(sync_socket s, const void *data, size_t size);
// Reads what has arrived without waiting: bytes read, 0 when nothing waits, -1 when closed or failed.
int sync_socket_receive(sync_socket s, void *buffer, size_t size);
// Closes the socket.
void sync_socket_close(sync_socket s);
