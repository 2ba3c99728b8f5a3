// The RTSP client against a scripted responder (rtsp_responder.py) that
// records every request and streams an ffmpeg-made H.264 clip through its own
// packetiser.

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <vector>

#include "comms/peer/PeerProcess.h"
#include "rtsp/RtspClient.h"
#include "rtsp/peer/RtspSteps.h"
#include "support/LogCapture.h"
#include "support/NalUnits.h"
#include "support/TempFolder.h"
#include "support/TestSourceDir.h"

namespace {

using Bytes = std::vector<uint8_t>;
const char* kPython = "/usr/bin/python3";
constexpr uint32_t kStreamSsrc = 0x1A2B3C4D;  // the responder's

using nlx_test::NalUnits;

// Collects the stream as one entry per read, in order of arrival, so that units can be compared by
// position with the NAL units of the clip. The marker is ignored, as the comparison needs no
// picture boundaries.
class UnitSink : public NLX_RtpSink {
  public:
    uint8_t* GetBuffer(size_t& capacity) override {
        capacity = m_buffer.size();
        return m_buffer.data();
    }
    void OnRead(size_t bytes, size_t truncated, int64_t, bool) override {
        EXPECT_EQ(truncated, 0u);
        units.emplace_back(m_buffer.begin(), m_buffer.begin() + static_cast<long>(bytes));
    }
    std::vector<Bytes> units;

  private:
    Bytes m_buffer = Bytes(1 << 20);
};

using nlx_test::Await;
using nlx_test::Into;
using nlx_test::StepUntil;
using Result = nlx_test::RtspResult;

// One request as the responder recorded it.
struct Recorded {
    std::string method, url;
    std::vector<std::pair<std::string, std::string>> headers;
    // Compares names exactly and returns the first match. The tests ask in lower case, so the
    // record has to hold lower-case names. A header that is absent gives the same empty string as
    // one without a value, and the tests use that to check that a header was not sent.
    std::string Header(const std::string& name) const {
        for (const auto& [k, v] : headers)
            if (k == name)
                return v;
        return "";
    }
};

struct Record {
    std::vector<Recorded> requests;
    std::vector<std::pair<std::string, Bytes>> rtcp;  // path, packet
};

// Reads a text file with one tab-separated entry per line. "R" lines hold method, URL and then any
// number of headers; "C" lines hold a path and an RTCP packet in hex. Lines of another shape are
// skipped, and a file that cannot be opened gives an empty record.
Record ReadRecord(const std::string& path) {
    Record record;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        std::stringstream split(line);
        for (std::string f; std::getline(split, f, '\t');) fields.push_back(f);
        // The size is tested first, so the fixed indexes exist. Three fields are enough: that is a
        // request without headers.
        if (fields.size() >= 3 && fields[0] == "R") {
            Recorded r{fields[1], fields[2], {}};
            for (size_t i = 3; i < fields.size(); ++i) {
                // Splits at the first ": ", so a value may contain another one: "cseq: 3" has its
                // colon at 4 and gives "cseq" and "3". The field must contain this separator.
                const size_t colon = fields[i].find(": ");
                r.headers.emplace_back(fields[i].substr(0, colon), fields[i].substr(colon + 2));
            }
            record.requests.push_back(std::move(r));
        } else if (fields.size() == 3 && fields[0] == "C") {
            Bytes packet;
            // Takes two hex digits per byte: "81c9" becomes 0x81 and 0xC9, which is 201. The
            // condition i + 1 < size leaves out a single digit at the end.
            for (size_t i = 0; i + 1 < fields[2].size(); i += 2)
                packet.push_back(
                    static_cast<uint8_t>(std::stoi(fields[2].substr(i, 2), nullptr, 16)));
            record.rtcp.emplace_back(fields[1], packet);
        }
    }
    return record;
}

class RtspClientTest : public nlx_test::LogTest {
  protected:
    // Encodes the clip once for the whole suite, as the tests just read it. Two seconds at 25
    // frames a second give 50 frames with a key frame every 25, written as a plain H.264 byte
    // stream with start codes, the form the test later splits into units.
    static void SetUpTestSuite() {
        s_folder = new nlx_test::TempFolder();
        s_clip = *s_folder / "clip.h264";
        ASSERT_EQ(nlx_test::RunProgram(
                      {"ffmpeg",   "-nostdin", "-v",         "error",
                       "-f",       "lavfi",    "-i",         "testsrc=size=320x240:rate=25",
                       "-t",       "2",        "-c:v",       "libx264",
                       "-pix_fmt", "yuv420p",  "-profile:v", "baseline",
                       "-g",       "25",       "-bsf:v",     "h264_mp4toannexb",
                       "-f",       "h264",     s_clip}),
                  0);
    }
    // The folder is held by pointer so that it is removed here, at the end of the suite, and not
    // during the destruction of statics. Resetting the pointer leaves nothing dangling.
    static void TearDownTestSuite() {
        delete s_folder;
        s_folder = nullptr;
    }

    // The responder on a free port with the options.
    void StartResponder(std::vector<std::string> options) {
        NLX_REQUIRE_PROGRAM("ffmpeg", "ffmpeg");
        m_port = nlx_test::FreeLoopbackPort(SOCK_STREAM);
        // Each start within a test gets its own file, record1.txt, then record2.txt, so what
        // ReadRecord returns belongs to the latest responder alone.
        m_record = m_folder / ("record" + std::to_string(++m_starts) + ".txt");
        std::vector<std::string> args = {
            kPython,    std::string(NLX_TEST_SOURCE_DIR) + "/peer/rtsp_responder.py",
            "--port",   std::to_string(m_port),
            "--clip",   s_clip,
            "--record", m_record};
        args.insert(args.end(), options.begin(), options.end());
        ASSERT_TRUE(m_responder.Start(args, m_folder / "responder.log"));
        // The client connects straight after this, so the port must already be listening.
        ASSERT_TRUE(m_responder.WaitUntilBound(true, m_port))
            << nlx_test::ReadWholeFile(m_folder / "responder.log");
    }
    std::string Url() const { return "rtsp://127.0.0.1:" + std::to_string(m_port) + "/clip"; }

    // OPTIONS, DESCRIBE, then SETUP of the video subsession and PLAY.
    void Play(NLX_RtspClient& client, bool overTcp, UnitSink& sink) {
        // The shared way into a playing stream. Its assertions return from Play alone, so the
        // caller wraps it in ASSERT_NO_FATAL_FAILURE before it relies on the session.
        Result options, describe, setup, play;
        ASSERT_EQ(client.SendOptions(Into(options)), 0);
        ASSERT_TRUE(Await(client, options));
        EXPECT_EQ(options.code, 0);
        EXPECT_EQ(options.text, "OPTIONS, DESCRIBE, SETUP, PLAY, TEARDOWN");
        ASSERT_EQ(client.SendDescribe(Into(describe)), 0);
        ASSERT_TRUE(Await(client, describe));
        ASSERT_EQ(describe.code, 0);
        ASSERT_EQ(client.CreateSession(describe.text), 0);
        const auto& subsessions = client.GetSession()->GetSubsessions();
        // The description lists audio before video, so the code has to find the right subsession
        // instead of taking the first. The later uses of index 1 depend on this order.
        ASSERT_EQ(subsessions.size(), 2u);
        EXPECT_EQ(subsessions[0]->GetMediumName(), "audio");
        NLX_RtspSubsession& video = *subsessions[1];
        EXPECT_EQ(video.GetCodecName(), "H264");
        EXPECT_EQ(video.GetBandwidth(), 500u);
        ASSERT_NE(video.GetAttribute("sprop-parameter-sets"), nullptr);
        ASSERT_EQ(video.Initiate(nullptr), 0);
        // By convention RTP uses an even port and RTCP the odd one after it.
        EXPECT_EQ(video.GetClientPort() % 2, 0);
        ASSERT_EQ(video.SetSink(sink), 0);
        ASSERT_EQ(client.SendSetup(video, overTcp, Into(setup)), 0);
        ASSERT_TRUE(Await(client, setup));
        ASSERT_EQ(setup.code, 0);
        EXPECT_EQ(setup.text, "");
        EXPECT_EQ(client.GetSessionTimeout(), 60u);
        ASSERT_EQ(client.SendPlay(Into(play)), 0);
        ASSERT_TRUE(Await(client, play));
        ASSERT_EQ(play.code, 0);
    }

    static nlx_test::TempFolder* s_folder;
    static std::string s_clip;
    nlx_test::TempFolder m_folder;
    nlx_test::PeerProcess m_responder;
    int m_port = 0;
    int m_starts = 0;
    std::string m_record;
};

nlx_test::TempFolder* RtspClientTest::s_folder = nullptr;
std::string RtspClientTest::s_clip;

TEST_F(RtspClientTest, StreamsTheClipWithReportsOverUdpAndTcp) {
    const std::string text = nlx_test::ReadWholeFile(s_clip);
    // The expected units come from the file itself, split at its start codes, so the test holds no
    // fixed list and does not depend on how the encoder cut the clip.
    const std::vector<Bytes> clip = NalUnits(Bytes(text.begin(), text.end()));
    // Fifty frames need at least fifty units, and the parameter sets come on top of that.
    ASSERT_GT(clip.size(), 50u);
    for (const bool overTcp : {false, true}) {
        SCOPED_TRACE(overTcp ? "TCP, replies in pieces" : "UDP");
        if (overTcp)
            StartResponder({"--bye-after-report", "--split"});
        else
            StartResponder({"--bye-after-report"});
        NLX_RtspClient client(Url());
        ASSERT_EQ(client.Create(), 0);
        UnitSink sink;
        ASSERT_NO_FATAL_FAILURE(Play(client, overTcp, sink));
        bool bye = false;
        // Set after Play, since the session exists from then on, and before the client is stepped
        // through the clip, so that a BYE which arrives early is still noticed.
        client.GetSession()->GetSubsessions()[1]->GetRtpSource()->SetByeHandler(
            [&bye] { bye = true; });
        // the whole clip, unit for unit, then a request among the frames
        ASSERT_TRUE(StepUntil(client, [&] { return sink.units.size() >= clip.size(); }));
        // Compares every unit byte for byte and in order. The wait above guarantees at least
        // clip.size() received units, so std::equal does not run past the end of the sink's list.
        EXPECT_TRUE(std::equal(clip.begin(), clip.end(), sink.units.begin()));
        // Over TCP this reply shares the connection with interleaved media, so the client has to
        // tell the two apart.
        Result keepAlive;
        ASSERT_EQ(client.SendOptions(Into(keepAlive)), 0);
        ASSERT_TRUE(Await(client, keepAlive));
        EXPECT_EQ(keepAlive.code, 0);
        // the responder says BYE once a receiver report came in
        ASSERT_TRUE(StepUntil(client, [&] { return bye; }));
        NLX_RtpReceiver& receiver = *client.GetSession()->GetSubsessions()[1]->GetRtpSource();
        EXPECT_TRUE(receiver.HasBeenSynchronizedUsingRtcp());
        // The extended number carries the count of wraps in its upper 16 bits; 1000 means the
        // stream began at sequence 1000 with no wrap counted.
        EXPECT_EQ(receiver.GetStats().baseExtendedSequence, 1000u);
        // Torn down before the record is read, so that this request is among the six expected
        // below.
        Result teardown;
        ASSERT_EQ(client.SendTeardown(Into(teardown)), 0);
        ASSERT_TRUE(Await(client, teardown));
        EXPECT_EQ(teardown.code, 0);

        const Record record = ReadRecord(m_record);
        // The second OPTIONS is the keep-alive sent during the stream.
        const std::vector<std::string> methods = {"OPTIONS", "DESCRIBE", "SETUP",
                                                  "PLAY",    "OPTIONS",  "TEARDOWN"};
        ASSERT_EQ(record.requests.size(), methods.size());
        for (size_t i = 0; i < methods.size(); ++i) {
            const Recorded& r = record.requests[i];
            EXPECT_EQ(r.method, methods[i]);
            // CSeq starts at 1 and rises by one per request, so SETUP at index 2 carries "3". A
            // request that was repeated or lost would shift the numbers.
            EXPECT_EQ(r.Header("cseq"), std::to_string(i + 1));
            EXPECT_EQ(r.Header("user-agent"), "KVX Quendrel");
            // The session id comes with the reply to SETUP, so the requests from PLAY at index 3
            // onwards carry it and the earlier ones must not.
            EXPECT_EQ(r.Header("session"), i >= 3 ? "4F3E2D1C" : "") << r.method;
            EXPECT_EQ(r.url.find('@'), std::string::npos);
        }
        EXPECT_EQ(record.requests[2].url, Url() + "/video");  // against Content-Base
        // Only the start of the header is compared, because the client port of the UDP form
        // differs from run to run. A result of 0 means the text stands at the very beginning.
        EXPECT_EQ(record.requests[2]
                      .Header("transport")
                      .find(overTcp ? "RTP/AVP/TCP;unicast;interleaved=0-1"
                                    : "RTP/AVP;unicast;client_port="),
                  0u);
        // a receiver report about the stream, with its SDES CNAME, on the RTCP path
        ASSERT_FALSE(record.rtcp.empty());
        const auto& [path, rr] = record.rtcp.front();
        EXPECT_EQ(path, overTcp ? "tcp" : "udp");
        ASSERT_GE(rr.size(), 40u);
        // 0x81 is version 2 without padding and with one report block, and 201 is the type of a
        // receiver report.
        EXPECT_EQ(rr[0], 0x81);
        EXPECT_EQ(rr[1], 201);
        // Bytes 4 to 7 name the sender of the report and bytes 8 to 11 the stream it reports on,
        // so the two must not be swapped.
        EXPECT_EQ(NLX_ReadBe32(rr.data() + 4), receiver.GetOwnSsrc());
        EXPECT_EQ(NLX_ReadBe32(rr.data() + 8), kStreamSsrc);
        // The highest sequence number received when the report was made. It must lie past the
        // first packet at 1000, and it cannot exceed the receiver's present value, as more packets
        // may have come in since.
        const uint32_t highest = NLX_ReadBe32(rr.data() + 16);
        EXPECT_GT(highest, 1000u);
        EXPECT_LE(highest, receiver.GetStats().highestExtendedSequence);
        // The report takes 8 bytes of header and sender plus 24 for its block, so the SDES packet
        // starts at 32. Its type is at 33, its SSRC at 36 to 39 and the type of its first item at
        // 40.
        EXPECT_EQ(rr[33], 202);  // SDES
        EXPECT_EQ(rr[40], 1);    // CNAME
        // The next round starts another responder through the same m_responder, and StartResponder
        // does not stop the old one itself.
        m_responder.Stop();
    }
}

TEST_F(RtspClientTest, Authentication) {
    const std::string ha1 =
        "c76820bf883dc610074fbdf900ef7d2e";  // md5("admin:Scripted RTSP:secret")
    // One row per case: what the responder demands, what the client is given, and the outcome. A
    // code of 0 is success and 401 the final refusal; scheme is the start of the Authorization
    // header that must be sent. With both schemes on offer the client has to pick Digest.
    const struct {
        const char* name;
        const char* auth;
        std::string password;
        bool stored;
        int code;
        const char* scheme;
    } rows[] = {
        {"Digest with qop", "digest-qop", "secret", false, 0, "Digest "},
        {"Digest with qop from a stored digest", "digest-qop", ha1, true, 0, "Digest "},
        {"Digest without qop", "digest", "secret", false, 0, "Digest "},
        {"Digest without qop from a stored digest", "digest", ha1, true, 0, "Digest "},
        {"Basic and Digest offered", "both", "secret", false, 0, "Digest "},
        {"Basic", "basic", "secret", false, 0, "Basic "},
        {"a wrong password", "digest", "wrong", false, 401, "Digest "},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        StartResponder({"--auth", row.auth, "--user", "admin", "--password", "secret"});
        NLX_RtspClient client(Url());
        ASSERT_EQ(client.Create(), 0);
        client.SetCredentials("admin", row.password, row.stored);
        // Two requests on one client: the first has to go through the challenge, the second shows
        // what the client remembers from it.
        Result first, second;
        ASSERT_EQ(client.SendDescribe(Into(first)), 0);
        ASSERT_TRUE(Await(client, first));
        EXPECT_EQ(first.code, row.code);
        if (row.code == 401) {
            EXPECT_EQ(first.text, "Unauthorized");
        }
        // later requests carry the credentials at once
        ASSERT_EQ(client.SendDescribe(Into(second)), 0);
        ASSERT_TRUE(Await(client, second));
        EXPECT_EQ(second.code, row.code);
        const Record record = ReadRecord(m_record);
        // With a good password the first DESCRIBE goes out bare and again with credentials, and
        // the second succeeds at once: 2 + 1 = 3. With a wrong one the second is refused and tried
        // once more as well, 2 + 2 = 4. A higher count would mean the client keeps retrying.
        ASSERT_EQ(record.requests.size(), row.code == 0 ? 3u : 4u);
        // Nothing is sent before the server has asked, since the scheme and realm are not known
        // until then.
        EXPECT_EQ(record.requests[0].Header("authorization"), "");
        for (size_t i = 1; i < record.requests.size(); ++i) {
            // rfind with position 0 can match at the very start alone, so this tests for a prefix.
            // It covers the repeated requests too.
            EXPECT_EQ(record.requests[i].Header("authorization").rfind(row.scheme, 0), 0u);
            EXPECT_EQ(record.requests[i].url, Url());
        }
        if (std::string(row.auth) == "digest-qop") {
            EXPECT_NE(record.requests[1].Header("authorization").find("qop=auth"),
                      std::string::npos);
        }
        m_responder.Stop();
    }
    // no credential reaches the log
    for (const wchar_t* secret : {L"secret", L"wrong", L"c76820bf883dc610074fbdf900ef7d2e",
                                  L"Authorization", L"YWRtaW46c2VjcmV0"})
        EXPECT_FALSE(log.Contains(secret)) << nlx_test::Narrow(secret);
}

TEST_F(RtspClientTest, ARefusedPortReachesTheHandler) {
    log.ExpectErrors();  // the socket's own lines
    // The port was found free and nothing is started on it, so the connection is refused.
    NLX_RtspClient client(
        "rtsp://127.0.0.1:" + std::to_string(nlx_test::FreeLoopbackPort(SOCK_STREAM)) + "/clip");
    ASSERT_EQ(client.Create(), 0);
    Result options;
    // The send returns 0 although no connection can be made. The failure comes later through the
    // handler as a negative errno, which keeps it apart from positive RTSP statuses such as 401.
    ASSERT_EQ(client.SendOptions(Into(options)), 0);
    EXPECT_FALSE(options.done);  // never inside the send
    ASSERT_TRUE(Await(client, options));
    EXPECT_EQ(options.code, -ECONNREFUSED);
}

}  // namespace
