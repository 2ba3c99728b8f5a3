#pragma once
// The editor of a grid video compositor: output frame rate, resolution,
// aspect ratio and its mode, the grid's columns and rows (16 cells at most)
// and the source of each cell, whose lists are made for the grid's size.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <QRect>

#include "core/AspectRatio.h"
#include "deviceprops/DevicePropertiesVideoSource.h"
#include "platform/ui/Dialog.h"
#include "video/VideoResolution.h"

inline constexpr int NLX_IDD_EDIT_VIDEO_SOURCE_QUAD = 710;
inline constexpr const wchar_t* NLX_HELP_EDIT_VIDEO_SOURCE_QUAD = L"dialog_editvideosourcequad.htm";

class NLX_EditVideoSourceQuadDialog : public ui::Dialog {
  public:
    static constexpr int kResolution = 1556;
    static constexpr int kAspectRatio = 1557;
    static constexpr int kAspectMode = 1558;
    static constexpr int kFrameRate = 1559;
    static constexpr int kColumns = 1647;
    static constexpr int kRows = 1648;
    static constexpr int kFirstLabel = 1649;  // label of cell i: 1649 + i
    static constexpr int kFirstList = 1665;   // list of cell i: 1665 + i

    explicit NLX_EditVideoSourceQuadDialog(QWidget* parent = nullptr);

    // The names the cells choose from.
    std::vector<std::wstring> availableSources;
    int32_t frameRate = 0;
    NLX_VideoResolution resolution;
    NLX_AspectRatio aspectRatio;
    int32_t aspectMode = -1;
    NLX_QuadGridSize grid;
    // Source names; empty: none.
    std::array<std::wstring, NLX_QUAD_CELL_COUNT> cellSources;

  protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    void OnOK() override;
    bool OnHelp(const ui::HelpRequest& request) override;

  private:
    void FillLists();
    void ShowGrid();
    void GridEditLeft(int id);
    void BuildCells();
    void Refuse(int32_t stringId, int control);

    bool m_applying = false;  // the grid edits change under our hands
    QRect m_dialog;
    QRect m_firstLabel;
    QRect m_firstList;
    QRect m_ok;
    QRect m_cancel;
    int m_pitch = 0;
};
