#include "kvxprotocol/MessageSequenceKvxFileInstall.h"

#include <algorithm>
#include <initializer_list>
#include <new>
#include <tuple>

#include "camera/Camera.h"
#include "comms/MessageFactory.h"
#include "comms/MessageIds.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "flash-image/FlashImage.h"
#include "kvxprotocol/KvxIds.h"
#include "kvxprotocol/MessageKvx.h"

namespace {

enum InstallStep : int32_t {
    kPrepare = 1,
    kAskVersion = 2,
    kCompare = 3,
    kSwitch = 4,
    kSwitchChecked = 5,
    kBootLoader = 6,
    kBootLoaderDone = 7,
    kErase = 8,
    kEraseDone = 9,
    kWrite = 10,
    kWriteDone = 11,
    kReboot = 12,
    kReadBack = 13,
    kVerify = 14,
    kFinish = 15,
};

constexpr uint32_t kFileType75 = 75;
constexpr uint32_t kBareBootLoaderFlags = NLX_KVX_BUFFER_WRITE_REBOOT_BOOT_LOADER |
                                          NLX_KVX_BUFFER_WRITE_FORCE_REBOOT |
                                          NLX_KVX_BUFFER_WRITE_KEEP_TCP;  // 28

bool IsOneOf(uint32_t value, std::initializer_list<uint32_t> values) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

// The version the device answers as text: format 36 above 16 characters.
NLX_Status ParseDeviceVersion(const std::wstring& text, NLX_Version& version) {
    return version.FromString(
        text, text.size() > 16 ? NLX_FORMAT_VERSION_DATE : NLX_FORMAT_VERSION_SHORT);
}

std::wstring VersionText(const NLX_Version& version) {
    std::wstring text;
    version.ToFixedString(text,
                          version.HasDate() ? NLX_FORMAT_VERSION_DATE : NLX_FORMAT_VERSION_SHORT);
    return text;
}

}  // namespace

bool NLX_KvxIsChildFileType(uint32_t fileType) {
    return fileType == NLX_KMFTID_CHILD_APPLICATION || fileType == kFileType75;
}

bool NLX_KvxIsUncheckedBootLoaderModel(int32_t model) {
    return model == 19 || model == 17 || model == 18 || model == 24;
}

bool NLX_KvxIsNoRebootModel(int32_t model) {
    return model == 25 || model == 30 || model == 33 || model == 28 || model == 31;
}

bool NLX_KvxIsBeforeImageBootLoader(const NLX_Version& version) {
    NLX_Timestamp gate;
    const std::wstring text = L"2011/09/27 00:00:00";
    gate.Parse(text.c_str(), text.size(), NLX_FORMAT_DATE_TIME);
    return !version.IsDateValid() || version.date.IsBefore(gate);
}

NLX_MessageSequenceKvxFileInstall::~NLX_MessageSequenceKvxFileInstall() {
    CancelChildrenAndWait();
    NLX_KvxTakeRequestArgObject<NLX_Buffer>(*this, 1);  // a run that never took it
}

NLX_Camera* NLX_MessageSequenceKvxFileInstall::Camera() const {
    return dynamic_cast<NLX_Camera*>(GetDevice());
}

NLX_Status NLX_MessageSequenceKvxFileInstall::RunStep() {
    if (!GetCommParams() || !Camera())
        return HandleStepResult({nullptr, true, NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER)});
    if (GetRequestArgUInt(0, m_fileType) != NLX_STATUS_OK)
        return HandleStepResult({nullptr, true, NLX_FAIL(NLX_STATUS_INVALID_PARAMETER)});
    return RunLoggedSteps(L"File install step", [this](int32_t step, StepOutcome& out) {
        const NLX_Status status = Perform(step, out);
        if (status != NLX_STATUS_OK)
            m_switch.Restore();
        return status;
    });
}

NLX_Status NLX_MessageSequenceKvxFileInstall::Perform(int32_t step, StepOutcome& out) {
    NLX_Message*& child = out.result.nextChild;
    NLX_Status status = NLX_STATUS_OK;
    switch (step) {
        case kPrepare:
            return Prepare();
        case kAskVersion:
            return AskVersion(out);
        case kCompare:
            return CompareVersion();
        case kSwitch:
            return SwitchLink(out);
        case kSwitchChecked:
            return ChildStatus() == NLX_STATUS_OK ? NLX_STATUS_OK
                                                  : NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
        case kBootLoader:
            SetProgressStepId(NLX_KVX_STAGE_REBOOTING);
            return out.Send(
                NLX_CreateDeviceMessage2(GetDevice(), NLX_MESSID_KVX_MODE_SET, 1, 1, child));
        case kBootLoaderDone:
            if ((status = ChildStatus()) != NLX_STATUS_OK)
                return status;
            SetProgress(GetProgress() + 2);
            return NLX_STATUS_OK;
        case kErase:
            if (IsOneOf(m_fileType,
                        {NLX_KMFTID_UBOOT, NLX_KMFTID_CONFIGURATION, NLX_KMFTID_CHILD_APPLICATION,
                         kFileType75, NLX_KMFTID_VIDEO_INTERFACE}) ||
                NLX_KvxIsNoRebootModel(GetCameraModel())) {
                GoTo(kWrite);
                return NLX_STATUS_OK;
            }
            SetProgressStepId(NLX_KVX_STAGE_ERASING);
            return out.Send(
                CreateBufferWrite(NLX_KVX_FILE_OPEN_ERASE, NLX_KVX_BUFFER_WRITE_KEEP_TCP, child));
        case kEraseDone:
        case kWriteDone:
            if ((status = ChildStatus()) != NLX_STATUS_OK)
                return status;
            if (step == kWriteDone)
                NLX_LOG(NLX_LOG_INFO, L"KvxFile - Finished file write: File type '%S'.",
                        m_typeName);
            return NLX_STATUS_OK;
        case kWrite:
            return SendWrite(out);
        case kReboot:
            return SendReboot(out);
        case kReadBack:
            if ((status = ChildStatus()) != NLX_STATUS_OK)
                return status;
            if ((m_options & NLX_KVX_INSTALL_NO_READ_BACK) && !m_bare) {
                GoTo(kFinish);
                return NLX_STATUS_OK;
            }
            return out.Send(CreateVersionsGet(child));
        case kVerify:
            return Verify();
        case kFinish:
            return Finish(out);
        default:
            return NLX_FAIL(NLX_STATUS_NOT_IMPLEMENTED);
    }
}

NLX_Status NLX_MessageSequenceKvxFileInstall::Prepare() {
    if (GetRequestArgCount() > 2)
        GetRequestArgUInt(2, m_options);
    m_skipReboot = false;
    if (!m_secondPass) {
        SetProgressStepId(NLX_KVX_STAGE_STARTING);
        m_image = NLX_KvxTakeRequestArgObject<NLX_Buffer>(*this, 1);
        if (!m_image)
            return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    } else {
        if (!m_savedImage)
            return NLX_FAIL(NLX_STATUS_INTERNAL_ERROR);
        m_image = std::move(m_savedImage);
        m_bare = false;
    }
    NLX_Camera* camera = Camera();
    NLX_Version bootLoader = camera->GetVersion(NLX_MessageDevice::kBootLoader);
    const NLX_Version application = camera->GetVersion(NLX_MessageDevice::kApplication);
    const int32_t model = GetCameraModel();
    if (NLX_KvxIsUncheckedBootLoaderModel(model)) {
        for (int i = 0; i < 5; ++i)
            NLX_LOG(NLX_LOG_ERROR,
                    L"KvxFile - Skipping boot loader version check on Quillarbor II");
        bootLoader = NLX_Version();
        if (camera->GetDeviceMode() == 0)
            m_skipReboot = true;
    } else if (NLX_KvxIsNoRebootModel(model)) {
        m_skipReboot = true;
        bootLoader = NLX_Version();
    }
    const bool takesImages = !NLX_KvxIsBeforeImageBootLoader(bootLoader);
    NLX_Status status = takesImages ? PrepareWholeImage(application) : PrepareBareFile();
    if (status != NLX_STATUS_OK)
        return status;
    NLX_LOG(NLX_LOG_INFO, L"KvxFile - Starting file write: File type '%S'; version '%S'.",
            m_typeName, VersionText(m_expected));
    if (NLX_KvxIsChildFileType(m_fileType) || m_fileType == NLX_KMFTID_VIDEO_INTERFACE)
        m_skipReboot = true;
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceKvxFileInstall::PrepareWholeImage(const NLX_Version& application) {
    NLX_FlashImageFile image;
    NLX_DataEncodingBinaryDefault encoding;
    m_image->RewindRead();
    NLX_Status status = image.ReadHeader(*m_image, encoding);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    const NLX_FileBaseHeader& header = image.GetHeader();
    NLX_Version child;
    if (m_fileType == NLX_KMFTID_CHILD_APPLICATION &&
        image.GetHeaderItemVersion(NLX_FLASH_ITEM_CHILD_VERSION, child) == NLX_STATUS_OK &&
        child.IsValid())
        m_expected = child;
    else
        m_expected = header.fileVersion;
    if (header.fileTypeCount > 0)
        m_typeName.assign(header.fileTypeNames[0].data(),
                          header.fileTypeNames[0].data() +
                              std::char_traits<char>::length(header.fileTypeNames[0].data()));
    m_work.reset(new (std::nothrow) NLX_BufferRam);
    if (!m_work)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    m_image->RewindRead();
    if ((status = m_work->CopyFrom(*m_image)) != NLX_STATUS_OK)
        return NLX_FAIL(status);
    NLX_Version reference;
    reference.FromString(L"2.8.9", NLX_FORMAT_VERSION_SHORT);
    const int32_t mode = Camera()->GetDeviceMode();
    const bool normal = mode == 0 || mode == 3 || mode == 4 || mode == 5;
    if (normal && application.HasDate() &&
        std::make_tuple(application.major, application.minor, application.build) >=
            std::make_tuple(reference.major, reference.minor, reference.build))
        m_skipReboot = true;
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceKvxFileInstall::PrepareBareFile() {
    if (m_fileType != NLX_KMFTID_CONFIGURATION && m_fileType != NLX_KMFTID_UBOOT) {
        NLX_LOG(NLX_LOG_ERROR,
                L"KvxFile - The specified file type cannot be downloaded to the "
                L"device.");
        NLX_LOG(NLX_LOG_ERROR,
                L"          Please update the boot loader and/or configuration then try again.");
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    const NLX_Version bootLoader = Camera()->GetVersion(NLX_MessageDevice::kBootLoader);
    NLX_LOG(NLX_LOG_DEV,
            L"KvxFile - Converting flash image to raw format to send to boot loader "
            L"version %S",
            VersionText(bootLoader));
    auto image = std::make_unique<NLX_FlashImageFile>();
    NLX_DataEncodingBinaryDefault encoding;
    m_image->RewindRead();
    NLX_Status status = image->Read(*m_image, encoding);
    if (status != NLX_STATUS_OK) {
        NLX_LOG(NLX_LOG_ERROR, L"KvxFile - Failed to unpack flash image file: %S",
                std::wstring(NLX_StatusName(status)));
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    NLX_BufferRam* file = nullptr;
    if (image->GetFileBuffer(m_fileType, file) != NLX_STATUS_OK || !file) {
        NLX_LOG(NLX_LOG_ERROR,
                L"KvxFile - Flash image does not contain correct payload of type "
                L"0x%08X",
                m_fileType);
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    m_expected = image->GetHeader().fileVersion;
    const NLX_FileBaseHeader& header = image->GetHeader();
    if (header.fileTypeCount > 0)
        m_typeName.assign(header.fileTypeNames[0].data(),
                          header.fileTypeNames[0].data() +
                              std::char_traits<char>::length(header.fileTypeNames[0].data()));
    m_work.reset(new (std::nothrow) NLX_BufferRam);
    if (!m_work)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    file->RewindRead();
    if ((status = m_work->CopyFrom(*file)) != NLX_STATUS_OK)
        return NLX_FAIL(status);
    if (m_fileType == NLX_KMFTID_UBOOT) {
        m_bare = true;
        m_savedImage = std::move(m_image);  // for the second pass
    } else {
        m_image.reset();
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceKvxFileInstall::AskVersion(StepOutcome& out) {
    if ((m_options & NLX_KVX_INSTALL_SKIP_VERSION_CHECK) || m_bare) {
        GoTo(kSwitch);
        return NLX_STATUS_OK;
    }
    uint32_t id = 0;
    if (m_fileType == NLX_KMFTID_UBOOT)
        id = NLX_KMGID_BOOTLOADER_SOFTWARE_VERSION;
    else if (m_fileType == NLX_KMFTID_UIMAGE)
        id = NLX_KMGID_KERNEL_SOFTWARE_VERSION;
    else if (m_fileType == NLX_KMFTID_RAM_DISK)
        id = NLX_KMGID_MAIN_SOFTWARE_VERSION;
    else if (m_fileType == NLX_KMFTID_CHILD_APPLICATION && !m_expected.HasDate())
        id = NLX_KMGID_QUILLARBOR_SOFTWARE_VERSION;
    if (id == 0) {
        NLX_LOG(NLX_LOG_ERROR, L"KvxFile - Skipping version check for file type %d", m_fileType);
        GoTo(kSwitch);
        return NLX_STATUS_OK;
    }
    return out.Send(CreateGet({id}, out.result.nextChild));
}

NLX_Status NLX_MessageSequenceKvxFileInstall::CompareVersion() {
    NLX_Status status = ChildStatus();
    if (status != NLX_STATUS_OK)
        return status;
    std::wstring text;
    NLX_Version device;
    device.Invalidate();
    if (GetFirstChild()->GetResponseString(0, text) == NLX_STATUS_OK && !text.empty() &&
        ParseDeviceVersion(text, device) != NLX_STATUS_OK) {
        NLX_LOG(NLX_LOG_ERROR, L"KvxFile - Invalid version string returned by device: '%S'", text);
        device.Invalidate();
    }
    if (device.IsValid() && m_expected == device) {
        NLX_LOG(NLX_LOG_INFO, L"KvxFile - File type '%S' already has expected version '%S'",
                m_typeName, VersionText(m_expected));
        GoTo(kFinish);
        return NLX_STATUS_OK;
    }
    NLX_LOG(NLX_LOG_DEV,
            L"KvxFile - File type '%S': New version '%S' is not equal to existing version '%S'",
            m_typeName, VersionText(m_expected), VersionText(device));
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceKvxFileInstall::SwitchLink(StepOutcome& out) {
    if (m_skipReboot) {
        GoTo(kErase);
        return NLX_STATUS_OK;
    }
    const int32_t transport = GetCommParams()->GetAddress().GetTransport();
    if (transport == NLX_TRANSPORT_TCP_TLS) {
        // The boot loader answers only over UDP, and a TLS link is not given
        // up for plain UDP: this install cannot run on it.
        NLX_LOG(NLX_LOG_ERROR,
                L"KvxFile - File type '%S' needs the boot loader, which is reached only over "
                L"UDP, and a TLS link is not downgraded; the install cannot run on this link.",
                m_typeName);
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    if (!NLX_KvxUdpSwitch::Applies(*this)) {
        GoTo(kBootLoader);
        return NLX_STATUS_OK;
    }
    NLX_Status status = m_switch.Begin(*this);
    if (status != NLX_STATUS_OK)
        return status;
    SetProgressStepId(NLX_KVX_STAGE_TESTING_UDP);
    return out.Send(
        NLX_CreateDeviceMessage(GetDevice(), NLX_MESSID_MODEL_GET, out.result.nextChild));
}

NLX_Status NLX_MessageSequenceKvxFileInstall::CreateBufferWrite(uint32_t operation, uint32_t flags,
                                                                NLX_Message*& out) {
    return NLX_CreateDeviceMessage3(GetDevice(), NLX_MESSID_BUFFER_WRITE, operation, m_fileType,
                                    flags, out);
}

NLX_Status NLX_MessageSequenceKvxFileInstall::SendWrite(StepOutcome& out) {
    ++m_attempts;
    const uint32_t flags = m_bare && m_fileType == NLX_KMFTID_UBOOT ? kBareBootLoaderFlags
                                                                    : NLX_KVX_BUFFER_WRITE_KEEP_TCP;
    NLX_Message*& child = out.result.nextChild;
    NLX_Status status = CreateBufferWrite(NLX_KVX_FILE_OPEN_WRITE, flags, child);
    if (status != NLX_STATUS_OK)
        return status;
    if ((status = child->AppendRequestArgObject(m_work.get())) != NLX_STATUS_OK) {
        child->Release();
        child = nullptr;
        return NLX_FAIL(status);
    }
    m_work.release();  // the write owns it now
    m_written = true;
    child->SetCallback(&m_writeCallback, this, 0, 1, false);
    return out.Send(NLX_STATUS_OK);
}

NLX_Status NLX_MessageSequenceKvxFileInstall::SendReboot(StepOutcome& out) {
    const bool bareBootLoader = m_bare && m_fileType == NLX_KMFTID_UBOOT;
    if ((m_options & NLX_KVX_INSTALL_NO_REBOOT) && !bareBootLoader) {
        GoTo(kFinish);
        return NLX_STATUS_OK;
    }
    if (m_bare) {
        GoTo(kReadBack);
        return NLX_STATUS_OK;
    }
    const uint32_t force = m_skipReboot && !NLX_KvxIsChildFileType(m_fileType) ? 1 : 0;
    NLX_Message*& child = out.result.nextChild;
    NLX_Status status =
        NLX_CreateDeviceMessage2(GetDevice(), NLX_MESSID_KVX_MODE_SET, 3, force, child);
    if (status != NLX_STATUS_OK)
        return status;
    child->SetCallback(&m_rebootCallback, this, 0, 1, false);
    SetProgressStepId(NLX_KVX_STAGE_REBOOTING);
    return out.Send(NLX_STATUS_OK);
}

NLX_Status NLX_MessageSequenceKvxFileInstall::Verify() {
    NLX_Status status = ChildStatus();
    if (status != NLX_STATUS_OK)
        return status;
    const NLX_Message* reply = GetFirstChild();
    NLX_Camera* camera = Camera();
    NLX_Version read;  // this program's own version until a value is taken
    bool compare = true;
    auto take = [&](size_t index, NLX_MessageDevice::VersionSlot slot, bool lengthFormat) {
        std::wstring text;
        reply->GetResponseString(index, text);
        if (m_fileType == NLX_KMFTID_UIMAGE && text.empty())
            return;
        NLX_Version parsed;
        if ((lengthFormat ? ParseDeviceVersion(text, parsed)
                          : parsed.FromString(text, NLX_FORMAT_VERSION_DATE)) != NLX_STATUS_OK)
            parsed.Invalidate();
        read = parsed;
        if (slot == NLX_MessageDevice::kConfiguration) {
            camera->SetDeviceVersion(slot, parsed, false);
        } else if (camera->GetVersion(slot) != parsed) {
            camera->SetDeviceVersion(slot, parsed, true);
            camera->UpdateFeatures(true);
        }
    };
    switch (m_fileType) {
        case NLX_KMFTID_UBOOT:
            take(1, NLX_MessageDevice::kBootLoader, false);
            break;
        case NLX_KMFTID_UIMAGE:
            take(2, NLX_MessageDevice::kKernel, false);
            break;
        case NLX_KMFTID_RAM_DISK:
            take(0, NLX_MessageDevice::kApplication, false);
            break;
        case NLX_KMFTID_CONFIGURATION:
            take(4, NLX_MessageDevice::kConfiguration, false);
            break;
        case NLX_KMFTID_CHILD_APPLICATION:
            take(3, NLX_MessageDevice::kMainboard, true);
            if (m_expected.HasDate())
                compare = false;
            break;
        case kFileType75:
        case NLX_KMFTID_VIDEO_INTERFACE:
        case NLX_KMFTID_CONSOLE_COMMAND:
            // No version of these among the values read back.
            compare = false;
            break;
        default:
            NLX_LOG(NLX_LOG_ERROR, L"KvxFile - Unhandled file type %d", m_fileType);
            break;
    }
    if (compare && read.HasDate() && read != m_expected) {
        NLX_LOG(NLX_LOG_ERROR,
                L"KvxFile - File type '%S': expected new version of '%S' but device reported "
                L"'%S'; please download the file again.",
                m_typeName, VersionText(m_expected), VersionText(read));
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    std::wstring shown = VersionText(compare ? read : m_expected);
    shown.erase(shown.find_last_not_of(L' ') + 1);
    NLX_LOG(NLX_LOG_INFO, L"KvxFile - File type '%S': install completed; new version is '%S'.",
            m_typeName, shown);
    if (m_bare && m_attempts == 1) {
        NLX_LOG(NLX_LOG_DEV,
                L"Successfully upgraded to new boot loader software.  Installing "
                L"software again with new boot loader...");
        m_secondPass = true;
        GoTo(kPrepare);
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceKvxFileInstall::Finish(StepOutcome& out) {
    m_switch.Restore();
    ClearResponseValues();
    NLX_Status status = AppendResponseString(VersionText(m_expected));
    if (status == NLX_STATUS_OK)
        status = AppendResponseString(m_typeName);
    if (status == NLX_STATUS_OK)
        status = AppendResponseUInt(m_written ? 1 : 0);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    NLX_LOG(NLX_LOG_MSG_SEQ, L"Download file to Camera step %d. --- Success", kFinish);
    SetProgressStepId(NLX_KVX_STAGE_COMPLETE);
    return out.Finish();
}

void NLX_MessageSequenceKvxFileInstall::OnWriteProgress(void* context, NLX_Status status,
                                                        int32_t step, uint32_t, int32_t percent) {
    auto* self = static_cast<NLX_MessageSequenceKvxFileInstall*>(context);
    int32_t progress = 0;
    if (self->m_bare)
        progress = self->m_attempts <= 1 ? percent * 25 / 100 : percent * 50 / 100 + 50;
    else if (NLX_KvxIsChildFileType(self->m_fileType))
        progress = percent * 99 / 100;
    else
        progress = percent * 50 / 100 + 2;
    if (step != NLX_KVX_STAGE_COMPLETE)
        self->SetProgressStepId(step);
    NLX_LOG(NLX_LOG_DEV, L"File install child write percent: %d%%", percent);
    NLX_LOG(NLX_LOG_DEV, L"File install percent: %d%%", progress);
    self->TakeChildProgress(progress, status);
}

void NLX_MessageSequenceKvxFileInstall::OnRebootProgress(void* context, NLX_Status status, int32_t,
                                                         uint32_t, int32_t percent) {
    auto* self = static_cast<NLX_MessageSequenceKvxFileInstall*>(context);
    const int32_t progress = percent * 48 / 100 + 52;
    NLX_LOG(NLX_LOG_DEV, L"File install child reboot percent: %d%%", percent);
    NLX_LOG(NLX_LOG_DEV, L"File install percent: %d%%", progress);
    self->TakeChildProgress(progress, status);
}
