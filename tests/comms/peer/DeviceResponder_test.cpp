// The device-side responder on its three links against loopback controllers
// (UDP and TCP sockets) and a socat pseudo-terminal pair, with a small
// protocol of its own: start byte, length, payload; a request "a,b" is
// answered by "ok:a" and "ok:b".

#include "comms/DeviceResponder.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "comms/MessageFactory.h"
#include "comms/peer/PeerProcess.h"
#include "core/Clock.h"
#include "core/Lock.h"
#include "support/FakeDevice.h"
#include "support/LogCapture.h"
#include "support/PeerTools.h"

namespace {

// Two framings, told apart by the identifier the responder asks for.
constexpr int32_t kLineId = 77;
constexpr int32_t kOtherLineId = 78;

uint8_t StartByte(int32_t id) {
    return id == kOtherLineId ? 0xBB : 0xAA;
}

std::string Frame(const std::string& payload, int32_t id = kLineId) {
    return std::string(1, static_cast<char>(StartByte(id))) + static_cast<char>(payload.size()) +
           payload;
}

// What each answer's callback saw: its payload, the progress call, and
// whether the answer had reached the controller by then.
struct Report {
    std::string payload;
    int32_t step;
    int32_t percent;
    bool alreadyThere;
};

// Shared by the test and the responder's thread, which the test reaches
// only through sockets: every field under the lock or atomic.
struct Recorder {
    std::mutex lock;
    std::vector<Report> reports;
    std::vector<std::wstring> senders;
    std::atomic<int32_t> kind{kLineId};

    std::vector<Report> Reports() {
        std::lock_guard<std::mutex> hold(lock);
        return reports;
    }
    std::vector<std::wstring> Senders() {
        std::lock_guard<std::mutex> hold(lock);
        return senders;
    }
    // Peeks at the controller's socket or line: true when bytes wait there.
    void SetAnswerArrived(std::function<bool()> check) {
        std::lock_guard<std::mutex> hold(lock);
        answerArrived = std::move(check);
    }
    std::function<bool()> AnswerArrived() {
        std::lock_guard<std::mutex> hold(lock);
        return answerArrived;
    }

  private:
    std::function<bool()> answerArrived;
};

class AnswerCallback : public NLX_MessageCallback {
  public:
    AnswerCallback(Recorder& recorder, std::string payload)
        : m_recorder(recorder), m_payload(std::move(payload)) {}
    void OnMessageProgress(void*, NLX_Status, int32_t step, uint32_t, int32_t percent) override {
        // Had the callback come before the write, the answer would never
        // arrive while it waits: the responder writes on this thread.
        const std::function<bool()> arrived = m_recorder.AnswerArrived();
        const bool there = arrived && nlx_test::WaitUntil(arrived);
        if (m_payload == "ok:switch")
            m_recorder.kind = kOtherLineId;
        std::lock_guard<std::mutex> hold(m_recorder.lock);
        m_recorder.reports.push_back({m_payload, step, percent, there});
    }

  private:
    Recorder& m_recorder;
    std::string m_payload;
};

std::atomic<Recorder*> g_recorder{nullptr};

class LineMessage : public NLX_MessagePhysical {
  public:
    NLX_Status CalculateMinBytesToReadForResponse(const uint8_t*, uint32_t&, uint32_t&,
                                                  uint32_t&) override {
        return NLX_STATUS_NOT_IMPLEMENTED;
    }
    NLX_Status CalculateMinBytesToReadForNextMessage(uint8_t* bytes, uint32_t& count,
                                                     uint32_t& missing,
                                                     uint32_t& frameLength) override {
        const uint8_t start = StartByte(GetMessageId());
        uint32_t skip = 0;
        while (skip < count && bytes[skip] != start) ++skip;
        if (skip > 0)
            DiscardReadBytes(false, bytes, count, skip);
        frameLength = count >= 2 ? 2u + bytes[1] : 0;
        missing = count < 2 ? 2 - count : (count < frameLength ? frameLength - count : 0);
        return NLX_STATUS_OK;
    }
    NLX_Status ProcessRequest() override {
        const std::string payload(reinterpret_cast<const char*>(GetRawBuffer()) + 2,
                                  GetRawLength() - 2);
        std::stringstream parts(payload);
        for (std::string part; std::getline(parts, part, ',');) {
            if (part == "quiet")
                continue;
            auto* answer = new LineMessage;
            answer->Initialize(GetDevice(), GetMessageId());
            const std::string text = "ok:" + part;
            answer->AppendRawBytes(Frame(text, GetMessageId()).data(),
                                   static_cast<uint32_t>(text.size() + 2));
            if (Recorder* recorder = g_recorder.load())
                answer->SetCallback(new AnswerCallback(*recorder, text), nullptr, 0, 0, true);
            AddChild(answer);
        }
        if (Recorder* recorder = g_recorder.load()) {
            std::lock_guard<std::mutex> hold(recorder->lock);
            recorder->senders.push_back(GetAddress().GetText());
        }
        return NLX_STATUS_OK;
    }
};

// Without frame ends: what came before a quiet gap of 20 ms is one request,
// answered by "ok:" and its bytes.
constexpr int32_t kRawId = 79;
// Answered only when the test completes it.
constexpr int32_t kLaterId = 80;

class RawMessage : public LineMessage {
  public:
    RawMessage() { SetGapTimeout(20); }
    NLX_Status CalculateMinBytesToReadForNextMessage(uint8_t*, uint32_t& count, uint32_t& missing,
                                                     uint32_t& frameLength) override {
        missing = 1;
        frameLength = count;
        return NLX_STATUS_OK;
    }
    bool IsFramedByGap() const override { return true; }
    NLX_Status ProcessRequest() override {
        auto* answer = new LineMessage;
        const std::string text =
            "ok:" + std::string(reinterpret_cast<const char*>(GetRawBuffer()), GetRawLength());
        answer->AppendRawBytes(text.data(), static_cast<uint32_t>(text.size()));
        return AddChild(answer);
    }
};

std::atomic<NLX_Message*> g_later{nullptr};

class LaterMessage : public LineMessage {
  public:
    bool IsAnsweredLater() const override { return true; }
    NLX_Status ProcessRequest() override {
        g_later = this;
        return NLX_STATUS_OK;
    }
};

// Completes the request held back by LaterMessage with one answer.
void CompleteLater(const std::string& payload) {
    NLX_Message* request = g_later.exchange(nullptr);
    auto* answer = new LineMessage;
    const std::string frame = Frame(payload, kLaterId);
    answer->AppendRawBytes(frame.data(), static_cast<uint32_t>(frame.size()));
    request->AddChild(answer);
    request->NotifyParent();
}

NLX_Status CreateLineMessage(int32_t id, NLX_Message*& out) {
    if (id == kRawId)
        out = new RawMessage;
    else if (id == kLaterId)
        out = new LaterMessage;
    else
        out = new LineMessage;
    return NLX_STATUS_OK;
}

timeval ReceiveBound() {
    return timeval{10, 0};
}

// A controller on a loopback address of its own choice.
class UdpController {
  public:
    explicit UdpController(const char* host = "127.0.0.1") {
        m_socket = socket(AF_INET, SOCK_DGRAM, 0);
        timeval bound = ReceiveBound();
        setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof(bound));
        sockaddr_in at = {};
        at.sin_family = AF_INET;
        inet_pton(AF_INET, host, &at.sin_addr);
        bind(m_socket, reinterpret_cast<sockaddr*>(&at), sizeof(at));
    }
    ~UdpController() { close(m_socket); }
    void Send(const std::string& bytes, int port) {
        sockaddr_in to = {};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(static_cast<uint16_t>(port));
        sendto(m_socket, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to),
               sizeof(to));
    }
    std::string Receive() {
        char buffer[512];
        const ssize_t n = recv(m_socket, buffer, sizeof(buffer), 0);
        return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
    }
    bool HasInput() const {
        char c;
        return recv(m_socket, &c, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
    }

  private:
    int m_socket = -1;
};

class TcpController {
  public:
    explicit TcpController(int port) {
        m_socket = socket(AF_INET, SOCK_STREAM, 0);
        timeval bound = ReceiveBound();
        setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof(bound));
        sockaddr_in at = {};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        at.sin_port = htons(static_cast<uint16_t>(port));
        connected = connect(m_socket, reinterpret_cast<sockaddr*>(&at), sizeof(at)) == 0;
    }
    ~TcpController() { close(m_socket); }
    void Send(const std::string& bytes) { send(m_socket, bytes.data(), bytes.size(), 0); }
    std::string Receive(size_t size) {
        std::string got;
        char buffer[256];
        while (got.size() < size) {
            const ssize_t n = recv(m_socket, buffer, sizeof(buffer), 0);
            if (n <= 0)
                break;
            got.append(buffer, static_cast<size_t>(n));
        }
        return got;
    }
    bool connected = false;

  private:
    int m_socket = -1;
};

class DeviceResponderTest : public nlx_test::LogTest {
  protected:
    void SetUp() override {
        NLX_RegisterMessageCreator(NLX_CREATE_COHU, &CreateLineMessage);
        g_recorder = &recorder;
    }
    void TearDown() override {
        responder.reset();
        g_recorder = nullptr;
        NLX_RegisterMessageCreator(NLX_CREATE_COHU, nullptr);
    }
    NLX_Status Start(int32_t transport, std::vector<NLX_Address> allowed = {}) {
        responder = std::make_unique<NLX_DeviceResponder>(&device, [this] {
            return NLX_ResponderRequestKind{NLX_PROTOCOL_COHU, recorder.kind.load()};
        });
        NLX_ResponderLink link;
        link.transport = transport;
        link.address.Parse(L"127.0.0.1:0");
        link.allowedHosts = std::move(allowed);
        return responder->Start(link);
    }
    int Port() const { return responder->GetLocalAddress().GetPort(); }

    nlx_test::FakeDevice device{NLX_PROTOCOL_COHU};
    Recorder recorder;
    std::unique_ptr<NLX_DeviceResponder> responder;
};

NLX_Address Host(const wchar_t* text) {
    NLX_Address address;
    address.Parse(text);
    return address;
}

TEST_F(DeviceResponderTest, UdpAnswersGoToTheSenderInOrderBeforeTheirCallbacks) {
    ASSERT_EQ(Start(NLX_TRANSPORT_UDP), NLX_STATUS_OK);
    UdpController controller;
    recorder.SetAnswerArrived([&] { return controller.HasInput(); });
    // Garbage before the frame goes; two frames in one datagram are both
    // answered. The answers are read once every callback has run.
    controller.Send("xx" + Frame("a,b") + Frame("c"), Port());
    ASSERT_TRUE(nlx_test::WaitUntil([&] { return recorder.Reports().size() == 3; }, 30000));
    EXPECT_EQ(controller.Receive(), Frame("ok:a"));
    EXPECT_EQ(controller.Receive(), Frame("ok:b"));
    EXPECT_EQ(controller.Receive(), Frame("ok:c"));
    const std::vector<Report> reports = recorder.Reports();
    for (const Report& r : reports) {
        EXPECT_EQ(r.step, 0) << r.payload;
        EXPECT_EQ(r.percent, 100) << r.payload;
        EXPECT_TRUE(r.alreadyThere) << r.payload;
    }
    EXPECT_EQ(reports[0].payload, "ok:a");
    EXPECT_EQ(reports[2].payload, "ok:c");
    EXPECT_EQ(responder->GetRequestCount(), 2u);
    EXPECT_EQ(recorder.Senders()[0].rfind(L"127.0.0.1:", 0), 0u);

    // An unfinished frame in a datagram is dropped with it; a request without
    // answers writes nothing.
    recorder.SetAnswerArrived(nullptr);
    controller.Send(Frame("quiet") + Frame("d").substr(0, 2), Port());
    controller.Send(Frame("e"), Port());
    EXPECT_EQ(controller.Receive(), Frame("ok:e"));
}

TEST_F(DeviceResponderTest, AllowListAdmitsOnlyItsHosts) {
    {
        // Empty: every loopback host is answered.
        ASSERT_EQ(Start(NLX_TRANSPORT_UDP), NLX_STATUS_OK);
        UdpController other("127.0.0.2");
        other.Send(Frame("a"), Port());
        EXPECT_EQ(other.Receive(), Frame("ok:a"));
    }
    ASSERT_EQ(Start(NLX_TRANSPORT_UDP, {Host(L"127.0.0.1")}), NLX_STATUS_OK);
    UdpController allowed("127.0.0.1");
    UdpController other("127.0.0.2");
    other.Send(Frame("x"), Port());
    other.Send(Frame("y"), Port());
    allowed.Send(Frame("b"), Port());
    EXPECT_EQ(allowed.Receive(), Frame("ok:b"));
    ASSERT_TRUE(nlx_test::WaitUntil([&] { return responder->GetRefusedCount() == 2; }));
    EXPECT_FALSE(other.HasInput());
    size_t lines = 0;
    for (const auto& e : log.Entries())
        if (e.text.find(L"not an allowed controller") != std::wstring::npos) {
            ++lines;
            EXPECT_NE(e.text.find(L"127.0.0.2"), std::wstring::npos);
        }
    EXPECT_EQ(lines, 1u);
    EXPECT_EQ(responder->GetRequestCount(), 1u);

    // TCP: a refused controller's connection is closed unanswered.
    ASSERT_EQ(Start(NLX_TRANSPORT_TCP, {Host(L"127.0.0.9")}), NLX_STATUS_OK);
    TcpController refused(Port());
    ASSERT_TRUE(refused.connected);
    refused.Send(Frame("z"));
    EXPECT_EQ(refused.Receive(1), "");
    EXPECT_EQ(responder->GetRequestCount(), 0u);
}

TEST_F(DeviceResponderTest, TcpFramesAcrossReadsAndDropsAPartialFrameAfterTheGap) {
    NLX_TestClock clock;
    ASSERT_EQ(Start(NLX_TRANSPORT_TCP), NLX_STATUS_OK);
    TcpController controller(Port());
    ASSERT_TRUE(controller.connected);
    const std::string request = Frame("a,b");
    controller.Send(request.substr(0, 3));
    ASSERT_TRUE(nlx_test::WaitUntil([&] { return log.Contains(L"Accepted controller"); }));
    controller.Send(request.substr(3));
    EXPECT_EQ(controller.Receive(2 * Frame("ok:a").size()), Frame("ok:a") + Frame("ok:b"));

    // A frame whose rest never comes is forgotten after the gap time.
    controller.Send(Frame("lost").substr(0, 3));
    ASSERT_TRUE(nlx_test::WaitUntil([&] {
        clock.Advance(NLX_RESPONDER_GAP_TIMEOUT_MS / 4);
        return log.Contains(L"unfinished request");
    }));
    controller.Send(Frame("c"));
    EXPECT_EQ(controller.Receive(Frame("ok:c").size()), Frame("ok:c"));

    // A second controller replaces the first.
    TcpController next(Port());
    ASSERT_TRUE(next.connected);
    ASSERT_TRUE(nlx_test::WaitUntil([&] { return log.Contains(L"replaced by"); }));
    next.Send(Frame("d"));
    EXPECT_EQ(next.Receive(Frame("ok:d").size()), Frame("ok:d"));
}

TEST_F(DeviceResponderTest, GapFramedInputIsOneRequestOnceTheLineIsQuiet) {
    NLX_TestClock clock;
    recorder.kind = kRawId;
    ASSERT_EQ(Start(NLX_TRANSPORT_TCP), NLX_STATUS_OK);
    TcpController controller(Port());
    ASSERT_TRUE(controller.connected);
    controller.Send("ab");
    ASSERT_TRUE(nlx_test::WaitUntil([&] { return log.Contains(L"Accepted controller"); }));
    ASSERT_TRUE(nlx_test::WaitUntil([&] {
        clock.Advance(5);
        return responder->GetRequestCount() == 1;
    }));
    EXPECT_EQ(controller.Receive(5), "ok:ab");
    EXPECT_FALSE(log.Contains(L"unfinished request"));
    // A datagram is a whole request as it comes.
    ASSERT_EQ(Start(NLX_TRANSPORT_UDP), NLX_STATUS_OK);
    UdpController sender;
    sender.Send("xyz", Port());
    EXPECT_EQ(sender.Receive(), "ok:xyz");
    sender.Send("w", Port());
    EXPECT_EQ(sender.Receive(), "ok:w");
    // Each controller is logged once.
    size_t lines = 0;
    for (const auto& e : log.Entries())
        lines += e.text.find(L"Requests from controller at 127.0.0.1:") != std::wstring::npos;
    EXPECT_EQ(lines, 1u);
}

TEST_F(DeviceResponderTest, ARequestAnsweredLaterIsWrittenWhenItCompletes) {
    recorder.kind = kLaterId;
    ASSERT_EQ(Start(NLX_TRANSPORT_UDP), NLX_STATUS_OK);
    UdpController controller;
    controller.Send(Frame("a", kLaterId), Port());
    ASSERT_TRUE(nlx_test::WaitUntil([&] { return g_later.load() != nullptr; }));
    EXPECT_FALSE(controller.HasInput());
    CompleteLater("ok:a");
    EXPECT_EQ(controller.Receive(), Frame("ok:a", kLaterId));

    // Stopped while a request waits: the request is released once it
    // completes, after the responder has gone.
    controller.Send(Frame("b", kLaterId), Port());
    ASSERT_TRUE(nlx_test::WaitUntil([&] { return g_later.load() != nullptr; }));
    responder.reset();
    EXPECT_TRUE(log.Contains(L"before a request was answered"));
    CompleteLater("ok:b");
    EXPECT_FALSE(controller.HasInput());
}

TEST_F(DeviceResponderTest, InputHandedInIsFramedAndAnsweredWithoutALink) {
    responder = std::make_unique<NLX_DeviceResponder>(&device, [this] {
        return NLX_ResponderRequestKind{NLX_PROTOCOL_COHU, recorder.kind.load()};
    });
    const std::string stream = "x" + Frame("a,b") + Frame("c");
    for (char byte : stream)
        responder->HandleInput(reinterpret_cast<const uint8_t*>(&byte), 1, Host(L"127.0.0.1:9"),
                               false);
    EXPECT_EQ(responder->GetRequestCount(), 2u);
    // A datagram's unfinished frame goes with it.
    const std::string datagram = Frame("d") + Frame("e").substr(0, 2);
    responder->HandleInput(reinterpret_cast<const uint8_t*>(datagram.data()),
                           static_cast<uint32_t>(datagram.size()), Host(L"127.0.0.1:9"), true);
    EXPECT_EQ(responder->GetRequestCount(), 3u);
    EXPECT_TRUE(log.Contains(L"unfinished request"));
    // Nothing was sent, so no answer's callback ran.
    EXPECT_TRUE(recorder.Reports().empty());
}

TEST_F(DeviceResponderTest, SerialLineFramesTheNextRequestInTheKindThenInForce) {
    NLX_REQUIRE_PROGRAM("socat", "socat");
    if (access("/dev", W_OK) != 0)
        GTEST_SKIP() << "no right to make a pseudo-terminal link under /dev";
    nlx_test::ScratchFolder dir;
    const std::string tty = "ttyNLXR" + std::to_string(getpid());
    const std::string far = dir.File("controller");
    nlx_test::PeerProcess socat;
    nlx_test::RemoveLeftoverDeviceName(tty);
    ASSERT_TRUE(
        socat.Start({"socat", "PTY,raw,echo=0,link=/dev/" + tty, "PTY,raw,echo=0,link=" + far}));
    ASSERT_TRUE(socat.WaitUntilReady([&] {
        return access(("/dev/" + tty).c_str(), F_OK) == 0 && access(far.c_str(), F_OK) == 0;
    }));
    const int line = open(far.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_NE(line, -1);
    std::string got;
    auto readFrame = [&](size_t size) {
        while (got.size() < size) {
            pollfd p{line, POLLIN, 0};
            if (poll(&p, 1, 10000) <= 0)
                break;
            char buffer[64];
            const ssize_t n = read(line, buffer, sizeof(buffer));
            if (n <= 0)
                break;
            got.append(buffer, static_cast<size_t>(n));
        }
        const std::string frame = got.substr(0, size);
        got.erase(0, frame.size());
        return frame;
    };
    recorder.SetAnswerArrived([&] {
        pollfd p{line, POLLIN, 0};
        return poll(&p, 1, 0) > 0;
    });

    responder = std::make_unique<NLX_DeviceResponder>(&device, [this] {
        return NLX_ResponderRequestKind{NLX_PROTOCOL_COHU, recorder.kind.load()};
    });
    NLX_ResponderLink link;
    link.transport = NLX_TRANSPORT_SERIAL;
    link.address.Parse(std::wstring(tty.begin(), tty.end()).c_str());
    link.address.SetBaudRate(9600);
    ASSERT_EQ(responder->Start(link), NLX_STATUS_OK);

    // The answer to "switch" changes the kind once it is written: the bytes
    // that follow are framed the other way.
    const std::string requests = Frame("switch") + Frame("b", kOtherLineId);
    ASSERT_EQ(write(line, requests.data(), requests.size()), static_cast<ssize_t>(requests.size()));
    ASSERT_TRUE(nlx_test::WaitUntil([&] { return recorder.Reports().size() == 2; }, 30000));
    EXPECT_EQ(readFrame(Frame("ok:switch").size()), Frame("ok:switch"));
    EXPECT_EQ(readFrame(Frame("ok:b").size()), Frame("ok:b", kOtherLineId));
    const std::vector<Report> reports = recorder.Reports();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_TRUE(reports[0].alreadyThere);
    EXPECT_EQ(recorder.Senders()[0], std::wstring(L"/dev/") + std::wstring(tty.begin(), tty.end()));
    responder.reset();
    close(line);
}

TEST_F(DeviceResponderTest, RefusesASecondStartAndAnUnknownLink) {
    ASSERT_EQ(Start(NLX_TRANSPORT_UDP), NLX_STATUS_OK);
    log.ExpectErrors();
    NLX_ResponderLink link;
    EXPECT_EQ(responder->Start(link), NLX_STATUS_INVALID_CALL);
    NLX_DeviceResponder other(&device, nullptr);
    link.transport = NLX_TRANSPORT_USB;
    EXPECT_EQ(other.Start(link), NLX_STATUS_INVALID_PARAMETER);
    // The first start still answers; then it is destroyed while it runs.
    UdpController controller;
    controller.Send(Frame("a"), Port());
    EXPECT_EQ(controller.Receive(), Frame("ok:a"));
    responder.reset();
}

}  // namespace
