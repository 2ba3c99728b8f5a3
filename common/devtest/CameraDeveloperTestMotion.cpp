// The motion tests: preset cycles and grids, tours, preset names, the
// pan/tilt brake and tracking motions and the pan speed sequence.

#include <string>

#include "camera/Camera.h"
#include "core/Clock.h"
#include "core/Log.h"
#include "core/Random.h"
#include "core/SourceFile.h"
#include "devtest/CameraDeveloperTest.h"

namespace {

// Drives the camera through scripted motion: it saves and cycles presets, fills preset grids,
// programs tours, and starts and stops pan, tilt and zoom at short intervals. Where a test has
// variants, the last two digits of m_test choose one. Motion goes out through Axis and Axes, with
// Pause between commands; a true result from Pause means a stop was requested. The tours visit
// presets 0 to 8, so those must be saved beforehand, as the nine-preset grid does. RunBrakeTest
// passes control to the RunBrake methods, and the tilt variant can choose its direction from
// ReadTiltPosition.
constexpr int32_t kPan = 0;
constexpr int32_t kTilt = 1;
constexpr int32_t kZoom = 2;
constexpr int32_t kStop = 1;
constexpr int32_t kRelative = 2;
constexpr int32_t kGoTo = 3;
constexpr int32_t kContinuous = 4;
constexpr int32_t kSlow = 127;
constexpr int32_t kFull = 65535;
constexpr int32_t kTiltPositionGet = 49;
constexpr int kMessageWait = 10000;

}  // namespace

// Scales a value from 0 to NLX_RANDOM_MAX to an index from 0 to 9, the range of the ten-entry
// speed table in RunBrakeRandom. The step is computed in double and the quotient truncated, so
// half the maximum gives 4.5 and thus index 4.
int32_t NLX_DeveloperTestRandomIndex(int32_t value) {
    return static_cast<int32_t>(value / (static_cast<double>(NLX_RANDOM_MAX) / 9));
}

// A draw that stops both axes is held for 80 ms; as soon as one axis moves, the next draw follows
// after 20 ms.
int NLX_DeveloperTestRandomPause(int32_t panSpeed, int32_t tiltSpeed) {
    return panSpeed == 0 && tiltSpeed == 0 ? 80 : 20;
}

// The first pause lets the preceding move finish, because SavePreset gets only an index and no
// position. The second keeps the next move away from the name write.
NLX_Status DeveloperTestThread::SavePresetNamed(int32_t index, const std::wstring& name) {
    if (Pause(5000))
        return Stopped();
    m_camera->SavePreset(index);
    m_camera->WritePresetName(index, name);
    if (Pause(5000))
        return Stopped();
    return NLX_STATUS_OK;
}

// Saves seven presets along a path of absolute and relative moves, then recalls them in a ring
// until shutdown. The relative steps build on the position the step before them reached, so the
// order of the steps matters.
NLX_Status DeveloperTestThread::RunPresetCycleTest() {
    NLX_LOG(NLX_LOG_INFO, L"This test Creates and runs a bunch of Presets");
    // Each step: its commands, the pause after them, the preset name.
    struct Step {
        // Commands of one inner list go out back to back, and a pause follows each inner list. The
        // first step has two lists, so tilt starts only after the pan pause; the second sends pan
        // and tilt together.
        std::vector<std::vector<NLX_CameraAxisCommand>> moves;
        const wchar_t* name;
    };
    // Positions are hundredths of a degree, so 500 is 5 degrees. From 10/10, four such moves on
    // each axis add 20 degrees and give the 30/30 of the third preset.
    const NLX_CameraAxisCommand panBy{kPan, kRelative, kSlow, 500};
    const NLX_CameraAxisCommand tiltBy{kTilt, kRelative, kSlow, 500};
    const std::vector<Step> steps = {
        {{{{kPan, kGoTo, kSlow, 500}}, {{kTilt, kGoTo, kSlow, 500}}}, L"5/5  First"},
        {{{panBy, tiltBy}}, L"10/10  2"},
        {{{panBy, panBy, panBy, panBy, tiltBy, tiltBy, tiltBy, tiltBy}}, L"30/30  3"},
        {{{panBy, tiltBy, panBy, tiltBy, panBy, tiltBy, panBy, tiltBy}}, L"50/50  4"},
        {{{{kPan, kGoTo, kSlow, 4000}}, {{kTilt, kGoTo, kSlow, 2100}}}, L"40/21  5"},
        {{{{kPan, kGoTo, kSlow, 9000}, {kTilt, kGoTo, kSlow, 2200}}}, L"90/22   6"},
        {{{{kPan, kGoTo, kSlow, 12000}, {kTilt, kGoTo, kSlow, 2300}}}, L"120/23  7"},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        // A group of moves, then a pause of 4 s.
        for (const auto& group : steps[i].moves) {
            for (const NLX_CameraAxisCommand& move : group)
                Axis(move.axis, move.command, move.speed, move.position);
            if (Pause(4000))
                return Stopped();
        }
        // The step's place in the list is its preset index, which gives 0 to 6, the same indices
        // the recall loop below uses.
        const NLX_Status status = SavePresetNamed(static_cast<int32_t>(i), steps[i].name);
        if (status != NLX_STATUS_OK)
            return status;
    }
    // Starting at 7 makes the first recall 7 % 7 = 0. After that k stays within 1 to 7, and the
    // presets come up as 0, 1, ... 6, 0.
    int32_t k = 7;
    while (!IsShutdownRequested()) {
        m_camera->GotoPreset(k % 7);
        if (Pause(5000))
            return Stopped();
        k = k % 7 + 1;
    }
    return NLX_STATUS_OK;
}

// Saves one preset per grid point, tilt in the outer loop and pan in the inner one, both in steps
// of 10 degrees. Both limits are exclusive, and the preset index runs on across the rows.
NLX_Status DeveloperTestThread::RunPresetGrid(int32_t lastTilt, int32_t lastPan,
                                              const wchar_t* prefix) {
    int32_t index = 0;
    for (int32_t t = 35000; t < lastTilt; t += 1000) {
        // The counter itself stays unwrapped so the loop comparison works; only the command is
        // wrapped. Tilt 35000, 36000 and 37000 become 350, 0 and 10 degrees, a grid that straddles
        // zero.
        Axis(kTilt, kGoTo, kSlow, t % 36000);
        for (int32_t p = 8000; p < lastPan; p += 1000) {
            Axis(kPan, kGoTo, kSlow, p % 36000);
            if (Pause(4000))
                return Stopped();
            // Names count from 1 while preset indices count from 0, so preset 0 is named with a 1.
            const std::wstring name = prefix + std::to_wstring(index + 1);
            m_camera->SavePreset(index);
            if (Pause(5000))
                return Stopped();
            m_camera->WritePresetName(index, name);
            if (Pause(5000))
                return Stopped();
            ++index;
        }
    }
    return NLX_STATUS_OK;
}

// Tilt takes 35000, 36000 and 37000 and pan takes 8000, 9000 and 10000, which makes 3 x 3 presets
// with indices 0 to 8.
NLX_Status DeveloperTestThread::RunNinePresetGridTest() {
    NLX_LOG(NLX_LOG_INFO, L"Set Presets for Tours Tests");
    return RunPresetGrid(38000, 11000, L"My Nine Preset Grid ");
}

// Eight tilt rows, 35000 to 42000, by eight pan columns, 8000 to 15000, fill indices 0 to 63. With
// 14 s of pauses per preset, a full run takes about 15 minutes.
NLX_Status DeveloperTestThread::RunSixtyFourPresetGridTest() {
    NLX_LOG(NLX_LOG_INFO, L"Set All 64 Presets to get ride of errors");
    return RunPresetGrid(43000, 16000, L"My 64 Preset Grid ");
}

// Programs all three tours first, then runs one of them until shutdown. A tour that cannot be set
// ends the test before any tour is started.
NLX_Status DeveloperTestThread::RunTourTest() {
    NLX_LOG(NLX_LOG_INFO, L"Tour Tests");
    // Builds a tour that stays the same number of seconds at each preset, in the order given.
    auto dwell = [](std::initializer_list<int32_t> presets, int32_t seconds) {
        std::vector<NLX_CameraTourEntry> entries;
        for (int32_t preset : presets) entries.push_back({preset, seconds});
        return entries;
    };
    const std::vector<NLX_CameraTourEntry> tours[] = {
        dwell({0, 1, 2, 5, 4, 3, 6, 7, 8}, 4),
        dwell({0, 3, 1, 6, 4, 2, 7, 5, 8}, 2),
        {{0, 2},
         {2, 2},
         {8, 2},
         {6, 2},
         {0, 2},
         {8, 2},
         {6, 2},
         {2, 2},
         {0, 2},
         {4, 4},
         {1, 1},
         {7, 1},
         {1, 1},
         {7, 1},
         {4, 4}},
    };
    // The bound has to match the number of entries in tours, as does the 3 in the choice of the
    // tour to run.
    for (int32_t tour = 0; tour < 3; ++tour) {
        NLX_LOG(NLX_LOG_INFO, L"Program Tour %d", tour);
        const NLX_Status status =
            m_camera->SetTour(tour, static_cast<int32_t>(tours[tour].size()), tours[tour].data());
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    // A test number ending in 04 gives 4 % 3 = 1 and runs the second tour.
    const int32_t run = static_cast<int32_t>(m_test % 100 % 3);
    NLX_LOG(NLX_LOG_INFO, L"Run Tour %d of %d", run, 3);
    const NLX_Status status = m_camera->StartTour(run);
    // A failed start is traced but does not return here, so StopTour is called on both paths and
    // the start status is still what the caller gets.
    if (status != NLX_STATUS_OK)
        NLX_TRACE(status);
    else
        WaitForShutdownRequest(NLX_INFINITE);
    m_camera->StopTour(run);
    return status;
}

// Requests each preset name in turn and ends at the first one that fails. A camera that reports no
// presets passes at once.
NLX_Status DeveloperTestThread::RunReadPresetNamesTest() {
    NLX_LOG(NLX_LOG_INFO, L"Read Preset Names");
    const int32_t count = static_cast<int32_t>(m_camera->GetPresetCount());
    for (int32_t i = 0; i < count; ++i) {
        const NLX_Status status = m_camera->ReadPresetName(i);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    return NLX_STATUS_OK;
}

// Sets position only when it returns OK. An invalid-parameter result is retried without a limit
// until shutdown is requested; other failures go straight to the caller.
NLX_Status DeveloperTestThread::ReadTiltPosition(int32_t& position) {
    for (;;) {
        std::vector<int32_t> values;
        const NLX_Status status = RunMessage(kTiltPositionGet, kMessageWait, values);
        if (status == NLX_STATUS_INVALID_PARAMETER && !IsShutdownRequested())
            continue;  // a value that does not read: ask again
        if (status != NLX_STATUS_OK)
            return status;
        // The last value of the reply counts as the position, and an empty reply reads as 0.
        position = values.empty() ? 0 : values.back();
        // Stores the reading in the camera's own axis table as well, so that its tilt position
        // agrees with what was just read.
        if (NLX_CameraAxis* axes = m_camera->GetAxisStates())
            axes[kTilt].position = position;
        return NLX_STATUS_OK;
    }
}

// Variants 0 to 6 each have their own case. From 7 upwards the number itself goes to
// RunBrakePanZoom, which tells 7, 8 and 9 apart and treats the rest alike.
NLX_Status DeveloperTestThread::RunBrakeTest() {
    NLX_LOG(NLX_LOG_INFO, L"Pan/tilt brake tests");
    const int k = static_cast<int>(m_test % 100);
    switch (k) {
        case 0:
            return RunBrakeRepeat(kFull);
        case 1:
            return RunBrakeRepeat(-kFull);
        case 2:
            return RunBrakeTilt(false, true);
        case 3:
            return RunBrakeTilt(true, true);
        case 4:
            return RunBrakeTilt(true, false);
        case 5:
            return RunBrakeRandom();
        case 6:
            return RunBrakeZoomPattern();
        default:
            return RunBrakePanZoom(k);
    }
}

// The sign of panSpeed sets the direction. One cycle is 200 ms of running and 200 ms of standing.
NLX_Status DeveloperTestThread::RunBrakeRepeat(int32_t panSpeed) {
    while (!IsShutdownRequested()) {
        Axis(kPan, kContinuous, panSpeed, 0);
        if (Pause(200))
            break;
        Axis(kPan, kStop, 0, 0);
        if (Pause(200))
            break;
    }
    return NLX_STATUS_OK;
}

// withPan moves and stops pan in the same Axes call as tilt. readTilt decides how tilt turns
// around: by its measured position, or after each cycle.
NLX_Status DeveloperTestThread::RunBrakeTilt(bool withPan, bool readTilt) {
    int32_t speed = kFull;
    while (!IsShutdownRequested()) {
        if (withPan)
            Axes({{kPan, kContinuous, kFull, 0}, {kTilt, kContinuous, speed, 0}});
        else
            Axis(kTilt, kContinuous, speed, 0);
        if (Pause(200))
            break;
        if (withPan)
            Axes({{kPan, kStop, 0, 0}, {kTilt, kStop, 0, 0}});
        else
            Axis(kTilt, kStop, 0, 0);
        if (Pause(200))
            break;
        if (!readTilt) {
            speed = -speed;
            continue;
        }
        int32_t position = 0;
        const NLX_Status status = ReadTiltPosition(position);
        // A shutdown during the read is a normal end of the test, so it leaves the loop and
        // returns OK instead of the status.
        if (status == NLX_STATUS_SHUTTING_DOWN)
            break;
        if (status != NLX_STATUS_OK)
            return status;
        // The speed sign keeps tilt from being turned twice in the same range. At 28000 with speed
        // 65535 it reverses to -65535; a next reading of 27500 then leaves the speed alone.
        if ((position > 27000 && speed > 0) || (position > 9000 && position < 18000 && speed < 0))
            speed = -speed;
    }
    return NLX_STATUS_OK;
}

NLX_Status DeveloperTestThread::RunBrakeRandom() {
    // Needs ten entries to match NLX_DeveloperTestRandomIndex. Repeated values weight the draw,
    // and 0 has three slots so that an axis often stops.
    static constexpr int32_t kSpeeds[] = {0,      65535, 32768, -32768, 0,
                                          -65535, 65535, 0,     -32768, -32768};
    NLX_RandomSeed(static_cast<uint32_t>(NLX_ClockMicroseconds()));
    while (!IsShutdownRequested()) {
        const int32_t pan = kSpeeds[NLX_DeveloperTestRandomIndex(NLX_RandomNext())];
        const int32_t tilt = kSpeeds[NLX_DeveloperTestRandomIndex(NLX_RandomNext())];
        Axes({{kPan, kContinuous, pan, 0}, {kTilt, kContinuous, tilt, 0}});
        if (Pause(NLX_DeveloperTestRandomPause(pan, tilt)))
            break;
    }
    // Leaving the loop can find both axes at the last drawn speed, so they are stopped here.
    Axes({{kPan, kStop, 0, 0}, {kTilt, kStop, 0, 0}});
    return NLX_STATUS_OK;
}

// Pulses pan at full speed while zoom swings between its two ends. tele tells which end comes
// next: true for the maximum, false for the minimum.
NLX_Status DeveloperTestThread::RunBrakeZoomPattern() {
    uint32_t since = NLX_ClockTicks();
    bool tele = true;
    // The position given here is a starting value only; it is replaced before each send.
    NLX_CameraAxisCommand zoom{kZoom, kGoTo, kFull, m_camera->GetZoomMagnification()};
    // since is captured by reference, so each zoom command restarts the interval.
    auto due = [&] { return NLX_ClockTicks() - since > 1000; };
    while (!IsShutdownRequested()) {
        if (due() && tele) {
            zoom.position = m_camera->GetZoomMagnificationMax();
            Axes({zoom});
            since = NLX_ClockTicks();
            tele = false;
        }
        Axis(kPan, kContinuous, kFull, 0);
        if (Pause(100))
            break;
        if (due() && !tele) {
            zoom.position = NLX_Camera::GetZoomMagnificationMin();
            Axes({zoom});
            since = NLX_ClockTicks();
            tele = true;
        }
        Axes({{kPan, kStop, 0, 0}, {kTilt, kStop, 0, 0}});
        if (Pause(100))
            break;
        // Pan is started again before the loop returns to the zoom check, so after the first pass
        // a zoom to maximum begins while pan is running, just as the zoom to minimum does.
        Axis(kPan, kContinuous, kFull, 0);
    }
    Axes({{kPan, kStop, 0, 0}, {kTilt, kStop, 0, 0}});
    return NLX_STATUS_OK;
}

NLX_Status DeveloperTestThread::RunBrakePanZoom(int k) {
    // Aims at the opposite side so that the move is a long one: from 20000 pan goes to 0, from
    // 5000 it goes to 18000.
    auto panAcross = [&] {
        Axis(kPan, kGoTo, kFull, m_camera->GetPanPosition() >= 18000 ? 0 : 18000);
    };
    auto zoomAcross = [&] {
        const int32_t target = m_camera->GetZoomMagnification() > 3000
                                   ? NLX_Camera::GetZoomMagnificationMin()
                                   : m_camera->GetZoomMagnificationMax();
        Axis(kZoom, kGoTo, kFull, target);
    };
    if (k == 7) {
        zoomAcross();
        if (Pause(1000))
            return NLX_STATUS_OK;
        Axis(kPan, kContinuous, kFull, 0);
        // The result is not needed, because the stop command and the return follow either way.
        Pause(100);
        Axes({{kPan, kStop, 0, 0}, {kTilt, kStop, 0, 0}});
        return NLX_STATUS_OK;
    }
    if (k == 8) {
        while (!IsShutdownRequested()) {
            panAcross();
            if (Pause(100))
                break;
            zoomAcross();
            if (Pause(1000))
                break;
        }
        Axes({{kPan, kStop, 0, 0}, {kTilt, kStop, 0, 0}});
        return NLX_STATUS_OK;
    }
    panAcross();
    if (Pause(100))
        return NLX_STATUS_OK;
    if (k == 9) {
        Axis(kZoom, kContinuous, kFull, 0);
        if (Pause(100))
            return NLX_STATUS_OK;
        Axis(kZoom, kStop, 0, 0);
    } else {
        // With a maximum of 3200 the threshold is 400: a zoom of 400 or more goes to the minimum,
        // a smaller one goes up to 400. Repeated runs therefore alternate.
        const int32_t eighth = m_camera->GetZoomMagnificationMax() / 8;
        Axis(kZoom, kGoTo, kFull,
             m_camera->GetZoomMagnification() >= eighth ? NLX_Camera::GetZoomMagnificationMin()
                                                        : eighth);
        if (Pause(100))
            return NLX_STATUS_OK;
    }
    // Gives the moves time to play out before the test returns; a stop request only shortens the
    // wait.
    Pause(2000);
    return NLX_STATUS_OK;
}

NLX_Status DeveloperTestThread::RunPanSpeedTest() {
    NLX_LOG(NLX_LOG_INFO, L"Pan Speed Tests");
    struct Step {
        int32_t axis;
        int32_t speed;
        int pause;
    };
    // Built once, on the first call. A pause of 0 sends the next step right behind, which is how
    // pan and tilt start as a pair.
    static const std::vector<Step> kSteps = [] {
        std::vector<Step> steps = {
            {kPan, 0, 5000},      {kPan, 0x4FFF, 2000}, {kPan, 0x5FFF, 2000},
            {kPan, 0x6FFF, 2750}, {kPan, -0xCFFF, 250}, {kPan, 0xCFFF, 3000},
            {kPan, 0xBFFF, 0},    {kTilt, 0xBFFF, 333}, {kTilt, 0x3FFF, 333}};
        // Each of the five rounds runs both axes forward at 0xBFFF and then back at 0x3FFF for the
        // same 333 ms, so the reversals come at unequal speeds.
        for (int i = 0; i < 5; ++i)
            steps.insert(steps.end(), {{kPan, 0xBFFF, 0},
                                       {kTilt, 0xBFFF, 333},
                                       {kPan, -0x3FFF, 0},
                                       {kTilt, -0x3FFF, 333}});
        // Stops tilt with no pause, and the sequence then wraps to its first step, which stops pan
        // and rests for 5 s.
        steps.push_back({kTilt, 0, 0});
        return steps;
    }();
    bool stopped = false;
    Axis(kTilt, kContinuous, 0, 0);
    stopped = Pause(0);
    while (!stopped) {
        for (const Step& step : kSteps) {
            Axis(step.axis, kContinuous, step.speed, 0);
            // The result is kept in stopped because the break leaves only the inner loop; the
            // outer one ends on the flag.
            if ((stopped = Pause(step.pause)))
                break;
        }
    }
    // The status is taken before the two closing moves, which send the camera to pan 90 degrees
    // and tilt 0.
    const NLX_Status status = Stopped();
    Axis(kPan, kGoTo, kSlow, 9000);
    Axis(kTilt, kGoTo, kSlow, 0);
    return status;
}
