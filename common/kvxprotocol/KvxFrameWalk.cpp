#include "kvxprotocol/KvxFrameWalk.h"

#include <algorithm>
#include <cstring>

#include "comms/MessagePhysical.h"
#include "core/HexText.h"
#include "kvxprotocol/KvxIds.h"
#include "kvxprotocol/MessageKvx.h"

namespace {

// The physical cursor over bytes that it only reads.
class Walker {
  public:
    Walker(const uint8_t* bytes, uint32_t count)
        : m_used(count), m_cursor(const_cast<uint8_t*>(bytes), count, m_used, m_position) {}

    bool Ok() const { return m_status == NLX_STATUS_OK; }
    NLX_Status Status() const { return m_status; }
    uint32_t Position() const { return m_position; }
    uint32_t Left() const { return m_position < m_used ? m_used - m_position : 0; }
    uint32_t Used() const { return m_used; }

    uint32_t Varint() {
        uint32_t v = 0;
        if (Ok())
            Fail(m_cursor.ReadVarUint(v));
        return v;
    }
    void Skip(uint32_t n) {
        if (Ok())
            Fail(m_cursor.ReadBytes(nullptr, n));
    }
    // The byte count and the bytes of a counted value.
    void Counted(uint32_t& start, uint32_t& end) {
        const uint32_t n = Varint();
        start = m_position;
        Skip(n);
        end = Ok() ? m_position : start;
    }
    void Bad() { m_status = NLX_STATUS_COM_MESSAGE_BAD; }
    void SkipOptions() {
        if (Ok())
            Fail(NLX_KvxSkipAddressOptions(m_cursor));
    }

  private:
    void Fail(NLX_Status status) {
        if (status != NLX_STATUS_OK)
            m_status = status;
    }

    uint32_t m_used;
    uint32_t m_position = 0;
    NLX_MessagePhysicalFormat m_cursor;
    NLX_Status m_status = NLX_STATUS_OK;
};

void WalkFields(Walker& w, std::vector<NLX_KvxFieldSpan>* fields) {
    const uint32_t count = w.Varint();
    if (count > NLX_KVX_MAX_FIELDS)
        return;  // the parser refuses it; the frame ends here for the walk
    for (uint32_t i = 0; i < count && w.Ok(); ++i) {
        NLX_KvxFieldSpan span;
        span.idStart = w.Position();
        span.id = w.Varint();
        if (!w.Ok())
            return;
        const uint32_t type = w.Varint();
        span.valueStart = w.Position();
        if (type >= NLX_KVX_FIELD_INT8 && type <= NLX_KVX_FIELD_INT32)
            w.Skip(type);
        else if (type == NLX_KVX_FIELD_STATUS)
            w.Skip(4);
        else if (type == NLX_KVX_FIELD_TEXT || type == NLX_KVX_FIELD_BYTES ||
                 type >= NLX_KVX_FIELD_FIRST_UNKNOWN)
            w.Counted(span.valueStart, span.valueEnd);
        else if (type != NLX_KVX_FIELD_NULL)
            w.Bad();
        if (!w.Ok()) {
            // Cut or spoilt inside the field: its value is the rest.
            span.whole = false;
            span.valueStart = std::min(span.valueStart, w.Used());
            span.valueEnd = w.Used();
            if (fields)
                fields->push_back(span);
            return;
        }
        if (span.valueEnd == 0)
            span.valueEnd = w.Position();
        if (fields)
            fields->push_back(span);
    }
}

void WalkFileResponse(Walker& w, bool& statusMayFollow) {
    const uint32_t operation = w.Varint();
    switch (operation) {
        case NLX_KVX_FILE_OPEN_WRITE:
        case NLX_KVX_FILE_OPEN_READ:
        case NLX_KVX_FILE_OPEN_ERASE:
            for (int i = 0; i < 3; ++i) w.Varint();
            if (w.Ok() && w.Left() > 0)
                w.Varint();  // the status, when the device sends one
            else if (w.Ok())
                statusMayFollow = true;
            return;
        case NLX_KVX_FILE_WRITE:
            for (int i = 0; i < 3; ++i) w.Varint();
            return;
        case NLX_KVX_FILE_READ: {
            w.Varint();
            w.Varint();
            w.Skip(w.Varint());
            return;
        }
        case NLX_KVX_FILE_COMMIT:
            w.Varint();
            w.Varint();
            return;
        case NLX_KVX_FILE_CLOSE:
            w.Varint();
            return;
        default:
            w.Bad();
            return;
    }
}

}  // namespace

NLX_Status NLX_KvxSkipAddressOptions(NLX_MessagePhysicalFormat& cursor) {
    uint32_t options = 0;
    NLX_Status status = cursor.ReadVarUint(options);
    for (uint32_t i = 0; i < options && status == NLX_STATUS_OK; ++i) {
        uint32_t kind = 0;
        uint32_t length = 0;
        status = cursor.ReadVarUint(kind);
        if (status == NLX_STATUS_OK)
            status = cursor.ReadVarUint(length);
        if (status == NLX_STATUS_OK)
            status = cursor.ReadBytes(nullptr, length);
    }
    return status;
}

NLX_Status NLX_KvxReadMessageType(NLX_MessagePhysicalFormat& cursor, uint32_t headerBytes,
                                  uint32_t& type) {
    type = 0;
    NLX_Status status = cursor.ReadBytes(nullptr, headerBytes);
    if (status == NLX_STATUS_OK)
        status = NLX_KvxSkipAddressOptions(cursor);
    uint32_t sequence = 0;
    if (status == NLX_STATUS_OK)
        status = cursor.ReadVarUint(sequence);
    if (status == NLX_STATUS_OK)
        status = cursor.ReadVarUint(type);
    return status;
}

NLX_Status NLX_KvxWalkFrame(const uint8_t* bytes, uint32_t count, uint32_t& length,
                            std::vector<NLX_KvxFieldSpan>* fields, bool* statusMayFollow) {
    length = 0;
    bool mayFollow = false;
    if (count == 0)
        return NLX_STATUS_OPERATION_FAILED;
    const uint32_t header = count < NLX_KVX_HEADER_TEXT_SIZE ? count : NLX_KVX_HEADER_TEXT_SIZE;
    if (std::memcmp(bytes, NLX_KVX_HEADER_TEXT, header) != 0)
        return NLX_STATUS_COM_MESSAGE_BAD;
    if (header < NLX_KVX_HEADER_TEXT_SIZE)
        return NLX_STATUS_OPERATION_FAILED;
    Walker w(bytes, count);
    w.Skip(NLX_KVX_HEADER_TEXT_SIZE);
    w.SkipOptions();
    w.Varint();
    const uint32_t type = w.Varint();
    if (w.Ok()) {
        switch (type) {
            case NLX_KVX_GET_REQUEST: {
                // The ids asked for, as fields without a value.
                const uint32_t ids = w.Varint();
                for (uint32_t i = 0; i < ids && w.Ok(); ++i) {
                    NLX_KvxFieldSpan span;
                    span.idStart = w.Position();
                    span.id = w.Varint();
                    span.valueStart = span.valueEnd = w.Position();
                    if (w.Ok() && fields)
                        fields->push_back(span);
                }
                break;
            }
            case NLX_KVX_GET_RESPONSE:
            case NLX_KVX_SET_REQUEST:
            case NLX_KVX_SET_RESPONSE:
                WalkFields(w, fields);
                break;
            case NLX_KVX_FILE_RESPONSE:
                WalkFileResponse(w, mayFollow);
                break;
            default:
                w.Skip(w.Left());
                break;
        }
    }
    if (!w.Ok())
        return w.Status();
    length = w.Position();
    if (statusMayFollow)
        *statusMayFollow = mayFollow;
    return NLX_STATUS_OK;
}

uint32_t NLX_KvxFindHeader(const uint8_t* bytes, uint32_t count) {
    for (uint32_t at = 0; at < count; ++at) {
        const uint32_t n =
            count - at < NLX_KVX_HEADER_TEXT_SIZE ? count - at : NLX_KVX_HEADER_TEXT_SIZE;
        if (std::memcmp(bytes + at, NLX_KVX_HEADER_TEXT, n) == 0)
            return at;
    }
    return count;
}

namespace {

// The frame at the bytes without its length field, and where its bytes
// after the header lie in the original.
struct PlainFrame {
    std::vector<uint8_t> bytes;
    uint32_t shift = 0;

    PlainFrame(const uint8_t* from, uint32_t count, uint32_t lengthBytes) {
        const uint32_t header = std::min(count, NLX_KVX_HEADER_TEXT_SIZE);
        shift = std::min(lengthBytes, count - header);
        bytes.assign(from, from + header);
        bytes.insert(bytes.end(), from + header + shift, from + count);
    }
    uint32_t Original(uint32_t at) const { return at < NLX_KVX_HEADER_TEXT_SIZE ? at : at + shift; }
};

// The first place in the bytes where a secret id is followed by a type code;
// count when there is none.
uint32_t FindSecretField(const uint8_t* bytes, uint32_t count) {
    for (uint32_t at = 0; at < count; ++at) {
        Walker w(bytes + at, count - at);
        const uint32_t id = w.Varint();
        const uint32_t n = w.Ok() ? w.Position() : 0;
        if (n != 0 && NLX_KvxIsSecretId(id) &&
            (at + n == count || bytes[at + n] <= NLX_KVX_FIELD_STATUS))
            return at;
    }
    return count;
}

// Bytes that are not a frame's start: masked from a secret id on, else whole
// when a secret is expected.
void MaskLoose(std::vector<uint8_t>& out, uint32_t from, uint32_t to, bool secretExpected) {
    const uint32_t secret = from + FindSecretField(out.data() + from, to - from);
    if (secret < to)
        std::fill(out.begin() + secret, out.end(), '*');
    else if (secretExpected)
        std::fill(out.begin() + from, out.begin() + to, '*');
}

// Masks what the walk of the frame at 'at' shows secret; the frame's end in
// the bytes (count when the walk stopped).
uint32_t MaskFrame(std::vector<uint8_t>& out, uint32_t at, uint32_t lengthBytes,
                   bool secretExpected) {
    const uint32_t count = static_cast<uint32_t>(out.size());
    const PlainFrame plain(out.data() + at, count - at, lengthBytes);
    std::vector<NLX_KvxFieldSpan> fields;
    uint32_t length = 0;
    const NLX_Status walked = NLX_KvxWalkFrame(
        plain.bytes.data(), static_cast<uint32_t>(plain.bytes.size()), length, &fields);
    for (const NLX_KvxFieldSpan& field : fields) {
        if (!NLX_KvxIsSecretId(field.id))
            continue;
        if (walked != NLX_STATUS_OK || !field.whole) {
            // The walk went wrong inside or after a secret: nothing after its
            // id can be told apart from its value.
            std::fill(out.begin() + at + plain.Original(field.idStart), out.end(), '*');
            return count;
        }
        std::fill(out.begin() + at + plain.Original(field.valueStart),
                  out.begin() + at + plain.Original(field.valueEnd), '*');
    }
    if (walked == NLX_STATUS_OK)
        return at + plain.Original(length);
    // Where the walk lost the frame, the rest is loose bytes.
    MaskLoose(out, at + NLX_KVX_HEADER_TEXT_SIZE, count, secretExpected);
    return count;
}

}  // namespace

void NLX_KvxAppendMaskedDump(const uint8_t* bytes, uint32_t count, uint32_t lengthBytes,
                             bool secretExpected, bool asText, std::wstring& text) {
    std::vector<uint8_t> out(bytes, bytes + count);
    uint32_t at = 0;
    while (at < count) {
        const uint32_t header = at + NLX_KvxFindHeader(out.data() + at, count - at);
        if (header > at)
            MaskLoose(out, at, header, secretExpected);
        if (header + NLX_KVX_HEADER_TEXT_SIZE > count) {
            if (header < count)
                MaskLoose(out, header, count, secretExpected);
            break;
        }
        const uint32_t end = MaskFrame(out, header, lengthBytes, secretExpected);
        at = std::max(end, header + 1);
    }
    NLX_AppendHexDump(out.data(), count, text, asText);
}

bool NLX_KvxFrameNamesSecret(const uint8_t* bytes, uint32_t count, uint32_t lengthBytes) {
    const PlainFrame plain(bytes, count, lengthBytes);
    std::vector<NLX_KvxFieldSpan> fields;
    uint32_t length = 0;
    NLX_KvxWalkFrame(plain.bytes.data(), static_cast<uint32_t>(plain.bytes.size()), length,
                     &fields);
    return std::any_of(fields.begin(), fields.end(),
                       [](const NLX_KvxFieldSpan& f) { return NLX_KvxIsSecretId(f.id); });
}
