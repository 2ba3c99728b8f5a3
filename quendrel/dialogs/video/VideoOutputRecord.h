#pragma once
// One column of the video outputs grid: the values of a display or an
// encoder stream as the grid shows them, the editor of each of its thirteen
// rows, and the tables the rows choose from by device model.

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "core/Address.h"
#include "core/FrameRate.h"
#include "deviceprops/DevicePropertiesVideo.h"
#include "quendrel/uiframework/ListCtrlEdit.h"

// Rows of the grid.
enum NLX_eVideoOutputRow : int {
    NLX_VIDEO_ROW_ENABLED = 0,
    NLX_VIDEO_ROW_SOURCE,
    NLX_VIDEO_ROW_CODEC,
    NLX_VIDEO_ROW_FRAME_RATE,
    NLX_VIDEO_ROW_RESOLUTION,
    NLX_VIDEO_ROW_BIT_RATE,
    NLX_VIDEO_ROW_BIT_RATE_MODE,
    NLX_VIDEO_ROW_IDR_PERIOD,
    NLX_VIDEO_ROW_QUALITY,
    NLX_VIDEO_ROW_SLICE_MODE,
    NLX_VIDEO_ROW_TRANSMISSION,
    NLX_VIDEO_ROW_DESTINATION,
    NLX_VIDEO_ROW_CONTAINER,
    NLX_VIDEO_ROW_COUNT
};

// Kinds of a record.
inline constexpr int32_t NLX_VIDEO_RECORD_PLACEHOLDER = 0;
inline constexpr int32_t NLX_VIDEO_RECORD_STREAM = 1;
inline constexpr int32_t NLX_VIDEO_RECORD_DISPLAY = 2;

// A codec and its profile; a choice's value packs the profile into the high
// 16 bits and the codec into the low ones.
struct NLX_VideoCodecChoice {
    int32_t codec;
    int32_t profile;
    const wchar_t* text;
};

int32_t NLX_PackCodecChoice(int32_t codec, int32_t profile);
void NLX_UnpackCodecChoice(int32_t value, int32_t& codec, int32_t& profile);

struct NLX_VideoOutputRecord {
    NLX_DevicePropertiesVideoOutput* output = nullptr;  // the working copy's
    int32_t type = NLX_VIDEO_RECORD_PLACEHOLDER;
    bool enabled = false;
    int32_t codec = 0;
    int32_t profile = -1;
    int32_t sliceMode = -1;
    int32_t transmission = -1;
    NLX_Address destination;
    NLX_FrameRate frameRate{1, 1};
    int32_t resolution = -1;
    int32_t bitRate = 0;
    int32_t idrPeriod = 0;
    int32_t quality = 0;
    int32_t bitRateMode = -1;
    int32_t container = -1;
    // ("", "<Disabled>") first, then every source of the working copy.
    NLX_DevicePropertiesVideo::IdNameList sourceChoices;
    std::wstring sourceName;
    std::array<int32_t, NLX_VIDEO_ROW_COUNT> kinds;

    NLX_VideoOutputRecord() { kinds.fill(NLX_LIST_EDIT_NONE); }

    // The editors of the record's type and codec on the device model.
    void ComputeEditorKinds(int32_t model);
    // The text of a row's cell; the no-editor texts for a row without one.
    std::wstring CellText(int row, int32_t model) const;
};

// The row labels.
std::span<const wchar_t* const> NLX_VideoOutputRowLabels();
// Seven entries on the models with H.265, else five.
std::span<const NLX_VideoCodecChoice> NLX_VideoCodecChoices(int32_t model);
// The resolution codes a stream (or a display) of the model offers; empty
// when it offers none.
std::span<const int32_t> NLX_VideoResolutionChoices(int32_t model, bool display);
// The text of a resolution code, empty for an unknown one.
std::wstring NLX_VideoResolutionText(int32_t code);
// Models whose encoders take H.265.
bool NLX_IsH265VideoModel(int32_t model);
// The choices of a row of the record (empty for a free-text row).
NLX_ListChoices NLX_VideoOutputChoices(const NLX_VideoOutputRecord& record, int row, int32_t model);
// The value of a row's text in its fixed table (bit-rate mode, slice mode,
// transmission, container), or -2 when the text is not there.
int32_t NLX_VideoOutputValueOfText(int row, const std::wstring& text);
