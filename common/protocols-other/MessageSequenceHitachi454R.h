#pragma once
// The Hitachi block-camera operations of more than one register access
// (protocol 2: the 454R, 654R and DISC220): the model read (the probe of an
// internal-camera link), the defaults, the zoom range and reading, the zoom
// to a magnification over the optical and digital ranges, the zoom step,
// auto focus, axis commands, presets over the block's preset records, IR
// type, brightness and the DISC220's video output format. Each step sends at
// most one NLX_MessageHitachi454R.

#include <cstdint>
#include <initializer_list>
#include <string>

#include "camera/MessageSequenceSteps.h"
#include "comms/AxisCommandList.h"

class NLX_Camera;
class NLX_CameraParameters;

NLX_Status NLX_CreateMessageSequenceHitachi454R(int32_t messageId, NLX_Message*& out);

// The digital-zoom factor (x100) of the current-zoom register in the form
// 25600 / (r - 1); 0 and 1 read as 1.00x.
uint32_t NLX_HitachiDigitalFactorBelow(uint32_t reg);
// The form 25600 / (r + 1).
uint32_t NLX_HitachiDigitalFactorAbove(uint32_t reg);

class NLX_MessageSequenceHitachi454R : public NLX_MessageSequenceSteps {
  public:
    // A camera that stays busy ends a poll after this long.
    static constexpr uint32_t kBusyLimitMs = 30000;

  protected:
    // Starts a register read or write as the next child.
    NLX_Status Read8(uint32_t reg, const std::wstring& label);
    NLX_Status Read16(uint32_t reg, const std::wstring& label);
    NLX_Status Write8(uint32_t reg, uint32_t value, const std::wstring& label);
    NLX_Status Write16(uint32_t reg, uint32_t value, const std::wstring& label);
    // The last child's register value; its failure is traced.
    NLX_Status Value(uint32_t& value);
    // Counts a poll of a busy camera: 203 once kBusyLimitMs have passed
    // since the first.
    NLX_Status BusyPoll();
    void EndBusyPoll() { m_polling = false; }

  private:
    bool m_polling = false;
};

class NLX_MessageSequenceHitachi454RModelGet : public NLX_MessageSequenceHitachi454R {
  public:
    NLX_Status RunStep() override;

  private:
    uint32_t m_type = 0;
};

class NLX_MessageSequenceHitachi454RDefaultsGet : public NLX_MessageSequenceHitachi454R {
  public:
    NLX_Status RunStep() override;
};

class NLX_MessageSequenceHitachi454RZoomRangeGet : public NLX_MessageSequenceHitachi454R {
  public:
    NLX_Status RunStep() override;

  private:
    uint32_t m_wide = 0;
};

class NLX_MessageSequenceHitachi454RZoomGet : public NLX_MessageSequenceHitachi454R {
  public:
    NLX_Status RunStep() override;

  private:
    uint32_t m_optical = 0;
};

class NLX_MessageSequenceHitachi454RZoom : public NLX_MessageSequenceHitachi454R {
  public:
    NLX_Status RunStep() override;

  private:
    NLX_Status Plan();
    NLX_Status Compare(uint32_t current);
    NLX_Status Succeed(int32_t step);
    // A failure after the drive changed the camera: the restore steps run,
    // then the sequence ends with it.
    bool Restore(NLX_Status status, int32_t restoreStep);

    int32_t m_target = 0;
    int32_t m_optical = 0;
    uint32_t m_factor = 100;
    uint32_t m_position = 0;
    uint32_t m_savedDigital = 0;
    uint32_t m_current = 0;
    int32_t m_polls = 0;
    NLX_Status m_failure = NLX_STATUS_OK;
};

class NLX_MessageSequenceHitachi454RZoomByX : public NLX_MessageSequenceHitachi454R {
  public:
    NLX_Status RunStep() override;

  private:
    uint32_t m_x = 0;
    uint32_t m_status = 0;
};

class NLX_MessageSequenceHitachi454RContinousDigitalSet : public NLX_MessageSequenceHitachi454R {
  public:
    NLX_Status RunStep() override;
};

class NLX_MessageSequenceHitachi454RFocusAutoSet : public NLX_MessageSequenceHitachi454R {
  public:
    NLX_Status RunStep() override;

  private:
    int32_t m_wanted = 0;
};

class NLX_MessageSequenceHitachi454RPositionListSet : public NLX_MessageSequenceHitachi454R {
  public:
    NLX_Status RunStep() override;

  private:
    // The child of one axis, or none.
    NLX_Status Axis(int32_t axis, NLX_Message*& child);

    NLX_AxisCommandList m_list;
    int32_t m_axis = 0;
};

class NLX_MessageSequenceHitachi454RPresetSave : public NLX_MessageSequenceHitachi454R {
  public:
    NLX_Status RunStep() override;

  private:
    uint32_t m_preset = 0;
    uint32_t m_values[9] = {};
};

class NLX_MessageSequenceHitachi454RPresetGoto : public NLX_MessageSequenceHitachi454R {
  public:
    NLX_Status RunStep() override;

  private:
    uint32_t m_preset = 0;
};

class NLX_MessageSequenceHitachi454RIrTypeSet : public NLX_MessageSequenceHitachi454R {
  public:
    NLX_Status RunStep() override;

  private:
    uint32_t m_register = 0;
};

class NLX_MessageSequenceHitachi454RIrTypeGet : public NLX_MessageSequenceHitachi454R {
  public:
    NLX_Status RunStep() override;
};

class NLX_MessageSequenceHitachi454RBrightnessSet : public NLX_MessageSequenceHitachi454R {
  public:
    NLX_Status RunStep() override;

  private:
    uint32_t m_register = 0;
};

class NLX_MessageSequenceHitachi454RBrightnessGet : public NLX_MessageSequenceHitachi454R {
  public:
    NLX_Status RunStep() override;
};

class NLX_MessageSequenceHitachiDisc220VideoOutputFormatGet
    : public NLX_MessageSequenceHitachi454R {
  public:
    NLX_Status RunStep() override;
};

class NLX_MessageSequenceHitachiDisc220VideoOutputFormatSet
    : public NLX_MessageSequenceHitachi454R {
  public:
    NLX_Status RunStep() override;

  private:
    int32_t m_format = 0;
};
