#pragma once
// A scripted device for the walk tests: every message the camera creates
// for the simulation protocol is answered at once by a script (values, a
// time-out, a device error, a bad frame), or held until the test lets it go.
// It records the order of the requests and the most outstanding at once.

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "camera/CameraModels.h"
#include "camera/CameraTestSupport.h"
#include "comms/MessageFactory.h"
#include "support/AxisCommandRecorder.h"

namespace nlx_test {

struct ScriptedDevice {
    std::mutex lock;
    std::vector<int32_t> sent;
    std::vector<std::vector<int32_t>> args;               // the numbers each request carried
    std::vector<std::wstring> texts;                      // and its text, if any
    std::map<int32_t, NLX_Status> failures;               // id -> status to complete with
    std::map<int32_t, std::vector<NLX_Variant>> replies;  // id -> the values it answers
    std::map<int32_t, std::vector<int32_t>> tours;  // index -> the preset and dwell pairs written
    // Set by the test and the message's thread alike.
    std::atomic<int32_t> holdId{-1};
    std::atomic<NLX_Message*> held{nullptr};
    std::atomic<int32_t> outstanding{0};
    std::atomic<int32_t> mostOutstanding{0};

    std::vector<int32_t> Sent() {
        std::lock_guard<std::mutex> hold(lock);
        return sent;
    }
    // The numbers of the first request of the id after 'from'; empty when none.
    std::vector<int32_t> ArgsOf(int32_t id, size_t from = 0) {
        std::lock_guard<std::mutex> hold(lock);
        for (size_t i = from; i < sent.size(); ++i)
            if (sent[i] == id)
                return args[i];
        return {};
    }
    std::wstring TextOf(int32_t id) {
        std::lock_guard<std::mutex> hold(lock);
        for (size_t i = 0; i < sent.size(); ++i)
            if (sent[i] == id)
                return texts[i];
        return {};
    }
    void ClearSent() {
        std::lock_guard<std::mutex> hold(lock);
        sent.clear();
        args.clear();
        texts.clear();
    }
    static ScriptedDevice& Instance() {
        static ScriptedDevice device;
        return device;
    }
    void Reset() {
        std::lock_guard<std::mutex> hold(lock);
        sent.clear();
        args.clear();
        texts.clear();
        failures.clear();
        replies.clear();
        tours.clear();
        holdId = -1;
        held = nullptr;
        outstanding = 0;
        mostOutstanding = 0;
    }
};

class ScriptedMessage : public NLX_Message {
  public:
    NLX_Status Run() override {
        ScriptedDevice& device = ScriptedDevice::Instance();
        const int32_t now = ++device.outstanding;
        int32_t most = device.mostOutstanding.load();
        while (now > most && !device.mostOutstanding.compare_exchange_weak(most, now)) {
        }
        NLX_Status status = NLX_STATUS_OK;
        {
            std::lock_guard<std::mutex> hold(device.lock);
            device.sent.push_back(GetMessageId());
            std::vector<int32_t> numbers;
            std::wstring text;
            for (size_t i = 0; i < GetRequestArgCount(); ++i) {
                NLX_Variant arg;
                GetRequestArg(i, arg);
                int32_t number = 0;
                if (arg.GetType() == NLX_VARIANT_STRING_UNICODE)
                    arg.GetUnicodeString(text);
                else if (arg.GetInteger(number) == NLX_STATUS_OK)
                    numbers.push_back(number);
            }
            if (GetMessageId() == 144 && !numbers.empty())
                device.tours[numbers[0]].assign(numbers.begin() + 1, numbers.end());
            device.args.push_back(numbers);
            device.texts.push_back(text);
            auto it = device.failures.find(GetMessageId());
            if (it != device.failures.end())
                status = it->second;
            if (GetMessageId() == device.holdId) {
                device.holdId = -1;
                device.held = this;
                return NLX_STATUS_OK;
            }
        }
        return Answer(status);
    }
    NLX_Status Answer(NLX_Status status) {
        const int32_t id = GetMessageId();
        ScriptedDevice& device = ScriptedDevice::Instance();
        std::vector<NLX_Variant> values;
        {
            std::lock_guard<std::mutex> hold(device.lock);
            auto it = device.replies.find(id);
            if (it != device.replies.end())
                values = it->second;
        }
        if (status != NLX_STATUS_OK) {
        } else if (!values.empty()) {
            for (const NLX_Variant& value : values) AppendResponseValue(value);
        } else if (id == 226 || id == 231) {
            AppendResponseString(L"");
        } else if (id == 131 || id == 166 || id == 192) {
            // Text entries: the index that was asked for, then the text.
            uint32_t index = 0;
            GetRequestArgUInt(0, index);
            AppendResponseUInt(index);
            AppendResponseString(L"Entry " + std::to_wstring(index));
        } else if (id == 145) {
            // A tour: its index, then the preset and dwell pairs last written.
            uint32_t index = 0;
            GetRequestArgUInt(0, index);
            AppendResponseUInt(index);
            std::lock_guard<std::mutex> hold(device.lock);
            for (int32_t value : device.tours[static_cast<int32_t>(index)])
                AppendResponseUInt(static_cast<uint32_t>(value));
        } else if (id == 228) {
            AppendResponseBytes(std::string("\0\0\0\0\0\0\0\x05", 8));
        } else if (id == 340) {
            AppendResponseUInt(0);
            AppendResponseString(L"");  // no part number
        } else {
            AppendResponseUInt(id == 16 ? 6u : 0u);
            AppendResponseUInt(0);
            // The interface versions carry their words and the packed version.
            for (int more = id == 339 ? 2 : (id == 341 ? 1 : 0); more > 0; --more)
                AppendResponseUInt(0);
        }
        SetStatus(status);
        --ScriptedDevice::Instance().outstanding;
        return NotifyParent();
    }
};

inline NLX_Status CreateScriptedMessage(int32_t, NLX_Message*& out) {
    out = new ScriptedMessage;
    return NLX_STATUS_OK;
}

// The preset names, the tours and the ID line entries are answered by the
// compound replies; tests of the walk alone mark them as known.
inline void MarkCompoundListsRead(NLX_Camera& camera) {
    camera.GetPresets().namesReadState = 0;
    for (NLX_CameraPreset& preset : camera.GetPresets().entries) preset.nameReadState = 0;
    camera.GetTours().operationsPending = 0;
    for (NLX_CameraTour& tour : camera.GetTours().entries) tour.readState = 0;
    for (NLX_CameraIdLine& line : camera.GetIdLines().entries) {
        line.textReadState = 0;
        line.enabledReadState = 0;
        line.blinkCapableReadState = 0;
        line.blinkReadState = 0;
    }
}

// The full opening reads the lists too: preset names, tours and ID lines.
inline void MarkCompoundListsUnread(NLX_Camera& camera) {
    constexpr int32_t kNotRead = NLX_STATUS_COM_READ_STATUS_NOT_READ;
    camera.GetPresets().namesReadState = kNotRead;
    for (NLX_CameraPreset& preset : camera.GetPresets().entries) preset.nameReadState = kNotRead;
    camera.GetTours().operationsPending = 1;
    for (NLX_CameraTour& tour : camera.GetTours().entries) tour.readState = kNotRead;
    camera.GetIdLines().groupReadState = kNotRead;
    for (NLX_CameraIdLine& line : camera.GetIdLines().entries) {
        line.textReadState = kNotRead;
        line.enabledReadState = kNotRead;
        line.blinkCapableReadState = kNotRead;
        line.blinkReadState = kNotRead;
    }
}

// A simulation-protocol camera with a lens model.
class WalkCamera : public NLX_CameraLearn {
  public:
    explicit WalkCamera(NLX_eMessageProtocol protocol = NLX_PROTOCOL_SIMULATION)
        : NLX_CameraLearn(protocol) {
        SetCameraParameters(std::make_unique<NLX_CameraParametersSony>());
    }
    ~WalkCamera() override { StopForDestruction(); }
    // A reset after a new model marks the lists again; the walk tests keep
    // them known.
    NLX_Status SetAllReadStates(int32_t state) override {
        NLX_CameraLearn::SetAllReadStates(state);
        MarkCompoundListsRead(*this);
        return NLX_STATUS_OK;
    }
    // A feature of the model the test stands for: it stays when a reply
    // (an interface version, the camera type) makes the camera work its
    // features out again.
    void GiveFeature(int32_t feature) {
        m_given.push_back(feature);
        SetFeature(feature, true);
    }
    NLX_Status UpdateFeatures(bool notify) override {
        const NLX_Status status = NLX_CameraLearn::UpdateFeatures(notify);
        for (int32_t feature : m_given) SetFeature(feature, true);
        return status;
    }

  private:
    std::vector<int32_t> m_given;
};

class OpenStateCallback : public RecordingCameraCallback {
  public:
    void OnOpenState(NLX_Camera*, int32_t state, NLX_Status status) override {
        std::lock_guard<std::mutex> hold(m_stateLock);
        m_states.emplace_back(state, status);
    }
    std::vector<std::pair<int32_t, NLX_Status>> States() {
        std::lock_guard<std::mutex> hold(m_stateLock);
        return m_states;
    }
    bool Has(int32_t state) {
        for (auto& s : States())
            if (s.first == state)
                return true;
        return false;
    }
    void Clear() {
        RecordingCameraCallback::Clear();
        std::lock_guard<std::mutex> hold(m_stateLock);
        m_states.clear();
    }

  private:
    std::mutex m_stateLock;
    std::vector<std::pair<int32_t, NLX_Status>> m_states;
};

}  // namespace nlx_test
