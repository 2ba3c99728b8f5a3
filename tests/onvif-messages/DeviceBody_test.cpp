// The device body in whole SOAP documents: the exchanges the device protocol
// runs, and what a faulty or foreign reply does to the body.
#include <gtest/gtest.h>

#include "onvif-messages/OnvifMessageTestUtil.h"
#include "support/LogCapture.h"

namespace {

using nlx_test::Fixture;

// A response fixture without its XML declaration, inside a SOAP 1.2 envelope.
std::string Envelope(const std::string& body) {
    // The root binds env, tds and tt, so a body passed in may use these prefixes without declaring
    // them. Any other prefix, such as trt, has to be declared in the body itself.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
           "<env:Envelope xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\""
           " xmlns:tds=\"http://www.onvif.org/ver10/device/wsdl\""
           " xmlns:tt=\"http://www.onvif.org/ver10/schema\">\r\n <env:Body>\r\n" +
           body + "\r\n </env:Body>\r\n</env:Envelope>\r\n";
}

// An XML declaration is allowed only at the very start of a document, so the fixture's own is cut
// off up to and including its closing mark before the envelope goes around it. A fixture without
// one is used whole.
std::string Reply(const char* file) {
    std::string xml = Fixture(file);
    if (xml.compare(0, 5, "<?xml") == 0)
        xml.erase(0, xml.find("?>") + 2);
    return Envelope(xml);
}

class DeviceBodyTest : public nlx_test::LogTest {};

// A Create selects its request, which the envelope writes; the reply read
// into the same envelope lands in the slot after it, the request kept.
TEST_F(DeviceBodyTest, TheDeviceProtocolsExchangesRunThroughOneBody) {
    // The second round puts comments into the replies; every expected value stays the same.
    for (bool comments : {false, true}) {
        auto reply = [&](const char* file) {
            return comments ? nlx_test::WithComments(Reply(file)) : Reply(file);
        };
        NLX_SoapDocument document;
        auto owned = std::make_unique<NLX_SoapBodyOnvifDeviceMsg>();
        // Taken before the move: the envelope becomes the owner, but the object stays where it is,
        // so the reference remains good for as long as the document keeps this body.
        NLX_SoapBodyOnvifDeviceMsg& body = *owned;
        document.GetEnvelope().SetBody(std::move(owned));
        std::string xml;

        ASSERT_EQ(body.CreateGetCapabilities(), 0);
        body.GetCapabilities()->Category.push_back(0);  // "All"
        ASSERT_EQ(nlx_test::WriteDocument(document, xml), 0);
        // The category was pushed as the number 0 and has to leave as its name.
        EXPECT_NE(xml.find("<GetCapabilities xmlns=\"http://www.onvif.org/ver10/device/wsdl\">"
                           "<Category>All</Category></GetCapabilities>"),
                  std::string::npos)
            << xml;
        ASSERT_EQ(nlx_test::ReadDocument(document, reply("get-capabilities-response.xml")), 0);
        // A response sits one slot after its request. Slot 59 therefore answers a request in slot
        // 58, just as 5 below answers the GetDeviceInformation request in slot 4.
        EXPECT_EQ(body.Selected(), 59);
        ASSERT_NE(body.GetCapabilities(), nullptr);
        ASSERT_TRUE(body.GetCapabilitiesResponse() && body.GetCapabilitiesResponse()->Capabilities);
        const NLX_OnvifCapabilities& caps = *body.GetCapabilitiesResponse()->Capabilities;
        ASSERT_TRUE(caps.Device && caps.Media && caps.PTZ);
        EXPECT_EQ(caps.Device->XAddr, L"http://192.0.2.10/onvif/device_service");
        EXPECT_EQ(caps.Media->XAddr, L"http://192.0.2.10/onvif/media_service");
        EXPECT_EQ(caps.PTZ->XAddr, L"http://192.0.2.10/onvif/ptz_service");

        ASSERT_EQ(body.CreateGetDeviceInformation(), 0);
        // Emptied so that the search below cannot be satisfied by text of the previous request.
        xml.clear();
        ASSERT_EQ(nlx_test::WriteDocument(document, xml), 0);
        EXPECT_NE(xml.find("<GetDeviceInformation xmlns=\"http://www.onvif.org/ver10/device/"
                           "wsdl\"></GetDeviceInformation>"),
                  std::string::npos)
            << xml;
        ASSERT_EQ(nlx_test::ReadDocument(document, reply("get-device-information-response.xml")),
                  0);
        EXPECT_EQ(body.Selected(), 5);
        ASSERT_TRUE(body.GetDeviceInformation() && body.GetDeviceInformationResponse());
        EXPECT_EQ(body.GetDeviceInformationResponse()->Manufacturer, L"Example Cameras");
        EXPECT_EQ(body.GetDeviceInformationResponse()->Model, L"PTZ-3000 & Dome");
        EXPECT_EQ(body.GetDeviceInformationResponse()->FirmwareVersion, L"V5.7.3 build 241118");
        EXPECT_EQ(body.GetDeviceInformationResponse()->SerialNumber, L"EC3000-0042");

        ASSERT_EQ(body.CreateGetSystemDateAndTime(), 0);
        // The request was created but not written this time; reading a reply does not depend on
        // it.
        ASSERT_EQ(nlx_test::ReadDocument(document, reply("get-system-date-and-time-response.xml")),
                  0);
        EXPECT_EQ(body.Selected(), 9);
        ASSERT_TRUE(body.GetSystemDateAndTimeResponse() &&
                    body.GetSystemDateAndTimeResponse()->SystemDateAndTime);
        const NLX_OnvifSystemDateTime& clock =
            *body.GetSystemDateAndTimeResponse()->SystemDateAndTime;
        ASSERT_TRUE(clock.UTCDateTime && clock.UTCDateTime->Date && clock.UTCDateTime->Time);
        EXPECT_EQ(clock.UTCDateTime->Date->Year, 2026);
        EXPECT_EQ(clock.UTCDateTime->Date->Day, 31);
        EXPECT_EQ(clock.UTCDateTime->Time->Hour, 23);
        EXPECT_EQ(clock.UTCDateTime->Time->Second, 58);

        ASSERT_EQ(body.CreateGetNetworkInterfaces(), 0);
        ASSERT_EQ(nlx_test::ReadDocument(document, reply("get-network-interfaces-response.xml")),
                  0);
        EXPECT_EQ(body.Selected(), 81);
        ASSERT_TRUE(body.GetNetworkInterfaces() && body.GetNetworkInterfacesResponse());
        const auto& interfaces = body.GetNetworkInterfacesResponse()->NetworkInterfaces;
        ASSERT_EQ(interfaces.size(), 2u);
        EXPECT_EQ(interfaces[0]->token, L"eth0");
        EXPECT_EQ(interfaces[1]->token, L"wlan0");
        ASSERT_TRUE(interfaces[0]->Info && interfaces[0]->IPv4 && interfaces[0]->IPv4->Config);
        EXPECT_EQ(interfaces[0]->Info->HwAddress, L"00:1A:2B:3C:4D:5E");
        const NLX_OnvifIPv4Configuration& ipv4 = *interfaces[0]->IPv4->Config;
        EXPECT_TRUE(interfaces[0]->IPv4->Enabled);
        // The reply reports DHCP as off and still carries an address from DHCP. Both are kept as
        // read, so a caller has to look at the flag before choosing an address.
        EXPECT_FALSE(ipv4.DHCP);
        ASSERT_EQ(ipv4.Manual.size(), 1u);
        EXPECT_EQ(ipv4.Manual[0]->Address, L"192.0.2.10");
        EXPECT_EQ(ipv4.Manual[0]->PrefixLength, 24);
        ASSERT_TRUE(ipv4.FromDHCP);
        EXPECT_EQ(ipv4.FromDHCP->Address, L"198.51.100.23");
        // every exchange's request is still in its slot
        EXPECT_TRUE(body.GetCapabilities() && body.GetDeviceInformation() &&
                    body.GetSystemDateAndTime());
    }
}

// The callers check both: the slot they expect and the member inside it.
TEST_F(DeviceBodyTest, AnotherOrAnEmptyResponseLeavesTheCallerNull) {
    NLX_SoapDocument document;
    NLX_SoapBodyOnvifDeviceMsg* body = nullptr;
    // Hands back a pointer to the document's body. The later ReadDocument calls read into that
    // same body, which is why the pointer is still used after them.
    ASSERT_EQ(nlx_test::ReadBody(document, Reply("get-device-information-response.xml"), body), 0);
    // The reply filled its own slot, and the one asked for here is a null pointer, not an empty
    // object.
    EXPECT_EQ(body->GetCapabilitiesResponse(), nullptr);
    ASSERT_EQ(nlx_test::ReadDocument(document, Envelope("<tds:GetSystemDateAndTimeResponse/>")), 0);
    // An empty element does create the response object; what stays null is the member inside it. A
    // caller that checks the slot alone would go on to dereference null.
    ASSERT_NE(body->GetSystemDateAndTimeResponse(), nullptr);
    EXPECT_FALSE(body->GetSystemDateAndTimeResponse()->SystemDateAndTime);
    // a second reply of the same element starts a new object
    ASSERT_EQ(nlx_test::ReadDocument(document, Reply("get-services-response.xml")), 0);
    ASSERT_EQ(nlx_test::ReadDocument(document, Reply("get-services-response.xml")), 0);
    ASSERT_NE(body->GetServicesResponse(), nullptr);
    // One reply holds three services. Had the second been read into the first one's object, the
    // list would hold 3 + 3 = 6.
    EXPECT_EQ(body->GetServicesResponse()->Service.size(), 3u);
}

// Nothing the body does not know is read into it: slots and selection stay
// as the request left them.
TEST_F(DeviceBodyTest, ForeignEmptyAndFailedRepliesLeaveTheBody) {
    log.ExpectErrors();
    const std::string fault =
        "<env:Fault><env:Code><env:Value>env:Sender</env:Value><env:Subcode>"
        "<env:Value xmlns:ter=\"http://www.onvif.org/ver10/error\">ter:NotAuthorized</env:Value>"
        "</env:Subcode></env:Code><env:Reason><env:Text xml:lang=\"en\">Sender not authorized"
        "</env:Text></env:Reason></env:Fault>";
    const std::string emptyBody =
        "<env:Envelope xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\"><env:Body/>"
        "</env:Envelope>";
    struct Case {
        std::string xml;
        NLX_Status status;
    };
    // The second case has a local name the body knows, but under ver20 and not ver10, so the
    // namespace counts as much as the name. An empty Body is refused with the same status whether
    // it holds white space or is a single closed tag. The last case breaks off inside the Body and
    // gives the end-of-file status.
    const Case cases[] = {
        {Envelope("<trt:GetProfilesResponse xmlns:trt=\"http://www.onvif.org/ver10/media/"
                  "wsdl\"/>"),
         NLX_STATUS_SOAP_INVALID_METHOD},
        {Envelope("<p:GetDeviceInformationResponse xmlns:p=\"http://www.onvif.org/ver20/device/"
                  "wsdl\"/>"),
         NLX_STATUS_SOAP_INVALID_METHOD},
        {Envelope(""), NLX_STATUS_SOAP_INVALID_METHOD},
        {emptyBody, NLX_STATUS_SOAP_INVALID_METHOD},
        {Envelope(fault), NLX_STATUS_SOAP_FAULT},
        {"<env:Envelope xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\"><env:Body>",
         NLX_STATUS_FILE_END_OF_FILE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        NLX_SoapDocument document;
        auto owned = std::make_unique<NLX_SoapBodyOnvifDeviceMsg>();
        NLX_SoapBodyOnvifDeviceMsg& body = *owned;
        // The request is made first, so there is a selection and a filled slot that a bad reply
        // could disturb.
        ASSERT_EQ(body.CreateGetDeviceInformation(), 0);
        document.GetEnvelope().SetBody(std::move(owned));
        EXPECT_EQ(nlx_test::ReadDocument(document, c.xml), c.status);
        // Slot 4 is the request's. A failed read must not move the selection on to the response in
        // slot 5.
        EXPECT_EQ(body.Selected(), 4);
        EXPECT_NE(body.GetDeviceInformation(), nullptr);
        EXPECT_EQ(body.GetDeviceInformationResponse(), nullptr);
        // A fault object exists in the fault case and in no other, so callers can tell a refusal
        // by the device from a reply that could not be understood.
        EXPECT_EQ(body.Fault() != nullptr, c.status == NLX_STATUS_SOAP_FAULT);
    }
    // The entry is put together from the code, the subcode and the reason. The prefixes are
    // dropped: env:Sender becomes Sender and ter:NotAuthorized becomes NotAuthorized.
    EXPECT_TRUE(log.Contains(L"Sender NotAuthorized: Sender not authorized"));
}

// Reading fails at the unknown Extra, but the response stays selected and keeps the two interfaces
// read before it. A filled slot is thus no proof of a good reply; the status has to be checked
// first.
TEST_F(DeviceBodyTest, AFailingElementStaysSelectedInItsSlot) {
    log.ExpectErrors();
    NLX_SoapDocument document;
    NLX_SoapBodyOnvifDeviceMsg* body = nullptr;
    EXPECT_EQ(nlx_test::ReadBody(document,
                                 Envelope("<tds:GetNetworkInterfacesResponse>"
                                          "<tds:NetworkInterfaces token=\"eth0\"/>"
                                          "<tds:NetworkInterfaces token=\"eth1\"/><tds:Extra/>"
                                          "</tds:GetNetworkInterfacesResponse>"),
                                 body),
              NLX_STATUS_FILE_INVALID_FORMAT);
    EXPECT_EQ(body->Selected(), 81);
    ASSERT_NE(body->GetNetworkInterfacesResponse(), nullptr);
    EXPECT_EQ(body->GetNetworkInterfacesResponse()->NetworkInterfaces.size(), 2u);
}

// Every slot filled, some twice, then the body destroyed: each element is
// deleted once (the sanitizer build reports a double or missing delete).
TEST_F(DeviceBodyTest, EverySlotIsFilledAfreshAndDeletedOnce) {
    log.ExpectErrors();
    auto body = std::make_unique<NLX_SoapBodyOnvifDeviceMsg>();
    ASSERT_EQ(body->SlotCount(), 180u);
    // The valid indexes run from 0 to 179. Each Create both fills its slot and selects it.
    for (int32_t i = 0; i < 180; ++i) {
        ASSERT_EQ(body->Create(i), 0);
        ASSERT_NE(body->Slot(i), nullptr);
        EXPECT_EQ(body->Selected(), i);
    }
    // Marks the object now in the slot. The empty list after the next Create shows that a new
    // object took its place and the old one was not reused.
    body->GetCapabilities()->Category.push_back(0);
    ASSERT_EQ(body->CreateGetCapabilities(), 0);
    ASSERT_NE(body->GetCapabilities(), nullptr);
    EXPECT_TRUE(body->GetCapabilities()->Category.empty());
    ASSERT_EQ(body->CreateGetServices(), 0);
    EXPECT_EQ(body->Selected(), 0);
    // a Create that finds no memory keeps the earlier selection
    NLX_OnvifFailCreation(&NLX_OnvifDeviceMsgGetUsers::kInfo);
    // The failure is set for one class by its type information, so creating other elements would
    // still succeed.
    EXPECT_EQ(body->CreateGetUsers(), NLX_STATUS_MALLOC_FAILED);
    // Lifts the forced failure again, so that it does not reach into later tests.
    NLX_OnvifFailCreation(nullptr);
    // The loop above had filled this slot. A failed Create still gives up the earlier element, so
    // the slot is null afterwards and pointers taken from it before are no longer valid.
    EXPECT_EQ(body->GetUsers(), nullptr);
    // Slot 0 is the GetServices request, created just before the failure.
    EXPECT_EQ(body->Selected(), 0);
    body.reset();
}

}  // namespace
