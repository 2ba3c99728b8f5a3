#pragma once
// The device side of a TCP link: the transport listens on a local address and
// takes one controller connection at a time (a newer one replaces the older).
// Its link thread reads requests rather than responses: every frame that
// arrives is framed and parsed by a message that the factory makes for the
// reader's device, protocol and identifier, and handed to the handler, which
// answers by queueing messages on the transport. Queued messages are written
// to the connected controller as they are.

#include <atomic>
#include <cstdint>
#include <memory>

#include "comms/IoHandleSocket.h"
#include "comms/Transport.h"

class NLX_MessageDevice;

class NLX_TransportRequestHandler {
  public:
    virtual ~NLX_TransportRequestHandler() = default;
    // One request read from the controller, on the link thread. The handler
    // owns it (Release); its address is the controller's.
    virtual void OnRequest(NLX_Transport* transport, NLX_MessagePhysical* request) = 0;
};

class NLX_TransportListen : public NLX_Transport {
  public:
    NLX_TransportListen();
    ~NLX_TransportListen() override;

    // Both before Start. Opens the socket on the local address (port 0: a
    // free one) and listens: 0 or the socket's failure.
    NLX_Status Listen(const NLX_Address& local);
    // The messages that frame and parse the requests, and where they go.
    void SetRequestReader(NLX_MessageDevice* device, int32_t protocol, int32_t messageId,
                          NLX_TransportRequestHandler* handler);

    // The address and port listened on (the empty address before Listen).
    NLX_Address GetListenAddress() const { return m_listenAddress; }
    uint32_t GetAcceptedCount() const { return m_accepted.load(); }

  protected:
    // Never connects out: a message goes to the controller that is connected.
    NLX_Status Connect(const NLX_Address& address, NLX_MessagePhysical* message) override;
    // Closes the controller's connection; the socket keeps listening.
    NLX_Status Disconnect() override;
    NLX_Status PrepareDisconnect() override { return SignalWakeup(); }
    NLX_Status WaitForInput(uint32_t waitMs, bool& readable) override;
    void ArmIdleRead(NLX_SelectEventList& list) override;
    void HandleIdleRead(NLX_SelectEventList& list) override;
    NLX_Status Write(const uint8_t* bytes, uint32_t& count,
                     const NLX_Address* destination) override;
    NLX_Status Read(uint8_t* bytes, uint32_t& count, NLX_Address& source) override;
    // A controller may stay quiet for as long as it likes.
    void CheckIdleTimeout(uint32_t) override {}
    // Writes to the connected controller; 305 (not sent) without one.
    NLX_Status SendMessage(NLX_MessagePhysical* message) override;

  private:
    void AcceptController();
    void ReadRequests();
    // Frames the input: hands on every whole request, keeps a partial one.
    void FrameRequests();
    // Drops the first n bytes of the input.
    void DropInput(uint32_t n);

    NLX_IoHandleSocket m_listener;
    NLX_Address m_listenAddress;
    std::unique_ptr<NLX_IoHandleSocket> m_connection;
    std::atomic<uint32_t> m_accepted{0};
    NLX_MessageDevice* m_device = nullptr;
    int32_t m_protocol = -1;
    int32_t m_messageId = 0;
    NLX_TransportRequestHandler* m_handler = nullptr;
    uint8_t m_input[NLX_TRANSPORT_BUFFER_SIZE] = {};
    uint32_t m_inputCount = 0;
};
