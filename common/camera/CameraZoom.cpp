// The logarithmic zoom slider scale: one step per 0.1 % of magnification
// growth, and the 16-bit zoom speed scale. Magnifications are x100.

#include <algorithm>
#include <cmath>

#include "camera/Camera.h"
#include "core/Log.h"
#include "core/SourceFile.h"

namespace {

// Natural log times this gives slider steps: 100 steps multiply the magnification by 1.1. For 200
// (2.00x), ln 2 * 1049.2 = 727.25, cut to slider 727.
const double kScale = 100.0 / std::log(1.1);

bool PositionRead(const NLX_CameraParameters& parameters) {
    return !NLX_HasNoValueYet(parameters.GetAxis(NLX_CameraParameters::kZoom).readState.load());
}

}  // namespace

// Tele and digital limits are both x100, so their product is divided by 100 once: 3000 and 200
// give 6000. Without parameters the limit is 100, which shrinks the slider to the single position
// 0.
int32_t NLX_Camera::GetZoomMagnificationMax() const {
    if (!m_parameters)
        return 100;
    // Two device words: the product is taken in 64 bits.
    const int64_t maximum = int64_t{m_parameters->zoomTeleMagnification.load()} *
                            m_parameters->digitalZoomMaximum.value.load() / 100;
    return static_cast<int32_t>(std::clamp<int64_t>(maximum, INT32_MIN, INT32_MAX));
}

NLX_Status NLX_Camera::ClampZoomMagnification(int32_t& magnification) const {
    const int32_t maximum = GetZoomMagnificationMax();
    if (magnification < 100)
        magnification = 100;
    else if (maximum < magnification)
        magnification = maximum;
    return NLX_STATUS_OK;
}

int32_t NLX_Camera::ZoomToLogScale(int32_t magnification, bool clamp) const {
    if (clamp) {
        // Out-of-range values are logged only once the zoom position has been read; before that
        // they are clamped silently.
        const bool report = m_parameters && PositionRead(*m_parameters);
        const int32_t maximum = GetZoomMagnificationMax();
        if (magnification < 100) {
            if (report)
                NLX_LOG(
                    NLX_LOG_ERROR,
                    L"################ Increasing a_i32ZoomMag100X(%d) to a_i32MinZoomMag100X(%d)",
                    magnification, 100);
            magnification = 100;
        }
        if (magnification > maximum) {
            if (report)
                NLX_LOG(
                    NLX_LOG_ERROR,
                    L"################ Decreasing a_i32ZoomMag100X(%d) to a_i32MaxZoomMag100X(%d)",
                    magnification, maximum);
            magnification = maximum;
        }
    }
    // Keeps zero and negative values away from the logarithm. They get here when clamp is false,
    // or when the maximum itself is below 100.
    if (magnification < 100)
        return 0;
    return static_cast<int32_t>(std::trunc(std::log(magnification / 100.0) * kScale));
}

// Inverse of ZoomToLogScale, but both directions truncate, so a round trip can lose a unit: 200
// becomes slider 727, and 727 becomes 199.
int32_t NLX_Camera::LogScaleToZoom(int32_t slider, bool clamp) const {
    const int32_t low = ZoomToLogScale(100, true);
    const int32_t high = ZoomToLogScale(GetZoomMagnificationMax(), true);
    if (clamp) {
        const bool report = m_parameters && PositionRead(*m_parameters);
        if (slider < low) {
            if (report)
                NLX_LOG(NLX_LOG_ERROR,
                        L"################ Clamping a_i32ZoomSlider(%d) to a_i32MinZoomSlider(%d)",
                        slider, low);
            slider = low;
        }
        if (slider > high) {
            if (report)
                NLX_LOG(NLX_LOG_ERROR,
                        L"################ Clamping a_i32ZoomSlider(%d) to a_i32MaxZoomSlider(%d)",
                        slider, high);
            slider = high;
        }
    }
    // The ends of the slider give 1.00x and the maximum exactly.
    if (slider == low)
        return 100;
    // With a maximum of 6000 the top slider is 4295, and the formula below would turn that into
    // 5995, so full zoom could not be reached from the slider.
    if (slider == high)
        return GetZoomMagnificationMax();
    return static_cast<int32_t>(std::trunc(std::exp(slider / kScale) * 100.0));
}

int32_t NLX_Camera::GetZoomLogPosition() const {
    return ZoomToLogScale(GetAxisPosition(NLX_CameraParameters::kZoom), true);
}

int32_t NLX_Camera::GetZoomLogMin() const {
    return ZoomToLogScale(100, true);
}

int32_t NLX_Camera::GetZoomLogMax() const {
    return ZoomToLogScale(GetZoomMagnificationMax(), true);
}

int32_t NLX_Camera::GetZoomLogOpticalMax() const {
    // The tele limit is still clamped to the overall maximum, so this mark cannot lie beyond
    // GetZoomLogMax. A tele limit of 3000 gives 3568.
    return ZoomToLogScale(m_parameters ? m_parameters->zoomTeleMagnification.load() : 100, true);
}

int32_t NLX_Camera::GetZoomLogDoublingStep() {
    static const int32_t step = static_cast<int32_t>(std::trunc(std::log(2.0) * kScale)) -
                                static_cast<int32_t>(std::trunc(std::log(1.0) * kScale));
    return step;
}

// Maps low..high onto 0..0xFFFF, and the result also becomes the zoom axis's default speed. A full
// 0..0xFFFF range passes the value through unscaled.
int32_t NLX_Camera::ScaleZoomSpeed(int32_t value, int32_t low, int32_t high) {
    int64_t speed = 0;
    if (high == low)
        speed = 0;
    else if (low == 0 && high == 0xFFFF)
        speed = value;
    else if (value <= low)
        speed = 0;
    else if (value >= high)
        speed = 0xFFFF;
    else {
        // Adding half the span rounds to nearest: 4 in 1..7 gives (3 * 65535 + 3) / 6 = 32768. The
        // 64-bit type holds the product for the widest int32 range.
        const int64_t span = static_cast<int64_t>(high) - low;
        speed = ((static_cast<int64_t>(value) - low) * 0xFFFF + span / 2) / span;
    }
    // The result is at least 1, even for an empty range or a value at or below low.
    speed = std::clamp<int64_t>(speed, 1, 0xFFFF);
    if (m_parameters)
        m_parameters->GetAxis(NLX_CameraParameters::kZoom).defaultSpeed =
            static_cast<int32_t>(speed);
    return static_cast<int32_t>(speed);
}
