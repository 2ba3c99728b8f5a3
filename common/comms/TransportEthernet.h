#pragma once
// The network links under NLX_Transport: datagrams over one UDP socket
// (NLX_TransportEthernet), and one TCP connection, plain or TLS
// (NLX_TransportEthernetTcp).

#include <functional>
#include <memory>

#include "comms/IoHandleSocket.h"
#include "comms/IoHandleSocketTls.h"
#include "comms/Transport.h"

class NLX_TransportEthernet : public NLX_Transport {
  public:
    NLX_TransportEthernet();
    ~NLX_TransportEthernet() override;

    const NLX_IoHandleSocket& GetSocket() const { return m_socket; }

  protected:
    NLX_Status Connect(const NLX_Address& address, NLX_MessagePhysical* message) override;
    NLX_Status Disconnect() override;
    NLX_Status PrepareDisconnect() override { return SignalWakeup(); }
    NLX_Status WaitForInput(uint32_t waitMs, bool& readable) override;
    NLX_Status Write(const uint8_t* bytes, uint32_t& count,
                     const NLX_Address* destination) override;
    // Replies to a unicast request count only from the address and port it
    // went to; datagrams from elsewhere are logged and dropped (count 0).
    NLX_Status Read(uint8_t* bytes, uint32_t& count, NLX_Address& source) override;
    uint32_t GetReadSlice() const override { return m_socket.GetReceiveSlice(); }
    NLX_Status ReadSlice(uint8_t* bytes, uint32_t& count, NLX_Address& source) override;

  private:
    // Drops a datagram from another sender than the request's (count 0).
    void CheckSender(uint32_t& count, NLX_Address& source);

    NLX_IoHandleSocket m_socket;
    NLX_Address m_lastDestination;
};

class NLX_TransportEthernetTcp : public NLX_Transport {
  public:
    // Kind NLX_TRANSPORT_TCP or NLX_TRANSPORT_TCP_TLS.
    explicit NLX_TransportEthernetTcp(int32_t kind = NLX_TRANSPORT_TCP);
    ~NLX_TransportEthernetTcp() override;

    // Called with each fresh TLS context before the handshake, after the
    // trust store (NLX_TlsSharedContext::AddTrustStore) is in it, so that the
    // owner can add trusted certificates of its own (or, logged on every
    // connection, turn verification off). Set before the thread starts.
    using TlsSetup = std::function<NLX_Status(NLX_TlsSharedContext&)>;
    void SetTlsSetup(TlsSetup setup) { m_tlsSetup = std::move(setup); }

    // The connection's socket, null while not connected; read it on the link
    // thread, or once a message sent over the connection has completed.
    const NLX_IoHandleSocket* GetSocket() const { return m_socket.get(); }

  protected:
    NLX_Status Connect(const NLX_Address& address, NLX_MessagePhysical* message) override;
    NLX_Status Disconnect() override;
    NLX_Status PrepareDisconnect() override { return SignalWakeup(); }
    NLX_Status WaitForInput(uint32_t waitMs, bool& readable) override;
    void ArmIdleRead(NLX_SelectEventList& list) override;
    void HandleIdleRead(NLX_SelectEventList& list) override;
    NLX_Status Write(const uint8_t* bytes, uint32_t& count,
                     const NLX_Address* destination) override;
    NLX_Status Read(uint8_t* bytes, uint32_t& count, NLX_Address& source) override;
    uint32_t GetReadSlice() const override { return m_socket ? m_socket->GetReceiveSlice() : 0; }
    NLX_Status ReadSlice(uint8_t* bytes, uint32_t& count, NLX_Address& source) override;

  private:
    NLX_Status MakeSocket(int32_t kind);
    void DisableDelayedSends();
    NLX_Status WaitForConnect(NLX_MessagePhysical* message, uint32_t timeoutMs);
    NLX_Status FailConnect(const NLX_Address& address, NLX_Status status);

    std::unique_ptr<NLX_TlsSharedContext> m_tlsContext;
    std::unique_ptr<NLX_IoHandleSocket> m_socket;
    TlsSetup m_tlsSetup;
};
