#pragma once
// A loopback listener that takes connections and never answers them: a
// camera whose play never completes.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace nlx_test {

// Takes connections and never answers them.
class SilentListener {
  public:
    SilentListener() {
        m_socket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in at = {};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(at);
        EXPECT_EQ(bind(m_socket, reinterpret_cast<sockaddr*>(&at), sizeof(at)), 0);
        EXPECT_EQ(listen(m_socket, 8), 0);
        EXPECT_EQ(getsockname(m_socket, reinterpret_cast<sockaddr*>(&at), &length), 0);
        m_port = ntohs(at.sin_port);
    }
    ~SilentListener() {
        if (m_accepted >= 0)
            close(m_accepted);
        close(m_socket);
    }
    int Port() const { return m_port; }
    // Takes the first connection.
    bool Accept(int milliseconds) {
        if (!Readable(m_socket, milliseconds))
            return false;
        m_accepted = accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
        return m_accepted >= 0;
    }
    // The connection taken has been closed by its client.
    bool Closed(int milliseconds) {
        char byte = 0;
        while (Readable(m_accepted, milliseconds)) {
            const ssize_t count = recv(m_accepted, &byte, 1, 0);
            if (count <= 0)
                return true;
        }
        return false;
    }

  private:
    static bool Readable(int socket, int milliseconds) {
        pollfd entry = {socket, POLLIN, 0};
        return poll(&entry, 1, milliseconds) == 1;
    }

    int m_socket = -1;
    int m_accepted = -1;
    int m_port = 0;
};

}  // namespace nlx_test
