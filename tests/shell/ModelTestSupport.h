#pragma once
// The model's tests: a program log that fails a test on an unexpected
// "Error" or "Abort" entry and still hands every entry to the receiver the
// model installs, a sink that records what reaches it, and a fixture with
// the test clock, a temporary data folder, the user-interface task service
// on the Qt loop and a model.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "camera/CameraModels.h"
#include "comms/MessageFactory.h"
#include "core/Clock.h"
#include "core/Log.h"
#include "core/UIThread.h"
#include "protocols-other/MessageSequenceLearn.h"
#include "quendrel/shell/QuendrelModel.h"
#include "quendrel/shell/QuendrelModelAttachment.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

namespace nlx_test {

// The program-wide log while it lives. Unlike LogCapture it is not the
// log's receiver, so that the model can be.
class ShellLog : public NLX_Log {
  public:
    ShellLog() : m_previous(NLX_Log::Instance()) { NLX_Log::SetInstance(this); }
    ~ShellLog() override { NLX_Log::SetInstance(m_previous); }

    void ExpectErrors() { m_errorsExpected = true; }
    bool Contains(std::wstring_view fragment) const {
        std::lock_guard<std::mutex> guard(m_lock);
        for (const std::wstring& text : m_texts) {
            if (text.find(fragment) != std::wstring::npos)
                return true;
        }
        return false;
    }
    size_t Count(std::wstring_view fragment) const {
        std::lock_guard<std::mutex> guard(m_lock);
        size_t count = 0;
        for (const std::wstring& text : m_texts)
            if (text.find(fragment) != std::wstring::npos)
                ++count;
        return count;
    }

  protected:
    void OnEntry(NLX_LogEntry& entry) override {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_texts.push_back(entry.text);
        }
        if (!m_errorsExpected && (entry.type == NLX_LOG_ERROR || entry.type == NLX_LOG_ABORT))
            ADD_FAILURE() << "unexpected " << Narrow(NLX_LogTypeName(entry.type))
                          << " entry: " << Narrow(entry.text);
        NLX_Log::OnEntry(entry);
    }

  private:
    NLX_Log* m_previous;
    mutable std::mutex m_lock;
    std::vector<std::wstring> m_texts;
    std::atomic<bool> m_errorsExpected{false};
};

// One event as a sink saw it.
struct SeenEvent {
    std::string kind;  // the sink operation: "setting", "comm", "model", "log" ...
    NLX_Camera* camera = nullptr;
    int32_t value = 0;
    bool onUiThread = false;
    bool operator==(const SeenEvent&) const = default;
};

// Records the events that reach it and answers with 'result'.
class RecordingSink : public NLX_QuendrelModelAttachment {
  public:
    NLX_Status OnCameraSettingEvent(NLX_ModelCameraSettingEvent& event) override {
        return Seen({"setting", event.camera, event.code});
    }
    NLX_Status OnCameraCommDataEvent(NLX_ModelCameraCommDataEvent& event) override {
        return Seen({"comm", event.camera, event.kind});
    }
    NLX_Status OnCameraScriptStateEvent(NLX_ModelCameraScriptStateEvent& event) override {
        return Seen({"script", event.camera, event.state});
    }
    NLX_Status OnCameraVideoStateEvent(NLX_ModelCameraVideoStateEvent& event) override {
        return Seen({"video" + std::to_string(event.kind), event.camera, event.value});
    }
    NLX_Status OnCameraOpenEvent(NLX_ModelCameraOpenEvent& event) override {
        return Seen({"open", event.camera, event.state});
    }
    NLX_Status OnCameraFileStateEvent(NLX_ModelCameraFileStateEvent& event) override {
        return Seen({"file", event.camera, event.state});
    }
    NLX_Status OnCameraPropertyEvent(NLX_ModelCameraPropertyEvent& event) override {
        return Seen({"property", event.camera, event.code});
    }
    // The learn status with the found device; the end also keeps the
    // learn's own status.
    NLX_Status OnLearnStatusEvent(NLX_ModelLearnStatusEvent& event) override {
        if (event.learnStatus == 4 && event.sequence != nullptr)
            learnEnds.push_back(event.sequence->GetStatus());
        if (onLearn)
            onLearn(event);
        return Seen({"learn", event.foundDevice, event.learnStatus});
    }
    NLX_Status OnSettingEvent(NLX_ModelSettingEvent& event) override {
        return Seen({"model", nullptr, event.setting});
    }
    NLX_Status OnApplicationEvent(NLX_ModelApplicationEvent& event) override {
        event.veto = veto;
        return Seen({"application", nullptr, event.kind});
    }
    // The texts of each delivery of new entries.
    NLX_Status OnLogEvent(NLX_ModelLogEvent& event) override {
        std::vector<std::wstring> texts;
        if (event.queue)
            for (const NLX_LogEntryHolder& entry : event.queue->GetEntries())
                texts.push_back(entry->text);
        if (event.kind == NLX_LOG_EVENT_NEW_ENTRIES)
            deliveries.push_back(texts);
        if (onLog)
            onLog(event);
        return Seen({"log", nullptr, event.kind});
    }

    NLX_Status Seen(SeenEvent event) {
        event.onUiThread = NLX_UIThread::Instance().IsUIThread();
        events.push_back(event);
        return result;
    }
    std::vector<SeenEvent> Of(const std::string& kind) const {
        std::vector<SeenEvent> out;
        for (const SeenEvent& event : events)
            if (event.kind == kind)
                out.push_back(event);
        return out;
    }
    // The model-setting numbers seen.
    std::vector<int32_t> Settings() const {
        std::vector<int32_t> out;
        for (const SeenEvent& event : events)
            if (event.kind == "model")
                out.push_back(event.value);
        return out;
    }

    // The learn statuses seen, in order.
    std::vector<int32_t> LearnStatuses() const {
        std::vector<int32_t> out;
        for (const SeenEvent& event : Of("learn")) out.push_back(event.value);
        return out;
    }

    std::vector<SeenEvent> events;
    std::vector<NLX_Status> learnEnds;
    std::vector<std::vector<std::wstring>> deliveries;
    std::function<void(NLX_ModelLogEvent&)> onLog;
    std::function<void(NLX_ModelLearnStatusEvent&)> onLearn;
    NLX_Status result = NLX_STATUS_OK;
    bool veto = false;
};

// A simulation-protocol camera that says when it goes.
class ShellCamera : public NLX_CameraLearn {
  public:
    explicit ShellCamera(std::atomic<int>* destroyed = nullptr,
                         NLX_eMessageProtocol protocol = NLX_PROTOCOL_SIMULATION)
        : NLX_CameraLearn(protocol), m_destroyed(destroyed) {}
    ~ShellCamera() override {
        StopForDestruction();
        if (m_destroyed)
            ++*m_destroyed;
    }
    // The device's tours: 'count' tours of at most 'points' points, empty.
    void SetTours(int32_t count, int32_t points) {
        NLX_LockObject hold(GetLock());
        GetTours().count = count;
        GetTours().maximumEntries = points;
        for (NLX_CameraTour& tour : GetTours().entries) tour.Clear();
    }
    void SetTourPoint(int32_t tour, int32_t index, int32_t preset, int32_t dwell) {
        NLX_LockObject hold(GetLock());
        NLX_CameraTour& entry = GetTours().entries[tour];
        entry.entries[index] = {preset, dwell};
        entry.entryCount = std::max(entry.entryCount, index + 1);
    }

  private:
    std::atomic<int>* m_destroyed;
};

// The model under test with its surroundings; the sink is attached to the
// device, setting, application, log and comm-data sources.
class ModelTest : public ::testing::Test {
  protected:
    ModelTest() {
        if (const char* previous = std::getenv("XDG_DATA_HOME"))
            m_previousData = previous;
        setenv("XDG_DATA_HOME", data.Path().c_str(), 1);
        EXPECT_EQ(NLX_UIThread::Instance().Initialize(), NLX_STATUS_OK);
        model = std::make_unique<NLX_QuendrelModel>(L"KVX Quendrel", L"_KVXQuendrelLog");
        for (NLX_ModelEventSource* source : Sources()) source->AddSink(&sink);
    }
    ~ModelTest() override {
        if (model) {
            for (NLX_ModelEventSource* source : Sources()) source->RemoveSink(&sink);
            model->Shutdown();
            model.reset();
        }
        NLX_UIThread::Instance().Shutdown();
        if (m_previousData)
            setenv("XDG_DATA_HOME", m_previousData->c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
    }
    std::vector<NLX_ModelEventSource*> Sources() {
        return {&NLX_GetEventSource(*model),         &model->GetSettingEventSource(),
                &model->GetApplicationEventSource(), &model->GetLogEventSource(),
                &model->GetCommDataEventSource(),    &model->GetVideoStateEventSource(),
                &model->GetFileEventSource(),        &model->GetLearnEventSource()};
    }
    // Adds a new camera to the model; the pointer stays the model's.
    ShellCamera* AddCamera(std::atomic<int>* destroyed = nullptr) {
        auto camera = std::make_unique<ShellCamera>(destroyed);
        ShellCamera* raw = camera.get();
        EXPECT_EQ(model->AddDevice(std::move(camera)), NLX_STATUS_OK);
        return raw;
    }

    TempFolder data;
    ShellLog log;
    NLX_TestClock clock;
    std::unique_ptr<NLX_QuendrelModel> model;
    RecordingSink sink;

  private:
    std::optional<std::string> m_previousData;
};

}  // namespace nlx_test
