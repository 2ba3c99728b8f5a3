/*
 * Runs the main editor of a video processor action on a private copy, m_params, of the action's
 * parameters. SetParams loads the copy before the dialog opens, OnInitDialog shows it, and each
 * tick, target choice or accepted part editor then changes it in place. UpdateSummaries rebuilds
 * the three summary texts from that copy after targets or part settings change. The caller's
 * parameters stay as they were until it calls GetParams, so a cancelled dialog leaves no trace in
 * them.
 */
#include "quendrel/dialogs/tasks/EditVideoProcessorParamsDialog.h"

#include <QLabel>

#include "camera/Camera.h"
#include "deviceprops/CameraActionVideoProcessor.h"
#include "platform/ui/Buttons.h"
#include "quendrel/dialogs/tasks/EditVideoProcessorDisplayDialog.h"
#include "quendrel/dialogs/tasks/EditVideoProcessorEncoderDialog.h"
#include "quendrel/dialogs/tasks/EditVideoProcessorSourceDialog.h"
#include "quendrel/panels/EditorHelp.h"
#include "quendrel/uiframework/ModelViewControls.h"

namespace {

using Editor = NLX_EditVideoProcessorParamsDialog;
using ui::ControlKind;

// Ties one check box to the part bits it switches and to the controls that are enabled only while
// it is ticked.
struct Group {
    int box;
    uint32_t parts;
    int controls[4];  // label, list, edit button, summary
};

// One box switches three parts, because the encoder's settings are spread over the encoder itself,
// its stream and the profile.
constexpr uint32_t kEncoderParts =
    NLX_VPP_PART_PROFILE | NLX_VPP_PART_ENCODER | NLX_VPP_PART_STREAM;
// The stream is described in the encoder summary only when at least one of these fields is set.
constexpr uint32_t kStreamFields =
    NLX_VPP_STREAM_TRANSMIT_MODE | NLX_VPP_STREAM_DESTINATION | NLX_VPP_STREAM_CONTAINER;

constexpr Group kGroups[] = {
    {Editor::kSetSource,
     NLX_VPP_PART_SOURCE,
     {Editor::kSourceLabel, Editor::kSource, Editor::kEditSource, Editor::kSourceSummary}},
    {Editor::kSetEncoder,
     kEncoderParts,
     {Editor::kEncoderLabel, Editor::kEncoder, Editor::kEditEncoder, Editor::kEncoderSummary}},
    {Editor::kSetDisplay,
     NLX_VPP_PART_DISPLAY,
     {Editor::kDisplayLabel, Editor::kDisplay, Editor::kEditDisplay, Editor::kDisplaySummary}},
};

// Each caption that has a mnemonic uses a different letter after its ampersand, so a new caption
// needs a letter that is still free.
constexpr ui::ControlTemplate kControls[] = {
    {Editor::kSetSource, ControlKind::CheckBox, L"Set Video So&urce Parameters", 0, 0, 0},
    {Editor::kSourceLabel, ControlKind::StaticText, L"Target Video Sou&rce:", 0, 0, 1},
    {Editor::kSource, ControlKind::ComboEdit, nullptr, 0, 0, 1},
    {Editor::kEditSource, ControlKind::PushButton, L"Edit &Source Settings...", 0, 0, 2},
    {Editor::kSourceSummary, ControlKind::StaticText, L"", 0, 0, 3},
    {Editor::kSetEncoder, ControlKind::CheckBox, L"Set Video Enc&oder Parameters", 0, 0, 4},
    {Editor::kEncoderLabel, ControlKind::StaticText, L"Target V&ideo Encoder:", 0, 0, 5},
    {Editor::kEncoder, ControlKind::ComboEdit, nullptr, 0, 0, 5},
    {Editor::kEditEncoder, ControlKind::PushButton, L"Edit &Encoder Settings...", 0, 0, 6},
    {Editor::kEncoderSummary, ControlKind::StaticText, L"", 0, 0, 7},
    {Editor::kSetDisplay, ControlKind::CheckBox, L"Set Video Disp&lay Parameters", 0, 0, 8},
    {Editor::kDisplayLabel, ControlKind::StaticText, L"Target Video Dis&play:", 0, 0, 9},
    {Editor::kDisplay, ControlKind::ComboEdit, nullptr, 0, 0, 9},
    {Editor::kEditDisplay, ControlKind::PushButton, L"Edit &Display Settings...", 0, 0, 10},
    {Editor::kDisplaySummary, ControlKind::StaticText, L"", 0, 0, 11},
    {NLX_IDOK, ControlKind::PushButton, L"OK", ui::style::kDefault, 0, 12},
    {NLX_IDCANCEL, ControlKind::PushButton, L"Cancel", 0, 0, 12},
};

constexpr ui::DialogTemplate kTemplate{L"Edit Video Processor Action", kControls, 227, 244};

// Returns null for an id that is not a part's box, which lets ApplyBox double as the test for such
// a box.
const Group* GroupOf(int box) {
    for (const Group& group : kGroups)
        if (group.box == box)
            return &group;
    return nullptr;
}

}  // namespace

NLX_EditVideoProcessorParamsDialog::NLX_EditVideoProcessorParamsDialog(QWidget* parent)
    : ui::Dialog(kTemplate, parent) {}

void NLX_EditVideoProcessorParamsDialog::SetParams(
    NLX_Camera* camera, const NLX_VideoProcessorChangeSetParams& params) {
    // The camera may be null; the dialog then opens with empty target lists. The pointer is only
    // kept, so the camera has to outlive the dialog.
    m_camera = camera;
    m_params = params;
}

// Fills the lists before selecting in them, then settles which parts the device's model allows,
// and only then sets the boxes.
bool NLX_EditVideoProcessorParamsDialog::OnInitDialog() {
    for (int id : {kSourceSummary, kEncoderSummary, kDisplaySummary})
        if (auto* summary = Control<QLabel>(id))
            summary->setWordWrap(true);
    NLX_DevicePropertiesVideo* video = NLX_CameraVideo(m_camera);
    const NLX_DevicePropertiesVideo::IdNameList none;
    m_sources.Fill(NLX_AttachControl<NLX_ComboBoxEnum>(*this, kSource, true),
                   video ? video->ListSources(-1) : none, false);
    m_encoders.Fill(NLX_AttachControl<NLX_ComboBoxEnum>(*this, kEncoder, true),
                    video ? video->ListOutputs(NLX_VIDEO_OUTPUT_DISPLAY) : none, false);
    m_displays.Fill(NLX_AttachControl<NLX_ComboBoxEnum>(*this, kDisplay, true),
                    video ? video->ListOutputs(NLX_VIDEO_OUTPUT_STREAM) : none, false);
    m_sources.Select(m_params.sourceTargetId);
    m_encoders.Select(m_params.encoderTargetId);
    m_displays.Select(m_params.displayTargetId);
    UpdateSummaries();

    // Without a camera the model counts as 0, which leaves the display part allowed.
    const int32_t model = m_camera ? m_camera->GetCameraModel() : 0;
    const bool sourceAllowed = NLX_IsTranscoderModel(model);
    const bool displayAllowed = model != 28 && model != 31;
    // A part the model does not allow loses its bit before the boxes are set, so its box comes up
    // unticked. As the box is also disabled, the part cannot be switched on again from here.
    if (!sourceAllowed)
        m_params.partFlags &= ~NLX_VPP_PART_SOURCE;
    if (!displayAllowed)
        m_params.partFlags &= ~NLX_VPP_PART_DISPLAY;
    EnableControl(kSetSource, sourceAllowed);
    EnableControl(kSetDisplay, displayAllowed);
    for (const Group& group : kGroups) {
        if (auto* box = Control<ui::CheckBox>(group.box))
            box->SetCheck(m_params.HasPart(group.parts) ? ui::kChecked : ui::kUnchecked);
        // Running the click handler once per box brings bits and controls into line with the tick.
        // For the encoder this also makes its three part bits equal, all set or all clear, even if
        // the action came in with only some of them.
        ApplyBox(group.box);
    }
    return ui::Dialog::OnInitDialog();
}

// The box is the source of truth: its state is read and written to the part bits, never the other
// way round. A box that cannot be found counts as unticked, so its parts are cleared. Unticking
// drops only the part bits; the part's settings stay in m_params and return with the next tick.
bool NLX_EditVideoProcessorParamsDialog::ApplyBox(int box) {
    const Group* group = GroupOf(box);
    if (group == nullptr)
        return false;
    auto* check = Control<ui::CheckBox>(box);
    const bool ticked = check != nullptr && check->GetCheck() == ui::kChecked;
    m_params.partFlags =
        ticked ? m_params.partFlags | group->parts : m_params.partFlags & ~group->parts;
    for (int id : group->controls) EnableControl(id, ticked);
    return true;
}

bool NLX_EditVideoProcessorParamsDialog::OnCommand(int id, int code) {
    if (code == ui::code::kClicked) {
        // Tried first for any click. It returns false for ids other than the three boxes, so the
        // edit buttons reach the switch and OK and Cancel go on to the base class.
        if (ApplyBox(id))
            return true;
        switch (id) {
            case kEditSource:
                EditSource();
                return true;
            case kEditEncoder:
                EditEncoder();
                return true;
            case kEditDisplay:
                EditDisplay();
                return true;
            default:
                break;
        }
    }
    // Both codes are needed because the lists are editable: a target can be picked or typed.
    if ((id == kSource || id == kEncoder || id == kDisplay) &&
        (code == ui::code::kComboSelChange || code == ui::code::kComboEditChange)) {
        ReadTarget(id);
        UpdateSummaries();
        return true;
    }
    return ui::Dialog::OnCommand(id, code);
}

void NLX_EditVideoProcessorParamsDialog::ReadTarget(int list) {
    if (list == kSource)
        ReadTargetSource();
    else if (list == kEncoder)
        ReadTargetEncoder();
    else
        ReadTargetDisplay();
}

void NLX_EditVideoProcessorParamsDialog::ReadTargetSource() {
    m_params.sourceTargetId = m_sources.Read();
}

void NLX_EditVideoProcessorParamsDialog::ReadTargetDisplay() {
    m_params.displayTargetId = m_displays.Read();
}

// Keeps the stream aimed at the encoder while the two are the same. With encoder and stream both
// "A" and "B" chosen, the stream is cleared, the encoder becomes "B" and the empty stream takes
// "B" too. With encoder "A" and stream "C" the stream stays "C". The comparison must come before
// the new encoder is read, or the old pairing is lost. Calling this again with an unchanged list
// changes neither id.
void NLX_EditVideoProcessorParamsDialog::ReadTargetEncoder() {
    if (m_params.streamTargetId == m_params.encoderTargetId)
        m_params.streamTargetId.clear();
    m_params.encoderTargetId = m_encoders.Read();
    if (m_params.streamTargetId.empty())
        m_params.streamTargetId = m_params.encoderTargetId;
    // The profile's target matters here only when the action sets the profile's video source.
    if (!m_params.profile.Has(NLX_VPP_PROFILE_SOURCE_ID))
        return;
    // Only looked up: a profile made for the stream would stay in the
    // device's configuration whatever becomes of the action.
    NLX_DevicePropertiesVideo* video = NLX_CameraVideo(m_camera);
    NLX_DevicePropertiesVideoStreaming* stream =
        video ? video->FindStream(m_params.encoderTargetId) : nullptr;
    // When no stream is found for the encoder, or below no profile for the stream, profileTargetId
    // keeps its former value.
    if (stream == nullptr)
        return;
    NLX_DevicePropertiesVideoProfile* profile = nullptr;
    const std::wstring id = video->FindProfileOfStream(*stream, profile);
    if (profile != nullptr)
        m_params.profileTargetId = id;
}

// Loads the current copy into a temporary action and lets that write the texts, so the summaries
// are worded by the action's own describing methods. The encoder text is handed in turn to the
// profile, encoder and stream descriptions, and their order here is the order of the calls.
void NLX_EditVideoProcessorParamsDialog::UpdateSummaries() {
    NLX_CameraActionSetVideoProcessorParams action;
    action.SetParams(m_params);
    std::wstring source;
    action.DescribeSource(source, m_camera);
    std::wstring encoder;
    if (m_params.profile.Has(NLX_VPP_PROFILE_SOURCE_ID))
        action.DescribeProfile(encoder, m_camera);
    action.DescribeEncoder(encoder, m_camera);
    if ((m_params.stream.fieldFlags & kStreamFields) != 0)
        action.DescribeStream(encoder, m_camera);
    std::wstring display;
    action.DescribeDisplay(display, m_camera);
    SetControlText(kSourceSummary, source);
    SetControlText(kEncoderSummary, encoder);
    SetControlText(kDisplaySummary, display);
    UpdateToolTip();
}

// Gives a summary's full text as its tool tip, for text that does not fit the control; other ids
// are left unanswered.
bool NLX_EditVideoProcessorParamsDialog::OnToolTipText(int id, std::wstring& text) {
    if (id != kSourceSummary && id != kEncoderSummary && id != kDisplaySummary)
        return false;
    text = GetControlText(id);
    return true;
}

// The part editor works on its own copy, so m_params.source changes only after OK.
void NLX_EditVideoProcessorParamsDialog::EditSource() {
    NLX_EditVideoProcessorSourceDialog editor(this);
    editor.SetParams(m_camera, m_params.source);
    if (editor.DoModal() != NLX_IDOK)
        return;
    editor.GetParams(m_params.source);
    UpdateSummaries();
}

void NLX_EditVideoProcessorParamsDialog::EditEncoder() {
    NLX_EditVideoProcessorEncoderDialog editor(this);
    // Gets the whole set rather than one part, since its fields belong to the encoder, the stream
    // and the profile.
    editor.SetParams(m_camera, m_params);
    if (editor.DoModal() != NLX_IDOK)
        return;
    editor.GetParams(m_params);
    // The editor may just have switched on the profile's source, so the target is read again to
    // look up the profile that goes with it.
    ReadTargetEncoder();
    UpdateSummaries();
}

void NLX_EditVideoProcessorParamsDialog::EditDisplay() {
    NLX_EditVideoProcessorDisplayDialog editor(this);
    editor.SetParams(m_camera, m_params.display);
    if (editor.DoModal() != NLX_IDOK)
        return;
    editor.GetParams(m_params.display);
    UpdateSummaries();
}

// Reads all three lists once more, so the result matches what they show at the moment of closing.
void NLX_EditVideoProcessorParamsDialog::OnOK() {
    ReadTargetSource();
    ReadTargetEncoder();
    ReadTargetDisplay();
    EndDialog(NLX_IDOK);
}

bool NLX_EditVideoProcessorParamsDialog::OnHelp(const ui::HelpRequest&) {
    return NLX_ShowEditorHelp(L"dialog_actionsetvpp.htm");
}
