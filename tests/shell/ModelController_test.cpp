// The model controller on simulation cameras without a link: selections and
// their events, the video around reboots and the stream steps, reservations,
// the install checks with images made here, the install file search and the
// hidden modes.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "ModelTestSupport.h"
#include "camera/CameraGlobalOption.h"
#include "camera/CameraTypes.h"
#include "core/SettingsProfile.h"
#include "core/SettingsQuendrel.h"
#include "core/UIServices.h"
#include "core/UserTexts.h"
#include "deviceprops/DevicePropertiesVideo.h"
#include "deviceprops/DevicePropertiesVideoStreaming.h"
#include "flash-image/FlashImage.h"
#include "quendrel/shell/ModelController.h"
#include "support/WorkerDrain.h"
#include "support/gui/GuiTest.h"

namespace {

// Stands in for the model's video and records what an install would send.
class TestController : public NLX_ModelController {
  public:
    // Keeps the type ids in the order of the parameters and sends nothing. The reservation handle
    // is left as it came, so installs through this class say nothing about reservations; one test
    // calls the base method by its qualified name for that.
    NLX_Status StartInstall(NLX_Camera*, NLX_SoftwareInstallParameters& parameters,
                            NLX_ModelEventSink*, NLX_DeviceReservation&) override {
        std::vector<int32_t> types;
        for (size_t i = 0; i < parameters.GetFileCount(); ++i) {
            int32_t type = 0;
            parameters.GetFileType(i, type);
            types.push_back(type);
        }
        installs.push_back(types);
        return NLX_STATUS_OK;
    }
    // Reported by GetVideoState as the test set it. SetVideoState does not change it, so after a
    // stop request the video still looks as if it were running.
    int32_t videoState = -1;
    std::vector<int32_t> videoRequests;
    std::vector<std::vector<int32_t>> installs;

  protected:
    NLX_Status GetVideoState(NLX_Camera*, int32_t& state) override {
        state = videoState;
        return NLX_STATUS_OK;
    }
    // Records the request without acting on it: in these tests 0 stops the video and 1 starts it.
    NLX_Status SetVideoState(NLX_Camera*, int32_t request) override {
        videoRequests.push_back(request);
        return NLX_STATUS_OK;
    }
};

// Widens byte by byte, which is right for ASCII text such as the paths and names used here, but
// not for multi-byte characters.
std::wstring Wide(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

// Takes the expected text from the string table by its id, so the tests don't repeat the wording
// of the messages.
std::wstring Text(int32_t id) {
    std::wstring text;
    NLX_LoadStringResource(id, text);
    return text;
}

// Minor and build are fixed at 0, so versions made here differ by major number and date. The
// result of the parse is not checked, which lets a test pass an empty date.
NLX_Version DatedVersion(int32_t major, const wchar_t* date) {
    NLX_Version version;
    version.major = major;
    version.minor = 0;
    version.build = 0;
    version.date.Parse(date, std::wcslen(date), NLX_FORMAT_DATE_TIME);
    return version;
}

// A flash image carrying one file of the type id, made for the model.
void WriteImage(const std::filesystem::path& path, uint32_t fileTypeId, int32_t model) {
    // An ASSERT in this helper returns from the helper alone; the calling test is marked as failed
    // but carries on.
    NLX_FlashImageFile image;
    auto payload = std::make_unique<NLX_BufferRam>();
    uint32_t count = 4;
    payload->Write("data", count);
    ASSERT_EQ(image.AddFile(std::move(payload), fileTypeId, "File"), NLX_STATUS_OK);
    // The model is stored as a hardware filter item of the header. An install compares the image
    // with the camera by it, which is how a test makes an image for the wrong model.
    image.GetHeader().items.push_back({NLX_FLASH_ITEM_HARDWARE_FILTER, NLX_Variant(model)});
    NLX_BufferRam out;
    NLX_DataEncodingBinaryDefault encoding;
    ASSERT_EQ(image.Write(out, encoding), NLX_STATUS_OK);
    uint32_t size = 0;
    out.GetReadAvailable(size);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(out.GetData()), size);
}

// Base members provide the model, the sink, the log and the data folder. The controller is the
// recording subclass, so an install gets as far as the list of file types. Settings, developer
// mode and the bus address are global to the process, so the destructor puts them back for the
// next test.
class ModelControllerTest : public nlx_test::ModelTest {
  protected:
    ModelControllerTest() : profile(L"KVX", L"Quendrel", config.Path()), settings(&profile) {
        NLX_SettingsQuendrel::SetInstance(&settings);
        // No test reaches the machine's own system bus.
        const std::string none = "unix:path=" + data.Path().string() + "/no-bus";
        // The path names a socket that nothing creates, so a connection to the bus fails. setenv
        // copies the text, so the local string may go out of scope.
        setenv("DBUS_SYSTEM_BUS_ADDRESS", none.c_str(), 1);
        controller.SetModel(model.get());
        camera = AddCamera();
        NLX_SetGlobalOption(NLX_GLOBAL_OPTION_DEVELOPER_MODE, false);
    }
    ~ModelControllerTest() override {
        // The body of the destructor runs before the members are destroyed, so the model shuts
        // down while the controller and the settings still exist.
        model->Shutdown();
        NLX_SettingsQuendrel::SetInstance(nullptr);
        NLX_SetGlobalOption(NLX_GLOBAL_OPTION_DEVELOPER_MODE, false);
        unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    }
    // Gives direct access to the record, whose Reserve takes two more values than the
    // controller's.
    NLX_DeviceRecord& Record() {
        NLX_DeviceRecord* record = nullptr;
        EXPECT_EQ(model->GetDeviceRecord(camera, record), NLX_STATUS_OK);
        return *record;
    }
    std::pair<int32_t, bool> Stream() {
        // Starts at -2 because -1 is a real answer, no selection; an index the controller didn't
        // write would show up as -2.
        int32_t index = -2;
        bool flag = false;
        controller.GetSelectedVideoStream(camera, index, flag);
        return {index, flag};
    }
    // The three model-9 images of the built-in set, in a "Firmware" folder.
    void MakeFirmware(int32_t kernelModel = 9) {
        // With the default argument the three images are for model 9. Another kernelModel spoils
        // the kernel image alone, which is enough to have the whole set refused.
        const std::filesystem::path firmware = std::filesystem::path(program.Path()) / "Firmware";
        std::filesystem::create_directories(firmware);
        WriteImage(firmware / "BootLoader.kvxsw", NLX_KMFTID_UBOOT, 9);
        WriteImage(firmware / "Application.kvxsw", NLX_KMFTID_RAM_DISK, 9);
        WriteImage(firmware / "Kernel.kvxsw", NLX_KMFTID_UIMAGE, kernelModel);
        controller.SetProgramFolder(Wide(program.Path()));
    }
    // Dates that a chosen file is accepted with. A boot loader dated 2010 is turned away in a test
    // below, 2012 passes.
    void DateVersions() {
        camera->SetDeviceVersion(NLX_MessageDevice::kBootLoader,
                                 DatedVersion(1, L"2012/01/01 00:00:00"), false);
        camera->SetDeviceVersion(NLX_MessageDevice::kConfiguration,
                                 DatedVersion(1, L"2012/01/01 00:00:00"), false);
    }
    NLX_Status Install(const NLX_SoftwareInstallRequest& request) {
        NLX_DeviceReservation handle = 0;
        return controller.InstallSoftware(camera, request, nullptr, handle);
    }

    // The order of the members matters: the profile is built from the path of config, and the
    // settings from the profile.
    nlx_test::TempFolder config;
    nlx_test::TempFolder program;
    NLX_SettingsProfile profile;
    NLX_SettingsQuendrel settings;
    nlx_test::ScriptedMessageBoxes boxes;
    TestController controller;
    nlx_test::ShellCamera* camera = nullptr;
};

TEST_F(ModelControllerTest, SelectionsFireTheirSettingToAllButTheOriginator) {
    nlx_test::RecordingSink originator;
    // Two sinks listen now, the fixture's and this one. Each setter below names this one as
    // originator, so the event must reach the fixture's sink alone.
    model->GetSettingEventSource().AddSink(&originator);
    const struct {
        std::function<NLX_Status()> set;
        int32_t setting;
    } cases[] = {
        {[&] { return controller.SetSelectedTour(camera, 0, &originator); }, 1},
        {[&] { return controller.SetSelectedPreset(camera, 3, &originator); }, 2},
        {[&] { return controller.SetSelectedVideoStream(camera, 1, true, &originator); }, 7},
        {[&] { return controller.SetLabelDisplay(camera, 4, 5, &originator); }, 8},
    };
    for (const auto& c : cases) {
        // Emptied for each case, so the comparison shows exactly one event with the setting of
        // that case.
        sink.events.clear();
        EXPECT_EQ(c.set(), NLX_STATUS_OK);
        EXPECT_EQ(sink.Settings(), std::vector<int32_t>{c.setting});
    }
    EXPECT_TRUE(originator.events.empty());
    int32_t value = 0;
    controller.GetSelectedPreset(camera, value);
    EXPECT_EQ(value, 3);
    int32_t first = 0;
    int32_t second = 0;
    controller.GetLabelDisplay(camera, first, second);
    EXPECT_EQ(std::make_pair(first, second), std::make_pair(4, 5));
    EXPECT_EQ(Stream(), std::make_pair(1, true));
    // The originator is a local object and the model outlives it, so it has to be taken out before
    // the test returns.
    model->GetSettingEventSource().RemoveSink(&originator);
}

TEST_F(ModelControllerTest, PresetsAndToursNeedTheFeatureAndASelection) {
    model->SetCurrentDevice(camera);
    controller.SetSelectedPreset(camera, 2, nullptr);
    controller.SetSelectedTour(camera, 1, nullptr);
    // A device and both selections are set but the features are off, so a selection alone is not
    // enough. At the end the preset selection goes to -1 with its feature still on, which shows
    // that the feature alone isn't enough either.
    EXPECT_FALSE(controller.CanUsePresets());
    EXPECT_FALSE(controller.CanUseTours());
    camera->SetFeature(13, true);
    camera->SetFeature(14, true);
    EXPECT_TRUE(controller.CanUsePresets());
    EXPECT_TRUE(controller.CanUseTours());
    controller.SetSelectedPreset(camera, -1, nullptr);
    EXPECT_FALSE(controller.CanUsePresets());
}

// Eight tours: the sixth and later rows are the record's too.
TEST_F(ModelControllerTest, DeletingATourBeyondTheFifthEmptiesItsRow) {
    log.ExpectErrors();  // the device has no link
    camera->SetTours(8, 4);
    camera->SetTourPoint(6, 0, 3, 10);
    model->SetCurrentDevice(camera);
    ASSERT_EQ(controller.SetSelectedTour(camera, 6, nullptr), NLX_STATUS_OK);
    int32_t count = 0;
    controller.GetTourPointCount(camera, 6, count);
    // Makes sure there is a point to lose; otherwise the 0 after the delete would prove nothing.
    ASSERT_EQ(count, 1);
    // The status is not compared, as there is no link to carry the delete to the device. What
    // counts is that the row in the record is emptied.
    controller.DeleteSelectedTour();
    controller.GetTourPointCount(camera, 6, count);
    EXPECT_EQ(count, 0);
    // A row the record does not have is refused before the device is asked.
    controller.SetSelectedTour(camera, 8, nullptr);
    // Eight tours have the indexes 0 to 7, so 8 is the first one outside. Selecting it is
    // accepted; the refusal comes from the delete, with a box that begins with string 241.
    EXPECT_EQ(controller.DeleteSelectedTour(), NLX_STATUS_INVALID_PARAMETER);
    ASSERT_FALSE(boxes.Shown().empty());
    EXPECT_EQ(boxes.Shown().back().text.rfind(Text(241), 0), 0u);
}

TEST_F(ModelControllerTest, StreamStepsVisitATransmitModeOneStreamTwice) {
    NLX_DevicePropertiesVideo* video = camera->GetVideoProperties();
    ASSERT_NE(video, nullptr);
    {
        // The streams are added under the lock of the properties. The block ends before the
        // controller takes its steps, so the lock is free again by then.
        NLX_LockObject hold(video->GetLock());
        for (int32_t i = 0; i < 3; ++i) {
            NLX_DevicePropertiesVideoStreaming* stream = nullptr;
            ASSERT_EQ(video->AddStream(NLX_VIDEO_CODEC_H264, stream), NLX_STATUS_OK);
            // Stream 1, the middle one, gets transmit mode 1; its neighbours keep mode 0.
            stream->SetTransmitMode(i == 1 ? 1 : 0);
        }
    }
    controller.SetSelectedVideoStream(camera, -1, false, nullptr);
    std::vector<std::pair<int32_t, bool>> seen;
    // Three streams take four steps from no selection: 0, then 1 twice, first with the flag off
    // and then on, then 2.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(controller.SelectNextVideoStream(camera), NLX_STATUS_OK);
        seen.push_back(Stream());
    }
    EXPECT_EQ(seen, (std::vector<std::pair<int32_t, bool>>{
                        {0, false}, {1, false}, {1, true}, {2, false}}));
    // Past the last nothing is stored.
    controller.SelectNextVideoStream(camera);
    EXPECT_EQ(Stream(), std::make_pair(2, false));
    seen.clear();
    // The way back mirrors the way forward: from 2 the flagged visit of stream 1 comes first, then
    // the plain one, then 0.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(controller.SelectPreviousVideoStream(camera), NLX_STATUS_OK);
        seen.push_back(Stream());
    }
    EXPECT_EQ(seen, (std::vector<std::pair<int32_t, bool>>{{1, true}, {1, false}, {0, false}}));
    // The model's own streams, from none.
    EXPECT_EQ(video->GetNextStreamIndex(-1), 0);
    // From no stream the step back lands on the last one, 2, while from the first stream it leads
    // to none, -1. The step back therefore doesn't wrap directly from 0 to 2.
    EXPECT_EQ(video->GetPreviousStreamIndex(-1), 2);
    EXPECT_EQ(video->GetPreviousStreamIndex(0), -1);
}

TEST_F(ModelControllerTest, AReportOfARebootStopsRunningVideoOnceAndItsEndRestartsIt) {
    controller.videoState = 5;
    controller.UpdateFileTransferState(camera, NLX_STATUS_OK, 8, 0, 120);
    // State 8 with a progress of 120 leaves the video alone; the same state with 40 stops it.
    EXPECT_TRUE(controller.videoRequests.empty());
    controller.UpdateFileTransferState(camera, NLX_STATUS_OK, 8, 0, 40);
    controller.UpdateFileTransferState(camera, NLX_STATUS_OK, 8, 0, 40);
    // Two equal reports give one stop. The video state still reads 5 at the second one, so it is
    // the model's mark of a stopped video that prevents another request.
    EXPECT_EQ(controller.videoRequests, std::vector<int32_t>{0});
    EXPECT_TRUE(model->IsVideoStoppedForReboot(camera));
    EXPECT_TRUE(log.Contains(L"Controller - Stopping video during reboot"));

    // Mode 0 is the normal mode. With it, state 10, the end of the transfer, sends the start
    // request and clears the mark.
    camera->SetDeviceMode(0);
    controller.UpdateFileTransferState(camera, NLX_STATUS_OK, 10, 0, 100);
    EXPECT_EQ(controller.videoRequests, (std::vector<int32_t>{0, 1}));
    EXPECT_FALSE(model->IsVideoStoppedForReboot(camera));

    // In the boot loader the video stays stopped.
    controller.UpdateFileTransferState(camera, NLX_STATUS_OK, 8, 0, 40);
    // The report above has stopped the video again, which added the third request. With mode 1 the
    // end of the transfer must not add a start.
    camera->SetDeviceMode(1);
    controller.UpdateFileTransferState(camera, NLX_STATUS_OK, 10, 0, 100);
    EXPECT_EQ(controller.videoRequests, (std::vector<int32_t>{0, 1, 0}));
    EXPECT_TRUE(log.Contains(L"Not restarting video after reboot"));
    // The device's report of its mode restarts it once the mode is normal.
    controller.UpdateFileTransferState(camera, NLX_STATUS_OK, 8, 0, 40);
    // The report just before added the fourth request, another stop. A change to mode 1 sends
    // nothing; the change to mode 0 sends the start.
    controller.OnDeviceModeChanged(camera, 1);
    EXPECT_EQ(controller.videoRequests, (std::vector<int32_t>{0, 1, 0, 0}));
    camera->SetDeviceMode(0);
    controller.OnDeviceModeChanged(camera, 0);
    EXPECT_EQ(controller.videoRequests, (std::vector<int32_t>{0, 1, 0, 0, 1}));
    // Every report is stored and announced.
    EXPECT_EQ(sink.Settings(), std::vector<int32_t>(7, 4));
    // There were seven reports, each of which fired setting 4; the two mode changes fired none.
    // The stored record is that of the last report, state 8 with 40.
    NLX_FileTransferRecord transfer;
    controller.GetFileTransferState(camera, transfer);
    EXPECT_EQ(transfer.state, 8);
    EXPECT_EQ(transfer.progress2, 40);
}

TEST_F(ModelControllerTest, ASuspendedReservationIsTakenBackByItsKindAndClearedWhenItEnds) {
    log.ExpectErrors();  // the refusals trace
    NLX_DeviceReservation handle = 0;
    ASSERT_EQ(Record().Reserve(5, 0, 0x10000, handle), NLX_STATUS_OK);
    // The low 16 bits of the handle hold the kind of the reservation, here 5.
    EXPECT_EQ(handle & 0xFFFF, 5u);
    EXPECT_TRUE(controller.IsReservationValid(camera, handle));
    EXPECT_EQ(controller.ReleaseReservation(camera, handle), NLX_STATUS_OK);
    // A release clears the caller's handle, so releasing it a second time is an invalid call.
    EXPECT_EQ(handle, 0u);
    EXPECT_EQ(controller.ReleaseReservation(camera, handle), NLX_STATUS_INVALID_CALL);
    // After the release the device is still kept for kind 5: kind 6 gets nothing, while kind 5 is
    // given a valid handle again.
    EXPECT_EQ(controller.Reserve(camera, 6, handle), NLX_STATUS_NO_MORE_ITEMS);
    EXPECT_EQ(controller.Reserve(camera, 5, handle), NLX_STATUS_OK);
    EXPECT_TRUE(controller.IsReservationValid(camera, handle));
    EXPECT_EQ(controller.ReleaseReservation(camera, handle), NLX_STATUS_OK);

    // A running transfer, state 2, makes the device count as reserved for transfers. State 10 ends
    // that, and the sink sees a single event for it.
    controller.UpdateFileTransferState(camera, NLX_STATUS_OK, 2, 0, 50);
    EXPECT_TRUE(controller.IsDeviceReserved(camera, true));
    sink.events.clear();
    controller.UpdateFileTransferState(camera, NLX_STATUS_OK, 10, 0, 100);
    EXPECT_FALSE(controller.IsDeviceReserved(camera, false));
    EXPECT_EQ(sink.Settings(), std::vector<int32_t>{4});
}

TEST_F(ModelControllerTest, AFinishedTransferIsNoLongerReservedForTransfers) {
    NLX_DeviceReservation handle = 0;
    ASSERT_EQ(Record().Reserve(3, 1, 77, handle), NLX_STATUS_OK);
    controller.UpdateFileTransferState(camera, NLX_STATUS_OK, 10, 0, 100);
    // The second argument narrows the question to transfers. The reservation itself is still there
    // after state 10, but it no longer counts as one for a transfer.
    EXPECT_TRUE(controller.IsDeviceReserved(camera, false));
    EXPECT_FALSE(controller.IsDeviceReserved(camera, true));
}

TEST_F(ModelControllerTest, AnInstallWithoutFilesEndsTheBusyStateItBegan) {
    log.ExpectErrors();
    NLX_SoftwareInstallParameters none;
    // Starts with a value other than 0, so the 0 expected below must have been written by the
    // call.
    NLX_DeviceReservation handle = 7;
    // The qualified name skips the override of TestController and runs the real method. With no
    // files it has to undo what it began: the busy count, the handle and the reservation.
    EXPECT_EQ(controller.NLX_ModelController::StartInstall(camera, none, nullptr, handle),
              NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(controller.GetBusyCount(), 0);
    EXPECT_EQ(handle, 0u);
    EXPECT_FALSE(controller.IsDeviceReserved(camera, false));
}

TEST_F(ModelControllerTest, TheBuiltInSetOfModelNineGoesOutInItsOrder) {
    camera->SetCameraModel(9, false);
    MakeFirmware();
    NLX_SoftwareInstallRequest request;
    request.UseBuiltInSoftware(false);
    EXPECT_EQ(Install(request), NLX_STATUS_OK);
    // Boot loader (1), application (3), kernel (2): the order of sending, which is not the order
    // of the type ids.
    EXPECT_EQ(controller.installs, (std::vector<std::vector<int32_t>>{{1, 3, 2}}));
    const std::wstring folder = Wide(program.Path()) + L"/Firmware/";
    for (const wchar_t* name : {L"Boot loader", L"Application", L"Kernel"})
        EXPECT_TRUE(log.Contains(std::wstring(L"Install - ") + name + L" path is '" + folder))
            << nlx_test::Narrow(name);
    EXPECT_TRUE(boxes.Shown().empty());
    // The device's configuration goes last when asked for.
    request.SetIncludeConfiguration(true);
    EXPECT_EQ(Install(request), NLX_STATUS_OK);
    ASSERT_EQ(controller.installs.size(), 2u);
    EXPECT_EQ(controller.installs[1], (std::vector<int32_t>{1, 3, 2, 5}));
}

TEST_F(ModelControllerTest, TheBuiltInSetIsRefusedForAnotherModelANewerDeviceOrAnUnknownModel) {
    log.ExpectErrors();
    camera->SetCameraModel(9, false);
    // The kernel image is made for model 6 while the camera is a model 9. The other two images
    // fit, yet nothing of the set is sent.
    MakeFirmware(6);
    NLX_SoftwareInstallRequest request;
    request.UseBuiltInSoftware(false);
    EXPECT_EQ(Install(request), NLX_STATUS_OPERATION_FAILED);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, Text(522));

    camera->SetDeviceVersion(NLX_MessageDevice::kBootLoader,
                             DatedVersion(99, L"2030/01/01 00:00:00"), false);
    // A newer boot loader on the device is no error: the call returns OK with an information box
    // and installs nothing. The kernel image is still the wrong one, but the box shown is 449 and
    // not 522.
    EXPECT_EQ(Install(request), NLX_STATUS_OK);
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[1].text, Text(449));
    EXPECT_EQ(boxes.Shown()[1].style, NLX_MB_OK | NLX_MB_ICONINFORMATION);

    camera->SetDeviceVersion(NLX_MessageDevice::kBootLoader, DatedVersion(1, L""), false);
    camera->SetCameraModel(5, false);
    // Model 5 has no built-in set. The user gets the general message followed by the name of the
    // status, and the model number goes to the log.
    EXPECT_EQ(Install(request), NLX_STATUS_OPERATION_FAILED);
    ASSERT_EQ(boxes.Shown().size(), 3u);
    EXPECT_EQ(boxes.Shown()[2].text, Text(193) + L":\n\nNLX_STATUS_OPERATION_FAILED");
    EXPECT_TRUE(log.Contains(L"Install - Unhandled camera model 5"));
    // Covers the three attempts above, including the one that returned OK.
    EXPECT_TRUE(controller.installs.empty());
}

TEST_F(ModelControllerTest, AChosenFileNeedsAKnownTypeAndTheTypesItem) {
    log.ExpectErrors();
    camera->SetCameraModel(9, false);
    // Without these dates the boot loader check could turn the file away before its type is looked
    // at.
    DateVersions();
    const std::filesystem::path file = std::filesystem::path(program.Path()) / "Kernel.kvxsw";
    WriteImage(file, NLX_KMFTID_UIMAGE, 9);
    NLX_SoftwareInstallRequest request;
    request.UseFile(Wide(file.string()), 4);
    EXPECT_EQ(Install(request), NLX_STATUS_INTERNAL_ERROR);
    EXPECT_TRUE(log.Contains(L"InstallDialog - Unhandled file type 4"));

    request.UseFile(Wide(file.string()), 3);
    EXPECT_EQ(Install(request), NLX_STATUS_OPERATION_FAILED);
    // The first box came from the refusal of type 4, so the one for this attempt is at index 1.
    // Type 3 is known, but the image holds a kernel, type 2.
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[1].text, Text(434));

    request.UseFile(Wide(file.string()), 2);
    EXPECT_EQ(Install(request), NLX_STATUS_OK);
    EXPECT_EQ(controller.installs, (std::vector<std::vector<int32_t>>{{2}}));
    std::wstring remembered;
    // The path of an accepted file is remembered for the camera under its type.
    model->GetInstallFilePath(camera, 2, remembered);
    EXPECT_EQ(remembered, Wide(file.string()));
}

TEST_F(ModelControllerTest, AChosenFileWaitsForABootLoaderWithADate) {
    camera->SetCameraModel(9, false);
    camera->SetDeviceVersion(NLX_MessageDevice::kBootLoader,
                             DatedVersion(1, L"2010/01/01 00:00:00"), false);
    NLX_SoftwareInstallRequest request;
    // The file doesn't exist, yet no error is expected: the boot loader's date of 2010 stops the
    // install before the file is opened. The call still returns OK, so the box and the empty list
    // of installs are what show the refusal.
    request.UseFile(L"/nonexistent.kvxsw", 3);
    EXPECT_EQ(Install(request), NLX_STATUS_OK);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, Text(440));
    EXPECT_TRUE(controller.installs.empty());
}

TEST_F(ModelControllerTest, TheNewestMainboardFileWinsByItsSecondNumberThenItsLetter) {
    log.ExpectErrors();  // the empty folder
    // In "v05-2-7b" the numbers compared are 2 and 7, with the letter b. The three valid HD names
    // share the 7, so the letter decides: c beats b, and b beats no letter. The winner has the
    // lowest first number, which shows that this number doesn't count. The SD file has a higher
    // second number, 9, but isn't chosen for model 9.
    for (const char* name :
         {"HDMainboard-v05-2-7b.kvxsw", "HDMainboard-v05-3-7.kvxsw", "HDMainboard-v05-1-7c.kvxsw",
          "HDMainboard-v05-x.kvxsw", "SDMainboard-v05-1-9z.kvxsw"})
        std::ofstream(std::filesystem::path(program.Path()) / name) << "x";
    std::wstring path;
    ASSERT_EQ(controller.FindInstallFile(9, Wide(program.Path()), path), NLX_STATUS_OK);
    EXPECT_EQ(path, Wide(program.Path()) + L"/HDMainboard-v05-1-7c.kvxsw");
    EXPECT_TRUE(log.Contains(L"Install - Skipping invalid file name 'HDMainboard-v05-x.kvxsw'"));
    EXPECT_TRUE(
        log.Contains(L"Install - Found valid file name 'HDMainboard-v05-3-7.kvxsw' - HD, "
                     L"3, 7, "));

    nlx_test::TempFolder empty;
    EXPECT_EQ(controller.FindInstallFile(9, Wide(empty.Path()), path), NLX_STATUS_OPERATION_FAILED);
    EXPECT_TRUE(log.Contains(L"Install - No software files for the camera were found"));
    // Model 5 fails with the same status as an empty folder does for model 9.
    EXPECT_EQ(controller.FindInstallFile(5, Wide(empty.Path()), path), NLX_STATUS_OPERATION_FAILED);
}

TEST_F(ModelControllerTest, TheFactoryCodeTogglesTheMarkerAndLeavesDeveloperModeOn) {
    settings.factoryModeCode.value = L"plomqetvra";
    const std::filesystem::path marker =
        std::filesystem::path(data.Path()) / "KVX" / "FactoryMode.txt";
    EXPECT_TRUE(controller.RunHiddenCommand(L"plomqetvra"));
    EXPECT_TRUE(std::filesystem::exists(marker));
    EXPECT_TRUE(NLX_IsGlobalOptionSet(NLX_GLOBAL_OPTION_DEVELOPER_MODE));
    // Switching the factory mode fires one event, setting 6.
    EXPECT_EQ(sink.Settings(), std::vector<int32_t>{6});
    EXPECT_TRUE(controller.RunHiddenCommand(L"plomqetvra"));
    EXPECT_FALSE(std::filesystem::exists(marker));
    // The second run of the code removes the marker file but does not switch the developer mode
    // off again.
    EXPECT_TRUE(NLX_IsGlobalOptionSet(NLX_GLOBAL_OPTION_DEVELOPER_MODE));

    sink.events.clear();
    // Near misses: other case, one character short, one too many, and nothing at all. The code has
    // to match exactly, and a miss fires no event.
    for (const wchar_t* other : {L"PLOMQETVRA", L"plomqetvr", L"plomqetvraa", L""})
        EXPECT_FALSE(controller.RunHiddenCommand(other)) << nlx_test::Narrow(other);
    EXPECT_TRUE(sink.events.empty());

    // The developer code toggles the mode.
    EXPECT_TRUE(controller.RunHiddenCommand(settings.developerModeCode.value));
    // The developer mode was still on from the factory code, so this toggle turns it off.
    EXPECT_FALSE(NLX_IsGlobalOptionSet(NLX_GLOBAL_OPTION_DEVELOPER_MODE));

    // Nothing the run wrote carries either code.
    nlx_test::Pump();
    // Walks through the files that the run left in the data folder, at any depth, and looks for
    // both codes in their raw bytes.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(data.Path())) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        for (const std::wstring& code :
             {settings.factoryModeCode.value, settings.developerModeCode.value}) {
            const std::string narrow = nlx_test::Narrow(code);
            std::string wide;
            // Puts a zero byte after each character, as 16-bit little-endian text would have it:
            // "ab" becomes 61 00 62 00. A search for the narrow form alone would miss a code
            // stored like that.
            for (char c : narrow) wide += std::string{c, '\0'};
            EXPECT_EQ(bytes.find(narrow), std::string::npos) << entry.path();
            EXPECT_EQ(bytes.find(wide), std::string::npos) << entry.path();
        }
    }
}

TEST_F(ModelControllerTest, AMenuScriptRunsOnTheOpenDeviceWithTheControllersFunctions) {
    log.ExpectErrors();  // the refusals trace
    // No device is open and no script is loaded yet, so the call is refused.
    EXPECT_EQ(controller.RunMenuScript(0), NLX_STATUS_INVALID_CALL);
    const std::filesystem::path folder =
        std::filesystem::path(data.Path()) / "KVX" / "BurnInScripts";
    std::filesystem::create_directories(folder);
    // The result of the message box goes into the log line, so "menu 1" shows that the box's
    // answer came back into the script.
    std::ofstream(folder / "Menu.txt") << "set a = messagebox('From the menu', 0) log('menu ' + a)";
    ASSERT_EQ(model->LoadBurnInScripts(), NLX_STATUS_OK);
    model->SetCurrentDevice(camera);
    // One script is loaded, so index 0 is valid and 1 is already outside.
    EXPECT_EQ(controller.RunScript(camera, 1), NLX_STATUS_INVALID_PARAMETER);
    ASSERT_EQ(controller.RunMenuScript(0), NLX_STATUS_OK);
    // Events are handled during the wait, so that work for the test's own thread can be done while
    // the script runs on the worker.
    EXPECT_TRUE(nlx_test::PumpUntil([&] { return log.Contains(L"menu 1"); }));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, L"From the menu");
    // The script may be over by now, so the status of the stop is not compared. Draining the
    // worker afterwards lets what is still queued finish before the fixture goes.
    camera->StopScript(10000);
    nlx_test::DrainWorker();
}

}  // namespace
