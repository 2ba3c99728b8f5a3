/*
 * Converts between a resolution code and a picture size by searching one small table, with both
 * setters doing their checks and lookup before they touch a member, so a rejected call leaves the
 * object as it was.
 */
#include "video/VideoResolution.h"

#include "core/Log.h"
#include "core/SourceFile.h"

namespace {

// Searched in this order: a size finds its first row.
constexpr NLX_VideoResolutionRow kRows[] = {
    {9, 3840, 2160}, {4, 1920, 1080}, {5, 1280, 720}, {0, 720, 480}, {8, 704, 480},
    {6, 704, 240},   {1, 640, 480},   {2, 640, 240},  {7, 352, 240}, {3, 320, 240},
};

}  // namespace

const NLX_VideoResolutionRow* NLX_VideoResolution::FindById(int32_t id) {
    for (const NLX_VideoResolutionRow& row : kRows) {
        if (row.id == id)
            return &row;
    }
    return nullptr;
}

const NLX_VideoResolutionRow* NLX_VideoResolution::FindBySize(int32_t width, int32_t height) {
    for (const NLX_VideoResolutionRow& row : kRows) {
        if (row.width == width && row.height == height)
            return &row;
    }
    return nullptr;
}

NLX_Status NLX_VideoResolution::SetFromId(int32_t id) {
    // Code 0 is a real row, 720 by 480, so a failed lookup shows as a null row and not as a zero.
    const NLX_VideoResolutionRow* row = FindById(id);
    if (row == nullptr) {
        NLX_LOG(NLX_LOG_ERROR, L"VideoRes - Unsupported video resolution %d", id);
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    }
    m_id = row->id;
    m_width = row->width;
    m_height = row->height;
    return NLX_STATUS_OK;
}

// A size missing from the table is still accepted: 1280 by 720 gets code 5, while 800 by 600 is
// kept with code -1.
NLX_Status NLX_VideoResolution::SetSize(int32_t width, int32_t height) {
    if (width < 0 || height < 0)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    const NLX_VideoResolutionRow* row = FindBySize(width, height);
    m_id = row != nullptr ? row->id : NLX_VIDEO_RESOLUTION_NONE;
    m_width = width;
    m_height = height;
    return NLX_STATUS_OK;
}
