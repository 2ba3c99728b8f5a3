#include "quendrel/dialogs/tasks/EditVideoProcessorDisplayDialog.h"

#include "camera/Camera.h"

namespace {

using Editor = NLX_EditVideoProcessorDisplayDialog;
using Kind = NLX_SetValueKind;

constexpr NLX_SetRow kRows[] = {
    {Editor::kSetSource,
     L"Set Video &Source:",
     0,
     NLX_VPP_DISPLAY_SOURCE_ID,
     {{{Editor::kSource, Kind::kEditableList}}}},
    {Editor::kSetFrameRate,
     L"Set &Frame Rate:",
     0,
     NLX_VPP_DISPLAY_FRAME_RATE,
     {{{Editor::kFrameRate, Kind::kEditableList}}}},
    {Editor::kSetResolution,
     L"Set &Resolution:",
     0,
     NLX_VPP_DISPLAY_RESOLUTION,
     {{{Editor::kResolution, Kind::kList}}}},
};

const ui::DialogTemplate& Template() {
    static const std::vector<ui::ControlTemplate> controls = NLX_SetRowsTemplate(kRows);
    static const ui::DialogTemplate dialog{L"Edit Video Display Parameters", controls};
    return dialog;
}

}  // namespace

NLX_EditVideoProcessorDisplayDialog::NLX_EditVideoProcessorDisplayDialog(QWidget* parent)
    : NLX_SetRowsDialog(Template(), kRows, L"dialog_actionsetvppdisplay.htm", parent) {}

void NLX_EditVideoProcessorDisplayDialog::SetParams(NLX_Camera* camera,
                                                    const NLX_VideoProcessorDisplayPart& part) {
    m_camera = camera;
    m_part = part;
}

bool NLX_EditVideoProcessorDisplayDialog::OnInitDialog() {
    m_rows.Attach(*this, {&m_part.fieldFlags});
    NLX_DevicePropertiesVideo* video = NLX_CameraVideo(m_camera);
    m_sources.Fill(Control<NLX_ComboBoxEnum>(kSource),
                   video ? video->ListSources(-1) : NLX_DevicePropertiesVideo::IdNameList{}, true);
    m_sources.Select(m_part.sourceId);
    m_rates.Fill(Control<NLX_ComboBoxEnum>(kFrameRate));
    m_rates.Show(m_part.frameRate);
    const auto resolutions =
        NLX_DisplayResolutionChoices(m_camera ? m_camera->GetCameraModel() : 0);
    if (auto* list = Control<NLX_ComboBoxEnum>(kResolution))
        for (const NLX_ValueText& item : resolutions) list->AddItem(item.text, item.value);
    if (!resolutions.empty())
        m_rows.Show(kResolution, m_part.resolution);
    m_rows.ShowMasks();
    if (resolutions.empty())
        m_rows.Forbid(kSetResolution);
    return NLX_SetRowsDialog::OnInitDialog();
}

void NLX_EditVideoProcessorDisplayDialog::OnOK() {
    m_part.sourceId = m_sources.Read();
    m_rates.Read(m_part.frameRate);
    m_part.resolution = m_rows.Read(kResolution);
    EndDialog(NLX_IDOK);
}
