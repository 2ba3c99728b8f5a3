#pragma once
// The display part of a video processor action: its source, frame rate and,
// on the transcoders only, its resolution.

#include "deviceprops/VideoProcessorChangeSet.h"
#include "quendrel/dialogs/tasks/SetFieldRows.h"
#include "quendrel/dialogs/tasks/VideoProcessorChoices.h"

class NLX_Camera;

inline constexpr int NLX_IDD_EDIT_VPP_DISPLAY = 714;

class NLX_EditVideoProcessorDisplayDialog : public NLX_SetRowsDialog {
  public:
    static constexpr int kSetSource = 1616;
    static constexpr int kSource = 1619;
    static constexpr int kSetFrameRate = 1617;
    static constexpr int kFrameRate = 1620;
    static constexpr int kSetResolution = 1618;
    static constexpr int kResolution = 1621;

    explicit NLX_EditVideoProcessorDisplayDialog(QWidget* parent = nullptr);

    void SetParams(NLX_Camera* camera, const NLX_VideoProcessorDisplayPart& part);
    void GetParams(NLX_VideoProcessorDisplayPart& part) const { part = m_part; }

  protected:
    bool OnInitDialog() override;
    void OnOK() override;

  private:
    NLX_Camera* m_camera = nullptr;
    NLX_VideoProcessorDisplayPart m_part;
    NLX_IdChoiceList m_sources;
    NLX_FrameRateList m_rates;
};
