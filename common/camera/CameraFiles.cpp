// File, script and reboot operations: the configuration image, software
// installs by model, erasing and reading device files, console commands,
// the device clock, stopping the script and the (delayed) reset.

#include <algorithm>
#include <initializer_list>

#include "camera/Camera.h"
#include "camera/CameraTypes.h"
#include "comms/MessageFactory.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "core/StringConvert.h"
#include "deviceprops/DeviceProperties.h"
#include "flash-image/FlashImage.h"
#include "xml/XmlWriter.h"

namespace {

// Software file types of an install: 1..10, of which 6 and 8 are never sent.
constexpr int32_t kTypeKernel = 2;
constexpr int32_t kTypeApplication = 3;
constexpr int32_t kTypeConfiguration = 5;
constexpr int32_t kTypeOperationsLog = 6;
constexpr int32_t kTypeVideoInterface = 10;

// The progress reports of a device-file read the user asked for.
constexpr uint32_t kReadReportInterval = 500;

bool IsOneOf(int32_t value, std::initializer_list<int32_t> set) {
    return std::find(set.begin(), set.end(), value) != set.end();
}

bool IsMakerNetworkModel(int32_t model) {
    return IsOneOf(model, {6, 9, 10, 12, 22, 25, 28, 30, 31, 33});
}
bool IsMakerAnalogModel(int32_t model) {
    return IsOneOf(model, {7, 13, 14, 15, 21, 23});
}
bool ErasesConfigurationOnly(int32_t model) {
    return IsOneOf(model, {25, 30, 33});
}
bool IsSendableFileType(int32_t type) {
    return type >= 1 && type <= 10 && type != 6 && type != 8;
}

// Passes every report on and clears the device properties' modified mark
// once the configuration has arrived, not merely when it was sent off.
class ConfigurationSentCallback : public NLX_MessageCallback {
  public:
    ConfigurationSentCallback(NLX_Camera& camera, NLX_MessageCallback* next)
        : m_camera(camera), m_next(next) {}
    void OnMessageProgress(void* context, NLX_Status status, int32_t step,
                           uint32_t elapsedMilliseconds, int32_t percent) override {
        NLX_DeviceProperties* properties = m_camera.GetDeviceProperties();
        if (percent == 100 && status == NLX_STATUS_OK && properties != nullptr) {
            NLX_ConfigurationHold hold(properties);
            properties->SetModified(false);
        }
        if (m_next)
            m_next->OnMessageProgress(context, status, step, elapsedMilliseconds, percent);
    }

  private:
    NLX_Camera& m_camera;
    NLX_MessageCallback* m_next;
};

// The reset that a delayed reboot sends, run on the worker thread.
class NLX_TaskResetChildThenRebootMyself : public NLX_Task {
  public:
    NLX_TaskResetChildThenRebootMyself(NLX_Camera* camera, const std::wstring& requester)
        : m_camera(camera), m_requester(requester) {}
    NLX_Status Run() override {
        m_camera->SetRebooting();
        NLX_LOG(NLX_LOG_SYSTEM, L"Quillarbor rebooting in %d ms", 0);
        const NLX_Status status = m_camera->SendReset(m_requester, false);
        if (status != NLX_STATUS_OK)
            NLX_TRACE(status);
        return NLX_STATUS_OK;
    }

  private:
    NLX_Camera* m_camera;
    std::wstring m_requester;
};

}  // namespace

// ---- the configuration image

NLX_Status NLX_Camera::BuildConfigurationImage(NLX_BufferRam& out) {
    auto payload = std::unique_ptr<NLX_BufferRam>(new (std::nothrow) NLX_BufferRam);
    if (!payload)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    std::string text;
    NLX_XmlWriter writer;
    writer.SetOptions(NLX_XML_WRITER_NO_NAMESPACES);
    NLX_Status status = writer.Open(&text, NLX_XML_FORM_NONE, std::wstring());
    if (status == NLX_STATUS_OK)
        status = WriteConfiguration(writer);
    if (status == NLX_STATUS_OK)
        status = writer.Close();
    uint32_t count = static_cast<uint32_t>(text.size());
    if (status == NLX_STATUS_OK)
        status = payload->Write(text.data(), count);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);

    NLX_FlashImageFile image;
    NLX_Timestamp now;
    now.SetToCurrentUtc();
    status = image.AddHeaderItemTime(NLX_FLASH_ITEM_TIME, now);
    if (status == NLX_STATUS_OK)
        status = image.AddFile(std::move(payload), NLX_KMFTID_CONFIGURATION, "QzConfig");
    NLX_DataEncodingBinaryDefault encoding;
    if (status == NLX_STATUS_OK)
        status = image.Write(out, encoding);
    if (status == NLX_STATUS_OK)
        status = out.RewindRead();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::SendConfiguration(NLX_MessageCallback* callback, void* context,
                                         uint32_t reportInterval, int32_t progressStep) {
    if (!m_properties)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    auto image = std::unique_ptr<NLX_BufferRam>(new (std::nothrow) NLX_BufferRam);
    if (!image)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    // Writing the image clears the marks; the properties stay modified
    // until the device has the configuration.
    NLX_Status status = NLX_STATUS_OK;
    {
        NLX_ConfigurationHold hold(m_properties.get());
        const bool modified = m_properties->IsModified(true);
        status = BuildConfigurationImage(*image);
        if (modified)
            m_properties->SetModified(true);
    }
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    auto sent = std::unique_ptr<NLX_MessageCallback>(
        new (std::nothrow) ConfigurationSentCallback(*this, callback));
    if (!sent)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    NLX_SoftwareInstallParameters parameters;
    status = parameters.AddFileBuffer(kTypeConfiguration, std::move(image));
    if (status == NLX_STATUS_OK)
        status = SendFiles(parameters, std::move(sent),
                           {callback, context, reportInterval, progressStep});
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}

// ---- installs

NLX_Status NLX_Camera::InstallFiles(NLX_SoftwareInstallParameters& parameters,
                                    NLX_MessageCallback* callback, void* context,
                                    uint32_t reportInterval, int32_t progressStep) {
    for (size_t i = 0; i < parameters.GetFileCount(); ++i) {
        int32_t type = 0;
        parameters.GetFileType(i, type);
        if (!IsSendableFileType(type)) {
            NLX_LOG(NLX_LOG_ERROR, L"Camera - Unknown install file type %d", type);
            return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
        }
    }
    const NLX_Status status =
        SendFiles(parameters, callback, context, reportInterval, progressStep);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::InstallFile(int32_t type, std::unique_ptr<NLX_Buffer> buffer,
                                   NLX_MessageCallback* callback, void* context,
                                   uint32_t reportInterval, int32_t progressStep) {
    NLX_SoftwareInstallParameters parameters;
    NLX_Status status = parameters.AddFileBuffer(type, std::move(buffer));
    if (status == NLX_STATUS_OK)
        status = SendFiles(parameters, callback, context, reportInterval, progressStep);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::SendFiles(NLX_SoftwareInstallParameters& parameters,
                                 NLX_MessageCallback* callback, void* context,
                                 uint32_t reportInterval, int32_t progressStep) {
    return SendFiles(parameters, nullptr, {callback, context, reportInterval, progressStep});
}

NLX_Status NLX_Camera::SendFiles(NLX_SoftwareInstallParameters& parameters,
                                 std::unique_ptr<NLX_MessageCallback> owned,
                                 const FileCallback& callback) {
    const int32_t model = GetCameraModel();
    const size_t count = parameters.GetFileCount();
    int32_t first = 0;
    if (count > 0)
        parameters.GetFileType(0, first);
    int32_t messageId = 0;
    if (IsMakerNetworkModel(model)) {
        for (size_t i = 0; i < count; ++i) {
            int32_t type = 0;
            parameters.GetFileType(i, type);
            if (!IsSendableFileType(type)) {
                NLX_LOG(NLX_LOG_ERROR, L"Camera - Invalid file type %d; not sending file", type);
                return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
            }
        }
        messageId = NLX_MESSID_MULTI_FILE_INSTALL;
    } else if (IsMakerAnalogModel(model)) {
        if (count != 1) {
            NLX_LOG(NLX_LOG_ERROR,
                    L"Camera - Ignoring install request with %u files; analog camera install only "
                    L"supports exactly one file",
                    static_cast<uint32_t>(count));
            return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
        }
        if (first == kTypeApplication)
            messageId = NLX_MESSID_ANALOG_SERIAL_INSTALL;
        else if (first == kTypeVideoInterface && model == 13)
            messageId = NLX_MESSID_VIDEO_INTERFACE_INSTALL;
        else
            return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    } else if (model == 19) {
        messageId = NLX_MESSID_CAN_FILE_INSTALL_MULTI;
    } else if (model == 24) {
        if (count != 1) {
            NLX_LOG(NLX_LOG_ERROR,
                    L"Camera - Ignoring install request with %u files; video interface install "
                    L"only supports exactly one file",
                    static_cast<uint32_t>(count));
            return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
        }
        if (first != kTypeVideoInterface)
            return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
        messageId = NLX_MESSID_VIDEO_INTERFACE_INSTALL;
    } else {
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    }

    NLX_Message* message = nullptr;
    NLX_Status status = NLX_CreateDeviceMessage(this, messageId, message);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    status = message->AppendRequestArgUInt(parameters.GetOption() != 0 ? 1u : 0u);
    for (size_t i = 0; i < count && status == NLX_STATUS_OK; ++i) {
        int32_t type = 0;
        parameters.GetFileType(i, type);
        std::unique_ptr<NLX_Buffer> buffer;
        status = message->AppendRequestArgUInt(static_cast<uint32_t>(type));
        if (status == NLX_STATUS_OK)
            status = parameters.DetachFileBuffer(i, buffer);
        if (status == NLX_STATUS_OK)
            status = message->AppendRequestArgObject(buffer.get());
        // From here the message owns the buffer.
        if (status == NLX_STATUS_OK)
            buffer.release();
    }
    if (status != NLX_STATUS_OK) {
        message->Release();
        return NLX_FAIL(status);
    }
    status = StartFileMessage(message, std::move(owned), callback);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::StartFileMessage(NLX_Message* message,
                                        std::unique_ptr<NLX_MessageCallback> owned,
                                        const FileCallback& callback) {
    NLX_Status status = AddChild(message);
    if (status != NLX_STATUS_OK) {
        message->Release();
        return NLX_FAIL(status);
    }
    if (owned)
        message->SetCallback(owned.release(), callback.context, callback.reportInterval,
                             callback.progressStep, true);
    else
        message->SetCallback(callback.callback, callback.context, callback.reportInterval,
                             callback.progressStep, false);
    status = message->RunAsync(0);
    if (status != NLX_STATUS_OK) {
        // No completion comes for a message that never started.
        RemoveChildAndCheckCancelDone(message);
        message->Release();
        return NLX_FAIL(status);
    }
    return NLX_STATUS_OK;
}

// ---- device files

NLX_Status NLX_Camera::EraseFiles(int32_t type, NLX_MessageCallback* callback, void* context,
                                  uint32_t reportInterval, int32_t progressStep) {
    const int32_t model = GetCameraModel();
    if (!IsMakerNetworkModel(model))
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    uint32_t fileTypeId = 0;
    uint32_t flags = 0;
    if (type == kTypeKernel || type == kTypeApplication) {
        fileTypeId = type == kTypeKernel ? NLX_KMFTID_UIMAGE : NLX_KMFTID_RAM_DISK;
        flags = 12;
    } else if (type == kTypeConfiguration) {
        fileTypeId = NLX_KMFTID_CONFIGURATION;
        flags = 2;
    } else {
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    }
    flags += ErasesConfigurationOnly(model) ? 8 : 1;
    if (ErasesConfigurationOnly(model) && type != kTypeConfiguration) {
        NLX_LOG(NLX_LOG_ERROR, L"Erasing application or kernel files not supported on this model");
        return NLX_FAIL(NLX_STATUS_NOT_IMPLEMENTED);
    }
    NLX_Message* message = nullptr;
    NLX_Status status =
        NLX_CreateDeviceMessage3(this, NLX_MESSID_BUFFER_WRITE, 8, fileTypeId, flags, message);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // No buffer: the flags make the write an erase.
    status = message->AppendRequestArgObject(nullptr);
    if (status != NLX_STATUS_OK) {
        message->Release();
        return NLX_FAIL(status);
    }
    status = StartFileMessage(message, nullptr, {callback, context, reportInterval, progressStep});
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::ReadFileBuffer(int32_t type, const std::vector<NLX_Variant>& values,
                                      NLX_MessageCallback* callback, void* context,
                                      uint32_t reportInterval, int32_t progressStep) {
    uint32_t fileTypeId = 0;
    if (type == kTypeConfiguration && values.empty())
        fileTypeId = NLX_KMFTID_CONFIGURATION;
    else if (type == kTypeOperationsLog && values.size() == 1)
        fileTypeId = NLX_KMFTID_OPERATIONS_LOG;
    else
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    NLX_Message* message = nullptr;
    NLX_Status status = NLX_CreateDeviceMessage1(this, NLX_MESSID_BUFFER_READ, fileTypeId, message);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    for (const NLX_Variant& value : values) {
        if (status == NLX_STATUS_OK)
            status = message->AppendRequestArg(value);
    }
    if (status != NLX_STATUS_OK) {
        message->Release();
        return NLX_FAIL(status);
    }
    status = StartFileMessage(message, nullptr, {callback, context, reportInterval, progressStep});
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::ReadDeviceConfiguration(NLX_MessageCallback* callback, void* context) {
    const NLX_Status status =
        ReadFileBuffer(kTypeConfiguration, {}, callback, context, kReadReportInterval, 1);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_Camera::ReadDeviceLog(int32_t logType, NLX_MessageCallback* callback,
                                     void* context) {
    if (logType != 1 && logType != 2)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    const NLX_Status status =
        ReadFileBuffer(kTypeOperationsLog, {NLX_Variant(static_cast<uint32_t>(logType))}, callback,
                       context, kReadReportInterval, 1);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_Camera::SendConsoleCommand(const std::wstring& text) {
    if (!IsMakerNetworkModel(GetCameraModel()))
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    NLX_Message* message = nullptr;
    NLX_Status status = NLX_CreateDeviceMessage(this, NLX_MESSID_CONSOLE_COMMAND, message);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    auto buffer = std::unique_ptr<NLX_BufferRam>(new (std::nothrow) NLX_BufferRam);
    if (!buffer) {
        message->Release();
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    }
    std::string ascii;
    NLX_WideToAscii(text, ascii, NLX_CONVERT_REPLACE_SILENT);
    uint32_t count = static_cast<uint32_t>(ascii.size());
    if (count > 0)
        status = buffer->Write(ascii.data(), count);
    if (status == NLX_STATUS_OK)
        status = message->AppendRequestArgObject(buffer.get());
    if (status != NLX_STATUS_OK) {
        message->Release();
        return NLX_FAIL(status);
    }
    buffer.release();  // the message owns it
    status = StartFileMessage(message, nullptr, {});
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::SetDeviceTime(const NLX_Timestamp& time) {
    std::wstring text;
    NLX_Status status = time.ToString(text, NLX_FORMAT_DATE_TIME);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // Read again after the reply.
    m_settings[NLX_CS_DeviceTime].readState = NLX_STATUS_COM_READ_STATUS_NOT_READ;
    NLX_Message* message = nullptr;
    status = NLX_CreateDeviceMessage(this, NLX_MESSID_DEVICE_TIME_SET, message);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    status = message->AppendRequestArgString(text);
    if (status != NLX_STATUS_OK) {
        message->Release();
        return NLX_FAIL(status);
    }
    status = StartFileMessage(message, nullptr, {});
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::SetConfigBackupBuffer(std::unique_ptr<NLX_BufferRam> buffer) {
    NLX_LockObject hold(m_lock);
    m_configBackup = std::move(buffer);
    return NLX_STATUS_OK;
}

NLX_BufferRam* NLX_Camera::GetConfigBackupBuffer() const {
    NLX_LockObject hold(m_lock);
    return m_configBackup.get();
}

// ---- script

NLX_Status NLX_Camera::StopScript(int timeoutMs) {
    // The run is taken out while it is waited for, outside the lock: the run
    // reports its end through OnScriptRunFinished, which needs the lock.
    std::unique_ptr<NLX_CameraScriptRun> run;
    {
        NLX_LockObject hold(m_lock);
        if (!m_script || m_scriptStopping)
            return NLX_FAIL(NLX_STATUS_NOT_FOUND);
        // Taken out first: a run that ends within RequestStop reports
        // through OnScriptRunFinished, which then leaves it to us.
        run = std::move(m_script);
        m_scriptStopping = true;
        run->RequestStop();
    }
    const NLX_Status status = run->WaitUntilFinished(timeoutMs);
    NLX_LockObject hold(m_lock);
    m_scriptStopping = false;
    if (status != NLX_STATUS_OK) {
        // Still running: it stays the camera's script (a shut-down camera
        // keeps it until it is gone).
        if (m_shutDown.load())
            m_finishedRuns.Add(std::move(run));
        else
            m_script = std::move(run);
        return NLX_FAIL(status);
    }
    if (NLX_CameraCallback* callback = m_callback.load())
        callback->OnScriptState(this, run->GetScript(), 0);
    run.reset();  // finished: no thread reaches it
    m_finishedRuns.Reap();
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::OnScriptRunFinished(NLX_CameraScriptRun* run) {
    NLX_LockObject hold(m_lock);
    // A run that StopScript holds is its business; another run is not ours.
    if (run != nullptr && run == m_script.get()) {
        if (NLX_CameraCallback* callback = m_callback.load())
            callback->OnScriptState(this, run->GetScript(), 0);
        // Called from the run's own thread: deleted once it is out of it.
        m_finishedRuns.Add(std::move(m_script));
    }
    m_finishedRuns.Reap(run);
    return NLX_STATUS_OK;
}

// ---- reboot

NLX_Status NLX_Camera::Reboot(const std::wstring& requester, int32_t delayMs) {
    if (delayMs < 0)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    m_rebooting = true;
    NLX_LOG(NLX_LOG_SYSTEM, L"Quillarbor rebooting in %d ms", delayMs);
    if (delayMs == 0) {
        const NLX_Status status = SendReset(requester, false);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        return NLX_STATUS_OK;
    }
    NLX_TaskPtr reset(new (std::nothrow) NLX_TaskResetChildThenRebootMyself(this, requester));
    if (!reset)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    // The delay queue hands the reset on to the worker thread.
    auto* forwarder = new (std::nothrow) NLX_TaskWorkerThreadForwarder(reset.get());
    if (!forwarder)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    reset.release();
    const NLX_Status status = QueueDelayedTask(forwarder, -1, 0, static_cast<uint32_t>(delayMs));
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::SendReset(const std::wstring& requester, bool flag) {
    NLX_Message* message = nullptr;
    NLX_Status status = NLX_CreateDeviceMessage1(this, NLX_MESSID_RESET, flag ? 1u : 0u, message);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    status = message->AppendRequestArgString(requester);
    if (status != NLX_STATUS_OK) {
        message->Release();
        return NLX_FAIL(status);
    }
    status = StartFileMessage(message, nullptr, {});
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // The device restarts: its mode is read again.
    m_settings[NLX_CS_DeviceMode].readState = NLX_STATUS_COM_READ_STATUS_NOT_READ;
    m_settings[NLX_CS_DeviceMode].value = -1;
    return NLX_STATUS_OK;
}
