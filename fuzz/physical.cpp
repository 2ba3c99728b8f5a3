// The cursor that every framed protocol reads its frames with: the input is
// the frame, and its own bytes drive the reads (each read takes one byte
// saying what comes next: a varint, a field of 1, 2 or 4 bytes, a string).
// A read never passes the frame's end, and a varint read writes and reads
// back the same value.

#include <cstring>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "comms/MessagePhysical.h"

namespace {

void CheckVarUint(uint32_t value) {
    uint8_t bytes[16] = {};
    uint32_t used = 0;
    uint32_t position = 0;
    NLX_MessagePhysicalFormat writer(bytes, sizeof bytes, used, position);
    nlx_fuzz::Require(writer.WriteVarUint(value) == NLX_STATUS_OK, "a read varint writes");
    uint32_t again = 0;
    nlx_fuzz::Require(writer.ReadVarUint(again) == NLX_STATUS_OK && again == value,
                      "a written varint reads back the same");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > NLX_RAW_BUFFER_SIZE)
        return 0;
    std::vector<uint8_t> frame(data, data + size);
    uint32_t used = static_cast<uint32_t>(size);
    uint32_t position = 0;
    NLX_MessagePhysicalFormat cursor(frame.data(), NLX_RAW_BUFFER_SIZE, used, position);
    for (int step = 0; step < 256; ++step) {
        uint8_t op = 0;
        if (cursor.ReadUInt8(op) != NLX_STATUS_OK)
            break;
        NLX_Status status = NLX_STATUS_OK;
        switch (op % 7) {
            case 0: {
                uint32_t value = 0;
                status = cursor.ReadVarUint(value);
                if (status == NLX_STATUS_OK)
                    CheckVarUint(value);
                break;
            }
            case 1: {
                uint16_t value = 0;
                status = cursor.ReadUInt16(value);
                break;
            }
            case 2: {
                uint32_t value = 0;
                status = cursor.ReadUInt32(value);
                break;
            }
            case 3: {
                int32_t value = 0;
                status = cursor.ReadInt32(value);
                break;
            }
            case 4: {
                std::string text;
                status = cursor.ReadString(text, op / 7u);
                if (status == NLX_STATUS_OK)
                    nlx_fuzz::Require(text.size() <= op / 7u, "a string is as long as asked");
                break;
            }
            case 5: {
                uint8_t bytes[64];
                status = cursor.ReadBytes(bytes, (op / 7u) % sizeof bytes);
                break;
            }
            default: {
                char c = 0;
                status = cursor.ReadChar(c);
                break;
            }
        }
        nlx_fuzz::CheckStatus(status, "a cursor read");
        nlx_fuzz::Require(position <= used + 1, "the cursor stays at most one past the frame");
        if (status != NLX_STATUS_OK)
            break;
    }
    return 0;
}
