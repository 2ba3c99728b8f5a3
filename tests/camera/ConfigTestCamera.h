/*
 * Lets the tests write and read a configuration element without a real device. Writing nests the
 * properties in "camera" and that in the element chosen by LineId; reading walks the same nesting
 * once the caller has consumed the outer start tag. The model given to the constructor thus
 * decides which files fit.
 */
#pragma once
// A camera of any model whose configuration element is what the maker's
// families write: the product-line element of the model around "camera" and
// the device properties. It counts the elements read into it.

#include <cstdint>

#include "camera/Camera.h"
#include "comms/MessageFactory.h"
#include "deviceprops/DeviceProperties.h"
#include "xml/TokenTables.h"

namespace nlx_test {

class ConfigTestCamera : public NLX_Camera {
  public:
    explicit ConfigTestCamera(int32_t model)
        : NLX_Camera(model, static_cast<NLX_eMessageProtocol>(0)) {
        SetCameraModel(model, true);
    }
    NLX_Status VerifyModel(NLX_Message&) override { return NLX_STATUS_OK; }

    NLX_Status WriteConfiguration(NLX_XmlWriter& writer) override {
        NLX_TokenQuillarbor line;
        line.SetWriter(&writer);
        NLX_Status status = line.SetElement(LineId()).WriteStartElement();
        if (status == 0)
            status = line.SetElement(kCamera).WriteStartElement();
        if (status == 0)
            status = GetDeviceProperties()->Write(writer);
        // The first end tag closes "camera", the second the product line. After a failure no
        // further step runs, and the first error is returned.
        if (status == 0)
            status = line.WriteEndElement();
        if (status == 0)
            status = line.WriteEndElement();
        return status;
    }

    // Called after the product line's start tag; reads up to its end tag.
    NLX_Status ReadConfiguration(NLX_XmlReader& reader, NLX_Token&) override {
        // Counted on entry, so a read that fails later counts too.
        ++reads;
        NLX_TokenQuillarbor line;
        for (;;) {
            NLX_Status status = line.ReadNext(reader);
            if (status != 0)
                return status;
            // Ids 0 to 2 are product-line elements, and an end tag of one of them finishes the
            // read.
            if (line.Element().Kind() == NLX_XML_NODE_END && line.Id() >= 0 && line.Id() < kCamera)
                return NLX_STATUS_OK;
            if (line.Id() != kCamera)
                return NLX_STATUS_FILE_INVALID_FORMAT;
            NLX_TokenCamera camera;
            status = camera.ReadNext(reader);
            if (status == 0 && camera.Id() != 1)
                status = NLX_STATUS_FILE_INVALID_FORMAT;
            if (status == 0)
                status = GetDeviceProperties()->Read(reader, camera);
            if (status == 0)
                status = camera.ReadNext(reader);
            // After the properties, nothing but the end tag of "camera" itself may follow.
            if (status == 0 && (camera.Id() != 0 || camera.Element().Kind() != NLX_XML_NODE_END))
                status = NLX_STATUS_FILE_INVALID_FORMAT;
            if (status != 0)
                return status;
        }
    }

    int reads = 0;

  private:
    // Has to stay above the results of LineId, because ReadConfiguration takes lower ids for
    // product lines.
    static constexpr int32_t kCamera = 3;
    int32_t LineId() const {
        switch (GetCameraModel()) {
            case 28:
            case 31:
                return 1;
            case 25:
            case 30:
            case 33:
                return 2;
            default:
                return 0;
        }
    }
};

}  // namespace nlx_test
