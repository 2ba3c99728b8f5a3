// The model's devices, selection, records and reservations, known devices,
// application events and the developer-test runner it stops.

#include "quendrel/shell/QuendrelModel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "ModelTestSupport.h"
#include "core/SettingsQuendrel.h"
#include "quendrel/shell/DeveloperTests.h"

namespace {

using nlx_test::ShellCamera;

// Each case drives the fixture's model and compares the returned status with what the event sink
// and the model's getters then show. Cameras mostly come from AddCamera, which hands them to the
// model and gives back a plain pointer that is good only while the device stays open. The sink
// collects events from the start of a test, so a case that counts them clears it after its setup.
// log.ExpectErrors precedes the calls that are meant to be refused.
class QuendrelModelTest : public nlx_test::ModelTest {};

TEST_F(QuendrelModelTest, ASecondDeviceClosesTheFirstWithItsRecord) {
    // The counter is a local while the model belongs to the fixture, so the camera counting into
    // it must be gone before the body ends. Adding the second camera sees to that here.
    std::atomic<int> destroyed{0};
    ShellCamera* first = AddCamera(&destroyed);
    NLX_DeviceReservation handle = 0;
    ASSERT_EQ(model->ReserveDevice(first, 1, 0, handle), NLX_STATUS_OK);
    ASSERT_EQ(model->SetCurrentDevice(first), NLX_STATUS_OK);
    // Drops the event of the selection above, so that the one expected below can only come from
    // closing the first device.
    sink.events.clear();

    ShellCamera* second = AddCamera();
    EXPECT_EQ(destroyed.load(), 1);
    EXPECT_EQ(sink.Settings(), (std::vector<int32_t>{NLX_MODEL_SETTING_SELECTION}));
    // The closed camera was the selected one, and the newcomer does not inherit the selection.
    EXPECT_EQ(model->GetCamera(), nullptr);
    EXPECT_EQ(model->GetDeviceCount(), 1u);
    EXPECT_TRUE(model->IsDeviceOpen(second));
    // A new device's record starts without a reservation.
    EXPECT_FALSE(model->IsDeviceReserved(second));
    log.ExpectErrors();
    NLX_DeviceRecord* record = nullptr;
    // The first pointer dangles by now. The model may only compare it with its open devices and
    // must not follow it.
    EXPECT_EQ(model->GetDeviceRecord(first, record), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(record, nullptr);
}

TEST_F(QuendrelModelTest, ClosingAnUnselectedDeviceFiresNothing) {
    // With several devices allowed, the second AddCamera leaves the first one open. Without this
    // call it would close it.
    model->SetMultiDevice(1);
    ShellCamera* first = AddCamera();
    ShellCamera* second = AddCamera();
    ASSERT_EQ(model->SetCurrentDevice(second), NLX_STATUS_OK);
    sink.events.clear();
    EXPECT_EQ(model->CloseDevice(first), NLX_STATUS_OK);
    EXPECT_TRUE(sink.events.empty());
    EXPECT_EQ(model->GetCamera(), second);
    EXPECT_EQ(model->CloseDevice(second), NLX_STATUS_OK);
    // Closing the selected device fires the one selection event; closing the other one has added
    // nothing to it.
    EXPECT_EQ(sink.Settings(), (std::vector<int32_t>{NLX_MODEL_SETTING_SELECTION}));
    log.ExpectErrors();
    EXPECT_EQ(model->CloseDevice(second), NLX_STATUS_INVALID_PARAMETER);
}

TEST_F(QuendrelModelTest, SettingTheCurrentDeviceAlwaysFiresSelection) {
    ShellCamera* camera = AddCamera();
    // Nothing is selected yet, so this sets null over null and still fires. The sink was not
    // cleared after AddCamera, so the three events counted below also show that adding a device
    // fires no setting event.
    EXPECT_EQ(model->SetCurrentDevice(nullptr), NLX_STATUS_OK);
    EXPECT_EQ(model->SetCurrentDevice(camera), NLX_STATUS_OK);
    EXPECT_EQ(model->SetCurrentDevice(camera), NLX_STATUS_OK);
    EXPECT_EQ(model->GetCamera(), camera);
    EXPECT_EQ(sink.Settings(), (std::vector<int32_t>{0, 0, 0}));
    // A device that is not open changes nothing.
    log.ExpectErrors();
    // Never handed to the model, so it is refused by identity and stays owned by this scope.
    ShellCamera stranger;
    EXPECT_EQ(model->SetCurrentDevice(&stranger), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(model->GetCamera(), camera);
    EXPECT_EQ(sink.Settings().size(), 3u);
}

TEST_F(QuendrelModelTest, TheRecordTakesTheDevicesTours) {
    ShellCamera* camera = AddCamera();
    // Two tours of eight points, set after AddCamera but before the record is first requested, and
    // the record still shows them.
    camera->SetTours(2, 8);
    camera->SetTourPoint(1, 0, -1, -1);
    camera->SetTourPoint(1, 1, -1, -1);
    camera->SetTourPoint(1, 2, -1, -1);
    camera->SetTourPoint(1, 3, -1, -1);
    camera->SetTourPoint(1, 4, 3, 20);
    NLX_DeviceRecord* record = nullptr;
    ASSERT_EQ(model->GetDeviceRecord(camera, record), NLX_STATUS_OK);
    EXPECT_EQ(record->pointsPerTour, 8);
    EXPECT_EQ(record->selectedTour, 0);
    EXPECT_EQ(record->selectedPreset, 0);
    EXPECT_EQ(record->configurationFileName, L"DeviceConfiguration.kvxcfg");
    ASSERT_EQ(record->tours.size(), 2u);
    NLX_DeviceTourRow row;
    ASSERT_EQ(model->GetTourRow(camera, 0, row), NLX_STATUS_OK);
    ASSERT_EQ(row.size(), 8u);
    for (const NLX_DeviceTourPoint& point : row) EXPECT_FALSE(point.IsUsed());
    // Starts at -1 so that the 0 expected below has to be written by the call.
    int32_t used = -1;
    EXPECT_EQ(model->GetTourRowUsedPoints(camera, 0, used), NLX_STATUS_OK);
    EXPECT_EQ(used, 0);
    EXPECT_EQ(model->GetTourRowUsedPoints(camera, 1, used), NLX_STATUS_OK);
    // The count is the index of the last used point plus one: point 4 gives 5, whatever lies
    // before it.
    EXPECT_EQ(used, 5);
    ASSERT_EQ(model->GetTourRow(camera, 1, row), NLX_STATUS_OK);
    EXPECT_EQ(row[4].preset, 3);
    EXPECT_EQ(row[4].dwell, 20);
    // The same record on the next request.
    NLX_DeviceRecord* again = nullptr;
    ASSERT_EQ(model->GetDeviceRecord(camera, again), NLX_STATUS_OK);
    // Callers may keep the pointer between requests, since the record is not built anew for each
    // one.
    EXPECT_EQ(again, record);
}

TEST_F(QuendrelModelTest, EveryTourRowOfTheDeviceCanBeCleared) {
    ShellCamera* camera = AddCamera();
    camera->SetTours(8, 4);
    // Only point 2 of tour 6 is set, and the used count is 3 because points 0 and 1 before it are
    // counted too.
    camera->SetTourPoint(6, 2, 1, 5);
    int32_t used = 0;
    ASSERT_EQ(model->GetTourRowUsedPoints(camera, 6, used), NLX_STATUS_OK);
    ASSERT_EQ(used, 3);
    EXPECT_EQ(model->ClearTourRow(camera, 6), NLX_STATUS_OK);
    EXPECT_EQ(model->GetTourRowUsedPoints(camera, 6, used), NLX_STATUS_OK);
    EXPECT_EQ(used, 0);
    log.ExpectErrors();
    // Eight tours give rows 0 to 7, so 8 is the first one past the end.
    EXPECT_EQ(model->ClearTourRow(camera, 8), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(model->ClearTourRow(camera, -1), NLX_STATUS_INVALID_PARAMETER);
}

TEST_F(QuendrelModelTest, ADeviceWithoutToursHasNoRows) {
    ShellCamera* camera = AddCamera();
    camera->SetTours(0, 8);
    NLX_DeviceRecord* record = nullptr;
    ASSERT_EQ(model->GetDeviceRecord(camera, record), NLX_STATUS_OK);
    EXPECT_TRUE(record->tours.empty());
    // With no tour to point at, the selected tour is -1 and not the 0 that a device with tours
    // starts with.
    EXPECT_EQ(record->selectedTour, -1);
}

TEST_F(QuendrelModelTest, AReservationIsHeldOnceAndReleasedByItsHandle) {
    ShellCamera* camera = AddCamera();
    // Brings the tick count to exactly 0x20000, whose low 16 bits are zero, to reach the special
    // case of the handle's number.
    clock.Advance(0x20000 - NLX_ClockTicks());
    NLX_DeviceReservation handle = 0;
    ASSERT_EQ(model->ReserveDevice(camera, 3, 1, handle), NLX_STATUS_OK);
    // The kind goes into the high word and the tick count's low word into the low one, with 5 in
    // place of a zero. Kind 3 gives 0x30005. Without the replacement, kind 0 at such a tick would
    // give 0, the value that means no reservation.
    EXPECT_EQ(handle, (3u << 16) | 5u);
    NLX_FileTransferRecord transfer;
    ASSERT_EQ(model->GetFileTransfer(camera, transfer), NLX_STATUS_OK);
    EXPECT_EQ(transfer.kind, 3);
    EXPECT_EQ(transfer.direction, 1);

    log.ExpectErrors();
    // Starts at 77 to show that a refused reservation sets the handle to 0 and does not leave it
    // as it was.
    NLX_DeviceReservation second = 77;
    EXPECT_EQ(model->ReserveDevice(camera, 4, 0, second), NLX_STATUS_INVALID_CALL);
    EXPECT_EQ(second, 0u);
    NLX_DeviceReservation wrong = handle + 1;
    EXPECT_EQ(model->ReleaseDevice(camera, wrong), NLX_STATUS_INVALID_CALL);
    EXPECT_TRUE(model->IsDeviceReserved(camera));
    // A release that is refused leaves the caller's handle alone; only a successful one sets it to
    // 0.
    EXPECT_EQ(wrong, handle + 1);

    // Suspending sets the handle it is given to 0, so a copy goes in and the original stays for
    // the comparison and the release below.
    NLX_DeviceReservation suspended = handle;
    EXPECT_EQ(model->SuspendDevice(camera, suspended), NLX_STATUS_OK);
    EXPECT_EQ(suspended, 0u);
    EXPECT_TRUE(model->IsDeviceSuspended(camera));
    EXPECT_EQ(model->SuspendDevice(camera, suspended), NLX_STATUS_INVALID_CALL);
    NLX_DeviceReservation resumed = 0;
    EXPECT_EQ(model->ResumeDevice(camera, resumed), NLX_STATUS_OK);
    // Resuming gives back the same reservation and draws no new number from the clock.
    EXPECT_EQ(resumed, handle);
    EXPECT_EQ(model->ResumeDevice(camera, resumed), NLX_STATUS_INVALID_CALL);

    // Gives the transfer values other than the idle ones, so that the reset done by the release
    // can be seen.
    ASSERT_EQ(model->SetFileTransfer(camera, 5, 2, 10, 20), NLX_STATUS_OK);
    EXPECT_EQ(model->ReleaseDevice(camera, handle), NLX_STATUS_OK);
    EXPECT_EQ(handle, 0u);
    EXPECT_FALSE(model->IsDeviceReserved(camera));
    ASSERT_EQ(model->GetFileTransfer(camera, transfer), NLX_STATUS_OK);
    EXPECT_EQ(transfer.kind, 0);
    // Idle is direction -1, because 0 is a direction that a reservation can ask for.
    EXPECT_EQ(transfer.direction, -1);
    EXPECT_EQ(transfer.progress1, 0);
}

TEST_F(QuendrelModelTest, AReservationNumberFollowsTheTickCount) {
    ShellCamera* camera = AddCamera();
    // 0x20000 + 1234 keeps only 1234 in its low 16 bits. With kind 0 the high word is empty, so
    // the handle is 1234 itself.
    clock.Advance(0x20000 + 1234 - NLX_ClockTicks());
    NLX_DeviceReservation handle = 0;
    ASSERT_EQ(model->ReserveDevice(camera, 0, 0, handle), NLX_STATUS_OK);
    EXPECT_EQ(handle, 1234u);
}

TEST_F(QuendrelModelTest, RecordsKeepTheInstallPathsByFileType) {
    ShellCamera* camera = AddCamera();
    EXPECT_EQ(model->SetInstallFilePath(camera, 9, L"/firmware/app.img"), NLX_STATUS_OK);
    std::wstring path;
    EXPECT_EQ(model->GetInstallFilePath(camera, 9, path), NLX_STATUS_OK);
    EXPECT_EQ(path, L"/firmware/app.img");
    NLX_DeviceRecord* record = nullptr;
    ASSERT_EQ(model->GetDeviceRecord(camera, record), NLX_STATUS_OK);
    // The file type is not the index: type 9 is kept in slot 4, and type 6 below has no slot at
    // all.
    EXPECT_EQ(record->installPaths[4], L"/firmware/app.img");
    log.ExpectErrors();
    EXPECT_EQ(model->SetInstallFilePath(camera, 6, L"x"), NLX_STATUS_INVALID_PARAMETER);
}

TEST_F(QuendrelModelTest, ClosingStopsTheDeveloperTestsBeforeTheDeviceGoes) {
    // The runner's lambdas capture nothing, so what they share with the test has to be static. The
    // counter stays a local, which is why its address is set anew on each run.
    static std::atomic<int>* s_destroyed = nullptr;
    static std::vector<int> s_destroyedAtStop;
    static std::atomic<bool> s_running{false};
    std::atomic<int> destroyed{0};
    s_destroyed = &destroyed;
    s_destroyedAtStop.clear();
    const NLX_DeveloperTestRunner runner{[](NLX_Camera*, int32_t, const std::vector<NLX_Variant>*) {
                                             s_running = true;
                                             return NLX_STATUS_OK;
                                         },
                                         [] {
                                             // The exchange lets only the first stop after a run
                                             // record a value, so further stops with nothing
                                             // running add no entries.
                                             if (s_running.exchange(false))
                                                 s_destroyedAtStop.push_back(s_destroyed->load());
                                             return NLX_STATUS_OK;
                                         },
                                         nullptr};
    NLX_SetDeveloperTestRunner(&runner);
    ShellCamera* camera = AddCamera(&destroyed);
    EXPECT_EQ(NLX_RunDeveloperTest(camera, 3, nullptr), NLX_STATUS_OK);
    EXPECT_EQ(model->CloseDevice(camera), NLX_STATUS_OK);
    // Taken back before the body ends, so that the fixture's teardown and later tests find no
    // runner.
    NLX_SetDeveloperTestRunner(nullptr);
    // One stop, made while no camera had been destroyed: the tests end first, and a test never
    // outlives its device.
    EXPECT_EQ(s_destroyedAtStop, (std::vector<int>{0}));
    EXPECT_EQ(destroyed.load(), 1);
}

TEST_F(QuendrelModelTest, WithoutARunnerNoDeveloperTestRuns) {
    EXPECT_EQ(NLX_RunDeveloperTest(nullptr, 12, nullptr), NLX_STATUS_OPERATION_FAILED);
    EXPECT_TRUE(log.Contains(L"Not going to run test 12!!!"));
    // Stopping with no runner is a success, unlike running, as there is nothing left to stop.
    EXPECT_EQ(NLX_StopAllDeveloperTests(), NLX_STATUS_OK);
}

TEST_F(QuendrelModelTest, TheStreamOverTcpSettingReachesTheDevicesLink) {
    // Both values are tried, as a single one could match the link's default by chance.
    for (int32_t value : {1, 0}) {
        NLX_SettingsQuendrel settings(nullptr);
        settings.streamOverTCP.value = value;
        // The instance has to be in place before AddCamera, since the link gets the option when
        // the device is added. It is removed before the local settings go out of scope.
        NLX_SettingsQuendrel::SetInstance(&settings);
        ShellCamera* camera = AddCamera();
        EXPECT_EQ(camera->GetLinkParams()->GetVideoStreamOption(), value != 0);
        NLX_SettingsQuendrel::SetInstance(nullptr);
    }
}

TEST_F(QuendrelModelTest, KnownDevicesAreFoundByPortNameWithOrWithoutThePort) {
    auto known = std::make_unique<ShellCamera>();
    NLX_Address address;
    ASSERT_EQ(address.Parse(L"192.168.1.20:53935"), NLX_STATUS_OK);
    known->GetLinkParams()->SetAddress(address);
    NLX_Camera* raw = known.get();
    ASSERT_EQ(model->AddKnownDevice(std::move(known)), NLX_STATUS_OK);
    EXPECT_EQ(model->FindKnownDeviceByPort(L"192.168.1.20:53935"), raw);
    // The port may be left out of the search text, but the host must match, as the neighbouring
    // address below shows.
    EXPECT_EQ(model->FindKnownDeviceByPort(L"192.168.1.20"), raw);
    EXPECT_EQ(model->FindKnownDeviceByPort(L"192.168.1.21"), nullptr);
    log.ExpectErrors();
    // The model already owns this object, so the refused unique_ptr must not delete it. The lookup
    // that follows still needs the camera alive and listed.
    EXPECT_EQ(model->AddKnownDevice(std::unique_ptr<NLX_Camera>(raw)), NLX_STATUS_INVALID_CALL);
    EXPECT_EQ(model->FindKnownDeviceByPort(L"192.168.1.20"), raw);
}

TEST_F(QuendrelModelTest, AnApplicationEventCanBeVetoed) {
    // True asks whether the application may close, which a sink can veto; false announces that it
    // is closing. Both reach the sink as events, told apart by their value.
    EXPECT_TRUE(model->FireApplicationEvent(true));
    sink.veto = true;
    EXPECT_FALSE(model->FireApplicationEvent(true));
    // The vetoed question was delivered as well, so it stands at index 1.
    ASSERT_EQ(sink.events.size(), 2u);
    EXPECT_EQ(sink.events[1].value, NLX_APPLICATION_MAY_CLOSE);
    sink.veto = false;
    EXPECT_TRUE(model->FireApplicationEvent(false));
    EXPECT_EQ(sink.events[2].value, NLX_APPLICATION_CLOSING);
}

}  // namespace
