// The settings store's file ("[section]" and "key=value" lines with their
// escapes): what loads saves a file that loads and saves the same again.

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "FuzzSupport.h"
#include "platform/system/SettingsStore.h"

namespace {

const std::string& FilePath();

void RemoveFolder() {
    const std::string& path = FilePath();
    std::remove(path.c_str());
    rmdir(path.substr(0, path.rfind('/')).c_str());
}

// In memory where the system has a tmpfs: every save syncs its file, which
// on a busy disk takes longer than an input may.
const std::string& FilePath() {
    static const std::string path = [] {
        char shm[] = "/dev/shm/nlx-fuzz-settings-XXXXXX";
        char tmp[] = "/tmp/nlx-fuzz-settings-XXXXXX";
        const char* made = mkdtemp(shm);
        if (made == nullptr)
            made = mkdtemp(tmp);
        return std::string(made != nullptr ? made : "/tmp") + "/settings.ini";
    }();
    static const bool cleaned = (std::atexit(RemoveFolder), true);
    (void)cleaned;
    return path;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = FilePath();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    NLX_SettingsStore store(path);
    if (store.Load() != 0)
        return 0;
    nlx_fuzz::Require(store.Save() == 0, "what loaded saves");
    const std::string first = ReadFile(path);
    NLX_SettingsStore again(path);
    nlx_fuzz::Require(again.Load() == 0 && again.Save() == 0, "a saved file loads and saves");
    nlx_fuzz::Require(ReadFile(path) == first, "a saved file saves the same");
    return 0;
}
