/*
 * Checks the result table, the D-Bus interface file and the activation file's text against
 * literals written out here. Because the expected codes, names and lines are not taken from the
 * program's constants, changing one of those constants alone makes a test fail. The tests share no
 * state and need no bus.
 */
#include "platform/automation/AutomationNames.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "platform/automation/ServiceFile.h"
#include "support/PeerTools.h"
#include "support/TestSourceDir.h"

namespace {

std::string InterfaceFile() {
    return std::string(nlx_test::TestSourceDir()) +
           "/../../platform/automation/com.kvx.Quendrel.Application.xml";
}

TEST(AutomationNames, EveryResultHasItsNameTextAndWireValue) {
    // The codes are signed 32-bit values as they travel: -2147024809 is 0x80070057.
    const std::pair<int32_t, std::wstring> wire[] = {
        {0, L"S_OK"},
        {-2147024809, L"E_INVALIDARG"},
        {-2147467259, L"E_FAIL"},
        {-2147418111, L"RPC_E_SERVERCALL_REJECTED"},
    };
    // Equal sizes here and four different codes found below together prove that the table has no
    // other row.
    ASSERT_EQ(automation::Results().size(), std::size(wire));
    std::set<int32_t> codes;
    for (const auto& [code, name] : wire) {
        const automation::ResultName* row = automation::FindResult(code);
        ASSERT_NE(row, nullptr) << code;
        EXPECT_EQ(row->name, name);
        EXPECT_NE(std::wstring(row->text), L"");
        codes.insert(row->code);
    }
    EXPECT_EQ(codes.size(), std::size(wire));
    EXPECT_EQ(automation::FindResult(1), nullptr);
}

TEST(AutomationNames, TheInterfaceFileIsValidAndNamesTheTablesInterface) {
    NLX_REQUIRE_PROGRAM("xmllint", "libxml2-utils");
    QProcess lint;
    lint.start(QStringLiteral("xmllint"),
               {QStringLiteral("--noout"), QString::fromStdString(InterfaceFile())});
    ASSERT_TRUE(lint.waitForFinished(30000));
    // With --noout xmllint only parses the file and reports errors, so exit code 0 means that it
    // is well formed.
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
    std::ifstream in(InterfaceFile());
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(
        text.str().find(std::string("<interface name=\"") + automation::kInterfaceName + "\""),
        std::string::npos);
    EXPECT_NE(text.str().find(std::string("<node name=\"") + automation::kObjectPath + "\""),
              std::string::npos);
}

TEST(ServiceFile, ExecIsQuotedOnlyWhenThePathNeedsIt) {
    // A plain path stays bare, a space brings the quotes, and a quote or dollar sign inside them
    // gets a backslash.
    const std::pair<std::string, std::string> cases[] = {
        {"/usr/bin/quendrel", "Exec=/usr/bin/quendrel\n"},
        {"/opt/KVX tools/quendrel", "Exec=\"/opt/KVX tools/quendrel\"\n"},
        {"/opt/a\"b/$x/quendrel", "Exec=\"/opt/a\\\"b/\\$x/quendrel\"\n"},
    };
    for (const auto& [path, exec] : cases) {
        const std::string text = automation::ServiceFileText(path);
        EXPECT_EQ(text, "[D-BUS Service]\nName=com.kvx.Quendrel\n" + exec) << path;
    }
}

}  // namespace
