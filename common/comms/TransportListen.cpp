/*
 * Plays the device side of a TCP link: it listens, accepts one controller at a time and hands the
 * requests it receives to a handler. The link thread's idle wait watches the listener and the
 * accepted connection together; input is gathered in a buffer, cut into frames, parsed and passed
 * on. Answers come back through the transport's queue and leave by SendMessage on the connection
 * that is open at that moment. A newly accepted controller replaces the current one, and a partial
 * request of the old one is dropped with it.
 */
#include "comms/TransportListen.h"

#include <algorithm>
#include <cstring>

#include "comms/MessageFactory.h"
#include "comms/TransportEthernet.h"
#include "core/Log.h"
#include "core/SourceFile.h"

NLX_TransportListen::NLX_TransportListen() : NLX_Transport(NLX_TRANSPORT_TCP) {}

NLX_TransportListen::~NLX_TransportListen() {
    // The thread has to be stopped before the listener is closed, since its idle wait uses the
    // listener's handle.
    StopLinkThread();
    m_listener.Close(0, NLX_SHUTDOWN_NONE);
}

NLX_Status NLX_TransportListen::Listen(const NLX_Address& local) {
    NLX_Status status = m_listener.Open(NLX_TRANSPORT_TCP, &local);
    if (status == NLX_STATUS_OK)
        status = m_listener.Listen();
    if (status != NLX_STATUS_OK) {
        m_listener.Close(0, NLX_SHUTDOWN_NONE);
        NLX_LOG(NLX_LOG_ERROR, L"%S - Failed to listen at %S", GetName(), local.GetText());
        return NLX_FAIL(status);
    }
    // Taken from the open socket and not from the parameter, so that a port picked by the system,
    // when port 0 was asked for, can be seen.
    m_listenAddress = m_listener.GetLocalAddress();
    NLX_LOG(NLX_LOG_EVENT, L"%S - Listening at %S", GetName(), m_listenAddress.GetText());
    return NLX_STATUS_OK;
}

// The link thread reads these fields without a lock while it frames input, so set them before it
// starts.
void NLX_TransportListen::SetRequestReader(NLX_MessageDevice* device, int32_t protocol,
                                           int32_t messageId,
                                           NLX_TransportRequestHandler* handler) {
    m_device = device;
    m_protocol = protocol;
    m_messageId = messageId;
    m_handler = handler;
}

// Connections only come in through AcceptController; this link never dials out, and SendMessage
// does not try to.
NLX_Status NLX_TransportListen::Connect(const NLX_Address&, NLX_MessagePhysical*) {
    return NLX_FAIL(NLX_STATUS_NOT_IMPLEMENTED);
}

// Ends the controller's connection but leaves the listener open, so the next one can be accepted.
// Buffered input is dropped, or its tail would be joined to the first bytes of another controller.
NLX_Status NLX_TransportListen::Disconnect() {
    if (m_connection)
        m_connection->Close(0, NLX_SHUTDOWN_BOTH);
    m_connection.reset();
    m_inputCount = 0;
    DisconnectCommon();
    return NLX_STATUS_OK;
}

NLX_Status NLX_TransportListen::WaitForInput(uint32_t waitMs, bool& readable) {
    readable = false;
    if (!m_connection)
        return NLX_FAIL(NLX_STATUS_SOCKET_CLOSED);
    bool failed = false;
    NLX_Status status = WaitForLinkInput(m_connection->GetHandle(), waitMs, readable, failed);
    if (failed) {
        NLX_LOG(NLX_LOG_ERROR, L"select returned an exception on socket 0x%X; closing the socket.",
                m_connection->GetHandle());
        // Only the descriptor is closed; m_connection itself stays until Disconnect, which is why
        // the idle hooks test its handle as well as the pointer.
        m_connection->Close(0, NLX_SHUTDOWN_NONE);
        return NLX_FAIL(NLX_STATUS_SOCKET_ERROR);
    }
    return status;
}

// The listener stays in the list while a controller is connected, otherwise a replacement would go
// unnoticed.
void NLX_TransportListen::ArmIdleRead(NLX_SelectEventList& list) {
    if (m_listener.GetHandle() != -1)
        list.AddSocket(m_listener.GetHandle(), NLX_SELECT_READ | NLX_SELECT_ERRORS);
    if (m_connection && m_connection->GetHandle() != -1)
        list.AddSocket(m_connection->GetHandle(), NLX_SELECT_READ | NLX_SELECT_ERRORS);
}

void NLX_TransportListen::HandleIdleRead(NLX_SelectEventList& list) {
    // Accepting goes first and may swap m_connection, so the test below can look at another socket
    // than the one that was armed.
    if (m_listener.GetHandle() != -1 && list.GetSocketEvents(m_listener.GetHandle()) != 0)
        AcceptController();
    if (m_connection && m_connection->GetHandle() != -1 &&
        (list.GetSocketEvents(m_connection->GetHandle()) &
         (NLX_SOCKET_READABLE | NLX_SOCKET_ERROR)) != 0)
        ReadRequests();
}

void NLX_TransportListen::AcceptController() {
    auto connection = std::make_unique<NLX_IoHandleSocket>();
    NLX_Status status = m_listener.Accept(*connection, 0);
    // With a wait of 0 this means that the caller had gone before it was accepted, which is not
    // worth a trace.
    if (status == NLX_STATUS_TIME_OUT)
        return;
    if (status != NLX_STATUS_OK) {
        NLX_TRACE(status);
        return;
    }
    // The new socket is still held by the local pointer, so Disconnect closes just the old one.
    if (m_connection) {
        NLX_LOG(NLX_LOG_INFO, L"%S - Controller at %S replaced by %S", GetName(),
                GetLinkAddress().GetText(), connection->GetAddress().GetText());
        Disconnect();
    }
    // Needed by ReadStream and WriteStream, which expect a socket that does not block the link
    // thread.
    connection->SetNonBlocking(true);
    m_connection = std::move(connection);
    m_inputCount = 0;
    ++m_accepted;
    SetLinkAddress(m_connection->GetAddress());
    SetConnected(true);
    NLX_LOG(NLX_LOG_EVENT, L"%S - Accepted controller at %S", GetName(),
            m_connection->GetAddress().GetText());
}

void NLX_TransportListen::ReadRequests() {
    // New bytes go behind an unfinished request: with 100 bytes kept, 3996 are asked for. The room
    // is never 0, because a buffer still full after framing is emptied below.
    uint32_t count = NLX_TRANSPORT_READ_SIZE - m_inputCount;
    NLX_Address source;
    NLX_Status status = Read(m_input + m_inputCount, count, source);
    if (status == NLX_STATUS_SOCKET_CLOSED || status == NLX_STATUS_SOCKET_ERROR) {
        NLX_LOG(NLX_LOG_INFO, L"%S - Controller at %S closed the connection", GetName(),
                GetLinkAddress().GetText());
        Disconnect();
        return;
    }
    if (status != NLX_STATUS_OK || count == 0)
        return;
    AddBytesReceived(count);
    m_inputCount += count;
    FrameRequests();
    // A full buffer without a complete request can never become one, and would leave no room for
    // the next read.
    if (m_inputCount == NLX_TRANSPORT_READ_SIZE) {
        NLX_LOG(NLX_LOG_ERROR,
                L"%S - Input buffer overflow; throwing away %d stored bytes to process new message",
                GetName(), m_inputCount);
        m_inputCount = 0;
    }
}

// Takes as many complete requests as the buffer holds and keeps the rest. With 300 bytes made up
// of two frames of 120 and the start of a third, two requests are handed on and 60 bytes stay for
// the next read.
void NLX_TransportListen::FrameRequests() {
    while (m_inputCount > 0) {
        NLX_Message* created = nullptr;
        if (NLX_CreateMessage(m_device, m_protocol, m_messageId, created) != NLX_STATUS_OK) {
            DropInput(m_inputCount);
            return;
        }
        // Releases the message on each way out of the round, until release() hands it to the
        // handler.
        std::unique_ptr<NLX_MessagePhysical, void (*)(NLX_MessagePhysical*)> request(
            dynamic_cast<NLX_MessagePhysical*>(created), [](NLX_MessagePhysical* m) {
                if (m)
                    m->Release();
            });
        // The cast failed, so the guard holds nothing and the created message has to be released
        // by hand.
        if (!request) {
            created->Release();
            DropInput(m_inputCount);
            return;
        }
        uint32_t count = m_inputCount;
        uint32_t missing = 0;
        uint32_t frameLength = 0;
        NLX_Status found =
            request->CalculateMinBytesToReadForResponse(m_input, count, missing, frameLength);
        // The finder lowers count by what it skipped: 50 bytes stored and 40 returned means 10 to
        // drop. After that the frame starts at the front of m_input, as the lines below expect.
        if (count < m_inputCount)  // the finder skipped leading garbage
            DropInput(m_inputCount - count);
        // A protocol without a frame finder gets all bytes received so far as one request.
        if (found == NLX_STATUS_NOT_IMPLEMENTED) {
            frameLength = m_inputCount;
        } else if (found != NLX_STATUS_OK) {
            NLX_TRACE(found);
            DropInput(m_inputCount);
            return;
        } else if (missing > 0 || frameLength == 0 || frameLength > m_inputCount) {
            return;  // the rest is still to come
        }
        AddFramesReceived(1);
        request->SetRawBuffer(m_input, frameLength);
        NLX_Status status = request->ParseRawReadBufferForAResponse();
        if (status != NLX_STATUS_OK) {
            // Not a request: its first byte goes, the search starts again.
            request->DiscardReadBytes(request->IsTraceAsText(), m_input, m_inputCount, 1);
            continue;
        }
        // Only after parsing, since the move overwrites the bytes the request was set from.
        DropInput(frameLength);
        request->SetAddress(GetLinkAddress());
        request->LogTraffic(NLX_LOG_RSP_PARSED);
        // The handler takes over the reference; without one, the guard releases the request.
        if (m_handler)
            m_handler->OnRequest(this, request.release());
    }
}

void NLX_TransportListen::DropInput(uint32_t n) {
    // Asking for more than is stored empties the buffer instead of wrapping the count below zero.
    n = std::min(n, m_inputCount);
    std::memmove(m_input, m_input + n, m_inputCount - n);
    m_inputCount -= n;
}

// The destination is ignored, as a connection has just one peer.
NLX_Status NLX_TransportListen::Write(const uint8_t* bytes, uint32_t& count, const NLX_Address*) {
    return WriteStream(m_connection.get(), bytes, count, nullptr);
}

NLX_Status NLX_TransportListen::Read(uint8_t* bytes, uint32_t& count, NLX_Address& source) {
    return ReadStream(m_connection.get(), bytes, count, source);
}

// Writes without waiting for an answer. The attempt is counted before the connection is checked,
// so a message without a controller also uses up its tries.
NLX_Status NLX_TransportListen::SendMessage(NLX_MessagePhysical* message) {
    if (!message->CanResend())
        return NLX_STATUS_COM_MESSAGE_NOT_SENT;
    message->CountAttempt();
    if (!m_connection) {
        NLX_LOG(NLX_LOG_ERROR, L"%S - No controller connected; message %d not sent", GetName(),
                message->GetMessageId());
        return NLX_STATUS_COM_MESSAGE_NOT_SENT;
    }
    for (;;) {
        NLX_Status status = message->GenerateRawSendBuffer();
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        // An empty buffer ends a message sent in several pieces; this way out skips the callback
        // below.
        if (message->GetRawLength() == 0)
            return NLX_STATUS_OK;
        status = WriteMessage(message);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        // A response is generated and written once, then reported to its callback.
        if (message->IsResponse())
            break;
    }
    message->NotifyCallback(0, 100, NLX_STATUS_OK);
    return NLX_STATUS_OK;
}
