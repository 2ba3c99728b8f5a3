// The analytics unit's requests and sequences over TCP against
// analytics_unit.py, a scripted HTTP/JSON unit that records every request.
// Bodies are compared as parsed JSON. Waits and retries run on the test
// clock, which moves only while the unit has been silent for a moment.

#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/value.h>
#include <json/writer.h>

#include <algorithm>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "camera/CameraCommParams.h"
#include "camera/CameraModels.h"
#include "comms/MessageFactory.h"
#include "comms/MessageIds.h"
#include "comms/TransportEthernet.h"
#include "comms/User.h"
#include "comms/peer/PeerProcess.h"
#include "core/Clock.h"
#include "protocols-other/MessageAnalyticsVia.h"
#include "support/ClockPump.h"
#include "support/LogCapture.h"
#include "support/PeerTools.h"
#include "support/TestSourceDir.h"
#include "support/WorkerDrain.h"

namespace {

using nlx_test::PeerProcess;
using nlx_test::ScratchFolder;
using Arg = std::variant<uint32_t, std::wstring>;

constexpr const char* kPython = "/usr/bin/python3";
// The Authorization value expected in the first test is made from the user name and this password,
// so changing either means changing that value too.
constexpr const char* kPassword = "Gr4nite-Owl";
// Used only inside a stream URL, to show that the log hides it there.
constexpr const char* kRtspPassword = "rtspSecret9";
// Route texts are the method, a space and the path with its query. They serve both as keys of the
// scripted answers and for comparison with Routes(), so they must match to the letter.
const std::string kStream = "GET /api/config/stream?stream=0";
const std::string kStreamPut = "PUT /api/config/stream?stream=0";
const std::string kRestart = "POST /admin/api/restartVideo";

// Starts as an internal error, so a result nobody filled in cannot pass for success.
struct Result {
    NLX_Status status = NLX_STATUS_INTERNAL_ERROR;
    std::vector<std::wstring> texts;  // each value as text
};

// A camera that keeps what each request it started gave.
class UnitCamera : public NLX_CameraSony {
  public:
    // Stops the camera while m_lock, m_results and the OnChildComplete override still exist. By
    // the time the base destructor runs, they are gone.
    ~UnitCamera() override { StopForDestruction(); }
    // Copies the status and values out before releasing the message. The result is stored last
    // because Run wakes on the count: storing it earlier would let the test go on while the
    // message was still attached as a child.
    NLX_Status OnChildComplete(NLX_Message* message) override {
        Result r;
        r.status = message->GetStatus();
        for (size_t i = 0; i < message->GetResponseValueCount(); ++i) {
            NLX_Variant value;
            message->GetResponseValue(i, value);
            r.texts.push_back(value.ToText());
        }
        RemoveChildAndCheckCancelDone(message);
        message->Release();
        std::lock_guard<std::mutex> hold(m_lock);
        m_results.push_back(r);
        return NLX_STATUS_OK;
    }
    // Runs one request to its end and gives its result. Results are matched by their order and not
    // by message, so one Run must finish before the next starts.
    Result Run(int32_t id, const std::vector<Arg>& args) {
        // Counted before the start, so even a request that completes at once is noticed.
        const size_t before = Count();
        NLX_Message* message = nullptr;
        Result failed;
        if ((failed.status = NLX_CreateMessage(this, NLX_PROTOCOL_ANALYTICS_HTTP, id, message)) !=
            NLX_STATUS_OK)
            return failed;
        for (const Arg& a : args) {
            if (const auto* n = std::get_if<uint32_t>(&a))
                message->AppendRequestArgUInt(*n);
            else
                message->AppendRequestArgString(std::get<std::wstring>(a));
        }
        AddChild(message);
        // A single physical message goes into the transport's queue, while a sequence has no frame
        // of its own and is started with RunAsync.
        auto* physical = dynamic_cast<NLX_MessagePhysical*>(message);
        failed.status = physical ? GetCommParams()->GetTransport()->QueueMessage(physical)
                                 : message->RunAsync(0);
        if (failed.status != NLX_STATUS_OK)
            return failed;
        // The count grows only in OnChildComplete. If it does not grow within the limit, the
        // caller gets a time-out status instead of hanging.
        if (!nlx_test::WaitUntil([&] { return Count() > before; }, 60000)) {
            failed.status = NLX_STATUS_TIME_OUT;
            return failed;
        }
        std::lock_guard<std::mutex> hold(m_lock);
        return m_results.back();
    }

  private:
    // Takes the lock itself, so it must not be called with m_lock held.
    size_t Count() {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_results.size();
    }
    std::mutex m_lock;
    std::vector<Result> m_results;
};

// Expected bodies and recorded requests both pass through this reader, so spacing and the order of
// keys cannot make a comparison fail.
Json::Value Parse(const std::string& text) {
    Json::Value value;
    Json::CharReaderBuilder builder;
    std::istringstream in(text);
    std::string errors;
    Json::parseFromStream(builder, in, &value, &errors);
    return value;
}

// Builds one scripted answer. A null body is left out altogether, so Answer(200) is just
// {"status": 200}.
Json::Value Answer(int status, const Json::Value& body = Json::Value()) {
    Json::Value answer;
    answer["status"] = status;
    if (!body.isNull())
        answer["body"] = body;
    return answer;
}

// The URL is pasted into the JSON text unescaped, so it must not contain quotes or backslashes.
// Since whole bodies are compared, the "extra" member shows that fields a request does not deal
// with are written back too.
Json::Value CompleteStream(const std::string& url) {
    return Parse(R"({"sourceUrl": ")" + url + R"(", "createAllEvents": true, "sourceLatency": 80,
        "recording": {"enabled": true, "bitrate": 5, "overlayConfig": {"trailFrames": 3}},
        "extra": {"kept": [1, 2]}})");
}

// Joins the scripted unit, a TCP transport and the camera. A test fills the routes, calls Start,
// runs requests through the camera and then reads back what the unit recorded.
class AnalyticsUnitTest : public nlx_test::LogTest {
  protected:
    void TearDown() override {
        // The pump goes first because its callback reads the request log and moves the clock. The
        // transport is shut down and the worker drained before the transport is deleted, so that
        // work under way does not meet a deleted object. The null check covers a Start that ended
        // early.
        m_pump.Stop();
        if (m_transport)
            m_transport->Shutdown();
        nlx_test::DrainWorker();
        m_transport.reset();
    }

    // The unit with its routes; the camera's link to it.
    void Start(const Json::Value& routes) {
        NLX_REQUIRE_PROGRAM(kPython, "python3");
        const std::string script = m_dir.File("routes.json");
        // Each route holds a list of answers. The tests count on getting them in order and on the
        // last one being repeated: a single 503 has to serve all the tries of the ready get.
        std::ofstream(script) << Json::writeString(Json::StreamWriterBuilder(), routes);
        m_log = m_dir.File("requests.log");
        // Creates an empty log, so Requests() gives an empty list until the unit writes its first
        // line.
        std::ofstream(m_log).close();
        m_port = nlx_test::FreeLoopbackPort(SOCK_STREAM);
        ASSERT_TRUE(
            m_unit.Start({kPython, std::string(NLX_TEST_SOURCE_DIR) + "/peer/analytics_unit.py",
                          std::to_string(m_port), script, m_log},
                         m_dir.File("unit.out")));
        // The port was picked before the unit ran, so the camera has to wait until the unit
        // listens on it. The unit's own output is shown if it never does.
        ASSERT_TRUE(m_unit.WaitUntilBound(true, m_port))
            << nlx_test::ReadWholeFile(m_dir.File("unit.out"));
        NLX_Address address;
        address.Parse((L"127.0.0.1:" + std::to_wstring(m_port)).c_str());
        address.SetTransport(NLX_TRANSPORT_TCP);
        NLX_CameraCommParams* params = camera.GetCommParams();
        params->SetAddress(address);
        // generous: the test clock moves only while the unit is silent
        params->SetResponseTimeouts(30000, 30000);
        auto user = std::make_unique<NLX_User>();
        // The same context goes with the password and with the HTTP user. The requests need the
        // plain password again to build their Authorization header.
        NLX_CredentialsContext key{"unit", NLX_Guid()};
        ASSERT_EQ(user->SetUserName("operator"), NLX_STATUS_OK);
        ASSERT_EQ(user->SetPassword(kPassword, key), NLX_STATUS_OK);
        camera.GetLinkParams()->SetHttpUser(std::move(user), key);
        m_transport = std::make_unique<NLX_TransportEthernetTcp>();
        // The camera gets a plain pointer. The fixture stays the owner and deletes the transport
        // in TearDown.
        params->SetTransport(m_transport.get());
        ASSERT_EQ(m_transport->Start(), NLX_STATUS_OK);
        ASSERT_EQ(m_transport->WaitUntilStarted(5000), NLX_STATUS_OK);
    }

    // Moves the test clock on while someone waits and the unit has taken no
    // request for a few polls.
    void StartClock() {
        // Comes after Start, so the waits for the unit and the transport are over before the test
        // clock takes effect.
        m_clock = std::make_unique<NLX_TestClock>();
        // The lambda keeps its own state between polls. If the request count reads 1, 1, 1, 1
        // after a 0, quiet goes 0, 1, 2, 3 and the clock may move at the fourth poll. Any new
        // request sets quiet back to 0, so time stands still while the unit is busy.
        m_pump.Start(*m_clock, 100, [this, seen = size_t{0}, quiet = 0]() mutable {
            const size_t now = Requests().size();
            quiet = now == seen ? quiet + 1 : 0;
            seen = now;
            return quiet >= 3 && nlx_test::ClockPump::Waited();
        });
    }

    // Reads the whole log again on each call, one JSON object a line. The list therefore covers
    // everything since Start, and later runs in a test add to the earlier ones.
    std::vector<Json::Value> Requests() const {
        std::ifstream in(m_log);
        std::vector<Json::Value> out;
        std::string line;
        while (std::getline(in, line))
            if (!line.empty())
                out.push_back(Parse(line));
        return out;
    }
    std::vector<std::string> Routes() const {
        std::vector<std::string> out;
        for (const Json::Value& r : Requests())
            out.push_back(r["method"].asString() + " " + r["path"].asString());
        return out;
    }
    size_t CountOf(const std::string& route) const {
        const std::vector<std::string> all = Routes();
        return static_cast<size_t>(std::count(all.begin(), all.end(), route));
    }
    // Searches entries of every type as narrow text, so a password or header value can be looked
    // for wherever it might turn up.
    bool LogMentions(const std::string& text) const {
        for (const nlx_test::CapturedEntry& e : log.Entries())
            if (nlx_test::Narrow(e.text).find(text) != std::string::npos)
                return true;
        return false;
    }

    // Declared first and so destroyed last, after the pump, the clock, the transport and the unit.
    UnitCamera camera;
    ScratchFolder m_dir;
    PeerProcess m_unit;
    std::string m_log;
    int m_port = 0;
    std::unique_ptr<NLX_TransportEthernetTcp> m_transport;
    std::unique_ptr<NLX_TestClock> m_clock;
    // Declared after the clock it refers to, so it is destroyed before it.
    nlx_test::ClockPump m_pump;
};

TEST_F(AnalyticsUnitTest, RequestsCarryTheUnitsHeadersAndTheirValues) {
    Json::Value routes;
    routes["POST /api/config/preset/activate?stream=0"].append(Answer(200));
    // This answer has no tag. The version request must still give two values, with the second one
    // empty.
    routes["GET /api/engines/via/version"].append(Answer(200, Parse(R"({"version": "3.1"})")));
    routes["GET /api/engines/via/version"].append(
        Answer(200, Parse(R"({"version": "20260214", "tag": "rel"})")));
    // The endpoint is an object where a text is expected. The request succeeds and gives an empty
    // text.
    routes["GET /api/config/alarm"].append(
        Answer(200, Parse(R"({"endpoint": {"not": "text"}, "active": true})")));
    Start(routes);

    EXPECT_EQ(camera.Run(NLX_MESSID_ANALYTICS_PRESET_SET, {0u}).status, NLX_STATUS_OK);
    Result version = camera.Run(NLX_MSG_ANALYTICS_VERSION, {});
    EXPECT_EQ(version.status, NLX_STATUS_OK);
    EXPECT_EQ(version.texts, (std::vector<std::wstring>{L"3.1", L""}));
    Result events = camera.Run(NLX_MESSID_ANALYTICS_EVENTS_URL_GET, {});
    EXPECT_EQ(events.status, NLX_STATUS_OK);
    EXPECT_EQ(events.texts, (std::vector<std::wstring>{L""}));
    // the model get reads the version as the unit's build date
    Result model = camera.Run(NLX_MESSID_ANALYTICS_MODEL_GET, {});
    ASSERT_EQ(model.status, NLX_STATUS_OK);
    // The same route now gives its second answer. The eight digits are taken as a date, which the
    // check below turns back into text.
    EXPECT_EQ(model.texts, (std::vector<std::wstring>{L"0", L"20260214", L"rel"}));
    EXPECT_EQ(camera.GetAnalyticsUnit().identityText2, L"rel");
    std::wstring date;
    camera.GetAnalyticsUnit().identityVersion.date.ToString(date, NLX_FORMAT_DATE);
    EXPECT_EQ(date, L"20260214");

    const std::vector<Json::Value> sent = Requests();
    // Four runs make four requests. Stopping here on another number keeps the indexes below in
    // range.
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0]["body"], Parse(R"({"preset": 0})"));
    EXPECT_EQ(sent[0]["type"].asString(), "application/json");
    for (const Json::Value& r : sent) {
        EXPECT_EQ(r["authorization"].asString(), "Basic b3BlcmF0b3I6R3I0bml0ZS1Pd2w=");
        EXPECT_EQ(r["csrf"].asString(), "1");
        EXPECT_EQ(r["connection"].asString(), "Keep-Alive");
    }
    // Presets count from 0 in the request and from 1 in the log: argument 0 is sent as 0 and
    // logged as 1.
    EXPECT_TRUE(log.Contains(L"<GotoPreset><1>"));
    // the credentials are sent, never logged; plain HTTP is called out
    EXPECT_FALSE(LogMentions(kPassword));
    EXPECT_FALSE(LogMentions("b3BlcmF0b3I6R3I0bml0ZS1Pd2w="));
    EXPECT_TRUE(LogMentions("Analytics - HTTP Basic credentials sent over plain HTTP"));
}

TEST_F(AnalyticsUnitTest, AuthorizationFailureGives252AndOtherErrors302) {
    Json::Value routes;
    // Two identical requests get different answers, so only the HTTP status can explain the
    // different results. The 401 has a status of its own, and the 503 stands for the other
    // failures.
    routes[kStream].append(Answer(401));
    routes[kStream].append(Answer(503));
    Start(routes);
    log.ExpectErrors();
    EXPECT_EQ(camera.Run(NLX_MESSID_ANALYTICS_STREAM_URL_GET, {}).status,
              NLX_STATUS_AUTHORIZATION_FAILED);
    EXPECT_TRUE(log.Contains(L"Analytics - Server returned authorization failure"));
    EXPECT_EQ(camera.Run(NLX_MESSID_ANALYTICS_STREAM_URL_GET, {}).status,
              NLX_STATUS_COM_CAMERA_RETURNED_ERROR);
    EXPECT_TRUE(log.Contains(L"Analytics - Server returned status 503"));
}

// The configuration is written back whole; only a change restarts the video.
TEST_F(AnalyticsUnitTest, StreamUrlSetWritesTheDocumentBackAndRestartsOnlyOnAChange) {
    const std::string url = std::string("rtsp://viewer:") + kRtspPassword + "@10.1.2.3/live";
    // The old configuration differs from the wanted one in three ways: another URL, no recording
    // section, and a text where a boolean belongs.
    Json::Value incomplete = CompleteStream("rtsp://10.1.2.3/old");
    incomplete.removeMember("recording");
    incomplete["createAllEvents"] = "yes";  // a text: left alone
    Json::Value routes;
    // The first answer already has the wanted URL and serves the first run. The second starts the
    // run that makes a change, and the third answers the query after the restart.
    routes[kStream].append(Answer(200, CompleteStream(url)));
    routes[kStream].append(Answer(200, incomplete));
    routes[kStream].append(Answer(200, CompleteStream(url)));  // video back
    routes[kStreamPut].append(Answer(200));
    routes[kRestart].append(Answer(200));
    Start(routes);
    const std::wstring wide(url.begin(), url.end());

    ASSERT_EQ(camera.Run(NLX_MESSID_ANALYTICS_STREAM_URL_SET, {wide}).status, NLX_STATUS_OK);
    std::vector<Json::Value> sent = Requests();
    // An unchanged URL is still written back, but no restart follows.
    ASSERT_EQ(Routes(), (std::vector<std::string>{kStream, kStreamPut}));
    EXPECT_EQ(sent[1]["body"], CompleteStream(url));

    ASSERT_EQ(camera.Run(NLX_MESSID_ANALYTICS_STREAM_URL_SET, {wide}).status, NLX_STATUS_OK);
    sent = Requests();
    // The log still holds the first run's two requests, so the second run starts at index 2 and
    // its PUT is at index 3.
    ASSERT_EQ(Routes(), (std::vector<std::string>{kStream, kStreamPut, kStream, kStreamPut,
                                                  kRestart, kStream}));
    // Only the URL and the new recording section differ from what was read. The text in
    // createAllEvents has to come back as it was.
    Json::Value expected = incomplete;
    expected["sourceUrl"] = url;
    expected["recording"] = Parse(R"({"enabled": false, "outputResolution": [640, 480],
        "bitrate": 1000000, "overlayConfig": {"drawnObjects": ["labels"],
        "filterInside": true, "trailFrames": 0}})");
    EXPECT_EQ(sent[3]["body"], expected);
    EXPECT_TRUE(log.Contains(L"Analytics - SetStreamUrl creating default recording config"));
    EXPECT_TRUE(
        log.Contains(L"Analytics - SetStreamUrl changing stream URL from "
                     L"'rtsp://10.1.2.3/old' to 'rtsp://*****@10.1.2.3/live'"));
    EXPECT_FALSE(LogMentions(kRtspPassword));
}

TEST_F(AnalyticsUnitTest, StreamUrlSetEndsAsSuccessfulWhenTheVideoNeverComesBack) {
    Json::Value routes;
    routes[kStream].append(Answer(200, Parse(R"({"sourceUrl": "rtsp://a/1"})")));
    // The first GET reads the configuration. From then on the route answers 503, so the video
    // seems to stay away after the restart.
    routes[kStream].append(Answer(503));
    routes[kStreamPut].append(Answer(200));
    routes[kRestart].append(Answer(200));
    Start(routes);
    log.ExpectErrors();  // each 503 logs its status line
    StartClock();
    // Read after StartClock, so both readings come from the test clock and the thirty seconds need
    // not pass in real time.
    const uint32_t start = NLX_ClockTicks();
    EXPECT_EQ(camera.Run(NLX_MESSID_ANALYTICS_STREAM_URL_SET, {std::wstring(L"rtsp://a/2")}).status,
              NLX_STATUS_OK);
    EXPECT_GE(NLX_ClockTicks() - start, 30000u);
    // once a second at most (the clock may move while a query is out, so
    // under load there are fewer)
    const size_t queries = CountOf(kStream) - 1;
    EXPECT_GE(queries, 2u);
    EXPECT_LE(queries, 31u);
    bool info = false;
    // Looks among the info entries only: giving up on the video is reported as information, in
    // line with the successful status.
    for (const nlx_test::CapturedEntry& e : log.EntriesOfType(NLX_LOG_INFO))
        info = info || e.text.find(L"SetStreamUrl video did not come back") != std::wstring::npos;
    EXPECT_TRUE(info);
}

TEST_F(AnalyticsUnitTest, EventsUrlSetOnAConfiguredUnitSkipsTheRestart) {
    // The endpoint is already the one to be set and the other fields are complete, so the document
    // must come back unchanged, "retries" included.
    const Json::Value configured = Parse(R"({"endpoint": "http://10.0.0.9/ev",
        "protocol": "http", "method": "POST", "active": true, "retries": 4})");
    Json::Value routes;
    routes["GET /api/config/alarm"].append(Answer(200, configured));
    routes["PUT /api/config/alarm"].append(Answer(200));
    Start(routes);
    ASSERT_EQ(camera.Run(NLX_MESSID_ANALYTICS_EVENTS_URL_SET, {std::wstring(L"http://10.0.0.9/ev")})
                  .status,
              NLX_STATUS_OK);
    const std::vector<Json::Value> sent = Requests();
    // One read and one write. A restart would show as a third request.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1]["method"].asString(), "PUT");
    EXPECT_EQ(sent[1]["body"], configured);
}

TEST_F(AnalyticsUnitTest, ReadyGetRetriesAboutOnceASecondThenOnceMoreAndEndsWith302) {
    Json::Value routes;
    routes[kStream].append(Answer(503));
    Start(routes);
    log.ExpectErrors();
    StartClock();
    const uint32_t start = NLX_ClockTicks();
    // The argument is how long to go on trying, in milliseconds of the test clock.
    EXPECT_EQ(camera.Run(NLX_MESSID_ANALYTICS_READY_GET, {5000u}).status,
              NLX_STATUS_COM_CAMERA_RETURNED_ERROR);
    EXPECT_GE(NLX_ClockTicks() - start, 5000u);
    const std::vector<Json::Value> sent = Requests();
    // at most five tries within the five seconds (one a second), and the last
    EXPECT_GE(sent.size(), 3u);
    // Five tries in five seconds and the final one make six. The lower bound is loose because the
    // clock may move while a try is still out.
    EXPECT_LE(sent.size(), 6u);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front()["connection"].asString(), "Keep-Alive");
    // The last try is the one without the Keep-Alive header. A missing member reads as null.
    EXPECT_TRUE(sent.back()["connection"].isNull());
}

TEST_F(AnalyticsUnitTest, PresetSaveWhile260IsActiveCopiesItsAreasThenEmptiesIt) {
    Json::Value presets = Parse(R"({"active": 260, "presets": []})");
    // Makes 261 elements, 0 to 260, so that index 260 exists. It alone has an area, so a copy of
    // any other element would not match.
    for (int i = 0; i <= 260; ++i) {
        Json::Value element;
        element["areas"] = Json::Value(Json::objectValue);
        element["analytics"] = Json::Value(Json::objectValue);
        if (i == 260)
            element["areas"]["zone"] = Parse(R"({"points": [[0, 0], [5, 9]]})");
        presets["presets"].append(element);
    }
    Json::Value routes;
    routes["GET /api/config/preset?stream=0"].append(Answer(200, presets));
    routes["GET /api/config/preset?stream=0"].append(
        Answer(200, Parse(R"({"active": 900, "presets": [{"areas": {"a": 1}}]})")));
    // Only presets 7 and 260 can be written, the target and the one that is emptied.
    routes["PUT /api/config/preset/7?stream=0"].append(Answer(200));
    routes["PUT /api/config/preset/260?stream=0"].append(Answer(200));
    Start(routes);

    ASSERT_EQ(camera.Run(NLX_MESSID_ANALYTICS_PRESET_SAVE, {7u}).status, NLX_STATUS_OK);
    std::vector<Json::Value> sent = Requests();
    // The order is read, copy, empty: preset 260 is cleared only after its content has gone to
    // preset 7.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[1]["path"].asString(), "/api/config/preset/7?stream=0");
    EXPECT_EQ(sent[1]["body"], presets["presets"][260]);
    EXPECT_EQ(sent[2]["path"].asString(), "/api/config/preset/260?stream=0");
    const Json::Value empty = Parse(R"({"areas": {}, "analytics": {}})");
    EXPECT_EQ(sent[2]["body"], empty);

    // an active number past the list copies nothing
    ASSERT_EQ(camera.Run(NLX_MESSID_ANALYTICS_PRESET_SAVE, {7u}).status, NLX_STATUS_OK);
    sent = Requests();
    // The second run adds only two requests, the read and the write that empties 260. With 900
    // active and one element in the list, there is nothing to write to preset 7.
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent[4]["body"], empty);
}

}  // namespace
