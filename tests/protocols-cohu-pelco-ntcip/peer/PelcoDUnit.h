/*
 * Runs a simulated unit in its own process and drives a real camera object against it, so a test
 * can compare the frames that arrived with the results the camera reported. PelcoUnit::Start has
 * to succeed before Address is used, because Start picks the device name or port that Address
 * turns into a link address. The test connects a PelcoLinkCamera to that address, calls Prepare
 * and sends requests through Exchange. Unit and test share files in a scratch folder: the script
 * fills the record, the test writes the control file. Completed messages arrive in
 * OnChildComplete, which stores their results under a lock.
 */
#pragma once
// The Pelco D unit of the link tests (pelco_unit.py, python3-serial) on the far
// end of a socat pseudo-terminal pair or on a loopback UDP port, and a camera
// that talks to it through the real transports.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "camera/CameraCallback.h"
#include "camera/CameraModels.h"
#include "camera/CameraParameters.h"
#include "comms/MessageFactory.h"
#include "comms/peer/PeerProcess.h"
#include "protocols-cohu-pelco-ntcip/pelco/MessagePelcoD.h"
#include "support/PeerTools.h"
#include "support/TestSourceDir.h"
#include "support/WorkerDrain.h"

namespace nlx_test {

// A full path, so the check for the serial module and the unit itself use the same interpreter,
// whatever PATH says.
inline const char* PelcoPython() {
    return "/usr/bin/python3";
}

inline std::string PelcoUnitScript(const std::string& name = "pelco_unit.py") {
    return std::string(NLX_TEST_SOURCE_DIR) + "/peer/" + name;
}

// Fails the test when python3-serial is missing.
#define NLX_REQUIRE_PELCO_UNIT_TOOLS()                                                   \
    do {                                                                                 \
        NLX_REQUIRE_PROGRAM("socat", "socat");                                           \
        NLX_REQUIRE_PROGRAM(nlx_test::PelcoPython(), "python3");                         \
        if (nlx_test::RunProgram({nlx_test::PelcoPython(), "-c", "import serial"}) != 0) \
            GTEST_FAIL() << "python3-serial is missing (scripts/setup installs it)";     \
    } while (false)

// One unit: its pseudo-terminal pair (or UDP port), its record of the frames
// it received and the failure modes it is told to use. The script may be
// another protocol's unit with the same options (cohu_unit.py).
class PelcoUnit {
  public:
    enum class Link { kSerial, kUdp };

    explicit PelcoUnit(std::string script = "pelco_unit.py") : m_script(std::move(script)) {}

    // 'tag' names the pseudo-terminal under /dev; 'more' are further options
    // of the script. False when it cannot start.
    bool Start(Link link, bool pelcoP, int32_t address, const std::string& tag,
               const std::vector<std::string>& more = {}) {
        m_record = m_dir.File("record");
        m_control = m_dir.File("control");
        std::vector<std::string> args = {
            PelcoPython(), PelcoUnitScript(m_script), "--record", m_record, "--control", m_control,
            "--address",   std::to_string(address)};
        if (pelcoP)
            args.push_back("--pelco-p");
        args.insert(args.end(), more.begin(), more.end());
        if (link == Link::kSerial) {
            // socat has to create a name directly under /dev, so without write access there the
            // serial link cannot be made.
            if (access("/dev", W_OK) != 0)
                return false;
            // The process id keeps test programs that run at the same time apart, and the tag does
            // so for fixtures: tag O in process 4321 gives ttyNLXPO4321.
            m_tty = "ttyNLXP" + tag + std::to_string(getpid());
            const std::string far = m_dir.File("unit");
            nlx_test::RemoveLeftoverDeviceName(m_tty);
            // The near end gets the /dev name for the camera's transport, the far end a path in
            // the scratch folder for the script. Raw mode without echo keeps the terminal layer
            // from changing binary bytes or sending them back. Both names must exist before the
            // script starts, since it is handed the far one.
            if (!m_socat.Start(
                    {"socat", "PTY,raw,echo=0,link=/dev/" + m_tty, "PTY,raw,echo=0,link=" + far}) ||
                !m_socat.WaitUntilReady([&] {
                    return access(("/dev/" + m_tty).c_str(), F_OK) == 0 &&
                           access(far.c_str(), F_OK) == 0;
                }))
                return false;
            args.insert(args.end(), {"--serial", far});
        } else {
            // Asked for as a datagram port, because a port number free for TCP may still be taken
            // for UDP. It is kept for Address.
            m_port = FreeLoopbackPort(SOCK_DGRAM);
            args.insert(args.end(), {"--udp", std::to_string(m_port)});
        }
        // The marker file beside the record shows that the script is ready. Without this wait the
        // first frame could be sent before the unit listens.
        return m_unit.Start(args, m_dir.File("unit.log")) && m_unit.WaitUntilReady([&] {
            return access((m_record + ".ready").c_str(), F_OK) == 0;
        });
    }

    NLX_Address Address(int32_t unit) const {
        NLX_Address address;
        if (!m_tty.empty()) {
            address.Parse(std::wstring(m_tty.begin(), m_tty.end()).c_str());
            address.SetBaudRate(9600);
            address.SetByteSize(8);
            address.SetParity(0);
            address.SetStopBits(1);
            address.SetTransport(2);
        } else {
            address.Parse((L"127.0.0.1:" + std::to_wstring(m_port)).c_str());
            address.SetTransport(0);
        }
        address.SetDeviceAddress(unit);
        return address;
    }

    // The failure modes for the next requests, one each.
    void Fail(const std::vector<std::string>& modes) {
        // The list goes to a second file that is then renamed over the control file. The rename
        // replaces the old file in one step, so the script reads either the old list or the
        // complete new one.
        std::ofstream out(m_control + ".new");
        for (const std::string& m : modes) out << m << "\n";
        // Closing flushes the lines; a rename before that could expose a partly written list.
        out.close();
        std::rename((m_control + ".new").c_str(), m_control.c_str());
    }

    // The unit's record: "OK <hex>" or "BAD <reason> <hex>" per frame.
    std::vector<std::string> Record() const {
        // Read afresh on each call and holding everything since the start, so a caller that wants
        // one operation's frames notes the size first and drops that many. A file that does not
        // exist yet gives an empty list.
        std::vector<std::string> lines;
        std::ifstream in(m_record);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    std::string UnitLog() const { return ReadWholeFile(m_dir.File("unit.log")); }

  private:
    std::string m_script;
    // Members are destroyed in reverse order: the unit first, then socat, and the folder with
    // their files after both. Keep the folder above the processes.
    ScratchFolder m_dir;
    PeerProcess m_socat;
    PeerProcess m_unit;
    std::string m_tty;
    int m_port = 0;
    std::string m_record;
    std::string m_control;
};

// The status starts as an error, so a result that was not filled in cannot pass for a success.
struct PelcoResult {
    int32_t id = 0;
    NLX_Status status = NLX_STATUS_INTERNAL_ERROR;
    std::vector<int32_t> values;
    std::wstring text;
};

// A Pelco camera that keeps what each completed exchange gave.
class PelcoLinkCamera : public NLX_CameraQuillarbor {
  public:
    explicit PelcoLinkCamera(NLX_eMessageProtocol protocol) : NLX_CameraQuillarbor(protocol) {
        // Starting values only; tests that expect silence set shorter ones on the link afterwards.
        GetLinkParams()->SetResponseTimeouts(1000, 1000);
    }
    // Stopping happens here, while the results and the OnChildComplete override still exist. Once
    // the base destructor runs, a virtual call no longer reaches this class.
    ~PelcoLinkCamera() override { StopForDestruction(); }

    // The features the Pelco D table gates its rows by, and a 30x lens.
    void Prepare() {
        SetFeatures({16, 23, 44, 45, 48, 53, 54, 55, 56, 57, 59, 64, 65});
        // Magnification counts in hundredths: 3000 is 30x, just as a zoom request for 1500 means
        // 15x.
        GetCameraParameters()->zoomTeleMagnification = 3000;
        GetCameraParameters()->digitalZoomMaximum.value = 100;
        GetSettingsPresets().count = 4;
        // A test that needs another model must set it after Prepare, which would overwrite it.
        GetCameraParameters()->model = 6;
    }

    // Everything needed is copied out before the message is released. The result is stored last,
    // so when Exchange sees the count rise, the child has already been removed.
    NLX_Status OnChildComplete(NLX_Message* message) override {
        PelcoResult r;
        r.id = message->GetMessageId();
        r.status = message->GetStatus();
        for (size_t i = 0; i < message->GetResponseValueCount(); ++i) {
            NLX_Variant value;
            message->GetResponseValue(i, value);
            int32_t v = 0;
            // Integers are collected in response order. Any other value is read as a string into
            // the one text field, so a later string replaces an earlier one.
            if (value.GetType() == NLX_VARIANT_UINT32 || value.GetType() == NLX_VARIANT_INT32) {
                value.GetInteger(v);
                r.values.push_back(v);
            } else {
                message->GetResponseString(i, r.text);
            }
        }
        // The child leaves the parent's list before its reference is dropped, as Release may
        // destroy it.
        RemoveChildAndCheckCancelDone(message);
        message->Release();
        // Taken only now, so the calls on the message and the parent run without this lock.
        std::lock_guard<std::mutex> hold(m_resultsLock);
        m_results.push_back(r);
        return NLX_STATUS_OK;
    }

    // Queues one request on the link (a sequence runs on the worker)
    // without waiting.
    NLX_Status Queue(int32_t id, const std::vector<uint32_t>& args = {},
                     const std::wstring* text = nullptr) {
        NLX_Message* message = nullptr;
        NLX_Status status = NLX_CreateDeviceMessage(this, id, message);
        if (status != NLX_STATUS_OK)
            return status;
        for (uint32_t a : args) message->AppendRequestArgUInt(a);
        if (text)
            message->AppendRequestArgString(*text);
        // The message becomes a child before it starts, because it may complete at once and
        // OnChildComplete then removes it.
        AddChild(message);
        // A physical message goes straight into the transport's queue. For a sequence the cast
        // gives null, and it is started through RunAsync instead.
        if (auto* physical = dynamic_cast<NLX_MessagePhysical*>(message))
            return GetCommParams()->GetTransport()->QueueMessage(physical);
        return message->RunAsync(0);
    }
    size_t ResultCount() {
        std::lock_guard<std::mutex> hold(m_resultsLock);
        return m_results.size();
    }
    // Returns a copy, so the caller can read it without the lock while more results arrive.
    std::vector<PelcoResult> Results() {
        std::lock_guard<std::mutex> hold(m_resultsLock);
        return m_results;
    }
    // One request, waited for.
    PelcoResult Exchange(int32_t id, const std::vector<uint32_t>& args = {},
                         const std::wstring* text = nullptr) {
        // Counted before queueing, since a fast reply could be stored before Queue returns. The
        // count is also the index of the new result: after two earlier ones it waits for a third
        // and returns element 2. This holds only while no other request is outstanding.
        const size_t before = ResultCount();
        PelcoResult failed;
        failed.id = id;
        if ((failed.status = Queue(id, args, text)) != NLX_STATUS_OK)
            return failed;
        // Running out of this wait gives the same status as a sequence that timed out on a silent
        // unit, but without a stored result.
        if (!WaitUntil([&] { return ResultCount() > before; }, 20000)) {
            failed.status = NLX_STATUS_TIME_OUT;
            return failed;
        }
        return Results()[before];
    }

  private:
    std::mutex m_resultsLock;
    std::vector<PelcoResult> m_results;
};

// The open states a camera reports.
class OpenStates : public NLX_CameraCallback {
  public:
    void OnSettingPending(NLX_Camera*, int32_t) override {}
    void OnSettingChanged(NLX_Camera*, int32_t) override {}
    // Keeps the state and drops the status that comes with it. The lock allows the report and the
    // test's polling to come from different threads.
    void OnOpenState(NLX_Camera*, int32_t state, NLX_Status) override {
        std::lock_guard<std::mutex> hold(m_lock);
        m_states.push_back(state);
    }
    void OnPropertyChanged(NLX_Camera*, NLX_DevicePropertiesBase*, int32_t) override {}
    void OnVideoPropertiesRequest(NLX_Camera*, NLX_DevicePropertiesBase*,
                                  const NLX_VideoProcessorChangeSetParams&) override {}
    void OnVideoSourceRequest(NLX_Camera*, NLX_DevicePropertiesBase*,
                              const NLX_VideoProcessorChangeSetParams&) override {}
    void OnVideoOutputRequest(NLX_Camera*, NLX_DevicePropertiesBase*,
                              const NLX_VideoProcessorChangeSetParams&) override {}
    void OnScriptState(NLX_Camera*, NLX_DeviceScript*, int32_t) override {}
    // Tells whether the state was reported at some time, not whether it is the current one, as
    // entries are not removed.
    bool Has(int32_t state) {
        std::lock_guard<std::mutex> hold(m_lock);
        return std::find(m_states.begin(), m_states.end(), state) != m_states.end();
    }

  private:
    std::mutex m_lock;
    std::vector<int32_t> m_states;
};

}  // namespace nlx_test
