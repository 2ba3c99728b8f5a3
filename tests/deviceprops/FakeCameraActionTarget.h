#pragma once
// A camera stand-in for the actions: current values to compare against and
// a record of every call that changes something, one text per call.

#include <map>
#include <string>
#include <vector>

#include "core/Format.h"
#include "deviceprops/CameraAction.h"

namespace nlx_test {

class FakeCameraActionTarget : public NLX_CameraActionTarget {
  public:
    NLX_Status HoldActivityRecording() override {
        ++holds;
        held = true;
        return 0;
    }
    NLX_Status ResumeActivityRecording() override {
        held = false;
        return 0;
    }
    NLX_Status GetCurrentPresetIndex(int32_t& index) override {
        index = currentPreset;
        return 0;
    }
    NLX_Status GotoPreset(uint32_t index) override {
        Record(NLX_Format(L"goto %u", index));
        return gotoResult;
    }
    bool IsTourRunning(uint32_t index) override { return runningTour == static_cast<int>(index); }
    NLX_Status StartTour(uint32_t index) override {
        Record(NLX_Format(L"starttour %u", index));
        return 0;
    }
    NLX_Status StopAllTours() override {
        Record(L"stoptours");
        return 0;
    }
    NLX_Status GetWhiteBalance(int32_t& mode) override {
        mode = whiteBalance;
        return 0;
    }
    NLX_Status SetWhiteBalance(int32_t mode) override {
        Record(NLX_Format(L"wb %d", mode));
        return 0;
    }
    NLX_Status SetWhiteBalanceGain(int32_t type, int32_t value) override {
        Record(NLX_Format(L"wbgain %d %d", type, value));
        return 0;
    }
    NLX_Status GetExposureSetting(NLX_eExposureSetting setting, int32_t& value) override {
        auto it = exposure.find(setting);
        value = it == exposure.end() ? 0 : it->second;
        return 0;
    }
    NLX_Status SetExposureSetting(NLX_eExposureSetting setting, int32_t value) override {
        Record(NLX_Format(L"exp %d %d", static_cast<int32_t>(setting), value));
        return 0;
    }
    NLX_Status SetAxisCommands(const NLX_CameraAxisCommand* commands, size_t count) override {
        std::wstring text = L"axes";
        for (size_t i = 0; i < count; ++i) {
            const NLX_CameraAxisCommand& c = commands[i];
            NLX_FormatAppend(text, L" %d:%d:%d:%d", c.axis, c.command, c.speed, c.position);
        }
        Record(text);
        return 0;
    }
    NLX_Status SendReset(const std::wstring& requester, bool flag) override {
        Record(NLX_Format(L"reset %S %d", requester, flag ? 1 : 0));
        return 0;
    }

    void Record(const std::wstring& text) { calls.push_back(held ? text : text + L" (not held)"); }

    int32_t currentPreset = -1;
    int runningTour = -1;
    int32_t whiteBalance = NLX_WB_AUTO;
    std::map<NLX_eExposureSetting, int32_t> exposure;
    NLX_Status gotoResult = 0;
    bool held = false;
    int holds = 0;
    std::vector<std::wstring> calls;
};

}  // namespace nlx_test
