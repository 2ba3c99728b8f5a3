#include "quendrel/dialogs/video/VideoOutputRecord.h"

#include <algorithm>
#include <initializer_list>

#include "core/Format.h"
#include "core/UserTexts.h"
#include "deviceprops/DevicePropertiesVideoStreaming.h"

namespace {

constexpr int32_t kNotApplicable = 734;

constexpr const wchar_t* kRowLabels[NLX_VIDEO_ROW_COUNT] = {
    L"Enabled",    L"Source",          L"Codec",         L"Frame Rate",
    L"Resolution", L"Bit Rate (Kbps)", L"Bit Rate Mode", L"IDR Frame Period",
    L"Quality",    L"Slice Mode",      L"Transmission",  L"Destination",
    L"Container"};

constexpr NLX_VideoCodecChoice kFiveCodecs[] = {
    {2, 2, L"H.264 (High Profile, Default)"}, {2, 1, L"H.264 (Main Profile)"},
    {2, 0, L"H.264 (Baseline Profile)"},      {3, -1, L"MJPEG"},
    {1, 3, L"MPEG-4 (Simple Profile)"},
};
constexpr NLX_VideoCodecChoice kSevenCodecs[] = {
    {2, 2, L"H.264 (High Profile, Default)"},
    {2, 1, L"H.264 (Main Profile)"},
    {2, 0, L"H.264 (Baseline Profile)"},
    {3, -1, L"MJPEG"},
    {1, 3, L"MPEG-4"},
    {4, 4, L"H.265 (Main Profile)"},
    {4, 5, L"H.265 (Main 10 Profile)"},
};

constexpr const wchar_t* kResolutionTexts[] = {
    L"720 x 480 (NTSC D1)",    L"640 x 480 (NTSC SDTV)", L"640 x 240 (HVGA)", L"320 x 240 (QVGA)",
    L"1920 x 1080 (1080P HD)", L"1280 x 720 (720P HD)",  L"704 x 240 (2CIF)", L"352 x 240 (CIF)",
    L"704 x 480 (4CIF)",       L"3840 x 2160 (4K UHD)",
};
constexpr int32_t kTableA[] = {0, 8, 6, 1, 2, 7, 3};
constexpr int32_t kTableB[] = {4, 5, 0, 8, 6, 1, 2, 7, 3};
constexpr int32_t kTableC[] = {9, 4, 5, 0, 8, 6, 1, 2, 7, 3};
constexpr int32_t kTableD[] = {9, 4, 5, 0, 3};

constexpr NLX_ValueText kBitRateModes[] = {{0, L"Constant"}, {1, L"Variable"}};
constexpr NLX_ValueText kSliceModes[] = {{0, L"Single Slice (Default)"},
                                         {1, L"Packet Size"},
                                         {3, L"Macroblock Row Count"},
                                         {2, L"Macroblock Count"}};
constexpr NLX_ValueText kTransmissions[] = {{0, L"Unicast"}, {1, L"Multicast"}};
constexpr NLX_ValueText kContainers[] = {{-1, L"Default"},
                                         {0, L"None (Default)"},
                                         {1, L"MPEG-2 TS (RTP)"},
                                         {3, L"MPEG-2 TS (UDP)"},
                                         {2, L"MPEG-2 TS (UDP CBR)"}};
// The container rows offer the four real entries.
constexpr std::span<const NLX_ValueText> kContainerChoices(kContainers + 1, 4);

constexpr const wchar_t* kFrameRates[] = {L"1/1",  L"1/30",  L"2/30", L"4/30",
                                          L"8/30", L"15/30", L"30/30"};
constexpr int32_t kBitRates[] = {100, 200, 350, 500, 750, 1000, 1500, 2000, 3000};
constexpr int32_t kIdrPeriods[] = {1, 2, 4, 8, 15, 30};
constexpr int32_t kQualities[] = {5, 10, 20, 30, 40, 45, 50, 55, 65, 80, 90, 100};

using Kinds = std::array<int32_t, NLX_VIDEO_ROW_COUNT>;
constexpr Kinds kDisplayKinds = {3, 2, -1, 2, -1, -1, -1, -1, -1, -1, -1, -1, -1};
constexpr Kinds kMpeg4Kinds = {3, 2, 2, 2, 2, 2, 2, 2, -1, -1, 2, 0, -1};
constexpr Kinds kH264Kinds = {3, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 0, 2};
constexpr Kinds kMjpegKinds = {3, 2, 2, 2, 2, -1, -1, -1, 2, -1, 2, 0, -1};

bool IsOneOf(int32_t model, std::initializer_list<int32_t> models) {
    return std::find(models.begin(), models.end(), model) != models.end();
}

bool IsTranscoderModel(int32_t model) {
    return IsOneOf(model, {25, 30, 33});
}

std::wstring TextOf(std::span<const NLX_ValueText> table, int32_t value) {
    for (const NLX_ValueText& entry : table)
        if (entry.value == value)
            return entry.text;
    return std::wstring();
}

void AddTable(NLX_ListChoices& choices, std::span<const NLX_ValueText> table) {
    for (const NLX_ValueText& entry : table) choices.push_back({entry.text, entry.value});
}

void AddNumbers(NLX_ListChoices& choices, std::span<const int32_t> numbers, int32_t current) {
    for (int32_t number : numbers) choices.push_back({std::to_wstring(number), number});
    NLX_AddNumericChoice(choices, current);
}

std::wstring NoEditorText(const NLX_VideoOutputRecord& record, int row) {
    if (row == NLX_VIDEO_ROW_RESOLUTION && record.type == NLX_VIDEO_RECORD_DISPLAY)
        return kResolutionTexts[0];
    if (row == NLX_VIDEO_ROW_CONTAINER && record.type == NLX_VIDEO_RECORD_STREAM &&
        record.codec == NLX_VIDEO_CODEC_MJPEG)
        return TextOf(kContainers, 0);
    std::wstring text;
    NLX_LoadStringResource(kNotApplicable, text);
    return text;
}

}  // namespace

int32_t NLX_PackCodecChoice(int32_t codec, int32_t profile) {
    return static_cast<int32_t>((static_cast<uint32_t>(profile) << 16) |
                                (static_cast<uint32_t>(codec) & 0xFFFFu));
}

void NLX_UnpackCodecChoice(int32_t value, int32_t& codec, int32_t& profile) {
    codec = value & 0xFFFF;
    profile = static_cast<int16_t>(static_cast<uint32_t>(value) >> 16);
}

bool NLX_IsH265VideoModel(int32_t model) {
    return IsOneOf(model, {25, 28, 30, 31, 33});
}

std::span<const wchar_t* const> NLX_VideoOutputRowLabels() {
    return kRowLabels;
}

std::span<const NLX_VideoCodecChoice> NLX_VideoCodecChoices(int32_t model) {
    if (NLX_IsH265VideoModel(model))
        return kSevenCodecs;
    return kFiveCodecs;
}

std::span<const int32_t> NLX_VideoResolutionChoices(int32_t model, bool display) {
    if (display)
        return IsTranscoderModel(model) ? std::span<const int32_t>(kTableD)
                                        : std::span<const int32_t>();
    if (IsOneOf(model, {9, 28, 31}))
        return kTableB;
    if (IsTranscoderModel(model))
        return kTableC;
    return kTableA;
}

std::wstring NLX_VideoResolutionText(int32_t code) {
    if (code < 0 || static_cast<size_t>(code) >= std::size(kResolutionTexts))
        return std::wstring();
    return kResolutionTexts[code];
}

void NLX_VideoOutputRecord::ComputeEditorKinds(int32_t model) {
    if (type == NLX_VIDEO_RECORD_DISPLAY) {
        kinds = kDisplayKinds;
        if (IsTranscoderModel(model))
            kinds[NLX_VIDEO_ROW_RESOLUTION] = NLX_LIST_EDIT_COMBO;
        return;
    }
    if (type != NLX_VIDEO_RECORD_STREAM)
        return;
    switch (codec) {
        case NLX_VIDEO_CODEC_MPEG4:
            kinds = kMpeg4Kinds;
            break;
        case NLX_VIDEO_CODEC_H264:
        case NLX_VIDEO_CODEC_H265:
            kinds = kH264Kinds;
            break;
        case NLX_VIDEO_CODEC_MJPEG:
            kinds = kMjpegKinds;
            break;
        default:
            kinds[NLX_VIDEO_ROW_ENABLED] = NLX_LIST_EDIT_TOGGLE;
            kinds[NLX_VIDEO_ROW_SOURCE] = NLX_LIST_EDIT_COMBO;
            kinds[NLX_VIDEO_ROW_CODEC] = NLX_LIST_EDIT_COMBO;
            break;
    }
}

std::wstring NLX_VideoOutputRecord::CellText(int row, int32_t model) const {
    if (row < 0 || row >= NLX_VIDEO_ROW_COUNT)
        return std::wstring();
    if (kinds[row] == NLX_LIST_EDIT_NONE)
        return NoEditorText(*this, row);
    switch (row) {
        case NLX_VIDEO_ROW_ENABLED:
            return enabled ? L"1" : L"0";
        case NLX_VIDEO_ROW_SOURCE:
            return sourceName;
        case NLX_VIDEO_ROW_CODEC:
            for (const NLX_VideoCodecChoice& choice : NLX_VideoCodecChoices(model))
                if (choice.codec == codec && choice.profile == profile)
                    return choice.text;
            return std::wstring();
        case NLX_VIDEO_ROW_FRAME_RATE:
            return NLX_Format(L"%d/%d", frameRate.GetNumerator(), frameRate.GetDenominator());
        case NLX_VIDEO_ROW_RESOLUTION: {
            const std::span<const int32_t> table = NLX_VideoResolutionChoices(model, false);
            const bool known = IsOneOf(model, {6, 10, 12, 22, 9, 28, 31, 25, 30, 33}) &&
                               std::find(table.begin(), table.end(), resolution) != table.end();
            return known ? NLX_VideoResolutionText(resolution) : std::wstring();
        }
        case NLX_VIDEO_ROW_BIT_RATE:
            return std::to_wstring(bitRate);
        case NLX_VIDEO_ROW_BIT_RATE_MODE:
            return TextOf(kBitRateModes, bitRateMode);
        case NLX_VIDEO_ROW_IDR_PERIOD:
            return std::to_wstring(idrPeriod);
        case NLX_VIDEO_ROW_QUALITY:
            return std::to_wstring(quality);
        case NLX_VIDEO_ROW_SLICE_MODE:
            return TextOf(kSliceModes, sliceMode);
        case NLX_VIDEO_ROW_TRANSMISSION:
            return TextOf(kTransmissions, transmission);
        case NLX_VIDEO_ROW_DESTINATION:
            return destination.IsSet() ? destination.GetText() : L"Automatic";
        default:
            return TextOf(kContainers, container);
    }
}

NLX_ListChoices NLX_VideoOutputChoices(const NLX_VideoOutputRecord& record, int row,
                                       int32_t model) {
    NLX_ListChoices choices;
    const bool stream = record.type == NLX_VIDEO_RECORD_STREAM;
    const int32_t codec = record.codec;
    const bool compressed = stream && IsOneOf(codec, {1, 2, 4});
    switch (row) {
        case NLX_VIDEO_ROW_SOURCE:
            for (size_t i = 0; i < record.sourceChoices.size(); ++i)
                choices.push_back({record.sourceChoices[i].second, static_cast<int32_t>(i)});
            break;
        case NLX_VIDEO_ROW_CODEC:
            if (stream)
                for (const NLX_VideoCodecChoice& choice : NLX_VideoCodecChoices(model))
                    choices.push_back(
                        {choice.text, NLX_PackCodecChoice(choice.codec, choice.profile)});
            break;
        case NLX_VIDEO_ROW_FRAME_RATE: {
            int32_t index = 0;
            for (const wchar_t* rate : kFrameRates) choices.push_back({rate, index++});
            if (model == 31)
                choices.push_back({L"30/60", index});
            break;
        }
        case NLX_VIDEO_ROW_RESOLUTION:
            for (int32_t code : NLX_VideoResolutionChoices(model, !stream))
                choices.push_back({NLX_VideoResolutionText(code), code});
            break;
        case NLX_VIDEO_ROW_BIT_RATE:
            if (compressed) {
                for (int32_t rate : kBitRates) choices.push_back({std::to_wstring(rate), rate});
                if (IsOneOf(model, {9, 25, 28, 30, 31, 33}) || record.bitRateMode == 1) {
                    choices.push_back({L"4000", 4000});
                    choices.push_back({L"6000", 6000});
                }
                NLX_AddNumericChoice(choices, record.bitRate);
            }
            break;
        case NLX_VIDEO_ROW_BIT_RATE_MODE:
            if (compressed)
                AddTable(choices, kBitRateModes);
            break;
        case NLX_VIDEO_ROW_IDR_PERIOD:
            AddNumbers(choices, kIdrPeriods, record.idrPeriod);
            break;
        case NLX_VIDEO_ROW_QUALITY:
            if (stream && IsOneOf(codec, {2, 3, 4}))
                AddNumbers(choices, kQualities, record.quality);
            break;
        case NLX_VIDEO_ROW_SLICE_MODE:
            if (stream && IsOneOf(codec, {2, 4}))
                AddTable(choices, kSliceModes);
            break;
        case NLX_VIDEO_ROW_TRANSMISSION:
            if (stream)
                AddTable(choices, kTransmissions);
            break;
        case NLX_VIDEO_ROW_CONTAINER:
            AddTable(choices, kContainerChoices);
            break;
        default:
            break;
    }
    return choices;
}

int32_t NLX_VideoOutputValueOfText(int row, const std::wstring& text) {
    std::span<const NLX_ValueText> table;
    switch (row) {
        case NLX_VIDEO_ROW_BIT_RATE_MODE:
            table = kBitRateModes;
            break;
        case NLX_VIDEO_ROW_SLICE_MODE:
            table = kSliceModes;
            break;
        case NLX_VIDEO_ROW_TRANSMISSION:
            table = kTransmissions;
            break;
        case NLX_VIDEO_ROW_CONTAINER:
            table = kContainerChoices;
            break;
        default:
            return -2;
    }
    for (const NLX_ValueText& entry : table)
        if (text == entry.text)
            return entry.value;
    return -2;
}
