// The manager's ".kvxcameras" device-list document, read as bytes; the
// devices read write a document that reads again to as many devices, and
// from the first write on to the same bytes.

#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "camera/Camera.h"
#include "manager/core/Config.h"

namespace {

// Written and read again: what a write gives must read.
std::string Written(const NLX_Config& config) {
    std::vector<NLX_Camera*> devices;
    for (const std::unique_ptr<NLX_Camera>& device : config.devices)
        devices.push_back(device.get());
    std::string bytes;
    const NLX_Status status = NLX_WriteDeviceListDocument(devices, bytes);
    nlx_fuzz::CheckStatus(status, "writing a device list");
    nlx_fuzz::Require(status == NLX_STATUS_OK, "a device list read writes");
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string document(reinterpret_cast<const char*>(data), size);
    NLX_Config config;
    const NLX_Status status = NLX_ReadDeviceListDocument(document, config);
    nlx_fuzz::CheckStatus(status, "reading a device list");
    if (status != NLX_STATUS_OK) {
        nlx_fuzz::Require(config.devices.empty(), "a failed read keeps no device");
        return 0;
    }
    const std::string once = Written(config);
    NLX_Config again;
    nlx_fuzz::Require(NLX_ReadDeviceListDocument(once, again) == NLX_STATUS_OK,
                      "a written device list reads again");
    nlx_fuzz::Require(again.devices.size() == config.devices.size(),
                      "a written device list keeps its devices");
    const std::string twice = Written(again);
    // The header's file date is the time of writing.
    nlx_fuzz::Require(
        once.substr(once.find("</filedate>")) == twice.substr(twice.find("</filedate>")),
        "a device list read from a written one writes the same");
    return 0;
}
