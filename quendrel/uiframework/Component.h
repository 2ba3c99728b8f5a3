#pragma once
// A panel as the component host knows it: a named, captioned window with a
// grid position, size shares and a display state, created by name through
// the component registry.

#include <QSize>
#include <cstdint>
#include <memory>
#include <string>

#include "core/Status.h"

class QPainter;
class QRect;
class QWidget;
class NLX_QuendrelModel;
class NLX_ModelController;

namespace ui {
class CommandUpdate;
class Window;
}  // namespace ui

enum : int32_t { NLX_COMPONENT_EXPANDED = 1, NLX_COMPONENT_CONTRACTED = 2 };

// Walks a panel's windows over a handle the caller keeps.
class NLX_ComponentWindowIterator {
  public:
    explicit NLX_ComponentWindowIterator(QWidget* panel) : m_panel(panel) {}
    virtual ~NLX_ComponentWindowIterator() = default;

    // From null: the panel window. 104 when there is none.
    NLX_Status First(QWidget*& window) const;
    // The first child of the window.
    NLX_Status Child(QWidget*& window) const;
    // The window after it among its siblings.
    NLX_Status Sibling(QWidget*& window) const;

  private:
    QWidget* m_panel;
};

// What a component is created from.
struct NLX_ComponentDescriptor {
    ui::Window* parent = nullptr;  // the host
    int32_t controlId = 0;
    std::wstring name;
    int32_t titleStringId = 0;
    int32_t column = -1;
    int32_t row = -1;
    int32_t widthPercent = 0;
    int32_t heightPercent = 0;
};

class NLX_Component {
  public:
    NLX_Component() = default;
    NLX_Component(const NLX_Component&) = delete;
    NLX_Component& operator=(const NLX_Component&) = delete;
    virtual ~NLX_Component() = default;

    virtual NLX_Status Create(const NLX_ComponentDescriptor& descriptor) = 0;
    virtual NLX_Status Destroy() = 0;
    virtual NLX_Status Show(bool show) = 0;
    virtual void NotifyVisible(bool) {}
    virtual NLX_Status FocusFirstControl() = 0;
    virtual bool HasFocus() const = 0;
    virtual bool Print(QPainter& painter) = 0;
    // Null invalidates all of the panel.
    virtual void Invalidate(const QRect* rect) = 0;
    virtual NLX_Status Move(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
    virtual NLX_Status CreateWindowIterator(
        std::unique_ptr<NLX_ComponentWindowIterator>& iterator) = 0;
    virtual QSize GetCurrentSize() const = 0;
    virtual QSize GetMinimumSize(int32_t width, int32_t height) = 0;
    // INT_MAX in a dimension: any size there.
    virtual QSize GetMaximumSize(int32_t width, int32_t height) = 0;
    virtual int32_t GetState() const { return m_state; }
    virtual int32_t SetState(int32_t state) { return m_state = state; }
    // (null, null) detaches.
    virtual void AttachModel(NLX_QuendrelModel* model, NLX_ModelController* controller) = 0;
    virtual bool OnCmdMsg(int, ui::CommandUpdate*) { return false; }

    const std::wstring& GetName() const { return m_name; }
    const std::wstring& GetCaption() const { return m_caption; }
    int32_t GetColumn() const { return m_column; }
    int32_t GetRow() const { return m_row; }
    int32_t GetWidthPercent() const { return m_widthPercent; }
    int32_t GetHeightPercent() const { return m_heightPercent; }
    void SetName(std::wstring name) { m_name = std::move(name); }
    void SetCaption(std::wstring caption) { m_caption = std::move(caption); }
    void SetColumn(int32_t column) { m_column = column; }
    void SetRow(int32_t row) { m_row = row; }
    void SetWidthPercent(int32_t percent) { m_widthPercent = percent; }
    void SetHeightPercent(int32_t percent) { m_heightPercent = percent; }

  private:
    std::wstring m_name;
    std::wstring m_caption;
    int32_t m_column = -1;
    int32_t m_row = -1;
    int32_t m_widthPercent = 0;
    int32_t m_heightPercent = 0;
    int32_t m_state = NLX_COMPONENT_CONTRACTED;
};
