#pragma once
// The Pelco D operations of more than one exchange: the sequence factory, the
// model get, the protocol's defaults, position lists, preset names and the
// camera pass-through switch. Pelco D and Pelco P share them; the Pelco D
// message decides the framing.

#include <cstdint>
#include <string>

#include "protocols-cohu-pelco-ntcip/MessageSequenceCohuPelco.h"

class NLX_Camera;

// The factory's creator for the Pelco D sequence identifiers.
NLX_Status NLX_CreateMessageSequencePelcoD(int32_t messageId, NLX_Message*& out);

class NLX_MessageSequencePelcoD : public NLX_MessageSequenceCohuPelco {
  protected:
    // A child of the device's protocol with one or two arguments.
    NLX_Status MakeChild1(int32_t id, uint32_t a, NLX_Message*& out);
    NLX_Status MakeChild2(int32_t id, uint32_t a, uint32_t b, NLX_Message*& out);
};

class NLX_MessageSequencePelcoDModelGet : public NLX_MessageSequencePelcoD {
  public:
    NLX_Status RunStep() override;

    // The model number and firmware version a query text names (8 and an
    // invalid version when none); the model text is shortened as shown.
    using Identity = NLX_ModelIdentity;
    static Identity Identify(const std::wstring& queryText);

  private:
    NLX_Status Decide(int32_t step);

    Identity m_identity;
    uint32_t m_responder = 0;
    NLX_Status m_modelStatus = NLX_STATUS_OK;
    NLX_Status m_positionStatus = NLX_STATUS_OK;
    bool m_restarted = false;
};

class NLX_MessageSequencePelcoDDefaultsGet : public NLX_MessageSequencePelcoD {
  public:
    NLX_Status RunStep() override;
    // The Pelco D defaults into the camera: ranges, and the settings this
    // protocol cannot read marked read.
    static NLX_Status ApplyDefaults(NLX_Camera& camera);

    // The settings marked read, by their read message: always, or unless a
    // feature; and those cleared unless a feature. Data, for the tests.
    struct ReadRule {
        int32_t messageId;
        int32_t feature;  // -1: always
    };
    static const ReadRule kMarkedRead[];
    static const size_t kMarkedReadCount;
    static const ReadRule kClearedUnlessSupported[];
    static const size_t kClearedUnlessSupportedCount;
    static const int32_t kSensorRecords[];
    static const size_t kSensorRecordCount;
    // The optical maximum (magnification x 100) by model and block camera type.
    static int32_t OpticalZoomMaximum(int32_t model, int32_t cameraType);
    // The count of camera presets by block camera type (-1: unknown type).
    static int32_t CameraPresetCount(int32_t cameraType);
};

class NLX_MessageSequencePelcoDPositionListSet : public NLX_MessageSequencePelcoD {
  public:
    NLX_Status RunStep() override;

  private:
    using AxisRequest = NLX_AxisRequest;
    // Each makes the child of its axis, or none when the axis has nothing.
    NLX_Status ZoomSpeed(NLX_Message*& child);
    NLX_Status StandardCommand(NLX_Message*& child);
    NLX_Status Pan(NLX_Message*& child);
    NLX_Status Tilt(NLX_Message*& child);
    NLX_Status Zoom(NLX_Message*& child);
    NLX_Status Iris(NLX_Message*& child);
    NLX_Status Gain(NLX_Message*& child);
    NLX_Status Adjust(NLX_Message*& child, int32_t axis, int32_t feature, uint16_t command,
                      int32_t low, int32_t high, const wchar_t* up, const wchar_t* down,
                      const wchar_t* set);
    void Quick(NLX_Message* child) const;

    AxisRequest m_axes[NLX_POSITION_LIST_AXES];
};

class NLX_MessageSequencePelcoDPresetNameSet : public NLX_MessageSequencePelcoD {
  public:
    NLX_Status RunStep() override;

  private:
    uint32_t m_preset = 0;
    std::string m_name;
    uint32_t m_count = 0;
    uint32_t m_next = 0;
    uint32_t m_column = 0;
};

class NLX_MessageSequencePelcoDCameraPassThroughSet : public NLX_MessageSequencePelcoD {
  public:
    NLX_Status RunStep() override;

  private:
    bool m_on = false;
};
