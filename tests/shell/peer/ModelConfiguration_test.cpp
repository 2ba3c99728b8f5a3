// Configuration files through the application base's commands (scripted
// file dialogs and message boxes) and the model's backups in the data
// folder, with the maker's cameras.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>

#include "../ModelTestSupport.h"
#include "camera/CameraModels.h"
#include "camera/ConfigSavedDevice.h"
#include "core/FilePath.h"
#include "core/UIServices.h"
#include "deviceprops/DeviceProperties.h"
#include "deviceprops/DevicePropertiesAccessControl.h"
#include "deviceprops/DevicePropertiesBehavior.h"
#include "deviceprops/DevicePropertiesVideo.h"
#include "platform/ui/FileDialogs.h"
#include "quendrel/shell/AppBaseUI.h"
#include "quendrel/uiframework/QuendrelStrings.h"
#include "support/PeerTools.h"
#include "support/gui/GuiTest.h"
#include "video/VideoOverlayObject.h"
#include "xml/XmlTestUtil.h"
#include "xml/XmlWriter.h"

namespace {

// A camera whose configuration element fails to write once asked to.
class FailingCamera : public NLX_CameraQuillarborII {
  public:
    // MakerCamera constructs its camera type from the protocol alone, so a class used with it
    // needs this constructor.
    explicit FailingCamera(NLX_eMessageProtocol protocol) : NLX_CameraQuillarborII(protocol) {}
    NLX_Status WriteConfiguration(NLX_XmlWriter& writer) override {
        // Fails only this element: the file's writer has already been set up by then, which is the
        // case a backup has to survive.
        if (failWrite)
            return NLX_STATUS_INTERNAL_ERROR;
        return NLX_CameraQuillarborII::WriteConfiguration(writer);
    }
    // Off at first, so that a test can save one good backup before it makes the next one fail.
    bool failWrite = false;
};

// A camera of the maker's second line on its own protocol, with its
// MAC address and the property protocol's feature.
template <class Camera = NLX_CameraQuillarborII>
std::unique_ptr<Camera> MakerCamera(const std::wstring& mac, size_t overlayObjects = 0) {
    auto camera = std::make_unique<Camera>(NLX_PROTOCOL_KVX);
    camera->SetCameraModel(28, true);
    camera->SetFeature(NLX_FEATURE_DEVICE_PROPERTIES, true);
    // An empty text leaves the camera without a MAC address, which the test of a device that
    // cannot be backed up needs.
    if (!mac.empty()) {
        NLX_MacAddress address;
        // EXPECT is used throughout here, because gtest's ASSERT works only in functions that
        // return void.
        EXPECT_EQ(address.Parse(mac), NLX_STATUS_OK);
        EXPECT_EQ(camera->SetMacAddress(address), NLX_STATUS_OK);
    }
    // The camera's lock before the configuration's.
    const NLX_MacAddress own = camera->GetMacAddress();
    NLX_DeviceProperties& properties = *camera->GetDeviceProperties();
    // Held until the function returns, as the access control and the video part below are both
    // reached through the properties.
    NLX_LockObject hold(properties.GetLock());
    // Gives the access control an identity made from the MAC address. The tests tell one device's
    // configuration from another's by it.
    EXPECT_EQ(properties.GetAccessControl()->FillIdentityDefaults(own, L""), NLX_STATUS_OK);
    NLX_DevicePropertiesVideo& video = *properties.GetVideo();
    // An overlay that exists already is kept; the reset is there only so that AddObject has
    // something to add to.
    if (video.GetOverlay() == nullptr) {
        EXPECT_EQ(video.ResetOverlay(), NLX_STATUS_OK);
    }
    // The objects are plain texts without content, since the tests compare only their number.
    for (size_t i = 0; i < overlayObjects; ++i)
        EXPECT_EQ(video.GetOverlay()->AddObject(std::make_unique<NLX_VideoOverlayObjectText>()),
                  NLX_STATUS_OK);
    return camera;
}

// Takes the properties' lock itself, so call it without holding that lock. No overlay and an empty
// overlay both give 0.
size_t OverlayObjects(NLX_Camera& camera) {
    NLX_DeviceProperties& properties = *camera.GetDeviceProperties();
    NLX_LockObject hold(properties.GetLock());
    const NLX_DevicePropertiesVideoOverlay* overlay = properties.GetVideo()->GetOverlay();
    return overlay ? overlay->GetObjectCount() : 0;
}

// Returns a copy made under the lock, which stays valid after the camera has been closed.
std::wstring AccessId(NLX_Camera& camera) {
    NLX_DeviceProperties& properties = *camera.GetDeviceProperties();
    NLX_LockObject hold(properties.GetLock());
    return properties.GetAccessControl()->GetAuthDeviceId();
}

// The application base over the fixture's model; the program log it makes
// gives way to the test's.
class TestApp : public NLX_AppBaseUI {
  public:
    TestApp(NLX_Log& keep, std::unique_ptr<NLX_QuendrelModel> model) {
        // The base class has made its own log by now. Putting the fixture's log back lets
        // log.Contains see what the model writes.
        NLX_Log::SetInstance(&keep);
        m_model = std::move(model);
    }
    // Shuts the model down while the object still owns it, before the base class's members are
    // destroyed.
    ~TestApp() override { m_model->Shutdown(); }
};

// The fixture's model moves into the application, so that file commands and direct calls work on
// the same one. From then on the inherited model pointer is null, and tests have to use raw. The
// scripted dialogs and boxes must be given their answers before the command that asks for them.
class ModelConfigurationTest : public nlx_test::ModelTest {
  protected:
    ModelConfigurationTest() {
        // The boxes take their wording from this table, and the tests compare the English text.
        NLX_RegisterStringTable(NLX_QuendrelStringTable());
        // Has to be read before the move in the next statement empties the pointer.
        raw = model.get();
        app = std::make_unique<TestApp>(log, std::move(model));
    }
    ~ModelConfigurationTest() override {
        // The sink belongs to the base fixture and the model now to the application, so the sink
        // is taken off here, while the model still exists.
        for (NLX_ModelEventSource* source : SourcesOf(*raw)) source->RemoveSink(&sink);
        app.reset();
        NLX_RegisterStringTable({});
    }
    std::vector<NLX_ModelEventSource*> SourcesOf(NLX_QuendrelModel& m) {
        return {&NLX_GetEventSource(m), &m.GetSettingEventSource()};
    }
    // Ownership passes to the model, so the plain pointer is taken first. The device is also
    // selected, because the application's commands work on the current one.
    NLX_Camera* Open(std::unique_ptr<NLX_Camera> camera) {
        NLX_Camera* device = camera.get();
        EXPECT_EQ(raw->AddDevice(std::move(camera)), NLX_STATUS_OK);
        EXPECT_EQ(raw->SetCurrentDevice(device), NLX_STATUS_OK);
        return device;
    }
    // Widens the path byte by byte, which holds for ASCII names.
    std::wstring File(const std::string& name) const {
        const std::string path = data / name;
        return std::wstring(path.begin(), path.end());
    }
    static std::string Narrow(const std::wstring& text) { return nlx_test::Narrow(text); }
    static void ExpectWellFormed(const std::wstring& path) {
        NLX_REQUIRE_PROGRAM("xmllint", "libxml2-utils");
        std::string output;
        // With --noout xmllint prints nothing but errors and exits with 0 only if the file parses,
        // so its output goes into the failure message.
        EXPECT_EQ(nlx_test::RunProgram({"xmllint", "--noout", Narrow(path)}, &output), 0)
            << Narrow(path) << output;
    }
    // Each device has a folder named after its MAC address inside the application's device folder,
    // and the backup lies in it under a fixed name.
    std::wstring BackupPath(const std::wstring& mac) {
        NLX_FilePath folder;
        EXPECT_EQ(folder.SetToSubfolder(NLX_FOLDER_APP_DATA, NLX_DEVICE_FOLDER), NLX_STATUS_OK);
        folder.AppendFolder(mac);
        folder.AppendFileName(NLX_BACKUP_CONFIG_FILE);
        return folder;
    }

    NLX_QuendrelModel* raw = nullptr;
    std::unique_ptr<TestApp> app;
    nlx_test::ScriptedFileDialogs dialogs;
    nlx_test::ScriptedMessageBoxes boxes;
};

TEST_F(ModelConfigurationTest, TheDialogsProposeTheDevicesFileNameWithTheKindsExtension) {
    NLX_Camera* device = Open(MakerCamera(L"00-11-22-33-44-55"));
    const struct {
        const wchar_t* name;
        int32_t kind;
        const wchar_t* proposed;
        const wchar_t* extension;
        int filterIndex;
    } cases[] = {
        {L"Mast 4.kvxcfg", NLX_CONFIG_KIND_OVERLAY, L"Mast 4.kvxoverlay", L"kvxoverlay", 2},
        {L"Mast4", NLX_CONFIG_KIND_OVERLAY, L"Mast4.kvxoverlay", L"kvxoverlay", 2},
        {L"/sites/a.b/Mast", NLX_CONFIG_KIND_STREAMS, L"/sites/a.b/Mast.kvxstreams", L"kvxstreams",
         5},
        {L"Mast 4.kvxcfg", NLX_CONFIG_KIND_WHOLE, L"Mast 4.kvxcfg", L"kvxcfg", 1},
    };
    for (const auto& c : cases) {
        // The last row leaves "Mast 4.kvxcfg" as the device's name, and the checks after the loop
        // build on it.
        ASSERT_EQ(raw->SetConfigFileName(device, c.name), NLX_STATUS_OK);
        ui::FileDialogRequest request;
        ASSERT_TRUE(app->GetFileDialogSettings(c.kind, request));
        EXPECT_EQ(request.fileName, c.proposed);
        EXPECT_EQ(request.defaultExtension, c.extension);
        EXPECT_EQ(request.filterIndex, c.filterIndex);
        // The filter list starts the same for every kind; only filterIndex, which counts from 1,
        // picks the entry. Comparing rfind from position 0 with 0 is a test for the prefix.
        EXPECT_EQ(request.filter.rfind(L"Device Configuration (*.kvxcfg)|*.kvxcfg|", 0), 0u);
    }
    // Proposing other extensions has not touched the name stored for the device.
    EXPECT_EQ(*raw->GetConfigFileName(device), L"Mast 4.kvxcfg");
    // The save command proposes it; cancelled, nothing is written.
    dialogs.Choose(L"");
    app->SaveConfigurationFile(NLX_CONFIG_KIND_OVERLAY);
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_TRUE(dialogs.Shown()[0].save);
    EXPECT_EQ(dialogs.Shown()[0].fileName, L"Mast 4.kvxoverlay");
    EXPECT_TRUE(boxes.Shown().empty());
    raw->SetCurrentDevice(nullptr);
    ui::FileDialogRequest none;
    // The proposal is made from the current device, so without one there is no dialog to set up.
    EXPECT_FALSE(app->GetFileDialogSettings(NLX_CONFIG_KIND_WHOLE, none));
}

TEST_F(ModelConfigurationTest, ATasksFileOpenedAsConfigurationReplacesOnlyTheTasks) {
    // Written from one device, opened on another through "Open Configuration".
    NLX_Camera* source = Open(MakerCamera(L"00-11-22-33-44-01"));
    {
        // The block ends the lock before the save command runs, which has to read the same
        // properties.
        NLX_DeviceProperties& properties = *source->GetDeviceProperties();
        NLX_LockObject hold(properties.GetLock());
        ASSERT_EQ(properties.GetBehavior()->CreatePeriodicPtzInitTask(true, L"01:00:00"),
                  NLX_STATUS_OK);
    }
    const std::wstring tasks = File("night.kvxtasks");
    dialogs.Choose(tasks);
    app->SaveConfigurationFile(NLX_CONFIG_KIND_TASKS);
    ExpectWellFormed(tasks);
    // Saving only a part does not rename the device's configuration; it keeps the default name.
    EXPECT_EQ(*raw->GetConfigFileName(source), L"DeviceConfiguration.kvxcfg");
    ASSERT_EQ(raw->CloseDevice(source), NLX_STATUS_OK);

    // The target gets two overlay objects, which the source lacks, so a load that replaced more
    // than the tasks would show.
    NLX_Camera* target = Open(MakerCamera(L"00-11-22-33-44-02", 2));
    // Cleared before both attempts, so the single event expected at the end also shows that the
    // one answered No fired nothing.
    sink.events.clear();
    // The changed device asks first; No keeps it as it is.
    boxes.Answer(NLX_IDNO);
    app->OpenConfigurationFile(NLX_CONFIG_KIND_WHOLE, false, nullptr);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text,
              L"The device's properties have changed.  Are you sure you want to open a new file?");
    // No is the default button, so that pressing Enter does not discard the changes.
    EXPECT_EQ(boxes.Shown()[0].style, NLX_MB_YESNO | NLX_MB_ICONQUESTION | NLX_MB_DEFBUTTON2);
    // Still only the save dialog: the question comes before the file dialog, and No ends the
    // command there.
    EXPECT_EQ(dialogs.Shown().size(), 1u);
    boxes.Answer(NLX_IDYES);
    dialogs.Choose(tasks);
    // The kind asked for is the whole configuration, yet the file holds only tasks. What the
    // document contains decides what is replaced.
    app->OpenConfigurationFile(NLX_CONFIG_KIND_WHOLE, false, nullptr);
    {
        NLX_DeviceProperties& properties = *target->GetDeviceProperties();
        NLX_LockObject hold(properties.GetLock());
        EXPECT_NE(properties.GetBehavior()->FindPeriodicPtzInitTask(), nullptr);
    }
    EXPECT_EQ(OverlayObjects(*target), 2u);
    EXPECT_EQ(sink.Settings(), std::vector<int32_t>{NLX_MODEL_SETTING_CONFIGURATION});
    EXPECT_EQ(*raw->GetConfigFileName(target), L"DeviceConfiguration.kvxcfg");
    // The question was shown twice and no report came, since a tasks file brings no foreign access
    // control with it.
    EXPECT_EQ(boxes.Shown().size(), 2u);
    ASSERT_EQ(dialogs.Shown().size(), 2u);
    EXPECT_FALSE(dialogs.Shown()[1].save);
}

TEST_F(ModelConfigurationTest, AnotherDevicesAccessControlIsKeptOutAndReported) {
    NLX_Camera* other = Open(MakerCamera(L"00-11-22-33-44-0a"));
    const std::wstring whole = File("other.kvxcfg");
    dialogs.Choose(whole);
    app->SaveConfigurationFile(NLX_CONFIG_KIND_WHOLE);
    ExpectWellFormed(whole);
    // Saving the whole configuration, unlike a part, makes the chosen file the device's
    // configuration name.
    EXPECT_EQ(*raw->GetConfigFileName(other), whole);
    // Read before the device is closed, since the camera is destroyed with it.
    const std::wstring otherId = AccessId(*other);
    ASSERT_EQ(raw->CloseDevice(other), NLX_STATUS_OK);

    NLX_Camera* device = Open(MakerCamera(L"00-11-22-33-44-0b"));
    const std::wstring ownId = AccessId(*device);
    // If both identities were the same, the check that the device kept its own would prove
    // nothing.
    ASSERT_NE(ownId, otherId);
    // Answers the question about changed properties; the report about access control then follows
    // as the second box.
    boxes.Answer(NLX_IDYES);
    dialogs.Choose(whole);
    app->OpenConfigurationFile(NLX_CONFIG_KIND_WHOLE, false, nullptr);
    EXPECT_EQ(AccessId(*device), ownId);
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[1].text.rfind(L"The specified configuration contained Access Control "
                                          L"information from a different device.",
                                          0),
              0u);
    // The load counts as done although the access control was left out, so the device takes the
    // file's name.
    EXPECT_EQ(*raw->GetConfigFileName(device), whole);

    // Quiet, and for the device's own file, nothing is shown.
    std::string document;
    ASSERT_EQ(NLX_ReadConfigFileBytes(whole, document), NLX_STATUS_OK);
    // The true argument asks for quiet: the foreign access control is still kept out, but no box
    // reports it.
    EXPECT_EQ(raw->ApplyConfiguration(device, document, NLX_CONFIG_KIND_WHOLE, true, nullptr),
              NLX_STATUS_OK);
    EXPECT_EQ(AccessId(*device), ownId);
    const std::wstring own = File("own.kvxcfg");
    ASSERT_EQ(raw->WriteConfiguration(device, own, NLX_CONFIG_KIND_WHOLE), NLX_STATUS_OK);
    ExpectWellFormed(own);
    ASSERT_EQ(NLX_ReadConfigFileBytes(own, document), NLX_STATUS_OK);
    // Not quiet this time, but the file carries the device's own identity, so there is nothing to
    // report and the count of boxes stays at 2.
    EXPECT_EQ(raw->ApplyConfiguration(device, document, NLX_CONFIG_KIND_WHOLE, false, nullptr),
              NLX_STATUS_OK);
    EXPECT_EQ(boxes.Shown().size(), 2u);
}

// Templates of one device applied to another: a streams template keeps the
// overlay, an access-control template of another device is refused.
TEST_F(ModelConfigurationTest, TemplatesKeepTheOverlayAndTheAccessControlOfTheDevice) {
    NLX_Camera* source = Open(MakerCamera(L"00-11-22-33-44-21"));
    const std::wstring streams = File("s.kvxstreams");
    const std::wstring access = File("a.kvxaccess");
    ASSERT_EQ(raw->WriteConfiguration(source, streams, NLX_CONFIG_KIND_STREAMS), NLX_STATUS_OK);
    ASSERT_EQ(raw->WriteConfiguration(source, access, NLX_CONFIG_KIND_ACCESS), NLX_STATUS_OK);
    ExpectWellFormed(streams);
    ExpectWellFormed(access);
    ASSERT_EQ(raw->CloseDevice(source), NLX_STATUS_OK);

    NLX_Camera* device = Open(MakerCamera(L"00-11-22-33-44-22", 2));
    const std::wstring ownId = AccessId(*device);
    std::string document;
    ASSERT_EQ(NLX_ReadConfigFileBytes(streams, document), NLX_STATUS_OK);
    // A streams template carries no access control, so even a call that is not quiet shows no box.
    EXPECT_EQ(raw->ApplyConfiguration(device, document, NLX_CONFIG_KIND_STREAMS, false, nullptr),
              NLX_STATUS_OK);
    EXPECT_EQ(OverlayObjects(*device), 2u);
    EXPECT_TRUE(boxes.Shown().empty());
    ASSERT_EQ(NLX_ReadConfigFileBytes(access, document), NLX_STATUS_OK);
    // The refusal is no error: the status is OK, and only the box and the unchanged identity tell
    // of it.
    EXPECT_EQ(raw->ApplyConfiguration(device, document, NLX_CONFIG_KIND_ACCESS, false, nullptr),
              NLX_STATUS_OK);
    EXPECT_EQ(AccessId(*device), ownId);
    EXPECT_EQ(boxes.Shown().size(), 1u);
}

TEST_F(ModelConfigurationTest, ANewConfigurationKeepsOnlyTheRefreshState) {
    NLX_Camera* device = Open(MakerCamera(L"00-11-22-33-44-31", 2));
    ASSERT_EQ(raw->SetConfigFileName(device, L"/sites/mast.kvxcfg"), NLX_STATUS_OK);
    NLX_DeviceProperties& properties = *device->GetDeviceProperties();
    {
        NLX_LockObject hold(properties.GetLock());
        properties.SetPropertiesRead(3);
        properties.SetDeviceName(L"Mast");
    }
    sink.events.clear();
    // The sink given here is left out when the change is announced, so the one that asked does not
    // hear of its own action.
    EXPECT_EQ(raw->NewConfiguration(device, &sink), NLX_STATUS_OK);
    EXPECT_TRUE(sink.Settings().empty()) << "the excepted sink";
    // The name becomes empty and does not go back to the default that a newly opened device has.
    EXPECT_EQ(*raw->GetConfigFileName(device), L"");
    // OverlayObjects takes the lock itself, so it is called before this scope takes it for the
    // checks below.
    EXPECT_EQ(OverlayObjects(*device), 0u);
    NLX_LockObject hold(properties.GetLock());
    // The value 3 set before is the only one of the three to survive; the name and the overlay are
    // gone.
    EXPECT_EQ(properties.GetPropertiesRead(), 3);
    EXPECT_EQ(properties.GetDeviceName(), L"");
}

TEST_F(ModelConfigurationTest, AFileThatIsNoConfigurationShowsTheLoadErrorBox) {
    log.ExpectErrors();
    Open(MakerCamera(L"00-11-22-33-44-0c"));
    const std::wstring bad = File("bad.kvxcfg");
    // Well-formed XML with a foreign root element, so that the refusal is about the format and not
    // about the XML.
    ASSERT_EQ(NLX_BufferDiskFile::WriteTextFileContent(bad, "<other/>"), NLX_STATUS_OK);
    boxes.Answer(NLX_IDYES);
    dialogs.Choose(bad);
    app->OpenConfigurationFile(NLX_CONFIG_KIND_WHOLE, false, nullptr);
    ASSERT_EQ(boxes.Shown().size(), 2u);
    // The box ends with the status's name, after a blank line.
    EXPECT_EQ(boxes.Shown()[1].text,
              L"An error occurred while loading the device configuration:\n\n"
              L"NLX_STATUS_FILE_INVALID_FORMAT");
    // Cancelled, nothing happens.
    dialogs.Choose(L"");
    app->SaveConfigurationFile(NLX_CONFIG_KIND_WHOLE);
    EXPECT_EQ(boxes.Shown().size(), 2u);
}

TEST_F(ModelConfigurationTest, TheBackupIsPrivateAndItsOverlayComesBackOnConnecting) {
    const std::wstring mac = L"00-11-22-33-44-66";
    NLX_Camera* device = Open(MakerCamera(mac, 3));
    ASSERT_EQ(raw->SaveBackupIfSupported(device), NLX_STATUS_OK);
    const std::wstring backup = BackupPath(mac);
    struct stat info {};
    ASSERT_EQ(::stat(Narrow(backup).c_str(), &info), 0);
    // The mask leaves the permission bits: the owner may read and write the file, and nobody else
    // has access. The folder adds only the search bit that its owner needs.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(std::filesystem::path(Narrow(backup)).parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ExpectWellFormed(backup);
    EXPECT_TRUE(log.Contains(L"DevCfg - Saving backup configuration for device '"));
    EXPECT_TRUE(log.Contains(L"DevCfg - Done saving backup configuration"));
    // Loaded whole, it gives the properties back.
    NLX_DeviceProperties& properties = *device->GetDeviceProperties();
    {
        NLX_LockObject hold(properties.GetLock());
        // Changed after the backup was saved. The name was empty then, so getting the empty name
        // back proves that the backup was loaded.
        properties.SetDeviceName(L"Changed");
    }
    EXPECT_EQ(raw->GetLocalStorage().LoadBackup(*device, true), NLX_STATUS_OK);
    {
        NLX_LockObject hold(properties.GetLock());
        EXPECT_EQ(properties.GetDeviceName(), L"");
    }
    ASSERT_EQ(raw->CloseDevice(device), NLX_STATUS_OK);

    // The same device connects again with an empty overlay.
    log.ExpectErrors();  // no transport
    // Built without overlay objects, so the three counted after the connection can only come from
    // the backup.
    auto again = MakerCamera(mac);
    // Read before the move, because CompleteConnection takes the camera over.
    NLX_Camera* connected = again.get();
    raw->CompleteConnection(std::move(again));
    EXPECT_EQ(OverlayObjects(*connected), 3u);
    EXPECT_TRUE(log.Contains(L"DevCfg - Done loading backup configuration"));
}

TEST_F(ModelConfigurationTest, ABackupThatFailsToWriteKeepsThePreviousOne) {
    log.ExpectErrors();
    const std::wstring mac = L"00-11-22-33-44-88";
    auto camera = MakerCamera<FailingCamera>(mac, 2);
    // Kept with its own type, as Open returns a plain NLX_Camera through which failWrite cannot be
    // reached.
    FailingCamera* device = camera.get();
    Open(std::move(camera));
    ASSERT_EQ(raw->SaveBackupIfSupported(device), NLX_STATUS_OK);
    std::string before;
    ASSERT_EQ(NLX_ReadConfigFileBytes(BackupPath(mac), before), NLX_STATUS_OK);
    device->failWrite = true;
    EXPECT_EQ(raw->SaveBackupIfSupported(device), NLX_STATUS_INTERNAL_ERROR);
    std::string after;
    ASSERT_EQ(NLX_ReadConfigFileBytes(BackupPath(mac), after), NLX_STATUS_OK);
    // Compared byte for byte: a save that emptied the old file before the new one was complete
    // would fail here.
    EXPECT_EQ(after, before);
}

TEST_F(ModelConfigurationTest, ABackupWithoutOverlayIsLoggedAndNoMacWritesNothing) {
    log.ExpectErrors();
    const std::wstring mac = L"00-11-22-33-44-77";
    NLX_Camera* device = Open(MakerCamera(mac, 1));
    ASSERT_EQ(raw->SaveBackupIfSupported(device), NLX_STATUS_OK);
    // A backup with the video element gone.
    std::string document;
    ASSERT_EQ(NLX_ReadConfigFileBytes(BackupPath(mac), document), NLX_STATUS_OK);
    const size_t start = document.find("<overlay");
    const size_t end = document.find("</overlay>");
    // Without these checks a missing tag would give npos, and erase would throw or cut in the
    // wrong place.
    ASSERT_NE(start, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    // The end position is where the closing tag begins, so the tag's ten characters are added to
    // cut it out as well.
    document.erase(start, end + std::string("</overlay>").size() - start);
    ASSERT_EQ(NLX_BufferDiskFile::WriteTextFileContent(BackupPath(mac), document), NLX_STATUS_OK);
    // The false argument asks for the overlay alone, so a backup lacking one fails even though the
    // rest is there.
    EXPECT_EQ(raw->GetLocalStorage().LoadBackup(*device, false), NLX_STATUS_OPERATION_FAILED);
    EXPECT_TRUE(
        log.Contains(L"DevCfg - The backup configuration for the device does not contain "
                     L"an overlay section"));
    // The failed load has not cleared the overlay that the device already had.
    EXPECT_EQ(OverlayObjects(*device), 1u);
    ASSERT_EQ(raw->CloseDevice(device), NLX_STATUS_OK);
    // The connection goes on.
    auto again = MakerCamera(mac);
    NLX_Camera* connected = again.get();
    raw->CompleteConnection(std::move(again));
    // A backup without an overlay does not stop the connection: the camera becomes the current
    // device all the same.
    EXPECT_EQ(raw->GetCamera(), connected);

    NLX_Camera* anonymous = Open(MakerCamera(L""));
    // Going up twice from the backup file leads past its MAC folder to the folder that holds one
    // entry per device. Its entries are counted before and after, so a folder made for the
    // nameless device would show.
    const size_t before = std::distance(
        std::filesystem::directory_iterator(
            std::filesystem::path(Narrow(BackupPath(mac))).parent_path().parent_path()),
        std::filesystem::directory_iterator());
    // Without a MAC address there is no folder to use. Saving and loading both skip the work and
    // report success.
    EXPECT_EQ(raw->SaveBackupIfSupported(anonymous), NLX_STATUS_OK);
    EXPECT_EQ(raw->GetLocalStorage().LoadBackup(*anonymous, true), NLX_STATUS_OK);
    const size_t after = std::distance(
        std::filesystem::directory_iterator(
            std::filesystem::path(Narrow(BackupPath(mac))).parent_path().parent_path()),
        std::filesystem::directory_iterator());
    EXPECT_EQ(after, before);
}

}  // namespace
