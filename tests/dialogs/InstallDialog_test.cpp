/*
 * Exercises the software install panel and the table of file types behind it. Pressing Install
 * ends in a scripted controller that notes the file types and reserves the device; the test then
 * fires file-state events, as the device would, to lead the panel through progress, success or
 * failure. The reservation ties these together: the panel follows a transfer it holds and shows
 * little of one held by another owner. The fixture's settings serve as the global instance during
 * a test, and most tests set them before making the panel, because the first display depends on
 * them.
 */
#include "quendrel/dialogs/panels/InstallDialog.h"

#include <gtest/gtest.h>

#include <QProgressBar>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "camera/CameraParameters.h"
#include "camera/CameraTypes.h"
#include "core/SettingsProfile.h"
#include "core/SettingsQuendrel.h"
#include "core/UserTexts.h"
#include "flash-image/FlashImage.h"
#include "platform/ui/FileDialogs.h"
#include "quendrel/dialogs/RegisterQuendrelDialogs.h"
#include "quendrel/shell/ModelEvent.h"
#include "quendrel/uiframework/ComponentFactoryMap.h"
#include "quendrel/uiframework/ModelViewComboBox.h"
#include "uiframework/PanelTest.h"

namespace {

using D = NLX_InstallDialog;

// Widens byte by byte, which is right for ASCII text, so test paths have to keep to that.
std::wstring Wide(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

std::wstring Text(int32_t id) {
    std::wstring text;
    NLX_LoadStringResource(id, text);
    return text;
}

// A flash image carrying one file of the type id, made for the model.
void WriteImage(const std::filesystem::path& path, uint32_t fileTypeId, int32_t model) {
    NLX_FlashImageFile image;
    auto payload = std::make_unique<NLX_BufferRam>();
    uint32_t count = 4;
    payload->Write("data", count);
    // A failed ASSERT leaves just this function; the calling test carries on without the image
    // file.
    ASSERT_EQ(image.AddFile(std::move(payload), fileTypeId, "File"), NLX_STATUS_OK);
    image.GetHeader().items.push_back({NLX_FLASH_ITEM_HARDWARE_FILTER, NLX_Variant(model)});
    NLX_BufferRam out;
    NLX_DataEncodingBinaryDefault encoding;
    ASSERT_EQ(image.Write(out, encoding), NLX_STATUS_OK);
    uint32_t size = 0;
    out.GetReadAvailable(size);
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before the panel reads it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(out.GetData()), size);
}

// A simulation camera of the model.
class ModelCamera : public nlx_test::ShellCamera {
  public:
    explicit ModelCamera(int32_t cameraModel) {
        // The parameters object is replaced first; a model number written earlier would be lost
        // with the old one.
        SetCameraParameters(std::make_unique<NLX_CameraParametersSony>());
        GetCameraParameters()->model = cameraModel;
    }
};

// Answers an install by reserving the device, as a started transfer does,
// and notes the file types it was given; the test plays the device's
// file-state reports.
class ScriptedController : public NLX_ModelController {
  public:
    // No data is sent. The handle filled in by Reserve is what makes the panel the owner of the
    // transfer, and progress comes later from the fixture's Report.
    NLX_Status StartInstall(NLX_Camera* device, NLX_SoftwareInstallParameters& parameters,
                            NLX_ModelEventSink*, NLX_DeviceReservation& handle) override {
        std::vector<int32_t> types;
        for (size_t i = 0; i < parameters.GetFileCount(); ++i) {
            int32_t type = 0;
            parameters.GetFileType(i, type);
            types.push_back(type);
        }
        // Noted before the reservation is tried, so the request is on record even if reserving
        // fails.
        installs.push_back(types);
        NLX_DeviceRecord* record = nullptr;
        if (model->GetDeviceRecord(device, record) != NLX_STATUS_OK)
            return NLX_STATUS_OPERATION_FAILED;
        // A single file reserves the device under its own type, for example 2 for a kernel; any
        // other number of files goes under 8.
        return record->Reserve(types.size() == 1 ? types[0] : 8, 1, 77, handle);
    }
    // Borrowed from the fixture, and must be set before an install, since the device's record is
    // looked up through it.
    NLX_QuendrelModel* model = nullptr;
    // One entry for each StartInstall call, holding the types in file order.
    std::vector<std::vector<int32_t>> installs;
};

class InstallDialogTest : public nlx_test::PanelTest {
  protected:
    InstallDialogTest() {
        // The global instance now points at a member of this fixture, so the destructor has to
        // reset it before that member goes.
        NLX_SettingsQuendrel::SetInstance(&settings);
        NLX_RegisterQuendrelDialogs();
        scripted.SetModel(model.get());
        scripted.model = model.get();
    }
    // The panel is attached to scripted, a member destroyed right after this body, so it is
    // detached and deleted here while controller, model and settings still exist.
    ~InstallDialogTest() override {
        if (panel != nullptr) {
            panel->AttachModel(nullptr, nullptr);
            delete panel;
        }
        NLX_SettingsQuendrel::SetInstance(nullptr);
    }
    // May be called again in a test: each call adds another camera, makes it current and points
    // device at it, so Record and Report then refer to the newest one.
    nlx_test::ShellCamera* Open(int32_t cameraModel, bool installable = true) {
        auto made = std::make_unique<ModelCamera>(cameraModel);
        ModelCamera* camera = made.get();
        EXPECT_EQ(model->AddDevice(std::move(made)), NLX_STATUS_OK);
        // Feature 11 is the install feature; without it the panel keeps its controls disabled.
        camera->SetFeature(11, installable);
        camera->SetAllReadStates(0);
        EXPECT_EQ(model->SetCurrentDevice(camera), NLX_STATUS_OK);
        device = camera;
        return camera;
    }
    // Stores the new panel in the fixture as well as returning it. The settings that shape the
    // first display should be in place before this call.
    D* Make() {
        panel = new Geometry::CGeometryWnd<D>();
        panel->CreatePanel(&host);
        panel->AttachModel(model.get(), &scripted);
        panel->resize(450, 250);
        return panel;
    }
    // Looks the record up by device, so Open must have been called. The model keeps the record;
    // callers get a reference to it.
    NLX_DeviceRecord& Record() {
        NLX_DeviceRecord* record = nullptr;
        EXPECT_EQ(model->GetDeviceRecord(device, record), NLX_STATUS_OK);
        return *record;
    }
    NLX_ComboBoxEnum& Types() { return *panel->Control<NLX_ComboBoxEnum>(D::kType); }
    std::vector<std::wstring> TypeNames() {
        std::vector<std::wstring> names;
        for (int i = 0; i < Types().GetCount(); ++i) names.push_back(Types().GetItemText(i));
        return names;
    }
    std::wstring SelectedType() {
        const int index = Types().GetCurSel();
        return index >= 0 ? Types().GetItemText(index) : L"";
    }
    bool Enabled(int id) { return panel->IsControlEnabled(id); }
    // The user empties the file edit and types the path.
    bool TypePath(const QString& path) {
        panel->SetControlText(D::kFile, L"");
        return nlx_test::TypeInto(*panel, D::kFile, path);
    }
    int Progress() { return panel->Control<QProgressBar>(D::kProgress)->value(); }
    // Plays one report from the device. The event does not say who owns the transfer, so the
    // panel's reaction depends on whether it holds the reservation.
    void Report(NLX_Status status, int32_t state, int32_t progress) {
        NLX_ModelCameraFileStateEvent event(model.get(), device, status, state, 0, progress);
        model->GetFileEventSource().Fire(event, nullptr);
    }
    // A file install of the type from the edit, the built-in set off.
    void InstallFile(int32_t type, const std::wstring& path) {
        // With the built-in set on, the file controls would be disabled, so it is switched off
        // before the panel is made.
        settings.installAuto.value = 0;
        Make();
        // A negative index means that the open camera's model does not list this type.
        ASSERT_GE(Types().FindItemData(type), 0);
        ASSERT_TRUE(nlx_test::SelectItem(*panel, D::kType, Types().FindItemData(type)));
        // Typed after the type is chosen, because choosing a type puts that type's stored path
        // into the edit.
        ASSERT_TRUE(TypePath(QString::fromStdWString(path)));
        ASSERT_TRUE(nlx_test::ClickControl(*panel, D::kInstall));
    }

    nlx_test::TempFolder folder;
    // Must stay ahead of settings, which is built with its address. Tests open a second profile on
    // the same path to see what was really saved.
    NLX_SettingsProfile profile{L"KVX", L"Quendrel", config.Path()};
    NLX_SettingsQuendrel settings{&profile};
    ScriptedController scripted;
    nlx_test::ShellCamera* device = nullptr;
    D* panel = nullptr;
};

TEST(InstallSoftwareTypesTest, EachFamilyHasItsTypesAndMasks) {
    struct Case {
        int32_t model;
        // In list order, which is the order the panel shows: 3, 1, 2, 7 appear as Application,
        // Bootloader, Kernel and Mainboard Firmware.
        std::vector<int32_t> types;
        std::wstring firstFilter;
        // Independent of the list: model 10 offers type 7 like model 9, yet does not count as
        // mainboard capable.
        bool mainboard;
    };
    const Case cases[] = {
        {9, {3, 1, 2, 7}, L"Application Files (Application*.kvxsw)|Application*.kvxsw||", true},
        {10, {3, 1, 2, 7}, L"Application Files (Application*.kvxsw)|Application*.kvxsw||", false},
        {31,
         {3, 1, 2, 7},
         L"Application Files (ApplicationQz4*.kvxsw)|ApplicationQz4*.kvxsw||",
         true},
        {30,
         {3, 1, 2},
         L"Application Files (ApplicationTc2*.kvxsw)|ApplicationTc2*.kvxsw||",
         false},
        {7, {3}, L"SD Software Files (*v05-1*.KVX)|*v05-1*.KVX||", false},
        {15, {3}, L"VORN IIIR Software Files (*v05-3*.KVX)|*v05-3*.KVX||", false},
        {23, {3}, L"VORN FXR Software Files (*v05-5*.KVX)|*v05-5*.KVX||", false},
        {24,
         {10},
         L"Video Interface Firmware Files (*VideoInterface*.kvxsw)|*VideoInterface*.kvxsw||",
         false},
        {16, {}, L"", false},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> types;
        for (const NLX_InstallSoftwareType& row : NLX_InstallSoftwareTypes(c.model))
            types.push_back(row.type);
        EXPECT_EQ(types, c.types) << c.model;
        // Model 16 has no rows, so there is no first one to look at.
        if (!c.types.empty()) {
            EXPECT_EQ(NLX_InstallSoftwareTypes(c.model)[0].filter, c.firstFilter) << c.model;
        }
        EXPECT_EQ(NLX_IsMainboardCapableModel(c.model), c.mainboard) << c.model;
    }
    EXPECT_EQ(std::wstring(NLX_InstallSoftwareTypes(28)[3].filter),
              L"HD Mainboard Firmware Files (*HDMainboard*.kvxsw)|*HDMainboard*.kvxsw||");
}

TEST_F(InstallDialogTest, IsRegisteredAndDisabledWithoutAnInstallableDevice) {
    const NLX_ComponentFactoryEntry* entry = NLX_FindComponentEntry(L"Dialog_Install");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->titleStringId, 157);
    Make();
    for (int id : {D::kBuiltIn, D::kForce, D::kFile, D::kType, D::kInstall, D::kProgress})
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_EQ(nlx_test::ReadText(*panel, D::kStatus), L"");
    // A device without the install feature leaves it so.
    Open(28, false);
    // The panel existed before this camera became current, so it gets a chance to handle the
    // change before the checks.
    nlx_test::Pump();
    EXPECT_FALSE(Enabled(D::kBuiltIn));
    EXPECT_FALSE(Enabled(D::kInstall));
}

TEST_F(InstallDialogTest, ListsTheModelsTypesAndBrowsesWithTheSelectedFilter) {
    Open(28);
    settings.installAuto.value = 0;
    Make();
    EXPECT_EQ(TypeNames(), (std::vector<std::wstring>{L"Application", L"Bootloader", L"Kernel",
                                                      L"Mainboard Firmware"}));
    EXPECT_EQ(SelectedType(), L"Application");
    EXPECT_TRUE(Enabled(D::kFile));
    EXPECT_TRUE(Enabled(D::kInstall));
    // This control goes with the built-in install, so it is off here although the model lists
    // mainboard firmware.
    EXPECT_FALSE(Enabled(D::kMainboard));

    // Moves off the first entry, so that the filter checked below can only come from the
    // selection.
    ASSERT_TRUE(nlx_test::SelectItem(*panel, D::kType, 2));
    // Sets the answer in advance; the next browse gets this path, and the request it made can be
    // inspected afterwards.
    files.Choose(L"/firmware/qz3/KernelQz3-2.1.kvxsw");
    ASSERT_TRUE(nlx_test::ClickControl(*panel, D::kBrowse));
    ASSERT_EQ(files.Shown().size(), 1u);
    const ui::FileDialogRequest& shown = files.Shown()[0];
    EXPECT_EQ(shown.filter, L"Kernel Files (KernelQz3*.kvxsw)|KernelQz3*.kvxsw||");
    // The Qt form drops the pattern after the bar, as the brackets in the description already hold
    // it.
    EXPECT_EQ(ui::ToQtFilters(shown.filter), QStringList{"Kernel Files (KernelQz3*.kvxsw)"});
    EXPECT_TRUE(shown.caseInsensitive);
    // No folder has been remembered yet, so the chooser starts in a default one.
    EXPECT_TRUE(shown.folder.ends_with(L"Firmware")) << shown.folder;
    EXPECT_EQ(nlx_test::ReadText(*panel, D::kFile), L"/firmware/qz3/KernelQz3-2.1.kvxsw");
    // The chosen path without its file name is remembered.
    EXPECT_EQ(settings.lastInstallFolder.value, L"/firmware/qz3");

    // The next chooser starts where the last file was.
    files.Choose(L"");
    ASSERT_TRUE(nlx_test::ClickControl(*panel, D::kBrowse));
    EXPECT_EQ(files.Shown().back().folder, L"/firmware/qz3");
}

TEST_F(InstallDialogTest, AnUnknownModelKeepsTheBuiltInInstall) {
    // Has to come before the panel is made, as that is when the unhandled model gets logged.
    log.ExpectErrors();
    Open(16);
    settings.installAuto.value = 1;
    Make();
    EXPECT_TRUE(log.Contains(L"InstallDlg - Unhandled camera model 16"));
    EXPECT_EQ(Types().GetCount(), 0);
    EXPECT_TRUE(Enabled(D::kBuiltIn));
    for (int id : {D::kFile, D::kBrowse, D::kType, D::kFileLabel}) EXPECT_FALSE(Enabled(id)) << id;
    // Installing stays possible because the built-in set does not depend on the list of types.
    EXPECT_TRUE(Enabled(D::kInstall));
    ASSERT_TRUE(nlx_test::ClickControl(*panel, D::kForce));
    EXPECT_EQ(settings.installAutoAllFiles.value, 1);
}

TEST_F(InstallDialogTest, APathOfTheRecordSelectsItsType) {
    Open(9);
    settings.installAuto.value = 0;
    // The paths have to be in the settings before Make, after which the device's record holds
    // them.
    settings.defaultBootloaderImage.value = L"/fw/BootLoader-1.kvxsw";
    settings.defaultKernelImage.value = L"/fw/Kernel-1.kvxsw";
    settings.defaultVideoInterfaceImage.value = L"/fw/VideoInterface-1.kvxsw";
    Make();
    // The family's paths went into the record.
    std::wstring path;
    // Type 10 is kept in the record even though the list for model 9 has no such entry.
    Record().GetInstallFilePath(10, path);
    EXPECT_EQ(path, L"/fw/VideoInterface-1.kvxsw");
    EXPECT_EQ(SelectedType(), L"Application");
    EXPECT_EQ(nlx_test::ReadText(*panel, D::kFile), L"");

    ASSERT_TRUE(TypePath("/fw/BootLoader-1.kvxsw"));
    EXPECT_EQ(SelectedType(), L"Bootloader");
    ASSERT_TRUE(TypePath("/fw/Kernel-1.kvxsw"));
    EXPECT_EQ(SelectedType(), L"Kernel");
    // Exact comparison, and the video-interface path is not compared.
    ASSERT_TRUE(TypePath("/fw/bootloader-1.kvxsw"));
    // A path without a match leaves the selection alone, so Kernel remains from the step before.
    EXPECT_EQ(SelectedType(), L"Kernel");
    ASSERT_TRUE(TypePath("/fw/VideoInterface-1.kvxsw"));
    EXPECT_EQ(SelectedType(), L"Kernel");

    // Choosing a type shows its path.
    ASSERT_TRUE(nlx_test::SelectItem(*panel, D::kType, 1));
    EXPECT_EQ(nlx_test::ReadText(*panel, D::kFile), L"/fw/BootLoader-1.kvxsw");
}

TEST_F(InstallDialogTest, ASelectedTypeTheNextDeviceLacksFallsBackToTheFirst) {
    Open(9);
    settings.installAuto.value = 0;
    Make();
    ASSERT_TRUE(nlx_test::SelectItem(*panel, D::kType, 3));
    EXPECT_EQ(SelectedType(), L"Mainboard Firmware");
    // The list for model 25 ends after three entries, so the selected mainboard type has no
    // counterpart in it.
    Open(25);
    nlx_test::Pump();
    EXPECT_EQ(TypeNames(), (std::vector<std::wstring>{L"Application", L"Bootloader", L"Kernel"}));
    EXPECT_EQ(SelectedType(), L"Application");
}

TEST_F(InstallDialogTest, TheBuiltInBoxSavesAndSwitchesTheFileControls) {
    Open(9);
    settings.installAuto.value = 1;
    Make();
    EXPECT_TRUE(Enabled(D::kMainboard));
    EXPECT_FALSE(Enabled(D::kFile));
    // The box started ticked, so this click turns the built-in install off: the mainboard control
    // goes and the file controls come.
    ASSERT_TRUE(nlx_test::ClickControl(*panel, D::kBuiltIn));
    EXPECT_FALSE(Enabled(D::kMainboard));
    EXPECT_TRUE(Enabled(D::kFile));
    EXPECT_TRUE(Enabled(D::kBrowse));
    // Saved at once: a fresh reading of the file has it.
    NLX_SettingsProfile reread(L"KVX", L"Quendrel", config.Path());
    // A second profile on the same path reads the stored file, so a value that had changed in
    // memory alone would not pass.
    ASSERT_EQ(reread.Open(), NLX_STATUS_OK);
    NLX_SettingsQuendrel stored(&reread);
    ASSERT_EQ(stored.Load(), NLX_STATUS_OK);
    EXPECT_EQ(stored.installAuto.value, 0);
}

TEST_F(InstallDialogTest, AFileInstallStoresItsPathAsTheFamilysDefault) {
    Open(28);
    const std::filesystem::path kernel = std::filesystem::path(folder.Path()) / "Kernel.kvxsw";
    // The image carries the flash format's own type id, while the panel knows a kernel as type 2.
    // Image and camera are both for model 28.
    WriteImage(kernel, NLX_KMFTID_UIMAGE, 28);
    InstallFile(2, Wide(kernel.string()));
    ASSERT_EQ(scripted.installs, (std::vector<std::vector<int32_t>>{{2}}));
    EXPECT_TRUE(boxes.Shown().empty());
    // The device is now reserved by this install, so another one cannot be started.
    EXPECT_FALSE(Enabled(D::kInstall));

    NLX_SettingsProfile reread(L"KVX", L"Quendrel", config.Path());
    ASSERT_EQ(reread.Open(), NLX_STATUS_OK);
    NLX_SettingsQuendrel stored(&reread);
    ASSERT_EQ(stored.Load(), NLX_STATUS_OK);
    // The path lands in the default kept for this camera family, and the general kernel default,
    // which model 9 uses, stays empty.
    EXPECT_EQ(stored.defaultKernelImageRt418.value, Wide(kernel.string()));
    EXPECT_EQ(stored.defaultKernelImage.value, L"");
}

TEST_F(InstallDialogTest, FollowsItsTransferToTheEnd) {
    Open(28);
    const std::filesystem::path kernel = std::filesystem::path(folder.Path()) / "Kernel.kvxsw";
    WriteImage(kernel, NLX_KMFTID_UIMAGE, 28);
    InstallFile(2, Wide(kernel.string()));
    ASSERT_NE(panel->GetReservation(), 0u);

    // State 3 is a step on the way: the status line and the bar follow it, and no box appears.
    Report(NLX_STATUS_OK, 3, 40);
    EXPECT_EQ(nlx_test::ReadText(*panel, D::kStatus), Text(391) + L": " + NLX_FileStateText(3));
    EXPECT_TRUE(nlx_test::ReadText(*panel, D::kStatus).starts_with(L"Installing software: "));
    EXPECT_EQ(Progress(), 40);
    EXPECT_TRUE(boxes.Shown().empty());

    // State 10 ends the transfer. The panel shows one box and gives up its reservation, which
    // frees the device's record and the button.
    Report(NLX_STATUS_OK, 10, 100);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, L"The file download completed successfully.");
    EXPECT_EQ(panel->GetReservation(), 0u);
    EXPECT_FALSE(Record().IsReserved());
    EXPECT_TRUE(Enabled(D::kInstall));
}

TEST_F(InstallDialogTest, TransferFailuresShowTheirBoxes) {
    const NLX_Status other = NLX_STATUS_TIME_OUT;
    struct Case {
        NLX_Status status;
        int32_t state;
        std::wstring text;
    };
    const std::wstring udp = Text(412);
    // Status and state together pick the text. In state 5, 1003 is a completed download with a
    // warning and 1007 a failed commit; the time-out gives the general download error, to which
    // state 1 adds the note on the UDP port.
    const Case cases[] = {
        {1003, 5,
         L"The file download completed successfully, however, the flash commit redundancy was "
         L"below threshold."},
        {1007, 5,
         L"The file commit to flash memory failed:\n\n" + NLX_GetStatusText(1007) +
             L"\n\nPlease contact customer service with the error code above for information on "
             L"what steps to take next."},
        {other, 4, L"An error occurred while downloading the file:\n\n" + NLX_GetStatusText(other)},
        {other, 1, L""},
    };
    Open(28);
    const std::filesystem::path kernel = std::filesystem::path(folder.Path()) / "Kernel.kvxsw";
    WriteImage(kernel, NLX_KMFTID_UIMAGE, 28);
    InstallFile(2, Wide(kernel.string()));
    for (const Case& c : cases) {
        // A failure releases the reservation, so later rounds start a new install. The edit still
        // holds the path, so one click is enough; the first round uses the install begun above.
        if (panel->GetReservation() == 0) {
            ASSERT_TRUE(nlx_test::ClickControl(*panel, D::kInstall));
            ASSERT_NE(panel->GetReservation(), 0u);
        }
        const size_t before = boxes.Shown().size();
        Report(c.status, c.state, 20);
        ASSERT_EQ(boxes.Shown().size(), before + 1) << c.status;
        const std::wstring& text = boxes.Shown().back().text;
        // This message is checked in parts, by its opening and by the port it names.
        if (c.state == 1) {
            EXPECT_NE(text.find(L"over UDP on port 53935."), std::wstring::npos) << text;
            EXPECT_TRUE(text.starts_with(L"An error occurred while downloading the file:\n\n"));
        } else {
            EXPECT_EQ(text, c.text);
        }
        EXPECT_NE(nlx_test::ReadText(*panel, D::kStatus).find(NLX_GetStatusText(c.status)),
                  std::wstring::npos);
        EXPECT_EQ(panel->GetReservation(), 0u);
        EXPECT_TRUE(Enabled(D::kInstall));
    }
}

TEST_F(InstallDialogTest, AnotherOwnersTransferChangesOnlyTheInstallButton) {
    Open(9);
    settings.installAuto.value = 1;
    Make();
    // Read beforehand, so the later comparison does not assume what the bar starts with.
    const int bar = Progress();
    NLX_DeviceReservation other = 0;
    // Reserved directly on the record and not through the panel, so the panel does not hold this
    // transfer.
    ASSERT_EQ(Record().Reserve(3, 1, 50, other), NLX_STATUS_OK);
    Report(NLX_STATUS_OK, 3, 30);
    EXPECT_FALSE(Enabled(D::kInstall));
    EXPECT_EQ(nlx_test::ReadText(*panel, D::kStatus), L"");
    EXPECT_EQ(Progress(), bar);
    // State 2 resets the line.
    Report(NLX_STATUS_OK, 2, 30);
    EXPECT_EQ(nlx_test::ReadText(*panel, D::kStatus), L"<None>");
    EXPECT_EQ(Progress(), 0);
    // The same status and state bring up a failure box for the panel's own transfer; for another
    // owner's there is none.
    Report(1007, 5, 30);
    EXPECT_TRUE(boxes.Shown().empty());
    // The panel leaves this reservation alone, so its owner has to release it. The report that
    // follows makes the panel look again and enable the button.
    ASSERT_EQ(Record().Release(other), NLX_STATUS_OK);
    Report(NLX_STATUS_OK, 10, 100);
    EXPECT_TRUE(Enabled(D::kInstall));
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(InstallDialogTest, AdoptsAnInstallRunningAtAttach) {
    Open(9);
    NLX_DeviceReservation running = 0;
    ASSERT_EQ(Record().Reserve(3, 1, 50, running), NLX_STATUS_OK);
    // State 3 and progress 60 are stored in the record, which lets the panel show them at attach
    // before any report arrives.
    Record().SetTransfer(0, 3, 0, 60);
    // Suspended and not released: the device stays reserved, and the panel made next can take the
    // transfer over.
    ASSERT_EQ(Record().Suspend(running), NLX_STATUS_OK);
    Make();
    EXPECT_NE(panel->GetReservation(), 0u);
    EXPECT_EQ(nlx_test::ReadText(*panel, D::kStatus), Text(391) + L": " + NLX_FileStateText(3));
    EXPECT_EQ(Progress(), 60);
    EXPECT_FALSE(Enabled(D::kInstall));
    // The adopted transfer now counts as the panel's own, so its end brings up a box, unlike that
    // of another owner in the test above.
    Report(NLX_STATUS_OK, 10, 100);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_TRUE(Enabled(D::kInstall));
}

}  // namespace
