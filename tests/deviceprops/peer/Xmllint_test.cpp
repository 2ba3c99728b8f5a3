// What the device properties write is well-formed XML for xmllint, in the
// bare form and inside the internal file format.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "../FilledProperties.h"
#include "deviceprops/CameraActionSendEmail.h"
#include "deviceprops/DeviceProperties.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "xml/XmlTestUtil.h"
#include "xml/XmlWriter.h"

namespace {

// Writes device properties and a camera action list through NLX_XmlWriter into a string, saves
// that string in a temporary folder and runs xmllint on the file, so an outside parser judges the
// markup. A test opens the writer, writes and closes it before saving, since the document is
// complete only after the close. Exit status 0 is the pass mark, and the document is printed when
// xmllint reports anything else.
class DevicePropertiesXmllintTest : public nlx_test::LogTest {
  protected:
    std::string Save(const std::string& name, const std::string& data) {
        std::string path = folder / name;
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before xmllint opens it.
        std::ofstream(path, std::ios::binary) << data;
        return path;
    }
    nlx_test::TempFolder folder;
};

TEST_F(DevicePropertiesXmllintTest, WrittenPropertiesAreWellFormed) {
    NLX_DeviceProperties p;
    // The angle brackets, quotes and ampersand are markup characters, so unescaped output would
    // fail the parse.
    p.SetDeviceName(L"Camera <1> & \"front\"");
    p.EditScopes(true).emplace_back(NLX_SCOPE_CONFIGURABLE, L"onvif://www.onvif.org/name/a&b");
    p.SetDnsServers({L"10.0.0.1", L"10.0.0.2"});
    p.EditAddress(true).Parse(L"192.168.1.10:53935");
    ASSERT_EQ(p.ResetAnalytics(), 0);
    for (NLX_XmlDocumentForm form : {NLX_XML_FORM_BARE, NLX_XML_FORM_INTERNAL_10}) {
        NLX_XmlWriter writer;
        std::string out;
        ASSERT_EQ(writer.Open(&out, form, L""), 0);
        ASSERT_EQ(p.Write(writer), 0);
        ASSERT_EQ(writer.Close(), 0);
        // Both forms share one file name; opening it again truncates the previous document.
        EXPECT_EQ(nlx_test::RunProgram({"xmllint", "--noout", Save("p.xml", out)}), 0) << out;
    }
}

TEST_F(DevicePropertiesXmllintTest, RootWithEveryGroupIsWellFormed) {
    NLX_DeviceProperties p;
    nlx_test::FillGroups(p);
    NLX_XmlWriter writer;
    std::string out;
    ASSERT_EQ(writer.Open(&out, NLX_XML_FORM_INTERNAL_10, L""), 0);
    ASSERT_EQ(p.Write(writer), 0);
    ASSERT_EQ(writer.Close(), 0);
    EXPECT_EQ(nlx_test::RunProgram({"xmllint", "--noout", Save("all.xml", out)}), 0) << out;
}

TEST_F(DevicePropertiesXmllintTest, EmailActionIsWellFormed) {
    NLX_CameraActionList list;
    auto action = std::make_unique<NLX_CameraActionSendEmail>();
    // Covers escaping, an empty field, a non-ASCII letter and a line break in one action.
    action->SetFields(L"s<1>", L"a&b@example.org", L"", L"Alarm \"$DeviceName$\" \u00e9",
                      L"line 1\nline 2");
    list.Append(std::move(action));
    NLX_XmlWriter writer;
    std::string out;
    ASSERT_EQ(writer.Open(&out, NLX_XML_FORM_INTERNAL_10, L""), 0);
    ASSERT_EQ(list.Write(writer), 0);
    ASSERT_EQ(writer.Close(), 0);
    EXPECT_EQ(nlx_test::RunProgram({"xmllint", "--noout", Save("email.xml", out)}), 0) << out;
}

}  // namespace
