#pragma once
// The Geometry layout: controls bound by id to constraints such as
// "X[.1]+CX[.9]" (how much of the window's change in width and height their
// left edge, top edge, width and height take up) keep their place when the
// window changes size. CGeometryWnd<T> adds the layout to a dialog or a form
// view; the design rectangles are those at the end of T's initialisation.

#include <QResizeEvent>
#include <QSize>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/ui/Dialog.h"
#include "platform/ui/FormView.h"

namespace Geometry {

inline constexpr uint16_t kCX = 0x0001;  // width += dw * CX factor
inline constexpr uint16_t kCY = 0x0002;  // height += dh * CY factor
inline constexpr uint16_t kX = 0x0004;   // left += dw * X factor
inline constexpr uint16_t kY = 0x0008;   // top += dh * Y factor
inline constexpr uint16_t kCentreX = 0x0010;
inline constexpr uint16_t kCentreY = 0x0020;
inline constexpr uint16_t kScaleCX = 0x0100;  // width = design width * W / W0
inline constexpr uint16_t kScaleCY = 0x0200;
inline constexpr uint16_t kScaleX = 0x0400;  // left = design left * W / W0
inline constexpr uint16_t kScaleY = 0x0800;
inline constexpr uint16_t kScalePrefix = 0x8000;  // only while parsing

class CConstraint {
  public:
    // Terms joined by "+": X, Y, CX, CY with an optional "[factor]", x and y
    // (centred), and the prefix M (proportional). False for a term "C" not
    // followed by X or Y (the terms before it stay), or an expression longer
    // than 255 characters. Adds to what the constraint holds.
    bool ParseConstraint(const char* expression);

    uint16_t flags = 0;
    float x = 0;
    float y = 0;
    float cx = 0;
    float cy = 0;
};

class CBindCtlToConstraint {
  public:
    int id = 0;
    QRect design;  // window client coordinates at design size
    QRect limit;   // a width or height not 0 caps the control's
    CConstraint constraint;
};

// The bindings in the order they were first added.
class CResizeCtlList {
  public:
    virtual ~CResizeCtlList() = default;

    CBindCtlToConstraint* Find(int id) const;
    CBindCtlToConstraint& Add(int id);
    void Remove(int id);
    void RemoveAll() { m_bindings.clear(); }
    const std::vector<std::unique_ptr<CBindCtlToConstraint>>& Bindings() const {
        return m_bindings;
    }

  private:
    std::vector<std::unique_ptr<CBindCtlToConstraint>> m_bindings;
};

// The six layout operations that a window declares; without the layout
// they do nothing.
class CLayoutOperations {
  public:
    virtual ~CLayoutOperations() = default;
    virtual bool AddConstraint(int, const CConstraint&, ui::Window*) { return true; }
    virtual void RemoveConstraint(int) {}
    virtual void RemoveAllConstraints() {}
    virtual void OffsetControl(int, int, int) {}
    virtual void UpdateRect(int, ui::Window*) {}
    virtual void SetLimitRect(int, int, int, int, int) {}
};

// Places every bound control of the window for the new client size.
void LayOutControls(ui::Window& window, const CResizeCtlList& list, QSize design, QSize client);

// The constraints of the controls inside the window's hidden group boxes
// captioned "$Geometry:<expression>", in child order.
std::vector<std::pair<int, CConstraint>> FindGeometryBoxBindings(const ui::Window& window);

namespace detail {
struct NoOperations {};
template <class T>
using OperationsFor =
    std::conditional_t<std::is_base_of_v<CLayoutOperations, T>, NoOperations, CLayoutOperations>;
}  // namespace detail

// T is ui::Dialog or ui::FormView, or derives from one. A dialog is laid out
// on every size change and its design size is its least size as a window; a
// form view only above its design size (it scrolls below).
template <class T>
class CGeometryWnd : public T, public detail::OperationsFor<T> {
    static constexpr bool kFormView = std::is_base_of_v<ui::FormView, T>;
    static_assert(kFormView || std::is_base_of_v<ui::Dialog, T>);

  public:
    using T::T;

    bool AddConstraint(int id, const CConstraint& constraint, ui::Window* window) override {
        if (CBindCtlToConstraint* bound = m_bindings.Find(id)) {
            bound->constraint = constraint;
            return true;
        }
        CBindCtlToConstraint& bound = m_bindings.Add(id);
        bound.constraint = constraint;
        if (window != nullptr)
            bound.design = window->ControlRect(id);
        return true;
    }
    void RemoveConstraint(int id) override { m_bindings.Remove(id); }
    void RemoveAllConstraints() override { m_bindings.RemoveAll(); }
    void OffsetControl(int id, int dx, int dy) override {
        if (CBindCtlToConstraint* bound = m_bindings.Find(id))
            bound->design.translate(dx, dy);
    }
    void UpdateRect(int id, ui::Window* parent) override {
        CBindCtlToConstraint* bound = m_bindings.Find(id);
        if (bound != nullptr && parent != nullptr)
            bound->design.setSize(parent->ControlRect(id).size());
    }
    void SetLimitRect(int id, int left, int top, int right, int bottom) override {
        if (CBindCtlToConstraint* bound = m_bindings.Find(id))
            bound->limit = QRect(left, top, right - left, bottom - top);
    }

    QRect DesignClientRect() const { return m_designClient; }
    const CResizeCtlList& Bindings() const { return m_bindings; }

  protected:
    // T's own initialisation first, then the layout's.
    bool OnInitDialog() override {
        bool result = T::OnInitDialog();
        m_designClient = m_lastClient = this->ClientRect();
        for (const auto& [id, constraint] : FindGeometryBoxBindings(*this))
            AddConstraint(id, constraint, this);
        for (const auto& bound : m_bindings.Bindings())
            bound->design = this->ControlRect(bound->id);
        if constexpr (!kFormView) {
            if (this->isWindow() && !m_designClient.isEmpty())
                this->setMinimumSize(m_designClient.size());
        }
        return result;
    }

    // The layout before T's own size handling.
    void resizeEvent(QResizeEvent* event) override {
        if (!this->isMinimized())
            LayOut(event->size());
        T::resizeEvent(event);
    }

  private:
    void LayOut(QSize client) {
        QSize design = m_designClient.size();
        if (design.isEmpty())
            return;
        if constexpr (kFormView) {
            if (client.isEmpty())
                return;
            QSize last = m_lastClient.size();
            if (client.width() > design.width() || last.width() > design.width() ||
                client.height() > design.height() || last.height() > design.height())
                LayOutControls(*this, m_bindings, design, client);
            m_lastClient = QRect(QPoint(), client.expandedTo(design));
        } else {
            LayOutControls(*this, m_bindings, design, client);
            m_lastClient = QRect(QPoint(), client);
        }
    }

    QRect m_lastClient;
    QRect m_designClient;
    CResizeCtlList m_bindings;
};

// The main view's form, which the document template creates by class name.
template <class T>
class CGeometryDynCreateWnd : public CGeometryWnd<T> {
  public:
    using CGeometryWnd<T>::CGeometryWnd;
    static constexpr const char* kClassName = "CGeometryDynCreateWnd";
};

}  // namespace Geometry
