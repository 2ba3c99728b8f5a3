#pragma once
// The writer's output without line ends and indentation, so that tests can
// compare element sequences on one line.

#include <string>

namespace nlx_test {

inline std::string CompactXml(const std::string& text) {
    std::string out;
    bool lineStart = true;
    for (char c : text) {
        if (c == '\r' || c == '\n') {
            lineStart = true;
            continue;
        }
        if (lineStart && c == ' ')
            continue;
        lineStart = false;
        out.push_back(c);
    }
    return out;
}

}  // namespace nlx_test
