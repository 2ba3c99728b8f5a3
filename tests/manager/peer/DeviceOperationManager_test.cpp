// The batch engine on cameras of the simulation protocol that the loopback
// simulator answers, with a scripted controller: five devices at a time in
// list order, the events that finish a device, cancel, busy devices, the
// nested file-state event, a device that fails to start, removal.

#include "manager/core/DeviceOperationManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "ScriptedController.h"
#include "camera/peer/SimulatorLink.h"
#include "comms/IoHandleSocket.h"
#include "quendrel/shell/ModelEvent.h"

namespace {

constexpr int32_t kInstallRunning = 8;
constexpr int32_t kTransferComplete = 10;

class DeviceOperationManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        NLX_RegisterMessageCreator(NLX_CREATE_SIMULATOR, &nlx_test::CreateLinkSimMessage);
        NLX_Address address;
        ASSERT_EQ(address.Parse((L"127.0.0.1:" + std::to_wstring(peer.port)).c_str()),
                  NLX_STATUS_OK);
        address.SetTransport(NLX_TRANSPORT_UDP);
        for (auto& camera : cameras) {
            camera = std::make_unique<nlx_test::LinkedCamera>();
            camera->GetCommParams()->SetAddress(address);
        }
    }
    void TearDown() override {
        for (auto& camera : cameras) camera->Shutdown();
        NLX_RegisterMessageCreator(NLX_CREATE_SIMULATOR, nullptr);
    }

    NLX_Camera* Device(size_t index) { return cameras[index].get(); }
    std::vector<NLX_Camera*> Devices(size_t first, size_t count) {
        std::vector<NLX_Camera*> devices;
        for (size_t i = first; i < first + count; ++i) devices.push_back(Device(i));
        return devices;
    }
    NLX_OperationDeviceSet Set(const std::vector<NLX_Camera*>& devices) {
        NLX_OperationDeviceSet set;
        set.AssignSelection(devices);
        return set;
    }
    NLX_Status Start(const std::vector<NLX_Camera*>& devices,
                     std::unique_ptr<NLX_DeviceOperation> operation) {
        NLX_DeviceOperationRequest request;
        request.devices = Set(devices);
        request.operation = std::move(operation);
        request.skipBusyDevices = true;
        return manager.StartOperation(request);
    }
    NLX_Status StartInstall(const std::vector<NLX_Camera*>& devices) {
        return Start(devices, std::make_unique<NLX_DeviceOperationInstall>(
                                  &controller, NLX_SoftwareInstallRequest{}));
    }
    void Open(size_t index, int32_t state, NLX_Status status = NLX_STATUS_OK) {
        manager.OnOpenEvent(NLX_ModelCameraOpenEvent(nullptr, Device(index), state, status));
    }
    void FileState(NLX_Camera* device, int32_t state, NLX_Status status = NLX_STATUS_OK) {
        manager.OnFileStateEvent(
            NLX_ModelCameraFileStateEvent(nullptr, device, status, state, 0, 0));
    }
    void Complete(size_t index) { FileState(Device(index), kTransferComplete); }
    // The devices whose link the runner opened.
    std::vector<NLX_Camera*> Linked() {
        std::vector<NLX_Camera*> linked;
        for (auto& camera : cameras)
            if (camera->GetCommParams()->GetTransport() != nullptr)
                linked.push_back(camera.get());
        return linked;
    }

    nlx_test::SimulatorPeer peer;
    std::vector<std::unique_ptr<nlx_test::LinkedCamera>> cameras{8};
    nlx_test::ScriptedController controller;
    NLX_DeviceOperationManager manager;
};

TEST_F(DeviceOperationManagerTest, ARefreshRunsFiveDevicesAtATimeInListOrder) {
    ASSERT_EQ(Start(Devices(0, 8), std::make_unique<NLX_DeviceOperationRefresh>(
                                       NLX_DeviceOperationRefresh::kNormal)),
              NLX_STATUS_OK);
    EXPECT_EQ(Linked(), Devices(0, 5));
    EXPECT_TRUE(manager.IsDeviceBusy(Device(7)));
    Open(0, 4);  // still refreshing
    Open(6, 5);  // only waiting: not this batch's to finish
    EXPECT_EQ(Linked(), Devices(0, 5));
    Open(0, 5);
    EXPECT_EQ(Linked(), Devices(0, 6));
    Open(1, 0, NLX_STATUS_TIME_OUT);  // a failed refresh finishes too
    EXPECT_EQ(Linked(), Devices(0, 7));
    EXPECT_FALSE(manager.IsDeviceBusy(Device(0)));
    for (size_t i = 2; i < 7; ++i) Open(i, 5);
    EXPECT_EQ(Linked(), Devices(0, 8));
    EXPECT_TRUE(manager.HasBatches());
    Open(7, 5);
    EXPECT_FALSE(manager.HasBatches());
}

TEST_F(DeviceOperationManagerTest, AnInstallFinishesOnTheEndOfItsTransferOrAFailure) {
    struct Case {
        int32_t state;
        NLX_Status status;
        bool finishes;
    } const cases[] = {
        {kTransferComplete, NLX_STATUS_OK, true},
        {3, NLX_STATUS_FILE_COMMIT_FAILURE_INVALID_HARDWARE_FILTER, true},
        {kInstallRunning, NLX_STATUS_OK, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        NLX_DeviceOperationManager fresh;
        nlx_test::ScriptedController transfers;
        NLX_DeviceOperationRequest request;
        request.devices = Set(Devices(0, 1));
        request.operation =
            std::make_unique<NLX_DeviceOperationInstall>(&transfers, NLX_SoftwareInstallRequest{});
        ASSERT_EQ(fresh.StartOperation(request), NLX_STATUS_OK);
        fresh.OnFileStateEvent(
            NLX_ModelCameraFileStateEvent(nullptr, Device(0), c.status, c.state, 0, 0));
        EXPECT_EQ(fresh.HasBatches(), !c.finishes);
        EXPECT_EQ(transfers.finishedTransfers.size(), c.finishes ? 1u : 0u);
        EXPECT_EQ(transfers.progressCalls, 1);
    }
}

TEST_F(DeviceOperationManagerTest, CancelLeavesTheWaitingDevicesOutAndTheRunningOnesGoOn) {
    ASSERT_EQ(StartInstall(Devices(0, 6)), NLX_STATUS_OK);
    EXPECT_EQ(manager.CancelPending(Set(Devices(0, 6))), NLX_STATUS_OK);
    EXPECT_FALSE(manager.IsDeviceBusy(Device(5)));
    for (size_t i = 0; i < 4; ++i) Complete(i);
    EXPECT_TRUE(manager.HasBatches());
    Complete(4);
    EXPECT_FALSE(manager.HasBatches());
    EXPECT_EQ(controller.started, Devices(0, 5));
}

TEST_F(DeviceOperationManagerTest, BusyDevicesAreLeftOutOfTheNextRequest) {
    ASSERT_EQ(StartInstall(Devices(0, 6)), NLX_STATUS_OK);
    // Every device busy: no batch, and the request keeps its operation.
    NLX_DeviceOperationRequest request;
    request.devices = Set(Devices(0, 6));
    request.operation = std::make_unique<NLX_DeviceOperationRunScript>(&controller, 0);
    request.skipBusyDevices = true;
    EXPECT_EQ(manager.StartOperation(request), NLX_STATUS_OK);
    EXPECT_NE(request.operation, nullptr);
    // The waiting sixth is left out too; only the new device runs the script.
    ASSERT_EQ(Start(Devices(0, 7), std::make_unique<NLX_DeviceOperationRunScript>(&controller, 0)),
              NLX_STATUS_OK);
    std::vector<NLX_Camera*> expected = Devices(0, 5);
    expected.push_back(Device(6));
    EXPECT_EQ(controller.started, expected);
    manager.OnScriptStateEvent(NLX_ModelCameraScriptStateEvent(nullptr, Device(6), 2, nullptr));
    EXPECT_TRUE(manager.IsDeviceBusy(Device(6)));
    manager.OnScriptStateEvent(NLX_ModelCameraScriptStateEvent(nullptr, Device(6), 0, nullptr));
    EXPECT_FALSE(manager.IsDeviceBusy(Device(6)));
}

TEST_F(DeviceOperationManagerTest, TheNestedFileStateEventFinishesTheDeviceOnce) {
    controller.nested = [&](NLX_Camera* device, NLX_Status status) {
        FileState(device, kTransferComplete, status);
    };
    ASSERT_EQ(StartInstall(Devices(0, 6)), NLX_STATUS_OK);
    // A batch that removal finished waits for the end of the outer dispatch.
    ASSERT_EQ(StartInstall(Devices(6, 1)), NLX_STATUS_OK);
    EXPECT_EQ(manager.RemoveDevices(Set(Devices(6, 1))), NLX_STATUS_OK);
    Complete(0);
    EXPECT_EQ(controller.finishedTransfers, Devices(0, 1));
    std::vector<NLX_Camera*> started = Devices(0, 5);
    started.push_back(Device(6));
    started.push_back(Device(5));  // in the slot the first left
    EXPECT_EQ(controller.started, started);
    for (size_t i = 1; i < 6; ++i) Complete(i);
    EXPECT_EQ(controller.finishedTransfers, Devices(0, 6));
    EXPECT_FALSE(manager.HasBatches());
}

TEST_F(DeviceOperationManagerTest, ADeviceThatFailsToStartIsDoneAndTheOthersRun) {
    controller.refused.insert(Device(2));
    ASSERT_EQ(StartInstall(Devices(0, 7)), NLX_STATUS_OK);
    EXPECT_FALSE(manager.IsDeviceBusy(Device(2)));
    const std::vector<NLX_Camera*> firstPass{Device(0), Device(1), Device(3), Device(4), Device(5)};
    EXPECT_EQ(controller.started, firstPass);
    for (NLX_Camera* device : firstPass) FileState(device, kTransferComplete);
    Complete(6);
    EXPECT_EQ(controller.finishedTransfers.size(), 6u);
    EXPECT_FALSE(manager.HasBatches());
    // a batch none of whose devices starts is over at once
    controller.refused.insert(Device(3));
    ASSERT_EQ(StartInstall({Device(2), Device(3)}), NLX_STATUS_OK);
    EXPECT_FALSE(manager.HasBatches());
}

TEST_F(DeviceOperationManagerTest, RemovingARunningDeviceStartsTheNextWaitingOne) {
    ASSERT_EQ(StartInstall(Devices(0, 6)), NLX_STATUS_OK);
    EXPECT_EQ(manager.RemoveDevices(Set({Device(1)})), NLX_STATUS_OK);
    EXPECT_EQ(controller.started, Devices(0, 6));
    EXPECT_FALSE(manager.IsDeviceBusy(Device(1)));
}

TEST(OperationDeviceSet, KeepsOrderAndRefusesRepeats) {
    NLX_Camera* const a = reinterpret_cast<NLX_Camera*>(0x10);
    NLX_Camera* const b = reinterpret_cast<NLX_Camera*>(0x20);
    NLX_OperationDeviceSet set;
    set.AssignSelectionOrAll({}, {b, a});
    EXPECT_EQ(std::vector<NLX_Camera*>(set.begin(), set.end()), (std::vector{b, a}));
    EXPECT_EQ(set.Add(a), NLX_STATUS_INVALID_PARAMETER);
    set.AssignSelectionOrAll({a}, {b, a});
    EXPECT_EQ(set.Size(), 1u);
    EXPECT_EQ(set.Remove(b), NLX_STATUS_INVALID_PARAMETER);
}

}  // namespace
