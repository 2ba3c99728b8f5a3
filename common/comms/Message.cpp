#include "comms/Message.h"

#include "comms/CameraCommParams.h"
#include "comms/MessageDevice.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "core/WorkerThread.h"

// ---------------------------------------------------------------- parent

NLX_MessageParent::~NLX_MessageParent() {
    CancelChildrenAndWait();
    NLX_LockObject hold(m_childLock);
    while (!m_children.empty()) {
        NLX_Message* child = m_children.front();
        m_children.pop_front();
        child->m_parent.store(nullptr);
        NLX_LOG(NLX_LOG_ERROR,
                L"MessageParent - In progress message 0x%08X being cancelled by parent 0x%08X",
                reinterpret_cast<uintptr_t>(child), reinterpret_cast<uintptr_t>(this));
        NLX_LOG(NLX_LOG_ERROR, L"                The message may be orphaned!");
    }
}

void NLX_MessageParent::CancelChildrenAndWait(int milliseconds) {
    if (m_destroying.exchange(true))
        return;
    NLX_MessageParent::Cancel();
    // Nothing to wait for: no clock is read, so that a pooled message deleted
    // with its pool at the program's exit does not need one. A child leaving
    // holds m_leftMutex up to its last touch of this parent.
    {
        std::lock_guard<std::mutex> left(m_leftMutex);
        if (GetChildCount() == 0)
            return;
    }
    NLX_WorkerThread* worker = NLX_WorkerThread::Instance();
    if (worker && worker->GetThread().IsCurrentThread()) {
        // The children complete on the worker, in tasks queued behind
        // this one: a wait here could only run out.
        NLX_LOG(NLX_LOG_ERROR,
                L"MessageParent - 0x%08X destroyed on the worker thread with %u messages "
                L"in progress",
                reinterpret_cast<uintptr_t>(this), static_cast<uint32_t>(GetChildCount()));
        return;
    }
    NLX_WaitFor(m_leftMutex, m_leftCv, milliseconds, [this] { return GetChildCount() == 0; });
}

bool NLX_MessageParent::CancelAndWaitForChildren(int milliseconds) {
    NLX_MessageParent::Cancel();
    return NLX_WaitFor(m_leftMutex, m_leftCv, milliseconds,
                       [this] { return GetChildCount() == 0; });
}

NLX_Status NLX_MessageParent::Cancel() {
    m_cancelEvent.Set();
    NLX_LockObject hold(m_childLock);
    for (NLX_Message* child : m_children) child->Cancel();
    if (m_children.empty())
        m_cancelDoneEvent.Set();
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageParent::AddChild(NLX_Message* child) {
    if (!child)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    NLX_MessageParent* none = nullptr;
    if (!child->m_parent.compare_exchange_strong(none, this))
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    NLX_LockObject hold(m_childLock);
    m_children.push_back(child);
    return NLX_STATUS_OK;
}

NLX_Message* NLX_MessageParent::RemoveChild(NLX_Message* child) {
    if (!child)
        return nullptr;
    // A waiter reads the count under m_leftMutex: holding it from the erase
    // to the notify keeps a parent that sees its last child leave from being
    // destroyed while this thread still notifies it.
    std::lock_guard<std::mutex> left(m_leftMutex);
    TakeChild(child);
    return child;
}

// The caller holds m_leftMutex.
void NLX_MessageParent::TakeChild(NLX_Message* child) {
    bool removed = false;
    {
        NLX_LockObject hold(m_childLock);
        for (auto it = m_children.begin(); it != m_children.end(); ++it) {
            if (*it != child)
                continue;
            m_children.erase(it);
            removed = true;
            break;
        }
        if (removed)
            child->m_parent.store(nullptr);
    }
    if (removed)
        ChildLeft();
}

// The caller holds m_leftMutex.
void NLX_MessageParent::ChildLeft() {
    m_leftCv.notify_all();
}

NLX_Message* NLX_MessageParent::RemoveChildAndCheckCancelDone(NLX_Message* child) {
    // The check is the last touch of this parent: a waiter that sees the
    // child gone may destroy it.
    std::lock_guard<std::mutex> left(m_leftMutex);
    if (child)
        TakeChild(child);
    if (GetChildCount() == 0 && !GetParent() && m_cancelEvent.IsSet())
        m_cancelDoneEvent.Set();
    return nullptr;
}

NLX_Message* NLX_MessageParent::GetFirstChild() const {
    NLX_LockObject hold(m_childLock);
    return m_children.empty() ? nullptr : m_children.front();
}

size_t NLX_MessageParent::GetChildCount() const {
    NLX_LockObject hold(m_childLock);
    return m_children.size();
}

void NLX_MessageParent::ReleaseAllChildren() {
    for (;;) {
        NLX_Message* child = nullptr;
        {
            std::lock_guard<std::mutex> left(m_leftMutex);
            {
                NLX_LockObject hold(m_childLock);
                if (m_children.empty())
                    break;
                child = m_children.front();
                m_children.pop_front();
                child->m_parent.store(nullptr);
            }
            ChildLeft();
        }
        child->Release();
    }
}

void NLX_MessageParent::OnChildCompleteWhileDestroyed(NLX_Message* child) {
    RemoveChild(child);
    child->Release();
}

const NLX_MessageParent* NLX_MessageParent::GetRoot() const {
    const NLX_MessageParent* node = this;
    while (const NLX_MessageParent* up = node->GetParent()) node = up;
    return node;
}

bool NLX_MessageParent::IsRootCancelled() const {
    return GetRoot()->m_cancelEvent.IsSet();
}

NLX_Status NLX_MessageParent::WaitForRootCancel(int milliseconds) const {
    return const_cast<NLX_Condition&>(GetRoot()->m_cancelEvent).Wait(milliseconds);
}

NLX_Status NLX_MessageParent::WaitForCancel(int milliseconds) {
    return m_cancelDoneEvent.Wait(milliseconds);
}

NLX_Status NLX_MessageParent::ResetEvents() {
    if (NLX_MessageParent* parent = GetParent()) {
        NLX_LOG(NLX_LOG_ERROR, L"MessageParent - 0x%08X still owned by parent 0x%08X",
                reinterpret_cast<uintptr_t>(this), reinterpret_cast<uintptr_t>(parent));
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    m_cancelEvent.Reset();
    m_cancelDoneEvent.Reset();
    return NLX_STATUS_OK;
}

// ---------------------------------------------------------------- tasks

NLX_Status NLX_TaskMessageRun::Run() {
    if (!m_message)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    m_message->Run();
    return NLX_STATUS_OK;
}

void NLX_TaskMessageRun::Abandon(NLX_Status status) {
    if (!m_message)
        return;
    m_message->SetStatus(status);
    m_message->NotifyParent();
}

NLX_ObjectPool<NLX_TaskMessageNotifyParent>& NLX_TaskMessageNotifyParent::Pool() {
    static NLX_ObjectPool<NLX_TaskMessageNotifyParent> pool(L"TaskMsgNotify");
    return pool;
}

NLX_Status NLX_TaskMessageNotifyParent::Run() {
    if (!m_message)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    m_message->NotifyParent();
    return NLX_STATUS_OK;
}

void NLX_TaskMessageNotifyParent::Release() {
    if (Pool().Return(this) != NLX_STATUS_OK)
        delete this;
}

// The pool is built before the program's main code runs.
[[maybe_unused]] static auto& s_notifyPool = NLX_TaskMessageNotifyParent::Pool();

// ---------------------------------------------------------------- message

NLX_Message::~NLX_Message() {
    CancelChildrenAndWait();
    DeleteCallback();
}

void NLX_Message::DeleteCallback() {
    if (m_ownsCallback)
        delete m_callback;
    m_callback = nullptr;
    m_callbackContext = nullptr;
    m_reportInterval = 0;
    m_progressStep = 0;
    m_ownsCallback = false;
}

NLX_Status NLX_Message::OnChildComplete(NLX_Message*) {
    return NLX_FAIL(NLX_STATUS_INVALID_CALL);
}

NLX_Status NLX_Message::GetStatus() const {
    if (m_status != NLX_STATUS_OK)
        return m_status;
    if (const NLX_Message* child = GetFirstChild())
        return child->GetStatus();
    return NLX_STATUS_OK;
}

void NLX_Message::InheritFrom(const NLX_Message& other) {
    m_address = other.GetEffectiveAddress();
    if (other.m_sequenceGenerator)
        m_sequenceGenerator = other.m_sequenceGenerator;
    if (other.m_hasSequenceNumber)
        SetSequenceNumber(other.m_sequenceNumber);
}

NLX_Status NLX_Message::RunAsync(int32_t runToken) {
    SetRunTokens(runToken);
    NLX_Task* task = new (std::nothrow) NLX_TaskMessageRun(this);
    if (!task)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    NLX_Status status = NLX_WorkerThread::PostTask(task);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_Message::ProcessRequest() {
    return NLX_FAIL(NLX_STATUS_NOT_IMPLEMENTED);
}

NLX_Status NLX_Message::PostCompletion() {
    NLX_TaskMessageNotifyParent* task = nullptr;
    NLX_Status status = NLX_TaskMessageNotifyParent::Pool().Acquire(task);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    task->SetMessage(this);
    status = NLX_WorkerThread::PostTask(task);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

void NLX_Message::Release() {
    if (ReturnToPool() == NLX_STATUS_OK)
        return;
    ReleaseAllChildren();
    delete this;
}

NLX_Status NLX_Message::ReturnToPool() {
    return NLX_STATUS_NOT_IMPLEMENTED;
}

uint32_t NLX_Message::GetResponseTimeout() const {
    uint32_t base = 0;
    if (m_commSnapshot) {
        base = m_commSnapshot->timeout1 + m_commSnapshot->timeout2;
    } else if (const NLX_CameraCommParams* params = GetCommParams()) {
        base = params->GetResponseTimeoutSum();
    }
    return base + GetExtraResponseTimeout();
}

NLX_Status NLX_Message::ResetForReuse() {
    NLX_Status status = ResetEvents();
    if (status != NLX_STATUS_OK)
        return status;
    ClearTraceText();
    m_instanceId = 0;
    m_sequenceId = 0;
    m_sequenceNumber = 0;
    m_hasSequenceNumber = false;
    m_sequenceGenerator = nullptr;
    m_busMessageId = -1;
    m_messageId = 0;
    SetRunTokens(0);
    m_commParams = nullptr;
    m_addressOverride.reset();
    m_commSnapshot.reset();
    DeleteCallback();
    m_traceAsText = false;
    m_attempts = 0;
    m_retryLimit = 3;
    m_responsesExpected = 1;
    m_preempt = false;
    m_supersedeQueue = false;
    m_requestArgs.clear();
    // The values are set aside, not destroyed here (see m_setAsideValues).
    DropValues(m_setAsideValues);
    m_setAsideValues.swap(m_responseValues);
    m_responseValueStatus.clear();
    m_status = NLX_STATUS_OK;
    m_address.Clear();
    return NLX_STATUS_OK;
}

NLX_Status NLX_Message::Initialize(NLX_MessageDevice* device, int32_t messageId, uint32_t count,
                                   uint32_t a, uint32_t b, uint32_t c) {
    m_device = device;
    m_messageId = messageId;
    m_requestArgs.clear();
    if (count > 3)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    const uint32_t values[3] = {a, b, c};
    return SetRequestArgsUInt(count, values);
}

NLX_CameraCommParams* NLX_Message::GetCommParams() const {
    if (m_commParams)
        return m_commParams;
    return m_device ? m_device->GetCommParams() : nullptr;
}

int32_t NLX_Message::GetCameraModel() const {
    return m_device ? m_device->GetCameraModel() : -1;
}

const NLX_Address* NLX_Message::GetDestinationAddress() const {
    if (m_addressOverride)
        return m_addressOverride.get();
    return m_commSnapshot ? &m_commSnapshot->destination : nullptr;
}

void NLX_Message::CaptureCommSnapshot() {
    if (const NLX_CameraCommParams* params = GetCommParams())
        m_commSnapshot = params->Snapshot();
    else
        m_commSnapshot.reset();
}

void NLX_Message::SetAddressOverride(const NLX_Address& address) {
    if (!m_addressOverride)
        m_addressOverride = std::make_unique<NLX_Address>(address);
    else
        *m_addressOverride = address;
}

const NLX_Address& NLX_Message::GetEffectiveAddress() const {
    const NLX_Message* node = this;
    while (const NLX_Message* child = node->GetFirstChild()) node = child;
    return node->m_address;
}

NLX_Status NLX_Message::CountAttempt() {
    if (m_attempts >= m_retryLimit)
        return NLX_FAIL(NLX_STATUS_NO_MORE_ITEMS);
    ++m_attempts;
    return NLX_STATUS_OK;
}

uint32_t NLX_Message::GetSendInterval() const {
    if (m_commSnapshot)
        return m_commSnapshot->sendInterval;
    const NLX_CameraCommParams* params = GetCommParams();
    return params ? params->GetSendInterval() : 0;
}

void NLX_Message::SetCallback(NLX_MessageCallback* callback, void* context, uint32_t reportInterval,
                              int32_t progressStep, bool owns) {
    if (m_ownsCallback && m_callback != callback)
        delete m_callback;
    m_callback = callback;
    m_callbackContext = context;
    m_reportInterval = reportInterval;
    m_progressStep = progressStep;
    m_ownsCallback = owns;
}

void NLX_Message::TakeCallbackFrom(NLX_Message& other) {
    if (&other == this)
        return;
    DeleteCallback();
    m_callback = other.m_callback;
    m_callbackContext = other.m_callbackContext;
    m_reportInterval = other.m_reportInterval;
    m_progressStep = other.m_progressStep;
    m_ownsCallback = other.m_ownsCallback;
    other.m_callback = nullptr;
    other.m_ownsCallback = false;
    other.DeleteCallback();
}

void NLX_Message::NotifyCallback(int32_t step, int32_t percent, NLX_Status status) {
    if (m_callback)
        m_callback->OnMessageProgress(m_callbackContext, status, step, 0, percent);
}

std::wostringstream& NLX_Message::TraceText() {
    if (!m_traceText)
        m_traceText = std::make_unique<std::wostringstream>();
    return *m_traceText;
}

void NLX_Message::ClearTraceText() {
    if (!m_traceText)
        return;
    m_traceText->str(std::wstring());
    m_traceText->clear();
    *m_traceText << std::dec;
}

void NLX_Message::LogTraffic(int32_t logType) {
    static const wchar_t* const kBar = L" ----------------------------------------  ";
    if (!NLX_LogWantsText(logType)) {
        NLX_LOG(logType, L"");  // the entry still counts; it carries no text
        ClearTraceText();
        return;
    }
    if (!m_traceText || m_traceText->tellp() <= 0) {
        const wchar_t* words = L"??? Message";
        switch (logType) {
            case NLX_LOG_MSG_PARSED_DEVICE:
                words = L"Request from Parent";
                break;
            case NLX_LOG_RSP_PARSED_DEVICE:
                words = L"Response to Parent";
                break;
            case NLX_LOG_MSG_PARSED:
                words = L"Message to Child";
                break;
            case NLX_LOG_RSP_PARSED:
                words = L"Response from Child";
                break;
            default:
                break;
        }
        TraceText() << kBar << words;
    }
    std::wstring address;
    const wchar_t* arrow = L" ??? ";
    switch (logType) {
        case NLX_LOG_MSG_PARSED_DEVICE:
            address = GetEffectiveAddress().GetText();
            arrow = L" => ";
            break;
        case NLX_LOG_RSP_PARSED_DEVICE:
            address = GetEffectiveAddress().GetText();
            arrow = L" <= ";
            break;
        case NLX_LOG_MSG_PARSED:
            if (const NLX_Address* destination = GetDestinationAddress())
                address = destination->GetText();
            else if (const NLX_CameraCommParams* params = GetCommParams())
                address = params->GetAddress().GetText();
            arrow = L" ---> ";
            break;
        case NLX_LOG_RSP_PARSED:
            address = GetEffectiveAddress().GetText();
            arrow = L" <--- ";
            break;
        default:
            break;
    }
    const std::wstring arrowText(arrow);
    NLX_LOG(logType, L"%S%S %S", arrowText, address, GetTraceText());
    ClearTraceText();
}

// ---------------------------------------------------------------- arguments

namespace {

NLX_Status ReadInt(const NLX_Variant& v, int32_t& out) {
    if (v.GetType() == NLX_VARIANT_INT32 || v.GetType() == NLX_VARIANT_UINT32)
        return v.GetInteger(out);
    out = 0;
    return NLX_STATUS_INVALID_PARAMETER;
}

}  // namespace

NLX_Status NLX_Message::GetRequestArg(size_t i, NLX_Variant& out) const {
    if (i >= m_requestArgs.size()) {
        out.Clear();
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    }
    out = m_requestArgs[i];
    return NLX_STATUS_OK;
}

NLX_Status NLX_Message::GetRequestArgInt(size_t i, int32_t& out) const {
    out = 0;
    if (i >= m_requestArgs.size())
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    NLX_Status status = ReadInt(m_requestArgs[i], out);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_Message::GetRequestArgUInt(size_t i, uint32_t& out) const {
    // Read in place: a request builder reads every argument of a long list.
    out = 0;
    if (i < m_requestArgs.size() && m_requestArgs[i].GetInteger(out) == NLX_STATUS_OK)
        return NLX_STATUS_OK;
    return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
}

NLX_Status NLX_Message::GetRequestArgObject(size_t i, void*& out) const {
    out = nullptr;
    if (i >= m_requestArgs.size() || m_requestArgs[i].GetType() != NLX_VARIANT_POINTER)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    return m_requestArgs[i].GetPointer(out);
}

NLX_Status NLX_Message::GetRequestString(size_t i, std::wstring& out) const {
    out.clear();
    if (i >= m_requestArgs.size() || m_requestArgs[i].GetType() != NLX_VARIANT_STRING_UNICODE)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    return m_requestArgs[i].GetUnicodeString(out);
}

NLX_Status NLX_Message::GetRequestBytes(size_t i, std::string& out) const {
    out.clear();
    if (i >= m_requestArgs.size() || m_requestArgs[i].GetType() != NLX_VARIANT_OCTET_STRING)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    return m_requestArgs[i].GetOctetString(out);
}

NLX_Status NLX_Message::SetRequestArgUInt(uint32_t a) {
    return SetRequestArgsUInt(1, &a);
}

NLX_Status NLX_Message::SetRequestArgsUInt2(uint32_t a, uint32_t b) {
    const uint32_t values[2] = {a, b};
    return SetRequestArgsUInt(2, values);
}

NLX_Status NLX_Message::SetRequestArgsUInt(size_t count, const uint32_t* values) {
    m_requestArgs.clear();
    if (count > NLX_MESSAGE_VALUE_LIMIT + 1 || (count > 0 && !values))
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    for (size_t i = 0; i < count; ++i) m_requestArgs.emplace_back(values[i]);
    return NLX_STATUS_OK;
}

NLX_Status NLX_Message::AppendRequestArg(const NLX_Variant& value) {
    if (m_requestArgs.size() >= NLX_MESSAGE_VALUE_LIMIT)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    m_requestArgs.push_back(value);
    return NLX_STATUS_OK;
}

NLX_Status NLX_Message::AppendRequestArgUInt(uint32_t value) {
    return AppendRequestArg(NLX_Variant(value));
}

NLX_Status NLX_Message::AppendRequestArgString(const std::wstring& value) {
    NLX_Variant v;
    v.SetUnicodeString(value);
    return AppendRequestArg(v);
}

NLX_Status NLX_Message::AppendRequestArgBytes(const std::string& value) {
    NLX_Variant v;
    v.SetOctetString(value);
    return AppendRequestArg(v);
}

NLX_Status NLX_Message::AppendRequestArgObject(void* value) {
    NLX_Variant v;
    v.SetPointer(value);
    return AppendRequestArg(v);
}

NLX_Status NLX_Message::AppendRequestArgsFrom(const NLX_Message* other) {
    if (!other)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    for (const NLX_Variant& v : other->m_requestArgs) {
        NLX_Status status = AppendRequestArg(v);
        if (status != NLX_STATUS_OK)
            return status;
    }
    return NLX_STATUS_OK;
}

// ---------------------------------------------------------------- responses

const NLX_Message* NLX_Message::ResponseSource(NLX_Status& status) const {
    status = GetStatus();
    if (status != NLX_STATUS_OK)
        return nullptr;
    const NLX_Message* child = GetFirstChild();
    return child ? child->ResponseSource(status) : this;
}

template <class Read>
NLX_Status NLX_Message::ReadResponse(size_t i, Read read) const {
    NLX_Status status;
    const NLX_Message* source = ResponseSource(status);
    if (!source)
        return status;
    if (i >= source->m_responseValues.size()) {
        read(nullptr);  // clears the output
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    }
    status = read(&source->m_responseValues[i]);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

size_t NLX_Message::GetResponseValueCount() const {
    NLX_Status status;
    const NLX_Message* source = ResponseSource(status);
    return source ? source->m_responseValues.size() : 0;
}

NLX_Status NLX_Message::GetResponseValue(size_t i, NLX_Variant& out) const {
    return ReadResponse(i, [&out](const NLX_Variant* v) {
        if (v)
            out = *v;
        else
            out.Clear();
        return NLX_STATUS_OK;
    });
}

NLX_Status NLX_Message::GetResponseInt(size_t i, int32_t& out) const {
    return ReadResponse(i, [&out](const NLX_Variant* v) {
        out = 0;
        if (!v || v->GetType() == NLX_VARIANT_NULL)
            return NLX_STATUS_OK;
        return ReadInt(*v, out);
    });
}

NLX_Status NLX_Message::GetResponseObject(size_t i, void*& out) const {
    return ReadResponse(i, [&out](const NLX_Variant* v) {
        out = nullptr;
        if (!v || v->GetType() == NLX_VARIANT_NULL)
            return NLX_STATUS_OK;
        return v->GetType() == NLX_VARIANT_POINTER ? v->GetPointer(out)
                                                   : NLX_STATUS_INVALID_PARAMETER;
    });
}

NLX_Status NLX_Message::GetResponseString(size_t i, std::wstring& out) const {
    return ReadResponse(i, [&out](const NLX_Variant* v) {
        out.clear();
        if (!v || v->GetType() == NLX_VARIANT_NULL)
            return NLX_STATUS_OK;
        return v->GetType() == NLX_VARIANT_STRING_UNICODE ? v->GetUnicodeString(out)
                                                          : NLX_STATUS_INVALID_PARAMETER;
    });
}

NLX_Status NLX_Message::GetResponseBytes(size_t i, std::string& out) const {
    return ReadResponse(i, [&out](const NLX_Variant* v) {
        out.clear();
        if (!v || v->GetType() == NLX_VARIANT_NULL)
            return NLX_STATUS_OK;
        return v->GetType() == NLX_VARIANT_OCTET_STRING ? v->GetOctetString(out)
                                                        : NLX_STATUS_INVALID_PARAMETER;
    });
}

NLX_Status NLX_Message::GetResponseValueStatus(size_t i, NLX_Status& out) const {
    out = NLX_STATUS_OK;
    NLX_Status status;
    const NLX_Message* source = ResponseSource(status);
    if (!source)
        return status;
    if (i >= source->m_responseValueStatus.size())
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    out = source->m_responseValueStatus[i];
    return NLX_STATUS_OK;
}

NLX_Status NLX_Message::SetResponseValueStatus(size_t i, NLX_Status status) {
    if (i >= m_responseValueStatus.size())
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    m_responseValueStatus[i] = status;
    return NLX_STATUS_OK;
}

NLX_Status NLX_Message::AppendResponseValue(const NLX_Variant& value) {
    if (m_responseValues.size() >= NLX_MESSAGE_VALUE_LIMIT)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    m_responseValues.push_back(value);
    m_responseValueStatus.push_back(NLX_STATUS_OK);
    return NLX_STATUS_OK;
}

NLX_Status NLX_Message::AppendResponseValue(NLX_Variant&& value) {
    if (m_responseValues.size() >= NLX_MESSAGE_VALUE_LIMIT)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    m_responseValues.push_back(std::move(value));
    m_responseValueStatus.push_back(NLX_STATUS_OK);
    return NLX_STATUS_OK;
}

NLX_Status NLX_Message::AppendResponseUInt(uint32_t value) {
    return AppendResponseValue(NLX_Variant(value));
}

NLX_Status NLX_Message::AppendResponseString(const std::wstring& value) {
    NLX_Variant v;
    v.SetUnicodeString(value);
    return AppendResponseValue(v);
}

NLX_Status NLX_Message::AppendResponseBytes(const std::string& value) {
    NLX_Variant v;
    v.SetOctetString(value);
    return AppendResponseValue(v);
}

NLX_Status NLX_Message::AppendResponseObject(void* value) {
    NLX_Variant v;
    v.SetPointer(value);
    return AppendResponseValue(v);
}

NLX_Status NLX_Message::AppendResponseValuesFrom(const NLX_Message* other) {
    if (!other)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    for (const NLX_Variant& v : other->m_responseValues) {
        NLX_Status status = AppendResponseValue(v);
        if (status != NLX_STATUS_OK)
            return status;
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_Message::SetResponseUInt(uint32_t a) {
    ClearResponseValues();
    return AppendResponseUInt(a);
}

NLX_Status NLX_Message::SetResponseUInt2(uint32_t a, uint32_t b) {
    ClearResponseValues();
    AppendResponseUInt(a);
    return AppendResponseUInt(b);
}

void NLX_Message::ClearResponseValues() {
    DropValues(m_setAsideValues);
    DropValues(m_responseValues);
    m_responseValueStatus.clear();
}

void NLX_Message::DropValues(std::vector<NLX_Variant>& values) {
    // Bounded, so that a message keeps no more than a common answer's texts.
    constexpr size_t kSpareTexts = 256;
    constexpr size_t kSpareTextCapacity = 64;
    for (NLX_Variant& value : values) {
        if (m_spareTexts.size() >= kSpareTexts)
            break;
        std::unique_ptr<std::wstring> text = value.ReleaseUnicodeString();
        if (text && text->capacity() <= kSpareTextCapacity)
            m_spareTexts.push_back(std::move(text));
    }
    values.clear();
}

std::unique_ptr<std::wstring> NLX_Message::TakeSpareText() {
    if (m_spareTexts.empty())
        return std::make_unique<std::wstring>();
    std::unique_ptr<std::wstring> text = std::move(m_spareTexts.back());
    m_spareTexts.pop_back();
    text->clear();
    return text;
}

// ---------------------------------------------------------------- completion

NLX_Status NLX_Message::NotifyParent() {
    NLX_MessageParent* parent = GetParent();
    if (!parent) {
        RemoveChildAndCheckCancelDone(nullptr);
        return NLX_STATUS_OK;
    }
    if (parent->IsBeingDestroyed()) {
        parent->OnChildCompleteWhileDestroyed(this);
        return NLX_STATUS_OK;
    }
    return parent->OnChildComplete(this);
}

void NLX_Message::AssignSequenceNumberFromGenerator() {
    if (!m_sequenceGenerator) {
        NLX_LOG(NLX_LOG_ERROR, L"Message - No sequence number generator");
        return;
    }
    m_instanceId = m_sequenceGenerator->instanceId;
    m_sequenceId = m_sequenceGenerator->sequenceId;
    SetSequenceNumber(static_cast<uint32_t>(m_sequenceGenerator->counter.fetch_add(1) + 1));
}
