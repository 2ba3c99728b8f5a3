#pragma once
// The resolution of a video stream as a device configuration stores it: a
// resolution code with its size, converted both ways through one table.

#include <cstdint>

#include "core/Status.h"

// Codes of the known resolutions; -1 for a size without one.
inline constexpr int32_t NLX_VIDEO_RESOLUTION_NONE = -1;
inline constexpr int32_t NLX_VIDEO_RESOLUTION_720X480 = 0;
inline constexpr int32_t NLX_VIDEO_RESOLUTION_1920X1080 = 4;

struct NLX_VideoResolutionRow {
    int32_t id;
    int32_t width;
    int32_t height;
};

class NLX_VideoResolution {
  public:
    NLX_VideoResolution() = default;

    // The row of the code sets all three; another code is logged and gives
    // 200 with the record unchanged.
    NLX_Status SetFromId(int32_t id);
    // 200 without a log for a negative side; otherwise the size is stored
    // with the code of the row of exactly that size, or -1.
    NLX_Status SetSize(int32_t width, int32_t height);
    // The first row of that size, or null.
    static const NLX_VideoResolutionRow* FindBySize(int32_t width, int32_t height);
    static const NLX_VideoResolutionRow* FindById(int32_t id);

    int32_t GetId() const { return m_id; }
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    bool operator==(const NLX_VideoResolution&) const = default;

  private:
    int32_t m_id = NLX_VIDEO_RESOLUTION_NONE;
    int32_t m_width = 0;
    int32_t m_height = 0;
};
