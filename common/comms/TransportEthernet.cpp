/*
 * Carries a device connection over IP: datagrams on one UDP socket, or a single TCP connection
 * that may run under TLS. The base class's link thread drives both classes through the same hooks:
 * Connect, then Write, then WaitForInput or ReadSlice with Read for the answer, and Disconnect at
 * the end or on failure. UDP needs no connection but remembers where the last request went, so
 * that replies from elsewhere can be dropped. TCP builds a new socket, and for TLS a new context,
 * on each Connect, and watches the link while idle to notice a close by the peer. Sockets and
 * remembered addresses carry no lock, as they belong to the link thread.
 */
#include "comms/TransportEthernet.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cerrno>
#include <string>

#include "core/Clock.h"
#include "core/Log.h"
#include "core/SourceFile.h"

namespace {

// Splits milliseconds into whole seconds and the remaining microseconds: 1500 becomes 1 and
// 500000, and the 500 used by WaitForConnect becomes 0 and 500000.
NLX_WaitTime WaitTimeOf(uint32_t milliseconds) {
    return NLX_WaitTime{static_cast<int32_t>(milliseconds / 1000),
                        static_cast<int32_t>((milliseconds % 1000) * 1000)};
}

// A socket error seen by a readiness wait or a read ends the link.
NLX_Status FailSocket(NLX_IoHandleSocket& socket) {
    // Logged before the close, while the socket still has the handle to report.
    NLX_LOG(NLX_LOG_ERROR, L"select returned an exception on socket 0x%X; closing the socket.",
            socket.GetHandle());
    socket.Close(0, NLX_SHUTDOWN_NONE);
    return NLX_FAIL(NLX_STATUS_SOCKET_ERROR);
}

// Used for log lines only: a null local address means that no interface was chosen, which reads as
// "any" here and as index -1 in InterfaceIndex.
std::wstring InterfaceText(const NLX_Address* local) {
    return local ? local->GetText() : std::wstring(L"any");
}

int32_t InterfaceIndex(const NLX_Address* local) {
    return local ? local->GetInterfaceIndex() : -1;
}

// Whether replies must come from the one address a request went to.
bool ExpectsOneSender(const NLX_Address& destination) {
    return destination.GetType() == NLX_ADDRESS_IPV4 && destination.IsUnicast() &&
           !destination.IsIpBroadcast() && !destination.IsBroadcast();
}

// The port counts as well as the host: a request sent to port 5000 is not answered by a datagram
// from port 5001 of the same device. Compares IPv4 only, so CheckSender asks ExpectsOneSender
// first.
bool SameSender(const NLX_Address& a, const NLX_Address& b) {
    return a.GetIpv4() == b.GetIpv4() && a.GetPort() == b.GetPort();
}

}  // namespace

// ---------------------------------------------------------------- UDP

NLX_TransportEthernet::NLX_TransportEthernet() : NLX_Transport(NLX_TRANSPORT_UDP) {}

NLX_TransportEthernet::~NLX_TransportEthernet() {
    // Has to happen here and not in the base destructor: the thread calls this class's overrides
    // and uses m_socket, and both are gone by the time the base destructor runs.
    StopLinkThread();
}

// Opens the socket on the local interface only; the device address is merely recorded. Success
// therefore does not tell that a device is there, which shows only when a request is answered or
// times out.
NLX_Status NLX_TransportEthernet::Connect(const NLX_Address& address,
                                          NLX_MessagePhysical* message) {
    const NLX_Address* local = GetLocalInterfaceAddress(message);
    NLX_Status status = m_socket.Open(NLX_TRANSPORT_UDP, local);
    if (status != NLX_STATUS_OK) {
        NLX_TRACE(status);
        Disconnect();
        NLX_LOG(NLX_LOG_ERROR, L"%S - Failed to open socket to camera at %S", GetName(),
                address.GetText());
        return status;
    }
    // Without the slice the link waits for readiness before each read.
    m_socket.SetReceiveSlice(NLX_TRANSPORT_READ_SLICE_MS);
    SetLinkAddress(address);
    NLX_LOG(NLX_LOG_EVENT,
            L"%S - Opened socket to camera at %S; local address %S bound to interface address "
            L"'%S' index %d",
            GetName(), address.GetText(), m_socket.GetLocalAddressText(), InterfaceText(local),
            InterfaceIndex(local));
    SetConnected(true);
    return NLX_STATUS_OK;
}

NLX_Status NLX_TransportEthernet::Disconnect() {
    m_socket.Close(0, NLX_SHUTDOWN_NONE);
    // Cleared along with the socket, so that the next link checks senders against its own first
    // Write and not against a destination of this one.
    m_lastDestination.Clear();
    DisconnectCommon();
    return NLX_STATUS_OK;
}

// On a socket error the descriptor is closed at once, but the connected flag and link address stay
// as they are until Disconnect runs.
NLX_Status NLX_TransportEthernet::WaitForInput(uint32_t waitMs, bool& readable) {
    bool failed = false;
    NLX_Status status = WaitForLinkInput(m_socket.GetHandle(), waitMs, readable, failed);
    if (failed)
        return FailSocket(m_socket);
    return status;
}

NLX_Status NLX_TransportEthernet::Write(const uint8_t* bytes, uint32_t& count,
                                        const NLX_Address* destination) {
    if (!destination)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    // The address CheckSender compares the replies with. It follows each write, so a broadcast
    // after a unicast request opens the link to replies from many devices again.
    m_lastDestination = *destination;
    NLX_Status status = m_socket.Send(bytes, count, destination);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}

NLX_Status NLX_TransportEthernet::Read(uint8_t* bytes, uint32_t& count, NLX_Address& source) {
    NLX_Status status = m_socket.ReadBuffer(bytes, count, &source);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    CheckSender(count, source);
    return NLX_STATUS_OK;
}

NLX_Status NLX_TransportEthernet::ReadSlice(uint8_t* bytes, uint32_t& count, NLX_Address& source) {
    NLX_Status status = m_socket.ReadSlice(bytes, count, &source);
    // An empty slice is the normal case while a device is still working, so it is reported as 203
    // without a trace, and the response wait simply reads again.
    if (status == NLX_STATUS_SOCKET_WOULDBLOCK)
        return NLX_STATUS_TIME_OUT;
    // a pending socket error, as the readiness wait sees it
    if (status == NLX_STATUS_SOCKET_ERROR)
        return FailSocket(m_socket);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    CheckSender(count, source);
    return NLX_STATUS_OK;
}

// Runs after each successful read. A dropped datagram turns into a read of zero bytes with status
// OK, so the caller keeps waiting for the real reply instead of failing the request.
void NLX_TransportEthernet::CheckSender(uint32_t& count, NLX_Address& source) {
    if (count == 0 || !ExpectsOneSender(m_lastDestination) || SameSender(source, m_lastDestination))
        return;
    NLX_LOG(NLX_LOG_EVENT, L"%S - Discarding %u bytes from %S; the request went to %S", GetName(),
            count, source.GetText(), m_lastDestination.GetText());
    count = 0;
    source.Clear();
}

// ---------------------------------------------------------------- TCP and TLS

NLX_TransportEthernetTcp::NLX_TransportEthernetTcp(int32_t kind) : NLX_Transport(kind) {
    // Ten times the base default of 6000 ms, since a new TCP or TLS connection costs more round
    // trips than opening a UDP socket.
    SetIdleTimeout(60000);
}

NLX_TransportEthernetTcp::~NLX_TransportEthernetTcp() {
    StopLinkThread();
}

NLX_Status NLX_TransportEthernetTcp::MakeSocket(int32_t kind) {
    // The socket goes before the context, because a TLS socket holds a plain pointer to it. The
    // member order in the class gives the same sequence on destruction.
    m_socket.reset();
    m_tlsContext.reset();
    if (kind != NLX_TRANSPORT_TCP_TLS) {
        m_socket = std::make_unique<NLX_IoHandleSocket>();
        return NLX_STATUS_OK;
    }
    m_tlsContext = std::make_unique<NLX_TlsSharedContext>();
    // The object's own address goes into the seed text, so that transports alive at the same time
    // in one process do not seed with the same text. Sixteen hex digits and the terminator take 17
    // of the 24 characters.
    std::string personal = "NLX transport ";
    char hex[24];
    std::snprintf(hex, sizeof(hex), "%016llX",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(this)));
    personal += hex;
    // A failure from here on leaves the context set and the socket null. Connect then goes through
    // FailConnect, whose Disconnect accepts a null socket and frees the context.
    NLX_Status status = m_tlsContext->Seed(personal);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // read for every link, so that a certificate the user adds or removes
    // counts from the next connection on
    status = m_tlsContext->AddTrustStore();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    if (m_tlsSetup) {
        status = m_tlsSetup(*m_tlsContext);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    m_socket = std::make_unique<NLX_IoHandleSocketTls>(m_tlsContext.get());
    return NLX_STATUS_OK;
}

// Each step runs only if the ones before it succeeded, and a failure at any point ends in
// FailConnect, so no half-open socket outlives the call.
NLX_Status NLX_TransportEthernetTcp::Connect(const NLX_Address& address,
                                             NLX_MessagePhysical* message) {
    uint32_t timeout = 0;  // no limit
    // The connect may take as long as both message timeouts together: 2000 and 3000 ms give 5000
    // ms. Without a message or parameters, or with both at 0, there is no limit.
    if (const NLX_CommSnapshot* params = message ? message->GetCommSnapshot() : nullptr)
        timeout = params->timeout1 + params->timeout2;
    // The address decides between TLS and plain TCP, not the kind given to the constructor; a
    // transport value other than TLS counts as plain TCP.
    const int32_t kind =
        address.GetTransport() == NLX_TRANSPORT_TCP_TLS ? NLX_TRANSPORT_TCP_TLS : NLX_TRANSPORT_TCP;
    NLX_Status status = MakeSocket(kind);
    const NLX_Address* local = GetLocalInterfaceAddress(message);
    if (status == NLX_STATUS_OK)
        status = m_socket->Open(kind, local);
    // Has to come before the connect: the waiting then takes place in WaitForConnect, where a stop
    // request, a cancel or the time limit can end it, and not inside a blocking call.
    if (status == NLX_STATUS_OK)
        status = m_socket->SetNonBlocking(true);
    if (status == NLX_STATUS_OK)
        DisableDelayedSends();
    if (status == NLX_STATUS_OK)
        status = m_socket->Connect(address, 0);
    if (status != NLX_STATUS_OK)
        return FailConnect(address, NLX_FAIL(status));
    // The status is passed on as it comes: failures were already reported inside, and 204 for a
    // stop is not an error.
    status = WaitForConnect(message, timeout);
    if (status != NLX_STATUS_OK)
        return FailConnect(address, status);
    // A TLS socket reads through its own buffer, after a readiness wait.
    if (kind == NLX_TRANSPORT_TCP)
        m_socket->SetReceiveSlice(NLX_TRANSPORT_READ_SLICE_MS);
    NLX_LOG(NLX_LOG_INFO, L"Opened socket 0x%08X", m_socket->GetHandle());
    SetLinkAddress(address);
    NLX_LOG(NLX_LOG_EVENT,
            L"%S - Connected socket to camera at %S; local address %S bound to interface address "
            L"'%S' index %d",
            GetName(), address.GetText(), m_socket->GetLocalAddressText(), InterfaceText(local),
            InterfaceIndex(local));
    SetConnected(true);
    return NLX_STATUS_OK;
}

void NLX_TransportEthernetTcp::DisableDelayedSends() {
    // Requests are small and wait for their answer: a piece held back until
    // the peer acknowledges the last one (which it may delay for as long as
    // it waits for the rest) would stall every message written in pieces.
    // Without the option the link still works, only slower.
    int one = 1;
    if (setsockopt(m_socket->GetHandle(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one)) != 0)
        NLX_HERE.LogSocketError(NLX_LOG_ERROR, errno);
}

// Waits in rounds of at most 500 ms for the socket or the wake-up event, and checks cancel and
// time limit after each round. The limit is thus met only roughly: 1200 ms may end at about 1500.
NLX_Status NLX_TransportEthernetTcp::WaitForConnect(NLX_MessagePhysical* message,
                                                    uint32_t timeoutMs) {
    const uint32_t start = NLX_ClockTicks();
    const int handle = m_socket->GetHandle();
    NLX_SelectEventList list;
    // A stop request before or during the wait ends the connect with 204.
    while (!IsShutdownRequested()) {
        NLX_LOG(NLX_LOG_DEV, L"%S - Waiting for connect to complete", GetName());
        // Built anew for each round, so that results of the last wait are not taken for new ones.
        list.Reset();
        list.AddHandle(GetWakeupEvent().GetHandle(), 0);
        list.AddSocket(handle, NLX_SELECT_READ | NLX_SELECT_WRITE | NLX_SELECT_ERRORS);
        NLX_Status status = list.Wait(WaitTimeOf(500));
        uint32_t events = 0;
        // Consumed so that the next wait does not return at once. The loop condition then tells
        // whether it was a stop; for another wake-up the wait goes on, and a socket that became
        // ready in the same round is still ready in the next.
        if (status == NLX_STATUS_OK && list.IsSignalled(GetWakeupEvent().GetHandle()))
            GetWakeupEvent().Consume();
        else if (status == NLX_STATUS_OK)
            events = list.GetSocketEvents(handle);
        // A failed connect also makes a socket writable, so writability alone proves nothing.
        // SO_ERROR tells the two apart, and has to be checked before the writable case below.
        int error = 0;
        socklen_t size = sizeof(error);
        if (events != 0 && getsockopt(handle, SOL_SOCKET, SO_ERROR, &error, &size) == 0 &&
            error != 0)
            events |= NLX_SOCKET_ERROR;
        if (events & NLX_SOCKET_ERROR) {
            NLX_LOG(NLX_LOG_ERROR, L"Socket connect failed");
            return NLX_FAIL(NLX_STATUS_SOCKET_OPEN_FAILED);
        }
        if (events & NLX_SOCKET_WRITABLE) {
            // Called for plain and TLS sockets alike; its result, and not the TCP connect alone,
            // decides whether the link can be used.
            NLX_Status status = m_socket->Handshake();
            if (status == NLX_STATUS_OK)
                return NLX_STATUS_OK;
            // A certificate that does not verify will not verify on a resend:
            // the handshake's own status ends the message, where a link
            // failure would be retried.
            const auto* tls = dynamic_cast<const NLX_IoHandleSocketTls*>(m_socket.get());
            if (tls && tls->WasCertificateRefused())
                return NLX_FAIL(status);
            return NLX_FAIL(NLX_STATUS_SOCKET_OPEN_FAILED);
        }
        // Comes after the socket events, so a connect that completes in the same round wins over a
        // cancel.
        if (message && message->IsRootCancelled()) {
            NLX_LOG(NLX_LOG_ERROR, L"Socket connect aborted");
            return NLX_FAIL(NLX_STATUS_ABORT);
        }
        if (timeoutMs != 0 && NLX_ClockTicks() - start >= timeoutMs) {
            NLX_LOG(NLX_LOG_ERROR, L"Socket connect timeout");
            ReportWriteError(NLX_STATUS_SOCKET_OPEN_FAILED);
            return NLX_FAIL(NLX_STATUS_SOCKET_OPEN_FAILED);
        }
    }
    return NLX_STATUS_SHUTTING_DOWN;
}

// Returns the status it was given, so callers can undo and leave in one statement. Disconnect
// frees the socket and the TLS context, and the next attempt starts from nothing.
NLX_Status NLX_TransportEthernetTcp::FailConnect(const NLX_Address& address, NLX_Status status) {
    Disconnect();
    NLX_LOG(NLX_LOG_ERROR, L"%S - Failed to open socket to camera at %S", GetName(),
            address.GetText());
    SetConnected(false);
    return status;
}

// Also works when no socket was made. A pointer obtained from GetSocket is invalid afterwards, and
// the socket again goes before the context it points to.
NLX_Status NLX_TransportEthernetTcp::Disconnect() {
    if (m_socket)
        m_socket->Close(0, NLX_SHUTDOWN_BOTH);
    DisconnectCommon();
    m_socket.reset();
    m_tlsContext.reset();
    return NLX_STATUS_OK;
}

NLX_Status NLX_TransportEthernetTcp::WaitForInput(uint32_t waitMs, bool& readable) {
    readable = false;
    if (!m_socket)
        return NLX_FAIL(NLX_STATUS_SOCKET_CLOSED);
    // TLS may have taken more bytes off the descriptor than the last read handed out. The
    // descriptor can then look empty, and waiting on it would time out with the answer already
    // here.
    if (m_socket->HasBufferedData()) {
        readable = true;
        return NLX_STATUS_OK;
    }
    bool failed = false;
    NLX_Status status = WaitForLinkInput(m_socket->GetHandle(), waitMs, readable, failed);
    if (failed)
        return FailSocket(*m_socket);
    return status;
}

NLX_Status NLX_TransportEthernetTcp::ReadSlice(uint8_t* bytes, uint32_t& count,
                                               NLX_Address& source) {
    if (!m_socket) {
        // On entry count is the room offered, so it is zeroed to keep the caller from taking it
        // for bytes read.
        count = 0;
        return NLX_FAIL(NLX_STATUS_SOCKET_CLOSED);
    }
    NLX_Status status = m_socket->ReadSlice(bytes, count, &source);
    if (status == NLX_STATUS_SOCKET_WOULDBLOCK)
        return NLX_STATUS_TIME_OUT;
    // a reset, as the readiness wait sees it; a close is the caller's to judge
    if (status == NLX_STATUS_SOCKET_ERROR)
        return FailSocket(*m_socket);
    if (status != NLX_STATUS_OK && status != NLX_STATUS_SOCKET_CLOSED)
        return NLX_FAIL(status);
    return status;
}

// The idle watch is set only while nothing is queued; a waiting message goes first.
void NLX_TransportEthernetTcp::ArmIdleRead(NLX_SelectEventList& list) {
    if (m_socket && m_socket->GetHandle() != -1 && GetSendQueue().GetCount() == 0)
        list.AddSocket(m_socket->GetHandle(), NLX_SELECT_READ | NLX_SELECT_ERRORS);
}

// No request is outstanding while the link is idle, so bytes found here belong to none and would
// spoil the framing of the next response. The read also reveals a close by the peer, so that the
// next message opens a new connection instead of failing on a dead one.
void NLX_TransportEthernetTcp::HandleIdleRead(NLX_SelectEventList& list) {
    if (!m_socket || m_socket->GetHandle() == -1)
        return;
    const int handle = m_socket->GetHandle();
    const uint32_t events = list.GetSocketEvents(handle);
    if (!(events & (NLX_SOCKET_READABLE | NLX_SOCKET_ERROR)) && !m_socket->HasBufferedData())
        return;
    // One call discards at most 1024 bytes.
    uint8_t discard[1024];
    uint32_t count = sizeof(discard);
    NLX_Address sender;
    NLX_Status status = m_socket->ReadBuffer(discard, count, &sender);
    if (count > 0)
        NLX_LOG(NLX_LOG_ERROR, L"%S - Discarding %u bytes received out of band", GetName(), count);
    else
        NLX_LOG(NLX_LOG_DEV, L"%S - Read %u bytes out of band, status %d", GetName(), count,
                status);
    if (status == NLX_STATUS_SOCKET_ERROR || status == NLX_STATUS_SOCKET_CLOSED) {
        NLX_LOG(NLX_LOG_INFO, L"%S - Socket 0x%08X closed by server; disconnecting", GetName(),
                handle);
        // Only a would-block result leaves the link up besides success; each other status drops it
        // here or in the branch below.
        Disconnect();
    } else if (status != NLX_STATUS_OK && status != NLX_STATUS_SOCKET_WOULDBLOCK) {
        NLX_LOG(NLX_LOG_ERROR, L"%S - Socket 0x%08X error %d; disconnecting", GetName(), handle,
                status);
        Disconnect();
    }
}

NLX_Status NLX_TransportEthernetTcp::Write(const uint8_t* bytes, uint32_t& count,
                                           const NLX_Address* destination) {
    return WriteStream(m_socket.get(), bytes, count, destination);
}

NLX_Status NLX_TransportEthernetTcp::Read(uint8_t* bytes, uint32_t& count, NLX_Address& source) {
    return ReadStream(m_socket.get(), bytes, count, source);
}
