/*
 * Gives component-host tests a ready host inside a shown parent, with helpers to add panels, send
 * commands and pass a layout through XML. The parent records what the host sends up and answers
 * the relayout request with a value the test picks. Set-up shows the parent, creates the host in
 * it and then attaches the model; the destructor undoes this in reverse. Write and Read take their
 * host as an argument, so one host's layout can be read into another.
 */
#pragma once
// The component host's tests: a host of 400 x 200 in a parent that answers
// the relayout request and counts the host's notifications, with stand-in
// panels under the registry's names.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ComponentStandIns.h"
#include "PanelTest.h"
#include "platform/ui/Window.h"
#include "quendrel/uiframework/ComponentHost.h"
#include "xml/TokenTables.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

namespace nlx_test {

inline constexpr int kAdvanced = NLX_ID_COMPONENT_UI_0;  // first in key order
inline constexpr int kLog = NLX_ID_COMPONENT_UI_0 + 7;   // "Dialog_Log"
inline constexpr int kVideoSources = NLX_ID_COMPONENT_UI_0 + 16;

// The host's parent: answers the relayout request and counts notifications.
class Outer : public ui::Window {
  public:
    using ui::Window::Window;
    // Returned for each relayout request; a test changes it to play a parent that answers
    // differently.
    intptr_t relayoutAnswer = 0;
    int relayoutRequests = 0;
    std::vector<int> notifications;

  protected:
    intptr_t OnAppMessage(uint32_t message, intptr_t, intptr_t) override {
        if (message != NLX_WM_COMPONENT_RELAYOUT)
            return 0;
        ++relayoutRequests;
        return relayoutAnswer;
    }
    intptr_t OnNotify(int, int code, ui::NotifyRecord&) override {
        // Codes are kept in order of arrival, repeats included, so a test can check the sequence
        // as well as the number.
        notifications.push_back(code);
        return 0;
    }
};

class ComponentHostTest : public PanelTest {
  protected:
    ComponentHostTest() {
        outer.resize(400, 200);
        outer.show();
        componentHost = std::make_unique<NLX_ComponentHost>();
        componentHost->CreatePanel(&outer);
        componentHost->setGeometry(0, 0, 400, 200);
        componentHost->AttachModel(model.get(), nullptr);
    }
    ~ComponentHostTest() override {
        // Runs while the base fixture still holds the model, so the host can detach from a live
        // one. The host then goes before its parent, which is a member and is destroyed later.
        componentHost->AttachModel(nullptr, nullptr);
        componentHost.reset();
    }

    void Add(const std::wstring& name, int column, int row,
             int32_t state = NLX_COMPONENT_EXPANDED) {
        // A failed assertion leaves only this helper, and the calling test goes on.
        ASSERT_EQ(componentHost->AddComponent(name, column, row, 100, 100, state), NLX_STATUS_OK);
    }
    bool Choose(int id) { return componentHost->OnCmdMsg(id, nullptr); }
    // The same call as in Choose, but with an update record: the host then reports the command's
    // state in the record and does not carry the command out.
    ui::CommandUpdate Update(int id) {
        ui::CommandUpdate update(id);
        componentHost->OnCmdMsg(id, &update);
        return update;
    }
    StandInPanel* PanelOf(const std::wstring& name) {
        auto* component =
            dynamic_cast<NLX_ComponentModelViewDialog*>(componentHost->FindComponent(name));
        return component ? dynamic_cast<StandInPanel*>(component->GetPanel()) : nullptr;
    }
    std::vector<std::wstring> Names() const {
        std::vector<std::wstring> names;
        for (const auto& component : componentHost->Components())
            names.push_back(component->GetName());
        return names;
    }

    // Uses EXPECT because ASSERT cannot be used in a function that returns a value; after a failed
    // step the text written so far is still returned.
    static std::string Write(NLX_ComponentHost& from) {
        std::string document;
        NLX_XmlWriter writer;
        EXPECT_EQ(writer.Open(&document, NLX_XML_FORM_INTERNAL_10, L""), NLX_STATUS_OK);
        EXPECT_EQ(from.WriteToken(writer), NLX_STATUS_OK);
        EXPECT_EQ(writer.Close(), NLX_STATUS_OK);
        return document;
    }
    // A plain document whose first element is the host's.
    static NLX_Status Read(NLX_ComponentHost& into, const std::string& document) {
        // Stops at the first failing step and returns its status. The host's start tag is consumed
        // and checked here, so ReadToken starts with the element's content.
        NLX_XmlReader reader;
        NLX_Status status = reader.Open(document, NLX_XML_FORM_NONE);
        NLX_TokenComponentHost start;
        if (status == NLX_STATUS_OK)
            status = start.ReadNext(reader);
        if (status == NLX_STATUS_OK && start.Id() != NLX_TokenComponentHostId::componenthost)
            status = NLX_STATUS_FILE_INVALID_FORMAT;
        if (status == NLX_STATUS_OK)
            status = into.ReadToken(reader);
        if (status == NLX_STATUS_OK)
            status = reader.Close();
        return status;
    }
    static inline const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    static std::string Component(const std::string& children) {
        return "<component>" + children + "</component>";
    }
    // Takes finished component elements, usually from Component. An empty string gives a host
    // whose list of components is empty.
    static std::string Host(const std::string& components) {
        return kDeclaration + "<componenthost><components>" + components +
               "</components></componenthost>";
    }

    StandInRegistry standIns;
    Outer outer{&host};
    std::unique_ptr<NLX_ComponentHost> componentHost;
};

}  // namespace nlx_test
