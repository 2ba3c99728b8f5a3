#pragma once
// The sequences of a device behind the maker's CAN bridge. Such a device is
// up to four boards on one link (the interface board, a motor board, a
// camera board with its camera block, a video interface board): the model
// read asks each board, positions are split between the motor board and
// the camera block, camera operations are forwarded to the block's own
// sequences, and firmware goes to each board's CAN boot loader.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "core/Buffer.h"
#include "flash-image/FlashImage.h"
#include "kvxprotocol/MessageSequenceKvx.h"

class NLX_Camera;

// The base of the CAN sequences.
class NLX_MessageSequenceKvxCan : public NLX_MessageSequenceKvx {
  public:
    NLX_Status RunStep() override = 0;

  protected:
    // Replaces this sequence's values by the message's.
    NLX_Status CopyValues(const NLX_Message& from);
};

// Model, name and version of the interface board and the versions of the
// motor and camera boards behind it. Values: [model, name, interface
// version, motor board version, camera board version, video interface
// version].
class NLX_MessageSequenceKvxCanModelGet : public NLX_MessageSequenceKvxCan {
  public:
    NLX_Status RunStep() override;

  private:
    NLX_Status Perform(int32_t step, StepOutcome& out);
    NLX_Status AskBoard(int32_t board, StepOutcome& out);
    // A board's model, name and version from the finished Get.
    NLX_Status TakeBoard(uint32_t& model, std::wstring& name, std::wstring& version) const;
    NLX_Status TakeOtherBoard(const wchar_t* board, std::wstring& version);

    int32_t m_model = -1;
    std::wstring m_name;
    std::wstring m_interfaceVersion;
    std::wstring m_motorVersion;
    std::wstring m_cameraVersion;
    std::wstring m_videoInterfaceVersion;
};

// The device object's defaults for a CAN device; nothing is sent.
class NLX_MessageSequenceKvxCanDefaultsGet : public NLX_MessageSequenceKvxCan {
  public:
    NLX_Status RunStep() override;
};

// Axis commands in groups of four (axis, command, value, speed): pan and
// tilt go to the motor board, the lens and picture axes to the camera block.
class NLX_MessageSequenceKvxCanPositionListSet : public NLX_MessageSequenceKvxCan {
  public:
    NLX_Status RunStep() override;

  private:
    struct Slot {
        uint32_t command = 0;
        uint32_t value = 0;
        uint32_t speed = 0;
    };
    NLX_Status Perform(int32_t step, StepOutcome& out);
    NLX_Status ReadSlots();
    NLX_Status CreateMotorSet(NLX_Message*& out);
    NLX_Status CreateCameraSet(NLX_Message*& out);

    Slot m_slots[10];
};

// Runs the camera block's own sequence of the same identifier and hands on
// its values.
class NLX_MessageSequenceKvxCanCameraSequence : public NLX_MessageSequenceKvxCan {
  public:
    NLX_Status RunStep() override;
};

// The camera block's model code as a block camera type (255: unknown).
class NLX_MessageSequenceKvxCanBlockCameraTypeGet : public NLX_MessageSequenceKvxCan {
  public:
    NLX_Status RunStep() override;

  private:
    uint32_t m_type = 255;
};

// One file of a flash image on one board, through the board's CAN boot
// loader: into the boot loader, hello, start record, packets of 8 bytes,
// reboot, and a search for the board. Request arguments: [1] the file type
// (78 to 81), [2] the buffer of a flash image holding it (taken over).
class NLX_MessageSequenceKvxCanFileInstall : public NLX_MessageSequenceKvxCan {
  public:
    ~NLX_MessageSequenceKvxCanFileInstall() override;
    NLX_Status RunStep() override;

    static constexpr uint32_t kHelloWindowMs = 5000;
    static constexpr uint32_t kHelloPauseMs = 500;
    static constexpr uint32_t kPacketSize = 8;
    static constexpr uint32_t kSearchRetries = 10;

  private:
    NLX_Status Perform(int32_t step, StepOutcome& out);
    NLX_Status Prepare(StepOutcome& out);
    NLX_Status TakeHello(StepOutcome& out);
    NLX_Status SendStart(StepOutcome& out);
    NLX_Status TakeStart();
    NLX_Status SendPacket(StepOutcome& out);
    NLX_Status TakePacket();
    NLX_Status SendHello(StepOutcome& out);
    NLX_Status TakeSearchHello(bool afterFailure);
    NLX_Status Finish(StepOutcome& out);
    // The boot loader's answer byte of the finished child.
    NLX_Status AnswerByte(uint32_t& value) const;

    uint32_t m_fileType = 0;
    std::unique_ptr<NLX_BufferRam> m_file;
    uint32_t m_fileSize = 0;
    uint32_t m_remaining = 0;
    int32_t m_board = -1;
    uint32_t m_node = 0;
    bool m_failed = false;
    bool m_lost = false;  // written, but the board was never found again
    uint32_t m_searchRetries = 0;
};

// Every board's files from one multi-board flash image, one file install at
// a time in the order the device's model needs. Request arguments: [1] the
// file code (9), [2] the image's buffer (taken over).
class NLX_MessageSequenceKvxCanFileInstallMulti : public NLX_MessageSequenceKvxCan {
  public:
    ~NLX_MessageSequenceKvxCanFileInstallMulti() override;
    NLX_Status RunStep() override;

  private:
    NLX_Status Perform(int32_t step, StepOutcome& out);
    NLX_Status Prepare();
    NLX_Status SendNext(StepOutcome& out);
    NLX_Status CreateInstall(uint32_t fileType, NLX_Message*& out);
    static void OnChildProgress(void* context, NLX_Status status, int32_t step, uint32_t elapsedMs,
                                int32_t percent);

    NLX_FlashImageFile m_image;
    std::unique_ptr<NLX_Buffer> m_source;
    std::deque<uint32_t> m_queue;
    uint32_t m_current = 0;
    uint32_t m_done = 0;
    uint32_t m_total = 0;
    NLX_MessageCallbackPfn m_forward{&OnChildProgress};
};

// Creates the CAN sequence of an identifier; the others go to the maker's
// protocol's sequence factory.
NLX_Status NLX_CreateMessageSequenceKvxCan(int32_t messageId, NLX_Message*& out);
