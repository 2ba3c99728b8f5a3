#pragma once
// The NAL units of an H.264 Annex B stream, for tests and benchmarks that
// send or check a clip unit by unit.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace nlx_test {

// The units without their start codes and trailing zero bytes. The data is
// any container of bytes (std::string, std::vector<uint8_t>).
template <class ByteContainer>
std::vector<std::vector<uint8_t>> NalUnits(const ByteContainer& data) {
    std::vector<size_t> starts;
    for (size_t i = 0; i + 3 <= data.size(); ++i)
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1)
            starts.push_back(i + 3), i += 2;
    std::vector<std::vector<uint8_t>> units;
    for (size_t n = 0; n < starts.size(); ++n) {
        size_t end = n + 1 < starts.size() ? starts[n + 1] - 3 : data.size();
        while (end > starts[n] && data[end - 1] == 0) --end;
        units.emplace_back(data.begin() + static_cast<long>(starts[n]),
                           data.begin() + static_cast<long>(end));
    }
    return units;
}

}  // namespace nlx_test
