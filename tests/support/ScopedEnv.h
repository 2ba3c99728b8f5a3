#pragma once
// Sets an environment variable for the scope and puts the old value back.

#include <cstdlib>
#include <string>

namespace nlx_test {

class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::string& value) : m_name(name) {
        const char* saved = std::getenv(name);
        m_had = saved != nullptr;
        if (m_had)
            m_saved = saved;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (m_had) {
            setenv(m_name.c_str(), m_saved.c_str(), 1);
        } else {
            unsetenv(m_name.c_str());
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    std::string m_name;
    std::string m_saved;
    bool m_had = false;
};

}  // namespace nlx_test
