#pragma once
// Which of the device's overlay objects each video output and each cell of
// each grid compositor shows: a matrix of toggles, one row per object and a
// first "<Show on All>" row, one column per target. The dialog edits a copy
// of the assignment, which the caller takes after OK. The window that runs
// is NLX_EditVideoOverlayDisplayWnd, the dialog with the Geometry layout.

#include <QHideEvent>
#include <QShowEvent>

#include "camera/OverlayDisplayAssignment.h"
#include "platform/ui/Dialog.h"
#include "quendrel/uiframework/Geometry.h"

class NLX_ListCtrlEdit;

inline constexpr int NLX_IDD_EDIT_OVERLAY_DISPLAY = 742;

class NLX_EditVideoOverlayDisplayDialog : public ui::Dialog, public Geometry::CLayoutOperations {
  public:
    static constexpr int kList = 1556;
    static constexpr int kMinColumnWidth = 60;
    // The item value of row 0: every object.
    static constexpr int32_t kAllObjects = -1;

    explicit NLX_EditVideoOverlayDisplayDialog(QWidget* parent = nullptr);

    void SetSettings(const NLX_OverlayDisplayAssignment& settings) { m_settings = settings; }
    const NLX_OverlayDisplayAssignment& GetSettings() const { return m_settings; }

  protected:
    bool OnInitDialog() override;
    intptr_t OnNotify(int id, int code, ui::NotifyRecord& record) override;
    bool OnHelp(const ui::HelpRequest& request) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    int ColumnCount() const { return static_cast<int>(m_settings.targets.size()); }
    int RowCount() const { return static_cast<int>(m_settings.objectTexts.size()) + 1; }
    bool IsCell(int column, int row) const;
    int32_t ObjectOfRow(int row) const;
    void Flip(int column, int row);
    void RefreshCells();
    void OpenEditor(int column, int row);
    bool ListKey(int key);

    NLX_OverlayDisplayAssignment m_settings;
    NLX_ListCtrlEdit* m_list = nullptr;  // owned by the dialog
    int m_editColumn = -1;
    int m_editRow = -1;
    bool m_shown = false;
};

using NLX_EditVideoOverlayDisplayWnd = Geometry::CGeometryWnd<NLX_EditVideoOverlayDisplayDialog>;
