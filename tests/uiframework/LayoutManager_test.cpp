/*
 * Runs the layout manager against a real frame, a main view and a camera model, with one temporary
 * folder for the user's layouts and another for the installed templates. The fixture connects
 * these in the order the manager needs and takes them apart again at the end. The tests then call
 * the manager and look at what it leaves behind: files on disk, the path in settings.layoutFile,
 * the panels in the frame and the focus. SelectUITest builds on the same fixture for the dialog
 * that offers the layouts.
 */
#include "quendrel/uiframework/LayoutManager.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ComponentStandIns.h"
#include "PanelTest.h"
#include "core/SettingsQuendrel.h"
#include "core/UIServices.h"
#include "platform/ui/DockModel.h"
#include "platform/ui/Frame.h"
#include "quendrel/uiframework/BasePane.h"
#include "quendrel/uiframework/ConfigUI.h"
#include "quendrel/uiframework/ControlBarNames.h"
#include "quendrel/uiframework/PanelManager.h"
#include "quendrel/uiframework/QuendrelView.h"
#include "quendrel/uiframework/SelectUIDialog.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"
#include "support/TestSourceDir.h"
#include "support/gui/RunModal.h"
#include "xml/XmlTestUtil.h"

namespace {

const wchar_t kAdvanced[] = L"Quillarbor H.264 [Advanced]";
// Well-formed XML with an element that panelmanager does not know, so loading it fails on the
// layout format and not on the XML itself.
const char kNotALayout[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><userinterface><panelmanager><bogus/>"
    "</panelmanager></userinterface>";

// Reads in binary mode, so two files are compared byte for byte. A file that cannot be opened
// gives an empty string and no failure.
std::string Contents(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// Creates the folders on the way, since the user's layout folder does not exist in a fresh
// temporary folder. The stream is closed at the end of its statement, so the text can be read back
// at once.
void WriteFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Turns each byte into one character and does not decode UTF-8, so it suits ASCII paths and names.
// Narrow is the same in reverse.
std::wstring Wide(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

std::string Narrow(const std::wstring& text) {
    return std::string(text.begin(), text.end());
}

// The view, frame and manager shared by the tests, connected but without any panels yet. The
// model, the controller and the message box answers come from PanelTest.
class LayoutManagerTest : public nlx_test::PanelTest {
  protected:
    LayoutManagerTest() {
        // The settings instance is put in place before the view and the manager start to work.
        NLX_SettingsQuendrel::SetInstance(&settings);
        view = new Geometry::CGeometryDynCreateWnd<CQuendrelView>();  // the frame's
        EXPECT_TRUE(view->Create(&frame));
        frame.SetView(view->ScrollArea());
        view->OnInitialUpdate(model.get(), &controller);
        frame.resize(900, 600);
        frame.show();
        frame.activateWindow();
        // Qt reports a focus widget only while one of the application's windows is active, so the
        // focus tests depend on this wait.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&frame));
        EXPECT_EQ(manager.Create(&frame, NLX_PANEL_FIRST_ID, NLX_PANEL_LAST_ID), NLX_STATUS_OK);
        EXPECT_EQ(manager.AttachView(view), NLX_STATUS_OK);
        manager.AttachModel(model.get(), &controller);
        // Templates are looked up in this temporary folder, so a test sees just the ones it puts
        // there.
        manager.SetInstalledFolder(Wide(installed.Path().string()));
        // As the main frame names its dock sites.
        NLX_ControlBarNames& names = *manager.GetBarNames();
        names.Register(ui::kDockSiteLeft, L"DockSiteLeft");
        names.Register(ui::kDockSiteTop, L"DockSiteTop");
        names.Register(ui::kDockSiteRight, L"DockSiteRight");
        names.Register(ui::kDockSiteBottom, L"DockSiteBottom");
    }
    // The reverse of the constructor: the view is detached while the manager still runs, and the
    // settings instance is cleared while the settings object still exists, as members are
    // destroyed after this body.
    ~LayoutManagerTest() override {
        manager.DetachView(view);
        manager.Destroy();
        NLX_SettingsQuendrel::SetInstance(nullptr);
    }

    // The user's layouts live in KVX/Layout under XDG_DATA_HOME, which dataHome points at the
    // temporary folder.
    std::string User(const std::string& name) const { return data / ("KVX/Layout/" + name); }
    std::wstring LayoutFile() const { return settings.layoutFile.value; }
    NLX_PanelManager& Panels() { return *manager.GetPanelManager(); }

    // A layout file of one panel per component, each panel named after it.
    void WriteLayout(const std::string& path, const std::vector<std::wstring>& components) {
        // The panels are built in a separate NLX_ConfigUI, so the manager under test keeps its own
        // panels and its current layout. A failed ASSERT_ leaves just this helper, not the test
        // that called it.
        NLX_ConfigUI config;
        NLX_PanelManager& panels = config.GetPanelManager();
        ASSERT_EQ(panels.Init(&frame, NLX_PANEL_FIRST_ID, NLX_PANEL_LAST_ID), NLX_STATUS_OK);
        for (const std::wstring& component : components) {
            NLX_BasePane* pane = nullptr;
            ASSERT_EQ(panels.CreatePanel(pane, ui::kDockSiteLeft, true), NLX_STATUS_OK);
            pane->SetName(component);
            ASSERT_EQ(pane->Host().AddComponent(component, 0, 0, 100, 100, NLX_COMPONENT_EXPANDED),
                      NLX_STATUS_OK);
        }
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        ASSERT_EQ(config.Save(Wide(path)), NLX_STATUS_OK);
    }
    std::vector<std::wstring> PanelNames() {
        std::vector<std::wstring> names;
        for (size_t i = 0; i < Panels().GetCount(); ++i)
            names.push_back(Panels().GetAt(i)->GetName());
        return names;
    }
    // The folders are listed in the file system's order.
    int IndexOf(const std::wstring& name) {
        // Refreshes the list first, so an index stays good until the next refresh. A name that is
        // not listed gives -1.
        manager.RefreshLayouts();
        for (size_t i = 0; i < manager.GetLayouts().size(); ++i)
            if (manager.GetLayouts()[i].name == name)
                return static_cast<int>(i);
        return -1;
    }
    NLX_BasePane* Pane(size_t index) { return Panels().GetAt(index); }
    // Focus changes arrive through the event loop, so this pumps events until the panel is the
    // active one or the wait runs out.
    bool Focused(NLX_BasePane* pane) {
        return nlx_test::PumpUntil([&] { return manager.GetActivePanel() == pane; });
    }
    // True once a child of the view's host has the focus. isAncestorOf does not count the host
    // itself, so an empty main view cannot pass.
    bool ViewFocused() {
        return nlx_test::PumpUntil(
            [&] { return view->Host().isAncestorOf(QApplication::focusWidget()); });
    }

    // Declared before dataHome, whose initialiser asks it for its path; at the end the folder
    // outlives the variable that refers to it.
    nlx_test::TempFolder data;
    nlx_test::ScopedEnv dataHome{"XDG_DATA_HOME", data.Path().string()};
    nlx_test::TempFolder installed;
    NLX_SettingsQuendrel settings{nullptr};
    nlx_test::StandInRegistry standIns;
    ui::Frame frame;
    CQuendrelView* view;
    NLX_LayoutManager manager;  // its panes go before the frame
};

// "Mine.xml" lies in both folders and makes one entry. The default layout is left out whatever its
// case, in either folder, and "notes.txt" falls out by its extension. The user's files come first,
// then templates without a user file; such an entry already has the userPath its copy would get.
TEST_F(LayoutManagerTest, UserFilesPairWithTemplatesAndDefaultIsNeverListed) {
    WriteFile(User("Mine.xml"), "user");
    WriteFile(User("default.XML"), "user");
    WriteFile(installed / "Mine.xml", "template");
    WriteFile(installed / "Quillarbor H.264 [Advanced].xml", "template");
    WriteFile(installed / "Default.xml", "template");
    WriteFile(installed / "notes.txt", "other");
    ASSERT_EQ(manager.RefreshLayouts(), NLX_STATUS_OK);
    const NLX_LayoutFileList& layouts = manager.GetLayouts();
    ASSERT_EQ(layouts.size(), 2u);
    EXPECT_EQ(layouts[0].name, L"Mine");
    EXPECT_EQ(layouts[0].userPath, Wide(User("Mine.xml")));
    EXPECT_EQ(layouts[0].templatePath, Wide(installed / "Mine.xml"));
    EXPECT_TRUE(layouts[0].hasTemplate);
    EXPECT_EQ(layouts[1].name, kAdvanced);
    EXPECT_EQ(layouts[1].userPath, Wide(User("Quillarbor H.264 [Advanced].xml")));
    EXPECT_EQ(layouts[1].templatePath, Wide(installed / "Quillarbor H.264 [Advanced].xml"));
    EXPECT_TRUE(layouts[1].hasTemplate);
    EXPECT_EQ(manager.GetLayoutExtension(), L".xml");

    // No layout is current yet, so there is nothing to revert. Once layoutFile holds the path of
    // an entry that has a template, reverting becomes possible.
    EXPECT_FALSE(manager.CanRevertLayout());
    settings.layoutFile.value = layouts[0].userPath;
    EXPECT_TRUE(manager.CanRevertLayout());
    EXPECT_TRUE(manager.IsCurrentLayout(0));
    EXPECT_FALSE(manager.IsCurrentLayout(1));
    EXPECT_FALSE(manager.IsLayoutIndexValid(2));

    // The index past the end changes nothing.
    log.ExpectErrors();
    // The list has two entries, so 2 is the first index out of range.
    EXPECT_EQ(manager.SelectLayout(2), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(LayoutFile(), layouts[0].userPath);
}

// Characters unfit for a file name become underscores: "site:north/2" is stored as
// "site_north_2.xml". The flag decides whether the new layout starts without panels or takes over
// the present ones.
TEST_F(LayoutManagerTest, NewLayoutsFreshOrCopiedAndAskedBeforeReplacing) {
    ASSERT_EQ(manager.CreateNewLayout(L"site:north/2", false), NLX_STATUS_OK);
    EXPECT_TRUE(std::filesystem::exists(User("site_north_2.xml")));

    ASSERT_EQ(
        manager.AddPanelWithComponent(L"Dialog_Log", 129, ui::kDockSiteBottom, true, false, false),
        NLX_STATUS_OK);
    ASSERT_EQ(manager.CreateNewLayout(L"Ops", false), NLX_STATUS_OK);
    const std::string fresh = Contents(User("Ops.xml"));
    EXPECT_EQ(nlx_test::RunProgram({"xmllint", "--noout", "-"}, nullptr, fresh), 0) << fresh;
    EXPECT_EQ(LayoutFile(), Wide(User("Ops.xml")));
    // The log panel added just before is gone, because a fresh layout does not take over open
    // panels.
    EXPECT_EQ(Panels().GetCount(), 0u);

    // Copying saves the current layout first.
    ASSERT_EQ(
        manager.AddPanelWithComponent(L"Dialog_Lens", 139, ui::kDockSiteTop, true, false, false),
        NLX_STATUS_OK);
    ASSERT_EQ(manager.CreateNewLayout(L"Copy", true), NLX_STATUS_OK);
    EXPECT_EQ(LayoutFile(), Wide(User("Copy.xml")));
    EXPECT_EQ(PanelNames(), std::vector<std::wstring>{L"Lens"});
    // The lens panel was added after "Ops" was written, so the two files can be equal only if
    // "Ops" was saved again before the copy.
    EXPECT_EQ(Contents(User("Copy.xml")), Contents(User("Ops.xml")));

    // "Ops" exists: No keeps it byte for byte.
    boxes.Answer(NLX_IDNO);
    const std::string before = Contents(User("Ops.xml"));
    // Declining is not an error: the call returns OK, and the current layout stays "Copy".
    ASSERT_EQ(manager.CreateNewLayout(L"Ops", false), NLX_STATUS_OK);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    // The second button is the default, so pressing Enter without reading does not replace a file.
    EXPECT_NE(boxes.Shown()[0].style & NLX_MB_DEFBUTTON2, 0u);
    EXPECT_EQ(Contents(User("Ops.xml")), before);
    EXPECT_EQ(LayoutFile(), Wide(User("Copy.xml")));
}

TEST_F(LayoutManagerTest, SelectingALayout) {
    // Both layouts exist as templates only, so the first selection has to create the user file.
    WriteLayout(installed / "Mine.xml", {L"Dialog_Lens"});
    WriteLayout(installed / "Other.xml", {L"Dialog_Video", L"Dialog_Log"});
    ASSERT_EQ(manager.RefreshLayouts(), NLX_STATUS_OK);
    ASSERT_EQ(manager.GetLayouts().size(), 2u);

    // A missing user file gets its template first.
    ASSERT_EQ(manager.SelectLayout(IndexOf(L"Mine")), NLX_STATUS_OK);
    EXPECT_EQ(Contents(User("Mine.xml")), Contents(installed / "Mine.xml"));
    EXPECT_EQ(LayoutFile(), Wide(User("Mine.xml")));
    EXPECT_EQ(PanelNames(), std::vector<std::wstring>{L"Dialog_Lens"});

    // An unreadable user file is kept aside and replaced by its template.
    log.ExpectErrors();
    WriteFile(User("Other.xml"), kNotALayout);
    // A copy put aside earlier does not stand in the way; the check below shows that the newer
    // unreadable file takes its place.
    WriteFile(User("Other.xml.bad"), "older");
    ASSERT_EQ(manager.SelectLayout(IndexOf(L"Other")), NLX_STATUS_OK);
    EXPECT_EQ(Contents(User("Other.xml.bad")), kNotALayout);
    EXPECT_EQ(Contents(User("Other.xml")), Contents(installed / "Other.xml"));
    EXPECT_EQ(PanelNames(), (std::vector<std::wstring>{L"Dialog_Video", L"Dialog_Log"}));
    EXPECT_TRUE(log.Contains(L"resetting layout to default and trying again."));

    // Without a template "LayoutFile" goes.
    WriteFile(User("Lone.xml"), kNotALayout);
    ASSERT_EQ(manager.RefreshLayouts(), NLX_STATUS_OK);
    EXPECT_EQ(manager.SelectLayout(IndexOf(L"Lone")), NLX_STATUS_FILE_INVALID_FORMAT);
    EXPECT_EQ(LayoutFile(), L"");
    EXPECT_TRUE(log.Contains(L"could not be read: NLX_STATUS_FILE_INVALID_FORMAT (602)."));
}

TEST_F(LayoutManagerTest, ADefaultPanelThatIsGoneLeavesTheMainViewActive) {
    // Gives the main view something that can take the focus; ViewFocused needs a focused child
    // inside it.
    ASSERT_EQ(view->Host().AddComponent(L"Dialog_Tour", 0, 0, 100, 100, NLX_COMPONENT_EXPANDED),
              NLX_STATUS_OK);
    view->ShowHostLayout();
    WriteLayout(User("Mine.xml"), {L"Dialog_Log"});
    std::string text = Contents(User("Mine.xml"));
    const std::string tag = "<panelmanager>";
    // Puts a default panel in front of the panelmanager element, with an id that no panel in the
    // file has.
    text.insert(text.find(tag), "<defaultpanel uniqueid=\"{gone}\" component=\"Dialog_Log\"/>");
    WriteFile(User("Mine.xml"), text);
    log.ExpectErrors();  // the panel manager traces the missing pane
    // The missing default panel does not fail the load: the one real panel is still created, and
    // the focus falls back to the main view.
    ASSERT_EQ(manager.LoadLayout(Wide(User("Mine.xml"))), NLX_STATUS_OK);
    EXPECT_EQ(Panels().GetCount(), 1u);
    EXPECT_TRUE(ViewFocused());
}

TEST_F(LayoutManagerTest, ImportAndExport) {
    nlx_test::TempFolder elsewhere;
    WriteLayout(elsewhere / "Import1.xml", {L"Dialog_Lens", L"Dialog_Log"});
    // Importing copies the file into the user's folder under its own name, makes it the current
    // layout and loads it.
    ASSERT_EQ(manager.ImportLayout(Wide(elsewhere / "Import1.xml")), NLX_STATUS_OK);
    EXPECT_EQ(Contents(User("Import1.xml")), Contents(elsewhere / "Import1.xml"));
    EXPECT_EQ(LayoutFile(), Wide(User("Import1.xml")));
    EXPECT_EQ(PanelNames(), (std::vector<std::wstring>{L"Dialog_Lens", L"Dialog_Log"}));

    ASSERT_EQ(manager.ExportLayout(Wide(elsewhere / "Out.xml")), NLX_STATUS_OK);
    // Replaces the panels by other ones, so that loading the exported file has to bring the two
    // back.
    ASSERT_EQ(manager.ShowNoDeviceLayout(), NLX_STATUS_OK);
    ASSERT_EQ(manager.LoadLayout(Wide(elsewhere / "Out.xml")), NLX_STATUS_OK);
    EXPECT_EQ(PanelNames(), (std::vector<std::wstring>{L"Dialog_Lens", L"Dialog_Log"}));

    // Importing over an existing layout asks; No keeps it.
    boxes.Answer(NLX_IDNO);
    // The file to import gets other contents under the same name; a replacement would therefore
    // show in the user's copy.
    WriteLayout(elsewhere / "Import1.xml", {L"Dialog_Tour"});
    const std::string before = Contents(User("Import1.xml"));
    ASSERT_EQ(manager.ImportLayout(Wide(elsewhere / "Import1.xml")), NLX_STATUS_OK);
    EXPECT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(Contents(User("Import1.xml")), before);
}

// Loads the layout file from the source tree itself, so a change to that file or to the reader
// that breaks the pair shows up here. The panel names, their order and two dock areas are fixed by
// the checks.
TEST_F(LayoutManagerTest, TheShippedTemplateLoads) {
    const std::string shipped = std::string(nlx_test::TestSourceDir()) + "/../../quendrel/Layout/" +
                                Narrow(kAdvanced) + ".xml";
    ASSERT_EQ(manager.LoadLayout(Wide(shipped)), NLX_STATUS_OK);
    EXPECT_EQ(PanelNames(),
              (std::vector<std::wstring>{L"Lens", L"Exposure", L"Advanced", L"Device Log"}));
    for (size_t i = 0; i < Panels().GetCount(); ++i) EXPECT_TRUE(Pane(i)->isVisible()) << i;
    EXPECT_EQ(frame.dockWidgetArea(Pane(2)), Qt::RightDockWidgetArea);
    EXPECT_EQ(frame.dockWidgetArea(Pane(3)), Qt::BottomDockWidgetArea);
    EXPECT_TRUE(view->Host().HasComponent(L"Dialog_Video"));
}

// Counts the frame's paint events.
class PaintCounter : public QObject {
  public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        // False passes the event on, so counting does not keep the frame from painting.
        return false;
    }
    int paints = 0;
};

TEST_F(LayoutManagerTest, NestedRedrawLocksRepaintOnceAtTheLastEnd) {
    // Paints left over from showing the frame are worked off first, or they would be counted
    // below.
    nlx_test::Pump();
    PaintCounter counter;
    frame.installEventFilter(&counter);
    // Locks are counted: after two begins the first end changes nothing, and updates come back
    // with the second.
    manager.BeginRedrawLock();
    manager.BeginRedrawLock();
    EXPECT_FALSE(frame.updatesEnabled());
    manager.EndRedrawLock();
    EXPECT_FALSE(frame.updatesEnabled());
    // Asks for a repaint while updates are off; even after the event loop has run, no paint may
    // arrive.
    frame.update();
    nlx_test::Pump();
    EXPECT_EQ(counter.paints, 0);
    manager.EndRedrawLock();
    EXPECT_TRUE(frame.updatesEnabled());
    // No events are pumped between the last end and this check, so the repaint has to happen
    // inside EndRedrawLock.
    EXPECT_GE(counter.paints, 1);  // at once
    frame.removeEventFilter(&counter);
}

// The panels shown without a device are transient and locked. Saving still succeeds and writes the
// file, but leaves these panels out, so they cannot end up in the user's layout.
TEST_F(LayoutManagerTest, TheNoDeviceArrangementIsNeverSaved) {
    settings.layoutFile.value = Wide(User("Saved.xml"));
    // Nothing has been saved yet in this test, so the folder for the file is made here.
    std::filesystem::create_directories(data / "KVX/Layout");
    ASSERT_EQ(manager.ShowNoDeviceLayout(), NLX_STATUS_OK);
    ASSERT_EQ(PanelNames(), (std::vector<std::wstring>{L"Connection", L"Device Log"}));
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_TRUE(Panels().IsTransient(Pane(i)));
        EXPECT_TRUE(Pane(i)->Host().IsLocked());
        EXPECT_TRUE(Pane(i)->isVisible());
    }
    EXPECT_TRUE(Pane(0)->Host().HasComponent(L"Dialog_Connect"));
    EXPECT_EQ(frame.dockWidgetArea(Pane(0)), Qt::TopDockWidgetArea);
    EXPECT_EQ(frame.dockWidgetArea(Pane(1)), Qt::BottomDockWidgetArea);
    EXPECT_FALSE(manager.IsRedrawLocked());
    EXPECT_TRUE(view->Host().isHidden());
    ASSERT_EQ(manager.SaveCurrentLayout(), NLX_STATUS_OK);
    const std::string saved = Contents(User("Saved.xml"));
    const size_t start = saved.find("<panelmanager>");
    ASSERT_NE(start, std::string::npos) << saved;
    // The 14 is the length of "<panelmanager>". The first character after it that is no white
    // space must already belong to the closing tag, which means that the element has no children.
    EXPECT_EQ(saved.find_first_not_of(" \r\n", start + 14), saved.find("</panelmanager>")) << saved;
}

// The broken file has no template, and yet the call returns OK: the built-in arrangement takes
// over and layoutFile moves on to "Default.xml".
TEST_F(LayoutManagerTest, ADeviceLayoutThatCannotBeReadGivesTheDefaultArrangement) {
    OpenCamera();
    ASSERT_TRUE(manager.IsDeviceOpen());
    WriteFile(User("Broken.xml"), kNotALayout);
    settings.layoutFile.value = Wide(User("Broken.xml"));
    log.ExpectErrors();
    ASSERT_EQ(manager.ShowDeviceLayout(), NLX_STATUS_OK);
    EXPECT_EQ(PanelNames(),
              (std::vector<std::wstring>{L"Lens", L"Properties", L"Install Software", L"Video",
                                         L"Advanced", L"Pan/Tilt Joystick", L"Device Log",
                                         L"Position Setup", L"Tours", L"Exposure"}));
    // The arrangement creates ten panels but shows three; the others exist hidden, ready to be
    // opened. Unlike those shown without a device, none of them is transient.
    std::vector<std::wstring> shown;
    for (size_t i = 0; i < Panels().GetCount(); ++i) {
        EXPECT_FALSE(Panels().IsTransient(Pane(i)));
        if (Pane(i)->isVisible())
            shown.push_back(Pane(i)->GetName());
    }
    EXPECT_EQ(shown, (std::vector<std::wstring>{L"Lens", L"Device Log", L"Exposure"}));
    EXPECT_TRUE(view->Host().isVisible());
    EXPECT_FALSE(manager.IsRedrawLocked());
    EXPECT_EQ(LayoutFile(), Wide(User("Default.xml")));
    EXPECT_TRUE(manager.CanEditPanel(Pane(0)));
}

// What a reset gives depends on the device: two panels and a hidden main view without one, ten
// panels and a filled main view with one.
TEST_F(LayoutManagerTest, ResettingTheUserInterface) {
    ASSERT_EQ(manager.ResetUserInterface(), NLX_STATUS_OK);
    EXPECT_EQ(PanelNames(), (std::vector<std::wstring>{L"Connection", L"Device Log"}));
    EXPECT_TRUE(view->Host().isHidden());

    OpenCamera();
    ASSERT_EQ(manager.ResetUserInterface(), NLX_STATUS_OK);
    EXPECT_EQ(Panels().GetCount(), 10u);
    EXPECT_TRUE(view->Host().HasComponent(L"Dialog_Status"));
    EXPECT_FALSE(manager.IsRedrawLocked());
    EXPECT_EQ(LayoutFile(), Wide(User("Default.xml")));
    // The default arrangement is saved to a file like another layout, but the refreshed list still
    // leaves that file out.
    ASSERT_EQ(manager.SaveCurrentLayout(), NLX_STATUS_OK);
    EXPECT_TRUE(std::filesystem::exists(User("Default.xml")));
    ASSERT_EQ(manager.RefreshLayouts(), NLX_STATUS_OK);
    EXPECT_TRUE(manager.GetLayouts().empty());
}

TEST_F(LayoutManagerTest, OpeningAComponent) {
    ASSERT_EQ(manager.ShowNoDeviceLayout(), NLX_STATUS_OK);
    // Hides the log panel, so that opening its component must bring the existing panel back; the
    // count stays at two because no second one is made.
    Pane(1)->hide();
    ASSERT_EQ(manager.OpenComponent(L"Dialog_Log", 129, ui::kDockSiteBottom, true), NLX_STATUS_OK);
    EXPECT_EQ(Panels().GetCount(), 2u);
    EXPECT_TRUE(Pane(1)->isVisible());
    EXPECT_TRUE(Focused(Pane(1)));
    EXPECT_FALSE(manager.CanEditPanel(Pane(1)));

    // At the capacity the component joins the first panel.
    manager.ShowNoDeviceLayout();
    // Empties the log panel, so that no panel holds the component any more and the search for it
    // fails.
    Pane(1)->Host().RemoveAllTabs();
    // Fills the manager up to its capacity with empty panels, which leaves no room for a new one.
    while (static_cast<int32_t>(Panels().GetCount()) < Panels().GetCapacity()) {
        NLX_BasePane* pane = nullptr;
        ASSERT_EQ(manager.CreatePanel(pane, ui::kDockSiteLeft, false), NLX_STATUS_OK);
    }
    ASSERT_EQ(manager.OpenComponent(L"Dialog_Log", 129, ui::kDockSiteBottom, true), NLX_STATUS_OK);
    EXPECT_EQ(static_cast<int32_t>(Panels().GetCount()), Panels().GetCapacity());
    // The component is added beside what the first panel already held; nothing is replaced.
    EXPECT_TRUE(Pane(0)->Host().HasComponent(L"Dialog_Log"));
    EXPECT_TRUE(Pane(0)->Host().HasComponent(L"Dialog_Connect"));
}

// The steps build on each other, and indexes shift with each deletion: P2 and P3 are at 1 and 2 at
// first, then at 0 and 1, and after the hidden P2 goes, P3 is at 0.
TEST_F(LayoutManagerTest, DeletingHidingAndCyclingPanels) {
    for (const wchar_t* component : {L"Dialog_Lens", L"Dialog_Log", L"Dialog_Tour"})
        ASSERT_EQ(
            manager.AddPanelWithComponent(component, 129, ui::kDockSiteLeft, true, false, false),
            NLX_STATUS_OK);
    // The names make the log lines about deleting and activating tell which panel is meant.
    Pane(0)->SetName(L"P1");
    Pane(1)->SetName(L"P2");
    Pane(2)->SetName(L"P3");
    // Takes the main view out of the cycle, so the focus passes from the last panel straight to
    // the first and back.
    view->HideHost();

    // Past the last panel the focus wraps while the main view is hidden.
    Pane(2)->FocusContent();
    ASSERT_TRUE(Focused(Pane(2)));
    ASSERT_EQ(manager.CycleFocus(true), NLX_STATUS_OK);
    EXPECT_TRUE(Focused(Pane(0)));
    ASSERT_EQ(manager.CycleFocus(false), NLX_STATUS_OK);
    EXPECT_TRUE(Focused(Pane(2)));

    // With the main view shown it takes its turn.
    ASSERT_EQ(view->Host().AddComponent(L"Dialog_Tour", 0, 0, 100, 100, NLX_COMPONENT_EXPANDED),
              NLX_STATUS_OK);
    view->ShowHostLayout();
    Pane(2)->FocusContent();
    ASSERT_TRUE(Focused(Pane(2)));
    ASSERT_EQ(manager.CycleFocus(true), NLX_STATUS_OK);
    EXPECT_TRUE(ViewFocused());
    ASSERT_EQ(manager.CycleFocus(true), NLX_STATUS_OK);
    EXPECT_TRUE(Focused(Pane(0)));

    ASSERT_EQ(manager.DeleteActivePanel(), NLX_STATUS_OK);
    EXPECT_TRUE(log.Contains(L"Deleting panel \"P1\""));
    EXPECT_TRUE(log.Contains(L"Activating panel \"P2\""));
    ASSERT_EQ(PanelNames(), (std::vector<std::wstring>{L"P2", L"P3"}));
    EXPECT_TRUE(Focused(Pane(0)));
    // Deleting P1 moves the remaining panels down to the lowest ids, and the name registry has to
    // follow: P3 must now be found under the second id.
    EXPECT_EQ(Pane(0)->Id(), NLX_PANEL_FIRST_ID);
    uint32_t id = 0;
    ASSERT_EQ(manager.GetBarNames()->LookupId(Pane(1)->Host().GetUniqueId(), id), NLX_STATUS_OK);
    EXPECT_EQ(id, static_cast<uint32_t>(NLX_PANEL_FIRST_ID + 1));

    // Hiding passes the focus to the panel that is still visible; the hidden one stays in the list
    // at index 0.
    ASSERT_EQ(manager.HideActivePanel(), NLX_STATUS_OK);
    EXPECT_FALSE(Pane(0)->isVisible());
    EXPECT_TRUE(Focused(Pane(1)));

    ASSERT_EQ(manager.DeletePanel(Pane(0)), NLX_STATUS_OK);
    Pane(0)->FocusContent();
    ASSERT_TRUE(Focused(Pane(0)));
    // With the last panel gone the focus goes to the main view, which was filled and shown further
    // up.
    ASSERT_EQ(manager.DeleteActivePanel(), NLX_STATUS_OK);
    EXPECT_EQ(Panels().GetCount(), 0u);
    EXPECT_TRUE(ViewFocused());
}

TEST_F(LayoutManagerTest, PastingTextThatIsNoLayoutShowsTheError) {
    ASSERT_EQ(
        manager.AddPanelWithComponent(L"Dialog_Lens", 139, ui::kDockSiteLeft, true, false, true),
        NLX_STATUS_OK);
    // The paste goes to the active panel, so the panel must have the focus before the call.
    ASSERT_TRUE(Focused(Pane(0)));
    QApplication::clipboard()->setText(QStringLiteral("not a layout"));
    log.ExpectErrors();
    EXPECT_NE(manager.PastePanelLayout(), NLX_STATUS_OK);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text,
              L"An error occurred while reading the panel definition from the clipboard");
    // The failed paste leaves the panel as it was, with its one tab and its component.
    EXPECT_EQ(Pane(0)->Host().GetTabCount(), 1);
    EXPECT_TRUE(Pane(0)->Host().HasComponent(L"Dialog_Lens"));
}

// ---- the selection dialog

class SelectUITest : public LayoutManagerTest {
  protected:
    // The contents do not matter, since the list is built from file names alone. Calling this
    // again with a larger count rewrites the earlier files, so 20 after 3 makes 20 layouts and not
    // 23.
    void AddLayouts(int count) {
        for (int i = 0; i < count; ++i) WriteFile(User("L" + std::to_string(i) + ".xml"), "x");
        ASSERT_EQ(manager.RefreshLayouts(), NLX_STATUS_OK);
    }
    // The measurements of one run of the dialog, kept because they are compared after it has
    // closed.
    struct Shape {
        int height = 0;
        int closeTop = 0;
        int gap = 0;
        int linkHeight = 0;
        std::vector<int> links;
        int focus = 0;
    };
    // The dialog as it shows, closed with "Close".
    Shape Measure(NLX_SelectUIDialog& dialog) {
        Shape shape;
        nlx_test::RunModal(dialog, {[&](QWidget&) {
                               shape.height = dialog.height();
                               shape.closeTop = dialog.ControlRect(NLX_IDOK).top();
                               const QRect prompt = dialog.ControlRect(NLX_SelectUIDialog::kPrompt);
                               // Both the gap and the link height are derived from the prompt's
                               // own rectangle, so the expected growth is not tied to fixed pixel
                               // sizes.
                               shape.gap = prompt.top() / 2;
                               shape.linkHeight = prompt.height() / 3 * 2;
                               // Collects the ids of the links by probing; for a dialog without
                               // layouts this range must come back empty.
                               for (int id = 2; id < 40; ++id)
                                   if (dialog.GetControl(id) != nullptr && id != 1142 && id != 1143)
                                       shape.links.push_back(id);
                               shape.focus = dialog.FocusedControl();
                               // Ends the modal run. It has to be the last action, after
                               // everything has been measured.
                               QTest::mouseClick(dialog.Control<QPushButton>(NLX_IDOK),
                                                 Qt::LeftButton);
                           }});
        return shape;
    }
};

TEST_F(SelectUITest, TheDialogGrowsForEveryLayout) {
    // Measured without any layout, this gives the base height from which the growth of the other
    // two dialogs is counted.
    NLX_SelectUIDialog bare;
    bare.SetLayoutManager(&manager);
    const Shape none = Measure(bare);
    EXPECT_TRUE(none.links.empty());

    AddLayouts(3);
    NLX_SelectUIDialog three;
    three.SetLayoutManager(&manager);
    three.SetChosenLayout(L"/nowhere.xml");
    const Shape shape = Measure(three);
    EXPECT_EQ(shape.links, (std::vector<int>{4, 5, 6}));
    // Three links need four gaps, one more than there are links. The dialog gets taller by this
    // amount, and the Close button moves down by the same.
    const int growth = shape.linkHeight * 3 + shape.gap * 4;
    EXPECT_GT(growth, 0);
    EXPECT_EQ(shape.height - none.height, growth);
    EXPECT_EQ(shape.closeTop - none.closeTop, growth);
    // The chosen path matches none of the layouts, so the focus goes to the first link, whose id
    // is 4. Closing keeps that path as it was given.
    EXPECT_EQ(shape.focus, 4);
    EXPECT_EQ(three.GetChosenLayout(), L"/nowhere.xml");

    AddLayouts(20);
    NLX_SelectUIDialog many;
    many.SetLayoutManager(&manager);
    // The layout at index 2 belongs to the link with the id 4 + 2 = 6, which then has the focus.
    many.SetChosenLayout(manager.GetLayouts()[2].userPath);
    const Shape twenty = Measure(many);
    // Links take the ids 4 to 20, which makes 17 of them, while the height still grows for 20
    // links and 21 gaps.
    EXPECT_EQ(twenty.links.size(), 17u);
    EXPECT_EQ(twenty.links.back(), 20);
    EXPECT_EQ(twenty.focus, 6);
    EXPECT_EQ(twenty.height - none.height, shape.linkHeight * 20 + shape.gap * 21);
}

TEST_F(SelectUITest, ALinkChoosesItsLayout) {
    AddLayouts(3);
    NLX_SelectUIDialog dialog;
    dialog.SetLayoutManager(&manager);
    dialog.SetChosenLayout(L"given");
    nlx_test::RunModal(dialog, {[&](QWidget&) {
                           auto* link = dialog.Control<QLabel>(5);
                           ASSERT_NE(link, nullptr);
                           // Stands for a click on the link with the id 5, which belongs to index
                           // 1. The dialog closes by itself after that, as no other step ends the
                           // run.
                           Q_EMIT link->linkActivated(QStringLiteral("0"));
                       }});
    EXPECT_EQ(dialog.GetChosenLayout(), manager.GetLayouts()[1].userPath);
}

TEST_F(SelectUITest, SelectingTheUserInterfaceWithoutADevice) {
    // The only layout with a template, and it has no user file yet; the proposal is the path its
    // user file would get.
    WriteFile(installed / "Quillarbor H.264 [Advanced].xml", "x");
    AddLayouts(2);
    const std::wstring proposal = Wide(User("Quillarbor H.264 [Advanced].xml"));

    // Cancel with no layout yet takes the proposal.
    nlx_test::RunModal([&] { manager.SelectUserInterface(); }, {[](QWidget& modal) {
                           dynamic_cast<ui::Dialog&>(modal).EndDialog(NLX_IDCANCEL);
                       }});
    // Cancelling still leaves a layout selected, because none was set before, and the selector
    // stays switched on for the next time.
    EXPECT_EQ(LayoutFile(), proposal);
    EXPECT_EQ(settings.showDefaultUISelector.value, 1);

    std::wstring second;
    nlx_test::RunModal([&] { manager.SelectUserInterface(); }, {[&](QWidget& modal) {
                           auto& dialog = dynamic_cast<NLX_SelectUIDialog&>(modal);
                           EXPECT_EQ(dialog.GetChosenLayout(), proposal);
                           // Read while the dialog is open, so the index refers to the list its
                           // links were made from. The user's files come before the entry that has
                           // just a template, so this one differs from the proposal.
                           second = manager.GetLayouts()[1].userPath;
                           Q_EMIT dialog.Control<QLabel>(5)->linkActivated(QStringLiteral("0"));
                       }});
    EXPECT_EQ(LayoutFile(), second);
    // Choosing a link switches the selector off, which cancelling did not do.
    EXPECT_EQ(settings.showDefaultUISelector.value, 0);
    EXPECT_EQ(Panels().GetCount(), 0u);  // loaded when a device opens
}

}  // namespace
