#pragma once
// The serial installs' link in tests: a socat pseudo-terminal pair whose far
// end a receiver holds (rx of lrzsz, or qza_receiver.py), an analog camera
// that runs one install on it, and stand-ins for the Cohu reset and model
// get of Cohu and Pelco D that the camera install reaches through the
// message factory.

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "camera/CameraModels.h"
#include "comms/MessageFactory.h"
#include "comms/MessageSequence.h"
#include "comms/peer/PeerProcess.h"
#include "core/Buffer.h"
#include "support/PeerTools.h"
#include "support/TestSourceDir.h"

namespace kvx_test {

// One pseudo-terminal pair: the camera opens /dev/<name>, a receiver the far end.
class SerialPair {
  public:
    bool Start(const std::string& tag) {
        if (access("/dev", W_OK) != 0)
            return false;
        m_name = "ttyNLXQ" + tag + std::to_string(getpid());
        m_far = dir.File("far");
        nlx_test::RemoveLeftoverDeviceName(m_name);
        return m_socat.Start({"socat", "PTY,raw,echo=0,link=/dev/" + m_name,
                              "PTY,raw,echo=0,link=" + m_far}) &&
               m_socat.WaitUntilReady([&] {
                   return access(("/dev/" + m_name).c_str(), F_OK) == 0 &&
                          access(m_far.c_str(), F_OK) == 0;
               });
    }
    const std::string& Far() const { return m_far; }
    NLX_Address Address() const {
        NLX_Address address;
        address.Parse(std::wstring(m_name.begin(), m_name.end()).c_str());
        address.SetBaudRate(19200);
        address.SetByteSize(8);
        address.SetParity(0);
        address.SetStopBits(1);
        address.SetTransport(2);
        return address;
    }

    nlx_test::ScratchFolder dir;

  private:
    nlx_test::PeerProcess m_socat;
    std::string m_name;
    std::string m_far;
};

// A scripted peer on the far end of a pair: qza_receiver.py, or another
// script with the same record and output options (dm36x_rom.py).
class ScriptedReceiver {
  public:
    explicit ScriptedReceiver(std::string script = "qza_receiver.py")
        : m_script(std::move(script)) {}
    bool Start(const SerialPair& pair, const std::vector<std::string>& options) {
        m_record = pair.dir.File("record");
        m_output = pair.dir.File("received");
        std::vector<std::string> args = {"/usr/bin/python3",
                                         std::string(NLX_TEST_SOURCE_DIR) + "/peer/" + m_script,
                                         pair.Far(),
                                         "--record",
                                         m_record,
                                         "--output",
                                         m_output};
        args.insert(args.end(), options.begin(), options.end());
        return m_process.Start(args, pair.dir.File("receiver.log")) &&
               m_process.WaitUntilReady(
                   [&] { return access((m_record + ".ready").c_str(), F_OK) == 0; });
    }
    std::vector<std::string> Record() const {
        std::vector<std::string> lines;
        std::ifstream in(m_record);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    std::string Received() const { return nlx_test::ReadWholeFile(m_output); }
    // Frees the line for the next peer.
    void Stop() { m_process.Stop(); }

  private:
    std::string m_script;
    nlx_test::PeerProcess m_process;
    std::string m_record;
    std::string m_output;
};

// A sequence that ends at once with the status the test gives its identifier.
class StandInSequence : public NLX_MessageSequence {
  public:
    struct Script {
        std::mutex lock;
        std::vector<std::pair<int32_t, int32_t>> calls;  // (protocol, identifier)
        NLX_Status resetStatus = NLX_STATUS_OK;
        NLX_Status modelGetStatus = NLX_STATUS_OK;
    };
    static Script& Shared() {
        static Script script;
        return script;
    }
    NLX_Status RunStep() override {
        Script& script = Shared();
        NLX_Status status = NLX_STATUS_OK;
        {
            std::lock_guard<std::mutex> hold(script.lock);
            script.calls.emplace_back(GetDevice()->GetMessageProtocol(), GetMessageId());
            status =
                GetMessageId() == NLX_MESSID_RESET ? script.resetStatus : script.modelGetStatus;
        }
        return HandleStepResult({nullptr, true, status});
    }
};

// Fills a protocol's sequence slot with stand-ins for the reset and the
// model get while it lives; the protocol's other sequences stay the real ones.
class SequenceStandIns {
  public:
    explicit SequenceStandIns(NLX_MessageCreatorId slot)
        : m_slot(slot), m_saved(NLX_GetMessageCreator(slot)) {
        Real(slot) = m_saved;
        NLX_RegisterMessageCreator(slot, slot == NLX_CREATE_SEQUENCE_COHU
                                             ? &Create<NLX_CREATE_SEQUENCE_COHU>
                                             : &Create<NLX_CREATE_SEQUENCE_PELCO_D>);
    }
    ~SequenceStandIns() { NLX_RegisterMessageCreator(m_slot, m_saved); }

    // What the stand-ins of every slot were asked, and what they answer.
    static void Reset(NLX_Status modelGetStatus = NLX_STATUS_OK) {
        StandInSequence::Script& script = StandInSequence::Shared();
        std::lock_guard<std::mutex> hold(script.lock);
        script.calls.clear();
        script.resetStatus = NLX_STATUS_OK;
        script.modelGetStatus = modelGetStatus;
    }
    static std::vector<std::pair<int32_t, int32_t>> Calls() {
        std::lock_guard<std::mutex> hold(StandInSequence::Shared().lock);
        return StandInSequence::Shared().calls;
    }

  private:
    static NLX_MessageCreator& Real(NLX_MessageCreatorId slot) {
        static NLX_MessageCreator cohu = nullptr;
        static NLX_MessageCreator pelco = nullptr;
        return slot == NLX_CREATE_SEQUENCE_COHU ? cohu : pelco;
    }
    template <NLX_MessageCreatorId kSlot>
    static NLX_Status Create(int32_t messageId, NLX_Message*& out) {
        if (messageId != NLX_MESSID_RESET && messageId != NLX_MESSID_MODEL_GET) {
            NLX_MessageCreator real = Real(kSlot);
            return real ? real(messageId, out) : NLX_STATUS_NOT_IMPLEMENTED;
        }
        out = new StandInSequence;
        return NLX_STATUS_OK;
    }

    NLX_MessageCreatorId m_slot;
    NLX_MessageCreator m_saved;
};

// An analog camera that runs one install and keeps its end.
class InstallCamera : public NLX_CameraQuillarbor {
  public:
    explicit InstallCamera(NLX_eMessageProtocol protocol) : NLX_CameraQuillarbor(protocol) {
        SetCameraModel(7, false);
        // The link's own share of the response time (the protocols set the
        // first share): rx throws away what it reads after noise until the
        // line has been quiet for a second.
        GetLinkParams()->SetResponseTimeouts(1000, 1000);
    }
    ~InstallCamera() override { StopForDestruction(); }

    NLX_Status OnChildComplete(NLX_Message* message) override {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_statuses.push_back(message->GetStatus());
            m_firstResult.clear();
            message->GetResponseString(0, m_firstResult);
        }
        RemoveChildAndCheckCancelDone(message);
        message->Release();
        return NLX_STATUS_OK;
    }
    // Starts message 'id' with the arguments the camera's file send gives it.
    NLX_Status Start(int32_t id, const std::string& file) {
        NLX_Message* message = nullptr;
        NLX_Status status = NLX_CreateDeviceMessage(this, id, message);
        if (status != NLX_STATUS_OK)
            return status;
        if (id == NLX_MESSID_ANALOG_SERIAL_INSTALL) {
            auto buffer = std::make_unique<NLX_BufferRam>();
            uint32_t n = static_cast<uint32_t>(file.size());
            buffer->Write(file.data(), n);
            message->AppendRequestArgUInt(0);
            message->AppendRequestArgUInt(3);
            message->AppendRequestArgObject(buffer.release());
        }
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_started = m_statuses.size() + 1;
        }
        AddChild(message);
        return message->RunAsync(0);
    }
    // Starts message 'id' with a file as the camera's file send gives it:
    // [0, file code, the buffer of the file's bytes].
    NLX_Status StartWithFile(int32_t id, uint32_t fileCode, const std::string& file) {
        NLX_Message* message = nullptr;
        NLX_Status status = NLX_CreateDeviceMessage(this, id, message);
        if (status != NLX_STATUS_OK)
            return status;
        auto buffer = std::make_unique<NLX_BufferRam>();
        uint32_t n = static_cast<uint32_t>(file.size());
        buffer->Write(file.data(), n);
        message->AppendRequestArgUInt(0);
        message->AppendRequestArgUInt(fileCode);
        message->AppendRequestArgObject(buffer.release());
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_started = m_statuses.size() + 1;
        }
        AddChild(message);
        return message->RunAsync(0);
    }
    // The last started install's status once it ended (203 when it did not
    // within the time).
    NLX_Status WaitForEnd(int timeoutMs) {
        if (!nlx_test::WaitUntil(
                [&] {
                    std::lock_guard<std::mutex> hold(m_lock);
                    return m_statuses.size() >= m_started;
                },
                timeoutMs))
            return NLX_STATUS_TIME_OUT;
        std::lock_guard<std::mutex> hold(m_lock);
        return m_statuses.back();
    }

    // The first result value of the last install that ended, as text.
    std::wstring FirstResult() {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_firstResult;
    }

  private:
    std::mutex m_lock;
    std::vector<NLX_Status> m_statuses;
    std::wstring m_firstResult;
    size_t m_started = 1;
};

}  // namespace kvx_test
