#pragma once
// The sockets of the loopback peers.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>

namespace nlx_test {

// A socket of the type bound to the address and port (0: any free one),
// with 'boundPort' set to the port it got; 'shared' lets another socket bind
// the same port.
inline int BindLoopback(int type, int& boundPort, const char* ip = "127.0.0.1",
                        bool shared = false) {
    const int s = socket(AF_INET, type, 0);
    const int one = 1;
    if (shared)
        setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    sockaddr_in at = {};
    at.sin_family = AF_INET;
    at.sin_port = htons(static_cast<uint16_t>(boundPort));
    inet_pton(AF_INET, ip, &at.sin_addr);
    bind(s, reinterpret_cast<sockaddr*>(&at), sizeof(at));
    socklen_t size = sizeof(at);
    getsockname(s, reinterpret_cast<sockaddr*>(&at), &size);
    boundPort = ntohs(at.sin_port);
    return s;
}

// The loopback address at the port.
inline sockaddr_in LoopbackAddress(int port) {
    sockaddr_in at = {};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    at.sin_port = htons(static_cast<uint16_t>(port));
    return at;
}

}  // namespace nlx_test
