#include "video-pipeline/NalParser.h"

void NLX_NalParser::Init(const uint8_t* data, size_t length) {
    m_data = data;
    m_length = data != nullptr ? length : 0;
    m_position = m_unitStart = m_unitLength = m_startCodeLength = 0;
    m_endFound = false;
    m_type = kInvalidType;
}

void NLX_NalParser::FindStartCode(size_t i, size_t& offset, size_t& codeLength) const {
    for (; i + 4 < m_length; ++i) {
        if (m_data[i] != 0 || m_data[i + 1] != 0)
            continue;
        if (m_data[i + 2] == 0 && m_data[i + 3] == 1) {
            // not the current unit's own start code again
            if (m_startCodeLength == 0 || m_unitStart + m_startCodeLength < i) {
                offset = i;
                codeLength = 4;
                return;
            }
        } else if (m_data[i + 2] == 1) {
            offset = i;
            codeLength = 3;
            return;
        }
    }
    offset = m_length;
    codeLength = 0;
}

NLX_Status NLX_NalParser::Next() {
    size_t offset = 0, codeLength = 0;
    // the end of the current unit, once there is one
    if (!m_endFound && m_startCodeLength > 0) {
        FindStartCode(m_position, offset, codeLength);
        m_unitLength = offset - m_unitStart;
        m_endFound = true;
    }
    m_position = m_unitStart = m_unitStart + m_unitLength;
    m_endFound = false;
    m_unitLength = 0;
    m_startCodeLength = 0;
    if (m_unitStart >= m_length)
        return NLX_STATUS_NO_MORE_ITEMS;
    FindStartCode(m_unitStart, offset, codeLength);
    if (codeLength == 0) {
        // the end of the walk, which callers meet on every picture: not traced
        m_position = m_length;
        m_type = kInvalidType;
        return NLX_STATUS_OPERATION_FAILED;
    }
    // Bytes before the start code (leading zeros, garbage) belong to no unit.
    m_unitStart = offset;
    m_position = offset + codeLength;
    m_startCodeLength = codeLength;
    m_type = offset + codeLength + 1 < m_length ? (m_data[m_position] & m_mask) >> m_shift
                                                : kInvalidType;
    return NLX_STATUS_OK;
}

bool NLX_NalParser::StartsWithKeySlice(const uint8_t* data, size_t length) {
    Init(data, length);
    while (Next() == NLX_STATUS_OK) {
        if (IsSlice())
            return IsKeySlice();
    }
    return false;
}
