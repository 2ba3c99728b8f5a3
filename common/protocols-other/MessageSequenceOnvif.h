#pragma once
// The ONVIF device operations of more than one exchange (protocol 12). Each
// step sends at most one NLX_MessageOnvif of a service id, whose request the
// step selects and fills, and the next step reads the child's reply.

#include <cstdint>
#include <string>

#include "camera/MessageSequenceSteps.h"
#include "comms/AxisCommandList.h"
#include "onvif-messages/OnvifSoapBody.h"

class NLX_Camera;
class NLX_MessageOnvif;

NLX_Status NLX_CreateMessageSequenceOnvif(int32_t messageId, NLX_Message*& out);

class NLX_MessageSequenceOnvif : public NLX_MessageSequenceSteps {
  protected:
    // A new message of the service id with its body, or a traced failure.
    NLX_Status NewRequest(int32_t serviceId, NLX_MessageOnvif*& request);
    // Ends the step with the request as the next child; the sequence's trace
    // text moves to it.
    NLX_Status Send(NLX_MessageOnvif* request);
    // The first child's device reply; 102 without a child.
    NLX_Status GetDeviceResponseBody(NLX_SoapBodyOnvifDeviceMsg*& body) const;
    // A new message of the service id whose body the slot's Create made;
    // released again when the Create fails.
    template <class Body>
    NLX_Status NewRequest(int32_t serviceId, Body* (NLX_MessageOnvif::*body)() const,
                          NLX_Status (Body::*create)(), NLX_MessageOnvif*& request);
    using DeviceCreate = NLX_Status (NLX_SoapBodyOnvifDeviceMsg::*)();
    // A device-service request of the slot's Create, ended as the step.
    NLX_Status SendDeviceRequest(DeviceCreate create);
    // Two device requests in turn, each answer stored (a store takes the
    // camera) before the next step; the configuration is then marked not
    // modified. 'name' is the sequence's in the step lines.
    template <class StoreFirst, class StoreSecond>
    NLX_Status RunDeviceReads(const wchar_t* name, DeviceCreate first, StoreFirst storeFirst,
                              DeviceCreate second, StoreSecond storeSecond);
};

// The probe of an ONVIF link: the first interface's MAC, then the model by
// the device information, whose serial number and model text the camera
// keeps. Response values: the model number, the MAC text.
class NLX_MessageSequenceOnvifModelGet : public NLX_MessageSequenceOnvif {
  public:
    NLX_Status RunStep() override;

    // The model number of a Model text; 8 for any other product.
    static int32_t ModelNumber(const std::wstring& model);

  private:
    NLX_Status ReadInterfaces();
    NLX_Status ReadInformation(NLX_Camera& camera);

    std::wstring m_mac;
};

// The defaults an ONVIF device cannot report, then its service addresses and
// the token of its first media profile, which the PTZ requests carry.
class NLX_MessageSequenceOnvifDefaultsGet : public NLX_MessageSequenceOnvif {
  public:
    NLX_Status RunStep() override;

    // Ranges by model and block type, the device-service URL on the
    // device's host, the settings the model lacks; 102 without camera or
    // link parameters.
    static NLX_Status ApplyCameraDefaults(NLX_Camera& camera);
    // The optical zoom maximum (x100) of a model and its block camera type.
    static int32_t OpticalZoomMaximum(int32_t model, int32_t blockType);
    // A service address of the device's reply, kept on the configured host:
    // credentials go to no other host.
    static std::wstring OnConfiguredHost(const std::wstring& xaddr, const std::wstring& host);

  private:
    NLX_Status StoreServiceUrls(NLX_Camera& camera);
    NLX_Status SendGetProfiles();
    void StoreProfileToken(NLX_Camera& camera);

    bool m_profilesAsked = false;
};

// The device's network state (DHCP, address) and its UTC time.
class NLX_MessageSequenceOnvifPropertiesGet : public NLX_MessageSequenceOnvif {
  public:
    NLX_Status RunStep() override;

  private:
    NLX_Status StoreInterface(NLX_Camera& camera);
    NLX_Status StoreTime(NLX_Camera& camera);
};

// Renames a preset: goes to it, then stores it again under the new name.
// Request arguments: the preset index, the new name.
class NLX_MessageSequenceOnvifPresetNameSet : public NLX_MessageSequenceOnvif {
  public:
    NLX_Status RunStep() override;

  private:
    NLX_Status SendGoto();
    NLX_Status SendSet();

    uint32_t m_preset = 0;
    std::wstring m_name;
    std::wstring m_token;
};

// The axis commands of pan, tilt and zoom: the stops and continuous moves as
// one ContinuousMove, then the moves to positions as one AbsoluteMove. The
// other axes take no part.
class NLX_MessageSequenceOnvifPositionListSet : public NLX_MessageSequenceOnvif {
  public:
    NLX_Status RunStep() override;

    // The velocities of the stops and continuous moves (pan and tilt always
    // together, the one without such a command at 0); false when no axis
    // asked for one.
    static bool FillContinuousMove(const NLX_AxisCommandList& list,
                                   NLX_OnvifPTZMsgContinuousMove& request);
    // The camera's positions moved by the commands, and the destination of
    // the parts that move; false when nothing moves.
    static bool FillAbsoluteMove(NLX_Camera& camera, const NLX_AxisCommandList& list,
                                 NLX_OnvifPTZMsgAbsoluteMove& request);

  private:
    enum Step { kRead = 1, kContinuous, kContinuousDone, kAbsolute, kSuccess };

    NLX_AxisCommandList m_list;
    bool m_continuousSent = false;
};
