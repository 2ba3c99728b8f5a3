#pragma once
// The device list of a ".kvxcameras" document: each device's link address,
// protocol, transport, model, the snapshot of its identity values and the
// device object's own configuration element. The document form is a
// "vostrane" element with one "devicelist"; the other form, a
// "kvxconfiguration" element with a version, is read and written by Read
// and Write.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Status.h"
#include "core/Version.h"

class NLX_Camera;
class NLX_Token;
class NLX_XmlReader;
class NLX_XmlWriter;

class NLX_Config {
  public:
    NLX_Config() = default;
    NLX_Config(const NLX_Config&) = delete;
    NLX_Config& operator=(const NLX_Config&) = delete;
    // Deletes the devices still in the list.
    virtual ~NLX_Config();

    // After the "kvxconfiguration" start tag that the token holds.
    virtual NLX_Status Read(NLX_XmlReader& reader, const NLX_Token& start);
    virtual NLX_Status Write(NLX_XmlWriter& writer);
    // After the "devicelist" start tag that the token holds: the devices read
    // are appended to the list. 602 for an element other than "device".
    virtual NLX_Status ReadDeviceList(NLX_XmlReader& reader, const NLX_Token& start);
    virtual NLX_Status WriteDeviceList(NLX_XmlWriter& writer,
                                       const std::vector<NLX_Camera*>& devices);

    // One "device" element after its start tag: its device objects are
    // appended (one that fails to read its element is dropped, and reading
    // goes on after that element); the last one takes the entry's address,
    // protocol, model and snapshot. 602 for an element not in the table.
    NLX_Status ReadDevice(NLX_XmlReader& reader, const NLX_Token& start);
    static NLX_Status WriteDevice(NLX_Camera& device, NLX_XmlWriter& writer);

    NLX_Version version;
    std::vector<std::unique_ptr<NLX_Camera>> devices;
};

// The ".kvxcameras" document as bytes: the devices read go to the list (on a
// failure it is left empty); the writer writes the devices in order.
NLX_Status NLX_ReadDeviceListDocument(std::string_view bytes, NLX_Config& config);
NLX_Status NLX_WriteDeviceListDocument(const std::vector<NLX_Camera*>& devices, std::string& bytes);
