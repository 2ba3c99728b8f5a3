#pragma once
// The surroundings of a panel under test as the program gives them: the
// model with its recording sink (shell/ModelTestSupport.h), the model
// controller on it, a camera on the
// simulation protocol whose features and read states the test sets, the
// controller's string table, a shown host, a temporary settings folder and
// the scripted message boxes, file dialogs and desktop. Panels are made as
// the component registry makes them: the Geometry layout over the panel's
// class, a child panel of the host, attached to the model and controller.

#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/UserTexts.h"
#include "quendrel/shell/ModelController.h"
#include "quendrel/uiframework/Geometry.h"
#include "quendrel/uiframework/ModelViewDialog.h"
#include "quendrel/uiframework/QuendrelStrings.h"
#include "quendrel/uiframework/RegisterUiFrameworkPanels.h"
#include "shell/ModelTestSupport.h"
#include "support/TempFolder.h"
#include "support/gui/GuiTest.h"

namespace nlx_test {

class PanelTest : public ModelTest {
  protected:
    PanelTest() {
        if (const char* previous = std::getenv("XDG_CONFIG_HOME"))
            m_previousConfig = previous;
        setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
        NLX_RegisterStringTable(NLX_QuendrelStringTable());
        NLX_RegisterUiFrameworkPanels();
        controller.SetModel(model.get());
        host.resize(800, 600);
        host.show();
    }
    ~PanelTest() override {
        for (NLX_ModelViewDialog* panel : m_panels) {
            panel->AttachModel(nullptr, nullptr);
            delete panel;
        }
        NLX_RegisterStringTable({});
        if (m_previousConfig)
            setenv("XDG_CONFIG_HOME", m_previousConfig->c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }

    // A new panel of the class (the test's to delete before the fixture
    // goes, or the fixture's), created and attached.
    template <class Panel, class... A>
    Geometry::CGeometryWnd<Panel>* MakePanel(A&&... args) {
        auto* panel = new Geometry::CGeometryWnd<Panel>(std::forward<A>(args)...);
        panel->CreatePanel(&host);
        panel->AttachModel(model.get(), &controller);
        m_panels.push_back(panel);
        return panel;
    }
    // The panel goes before the fixture, which then does not delete it.
    void Forget(NLX_ModelViewDialog* panel) { std::erase(m_panels, panel); }

    // A camera on the simulation protocol, open and current, with the
    // features on and every setting in the read state (0: read).
    ShellCamera* OpenCamera(std::initializer_list<int32_t> features = {}, int32_t readState = 0) {
        ShellCamera* camera = AddCamera();
        for (int32_t feature : features) camera->SetFeature(feature, true);
        camera->SetAllReadStates(readState);
        EXPECT_EQ(model->SetCurrentDevice(camera), NLX_STATUS_OK);
        return camera;
    }

    TempFolder config;
    NLX_ModelController controller;
    QWidget host;
    ScriptedMessageBoxes boxes;
    ScriptedFileDialogs files;
    ScriptedDesktop desktop;

  private:
    std::vector<NLX_ModelViewDialog*> m_panels;
    std::optional<std::string> m_previousConfig;
};

}  // namespace nlx_test
