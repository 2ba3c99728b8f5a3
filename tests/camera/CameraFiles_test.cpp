// Installs, erases, file reads, the configuration image, the script stop and
// the reboot, against a device that records every message it is sent.

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "camera/CameraTypes.h"
#include "camera/CameraWalkTestSupport.h"
#include "core/Clock.h"
#include "core/SyncTestUtil.h"
#include "core/WorkerThread.h"
#include "deviceprops/DeviceProperties.h"
#include "flash-image/FlashImage.h"
#include "support/LogCapture.h"
#include "support/WorkerDrain.h"

namespace {

using nlx_test::Eventually;

// What one message carried: its id and its request arguments as text, with
// "buffer" for a buffer object and "null" for a null object.
struct SentMessage {
    int32_t id;
    std::vector<std::wstring> args;
    // Holds the bytes, up to the write position, of the first buffer argument that has any. It is
    // filled only for the ids CarriesBuffers names and stays empty for other messages.
    std::vector<uint8_t> firstBuffer;
};

// One device serves the whole process, because the messages the camera creates have no other way
// to reach the test. Run appends to sent and reads answer under the lock, so each message ends
// with the status that is set when it runs.
struct FileDevice {
    std::mutex lock;
    std::vector<SentMessage> sent;
    NLX_Status answer = NLX_STATUS_OK;
    static FileDevice& Instance() {
        static FileDevice device;
        return device;
    }
    // Returns a copy made under the lock, so a test can look through the list while a message on
    // another thread is still appending to it.
    std::vector<SentMessage> Sent() {
        std::lock_guard<std::mutex> hold(lock);
        return sent;
    }
    size_t Count() { return Sent().size(); }
};

// Lists the ids whose pointer arguments are NLX_Buffer objects owned by the message. Both the
// capture in Run and the deletion in the destructor depend on it: for an id that is not listed,
// the bytes are not recorded and the buffers are not deleted.
bool CarriesBuffers(int32_t id) {
    return id == 0x2009 || id == 0x8002 || id == 0x240B || id == 0x2208 || id == 0x200A;
}

// Install and console messages own the buffers of their arguments. Each
// message records itself, reports its end to its callback and goes.
class FileMessage : public NLX_Message {
  public:
    // Deletes the argument buffers here rather than in Run, so they stay valid while the end is
    // reported. Arguments that do not yield a pointer are passed over, and a null pointer is
    // harmless to delete.
    ~FileMessage() override {
        if (!CarriesBuffers(GetMessageId()))
            return;
        for (size_t i = 0; i < GetRequestArgCount(); ++i) {
            NLX_Variant value;
            void* object = nullptr;
            if (GetRequestArg(i, value) == NLX_STATUS_OK &&
                value.GetPointer(object) == NLX_STATUS_OK)
                delete static_cast<NLX_Buffer*>(object);
        }
    }
    // Stands in for the exchange with a device: the record is stored first, then the end is
    // reported, then the message leaves its parent. A callback that looks at the device therefore
    // already finds the message there. The return value stays OK even when the device's answer is
    // an error, which travels through NotifyCallback alone.
    NLX_Status Run() override {
        SentMessage record{GetMessageId(), {}, {}};
        for (size_t i = 0; i < GetRequestArgCount(); ++i) {
            NLX_Variant value;
            GetRequestArg(i, value);
            void* object = nullptr;
            // Values that are not pointers are kept as text, so a test can compare a whole
            // argument list at once: file type 3 with its buffer becomes "3", "buffer".
            if (value.GetType() != NLX_VARIANT_POINTER) {
                record.args.push_back(value.ToText());
            } else if (value.GetPointer(object) == NLX_STATUS_OK && object != nullptr) {
                record.args.push_back(L"buffer");
                if (record.firstBuffer.empty() && CarriesBuffers(GetMessageId())) {
                    // The void pointer is turned back into NLX_Buffer first, the same type the
                    // destructor deletes, and only then cast down. A buffer of another kind gives
                    // null here and leaves firstBuffer empty.
                    auto* ram = dynamic_cast<NLX_BufferRam*>(static_cast<NLX_Buffer*>(object));
                    uint32_t end = 0;
                    if (ram && ram->GetWritePosition(end) == NLX_STATUS_OK)
                        record.firstBuffer.assign(ram->GetData(), ram->GetData() + end);
                }
            } else {
                record.args.push_back(L"null");
            }
        }
        FileDevice& device = FileDevice::Instance();
        NLX_Status status = NLX_STATUS_OK;
        {
            // The lock covers only the record and the answer. It is released before
            // NotifyCallback, because a callback that asked the device for its messages would
            // otherwise block on this non-recursive mutex.
            std::lock_guard<std::mutex> hold(device.lock);
            device.sent.push_back(record);
            status = device.answer;
        }
        NotifyCallback(0, 100, status);
        // The camera's reply handling is not what these tests are about: the
        // message leaves its parent without a reply.
        if (NLX_MessageParent* parent = GetParent())
            parent->RemoveChildAndCheckCancelDone(this);
        // This comes last because the message may be gone afterwards; no member may be touched
        // after it.
        Release();
        return NLX_STATUS_OK;
    }
};

// Ignores the id and builds the same class for every message. No smart pointer holds the result:
// the message gives itself up through Release at the end of Run.
NLX_Status CreateFileMessage(int32_t, NLX_Message*& out) {
    out = new FileMessage;
    return NLX_STATUS_OK;
}

std::unique_ptr<NLX_Buffer> SmallFile() {
    auto buffer = std::make_unique<NLX_BufferRam>();
    // Write takes the count by reference, so it needs a variable. The three bytes are the ones the
    // install test looks for in firstBuffer.
    uint32_t count = 3;
    buffer->Write("abc", count);
    return buffer;
}

// Keeps the script states in the order they arrive. An end can be reported from a run's own thread
// while the test is reading, so both sides take the lock.
class ScriptCallback : public nlx_test::RecordingCameraCallback {
  public:
    void OnScriptState(NLX_Camera*, NLX_DeviceScript* script, int32_t state) override {
        std::lock_guard<std::mutex> hold(m_lock);
        m_states.emplace_back(script, state);
    }
    std::vector<std::pair<NLX_DeviceScript*, int32_t>> States() {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_states;
    }

  private:
    std::mutex m_lock;
    std::vector<std::pair<NLX_DeviceScript*, int32_t>> m_states;
};

class CameraFilesTest : public nlx_test::LogTest {
  protected:
    // The device is emptied and the creator registered before the camera exists, so that no
    // message of the new camera can be built by another creator or be counted with those of an
    // earlier test.
    void SetUp() override {
        {
            FileDevice& device = FileDevice::Instance();
            std::lock_guard<std::mutex> hold(device.lock);
            device.sent.clear();
            device.answer = NLX_STATUS_OK;
        }
        NLX_RegisterMessageCreator(NLX_CREATE_SIMULATOR, &CreateFileMessage);
        camera = std::make_unique<nlx_test::WalkCamera>();
        camera->SetCallback(&callback);
    }
    // Takes things down in the reverse order: messages and tasks finish first, then the camera
    // shuts down and is destroyed, and only then is the creator withdrawn.
    void TearDown() override {
        WaitForIdle();
        camera->Shutdown();
        camera.reset();
        NLX_RegisterMessageCreator(NLX_CREATE_SIMULATOR, nullptr);
    }
    // No message left and no task queued or running.
    bool WaitForIdle() {
        // Polls because one check is not enough: a task that the drain lets finish may send a
        // message or queue another task. All three conditions have to hold in the same pass, and
        // the result is false if that does not happen in time.
        return Eventually([&] {
            return camera->GetChildCount() == 0 && nlx_test::DrainWorker() &&
                   NLX_WorkerThread::Instance()->GetQueuedCount() == 0;
        });
    }
    // A new camera and an empty device for the next case of a table.
    void Fresh() {
        // Runs the fixture's own steps by hand between table rows. The log is reset as well, since
        // an earlier row may have called ExpectErrors and left text that would satisfy a later
        // Contains.
        TearDown();
        log.Strict();
        log.Clear();
        SetUp();
    }
    void UseModel(int32_t model) { camera->SetCameraModel(model, false); }
    // The one message sent by the step, once it has completed.
    SentMessage SentOne() {
        // Waiting first means the message has been recorded and has left the camera. With nothing
        // sent, the id -1 lets the caller's own checks fail instead of reading from an empty list.
        EXPECT_TRUE(WaitForIdle());
        std::vector<SentMessage> sent = FileDevice::Instance().Sent();
        EXPECT_EQ(sent.size(), 1u);
        return sent.empty() ? SentMessage{-1, {}, {}} : sent.back();
    }

    // Declared before the camera, which is given its address, so that it is destroyed after it.
    ScriptCallback callback;
    std::unique_ptr<nlx_test::WalkCamera> camera;
};

// Each row gives a model, the file types in the order they are added, and the outcome. For status
// 0 the message id and arguments are checked; for a refusal messageId is unused and nothing may
// reach the device. A null text means that no particular log line is required.
TEST_F(CameraFilesTest, InstallMessageFollowsTheModel) {
    struct Case {
        int32_t model;
        std::vector<int32_t> types;
        NLX_Status status;
        int32_t messageId;
        const wchar_t* text;
    } cases[] = {
        {9, {2, 3, 5}, 0, 0x2009, nullptr},
        {30, {10}, 0, 0x2009, nullptr},
        {9, {3, 8}, 200, 0, L"Camera - Invalid file type 8; not sending file"},
        {7, {3}, 0, 0x8002, nullptr},
        {13, {10}, 0, 0x240B, nullptr},
        {7, {10}, 200, 0, nullptr},
        {7,
         {3, 3},
         200,
         0,
         L"Camera - Ignoring install request with 2 files; analog camera install only supports "
         L"exactly one file"},
        {19, {4, 1}, 0, 0x2208, nullptr},
        {24, {10}, 0, 0x240B, nullptr},
        {24, {3}, 200, 0, nullptr},
        {24,
         {10, 10},
         200,
         0,
         L"Camera - Ignoring install request with 2 files; video interface install only supports "
         L"exactly one file"},
        {1, {3}, 201, 0, nullptr},
    };
    for (const Case& c : cases) {
        Fresh();
        UseModel(c.model);
        NLX_SoftwareInstallParameters parameters;
        for (int32_t type : c.types) parameters.AddFileBuffer(type, SmallFile());
        // Only model 19 gets option 1, which shows that the first argument of the message is the
        // caller's option and not a constant.
        parameters.SetOption(c.model == 19 ? 1 : 0);
        // Called for refusals only, so an install that should succeed does not get permission to
        // log errors.
        if (c.status != 0)
            log.ExpectErrors();
        EXPECT_EQ(camera->SendFiles(parameters, nullptr, nullptr, 0, 0), c.status) << c.model;
        if (c.text) {
            EXPECT_TRUE(log.Contains(c.text)) << c.model;
        }
        if (c.status == 0) {
            const SentMessage sent = SentOne();
            EXPECT_EQ(sent.id, c.messageId) << c.model;
            // Builds the expected list: the option, then a type and a buffer for each file in the
            // order added. Model 9 with types 2, 3 and 5 gives "0", "2", "buffer", "3", "buffer",
            // "5", "buffer".
            std::vector<std::wstring> args{c.model == 19 ? L"1" : L"0"};
            for (int32_t type : c.types) {
                args.push_back(std::to_wstring(type));
                args.push_back(L"buffer");
            }
            EXPECT_EQ(sent.args, args) << c.model;
            EXPECT_EQ(sent.firstBuffer, (std::vector<uint8_t>{'a', 'b', 'c'}));
        } else {
            // A message that was sent by mistake might still be under way, so the count of zero
            // means something only once the camera is idle.
            EXPECT_TRUE(WaitForIdle());
            EXPECT_EQ(FileDevice::Instance().Count(), 0u) << c.model;
        }
    }
}

// One type that cannot be sent refuses the whole request. Type 3 alone is accepted for model 9 by
// the table above, yet with type 6 beside it no message goes out at all.
TEST_F(CameraFilesTest, InstallFilesRefusesTypesNeverSent) {
    UseModel(9);
    NLX_SoftwareInstallParameters parameters;
    parameters.AddFileBuffer(3, SmallFile());
    parameters.AddFileBuffer(6, SmallFile());
    log.ExpectErrors();
    EXPECT_EQ(camera->InstallFiles(parameters, nullptr, nullptr, 0, 0),
              NLX_STATUS_INVALID_PARAMETER);
    EXPECT_TRUE(log.Contains(L"Camera - Unknown install file type 6"));
    EXPECT_TRUE(WaitForIdle());
    EXPECT_EQ(FileDevice::Instance().Count(), 0u);
}

// The outcome depends on model and file type together: model 30 erases type 5 but refuses type 2
// with 202, and model 7 refuses type 5 with 201. The last argument of an accepted erase is a null
// object, which FileMessage records as "null".
TEST_F(CameraFilesTest, EraseArgumentsByModel) {
    struct Case {
        int32_t model;
        int32_t type;
        NLX_Status status;
        std::vector<std::wstring> args;
    } cases[] = {
        {30, 5, 0, {L"8", L"72", L"10", L"null"}},
        {9, 2, 0, {L"8", L"66", L"13", L"null"}},
        {6, 3, 0, {L"8", L"67", L"13", L"null"}},
        {33, 5, 0, {L"8", L"72", L"10", L"null"}},
        {30, 2, 202, {}},
        {9, 7, 200, {}},
        {7, 5, 201, {}},
    };
    for (const Case& c : cases) {
        Fresh();
        UseModel(c.model);
        if (c.status != 0)
            log.ExpectErrors();
        EXPECT_EQ(camera->EraseFiles(c.type, nullptr, nullptr, 0, 0), c.status) << c.model;
        if (c.status == 0) {
            const SentMessage sent = SentOne();
            EXPECT_EQ(sent.id, 169);
            EXPECT_EQ(sent.args, c.args) << c.model;
        } else {
            EXPECT_EQ(FileDevice::Instance().Count(), 0u);
        }
        if (c.status == 202) {
            EXPECT_TRUE(
                log.Contains(L"Erasing application or kernel files not supported on this model"));
        }
    }
}

// Type 6 needs exactly the extra argument it is given here, and it is passed on after "73".
// Without it the call is refused, and so are type 5 with such an argument and type 3 without one.
TEST_F(CameraFilesTest, ReadFileBufferTakesTheOperationsLogSelector) {
    UseModel(9);
    ASSERT_EQ(camera->ReadFileBuffer(6, {NLX_Variant(uint32_t{4})}, nullptr, nullptr, 0, 0),
              NLX_STATUS_OK);
    SentMessage sent = SentOne();
    EXPECT_EQ(sent.id, 170);
    EXPECT_EQ(sent.args, (std::vector<std::wstring>{L"73", L"4"}));
    log.ExpectErrors();
    EXPECT_EQ(camera->ReadFileBuffer(6, {}, nullptr, nullptr, 0, 0), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(camera->ReadFileBuffer(5, {NLX_Variant(uint32_t{4})}, nullptr, nullptr, 0, 0),
              NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(camera->ReadFileBuffer(3, {}, nullptr, nullptr, 0, 0), NLX_STATUS_INVALID_PARAMETER);
}

// The user's "Read Configuration" and "Refresh Log": one file read each, its
// end reported to the caller's callback with the caller's context.
TEST_F(CameraFilesTest, DeviceConfigurationAndLogReads) {
    // Reports arrive from whichever thread runs the message, hence the lock. The test reads the
    // list without it only after SentOne has waited for the camera to become idle.
    struct Progress : NLX_MessageCallback {
        void OnMessageProgress(void* context, NLX_Status status, int32_t, uint32_t,
                               int32_t percent) override {
            std::lock_guard<std::mutex> hold(lock);
            reports.push_back({context, status, percent});
        }
        struct Report {
            void* context;
            NLX_Status status;
            int32_t percent;
            bool operator==(const Report&) const = default;
        };
        std::mutex lock;
        std::vector<Report> reports;
    } progress;
    // Only its address matters: it has to come back unchanged in each report.
    int context = 0;
    UseModel(9);
    ASSERT_EQ(camera->ReadDeviceConfiguration(&progress, &context), NLX_STATUS_OK);
    EXPECT_EQ(SentOne().args, (std::vector<std::wstring>{L"72"}));
    for (int32_t type : {1, 2}) {
        // Empties the device so that SentOne again sees a single message. The progress object is
        // not reset and goes on collecting across the cameras.
        Fresh();
        UseModel(9);
        ASSERT_EQ(camera->ReadDeviceLog(type, &progress, &context), NLX_STATUS_OK);
        const SentMessage sent = SentOne();
        EXPECT_EQ(sent.id, 170);
        EXPECT_EQ(sent.args, (std::vector<std::wstring>{L"73", std::to_wstring(type)}));
    }
    // One report for the configuration and one each for log types 1 and 2 make three. A read that
    // reported twice, or with another context, would break the comparison.
    EXPECT_EQ(progress.reports, (std::vector<Progress::Report>(3, {&context, NLX_STATUS_OK, 100})));
    log.ExpectErrors();
    for (int32_t type : {0, 3, -1})
        EXPECT_EQ(camera->ReadDeviceLog(type, &progress, &context), NLX_STATUS_INVALID_PARAMETER);
    // The one message is the type 2 read sent since the last Fresh; the three refused types added
    // none.
    EXPECT_EQ(FileDevice::Instance().Count(), 1u);
}

TEST_F(CameraFilesTest, ConfigurationGoesAsAFlashImage) {
    UseModel(9);
    ASSERT_EQ(camera->SendConfiguration(nullptr, nullptr, 0, 0), NLX_STATUS_OK);
    const SentMessage sent = SentOne();
    EXPECT_EQ(sent.id, 0x2009);
    EXPECT_EQ(sent.args, (std::vector<std::wstring>{L"0", L"5", L"buffer"}));

    // The captured bytes go into a new buffer and are parsed as an image, because the buffer the
    // message carried was deleted with it.
    NLX_BufferRam bytes;
    uint32_t count = static_cast<uint32_t>(sent.firstBuffer.size());
    ASSERT_EQ(bytes.Write(sent.firstBuffer.data(), count), NLX_STATUS_OK);
    NLX_FlashImageFile image;
    NLX_DataEncodingBinaryDefault encoding;
    ASSERT_EQ(image.Read(bytes, encoding), NLX_STATUS_OK);
    EXPECT_STREQ(image.GetHeader().fileTypeNames[0].data(), "QzConfig");
    std::wstring made;
    ASSERT_EQ(image.GetHeaderItemText(NLX_FLASH_ITEM_TIME, made), NLX_STATUS_OK);
    EXPECT_EQ(made.size(), 19u);
    NLX_BufferRam* payload = nullptr;
    ASSERT_EQ(image.GetFileBuffer(NLX_KMFTID_CONFIGURATION, payload), NLX_STATUS_OK);
    uint32_t end = 0;
    payload->GetWritePosition(end);
    // The string is built with an explicit length, so the payload does not need a terminating
    // zero.
    const std::string xml(reinterpret_cast<const char*>(payload->GetData()), end);
    EXPECT_NE(xml.find("<camera>"), std::string::npos);
    // The tag is searched for without its closing bracket, which leaves room for attributes.
    EXPECT_NE(xml.find("<properties"), std::string::npos);
    EXPECT_NE(xml.find("</camera>"), std::string::npos);
}

// SendConfiguration returns OK in both halves, since that only says the send was started. The
// device's answer comes later through the message, and only an OK there may clear the mark. After
// a time-out the change must still count as unsent.
TEST_F(CameraFilesTest, ModifiedMarkClearsOnlyWhenTheDeviceTookTheConfiguration) {
    UseModel(9);
    NLX_DeviceProperties& properties = *camera->GetDeviceProperties();
    properties.SetDeviceName(L"north gate");
    ASSERT_TRUE(properties.IsModified(true));

    // Changed while no message is under way; it applies to each later message until it is set
    // again.
    FileDevice::Instance().answer = NLX_STATUS_TIME_OUT;
    ASSERT_EQ(camera->SendConfiguration(nullptr, nullptr, 0, 0), NLX_STATUS_OK);
    ASSERT_TRUE(WaitForIdle());
    EXPECT_TRUE(properties.IsModified(true));

    FileDevice::Instance().answer = NLX_STATUS_OK;
    ASSERT_EQ(camera->SendConfiguration(nullptr, nullptr, 0, 0), NLX_STATUS_OK);
    ASSERT_TRUE(WaitForIdle());
    EXPECT_FALSE(properties.IsModified(true));
}

TEST_F(CameraFilesTest, ConsoleCommandGoesAsSevenBitText) {
    UseModel(28);
    ASSERT_EQ(camera->SendConsoleCommand(L"ls \u00E9"), NLX_STATUS_OK);
    const SentMessage sent = SentOne();
    EXPECT_EQ(sent.id, 0x200A);
    // One byte per character: the three ASCII characters stay as they are and the accented one
    // becomes a question mark. Four bytes in all, so no terminating zero is sent.
    EXPECT_EQ(sent.firstBuffer, (std::vector<uint8_t>{'l', 's', ' ', '?'}));
    UseModel(1);
    log.ExpectErrors();
    EXPECT_EQ(camera->SendConsoleCommand(L"ls"), NLX_STATUS_INVALID_CALL);
}

TEST_F(CameraFilesTest, DeviceTimeGoesAsTextAndIsReadAgain) {
    // Set to read beforehand, so the not-read state checked at the end can only come from setting
    // the time.
    camera->GetSetting(NLX_CS_DeviceTime).readState = 0;
    NLX_Timestamp time;
    ASSERT_EQ(time.SetDateTime(2026, 3, 15, 13, 45, 30), NLX_STATUS_OK);
    ASSERT_EQ(camera->SetDeviceTime(time), NLX_STATUS_OK);
    const SentMessage sent = SentOne();
    EXPECT_EQ(sent.id, 227);
    EXPECT_EQ(sent.args, (std::vector<std::wstring>{L"2026/03/15 13:45:30"}));
    EXPECT_EQ(camera->GetSetting(NLX_CS_DeviceTime).readState.load(),
              NLX_STATUS_COM_READ_STATUS_NOT_READ);
}

TEST_F(CameraFilesTest, RebootAtOnceAndAfterItsDelay) {
    ASSERT_EQ(camera->Reboot(L"Operator", 0), NLX_STATUS_OK);
    SentMessage sent = SentOne();
    EXPECT_EQ(sent.id, 229);
    EXPECT_EQ(sent.args, (std::vector<std::wstring>{L"0", L"Operator"}));
    EXPECT_TRUE(camera->IsRebooting());
    EXPECT_EQ(camera->GetSetting(NLX_CS_DeviceMode).readState.load(),
              NLX_STATUS_COM_READ_STATUS_NOT_READ);
    // The mode known before the reboot no longer holds, so its value is dropped along with its
    // read state.
    EXPECT_EQ(camera->GetSetting(NLX_CS_DeviceMode).value.load(), -1);

    NLX_TestClock clock;
    log.Clear();
    // Counted before the call, so that one more waiter proves the delayed reboot is already
    // waiting on the test clock. Advancing the clock earlier could happen before its wait began.
    const int waiters = NLX_ClockWaiterCount();
    ASSERT_EQ(camera->Reboot(L"Schedule", 5000), NLX_STATUS_OK);
    EXPECT_TRUE(log.Contains(L"Quillarbor rebooting in 5000 ms"));
    ASSERT_TRUE(nlx_test::ClockWaitersReach(waiters + 1));
    // One millisecond short of the 5000: the count is still 1, from the first reboot. The next
    // step completes the delay and the second message follows.
    clock.Advance(4999);
    EXPECT_EQ(FileDevice::Instance().Count(), 1u);
    clock.Advance(1);
    ASSERT_TRUE(Eventually([] { return FileDevice::Instance().Count() == 2; }));
    EXPECT_TRUE(log.Contains(L"Quillarbor rebooting in 0 ms"));
    ASSERT_TRUE(WaitForIdle());
    // The delay is spent in the camera and not passed on: the message carries "0", as the
    // immediate reboot does.
    EXPECT_EQ(FileDevice::Instance().Sent().back().args,
              (std::vector<std::wstring>{L"0", L"Schedule"}));
}

// A run whose end reaches the camera from its own thread, as a script does:
// that report needs the camera lock before the run counts as finished.
class ThreadedRun : public NLX_CameraScriptRun {
  public:
    // With stoppable false, RequestStop does nothing and the run goes on until the test calls
    // Finish itself.
    ThreadedRun(NLX_Camera& camera, NLX_DeviceScript* script, bool stoppable = true)
        : m_camera(camera), m_script(script), m_stoppable(stoppable) {}
    // Destroying a std::thread that is still joinable ends the program, so the thread is joined
    // here. This must not happen on the run's own thread, which cannot join itself.
    ~ThreadedRun() override {
        if (m_thread.joinable())
            m_thread.join();
    }
    void RequestStop() override {
        if (m_stoppable)
            Finish();
    }
    // Ends on its own, as a script that ran to its end.
    void Finish() {
        // May be called once per run, since assigning to a thread that is still joinable ends the
        // program. The report comes before m_finished is set: a caller that waited while holding
        // the camera lock would block the report and so run into its own time-out.
        m_thread = std::thread([this] {
            m_camera.OnScriptRunFinished(this);
            std::lock_guard<std::mutex> hold(m_lock);
            m_finished = true;
            m_done.notify_all();
        });
    }
    NLX_Status WaitUntilFinished(int milliseconds) override {
        std::unique_lock<std::mutex> hold(m_lock);
        // The predicate covers a run that finished before the wait began as well as a wake-up
        // without cause.
        if (!m_done.wait_for(hold, std::chrono::milliseconds(milliseconds),
                             [&] { return m_finished; }))
            return NLX_STATUS_TIME_OUT;
        hold.unlock();
        // A call from the run's own thread skips the join, which would be waiting for itself.
        if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
            m_thread.join();
        return NLX_STATUS_OK;
    }
    NLX_DeviceScript* GetScript() const override { return m_script; }

  private:
    NLX_Camera& m_camera;
    NLX_DeviceScript* m_script;
    bool m_stoppable;
    std::thread m_thread;
    std::mutex m_lock;
    std::condition_variable m_done;
    bool m_finished = false;
};

TEST_F(CameraFilesTest, StopScriptWaitsWithoutTheCameraLock) {
    // Serves only as an identity to compare in the reported states; it points to no object and
    // must not be dereferenced.
    auto* script = reinterpret_cast<NLX_DeviceScript*>(0x1000);
    ASSERT_EQ(camera->StartScript(script, std::make_unique<ThreadedRun>(*camera, script)),
              NLX_STATUS_OK);
    // The 5000 ms are an upper limit. The run needs the camera lock to report its end, so a stop
    // that held it while waiting would return a time-out instead of OK.
    EXPECT_EQ(camera->StopScript(5000), NLX_STATUS_OK);
    EXPECT_EQ(callback.States(),
              (std::vector<std::pair<NLX_DeviceScript*, int32_t>>{{script, 2}, {script, 0}}));
    log.ExpectErrors();
    EXPECT_EQ(camera->StopScript(100), NLX_STATUS_NOT_FOUND);
}

TEST_F(CameraFilesTest, ScriptThatDoesNotStopInTimeStays) {
    auto run = std::make_unique<ThreadedRun>(*camera, nullptr, false);
    // The camera takes over the run, so this pointer is valid only as long as the camera keeps it.
    // It is not used after Finish.
    ThreadedRun* raw = run.get();
    ASSERT_EQ(camera->StartScript(nullptr, std::move(run)), NLX_STATUS_OK);
    log.ExpectErrors();
    // The time-out leaves the run in place, which is why the next start is refused. Neither of the
    // two calls reports a state.
    EXPECT_EQ(camera->StopScript(10), NLX_STATUS_TIME_OUT);
    EXPECT_EQ(camera->StartScript(nullptr, std::make_unique<ThreadedRun>(*camera, nullptr)),
              NLX_STATUS_INVALID_CALL);
    // It ends by itself later: reported once, and a new script may start.
    raw->Finish();
    ASSERT_TRUE(Eventually([&] { return callback.States().size() == 2; }));
    EXPECT_EQ(callback.States().back().second, 0);
    EXPECT_EQ(camera->StartScript(nullptr, std::make_unique<ThreadedRun>(*camera, nullptr)),
              NLX_STATUS_OK);
    EXPECT_EQ(camera->StopScript(5000), NLX_STATUS_OK);
    // Two states for each run that was started, 2 and then 0. The refused start added nothing.
    EXPECT_EQ(callback.States().size(), 4u);
}

// What became of a run, kept outside it: the run may be gone.
struct RunRecord {
    std::atomic<bool> ended{false};      // its script ran to its end
    std::atomic<bool> reporting{false};  // its thread is in OnScriptRunFinished
    std::atomic<bool> left{false};       // and has left it
    std::atomic<bool> deleted{false};
    std::atomic<bool> deletedWhileReporting{false};
};

// A run that counts as finished as soon as its script has ended, before its
// thread is out of its report: the camera must still not delete it there.
class EagerRun : public NLX_CameraScriptRun {
  public:
    EagerRun(NLX_Camera& camera, RunRecord& record) : m_camera(camera), m_record(record) {}
    // The reporting flag is copied before deleted is set, so whoever sees deleted can rely on the
    // other value. If the deletion happens on the run's own thread, the thread is detached, as it
    // cannot join itself; otherwise it is joined.
    ~EagerRun() override {
        m_record.deletedWhileReporting = m_record.reporting.load();
        m_record.deleted = true;
        if (m_thread.joinable() && m_thread.get_id() == std::this_thread::get_id())
            m_thread.detach();
        else if (m_thread.joinable())
            m_thread.join();
    }
    void RequestStop() override {}
    void Finish() {
        // Captures the pointers themselves and not the run's members, because the run could be
        // deleted during the report. The lines after the report then touch only the record, which
        // belongs to the test.
        m_thread = std::thread([run = this, camera = &m_camera, record = &m_record] {
            record->ended = true;
            record->reporting = true;
            camera->OnScriptRunFinished(run);
            record->reporting = false;
            record->left = true;
        });
    }
    // Looks once and does not wait. From the moment ended is set it returns OK, even though the
    // thread may still be inside the report, and that is the gap this test is about.
    NLX_Status WaitUntilFinished(int) override {
        return m_record.ended.load() ? NLX_STATUS_OK : NLX_STATUS_TIME_OUT;
    }

  private:
    NLX_Camera& m_camera;
    RunRecord& m_record;
    std::thread m_thread;
};

TEST_F(CameraFilesTest, ARunIsNeverDeletedInItsOwnReport) {
    RunRecord record;
    auto run = std::make_unique<EagerRun>(*camera, record);
    EagerRun* raw = run.get();
    ASSERT_EQ(camera->StartScript(nullptr, std::move(run)), NLX_STATUS_OK);
    raw->Finish();
    // Waits until the thread has left the report. The run still exists at that point, so its
    // deletion was put off and not done from inside.
    ASSERT_TRUE(Eventually([&] { return record.left.load(); }));
    EXPECT_FALSE(record.deleted.load());
    // The next report reaps it, from another thread.
    ASSERT_EQ(camera->StartScript(nullptr, std::make_unique<ThreadedRun>(*camera, nullptr)),
              NLX_STATUS_OK);
    EXPECT_EQ(camera->StopScript(5000), NLX_STATUS_OK);
    EXPECT_TRUE(record.deleted.load());
    EXPECT_FALSE(record.deletedWhileReporting.load());
}

// Milliseconds counted with 31-day months and 12-month years, wrapping at 2^32.
TEST(CameraBootIdTest, FollowsTheClockAtConstruction) {
    // Set up before the camera, which takes its boot id from the clock when it is constructed.
    NLX_TestClock clock(1773582330250);  // 2026/03/15 13:45:30.250 UTC
    nlx_test::WalkCamera camera;
    // 2026 * 12 + 3 gives 24315 months, times 31 plus 15 gives 753780 days, and with 13:45:30.250
    // that makes 65126641530250 ms. Taking off 15163 times 2^32 leaves 2052421002.
    EXPECT_EQ(camera.GetBootId(), 2052421002u);
    EXPECT_EQ(camera.GetStartupMode(), 3);
}

}  // namespace
