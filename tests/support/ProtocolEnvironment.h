#pragma once
// Fills the message factory's slots before a test program's tests run, as a
// program does at start-up. A test folder that needs the protocols holds one
// file that adds it, for example:
//
//   const auto* g_protocols = testing::AddGlobalTestEnvironment(
//       new nlx_test::ProtocolEnvironment(&NLX_RegisterAllProtocols));
//
// (A source file of the test program itself, so the linker keeps it.)

#include <gtest/gtest.h>

namespace nlx_test {

class ProtocolEnvironment : public testing::Environment {
  public:
    using Registration = void (*)();
    explicit ProtocolEnvironment(Registration registration) : m_registration(registration) {}
    void SetUp() override { m_registration(); }

  private:
    Registration m_registration;
};

}  // namespace nlx_test
