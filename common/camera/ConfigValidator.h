#pragma once
// Checks a camera's configuration before it is sent to the device or its
// video settings are applied: the device's software against this program,
// the IP settings and MTU, the video outputs against the limits of the
// camera model, the analytics rules and the FTP snapshot upload. Errors stop
// a send; warnings are for the user to accept. It only reads the camera.

#include <cstdint>
#include <string>
#include <vector>

class NLX_Camera;
class NLX_DevicePropertiesVideo;
class NLX_DevicePropertiesVideoOutput;
class NLX_DevicePropertiesVideoStreaming;

// Kinds of an issue (the text kinds of NLX_EnumText).
inline constexpr int32_t NLX_CONFIG_ISSUE_ADDRESS = 1;
inline constexpr int32_t NLX_CONFIG_ISSUE_ERROR = 2;
inline constexpr int32_t NLX_CONFIG_ISSUE_WARNING = 3;

// Validation modes: everything (the main window), or the video alone (the
// video pages).
inline constexpr int32_t NLX_CONFIG_VALIDATE_ALL = 0;
inline constexpr int32_t NLX_CONFIG_VALIDATE_VIDEO = 1;

struct NLX_ConfigIssue {
    int32_t kind;
    int32_t code;
    std::wstring GetText() const;
    bool operator==(const NLX_ConfigIssue&) const = default;
};

class NLX_ConfigValidator {
  public:
    NLX_ConfigValidator() = default;

    // One check per validator; it never fails, problems become issues.
    void Validate(const NLX_Camera& camera, int32_t mode);

    bool HasErrors() const { return !m_errors.empty(); }
    bool HasWarnings() const { return !m_warnings.empty(); }
    // Some error, of any kind, has the code.
    bool HasErrorCode(int32_t code) const;
    const std::vector<NLX_ConfigIssue>& GetErrors() const { return m_errors; }
    const std::vector<NLX_ConfigIssue>& GetWarnings() const { return m_warnings; }
    // One line per issue: the prefix (when given), the text, "\n".
    std::wstring FormatErrors(const wchar_t* prefix) const;
    std::wstring FormatWarnings(const wchar_t* prefix) const;

  private:
    void AddError(int32_t code) { m_errors.push_back({NLX_CONFIG_ISSUE_ERROR, code}); }
    void AddWarning(int32_t code) { m_warnings.push_back({NLX_CONFIG_ISSUE_WARNING, code}); }
    void CheckSoftwareVersions(const NLX_Camera& camera);
    void CheckNetwork(const NLX_Camera& camera);
    void CheckVideo(const NLX_Camera& camera, const NLX_DevicePropertiesVideo& video);
    void CheckOutput(const NLX_Camera& camera, const NLX_DevicePropertiesVideoOutput& output);
    void CheckStreamDestination(const NLX_DevicePropertiesVideoStreaming& stream);
    void CheckSnapshotUpload(const NLX_DevicePropertiesVideo& video);

    std::vector<NLX_ConfigIssue> m_errors;
    std::vector<NLX_ConfigIssue> m_warnings;
};
