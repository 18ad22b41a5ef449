// The sync editor connection over Winsock 2; the Linux build has its own file for BSD sockets.
#include "system/rocket/socket.h"

#include <cstdio>
#include <cstring>

#include <winsock2.h>
#include <ws2tcpip.h>

// Starts Winsock 2.0 once for the process; 1 when it is usable.
static int startWinsock()
{
    static int started = -1;
    // The first result is kept for the process: -1 means not tried yet, and a failed start stays 0
    // and is not tried again.
    if (started < 0) {
        WSADATA data;
        started = WSAStartup(MAKEWORD(2, 0), &data) == 0;
    }
    return started;
}

sync_socket sync_socket_begin_connect(const char *host, unsigned short port)
{
    // This comes before getaddrinfo because Winsock calls fail until WSAStartup has succeeded. The
    // other functions need no such check, as their socket comes from here.
    if (!startWinsock()) {
        return SYNC_SOCKET_NONE;
    }
    char service[8];
    snprintf(service, sizeof(service), "%u", (unsigned)port);
    struct addrinfo hints;
    memset(&hints, 0, sizeof(hints));
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    struct addrinfo *addresses = nullptr;
    if (getaddrinfo(host, service, &hints, &addresses) != 0) {
        return SYNC_SOCKET_NONE;
    }
    SOCKET fd = socket(addresses->ai_family, SOCK_STREAM, IPPROTO_TCP);
    if (fd != INVALID_SOCKET) {
        // NOTE: the small per-frame messages leave at once instead of waiting for the editor's acknowledgement.
        BOOL on = TRUE;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, (const char *)&on, sizeof(on));
        u_long nonBlocking = 1;
        // Winsock reports a pending connection as WSAEWOULDBLOCK, so that error counts as started.
        // FIONBIO also covers later send and recv calls, which pass no flag of their own.
        int started = ioctlsocket(fd, FIONBIO, &nonBlocking) == 0 &&
                      (connect(fd, addresses->ai_addr, (int)addresses->ai_addrlen) == 0 ||
                       WSAGetLastError() == WSAEWOULDBLOCK);
        if (!started) {
            closesocket(fd);
            fd = INVALID_SOCKET;
        }
    }
    freeaddrinfo(addresses);
    return fd == INVALID_SOCKET ? SYNC_SOCKET_NONE : (sync_socket)fd;
}

int sync_socket_connect_done(sync_socket s)
{
    // NOTE: Winsock reports a refused connection in the exception set, not as writable.
    fd_set writable, failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET((SOCKET)s, &writable);
    FD_SET((SOCKET)s, &failed);
    struct timeval none = {0, 0};
    // Winsock ignores the first argument. The zero timeout makes this a poll, and select leaves in
    // each set only the sockets that are ready.
    int ready = select(0, nullptr, &writable, &failed, &none);
    if (ready == 0) {
        return 0;
    }
    if (ready < 0 || FD_ISSET((SOCKET)s, &failed)) {
        return -1;
    }
    int error = 0;
    int size = sizeof(error);
    if (getsockopt((SOCKET)s, SOL_SOCKET, SO_ERROR, (char *)&error, &size) != 0 || error != 0) {
        return -1;
    }
    return 1;
}

void sync_socket_wait(sync_socket s, int writing, int timeoutMs)
{
    fd_set set;
    FD_ZERO(&set);
    FD_SET((SOCKET)s, &set);
    // Milliseconds are split into seconds and microseconds: 1500 gives 1 and 500000.
    struct timeval timeout = {timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    select(0, writing ? nullptr : &set, writing ? &set : nullptr, nullptr, &timeout);
}

int sync_socket_send(sync_socket s, const void *data, size_t size)
{
    // Winsock takes the length as an int, so a larger size is refused before any byte leaves.
    if (size > 0x7fffffff) {
        return -1;
    }
    return send((SOCKET)s, (const char *)data, (int)size, 0) == (int)size ? 0 : -1;
}

int sync_socket_receive(sync_socket s, void *buffer, size_t size)
{
    // A larger buffer is only capped here, since a read may return less than was asked for; the
    // rest stays for the next call.
    int wanted = size > 0x7fffffff ? 0x7fffffff : (int)size;
    int received = recv((SOCKET)s, (char *)buffer, wanted, 0);
    if (received > 0) {
        return received;
    }
    // Nothing waiting or an interrupted call is no failure. A recv of 0 means the editor closed
    // the connection and falls through to -1.
    if (received < 0 && (WSAGetLastError() == WSAEWOULDBLOCK || WSAGetLastError() == WSAEINTR)) {
        return 0;
    }
    return -1;
}

void sync_socket_close(sync_socket s)
{
    closesocket((SOCKET)s);
}
