/*
 * Encodes Cohu values and frames and tells the transport how many bytes to read next. On the
 * controller side the sent request selects a response row, and the reply finder uses that row's
 * length, core and kind to locate the reply behind its acknowledge. On the device side the request
 * finder matches incoming bytes against the command table and looks for the closing checksum byte.
 * Both finders are called again as bytes arrive; the reply finder remembers between calls that the
 * acknowledge was seen, and resetting the message clears that. Messages come from a shared pool
 * and go back to it.
 */
#include "protocols-cohu-pelco-ntcip/cohu/MessageCohu.h"

#include <cstring>
#include <vector>

#include "comms/MessageDevice.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "core/StringConvert.h"
#include "protocols-cohu-pelco-ntcip/cohu/CohuTables.h"

namespace {

// The index is the code's distance from '0', so the order must stay. The 16 entries run from '0'
// to '?': 60 is entry 6 and code '6', 500 is entry 10 and code ':'.
constexpr int32_t kShutters[] = {0,   2,   4,   8,    15,   30,   60,    120,
                                 180, 250, 500, 1000, 2000, 4000, 10000, 30000};
constexpr int32_t kFirstShutterCode = '0';

// Extra reply time by the case number of the request's command row.
struct ExtraTime {
    int32_t caseNumber;
    uint32_t ms;
};

// Milliseconds by case number; a case without an entry gets no extra time. Case numbers must agree
// with those in the command table.
constexpr ExtraTime kExtraTimes[] = {
    {2, 1000},  {6, 1000},  {147, 1000}, {182, 1000}, {9, 3000},    {10, 3000},
    {99, 3000}, {25, 5000}, {26, 5000},  {100, 2000}, {101, 10000},
};
constexpr int32_t kTourStartStopCase = 93;

// The block camera types whose commands a passed-through camera takes.
bool TakesPassThroughCommands(int32_t cameraType) {
    for (int32_t t : {1, 2, 3, 9, 13, 14, 16, 17, 18, 19, 255})
        if (t == cameraType)
            return true;
    return false;
}

constexpr uint8_t kPassThroughStart = 0x81;
constexpr uint32_t kPassThroughLength = 3;
// The bytes around command and data: frame byte, address and checksum.
constexpr uint32_t kOverhead = 3;

// Tests the form alone, 0x80 to 0x8F, not whether the sum is right.
bool IsChecksumByte(uint8_t b) {
    return (b & 0xF0) == 0x80;
}

}  // namespace

// XORs the low four bits of the bytes and sets the top bit, giving 0x80 to 0x8F. The count starts
// at the address, after the frame byte: address 1 with "mP" is 1 ^ 0xD ^ 0 = 0xC, so 0x8C.
uint8_t NLX_CohuChecksum(const uint8_t* bytes, uint32_t count) {
    uint8_t x = 0;
    for (uint32_t i = 0; i < count; ++i) x ^= bytes[i] & 0x0F;
    return static_cast<uint8_t>(0x80 | x);
}

// Indexes 0 to 46 become 0x10 to 0x3E and 47 to 63 become 0x60 to 0x70, leaving 0x3F to 0x5F
// unused. On a bad index the code is left as it was.
NLX_Status NLX_CohuPresetCode(int32_t index, uint8_t& code) {
    if (index < 0 || index > 63)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    code = static_cast<uint8_t>(index <= 46 ? index + 0x10 : index + 0x31);
    return NLX_STATUS_OK;
}

// The inverse of NLX_CohuPresetCode: 0x60 gives 96 - 49 = 47. Codes in the gap or outside both
// ranges give -1.
int32_t NLX_CohuPresetIndex(uint8_t code) {
    if (code >= 0x10 && code - 0x10 <= 46)
        return code - 0x10;
    if (code >= 0x60 && code <= 0x70)
        return code - 0x31;
    return -1;
}

std::string NLX_CohuFixedText(const std::wstring& text, uint32_t width) {
    std::string ascii;
    NLX_WideToAscii(text, ascii, NLX_CONVERT_REPLACE);
    // Pads a short text with blanks and cuts a long one, so the field has exactly 'width'
    // characters.
    ascii.resize(width, ' ');
    return ascii;
}

NLX_MessageCohu::NLX_MessageCohu() {
    ResetOwnState();
}

// Shared by the constructor and the reuse path, so a pooled message starts like a new one. A
// leftover acknowledge flag would let a frame byte pass before its own acknowledge.
void NLX_MessageCohu::ResetOwnState() {
    ClearTraceText();
    SetTraceAsText(true);
    m_ackSeen = false;
}

NLX_ObjectPool<NLX_MessageCohu>& NLX_MessageCohu::Pool() {
    static NLX_ObjectPool<NLX_MessageCohu> pool(L"MsgCohu");
    return pool;
}

NLX_Status NLX_MessageCohu::Create(int32_t, NLX_Message*& out) {
    // Cleared first, so a failed acquire leaves the caller with a null pointer.
    out = nullptr;
    NLX_MessageCohu* message = nullptr;
    const NLX_Status status = Pool().Acquire(message);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    out = message;
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageCohu::ResetForReuse() {
    const NLX_Status status = NLX_MessagePhysical::ResetForReuse();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    ResetOwnState();
    // A pooled message must not keep a device that may go before its reuse
    // (the request finder asks the device for its pass-through state).
    SetDevice(nullptr);
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageCohu::ReturnToPool() {
    // Children go before the return, because afterwards the pool may hand this object to another
    // user.
    ReleaseAllChildren();
    return Pool().Return(this);
}

// ---------------------------------------------------------------- encodings

NLX_Status NLX_MessageCohu::AppendPresetCode(int32_t index) {
    uint8_t code = 0;
    const NLX_Status status = NLX_CohuPresetCode(index, code);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return AppendRawUInt8(code);
}

// Takes exact table values without rounding: 100 is refused and the code set to -1.
NLX_Status NLX_MessageCohu::ShutterToCode(int32_t value, int32_t& code) {
    for (size_t i = 0; i < std::size(kShutters); ++i)
        if (kShutters[i] == value) {
            code = kFirstShutterCode + static_cast<int32_t>(i);
            return NLX_STATUS_OK;
        }
    code = -1;
    return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
}

NLX_Status NLX_MessageCohu::CodeToShutter(int32_t code, int32_t& value) {
    const int32_t i = code - kFirstShutterCode;
    // Checked on both sides before indexing, as the code may come straight from received data; '7'
    // gives 120.
    if (i < 0 || i >= static_cast<int32_t>(std::size(kShutters))) {
        value = -1;
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    }
    value = kShutters[i];
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageCohu::AppendBitField(uint32_t position, uint32_t shift, uint32_t mask,
                                           const wchar_t* label) {
    // The position must lie within the bytes held, not merely within the buffer's capacity.
    if (position >= NLX_RAW_BUFFER_SIZE || position >= GetRawLength())
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    // Shifts before masking, so the mask is given for the lowest bits: 0x36 with shift 4 and mask
    // 0x0F gives 3.
    const uint32_t value = (GetRawBuffer()[position] >> shift) & mask;
    const NLX_Status status = AppendResponseUInt(value);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    TraceText() << L"<" << label << L"=" << value << L">";
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageCohu::BuildDataReply(NLX_MessagePhysical& reply, uint32_t address,
                                           const std::string& text) {
    std::vector<uint8_t> frame = {NLX_COHU_ACK, NLX_COHU_FRAME, static_cast<uint8_t>(address)};
    frame.insert(frame.end(), text.begin(), text.end());
    // Skips the acknowledge and the frame byte, so the sum covers address and text, as the reply
    // finder expects.
    frame.push_back(NLX_CohuChecksum(frame.data() + 2, static_cast<uint32_t>(frame.size() - 2)));
    const NLX_Status status =
        reply.AppendRawBytes(frame.data(), static_cast<uint32_t>(frame.size()));
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageCohu::AcknowledgePassThrough(NLX_MessagePhysical* reply) {
    // Without a reply message there is nothing to answer, which counts as success.
    if (!reply)
        return NLX_STATUS_OK;
    reply->TraceText() << L"<ACK>";
    const NLX_Status status = reply->AppendRawUInt8(NLX_COHU_ACK);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}

// ---------------------------------------------------------------- reply time

uint32_t NLX_MessageCohu::GetExtraResponseTimeout() const {
    const uint32_t length = GetRawLength();
    if (length < kOverhead)
        return 0;
    const uint8_t* raw = GetRawBuffer();
    // The command begins after frame byte and address, and the count leaves out the checksum, so
    // the row's data length can match exactly.
    const NLX_CohuCommandRow* row = NLX_FindCohuCommand(raw + 2, length - kOverhead);
    if (!row)
        return 0;
    if (row->caseNumber == kTourStartStopCase) {
        // The deciding character is at position 6, so a shorter frame must not be read there.
        if (length <= 6)
            return 0;
        return raw[6] == '1' ? 2000 : raw[6] == '0' ? 4000 : 0;
    }
    for (const ExtraTime& extra : kExtraTimes)
        if (extra.caseNumber == row->caseNumber)
            return extra.ms;
    return 0;
}

// ---------------------------------------------------------------- reply finder

bool NLX_MessageCohu::EndOfReply(const uint8_t* frame, uint32_t n, int32_t kind, const char* core,
                                 uint32_t& expected) const {
    // 'frame' starts at the stop position, 'n' bytes of it are read.
    switch (kind) {
        case 7:
        case 8:
            // Texts of any length: the last byte read ends the frame when it
            // is the checksum of the bytes before it.
            if (n >= 2 && frame[n - 1] == NLX_CohuChecksum(frame + 1, n - 2))
                expected = n;
            return true;
        case 13:
        case 15:
            // Starts after frame byte and address. The first byte with its top bit set is taken as
            // the checksum and ends the frame; until one arrives, the row's length stands.
            for (uint32_t i = 2; i < n; ++i)
                if (frame[i] & 0x80) {
                    expected = i + 1;
                    break;
                }
            return true;
        case 20:
            if (n > 2) {
                if (frame[n - 1] & 0x80) {
                    const uint8_t sum = NLX_CohuChecksum(frame + 1, n - 2);
                    // A matching sum ends the frame at the last byte read. Otherwise the mismatch
                    // is logged and the row's length stands.
                    if (frame[n - 1] == sum)
                        expected = n;
                    else
                        NLX_LOG(NLX_LOG_ERROR,
                                L"Cohu - Negative temperature response did not contain correct "
                                L"check sum: %u bytes, %02X != %02X",
                                n, static_cast<uint32_t>(frame[n - 1]), static_cast<uint32_t>(sum));
                }
                return true;
            }
            break;
        default:
            break;
    }
    if (!core || (frame[0] != NLX_COHU_ACK && frame[0] != NLX_COHU_FRAME))
        return true;
    // The core follows the address: position 3 when an acknowledge leads, 2 when the frame byte
    // does.
    const uint32_t at = frame[0] == NLX_COHU_ACK ? 3 : 2;
    const uint32_t coreLength = static_cast<uint32_t>(std::strlen(core));
    // Too short to compare the core yet, so the frame is kept and judged again when more bytes are
    // there.
    if (n < at + coreLength)
        return true;
    const uint8_t* received = frame + at;
    if (std::memcmp(received, core, coreLength) == 0)
        return true;
    // A request waiting for "dRR" also accepts "dpR" as its answer.
    if (std::strcmp(core, "dRR") == 0 && std::memcmp(received, "dpR", 3) == 0)
        return true;
    // A pressure reply comes under either core: "mP-" (negative) carries one
    // byte more than "mP".
    if (kind == 18 && std::memcmp(received, "mP", 2) == 0) {
        // Nine bytes: the overhead of three, "mP" and four characters, without the place for a
        // minus sign.
        expected = kOverhead + 6;
        return true;
    }
    NLX_LOG(NLX_LOG_RSP_HEX,
            L"Cohu - Skipping non-matching core response: %c != %c (%d bytes exp core)",
            static_cast<wchar_t>(received[0]), static_cast<wchar_t>(core[0]),
            static_cast<int32_t>(coreLength));
    return false;
}

// Called on the sent request with the reply bytes read so far. Returns in 'count' the bytes left
// after dropping those before the reply, in 'missing' how many are still needed and in
// 'frameLength' the whole length.
NLX_Status NLX_MessageCohu::CalculateMinBytesToReadForResponse(const uint8_t* bytes,
                                                               uint32_t& count, uint32_t& missing,
                                                               uint32_t& frameLength) {
    const uint8_t* request = GetRawBuffer();
    const uint32_t sent = GetRawLength();
    // One byte means a lone acknowledge or refusal ends the reply; this holds when no response row
    // matches. The loop below tests for this value.
    uint32_t expected = 1;
    int32_t kind = 0;
    const char* core = nullptr;
    if (sent == 0) {
        expected = 0;
    } else if (sent < 4) {
        if (GetMessageId() != NLX_MESSID_COHU_RAW_FRAME) {
            NLX_LOG(NLX_LOG_ERROR, L"Message Length of %d not supported",
                    static_cast<int32_t>(sent));
            return NLX_FAIL(NLX_STATUS_INTERNAL_ERROR);
        }
    } else if (const NLX_CohuResponseRow* row =
                   NLX_FindCohuResponseByRequest(request + 2, sent - kOverhead)) {
        expected = row->overhead + row->body;
        kind = row->kind;
        core = row->core;
        if (kind == 18)
            expected += 1;  // "mP-" and its four characters
    }

    // Bytes before 'base' are dropped: the transport takes them off the front
    // of its buffer when the count comes back lower (logged from a copy).
    uint32_t base = 0;
    // Moves 'base' forward only, so dropping up to a place already passed does nothing.
    auto drop = [&](uint32_t end) {
        if (end <= base)
            return;
        std::vector<uint8_t> copy(bytes + base, bytes + end);
        uint32_t n = static_cast<uint32_t>(copy.size());
        DiscardReadBytes(IsTraceAsText(), copy.data(), n, n);
        base = end;
    };
    bool stopped = false;
    uint32_t i = 0;
    while (i < count && !stopped) {
        const uint8_t b = bytes[i];
        if (b == NLX_COHU_ACK) {
            // Kept in the message because the acknowledge is dropped from the buffer when data is
            // to follow, and the frame byte may come in a later call.
            m_ackSeen = true;
            if (expected == 1) {
                stopped = true;
                break;
            }
            drop(i);
            NLX_LOG(NLX_LOG_RSP_HEX, L"06");
            NLX_LOG(NLX_LOG_RSP_PARSED, L"%S<ACK>", L"");
            base = i + 1;
            i = base;
            continue;
        }
        if (b == NLX_COHU_NAK) {
            // A refusal replaces the data reply: the expected length falls to one byte, so nothing
            // more is waited for.
            if (expected != 1) {
                drop(i);
                NLX_LOG(NLX_LOG_RSP_PARSED, L"%S<NAK>", L"");
                expected = 1;
                core = nullptr;
            }
            stopped = true;
            break;
        }
        if (b == NLX_COHU_FRAME) {
            // A data frame counts only after the acknowledge; an earlier frame byte is dropped and
            // the search goes on behind it.
            if (!m_ackSeen) {
                NLX_LOG(NLX_LOG_ERROR,
                        L"Cohu - Found framing byte before ACK; discarding framing byte");
                // Nothing before it can belong to the reply either.
                drop(i);
                base = i + 1;
                i = base;
                continue;
            }
            ClearTraceText();
            drop(i);
            uint32_t end = expected;
            if (EndOfReply(bytes + i, count - i, kind, core, end)) {
                expected = end;
                stopped = true;
                break;
            }
        }
        ++i;
    }
    if (!stopped)
        drop(count);  // nothing of the reply in it
    else
        drop(i);
    // With two stray bytes, the acknowledge and four bytes of a nine-byte frame, base is 3, count
    // becomes 7 - 3 = 4 and five are missing.
    count -= base;
    missing = expected > count ? expected - count : 0;
    frameLength = expected;
    return NLX_STATUS_OK;
}

// ---------------------------------------------------------------- request finder

bool NLX_MessageCohu::PassThroughStarts() const {
    // Without a device there is no pass-through, so 0x81 is then skipped like any stray byte.
    const NLX_MessageDevice* device = GetDevice();
    return device && device->IsCameraPassThroughOn() &&
           TakesPassThroughCommands(device->GetCameraLinkProtocol());
}

// Finds the next request at the front of the buffer, discarding what precedes it in place. When
// the length is not yet certain it asks for the fewest bytes that can settle it and is called
// again.
NLX_Status NLX_MessageCohu::CalculateMinBytesToReadForNextMessage(uint8_t* bytes, uint32_t& count,
                                                                  uint32_t& missing,
                                                                  uint32_t& frameLength) {
    const bool passThrough = PassThroughStarts();
    uint32_t expected = 0;
    for (;;) {
        uint32_t start = 0;
        while (start < count && bytes[start] != NLX_COHU_FRAME &&
               !(passThrough && bytes[start] == kPassThroughStart))
            ++start;
        if (start > 0)
            DiscardReadBytes(IsTraceAsText(), bytes, count, start);
        // Holds in pass-through alone, since the scan above otherwise skips this byte.
        if (count > 0 && bytes[0] == kPassThroughStart) {
            expected = kPassThroughLength;
            break;
        }
        // The shortest request has four bytes: frame byte, address, one command byte and checksum.
        if (count < 4) {
            expected = 4;
            break;
        }
        expected = passThrough ? kPassThroughLength : 0;
        const uint32_t available = count - 2;
        uint32_t partial = 0;
        bool restart = false;
        for (const NLX_CohuCommandRow& row : NLX_CohuCommandTable()) {
            const uint32_t length = static_cast<uint32_t>(std::strlen(row.pattern));
            const uint32_t compared = available < length ? available : length;
            if (std::memcmp(bytes + 2, row.pattern, compared) != 0)
                continue;
            // Any-length data counts as none here; the checksum search below finds the real end. A
            // two-character pattern with one data byte gives 2 + 2 + 1 + 1 = 6.
            const uint32_t data = row.dataLength == NLX_COHU_ANY ? 0 : row.dataLength;
            const uint32_t whole = length + 2 + data + 1;
            if (compared < length) {
                // The bytes so far only begin this pattern. The shortest candidate is kept,
                // because asking for more could wait for bytes that never come.
                if (partial == 0 || whole < partial)
                    partial = whole;
                continue;
            }
            // The first row whose whole pattern fits decides. Its data length sets the minimum to
            // read but does not choose the row, unlike in NLX_FindCohuCommand.
            expected = whole;
            partial = 0;
            if (count >= expected) {
                // Starts where the checksum belongs and moves on over longer data: with six bytes
                // expected it starts at 5, and a checksum at 8 makes the length nine.
                uint32_t end = expected - 1;
                while (end < count && !IsChecksumByte(bytes[end]) && bytes[end] != NLX_COHU_FRAME)
                    ++end;
                if (end < count && bytes[end] == NLX_COHU_FRAME) {
                    NLX_LOG(NLX_LOG_DEV,
                            L"Found start of new Message while looking for ChecksumByte");
                    // The unfinished request is given up and the scan restarts at the new frame
                    // byte. Bytes are removed every time, so the outer loop ends.
                    DiscardReadBytes(IsTraceAsText(), bytes, count, end);
                    restart = true;
                } else if (end < count) {
                    expected = end + 1;
                } else {
                    NLX_LOG(NLX_LOG_DEV, L"No ChecksumByte.  So read another Byte");
                    // The end is still unknown, so one more byte is requested per call until a
                    // checksum or frame byte turns up.
                    expected = count + 1;
                }
            }
            break;
        }
        if (restart)
            continue;
        // Still set only when no whole pattern matched, as a full match clears it.
        if (partial != 0)
            expected = partial;
        break;
    }
    missing = expected > count ? expected - count : 0;
    frameLength = expected;
    return NLX_STATUS_OK;
}
