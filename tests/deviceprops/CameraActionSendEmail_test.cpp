#include "deviceprops/CameraActionSendEmail.h"

#include <gtest/gtest.h>

#include "CompactXml.h"
#include "support/LogCapture.h"
#include "xml/TokenTables.h"

namespace {

class CameraActionSendEmailTest : public nlx_test::LogTest {};

std::string Write(const NLX_CameraAction& action) {
    NLX_XmlWriter writer;
    std::string out;
    writer.Open(&out, NLX_XML_FORM_BARE, L"");
    EXPECT_EQ(action.Write(writer), 0);
    writer.Close();
    return nlx_test::CompactXml(out);
}

// Reads the text as an action list, through the kinds' factory.
NLX_Status ReadList(NLX_CameraActionList& list, const std::string& text) {
    NLX_XmlReader reader;
    NLX_Status status = reader.Open(text, NLX_XML_FORM_STANDARD);
    NLX_TokenCameraActionList token;
    if (status == 0)
        status = token.ReadNext(reader);
    return status == 0 ? list.Read(reader, token) : status;
}

NLX_Status ReadInto(NLX_CameraActionSendEmail& action, const std::string& text) {
    NLX_XmlReader reader;
    NLX_Status status = reader.Open(text, NLX_XML_FORM_STANDARD);
    NLX_TokenCameraActionSendEmail token;
    if (status == 0)
        status = token.ReadNext(reader);
    return status == 0 ? action.Read(reader, token) : status;
}

NLX_EmailTexts Fields(const NLX_CameraAction& action) {
    NLX_EmailTexts texts;
    static_cast<const NLX_CameraActionSendEmail&>(action).GetFields(texts);
    return texts;
}

TEST_F(CameraActionSendEmailTest, TextsRoundTripThroughAnActionList) {
    NLX_CameraActionSendEmail action;
    EXPECT_EQ(Fields(action), NLX_EmailTexts{});
    EXPECT_EQ(Write(action),
              "<sendemail><serverid></serverid><from></from><to></to><subject></subject>"
              "<message></message></sendemail>");

    const NLX_EmailTexts texts{L"Server1", L"cam@example.org", L"a@example.org, b@example.org",
                               L"Alarm on <$DeviceName$> & \u00e9", L"Line 1\nLine 2"};
    ASSERT_EQ(action.SetFields(texts.serverId, texts.from, texts.to, texts.subject, texts.message),
              0);
    NLX_CameraActionList list;
    list.Append(std::unique_ptr<NLX_CameraAction>(action.Clone()));
    const std::string xml = Write(list);
    EXPECT_NE(xml.find("<subject>Alarm on &lt;$DeviceName$&gt; &amp; "), std::string::npos) << xml;

    NLX_CameraActionList read;
    ASSERT_EQ(ReadList(read, xml), 0) << xml;
    ASSERT_EQ(read.GetCount(), 1u);
    const NLX_CameraAction& back = *read.GetActions().front();
    EXPECT_EQ(back.GetType(), NLX_CAMERA_ACTION_SEND_EMAIL);
    EXPECT_EQ(Fields(back), texts);
    EXPECT_EQ(Write(read), xml);
    EXPECT_EQ(NLX_CreateCameraAction(NLX_CAMERA_ACTION_SEND_EMAIL)->GetType(),
              NLX_CAMERA_ACTION_SEND_EMAIL);
}

TEST_F(CameraActionSendEmailTest, MissingChildrenKeepTheirTextAndStrayElementsFail) {
    log.ExpectErrors();
    NLX_CameraActionSendEmail action;
    action.SetFields(L"s", L"f", L"t", L"subject", L"m");
    ASSERT_EQ(ReadInto(action, "<sendemail><!-- c --><to>x@y</to><message/></sendemail>"), 0);
    EXPECT_EQ(Fields(action), (NLX_EmailTexts{L"s", L"f", L"x@y", L"subject", L""}));
    ASSERT_EQ(ReadInto(action, "<sendemail/>"), 0);
    EXPECT_EQ(Fields(action).to, L"x@y");

    for (const char* bad : {"<sendemail><sendemail/></sendemail>", "<sendemail><cc/></sendemail>",
                            "<sendemail><from>a<b/></from></sendemail>"}) {
        NLX_CameraActionSendEmail fresh;
        EXPECT_EQ(ReadInto(fresh, bad), NLX_STATUS_FILE_INVALID_FORMAT) << bad;
    }
}

TEST_F(CameraActionSendEmailTest, DescribeShowsTheTemplateAndCancelOnlyLogs) {
    NLX_CameraActionSendEmail action;
    action.SetFields(L"s", L"f", L"t", L"Motion at $Time$", L"m");
    std::wstring text = L"1: ";
    action.Describe(text, nullptr);
    EXPECT_EQ(text, L"1: Send an email with subject 'Motion at $Time$'");

    NLX_CameraActionParameters parameters;
    EXPECT_EQ(action.Cancel(parameters), 0);
    EXPECT_TRUE(log.Contains(L"Action - Cancelling sending email"));
    EXPECT_EQ(Fields(action).subject, L"Motion at $Time$");
}

}  // namespace
