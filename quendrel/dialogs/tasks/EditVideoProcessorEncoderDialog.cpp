#include "quendrel/dialogs/tasks/EditVideoProcessorEncoderDialog.h"

#include "camera/Camera.h"

namespace {

using Editor = NLX_EditVideoProcessorEncoderDialog;
using Kind = NLX_SetValueKind;

enum Mask { kProfileMask, kEncoderMask, kStreamMask };

constexpr NLX_ValueText kBitRateModes[] = {{0, L"Constant"}, {1, L"Variable"}};
constexpr NLX_ValueText kSliceModes[] = {{0, L"Single Slice (Default)"},
                                         {1, L"Packet Size"},
                                         {3, L"Macroblock Row Count"},
                                         {2, L"Macroblock Count"}};
constexpr NLX_ValueText kTransmitModes[] = {{0, L"Unicast"}, {1, L"Multicast"}};
constexpr NLX_ValueText kContainers[] = {{0, L"None (Default)"},
                                         {1, L"MPEG-2 TS (RTP)"},
                                         {3, L"MPEG-2 TS (UDP)"},
                                         {2, L"MPEG-2 TS (UDP CBR)"}};
// Codec 0 with profile -1.
constexpr int32_t kCodecPlaceholder = static_cast<int32_t>(0xFFFF0000u);

constexpr NLX_SetRow kRows[] = {
    {Editor::kSetSource,
     L"Set Video &Source:",
     kProfileMask,
     NLX_VPP_PROFILE_SOURCE_ID,
     {{{Editor::kSource, Kind::kEditableList}}}},
    {Editor::kSetCodec,
     L"Set Video &Codec:",
     kEncoderMask,
     NLX_VPP_ENCODER_CODEC | NLX_VPP_ENCODER_PROFILE,
     {{{Editor::kCodec, Kind::kList, {}, kCodecPlaceholder}}}},
    {Editor::kSetFrameRate,
     L"Set &Frame Rate:",
     kEncoderMask,
     NLX_VPP_ENCODER_FRAME_RATE,
     {{{Editor::kFrameRate, Kind::kEditableList}}}},
    {Editor::kSetResolution,
     L"Set &Resolution:",
     kEncoderMask,
     NLX_VPP_ENCODER_RESOLUTION,
     {{{Editor::kResolution, Kind::kList}}}},
    {Editor::kSetBitRate,
     L"Set &Bit Rate:",
     kEncoderMask,
     NLX_VPP_ENCODER_BIT_RATE,
     {{{Editor::kBitRate, Kind::kNumber}}}},
    {Editor::kSetBitRateMode,
     L"Set Bit Rate &Mode:",
     kEncoderMask,
     NLX_VPP_ENCODER_BIT_RATE_MODE,
     {{{Editor::kBitRateMode, Kind::kList, kBitRateModes}}}},
    {Editor::kSetIdrRate,
     L"Set &IDR Rate:",
     kEncoderMask,
     NLX_VPP_ENCODER_IDR_RATE,
     {{{Editor::kIdrRate, Kind::kNumber}}}},
    {Editor::kSetQuality,
     L"Set &Quality:",
     kEncoderMask,
     NLX_VPP_ENCODER_QUALITY,
     {{{Editor::kQuality, Kind::kNumber}}}},
    {Editor::kSetSliceMode,
     L"Set S&lice Mode:",
     kEncoderMask,
     NLX_VPP_ENCODER_SLICE_MODE,
     {{{Editor::kSliceMode, Kind::kList, kSliceModes}}}},
    {Editor::kSetTransmitMode,
     L"Set &Transmit Mode:",
     kStreamMask,
     NLX_VPP_STREAM_TRANSMIT_MODE,
     {{{Editor::kTransmitMode, Kind::kList, kTransmitModes}}}},
    {Editor::kSetDestination,
     L"Set &Destination:",
     kStreamMask,
     NLX_VPP_STREAM_DESTINATION,
     {{{Editor::kDestination, Kind::kText}}}},
    {Editor::kSetContainer,
     L"Set Co&ntainer:",
     kStreamMask,
     NLX_VPP_STREAM_CONTAINER,
     {{{Editor::kContainer, Kind::kList, kContainers}}}},
};

const ui::DialogTemplate& Template() {
    static const std::vector<ui::ControlTemplate> controls = NLX_SetRowsTemplate(kRows);
    static const ui::DialogTemplate dialog{L"Edit Video Encoder Parameters", controls};
    return dialog;
}

void AddChoices(NLX_ComboBoxEnum* list, std::span<const NLX_ValueText> choices) {
    if (list == nullptr)
        return;
    for (const NLX_ValueText& item : choices) list->AddItem(item.text, item.value);
}

}  // namespace

NLX_EditVideoProcessorEncoderDialog::NLX_EditVideoProcessorEncoderDialog(QWidget* parent)
    : NLX_SetRowsDialog(Template(), kRows, L"dialog_actionsetvppencoder.htm", parent) {}

void NLX_EditVideoProcessorEncoderDialog::SetParams(
    NLX_Camera* camera, const NLX_VideoProcessorChangeSetParams& params) {
    m_camera = camera;
    m_params = params;
}

void NLX_EditVideoProcessorEncoderDialog::GetParams(
    NLX_VideoProcessorChangeSetParams& params) const {
    params.encoder = m_params.encoder;
    params.stream.fieldFlags = m_params.stream.fieldFlags;
    params.stream.transmitMode = m_params.stream.transmitMode;
    params.stream.destination = m_params.stream.destination;
    params.stream.container = m_params.stream.container;
    params.profile.fieldFlags = (params.profile.fieldFlags & ~NLX_VPP_PROFILE_SOURCE_ID) |
                                (m_params.profile.fieldFlags & NLX_VPP_PROFILE_SOURCE_ID);
    params.profile.videoSourceId = m_params.profile.videoSourceId;
}

bool NLX_EditVideoProcessorEncoderDialog::OnInitDialog() {
    m_rows.Attach(*this, {&m_params.profile.fieldFlags, &m_params.encoder.fieldFlags,
                          &m_params.stream.fieldFlags});
    const int32_t model = m_camera ? m_camera->GetCameraModel() : 0;
    NLX_DevicePropertiesVideo* video = NLX_CameraVideo(m_camera);
    m_sources.Fill(Control<NLX_ComboBoxEnum>(kSource),
                   video ? video->ListSources(-1) : NLX_DevicePropertiesVideo::IdNameList{}, true);
    m_sources.Select(m_params.profile.videoSourceId);
    AddChoices(Control<NLX_ComboBoxEnum>(kCodec), NLX_EncoderCodecChoices(model));
    AddChoices(Control<NLX_ComboBoxEnum>(kResolution), NLX_EncoderResolutionChoices(model));
    m_rates.Fill(Control<NLX_ComboBoxEnum>(kFrameRate));

    const NLX_VideoProcessorEncoderPart& encoder = m_params.encoder;
    m_rows.Show(kCodec, NLX_PackCodec(encoder.codec, encoder.codecProfile));
    m_rates.Show(encoder.frameRate);
    m_rows.Show(kResolution, encoder.resolution);
    m_rows.Show(kBitRate, static_cast<int32_t>(encoder.bitRate));
    m_rows.Show(kBitRateMode, encoder.bitRateMode);
    m_rows.Show(kIdrRate, static_cast<int32_t>(encoder.idrRate));
    m_rows.Show(kQuality, static_cast<int32_t>(encoder.quality));
    m_rows.Show(kSliceMode, encoder.sliceMode);
    m_rows.Show(kTransmitMode, m_params.stream.transmitMode);
    m_rows.Show(kDestination, m_params.stream.destination);
    m_rows.Show(kContainer, m_params.stream.container);
    m_rows.ShowMasks();
    return NLX_SetRowsDialog::OnInitDialog();
}

void NLX_EditVideoProcessorEncoderDialog::OnOK() {
    m_params.profile.videoSourceId = m_sources.Read();
    NLX_VideoProcessorEncoderPart& encoder = m_params.encoder;
    const int32_t codec = m_rows.Read(kCodec);
    if (codec == -1) {
        encoder.codec = encoder.codecProfile = -1;
    } else {
        NLX_UnpackCodec(codec, encoder.codec, encoder.codecProfile);
    }
    m_rates.Read(encoder.frameRate);
    encoder.resolution = m_rows.Read(kResolution);
    encoder.bitRate = static_cast<uint32_t>(m_rows.Read(kBitRate));
    encoder.bitRateMode = m_rows.Read(kBitRateMode);
    encoder.idrRate = static_cast<uint32_t>(m_rows.Read(kIdrRate));
    encoder.quality = static_cast<uint32_t>(m_rows.Read(kQuality));
    encoder.sliceMode = m_rows.Read(kSliceMode);
    m_params.stream.transmitMode = m_rows.Read(kTransmitMode);
    m_params.stream.destination = m_rows.ReadText(kDestination);
    m_params.stream.container = m_rows.Read(kContainer);
    EndDialog(NLX_IDOK);
}
