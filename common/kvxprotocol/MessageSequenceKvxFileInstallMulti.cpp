/*
 * Writes one or more flash files to a device in a single run, driven by an options value and pairs
 * of a file code and an image buffer. For each pair the device state is read, the file type is
 * chosen and the buffer goes to a child install that leaves rebooting to this sequence. On an old
 * device a boot loader file is followed by reading, converting and rewriting the configuration.
 * After the last pair the device is rebooted if needed, and the versions read back are compared
 * with those noted in m_installed. PrepareFile must run before SendInstall, since it fills
 * m_fileType and m_buffer.
 */
#include "kvxprotocol/MessageSequenceKvxFileInstallMulti.h"

#include <algorithm>
#include <initializer_list>
#include <new>
#include <string_view>

#include "camera/Camera.h"
#include "camera/CameraModels.h"
#include "camera/ConfigSavedDevice.h"
#include "comms/MessageFactory.h"
#include "comms/MessageIds.h"
#include "comms/NetworkInterface.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "deviceprops/DeviceProperties.h"
#include "kvxprotocol/KvxIds.h"
#include "kvxprotocol/MessageKvx.h"
#include "kvxprotocol/MessageSequenceKvxFileInstall.h"
#include "xml/XmlReader.h"

namespace {

// Steps run in number order unless a method calls GoTo, so a step that sends a message must stand
// directly before the one that takes its reply. kAfterInstall closes each file: it jumps to the
// configuration steps, to the next file's kReadState or to kFinalReboot.
enum MultiStep : int32_t {
    kReadState = 1,
    kTakeState = 2,
    kPrepare = 3,
    kInstall = 4,
    kInstallDone = 5,
    kAfterInstall = 6,
    kReadConfiguration = 7,
    kReadConfigurationDone = 8,
    kUpgrade = 9,
    kUpgradeDone = 10,
    kRebootBetween = 11,
    kRebootBetweenDone = 12,
    kFinalReboot = 13,
    kFinalRebootDone = 14,
    kReadBack = 15,
    kVerify = 16,
    kFinish = 17,
};

constexpr uint32_t kFileType75 = 75;
// A bit of this sequence's own options in argument 0. SendInstall translates it into the child's
// option, so the two sets of bits may differ even though both use 1 here.
constexpr uint32_t kOptionSkipVersionCheck = 1;

// Removes trailing blanks. For an empty or all-blank text the search gives npos, and npos + 1
// wraps to 0, so the whole text is erased. With two blanks after "1.2", the last other character
// is at 2 and erasing starts at 3.
std::wstring Trimmed(std::wstring text) {
    text.erase(text.find_last_not_of(L' ') + 1);
    return text;
}

// The local interface whose subnet holds the address.
bool InLocalSubnet(const NLX_Address& address, const NLX_NetworkInterfaceList& local) {
    return local.FindInterfaceFor(address) != nullptr;
}

}  // namespace

// Maps the file code of a request to the device's file type id. A code without a row, such as 4 or
// 0, returns false and leaves fileType untouched; PrepareFile relies on 0 being refused.
bool NLX_KvxInstallFileType(uint32_t code, uint32_t& fileType) {
    struct Row {
        uint32_t code;
        uint32_t fileType;
    };
    static const Row kRows[] = {
        {1, NLX_KMFTID_UBOOT},
        {2, NLX_KMFTID_UIMAGE},
        {3, NLX_KMFTID_RAM_DISK},
        {5, NLX_KMFTID_CONFIGURATION},
        {7, NLX_KMFTID_CHILD_APPLICATION},
        {9, kFileType75},
        {10, NLX_KMFTID_VIDEO_INTERFACE},
    };
    for (const Row& row : kRows) {
        if (row.code == code) {
            fileType = row.fileType;
            return true;
        }
    }
    return false;
}

// Lists extra addresses at which the device may answer after the reboot, when its configured
// address or port can differ from those in use now. An empty list means no extra place to look.
// The result depends on the arguments alone.
std::vector<NLX_Address> NLX_KvxRebootSearchAddresses(const NLX_KvxRebootSearch& device,
                                                      const NLX_NetworkInterfaceList& local) {
    std::vector<NLX_Address> out;
    const bool portChanged = device.current.GetPort() != NLX_KVX_UDP_PORT;
    const bool addressChanged = device.current.GetIpv4() != device.configured.GetIpv4();
    // When the current address is a broadcast it says nothing about the device's subnet, so the
    // configured address is tested instead, and that counts only if it is fixed. Otherwise the
    // current address itself must lie in a local subnet.
    const bool reachable = device.current.IsIpBroadcast()
                               ? device.fixedAddress && InLocalSubnet(device.configured, local)
                               : InLocalSubnet(device.current, local);
    // A changed address matters only for a fixed one, while a port other than the default matters
    // in either case. A fixed device already reached at its configured address on the default port
    // therefore yields an empty list.
    if (!reachable || !(portChanged || (device.fixedAddress && addressChanged)))
        return out;
    const int32_t port = portChanged ? device.configuredPort : NLX_KVX_UDP_PORT;
    NLX_Address configured = device.configured;
    configured.SetPort(port);
    configured.UpdateText();
    configured.SetTransport(device.current.GetTransport());
    if (device.mac.IsSet())
        configured.SetMacFilter(device.mac);
    out.push_back(configured);
    // The second entry finds the device by broadcast even if the configured address is wrong. It
    // needs the MAC filter to single out this device among those that hear the broadcast, so it is
    // left out when the MAC is not set.
    if (device.mac.IsSet()) {
        NLX_Address broadcast;
        broadcast.SetIpv4(0xFFFFFFFFu);
        broadcast.SetPort(port);
        broadcast.UpdateText();
        broadcast.SetTransport(device.current.GetTransport());
        broadcast.SetIpBroadcast(true);
        broadcast.SetBroadcast(true);
        broadcast.SetMacFilter(device.mac);
        out.push_back(broadcast);
    }
    return out;
}

// Children hold this object as the raw context of their callbacks, so they are cancelled and
// waited for before any member goes away. Buffers sit at the even argument positions from 2 on.
NLX_MessageSequenceKvxFileInstallMulti::~NLX_MessageSequenceKvxFileInstallMulti() {
    CancelChildrenAndWait();
    // The buffers of files the run never reached.
    for (size_t i = 2; i < GetRequestArgCount(); i += 2)
        NLX_KvxTakeRequestArgObject<NLX_Buffer>(*this, i);
}

// Gives null when the device is not a camera. RunStep tests this before each step, which is why
// the step methods use the result unchecked.
NLX_Camera* NLX_MessageSequenceKvxFileInstallMulti::Camera() const {
    return dynamic_cast<NLX_Camera*>(GetDevice());
}

NLX_Status NLX_MessageSequenceKvxFileInstallMulti::RunStep() {
    NLX_Camera* camera = Camera();
    if (!camera || !camera->GetCameraParameters() || !GetCommParams())
        return HandleStepResult({nullptr, true, NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER)});
    const size_t count = GetRequestArgCount();
    // The count must be odd: one options value plus pairs. Five arguments give (5 - 1) / 2 = 2
    // files. Options alone pass with 0 files, and PrepareFile then refuses the run because there
    // is no file code to read.
    if (count == 0 || count % 2 == 0 || GetRequestArgUInt(0, m_options) != NLX_STATUS_OK)
        return HandleStepResult({nullptr, true, NLX_FAIL(NLX_STATUS_INVALID_PARAMETER)});
    m_fileCount = static_cast<uint32_t>((count - 1) / 2);
    return RunLoggedSteps(L"Multi file install step",
                          [this](int32_t step, StepOutcome& out) { return Perform(step, out); });
}

NLX_Status NLX_MessageSequenceKvxFileInstallMulti::Perform(int32_t step, StepOutcome& out) {
    NLX_Message*& child = out.result.nextChild;
    NLX_Status status = NLX_STATUS_OK;
    switch (step) {
        case kReadState:
            return out.Send(CreateGet(
                {NLX_KMGID_MODEL, NLX_KMGID_MODE, NLX_KMGID_BOOTLOADER_SOFTWARE_VERSION}, child));
        case kTakeState:
            return TakeDeviceState();
        case kPrepare:
            return PrepareFile();
        case kInstall:
            return SendInstall(out);
        case kInstallDone:
            return TakeInstall();
        case kAfterInstall:
            AfterInstall();
            return NLX_STATUS_OK;
        case kReadConfiguration:
            NLX_LOG(NLX_LOG_INFO, L"KvxFile - Reading existing device configuration");
            if ((status = NLX_CreateDeviceMessage1(GetDevice(), NLX_MESSID_BUFFER_READ,
                                                   NLX_KMFTID_CONFIGURATION, child)) !=
                NLX_STATUS_OK)
                return status;
            child->SetCallback(&m_installCallback, this, 0, 1, false);
            return out.Send(NLX_STATUS_OK);
        case kReadConfigurationDone:
            if (ChildStatus() != NLX_STATUS_OK) {
                NLX_LOG(NLX_LOG_ERROR,
                        L"KvxFile - The device's configuration could not be read; it is left as "
                        L"it is.");
                return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
            }
            return NLX_STATUS_OK;
        case kRebootBetweenDone:
        case kFinalRebootDone:
            if ((status = ChildStatus()) != NLX_STATUS_OK)
                return status;
            if (step == kRebootBetweenDone) {
                // The jump to kInstall bypasses kReadState, so the mode is set by hand here. Going
                // back to kPrepare instead would try to take a buffer that m_buffer already holds.
                // The final reboot needs no jump and runs on into kReadBack.
                Camera()->SetDeviceMode(0);
                m_rebootedBetween = true;
                GoTo(kInstall);
            }
            return NLX_STATUS_OK;
        case kUpgrade:
            return SendConfigurationUpgrade(out);
        case kUpgradeDone:
            return TakeConfigurationUpgrade();
        case kRebootBetween:
            SetProgressStepId(NLX_KVX_STAGE_REBOOTING);
            return out.Send(CreateReboot(false, child));
        case kFinalReboot:
            return SendFinalReboot(out);
        case kReadBack:
            // With nothing written there are no new versions to compare, so the read-back is
            // skipped and Finish reports 0.
            if (!m_anythingInstalled) {
                GoTo(kFinish);
                return NLX_STATUS_OK;
            }
            return out.Send(CreateVersionsGet(child));
        case kVerify:
            return VerifyVersions();
        case kFinish:
            return Finish(out);
        default:
            return NLX_FAIL(NLX_STATUS_NOT_IMPLEMENTED);
    }
}

// Reads the reply by position, so the order model, mode, boot loader version must match the ids
// requested in kReadState. A value missing from the reply leaves the camera's stored one as it
// was.
NLX_Status NLX_MessageSequenceKvxFileInstallMulti::TakeDeviceState() {
    NLX_Status status = ChildStatus();
    if (status != NLX_STATUS_OK)
        return status;
    const NLX_Message* reply = GetFirstChild();
    NLX_Camera* camera = Camera();
    int32_t value = 0;
    if (reply->GetResponseInt(0, value) == NLX_STATUS_OK)
        camera->GetCameraParameters()->model.store(value);
    if (reply->GetResponseInt(1, value) == NLX_STATUS_OK) {
        // A mode that cannot be translated is stored as -1. SendFinalReboot treats anything but 0
        // as a reason to reboot, so an unknown mode leads to a reboot too.
        int32_t mode = -1;
        if (NLX_ZidUdoiceModeToCameraMode(static_cast<uint32_t>(value), mode) != NLX_STATUS_OK) {
            NLX_LOG(NLX_LOG_ERROR, L"MessageKvx - Unknown device mode %d -> %d!", value, mode);
            mode = -1;
        }
        camera->SetDeviceMode(mode);
    }
    std::wstring text;
    if (reply->GetResponseString(2, text) == NLX_STATUS_OK && !text.empty()) {
        NLX_Version bootLoader;
        if ((status = bootLoader.FromString(text, NLX_FORMAT_VERSION_DATE)) != NLX_STATUS_OK)
            return NLX_FAIL(status);
        // The features are recomputed only when the version differs, because this step runs again
        // for each file.
        if (camera->GetVersion(NLX_MessageDevice::kBootLoader) != bootLoader) {
            camera->SetDeviceVersion(NLX_MessageDevice::kBootLoader, bootLoader, true);
            camera->UpdateFeatures(true);
        }
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceKvxFileInstallMulti::PrepareFile() {
    // File 0 has its code at 1 and its buffer at 2, file 1 at 3 and 4. A failed read of the code
    // leaves 0, which has no row in the type table and ends in the error below.
    const size_t codeAt = 1 + 2 * static_cast<size_t>(m_fileIndex);
    uint32_t code = 0;
    GetRequestArgUInt(codeAt, code);
    if (!NLX_KvxInstallFileType(code, m_fileType)) {
        NLX_LOG(NLX_LOG_ERROR, L"Install - Unknown file type %d", static_cast<int32_t>(code));
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    }
    SetProgressStepId(NLX_KVX_STAGE_STARTING);
    // Ownership moves from the request to m_buffer here and stays there across a reboot between
    // files, until SendInstall passes it on. If a check below fails, the member frees the buffer.
    m_buffer = NLX_KvxTakeRequestArgObject<NLX_Buffer>(*this, codeAt + 1);
    NLX_Camera* camera = Camera();
    NLX_Version bootLoader = camera->GetVersion(NLX_MessageDevice::kBootLoader);
    const NLX_Version configuration = camera->GetVersion(NLX_MessageDevice::kConfiguration);
    const int32_t model = GetCameraModel();
    if (NLX_KvxIsUncheckedBootLoaderModel(model)) {
        for (int i = 0; i < 5; ++i)
            NLX_LOG(NLX_LOG_ERROR,
                    L"KvxFile - Skipping boot loader version check on Quillarbor II");
        // A default NLX_Version stands for this program's own version, as the comparison in
        // TakeConfigurationUpgrade shows. Putting it in place of the device's value takes the boot
        // loader out of the age test below, so only the configuration can still mark such a board
        // as old.
        bootLoader = NLX_Version();
    } else if (NLX_KvxIsNoRebootModel(model)) {
        bootLoader = NLX_Version();
    }
    // The configuration's date is checked for validity first because the age test counts an unset
    // date as old; without that check a device that reports no configuration version would be
    // refused most file types. AfterInstall uses the result again once the file is done.
    m_old = NLX_KvxIsBeforeImageBootLoader(bootLoader) ||
            (configuration.IsDateValid() && NLX_KvxIsBeforeImageBootLoader(configuration));
    if (m_old && m_fileType != NLX_KMFTID_CONFIGURATION && m_fileType != NLX_KMFTID_UBOOT) {
        NLX_LOG(NLX_LOG_ERROR,
                L"KvxFile - The specified file type cannot be downloaded to the device.");
        NLX_LOG(NLX_LOG_ERROR,
                L"          You must update the boot loader manually first, then try the "
                L"automated install again.");
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    // A child application is installed after a reboot if this run has already written something.
    // If the earlier files were up to date, nothing was written and the step falls through to
    // kInstall.
    if (NLX_KvxIsChildFileType(m_fileType) && m_fileIndex > 0 && m_anythingInstalled)
        GoTo(kRebootBetween);
    return NLX_STATUS_OK;
}

// Passes the buffer and the options to a child install in the order it expects: type, image,
// options.
NLX_Status NLX_MessageSequenceKvxFileInstallMulti::SendInstall(StepOutcome& out) {
    NLX_Message*& child = out.result.nextChild;
    NLX_Status status =
        NLX_CreateDeviceMessage1(GetDevice(), NLX_MESSID_FILE_INSTALL, m_fileType, child);
    if (status != NLX_STATUS_OK)
        return status;
    // The child must not reboot, since this sequence decides about that for the whole run. With
    // several files it also skips its own read-back, which kReadBack does once for them together.
    // Two files with the version check skipped give 2 + 1 + 4 = 7.
    uint32_t options = NLX_KVX_INSTALL_NO_REBOOT;
    if (m_options & kOptionSkipVersionCheck)
        options |= NLX_KVX_INSTALL_SKIP_VERSION_CHECK;
    if (m_fileCount > 1)
        options |= NLX_KVX_INSTALL_NO_READ_BACK;
    status = child->AppendRequestArgObject(m_buffer.get());
    if (status == NLX_STATUS_OK) {
        // Released only after the append succeeded. Released earlier, the buffer would have no
        // owner if the append failed; released later, it would be freed twice.
        m_buffer.release();  // the install owns it now
        status = child->AppendRequestArgUInt(options);
    }
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    child->SetCallback(&m_installCallback, this, 0, 1, false);
    return out.Send(NLX_STATUS_OK);
}

NLX_Status NLX_MessageSequenceKvxFileInstallMulti::TakeInstall() {
    NLX_Status status = ChildStatus();
    if (status != NLX_STATUS_OK)
        return status;
    const NLX_Message* install = GetFirstChild();
    std::wstring version, name;
    int32_t written = 0;
    install->GetResponseString(0, version);
    install->GetResponseString(1, name);
    install->GetResponseInt(2, written);
    // A value of 0 means the device had this version already. Such a file is not recorded, so it
    // neither asks for a final reboot nor takes part in the version comparison.
    if (written != 0) {
        m_anythingInstalled = true;
        m_installed.try_emplace(m_fileType, Installed{version, name});
    }
    return NLX_STATUS_OK;
}

void NLX_MessageSequenceKvxFileInstallMulti::AfterInstall() {
    const int32_t model = GetCameraModel();
    // Uses m_old as PrepareFile found it before the boot loader was written.
    // TakeConfigurationUpgrade comes back to this step with m_fileType set to 0, so the test fails
    // the second time and the run moves on instead of looping.
    if (m_old && m_fileType == NLX_KMFTID_UBOOT &&
        Camera()->GetVersion(NLX_MessageDevice::kConfiguration).IsDateValid() &&
        !NLX_KvxIsUncheckedBootLoaderModel(model) && !NLX_KvxIsNoRebootModel(model)) {
        GoTo(kReadConfiguration);
        return;
    }
    NextFile();
}

void NLX_MessageSequenceKvxFileInstallMulti::NextFile() {
    ++m_fileIndex;
    m_fileType = 0;
    // Each further file starts at kReadState, so its checks see the mode and boot loader version
    // the device reports after the previous install.
    GoTo(m_fileIndex < m_fileCount ? kReadState : kFinalReboot);
}

// The device's configuration is read into a device object of the maker's
// line and written back in this program's form. Without a configuration
// that reads, nothing is written: a default one would replace the device's.
NLX_Status NLX_MessageSequenceKvxFileInstallMulti::SendConfigurationUpgrade(StepOutcome& out) {
    NLX_LOG(NLX_LOG_INFO, L"KvxFile - Upgrading configuration and writing it back to device");
    auto temporary = std::unique_ptr<NLX_CameraQuillarbor>(
        new (std::nothrow) NLX_CameraQuillarbor(static_cast<NLX_eMessageProtocol>(0), 0));
    auto image = std::unique_ptr<NLX_BufferRam>(new (std::nothrow) NLX_BufferRam);
    if (!temporary || !image)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    NLX_Status status = NLX_STATUS_OK;
    {
        // A missing, unreadable or empty buffer ends the run before anything is built, so no
        // configuration is written from nothing.
        NLX_BufferRam* held = Camera()->GetConfigBackupBuffer();
        uint32_t size = 0;
        if (!held || held->GetReadAvailable(size) != NLX_STATUS_OK || size == 0) {
            NLX_LOG(NLX_LOG_ERROR,
                    L"KvxFile - The device's configuration could not be read; it is left as it "
                    L"is.");
            return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
        }
        // The view points into the camera's buffer without copying it, so the reader must be gone
        // before that buffer changes.
        const std::string_view text(reinterpret_cast<const char*>(held->GetData()), size);
        NLX_XmlReader reader;
        NLX_ConfigSavedDevice saved(temporary.get(), NLX_CONFIG_KIND_DEVICE_STORED);
        if ((status = reader.Open(text, NLX_XML_FORM_STANDARD)) == NLX_STATUS_OK)
            status = saved.Read(reader);
        if (status != NLX_STATUS_OK) {
            NLX_LOG(NLX_LOG_ERROR,
                    L"KvxFile - The device's configuration could not be read (%S); it is left "
                    L"as it is.",
                    std::wstring(NLX_StatusName(status)));
            return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
        }
    }
    if ((status = temporary->BuildConfigurationImage(*image)) != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // The object that read the configuration was given a pointer to this temporary device. The
    // inner block has ended that reader's life by now, and the finished image no longer needs the
    // device.
    temporary.reset();
    NLX_Message*& child = out.result.nextChild;
    status = NLX_CreateDeviceMessage1(GetDevice(), NLX_MESSID_FILE_INSTALL,
                                      NLX_KMFTID_CONFIGURATION, child);
    if (status != NLX_STATUS_OK)
        return status;
    status = child->AppendRequestArgObject(image.get());
    if (status == NLX_STATUS_OK) {
        image.release();  // the install owns it now
        // Only the reboot is suppressed. The caller's wish to skip the version check is not
        // carried over, and the child's own read-back stays on even in a run of several files.
        status = child->AppendRequestArgUInt(NLX_KVX_INSTALL_NO_REBOOT);
    }
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    child->SetCallback(&m_installCallback, this, 0, 1, false);
    return out.Send(NLX_STATUS_OK);
}

// Notes the rewritten configuration as installed and returns to kAfterInstall. A version other
// than this program's own is logged but does not fail the run; a version text that cannot be
// parsed does.
NLX_Status NLX_MessageSequenceKvxFileInstallMulti::TakeConfigurationUpgrade() {
    NLX_Status status = ChildStatus();
    if (status != NLX_STATUS_OK)
        return status;
    std::wstring text;
    GetFirstChild()->GetResponseString(0, text);
    NLX_Version version;
    if ((status = version.FromString(text, NLX_FORMAT_VERSION_DATE)) != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // Compared as the texts the versions are written in: the suffix of a
    // parsed version keeps no padding.
    std::wstring own, parsed;
    NLX_Version().ToFixedString(own, NLX_FORMAT_VERSION_DATE);
    version.ToFixedString(parsed, NLX_FORMAT_VERSION_DATE);
    if (parsed == own)
        NLX_LOG(NLX_LOG_INFO, L"KvxFile - Configuration upgrade complete; new version is '%S'",
                Trimmed(parsed));
    else
        NLX_LOG(NLX_LOG_INFO,
                L"KvxFile - Configuration upgrade version '%S' is not equal to expected version "
                L"'%S'",
                Trimmed(parsed), Trimmed(own));
    // Assignment replaces an entry left by a configuration file earlier in the same run, because
    // the image written last is the one the read-back has to match. TakeInstall, by contrast,
    // keeps an existing entry.
    m_installed[NLX_KMFTID_CONFIGURATION] = Installed{text, L"QzConfig"};
    Camera()->SetDeviceVersion(NLX_MessageDevice::kConfiguration, version, false);
    m_anythingInstalled = true;
    m_fileType = 0;
    GoTo(kAfterInstall);
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceKvxFileInstallMulti::SendFinalReboot(StepOutcome& out) {
    bool hasChild = false;
    bool hasOther = false;
    for (const auto& [type, entry] : m_installed)
        (NLX_KvxIsChildFileType(type) ? hasChild : hasOther) = true;
    // A mode other than 0 forces the reboot. In mode 0 it happens only if other files were
    // written, no child application was, and no reboot took place between files. A boot loader and
    // a kernel written in mode 0 reboot; a child application alone does not.
    const bool reboot =
        Camera()->GetDeviceMode() != 0 || (hasOther && !hasChild && !m_rebootedBetween);
    if (!reboot) {
        GoTo(kReadBack);
        return NLX_STATUS_OK;
    }
    SetProgressStepId(NLX_KVX_STAGE_REBOOTING);
    return out.Send(CreateReboot(true, out.result.nextChild));
}

// Builds the mode set message that restarts the device, with the search addresses appended after
// its two numbers. On failure no half-built message is left in out.
NLX_Status NLX_MessageSequenceKvxFileInstallMulti::CreateReboot(bool withCallback,
                                                                NLX_Message*& out) {
    NLX_NetworkInterfaceList local;
    // With an empty interface list no subnet matches, so the reboot is still sent, just without
    // extra addresses.
    if (local.Load() != NLX_STATUS_OK)
        local.clear();
    NLX_Camera* camera = Camera();
    NLX_KvxRebootSearch device;
    device.current = GetCommParams()->GetAddress();
    // Address, port and address mode are read under one hold so that they belong together. Without
    // properties the search data keeps its defaults.
    if (NLX_DeviceProperties* properties = camera->GetDeviceProperties()) {
        NLX_ConfigurationHold hold(properties);
        device.fixedAddress = properties->GetIpConfigMode() == NLX_IPCONFIG_MANUAL;
        device.configured = properties->GetAddress();
        device.configuredPort = properties->GetPortKvx().port;
    }
    device.mac = camera->GetMacAddress();
    NLX_Status status = NLX_CreateDeviceMessage2(GetDevice(), NLX_MESSID_KVX_MODE_SET, 3, 1, out);
    if (status != NLX_STATUS_OK)
        return status;
    for (const NLX_Address& address : NLX_KvxRebootSearchAddresses(device, local)) {
        auto copy = std::unique_ptr<NLX_Address>(new (std::nothrow) NLX_Address(address));
        if (!copy || (status = out->AppendRequestArgObject(copy.get())) != NLX_STATUS_OK) {
            out->Release();
            out = nullptr;
            return NLX_FAIL(copy ? status : NLX_STATUS_MALLOC_FAILED);
        }
        // Each copy is given up only once the message has accepted it. If an append fails, this
        // copy is freed here and the message is released, along with its claim on the earlier
        // ones.
        copy.release();  // the mode set owns it now
    }
    // The reboot between files goes without the callback: OnRebootProgress maps to 52 through 100
    // and would show the run as nearly done while files are still waiting.
    if (withCallback)
        out->SetCallback(&m_rebootCallback, this, 0, 1, false);
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceKvxFileInstallMulti::VerifyVersions() {
    NLX_Status status = ChildStatus();
    if (status != NLX_STATUS_OK)
        return status;
    struct Value {
        uint32_t fileType;
        NLX_MessageDevice::VersionSlot slot;
    };
    // Row i reads response value i, so the rows must stay in the order in which CreateVersionsGet
    // asks for the versions. File codes 9 and 10 have no row, and their versions are not compared.
    static const Value kValues[] = {
        {NLX_KMFTID_RAM_DISK, NLX_MessageDevice::kApplication},
        {NLX_KMFTID_UBOOT, NLX_MessageDevice::kBootLoader},
        {NLX_KMFTID_UIMAGE, NLX_MessageDevice::kKernel},
        {NLX_KMFTID_CHILD_APPLICATION, NLX_MessageDevice::kMainboard},
        {NLX_KMFTID_CONFIGURATION, NLX_MessageDevice::kConfiguration},
    };
    const NLX_Message* reply = GetFirstChild();
    NLX_Camera* camera = Camera();
    for (size_t i = 0; i < std::size(kValues); ++i) {
        const Value& value = kValues[i];
        std::wstring text;
        reply->GetResponseString(i, text);
        // A text of one character or none says nothing: the stored version stays.
        if (text.size() <= 1)
            continue;
        NLX_Version read;
        // The length of the text selects the format: more than 16 characters are parsed as a
        // version with date, 2 to 16 as the short form.
        if ((status = read.FromString(
                 text, text.size() > 16 ? NLX_FORMAT_VERSION_DATE : NLX_FORMAT_VERSION_SHORT)) !=
            NLX_STATUS_OK)
            return NLX_FAIL(status);
        // The stored versions are updated for files outside this run too; the comparison further
        // down is limited to types found in m_installed.
        if (value.slot == NLX_MessageDevice::kConfiguration) {
            camera->SetDeviceVersion(value.slot, read, false);
        } else if (camera->GetVersion(value.slot) != read) {
            camera->SetDeviceVersion(value.slot, read, true);
            camera->UpdateFeatures(true);
        }
        const auto entry = m_installed.find(value.fileType);
        if (entry == m_installed.end())
            continue;
        const bool child = value.fileType == NLX_KMFTID_CHILD_APPLICATION;
        // The child application is compared in the short form. An expected text longer than 16
        // characters is in the dated form and could not match, so it is passed over.
        if (child && entry->second.version.size() > 16)
            continue;
        std::wstring readText;
        read.ToFixedString(readText, child ? NLX_FORMAT_VERSION_SHORT : NLX_FORMAT_VERSION_DATE);
        const std::wstring expected = Trimmed(entry->second.version);
        if (expected != Trimmed(readText)) {
            NLX_LOG(NLX_LOG_ERROR,
                    L"KvxFile - File type '%S': expected new version of '%S' but device reported "
                    L"'%S'; please download the file again.",
                    entry->second.name, expected, readText);
            // The loop goes on after a mismatch so that the remaining versions are still stored
            // and logged. Finish turns the flag into the failure.
            m_mismatch = true;
        } else {
            NLX_LOG(NLX_LOG_INFO, L"KvxFile - File type '%S': new version is '%S'.",
                    entry->second.name, readText);
        }
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceKvxFileInstallMulti::Finish(StepOutcome& out) {
    // A file that arrived with another version than its image promised
    // has not been installed, whatever the rest of the run did.
    if (m_mismatch)
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    ClearResponseValues();
    const NLX_Status status = AppendResponseUInt(m_anythingInstalled ? 1 : 0);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    NLX_LOG(NLX_LOG_MSG_SEQ, L"Multi file install to Camera step %d. --- Success", kFinish);
    SetProgressStepId(NLX_KVX_STAGE_COMPLETE);
    return out.Finish();
}

// Turns a child's percent into that of the whole run. The configuration read and rewrite report
// here as well, under the index of the boot loader file, so that file's share is run through
// again.
void NLX_MessageSequenceKvxFileInstallMulti::OnInstallProgress(void* context, NLX_Status status,
                                                               int32_t step, uint32_t,
                                                               int32_t percent) {
    auto* self = static_cast<NLX_MessageSequenceKvxFileInstallMulti*>(context);
    const int32_t n = static_cast<int32_t>(self->m_fileCount);
    const int32_t i = static_cast<int32_t>(self->m_fileIndex);
    int32_t progress = 0;
    // A single child application takes the bar to 99, as it may need no final reboot. Another
    // single file covers 2 to 52, where OnRebootProgress takes over. At 50 percent the two give 49
    // and 27. This branch also keeps a count of 0 away from the divisions below.
    if (n < 2) {
        progress =
            NLX_KvxIsChildFileType(self->m_fileType) ? percent * 99 / 100 : percent * 50 / 100 + 2;
    } else {
        // A child's percent spans 100 / n points while the files stand only
        // d / n apart, so the shares overlap: with two files the first ends
        // at 52 and the second starts again at 27. Kept as the panel's
        // figures have it; the step back is known.
        const bool last = i + 1 == n;
        // In its closing stages the last file starts from a higher base. 80 / d is an integer
        // division and gives 1 for both values, so d moves just the start of the share: the second
        // of two files at 100 percent shows 50 + 25 + 2 = 77 with 50, and 50 + 40 + 2 = 92 with
        // 80.
        const int32_t d =
            last && percent >= 50 &&
                    (step == NLX_KVX_STAGE_REBOOTING || step == NLX_KVX_STAGE_COMPLETE)
                ? 80
                : 50;
        progress = percent / (80 / d) / n + d * i / n + 2;
    }
    // A finished child is not a finished run, so its complete stage is held back; Finish sets that
    // stage itself.
    if (step != NLX_KVX_STAGE_COMPLETE)
        self->SetProgressStepId(step);
    NLX_LOG(NLX_LOG_DEV, L"Multi-file install child write percent: %u%%",
            static_cast<uint32_t>(percent));
    NLX_LOG(NLX_LOG_DEV, L"Multi-file install percent: %u%%; file %u/%u",
            static_cast<uint32_t>(progress), static_cast<uint32_t>(i + 1),
            static_cast<uint32_t>(n));
    self->TakeChildProgress(progress, status);
}

void NLX_MessageSequenceKvxFileInstallMulti::OnRebootProgress(void* context, NLX_Status status,
                                                              int32_t, uint32_t, int32_t percent) {
    auto* self = static_cast<NLX_MessageSequenceKvxFileInstallMulti*>(context);
    // Maps the reboot to the upper part of the bar: 0 gives 52, 50 gives 76 and 100 gives 100.
    const int32_t progress = percent * 48 / 100 + 52;
    NLX_LOG(NLX_LOG_DEV, L"Multi-file install child reboot percent: %d%%", percent);
    NLX_LOG(NLX_LOG_DEV, L"Multi-file install percent: %d%%", progress);
    self->TakeChildProgress(progress, status);
}
