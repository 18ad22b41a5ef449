/*
 * Wraps one non-blocking TCP stream in BSD socket calls and turns their results into the small
 * codes of the interface. A socket from the connect function is polled until its connection is
 * made or has failed; only then do sending and receiving make sense. No state is kept here, so the
 * caller owns the descriptor and closes it after any failure.
 */
#include "system/rocket/socket.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

sync_socket sync_socket_begin_connect(const char *host, unsigned short port)
{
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
    int fd = socket(addresses->ai_family, SOCK_STREAM, IPPROTO_TCP);
    if (fd >= 0) {
        // NOTE: the small per-frame messages leave at once instead of waiting for the editor's acknowledgement.
        int on = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
        // Non-blocking mode is set before connect, so a pending connection comes back at once as
        // EINPROGRESS, which counts as started.
        int started = fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK) == 0 &&
                      (connect(fd, addresses->ai_addr, addresses->ai_addrlen) == 0 || errno == EINPROGRESS);
        if (!started) {
            close(fd);
            fd = -1;
        }
    }
    freeaddrinfo(addresses);
    return fd < 0 ? SYNC_SOCKET_NONE : (sync_socket)fd;
}

int sync_socket_connect_done(sync_socket s)
{
    struct pollfd entry = {(int)s, POLLOUT, 0};
    int ready = poll(&entry, 1, 0);
    if (ready == 0) {
        return 0;
    }
    int error = 0;
    socklen_t size = sizeof(error);
    // poll also wakes for a failed attempt, so readiness alone proves nothing; SO_ERROR is 0 only
    // when the connection was made.
    if (ready < 0 || getsockopt((int)s, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
        return -1;
    }
    return 1;
}

void sync_socket_wait(sync_socket s, int writing, int timeoutMs)
{
    struct pollfd entry = {(int)s, (short)(writing ? POLLOUT : POLLIN), 0};
    poll(&entry, 1, timeoutMs);
}

int sync_socket_send(sync_socket s, const void *data, size_t size)
{
    // NOTE: MSG_NOSIGNAL: an editor that went away must not end the process with SIGPIPE.
    return send((int)s, data, size, MSG_NOSIGNAL | MSG_DONTWAIT) == (ssize_t)size ? 0 : -1;
}

int sync_socket_receive(sync_socket s, void *buffer, size_t size)
{
    ssize_t received = recv((int)s, buffer, size, MSG_DONTWAIT);
    if (received > 0) {
        return (int)received;
    }
    // An orderly close makes recv return 0, which skips this test and ends as -1, so size must be
    // above 0.
    if (received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
        return 0;
    }
    return -1;
}

void sync_socket_close(sync_socket s)
{
    close((int)s);
}
