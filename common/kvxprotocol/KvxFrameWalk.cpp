#include "kvxprotocol/KvxFrameWalk.h"

#include <cstring>

#include "comms/MessagePhysical.h"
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
        span.id = w.Varint();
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
        if (!w.Ok())
            return;
        if (span.valueEnd == 0)
            span.valueEnd = w.Position();
        if (fields)
            fields->push_back(span);
    }
}

void WalkFileResponse(Walker& w) {
    const uint32_t operation = w.Varint();
    switch (operation) {
        case NLX_KVX_FILE_OPEN_WRITE:
        case NLX_KVX_FILE_OPEN_READ:
        case NLX_KVX_FILE_OPEN_ERASE:
            for (int i = 0; i < 3; ++i) w.Varint();
            if (w.Ok() && w.Left() > 0)
                w.Varint();  // the status, when the device sends one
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

NLX_Status NLX_KvxWalkFrame(const uint8_t* bytes, uint32_t count, uint32_t& length,
                            std::vector<NLX_KvxFieldSpan>* fields) {
    length = 0;
    const uint32_t header = count < NLX_KVX_HEADER_TEXT_SIZE ? count : NLX_KVX_HEADER_TEXT_SIZE;
    if (std::memcmp(bytes, NLX_KVX_HEADER_TEXT, header) != 0)
        return NLX_STATUS_COM_MESSAGE_BAD;
    if (header < NLX_KVX_HEADER_TEXT_SIZE)
        return NLX_STATUS_OPERATION_FAILED;
    Walker w(bytes, count);
    w.Skip(NLX_KVX_HEADER_TEXT_SIZE);
    const uint32_t options = w.Varint();
    for (uint32_t i = 0; i < options && w.Ok(); ++i) {
        w.Varint();
        w.Skip(w.Varint());
    }
    w.Varint();
    const uint32_t type = w.Varint();
    if (w.Ok()) {
        switch (type) {
            case NLX_KVX_GET_REQUEST: {
                const uint32_t ids = w.Varint();
                for (uint32_t i = 0; i < ids && w.Ok(); ++i) w.Varint();
                break;
            }
            case NLX_KVX_GET_RESPONSE:
            case NLX_KVX_SET_REQUEST:
            case NLX_KVX_SET_RESPONSE:
                WalkFields(w, fields);
                break;
            case NLX_KVX_FILE_RESPONSE:
                WalkFileResponse(w);
                break;
            default:
                w.Skip(w.Left());
                break;
        }
    }
    if (!w.Ok())
        return w.Status();
    length = w.Position();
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
