// The model controller's transfers against the scripted device of the
// maker's protocol on loopback UDP, with a frame that feeds the reports back
// as the main window does; and its busy state against a logind stand-in on a
// private bus given as the system bus.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../ModelTestSupport.h"
#include "camera/CameraModels.h"
#include "comms/TransportEthernet.h"
#include "comms/peer/PeerProcess.h"
#include "core/UIServices.h"
#include "core/UserTexts.h"
#include "deviceprops/DeviceProperties.h"
#include "deviceprops/DevicePropertiesAccessControl.h"
#include "kvxprotocol/KvxIds.h"
#include "kvxprotocol/peer/ScriptedKvxDevice.h"
#include "quendrel/shell/ModelController.h"
#include "support/ClockPump.h"
#include "support/PeerTools.h"
#include "support/TestSourceDir.h"
#include "support/gui/GuiTest.h"

namespace {

using kvx_test::KvxLink;
using kvx_test::KvxRequest;
using kvx_test::KvxValue;
using kvx_test::ScriptedKvxDevice;

// A dbus-daemon of the test's own, given as the system bus, with the logind
// stand-in on it when asked.
class PrivateSystemBus {
  public:
    // Inside the fixture the address remembered here is the fixture's own "no-bus" path, because
    // its constructor has already set the variable by the time a test creates the bus.
    PrivateSystemBus() {
        if (const char* previous = std::getenv("DBUS_SYSTEM_BUS_ADDRESS"))
            m_previous = previous;
    }
    ~PrivateSystemBus() {
        m_standIn.Stop();
        m_daemon.Stop();
        setenv("DBUS_SYSTEM_BUS_ADDRESS", m_previous.c_str(), 1);
    }
    // Returns false at the first step that fails. With withLogind false the bus runs but nothing
    // on it plays logind, which is how a test gets a reachable system bus whose inhibit call must
    // fail.
    bool Start(bool withLogind) {
        const std::string socket = m_folder.Path().string() + "/bus";
        const std::string address = "unix:path=" + socket;
        // --nofork keeps the daemon in the process that was started, so stopping that process ends
        // the daemon. A started process is not yet listening, hence the wait for its socket file.
        if (!m_daemon.Start({"dbus-daemon", "--session", "--nofork", "--address=" + address},
                            m_folder.Path().string() + "/daemon.log") ||
            !nlx_test::WaitUntil([&] { return std::filesystem::exists(socket); }))
            return false;
        setenv("DBUS_SYSTEM_BUS_ADDRESS", address.c_str(), 1);
        if (!withLogind)
            return true;
        const std::string script = std::string(NLX_TEST_SOURCE_DIR) + "/peer/logind_standin.py";
        return m_standIn.Start({"/usr/bin/python3", script, Record()},
                               m_folder.Path().string() + "/standin.log") &&
               nlx_test::WaitUntil([&] { return Count("ready") == 1; }, 20000);
    }
    // The file is read anew on each call because another process appends to it. While it does not
    // exist yet the list is empty, so callers can poll from the start.
    std::vector<std::string> Lines() const {
        std::ifstream in(Record());
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // Matches at the start of a line only: "inhibit sleep:shutdown:idle|..." counts for "inhibit",
    // while a line with that word further on does not.
    size_t Count(const std::string& prefix) const {
        size_t count = 0;
        for (const std::string& line : Lines())
            if (line.rfind(prefix, 0) == 0)
                ++count;
        return count;
    }
    // Polls, as the release is recorded by another process after the controller lets go. It waits
    // for exactly one release in the whole record, so it suits the first release of a bus and not
    // a later one.
    bool WaitForRelease() {
        return nlx_test::WaitUntil([&] { return Count("released") == 1; }, 20000);
    }

  private:
    std::string Record() const { return m_folder.Path().string() + "/record"; }

    std::string m_previous;
    // Declared before the two processes and so destroyed after them: the socket, the logs and the
    // record they use lie in this folder.
    nlx_test::TempFolder m_folder;
    nlx_test::PeerProcess m_daemon;
    nlx_test::PeerProcess m_standIn;
};

// The main window's part: every report of the device goes to the
// controller, and the owner ends the transfer on its last report.
class Frame : public nlx_test::RecordingSink {
  public:
    explicit Frame(NLX_ModelController& controller) : m_controller(controller) {}
    // The controller's state is updated before the transfer is ended, so the end is judged on the
    // latest report. The base class records the event last, which lets a test inspect it through
    // Of("file").
    NLX_Status OnCameraFileStateEvent(NLX_ModelCameraFileStateEvent& event) override {
        m_controller.UpdateFileTransferState(event.camera, event.status, event.state,
                                             static_cast<int32_t>(event.progress1),
                                             event.progress2);
        // A failed status ends the transfer whatever its state says. Ending also clears the
        // handle, so further reports add nothing to ends, and a frame that has released its
        // transfer adds nothing at all.
        if (handle != 0 && (event.state == NLX_TRANSFER_STATE_FINISHED || event.status != 0))
            ends.push_back(
                m_controller.OnFileTransferState(event.camera, event.status, this, handle));
        return RecordingSink::OnCameraFileStateEvent(event);
    }
    // Filled by the controller when a transfer starts with this frame as its originator; zero
    // means the frame owns none.
    NLX_DeviceReservation handle = 0;
    std::vector<NLX_Status> ends;

  private:
    NLX_ModelController& m_controller;
};

// Sets up one camera, owned by the model, that talks over UDP to the scripted device. Reports
// travel from the model's file event source to the frame and from there into the controller, while
// the pump moves the test clock so that waits run out.
class ModelControllerTransferTest : public nlx_test::ModelTest {
  protected:
    ModelControllerTransferTest() : peer(KvxLink::kUdp), frame(controller) {
        // No test reaches the machine's own system bus.
        const std::string none = "unix:path=" + data.Path().string() + "/no-bus";
        setenv("DBUS_SYSTEM_BUS_ADDRESS", none.c_str(), 1);
        controller.SetModel(model.get());
        peer.Store(NLX_KMGID_MODE, KvxValue::Int(3));
        peer.Store(NLX_KMGID_UNIQUE_BOOT_ID, KvxValue::Int(700));
        auto device = std::make_unique<NLX_CameraQuillarbor>(NLX_PROTOCOL_KVX);
        NLX_CameraCommParams* params = device->GetCommParams();
        NLX_Address address;
        address.Parse((L"127.0.0.1:" + std::to_wstring(peer.port)).c_str());
        address.SetTransport(NLX_TRANSPORT_UDP);
        params->SetAddress(address);
        // The camera keeps a pointer to this fixture member, so the model, which owns the camera,
        // has to be shut down before the transport.
        params->SetTransport(&transport);
        params->SetResponseTimeouts(5000, 5000);
        EXPECT_EQ(transport.Start(), NLX_STATUS_OK);
        EXPECT_EQ(transport.WaitUntilStarted(5000), NLX_STATUS_OK);
        device->SetCameraModel(9, true);
        device->SetFeature(NLX_FEATURE_DEVICE_PROPERTIES, true);
        NLX_MacAddress mac;
        EXPECT_EQ(mac.Parse(L"00-0B-3C-11-22-33"), NLX_STATUS_OK);
        EXPECT_EQ(device->SetMacAddress(mac), NLX_STATUS_OK);
        {
            NLX_DeviceProperties& properties = *device->GetDeviceProperties();
            NLX_LockObject hold(properties.GetLock());
            EXPECT_EQ(properties.GetAccessControl()->FillIdentityDefaults(mac, L""), NLX_STATUS_OK);
        }
        // Taken before the move, as the model owns the device afterwards. The pointer is good only
        // while the model keeps the device.
        camera = device.get();
        EXPECT_EQ(model->AddDevice(std::move(device)), NLX_STATUS_OK);
        model->SetCurrentDevice(camera);
        model->GetFileEventSource().AddSink(&frame);
        // The clock moves only while something waits on it and no answer is still due: either the
        // last request is scripted to stay silent, or it was an answered Get or Commit. Moving it
        // earlier could expire a response timeout before the real answer arrives over the socket.
        pump.Start(clock, 100, [this] {
            return nlx_test::ClockPump::Waited() && (peer.LastRequestSilent() || LastGetAnswered());
        });
    }
    // The pump goes first because its condition uses the peer and this fixture. The frame then
    // leaves the event source before the shutdown, so it gets no reports from it.
    ~ModelControllerTransferTest() override {
        pump.Stop();
        model->GetFileEventSource().RemoveSink(&frame);
        model->Shutdown();
        transport.Shutdown();
        unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    }
    // A Get or a Commit was answered: a pause or the next poll follows.
    bool LastGetAnswered() {
        // One copy serves all the checks below, since the device may log another request between
        // two calls.
        const std::vector<KvxRequest> requests = peer.Requests();
        if (requests.empty() || !requests.back().answered)
            return false;
        const KvxRequest& last = requests.back();
        return last.type == 0 || (last.type == 4 && last.fileOperation == 5);
    }
    // Messages have to be pumped here, because ends grows only when a report is delivered to the
    // frame. The count covers the whole test, so waiting for a second transfer takes count 2.
    bool WaitForEnd(size_t count = 1) {
        return nlx_test::PumpUntil([&] { return frame.ends.size() >= count; }, 60000);
    }
    // The backups written under the data folder.
    size_t Backups() const {
        // The error code overload makes a folder that cannot be opened count as no backups instead
        // of throwing.
        size_t count = 0;
        std::error_code error;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(data.Path(), error))
            count += entry.path().filename() == "LastConfig.kvxcfg" ? 1 : 0;
        return count;
    }
    std::wstring DeviceName() {
        NLX_DeviceProperties& properties = *camera->GetDeviceProperties();
        NLX_LockObject hold(properties.GetLock());
        return properties.GetDeviceName();
    }
    void SetDeviceName(const std::wstring& name) {
        NLX_DeviceProperties& properties = *camera->GetDeviceProperties();
        NLX_LockObject hold(properties.GetLock());
        properties.SetDeviceName(name);
    }
    std::vector<int32_t> FileStates(const nlx_test::RecordingSink& of) const {
        std::vector<int32_t> states;
        for (const nlx_test::SeenEvent& event : of.Of("file")) states.push_back(event.value);
        return states;
    }

    ScriptedKvxDevice peer;
    NLX_TransportEthernet transport;
    NLX_ModelController controller;
    // Holds a reference to the controller above it, so the order of these two members matters both
    // in construction and in destruction.
    Frame frame;
    NLX_CameraQuillarbor* camera = nullptr;
    nlx_test::ClockPump pump;
};

TEST_F(ModelControllerTransferTest, TheFirstBeginTakesOneLockAndTheLastEndLetsItGo) {
    NLX_REQUIRE_PROGRAM("dbus-daemon", "dbus-daemon");
    NLX_REQUIRE_PROGRAM("/usr/bin/python3", "python3-dbus");
    PrivateSystemBus bus;
    ASSERT_TRUE(bus.Start(true));
    controller.BeginBusy();
    controller.BeginBusy();
    std::wstring why;
    NLX_LoadStringResource(549, why);
    // Compared without waiting: the lock must be on record by the time BeginBusy returns. Two
    // begins give a single inhibit line, and the reason in it is the text of resource 549.
    EXPECT_EQ(bus.Lines(),
              (std::vector<std::string>{"ready", "inhibit sleep:shutdown:idle|KVX Quendrel|" +
                                                     nlx_test::Narrow(why) + "|block"}));
    controller.EndBusy();
    EXPECT_EQ(controller.GetBusyCount(), 1);
    controller.EndBusy();
    EXPECT_TRUE(bus.WaitForRelease());
    EXPECT_EQ(bus.Count("inhibit"), 1u);
    // An end too many leaves the next begin its lock.
    controller.EndBusy();
    // Had the extra end taken the count to -1, this begin would only bring it back to 0 and no
    // first-begin lock would be taken. The second inhibit line shows that the count stopped at 0.
    controller.BeginBusy();
    EXPECT_EQ(bus.Count("inhibit"), 2u);
    controller.EndBusy();
}

TEST_F(ModelControllerTransferTest, AConfigurationReadIsAppliedOnceAndLeavesNoBuffer) {
    NLX_REQUIRE_PROGRAM("dbus-daemon", "dbus-daemon");
    log.ExpectErrors();  // the camera's opening after the read finds no whole device
    PrivateSystemBus bus;
    ASSERT_TRUE(bus.Start(true));
    // The device holds the configuration of a "Mast 7".
    SetDeviceName(L"Mast 7");
    // The image is built while the name is "Mast 7", and the name is then changed. Finding "Mast
    // 7" again after the transfer therefore proves that the file was applied.
    NLX_BufferRam image;
    ASSERT_EQ(camera->BuildConfigurationImage(image), NLX_STATUS_OK);
    uint32_t size = 0;
    image.GetReadAvailable(size);
    // The size is passed explicitly because the image is binary and may hold zero bytes.
    peer.StoreFile(NLX_KMFTID_CONFIGURATION,
                   std::string(reinterpret_cast<const char*>(image.GetData()), size));
    SetDeviceName(L"Before");

    ASSERT_EQ(controller.ReadConfiguration(camera, &frame, frame.handle), NLX_STATUS_OK);
    EXPECT_NE(frame.handle, 0u);
    EXPECT_TRUE(controller.IsDeviceReserved(camera, true));
    // The started event reaches every sink but the originator.
    EXPECT_EQ(FileStates(sink), std::vector<int32_t>{NLX_TRANSFER_STATE_STARTED});
    EXPECT_TRUE(frame.Of("file").empty());
    EXPECT_EQ(bus.Count("inhibit"), 1u);

    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(frame.ends, std::vector<NLX_Status>{NLX_STATUS_OK});
    EXPECT_EQ(DeviceName(), L"Mast 7");
    const std::vector<int32_t> settings = sink.Settings();
    // The last report passes through both UpdateFileTransferState and OnFileTransferState, yet the
    // configuration may be announced just once.
    EXPECT_EQ(std::count(settings.begin(), settings.end(), NLX_MODEL_SETTING_CONFIGURATION), 1);
    EXPECT_EQ(frame.handle, 0u);
    EXPECT_FALSE(controller.IsDeviceReserved(camera, false));
    EXPECT_EQ(camera->GetConfigBackupBuffer(), nullptr);
    EXPECT_EQ(FileStates(sink).back(), NLX_TRANSFER_STATE_FINISHED);
    EXPECT_EQ(controller.GetBusyCount(), 0);
    EXPECT_TRUE(bus.WaitForRelease());
}

TEST_F(ModelControllerTransferTest, ASentConfigurationIsBackedUp) {
    log.ExpectErrors();  // the camera's opening after the send finds no whole device
    EXPECT_EQ(Backups(), 0u);
    ASSERT_EQ(controller.SendConfiguration(camera, &frame, frame.handle), NLX_STATUS_OK);
    // Checked before any report is pumped, so the backup is written as the send starts, not when
    // it finishes.
    EXPECT_EQ(Backups(), 1u);
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(frame.ends, std::vector<NLX_Status>{NLX_STATUS_OK});
    EXPECT_TRUE(peer.File(NLX_KMFTID_CONFIGURATION).has_value());
}

TEST_F(ModelControllerTransferTest, ARefusedReadLeavesNoBufferAndEndsTheBusyState) {
    log.ExpectErrors();
    peer.ScriptOpenStatus(1004, false);
    // The start itself succeeds. The refusal comes later as a report with a failed status, which
    // the frame takes as the end.
    ASSERT_EQ(controller.ReadConfiguration(camera, &frame, frame.handle), NLX_STATUS_OK);
    ASSERT_TRUE(WaitForEnd());
    EXPECT_NE(frame.ends[0], NLX_STATUS_OK);
    EXPECT_EQ(camera->GetConfigBackupBuffer(), nullptr);
    EXPECT_EQ(controller.GetBusyCount(), 0);
    EXPECT_FALSE(controller.IsDeviceReserved(camera, false));
}

TEST_F(ModelControllerTransferTest, ASecondOperationIsRefusedAndTheFirstRunsOn) {
    log.ExpectErrors();  // the refusal traces
    peer.StoreFile(NLX_KMFTID_CONFIGURATION, "old");
    ASSERT_EQ(controller.EraseDeviceFiles(camera, 5, &frame, frame.handle), NLX_STATUS_OK);
    const NLX_DeviceReservation first = frame.handle;
    // A copy is passed, so the refused call can zero it while the frame keeps the handle it needs
    // to end the first transfer.
    NLX_DeviceReservation second = first;
    // Even the first's own handle does not clear the running transfer.
    EXPECT_EQ(controller.ReadConfiguration(camera, nullptr, second), NLX_STATUS_INVALID_CALL);
    EXPECT_EQ(second, 0u);
    EXPECT_TRUE(controller.IsReservationValid(camera, first));
    EXPECT_EQ(controller.GetBusyCount(), 1);
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(frame.ends, std::vector<NLX_Status>{NLX_STATUS_OK});
    // An erased file remains on the device with no content; a missing one would give an empty
    // optional and fail here.
    EXPECT_EQ(peer.File(NLX_KMFTID_CONFIGURATION), "");
    EXPECT_EQ(controller.GetBusyCount(), 0);
}

// The owner lets go of the transfer and never comes back for it.
TEST_F(ModelControllerTransferTest, ATransferNobodyOwnsEndsItsBusyStateWhenItFinishes) {
    NLX_REQUIRE_PROGRAM("dbus-daemon", "dbus-daemon");
    log.ExpectErrors();  // the camera's opening after the erase finds no whole device
    PrivateSystemBus bus;
    ASSERT_TRUE(bus.Start(true));
    peer.StoreFile(NLX_KMFTID_CONFIGURATION, "old");
    ASSERT_EQ(controller.EraseDeviceFiles(camera, 5, &frame, frame.handle), NLX_STATUS_OK);
    ASSERT_EQ(controller.ReleaseReservation(camera, frame.handle), NLX_STATUS_OK);
    // Waits on the reservation instead of WaitForEnd, which would time out: without a handle the
    // frame never records an end.
    ASSERT_TRUE(
        nlx_test::PumpUntil([&] { return !controller.IsDeviceReserved(camera, false); }, 60000));
    EXPECT_TRUE(frame.ends.empty());
    EXPECT_EQ(controller.GetBusyCount(), 0);
    EXPECT_TRUE(bus.WaitForRelease());
}

TEST_F(ModelControllerTransferTest, TheStatusPanelsRebootResetsTheDevice) {
    log.ExpectErrors();  // the camera's opening after the reboot finds no whole device
    ASSERT_EQ(controller.RebootDevice(camera), NLX_STATUS_OK);
    // The reset waits on the camera's delay queue, its answer on the clock.
    ASSERT_TRUE(nlx_test::PumpUntil(
        [&] {
            // The fixture's pump holds the clock still after requests other than an answered Get
            // or Commit, so this loop advances it whenever something waits.
            if (nlx_test::ClockPump::Waited())
                clock.Advance(100);
            return peer.Reboots() == 1;
        },
        60000));
    EXPECT_TRUE(log.Contains(L"Quillarbor rebooting in 1 ms"));
}

TEST_F(ModelControllerTransferTest, WithoutLogindTheTransferStartsAndTheFailureIsTracedOnce) {
    NLX_REQUIRE_PROGRAM("dbus-daemon", "dbus-daemon");
    log.ExpectErrors();
    PrivateSystemBus bus;
    ASSERT_TRUE(bus.Start(false));
    peer.StoreFile(NLX_KMFTID_CONFIGURATION, "old");
    ASSERT_EQ(controller.EraseDeviceFiles(camera, 5, &frame, frame.handle), NLX_STATUS_OK);
    // Counted right after the start, so the missing lock is traced while the transfer begins, and
    // it does not make the start fail.
    EXPECT_EQ(log.Count(L"NLX_STATUS_OPERATION_FAILED at ModelController.cpp("), 1u);
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(frame.ends, std::vector<NLX_Status>{NLX_STATUS_OK});
}

TEST_F(ModelControllerTransferTest, DiscardingARunningTransferAsksThenEndsTheBusyState) {
    NLX_REQUIRE_PROGRAM("dbus-daemon", "dbus-daemon");
    log.ExpectErrors();
    PrivateSystemBus bus;
    ASSERT_TRUE(bus.Start(true));
    nlx_test::ScriptedMessageBoxes boxes;
    peer.StoreFile(NLX_KMFTID_CONFIGURATION, "old");
    ASSERT_EQ(controller.EraseDeviceFiles(camera, 5, &frame, frame.handle), NLX_STATUS_OK);
    // No keeps the transfer.
    boxes.Answer(NLX_IDNO);
    EXPECT_FALSE(controller.ConfirmDiscard(camera, 325));
    EXPECT_EQ(controller.GetBusyCount(), 1);
    {
        NLX_DeviceProperties* properties = camera->GetDeviceProperties();
        NLX_LockObject hold(properties->GetLock());
        // Unsaved changes add a second question, so the next discard needs two answers: one for
        // the running transfer, one for the text the caller passes as 325.
        properties->SetModified(true);
    }
    boxes.Answer(NLX_IDYES);
    boxes.Answer(NLX_IDYES);
    EXPECT_TRUE(controller.ConfirmDiscard(camera, 325));
    std::wstring transfer;
    std::wstring question;
    NLX_LoadStringResource(550, transfer);
    NLX_LoadStringResource(325, question);
    // One box from the refused discard and two from the accepted one, so index 1 is the transfer's
    // warning and index 2 the caller's question.
    ASSERT_EQ(boxes.Shown().size(), 3u);
    EXPECT_EQ(boxes.Shown()[1].text, transfer);
    EXPECT_EQ(boxes.Shown()[1].style, NLX_MB_YESNO | NLX_MB_ICONWARNING | NLX_MB_DEFBUTTON2);
    EXPECT_EQ(boxes.Shown()[2].text, question);
    EXPECT_EQ(boxes.Shown()[2].style, NLX_MB_YESNO | NLX_MB_ICONQUESTION | NLX_MB_DEFBUTTON2);
    EXPECT_EQ(controller.GetBusyCount(), 0);
    EXPECT_TRUE(bus.WaitForRelease());
    // The transfer's last report still arrives after the discard. The busy count is already 0 and
    // has to stay there.
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(controller.GetBusyCount(), 0);
}

}  // namespace
