// The PTZ and notification-consumer bodies in whole SOAP documents.
#include <gtest/gtest.h>

#include "onvif-messages/OnvifMessageTestUtil.h"
#include "support/LogCapture.h"

namespace {

using nlx_test::Fixture;
using nlx_test::PtzEnvelope;
using nlx_test::ReadBody;

// Only the first occurrence of the namespace is replaced, and the text must contain one: with
// none, find gives npos and replace throws std::out_of_range.
std::string Ver20(std::string xml) {
    const std::string ver10 = "http://www.onvif.org/ver10/ptz/wsdl";
    xml.replace(xml.find(ver10), ver10.size(), "http://www.onvif.org/ver20/ptz/wsdl");
    return xml;
}

// The body moves into a document that lives only for this call, so a raw pointer or reference into
// it dangles once WriteBody returns. The write status is handed back only when the caller passes a
// pointer for it; otherwise the returned text is all the caller has to judge by.
std::string WriteBody(std::unique_ptr<NLX_SoapBody> body, NLX_Status* status = nullptr) {
    NLX_SoapDocument document;
    document.GetEnvelope().SetBody(std::move(body));
    std::string xml;
    NLX_Status result = nlx_test::WriteDocument(document, xml);
    if (status != nullptr)
        *status = result;
    return xml;
}

// Tests that provoke failures call log.ExpectErrors() before the first failing call.
class PtzBodyTest : public nlx_test::LogTest {};

TEST_F(PtzBodyTest, TheSelectedElementIsWritten) {
    auto body = std::make_unique<NLX_SoapBodyOnvifPTZMsg>();
    // This reference keeps the body reachable by its own type until WriteBody takes ownership
    // below, and must not be used after that.
    NLX_SoapBodyOnvifPTZMsg& ptz = *body;
    EXPECT_EQ(ptz.Selected(), NLX_ONVIF_BODY_NONE);
    ASSERT_EQ(ptz.CreateGotoPreset(), 0);
    NLX_OnvifPTZMsgGotoPreset* first = ptz.GotoPreset();
    ASSERT_NE(first, nullptr);
    // Creating the same method twice must succeed and leave the slot filled. The pointer taken
    // from the first call is not used again, as nothing here promises that the object is still the
    // same one.
    ASSERT_EQ(ptz.CreateGotoPreset(), 0);
    EXPECT_NE(ptz.GotoPreset(), nullptr);
    ptz.GotoPreset()->ProfileToken = L"prof0";
    // Selecting another method does not empty the earlier slot: GotoPreset stays non-null while
    // the selection moves to 12. A filled slot therefore does not tell which method is the current
    // one.
    ASSERT_EQ(ptz.CreateGetStatus(), 0);
    ptz.GetStatus()->ProfileToken = L"prof0";
    EXPECT_NE(ptz.GotoPreset(), nullptr);
    EXPECT_EQ(ptz.Selected(), 12);
    const std::string xml = WriteBody(std::move(body));
    EXPECT_NE(xml.find("<GetStatus xmlns=\"http://www.onvif.org/ver10/ptz/wsdl\"><ProfileToken>"
                       "prof0</ProfileToken></GetStatus>"),
              std::string::npos)
        << xml;
    // The GotoPreset object still exists and holds a token, so its absence here shows that writing
    // goes by the selection and not by which slots are filled.
    EXPECT_EQ(xml.find("GotoPreset"), std::string::npos);
    // a new body writes an empty Body
    NLX_Status status = -1;
    // The status starts at -1, so the 0 expected below can only come from the write itself: having
    // no selection is not an error.
    const std::string empty = WriteBody(std::make_unique<NLX_SoapBodyOnvifPTZMsg>(), &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(empty.find("ver10/ptz"), std::string::npos) << empty;
}

TEST_F(PtzBodyTest, ResponsesReadIntoTheirSlots) {
    // Both passes hold the same expectations, so what WithComments does to a fixture must not
    // change any value read from it.
    for (bool comments : {false, true}) {
        auto text = [&](const char* file) {
            return comments ? nlx_test::WithComments(Fixture(file)) : Fixture(file);
        };
        NLX_SoapDocument document;
        NLX_SoapBodyOnvifPTZMsg* body = nullptr;
        ASSERT_EQ(ReadBody(document, text("get-status-response.xml"), body), 0);
        // The response has a number of its own, 13, next to the 12 of its GetStatus request.
        EXPECT_EQ(body->Selected(), 13);
        ASSERT_TRUE(body->GetStatusResponse() && body->GetStatusResponse()->PTZStatus);
        // This refers into the first reply's objects, so every check on it comes before the same
        // document reads the second reply.
        const NLX_OnvifPTZStatus& status = *body->GetStatusResponse()->PTZStatus;
        ASSERT_TRUE(status.Position && status.Position->PanTilt && status.Position->Zoom);
        EXPECT_FLOAT_EQ(status.Position->PanTilt->x, 0.25f);
        EXPECT_FLOAT_EQ(status.Position->PanTilt->y, -0.5f);
        EXPECT_FLOAT_EQ(status.Position->Zoom->x, 0.125f);
        ASSERT_TRUE(status.MoveStatus);
        EXPECT_EQ(status.MoveStatus->PanTilt, 1);
        EXPECT_EQ(status.UtcTime.year, 2026);
        EXPECT_EQ(status.UtcTime.second, 7);

        // The document is reused, and body is set again by this call; earlier pointers into the
        // body are not carried over.
        ASSERT_EQ(ReadBody(document, text("get-presets-response.xml"), body), 0);
        ASSERT_TRUE(body->GetPresetsResponse());
        const auto& presets = body->GetPresetsResponse()->PTZPreset;
        ASSERT_EQ(presets.size(), 2u);
        // Presets keep document order, so index 0 is the first PTZPreset of the reply.
        EXPECT_EQ(presets[0]->Name, L"Gate");
        EXPECT_EQ(presets[1]->token, L"2");
    }
}

// Elements of the published ver20 service, an empty Body and elements of
// other services are no method of this body; slots and selection stay.
TEST_F(PtzBodyTest, ForeignElementsAreNoMethod) {
    log.ExpectErrors();
    const std::string cases[] = {
        Ver20(Fixture("get-status-response.xml")),
        Ver20(Fixture("get-presets-response.xml")),
        PtzEnvelope(""),
        PtzEnvelope("<tds:GetServicesResponse xmlns:tds=\"http://www.onvif.org/ver10/device/"
                    "wsdl\"/>"),
    };
    for (const std::string& xml : cases) {
        NLX_SoapDocument document;
        NLX_SoapBodyOnvifPTZMsg* body = nullptr;
        auto owned = std::make_unique<NLX_SoapBodyOnvifPTZMsg>();
        // Stop is selected beforehand so that a refused read has something to disturb; with a new
        // body, an unchanged selection would prove little.
        ASSERT_EQ(owned->CreateStop(), 0);
        // The raw pointer has to be taken before the move, since owned is null afterwards. It
        // stays usable because the document now owns the same object.
        body = owned.get();
        document.GetEnvelope().SetBody(std::move(owned));
        EXPECT_EQ(nlx_test::ReadDocument(document, xml), NLX_STATUS_SOAP_INVALID_METHOD) << xml;
        // 36 is the number CreateStop selected; a read that cleared or replaced the selection
        // would change it.
        EXPECT_EQ(body->Selected(), 36);
        EXPECT_NE(body->Stop(), nullptr);
    }
}

// A device's refusal reads as a fault the caller can see, not as an unknown
// method; the log names its code, subcode and reason.
TEST_F(PtzBodyTest, AFaultIsKeptAndLogged) {
    log.ExpectErrors();
    // The text uses the env prefix without declaring it, so the envelope around it must. The ter
    // prefix occurs only inside a value and is declared on that very element.
    const std::string fault =
        "<env:Fault><env:Code><env:Value>env:Sender</env:Value><env:Subcode>"
        "<env:Value xmlns:ter=\"http://www.onvif.org/ver10/error\">ter:NotAuthorized</env:Value>"
        "</env:Subcode></env:Code><env:Reason><env:Text xml:lang=\"en\">Sender not authorized"
        "</env:Text></env:Reason></env:Fault>";
    NLX_SoapDocument document;
    NLX_SoapBodyOnvifPTZMsg* body = nullptr;
    // The comment in front puts a node before the fault, which the reader has to step over to find
    // the Fault element.
    EXPECT_EQ(ReadBody(document, PtzEnvelope("<!-- refused -->" + fault), body),
              NLX_STATUS_SOAP_FAULT);
    ASSERT_NE(body->Fault(), nullptr);
    EXPECT_EQ(body->Fault()->code.value, NLX_SOAP_FAULT_CODE_SENDER);
    // A fault takes no method slot, so a caller has to ask Fault() as well as Selected().
    EXPECT_EQ(body->Selected(), NLX_ONVIF_BODY_NONE);
    // The subcode is logged without its prefix: ter:NotAuthorized becomes NotAuthorized.
    EXPECT_TRUE(log.Contains(L"Sender NotAuthorized: Sender not authorized"));
}

TEST_F(PtzBodyTest, AFailingElementStaysSelectedInItsSlot) {
    log.ExpectErrors();
    NLX_SoapDocument document;
    NLX_SoapBodyOnvifPTZMsg* body = nullptr;
    // PTZStatus comes first and is accepted; the unknown Extra after it makes the read fail.
    EXPECT_EQ(ReadBody(document,
                       PtzEnvelope("<tptz:GetStatusResponse><tptz:PTZStatus/><tptz:Extra/>"
                                   "</tptz:GetStatusResponse>"),
                       body),
              NLX_STATUS_FILE_INVALID_FORMAT);
    // What was read before the failure is kept, so a filled slot does not mean a complete message.
    // Callers must go by the returned status.
    EXPECT_EQ(body->Selected(), 13);
    ASSERT_NE(body->GetStatusResponse(), nullptr);
    EXPECT_TRUE(body->GetStatusResponse()->PTZStatus);
}

TEST_F(PtzBodyTest, NotificationsSelectTheirSlot) {
    NLX_SoapDocument document;
    NLX_SoapBodyNotificationConsumerBinding* body = nullptr;
    ASSERT_EQ(ReadBody(document,
                       PtzEnvelope("<wsnt:Notify xmlns:wsnt=\"http://docs.oasis-open.org/wsn/b-2\">"
                                   "<wsnt:NotificationMessage><wsnt:Message/>"
                                   "</wsnt:NotificationMessage></wsnt:Notify>"),
                       body),
              0);
    // Zero is a real selection in this body, so Selected() must be compared with
    // NLX_ONVIF_BODY_NONE and not tested as true or false.
    EXPECT_EQ(body->Selected(), 0);
    ASSERT_NE(body->Notify(), nullptr);
    EXPECT_EQ(body->Notify()->notificationMessage.size(), 1u);
    auto written = std::make_unique<NLX_SoapBodyNotificationConsumerBinding>();
    ASSERT_EQ(written->CreateNotify(), 0);
    EXPECT_NE(WriteBody(std::move(written)).find("http://docs.oasis-open.org/wsn/b-2"),
              std::string::npos);
}

// A Create that finds no memory keeps the earlier selection; a selected
// slot left empty is never written as if it had been.
TEST_F(PtzBodyTest, AnEmptySelectedSlotWritesNothing) {
    log.ExpectErrors();
    auto body = std::make_unique<NLX_SoapBodyOnvifPTZMsg>();
    ASSERT_EQ(body->CreateGetStatus(), 0);
    // From here on, creating a Stop object fails as if memory had run out, while other types can
    // still be created.
    NLX_OnvifFailCreation(&NLX_OnvifPTZMsgStop::kInfo);
    EXPECT_EQ(body->CreateStop(), NLX_STATUS_MALLOC_FAILED);
    EXPECT_EQ(body->Selected(), 12);
    EXPECT_EQ(body->Stop(), nullptr);
    // Now the selected method itself fails to be created again. Its old object is gone afterwards
    // but the selection stays at 12, which is the state the write below needs.
    NLX_OnvifFailCreation(&NLX_OnvifPTZMsgGetStatus::kInfo);
    EXPECT_EQ(body->CreateGetStatus(), NLX_STATUS_MALLOC_FAILED);
    // The forced failure is set outside this test's own objects, so it is lifted here to keep it
    // from reaching later creations.
    NLX_OnvifFailCreation(nullptr);
    EXPECT_EQ(body->Selected(), 12);
    EXPECT_EQ(body->GetStatus(), nullptr);
    NLX_XmlWriter writer;
    std::string xml;
    // The body is written straight to a writer, without a document, so that xml can hold nothing
    // but what the body itself put out.
    ASSERT_EQ(writer.Open(&xml, NLX_XML_FORM_BARE, L""), 0);
    EXPECT_EQ(body->Write(writer), NLX_STATUS_INVALID_CALL);
    // Closing comes before the comparison, so the empty string is the finished output.
    writer.Close();
    EXPECT_EQ(xml, "");
    // Three entries match the three failing calls: CreateStop, the second CreateGetStatus and
    // Write.
    EXPECT_EQ(log.EntriesOfType(NLX_LOG_ABORT).size(), 3u);
}

}  // namespace
