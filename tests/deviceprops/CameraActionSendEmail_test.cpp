/*
 * Tests the camera action that sends an e-mail, from its XML form to the text a mail client
 * process receives. The first fixture covers fields, XML and descriptions and starts no client.
 * The two later fixtures pair a temporary folder with a mail environment made on it; one calls
 * Send directly, the other goes through Execute with a camera that holds the server entries. Small
 * shell scripts written into the folder play the client, so what it got can be read back from
 * files. Mails leave on another thread, so a test must call WaitForMails before it reads the
 * client's output.
 */
#include "deviceprops/CameraActionSendEmail.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "CompactXml.h"
#include "MailEnvironment.h"
#include "MailTarget.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "xml/TokenTables.h"

namespace {

class CameraActionSendEmailTest : public nlx_test::LogTest {};

// Keeps the writer's own layout, so two written texts can be compared as they are. A failed write
// is reported by the EXPECT, and the caller still gets the text written so far.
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
    // The token moves to the list element before the list reads itself from there. Each step runs
    // only while the status is 0, so the caller gets the first failure.
    NLX_TokenCameraActionList token;
    if (status == 0)
        status = token.ReadNext(reader);
    return status == 0 ? list.Read(reader, token) : status;
}

// Reads into an action the caller already has, without a list or the factory, so a test can see
// which fields set earlier survive a read.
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
    // The cast is not checked at run time: the caller must pass a send-email action.
    static_cast<const NLX_CameraActionSendEmail&>(action).GetFields(texts);
    return texts;
}

TEST_F(CameraActionSendEmailTest, TextsRoundTripThroughAnActionList) {
    NLX_CameraActionSendEmail action;
    // A new action has five empty texts and still writes all five child elements, so an empty
    // field is stored as an empty element and not left out.
    EXPECT_EQ(Fields(action), NLX_EmailTexts{});
    EXPECT_EQ(Write(action),
              "<sendemail><serverid></serverid><from></from><to></to><subject></subject>"
              "<message></message></sendemail>");

    // The texts hold what could get lost on the way: the XML characters <, > and &, a letter
    // outside ASCII, a comma-separated list and a line break.
    const NLX_EmailTexts texts{L"Server1", L"cam@example.org", L"a@example.org, b@example.org",
                               L"Alarm on <$DeviceName$> & \u00e9", L"Line 1\nLine 2"};
    ASSERT_EQ(action.SetFields(texts.serverId, texts.from, texts.to, texts.subject, texts.message),
              0);
    NLX_CameraActionList list;
    // Clone returns a raw pointer that the caller owns; it goes into a unique_ptr at once and from
    // there to the list.
    list.Append(std::unique_ptr<NLX_CameraAction>(action.Clone()));
    const std::string xml = WriteRaw(list);
    // The expected text stops just before the accented letter, so the check does not depend on how
    // that letter is encoded.
    EXPECT_NE(xml.find("<subject>Alarm on &lt;$DeviceName$&gt; &amp; "), std::string::npos) << xml;

    NLX_CameraActionList read;
    ASSERT_EQ(ReadList(read, xml), 0) << xml;
    // Must stop the test on failure, because front() on an empty list is undefined.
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
    // Starting from s, f, t, subject and m, the <to> child turns t into x@y and the empty
    // <message/> clears m. The three fields without a child stay, and the XML comment is skipped.
    ASSERT_EQ(ReadInto(action, "<sendemail><!-- c --><to>x@y</to><message/></sendemail>"), 0);
    EXPECT_EQ(Fields(action), (NLX_EmailTexts{L"s", L"f", L"x@y", L"subject", L""}));
    // An element without children changes nothing, so x@y from the read before is still there.
    ASSERT_EQ(ReadInto(action, "<sendemail/>"), 0);
    EXPECT_EQ(Fields(action).to, L"x@y");

    // In turn: the element nested in itself, a child with an unknown name, and an element inside a
    // text field.
    for (const char* bad : {"<sendemail><sendemail/></sendemail>", "<sendemail><cc/></sendemail>",
                            "<sendemail><from>a<b/></from></sendemail>"}) {
        NLX_CameraActionSendEmail fresh;
        EXPECT_EQ(ReadInto(fresh, bad), NLX_STATUS_FILE_INVALID_FORMAT) << bad;
    }
}

TEST_F(CameraActionSendEmailTest, DescribeShowsTheTemplateAndCancelOnlyLogs) {
    NLX_CameraActionSendEmail action;
    action.SetFields(L"s", L"f", L"t", L"Motion at $Time$", L"m");
    // Describe appends, so the number put in front has to survive. It also has to work with a null
    // camera, and it shows $Time$ unreplaced.
    std::wstring text = L"1: ";
    action.Describe(text, nullptr);
    EXPECT_EQ(text, L"1: Send an email with subject 'Motion at $Time$'");

    NLX_CameraActionParameters parameters;
    EXPECT_EQ(action.Cancel(parameters), 0);
    EXPECT_TRUE(log.Contains(L"Action - Cancelling sending email"));
    EXPECT_EQ(Fields(action).subject, L"Motion at $Time$");
}

// Used for calls to Send, which takes host, port and login directly, so no camera is needed. The
// folder is declared before the environment because the constructor passes the folder's path on;
// members are built in declaration order and destroyed in reverse.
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
        // Whether the log must hold the user name message. It is false for a bad host or password,
        // where that message must be absent.
        bool userMessage;
    };
    // Each case spoils one of the three texts and leaves the other two usable, so a refusal can be
    // put down to that text. An empty user name counts as spoiled.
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
        // Without this, a message from an earlier case could satisfy or break the checks of this
        // one.
        log.Clear();
        EXPECT_EQ(action.Send(c.host, 25, c.user, c.password, {}), NLX_STATUS_OPERATION_FAILED)
            << c.user;
        EXPECT_EQ(log.Contains(L"Action - Email server user name '"), c.userMessage) << c.user;
        EXPECT_FALSE(log.Contains(L"pw-")) << c.user;
        // The last password has an umlaut and no "pw-", so it is searched for by the part after
        // the umlaut, which is found however the umlaut is logged. The "passwordeval" in other
        // cases does not match, as no hyphen follows "password".
        EXPECT_FALSE(log.Contains(L"ssword-")) << c.user;
    }
    EXPECT_FALSE(environment.Exists(""));
}

TEST_F(SendEmailHandOverTest, AClientThatCannotStartFailsAndTheSettingsFileGoes) {
    log.ExpectErrors();
    // Nothing creates this file, so all texts are accepted and the start of the client is what
    // fails.
    environment.settings.mailClientPath.value = (folder.Path() / "no-such-client").wstring();
    NLX_CameraActionSendEmail action;
    const NLX_EmailTexts texts{L"", L"a@example.org", L"b@example.org", L"Alarm", L"m"};
    // The failure comes back from Send itself: a client that cannot start is known before Send
    // returns, without WaitForMails.
    EXPECT_EQ(action.Send(L"mail.example.org", 587, L"user", L"pw-10", texts),
              NLX_STATUS_OPERATION_FAILED);
    EXPECT_TRUE(log.Contains(L"could not be started"));
    EXPECT_TRUE(log.Contains(L"Action - Sending email with subject 'Alarm'"));
    EXPECT_FALSE(log.Contains(L"pw-10"));
    EXPECT_TRUE(environment.Files().empty());
}

// The envelope sender goes into the settings file in double quotes: only a
// plain address does, taken from between "<" and ">" when there are some.
TEST_F(SendEmailHandOverTest, TheSenderMustBeAPlainAddress) {
    log.ExpectErrors();
    // A refused sender and a failed start return the same status. With a client that cannot start,
    // the log tells them apart: the sender message must appear and the start message must not.
    environment.settings.mailClientPath.value = (folder.Path() / "no-such-client").wstring();
    const wchar_t* const refused[] = {
        L"",
        L"camera",
        L"cam\"era@example.org",
        L"cam era@example.org",
        L"%U@example.org",
        L"cam@example.org\npasswordeval touch /tmp/x",
        L"Gate <cam@ex\u00e4mple.org>",
        L"Gate <>",
    };
    NLX_CameraActionSendEmail action;
    for (const wchar_t* from : refused) {
        log.Clear();
        const NLX_EmailTexts texts{L"", from, L"b@example.org", L"Alarm", L"m"};
        EXPECT_EQ(action.Send(L"mail.example.org", 587, L"user", L"pw-11", texts),
                  NLX_STATUS_OPERATION_FAILED);
        EXPECT_TRUE(log.Contains(L"Action - Email sender '")) << nlx_test::Narrow(from);
        EXPECT_FALSE(log.Contains(L"could not be started")) << nlx_test::Narrow(from);
    }
    EXPECT_TRUE(environment.Files().empty());
}

// Gives an empty string for a file that is missing, so a comparison with expected text then fails
// in the normal way.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class SendEmailExecuteTest : public nlx_test::LogTest {
  protected:
    SendEmailExecuteTest() : environment(folder.Path().string()) {}

    // The status covers the hand-over to the mail thread, not the delivery.
    NLX_Status Run(NLX_CameraActionSendEmail& action) {
        NLX_CameraActionParameters parameters;
        parameters.camera = &camera;
        return action.Execute(parameters);
    }

    nlx_test::TempFolder folder;
    nlx_test::MailEnvironment environment;
    nlx_test::MailTarget camera;
};

TEST_F(SendEmailExecuteTest, ServerAndPortFailuresComeBeforeAnyHandOver) {
    log.ExpectErrors();
    struct Case {
        const wchar_t* serverId;
        int32_t type;
        const wchar_t* url;
        const wchar_t* message;
    };
    // "Other" is in the list with type 1 and gets the same message as "None", which is never
    // added. 65536 is one above the largest 16-bit port. For "mail:25x" the digits are read as 25,
    // the rest makes the port invalid, and the message shows the 25.
    const Case cases[] = {
        {L"Other", 1, L"smtp://mail.example.org",
         L"Action - Email server with ID 'Other' not found"},
        {L"None", 0, L"", L"Action - Email server with ID 'None' not found"},
        {L"Empty", NLX_SERVER_TYPE_SMTP, L"", L"Action - Email server URL '' is not valid"},
        {L"Zero", NLX_SERVER_TYPE_SMTP, L"mail:0", L"Action - Email server port 0 is not valid"},
        {L"Big", NLX_SERVER_TYPE_SMTP, L"smtp://mail.example.org:65536",
         L"Action - Email server port 65536 is not valid"},
        {L"Tail", NLX_SERVER_TYPE_SMTP, L"mail:25x", L"Action - Email server port 25 is not valid"},
    };
    // All entries are added before the first action runs, so each lookup has to pick its server by
    // ID among five.
    for (const Case& c : cases) {
        if (std::wstring(c.serverId) != L"None")
            camera.AddServer(c.serverId, c.type, c.url, L"user", L"secret");
    }
    for (const Case& c : cases) {
        log.Clear();
        NLX_CameraActionSendEmail action;
        action.SetFields(c.serverId, L"a@example.org", L"b@example.org", L"s", L"m");
        EXPECT_EQ(Run(action), NLX_STATUS_OPERATION_FAILED) << c.serverId;
        EXPECT_TRUE(log.Contains(c.message)) << c.serverId;
    }
    EXPECT_FALSE(environment.Exists(""));

    // no servers group at all
    nlx_test::MailTarget bare;
    NLX_CameraActionSendEmail action;
    action.SetFields(L"Mail", L"", L"", L"", L"");
    NLX_CameraActionParameters parameters;
    parameters.camera = &bare;
    EXPECT_EQ(action.Execute(parameters), NLX_STATUS_OPERATION_FAILED);
    // A missing camera has its own status, unlike a server that is not found.
    parameters.camera = nullptr;
    EXPECT_EQ(action.Execute(parameters), NLX_STATUS_UNEXPECTED_NULL_POINTER);
}

// A stand-in client keeps its arguments, its settings file and its input.
TEST_F(SendEmailExecuteTest, TheUrlsPortIsUsedAndTheTemplatesAreComposed) {
    const std::filesystem::path client = folder.Path() / "client";
    const std::string out = (folder.Path() / "out").string();
    // The script writes one argument per line to out.args, copies the file named after --file= to
    // out.rc and its standard input to out.mail. The copy is needed because the settings file is
    // gone once the mail is done. The stream is a temporary, closed at the end of this statement;
    // Linux refuses to run a file that is still open for writing.
    std::ofstream(client) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > " << out
                          << ".args\nfor a; do case $a in --file=*) cp \"${a#--file=}\" " << out
                          << ".rc;; esac; done\ncat > " << out << ".mail\n";
    std::filesystem::permissions(client, std::filesystem::perms::owner_all);
    environment.settings.mailClientPath.value = client.wstring();
    environment.settings.mailTrustFile.value = L"/test/ca.pem";
    struct Case {
        const wchar_t* url;
        const char* hostAndPort;
    };
    // Port 587 is taken from a URL with scheme and user, 2525 from one without a scheme, and 25 is
    // used when the URL names none. The "user@" is not used as the login: the settings say mailer
    // in every round.
    for (const Case& c :
         {Case{L"smtp://user@mail.example.org:587", "host mail.example.org\nport 587\n"},
          Case{L"mail.example.org:2525", "host mail.example.org\nport 2525\n"},
          Case{L"smtp://mail.example.org", "host mail.example.org\nport 25\n"}}) {
        // Leaves one "Mail" entry per round, so the URL of an earlier round cannot be found again.
        camera.servers.reset();
        camera.AddServer(L"Mail", NLX_SERVER_TYPE_SMTP, c.url, L"mailer", L"pw-9");
        NLX_CameraActionSendEmail action;
        action.SetFields(L"Mail", L"a@example.org", L"b@example.org", L"On %NAME%", L"At %NAME%.");
        ASSERT_EQ(Run(action), 0) << c.url;
        // The three output files are complete only after this wait.
        ASSERT_EQ(NLX_CameraActionSendEmail::WaitForMails(30000), 0);
        const std::string rc = ReadFile(out + ".rc");
        EXPECT_EQ(rc, std::string("account default\nauth on\ntls on\ntls_trust_file /test/ca.pem\n"
                                  "from \"a@example.org\"\n") +
                          c.hostAndPort + "user mailer\npassword pw-9\n");
        // %NAME% becomes the camera's name in subject and text. One empty line ends the headers,
        // and the body starts with another.
        EXPECT_EQ(ReadFile(out + ".mail"),
                  "From: a@example.org\nTo: b@example.org\nSubject: On Gate Camera\n"
                  "Content-Type: text/plain; charset=utf-8\n\n\nAt Gate Camera.\n");
        const std::string args = ReadFile(out + ".args");
        // Other processes can see a command line, so the password may travel only in the settings
        // file.
        EXPECT_EQ(args.find("pw-9"), std::string::npos);
        // rfind with position 0 tests for a prefix. It also fails when the arguments file is
        // missing, which the check before would let pass.
        EXPECT_EQ(args.rfind("--account\ndefault\n--read-recipients\n--file=", 0), 0u) << args;
        EXPECT_TRUE(environment.Files().empty());
        EXPECT_FALSE(log.Contains(L"pw-9"));
    }
}

// The client runs on the mail thread: the action returns while the client
// still waits, and the mail leaves once it goes on.
TEST_F(SendEmailExecuteTest, TheActionDoesNotWaitForTheClient) {
    const std::filesystem::path client = folder.Path() / "client";
    const std::string go = (folder.Path() / "go").string();
    const std::string sent = (folder.Path() / "sent").string();
    // The client looks for the "go" file every 10 ms and reads its input only then, so the test
    // decides the order and no timing is involved.
    std::ofstream(client) << "#!/bin/sh\nwhile [ ! -e " << go << " ]; do sleep 0.01; done\ncat > "
                          << sent << "\n";
    std::filesystem::permissions(client, std::filesystem::perms::owner_all);
    environment.settings.mailClientPath.value = client.wstring();
    camera.AddServer(L"Mail", NLX_SERVER_TYPE_SMTP, L"mail.example.org", L"mailer", L"pw-12");
    NLX_CameraActionSendEmail action;
    action.SetFields(L"Mail", L"Gate <cam@example.org>", L"b@example.org", L"s", L"m");
    ASSERT_EQ(Run(action), 0);
    // A wait of 0 ms just asks. The client cannot have ended, because "go" does not exist yet, so
    // the time-out is certain.
    EXPECT_EQ(NLX_CameraActionSendEmail::WaitForMails(0), NLX_STATUS_TIME_OUT);
    std::ofstream(go) << "";
    ASSERT_EQ(NLX_CameraActionSendEmail::WaitForMails(30000), 0);
    // The From header keeps the display name along with the address.
    EXPECT_NE(ReadFile(sent).find("From: Gate <cam@example.org>\n"), std::string::npos);
    EXPECT_TRUE(environment.Files().empty());
}

}  // namespace
