#pragma once
// The "Video Sources" panel: one row per video source of the open device
// (camera sources, network sources received over RTP, RTSP or UDP, grid
// compositors), network sources edited in place, network sources and
// compositors also in their editors. Edits go to a working copy of the
// device's video group and from there into the device's own group; sources
// are added and removed by device commands, and a link applies the
// settings.

#include <QMenu>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "platform/ui/Menus.h"
#include "quendrel/uiframework/ListCtrlEdit.h"
#include "quendrel/uiframework/ModelViewDialog.h"

class NLX_Camera;
class NLX_DevicePropertiesVideo;
class NLX_DevicePropertiesVideoSource;
class NLX_DevicePropertiesVideoSourceNetwork;
class NLX_DevicePropertiesVideoSourceQuad;

// The source list: an editable list with a context menu.
class NLX_VideoSourcesListCtrl : public NLX_ListCtrlEdit {
  public:
    // At the pointer (screen coordinates), or from the keyboard.
    using ContextMenuHandler = std::function<void(QPoint screenPoint, bool keyboard)>;

    NLX_VideoSourcesListCtrl(ui::Window* owner, int id, QWidget* parent);
    void SetContextMenuHandler(ContextMenuHandler handler) { m_onContextMenu = std::move(handler); }

  protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    ContextMenuHandler m_onContextMenu;
};

class NLX_VideoSourcesDialog : public NLX_ModelViewDialog {
  public:
    static constexpr int kLabel = 1396;
    static constexpr int kTestLink = 1397;
    static constexpr int kAdd = 1398;
    static constexpr int kRemove = 1399;
    static constexpr int kList = 1400;

    static constexpr int kAddNetwork = 33427;
    static constexpr int kAddCompositor = 732;
    static constexpr int kRemoveFirst = 33428;
    static constexpr int kRemoveLast = 33447;
    static constexpr int kEditSource = 33448;
    // The "-" menu lists at most this many sources.
    static constexpr int kMaxRemoveItems = kRemoveLast - kRemoveFirst + 1;

    enum Column { kName = 0, kType = 1, kCodec = 2, kAutoDetect = 3, kAddress = 4, kColumnCount };

    explicit NLX_VideoSourcesDialog(QWidget* parent = nullptr);
    ~NLX_VideoSourcesDialog() override;

    NLX_Status OnModelAttached(NLX_QuendrelModel* model) override;
    NLX_Status OnSettingEvent(NLX_ModelSettingEvent& event) override;
    NLX_Status OnCameraPropertyEvent(NLX_ModelCameraPropertyEvent& event) override;
    void GetMaximumSize(int& width, int& height) override;

    void Reload(NLX_Camera* device);
    void FitColumns(int width);
    std::wstring OnGetCellText(int row, int column) const;
    // Commits an open editor first; 0 when an editor opened.
    NLX_Status BeginCellEdit(int column, int row);
    // 0 accepts the edit; another value keeps the editor open.
    intptr_t OnEndCellEdit(int column, int row, int32_t value, const std::wstring* text);
    void OnCellClick(int column, int row);
    void OnAddSource(int id);
    void OnRemoveSource(int id);
    void OnEditSource();
    void TestSourceSettings();

    // Popup 0 (add), 1 (remove, filled from the working copy) or 2 (the
    // list's context menu) of menu 624, built into the holder with the
    // owner; null when it has no item.
    QMenu* BuildPopup(QMenu& holder, int popup, ui::MenuOwner& owner);

    NLX_VideoSourcesListCtrl* List() const { return m_list; }
    const NLX_DevicePropertiesVideo* GetWorkingCopy() const { return m_working.get(); }
    NLX_DevicePropertiesVideoSource* SourceAt(int row) const;

  protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    intptr_t OnNotify(int id, int code, ui::NotifyRecord& record) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    NLX_Camera* Device() const;
    bool HasSources(const NLX_Camera* device) const;
    void AddRow(NLX_DevicePropertiesVideoSource& source);
    void RefreshCells();
    void EnableControls(bool loaded);
    // Keys on the list or its editors; true takes the key.
    bool OnListKey(int key);
    void EditNextCell();
    void EditFirstCell();
    void ToggleAutoDetect(int column, int row);
    bool EndName(NLX_Camera& device, NLX_DevicePropertiesVideoSource& source,
                 const std::wstring& text);
    bool EndAddress(NLX_Camera& device, NLX_DevicePropertiesVideoSourceNetwork& source,
                    const std::wstring& text);
    void CopyToDevice(NLX_Camera& device, const NLX_DevicePropertiesVideoSource& source, int row,
                      int column);
    void ShowStatusLine(const NLX_Camera& device);
    void ShowPopup(int popup, QPoint screenPoint, ui::MenuOwner& owner);
    void ShowContextMenu(QPoint screenPoint, bool keyboard);
    // The editors; false when nothing is to be written back.
    bool EditRtp(NLX_DevicePropertiesVideoSourceNetwork& source, const std::wstring& id);
    bool EditRtsp(NLX_Camera& device, NLX_DevicePropertiesVideoSourceNetwork& source,
                  const std::wstring& id);
    bool EditQuad(NLX_Camera& device, NLX_DevicePropertiesVideoSourceQuad& source,
                  const std::wstring& id);
    // The working copy's source of the id after an editor closed: a reload
    // may have replaced the copy meanwhile. Null (with a warning) when gone
    // or of another type now.
    NLX_DevicePropertiesVideoSource* FindAgain(const std::wstring& id, int32_t type) const;
    void UpdateDeviceSource(NLX_Camera& device, const NLX_DevicePropertiesVideoSource& source);

    NLX_VideoSourcesListCtrl* m_list = nullptr;
    std::unique_ptr<NLX_DevicePropertiesVideo> m_working;
    bool m_loaded = false;
};

// Menu 624.
std::span<const ui::MenuTemplate> NLX_VideoSourcesMenu();
