#pragma once
// IPv4 sockets of the network link transports: a datagram socket for UDP, a
// stream socket for TCP, and the base of the TLS client socket. Readiness
// waits go through a select list, so they follow the framework clock.

#include <netinet/in.h>
#include <sys/types.h>

#include <cstdint>
#include <span>
#include <string>

#include "core/Address.h"
#include "core/Status.h"

// Transport kinds, shared with link addresses and transports.
inline constexpr int32_t NLX_TRANSPORT_UDP = 0;
inline constexpr int32_t NLX_TRANSPORT_TCP = 1;
inline constexpr int32_t NLX_TRANSPORT_SERIAL = 2;
inline constexpr int32_t NLX_TRANSPORT_USB = 3;
inline constexpr int32_t NLX_TRANSPORT_NO_SOCKET = 4;  // every socket operation answers 202
inline constexpr int32_t NLX_TRANSPORT_TCP_TLS = 5;

// Shutdown directions of Close and Shutdown (the values of shutdown(2)).
inline constexpr int32_t NLX_SHUTDOWN_RECEIVE = 0;
inline constexpr int32_t NLX_SHUTDOWN_SEND = 1;
inline constexpr int32_t NLX_SHUTDOWN_BOTH = 2;
inline constexpr int32_t NLX_SHUTDOWN_NONE = -1;

class NLX_MessagePhysical;

// One block of WriteBuffers.
struct NLX_SocketBlock {
    const void* data;
    uint32_t length;
};

// One socket, used from its transport's thread only.
class NLX_IoHandleSocket {
  public:
    NLX_IoHandleSocket() = default;
    virtual ~NLX_IoHandleSocket();
    NLX_IoHandleSocket(const NLX_IoHandleSocket&) = delete;
    NLX_IoHandleSocket& operator=(const NLX_IoHandleSocket&) = delete;

    // Creates, configures and binds a socket of the kind (0 UDP, 1 TCP); an
    // open socket is closed first. Without a local address it binds to any
    // address and port 0. 202 for kind 4, 200 for other kinds, 501 when the
    // socket cannot be made or bound.
    virtual NLX_Status Open(int32_t kind, const NLX_Address* local = nullptr);
    // Adopts a descriptor; with owns false it is never closed here.
    virtual NLX_Status Attach(int32_t kind, int handle, bool owns,
                              const NLX_Address* address = nullptr);
    // Forgets the descriptor without closing it.
    virtual NLX_Status Reset();
    // Starts a connect; with a time-out it waits for it: 0, 501 refused, 203.
    virtual NLX_Status Connect(const NLX_Address& peer, uint32_t timeoutMs);
    // After a connect started without a time-out, once the socket is writable
    // or in error: 0 when it connected, 501 when it failed (GetLastError).
    NLX_Status CompleteConnect();
    virtual NLX_Status Handshake() { return NLX_STATUS_OK; }
    // A stream socket opened with Open (TCP) starts listening: 0, 201 when
    // it is not an open stream socket, 501 when listen fails. The bound
    // address (port 0 in Open: any free one) is GetLocalAddress's.
    NLX_Status Listen(int backlog = 8);
    // Waits up to the time-out (framework clock) for a connection on a
    // listening socket and hands it to 'connection' (TCP, connected to the
    // peer, whose address it holds): 0, 203 when none came, 500 on failure.
    NLX_Status Accept(NLX_IoHandleSocket& connection, uint32_t timeoutMs);
    // Shuts a stream down in the direction (-1: none) and closes; safe in
    // every state. Returns the shutdown's status.
    virtual NLX_Status Close(uint32_t timeoutMs, int32_t direction);
    virtual NLX_Status Shutdown(uint32_t timeoutMs, int32_t direction);
    virtual NLX_Status SetNonBlocking(bool on);
    virtual bool HasBufferedData() const { return false; }

    // One send or sendto; length in: asked, out: sent (0 after an error).
    // 503 would block, 502 reset by the peer, 500 other errors.
    virtual NLX_Status Send(const void* data, uint32_t& length, const NLX_Address* destination);
    // The whole block within the time-out, waiting for write-readiness
    // between sends: 0, 503 when the socket stays unwritable.
    virtual NLX_Status WriteAll(const void* data, uint32_t& length, const NLX_Address* destination,
                                uint32_t timeoutMs);
    // The blocks in order within one time budget; 203 when blocks are left.
    virtual NLX_Status WriteBuffers(std::span<const NLX_SocketBlock> blocks,
                                    const NLX_Address* destination, uint32_t timeoutMs,
                                    uint32_t* total = nullptr);
    // Writes the message's raw send data in chunks (maxChunk 0: 4044 bytes;
    // above 52: maxChunk - 52) within its response time-out, and the further
    // buffers of a message that is not a single response. 201 for an empty
    // message. The destination defaults to the message's own.
    virtual NLX_Status WriteMessage(NLX_MessagePhysical& message, uint32_t maxChunk,
                                    uint32_t* total = nullptr,
                                    const NLX_Address* destination = nullptr);
    // One datagram or what is available (at most 4096 bytes) into the
    // message's raw buffer; the message's address becomes the sender.
    virtual NLX_Status ReadMessage(NLX_MessagePhysical& message);
    // One recv or recvfrom; length in: capacity, out: bytes read. 502 when a
    // stream was closed by the peer; 203 for a datagram socket whose peer
    // port is unreachable; 503 when nothing waits on a non-blocking socket.
    virtual NLX_Status ReadBuffer(void* buffer, uint32_t& length, NLX_Address* sender);

    // Lets ReadSlice block for up to the slice (SO_RCVTIMEO; the kernel
    // rounds it up to its timer's ticks): the descriptor blocks from now on,
    // every other read returns at once, and writes keep the mode the socket
    // had (those of a non-blocking stream never wait). Until the socket is
    // closed. 0, or 500 when the socket refuses (it stays as it was).
    NLX_Status SetReceiveSlice(uint32_t milliseconds);
    // The slice set since the socket was opened; 0 for none.
    uint32_t GetReceiveSlice() const { return m_receiveSlice; }
    // One recv or recvfrom that waits up to the slice: as ReadBuffer, but 503
    // when nothing came within it, and a socket error (a reset stream) is
    // 500 without a log entry, as a readiness wait reports it (GetLastError
    // tells which).
    NLX_Status ReadSlice(void* buffer, uint32_t& length, NLX_Address* sender);

    // Stores the flag and applies it to an open datagram socket; 0 or 105.
    NLX_Status SetMulticastLoop(bool on);
    // "a.b.c.d:port" of the bound socket; the empty address's text on failure.
    std::wstring GetLocalAddressText() const;
    // The bound address and port; the empty address on failure (logged).
    NLX_Address GetLocalAddress() const;

    int GetHandle() const { return m_handle; }
    // The platform's error number of the last failed connect, send or receive
    // (ECONNREFUSED ...; a stream closed by the peer gives ECONNRESET); 0 when
    // none failed.
    int GetLastError() const { return m_lastError; }
    int32_t GetKind() const { return m_kind; }
    const NLX_Address& GetAddress() const { return m_address; }

  protected:
    // Waits until the socket is ready for the select options (core/SelectEvent.h):
    // the socket events, 0 on time-out, or -1 when the wait failed.
    int32_t WaitReady(int options, uint32_t timeoutMs) const;
    // The end of a successful receive: the count and, for got > 0, the sender.
    void TakeReceived(ssize_t got, const sockaddr_in& from, uint32_t& length,
                      NLX_Address* sender) const;
    // A stream's receive gave no bytes: the peer closed it (502, logged).
    NLX_Status PeerClosed();

    int32_t m_kind = -1;
    NLX_Address m_address;
    int m_handle = -1;
    bool m_multicastLoop = true;
    bool m_nonBlocking = false;
    bool m_ownsHandle = true;
    int m_lastError = 0;
    uint32_t m_receiveSlice = 0;
    // MSG_DONTWAIT for ReadBuffer once reads are sliced, and for Send when
    // the socket did not block before.
    int m_readFlags = 0;
    int m_writeFlags = 0;

  private:
    // How a failed receive is reported: ReadBuffer's way, logged and with 203
    // for a refused datagram port, or ReadSlice's, quiet (an interrupted wait
    // is 503, every other error 500).
    enum class ReceiveErrors { kLogged, kQuiet };
    // The receive of ReadBuffer and ReadSlice on a socket they checked: one
    // recv or recvfrom with the flags; length in: capacity, out: bytes read.
    // Without bytes the sender is cleared; a stream closed by the peer is 502.
    NLX_Status Receive(void* buffer, uint32_t& length, NLX_Address* sender, int flags,
                       ReceiveErrors errors);
};

// SO_SNDBUF / SO_RCVBUF in bytes; 0 on failure (logged).
uint32_t NLX_GetSocketSendBufferSize(int handle);
uint32_t NLX_GetSocketReceiveBufferSize(int handle);
// Raises the buffer named by the option towards the wanted size, halving the
// step after each refusal: 0, or 105 when no larger size was accepted.
NLX_Status NLX_RaiseSocketBufferSize(int handle, uint32_t wanted, int option);
NLX_Status NLX_RaiseSocketReceiveBufferSize(int handle, uint32_t wanted);
