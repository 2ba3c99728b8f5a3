#pragma once
// "Configure Video Display": the grid size and the video source of every
// cell, in reading order, with the three display-wide choices. A password in
// a cell's URL shows as asterisks, in the cell and in its editor. A bare host
// typed into a cell becomes the URL of the maker's cameras.

#include <cstdint>
#include <string>
#include <vector>

#include "core/Status.h"
#include "platform/ui/Dialog.h"
#include "quendrel/uiframework/Geometry.h"

class NLX_ListCtrlEdit;
struct NLX_ListEditNotify;

inline constexpr int NLX_IDD_CONFIGURE_VIDEO_DISPLAY = 310;

// The URL the cell shows: every character of a password before the host
// ("user:password@") as "*".
std::wstring NLX_CellUrlDisplayForm(const std::wstring& url);

class NLX_ConfigureVideoDisplayDialog : public ui::Dialog, public Geometry::CLayoutOperations {
  public:
    static constexpr int kGrid = 1000;
    static constexpr int kSources = 1001;
    static constexpr int kSourcesLabel = 1002;
    static constexpr int kGridLabel = 1003;
    static constexpr int kStreamTcp = 1004;
    static constexpr int kAutoplay = 1005;
    static constexpr int kHardwareDecoding = 1006;

    explicit NLX_ConfigureVideoDisplayDialog(QWidget* parent = nullptr);
    ~NLX_ConfigureVideoDisplayDialog() override;

    // 200 (traced, empty text) outside the URL list.
    NLX_Status GetCellUrl(int32_t column, int32_t row, std::wstring& url) const;
    // Stores the URL and shows its display form; 200 outside the list.
    NLX_Status SetCellUrl(int32_t column, int32_t row, const std::wstring& url);
    void RebuildGrid(int32_t columns, int32_t rows);
    // "<columns>x<rows>" within the maximum rebuilds the grid; anything else
    // beeps and gives 105.
    NLX_Status ApplyGridText(const std::wstring& text);
    void EditNextCell();
    NLX_ListCtrlEdit* List() const;

    // In before DoModal, out after OK.
    int32_t maximumCells = 36;
    int32_t columns = 2;
    int32_t rows = 2;
    std::vector<std::wstring> cellUrls;  // reading order
    bool streamTcp = false;
    bool autoplay = false;
    bool hardwareDecoding = false;

  protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    intptr_t OnNotify(int id, int code, ui::NotifyRecord& record) override;
    void OnOK() override;
    void OnCancel() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    // Whether the edit is accepted (always).
    bool OnEndEdit(const NLX_ListEditNotify& edit);
    bool ListKey(int key);
    void BeginEdit(int listColumn, int row);
    void SelectGridChoice();
    void ResizeColumns();
    void RestorePlacement();
    void SavePlacement();

    NLX_ListCtrlEdit* m_list = nullptr;
    int m_editColumn = -1;  // of the editor opened last
    int m_lastEditedColumn = -1;
    bool m_closeArmed = false;
};

// The dialog with its layout; what the document runs.
using NLX_ConfigureVideoDisplayWnd = Geometry::CGeometryWnd<NLX_ConfigureVideoDisplayDialog>;
