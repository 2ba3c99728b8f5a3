#include <gtest/gtest.h>

#include "core/UserTexts.h"
#include "support/StringTables.h"

namespace {

// A program's table as a program registers it at start-up.
constexpr NLX_StringResource kProgramStrings[] = {
    {57345, L"Press F1 for help"},
    {57600, L"Create a new document\nNew"},
    {61000, L"Connect to the device\nConnect\nCtrl+O"},
};

class StringTableTest : public testing::Test {
  protected:
    void SetUp() override { NLX_RegisterStringTable(kProgramStrings); }
    void TearDown() override { NLX_RegisterStringTable({}); }
};

TEST_F(StringTableTest, TheProgramsTableExtendsTheCores) {
    std::wstring text;
    NLX_LoadStringResource(57345, text);
    EXPECT_EQ(text, L"Press F1 for help");
    NLX_LoadStringResource(132, text);
    EXPECT_EQ(text, L"Simulator");
    NLX_LoadStringResource(57346, text);
    EXPECT_EQ(text, L"");
}

TEST_F(StringTableTest, NoIdHasTwoTexts) {
    EXPECT_EQ(nlx_test::StringIdsWithTwoTexts(), std::vector<int32_t>{});
    // The check finds a program text that contradicts the core's.
    static constexpr NLX_StringResource kClash[] = {{132, L"Simulated device"}};
    NLX_RegisterStringTable(kClash);
    EXPECT_EQ(nlx_test::StringIdsWithTwoTexts(), std::vector<int32_t>{132});
}

TEST(StringParts, PromptBeforeTheFirstBreakTipAfterTheLast) {
    EXPECT_EQ(NLX_StringPrompt(L"Connect to the device\nConnect\nCtrl+O"),
              L"Connect to the device");
    EXPECT_EQ(NLX_StringTip(L"Connect to the device\nConnect\nCtrl+O"), L"Ctrl+O");
    EXPECT_EQ(NLX_StringPrompt(L"Only a prompt"), L"Only a prompt");
    EXPECT_EQ(NLX_StringTip(L"Only a prompt"), L"");
    EXPECT_EQ(NLX_StringTip(L"\nTip"), L"Tip");
    EXPECT_EQ(NLX_StringPrompt(L"\nTip"), L"");
}

}  // namespace
