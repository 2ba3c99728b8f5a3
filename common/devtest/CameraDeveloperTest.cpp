#include "devtest/CameraDeveloperTest.h"

#include <array>
#include <memory>
#include <mutex>
#include <span>

#include "camera/Camera.h"
#include "camera/CameraDeveloperTestHook.h"
#include "camera/CameraGlobalOption.h"
#include "comms/MessageFactory.h"
#include "core/Clock.h"
#include "core/Log.h"
#include "core/SourceFile.h"

namespace {

constexpr int kStopAllWait = 30000;
// How long a stop-all waits, in all, for the tests it abandoned.
constexpr int kAbandonedWait = 30000;

struct TestTable {
    std::mutex lock;  // the slots, the abandoned list and the serial counter
    std::array<std::unique_ptr<DeveloperTestThread>, DeveloperTestThread::DIM_TEST> slots;
    std::vector<std::unique_ptr<DeveloperTestThread>> abandoned;
    uint32_t serial = 0;
};

TestTable& Table() {
    static TestTable table;
    return table;
}

int AskToStop(TestTable& table) {
    int asked = 0;
    for (auto& slot : table.slots) {
        if (slot && !slot->IsShutdownRequested()) {
            slot->RequestShutdown(true);
            ++asked;
        }
    }
    if (asked != 0)
        NLX_LOG(NLX_LOG_INFO, L"SetRequestToStop for %d Tests.", asked);
    return asked;
}

int DeleteEnded(TestTable& table, int milliseconds) {
    int deleted = 0;
    for (auto& slot : table.slots) {
        if (slot && slot->WaitForExit(milliseconds) == NLX_STATUS_OK) {
            slot.reset();
            ++deleted;
        }
    }
    if (deleted != 0)
        NLX_LOG(NLX_LOG_INFO, L"Deleted %d Tests.", deleted);
    return deleted;
}

void WaitForAbandoned(TestTable& table) {
    const uint64_t deadline = NLX_ClockMicroseconds() + uint64_t{kAbandonedWait} * 1000u;
    for (auto it = table.abandoned.begin(); it != table.abandoned.end();) {
        const uint64_t now = NLX_ClockMicroseconds();
        const int left = now >= deadline ? 0 : static_cast<int>((deadline - now) / 1000u);
        if ((*it)->WaitForExit(left) == NLX_STATUS_OK) {
            it = table.abandoned.erase(it);
            continue;
        }
        NLX_LOG(NLX_LOG_ERROR, L"Abandoned test \"%S\" is still running", (*it)->GetName());
        ++it;
    }
}

NLX_Status RunFromHook(NLX_Camera* camera, int32_t test,
                       const std::vector<NLX_Variant>* parameters) {
    return NLX_RunDeveloperTest(camera, static_cast<uint32_t>(test), parameters);
}

const NLX_CameraDeveloperTestHook kHook{&RunFromHook, &NLX_StopDeveloperTests};

}  // namespace

// ---- the message parent

NLX_Status NLX_TestMessageParent::OnChildComplete(NLX_Message* child) {
    std::unique_lock<std::mutex> hold(m_lock);
    if (m_abandoned) {
        hold.unlock();
        RemoveChild(child);
        child->Release();
        delete this;
        return NLX_STATUS_OK;
    }
    m_childStatus.store(child->GetStatus());
    m_completed.store(true);
    m_condition.Set();
    return NLX_STATUS_OK;
}

void NLX_TestMessageParent::Abandon(std::unique_ptr<NLX_TestMessageParent> parent,
                                    NLX_Message* child) {
    {
        std::lock_guard<std::mutex> hold(parent->m_lock);
        if (!parent->m_completed.load()) {
            parent->m_abandoned = true;
            parent->Cancel();
            parent.release();  // owned by its completion from here
            return;
        }
    }
    parent->RemoveChild(child);
    child->Release();
}

// ---- the thread

DeveloperTestThread::DeveloperTestThread(NLX_Camera* camera, uint32_t test, int slot,
                                         uint32_t serial,
                                         const std::vector<NLX_Variant>* parameters)
    : NLX_Thread(L"TestThread_" + std::to_wstring(serial) + L"  TEST_" + std::to_wstring(test)),
      m_camera(camera),
      m_test(test),
      m_slot(slot),
      m_serial(serial) {
    if (parameters != nullptr)
        m_parameters.assign(parameters->begin(), parameters->end());
}

DeveloperTestThread::~DeveloperTestThread() {
    Stop();
}

NLX_Status DeveloperTestThread::OnControlRequest() {
    if (IsShutdownRequested())
        m_condition.Set();
    return NLX_STATUS_OK;
}

NLX_Status DeveloperTestThread::Run() {
    SignalStarted();
    NLX_LOG(NLX_LOG_INFO, L"===== Starting %S =====", GetName());
    const NLX_Status status = RunGroup();
    if (status != NLX_STATUS_OK)
        NLX_TRACE(status);
    NLX_LOG(NLX_LOG_INFO, L"===== Exiting %S =====", GetName());
    return status;
}

NLX_Status DeveloperTestThread::RunGroup() {
    struct Group {
        uint32_t first;
        uint32_t last;
        NLX_Status (DeveloperTestThread::*run)();
    };
    static constexpr Group kGroups[] = {
        {10, 10, &DeveloperTestThread::RunCatalogue},
        {100, 109, &DeveloperTestThread::RunPrivacyZoneTest},
        {200, 229, &DeveloperTestThread::RunTextZoneTest},
        {300, 300, &DeveloperTestThread::RunPresetCycleTest},
        {409, 409, &DeveloperTestThread::RunNinePresetGridTest},
        {464, 464, &DeveloperTestThread::RunSixtyFourPresetGridTest},
        {500, 504, &DeveloperTestThread::RunTourTest},
        {600, 600, &DeveloperTestThread::RunReadPresetNamesTest},
        {700, 799, &DeveloperTestThread::RunSettingsTest},
        {800, 899, &DeveloperTestThread::RunIdLineTest},
        {900, 904, &DeveloperTestThread::RunTemperatureLogTest},
        {1000, 1010, &DeveloperTestThread::RunBrakeTest},
        {1100, 1199, &DeveloperTestThread::RunFactoryTest},
        {2001, 2001, &DeveloperTestThread::RunPanSpeedTest},
    };
    for (const Group& group : kGroups) {
        if (m_test >= group.first && m_test <= group.last)
            return (this->*group.run)();
    }
    NLX_LOG(NLX_LOG_ABORT, L"No test %d found.", m_test);
    return NLX_STATUS_OK;
}

bool DeveloperTestThread::Pause(int milliseconds) {
    return WaitForShutdownRequest(milliseconds) == NLX_STATUS_OK;
}

NLX_Status DeveloperTestThread::Stopped() {
    return NLX_FAIL(NLX_STATUS_SHUTTING_DOWN);
}

NLX_Status DeveloperTestThread::Axis(int32_t axis, int32_t command, int32_t speed, int32_t value) {
    return Axes({{axis, command, speed, value}});
}

NLX_Status DeveloperTestThread::Axes(std::initializer_list<NLX_CameraAxisCommand> commands) {
    return m_camera->SetAxisCommands(std::data(commands), commands.size());
}

NLX_Status DeveloperTestThread::RunMessage(int32_t messageId, int milliseconds,
                                           std::vector<int32_t>& values) {
    m_condition.Reset();
    auto parent = std::make_unique<NLX_TestMessageParent>(m_condition);
    NLX_Message* message = nullptr;
    NLX_Status status = NLX_CreateDeviceMessage(m_camera, messageId, message);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    parent->AddChild(message);
    status = message->RunAsync(0);
    if (status == NLX_STATUS_OK)
        status = m_condition.Wait(milliseconds);
    if (!parent->HasCompleted()) {
        NLX_TestMessageParent::Abandon(std::move(parent), message);
        if (IsShutdownRequested())
            return NLX_STATUS_SHUTTING_DOWN;
        return NLX_FAIL(status == NLX_STATUS_OK ? NLX_STATUS_TIME_OUT : status);
    }
    status = parent->GetChildStatus();
    if (status == NLX_STATUS_OK) {
        values.clear();
        const size_t count = message->GetResponseValueCount();
        for (size_t i = 0; i < count; ++i) {
            int32_t value = 0;
            if (message->GetResponseInt(i, value) != NLX_STATUS_OK)
                status = NLX_STATUS_INVALID_PARAMETER;
            values.push_back(value);
        }
    }
    parent->RemoveChildAndCheckCancelDone(message);
    message->Release();
    m_condition.Reset();
    return status;
}

// ---- the runner

NLX_Status NLX_RunDeveloperTest(NLX_Camera* camera, uint32_t test,
                                const std::vector<NLX_Variant>* parameters) {
    TestTable& table = Table();
    std::lock_guard<std::mutex> hold(table.lock);
    const int asked = test < 10 ? AskToStop(table) : 0;
    const int deleted = DeleteEnded(table, test < 10 ? static_cast<int>(test) * 1000 : 0);
    if (test == 0) {
        if (asked == 0 && deleted == 0)
            NLX_LOG(NLX_LOG_INFO, L"No Tests are running so nothing to clean up.");
        return NLX_STATUS_OK;
    }
    for (int slot = 0; slot < DeveloperTestThread::DIM_TEST; ++slot) {
        if (table.slots[slot])
            continue;
        auto thread =
            std::make_unique<DeveloperTestThread>(camera, test, slot, ++table.serial, parameters);
        const NLX_Status status = thread->Start();
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        table.slots[slot] = std::move(thread);
        return NLX_STATUS_OK;
    }
    NLX_LOG(NLX_LOG_ERROR, L"Exceed DeveloperTestThread::DIM_TEST.");
    NLX_LOG(NLX_LOG_ERROR, L"Not going to run test %d!!!", test);
    return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
}

NLX_Status NLX_RunDeveloperTestFromScript(NLX_Camera* camera, uint32_t test) {
    if (!NLX_IsGlobalOptionSet(NLX_GLOBAL_OPTION_DEVELOPER_MODE)) {
        NLX_LOG(NLX_LOG_ERROR, L"Developer test %u refused: the developer option is not set.",
                test);
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    }
    return NLX_RunDeveloperTest(camera, test, nullptr);
}

NLX_Status NLX_StopDeveloperTests() {
    TestTable& table = Table();
    std::lock_guard<std::mutex> hold(table.lock);
    AskToStop(table);
    int deleted = 0;
    for (int slot = 0; slot < DeveloperTestThread::DIM_TEST; ++slot) {
        std::unique_ptr<DeveloperTestThread>& thread = table.slots[slot];
        if (!thread)
            continue;
        if (thread->WaitForExit(kStopAllWait) == NLX_STATUS_OK) {
            thread.reset();
            ++deleted;
            continue;
        }
        NLX_LOG(NLX_LOG_ERROR, L"Abandoning test %u", slot);
        table.abandoned.push_back(std::move(thread));
    }
    if (deleted != 0)
        NLX_LOG(NLX_LOG_INFO, L"Deleted %d Tests.", deleted);
    WaitForAbandoned(table);
    return NLX_STATUS_OK;
}

std::vector<uint32_t> NLX_GetAbandonedDeveloperTests() {
    TestTable& table = Table();
    std::lock_guard<std::mutex> hold(table.lock);
    std::vector<uint32_t> serials;
    for (const auto& thread : table.abandoned) serials.push_back(thread->GetSerial());
    return serials;
}

const NLX_CameraDeveloperTestHook& NLX_InstallDeveloperTests() {
    NLX_SetCameraDeveloperTestHook(&kHook);
    return kHook;
}
