#pragma once
// Installs a list of files on a device of the maker's network line in one
// operation: one single-file install per file without its own reboot, the
// configuration upgraded after a boot loader went onto an old device, one
// reboot before a child application that follows other files, and at the
// end one reboot into the application and the read-back of every version.
//
// Request arguments: 0 the options (1: skip each file's version check),
// then per file an install file code and the file's NLX_Buffer object
// (taken over). Response value on success: 1 when any file was installed.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Address.h"
#include "core/Buffer.h"
#include "core/Version.h"
#include "kvxprotocol/MessageSequenceKvx.h"

class NLX_Camera;
class NLX_NetworkInterfaceList;

// The file type id of an install file code; false for a code outside the
// table.
bool NLX_KvxInstallFileType(uint32_t code, uint32_t& fileType);

// Where the mode set looks for a device after its final reboot: nothing
// while the device stays reachable where it is, else its configured address
// (at the maker-protocol port unless the link uses the transfers' port) and,
// when its MAC is known, a broadcast that carries the MAC as its filter.
struct NLX_KvxRebootSearch {
    NLX_Address current;  // the link's address
    bool fixedAddress = false;
    NLX_Address configured;  // the device's configured address
    int32_t configuredPort = 0;
    NLX_MacAddress mac;
};
std::vector<NLX_Address> NLX_KvxRebootSearchAddresses(const NLX_KvxRebootSearch& device,
                                                      const NLX_NetworkInterfaceList& local);

class NLX_MessageSequenceKvxFileInstallMulti : public NLX_MessageSequenceKvx {
  public:
    ~NLX_MessageSequenceKvxFileInstallMulti() override;
    NLX_Status RunStep() override;

  private:
    struct Installed {
        std::wstring version;
        std::wstring name;
    };

    NLX_Status Perform(int32_t step, StepOutcome& out);
    NLX_Status TakeDeviceState();
    NLX_Status PrepareFile();
    NLX_Status SendInstall(StepOutcome& out);
    NLX_Status TakeInstall();
    void AfterInstall();
    NLX_Status SendConfigurationUpgrade(StepOutcome& out);
    NLX_Status TakeConfigurationUpgrade();
    NLX_Status SendFinalReboot(StepOutcome& out);
    NLX_Status VerifyVersions();
    NLX_Status Finish(StepOutcome& out);
    NLX_Status CreateReboot(bool withCallback, NLX_Message*& out);
    void NextFile();
    NLX_Camera* Camera() const;
    static void OnInstallProgress(void* context, NLX_Status status, int32_t step,
                                  uint32_t elapsedMs, int32_t percent);
    static void OnRebootProgress(void* context, NLX_Status status, int32_t step, uint32_t elapsedMs,
                                 int32_t percent);

    std::unique_ptr<NLX_Buffer> m_buffer;
    uint32_t m_options = 0;
    std::map<uint32_t, Installed> m_installed;
    uint32_t m_fileType = 0;
    uint32_t m_fileIndex = 0;
    uint32_t m_fileCount = 0;
    bool m_old = false;
    bool m_anythingInstalled = false;
    bool m_rebootedBetween = false;
    bool m_mismatch = false;
    NLX_MessageCallbackPfn m_installCallback{&OnInstallProgress};
    NLX_MessageCallbackPfn m_rebootCallback{&OnRebootProgress};
};
