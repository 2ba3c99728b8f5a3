/*
 * Puts a scripted camera behind a pseudo-terminal and drives real camera classes against it, so a
 * test can compare what was sent with what came back. ViscaBlock::Start has to run first, because
 * Address and Tty build on the terminal name chosen there. Requests enter through Exchange or
 * Queue, and their completions arrive in OnChildComplete, which adds them to a locked list.
 * Besides the serial line, the block and its script share files in a scratch folder: Fail writes
 * the modes, Frames reads the record.
 */
#pragma once
// The camera blocks of the peer tests (visca_camera.py, hitachi_camera.py;
// python3-serial) on the far end of a socat pseudo-terminal pair, and camera
// objects that talk to them through the real serial transport.

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "camera/CameraModels.h"
#include "camera/CameraParameters.h"
#include "comms/MessageFactory.h"
#include "comms/MessagePhysical.h"
#include "comms/peer/PeerProcess.h"
#include "support/PeerTools.h"
#include "support/TestSourceDir.h"
#include "support/WorkerDrain.h"

namespace nlx_test {

inline const char* ViscaPython() {
    return "/usr/bin/python3";
}

// GTEST_FAIL returns from the enclosing function, so this belongs directly in a test body or a
// void SetUp, not in a helper whose caller would carry on.
#define NLX_REQUIRE_VISCA_TOOLS()                                                        \
    do {                                                                                 \
        NLX_REQUIRE_PROGRAM("socat", "socat");                                           \
        NLX_REQUIRE_PROGRAM(nlx_test::ViscaPython(), "python3");                         \
        if (nlx_test::RunProgram({nlx_test::ViscaPython(), "-c", "import serial"}) != 0) \
            GTEST_FAIL() << "python3-serial is missing (scripts/setup installs it)";     \
    } while (false)

class ViscaBlock {
  public:
    explicit ViscaBlock(std::string script = "visca_camera.py") : m_script(std::move(script)) {}
    // The script stops before the socat pair that carries its line. An empty m_tty means Start
    // never chose a name, so there is no link to remove.
    ~ViscaBlock() {
        m_camera.Stop();
        m_socat.Stop();
        if (!m_tty.empty())
            unlink(Tty().c_str());
    }
    ViscaBlock(const ViscaBlock&) = delete;
    ViscaBlock& operator=(const ViscaBlock&) = delete;

    // 'extra' goes to the script (--power-stuck ...); 'tag' names the
    // pseudo-terminal under /dev; with 'answerBaud' the block answers only
    // at that line speed. False when it cannot start.
    bool Start(const std::string& tag, std::vector<std::string> extra = {}, int answerBaud = 0) {
        if (access("/dev", W_OK) != 0)
            return false;
        m_record = m_dir.File("record");
        m_control = m_dir.File("control");
        // The process id keeps parallel test runs apart: tag "S" in process 4321 gives
        // /dev/ttyNLXVS4321.
        m_tty = "ttyNLXV" + tag + std::to_string(getpid());
        const std::string far = m_dir.File("camera");
        // A name left by an earlier process of the same id may still point
        // at a terminal another peer now holds: the link seen must be ours.
        unlink(Tty().c_str());
        // Both links must exist before the script is launched, since it is handed the far one as
        // its serial port.
        if (!m_socat.Start(
                {"socat", "PTY,raw,echo=0,link=/dev/" + m_tty, "PTY,raw,echo=0,link=" + far}) ||
            !m_socat.WaitUntilReady([&] {
                return access(("/dev/" + m_tty).c_str(), F_OK) == 0 &&
                       access(far.c_str(), F_OK) == 0;
            }))
            return false;
        std::vector<std::string> args = {
            ViscaPython(), std::string(NLX_TEST_SOURCE_DIR) + "/peer/" + m_script,
            "--serial",    far,
            "--record",    m_record,
            "--control",   m_control};
        args.insert(args.end(), extra.begin(), extra.end());
        if (answerBaud != 0)
            args.insert(args.end(), {"--tty", Tty(), "--baud", std::to_string(answerBaud)});
        return m_camera.Start(args, m_dir.File("camera.log")) && m_camera.WaitUntilReady([&] {
            return access((m_record + ".ready").c_str(), F_OK) == 0;
        });
    }
    std::string Tty() const { return "/dev/" + m_tty; }

    NLX_Address Address(int32_t baud = 9600) const {
        NLX_Address address;
        // The address takes the bare port name without /dev/. Widening char by char is enough
        // because the name is plain ASCII.
        address.Parse(std::wstring(m_tty.begin(), m_tty.end()).c_str());
        address.SetBaudRate(baud);
        address.SetByteSize(8);
        address.SetParity(0);
        address.SetStopBits(1);
        address.SetTransport(2);
        address.SetDeviceAddress(1);
        return address;
    }

    // The failure modes for the next requests, one each.
    void Fail(const std::vector<std::string>& modes) {
        // The list is written beside the control file and closed, which flushes it, before the
        // rename puts it in place in one step. The script therefore cannot read half a list. A new
        // call replaces the earlier list and does not add to it.
        std::ofstream out(m_control + ".new");
        for (const std::string& m : modes) out << m << "\n";
        out.close();
        std::rename((m_control + ".new").c_str(), m_control.c_str());
    }

    // The frames the camera took, in hexadecimal, after the first 'skip'.
    std::vector<std::string> Frames(size_t skip = 0) const {
        std::vector<std::string> lines;
        std::ifstream in(m_record);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        // The clamp makes a skip past the end give an empty list: with 3 frames recorded,
        // Frames(5) erases 3.
        lines.erase(lines.begin(), lines.begin() + std::min(skip, lines.size()));
        return lines;
    }
    std::string CameraLog() const { return ReadWholeFile(m_dir.File("camera.log")); }

  private:
    std::string m_script;
    // Declared before both processes, so it is destroyed after them.
    ScratchFolder m_dir;
    PeerProcess m_socat;
    PeerProcess m_camera;
    std::string m_tty;
    std::string m_record;
    std::string m_control;
};

struct ViscaResult {
    int32_t id = 0;
    // Starts as an error so that a result nobody filled in cannot pass for success.
    NLX_Status status = NLX_STATUS_INTERNAL_ERROR;
    std::vector<int32_t> values;
    std::wstring text;
};

// A camera of the family that keeps what each completed request gave.
template <class Base>
class LinkCamera : public Base {
  public:
    template <class... Args>
    explicit LinkCamera(Args&&... args) : Base(std::forward<Args>(args)...) {
        this->GetLinkParams()->SetResponseTimeouts(1000, 1000);
    }
    // This must happen here, while the OnChildComplete override and the result list still exist;
    // both are gone by the time the Base destructor runs.
    ~LinkCamera() override { this->StopForDestruction(); }

    // Everything needed is copied out before Release gives up the message. The result is stored
    // last, so a waiter that sees the count grow knows the child has already been removed.
    NLX_Status OnChildComplete(NLX_Message* message) override {
        ViscaResult r;
        r.id = message->GetMessageId();
        r.status = message->GetStatus();
        for (size_t i = 0; i < message->GetResponseValueCount(); ++i) {
            NLX_Variant value;
            message->GetResponseValue(i, value);
            int32_t v = 0;
            // Only integers enter values, so its indexes can differ from the response's: a model
            // read gives values {20} and puts the version in text.
            if (value.GetType() == NLX_VARIANT_UINT32 || value.GetType() == NLX_VARIANT_INT32) {
                value.GetInteger(v);
                r.values.push_back(v);
            } else {
                message->GetResponseString(i, r.text);
            }
        }
        this->RemoveChildAndCheckCancelDone(message);
        message->Release();
        std::lock_guard<std::mutex> hold(m_resultsLock);
        m_results.push_back(r);
        return NLX_STATUS_OK;
    }

    // Starts one request without waiting (a sequence runs on the worker).
    NLX_Status Queue(int32_t id, const std::vector<uint32_t>& args = {}) {
        NLX_Message* message = nullptr;
        NLX_Status status = NLX_CreateDeviceMessage(this, id, message);
        if (status != NLX_STATUS_OK)
            return status;
        for (uint32_t a : args) message->AppendRequestArgUInt(a);
        this->AddChild(message);
        // A physical message goes straight to the transport queue, anything else runs as a
        // sequence. Either way OK only means it was started; the outcome comes through
        // OnChildComplete.
        if (auto* physical = dynamic_cast<NLX_MessagePhysical*>(message))
            return this->GetCommParams()->GetTransport()->QueueMessage(physical);
        return message->RunAsync(0);
    }
    size_t ResultCount() {
        std::lock_guard<std::mutex> hold(m_resultsLock);
        return m_results.size();
    }
    ViscaResult Last() {
        std::lock_guard<std::mutex> hold(m_resultsLock);
        return m_results.empty() ? ViscaResult{} : m_results.back();
    }
    // One request, waited for.
    ViscaResult Exchange(int32_t id, const std::vector<uint32_t>& args = {}) {
        // Counted before queueing, because the completion may arrive before Queue returns. With 2
        // results stored, the wait ends at 3. Keep one request outstanding at a time, or Last may
        // return another one's result.
        const size_t before = ResultCount();
        ViscaResult failed;
        failed.id = id;
        if ((failed.status = Queue(id, args)) != NLX_STATUS_OK)
            return failed;
        if (!WaitUntil([&] { return ResultCount() > before; }, 30000)) {
            // A request that itself timed out can carry this status too; ResultCount grows only in
            // that case.
            failed.status = NLX_STATUS_TIME_OUT;
            return failed;
        }
        return Last();
    }

  private:
    std::mutex m_resultsLock;
    std::vector<ViscaResult> m_results;
};

using ViscaLinkCamera = LinkCamera<NLX_CameraSony>;

}  // namespace nlx_test
