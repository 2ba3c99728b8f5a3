#pragma once
// A folder of the benchmark's own (in memory where the system has one), set
// as the variable (XDG_DATA_HOME unless named) while it lives and removed
// with everything in it.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

class BenchDataFolder {
  public:
    explicit BenchDataFolder(const char* variable = "XDG_DATA_HOME") {
        const std::filesystem::path shm("/dev/shm");
        std::string pattern =
            ((std::filesystem::is_directory(shm) ? shm : std::filesystem::temp_directory_path()) /
             "nlx_bench_XXXXXX")
                .string();
        if (mkdtemp(pattern.data()) != nullptr)
            m_folder = pattern;
        setenv(variable, m_folder.c_str(), 1);
    }
    ~BenchDataFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    BenchDataFolder(const BenchDataFolder&) = delete;
    BenchDataFolder& operator=(const BenchDataFolder&) = delete;

  private:
    std::filesystem::path m_folder;
};
