// Every configuration file the suite writes is well-formed XML for xmllint.

#include <gtest/gtest.h>

#include <string>

#include "camera/ConfigSavedDevice.h"
#include "camera/ConfigTestCamera.h"
#include "deviceprops/FilledProperties.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "xml/XmlTestUtil.h"

namespace {

// The files are written to a temporary folder that belongs to the test.
class ConfigFileXmllintTest : public nlx_test::LogTest {
  protected:
    nlx_test::TempFolder folder;
};

TEST_F(ConfigFileXmllintTest, EveryKindIsWellFormed) {
    nlx_test::ConfigTestCamera camera(28);
    NLX_DeviceProperties& properties = *camera.GetDeviceProperties();
    nlx_test::FillGroups(properties);
    // The angle brackets and the ampersand must be escaped in XML text, and quotes within a quoted
    // attribute, so a writer that copied the name as it is would produce a file that xmllint can
    // reject.
    properties.SetDeviceName(L"Gate <north> & \"east\"");
    const struct {
        int32_t kind;
        const char* file;
    } files[] = {
        {NLX_CONFIG_KIND_WHOLE, "LastConfig.kvxcfg"}, {NLX_CONFIG_KIND_OVERLAY, "t.kvxoverlay"},
        {NLX_CONFIG_KIND_TASKS, "t.kvxtasks"},        {NLX_CONFIG_KIND_ACCESS, "t.kvxaccess"},
        {NLX_CONFIG_KIND_STREAMS, "t.kvxstreams"},
    };
    for (const auto& f : files) {
        const std::string path = folder / f.file;
        // The file name alone must lead to the kind that is saved below. The path is widened byte
        // by byte, which holds for ASCII paths only.
        ASSERT_EQ(NLX_ConfigFileKindFromPath(std::wstring(path.begin(), path.end())), f.kind);
        NLX_ConfigSavedDevice content(&camera, f.kind);
        ASSERT_EQ(NLX_SaveConfigFile(std::wstring(path.begin(), path.end()), content), 0) << f.file;
        std::string output;
        // xmllint must be installed on the machine. With --noout it prints only its complaints,
        // and it exits with 0 if the file parses. EXPECT lets the remaining kinds run after a
        // failure.
        EXPECT_EQ(nlx_test::RunProgram({"xmllint", "--noout", path}, &output), 0)
            << f.file << output;
    }
}

}  // namespace
