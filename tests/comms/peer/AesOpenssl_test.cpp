// The encrypted form against an outside implementation: openssl enc reads
// what NLX_AesEncrypt writes, and NLX_AesDecrypt reads what openssl writes.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "comms/Aes.h"
#include "support/LogCapture.h"

extern char** environ;

namespace {

std::string Hex(const std::string& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char b : bytes) {
        text.push_back(kDigits[b >> 4]);
        text.push_back(kDigits[b & 15]);
    }
    return text;
}

// Runs a program by its argument vector; returns its exit status.
int RunProgram(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class AesOpenssl : public nlx_test::LogTest {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/nlx_aes_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
};

TEST_F(AesOpenssl, OurFormDecryptsWithOpensslAndBack) {
    const std::string key = "camera";  // prepared to 16 bytes: zeros and the count 10
    uint8_t prepared[16];
    ASSERT_EQ(NLX_AesPrepareKey(key, prepared), NLX_STATUS_OK);
    const std::string keyHex = Hex(std::string(reinterpret_cast<char*>(prepared), 16));
    const std::string secret = "a password of some length: 31 b";

    std::string encrypted;
    ASSERT_EQ(NLX_AesEncrypt(secret, key, encrypted), NLX_STATUS_OK);
    WriteFile(dir / "ours.bin", encrypted.substr(16));
    ASSERT_EQ(RunProgram({"openssl", "enc", "-d", "-aes-128-cbc", "-K", keyHex, "-iv",
                          Hex(encrypted.substr(0, 16)), "-in", (dir / "ours.bin").string(), "-out",
                          (dir / "ours.txt").string()}),
              0);
    EXPECT_EQ(ReadFile(dir / "ours.txt"), secret);

    for (const std::string& plain : {std::string(), std::string("exactly sixteen!"), secret}) {
        const std::string vector = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";
        WriteFile(dir / "plain.txt", plain);
        ASSERT_EQ(
            RunProgram({"openssl", "enc", "-e", "-aes-128-cbc", "-K", keyHex, "-iv", vector, "-in",
                        (dir / "plain.txt").string(), "-out", (dir / "theirs.bin").string()}),
            0);
        std::string theirs = ReadFile(dir / "theirs.bin");
        std::string iv;
        for (size_t i = 0; i < vector.size(); i += 2)
            iv.push_back(static_cast<char>(std::stoi(vector.substr(i, 2), nullptr, 16)));
        std::string back;
        ASSERT_EQ(NLX_AesDecrypt(iv + theirs, key, back), NLX_STATUS_OK);
        EXPECT_EQ(back, plain);
    }
}

}  // namespace
