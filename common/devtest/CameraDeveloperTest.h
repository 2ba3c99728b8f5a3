#pragma once
// The developer tests: numbered tests that exercise an open device, each on
// a thread of its own, at most DIM_TEST at a time. One table of slots and
// one serial counter serve the whole process under one lock.

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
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
struct NLX_PresetFileContent;
struct DeveloperTestPrompt;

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
    // Before the parent's next child.
    void ClearCompletion() { m_completed.store(false); }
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
    NLX_Status RunSettingsTest();
    NLX_Status RunTemperatureLogTest();
    NLX_Status RunFactoryTest();

    // Messages under a test parent. WaitChild adds the message, runs it and
    // waits: the wait's status. RunChild: 0 with the message still the
    // parent's child for its values (FinishChild it); otherwise the message
    // is gone: the child's failure, or 203 on time-out and 204 on a stop,
    // after which the parent is abandoned and null.
    NLX_Status WaitChild(NLX_TestMessageParent& parent, NLX_Message* message, int milliseconds);
    NLX_Status RunChild(std::unique_ptr<NLX_TestMessageParent>& parent, NLX_Message* message,
                        int milliseconds);
    void FinishChild(NLX_TestMessageParent& parent, NLX_Message* message);
    // A Cohu raw command with its trace text; the reply text when asked.
    NLX_Status SendCohuCommand(std::unique_ptr<NLX_TestMessageParent>& parent,
                               const std::wstring& command, const wchar_t* trace, int milliseconds,
                               std::wstring* reply);
    NLX_Status ReadTemperatureLog(std::unique_ptr<NLX_TestMessageParent>& parent);

    // A question on the user-interface thread; false when a stop request
    // ended the wait first, or there is no user interface.
    bool AskOnUIThread(std::function<void(DeveloperTestPrompt&)> ask,
                       std::shared_ptr<DeveloperTestPrompt>& prompt);
    // The answer, NLX_IDCANCEL when stopped.
    int AskYesNo(const wchar_t* text);
    // Parameter 0, else the user's choice; empty for none.
    std::wstring ChooseFile(bool save);
    // False when a stop request came first.
    bool WaitUntilStopped();
    NLX_Status SendBlockCommand(const uint8_t* bytes, size_t count);
    NLX_Status SendQuery(int32_t messageId, int milliseconds);
    // A fresh parent for each (command, trace) pass, its log line first.
    NLX_Status SendCohuQueries(
        std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> passes,
        std::initializer_list<const wchar_t*> logs);
    // The Error line, 105.
    NLX_Status Refuse(const wchar_t* text);
    NLX_Status CapturePresetPositions();
    NLX_Status ProgramPresetPositions();
    int32_t SavePresetPositions(const NLX_PresetFileContent& content);
    NLX_Status RunBurnInTour();
    NLX_Status RunRebootLoop();
    NLX_Status ResetPresetNames();
    NLX_Status CaptureTiltAngle();
    NLX_Status ReloadTiltAngle();
    NLX_Status SetTiltLimit(bool limit);
    NLX_Status RunBlockCommand();
    NLX_Status RunInterfaceStatusLoop();
    NLX_Status StepSensorLogOptions();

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
