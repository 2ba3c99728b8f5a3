#pragma once
// The child window that holds the controller's panels in a grid of rows and
// columns, one panel per cell, with a caption bar over each when it holds
// more than one. Panels are created by registry name; the host keeps them
// sorted by row, then column, and routes commands through them.

#include <QFont>
#include <QImage>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/ui/Commands.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Menus.h"
#include "quendrel/uiframework/Component.h"
#include "quendrel/uiframework/ComponentLayoutAlgorithm.h"

class QLabel;
class QPainter;
class QScrollBar;
class NLX_XmlReader;
class NLX_XmlWriter;

// The relayout request a panel sends up its parents.
inline constexpr uint32_t NLX_WM_COMPONENT_RELAYOUT = ui::kAppMessage + 1;
// Notification codes to the host's parent.
inline constexpr int NLX_HOSTN_COMPONENT_ADDED = -1;
inline constexpr int NLX_HOSTN_COMPONENT_REMOVED = -2;
// The menu's component commands, one per registry entry.
inline constexpr int NLX_ID_COMPONENT_UI_0 = 33060;
inline constexpr int NLX_ID_COMPONENT_UI_64 = 33124;
inline constexpr int NLX_ID_COMPONENT_HELP = 33350;

// A window above the hosts that is no ui::Window (a docking pane) and
// answers the relayout request: 1 when it laid out.
class NLX_RelayoutTarget {
  public:
    virtual ~NLX_RelayoutTarget() = default;
    virtual intptr_t OnComponentRelayout() = 0;
};

// The relayout request to the nearest window above that takes it; 0 when
// none does.
intptr_t NLX_SendRelayoutToParent(const QWidget& from);

// Menu 171's popup, with its leading separator.
std::span<const ui::MenuTemplate> NLX_ComponentPanelMenu();

// Where a point of the host falls.
enum : int32_t {
    NLX_COMPONENT_HIT_NONE = 0,
    NLX_COMPONENT_HIT_PANEL = 1,  // the panel area or its margins
    NLX_COMPONENT_HIT_CAPTION = 5,
    NLX_COMPONENT_HIT_SCROLL_TOP = 6,
    NLX_COMPONENT_HIT_HELP = 7,
};

struct NLX_ComponentHitInfo {
    int32_t zone = NLX_COMPONENT_HIT_NONE;
    int32_t reserved[2] = {0, 0};
    // In content coordinates.
    int32_t x = 0;
    int32_t y = 0;
    NLX_ComponentCell cell;  // all zero when no cell was hit
};

class NLX_ComponentHost : public ui::Dialog, public ui::CommandTarget, public ui::MenuOwner {
  public:
    explicit NLX_ComponentHost(QWidget* parent = nullptr);
    ~NLX_ComponentHost() override;

    NLX_Status AddComponent(const std::wstring& name, int32_t column, int32_t row,
                            int32_t widthPercent, int32_t heightPercent, int32_t state);
    NLX_Status RemoveComponent(NLX_Component* component);
    NLX_Status RemoveComponentByName(const std::wstring& name);
    NLX_Status RemoveAllComponents();
    // Names compare without regard to case.
    NLX_Component* FindComponent(const std::wstring& name) const;
    bool HasComponent(const std::wstring& name) const { return FindComponent(name) != nullptr; }
    NLX_Component* FindComponentAt(int32_t column, int32_t row) const;
    int32_t CountInRow(int32_t row) const;
    int32_t CountInColumn(int32_t column) const;
    void InsertRow(int32_t row);
    // For a row (column) without components: those after it move back.
    void DeleteRow(int32_t row);
    void DeleteColumn(int32_t column);
    void SortComponents();
    // Z and tab order follow the list.
    void StackComponentWindows();
    // True shows every panel that is not contracted; false hides all.
    void ShowComponents(bool show);
    void NotifyComponentsVisible(bool visible);
    // Expands, shows and focuses it; false when absent.
    bool ShowComponent(const std::wstring& name);
    NLX_Component* GetFocusedComponent() const;
    const std::vector<std::unique_ptr<NLX_Component>>& Components() const { return m_components; }

    virtual void AttachModel(NLX_QuendrelModel* model, NLX_ModelController* controller);
    virtual void FocusComponents();
    // The window text drops mnemonic ampersands.
    void SetName(const std::wstring& name);
    const std::wstring& GetName() const { return m_name; }
    void SetShowCaptions(bool show);
    void SetLocked(bool locked) { m_locked = locked; }
    bool IsLocked() const { return m_locked; }
    NLX_Status GenerateUniqueId();
    void SetUniqueId(const std::wstring& id) { m_uniqueId = id; }
    const std::wstring& GetUniqueId() const { return m_uniqueId; }
    // Opens "<name>.htm".
    void ShowHelp(const NLX_Component& component);

    // The "componenthost" element; reading starts after its start tag,
    // adds the panels hidden and does not lay out.
    virtual NLX_Status ReadToken(NLX_XmlReader& reader);
    virtual NLX_Status WriteToken(NLX_XmlWriter& writer);
    virtual NLX_Status ReadComponents(NLX_XmlReader& reader);
    virtual NLX_Status WriteComponents(NLX_XmlWriter& writer);
    virtual NLX_Status ReadComponent(NLX_XmlReader& reader);
    virtual NLX_Status WriteComponent(const NLX_Component& component, NLX_XmlWriter& writer);

    // The host as an internal-format document, as Unicode text.
    NLX_Status CopyLayoutToClipboard();
    // A copied host replaces the panels; the unique id and a non-empty
    // name stay. 602 when the text is not a host.
    NLX_Status PasteLayoutFromClipboard();

    // One layout pass with the scroll positions as offsets, then the scroll
    // bars from the content's extent.
    void RecalcLayout(int32_t width, int32_t height);
    void RecalcLayoutToClient();
    // The host's area without the scroll bars shown.
    QSize ClientSize() const;
    // The scroll bar's codes (ui::code::kSliderLineUp ...); a line is a
    // thirtieth of the page.
    void OnScroll(Qt::Orientation bar, int code, int position);
    int32_t GetScrollPosition(Qt::Orientation bar) const;
    QScrollBar* ScrollBar(Qt::Orientation bar) const;
    // Vertical scrolling to the panel's cell; names compare exactly.
    void ScrollToComponent(const std::wstring& name);
    void EnsureComponentVisible(const std::wstring& name);
    // The point in client coordinates.
    int32_t HitTest(QPoint point, NLX_ComponentHitInfo* info) const {
        return HitTest(point, m_params, m_cells, info);
    }
    // Over the cells of a pass with its parameters.
    static int32_t HitTest(QPoint point, const NLX_ComponentLayoutParams& params,
                           const std::vector<NLX_ComponentCell>& cells, NLX_ComponentHitInfo* info);
    // The caption bar of one cell.
    void PaintComponentFrame(QPainter& painter, const NLX_ComponentLayoutParams& params,
                             const NLX_ComponentCell& cell);
    const NLX_ComponentLayoutParams& GetLayoutParams() const { return m_params; }
    const std::vector<NLX_ComponentCell>& Cells() const { return m_cells; }
    int32_t GetCaptionFontSize() const { return m_captionFontSize; }

    bool OnCmdMsg(int id, ui::CommandUpdate* update) override;
    // The menu's commands take the window's command route: from the
    // outermost command target above the host (a pane, a tabbed host), else
    // the host itself.
    ui::CommandTarget& MenuCommands() override;
    // The context menu: the registry's entries, then menu 171. At the
    // screen point, or (-1, -1) for the keyboard.
    void BuildComponentMenu(QMenu& menu);
    void ShowContextMenu(QPoint screenPoint);

  protected:
    bool OnInitDialog() override;
    intptr_t OnAppMessage(uint32_t message, intptr_t wParam, intptr_t lParam) override;
    bool OnHelp(const ui::HelpRequest& request) override;
    void OnContextMenu(QWidget* over, QPoint screenPoint) override;

    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void UpdateMetrics();
    // The nearest window above the host.
    ui::Window* ParentWindow() const;
    void NotifyParent(int code);
    bool OnComponentCommand(int id);
    void OnUpdateComponentCommand(ui::CommandUpdate& update);
    intptr_t OnRelayoutRequest();
    const NLX_ComponentCell* CellOf(const std::wstring& name) const;
    // Sets the bar's position; when it moved, the panels follow.
    void ScrollTo(Qt::Orientation bar, int position);
    void UpdateScrollBar(QScrollBar& bar, int32_t content, int32_t page);
    void PlaceScrollBars();
    void OnCaptionReleased(const NLX_ComponentHitInfo& release);
    void OnScrollTopReleased(const NLX_ComponentHitInfo& release);
    // The press lost its hold on the mouse.
    void OnCancelMode();

    NLX_QuendrelModel* m_model = nullptr;
    NLX_ModelController* m_controller = nullptr;
    bool m_locked = false;
    std::vector<std::unique_ptr<NLX_Component>> m_components;
    NLX_ComponentLayoutParams m_params;
    std::wstring m_uniqueId;
    QFont m_captionFont;
    int32_t m_captionFontSize = 0;
    QImage m_buttonImages;  // six of 16 x 16 side by side
    std::wstring m_name;
    bool m_showCaptions = false;
    QLabel* m_focusSink = nullptr;  // a child, made on demand
    bool m_routing = false;
    std::vector<NLX_ComponentCell> m_cells;
    NLX_ComponentHitInfo m_press;
    bool m_holdingMouse = false;
    ui::CommandMap m_commands;
    QScrollBar* m_vScroll = nullptr;  // children of the host
    QScrollBar* m_hScroll = nullptr;
    bool m_settingBars = false;
    int m_layoutDepth = 0;
};
