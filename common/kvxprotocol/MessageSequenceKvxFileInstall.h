#pragma once
// Installs one file of a flash image on a device of the maker's network
// line: the version check, the reboot into the boot loader, erase and write
// through the buffer write, the reboot into the application and the
// read-back of the versions.
//
// Request arguments: 0 the file type id, 1 the image (an NLX_Buffer object,
// taken over), 2 the options (NLX_KVX_INSTALL_*). Response values on
// success: the expected version text, the file type name, and 1 when a file
// was written (0 when the device had the version already).

#include <cstdint>
#include <memory>
#include <string>

#include "core/Buffer.h"
#include "core/Version.h"
#include "kvxprotocol/MessageSequenceKvx.h"
#include "kvxprotocol/MessageSequenceKvxBuffer.h"

inline constexpr uint32_t NLX_KVX_INSTALL_SKIP_VERSION_CHECK = 1;
inline constexpr uint32_t NLX_KVX_INSTALL_NO_REBOOT = 2;
inline constexpr uint32_t NLX_KVX_INSTALL_NO_READ_BACK = 4;

class NLX_Camera;

// What the single and the multi-file install share.
// The child application's file types.
bool NLX_KvxIsChildFileType(uint32_t fileType);
// Boards of the second line whose boot loader version is not checked.
bool NLX_KvxIsUncheckedBootLoaderModel(int32_t model);
// Boards whose boot loader takes whole images and needs no reboot to be
// written.
bool NLX_KvxIsNoRebootModel(int32_t model);
// A boot loader (or configuration) from before 2011/09/27, which takes no
// whole images; an unset date counts as before.
bool NLX_KvxIsBeforeImageBootLoader(const NLX_Version& version);

class NLX_MessageSequenceKvxFileInstall : public NLX_MessageSequenceKvx {
  public:
    ~NLX_MessageSequenceKvxFileInstall() override;
    NLX_Status RunStep() override;

  private:
    NLX_Status Perform(int32_t step, StepOutcome& out);
    NLX_Status Prepare();
    NLX_Status PrepareWholeImage(const NLX_Version& application);
    NLX_Status PrepareBareFile();
    NLX_Status AskVersion(StepOutcome& out);
    NLX_Status CompareVersion();
    NLX_Status SwitchLink(StepOutcome& out);
    NLX_Status SendWrite(StepOutcome& out);
    NLX_Status SendReboot(StepOutcome& out);
    NLX_Status Verify();
    NLX_Status Finish(StepOutcome& out);
    NLX_Status CreateBufferWrite(uint32_t operation, uint32_t flags, NLX_Message*& out);
    NLX_Camera* Camera() const;
    static void OnWriteProgress(void* context, NLX_Status status, int32_t step, uint32_t elapsedMs,
                                int32_t percent);
    static void OnRebootProgress(void* context, NLX_Status status, int32_t step, uint32_t elapsedMs,
                                 int32_t percent);

    std::unique_ptr<NLX_Buffer> m_image;
    std::unique_ptr<NLX_BufferRam> m_work;
    std::unique_ptr<NLX_Buffer> m_savedImage;
    NLX_KvxUdpSwitch m_switch;
    uint32_t m_options = 0;
    NLX_Version m_expected;
    std::wstring m_typeName;
    uint32_t m_fileType = 0;
    bool m_written = false;
    bool m_bare = false;
    bool m_secondPass = false;
    uint32_t m_attempts = 0;
    bool m_skipReboot = false;
    NLX_MessageCallbackPfn m_writeCallback{&OnWriteProgress};
    NLX_MessageCallbackPfn m_rebootCallback{&OnRebootProgress};
};
