#pragma once
// The file transfers of the maker's protocol: a file of the device written
// (or erased) and committed to flash, or read into memory and handed to the
// device object. Each file operation is one child message (8199) whose
// frame the sequence builds itself.
//
// The buffer write's request arguments: 0 the operation (1 write, 8 erase),
// 1 the file type id, 2 the flags (NLX_KVX_BUFFER_WRITE_*), 3 the buffer
// (an NLX_Buffer object, taken over; none for an erase). The buffer read's:
// 0 the file type id, 1 the operations-log type (file type 73 only).

#include <cstdint>
#include <memory>

#include "camera/CameraCommParams.h"
#include "core/Address.h"
#include "core/Buffer.h"
#include "core/Timestamp.h"
#include "kvxprotocol/MessageSequenceKvx.h"

class NLX_Camera;
class NLX_MessageKvx;

inline constexpr uint32_t NLX_KVX_BUFFER_WRITE_REBOOT_FIRST = 1;  // into the boot loader, forced
inline constexpr uint32_t NLX_KVX_BUFFER_WRITE_REBOOT_APPLICATION = 2;
inline constexpr uint32_t NLX_KVX_BUFFER_WRITE_REBOOT_BOOT_LOADER = 4;  // when 2 is clear
inline constexpr uint32_t NLX_KVX_BUFFER_WRITE_FORCE_REBOOT = 8;
inline constexpr uint32_t NLX_KVX_BUFFER_WRITE_KEEP_TCP = 16;

inline constexpr uint32_t NLX_KVX_WRITE_CHUNK_MAX = 1448;
inline constexpr uint32_t NLX_KVX_READ_CHUNK_MAX = 1024;
// What a frame around the data takes of the Ethernet MTU.
inline constexpr uint32_t NLX_KVX_MTU_OVERHEAD = 84;

// The bytes of the next chunk: those left, at most the maximum and, with an
// MTU above the overhead, at most MTU - overhead.
uint32_t NLX_KvxChunkSize(uint32_t left, uint32_t maximum, uint32_t mtu);

// File requests on a child message (8199) of the sequence's device: the
// frame header, message type 4 and the operation's fields.
namespace NLX_KvxFileRequest {
NLX_Status OpenWrite(NLX_MessageKvx& m, uint32_t fileType, uint32_t size);
NLX_Status OpenErase(NLX_MessageKvx& m, uint32_t fileType);
// The operations-log type goes out for file type 73 only.
NLX_Status OpenRead(NLX_MessageKvx& m, uint32_t fileType, uint32_t logType);
// The data is taken from the buffer's read position.
NLX_Status Write(NLX_MessageKvx& m, uint32_t handle, uint32_t address, NLX_Buffer& data,
                 uint32_t size);
NLX_Status Read(NLX_MessageKvx& m, uint32_t handle, uint32_t address, uint32_t size);
NLX_Status Commit(NLX_MessageKvx& m, uint32_t handle);
NLX_Status Close(NLX_MessageKvx& m, uint32_t handle);
}  // namespace NLX_KvxFileRequest

// A device linked over plain TCP gets its transfers over UDP at the
// protocol's port: the TCP link is put aside and a UDP link attached for
// the transfer, and the TCP link comes back on Restore (also from the
// destructor). A TLS link is never switched.
class NLX_KvxUdpSwitch {
  public:
    NLX_KvxUdpSwitch() = default;
    NLX_KvxUdpSwitch(const NLX_KvxUdpSwitch&) = delete;
    NLX_KvxUdpSwitch& operator=(const NLX_KvxUdpSwitch&) = delete;
    ~NLX_KvxUdpSwitch() { Restore(); }

    // Whether the message's link is plain TCP.
    static bool Applies(const NLX_Message& message);
    // Logs the switch, makes and attaches the UDP link (101 when it cannot
    // be made, 102 without a camera).
    NLX_Status Begin(NLX_Message& message);
    void Restore();
    bool IsActive() const { return m_camera != nullptr; }

  private:
    NLX_Camera* m_camera = nullptr;
    std::unique_ptr<NLX_CameraTransportLink> m_saved;
    NLX_Address m_savedAddress;
};

class NLX_MessageSequenceKvxFileBase : public NLX_MessageSequenceKvx {
  protected:
    // A file request child; 'build' writes its frame.
    NLX_Status CreateFileRequest(const std::function<NLX_Status(NLX_MessageKvx&)>& build,
                                 NLX_Message*& out);
    // The Ethernet MTU of the device properties (0 when unknown).
    uint32_t DeviceMtu() const;
    NLX_Camera* Camera() const;
    // Logs a failed close; the close's failure is not the run's.
    void CheckClose() const;
    // Handle, start address, size and status of an open's answer.
    NLX_Status TakeOpenAnswer();

    uint32_t m_handle = 0;
    uint32_t m_startAddress = 0;
    uint32_t m_size = 0;
    NLX_Status m_openStatus = NLX_STATUS_OK;
    uint32_t m_address = 0;
    uint32_t m_chunk = 0;
};

class NLX_MessageSequenceKvxBufferWrite : public NLX_MessageSequenceKvxFileBase {
  public:
    ~NLX_MessageSequenceKvxBufferWrite() override;
    NLX_Status RunStep() override;

    static constexpr uint32_t kKeepAliveMs = 60000;
    static constexpr uint32_t kCommitTimeOutWindowMs = 90000;

  private:
    NLX_Status Perform(int32_t step, StepOutcome& out);
    NLX_Status ReadArguments(StepOutcome& out);
    NLX_Status SendChunk(StepOutcome& out);
    NLX_Status PollCommit();
    NLX_Status EndAfterClose();
    NLX_Status SendReboot(StepOutcome& out);
    int32_t WriteScale() const;
    static void OnRebootProgress(void* context, NLX_Status status, int32_t step, uint32_t elapsedMs,
                                 int32_t percent);

    std::unique_ptr<NLX_Buffer> m_buffer;
    uint32_t m_operation = 0;
    uint32_t m_fileType = 0;
    uint32_t m_flags = 0;
    NLX_TickTimer m_tick;
    NLX_KvxUdpSwitch m_switch;
    NLX_Status m_commitFailure = NLX_STATUS_OK;
    uint32_t m_lastPercent = 0;
    bool m_keepAlive = false;
    NLX_MessageCallbackPfn m_rebootCallback{&OnRebootProgress};
};

class NLX_MessageSequenceKvxBufferRead : public NLX_MessageSequenceKvxFileBase {
  public:
    NLX_Status RunStep() override;

  private:
    NLX_Status Perform(int32_t step, StepOutcome& out);
    NLX_Status TakeChunk();
    NLX_Status Deliver();
    NLX_Status UnpackConfiguration();

    uint32_t m_fileType = 0;
    std::unique_ptr<NLX_BufferRam> m_data;
};
