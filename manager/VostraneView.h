#pragma once
// The manager's only view: a report list with one row per device of the
// model, in the model's order, and a row while a discovery runs. Its cells
// are asked for when drawn, so they always show the current values. The
// rows' selection follows the model's selection list and the other way
// round. Model events about batches and discovery go on to the document.

#include <QFont>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Document.h"
#include "platform/ui/Menus.h"
#include "quendrel/shell/QuendrelModelAttachment.h"

class CVostraneDoc;
class NLX_Camera;
class NLX_DeviceRecord;
class NLX_ModelController;
struct NLX_FileTransferRecord;
class QColor;
class QPrinter;
class QTreeView;

// Stores the text and the code in the record; false (and no change) when
// both are the ones stored.
bool NLX_SetDeviceStatus(const std::wstring& text, NLX_DeviceRecord& record, int32_t code);

// The columns of the list.
enum NLX_eVostraneColumn : int {
    NLX_VOSTRANE_COLUMN_MARK = 0,
    NLX_VOSTRANE_COLUMN_NAME,
    NLX_VOSTRANE_COLUMN_SCOPES,
    NLX_VOSTRANE_COLUMN_MODEL,
    NLX_VOSTRANE_COLUMN_ADDRESS,
    NLX_VOSTRANE_COLUMN_VERSION,
    NLX_VOSTRANE_COLUMN_UPTIME,
    NLX_VOSTRANE_COLUMN_LAST_COMM,
    NLX_VOSTRANE_COLUMN_WEB_LINK,
    NLX_VOSTRANE_COLUMN_QUENDREL_LINK,
    NLX_VOSTRANE_COLUMN_STATUS,
    NLX_VOSTRANE_COLUMN_COUNT
};

class CVostraneView;
using NLX_VostraneViewModelView = NLX_QuendrelModelViewForwarderT<CVostraneView>;

class CVostraneView : public ui::View, public ui::MenuOwner {
  public:
    CVostraneView(CVostraneDoc* document, QWidget* parent = nullptr);
    ~CVostraneView() override;

    // The first time only: attaches to the model and its controller, sets
    // up the columns, then fills the rows (OnUpdate).
    void OnInitialUpdate(NLX_QuendrelModel* model, NLX_ModelController* controller);
    // Rebuilds the rows from the model's device list and selection.
    void OnUpdate();

    // ---- the model's events (through the forwarder)
    void OnModelAttached(NLX_QuendrelModel* model);
    void OnModelDetached(NLX_QuendrelModel* model);
    NLX_Status OnCameraScriptStateEvent(NLX_ModelCameraScriptStateEvent& event);
    NLX_Status OnCameraPropertyEvent(NLX_ModelCameraPropertyEvent& event);
    NLX_Status OnCameraSettingEvent(NLX_ModelCameraSettingEvent& event);
    NLX_Status OnCameraOpenEvent(NLX_ModelCameraOpenEvent& event);
    NLX_Status OnCameraFileStateEvent(NLX_ModelCameraFileStateEvent& event);
    NLX_Status OnLearnStatusEvent(NLX_ModelLearnStatusEvent& event);
    NLX_Status OnSettingEvent(NLX_ModelSettingEvent& event);

    // ---- the list
    int GetRowCount() const { return static_cast<int>(m_rows.size()); }
    // Null for the discovery row.
    NLX_Camera* GetRowDevice(int row) const;
    std::wstring GetCellText(int row, int column) const;
    // The text colour of a cell; invalid for the list's normal colour.
    QColor GetCellColour(int row, int column) const;
    bool IsLinkColumn(int column) const;
    const QFont& GetLinkFont() const { return m_linkFont; }
    int GetSortColumn() const { return m_sortColumn; }
    bool IsSortAscending() const { return m_sortAscending; }
    QTreeView* GetList() const { return m_list; }

    // The list's notifications.
    void OnColumnClick(int column);
    void OnClick(int row, int column);
    void OnRowSelectionChanged(int row, bool selected);
    void ShowContextMenu(const QPoint& screenPoint);

    // Print asks for the printer first, Quick Print uses the default one,
    // Print Preview shows the pages; each prints the rows as listed.
    void OnFilePrint();
    void OnFilePrintDirect();
    void OnFilePrintPreview();
    void PrintRows(QPrinter& printer) const;

    // ui::MenuOwner: the context menu's commands go to the document.
    ui::CommandTarget& MenuCommands() override;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    class ListModel;

    CVostraneDoc* Document() const;
    NLX_DeviceRecord* Record(NLX_Camera* device) const;
    int FindRow(const NLX_Camera* device) const;
    void RedrawRow(int row);
    void RedrawDevice(const NLX_Camera* device);
    void RedrawAll();
    // Stores the status; redraws the device's row when it changed.
    bool SetStatus(NLX_Camera* device, const std::wstring& text, int32_t code);
    // The current local time as the last communication time; whether it
    // changed.
    bool StoreLastCommTime(NLX_Camera* device);
    void Sort();
    void ApplyModelSelection();
    void AppendRow(NLX_Camera* device);
    void RemoveLastRowWithoutDevice();
    std::wstring PlaceholderProgressText() const;
    std::wstring WebLink(NLX_Camera& device) const;
    std::wstring FileStateText(const NLX_FileTransferRecord& record, int32_t percent) const;

    NLX_VostraneViewModelView m_attachment{this};
    bool m_firstInitialUpdate = true;
    QFont m_linkFont;
    int m_sortColumn = -1;
    bool m_sortAscending = true;
    bool m_selectionGuard = false;
    bool m_itemChangeGuard = false;
    int m_placeholderRow = -1;
    int32_t m_searchPercent = 0;
    std::wstring m_searchLink;

    // Null for the discovery row.
    std::vector<NLX_Camera*> m_rows;
    QTreeView* m_list = nullptr;
    std::unique_ptr<ListModel> m_listModel;
};
