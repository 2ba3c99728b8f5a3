// The parts of the RTSP client that read the wire: the connection's replies
// and interleaved frames, the session description, RTCP, and the receiver's
// figures and time stamps.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "core/Clock.h"
#include "core/Lock.h"

#include "rtsp/Rtcp.h"
#include "rtsp/RtpReceiver.h"
#include "rtsp/RtspClient.h"
#include "rtsp/RtspReply.h"
#include "rtsp/SessionDescription.h"
#include "support/LogCapture.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes B(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

Bytes Frame(uint8_t channel, const Bytes& data) {
    Bytes f = {'$', channel, static_cast<uint8_t>(data.size() >> 8),
               static_cast<uint8_t>(data.size())};
    f.insert(f.end(), data.begin(), data.end());
    return f;
}

// What the reader gave, one text per item: "reply 200 CSeq=2 body", "frame 1 3", "malformed".
std::vector<std::string> ReadAll(const std::vector<Bytes>& chunks) {
    NLX_RtspStreamReader reader;
    std::vector<std::string> items;
    for (const Bytes& chunk : chunks) {
        reader.Feed(chunk.data(), chunk.size());
        for (auto item = reader.Next(); item != NLX_RtspStreamReader::Item::None;
             item = reader.Next()) {
            if (item == NLX_RtspStreamReader::Item::Reply) {
                const NLX_RtspReply& r = reader.GetReply();
                items.push_back("reply " + std::to_string(r.status) + " " + r.reason +
                                " CSeq=" + std::to_string(r.GetCSeq()) + " " + r.body);
            } else if (item == NLX_RtspStreamReader::Item::Frame) {
                items.push_back("frame " + std::to_string(reader.GetChannel()) + " " +
                                std::to_string(reader.GetFrameLength()));
            } else {
                items.push_back("malformed");
            }
        }
    }
    return items;
}

std::vector<Bytes> OneByOne(const Bytes& bytes) {
    std::vector<Bytes> chunks;
    for (uint8_t b : bytes) chunks.push_back({b});
    return chunks;
}

Bytes Join(const std::vector<Bytes>& parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

const std::string kDescribeReply =
    "RTSP/1.0 200 OK\r\nCSeq: 2\r\nContent-Type: application/sdp\r\nContent-Length: "
    "5\r\n\r\nv=0\r\n";
const std::string kOptionsReply = "RTSP/1.0 200 OK\r\nCSeq:3\r\nPublic: OPTIONS, PLAY\r\n\r\n";

class RtspWireTest : public nlx_test::LogTest {};

TEST_F(RtspWireTest, RepliesAndFramesOfTheConnection) {
    const Bytes describe = B(kDescribeReply), options = B(kOptionsReply);
    const std::string describeItem = "reply 200 OK CSeq=2 v=0\r\n";
    const std::string optionsItem = "reply 200 OK CSeq=3 ";
    const struct {
        const char* name;
        std::vector<Bytes> chunks;
        std::vector<std::string> items;
    } rows[] = {
        {"a reply with its body, byte by byte", OneByOne(describe), {describeItem}},
        {"frames between replies, byte by byte",
         OneByOne(Join({Frame(0, {1, 2, 3}), options, Frame(1, {4}), describe})),
         {"frame 0 3", optionsItem, "frame 1 1", describeItem}},
        {"a frame waits for its last byte", {{'$', 0, 0, 4, 1, 2}, {3}, {4}}, {"frame 0 4"}},
        {"a body past the limit is dropped with its header block",
         {B("RTSP/1.0 200 OK\r\nCSeq: 1\r\nContent-Length: 70000\r\n\r\n"), options},
         {"malformed", optionsItem}},
        {"a status line that is no status line",
         {B("RTSP/1.0 2x0 OK\r\nCSeq: 1\r\n\r\n"), describe},
         {"malformed", describeItem}},
        {"a header line without a colon",
         {B("RTSP/1.0 200 OK\r\nCSeq 1\r\n\r\n"), options},
         {"malformed", optionsItem}},
        {"a header block past the limit",
         {B("RTSP/1.0 200 OK\r\n" + std::string(17000, 'x'))},
         {"malformed"}},
        {"a server's own request is passed over",
         {B("GET_PARAMETER rtsp://h/x RTSP/1.0\r\nCSeq: 9\r\n\r\n"), options},
         {"malformed", optionsItem}},
        {"a reply without CSeq",
         {B("RTSP/1.0 401 Unauthorized\r\n\r\n")},
         {"reply 401 Unauthorized CSeq=-1 "}},
    };
    for (const auto& row : rows) EXPECT_EQ(ReadAll(row.chunks), row.items) << row.name;

    NLX_RtspStreamReader reader;
    const Bytes both =
        B("RTSP/1.0 401 Unauthorized\r\nCSeq: 4\r\nWWW-Authenticate: Basic realm=\"a\"\r\n"
          "www-authenticate: Digest realm=\"a\", nonce=\"n\"\r\n\r\n");
    reader.Feed(both.data(), both.size());
    ASSERT_EQ(reader.Next(), NLX_RtspStreamReader::Item::Reply);
    const auto challenges = reader.GetReply().FindAll("WWW-Authenticate");
    ASSERT_EQ(challenges.size(), 2u);
    EXPECT_EQ(*challenges[1], "Digest realm=\"a\", nonce=\"n\"");
}

TEST_F(RtspWireTest, SessionDescription) {
    const std::string sdp =
        "v=0\r\no=- 1 1 IN IP4 10.0.0.2\r\ns=Session\r\nc=IN IP4 0.0.0.0\r\nt=0 0\r\n"
        "a=control:rtsp://10.0.0.2/media/\r\n"
        "m=audio 0 RTP/AVP 97\r\na=rtpmap:97 MPEG4-GENERIC/16000/1\r\na=control:track1\r\n"
        "m=application 0 TCP/WSF 0\r\na=control:meta\r\n"
        "m=video 5000 RTP/AVP 98\r\nc=IN IP4 239.1.2.3/16\r\nb=AS:2000\r\n"
        "a=rtpmap:98 h265/90000\r\n"
        "a=fmtp:98 sprop-vps=QAEM; sprop-sps=QgEB;sprop-pps=RAHA\r\n"
        "a=control:rtsp://10.0.0.2/media/video\r\n"
        "m=video 0 RTP/AVP 26\r\na=control:jpeg\r\n";
    NLX_SessionDescription d;
    ASSERT_EQ(d.Parse(sdp, "rtsp://10.0.0.2/media"), 0);
    EXPECT_EQ(d.control, "rtsp://10.0.0.2/media/");
    ASSERT_EQ(d.subsessions.size(), 3u);  // the application section is not RTP
    const NLX_SdpSubsession& audio = d.subsessions[0];
    EXPECT_EQ(audio.medium, "audio");
    EXPECT_EQ(audio.codec, "MPEG4-GENERIC");
    EXPECT_EQ(audio.clockRate, 16000u);
    EXPECT_EQ(audio.control, "rtsp://10.0.0.2/media/track1");
    EXPECT_EQ(audio.connectionAddress, "0.0.0.0");
    const NLX_SdpSubsession& h265 = d.subsessions[1];
    EXPECT_EQ(h265.codec, "H265");
    EXPECT_EQ(h265.port, 5000);
    EXPECT_EQ(h265.bandwidthKbps, 2000u);
    EXPECT_EQ(h265.connectionAddress, "239.1.2.3");
    ASSERT_NE(h265.FindParameter("SPROP-SPS"), nullptr);
    EXPECT_EQ(*h265.FindParameter("sprop-sps"), "QgEB");
    EXPECT_EQ(*h265.FindParameter("sprop-pps"), "RAHA");
    EXPECT_EQ(h265.FindParameter("config"), nullptr);
    EXPECT_EQ(h265.control, "rtsp://10.0.0.2/media/video");
    const NLX_SdpSubsession& jpeg = d.subsessions[2];
    EXPECT_EQ(jpeg.payloadType, 26);
    EXPECT_EQ(jpeg.codec, "JPEG");  // a static type without rtpmap
    EXPECT_EQ(jpeg.clockRate, 90000u);

    EXPECT_EQ(NLX_ResolveRtspControl("rtsp://h/a", "*"), "rtsp://h/a");
    EXPECT_EQ(NLX_ResolveRtspControl("rtsp://h/a/", "stream=0"), "rtsp://h/a/stream=0");
    log.ExpectErrors();  // the refusal is traced
    EXPECT_NE(d.Parse("v=0\r\ns=none\r\n", "rtsp://h/"), 0);
}

// A sender report of 'ssrc' at NTP 'seconds'.5 for RTP time 'rtp', an SDES, and a BYE.
Bytes SenderReportAndBye(uint32_t ssrc, uint32_t seconds, uint32_t rtp, bool bye) {
    auto be32 = [](Bytes& b, uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(v >> s));
    };
    Bytes p = {0x80, 200, 0, 6};
    be32(p, ssrc), be32(p, seconds), be32(p, 0x80000000u), be32(p, rtp), be32(p, 10), be32(p, 900);
    p.insert(p.end(), {0x81, 202, 0, 2});
    be32(p, ssrc);
    p.insert(p.end(), {1, 1, 'x', 0});
    if (bye) {
        p.insert(p.end(), {0x81, 203, 0, 1});
        be32(p, ssrc);
    }
    return p;
}

TEST_F(RtspWireTest, Rtcp) {
    const Bytes compound = SenderReportAndBye(0x11223344, 3900000000u, 4500, true);
    NLX_RtcpInfo info;
    ASSERT_TRUE(NLX_ParseRtcpPacket(compound.data(), compound.size(), info));
    EXPECT_TRUE(info.hasSenderReport);
    EXPECT_EQ(info.senderSsrc, 0x11223344u);
    EXPECT_EQ(info.ntpTime, uint64_t{3900000000u} << 32 | 0x80000000u);
    EXPECT_EQ(info.rtpTime, 4500u);
    EXPECT_TRUE(info.SaysBye(0x11223344));
    EXPECT_FALSE(info.SaysBye(1));
    for (size_t cut : {compound.size() - 1, size_t{20}, size_t{3}})
        EXPECT_FALSE(NLX_ParseRtcpPacket(compound.data(), cut, info)) << cut;
    Bytes byeCountPastLength = {0x82, 203, 0, 1, 0, 0, 0, 1};
    EXPECT_FALSE(NLX_ParseRtcpPacket(byeCountPastLength.data(), byeCountPastLength.size(), info));

    NLX_RtcpReceptionBlock block;
    block.sourceSsrc = 0x11223344;
    block.fractionLost = 25;
    block.cumulativeLost = -1;
    block.highestSequence = 0x00010005;
    uint8_t out[128];
    const size_t length = NLX_WriteReceiverReport(0xABCDEF01, block, "me@host", out, sizeof(out));
    ASSERT_EQ(length, 32u + 20);
    EXPECT_TRUE(NLX_ParseRtcpPacket(out, length, info));
    EXPECT_EQ(Bytes(out, out + 24),
              (Bytes{0x81, 201,  0,    7,    0xAB, 0xCD, 0xEF, 0x01, 0x11, 0x22, 0x33, 0x44,
                     25,   0xFF, 0xFF, 0xFF, 0,    1,    0,    5,    0,    0,    0,    0}));
    EXPECT_EQ(Bytes(out + 32, out + 44),
              (Bytes{0x81, 202, 0, 4, 0xAB, 0xCD, 0xEF, 0x01, 1, 7, 'm', 'e'}));
    EXPECT_EQ(NLX_WriteReceiverReport(1, block, "me@host", out, 40), 0u);
}

Bytes Rtp(uint16_t sequence, uint32_t timestamp, uint32_t ssrc, uint8_t type = 96,
          bool extension = false) {
    Bytes p = {static_cast<uint8_t>(extension ? 0x90 : 0x80), static_cast<uint8_t>(0x80 | type),
               static_cast<uint8_t>(sequence >> 8), static_cast<uint8_t>(sequence)};
    for (uint32_t v : {timestamp, ssrc})
        for (int s = 24; s >= 0; s -= 8) p.push_back(static_cast<uint8_t>(v >> s));
    if (extension)
        p.insert(p.end(), {0xFF, 0xD8, 0, 1, 1, 2, 3, 4});
    p.insert(p.end(), {0x65, 0x88});
    return p;
}

class TimeSink : public NLX_RtpSink {
  public:
    uint8_t* GetBuffer(size_t& capacity) override {
        capacity = sizeof(m_buffer);
        return m_buffer;
    }
    void OnRead(size_t, size_t, int64_t presentationUs, bool) override {
        times.push_back(presentationUs);
        hooksBeforeRead.push_back(hooks);
    }
    std::vector<int64_t> times;
    std::vector<int> hooksBeforeRead;
    int hooks = 0;

  private:
    uint8_t m_buffer[64];
};

TEST_F(RtspWireTest, ReceiverFiguresAndTimes) {
    TimeSink sink;
    NLX_RtpReceiver receiver(96, 90000);
    receiver.SetDepacketizer(NLX_CreateRtpDepacketizer("H264", sink));
    receiver.SetExtensionHook(
        [](void* client, uint16_t profile, size_t length, const uint8_t* data) {
            EXPECT_EQ(profile, 0xFFD8);
            EXPECT_EQ(length, 4u);
            EXPECT_EQ(data[3], 4);
            ++static_cast<TimeSink*>(client)->hooks;
        },
        &sink);
    bool bye = false;
    receiver.SetByeHandler([&bye] { bye = true; });
    const uint32_t ssrc = 0x11223344;
    // across the sequence wrap, with a late packet, another source and another type
    for (const Bytes& p :
         {Rtp(65534, 0, ssrc), Rtp(65535, 3000, ssrc, 96, true), Rtp(1, 9000, ssrc),
          Rtp(0, 6000, ssrc), Rtp(2, 12000, 0x99), Rtp(2, 12000, ssrc, 97)})
        receiver.OnRtpPacket(p.data(), p.size());
    const NLX_RtpReceptionStats& s = receiver.GetStats();
    EXPECT_EQ(s.baseExtendedSequence, 65534u);
    EXPECT_EQ(s.highestExtendedSequence, 65536u + 1);
    EXPECT_EQ(s.packetsReceived, 4u);
    EXPECT_EQ(sink.hooksBeforeRead, (std::vector<int>{0, 1, 1, 1}));
    ASSERT_EQ(sink.times.size(), 4u);
    EXPECT_EQ(sink.times[1] - sink.times[0], 33333);  // 3000 of 90 kHz
    EXPECT_FALSE(receiver.HasBeenSynchronizedUsingRtcp());

    // a sender report of another source changes nothing; the stream's sets the clock
    const Bytes other = SenderReportAndBye(0x99, 3900000000u, 9000, true);
    receiver.OnRtcpPacket(other.data(), other.size());
    EXPECT_FALSE(receiver.HasBeenSynchronizedUsingRtcp());
    EXPECT_FALSE(bye);
    const Bytes report = SenderReportAndBye(ssrc, 3900000000u, 9000, false);
    receiver.OnRtcpPacket(report.data(), report.size());
    EXPECT_TRUE(receiver.HasBeenSynchronizedUsingRtcp());
    const Bytes next = Rtp(3, 9000 + 90000, ssrc);
    receiver.OnRtpPacket(next.data(), next.size());
    const int64_t unixUs = (int64_t{3900000000} - 2208988800) * 1000000 + 500000;
    EXPECT_EQ(sink.times.back(), unixUs + 1000000);
    uint8_t out[128];
    EXPECT_GT(receiver.WriteReport(out, sizeof(out)), 0u);
    const Bytes goodbye = SenderReportAndBye(ssrc, 3900000001u, 9000, true);
    receiver.OnRtcpPacket(goodbye.data(), goodbye.size());
    EXPECT_TRUE(bye);
}

// The client's steps on the test clock: a delayed task runs once its time
// has come, and a zero-delay task from another thread (the stop's wake-up)
// ends a wait under way at once.
TEST_F(RtspWireTest, StepsRunDelayedTasksAndWakeForTheStop) {
    NLX_TestClock clock;
    NLX_RtspClient client("rtsp://127.0.0.1/none");
    ASSERT_EQ(client.Create(), 0);
    int ran = 0;
    const uint64_t token = client.ScheduleDelayedTask(3000, [&ran] { ++ran; });
    client.ScheduleDelayedTask(5000, [&ran] { ran += 10; });
    client.UnscheduleDelayedTask(client.ScheduleDelayedTask(1000, [&ran] { ran += 100; }));
    client.SingleStep(0);
    EXPECT_EQ(ran, 0);
    clock.Advance(3000);
    client.SingleStep(0);
    EXPECT_EQ(ran, 1);
    client.UnscheduleDelayedTask(token);  // already run: nothing happens

    std::atomic<uint8_t> watch{0};
    std::thread stopper([&] {
        while (NLX_ClockWaiterCount() == 0) std::this_thread::yield();
        client.ScheduleDelayedTask(0, [&watch] { watch = 1; });
    });
    client.DoEventLoop(watch);  // the clock stands still: only the wake-up ends it
    stopper.join();
    EXPECT_EQ(watch.load(), 1);
    EXPECT_EQ(ran, 1);
}

}  // namespace

namespace {

// True when the bytes hold the text.
bool Holds(const unsigned char* bytes, size_t size, const std::string& text) {
    return std::search(bytes, bytes + size, text.begin(), text.end()) != bytes + size;
}

// A password short enough to live inside the object: its bytes stay where
// the test can look once the object is gone.
// Whether the object held the password, and whether its storage still does.
template <class T, class Fill>
std::pair<bool, bool> HeldAndLeft(const std::string& password, Fill fill) {
    alignas(T) unsigned char storage[sizeof(T)] = {};
    T* object = new (storage) T("rtsp://127.0.0.1/");
    fill(*object);
    const bool held = Holds(storage, sizeof(storage), password);
    object->~T();
    return {held, Holds(storage, sizeof(storage), password)};
}

struct DigestHolder {
    explicit DigestHolder(const char*) {}
    NLX_HttpDigestClient digest;
};

TEST(RtspCredentials, TheClientAndItsDigestWipeThePasswordWhenTheyGo) {
    const std::string password = "Pa55-w0rd";
    const std::pair<bool, bool> wiped{true, false};
    EXPECT_EQ(HeldAndLeft<NLX_RtspClient>(password,
                                          [&](NLX_RtspClient& client) {
                                              client.SetCredentials("operator", password, false);
                                          }),
              wiped);
    EXPECT_EQ(HeldAndLeft<DigestHolder>(password,
                                        [&](DigestHolder& holder) {
                                            holder.digest.SetCredentials(L"operator", L"Pa55-w0rd",
                                                                         false);
                                        }),
              wiped);
}

}  // namespace
