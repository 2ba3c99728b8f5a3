#pragma once
// The developer tests: numbered tests that exercise an open device, each on
// a thread of its own, at most DIM_TEST at a time. One table of slots and
// one serial counter serve the whole process under one lock.

#include <atomic>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "comms/Message.h"
#include "core/Lock.h"
#include "core/Status.h"
#include "core/Thread.h"
#include "core/Variant.h"
#include "deviceprops/CameraAction.h"

class NLX_Camera;
struct NLX_CameraDeveloperTestHook;

// The parent of a test's device message: its completion, good or bad, sets
// the test's condition and keeps the child's status. A test that stops or
// times out abandons it: the parent then releases the message when it
// completes, and itself, without touching the test.
class NLX_TestMessageParent : public NLX_MessageParent {
  public:
    explicit NLX_TestMessageParent(NLX_Condition& condition) : m_condition(condition) {}
    ~NLX_TestMessageParent() override {
        // The test may go on as soon as the completion set the condition,
        // while the completion still leaves the lock.
        { std::lock_guard<std::mutex> hold(m_lock); }
        CancelChildrenAndWait();
    }
    NLX_Status OnChildComplete(NLX_Message* child) override;
    bool HasCompleted() const { return m_completed.load(); }
    NLX_Status GetChildStatus() const { return m_childStatus.load(); }
    // Cancels the message and lets it complete on its own.
    static void Abandon(std::unique_ptr<NLX_TestMessageParent> parent, NLX_Message* child);

  private:
    NLX_Condition& m_condition;
    std::mutex m_lock;  // orders a completion and an abandon
    bool m_abandoned = false;
    std::atomic<bool> m_completed{false};
    std::atomic<NLX_Status> m_childStatus{NLX_STATUS_OK};
};

class DeveloperTestThread : public NLX_Thread {
  public:
    static constexpr int DIM_TEST = 10;

    DeveloperTestThread(NLX_Camera* camera, uint32_t test, int slot, uint32_t serial,
                        const std::vector<NLX_Variant>* parameters);
    ~DeveloperTestThread() override;

    // A stop request also ends a message wait.
    NLX_Status OnControlRequest() override;
    NLX_Status Run() override;

    uint32_t GetTestNumber() const { return m_test; }
    int GetSlot() const { return m_slot; }
    uint32_t GetSerial() const { return m_serial; }
    const std::deque<NLX_Variant>& GetParameters() const { return m_parameters; }

    // The lines of test 10, in order: (text, is an Error line).
    struct CatalogueLine {
        const wchar_t* text;
        bool error;
    };
    static const std::vector<CatalogueLine>& Catalogue();

  private:
    NLX_Status RunGroup();
    // True when the pause ended on a stop request.
    bool Pause(int milliseconds);
    // 204, traced.
    NLX_Status Stopped();
    NLX_Status Axis(int32_t axis, int32_t command, int32_t speed, int32_t value);
    NLX_Status Axes(std::initializer_list<NLX_CameraAxisCommand> commands);
    // Runs one device message and waits for it: 0 with its values, the
    // child's failure, 203 on time-out, 204 on a stop request.
    NLX_Status RunMessage(int32_t messageId, int milliseconds, std::vector<int32_t>& values);
    // The tilt position by message 49, stored into the axis states.
    NLX_Status ReadTiltPosition(int32_t& position);

    NLX_Status RunCatalogue();
    NLX_Status SavePresetNamed(int32_t index, const std::wstring& name);
    NLX_Status RunPresetCycleTest();
    NLX_Status RunPresetGrid(int32_t lastTilt, int32_t lastPan, const wchar_t* prefix);
    NLX_Status RunNinePresetGridTest();
    NLX_Status RunSixtyFourPresetGridTest();
    NLX_Status RunTourTest();
    NLX_Status RunReadPresetNamesTest();
    NLX_Status RunBrakeTest();
    NLX_Status RunBrakeRepeat(int32_t panSpeed);
    NLX_Status RunBrakeTilt(bool withPan, bool readTilt);
    NLX_Status RunBrakeRandom();
    NLX_Status RunBrakeZoomPattern();
    NLX_Status RunBrakePanZoom(int k);
    NLX_Status RunPanSpeedTest();
    NLX_Status RunPrivacyZoneTest();
    NLX_Status RunTextZoneTest();
    NLX_Status RunIdLineTest();

    NLX_Camera* m_camera;
    uint32_t m_test;
    int m_slot;
    uint32_t m_serial;
    std::deque<NLX_Variant> m_parameters;
    NLX_Condition m_condition;
};

// The random pattern's draw: an index 0 to 9 from a generator value, 9 only
// for the largest.
int32_t NLX_DeveloperTestRandomIndex(int32_t value);
// The random pattern's pause after a draw of these speeds, in ms.
int NLX_DeveloperTestRandomPause(int32_t panSpeed, int32_t tiltSpeed);

// 0 stops the tests; 1 to 9 stop them, wait n seconds for each and start a
// test that finds no group; 10 and above start a test. 105 when every slot
// is taken, or the start's status when the thread cannot start.
NLX_Status NLX_RunDeveloperTest(NLX_Camera* camera, uint32_t test,
                                const std::vector<NLX_Variant>* parameters);
// A start from a device script: refused (201, an Error entry) unless the
// developer option is set.
NLX_Status NLX_RunDeveloperTestFromScript(NLX_Camera* camera, uint32_t test);
// Asks every test to stop and waits up to 30 s for each; one still running
// is abandoned, and then waited for within a further bound. 0.
NLX_Status NLX_StopDeveloperTests();
// The serials of the abandoned tests still running.
std::vector<uint32_t> NLX_GetAbandonedDeveloperTests();

// Fills the camera's developer-test hook and returns it; its two functions
// have the shape of the controller model's runner, which the program fills
// from them.
const NLX_CameraDeveloperTestHook& NLX_InstallDeveloperTests();
