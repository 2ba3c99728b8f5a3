#pragma once
// The outside tools of the peer tests. scripts/setup installs every one, so
// a missing tool fails the test and names the Debian package to install;
// only a missing privilege (no network namespaces, for example) may skip.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>

namespace nlx_test {

// A name with a "/" is a path; any other is looked up on the search path.
inline bool HasProgram(const std::string& name) {
    if (name.find('/') != std::string::npos)
        return access(name.c_str(), X_OK) == 0;
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        if (access((dir + "/" + name).c_str(), X_OK) == 0)
            return true;
    }
    return false;
}

// The one bound on how long a peer may take to become ready (bound, or its
// readiness line printed). Generous, so that a slow start on a loaded machine
// is never a failure; a peer that ends before it is ready fails at once.
inline constexpr int kPeerReadyMs = 180000;

}  // namespace nlx_test

// Fails the test (and returns from the calling void function) when the
// program is not on the path.
#define NLX_REQUIRE_PROGRAM(program, package)                                                    \
    do {                                                                                         \
        if (!nlx_test::HasProgram(program))                                                      \
            GTEST_FAIL() << (program) << " is missing: install the Debian package " << (package) \
                         << " (scripts/setup installs it)";                                      \
    } while (false)
