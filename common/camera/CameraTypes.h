#pragma once
// Small types the camera, its panels, the device-side answerers and the
// install operations share: default network ports by message protocol, the
// compass sector of a pan angle, overlay object id lists with their two
// big-endian byte forms, software-install requests and parameters, and the
// records of overlay text styles and pan/tilt/zoom moves.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/Buffer.h"
#include "core/Color.h"
#include "core/Status.h"
#include "core/UserTexts.h"

// The port a protocol's devices listen on; 0 (with a trace of 201 for a
// protocol that has none and is not the serial installer).
uint32_t NLX_GetDefaultPort(NLX_eMessageProtocol protocol);
// The same without the trace, for callers that take "none" as an answer.
uint32_t NLX_FindDefaultPort(NLX_eMessageProtocol protocol);

// Sector 0..15 of the direction (mode 0: eight sectors on the even indexes,
// 1: sixteen, other: always 0), angles in 1/100 degree; -1 out of range.
int32_t NLX_GetCompassSector(int32_t mode, int32_t pan, int32_t tilt, int32_t reversed);

// Overlay object ids; the single entry -1 means all objects, none means none.
class NLX_OverlayObjectIdList {
  public:
    bool IsAll() const { return !m_ids.empty() && m_ids.front() == -1; }
    void SetAll();
    void Add(int32_t id);
    void Remove(int32_t id);
    void Set(int32_t id, bool present) { present ? Add(id) : Remove(id); }
    // After object 'id' was deleted: later ids move down by one.
    bool ShiftDown(int32_t id);
    // Plain form: ids only, 4 bytes each.
    NLX_Status FromBytes(const std::string& bytes);
    void ToBytes(std::string& bytes) const;
    // Counted form from the front of a longer string, which loses what was read.
    NLX_Status ReadCounted(std::string& bytes);
    void AppendCounted(std::string& bytes) const;

    const std::deque<int32_t>& GetIds() const { return m_ids; }
    bool operator==(const NLX_OverlayObjectIdList&) const = default;

  private:
    std::deque<int32_t> m_ids;
};

struct NLX_SoftwareInstallRequest {
    void UseBuiltInSoftware(bool includeMainboard);
    void UseFile(const std::wstring& path, int32_t type);
    void SetOption(bool forceInstall) { force = forceInstall; }
    void SetIncludeConfiguration(bool include) { includeConfiguration = include; }

    bool useBuiltInSoftware = false;
    bool includeMainboardFirmware = false;
    bool includeConfiguration = false;
    bool force = false;
    std::wstring softwareFile;
    int32_t softwareType = 0;
};

class NLX_SoftwareInstallParameters {
  public:
    NLX_SoftwareInstallParameters() = default;
    NLX_SoftwareInstallParameters(const NLX_SoftwareInstallParameters&) = delete;
    NLX_SoftwareInstallParameters& operator=(const NLX_SoftwareInstallParameters&) = delete;
    virtual ~NLX_SoftwareInstallParameters() = default;

    // A copy of what the source has left to read.
    NLX_Status AddFile(int32_t type, NLX_Buffer& source);
    // Takes the buffer over.
    NLX_Status AddFileBuffer(int32_t type, std::unique_ptr<NLX_Buffer> buffer);
    NLX_Status SetOption(int32_t value) {
        m_option = value;
        return NLX_STATUS_OK;
    }
    int32_t GetOption() const { return m_option; }
    size_t GetFileCount() const { return m_files.size(); }
    NLX_Status GetFileType(size_t index, int32_t& type) const;
    NLX_Status GetFileBuffer(size_t index, NLX_Buffer*& buffer) const;
    // The entry keeps its type; the caller owns the buffer from now on.
    NLX_Status DetachFileBuffer(size_t index, std::unique_ptr<NLX_Buffer>& buffer);

  private:
    struct File {
        int32_t type;
        std::unique_ptr<NLX_Buffer> buffer;
    };
    std::vector<File> m_files;
    int32_t m_option = 0;
};

// What the device-side answerers give a new overlay text object; -1 leaves
// the object's own setting.
struct NLX_OverlayTextStyle {
    NLX_Color foreground = NLX_Color::FromStandardIndex(7);
    NLX_Color background = NLX_Color::FromStandardIndex(16);
    NLX_Color border = NLX_Color::FromStandardIndex(16);
    int32_t x = -1;
    int32_t y = -1;
    int32_t blinkOn = -1;
    int32_t blinkOff = -1;
    int32_t setting1 = -1;
    int32_t setting2 = -1;
};

// One step of the pan/tilt/zoom controller of the user interface.
struct NLX_PtzMoveRequest {
    int32_t panSpeed = 0;
    int32_t tiltSpeed = 0;
    int32_t zoomSpeed = 0;
    int32_t zoomPosition = 0;
    bool panNegative = false;
    bool panPositive = false;
    bool panStop = true;
    bool tiltNegative = false;
    bool tiltPositive = false;
    bool tiltStop = true;
    bool zoomNegative = false;
    bool zoomPositive = false;
    bool zoomToPosition = false;
    bool zoomStop = true;
    uint32_t reserved = 0;
};
