// The Cohu sequence factory and the models the version reply names.

#include <gtest/gtest.h>

#include "protocols-cohu-pelco-ntcip/cohu/MessageSequenceCohu.h"
#include "support/LogCapture.h"

namespace {

using ModelGet = NLX_MessageSequenceCohuModelGet;

class CohuSequenceTest : public nlx_test::LogTest {};

TEST_F(CohuSequenceTest, TheFactoryMakesTheSequencesItServes) {
    log.ExpectErrors();
    struct Row {
        int32_t id;
        bool made;
    };
    for (const Row& r : {Row{16, true}, Row{113, true}, Row{144, true}, Row{145, true},
                         Row{173, true}, Row{200, true}, Row{201, true}, Row{37, false}}) {
        NLX_Message* out = nullptr;
        EXPECT_EQ(NLX_CreateMessageSequenceCohu(r.id, out),
                  r.made ? NLX_STATUS_OK : NLX_STATUS_INVALID_PARAMETER)
            << r.id;
        EXPECT_EQ(out != nullptr, r.made) << r.id;
        if (out)
            out->Release();
    }
}

TEST_F(CohuSequenceTest, VersionRepliesNameTheModel) {
    log.ExpectErrors();
    struct Case {
        std::wstring reply;
        int32_t model;
        std::wstring text;
        int32_t major, minor, build;  // major -1: invalid
    };
    const Case cases[] = {
        {L"QZ720P-H.264 5.2.10r", 6, L"QZ720P-H.264", 5, 2, 10},
        {L"QZ720P-RTII  4.1.3r", 31, L"QZ720P-RTII", 4, 1, 3},
        {L"Quillarbor SD-V5.1.28c", 7, L"Quillarbor SD", 5, 1, 28},
        {L"Quillarbor SD-V5.6.1r", 21, L"Quillarbor SD", 5, 6, 1},
        {L"Quillarbor HD-V5.1.29r", 13, L"Quillarbor HD", 5, 1, 29},
        {L"V-ORN FX-XQ2.5.1r", 23, L"V-ORN FX", 2, 5, 1},
        {L"V-ORN-XQ2.4.1r", 15, L"V-ORN", 2, 4, 1},
        {L"Something else", 8, L"", -1, -1, -1},
        {L"QZ7", 8, L"", -1, -1, -1},  // shorter than any code
    };
    for (const Case& c : cases) {
        const ModelGet::Identity id = ModelGet::Identify(c.reply);
        EXPECT_EQ(id.model, c.model) << c.reply;
        EXPECT_EQ(id.text, c.text) << c.reply;
        EXPECT_EQ(id.version.major, c.major) << c.reply;
        EXPECT_EQ(id.version.minor, c.minor) << c.reply;
        EXPECT_EQ(id.version.build, c.build) << c.reply;
    }
    const ModelGet::Identity release = ModelGet::Identify(L"QZ720P-H.264 5.2.10r");
    EXPECT_EQ(release.version.suffix & 0xFF, 'r');
}

}  // namespace
