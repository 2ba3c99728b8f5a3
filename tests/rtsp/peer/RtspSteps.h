#pragma once
// Driving the RTSP client from a test: each reply caught in a result, and the
// client stepped until a condition holds.

#include <chrono>
#include <climits>
#include <string>

#include "rtsp/RtspClient.h"

namespace nlx_test {

struct RtspResult {
    bool done = false;
    int code = INT_MIN;
    std::string text;
};

inline NLX_RtspResponseHandler Into(RtspResult& result) {
    return [&result](int code, std::string text) { result = {true, code, std::move(text)}; };
}

// Steps the client until the condition holds; false after 15 s.
template <class F>
bool StepUntil(NLX_RtspClient& client, F condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        client.SingleStep(50);
    }
    return true;
}

inline bool Await(NLX_RtspClient& client, const RtspResult& result) {
    return StepUntil(client, [&] { return result.done; });
}

}  // namespace nlx_test
