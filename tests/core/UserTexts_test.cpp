/*
 * Compares the texts given for enumeration values with a tab-separated fixture, then checks
 * fallbacks, status messages and system error texts. The table of functions and the loaded fixture
 * are joined by function name, so a name has to be spelled the same in both. Each function is
 * tried over a range of values, both directly and, where it has a kind number, through
 * NLX_EnumText.
 */
#include "core/UserTexts.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <set>

#include "core/StringConvert.h"
#include "support/LogCapture.h"
#include "support/TestSourceDir.h"
#include "support/UIServicesStandIn.h"

namespace {

// The kind word is what the fallback puts after "Unknown": L"camera model" with value 16 gives
// "Unknown camera model: 16".
struct TextFunction {
    std::function<std::wstring(int32_t)> text;
    const wchar_t* kindWord;
    int32_t enumKind;  // -1: no NLX_EnumText kind
};

// Kinds 1 to 12 and 14 to 16 appear here. Kind 0 yields status names and 13 is unknown to
// NLX_EnumText, so both are checked separately in FallbacksAndEdgeCases.
const std::map<std::string, TextFunction>& Functions() {
    static const std::map<std::string, TextFunction> functions = {
        {"NLX_MessageProtocolText", {NLX_MessageProtocolText, L"message protocol", 4}},
        {"NLX_EthernetTransportText", {NLX_EthernetTransportText, L"ethernet transport", 5}},
        {"NLX_CameraModelText", {NLX_CameraModelText, L"camera model", 6}},
        {"NLX_CameraTypeText", {NLX_CameraTypeText, L"camera type", 7}},
        {"NLX_FileStateText", {NLX_FileStateText, L"file state", 8}},
        {"NLX_DeviceModeText", {NLX_DeviceModeText, L"device mode", 9}},
        {"NLX_WhiteBalanceText", {NLX_WhiteBalanceText, L"white balance", 10}},
        {"NLX_ExposureModeText", {NLX_ExposureModeText, L"exposure mode", 11}},
        {"NLX_VideoFormatText", {NLX_VideoFormatText, L"video format", 12}},
        {"NLX_EisModeText", {NLX_EisModeText, L"EIS mode", 14}},
        {"NLX_WdrModeText", {NLX_WdrModeText, L"WDR mode", 15}},
        {"NLX_DefogModeText", {NLX_DefogModeText, L"Defog mode", 16}},
        {"NLX_SlowShutterText", {NLX_SlowShutterText, L"slow shutter", -1}},
        {"NLX_AccessLevelText", {NLX_AccessLevelText, L"Access level", -1}},
        {"NLX_AddressValidationText", {NLX_AddressValidationText, L"address validation error", 1}},
        {"NLX_ConfigurationErrorText", {NLX_ConfigurationErrorText, L"configuration error", 2}},
        {"NLX_ConfigurationWarningText",
         {NLX_ConfigurationWarningText, L"configuration warning", 3}},
    };
    return functions;
}

// function name -> value -> text, from the fixture.
std::map<std::string, std::map<int32_t, std::wstring>> LoadFixture() {
    std::map<std::string, std::map<int32_t, std::wstring>> texts;
    std::ifstream in(std::string(NLX_TEST_SOURCE_DIR) + "/fixtures/user_texts.tsv");
    EXPECT_TRUE(in.good());
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        // A row is name, tab, value, tab, text, and both tabs must be present. Only the first two
        // separate fields, so the text may itself contain tabs.
        size_t tab1 = line.find('\t');
        size_t tab2 = line.find('\t', tab1 + 1);
        std::string text = line.substr(tab2 + 1);
        // The fixture spells a line break as a backslash and an n, since a real one would end the
        // row. Searching again from the same position is enough, as the newline just written
        // cannot match.
        for (size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at)) {
            text.replace(at, 2, "\n");
        }
        std::wstring wide;
        EXPECT_EQ(NLX_Utf8ToWide(text, wide, NLX_CONVERT_FAIL), NLX_STATUS_OK);
        // A repeated name and value overwrites the earlier row, which would lower the total
        // checked at the end.
        texts[line.substr(0, tab1)][std::stoi(line.substr(tab1 + 1, tab2 - tab1 - 1))] = wide;
    }
    return texts;
}

using UserTextsTest = nlx_test::LogTest;

// Every listed value reads its text; every other value near the table reads
// the fallback, through the function and through NLX_EnumText alike.
TEST_F(UserTextsTest, EveryEnumerationTextAndFallback) {
    auto texts = LoadFixture();
    // Equal sizes together with the non-empty check in the loop prove that both sides hold the
    // same names; indexing a missing name would insert an empty map.
    ASSERT_EQ(texts.size(), Functions().size());
    size_t checked = 0;
    for (const auto& [name, function] : Functions()) {
        const std::map<int32_t, std::wstring>& listed = texts[name];
        ASSERT_FALSE(listed.empty()) << name;
        // The range reaches past the listed values on both sides, so the fallback is tried below,
        // between and above them.
        for (int32_t value = -3; value <= 40; ++value) {
            auto found = listed.find(value);
            std::wstring expected;
            if (found != listed.end()) {
                expected = found->second;
                ++checked;
            } else {
                NLX_UnknownValueText(function.kindWord, value, expected);
            }
            EXPECT_EQ(function.text(value), expected) << name << " " << value;
            if (function.enumKind >= 0) {
                EXPECT_EQ(NLX_EnumText(function.enumKind, value), expected);
            }
        }
    }
    // The total catches fixture rows that were lost, added or fall outside -3 to 40, which the
    // loop would otherwise pass over silently.
    EXPECT_EQ(checked, 195u);
}

TEST_F(UserTextsTest, FallbacksAndEdgeCases) {
    EXPECT_EQ(NLX_CameraModelText(16), L"Unknown camera model: 16");
    EXPECT_EQ(NLX_MessageProtocolText(20), L"Unknown message protocol: 20");
    EXPECT_EQ(NLX_MessageProtocolText(22), L"Unknown message protocol: 22");
    EXPECT_EQ(NLX_CameraTypeText(4), NLX_CameraTypeText(10));
    EXPECT_EQ(NLX_CameraTypeText(14), L"Unknown camera type: 14");
    EXPECT_EQ(NLX_CameraTypeText(1), L"HD 1080p x20 Zoom 1/3\"");
    // For exposure modes -1 is a listed value with a text of its own; the fallback starts at -2.
    EXPECT_EQ(NLX_ExposureModeText(-1), L"Unknown");
    EXPECT_EQ(NLX_ExposureModeText(-2), L"Unknown exposure mode: -2");
    EXPECT_EQ(NLX_AddressValidationText(0), L"Unknown address validation error: 0");
    // With no such kind there is no kind word, so the text reports both the kind and the value.
    EXPECT_EQ(NLX_EnumText(13, 5), L"Unknown string type: 13; value: 5");
    EXPECT_EQ(NLX_EnumText(17, -1), L"Unknown string type: 17; value: -1");
    EXPECT_EQ(NLX_EnumText(0, 203), L"NLX_STATUS_TIME_OUT");
    // A status without a name is written as its number, padded to four digits.
    EXPECT_EQ(NLX_GetStatusText(7), L"NLX_STATUS_0007");

    // The old content shows that the output is replaced even when the id has no text: id 1 leaves
    // it empty.
    std::wstring text = L"junk";
    NLX_LoadStringResource(133, text);
    EXPECT_EQ(text, L"Color/Night x23 Zoom");
    NLX_LoadStringResource(1, text);
    EXPECT_EQ(text, L"");
}

TEST_F(UserTextsTest, ShowStatusError) {
    nlx_test::UIServicesStandIn ui;
    // A successful status shows nothing, so three calls leave two messages.
    NLX_ShowStatusError(L"Connect", NLX_STATUS_OK);
    EXPECT_TRUE(ui.Shown().empty());
    NLX_ShowStatusError(L"Connect", NLX_STATUS_TIME_OUT);
    // The heading is looked up by id here; 404 is the text "UDP".
    NLX_ShowStatusErrorId(404, NLX_STATUS_SOCKET_CLOSED);
    auto shown = ui.Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, L"Connect:\n\nNLX_STATUS_TIME_OUT");
    EXPECT_EQ(shown[0].style, NLX_MB_OK);
    EXPECT_EQ(shown[1].text, L"UDP:\n\nNLX_STATUS_SOCKET_CLOSED");
}

TEST_F(UserTextsTest, SystemErrorTexts) {
    std::wstring text;
    NLX_GetWindowsErrorText(2, text);
    EXPECT_EQ(text, L"No such file or directory");
    // Codes without a system message.
    NLX_GetWindowsErrorText(4000, text);
    EXPECT_EQ(text, L"Unknown error code (00000FA0)");
    NLX_GetWindowsErrorText(-1, text);
    EXPECT_EQ(text, L"Unknown error code (FFFFFFFF)");
    // Must come directly before the call, because any library call in between may change errno.
    errno = EACCES;
    NLX_GetLastErrorText(text);
    EXPECT_EQ(text, L"Permission denied");
}

}  // namespace
