#include "deviceprops/CameraActionSendEmail.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include "CompactXml.h"
#include "MailEnvironment.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "xml/TokenTables.h"

namespace {

class CameraActionSendEmailTest : public nlx_test::LogTest {};

std::string WriteRaw(const NLX_CameraAction& action) {
    NLX_XmlWriter writer;
    std::string out;
    writer.Open(&out, NLX_XML_FORM_BARE, L"");
    EXPECT_EQ(action.Write(writer), 0);
    writer.Close();
    return out;
}

std::string Write(const NLX_CameraAction& action) {
    return nlx_test::CompactXml(WriteRaw(action));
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
    const std::string xml = WriteRaw(list);
    EXPECT_NE(xml.find("<subject>Alarm on &lt;$DeviceName$&gt; &amp; "), std::string::npos) << xml;

    NLX_CameraActionList read;
    ASSERT_EQ(ReadList(read, xml), 0) << xml;
    ASSERT_EQ(read.GetCount(), 1u);
    const NLX_CameraAction& back = *read.GetActions().front();
    EXPECT_EQ(back.GetType(), NLX_CAMERA_ACTION_SEND_EMAIL);
    EXPECT_EQ(Fields(back), texts);
    EXPECT_EQ(WriteRaw(read), xml);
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

class SendEmailHandOverTest : public nlx_test::LogTest {
  protected:
    SendEmailHandOverTest() : environment(folder.Path().string()) {}

    nlx_test::TempFolder folder;
    nlx_test::MailEnvironment environment;
};

// Host, user name and password end up as lines of the client's settings:
// a line break or another control character in them is refused, as is text
// that is not 7-bit, before any file is made; the password is never logged.
TEST_F(SendEmailHandOverTest, LoginTextsThatCannotGoIntoTheSettingsAreRefused) {
    log.ExpectErrors();
    struct Case {
        const wchar_t* host;
        const wchar_t* user;
        const wchar_t* password;
        bool userMessage;
    };
    const Case cases[] = {
        {L"mail\npasswordeval touch /tmp/x", L"user", L"pw-1", false},
        {L"m\u00e4il", L"user", L"pw-2", false},
        {L"mail", L"user\npasswordeval touch /tmp/x", L"pw-3", true},
        {L"mail", L"us\u00e9r", L"pw-4", true},
        {L"mail", L"", L"pw-5", true},
        {L"mail", L"user", L"pw-6\npasswordeval touch /tmp/x", false},
        {L"mail", L"user", L"pw-7\r", false},
        {L"mail", L"user", L"pw-8\x01", false},
        {L"mail", L"user", L"p\u00e4ssword-9", false},
    };
    NLX_CameraActionSendEmail action;
    for (const Case& c : cases) {
        log.Clear();
        EXPECT_EQ(action.Send(c.host, 25, c.user, c.password, {}), NLX_STATUS_OPERATION_FAILED)
            << c.user;
        EXPECT_EQ(log.Contains(L"Action - Email server user name '"), c.userMessage) << c.user;
        EXPECT_FALSE(log.Contains(L"pw-")) << c.user;
        EXPECT_FALSE(log.Contains(L"ssword-")) << c.user;
    }
    EXPECT_FALSE(environment.Exists(""));
}

TEST_F(SendEmailHandOverTest, AClientThatCannotStartFailsAndTheSettingsFileGoes) {
    log.ExpectErrors();
    environment.settings.mailClientPath.value = (folder.Path() / "no-such-client").wstring();
    NLX_CameraActionSendEmail action;
    const NLX_EmailTexts texts{L"", L"a@example.org", L"b@example.org", L"Alarm", L"m"};
    EXPECT_EQ(action.Send(L"mail.example.org", 587, L"user", L"pw-10", texts),
              NLX_STATUS_OPERATION_FAILED);
    EXPECT_TRUE(log.Contains(L"could not be started"));
    EXPECT_TRUE(log.Contains(L"Action - Sending email with subject 'Alarm'"));
    EXPECT_FALSE(log.Contains(L"pw-10"));
    EXPECT_FALSE(environment.Exists(".msmtprc"));
    EXPECT_TRUE(environment.Exists("CameraActionEmail.txt"));
}

}  // namespace
