// ONVIF requests through the camera's TCP transport against lighttpd, which
// asks for the device's account with Basic or Digest and closes its link
// ("Connection: close") after a refused one.

#include <gtest/gtest.h>

#include <fstream>

#include "camera/CameraParameters.h"
#include "comms/MessageFactory.h"
#include "comms/MessageIds.h"
#include "comms/User.h"
#include "comms/peer/PeerProcess.h"
#include "protocols-other/MessageAnalyticsVia.h"
#include "protocols-other/peer/ViscaCamera.h"
#include "support/LogCapture.h"
#include "support/PeerTools.h"
#include "support/WorkerDrain.h"

namespace {

constexpr char kLighttpd[] = "/usr/sbin/lighttpd";

// The stored answer to a preset request. Its response element is empty, so a test learns only from
// the status whether the request was accepted.
const char kGotoPresetResponse[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<env:Envelope xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\"><env:Body>"
    "<tptz:GotoPresetResponse xmlns:tptz=\"http://www.onvif.org/ver10/ptz/wsdl\"/>"
    "</env:Body></env:Envelope>\n";

using OnvifCamera = nlx_test::LinkCamera<NLX_CameraQuillarborII>;

// Each test gets its own lighttpd on a free loopback port, with one folder per authentication
// scheme below the same document root. A test picks the scheme with UseArea and the account with
// GiveAccount, then sends its request. Both helpers only change link parameters, so they can be
// called again between requests on a camera that stays connected.
class OnvifLighttpdTest : public nlx_test::LogTest {
  protected:
    OnvifLighttpdTest() : camera(NLX_PROTOCOL_ONVIF) {}
    void SetUp() override {
        NLX_REQUIRE_PROGRAM(kLighttpd, "lighttpd");
        // Chosen before the server starts, because the configuration file, the wait for the bound
        // port and the camera's address all need the same number.
        port = nlx_test::FreeLoopbackPort(SOCK_STREAM);
        // the PTZ service's answer is a file; lighttpd serves it to a POST
        for (const char* area : {"basic", "digest"}) {
            // An ofstream creates no folders, so the folder has to exist before the file below is
            // written.
            ASSERT_EQ(nlx_test::RunProgram({"mkdir", "-p", dir.File(std::string("www/") + area)}),
                      0);
            // The temporary stream is destroyed at the end of the statement, which flushes and
            // closes the file before lighttpd can be asked for it.
            std::ofstream(dir.File(std::string("www/") + area + "/ptz_service"))
                << kGotoPresetResponse;
        }
        // the analytics unit's version, behind Basic
        ASSERT_EQ(nlx_test::RunProgram({"mkdir", "-p", dir.File("www/api/engines/via")}), 0);
        std::ofstream(dir.File("www/api/engines/via/version"))
            << "{\"version\": \"3.1\", \"tag\": \"t7\"}";
        // One user and password pair per line, as the plain backend expects. The Basic and the
        // Digest areas both check against this file.
        std::ofstream(dir.File("users")) << "admin:secret\n";
        // The URL prefix alone decides which scheme the server asks for, so switching the area is
        // enough to switch the scheme.
        std::ofstream(dir.File("lighttpd.conf"))
            << "server.document-root = \"" << dir.File("www") << "\"\n"
            << "server.bind = \"127.0.0.1\"\nserver.port = " << port << "\n"
            << "server.errorlog = \"" << dir.File("error.log") << "\"\n"
            << "server.modules = (\"mod_auth\", \"mod_authn_file\")\n"
            << "auth.backend = \"plain\"\nauth.backend.plain.userfile = \"" << dir.File("users")
            << "\"\nauth.require = (\"/basic/\" => (\"method\" => \"basic\", \"realm\" => "
               "\"onvif\", \"require\" => \"valid-user\"),\n"
               " \"/api/\" => (\"method\" => \"basic\", \"realm\" => \"unit\", "
               "\"require\" => \"valid-user\"),\n"
               " \"/digest/\" => (\"method\" => \"digest\", \"realm\" => \"onvif\", "
               "\"require\" => \"valid-user\"))\n";
        // With -D lighttpd stays in the foreground, so the started process is the server itself
        // and not a parent that exits after forking.
        ASSERT_TRUE(server.Start({kLighttpd, "-D", "-f", dir.File("lighttpd.conf")},
                                 dir.File("lighttpd.out")));
        // A connection made before the server listens would be refused, so the camera connects
        // only after this wait.
        ASSERT_TRUE(server.WaitUntilBound(true, port))
            << nlx_test::ReadWholeFile(dir.File("lighttpd.out"));
        NLX_Address address;
        address.Parse((L"127.0.0.1:" + std::to_wstring(port)).c_str());
        address.SetTransport(NLX_TRANSPORT_TCP);
        ASSERT_EQ(camera.Connect(address), NLX_STATUS_OK);
    }
    void TearDown() override {
        // The server is a member and still runs here, so the camera closes its link to a living
        // peer.
        camera.Shutdown();
        nlx_test::DrainWorker();
    }
    // The area names are plain ASCII, so widening them character by character is enough. "digest"
    // gives the path /digest/ptz_service, which matches both the file made in SetUp and the prefix
    // in the server's configuration.
    void UseArea(const std::string& area) {
        camera.GetLinkParams()->SetPtzServiceUrl(L"http://127.0.0.1:" + std::to_wstring(port) +
                                                 L"/" + std::wstring(area.begin(), area.end()) +
                                                 L"/ptz_service");
    }
    // The password is set and the user handed over under the same context. The link parameters own
    // the user afterwards.
    void GiveAccount(const char* password) {
        NLX_CredentialsContext context{"onvif", NLX_Guid{}};
        auto user = std::make_unique<NLX_User>();
        ASSERT_EQ(user->SetUserName("admin"), NLX_STATUS_OK);
        ASSERT_EQ(user->SetPassword(password, context), NLX_STATUS_OK);
        camera.GetLinkParams()->SetHttpUser(std::move(user), context);
    }

    // An analytics request on the camera's link, waited for.
    NLX_Status AnalyticsVersion(std::wstring& version) {
        NLX_Message* made = nullptr;
        NLX_Status status = NLX_CreateMessage(&camera, NLX_PROTOCOL_ANALYTICS_HTTP,
                                              NLX_MSG_ANALYTICS_VERSION, made);
        if (status != NLX_STATUS_OK)
            return status;
        made->SetProtocol(NLX_PROTOCOL_ANALYTICS_HTTP);
        // The camera has to be the message's parent before the message is queued, since the wait
        // below counts the results that reach the camera.
        camera.AddChild(made);
        // Taken before queueing. Read later, the count could already include this answer, and the
        // wait would run for its full 30 seconds.
        const size_t before = camera.ResultCount();
        status = camera.GetCommParams()->GetTransport()->QueueMessage(
            static_cast<NLX_MessagePhysical*>(made));
        if (status != NLX_STATUS_OK)
            return status;
        // Compares with the earlier count and not with zero, because a test calls this twice on
        // one camera: with one result from the first call, the second waits for two.
        if (!nlx_test::WaitUntil([&] { return camera.ResultCount() > before; }, 30000))
            return NLX_STATUS_TIME_OUT;
        version = camera.Last().text;
        return camera.Last().status;
    }

    // Members are destroyed in reverse order: the camera first, then the server, and last the
    // folder with the server's files.
    nlx_test::ScratchFolder dir;
    nlx_test::PeerProcess server;
    int port = 0;
    OnvifCamera camera;
};

// A Digest challenge is answered once with the device's account; the
// password never reaches the log.
TEST_F(OnvifLighttpdTest, ADigestAccountIsAnsweredOnItsFirstRequest) {
    UseArea("digest");
    GiveAccount("secret");
    EXPECT_EQ(camera.Exchange(NLX_MESSID_PRESET_GOTO, {1}).status, NLX_STATUS_OK)
        << nlx_test::ReadWholeFile(dir.File("error.log"));
    EXPECT_EQ(camera.Exchange(NLX_MESSID_PRESET_GOTO, {2}).status, NLX_STATUS_OK);
    EXPECT_TRUE(log.Contains(L"Answering the Digest challenge"));
    EXPECT_FALSE(log.Contains(L"secret"));
}

// A refused account fails with 252, and the link lighttpd closed after it
// is not used again: the right account, at once, succeeds.
TEST_F(OnvifLighttpdTest, AWrongPasswordThenTheRightOneSucceeds) {
    // Both rounds use the same camera, so the second starts on a transport that has already been
    // through a refusal.
    for (const char* area : {"basic", "digest"}) {
        SCOPED_TRACE(area);
        UseArea(area);
        // Logged errors are accepted only around the refused request. Strict ends that before the
        // request that has to succeed.
        log.ExpectErrors();
        GiveAccount("wrong");
        EXPECT_EQ(camera.Exchange(NLX_MESSID_PRESET_GOTO, {1}).status,
                  NLX_STATUS_AUTHORIZATION_FAILED);
        log.Strict();
        GiveAccount("secret");
        EXPECT_EQ(camera.Exchange(NLX_MESSID_PRESET_GOTO, {1}).status, NLX_STATUS_OK);
    }
}

// The same for a request that a refusal fails: the analytics unit's Basic.
TEST_F(OnvifLighttpdTest, AnAnalyticsRefusalClosesTheLinkItCame) {
    std::wstring version;
    log.ExpectErrors();
    // UseArea is not needed here: it sets the PTZ address, while the analytics request goes to the
    // unit's own path under /api/.
    GiveAccount("wrong");
    EXPECT_EQ(AnalyticsVersion(version), NLX_STATUS_AUTHORIZATION_FAILED);
    log.Strict();
    GiveAccount("secret");
    EXPECT_EQ(AnalyticsVersion(version), NLX_STATUS_OK);
    EXPECT_EQ(version, L"t7");  // the last text value, the tag
}

}  // namespace
