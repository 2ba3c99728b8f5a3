#pragma once
// The content of a device configuration file for one camera: the whole
// configuration (".kvxcfg") or one of the four templates that carry a part
// of it from one device to another (".kvxoverlay", ".kvxtasks",
// ".kvxaccess", ".kvxstreams"), and a device's own stored configuration
// element. Beside it: the kind of a file from its name, and saving and
// loading such a file on disk.

#include <cstdint>
#include <string>

#include "core/Status.h"

class NLX_Camera;
class NLX_DeviceProperties;
class NLX_DevicePropertiesAccessControl;
class NLX_DevicePropertiesBase;
class NLX_DevicePropertiesBehavior;
class NLX_DevicePropertiesVideo;
class NLX_DevicePropertiesVideoOverlay;
class NLX_Token;
class NLX_XmlReader;
class NLX_TokenConfig;
class NLX_XmlWriter;

// What a file holds.
inline constexpr int32_t NLX_CONFIG_KIND_WHOLE = 0;
inline constexpr int32_t NLX_CONFIG_KIND_OVERLAY = 1;
inline constexpr int32_t NLX_CONFIG_KIND_TASKS = 2;
inline constexpr int32_t NLX_CONFIG_KIND_ACCESS = 3;
inline constexpr int32_t NLX_CONFIG_KIND_STREAMS = 4;
inline constexpr int32_t NLX_CONFIG_KIND_DEVICE_STORED = 5;

// The text after the last "." compared exactly (case-sensitive): the
// template kinds 1 to 4, anything else a whole configuration (0).
int32_t NLX_ConfigFileKindFromPath(const std::wstring& path);

// True for the camera models whose configuration element a file may carry.
bool NLX_IsConfigFileCameraModel(int32_t model);

class NLX_ConfigSavedDevice {
  public:
    NLX_ConfigSavedDevice() = default;
    NLX_ConfigSavedDevice(NLX_Camera* camera, int32_t kind) { SetCamera(camera, kind); }
    NLX_ConfigSavedDevice(const NLX_ConfigSavedDevice&) = delete;
    NLX_ConfigSavedDevice& operator=(const NLX_ConfigSavedDevice&) = delete;
    virtual ~NLX_ConfigSavedDevice() = default;

    // Kinds 0 to 4: the caller has read the root start tag "kvxconfiguration";
    // this consumes the rest of the root. Kind 5: the reader stands at the
    // start of the document.
    virtual NLX_Status Read(NLX_XmlReader& reader);
    // The root element with the kind's content; the caller opens and closes
    // the document.
    virtual NLX_Status Write(NLX_XmlWriter& writer);

    // The camera (not owned, may be null) and the kind; no groups of its own.
    void SetCamera(NLX_Camera* camera, int32_t kind);
    // An overlay group alone: no camera, kind 1.
    void SetOverlay(NLX_DevicePropertiesVideoOverlay* overlay);
    // Groups used in place of the camera's (not owned).
    void SetBehavior(NLX_DevicePropertiesBehavior* behavior) { m_behavior = behavior; }
    void SetAccessControl(NLX_DevicePropertiesAccessControl* access) { m_accessControl = access; }
    void SetVideo(NLX_DevicePropertiesVideo* video) { m_video = video; }

    // The group given to this object, else the camera's, else null. The
    // overlay comes as the video group holds it.
    NLX_DevicePropertiesBase* GetOverlay() const;
    NLX_DevicePropertiesBehavior* GetBehavior() const;
    NLX_DevicePropertiesAccessControl* GetAccessControl() const;
    NLX_DevicePropertiesVideo* GetVideo() const;

    NLX_Camera* GetCamera() const { return m_camera; }
    int32_t GetKind() const { return m_kind; }

  private:
    // The product lines of the maker's devices, as the element names them.
    enum class ProductLine { kQuillarbor, kQuillarborII, kTrevo };
    static ProductLine ExpectedProductLine(int32_t model);

    // 'stored': the element a device keeps, with the product line at the root.
    NLX_Status ReadRoot(NLX_XmlReader& reader, bool stored);
    NLX_Status ReadGroupElement(NLX_XmlReader& reader, NLX_Token& token);
    NLX_Status ReadStreams(NLX_XmlReader& reader);
    NLX_Status ReadDevice(NLX_XmlReader& reader);
    NLX_Status ReadCameraConfiguration(NLX_XmlReader& reader, NLX_Token& token, ProductLine line);
    // The camera's device properties, or null.
    NLX_DeviceProperties* GetProperties() const;
    // The group of a template kind (overlay, tasks, access), or null.
    NLX_DevicePropertiesBase* GetTemplateGroup(int32_t kind) const;
    NLX_Status WriteContent(NLX_XmlWriter& writer);
    NLX_Status WriteDevice(NLX_XmlWriter& writer);
    NLX_Status WriteStreams(NLX_XmlWriter& writer);

    NLX_Camera* m_camera = nullptr;
    NLX_DevicePropertiesBase* m_overlay = nullptr;
    NLX_DevicePropertiesBehavior* m_behavior = nullptr;
    NLX_DevicePropertiesAccessControl* m_accessControl = nullptr;
    NLX_DevicePropertiesVideo* m_video = nullptr;
    int32_t m_kind = NLX_CONFIG_KIND_WHOLE;
};

// Writes the content as a document of the internal format. The document is
// built whole in memory, then written to a new file in the same folder,
// flushed to disk and renamed over the old file: a failure at any step
// leaves the previous file as it was. Every kind but the overlay template
// can carry credentials, so those files are readable by their owner only.
NLX_Status NLX_SaveConfigFile(const std::wstring& path, NLX_ConfigSavedDevice& content);
// Reads a document written by NLX_SaveConfigFile (kinds 0 to 4) into the
// content's camera or groups; 602 unless its root is "kvxconfiguration".
NLX_Status NLX_LoadConfigFile(const std::wstring& path, NLX_ConfigSavedDevice& content);
// A file's bytes, up to the largest document the reader takes; 600 when it
// cannot be opened (logged), 602 when it is larger.
NLX_Status NLX_ReadConfigFileBytes(const std::wstring& path, std::string& bytes);
// The same for a document in memory (the file's bytes).
NLX_Status NLX_ReadConfigDocument(const std::string& document, NLX_ConfigSavedDevice& content);
// Opens a configuration document and reads its root's start into root; 602
// unless the root is "kvxconfiguration".
NLX_Status NLX_OpenConfigDocument(const std::string& document, NLX_XmlReader& reader,
                                  NLX_TokenConfig& root);
