#pragma once
// A serial line under NLX_Transport: termios on the Linux device named by
// the address, non-blocking reads and writes waited on through poll together
// with the thread's wake-up event.
//
// Line settings Linux cannot give: one and a half stop bits (two are used),
// and the Windows-only flags (continue on XOFF, error and null characters)
// have no termios form. Non-standard baud rates go through termios2 (BOTHER)
// and are refused where the driver refuses them.

#include <cstdint>

#include "comms/Transport.h"

class NLX_TransportSerial : public NLX_Transport {
  public:
    NLX_TransportSerial();
    ~NLX_TransportSerial() override;

  protected:
    NLX_Status Connect(const NLX_Address& address, NLX_MessagePhysical* message) override;
    NLX_Status Disconnect() override;
    NLX_Status PrepareDisconnect() override { return SignalWakeup(); }
    NLX_Status WriteMessage(NLX_MessagePhysical* message) override;
    NLX_Status WaitForInput(uint32_t waitMs, bool& readable) override;
    NLX_Status Write(const uint8_t* bytes, uint32_t& count,
                     const NLX_Address* destination) override;
    NLX_Status Read(uint8_t* bytes, uint32_t& count, NLX_Address& source) override;

  private:
    // Reads what the port holds into the serial buffer: 0 or 100.
    NLX_Status FillBuffer();

    int m_port = -1;
    uint8_t m_serialBuffer[NLX_TRANSPORT_BUFFER_SIZE];
    uint32_t m_serialCount = 0;
};

// Opens the serial line of the address for this process alone (non-blocking,
// raw, with the address's line settings; DTR and RTS on): 0 with the open
// descriptor and the baud rate set (0: the line's own), or the failure
// (logged) with the descriptor -1.
NLX_Status NLX_OpenSerialLine(const NLX_Address& address, int& descriptor, int32_t& baud);

// Applies a baud rate to the open line, standard or not: 0 or 100.
NLX_Status NLX_SetSerialBaudRate(int descriptor, int32_t baud);
