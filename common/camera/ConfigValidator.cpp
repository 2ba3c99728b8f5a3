#include "camera/ConfigValidator.h"

#include <algorithm>
#include <set>

#include "camera/Camera.h"
#include "comms/UrlDevice.h"
#include "core/Log.h"
#include "core/UserTexts.h"
#include "core/Version.h"
#include "deviceprops/DeviceProperties.h"
#include "deviceprops/DevicePropertiesAnalytics.h"
#include "deviceprops/DevicePropertiesVideo.h"
#include "video/PixelRate.h"

namespace {

// Configuration error codes.
enum : int32_t {
    kErrorAddress = 0,
    kErrorNetmask = 1,
    kErrorGateway = 2,
    kErrorResolutionCount = 3,
    kErrorHdCount = 4,
    kErrorResolution = 5,
    kErrorResolutionForModel = 6,
    kErrorBitRate = 7,
    kErrorDeviceSoftwareOld = 8,
    kErrorDeviceSoftwareNewer = 9,
    kErrorUnicastDestination = 10,
    kErrorMulticastDestination = 11,
    kErrorMtu = 12,
    kErrorFtpServer = 13,
    kErrorFtpFileName = 14,
    kErrorFtpFrequency = 15,
    kErrorFtpTimeOfDay = 16,
    kErrorFtpNoMjpeg = 17,
    kErrorAnalyticsSource = 18,
    kErrorAnalyticsRtsp = 19,
};

// Configuration warning codes.
enum : int32_t {
    kWarningPixelRate = 0,
    kWarningDhcp = 1,
    kWarningAnalyticsDisabled = 20,
};

constexpr uint32_t kMtuMinimum = 262;
constexpr uint32_t kMtuMaximum = 1500;
constexpr int32_t kLargestResolutionId = 9;

struct ModelLimits {
    size_t resolutions;
    int32_t hdResolutions;
    uint64_t pixelRate;
    uint32_t referenceFrameRate;
};

ModelLimits LimitsOf(int32_t model) {
    switch (model) {
        case 6:
            return {2, 0, 27648000, 30};
        case 9:
            return {2, 1, 62553600, 30};
        case 25:
        case 28:
        case 30:
        case 33:
            return {9, 4, 248832000, 30};
        case 31:
            return {9, 4, 373248000, 60};
        default:
            return {2, 1, 27648000, 30};
    }
}

bool IsOneOf(int32_t value, std::initializer_list<int32_t> list) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

bool IsHdResolution(int32_t id) {
    return id == 4 || id == 5;
}

bool IsSetIpv4(const NLX_Address& address) {
    return address.GetType() == NLX_ADDRESS_IPV4 && address.IsSet();
}

bool SameTimeOfDay(const NLX_Timestamp& a, const NLX_Timestamp& b) {
    return a.hour == b.hour && a.minute == b.minute && a.second == b.second &&
           a.millisecond == b.millisecond;
}

std::wstring FormatIssues(const std::vector<NLX_ConfigIssue>& issues, const wchar_t* prefix) {
    std::wstring text;
    for (const NLX_ConfigIssue& issue : issues) {
        if (prefix)
            text += prefix;
        text += issue.GetText();
        text += L'\n';
    }
    return text;
}

}  // namespace

std::wstring NLX_ConfigIssue::GetText() const {
    return NLX_EnumText(kind, code);
}

bool NLX_ConfigValidator::HasErrorCode(int32_t code) const {
    return std::any_of(m_errors.begin(), m_errors.end(),
                       [code](const NLX_ConfigIssue& issue) { return issue.code == code; });
}

std::wstring NLX_ConfigValidator::FormatErrors(const wchar_t* prefix) const {
    return FormatIssues(m_errors, prefix);
}

std::wstring NLX_ConfigValidator::FormatWarnings(const wchar_t* prefix) const {
    return FormatIssues(m_warnings, prefix);
}

void NLX_ConfigValidator::Validate(const NLX_Camera& camera, int32_t mode) {
    if (mode == NLX_CONFIG_VALIDATE_VIDEO) {
        const NLX_DeviceProperties* properties = camera.GetDeviceProperties();
        if (properties && properties->GetVideo())
            CheckVideo(camera, *properties->GetVideo());
        return;
    }
    if (mode != NLX_CONFIG_VALIDATE_ALL)
        NLX_LOG(NLX_LOG_ERROR, L"CfgValid - Unknown validation mode; validating all properties");
    CheckSoftwareVersions(camera);
    CheckNetwork(camera);
}

void NLX_ConfigValidator::CheckSoftwareVersions(const NLX_Camera& camera) {
    NLX_Version bootLoader = camera.GetVersion(NLX_Camera::kBootLoader);
    const NLX_Version software = camera.GetVersion(NLX_Camera::kApplication);
    const NLX_Version program;
    NLX_Timestamp threshold;
    static constexpr wchar_t kThreshold[] = L"2011/09/27 00:00:00";
    threshold.Parse(kThreshold, std::size(kThreshold) - 1, NLX_FORMAT_DATE_TIME);

    const int32_t model = camera.GetCameraModel();
    if ((model == 25 || model == 30) && !bootLoader.HasDate()) {
        NLX_LOG(NLX_LOG_ERROR,
                L"CfgValid - Temporarily allowing Trevo configuration download with invalid boot "
                L"loader version");
        bootLoader = software;
    }
    const bool recovery = camera.GetSetting(NLX_CS_DeviceMode).value.load() == 1;
    if (!bootLoader.HasDate() || bootLoader.IsDateBefore(threshold) ||
        (program > software && !recovery))
        AddError(kErrorDeviceSoftwareOld);
    else if (program < bootLoader)
        AddError(kErrorDeviceSoftwareNewer);
}

void NLX_ConfigValidator::CheckNetwork(const NLX_Camera& camera) {
    const NLX_DeviceProperties* properties = camera.GetDeviceProperties();
    if (!properties)
        return;
    if (properties->GetVideo())
        CheckVideo(camera, *properties->GetVideo());

    if (properties->GetIpConfigMode() == NLX_IPCONFIG_DHCP) {
        AddWarning(kWarningDhcp);
    } else {
        const NLX_Address& address = properties->GetAddress();
        const NLX_Address& netmask = properties->GetNetmask();
        const NLX_Address& gateway = properties->GetGateway();
        const size_t before = m_errors.size();
        if (!address.IsSet())
            AddError(kErrorAddress);
        if (address.GetType() == NLX_ADDRESS_IPV4) {
            if (!IsSetIpv4(netmask))
                AddError(kErrorNetmask);
            if (!IsSetIpv4(gateway))
                AddError(kErrorGateway);
            if (m_errors.size() == before) {
                const int32_t reason = NLX_ValidateIpv4Settings(address, gateway, netmask);
                if (reason != NLX_IPV4_VALID)
                    m_errors.push_back({NLX_CONFIG_ISSUE_ADDRESS, reason});
            }
        }
    }
    const uint32_t mtu = properties->GetEthernetMtu();
    if (mtu < kMtuMinimum || mtu > kMtuMaximum)
        AddError(kErrorMtu);
}

void NLX_ConfigValidator::CheckVideo(const NLX_Camera& camera,
                                     const NLX_DevicePropertiesVideo& video) {
    const int32_t model = camera.GetCameraModel();
    const ModelLimits limits = LimitsOf(model);
    NLX_PixelRate pixelRate;
    pixelRate.SetReferenceRate(limits.referenceFrameRate);
    std::set<int32_t> resolutions;
    int32_t hdCount = 0;
    int32_t cameraFed = 0;
    int32_t otherFed = 0;

    for (const auto& profile : video.GetProfiles()) {
        if (!profile || profile->GetSourceId().empty() || profile->GetEncoderId().empty())
            continue;
        NLX_DevicePropertiesVideoSource* source = nullptr;
        NLX_DevicePropertiesVideoOutput* output = nullptr;
        // A profile that names a missing source or output is not checked.
        if (video.FindSource(profile->GetSourceId(), source) != NLX_STATUS_OK || !source)
            continue;
        if (video.FindOutput(profile->GetEncoderId(), output) != NLX_STATUS_OK || !output)
            continue;
        if (source->GetSourceType() == NLX_VIDEO_SOURCE_CAMERA)
            ++cameraFed;
        else
            ++otherFed;
        CheckOutput(camera, *output);
        if (output->GetOutputType() == NLX_VIDEO_OUTPUT_STREAM) {
            CheckStreamDestination(static_cast<const NLX_DevicePropertiesVideoStreaming&>(*output));
            int32_t width = 0;
            int32_t height = 0;
            output->GetResolutionSize(width, height);
            NLX_VideoResolution size;
            size.SetSize(width, height);
            const NLX_FrameRate& rate = output->GetFrameRate();
            pixelRate.Add(size, rate.GetNumerator(), static_cast<uint32_t>(rate.GetDenominator()));
        }
        if (resolutions.insert(output->GetResolution()).second &&
            IsHdResolution(output->GetResolution()))
            ++hdCount;
    }

    if (model == 31) {
        const NLX_DeviceProperties* properties = camera.GetDeviceProperties();
        const NLX_DevicePropertiesAnalytics* analytics =
            properties ? properties->GetAnalytics() : nullptr;
        if (analytics && analytics->GetEnabled()) {
            if (cameraFed == 0)
                AddError(kErrorAnalyticsSource);
            if (!properties->GetPortRtsp().enabled)
                AddError(kErrorAnalyticsRtsp);
        } else if (otherFed > 0) {
            AddWarning(kWarningAnalyticsDisabled);
        }
    }

    if (resolutions.size() > limits.resolutions)
        AddError(kErrorResolutionCount);
    if (hdCount > limits.hdResolutions)
        AddError(kErrorHdCount);
    if (pixelRate.GetPixelRate() > limits.pixelRate)
        AddWarning(kWarningPixelRate);
    CheckSnapshotUpload(video);
}

void NLX_ConfigValidator::CheckOutput(const NLX_Camera& camera,
                                      const NLX_DevicePropertiesVideoOutput& output) {
    const int32_t id = output.GetResolution();
    const int32_t model = camera.GetCameraModel();
    if (id < 0 || id > kLargestResolutionId)
        AddError(kErrorResolution);
    if (IsHdResolution(id) && !IsOneOf(model, {9, 25, 28, 30, 31, 33}))
        AddError(kErrorResolutionForModel);
    else if (id == kLargestResolutionId && !IsOneOf(model, {25, 30, 33}))
        AddError(kErrorResolutionForModel);
    if (output.GetOutputType() != NLX_VIDEO_OUTPUT_STREAM)
        return;
    const auto& stream = static_cast<const NLX_DevicePropertiesVideoStreaming&>(output);
    if (stream.GetBitRate() < stream.GetBitRateMinimum() ||
        stream.GetBitRate() > stream.GetBitRateMaximum())
        AddError(kErrorBitRate);
}

void NLX_ConfigValidator::CheckStreamDestination(const NLX_DevicePropertiesVideoStreaming& stream) {
    const NLX_Address& destination = stream.GetDestination();
    if (!destination.IsSet())
        return;
    const bool ipv4 = destination.GetType() == NLX_ADDRESS_IPV4;
    if (stream.GetTransmitMode() == 0 && !(ipv4 && destination.IsUnicast()))
        AddError(kErrorUnicastDestination);
    else if (stream.GetTransmitMode() == 1 && !(ipv4 && destination.IsMulticast()))
        AddError(kErrorMulticastDestination);
}

void NLX_ConfigValidator::CheckSnapshotUpload(const NLX_DevicePropertiesVideo& video) {
    if (!video.GetSnapshotUploadEnabled())
        return;
    std::wstring host;
    std::wstring fileName;
    std::wstring query;
    const std::wstring url = video.GetSnapshotUploadUrl();
    if (!url.empty()) {
        NLX_UrlFtp ftp;
        ftp.SetText(url);
        ftp.Decode(&host, nullptr, nullptr, nullptr, nullptr, &fileName, &query);
    }
    if (host.empty())
        AddError(kErrorFtpServer);
    if (fileName.empty())
        AddError(kErrorFtpFileName);

    NLX_QueryStringFtpImageUpload upload;
    upload.Parse(query);
    NLX_Duration frequency;
    upload.GetFrequency(frequency);
    if (frequency.hours == 0 && frequency.minutes == 0 && frequency.seconds == 0)
        AddError(kErrorFtpFrequency);
    NLX_Timestamp start;
    NLX_Timestamp end;
    upload.GetStart(start);
    upload.GetEnd(end);
    if (start.IsTimeOfDayValid() && end.IsTimeOfDayValid() && SameTimeOfDay(start, end))
        AddError(kErrorFtpTimeOfDay);

    const NLX_DevicePropertiesVideoStreaming* mjpeg =
        video.FindStreamByCodec(NLX_VIDEO_CODEC_MJPEG);
    if (!mjpeg || !video.IsOutputConnected(*mjpeg))
        AddError(kErrorFtpNoMjpeg);
}
