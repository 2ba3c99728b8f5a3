#pragma once
// The component that wraps one panel window: the panel's dialog class in its
// Geometry layout, a hidden child of the host. NLX_ComponentModelViewDialogT
// makes the window of one panel class; NLX_ComponentRegistrar registers it.

#include <QPointer>
#include <memory>
#include <string>

#include "core/SourceFile.h"
#include "quendrel/uiframework/Component.h"
#include "quendrel/uiframework/ComponentFactoryMap.h"
#include "quendrel/uiframework/Geometry.h"
#include "quendrel/uiframework/ModelViewDialog.h"

class NLX_ComponentModelViewDialog : public NLX_Component {
  public:
    ~NLX_ComponentModelViewDialog() override;

    // Name, caption from the title string (empty when missing), position and
    // shares; the state stays as it is.
    NLX_Status Init(const NLX_ComponentDescriptor& descriptor);

    NLX_Status Create(const NLX_ComponentDescriptor& descriptor) override;
    NLX_Status Destroy() override;
    NLX_Status Show(bool show) override;
    void NotifyVisible(bool visible) override;
    NLX_Status FocusFirstControl() override;
    bool HasFocus() const override;
    bool Print(QPainter& painter) override;
    void Invalidate(const QRect* rect) override;
    NLX_Status Move(int32_t x, int32_t y, int32_t width, int32_t height) override;
    NLX_Status CreateWindowIterator(
        std::unique_ptr<NLX_ComponentWindowIterator>& iterator) override;
    QSize GetCurrentSize() const override;
    QSize GetMinimumSize(int32_t width, int32_t height) override;
    QSize GetMaximumSize(int32_t width, int32_t height) override;
    void AttachModel(NLX_QuendrelModel* model, NLX_ModelController* controller) override;
    bool OnCmdMsg(int id, ui::CommandUpdate* update) override;

    NLX_ModelViewDialog* GetPanel() const { return m_panel; }

  protected:
    // Makes the new panel window a hidden child of the host with the
    // caption and control id; 105 when the window cannot be built.
    NLX_Status Adopt(std::unique_ptr<NLX_ModelViewDialog> panel,
                     const NLX_ComponentDescriptor& descriptor);

  private:
    // Qt's parent owns the window too: the pointer clears when the host's
    // window takes it down first.
    QPointer<NLX_ModelViewDialog> m_panel;
};

template <class T>
class NLX_ComponentModelViewDialogT : public NLX_ComponentModelViewDialog {
  public:
    NLX_Status Create(const NLX_ComponentDescriptor& descriptor) override {
        if (GetPanel())
            return NLX_FAIL(NLX_STATUS_INVALID_CALL);
        Init(descriptor);
        return Adopt(std::make_unique<Geometry::CGeometryWnd<T>>(), descriptor);
    }
};

// The create function of a panel class.
template <class T>
NLX_Status NLX_CreateComponentOf(const NLX_ComponentDescriptor& descriptor,
                                 std::unique_ptr<NLX_Component>& component) {
    auto created = std::make_unique<NLX_ComponentModelViewDialogT<T>>();
    if (const NLX_Status status = created->Create(descriptor); status != NLX_STATUS_OK) {
        NLX_TRACE(status);
        return status;
    }
    component = std::move(created);
    return NLX_STATUS_OK;
}

// Registers the panel class under its name, from a library's registration
// function.
template <class T>
struct NLX_ComponentRegistrar {
    NLX_ComponentRegistrar(const wchar_t* name, int32_t titleStringId, int32_t developerOnly) {
        NLX_RegisterComponent({name, titleStringId, developerOnly, &NLX_CreateComponentOf<T>});
    }
};
