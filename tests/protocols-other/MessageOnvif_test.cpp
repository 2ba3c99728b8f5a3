#include "protocols-other/MessageOnvif.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "camera/CameraModels.h"
#include "camera/CameraParameters.h"
#include "comms/MessageFactory.h"
#include "comms/MessageIds.h"
#include "comms/MessageSequence.h"
#include "comms/User.h"
#include "protocols-other/MessageSequenceOnvif.h"
#include "support/LogCapture.h"
#include "xml/Namespace.h"

namespace {

constexpr wchar_t kPtzUrl[] = L"http://127.0.0.1:8080/onvif/ptz_service";

std::string HttpReply(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Type: application/soap+xml; charset=utf-8\r\n"
           "Content-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string StatusEnvelope(const std::string& status) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<env:Envelope xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\""
           " xmlns:tptz=\"http://www.onvif.org/ver10/ptz/wsdl\""
           " xmlns:tt=\"http://www.onvif.org/ver10/schema\"><env:Body>"
           "<tptz:GetStatusResponse><tptz:PTZStatus>" +
           status + "</tptz:PTZStatus></tptz:GetStatusResponse></env:Body></env:Envelope>\n";
}

class MessageOnvifTest : public nlx_test::LogTest {
  protected:
    MessageOnvifTest() {
        NLX_CameraParameters& p = *camera.GetCameraParameters();
        p.panRange.Set(0, 35999);
        p.tiltRange.Set(0, 35999);
        p.zoomTeleMagnification = 3000;
        p.digitalZoomMaximum.value = 100;
        camera.GetLinkParams()->SetDeviceServiceUrl(L"http://127.0.0.1:8080/onvif/device_service");
        camera.GetLinkParams()->SetMediaServiceUrl(L"http://127.0.0.1:8080/onvif/media_service");
        camera.GetLinkParams()->SetPtzServiceUrl(L"http://127.0.0.1:8080/onvif/ptz_service");
    }
    std::unique_ptr<NLX_MessageOnvif> Message(int32_t id, std::vector<uint32_t> args = {}) {
        auto m = std::make_unique<NLX_MessageOnvif>();
        m->SetDevice(&camera);
        m->SetMessageId(id);
        for (uint32_t a : args) m->AppendRequestArgUInt(a);
        return m;
    }
    static std::string Sent(NLX_MessageOnvif& m) {
        return std::string(reinterpret_cast<const char*>(m.GetRawBuffer()), m.GetRawLength());
    }
    // The value of a position read answered with the status.
    NLX_Status Read(int32_t id, const std::string& status, int32_t& value,
                    NLX_Status& valueStatus) {
        auto m = Message(id);
        const std::string reply = HttpReply(StatusEnvelope(status));
        m->SetRawBuffer(reply.data(), static_cast<uint32_t>(reply.size()));
        EXPECT_EQ(m->ParseRawReadBufferForAResponse(), 0);
        const NLX_Status result = m->GetStatus();
        value = -1;
        valueStatus = -1;
        if (result == NLX_STATUS_OK) {
            EXPECT_EQ(m->GetResponseInt(0, value), 0);
            EXPECT_EQ(m->GetResponseValueStatus(0, valueStatus), 0);
        }
        return result;
    }

    NLX_CameraQuillarborII camera{NLX_PROTOCOL_ONVIF};
};

// The position reads and the preset requests: one POST each, to the PTZ
// service, a SOAP 1.2 envelope without declaration or WS-Security header and
// only the children the request fills.
TEST_F(MessageOnvifTest, PtzRequestsAreBuiltFromTheIdentifier) {
    camera.SetPresetName(4, L"Gate & Yard");
    const struct {
        int32_t id;
        std::vector<uint32_t> args;
        const char* body;
    } cases[] = {
        {NLX_MESSID_PAN_POSITION_GET,
         {},
         "<GetStatus xmlns=\"http://www.onvif.org/ver10/ptz/wsdl\"><ProfileToken></ProfileToken>"
         "</GetStatus>"},
        {NLX_MESSID_ZOOM_POSITION_GET, {}, "<GetStatus "},
        {NLX_MESSID_PRESET_SAVE,
         {4},
         "<SetPreset xmlns=\"http://www.onvif.org/ver10/ptz/wsdl\"><ProfileToken></ProfileToken>"
         "<PresetName>Gate &amp; Yard</PresetName><PresetToken>Preset_4</PresetToken>"
         "</SetPreset>"},
        {NLX_MESSID_PRESET_GOTO,
         {2},
         "<GotoPreset xmlns=\"http://www.onvif.org/ver10/ptz/wsdl\"><ProfileToken></ProfileToken>"
         "<PresetToken>Preset_2</PresetToken></GotoPreset>"},
    };
    for (const auto& c : cases) {
        auto m = Message(c.id, c.args);
        ASSERT_EQ(m->GenerateRawSendBuffer(), 0) << c.id;
        const std::string sent = Sent(*m);
        EXPECT_EQ(sent.rfind("POST /onvif/ptz_service HTTP/1.1\r\n", 0), 0u) << sent;
        EXPECT_NE(sent.find("\r\nContent-Type: application/soap+xml; charset=utf-8\r\n"),
                  std::string::npos)
            << sent;
        const std::string body = sent.substr(sent.find("\r\n\r\n") + 4);
        EXPECT_EQ(body.rfind("<", 0), 0u) << body;  // no declaration line
        EXPECT_EQ(body.find("<?xml"), std::string::npos) << body;
        EXPECT_EQ(body.find("Security"), std::string::npos) << body;
        EXPECT_NE(body.find(c.body), std::string::npos) << body;
        EXPECT_EQ(m->GetUrl().GetText(), kPtzUrl);
    }
}

// The service ids carry the body a sequence fills; each goes to its service's
// URL unless the message has one of its own.
TEST_F(MessageOnvifTest, ServiceMessagesGoToTheirServiceUrl) {
    NLX_Message* created = nullptr;
    ASSERT_EQ(NLX_CreateMessageOnvif(NLX_MSG_ONVIF_MEDIA, created), 0);
    auto* media = static_cast<NLX_MessageOnvif*>(created);
    media->SetDevice(&camera);
    ASSERT_NE(media->GetMediaBody(), nullptr);
    EXPECT_EQ(media->GetDeviceBody(), nullptr);
    ASSERT_EQ(media->GetMediaBody()->CreateGetProfiles(), 0);
    ASSERT_EQ(media->GenerateRawSendBuffer(), 0);
    EXPECT_EQ(Sent(*media).rfind("POST /onvif/media_service HTTP/1.1\r\n", 0), 0u);
    EXPECT_NE(Sent(*media).find("<GetProfiles xmlns=\"http://www.onvif.org/ver10/media/wsdl\">"),
              std::string::npos);
    created->Release();

    auto device = Message(NLX_MSG_ONVIF_DEVICE);
    ASSERT_EQ(device->SetBodyKind(NLX_ONVIF_BODY_KIND_DEVICE), 0);
    ASSERT_EQ(device->GetDeviceBody()->CreateGetDeviceInformation(), 0);
    ASSERT_EQ(device->SetUrl(L"http://127.0.0.1:8080/other"), 0);
    ASSERT_EQ(device->GenerateRawSendBuffer(), 0);
    EXPECT_EQ(Sent(*device).rfind("POST /other HTTP/1.1\r\n", 0), 0u);

    log.ExpectErrors();
    auto notify = Message(NLX_MSG_ONVIF_NOTIFICATION);
    ASSERT_EQ(notify->SetBodyKind(NLX_ONVIF_BODY_KIND_NOTIFICATION), 0);
    EXPECT_EQ(notify->GenerateRawSendBuffer(), NLX_STATUS_INTERNAL_ERROR);
    EXPECT_EQ(notify->SetBodyKind(5), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(notify->GetBodyKind(), NLX_ONVIF_BODY_KIND_NOTIFICATION);

    // a device whose capabilities named no PTZ service
    camera.GetLinkParams()->SetPtzServiceUrl(L"");
    auto noAddress = Message(NLX_MESSID_PRESET_GOTO, {1});
    EXPECT_EQ(noAddress->GenerateRawSendBuffer(), NLX_STATUS_INTERNAL_ERROR);
    EXPECT_TRUE(log.Contains(L"No address for the PTZ service"));
    EXPECT_EQ(Sent(*noAddress).find("POST  HTTP"), std::string::npos);

    auto other = Message(NLX_MESSID_MODEL_GET);
    EXPECT_EQ(other->GenerateRawSendBuffer(), NLX_STATUS_COM_MESSAGE_BAD);
    EXPECT_TRUE(log.Contains(
        L"NLX_MessageOnvif::GenerateSoapBody does not recognize NLX_MESSID_0x0010  16"));
    EXPECT_EQ(Message(NLX_MESSID_PRESET_SAVE)->GenerateRawSendBuffer(),
              NLX_STATUS_INVALID_PARAMETER);
}

// GetStatus answers mapped onto the camera's ranges, truncated; a moving axis
// marks its value not read.
TEST_F(MessageOnvifTest, PositionReadsMapTheStatus) {
    const std::string still =
        "<tt:Position><tt:PanTilt x=\"0\" y=\"-1\"/><tt:Zoom x=\"1\"/></tt:Position>"
        "<tt:MoveStatus><tt:PanTilt>IDLE</tt:PanTilt><tt:Zoom>IDLE</tt:Zoom></tt:MoveStatus>";
    const std::string zoomMoving =
        "<tt:Position><tt:PanTilt x=\"0.5\" y=\"1\"/><tt:Zoom x=\"0.5\"/></tt:Position>"
        "<tt:MoveStatus><tt:PanTilt>IDLE</tt:PanTilt><tt:Zoom>MOVING</tt:Zoom></tt:MoveStatus>";
    const std::string panTiltMoving =
        "<tt:Position><tt:PanTilt x=\"-1\" y=\"1\"/><tt:Zoom x=\"0\"/></tt:Position>"
        "<tt:MoveStatus><tt:PanTilt>MOVING</tt:PanTilt><tt:Zoom>IDLE</tt:Zoom></tt:MoveStatus>";
    const std::string noMoveStatus =
        "<tt:Position><tt:PanTilt x=\"-1\" y=\"0\"/><tt:Zoom x=\"0\"/></tt:Position>";
    const struct {
        int32_t id;
        const std::string& status;
        int32_t value;
        NLX_Status valueStatus;
    } cases[] = {
        {NLX_MESSID_PAN_POSITION_GET, still, 17999, 0},
        {NLX_MESSID_TILT_POSITION_GET, still, 0, 0},
        {NLX_MESSID_ZOOM_POSITION_GET, still, 3000, 0},
        {NLX_MESSID_PAN_POSITION_GET, zoomMoving, 26999, 0},
        {NLX_MESSID_TILT_POSITION_GET, zoomMoving, 35999, 0},
        {NLX_MESSID_ZOOM_POSITION_GET, zoomMoving, 1550, NLX_STATUS_COM_READ_STATUS_NOT_READ},
        {NLX_MESSID_PAN_POSITION_GET, panTiltMoving, 0, NLX_STATUS_COM_READ_STATUS_NOT_READ},
        {NLX_MESSID_TILT_POSITION_GET, panTiltMoving, 35999, NLX_STATUS_COM_READ_STATUS_NOT_READ},
        {NLX_MESSID_ZOOM_POSITION_GET, panTiltMoving, 100, 0},
        {NLX_MESSID_PAN_POSITION_GET, noMoveStatus, 0, 0},
        {NLX_MESSID_ZOOM_POSITION_GET, noMoveStatus, 100, 0},
    };
    for (const auto& c : cases) {
        int32_t value = 0;
        NLX_Status valueStatus = 0;
        ASSERT_EQ(Read(c.id, c.status, value, valueStatus), 0) << c.id << c.status;
        EXPECT_EQ(value, c.value) << c.id << c.status;
        EXPECT_EQ(valueStatus, c.valueStatus) << c.id << c.status;
    }
}

TEST_F(MessageOnvifTest, IncompleteOrForeignRepliesFail) {
    log.ExpectErrors();
    int32_t value = 0;
    NLX_Status valueStatus = 0;
    EXPECT_EQ(Read(NLX_MESSID_PAN_POSITION_GET,
                   "<tt:Position><tt:PanTilt x=\"0\" y=\"0\"/></tt:Position>", value, valueStatus),
              NLX_STATUS_COM_MESSAGE_BAD);
    EXPECT_EQ(Read(NLX_MESSID_TILT_POSITION_GET, "", value, valueStatus),
              NLX_STATUS_COM_MESSAGE_BAD);

    // numbers that are not finite or lie outside the device's space
    const struct {
        int32_t id;
        const char* panTilt;
        const char* zoom;
    } outside[] = {
        {NLX_MESSID_PAN_POSITION_GET, "x=\"NaN\" y=\"0\"", "0"},
        {NLX_MESSID_PAN_POSITION_GET, "x=\"INF\" y=\"0\"", "0"},
        {NLX_MESSID_PAN_POSITION_GET, "x=\"1e30\" y=\"0\"", "0"},
        {NLX_MESSID_PAN_POSITION_GET, "x=\"-1.01\" y=\"0\"", "0"},
        {NLX_MESSID_TILT_POSITION_GET, "x=\"0\" y=\"-INF\"", "0"},
        {NLX_MESSID_TILT_POSITION_GET, "x=\"0\" y=\"2\"", "0"},
        {NLX_MESSID_ZOOM_POSITION_GET, "x=\"0\" y=\"0\"", "-0.5"},
        {NLX_MESSID_ZOOM_POSITION_GET, "x=\"0\" y=\"0\"", "NaN"},
        {NLX_MESSID_ZOOM_POSITION_GET, "x=\"0\" y=\"0\"", "1.5"},
    };
    for (const auto& c : outside) {
        const std::string status = std::string("<tt:Position><tt:PanTilt ") + c.panTilt +
                                   "/><tt:Zoom x=\"" + c.zoom + "\"/></tt:Position>";
        auto m = Message(c.id);
        const std::string reply = HttpReply(StatusEnvelope(status));
        m->SetRawBuffer(reply.data(), static_cast<uint32_t>(reply.size()));
        EXPECT_EQ(m->ParseRawReadBufferForAResponse(), 0);
        EXPECT_NE(m->GetStatus(), NLX_STATUS_OK) << status;
        EXPECT_EQ(m->GetResponseValueCount(), 0u) << status;
    }

    // a device-service reply read into the PTZ body
    auto m = Message(NLX_MESSID_PAN_POSITION_GET);
    const std::string reply = HttpReply(
        "<env:Envelope xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\"><env:Body>"
        "<GetDeviceInformationResponse xmlns=\"http://www.onvif.org/ver10/device/wsdl\"/>"
        "</env:Body></env:Envelope>");
    m->SetRawBuffer(reply.data(), static_cast<uint32_t>(reply.size()));
    EXPECT_EQ(m->ParseRawReadBufferForAResponse(), 0);
    EXPECT_EQ(m->GetStatus(), NLX_STATUS_SOAP_INVALID_METHOD);

    // something after the envelope
    auto trailing = Message(NLX_MESSID_PRESET_GOTO);
    const std::string extra = HttpReply(
        "<env:Envelope xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\"><env:Body>"
        "<GotoPresetResponse xmlns=\"http://www.onvif.org/ver10/ptz/wsdl\"/>"
        "</env:Body></env:Envelope><!-- end --><more/>");
    trailing->SetRawBuffer(extra.data(), static_cast<uint32_t>(extra.size()));
    EXPECT_EQ(trailing->ParseRawReadBufferForAResponse(), 0);
    EXPECT_EQ(trailing->GetStatus(), NLX_STATUS_FILE_INVALID_FORMAT);
}

// Pooled: a returned message comes back reset, without body or URL.
TEST_F(MessageOnvifTest, PooledMessagesComeBackEmpty) {
    NLX_Message* created = nullptr;
    ASSERT_EQ(NLX_CreateMessageOnvif(NLX_MSG_ONVIF_PTZ, created), 0);
    auto* first = static_cast<NLX_MessageOnvif*>(created);
    first->SetDevice(&camera);
    ASSERT_EQ(first->GetPtzBody()->CreateStop(), 0);
    ASSERT_EQ(first->GenerateRawSendBuffer(), 0);
    created->Release();
    ASSERT_EQ(NLX_CreateMessageOnvif(NLX_MESSID_PAN_POSITION_GET, created), 0);
    auto* again = static_cast<NLX_MessageOnvif*>(created);
    EXPECT_EQ(again->GetBodyKind(), NLX_ONVIF_BODY_KIND_NONE);
    EXPECT_EQ(again->GetDocument().GetEnvelope().Body(), nullptr);
    EXPECT_TRUE(again->GetUrl().GetText().empty());
    EXPECT_NE(again->GetDocument().GetEnvelope().FindHeaderExtensionByNamespace(NLX_NAMESPACE_WSSE),
              nullptr);
    created->Release();
}

// The reply the transport read is the request's child: the caller reads the
// child's PTZ body, not the request's, which a reply may replace.
TEST_F(MessageOnvifTest, TheResponseBodyIsTheChildsBody) {
    auto request = Message(NLX_MESSID_PAN_POSITION_GET);
    ASSERT_EQ(request->GenerateRawSendBuffer(), NLX_STATUS_OK);
    NLX_SoapBodyOnvifPTZMsg* body = nullptr;
    ASSERT_EQ(request->GetPtzResponseBody(body), NLX_STATUS_OK);
    EXPECT_EQ(body, request->GetPtzBody());
    EXPECT_EQ(body->GetStatusResponse(), nullptr);

    NLX_Message* made = nullptr;
    ASSERT_EQ(NLX_CreateMessageOnvif(NLX_MESSID_PAN_POSITION_GET, made), NLX_STATUS_OK);
    auto* reply = static_cast<NLX_MessageOnvif*>(made);
    reply->SetDevice(&camera);
    reply->SetMessageId(NLX_MESSID_PAN_POSITION_GET);
    const std::string bytes = HttpReply(StatusEnvelope(
        "<tt:Position><tt:PanTilt x=\"0\" y=\"0\"/><tt:Zoom x=\"0\"/></tt:Position>"));
    reply->SetRawBuffer(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ASSERT_EQ(reply->ParseRawReadBufferForAResponse(), NLX_STATUS_OK);
    request->AddChild(reply);
    ASSERT_EQ(request->GetPtzResponseBody(body), NLX_STATUS_OK);
    EXPECT_EQ(body, reply->GetPtzBody());
    EXPECT_NE(body->GetStatusResponse(), nullptr);
    request->ReleaseAllChildren();
}

}  // namespace

namespace {

// The request of a position list, as the sequence fills it and the message
// writes it.
class OnvifPositionListTest : public MessageOnvifTest {
  protected:
    NLX_AxisCommandList List(std::vector<uint32_t> groups) {
        auto carrier = Message(NLX_MESSID_POSITION_LIST_SET, std::move(groups));
        NLX_AxisCommandList list;
        EXPECT_EQ(list.Read(*carrier), 0);
        return list;
    }
    // The body of the PTZ request the fill makes, or "" when it asks nothing.
    template <class Fill>
    std::string Body(Fill fill) {
        auto m = Message(NLX_MSG_ONVIF_PTZ);
        EXPECT_EQ(m->SetBodyKind(NLX_ONVIF_BODY_KIND_PTZ), 0);
        if (!fill(*m->GetPtzBody()))
            return "";
        EXPECT_EQ(m->GenerateRawSendBuffer(), 0);
        const std::string sent = Sent(*m);
        return sent.substr(sent.find("\r\n\r\n") + 4);
    }
    std::string Continuous(std::vector<uint32_t> groups) {
        const NLX_AxisCommandList list = List(std::move(groups));
        return Body([&](NLX_SoapBodyOnvifPTZMsg& body) {
            EXPECT_EQ(body.CreateContinuousMove(), 0);
            return NLX_MessageSequenceOnvifPositionListSet::FillContinuousMove(
                list, *body.ContinuousMove());
        });
    }
    std::string Absolute(std::vector<uint32_t> groups) {
        const NLX_AxisCommandList list = List(std::move(groups));
        return Body([&](NLX_SoapBodyOnvifPTZMsg& body) {
            EXPECT_EQ(body.CreateAbsoluteMove(), 0);
            return NLX_MessageSequenceOnvifPositionListSet::FillAbsoluteMove(camera, list,
                                                                             *body.AbsoluteMove());
        });
    }
    static uint32_t Negative(int32_t v) { return static_cast<uint32_t>(v); }
};

TEST_F(OnvifPositionListTest, StopsAndSpeedsGoInOneContinuousMove) {
    // pan at half speed: tilt stops with it; no spaces, no Timeout
    EXPECT_NE(Continuous({0, 4, 32767, 0})
                  .find("<ContinuousMove xmlns=\"http://www.onvif.org/ver10/ptz/wsdl\">"
                        "<ProfileToken></ProfileToken><Velocity>"
                        "<PanTilt xmlns=\"http://www.onvif.org/ver10/schema\" x=\"0.499992\" "
                        "y=\"0.000000\"></PanTilt></Velocity></ContinuousMove>"),
              std::string::npos)
        << Continuous({0, 4, 32767, 0});
    const std::string zoom = Continuous({2, 4, 65535, 0, 1, 4, Negative(-65535), 0});
    EXPECT_NE(zoom.find("x=\"0.000000\" y=\"-1.000000\""), std::string::npos) << zoom;
    EXPECT_NE(zoom.find("<Zoom xmlns=\"http://www.onvif.org/ver10/schema\" x=\"1.000000\">"),
              std::string::npos)
        << zoom;
    EXPECT_EQ(zoom.find("Timeout"), std::string::npos) << zoom;
    EXPECT_EQ(zoom.find("space"), std::string::npos) << zoom;
    const std::string stopZoom = Continuous({2, 1, 0, 0});
    EXPECT_EQ(stopZoom.find("PanTilt"), std::string::npos) << stopZoom;
    EXPECT_NE(stopZoom.find("<Zoom xmlns=\"http://www.onvif.org/ver10/schema\" x=\"0.000000\">"),
              std::string::npos)
        << stopZoom;
    // moves to positions and other axes ask for no continuous move
    EXPECT_EQ(Continuous({0, 3, 0, 100, 3, 4, 100, 0}), "");
}

TEST_F(OnvifPositionListTest, PositionsMoveTheCameraAndGoInOneAbsoluteMove) {
    camera.SetZoomPosition(100, false);
    const std::string zoom = Absolute({2, 3, 0, 1000});
    EXPECT_NE(zoom.find("<AbsoluteMove xmlns=\"http://www.onvif.org/ver10/ptz/wsdl\">"
                        "<ProfileToken></ProfileToken><Destination>"
                        "<Zoom xmlns=\"http://www.onvif.org/ver10/schema\" x=\"0.310345\">"
                        "</Zoom></Destination></AbsoluteMove>"),
              std::string::npos)
        << zoom;
    EXPECT_EQ(camera.GetAxisPosition(NLX_CameraParameters::kZoom), 1000);

    // relative tilt runs the other way below the horizon
    const struct {
        int32_t tilt;
        int32_t after;
    } tilts[] = {{1000, 1500}, {20000, 19500}, {30000, 30500}};
    for (const auto& t : tilts) {
        camera.SetTiltPosition(t.tilt, false);
        camera.SetPanPosition(18000, false);
        const std::string body = Absolute({1, 2, Negative(-1), 500});
        EXPECT_EQ(camera.GetTiltPosition(), t.after) << t.tilt;
        EXPECT_EQ(camera.GetPanPosition(), 18000);
        EXPECT_NE(body.find("<PanTilt xmlns=\"http://www.onvif.org/ver10/schema\" x=\"0."),
                  std::string::npos)
            << body;
        EXPECT_EQ(body.find("<Zoom"), std::string::npos) << body;
    }

    // a zoom target is kept within the magnification range
    camera.SetZoomPosition(2800, false);
    EXPECT_NE(Absolute({2, 2, 1, 1000}).find("x=\"1.000000\""), std::string::npos);
    EXPECT_EQ(camera.GetAxisPosition(NLX_CameraParameters::kZoom), 3000);
    EXPECT_NE(Absolute({2, 3, 0, 0}).find("x=\"0.000000\""), std::string::npos);
    EXPECT_EQ(camera.GetAxisPosition(NLX_CameraParameters::kZoom), 100);

    // a step of nothing, and the continuous commands, move nothing
    EXPECT_EQ(Absolute({0, 5, 1, 0, 2, 5, 1, 0}), "");
    EXPECT_EQ(Absolute({0, 4, 100, 0, 2, 1, 0, 0}), "");
}

// The message rows of protocol 12 through the factory, the sequence rows
// through the sequence factory (the learn tests take over its slot).
TEST_F(OnvifPositionListTest, TheFactoriesMakeTheClassesOfProtocol12) {
    const std::pair<int32_t, const std::type_info*> messages[] = {
        {37, &typeid(NLX_MessageOnvif)},
        {128, &typeid(NLX_MessageOnvif)},
        {0x20003, &typeid(NLX_MessageOnvif)},
    };
    for (const auto& [id, type] : messages) {
        NLX_Message* message = nullptr;
        ASSERT_EQ(NLX_CreateMessage(&camera, NLX_PROTOCOL_ONVIF, id, message), NLX_STATUS_OK) << id;
        EXPECT_EQ(typeid(*message), *type) << id;
        message->Release();
    }
    const std::pair<int32_t, const std::type_info*> sequences[] = {
        {16, &typeid(NLX_MessageSequenceOnvifModelGet)},
        {17, &typeid(NLX_MessageSequenceOnvifDefaultsGet)},
        {18, &typeid(NLX_MessageSequenceOnvifPropertiesGet)},
        {112, &typeid(NLX_MessageSequenceOnvifPositionListSet)},
        {113, &typeid(NLX_MessageSequencePositionWaitComplete)},
        {130, &typeid(NLX_MessageSequenceOnvifPresetNameSet)},
    };
    for (const auto& [id, type] : sequences) {
        NLX_Message* message = nullptr;
        ASSERT_EQ(NLX_CreateMessageSequenceOnvif(id, message), NLX_STATUS_OK) << id;
        EXPECT_EQ(typeid(*message), *type) << id;
        message->Release();
    }
    log.ExpectErrors();
    NLX_Message* message = nullptr;
    EXPECT_EQ(NLX_CreateMessageSequenceOnvif(37, message), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(message, nullptr);
}

// The trace of a sent request shows the head as HTTP masks it and the body
// with its secret members masked; the bytes sent are unchanged.
TEST_F(MessageOnvifTest, TheTrafficDumpMasksSecretsAndTheAuthorization) {
    NLX_CredentialsContext context{"onvif", NLX_Guid{}};
    auto account = std::make_unique<NLX_User>();
    ASSERT_EQ(account->SetUserName("admin"), NLX_STATUS_OK);
    ASSERT_EQ(account->SetPassword("s3cret", context), NLX_STATUS_OK);
    camera.GetLinkParams()->SetHttpUser(std::move(account), context);
    auto m = Message(NLX_MSG_ONVIF_DEVICE);
    ASSERT_EQ(m->SetBodyKind(NLX_ONVIF_BODY_KIND_DEVICE), NLX_STATUS_OK);
    ASSERT_EQ(m->GetDeviceBody()->CreateCreateUsers(), NLX_STATUS_OK);
    auto user = std::make_unique<NLX_OnvifUser>();
    user->Username = L"operator";
    user->Password = L"hunter2";
    user->UserLevel = 1;
    m->GetDeviceBody()->CreateUsers()->User.push_back(std::move(user));
    ASSERT_EQ(m->GenerateRawSendBuffer(), NLX_STATUS_OK);
    const std::string sent = Sent(*m);
    EXPECT_NE(sent.find(">hunter2</Password>"), std::string::npos) << sent;
    EXPECT_NE(sent.find("Authorization: Basic YWRtaW46czNjcmV0\r\n"), std::string::npos);
    EXPECT_TRUE(log.Contains(L"HTTP Basic credentials are sent without encryption"));

    std::wstring dump;
    m->AppendTrafficDump(m->GetRawBuffer(), m->GetRawLength(), true, true, dump);
    EXPECT_EQ(dump.find(L"hunter2"), std::wstring::npos) << nlx_test::Narrow(dump);
    EXPECT_EQ(dump.find(L"YWRtaW46czNjcmV0"), std::wstring::npos) << nlx_test::Narrow(dump);
    EXPECT_NE(dump.find(L"operator"), std::wstring::npos) << nlx_test::Narrow(dump);
    EXPECT_NE(dump.find(L"*****"), std::wstring::npos) << nlx_test::Narrow(dump);
}

// A received body is dumped as it came, with the content of its secret
// elements masked however the pieces cut it; the value itself is kept.
TEST_F(MessageOnvifTest, TheDumpOfAReceivedBodyMasksItsSecrets) {
    const std::string reply = HttpReply(
        "<env:Envelope xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\"><env:Body>"
        "<GetRemoteUserResponse xmlns=\"http://www.onvif.org/ver10/device/wsdl\"><RemoteUser>"
        "<tt:Username xmlns:tt=\"http://www.onvif.org/ver10/schema\">remote</tt:Username>"
        "<tt:Password xmlns:tt=\"http://www.onvif.org/ver10/schema\">hunter2</tt:Password>"
        "<tt:UseDerivedPassword xmlns:tt=\"http://www.onvif.org/ver10/schema\">false"
        "</tt:UseDerivedPassword></RemoteUser></GetRemoteUserResponse></env:Body>"
        "</env:Envelope>");
    auto m = Message(NLX_MSG_ONVIF_DEVICE);
    ASSERT_EQ(m->SetBodyKind(NLX_ONVIF_BODY_KIND_DEVICE), NLX_STATUS_OK);
    ASSERT_EQ(m->GetDeviceBody()->CreateGetRemoteUser(), NLX_STATUS_OK);
    const size_t cuts[] = {reply.find("\r\n\r\n") + 10, reply.find("hunter2") + 3,
                           reply.find("</tt:Password") + 4};
    for (size_t cut : cuts) {
        ASSERT_EQ(m->GenerateRawSendBuffer(), NLX_STATUS_OK);  // each read starts anew
        std::wstring dump;
        m->AppendTrafficDump(reinterpret_cast<const uint8_t*>(reply.data()),
                             static_cast<uint32_t>(cut), true, false, dump);
        m->AppendTrafficDump(reinterpret_cast<const uint8_t*>(reply.data()) + cut,
                             static_cast<uint32_t>(reply.size() - cut), true, false, dump);
        const std::string text = nlx_test::Narrow(dump);
        EXPECT_EQ(text.find("hunter2"), std::string::npos) << cut << text;
        EXPECT_EQ(text.find("hun"), std::string::npos) << cut << text;
        EXPECT_NE(text.find("schema\">*****</tt:Password><tt:UseDerivedPassword"),
                  std::string::npos)
            << cut << text;
        EXPECT_NE(text.find(">remote</tt:Username>"), std::string::npos) << text;
        EXPECT_NE(text.find("Content-Type"), std::string::npos) << text;
    }

    m->SetRawBuffer(reply.data(), static_cast<uint32_t>(reply.size()));
    ASSERT_EQ(m->ParseRawReadBufferForAResponse(), NLX_STATUS_OK);
    ASSERT_EQ(m->GetStatus(), NLX_STATUS_OK);
    const auto* user = m->GetDeviceBody()->GetRemoteUserResponse();
    ASSERT_TRUE(user && user->RemoteUser);
    EXPECT_EQ(user->RemoteUser->Password, L"hunter2");
}

// The start-up list registers the element classes and their tables.
TEST(OnvifStartUpTest, TheProtocolListRegistersTheElementClasses) {
    EXPECT_NE(NLX_OnvifFindClass(L"NLX_OnvifDeviceMsgUserCredential"), nullptr);
    bool listed = false;
    for (const NLX_SoapNameTable& t : NLX_SoapNameTables())
        listed = listed || t.table == NLX_TokenOnvifPTZMsg::Table();
    EXPECT_TRUE(listed);
}

// A token the defaults get found goes into the PTZ request unless the
// request has its own; other services' requests carry none.
TEST_F(MessageOnvifTest, PtzRequestsCarryTheProfileToken) {
    camera.GetLinkParams()->SetOnvifProfileToken(L"main_stream");
    auto status = Message(NLX_MESSID_PAN_POSITION_GET);
    ASSERT_EQ(status->GenerateRawSendBuffer(), NLX_STATUS_OK);
    EXPECT_NE(Sent(*status).find("<ProfileToken>main_stream</ProfileToken>"), std::string::npos);

    auto own = Message(NLX_MSG_ONVIF_PTZ);
    ASSERT_EQ(own->SetBodyKind(NLX_ONVIF_BODY_KIND_PTZ), NLX_STATUS_OK);
    ASSERT_EQ(own->GetPtzBody()->CreateGotoPreset(), NLX_STATUS_OK);
    own->GetPtzBody()->GotoPreset()->ProfileToken = L"other";
    own->GetPtzBody()->GotoPreset()->PresetNamePresent = false;
    ASSERT_EQ(own->GenerateRawSendBuffer(), NLX_STATUS_OK);
    EXPECT_NE(Sent(*own).find("<ProfileToken>other</ProfileToken>"), std::string::npos);
}

// An HTTP error is never success, even for a request that reads nothing:
// 401 gives 252, a SOAP fault in the error's body 2000, anything else 302.
TEST_F(MessageOnvifTest, HttpErrorsFailTheRequest) {
    const std::string fault =
        "<env:Envelope xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\"><env:Body>"
        "<env:Fault><env:Code><env:Value>env:Sender</env:Value></env:Code><env:Reason>"
        "<env:Text xml:lang=\"en\">No such preset</env:Text></env:Reason></env:Fault>"
        "</env:Body></env:Envelope>";
    const struct {
        std::string head;
        std::string body;
        NLX_Status status;
    } cases[] = {
        {"HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"x\"\r\n", "",
         NLX_STATUS_AUTHORIZATION_FAILED},
        {"HTTP/1.1 500 Internal Server Error\r\nContent-Type: application/soap+xml\r\n", fault,
         NLX_STATUS_SOAP_FAULT},
        {"HTTP/1.1 503 Service Unavailable\r\n", "", NLX_STATUS_COM_CAMERA_RETURNED_ERROR},
        {"HTTP/1.1 200 OK\r\n", "", NLX_STATUS_OK},
    };
    log.ExpectErrors();
    for (const auto& c : cases) {
        auto m = Message(NLX_MESSID_PRESET_GOTO, {2});
        const std::string reply =
            c.head + "Content-Length: " + std::to_string(c.body.size()) + "\r\n\r\n" + c.body;
        m->SetRawBuffer(reply.data(), static_cast<uint32_t>(reply.size()));
        EXPECT_EQ(m->ParseRawReadBufferForAResponse(), NLX_STATUS_OK) << c.head;
        EXPECT_EQ(m->GetStatus(), c.status) << c.head;
    }
}

}  // namespace
