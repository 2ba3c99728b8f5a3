#pragma once
// The path of the stand-in controller program.

namespace nlx_test {
const char* FakeQuendrelExecutable();
}
