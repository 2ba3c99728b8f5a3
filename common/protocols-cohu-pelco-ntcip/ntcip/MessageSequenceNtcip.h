#pragma once
// The NTCIP operations of more than one exchange, on IP and HDLC alike: the
// sequence factory, the model get (the module table), the protocol's
// defaults and position lists as one SetRequest.

#include <cstdint>
#include <string>
#include <vector>

#include "camera/MessageSequenceSteps.h"
#include "core/Version.h"

class NLX_Camera;

// The factory's creator for the NTCIP sequence identifiers.
NLX_Status NLX_CreateMessageSequenceNtcip(int32_t messageId, NLX_Message*& out);

class NLX_MessageSequenceNtcip : public NLX_MessageSequenceSteps {};

// The modules a model get reads, at most (the device's count is clamped to
// 1..this), and per request.
inline constexpr uint32_t NLX_NTCIP_MODULE_LIMIT = 63;
inline constexpr uint32_t NLX_NTCIP_MODULES_PER_REQUEST = 8;

class NLX_MessageSequenceNtcipModelGet : public NLX_MessageSequenceNtcip {
  public:
    NLX_Status RunStep() override;

    struct Module {
        std::string model;
        std::string version;
        int32_t type = 0;
    };
    struct Identity {
        int32_t model = -1;
        std::wstring text;
        NLX_Version version;
    };
    // The camera module's model and version (the first of type 3, else
    // module 1's), and the model number its text names (8 for another).
    static Identity Identify(const std::vector<Module>& modules);

  private:
    NLX_Status ReadModules();
    NLX_Status Succeed(int32_t step);

    uint32_t m_count = 0;
    uint32_t m_next = 1;
    std::vector<Module> m_modules;
};

class NLX_MessageSequenceNtcipDefaultsGet : public NLX_MessageSequenceNtcip {
  public:
    NLX_Status RunStep() override;
    // The NTCIP defaults into the camera: ranges, and the settings this
    // protocol cannot read marked read or cleared.
    static NLX_Status ApplyDefaults(NLX_Camera& camera);
    // The optical maximum (magnification x 100) by model and block camera type.
    static int32_t OpticalZoomMaximum(int32_t model, int32_t cameraType);
};

class NLX_MessageSequenceNtcipPositionListSet : public NLX_MessageSequenceNtcip {
  public:
    NLX_Status RunStep() override;
    // The 4-byte value of an axis command (mode, speed, position); Error
    // lines for a position outside 0..65535, which is corrected.
    static std::string AxisValue(int32_t command, int32_t speed, int32_t value);

  private:
    NLX_Status MakeRequest(NLX_Message*& child);
};
