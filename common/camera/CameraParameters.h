#pragma once
// What a camera object knows of its lens and ranges: the model, the auto
// focus, auto iris and IR correction settings, the ten axis records, the zoom
// tables with the zoom and digital-zoom ranges, the pan, tilt, white-balance
// and image ranges, and the per-family conversions between device zoom
// positions and magnifications (x100) and between values and registers.
//
// Each camera owns one; the zoom tables are copied into every object, since
// the span fix-up rewrites the last optical pair to the device's own span.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "camera/CameraSettings.h"
#include "core/Status.h"

struct NLX_ZoomPair {
    int32_t position;       // device zoom position
    int32_t magnification;  // x100
};

// {fromMin..fromMax} onto {toMin..toMax}, rounded to the nearest and clamped;
// 0 for an empty input range.
int32_t NLX_MapRange(int32_t value, int32_t fromMin, int32_t fromMax, int32_t toMin, int32_t toMax);

struct NLX_CameraAxis {
    NLX_AtomicI32 command{0};
    NLX_AtomicI32 commandValue{0};
    NLX_AtomicI32 commandSpeed{0};
    NLX_AtomicI32 writeState{0};  // 316 while its position list is under way
    NLX_AtomicI32 position{0};
    NLX_AtomicI32 readState{0};
    std::atomic<uint8_t> inPositionList{0};
    std::atomic<uint8_t> waitForPosition{0};
    NLX_AtomicI32 waitTarget{0};
    NLX_AtomicI32 defaultSpeed{0x8000};
    NLX_AtomicI32 extra{0};  // the zoom axis keeps the zoom speed's write state here
};

struct NLX_CameraRange {
    NLX_AtomicI32 minimum{0};
    NLX_AtomicI32 maximum{0};
    NLX_AtomicI32 readState{NLX_STATUS_COM_READ_STATUS_NOT_READ};

    void Set(int32_t low, int32_t high) {
        minimum = low;
        maximum = high;
    }
    // Set, with its reading done.
    void SetRead(int32_t low, int32_t high) {
        Set(low, high);
        readState = NLX_STATUS_OK;
    }
};

class NLX_CameraParameters {
  public:
    static constexpr int32_t kAxisCount = 10;
    enum Axis : int32_t {
        kPan = 0,
        kTilt,
        kZoom,
        kFocus,
        kIris,
        kSixth,
        kGain,
        kExposureCompensation,
        kBrightness,
        kContrast
    };

    NLX_CameraParameters();
    virtual ~NLX_CameraParameters() = default;
    NLX_CameraParameters(const NLX_CameraParameters&) = delete;
    NLX_CameraParameters& operator=(const NLX_CameraParameters&) = delete;

    // Copies of the tables this object converts with.
    virtual NLX_Status GetZoomTable(std::vector<NLX_ZoomPair>& pairs) const;
    virtual NLX_Status GetDigitalZoomTable(std::vector<NLX_ZoomPair>& pairs) const;
    virtual NLX_Status ToIrTypeRegister(int32_t type, int32_t& reg) const = 0;
    virtual NLX_Status FromIrTypeRegister(int32_t reg, int32_t& type) const = 0;
    virtual NLX_Status ToBrightnessRegister(int32_t brightness, int32_t& reg) const = 0;
    virtual NLX_Status FromBrightnessRegister(int32_t reg, int32_t& brightness) const = 0;
    virtual NLX_Status ToVideoFormatRegister(int32_t format, int32_t& reg) const;
    virtual NLX_Status FromVideoFormatRegister(int32_t reg, int32_t& format) const;
    // Sets the iris, gain, brightness and exposure compensation ranges that
    // the internal camera block of the type has.
    virtual NLX_Status ApplyCameraType(int32_t cameraType);

    NLX_Status DevicePositionToMagnification(int32_t position, int32_t& magnification);
    NLX_Status MagnificationToDevicePosition(int32_t magnification, int32_t& position) const;
    // For blocks whose positions count down from the wide end.
    NLX_Status ReversedPositionToMagnification(int32_t position, int32_t& magnification);
    NLX_Status MagnificationToReversedPosition(int32_t magnification, int32_t& position);

    // The keys under which the continuous tasks of a kind wait on the
    // camera's delay queue: opaque, distinct per camera.
    enum ContinuousTask : int32_t {
        kIrisTask,
        kBrightnessTask,
        kRedGainTask,
        kBlueGainTask,
        kContinuousTaskCount
    };
    uintptr_t GetContinuousTaskKey(ContinuousTask task) const {
        return reinterpret_cast<uintptr_t>(&m_taskKeys[task]);
    }

    NLX_CameraAxis& GetAxis(int32_t axis) { return m_axes[axis]; }
    const NLX_CameraAxis& GetAxis(int32_t axis) const { return m_axes[axis]; }
    NLX_CameraAxis* GetAxes() { return m_axes; }

    // ---- fields the camera reads and writes directly
    std::atomic<bool> defaultsMustBeRead{true};
    std::atomic<bool> modelMustBeRead{true};
    NLX_AtomicI32 model{-1};
    NLX_CameraSettingRecord autoFocus;         // 99 / 100
    NLX_CameraSettingRecord autoIris;          // 83 / 84
    NLX_CameraSettingRecord irCorrectionType;  // 167 / 168
    NLX_AtomicI32 zoomSpeed{100};
    NLX_AtomicI32 zoomSpeedWriteState{0};
    NLX_CameraSettingRecord digitalZoomMaximum;  // percent; 72 / 73
    NLX_CameraRange digitalZoomMaximumRange;     // percent
    // Message 64: wide and tele end positions (16-bit values), their
    // magnifications (x100) and the read state.
    NLX_AtomicI32 zoomWidePosition{0};
    NLX_AtomicI32 zoomTelePosition{0};
    NLX_AtomicI32 zoomWideMagnification{100};
    NLX_AtomicI32 zoomTeleMagnification{100};  // the optical maximum
    NLX_AtomicI32 zoomRangeReadState{NLX_STATUS_COM_READ_STATUS_NOT_READ};
    NLX_CameraRange panRange;
    NLX_CameraRange tiltRange;
    NLX_CameraRange redGainRange;
    NLX_CameraRange blueGainRange;
    NLX_CameraRange brightnessRange;
    NLX_AtomicI32 otherRangeReadState{NLX_STATUS_COM_READ_STATUS_NOT_READ};
    NLX_CameraRange irisRange;
    NLX_CameraRange gainRange;
    NLX_CameraRange maximumAgcRange;
    NLX_CameraRange exposureCompensationRange;

  protected:
    // Gives the object its own copies of the family's tables.
    void SetTables(std::span<const NLX_ZoomPair> optical, std::span<const NLX_ZoomPair> digital);
    // The object whose tables convert (the Quillarbor II's Sony block); null
    // when it has none.
    virtual NLX_CameraParameters* TableOwner() { return this; }
    const NLX_CameraParameters* TableOwnerConst() const {
        return const_cast<NLX_CameraParameters*>(this)->TableOwner();
    }

  private:
    // The optical table's last position becomes the read span; the zoom
    // range read state when it has not been read.
    NLX_Status FixZoomSpan();

    NLX_CameraAxis m_axes[kAxisCount];
    uint8_t m_taskKeys[kContinuousTaskCount] = {};
    mutable std::mutex m_tableLock;
    std::vector<NLX_ZoomPair> m_optical;
    std::vector<NLX_ZoomPair> m_digital;
};

class NLX_CameraParametersHitachi454R : public NLX_CameraParameters {
  public:
    NLX_CameraParametersHitachi454R();
    NLX_Status ToIrTypeRegister(int32_t type, int32_t& reg) const override;
    NLX_Status FromIrTypeRegister(int32_t reg, int32_t& type) const override;
    NLX_Status ToBrightnessRegister(int32_t brightness, int32_t& reg) const override;
    NLX_Status FromBrightnessRegister(int32_t reg, int32_t& brightness) const override;
};

class NLX_CameraParametersHitachi654R : public NLX_CameraParameters {
  public:
    NLX_CameraParametersHitachi654R();
    NLX_Status ToIrTypeRegister(int32_t type, int32_t& reg) const override;
    NLX_Status FromIrTypeRegister(int32_t reg, int32_t& type) const override;
    NLX_Status ToBrightnessRegister(int32_t brightness, int32_t& reg) const override;
    NLX_Status FromBrightnessRegister(int32_t reg, int32_t& brightness) const override;
};

class NLX_CameraParametersHitachiDisc220 : public NLX_CameraParametersHitachi454R {
  public:
    NLX_CameraParametersHitachiDisc220();
    NLX_Status ToVideoFormatRegister(int32_t format, int32_t& reg) const override;
    NLX_Status FromVideoFormatRegister(int32_t reg, int32_t& format) const override;
};

class NLX_CameraParametersSony : public NLX_CameraParameters {
  public:
    NLX_CameraParametersSony();
    NLX_Status ToIrTypeRegister(int32_t type, int32_t& reg) const override;
    NLX_Status FromIrTypeRegister(int32_t reg, int32_t& type) const override;
    NLX_Status ToBrightnessRegister(int32_t brightness, int32_t& reg) const override;
    NLX_Status FromBrightnessRegister(int32_t reg, int32_t& brightness) const override;
};

// The maker's own cameras: the 654R lens and conversions, and the ranges of
// their internal camera blocks.
class NLX_CameraParametersQuillarbor : public NLX_CameraParametersHitachi654R {
  public:
    NLX_CameraParametersQuillarbor() = default;
    NLX_Status ApplyCameraType(int32_t cameraType) override;
};

// Converts zoom through the Sony block that it owns.
class NLX_CameraParametersQuillarborII : public NLX_CameraParametersQuillarbor {
  public:
    NLX_CameraParametersQuillarborII();
    NLX_Status GetZoomTable(std::vector<NLX_ZoomPair>& pairs) const override;
    NLX_Status GetDigitalZoomTable(std::vector<NLX_ZoomPair>& pairs) const override;
    NLX_CameraParametersSony* GetSony() const { return m_sony.get(); }

    // The pass-through response and gap time-outs (ms) last sent to a CAN
    // bridge, so that a wrapped request sends them only when they change.
    NLX_AtomicI32 lastPassThroughTimeout{0};
    NLX_AtomicI32 lastPassThroughGapTimeout{0};

  protected:
    NLX_CameraParameters* TableOwner() override { return m_sony.get(); }

  private:
    std::unique_ptr<NLX_CameraParametersSony> m_sony;
};
