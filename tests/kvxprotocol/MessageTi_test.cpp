/*
 * Tests the hex text made from raw bytes, the search for an expected text at the end of the
 * received bytes, and an exchange that expects no reply. The messages are built by Make and fed
 * directly with byte strings, so no link is involved.
 */
#include "kvxprotocol/MessageTi.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kvxprotocol/KvxTestSupport.h"
#include "support/LogCapture.h"

namespace {

using kvx_test::Bytes;

// Lets a unique_ptr give the message back through Release instead of delete.
struct Released {
    void operator()(NLX_Message* m) const {
        if (m)
            m->Release();
    }
};

// The order of the two arguments matters: the text to send comes first, then the text to wait for.
std::unique_ptr<NLX_MessageTi, Released> Make(const std::string& text,
                                              const std::string& expected) {
    NLX_Message* out = nullptr;
    EXPECT_EQ(NLX_MessageTi::Create(NLX_MESSID_TI_SEND_EXPECT, out), NLX_STATUS_OK);
    out->AppendRequestArgBytes(text);
    out->AppendRequestArgBytes(expected);
    return std::unique_ptr<NLX_MessageTi, Released>(static_cast<NLX_MessageTi*>(out));
}

using TiTest = nlx_test::LogTest;

// Each group of four bytes is reversed, and so is a shorter rest: 05 06 becomes 0605.
TEST_F(TiTest, TheUblGoesOutAsLittleEndianGroups) {
    const std::string six = Bytes("01 02 03 04 05 06");
    EXPECT_EQ(NLX_TiUblText(reinterpret_cast<const uint8_t*>(six.data()), 6), "040302010605");
    const std::string high = Bytes("AB CD EF 10 FF");
    EXPECT_EQ(NLX_TiUblText(reinterpret_cast<const uint8_t*>(high.data()), 5), "10efcdabff");
}

TEST_F(TiTest, OnlyAnExpectedTextThatEndsTheBytesCounts) {
    // The explicit length keeps the closing zero byte, which a plain literal would lose: 1 + 6 + 1
    // = 8.
    const std::string bootMe(" BOOTME\0", 8);
    struct Case {
        std::string held;
        uint32_t count;
        uint32_t missing;
    };
    const Case cases[] = {
        {"", 0, 8},
        {bootMe, 8, 0},
        {"xx" + bootMe + bootMe, 8, 0},  // the first announcement goes
        {bootMe + " BOO", 4, 4},         // a begun one at the end is kept
        {bootMe + "x", 0, 8},            // a byte after it hides it
    };
    log.ExpectErrors();
    for (const Case& c : cases) {
        auto m = Make("", bootMe);
        // Goes in as the bytes held and comes back as the bytes kept. With " BOO" at the end, 12
        // go in, 4 stay and 8 - 4 = 4 are missing.
        uint32_t count = static_cast<uint32_t>(c.held.size());
        uint32_t missing = 99, frame = 0;
        ASSERT_EQ(m->CalculateMinBytesToReadForResponse(
                      reinterpret_cast<const uint8_t*>(c.held.data()), count, missing, frame),
                  NLX_STATUS_OK);
        EXPECT_EQ(count, c.count) << c.held;
        EXPECT_EQ(missing, c.missing) << c.held;
        EXPECT_EQ(frame, 8u);
    }
    // An exchange that awaits nothing ends once its text is written.
    auto ack = Make("    ACK", "");
    ASSERT_EQ(ack->GenerateRawSendBuffer(), NLX_STATUS_OK);
    EXPECT_EQ(ack->GetResponsesExpected(), 0);
    EXPECT_EQ(ack->GetRawLength(), 7u);
}

}  // namespace
