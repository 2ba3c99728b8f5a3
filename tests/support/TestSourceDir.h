#pragma once

// The test program's folder in the source tree, for its fixtures and peer
// scripts. The build links each test program with its own definition, so
// that the path stays out of the test sources and ccache serves their objects
// to a clone elsewhere.
namespace nlx_test {
const char* TestSourceDir();
}  // namespace nlx_test

#define NLX_TEST_SOURCE_DIR (nlx_test::TestSourceDir())
