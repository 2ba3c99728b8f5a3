#include "protocols-other/MessageSequenceAnalyticsVia.h"

#include <json/value.h>

#include <cstring>
#include <new>

#include "camera/Camera.h"
#include "comms/HttpNames.h"
#include "comms/MessageFactory.h"
#include "comms/MessageIds.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "core/StringConvert.h"
#include "protocols-other/MessageAnalyticsVia.h"

namespace {

constexpr const wchar_t* kStreamPath = L"/api/config/stream?stream=0";
constexpr const wchar_t* kAlarmPath = L"/api/config/alarm";
constexpr int kRetryPauseMs = 1000;
constexpr int32_t kTimerTag = 1;

const Json::Value* Member(const Json::Value& object, const char* name) {
    return object.isObject() ? object.find(name, name + std::strlen(name)) : nullptr;
}

bool IsText(const Json::Value& object, const char* name, const char* text) {
    const Json::Value* member = Member(object, name);
    return member && member->isString() && member->asString() == text;
}

bool IsTrue(const Json::Value& object, const char* name) {
    const Json::Value* member = Member(object, name);
    return member && member->isBool() && member->asBool();
}

bool IsObject(const Json::Value& object, const char* name) {
    const Json::Value* member = Member(object, name);
    return member && member->isObject();
}

Json::Value DefaultRecording() {
    Json::Value recording(Json::objectValue);
    recording["enabled"] = false;
    recording["outputResolution"] = Json::Value(Json::arrayValue);
    recording["outputResolution"].append(640);
    recording["outputResolution"].append(480);
    recording["bitrate"] = 1000000;
    return recording;
}

Json::Value DefaultOverlay() {
    Json::Value overlay(Json::objectValue);
    overlay["drawnObjects"] = Json::Value(Json::arrayValue);
    overlay["drawnObjects"].append("labels");
    overlay["filterInside"] = true;
    overlay["trailFrames"] = 0;
    return overlay;
}

}  // namespace

namespace {

const NLX_SequenceRow kSequences[] = {
    {NLX_MESSID_ANALYTICS_DEFAULTS_GET,
     &NLX_MakeSequence<NLX_MessageSequenceAnalyticsViaDefaultsGet>},
    {NLX_MESSID_ANALYTICS_MODEL_GET, &NLX_MakeSequence<NLX_MessageSequenceAnalyticsViaModelGet>},
    {NLX_MESSID_ANALYTICS_PRESET_SAVE,
     &NLX_MakeSequence<NLX_MessageSequenceAnalyticsViaPresetSave>},
    {NLX_MESSID_ANALYTICS_STREAM_URL_SET,
     &NLX_MakeSequence<NLX_MessageSequenceAnalyticsViaStreamUrlSet>},
    {NLX_MESSID_ANALYTICS_EVENTS_URL_SET,
     &NLX_MakeSequence<NLX_MessageSequenceAnalyticsViaEventsUrlSet>},
    {NLX_MESSID_ANALYTICS_READY_GET, &NLX_MakeSequence<NLX_MessageSequenceAnalyticsViaReadyGet>},
};

}  // namespace

NLX_Status NLX_CreateMessageSequenceAnalyticsVia(int32_t messageId, NLX_Message*& out) {
    return NLX_CreateSequenceFromRows(kSequences, messageId, out);
}

// ---------------------------------------------------------------- shared steps

NLX_Status NLX_MessageSequenceAnalyticsVia::Create(int32_t id, NLX_MessageAnalyticsVia*& out) {
    out = nullptr;
    NLX_Message* made = nullptr;
    NLX_Status status = NLX_CreateMessage(GetDevice(), NLX_PROTOCOL_ANALYTICS_HTTP, id, made);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    out = dynamic_cast<NLX_MessageAnalyticsVia*>(made);
    if (!out) {  // a slot filled with another class
        made->Release();
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceAnalyticsVia::Send(NLX_MessageAnalyticsVia* child) {
    ClearTraceText();
    return Next(child);
}

NLX_Status NLX_MessageSequenceAnalyticsVia::SendIds(int32_t id,
                                                    std::initializer_list<uint32_t> args) {
    NLX_MessageAnalyticsVia* child = nullptr;
    NLX_Status status = Create(id, child);
    if (status != NLX_STATUS_OK)
        return Fail(status);
    for (uint32_t a : args) {
        if ((status = child->AppendRequestArgUInt(a)) != NLX_STATUS_OK) {
            child->Release();
            return Fail(status);
        }
    }
    return Send(child);
}

NLX_Status NLX_MessageSequenceAnalyticsVia::ChildDocument(size_t index, Json::Value& out) const {
    const NLX_Message* child = GetFirstChild();
    void* object = nullptr;
    if (!child || child->GetResponseObject(index, object) != NLX_STATUS_OK || !object)
        return NLX_STATUS_UNEXPECTED_NULL_POINTER;
    // the child keeps its own; the sequence works on a copy
    out = *static_cast<const Json::Value*>(object);
    return NLX_STATUS_OK;
}

// ---------------------------------------------------------------- defaults get

NLX_Status NLX_MessageSequenceAnalyticsViaDefaultsGet::RunStep() {
    for (;;) {
        const int32_t step = NextStep();
        NLX_LOG(NLX_LOG_MSG_SEQ, L"RunAnalyticsGetDefaults step %d", step);
        switch (step) {
            case 1: {
                NLX_Camera* camera = Camera();
                if (!GetDevice())
                    return Fail(NLX_STATUS_UNEXPECTED_NULL_POINTER);
                if (!camera || !camera->GetCameraParameters())
                    return Fail(NLX_STATUS_UNEXPECTED_NULL_POINTER);
                camera->GetAnalyticsUnit().ResetAll(NLX_STATUS_OK);
                continue;
            }
            case 2:
                continue;
            default:
                NLX_LOG(NLX_LOG_MSG_SEQ, L"RunAnalyticsGetDefaults  --- Success");
                return Finish();
        }
    }
}

// ---------------------------------------------------------------- model get

NLX_MessageSequenceAnalyticsViaModelGet::NLX_MessageSequenceAnalyticsViaModelGet() {
    m_version.major = m_version.minor = m_version.build = m_version.suffix = 0;
    m_version.date = NLX_Timestamp();
}

NLX_Status NLX_MessageSequenceAnalyticsViaModelGet::RunStep() {
    const int32_t step = NextStep();
    NLX_LOG(NLX_LOG_MSG_SEQ, L"RunGetModel step %d", step);
    if (step == 1)
        return SendIds(NLX_MSG_ANALYTICS_VERSION, {});
    const NLX_Status status = Checked();
    if (status != NLX_STATUS_OK)
        return Finish(status);
    const NLX_Message* child = GetFirstChild();
    if (!child)
        return Fail(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    child->GetResponseString(0, m_versionText);
    child->GetResponseString(1, m_tag);
    // the unit's version is a build date; its numbers stay 0
    NLX_Timestamp date;
    if (date.FromString(m_versionText, NLX_FORMAT_DATE) == NLX_STATUS_OK)
        m_version.date = date;
    return Answer();
}

NLX_Status NLX_MessageSequenceAnalyticsViaModelGet::Answer() {
    m_model = 0;
    ClearResponseValues();
    NLX_Status status = AppendResponseValue(NLX_Variant(m_model));
    if (status == NLX_STATUS_OK)
        status = AppendResponseString(m_versionText);
    if (status == NLX_STATUS_OK)
        status = AppendResponseString(m_tag);
    if (status != NLX_STATUS_OK)
        return Fail(status);
    if (const NLX_Message* first = GetFirstChild())
        SetAddress(first->GetEffectiveAddress());
    if (NLX_Camera* camera = Camera())
        camera->SetAnalyticsVersion(m_version, m_versionText, m_tag);
    NLX_LOG(NLX_LOG_MSG_SEQ, L"RunGetModel  --- Success");
    return Finish();
}

// ---------------------------------------------------------------- preset save

NLX_Status NLX_MessageSequenceAnalyticsViaPresetSave::KeepActiveAreas() {
    const NLX_Message* child = GetFirstChild();
    if (!child || child->GetResponseInt(0, m_active) != NLX_STATUS_OK)
        m_active = -1;
    Json::Value document;
    NLX_Status status = ChildDocument(1, document);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    const Json::Value* presets = Member(document, "presets");
    // Only an active preset that the list holds is copied: "active" may be
    // missing (-1) or point past the list.
    if (presets && presets->isArray() && m_active >= 0 &&
        static_cast<Json::ArrayIndex>(m_active) < presets->size())
        m_areas = (*presets)[static_cast<Json::ArrayIndex>(m_active)];
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceAnalyticsViaPresetSave::SendAreas(uint32_t preset, bool withKept) {
    NLX_MessageAnalyticsVia* child = nullptr;
    NLX_Status status = Create(NLX_MSG_ANALYTICS_PRESET_AREAS, child);
    if (status != NLX_STATUS_OK)
        return Fail(status);
    status = child->AppendRequestArgUInt(preset);
    const Json::Value* areas = Member(m_areas, "areas");
    if (status == NLX_STATUS_OK && withKept && areas && !areas->empty())
        status = child->SetJsonArgument(m_areas);
    if (status != NLX_STATUS_OK) {
        child->Release();
        return Fail(status);
    }
    return Send(child);
}

NLX_Status NLX_MessageSequenceAnalyticsViaPresetSave::RunStep() {
    for (;;) {
        const int32_t step = NextStep();
        NLX_LOG(NLX_LOG_MSG_SEQ, L"RunAnalyticsPresetSave step %d", step);
        NLX_Status status = NLX_STATUS_OK;
        switch (step) {
            case 1:
                if ((status = GetRequestArgInt(0, m_target)) != NLX_STATUS_OK)
                    return Fail(status);
                return SendIds(NLX_MSG_ANALYTICS_PRESET_CONFIG, {});
            case 2:
                if ((status = Checked()) != NLX_STATUS_OK)
                    return Finish(status);
                if ((status = KeepActiveAreas()) != NLX_STATUS_OK)
                    return Fail(status);
                continue;
            case 3:
                return SendAreas(static_cast<uint32_t>(m_target), true);
            case 4:
            case 6:
                if ((status = Checked()) != NLX_STATUS_OK)
                    return Finish(status);
                continue;
            case 5:
                if (m_active != static_cast<int32_t>(NLX_ANALYTICS_CLEAR_PRESET))
                    continue;
                return SendAreas(NLX_ANALYTICS_CLEAR_PRESET, false);
            default:
                NLX_LOG(NLX_LOG_MSG_SEQ, L"RunAnalyticsPresetSave  --- Success");
                return Finish();
        }
    }
}

// ---------------------------------------------------------------- URL sets

NLX_Status NLX_MessageSequenceAnalyticsViaUrlSet::ReadNewUrl() {
    NLX_Status status = GetRequestString(0, m_newUrl);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    if ((status = NLX_WideToAscii(m_newUrl, m_newUrlNarrow, NLX_CONVERT_FAIL)) != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceAnalyticsViaUrlSet::KeepConfiguration() {
    const NLX_Message* child = GetFirstChild();
    if (!child || child->GetResponseString(0, m_currentUrl) != NLX_STATUS_OK)
        m_currentUrl.clear();
    // what is written back must be an object, whatever came
    if (ChildDocument(1, m_document) != NLX_STATUS_OK || !m_document.isObject())
        m_document = Json::Value(Json::objectValue);
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceAnalyticsViaUrlSet::SendConfiguration(const wchar_t* path,
                                                                    const wchar_t* trace) {
    NLX_MessageAnalyticsVia* child = nullptr;
    NLX_Status status = Create(NLX_MSG_ANALYTICS_JSON_REQUEST, child);
    if (status != NLX_STATUS_OK)
        return Fail(status);
    status = child->AppendRequestArgUInt(NLX_HTTP_PUT);
    if (status == NLX_STATUS_OK)
        status = child->AppendRequestArgString(path);
    if (status == NLX_STATUS_OK)
        status = child->SetJsonArgument(m_document);
    if (status != NLX_STATUS_OK) {
        child->Release();
        return Fail(status);
    }
    child->TraceText() << trace << L"<Url=" << NLX_MaskUrlUserInfo(m_newUrl) << L">";
    return Send(child);
}

NLX_Status NLX_MessageSequenceAnalyticsViaUrlSet::SendPlain(uint32_t method, const wchar_t* path,
                                                            const wchar_t* trace,
                                                            NLX_MessageAnalyticsVia** made) {
    NLX_MessageAnalyticsVia* child = nullptr;
    NLX_Status status = Create(NLX_MSG_ANALYTICS_PLAIN_REQUEST, child);
    if (status != NLX_STATUS_OK)
        return Fail(status);
    status = child->AppendRequestArgUInt(method);
    if (status == NLX_STATUS_OK)
        status = child->AppendRequestArgString(path);
    if (status != NLX_STATUS_OK) {
        child->Release();
        return Fail(status);
    }
    child->TraceText() << trace;
    if (made)
        *made = child;
    return Send(child);
}

NLX_Status NLX_MessageSequenceAnalyticsViaUrlSet::RunUrlStep(int32_t step, const Words& words,
                                                             bool& goOn) {
    goOn = false;
    NLX_Status status = NLX_STATUS_OK;
    switch (step) {
        case 1:
            if ((status = ReadNewUrl()) != NLX_STATUS_OK)
                return Fail(status);
            break;
        case 2:
            return SendIds(words.configGet, {});
        case 3:
            if ((status = Checked()) != NLX_STATUS_OK)
                return Finish(status);
            KeepConfiguration();
            break;
        case 4:
            Complete();
            return SendConfiguration(words.path, words.setTrace);
        case 5:
            if ((status = Checked()) != NLX_STATUS_OK)
                return Finish(status);
            if (!m_changed)
                SetStep(words.unchanged);
            break;
        case 6:
            return SendPlain(NLX_HTTP_POST, words.restartPath, words.restartTrace);
        default:  // the restart's answer
            if ((status = Checked()) != NLX_STATUS_OK)
                return Finish(status);
            break;
    }
    goOn = true;
    return NLX_STATUS_OK;
}

void NLX_MessageSequenceAnalyticsViaStreamUrlSet::Complete() {
    if (!m_newUrl.empty() && m_newUrl != m_currentUrl) {
        NLX_LOG(NLX_LOG_INFO, L"Analytics - SetStreamUrl changing stream URL from '%S' to '%S'",
                NLX_MaskUrlUserInfo(m_currentUrl), NLX_MaskUrlUserInfo(m_newUrl));
        m_document["sourceUrl"] = m_newUrlNarrow;
        m_changed = true;
    }
    const Json::Value* all = Member(m_document, "createAllEvents");
    if ((!all || all->isConvertibleTo(Json::booleanValue)) &&
        !IsTrue(m_document, "createAllEvents")) {
        NLX_LOG(NLX_LOG_INFO, L"Analytics - SetStreamUrl setting createAllEvents to true");
        m_document["createAllEvents"] = true;
        m_changed = true;
    }
    if (!IsObject(m_document, "recording")) {
        NLX_LOG(NLX_LOG_INFO, L"Analytics - SetStreamUrl creating default recording config");
        m_document["recording"] = DefaultRecording();
        m_changed = true;
    }
    if (!IsObject(m_document["recording"], "overlayConfig")) {
        NLX_LOG(NLX_LOG_INFO, L"Analytics - SetStreamUrl creating default overlay config");
        m_document["recording"]["overlayConfig"] = DefaultOverlay();
        m_changed = true;
    }
    const Json::Value* latency = Member(m_document, "sourceLatency");
    if (!latency || !latency->isNumeric()) {
        NLX_LOG(NLX_LOG_INFO, L"Analytics - SetStreamUrl setting default latency");
        m_document["sourceLatency"] = 100;
        m_changed = true;
    }
}

NLX_Status NLX_MessageSequenceAnalyticsViaStreamUrlSet::AfterQuery(bool& again) {
    again = false;
    const NLX_Status status = GetStatus();
    if (status == NLX_STATUS_OK)
        return NLX_STATUS_OK;
    if (status == NLX_STATUS_TIME_OUT) {
        ++m_attempt;
    } else if (status != NLX_STATUS_COM_CAMERA_RETURNED_ERROR) {
        return NLX_FAIL(status);
    }
    if (!IsTimerRunning(kTimerTag))
        StartTimer(kTimerTag);
    if (status == NLX_STATUS_COM_CAMERA_RETURNED_ERROR && Pause(kRetryPauseMs) != NLX_STATUS_OK)
        return NLX_FAIL(NLX_STATUS_ABORT);
    if (TimerElapsedMs() < kRestartLimitMs) {
        again = true;
        return NLX_STATUS_OK;
    }
    // The unit does not answer while it restarts; the configuration is in.
    NLX_LOG(NLX_LOG_INFO, L"Analytics - SetStreamUrl video did not come back within %u ms",
            kRestartLimitMs);
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceAnalyticsViaStreamUrlSet::RunStep() {
    static const Words kWords = {
        NLX_MSG_ANALYTICS_STREAM_CONFIG, kStreamPath,       L"<SetStreamConfig>",
        L"/admin/api/restartVideo",      L"<RestartVideo>", 9,
    };
    for (;;) {
        const int32_t step = NextStep();
        NLX_LOG(NLX_LOG_MSG_SEQ, L"RunAnalyticsStreamUrlSet step %d", step);
        NLX_Status status = NLX_STATUS_OK;
        bool again = false;
        if (step <= kLastUrlStep) {
            bool goOn = false;
            status = RunUrlStep(step, kWords, goOn);
            if (!goOn)
                return status;
            continue;
        }
        switch (step) {
            case 8:
                return SendPlain(NLX_HTTP_GET, kStreamPath, L"<QueryVideoStarted>");
            case 9:
                if ((status = AfterQuery(again)) != NLX_STATUS_OK)
                    return Finish(status);
                if (again)
                    SetStep(7);
                continue;
            default:
                NLX_LOG(NLX_LOG_MSG_SEQ, L"RunAnalyticsStreamUrlSet  --- Success");
                return Finish();
        }
    }
}

void NLX_MessageSequenceAnalyticsViaEventsUrlSet::Complete() {
    const std::wstring current = m_currentUrl;
    if (!m_newUrl.empty() && m_newUrl != current) {
        NLX_LOG(NLX_LOG_INFO, L"Analytics - SetEventsUrl changing events URL from '%S' to '%S'",
                NLX_MaskUrlUserInfo(current), NLX_MaskUrlUserInfo(m_newUrl));
        m_document["endpoint"] = m_newUrlNarrow;
        m_changed = true;
    }
    if (!IsText(m_document, "protocol", "http") || !IsText(m_document, "method", "POST")) {
        NLX_LOG(NLX_LOG_INFO, L"Analytics - SetEventsUrl changing protocol to http POST");
        m_document["protocol"] = "http";
        m_document["method"] = "POST";
        m_changed = true;
    }
    if (!IsTrue(m_document, "active")) {
        NLX_LOG(NLX_LOG_INFO, L"Analytics - SetEventsUrl changing active to true");
        m_document["active"] = true;
        m_changed = true;
    }
}

NLX_Status NLX_MessageSequenceAnalyticsViaEventsUrlSet::RunStep() {
    static const Words kWords = {
        NLX_MSG_ANALYTICS_EVENTS_CONFIG,
        kAlarmPath,
        L"<SetEventsConfig>",
        L"/admin/api/restartAlarmService",
        L"<RestartAlarmsService>",
        kLastUrlStep,
    };
    for (;;) {
        const int32_t step = NextStep();
        NLX_LOG(NLX_LOG_MSG_SEQ, L"RunAnalyticsEventsUrlSet step %d", step);
        if (step <= kLastUrlStep) {
            bool goOn = false;
            const NLX_Status status = RunUrlStep(step, kWords, goOn);
            if (!goOn)
                return status;
            continue;
        }
        NLX_LOG(NLX_LOG_MSG_SEQ, L"RunAnalyticsEventsUrlSet  --- Success");
        return Finish();
    }
}

// ---------------------------------------------------------------- ready get

NLX_Status NLX_MessageSequenceAnalyticsViaReadyGet::Query(bool last) {
    NLX_MessageAnalyticsVia* child = nullptr;
    NLX_Status status = Create(NLX_MSG_ANALYTICS_READY, child);
    if (status != NLX_STATUS_OK)
        return Fail(status);
    child->SetRetryLimit(1);
    // A unit that failed once may hold a broken connection: later tries
    // each take a fresh one.
    if (last || m_attempt > 1)
        child->SetDisconnectAfterCompletion(true);
    return Send(child);
}

NLX_Status NLX_MessageSequenceAnalyticsViaReadyGet::AfterQuery(bool& again) {
    again = false;
    const NLX_Status status = GetStatus();
    if (status == NLX_STATUS_OK)
        return NLX_STATUS_OK;
    if (status != NLX_STATUS_TIME_OUT && status != NLX_STATUS_COM_CAMERA_RETURNED_ERROR)
        return NLX_FAIL(status);
    m_lastFailure = status;
    ++m_attempt;
    if (!IsTimerRunning(kTimerTag))
        StartTimer(kTimerTag);
    if (status == NLX_STATUS_COM_CAMERA_RETURNED_ERROR && Pause(kRetryPauseMs) != NLX_STATUS_OK)
        return NLX_FAIL(NLX_STATUS_ABORT);
    again = TimerElapsedMs() < m_limitMs;
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceAnalyticsViaReadyGet::RunStep() {
    for (;;) {
        const int32_t step = NextStep();
        NLX_LOG(NLX_LOG_MSG_SEQ, L"RunAnalyticsReadyGet step %d", step);
        NLX_Status status = NLX_STATUS_OK;
        bool again = false;
        switch (step) {
            case 1:
                if (m_limitMs == 0 && (status = GetRequestArgUInt(0, m_limitMs)) != NLX_STATUS_OK)
                    return Fail(status);
                return Query(false);
            case 2:
                if ((status = AfterQuery(again)) != NLX_STATUS_OK)
                    return Finish(status);
                if (GetStatus() == NLX_STATUS_OK) {
                    SetStep(4);
                    continue;
                }
                if (again)
                    SetStep(0);
                continue;
            case 3:
                return Query(true);
            case 4:
                // the last try does not change the outcome
                if (m_lastFailure != NLX_STATUS_OK)
                    return Fail(m_lastFailure);
                continue;
            default:
                NLX_LOG(NLX_LOG_MSG_SEQ, L"RunAnalyticsReadyGet --- Success");
                ClearResponseValues();
                AppendResponseUInt(1);
                return Finish();
        }
    }
}
