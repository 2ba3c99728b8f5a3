// Stored password forms against Python's hashlib and hmac.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "PeerProcess.h"
#include "comms/User.h"
#include "support/LogCapture.h"
#include "support/PeerTools.h"

namespace {

using nlx_test::LogTest;

std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

using UserHashlibTest = LogTest;

TEST_F(UserHashlibTest, Ha1AndKeyMatchPython) {
    NLX_REQUIRE_PROGRAM("python3", "python3");
    nlx_test::ScratchFolder dir;
    const std::string out = dir.File("out.txt");
    ASSERT_EQ(
        nlx_test::RunProgram({"python3", "-c",
                              "import hashlib, hmac\n"
                              "for u, r, p in [(b'admin', b'camera', b'secret'), (b'', b'', b''),\n"
                              "                (b'op', b'Realm:1', b'p:w d')]:\n"
                              "    print(hashlib.md5(u + b':' + r + b':' + p).hexdigest())\n"
                              "v = bytes(range(16))\n"
                              "print(hmac.new(b'admincamera', v + b'ONVIF password', 'sha1')"
                              ".hexdigest()[:32])\n"},
                             out),
        0);
    std::istringstream lines(nlx_test::ReadWholeFile(out));
    std::string line;
    const char* triples[][3] = {
        {"admin", "camera", "secret"}, {"", "", ""}, {"op", "Realm:1", "p:w d"}};
    for (const auto& t : triples) {
        ASSERT_TRUE(std::getline(lines, line));
        std::string ha1;
        ASSERT_EQ(NLX_ComputeHttpDigestHa1(t[0], t[1], t[2], ha1), 0);
        EXPECT_EQ(ha1, line) << t[0];
        if (&t == &triples[0]) {
            EXPECT_EQ(line, "72824d40fd91988f34136479bb7c85ff");
        }
    }

    uint8_t value[16];
    for (int i = 0; i < 16; ++i) value[i] = static_cast<uint8_t>(i);
    std::string key;
    ASSERT_EQ(NLX_DeriveUserPasswordKey("admin", "camera", value, key), 0);
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(Hex(key), line);
}

}  // namespace
