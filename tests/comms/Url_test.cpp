#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "comms/Url.h"
#include "comms/UrlDevice.h"
#include "comms/peer/HttpPeer.h"
#include "core/Address.h"
#include "support/LogCapture.h"
#include "support/PeerTools.h"

namespace {

using UrlTest = nlx_test::LogTest;

TEST_F(UrlTest, ParsesComponents) {
    struct Case {
        const wchar_t* text;
        const wchar_t* scheme;
        const wchar_t* opaque;
        const wchar_t* authority;
        const wchar_t* path;
        const wchar_t* query;
        const wchar_t* fragment;
    } cases[] = {
        {L"rtsp://u:p@10.1.2.3:554/stream1?a=1#f", L"rtsp", L"", L"u:p@10.1.2.3:554", L"/stream1",
         L"a=1", L"f"},
        {L"mailto:someone", L"mailto", L"someone", L"", L"", L"", L""},
        {L"10.1.2.3:554/x", L"10.1.2.3", L"554/x", L"", L"", L"", L""},
        {L"/a/b;p/c?q", L"", L"", L"", L"/a/b;p/c", L"q", L""},
        {L"rtsp://cam/a b", L"rtsp", L"", L"cam", L"/a", L"", L""},
        {L"http://cam", L"http", L"", L"cam", L"", L"", L""},
        {L"a/b?q#f", L"", L"", L"", L"a/b", L"q", L"f"},
    };
    for (const Case& c : cases) {
        NLX_Url url(c.text);
        EXPECT_EQ(url.GetText(), c.text);
        const wchar_t* want[] = {c.scheme, c.opaque, c.authority, c.path, c.query, c.fragment};
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(url.GetComponent(i), want[i]) << c.text << " component " << i;
    }
    NLX_Url rtsp(L"rtsp://u:p@10.1.2.3:554/stream1");
    EXPECT_EQ(rtsp.GetHost(), L"10.1.2.3");
    EXPECT_EQ(rtsp.GetHostAndPort(), L"10.1.2.3:554");
    EXPECT_EQ(NLX_Url(L"http://u:p@cam/").GetHost(), L"cam");

    NLX_Url mail(L"mailto:someone");
    mail.SetComponent(NLX_URL_SCHEME, L"mailto", NLX_URL_ESCAPE_NONE);
    EXPECT_EQ(mail.GetText(), L"mailto:someone");
}

TEST_F(UrlTest, BadTextsFailAndKeepComponents) {
    log.ExpectErrors();
    NLX_Url url(L"http://cam/x");
    url.SetText(L"?q");
    EXPECT_EQ(url.GetComponent(NLX_URL_AUTHORITY), L"cam");
    std::wstring parts[6];
    EXPECT_EQ(NLX_UrlParse(L"?q", parts), NLX_STATUS_OPERATION_FAILED);
    EXPECT_EQ(NLX_UrlParse(L"ht tp://x", parts), NLX_STATUS_OPERATION_FAILED);
    EXPECT_EQ(NLX_UrlParse(L"x:[", parts), NLX_STATUS_OPERATION_FAILED);
    EXPECT_EQ(url.AssignAscii("http://caf\xC3\xA9/"), NLX_STATUS_OPERATION_FAILED);
    EXPECT_EQ(url.GetText(), L"");
}

TEST_F(UrlTest, ComposesAndStripsUserInfo) {
    NLX_Url url;
    std::wstring scheme = L"http", authority = L"cam";
    ASSERT_EQ(url.Compose(&scheme, &authority, nullptr, nullptr, nullptr, NLX_URL_ESCAPE_NONE),
              NLX_STATUS_OK);
    EXPECT_EQ(url.GetText(), L"http://cam/");
    std::wstring empty, path = L"x";
    url.Compose(nullptr, &empty, &path, nullptr, nullptr, NLX_URL_ESCAPE_NONE);
    EXPECT_EQ(url.GetText(), L"///x");

    NLX_Url secret(L"http://admin:pw@cam/x");
    EXPECT_TRUE(secret.HasUserInfo());
    ASSERT_EQ(secret.StripUserInfo(), NLX_STATUS_OK);
    EXPECT_EQ(secret.GetText(), L"http://cam/x");
}

// The text as a Python string literal, every character escaped.
std::string PythonLiteral(const std::wstring& text) {
    std::string literal = "'";
    for (wchar_t c : text) {
        char code[11];
        std::snprintf(code, sizeof code, "\\U%08X", static_cast<unsigned>(c));
        literal += code;
    }
    return literal + "'";
}

// The expected escapes come from Python's urllib.parse, each class as the
// quoting function with the class's safe characters.
TEST_F(UrlTest, EscapesInFiveClasses) {
    NLX_REQUIRE_PROGRAM("python3", "python3");
    std::wstring ascii;
    for (wchar_t c = 1; c < 128; ++c) ascii += c;
    const std::vector<std::wstring> texts = {
        L"a b/c",        L"a b+c", L"50%:@", ascii, L"\u00e9", L"Z\u00fcrich \u20ac5 \U0001F600",
        L"\u4e2d\u6587",
    };
    struct Class {
        NLX_UrlEscapeClass escapeClass;
        const char* python;
    };
    const Class classes[] = {
        {NLX_URL_ESCAPE_FORM, "quote_plus(t, safe=\"!$&'()*,/:;=?@\")"},
        {NLX_URL_ESCAPE_PATH, "quote(t, safe=\"!$&'()*+,/:;=?@\")"},
        {NLX_URL_ESCAPE_USERINFO, "quote(t, safe=\"!*'()$&+,;=\")"},
        {NLX_URL_ESCAPE_QUERY, "quote_plus(t, safe=\"!*'()\")"},
    };
    std::string script = "from urllib.parse import quote, quote_plus\nfor t in [";
    for (const std::wstring& text : texts) script += PythonLiteral(text) + ",";
    script += "]:\n";
    for (const Class& c : classes) script += std::string("    print(") + c.python + ")\n";
    std::istringstream lines(nlx_peer::Run({"/usr/bin/python3", "-c", script}));
    for (const std::wstring& original : texts) {
        for (const Class& c : classes) {
            std::string expected;
            ASSERT_TRUE(std::getline(lines, expected)) << script;
            std::wstring text = original;
            ASSERT_EQ(NLX_UrlEscape(text, c.escapeClass), NLX_STATUS_OK);
            EXPECT_EQ(text, std::wstring(expected.begin(), expected.end()))
                << "class " << c.escapeClass << ": " << expected;
            ASSERT_EQ(NLX_UrlUnescape(text, c.escapeClass), NLX_STATUS_OK);
            EXPECT_EQ(text, original) << c.escapeClass;
        }
    }
    std::wstring none = L"x y";
    ASSERT_EQ(NLX_UrlEscape(none, NLX_URL_ESCAPE_NONE), NLX_STATUS_OK);
    EXPECT_EQ(none, L"x%20y");

    std::wstring text = L"a+b%2Fc";
    NLX_UrlUnescape(text, NLX_URL_ESCAPE_PATH);
    EXPECT_EQ(text, L"a+b/c");

    log.ExpectErrors();
    for (const wchar_t* bad : {L"x%4", L"%G1", L"%C3x", L"%FF"}) {
        std::wstring t = bad;
        EXPECT_NE(NLX_UrlUnescape(t, NLX_URL_ESCAPE_PATH), NLX_STATUS_OK) << bad;
        EXPECT_EQ(t, bad);
    }
    EXPECT_EQ(NLX_UrlEscape(text, 5), NLX_STATUS_INVALID_PARAMETER);
}

TEST_F(UrlTest, ChecksHostNamesAndAddresses) {
    for (const wchar_t* good : {L"cam-1.example", L"cam.example.", L"", L"a"}) {
        EXPECT_EQ(NLX_CheckHostName(good, false), NLX_STATUS_OK) << good;
    }
    EXPECT_EQ(NLX_CheckHostName(L"my_cam", true), NLX_STATUS_OK);
    EXPECT_EQ(NLX_CheckIpv4Text(L"10.0.0.1:80", true, nullptr), NLX_STATUS_OK);
    EXPECT_EQ(NLX_CheckOptionalIpv4Text(L"  "), NLX_STATUS_OK);
    EXPECT_EQ(NLX_CheckOptionalIpv4Endpoint(L" 10.0.0.1:80 "), NLX_STATUS_OK);
    log.ExpectErrors();
    for (const wchar_t* bad : {L"-cam", L"cam..x", L"cam-", L"my_cam"}) {
        EXPECT_EQ(NLX_CheckHostName(bad, false), NLX_STATUS_OPERATION_FAILED) << bad;
    }
    EXPECT_EQ(NLX_CheckHostName(std::wstring(64, L'a'), false), NLX_STATUS_OPERATION_FAILED);
    EXPECT_EQ(NLX_CheckIpv4Text(L"10.0.0.1:80", false, nullptr), NLX_STATUS_OPERATION_FAILED);
    EXPECT_NE(NLX_CheckOptionalIpv4Text(L"10.0.0.1:80"), NLX_STATUS_OK);
}

TEST_F(UrlTest, DeviceUrlsRoundTrip) {
    NLX_Address ip;
    ASSERT_EQ(ip.ParseQuiet(L"192.168.1.20:4000"), NLX_STATUS_OK);
    ip.SetTransport(0);
    NLX_UrlDevice url;
    ASSERT_EQ(url.Compose(0, L"Ethernet Port 1", &ip, 0, L"", L"", NLX_URL_ESCAPE_PATH),
              NLX_STATUS_OK);
    EXPECT_EQ(url.GetText(),
              L"zidudo://ethEthernet%2520Port%25201@192.168.1.20:4000/?prot=kvx&tran=udp");
    int32_t protocol = -5;
    std::wstring link;
    NLX_Address back;
    ASSERT_EQ(url.Decode(&protocol, &link, &back, nullptr, nullptr, nullptr), NLX_STATUS_OK);
    EXPECT_EQ(protocol, 0);
    EXPECT_EQ(link, L"Ethernet Port 1");
    EXPECT_EQ(back.GetTransport(), 0);
    EXPECT_EQ(back.GetText(), L"192.168.1.20:4000");

    // a "+" and a "%" in the adapter name and a description survive the round trip
    ASSERT_EQ(
        url.Compose(12, L"br+0 50%", &ip, 7, L"Gate cam & yard", L"id-9", NLX_URL_ESCAPE_PATH),
        NLX_STATUS_OK);
    uint32_t tms = 0;
    std::wstring description, id;
    ASSERT_EQ(url.Decode(&protocol, &link, nullptr, &tms, &description, &id), NLX_STATUS_OK);
    EXPECT_EQ(link, L"br+0 50%");
    EXPECT_EQ(protocol, 12);
    EXPECT_EQ(tms, 7u);
    EXPECT_EQ(description, L"Gate cam & yard");
    EXPECT_EQ(id, L"id-9");

    NLX_Address serial;
    ASSERT_EQ(serial.ParseQuiet(L"COM3"), NLX_STATUS_OK);
    serial.SetDeviceAddress(5);
    serial.SetTransport(2);
    serial.SetBaudRate(9600);
    serial.SetByteSize(8);
    serial.SetParity(0);
    serial.SetStopBits(1);
    ASSERT_EQ(url.Compose(3, L"COM3", &serial, 0, L"", L"", NLX_URL_ESCAPE_PATH), NLX_STATUS_OK);
    EXPECT_EQ(url.GetText(), L"zidudo://COM3@5/?prot=pelcod&tran=serial&baud=9600&byte=8&stop=one");
    ASSERT_EQ(url.Decode(nullptr, &link, &back, nullptr, nullptr, nullptr), NLX_STATUS_OK);
    EXPECT_EQ(link, L"COM3");
    EXPECT_EQ(back.GetType(), NLX_ADDRESS_SERIAL);
    EXPECT_EQ(back.GetDeviceAddress(), 5);
    int32_t value = 0;
    back.GetBaudRate(value);
    EXPECT_EQ(value, 9600);

    ASSERT_EQ(url.SetTextAndCheck(L"zidudo://eth@10.0.0.5/?prot=xyz"), NLX_STATUS_OK);
    ASSERT_EQ(url.Decode(&protocol, &link, &back, nullptr, nullptr, nullptr), NLX_STATUS_OK);
    EXPECT_EQ(link, L"Ethernet (any adapter)");
    EXPECT_EQ(back.GetText(), L"10.0.0.5");
    EXPECT_EQ(protocol, -1);
}

TEST_F(UrlTest, DeviceQueryDefaults) {
    NLX_QueryStringDevice q;
    q.SetParity(-1);
    q.SetStopBits(0);
    q.SetBaud(-1);
    std::wstring text;
    q.Build(text);
    EXPECT_EQ(text, L"baud=def");
    q.Parse(L"baud=def&par=&stop=");
    EXPECT_EQ(q.baud, -1);
    EXPECT_EQ(q.parity, -1);
    EXPECT_EQ(q.stopBits, 0);
    q.Parse(L"tran=tcp");
    EXPECT_EQ(q.parity, 0);
    EXPECT_EQ(q.stopBits, 1);
    EXPECT_EQ(q.transport, 1);
    for (auto [t, b] : {std::pair{L"baud=deflist", -1},
                        {L"baud=eth", 1},
                        {L"baud=4800", 4800},
                        {L"baud=x", -1}}) {
        q.Parse(t);
        EXPECT_EQ(q.baud, b) << t;
    }
}

TEST_F(UrlTest, FtpUploadUrls) {
    std::wstring authority;
    uint32_t port = 21;
    NLX_ComposeAuthority(authority, L"srv", &port, L"anon", L"", 21);
    EXPECT_EQ(authority, L"anon:@srv");
    port = 2121;
    NLX_ComposeAuthority(authority, L"srv", &port, L"anon", L"", 21);
    EXPECT_EQ(authority, L"anon:@srv:2121");
    std::wstring host;
    NLX_SplitAuthority(L"u:p@srv:021", &host, &port, nullptr, nullptr, 21);
    EXPECT_EQ(port, 17u);
    EXPECT_EQ(host, L"srv");

    NLX_UrlFtp url;
    std::wstring user = L"cam", password = L"p@ss:50%", directory = L"images/cam 1",
                 name = L"snap?.jpg";
    ASSERT_EQ(url.Compose(L"ftp.local", nullptr, user, password, directory, name, L"freq=PT5M"),
              NLX_STATUS_OK);
    EXPECT_EQ(url.GetText(),
              L"ftp://cam:p%40ss%3A50%25@ftp.local/images/cam%201/snap_.jpg?freq=PT5M");
    std::wstring outUser, outPassword, outDirectory, outName, query;
    ASSERT_EQ(url.Decode(&host, &port, &outUser, &outPassword, &outDirectory, &outName, &query),
              NLX_STATUS_OK);
    EXPECT_EQ(outUser, L"cam");
    EXPECT_EQ(outPassword, L"p@ss:50%");
    EXPECT_EQ(outDirectory, L"/images/cam 1");
    EXPECT_EQ(outName, L"snap_.jpg");
    EXPECT_EQ(port, 21u);

    NLX_QueryStringFtpImageUpload upload;
    NLX_Duration five;
    ASSERT_EQ(five.FromString(L"PT5M", NLX_FORMAT_XS_DURATION), NLX_STATUS_OK);
    upload.SetFrequency(five);
    upload.SetPretrigger(true);
    NLX_Timestamp start;
    ASSERT_EQ(start.FromString(L"08:00:00Z", NLX_FORMAT_XS_TIME), NLX_STATUS_OK);
    upload.SetStart(start);
    std::wstring text;
    upload.Build(text);
    EXPECT_EQ(text, L"freq=PT5M&pretrig=true&start=08:00:00Z");
    ASSERT_EQ(upload.Parse(L"freq=PT1H&tod=True&pretrig=true&end=18:30:00Z"), NLX_STATUS_OK);
    bool flag = true;
    upload.GetTimeOfDay(flag);
    EXPECT_FALSE(flag);
    upload.GetPretrigger(flag);
    EXPECT_TRUE(flag);
    NLX_Timestamp end;
    upload.GetEnd(end);
    EXPECT_EQ(end.hour, 18);
    EXPECT_EQ(end.minute, 30);
    log.ExpectErrors();
    EXPECT_NE(upload.Parse(L"freq=soon"), NLX_STATUS_OK);
}

TEST_F(UrlTest, UserInfoEndsAtTheLastAt) {
    struct Case {
        const wchar_t* text;
        const wchar_t* host;
        const wchar_t* hostAndPort;
        const wchar_t* stripped;
    };
    const Case cases[] = {
        {L"http://admin:p@ss@cam.local/x", L"cam.local", L"cam.local", L"http://cam.local/x"},
        {L"http://a@b:c@d@10.0.0.7:8080/", L"10.0.0.7", L"10.0.0.7:8080", L"http://10.0.0.7:8080/"},
        {L"rtsp://@cam:554/s", L"cam", L"cam:554", L"rtsp://cam:554/s"},
    };
    for (const Case& c : cases) {
        NLX_Url url(c.text);
        EXPECT_EQ(url.GetHost(), c.host) << c.text;
        EXPECT_EQ(url.GetHostAndPort(), c.hostAndPort) << c.text;
        ASSERT_EQ(url.StripUserInfo(), NLX_STATUS_OK);
        EXPECT_EQ(url.GetText(), c.stripped);
    }
}

}  // namespace
