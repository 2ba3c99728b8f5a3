/*
 * Opens a serial line as a raw byte pipe and runs the transport's link over it. NLX_OpenSerialLine
 * opens and configures the device, and Connect keeps the descriptor in m_port, where -1 means
 * closed. Input passes through m_serialBuffer: WaitForInput waits for the port and fills the
 * buffer, then Read takes bytes from its front and refills it. Write goes straight to the port and
 * waits when the driver has no room. Disconnect closes the port and empties the buffer, so a new
 * connection starts without old bytes.
 */
#include "comms/TransportSerial.h"

// termios2 (any baud rate) through the kernel's own structures; glibc's
// <termios.h> cannot be included beside them.
#include <asm/termbits.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "comms/TransportEthernet.h"
#include "core/Clock.h"
#include "core/Log.h"
#include "core/SourceFile.h"

namespace {

// Budget for one whole Write call, however many partial writes it takes.
constexpr uint32_t kWriteTimeoutMs = 5000;

// Gives an empty string when the system has no text for the error; OpenPort then logs the number
// instead.
std::wstring ErrorText(int error) {
    std::wstring text;
    if (NLX_GetSystemErrorText(error, text) != NLX_STATUS_OK)
        text.clear();
    return text;
}

// Values other than 5, 6 and 7 give eight data bits.
tcflag_t ByteSizeFlag(int32_t bits) {
    switch (bits) {
        case 5:
            return CS5;
        case 6:
            return CS6;
        case 7:
            return CS7;
        default:
            return CS8;
    }
}

}  // namespace

// Reads the current settings first and changes the speed alone, so parity, byte size and the rest
// survive. A baud rate of zero or below is refused.
NLX_Status NLX_SetSerialBaudRate(int descriptor, int32_t baud) {
    termios2 line = {};
    if (ioctl(descriptor, TCGETS2, &line) != 0 || baud <= 0)
        return NLX_FAIL(NLX_STATUS_INTERNAL_ERROR);
    // CBAUD is a field of several bits, so it is cleared before BOTHER goes in. BOTHER makes the
    // kernel take the speed from c_ispeed and c_ospeed, which is how a rate without a constant of
    // its own, such as 250000, can be set.
    line.c_cflag &= ~CBAUD;
    line.c_cflag |= BOTHER;
    line.c_ispeed = static_cast<speed_t>(baud);
    line.c_ospeed = static_cast<speed_t>(baud);
    if (ioctl(descriptor, TCSETS2, &line) != 0)
        return NLX_FAIL(NLX_STATUS_INTERNAL_ERROR);
    return NLX_STATUS_OK;
}

NLX_TransportSerial::NLX_TransportSerial() : NLX_Transport(NLX_TRANSPORT_SERIAL) {
    std::memset(m_serialBuffer, 0, sizeof(m_serialBuffer));
}

// The thread has to end here, while the buffer and this class's overrides still exist; after this
// destructor they are gone.
NLX_TransportSerial::~NLX_TransportSerial() {
    StopLinkThread();
}

namespace {

NLX_Status OpenPort(const NLX_Address& address, int& port) {
    const std::string& path = address.GetNarrowText();
    // O_NOCTTY keeps the line from becoming the process's controlling terminal, O_NONBLOCK stops
    // open from waiting for a carrier, and O_CLOEXEC keeps the descriptor out of programs started
    // later.
    port = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    int error = port == -1 ? errno : 0;
    // No sharing: a second opener of the line is refused.
    if (port != -1 && flock(port, LOCK_EX | LOCK_NB) != 0) {
        // Stands in for the error of flock, so that the log below gives the "in use" hint.
        error = EBUSY;
        close(port);
        port = -1;
    }
    if (port != -1)
        return NLX_STATUS_OK;
    const std::wstring text = ErrorText(error);
    if (!text.empty())
        NLX_LOG(NLX_LOG_ERROR, L"Opening %S failed with Windows Error (%S)", address.GetText(),
                text);
    else
        NLX_LOG(NLX_LOG_ERROR, L"Opening %S failed with Windows Error (%d)", address.GetText(),
                error);
    if (error == ENOENT || error == ENXIO || error == ENODEV)
        NLX_LOG(NLX_LOG_ERROR,
                L"          A likely cause is that the Serial port does not exist on your "
                L"computer.");
    else if (error == EBUSY || error == EACCES || error == EPERM)
        NLX_LOG(NLX_LOG_ERROR,
                L"          A likely cause is that the Serial port is in use by another program.");
    return NLX_FAIL(NLX_STATUS_COM_OPEN_FAILED);
}

NLX_Status ConfigureLine(int port, const NLX_Address& address, int32_t& baud) {
    termios2 line = {};
    if (ioctl(port, TCGETS2, &line) != 0) {
        NLX_LOG(NLX_LOG_ERROR, L"GetCommState failed with error %d", errno);
        return NLX_FAIL(NLX_STATUS_INTERNAL_ERROR);
    }
    // Parity -1 and stop bits 0 match no branch below, so with these values the line keeps its own
    // setting. Byte size has no such value, because CSIZE is cleared and set anew.
    int32_t bits = 8, parity = -1, stopBits = 0;
    address.GetBaudRate(baud);
    address.GetByteSize(bits);
    address.GetParity(parity);
    address.GetStopBits(stopBits);
    // Raw binary line: no echo, no line editing, no character translation,
    // no software or hardware flow control.
    line.c_iflag &=
        ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY | INPCK);
    line.c_oflag &= ~OPOST;
    line.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    line.c_cflag &= ~(CSIZE | CRTSCTS);
    line.c_cflag |= ByteSizeFlag(bits) | CREAD | CLOCAL;
    // 0 is no parity, 1 odd, 2 even. Input checking (INPCK) was cleared above and comes back only
    // together with a parity bit.
    if (parity == 0) {
        line.c_cflag &= ~(PARENB | PARODD);
    } else if (parity == 1 || parity == 2) {
        line.c_cflag |= PARENB;
        line.c_iflag |= INPCK;
        if (parity == 1)
            line.c_cflag |= PARODD;
        else
            line.c_cflag &= ~PARODD;
    }
    if (stopBits == 1)
        line.c_cflag &= ~CSTOPB;
    else if (stopBits == 2 || stopBits == 3)
        line.c_cflag |= CSTOPB;  // Linux has no one and a half stop bits
    // Zero leaves the line at the speed it already had.
    if (baud > 0) {
        line.c_cflag &= ~CBAUD;
        line.c_cflag |= BOTHER;
        line.c_ispeed = static_cast<speed_t>(baud);
        line.c_ospeed = static_cast<speed_t>(baud);
    }
    // With both at zero a read returns at once with whatever is there, even nothing. FillBuffer
    // therefore takes a read of 0 bytes as "no data yet".
    line.c_cc[VMIN] = 0;
    line.c_cc[VTIME] = 0;
    termios2 applied = {};
    // TCSETS2 can succeed without applying every setting, so the settings are read back and
    // compared.
    if (ioctl(port, TCSETS2, &line) != 0 || ioctl(port, TCGETS2, &applied) != 0) {
        NLX_LOG(NLX_LOG_ERROR, L"SetCommState failed with error %d", errno);
        return NLX_FAIL(NLX_STATUS_INTERNAL_ERROR);
    }
    // A driver that drops a setting silently (a pseudo-terminal drops parity
    // and byte size) would give a line that garbles every frame.
    const tcflag_t checked = CSIZE | PARENB | PARODD | CSTOPB;
    if ((applied.c_cflag & checked) != (line.c_cflag & checked)) {
        NLX_LOG(NLX_LOG_ERROR, L"SetCommState failed with error %d", EINVAL);
        return NLX_FAIL(NLX_STATUS_INTERNAL_ERROR);
    }
    // DTR and RTS on, as the line's far end expects of a controller.
    int lines = TIOCM_DTR | TIOCM_RTS;
    ioctl(port, TIOCMBIS, &lines);  // a pseudo-terminal has no modem lines
    return NLX_STATUS_OK;
}

}  // namespace

NLX_Status NLX_OpenSerialLine(const NLX_Address& address, int& descriptor, int32_t& baud) {
    baud = 0;
    NLX_Status status = OpenPort(address, descriptor);
    if (status == NLX_STATUS_OK)
        status = ConfigureLine(descriptor, address, baud);
    // OpenPort leaves -1 when it fails, so this closes a port that opened but could not be
    // configured. Closing also gives up the lock, and the line can be opened again.
    if (status != NLX_STATUS_OK && descriptor != -1) {
        close(descriptor);
        descriptor = -1;
    }
    return status;
}

NLX_Status NLX_TransportSerial::Connect(const NLX_Address& address, NLX_MessagePhysical*) {
    int32_t baud = 0;
    NLX_Status status = NLX_OpenSerialLine(address, m_port, baud);
    if (status != NLX_STATUS_OK) {
        Disconnect();
        NLX_LOG(NLX_LOG_ERROR, L"Can't open %S to control the Camera", address.GetText());
        SetConnected(false);
        return status;
    }
    // Bytes left from an earlier connection must not be framed as part of this one.
    m_serialCount = 0;
    // Read reports this address as the source, since serial bytes carry no sender.
    SetLinkAddress(address);
    NLX_LOG(NLX_LOG_EVENT, L"Opened %S at %d baud to control the Camera", address.GetText(), baud);
    SetConnected(true);
    return NLX_STATUS_OK;
}

// May be called with the port already closed, as Connect does after a failed open; the counter and
// the common state are reset all the same.
NLX_Status NLX_TransportSerial::Disconnect() {
    if (m_port != -1) {
        NLX_LOG(NLX_LOG_EVENT, L"Disconnecting from Camera");
        close(m_port);
        m_port = -1;
    }
    m_serialCount = 0;
    DisconnectCommon();
    return NLX_STATUS_OK;
}

NLX_Status NLX_TransportSerial::WriteMessage(NLX_MessagePhysical* message) {
    NLX_Status status = NLX_Transport::WriteMessage(message);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}

// On entry count is the number of bytes to send; on return, failures included, it is the number
// the port took.
NLX_Status NLX_TransportSerial::Write(const uint8_t* bytes, uint32_t& count, const NLX_Address*) {
    const uint32_t asked = count;
    count = 0;
    if (m_port == -1)
        return NLX_FAIL(NLX_STATUS_INTERNAL_ERROR);
    const uint32_t start = NLX_ClockTicks();
    while (count < asked) {
        ssize_t n = write(m_port, bytes + count, asked - count);
        if (n > 0) {
            count += static_cast<uint32_t>(n);
            continue;
        }
        // A write of 0 bytes is handled like a full driver buffer: wait and try again.
        const int error = n < 0 ? errno : EAGAIN;
        if (error != EAGAIN && error != EWOULDBLOCK && error != EINTR) {
            NLX_LOG(NLX_LOG_ERROR, L"%S - Message write failed with error %S (%u)", GetName(),
                    ErrorText(error), static_cast<uint32_t>(error));
            return NLX_FAIL(NLX_STATUS_INTERNAL_ERROR);
        }
        // The unsigned difference stays right when the 32-bit tick counter wraps.
        const uint32_t spent = NLX_ClockTicks() - start;
        if (spent >= kWriteTimeoutMs || IsShutdownRequested()) {
            NLX_LOG(NLX_LOG_ERROR, L"%S - Write time out", GetName());
            return NLX_FAIL(NLX_STATUS_TIME_OUT);
        }
        // Waiting on the wake-up event too lets PrepareDisconnect cut the wait short; the next
        // round then sees the shutdown request.
        NLX_SelectEventList list;
        list.AddHandle(GetWakeupEvent().GetHandle(), 0);
        list.AddSocket(m_port, NLX_SELECT_WRITE | NLX_SELECT_ERRORS);
        // Split into seconds and microseconds: with 1800 ms spent, 3200 are left, which gives 3
        // and 200000.
        const uint32_t left = kWriteTimeoutMs - spent;
        if (list.Wait(NLX_WaitTime{static_cast<int32_t>(left / 1000),
                                   static_cast<int32_t>((left % 1000) * 1000)}) == NLX_STATUS_OK &&
            list.IsSignalled(GetWakeupEvent().GetHandle())) {
            // Left signalled, the event would end the next wait at once and turn this loop into a
            // busy one.
            GetWakeupEvent().Consume();
            NLX_LOG(NLX_LOG_DEV, L"%S - Wake up event", GetName());
        }
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_TransportSerial::FillBuffer() {
    if (m_port == -1)
        return NLX_FAIL(NLX_STATUS_INTERNAL_ERROR);
    // With a full buffer nothing is read; the bytes stay in the kernel until Read makes room.
    const uint32_t room = NLX_TRANSPORT_BUFFER_SIZE - m_serialCount;
    if (room == 0)
        return NLX_STATUS_OK;
    ssize_t n = read(m_port, m_serialBuffer + m_serialCount, room);
    if (n > 0) {
        m_serialCount += static_cast<uint32_t>(n);
        return NLX_STATUS_OK;
    }
    if (n == 0 || errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
        return NLX_STATUS_OK;
    NLX_LOG(NLX_LOG_ERROR, L"Serial message read failed with error %d", errno);
    return NLX_FAIL(NLX_STATUS_INTERNAL_ERROR);
}

NLX_Status NLX_TransportSerial::WaitForInput(uint32_t waitMs, bool& readable) {
    // Buffered bytes count as input. Waiting on the port first could stall while data is already
    // in hand.
    readable = m_serialCount > 0;
    if (readable)
        return NLX_STATUS_OK;
    if (m_port == -1)
        return NLX_FAIL(NLX_STATUS_INTERNAL_ERROR);
    bool failed = false;
    NLX_Status status = WaitForLinkInput(m_port, waitMs, readable, failed);
    if (failed || status == NLX_STATUS_SOCKET_ERROR) {
        // A line whose far end went away (a hang-up) reads as a failed link.
        NLX_LOG(NLX_LOG_ERROR, L"%S - GetOverlappedResult failed: %S (%u), %u", GetName(),
                ErrorText(EIO), static_cast<uint32_t>(EIO), m_serialCount);
        return NLX_FAIL(NLX_STATUS_INTERNAL_ERROR);
    }
    if (status != NLX_STATUS_OK || !readable)
        return status;
    status = FillBuffer();
    if (status != NLX_STATUS_OK)
        return status;
    // The port may have been reported readable and still given nothing, so the answer comes from
    // the buffer.
    readable = m_serialCount > 0;
    return NLX_STATUS_OK;
}

NLX_Status NLX_TransportSerial::Read(uint8_t* bytes, uint32_t& count, NLX_Address& source) {
    const uint32_t n = std::min(count, m_serialCount);
    std::memcpy(bytes, m_serialBuffer, n);
    // Moves the rest to the front; the ranges can overlap, hence memmove. With 30 bytes buffered
    // and 10 asked for, 20 move down.
    std::memmove(m_serialBuffer, m_serialBuffer + n, m_serialCount - n);
    m_serialCount -= n;
    count = n;
    source = LinkAddress();
    return FillBuffer();
}
