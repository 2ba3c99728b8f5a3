#include "protocols-other/MessageAnalyticsVia.h"

#include <gtest/gtest.h>
#include <json/reader.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "comms/HttpNames.h"
#include "comms/MessageFactory.h"
#include "comms/MessageIds.h"
#include "protocols-other/MessageSequenceAnalyticsVia.h"
#include "support/FakeDevice.h"
#include "support/LogCapture.h"

namespace {

struct Releaser {
    void operator()(NLX_Message* m) const { m->Release(); }
};
using Owned = std::unique_ptr<NLX_MessageAnalyticsVia, Releaser>;

Owned Make(int32_t id) {
    NLX_Message* made = nullptr;
    EXPECT_EQ(NLX_CreateMessageAnalyticsVia(id, made), NLX_STATUS_OK);
    // A pooled message keeps the device of its last use, which an earlier
    // test may have destroyed: these messages have none.
    made->SetDevice(nullptr);
    NLX_Address unit;
    unit.Parse(L"10.0.0.5:8080");
    made->SetAddressOverride(unit);
    return Owned(static_cast<NLX_MessageAnalyticsVia*>(made));
}

Json::Value Parse(const std::string& text) {
    Json::Value value;
    Json::CharReaderBuilder builder;
    std::istringstream in(text);
    std::string errors;
    Json::parseFromStream(builder, in, &value, &errors);
    return value;
}

// A request as it went out: its line, its headers and its body.
struct Sent {
    std::string line;
    std::map<std::string, std::string> headers;
    std::string body;
};

Sent Generate(NLX_MessageAnalyticsVia& m, NLX_Status& status) {
    Sent sent;
    status = m.GenerateRawSendBuffer();
    const std::string raw(reinterpret_cast<const char*>(m.GetRawBuffer()), m.GetRawLength());
    const size_t end = raw.find("\r\n\r\n");
    std::istringstream head(raw.substr(0, end));
    std::getline(head, sent.line);
    sent.line.pop_back();
    for (std::string h; std::getline(head, h);) {
        if (!h.empty() && h.back() == '\r')
            h.pop_back();
        const size_t colon = h.find(':');
        sent.headers[h.substr(0, colon)] = h.substr(colon + 2);
    }
    sent.body = end == std::string::npos ? "" : raw.substr(end + 4);
    return sent;
}

NLX_Status Answer(NLX_MessageAnalyticsVia& m, int code, const std::string& body) {
    const std::string raw = "HTTP/1.1 " + std::to_string(code) +
                            " X\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
                            body;
    m.SetRawBuffer(reinterpret_cast<const uint8_t*>(raw.data()), static_cast<uint32_t>(raw.size()));
    return m.ParseRawReadBufferForAResponse();
}

std::vector<std::wstring> Values(const NLX_Message& m) {
    std::vector<std::wstring> out;
    for (size_t i = 0; i < m.GetResponseValueCount(); ++i) {
        NLX_Variant v;
        m.GetResponseValue(i, v);
        out.push_back(v.GetType() == NLX_VARIANT_POINTER ? L"<document>" : v.ToText());
    }
    return out;
}

using AnalyticsMessageTest = nlx_test::LogTest;

TEST_F(AnalyticsMessageTest, EachCallSendsItsMethodPathAndBody) {
    struct Case {
        int32_t id;
        std::vector<uint32_t> args;
        const char* line;
        const char* body;  // JSON, or empty for none
        const wchar_t* trace;
    };
    const Case cases[] = {
        {365,
         {0},
         "POST /api/config/preset/activate?stream=0 HTTP/1.1",
         R"({"preset": 0})",
         L"<GotoPreset><1>"},
        {366,
         {},
         "POST /api/config/preset/activate?stream=0 HTTP/1.1",
         R"({"preset": 260})",
         L"<ClearPreset>"},
        {367, {}, "GET /api/config/stream?stream=0 HTTP/1.1", "", L"<GetStreamUrl>"},
        {0x21006, {}, "GET /api/config/stream?stream=0 HTTP/1.1", "", L"<GetAnalyticsReady>"},
        {0x21008, {}, "GET /api/config/alarm HTTP/1.1", "", L"<GetEventsUrl>"},
        {0x21001, {}, "GET /api/engines/via/version HTTP/1.1", "", L"<GetVersion>"},
        {0x21002, {}, "GET /api/config/preset?stream=0 HTTP/1.1", "", L"<GetPreset>"},
        {0x21003,
         {4},
         "PUT /api/config/preset/4?stream=0 HTTP/1.1",
         R"({"areas": {}, "analytics": {}})",
         L"<SetPresetAreas>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Owned m = Make(c.id);
        for (uint32_t a : c.args) m->AppendRequestArgUInt(a);
        NLX_Status status = NLX_STATUS_OK;
        const Sent sent = Generate(*m, status);
        ASSERT_EQ(status, NLX_STATUS_OK);
        EXPECT_EQ(sent.line, c.line);
        EXPECT_EQ(sent.headers.at("Host"), "10.0.0.5:8080");
        // no login configured: the credentials are ":" alone
        EXPECT_EQ(sent.headers.at("Authorization"), "Basic Og==");
        EXPECT_EQ(sent.headers.at("X-Not-CSRF"), "1");
        EXPECT_EQ(sent.headers.at("Connection"), "Keep-Alive");
        if (*c.body) {
            EXPECT_EQ(Parse(sent.body), Parse(c.body));
            EXPECT_EQ(sent.headers.at("Content-Type").rfind("application/json", 0), 0u);
        } else {
            EXPECT_TRUE(sent.body.empty());
        }
        EXPECT_EQ(m->GetTraceText(), c.trace);
    }
}

TEST_F(AnalyticsMessageTest, FreeRequestsTakeMethodPathAndAnOwnedDocument) {
    Owned json = Make(NLX_MSG_ANALYTICS_JSON_REQUEST);
    json->AppendRequestArgUInt(NLX_HTTP_PUT);
    json->AppendRequestArgString(L"/api/x");
    const Json::Value document = Parse(R"({"a": [1, "b"], "c": {"d": null}})");
    ASSERT_EQ(json->SetJsonArgument(document), NLX_STATUS_OK);
    json->TraceText() << L"<Mine>";
    NLX_Status status = NLX_STATUS_OK;
    Sent sent = Generate(*json, status);
    ASSERT_EQ(status, NLX_STATUS_OK);
    EXPECT_EQ(sent.line, "PUT /api/x HTTP/1.1");
    EXPECT_EQ(Parse(sent.body), document);
    EXPECT_EQ(json->GetTraceText(), L"<Mine>");

    // a pointer the message does not own is never read as a document
    Owned foreign = Make(NLX_MSG_ANALYTICS_PRESET_AREAS);
    int notJson = 5;
    foreign->AppendRequestArgUInt(1);
    foreign->AppendRequestArgObject(&notJson);
    sent = Generate(*foreign, status);
    ASSERT_EQ(status, NLX_STATUS_OK);
    EXPECT_EQ(Parse(sent.body), Parse(R"({"areas": {}, "analytics": {}})"));

    Owned plain = Make(NLX_MSG_ANALYTICS_PLAIN_REQUEST);
    plain->AppendRequestArgUInt(NLX_HTTP_DELETE);
    plain->AppendRequestArgString(L"/admin/y");
    plain->SetDisconnectAfterCompletion(true);
    sent = Generate(*plain, status);
    ASSERT_EQ(status, NLX_STATUS_OK);
    EXPECT_EQ(sent.line, "DELETE /admin/y HTTP/1.1");
    EXPECT_TRUE(sent.body.empty());
    EXPECT_NE(sent.headers["Connection"], "Keep-Alive");

    log.ExpectErrors();
    Owned unknown = Make(0x21009);
    EXPECT_EQ(unknown->GenerateRawSendBuffer(), NLX_STATUS_COM_MESSAGE_BAD);
    EXPECT_TRUE(log.Contains(L"does not recognize NLX_MESSID_0x21009  135177"));
    Owned missing = Make(365);  // no preset argument
    EXPECT_NE(missing->GenerateRawSendBuffer(), NLX_STATUS_OK);
}

// JsonCpp types are tested before each conversion: a member of another
// type gives the empty or -1 value, never an exception.
TEST_F(AnalyticsMessageTest, ResponsesGiveTheirValuesWhateverTheMembersTypes) {
    struct Case {
        int32_t id;
        int code;
        const char* body;
        NLX_Status status;
        std::vector<std::wstring> values;
    };
    const Case cases[] = {
        {0x21001, 200, R"({"version": "3.1", "tag": "x"})", 0, {L"3.1", L"x"}},
        {0x21001, 200, R"({"version": "3.1"})", 0, {L"3.1", L""}},
        {0x21001, 200, R"({"version": {"major": 3}, "tag": [1]})", 0, {L"", L""}},
        {0x21001, 200, R"([1, 2])", 0, {L"", L""}},
        {367, 200, R"({"sourceUrl": "rtsp://h/1"})", 0, {L"rtsp://h/1"}},
        {0x21007, 200, R"({"sourceUrl": 7})", 0, {L"7", L"<document>"}},
        {0x21008, 200, R"({"endpoint": "http://e"})", 0, {L"http://e", L"<document>"}},
        {0x21002, 200, R"({"active": 3, "presets": []})", 0, {L"3", L"<document>"}},
        {0x21002, 200, R"({"presets": []})", 0, {L"-1", L"<document>"}},
        {0x21002, 200, R"({"active": "3"})", 0, {L"-1", L"<document>"}},
        {0x21006, 200, R"({})", 0, {L"1"}},
        {0x21006, 200, R"(not json)", NLX_STATUS_OPERATION_FAILED, {}},
        {367, 200, "", NLX_STATUS_UNEXPECTED_NULL_POINTER, {}},
        {365, 200, "", 0, {}},
        {0x21004, 200, "anything", 0, {}},
        {0x21005, 200, R"({"k": 1})", 0, {L"<document>"}},
        {0x21005, 200, "", 0, {}},
        {0x21001, 401, "", NLX_STATUS_AUTHORIZATION_FAILED, {}},
        {0x21003, 503, "", NLX_STATUS_COM_CAMERA_RETURNED_ERROR, {}},
    };
    log.ExpectErrors();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.body) + " " + std::to_string(c.id));
        Owned m = Make(c.id);
        EXPECT_EQ(Answer(*m, c.code, c.body), c.status);
        if (c.status == NLX_STATUS_OK) {
            EXPECT_EQ(Values(*m), c.values);
        }
    }
    EXPECT_TRUE(log.Contains(L"Analytics - Server returned authorization failure"));
    EXPECT_TRUE(log.Contains(L"Analytics - Server returned status 503"));

    Owned config = Make(0x21002);
    ASSERT_EQ(Answer(*config, 200, R"({"active": 1, "presets": [{}, {"areas": {"z": 2}}]})"), 0);
    void* object = nullptr;
    ASSERT_EQ(config->GetResponseObject(1, object), NLX_STATUS_OK);
    EXPECT_EQ((*static_cast<Json::Value*>(object))["presets"][1]["areas"]["z"].asInt(), 2);
    EXPECT_EQ(config->GetTraceText(), L"<GetPreset><Active=2>");
}

TEST_F(AnalyticsMessageTest, DumpsMaskTheUserInformationOfUrlsAndAuthorization) {
    const std::string wire =
        "PUT /api/config/stream?stream=0 HTTP/1.1\r\nAuthorization: Basic dTpwdw==\r\n"
        "Content-Length: 60\r\n\r\n{\"sourceUrl\": \"rtsp://admin:pw-9@10.1.1.1/s\", \"x\": 1}";
    Owned m = Make(0x21004);
    for (bool asText : {true, false}) {
        std::wstring dump;
        m->AppendTrafficDump(reinterpret_cast<const uint8_t*>(wire.data()),
                             static_cast<uint32_t>(wire.size()), asText, true, dump);
        const std::string text = nlx_test::Narrow(dump);
        if (asText) {
            EXPECT_NE(text.find("rtsp://*****@10.1.1.1/s"), std::string::npos) << text;
        }
        EXPECT_EQ(text.find("pw-9"), std::string::npos) << text;
        EXPECT_EQ(text.find("dTpwdw=="), std::string::npos) << text;
    }

    struct Case {
        const wchar_t* in;
        const wchar_t* out;
    };
    const Case cases[] = {
        {L"rtsp://u:p@h:554/x", L"rtsp://*****@h:554/x"},
        // an '@' after the host masks the host too: less shown, nothing leaked
        {L"rtsp://h/x?who=a@b", L"rtsp://*****@b"},
        // user information with the characters that end an authority
        {L"rtsp://CORP\\jdoe:pw1@h/x", L"rtsp://*****@h/x"},
        {L"rtsp://u:pa\"ss@h/x", L"rtsp://*****@h/x"},
        {L"rtsp://u:pa/ss@h/x", L"rtsp://*****@h/x"},
        {L"rtsp://u:p@ss@h/x", L"rtsp://*****@h/x"},
        {L"<Url=rtsp://u:a\"/\\@h/x>", L"<Url=rtsp://*****@h/x>"},
        {L"from 'rtsp://u:a'b@h' to 'x'", L"from 'rtsp://*****@h' to 'x'"},
        // the same inside JSON strings, where '\\' and '"' come escaped
        {L"{\"sourceUrl\":\"rtsp://CORP\\\\jdoe:pw1@h/x\",\"y\":\"a@b\"}",
         L"{\"sourceUrl\":\"rtsp://*****@h/x\",\"y\":\"a@b\"}"},
        {L"{\"sourceUrl\": \"rtsp://u:pa\\\"ss@h/x\"}", L"{\"sourceUrl\": \"rtsp://*****@h/x\"}"},
        {L"{\"sourceUrl\": \"rtsp://u:pa/s@s@h/x\"}", L"{\"sourceUrl\": \"rtsp://*****@h/x\"}"},
        {L"a@b no scheme", L"a@b no scheme"},
        {L"'rtsp://a:b@h' to 'http://c@d/'", L"'rtsp://*****@h' to 'http://*****@d/'"},
        {L"ends in ://", L"ends in ://"},
    };
    for (const Case& c : cases) EXPECT_EQ(NLX_MaskUrlUserInfo(std::wstring(c.in)), c.out);
}

TEST_F(AnalyticsMessageTest, TheFactoryRoutesProtocol22ToTheMessageAndItsSequences) {
    nlx_test::FakeDevice device;
    for (int32_t id : {365, 366, 367, 369, 0x21001, 0x21008}) {
        NLX_Message* made = nullptr;
        ASSERT_EQ(NLX_CreateMessage(&device, NLX_PROTOCOL_ANALYTICS_HTTP, id, made), 0) << id;
        EXPECT_NE(dynamic_cast<NLX_MessageAnalyticsVia*>(made), nullptr) << id;
        made->Release();
    }
    for (int32_t id : {362, 363, 364, 368, 370, 371}) {
        NLX_Message* made = nullptr;
        ASSERT_EQ(NLX_CreateMessage(&device, NLX_PROTOCOL_ANALYTICS_HTTP, id, made), 0) << id;
        EXPECT_NE(dynamic_cast<NLX_MessageSequenceAnalyticsVia*>(made), nullptr) << id;
        EXPECT_EQ(made->GetMessageId(), id);
        made->Release();
    }
    NLX_Message* none = nullptr;
    log.ExpectErrors();
    EXPECT_EQ(NLX_CreateMessageSequenceAnalyticsVia(365, none), NLX_STATUS_INVALID_PARAMETER);
}

}  // namespace
