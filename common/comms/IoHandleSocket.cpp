#include "comms/IoHandleSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>

#include "comms/MessagePhysical.h"
#include "core/Clock.h"
#include "core/Log.h"
#include "core/SelectEvent.h"
#include "core/SourceFile.h"

namespace {

// The summary line of an option failure, after its detailed line.
void PrintSetsockoptFailure() {
    NLX_LOG(NLX_LOG_ERROR, L"Error: setsockopt return -1");
}

std::wstring ErrorText(int error) {
    std::wstring text;
    NLX_GetSystemErrorText(error, text);
    return text;
}

const std::wstring& TextOrNoAddress(const NLX_Address& address) {
    static const std::wstring kNone = L"<NoAddress>";
    return address.GetText().empty() ? kNone : address.GetText();
}

sockaddr_in SocketAddressOf(const NLX_Address& address) {
    sockaddr_in result = {};
    result.sin_family = AF_INET;
    result.sin_addr.s_addr = htonl(address.GetIpv4());
    result.sin_port = htons(static_cast<uint16_t>(address.GetPort()));
    return result;
}

void SetFromSocketAddress(NLX_Address& address, const sockaddr_in& from, int32_t kind) {
    address.Clear();
    // The port first: the address text is then made once, by SetIpv4.
    address.SetPort(ntohs(from.sin_port));
    address.SetIpv4(ntohl(from.sin_addr.s_addr));
    address.SetTransport(kind);
}

uint32_t ElapsedSince(uint32_t start) {
    return NLX_ClockTicks() - start;
}

uint32_t Remaining(uint32_t timeoutMs, uint32_t start) {
    uint32_t elapsed = ElapsedSince(start);
    return elapsed >= timeoutMs ? 0 : timeoutMs - elapsed;
}

// The end of a read that gave no bytes: no length, no sender.
NLX_Status NothingRead(NLX_Status status, uint32_t& length, NLX_Address* sender) {
    length = 0;
    if (sender)
        sender->Clear();
    return status;
}

bool IsStream(int32_t kind) {
    return kind == NLX_TRANSPORT_TCP || kind == NLX_TRANSPORT_TCP_TLS;
}

NLX_Status SetMembership(int handle, int option, const NLX_Address& group) {
    ip_mreq request = {};
    request.imr_multiaddr.s_addr = htonl(group.GetIpv4());
    request.imr_interface.s_addr = htonl(INADDR_ANY);
    if (setsockopt(handle, IPPROTO_IP, option, &request, sizeof(request)) != 0)
        return NLX_STATUS_SOCKET_OPEN_FAILED;
    return NLX_STATUS_OK;
}

}  // namespace

NLX_IoHandleSocket::~NLX_IoHandleSocket() {
    if (m_handle != -1 && m_ownsHandle)
        ::close(m_handle);
}

NLX_Status NLX_IoHandleSocket::Open(int32_t kind, const NLX_Address* local) {
    if (m_handle != -1)
        Close(0, NLX_SHUTDOWN_BOTH);
    m_kind = kind;
    int type = 0;
    int protocol = 0;
    if (kind == NLX_TRANSPORT_UDP) {
        type = SOCK_DGRAM;
        protocol = IPPROTO_UDP;
    } else if (kind == NLX_TRANSPORT_TCP) {
        type = SOCK_STREAM;
        protocol = IPPROTO_TCP;
    } else if (kind == NLX_TRANSPORT_NO_SOCKET) {
        return NLX_FAIL(NLX_STATUS_NOT_IMPLEMENTED);
    } else {
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    }
    int handle = socket(AF_INET, type | SOCK_CLOEXEC, protocol);
    if (handle < 0) {
        NLX_HERE.LogSocketError(NLX_LOG_ERROR);
        NLX_LOG(NLX_LOG_ERROR, L"create socket failed.");
        return NLX_STATUS_SOCKET_OPEN_FAILED;
    }
    sockaddr_in bindAddress = {};
    bindAddress.sin_family = AF_INET;
    bindAddress.sin_addr.s_addr = htonl(INADDR_ANY);
    if (local && local->GetPort() != 0)
        bindAddress.sin_port = htons(static_cast<uint16_t>(local->GetPort()));
    if (local && local->IsSet() && !local->IsMulticastMember())
        bindAddress.sin_addr.s_addr = htonl(local->GetIpv4());

    auto refuse = [handle](const wchar_t* what) {
        NLX_HERE.LogSocketError(NLX_LOG_ERROR);
        NLX_HERE.Log(NLX_LOG_ERROR, L"%s", what);
        PrintSetsockoptFailure();
        ::close(handle);
        return NLX_STATUS_SOCKET_OPEN_FAILED;
    };
    const int one = 1;
    if (kind == NLX_TRANSPORT_UDP) {
        if (setsockopt(handle, SOL_SOCKET, SO_BROADCAST, &one, sizeof(one)) != 0)
            return refuse(L"setsockopt( SO_BROADCAST ) failed.");
        if (local && local->IsReuseAddress() &&
            setsockopt(handle, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one)) != 0)
            return refuse(L"setsockopt( SO_REUSEADDR ) failed.");
    }
    if (bind(handle, reinterpret_cast<const sockaddr*>(&bindAddress), sizeof(bindAddress)) != 0) {
        NLX_HERE.LogSocketError(NLX_LOG_ERROR);
        NLX_LOG(NLX_LOG_ERROR, L"bind to address '%S' failed.",
                local ? local->GetText() : std::wstring(L"any"));
        ::close(handle);
        return NLX_STATUS_SOCKET_OPEN_FAILED;
    }
    if (local && local->IsMulticastMember() &&
        SetMembership(handle, IP_ADD_MEMBERSHIP, *local) != NLX_STATUS_OK) {
        NLX_HERE.LogSocketError(NLX_LOG_ERROR);
        NLX_LOG(NLX_LOG_ERROR, L"setsockopt( IP_ADD_MEMBERSHIP, '%S' ) failed.",
                TextOrNoAddress(*local));
        PrintSetsockoptFailure();
        ::close(handle);
        return NLX_STATUS_SOCKET_OPEN_FAILED;
    }
    if (local && local->GetInterfaceIndex() != -1) {
        uint32_t index = htonl(static_cast<uint32_t>(local->GetInterfaceIndex()));
        if (setsockopt(handle, IPPROTO_IP, IP_UNICAST_IF, &index, sizeof(index)) != 0) {
            NLX_HERE.LogSocketError(NLX_LOG_ERROR);
            NLX_LOG(NLX_LOG_ERROR, L"setsockopt( IP_UNICAST_IF, '0x%08x' ) failed.", index);
            PrintSetsockoptFailure();
        }
    }
    m_handle = handle;
    m_ownsHandle = true;
    if (local)
        m_address = *local;
    else
        m_address.Clear();
    m_address.SetTransport(kind);
    SetMulticastLoop(m_multicastLoop);
    SetNonBlocking(m_nonBlocking);
    return NLX_STATUS_OK;
}

NLX_Status NLX_IoHandleSocket::Attach(int32_t kind, int handle, bool owns,
                                      const NLX_Address* address) {
    Close(0, NLX_SHUTDOWN_BOTH);
    m_kind = kind;
    m_handle = handle;
    m_ownsHandle = owns;
    if (address)
        m_address = *address;
    else
        m_address.Clear();
    m_address.SetTransport(kind);
    return NLX_STATUS_OK;
}

NLX_Status NLX_IoHandleSocket::Reset() {
    m_ownsHandle = false;
    Close(0, NLX_SHUTDOWN_BOTH);
    return NLX_STATUS_OK;
}

int32_t NLX_IoHandleSocket::WaitReady(int options, uint32_t timeoutMs) const {
    NLX_SelectEventList list;
    if (list.AddSocket(m_handle, options) != NLX_STATUS_OK)
        return -1;
    NLX_WaitTime wait = {static_cast<int32_t>(timeoutMs / 1000),
                         static_cast<int32_t>(timeoutMs % 1000) * 1000};
    NLX_Status status = list.Wait(wait);
    if (status == NLX_STATUS_TIME_OUT)
        return 0;
    if (status != NLX_STATUS_OK)
        return -1;
    return static_cast<int32_t>(list.GetSocketEvents(m_handle));
}

NLX_Status NLX_IoHandleSocket::Connect(const NLX_Address& peer, uint32_t timeoutMs) {
    if (m_handle == -1)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    sockaddr_in to = SocketAddressOf(peer);
    m_lastError = 0;
    if (connect(m_handle, reinterpret_cast<const sockaddr*>(&to), sizeof(to)) != 0 &&
        errno != EINPROGRESS && errno != EWOULDBLOCK) {
        m_lastError = errno;
        NLX_HERE.LogSocketError(NLX_LOG_ERROR);
        NLX_LOG(NLX_LOG_ERROR, L"Socket 0x%08X connect( '%S' ) failed", m_handle, peer.GetText());
        return NLX_STATUS_SOCKET_OPEN_FAILED;
    }
    if (timeoutMs != 0) {
        int32_t events = WaitReady(NLX_SELECT_WRITE | NLX_SELECT_ERRORS, timeoutMs);
        if (events < 0) {
            NLX_HERE.LogSocketError(NLX_LOG_ERROR);
            NLX_LOG(NLX_LOG_ERROR, L"Socket connection select failed");
            return NLX_STATUS_SOCKET_OPEN_FAILED;
        }
        if (events == 0) {
            NLX_LOG(NLX_LOG_ERROR, L"Socket 0x%08X connect( '%S' ) timed out after %d ms", m_handle,
                    peer.GetText(), timeoutMs);
            return NLX_STATUS_TIME_OUT;
        }
        int error = 0;
        socklen_t size = sizeof(error);
        if (getsockopt(m_handle, SOL_SOCKET, SO_ERROR, &error, &size) != 0) {
            NLX_LOG(NLX_LOG_ERROR, L"Socket error while retrieving connection status: %d", errno);
            if (!(events & NLX_SOCKET_WRITABLE)) {
                NLX_LOG(NLX_LOG_ERROR, L"Socket connect failed");
                return NLX_STATUS_SOCKET_OPEN_FAILED;
            }
        } else if (error != 0) {
            m_lastError = error;
            NLX_LOG(NLX_LOG_ERROR, L"Socket connect failed: %d ('%S')", error, ErrorText(error));
            return NLX_FAIL(NLX_STATUS_SOCKET_OPEN_FAILED);
        } else if (!(events & NLX_SOCKET_WRITABLE)) {
            NLX_LOG(NLX_LOG_ERROR, L"Socket connect failed");
            return NLX_STATUS_SOCKET_OPEN_FAILED;
        }
    }
    m_address = peer;
    m_address.SetTransport(NLX_TRANSPORT_TCP);
    return NLX_STATUS_OK;
}

NLX_Status NLX_IoHandleSocket::CompleteConnect() {
    if (m_handle == -1)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    int error = 0;
    socklen_t size = sizeof(error);
    if (getsockopt(m_handle, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
        error = errno;
    m_lastError = error;
    if (error != 0) {
        NLX_LOG(NLX_LOG_ERROR, L"Socket connect failed: %d ('%S')", error, ErrorText(error));
        return NLX_FAIL(NLX_STATUS_SOCKET_OPEN_FAILED);
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_IoHandleSocket::Shutdown(uint32_t timeoutMs, int32_t direction) {
    if (shutdown(m_handle, direction) != 0) {
        NLX_HERE.LogSocketError(NLX_LOG_ERROR);
        NLX_LOG(NLX_LOG_ERROR, L"Socket 0x%08X - shutdown( %d ) failed.", m_handle, direction);
    }
    int32_t events = WaitReady(NLX_SELECT_READ | NLX_SELECT_WRITE | NLX_SELECT_ERRORS, timeoutMs);
    if (events < 0) {
        NLX_HERE.LogSocketError(NLX_LOG_ERROR);
        NLX_LOG(NLX_LOG_ERROR, L"Socket 0x%08X shutdown select failed", m_handle);
        return NLX_FAIL(NLX_STATUS_SOCKET_ERROR);
    }
    if (events & NLX_SOCKET_READABLE) {
        NLX_LOG(NLX_LOG_DEV, L"Socket 0x%08X shutdown complete (read)", m_handle);
        if (IsStream(m_kind)) {
            char rest[32];
            ssize_t got = recv(m_handle, rest, sizeof(rest), MSG_DONTWAIT);
            NLX_LOG(NLX_LOG_DEV, L"   Read returns %d", static_cast<int>(got));
        }
    } else if (events & NLX_SOCKET_WRITABLE) {
        NLX_LOG(NLX_LOG_DEV, L"Socket 0x%08X shutdown complete (write)", m_handle);
    } else if (events & NLX_SOCKET_ERROR) {
        NLX_LOG(NLX_LOG_DEV, L"Socket 0x%08X shutdown complete (except)", m_handle);
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_IoHandleSocket::Close(uint32_t timeoutMs, int32_t direction) {
    NLX_Status result = NLX_STATUS_OK;
    if (m_handle != -1 && m_ownsHandle) {
        if (m_address.IsMulticastMember() &&
            SetMembership(m_handle, IP_DROP_MEMBERSHIP, m_address) != NLX_STATUS_OK) {
            NLX_HERE.LogSocketError(NLX_LOG_ERROR);
            NLX_LOG(NLX_LOG_ERROR, L"setsockopt( IP_DROP_MEMBERSHIP, '%S' ) failed.",
                    TextOrNoAddress(m_address));
            PrintSetsockoptFailure();
        }
        if (IsStream(m_kind) && direction != NLX_SHUTDOWN_NONE)
            result = Shutdown(timeoutMs, direction);
        ::close(m_handle);
    }
    m_handle = -1;
    m_address.Clear();
    m_ownsHandle = true;
    m_receiveSlice = 0;
    m_readFlags = 0;
    m_writeFlags = 0;
    return result;
}

NLX_Status NLX_IoHandleSocket::SetNonBlocking(bool on) {
    if (m_handle == -1)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    int flags = fcntl(m_handle, F_GETFL, 0);
    if (flags < 0 || fcntl(m_handle, F_SETFL, on ? flags | O_NONBLOCK : flags & ~O_NONBLOCK) != 0) {
        int error = errno;
        NLX_HERE.LogSocketError(NLX_LOG_ERROR, error);
        NLX_LOG(NLX_LOG_ERROR,
                L"ioctlsocket( FIONBIO ) failed to set socket to non-blocking mode: %d (%S)", error,
                ErrorText(error));
        return NLX_STATUS_OPERATION_FAILED;
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_IoHandleSocket::SetMulticastLoop(bool on) {
    m_multicastLoop = on;
    if (m_handle == -1 || m_kind != NLX_TRANSPORT_UDP)
        return NLX_STATUS_OK;
    const unsigned char value = on ? 1 : 0;
    if (setsockopt(m_handle, IPPROTO_IP, IP_MULTICAST_LOOP, &value, sizeof(value)) != 0) {
        NLX_HERE.LogSocketError(NLX_LOG_ERROR);
        NLX_LOG(NLX_LOG_ERROR, L"setsockopt( IP_MULTICAST_LOOP, '%S' ) failed.",
                TextOrNoAddress(m_address));
        PrintSetsockoptFailure();
        return NLX_STATUS_OPERATION_FAILED;
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_IoHandleSocket::Send(const void* data, uint32_t& length,
                                    const NLX_Address* destination) {
    const uint32_t asked = length;
    length = 0;
    if (m_handle == -1)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    ssize_t sent = 0;
    if (m_kind == NLX_TRANSPORT_UDP) {
        if (!destination)
            return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
        sockaddr_in to = SocketAddressOf(*destination);
        if (destination->IsIpBroadcast())
            to.sin_addr.s_addr = htonl(INADDR_BROADCAST);
        sent = sendto(m_handle, data, asked, MSG_NOSIGNAL | m_writeFlags,
                      reinterpret_cast<const sockaddr*>(&to), sizeof(to));
    } else if (m_kind == NLX_TRANSPORT_TCP || m_kind == NLX_TRANSPORT_TCP_TLS) {
        sent = send(m_handle, data, asked, MSG_NOSIGNAL | m_writeFlags);
    } else if (m_kind == NLX_TRANSPORT_NO_SOCKET) {
        return NLX_FAIL(NLX_STATUS_NOT_IMPLEMENTED);
    } else {
        return NLX_STATUS_OK;
    }
    if (sent >= 0) {
        length = static_cast<uint32_t>(sent);
        return NLX_STATUS_OK;
    }
    int error = errno;
    if (error == EWOULDBLOCK || error == EAGAIN)
        return NLX_STATUS_SOCKET_WOULDBLOCK;
    m_lastError = error;
    if (error == ECONNABORTED || error == ECONNRESET || error == EPIPE)
        return NLX_STATUS_SOCKET_CLOSED;
    NLX_LOG(NLX_LOG_ERROR, L"Socket send[to] failed: %S", ErrorText(error));
    return NLX_FAIL(NLX_STATUS_SOCKET_ERROR);
}

NLX_Status NLX_IoHandleSocket::WriteAll(const void* data, uint32_t& length,
                                        const NLX_Address* destination, uint32_t timeoutMs) {
    const uint32_t start = NLX_ClockTicks();
    const uint8_t* next = static_cast<const uint8_t*>(data);
    uint32_t written = 0;
    for (uint32_t attempt = 0;; ++attempt) {
        uint32_t count = length - written;
        NLX_Status status = Send(next, count, destination);
        if (status == NLX_STATUS_OK) {
            written += count;
            if (written == length)
                return NLX_STATUS_OK;
            if (written > length) {
                NLX_LOG(NLX_LOG_ERROR, L"Socket 0x%08X - Wrote invalid byte count %u/%u", m_handle,
                        written, length);
                return NLX_FAIL(NLX_STATUS_TIME_OUT);
            }
            next += count;
        } else if (status != NLX_STATUS_SOCKET_WOULDBLOCK) {
            return status;
        }
        uint32_t remaining = Remaining(timeoutMs, start);
        NLX_LOG(NLX_LOG_DEV,
                L"Socket 0x%08X - Write would block attempt %u; wait up to %d ms for write avail.",
                m_handle, attempt, remaining);
        int32_t events = WaitReady(NLX_SELECT_WRITE | NLX_SELECT_ERRORS, remaining);
        if (events <= 0 || !(events & NLX_SOCKET_WRITABLE))
            return NLX_FAIL(NLX_STATUS_SOCKET_WOULDBLOCK);
    }
}

NLX_Status NLX_IoHandleSocket::WriteBuffers(std::span<const NLX_SocketBlock> blocks,
                                            const NLX_Address* destination, uint32_t timeoutMs,
                                            uint32_t* total) {
    const uint32_t start = NLX_ClockTicks();
    uint32_t remaining = timeoutMs;
    uint32_t sum = 0;
    size_t done = 0;
    for (const NLX_SocketBlock& block : blocks) {
        uint32_t length = block.length;
        NLX_Status status = WriteAll(block.data, length, destination, remaining);
        if (status != NLX_STATUS_OK) {
            if (total)
                *total = sum;
            return NLX_FAIL(status);
        }
        sum += length;
        ++done;
        if (ElapsedSince(start) > timeoutMs)
            break;
        remaining = Remaining(timeoutMs, start);
    }
    if (total)
        *total = sum;
    if (done < blocks.size())
        return NLX_FAIL(NLX_STATUS_TIME_OUT);
    return NLX_STATUS_OK;
}

NLX_Status NLX_IoHandleSocket::WriteMessage(NLX_MessagePhysical& message, uint32_t maxChunk,
                                            uint32_t* total, const NLX_Address* destination) {
    const uint32_t timeoutMs = message.GetResponseTimeout();
    const uint32_t chunk = maxChunk == 0   ? NLX_RAW_BUFFER_SIZE - 52
                           : maxChunk > 52 ? maxChunk - 52
                                           : maxChunk;
    if (total)
        *total = 0;
    if (!destination)
        destination = message.GetDestinationAddress();
    if (message.GetRawLength() == 0) {
        NLX_LOG(NLX_LOG_DEV,
                L"Socket not sending zero-length message; did you forget to call "
                L"GenerateRawSendBuffer?");
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    }
    message.LogTraffic(NLX_LOG_MSG_PARSED_DEVICE);
    uint32_t sum = 0;
    for (;;) {
        const uint8_t* data = message.GetRawBuffer();
        for (uint32_t done = 0, rest = message.GetRawLength(); rest > 0;) {
            uint32_t length = rest < chunk ? rest : chunk;
            NLX_Status status = WriteAll(data + done, length, destination, timeoutMs);
            if (status == NLX_STATUS_TIME_OUT || status == NLX_STATUS_SOCKET_CLOSED)
                return status;
            if (status != NLX_STATUS_OK)
                return NLX_FAIL(status);
            NLX_HERE.LogDump(message.IsTraceAsText(), NLX_LOG_MSG_HEX_DEVICE, data + done, length);
            done += length;
            rest -= length;
            sum += length;
            if (total)
                *total = sum;
        }
        if (message.IsResponse())
            return NLX_STATUS_OK;
        NLX_Status status = message.GenerateRawSendBuffer();
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        if (message.GetRawLength() == 0)
            return NLX_STATUS_OK;
    }
}

NLX_Status NLX_IoHandleSocket::ReadMessage(NLX_MessagePhysical& message) {
    NLX_Address sender;
    uint32_t length = NLX_RAW_BUFFER_SIZE;
    NLX_Status status = ReadBuffer(message.GetRawBufferToFill(), length, &sender);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    message.SetAddress(sender);
    status = message.SetRawLength(length);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}

NLX_Status NLX_IoHandleSocket::ReadBuffer(void* buffer, uint32_t& length, NLX_Address* sender) {
    if (m_handle == -1)
        return NothingRead(NLX_FAIL(NLX_STATUS_INVALID_CALL), length, sender);
    if (m_kind == NLX_TRANSPORT_NO_SOCKET)
        return NothingRead(NLX_FAIL(NLX_STATUS_NOT_IMPLEMENTED), length, sender);
    if (m_kind != NLX_TRANSPORT_UDP && !IsStream(m_kind)) {
        NLX_LOG(NLX_LOG_ERROR, L"Socket - Invalid transport %d in ReadBuffer", m_kind);
        return NothingRead(NLX_FAIL(NLX_STATUS_INVALID_CALL), length, sender);
    }
    return Receive(buffer, length, sender, m_readFlags, ReceiveErrors::kLogged);
}

NLX_Status NLX_IoHandleSocket::Receive(void* buffer, uint32_t& length, NLX_Address* sender,
                                       int flags, ReceiveErrors errors) {
    const uint32_t capacity = length;
    sockaddr_in from = {};
    socklen_t fromSize = sizeof(from);
    const ssize_t got = m_kind == NLX_TRANSPORT_UDP
                            ? recvfrom(m_handle, buffer, capacity, flags,
                                       reinterpret_cast<sockaddr*>(&from), &fromSize)
                            : recv(m_handle, buffer, capacity, flags);
    if (got > 0) {
        TakeReceived(got, from, length, sender);
        return NLX_STATUS_OK;
    }
    if (got == 0 && capacity != 0 && IsStream(m_kind))
        return NothingRead(PeerClosed(), length, sender);
    if (got == 0)
        return NothingRead(NLX_STATUS_OK, length, sender);  // an empty datagram
    const int error = errno;
    if (error == EWOULDBLOCK || error == EAGAIN ||
        (error == EINTR && errors == ReceiveErrors::kQuiet))
        return NothingRead(NLX_STATUS_SOCKET_WOULDBLOCK, length, sender);
    m_lastError = error;
    if (errors == ReceiveErrors::kQuiet)
        return NothingRead(NLX_STATUS_SOCKET_ERROR, length, sender);
    if (error == ECONNRESET || error == ECONNREFUSED) {
        NLX_LOG(NLX_LOG_ERROR, L"Socket receive returned NLX_SOCKET_ERROR.");
        NLX_LOG(NLX_LOG_ERROR, L"The remote device is not listening on the specified port");
        return NothingRead(
            m_kind == NLX_TRANSPORT_UDP ? NLX_STATUS_TIME_OUT : NLX_STATUS_SOCKET_ERROR, length,
            sender);
    }
    NLX_HERE.LogSocketError(NLX_LOG_ERROR, error);
    NLX_LOG(NLX_LOG_ERROR, L"Socket receive returned NLX_SOCKET_ERROR.");
    return NothingRead(NLX_STATUS_SOCKET_ERROR, length, sender);
}

void NLX_IoHandleSocket::TakeReceived(ssize_t got, const sockaddr_in& from, uint32_t& length,
                                      NLX_Address* sender) const {
    if (sender) {
        if (m_kind == NLX_TRANSPORT_UDP)
            SetFromSocketAddress(*sender, from, m_kind);
        else
            *sender = m_address;
    }
    length = static_cast<uint32_t>(got);
}

NLX_Status NLX_IoHandleSocket::PeerClosed() {
    m_lastError = ECONNRESET;
    NLX_LOG(NLX_LOG_DEV,
            L"Socket receive returned zero; the socket 0x%08X has been gracefully closed.",
            m_handle);
    return NLX_STATUS_SOCKET_CLOSED;
}

NLX_Status NLX_IoHandleSocket::SetReceiveSlice(uint32_t milliseconds) {
    if (m_handle == -1 || milliseconds == 0)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    const int mode = fcntl(m_handle, F_GETFL, 0);
    const bool nonBlocking = mode >= 0 && (mode & O_NONBLOCK) != 0;
    if (mode < 0 || (nonBlocking && fcntl(m_handle, F_SETFL, mode & ~O_NONBLOCK) != 0)) {
        NLX_HERE.LogSocketError(NLX_LOG_ERROR, errno);
        return NLX_FAIL(NLX_STATUS_SOCKET_ERROR);
    }
    // The descriptor blocks from here on: nothing but ReadSlice may wait.
    m_readFlags = MSG_DONTWAIT;
    m_writeFlags = nonBlocking ? MSG_DONTWAIT : 0;
    timeval slice = {};
    slice.tv_sec = static_cast<time_t>(milliseconds / 1000);
    slice.tv_usec = static_cast<suseconds_t>(milliseconds % 1000 * 1000);
    if (setsockopt(m_handle, SOL_SOCKET, SO_RCVTIMEO, &slice, sizeof(slice)) != 0) {
        NLX_HERE.LogSocketError(NLX_LOG_ERROR);
        NLX_LOG(NLX_LOG_ERROR, L"setsockopt( SO_RCVTIMEO ) failed.");
        PrintSetsockoptFailure();
        return NLX_FAIL(NLX_STATUS_SOCKET_ERROR);
    }
    m_receiveSlice = milliseconds;
    return NLX_STATUS_OK;
}

NLX_Status NLX_IoHandleSocket::ReadSlice(void* buffer, uint32_t& length, NLX_Address* sender) {
    if (m_handle == -1 || m_receiveSlice == 0 ||
        (m_kind != NLX_TRANSPORT_UDP && m_kind != NLX_TRANSPORT_TCP))
        return NothingRead(NLX_FAIL(NLX_STATUS_INVALID_CALL), length, sender);
    return Receive(buffer, length, sender, 0, ReceiveErrors::kQuiet);
}

std::wstring NLX_IoHandleSocket::GetLocalAddressText() const {
    return GetLocalAddress().GetText();
}

NLX_Address NLX_IoHandleSocket::GetLocalAddress() const {
    sockaddr_in local = {};
    socklen_t size = sizeof(local);
    NLX_Address address;
    if (m_handle == -1 || getsockname(m_handle, reinterpret_cast<sockaddr*>(&local), &size) != 0) {
        NLX_HERE.LogSocketError(NLX_LOG_ERROR, m_handle == -1 ? EBADF : errno);
        NLX_LOG(NLX_LOG_ERROR, L"getsockname failed.");
        NLX_TRACE(NLX_STATUS_OPERATION_FAILED);
        return address;
    }
    SetFromSocketAddress(address, local, m_kind);
    return address;
}

NLX_Status NLX_IoHandleSocket::Listen(int backlog) {
    if (m_handle == -1 || m_kind != NLX_TRANSPORT_TCP)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    // Non-blocking, so that a connection that is reset between the wait and
    // the accept cannot block the thread (accepted sockets do not inherit it).
    if (SetNonBlocking(true) != NLX_STATUS_OK)
        return NLX_FAIL(NLX_STATUS_SOCKET_OPEN_FAILED);
    if (listen(m_handle, backlog) != 0) {
        NLX_HERE.LogSocketError(NLX_LOG_ERROR);
        NLX_LOG(NLX_LOG_ERROR, L"Socket 0x%08X listen( '%S' ) failed.", m_handle,
                GetLocalAddressText());
        return NLX_FAIL(NLX_STATUS_SOCKET_OPEN_FAILED);
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_IoHandleSocket::Accept(NLX_IoHandleSocket& connection, uint32_t timeoutMs) {
    if (m_handle == -1 || m_kind != NLX_TRANSPORT_TCP)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    const int32_t events = WaitReady(NLX_SELECT_READ | NLX_SELECT_ERRORS, timeoutMs);
    if (events == 0)
        return NLX_STATUS_TIME_OUT;
    if (events < 0 || !(events & NLX_SOCKET_READABLE)) {
        NLX_HERE.LogSocketError(NLX_LOG_ERROR);
        NLX_LOG(NLX_LOG_ERROR, L"Socket 0x%08X accept wait failed", m_handle);
        return NLX_FAIL(NLX_STATUS_SOCKET_ERROR);
    }
    sockaddr_in from = {};
    socklen_t size = sizeof(from);
    const int handle = accept4(m_handle, reinterpret_cast<sockaddr*>(&from), &size, SOCK_CLOEXEC);
    if (handle < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK)  // the peer left before it was taken
            return NLX_STATUS_TIME_OUT;
        NLX_HERE.LogSocketError(NLX_LOG_ERROR);
        NLX_LOG(NLX_LOG_ERROR, L"Socket 0x%08X accept failed", m_handle);
        return NLX_FAIL(NLX_STATUS_SOCKET_ERROR);
    }
    NLX_Address peer;
    SetFromSocketAddress(peer, from, NLX_TRANSPORT_TCP);
    return connection.Attach(NLX_TRANSPORT_TCP, handle, true, &peer);
}

namespace {

uint32_t GetBufferSize(int handle, int option) {
    int size = 0;
    socklen_t length = sizeof(size);
    if (getsockopt(handle, SOL_SOCKET, option, &size, &length) != 0) {
        NLX_HERE.LogSocketError(NLX_LOG_ERROR);
        return 0;
    }
    return static_cast<uint32_t>(size);
}

}  // namespace

uint32_t NLX_GetSocketSendBufferSize(int handle) {
    return GetBufferSize(handle, SO_SNDBUF);
}

uint32_t NLX_GetSocketReceiveBufferSize(int handle) {
    return GetBufferSize(handle, SO_RCVBUF);
}

NLX_Status NLX_RaiseSocketBufferSize(int handle, uint32_t wanted, int option) {
    // Linux caps the size silently and reports twice what it keeps, so a size
    // counts as accepted when the buffer reads back at least that large.
    const uint32_t floor = GetBufferSize(handle, option);
    if (wanted <= floor)
        return NLX_STATUS_OK;
    while (wanted > floor) {
        int value = static_cast<int>(wanted);
        if (setsockopt(handle, SOL_SOCKET, option, &value, sizeof(value)) == 0 &&
            GetBufferSize(handle, option) >= wanted)
            return NLX_STATUS_OK;
        wanted = static_cast<uint32_t>((static_cast<uint64_t>(floor) + wanted) / 2);
    }
    // Nothing larger stuck: put the old size back (halved, as Linux doubles it).
    int value = static_cast<int>(floor / 2);
    setsockopt(handle, SOL_SOCKET, option, &value, sizeof(value));
    return NLX_STATUS_OPERATION_FAILED;
}

NLX_Status NLX_RaiseSocketReceiveBufferSize(int handle, uint32_t wanted) {
    return NLX_RaiseSocketBufferSize(handle, wanted, SO_RCVBUF);
}
