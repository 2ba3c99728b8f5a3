#pragma once
// The message tree: every exchange with a device is an NLX_Message, owned by
// an NLX_MessageParent (the device object at the root, sequences and physical
// requests below it). Messages run on the worker thread and report their
// completion to their parent there.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "comms/CameraCommParams.h"
#include "comms/ObjectPool.h"
#include "core/Address.h"
#include "core/Lock.h"
#include "core/RingQueue.h"
#include "core/Status.h"
#include "core/Task.h"
#include "core/Variant.h"

class NLX_Message;
class NLX_MessageDevice;

inline constexpr size_t NLX_MESSAGE_VALUE_LIMIT = 255;
// How long a parent being destroyed waits for its cancelled children.
inline constexpr int NLX_MESSAGE_PARENT_DESTROY_WAIT_MS = 5000;

class NLX_MessageParent {
  public:
    NLX_MessageParent() = default;
    virtual ~NLX_MessageParent();
    NLX_MessageParent(const NLX_MessageParent&) = delete;
    NLX_MessageParent& operator=(const NLX_MessageParent&) = delete;

    // What a finished child means; runs on the worker thread.
    virtual NLX_Status OnChildComplete(NLX_Message* child) = 0;
    // Sets the cancel event and cancels every child.
    virtual NLX_Status Cancel();

    // 200 for null, 201 for a child that already has a parent.
    NLX_Status AddChild(NLX_Message* child);
    // Takes the child out (when it is one) and clears its parent; returns it.
    NLX_Message* RemoveChild(NLX_Message* child);
    NLX_Message* RemoveChildAndCheckCancelDone(NLX_Message* child);
    NLX_MessageParent* GetParent() const { return m_parent.load(); }
    NLX_Message* GetFirstChild() const;
    size_t GetChildCount() const;
    void ReleaseAllChildren();

    bool IsRootCancelled() const;
    // 0 when the root is cancelled within the time, 203 otherwise.
    NLX_Status WaitForRootCancel(int milliseconds) const;
    // Waits for this object's cancel-done event: 0 or 203.
    NLX_Status WaitForCancel(int milliseconds);
    // 105 while a parent is set; otherwise clears both events.
    NLX_Status ResetEvents();

  protected:
    // Cancels the children and waits (bounded) for them to complete, so that
    // none completes into a freed object. Concrete parents call it first in
    // their destructors; the base destructor calls it again. On the worker
    // thread, where the completions would run after it, it does not wait: a
    // parent destroyed there with children is an Error and the children are
    // orphaned.
    void CancelChildrenAndWait(int milliseconds = NLX_MESSAGE_PARENT_DESTROY_WAIT_MS);
    // Afterwards, for a parent whose completions in flight started more
    // messages: cancels the children again and waits (bounded) until none is
    // left; true when none is.
    bool CancelAndWaitForChildren(int milliseconds);
    bool IsBeingDestroyed() const { return m_destroying.load(); }

  private:
    friend class NLX_Message;
    const NLX_MessageParent* GetRoot() const;
    // A child completed while this parent is being destroyed: it is taken
    // out and released here instead of calling the (possibly gone) override.
    void OnChildCompleteWhileDestroyed(NLX_Message* child);
    // Both need m_leftMutex held.
    void TakeChild(NLX_Message* child);
    void ChildLeft();

    std::atomic<NLX_MessageParent*> m_parent{nullptr};
    mutable NLX_Lock m_childLock;
    NLX_RingQueue<NLX_Message*> m_children;
    NLX_Condition m_cancelEvent;
    NLX_Condition m_cancelDoneEvent;
    std::atomic<bool> m_destroying{false};
    std::mutex m_leftMutex;
    std::condition_variable m_leftCv;
};

// Receives the progress of a message: during a long transfer, and once with
// percent 100 and the final status when it completes.
class NLX_MessageCallback {
  public:
    virtual ~NLX_MessageCallback() = default;
    virtual void OnMessageProgress(void* context, NLX_Status status, int32_t step,
                                   uint32_t elapsedMilliseconds, int32_t percent) = 0;
};

// Shared by the messages of one exchange that number their frames together.
struct NLX_MessageSequenceGenerator {
    uint32_t instanceId = 0;
    uint32_t sequenceId = 0;
    std::atomic<int32_t> counter{0};
};

class NLX_Message : public NLX_MessageParent {
  public:
    NLX_Message() = default;
    ~NLX_Message() override;

    // NLX_MessageParent
    NLX_Status OnChildComplete(NLX_Message* child) override;

    virtual NLX_Status GetStatus() const;
    virtual void AssignSequenceNumber() {}
    virtual void InheritFrom(const NLX_Message& other);
    virtual NLX_Status RunAsync(int32_t runToken);
    virtual NLX_Status Run() = 0;
    // Device side: answers a request received from another controller.
    virtual NLX_Status ProcessRequest();
    virtual NLX_Status PostCompletion();
    // Back to the pool, or deleted with its children.
    virtual void Release();
    virtual uint32_t GetResponseTimeout() const;
    virtual uint32_t GetExtraResponseTimeout() const { return 0; }
    virtual NLX_Status ResetForReuse();
    // 202: not pooled. Pooled classes release their children and return
    // themselves to their pool.
    virtual NLX_Status ReturnToPool();

    // Set-up; count 0..3 unsigned arguments (more: arguments cleared, 200).
    NLX_Status Initialize(NLX_MessageDevice* device, int32_t messageId, uint32_t count = 0,
                          uint32_t a = 0, uint32_t b = 0, uint32_t c = 0);
    NLX_MessageDevice* GetDevice() const { return m_device; }
    void SetDevice(NLX_MessageDevice* device) { m_device = device; }
    NLX_CameraCommParams* GetCommParams() const;
    void SetCommParams(NLX_CameraCommParams* commParams) { m_commParams = commParams; }
    int32_t GetCameraModel() const;
    // Where the message is sent: its override, else the address copied when
    // it was queued; null before that.
    const NLX_Address* GetDestinationAddress() const;
    // Takes the device's link parameters as they stand, for the link thread;
    // the transport takes them when it queues the message.
    void CaptureCommSnapshot();
    void InheritCommSnapshot(const NLX_Message& other) { m_commSnapshot = other.m_commSnapshot; }
    const NLX_CommSnapshot* GetCommSnapshot() const { return m_commSnapshot.get(); }
    void SetAddressOverride(const NLX_Address& address);
    void SetAddress(const NLX_Address& address) { m_address = address; }
    const NLX_Address& GetAddress() const { return m_address; }
    const NLX_Address& GetEffectiveAddress() const;

    int32_t GetMessageId() const { return m_messageId; }
    void SetMessageId(int32_t id) { m_messageId = id; }
    int32_t GetProtocol() const { return m_protocol; }
    void SetProtocol(int32_t protocol) { m_protocol = protocol; }
    int32_t GetBusMessageId() const { return m_busMessageId; }
    void SetBusMessageId(int32_t id) { m_busMessageId = id; }
    void SetStatus(NLX_Status status) { m_status = status; }
    int32_t GetRunToken() const { return m_runToken; }
    int32_t GetInheritedRunToken() const { return m_inheritedRunToken; }

    void SetRetryLimit(int32_t n) { m_retryLimit = n; }
    int32_t GetRetryLimit() const { return m_retryLimit; }
    bool CanResend() const { return m_attempts < m_retryLimit; }
    // 104 when the retry limit is used up.
    NLX_Status CountAttempt();
    int32_t GetAttempts() const { return m_attempts; }
    int32_t GetResponsesExpected() const { return m_responsesExpected; }
    void SetResponsesExpected(int32_t n) { m_responsesExpected = n; }
    bool IsPreempting() const { return m_preempt; }
    void SetPreempting(bool on) { m_preempt = on; }
    // Queued on its device, it replaces every request still waiting there.
    bool IsSupersedingQueue() const { return m_supersedeQueue; }
    void SetSupersedeQueue(bool on) { m_supersedeQueue = on; }
    bool IsTraceAsText() const { return m_traceAsText; }
    void SetTraceAsText(bool on) { m_traceAsText = on; }
    uint32_t GetSendInterval() const;

    void SetCallback(NLX_MessageCallback* callback, void* context, uint32_t reportInterval,
                     int32_t progressStep, bool owns);
    void TakeCallbackFrom(NLX_Message& other);
    bool HasCallback() const { return m_callback != nullptr; }
    uint32_t GetReportInterval() const { return m_reportInterval; }
    int32_t GetProgressStep() const { return m_progressStep; }
    void NotifyCallback(int32_t step, int32_t percent, NLX_Status status);

    // Made on first use: most messages of a quiet log write no trace text,
    // and a stream costs a locale set-up per message.
    std::wostringstream& TraceText();
    std::wstring GetTraceText() const { return m_traceText ? m_traceText->str() : std::wstring(); }
    void ClearTraceText();
    // Logs the trace text (or the type's banner) with its address and arrow.
    void LogTraffic(int32_t logType);

    // Request arguments.
    size_t GetRequestArgCount() const { return m_requestArgs.size(); }
    NLX_Status GetRequestArg(size_t i, NLX_Variant& out) const;
    NLX_Status GetRequestArgInt(size_t i, int32_t& out) const;
    NLX_Status GetRequestArgUInt(size_t i, uint32_t& out) const;
    NLX_Status GetRequestArgObject(size_t i, void*& out) const;
    NLX_Status GetRequestString(size_t i, std::wstring& out) const;
    NLX_Status GetRequestBytes(size_t i, std::string& out) const;
    NLX_Status SetRequestArgUInt(uint32_t a);
    NLX_Status SetRequestArgsUInt2(uint32_t a, uint32_t b);
    // Replaces the list by 'count' values; above 256 the list is cleared (200).
    NLX_Status SetRequestArgsUInt(size_t count, const uint32_t* values);
    NLX_Status AppendRequestArg(const NLX_Variant& value);
    NLX_Status AppendRequestArgUInt(uint32_t value);
    NLX_Status AppendRequestArgString(const std::wstring& value);
    NLX_Status AppendRequestArgBytes(const std::string& value);
    NLX_Status AppendRequestArgObject(void* value);
    NLX_Status AppendRequestArgsFrom(const NLX_Message* other);
    void ClearRequestArgs() { m_requestArgs.clear(); }

    // Response values: the message's error status when it has one, else the
    // first child's values when it has a child, else its own.
    size_t GetResponseValueCount() const;
    NLX_Status GetResponseValue(size_t i, NLX_Variant& out) const;
    NLX_Status GetResponseInt(size_t i, int32_t& out) const;
    NLX_Status GetResponseObject(size_t i, void*& out) const;
    NLX_Status GetResponseString(size_t i, std::wstring& out) const;
    NLX_Status GetResponseBytes(size_t i, std::string& out) const;
    NLX_Status GetResponseValueStatus(size_t i, NLX_Status& out) const;
    NLX_Status SetResponseValueStatus(size_t i, NLX_Status status);
    NLX_Status AppendResponseValue(const NLX_Variant& value);
    NLX_Status AppendResponseValue(NLX_Variant&& value);
    NLX_Status AppendResponseUInt(uint32_t value);
    NLX_Status AppendResponseString(const std::wstring& value);
    NLX_Status AppendResponseBytes(const std::string& value);
    NLX_Status AppendResponseObject(void* value);
    NLX_Status AppendResponseValuesFrom(const NLX_Message* other);
    NLX_Status SetResponseUInt(uint32_t a);
    NLX_Status SetResponseUInt2(uint32_t a, uint32_t b);
    // Short texts of the cleared values keep their buffers for the next
    // response (see TakeSpareText).
    void ClearResponseValues();
    // An empty text, with the buffer of an earlier response's text when one
    // is spare: a pooled message parsing texts allocates only on first use.
    std::unique_ptr<std::wstring> TakeSpareText();

    // Tells the parent (on the calling thread) that this message finished.
    NLX_Status NotifyParent();

    void SetSequenceGenerator(NLX_MessageSequenceGenerator* generator) {
        m_sequenceGenerator = generator;
    }
    void AssignSequenceNumberFromGenerator();
    void SetSequenceNumber(uint32_t n) {
        m_sequenceNumber = n;
        m_hasSequenceNumber = true;
    }
    bool HasSequenceNumber() const { return m_hasSequenceNumber; }
    uint32_t GetSequenceNumber() const { return m_sequenceNumber; }
    uint32_t GetInstanceId() const { return m_instanceId; }
    uint32_t GetSequenceId() const { return m_sequenceId; }

  protected:
    void SetRunTokens(int32_t token) {
        m_inheritedRunToken = token;
        m_runToken = token;
    }
    void SetRunToken(int32_t token) { m_runToken = token; }
    // The message whose values a getter reads (see GetResponseValue); null
    // with the status to return.
    const NLX_Message* ResponseSource(NLX_Status& status) const;

  private:
    void DeleteCallback();
    template <class Read>
    NLX_Status ReadResponse(size_t i, Read read) const;
    // Empties the list; its short texts become spare texts.
    void DropValues(std::vector<NLX_Variant>& values);

    std::unique_ptr<std::wostringstream> m_traceText;
    int32_t m_attempts = 0;
    int32_t m_retryLimit = 3;
    int32_t m_responsesExpected = 1;
    bool m_preempt = false;
    bool m_supersedeQueue = false;
    int32_t m_inheritedRunToken = 0;
    int32_t m_runToken = 0;
    bool m_traceAsText = false;
    NLX_MessageDevice* m_device = nullptr;
    NLX_CameraCommParams* m_commParams = nullptr;
    std::unique_ptr<NLX_Address> m_addressOverride;
    std::shared_ptr<const NLX_CommSnapshot> m_commSnapshot;
    NLX_MessageCallback* m_callback = nullptr;
    void* m_callbackContext = nullptr;
    uint32_t m_reportInterval = 0;
    int32_t m_progressStep = 0;
    bool m_ownsCallback = false;
    int32_t m_messageId = 0;
    int32_t m_protocol = -1;
    int32_t m_busMessageId = -1;
    std::vector<NLX_Variant> m_requestArgs;
    std::vector<NLX_Variant> m_responseValues;
    std::vector<NLX_Status> m_responseValueStatus;
    // The values of the last use of a reused message: its reset only sets
    // them aside, and they go when the next response is cleared, on the
    // thread that parses it and has them in cache.
    std::vector<NLX_Variant> m_setAsideValues;
    std::vector<std::unique_ptr<std::wstring>> m_spareTexts;
    NLX_Status m_status = NLX_STATUS_OK;
    NLX_Address m_address;
    uint32_t m_instanceId = 0;
    uint32_t m_sequenceId = 0;
    uint32_t m_sequenceNumber = 0;
    bool m_hasSequenceNumber = false;
    NLX_MessageSequenceGenerator* m_sequenceGenerator = nullptr;

    friend class NLX_MessageSequence;
    friend class NLX_MessagePhysical;
};

// Runs a message on the worker thread.
class NLX_TaskMessageRun : public NLX_Task {
  public:
    explicit NLX_TaskMessageRun(NLX_Message* message) : m_message(message) {}
    NLX_Status Run() override;
    // The message completes to its parent with the status.
    void Abandon(NLX_Status status) override;

  private:
    NLX_Message* m_message;
};

// Tells a completed message's parent on the worker thread; pooled.
class NLX_TaskMessageNotifyParent : public NLX_Task {
  public:
    void SetMessage(NLX_Message* message) { m_message = message; }
    NLX_Status Run() override;
    void Release() override;
    NLX_Status ResetForReuse() override {
        m_message = nullptr;
        return NLX_STATUS_OK;
    }
    static NLX_ObjectPool<NLX_TaskMessageNotifyParent>& Pool();

  private:
    NLX_Message* m_message = nullptr;
};
