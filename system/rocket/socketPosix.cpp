#include "system/rocket/socket.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

// Makes blocking calls on the socket give up after timeoutMs.
static void setTimeouts(int fd, int timeoutMs)
{
    struct timeval timeout;
    timeout.tv_sec = timeoutMs / 1000;
    timeout.tv_usec = (timeoutMs % 1000) * 1000;
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout));
}

// Connects to one address and checks the greeting; the socket, or -1.
static int connectAddress(const struct addrinfo *address, const void *hello, size_t helloSize,
                          const void *answer, size_t answerSize, int timeoutMs)
{
    int fd = socket(address->ai_family, SOCK_STREAM, IPPROTO_TCP);
    if (fd < 0) {
        return -1;
    }
    setTimeouts(fd, timeoutMs);
    // NOTE: the small per-frame messages leave at once instead of waiting for the editor's acknowledgement.
    int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    unsigned char reply[64];
    int greeted = answerSize <= sizeof(reply) && connect(fd, address->ai_addr, address->ai_addrlen) == 0 &&
                  send(fd, hello, helloSize, MSG_NOSIGNAL) == (ssize_t)helloSize &&
                  recv(fd, reply, answerSize, MSG_WAITALL) == (ssize_t)answerSize &&
                  memcmp(reply, answer, answerSize) == 0;
    if (!greeted || fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

sync_socket sync_socket_connect(const char *host, unsigned short port, const void *hello, size_t helloSize,
                                const void *answer, size_t answerSize, int timeoutMs)
{
    char service[8];
    snprintf(service, sizeof(service), "%u", (unsigned)port);
    struct addrinfo hints;
    memset(&hints, 0, sizeof(hints));
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    struct addrinfo *addresses = nullptr;
    if (getaddrinfo(host, service, &hints, &addresses) != 0) {
        return SYNC_SOCKET_NONE;
    }
    int fd = -1;
    for (const struct addrinfo *address = addresses; address && fd < 0; address = address->ai_next) {
        fd = connectAddress(address, hello, helloSize, answer, answerSize, timeoutMs);
    }
    freeaddrinfo(addresses);
    return fd < 0 ? SYNC_SOCKET_NONE : (sync_socket)fd;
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
    if (received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
        return 0;
    }
    return -1;
}

void sync_socket_close(sync_socket s)
{
    close((int)s);
}
