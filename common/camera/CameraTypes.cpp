/*
 * Holds the arithmetic and byte handling behind the small shared camera types. The port and
 * compass functions keep no state. The id list passes additions and parsed bytes through one
 * insertion routine, which keeps the "all objects" entry from standing beside single ids; both
 * byte forms share the same big-endian helpers. The install types record either a built-in or a
 * file source, and hold typed buffers whose ownership can be handed out one entry at a time.
 */
#include "camera/CameraTypes.h"

#include <algorithm>

#include "core/SourceFile.h"

uint32_t NLX_FindDefaultPort(NLX_eMessageProtocol protocol) {
    switch (static_cast<int32_t>(protocol)) {
        case 0:
            return 53935;
        case 3:
        case 11:
            return 55001;
        case 4:
        case 5:
            return 55000;
        case 6:
            return 55002;
        case 10:
            return 0;  // the serial installer has no network port
        case 12:
            return 55003;
        case 14:
            return 55005;
        case 15:
            return 55006;
        case 16:
            return 55007;
        case 17:
            return 55008;
        case 19:
            return 55004;
        default:
            return 0;
    }
}

uint32_t NLX_GetDefaultPort(NLX_eMessageProtocol protocol) {
    const uint32_t port = NLX_FindDefaultPort(protocol);
    constexpr int32_t kSerialInstaller = 10;
    // The serial installer's 0 is an expected answer, so it alone is kept out of the trace.
    if (port == 0 && static_cast<int32_t>(protocol) != kSerialInstaller)
        NLX_TRACE(NLX_STATUS_INVALID_CALL);
    return port;
}

int32_t NLX_GetCompassSector(int32_t mode, int32_t pan, int32_t tilt, int32_t reversed) {
    int32_t sectors = 16;
    int32_t multiplier = 0;
    if (mode == 0) {
        sectors = 8;
        multiplier = 2;
    } else if (mode == 1) {
        multiplier = 1;
    }
    if (tilt >= 9000 && tilt <= 26999)
        pan = (pan + 18000) % 36000;  // looking back over the top
    if (reversed == 1)
        pan = 36000 - pan;
    const int32_t width = 36000 / sectors;
    // Half a width is added so that each sector is centred on its direction. With sixteen sectors
    // the width is 2250: pan 35000 becomes 36125, wraps to 125 and gives sector 0. With eight, pan
    // 4500 becomes 6750, index 1, and is doubled to 2.
    pan += width / 2;
    // One turn at most is added here. Pan -40000 in mode 1 becomes -2875, index -1, and is
    // reported as out of range.
    if (pan < 0)
        pan += 36000;
    if (pan > 35999)
        pan = (pan - 36000) % 36000;
    const int32_t result = (pan / width) * multiplier;
    return result < 0 || result > 15 ? -1 : result;
}

// ---- overlay object ids

namespace {

// The caller must make sure that four bytes exist at the offset. The cast to an unsigned byte
// keeps values from 0x80 up from spreading their sign into the higher bits.
int32_t GetBigEndian(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
    return static_cast<int32_t>(value);
}

void PutBigEndian(std::string& bytes, int32_t value) {
    const auto bits = static_cast<uint32_t>(value);
    for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>((bits >> shift) & 0xFF);
}

}  // namespace

void NLX_OverlayObjectIdList::SetAll() {
    if (IsAll())
        return;
    m_ids.assign(1, -1);
}

void NLX_OverlayObjectIdList::Add(int32_t id) {
    if (std::find(m_ids.begin(), m_ids.end(), id) != m_ids.end())
        return;
    // "All" and single ids exclude each other, and the later call wins: adding 5 to {-1} gives
    // {5}, adding -1 to {3, 5} gives {-1}.
    if (IsAll() || id == -1)
        m_ids.clear();
    m_ids.push_back(id);
}

void NLX_OverlayObjectIdList::Remove(int32_t id) {
    m_ids.erase(std::remove(m_ids.begin(), m_ids.end(), id), m_ids.end());
}

bool NLX_OverlayObjectIdList::ShiftDown(int32_t id) {
    if (IsAll())
        return false;
    bool changed = false;
    for (int32_t& entry : m_ids) {
        // An entry equal to the deleted id stays as it is and needs Remove. With 5 deleted, {3, 7}
        // becomes {3, 6}.
        if (entry > id) {
            --entry;
            changed = true;
        }
    }
    return changed;
}

NLX_Status NLX_OverlayObjectIdList::FromBytes(const std::string& bytes) {
    // Cleared before the length check, so a failure leaves an empty list, which means no objects.
    m_ids.clear();
    if (bytes.size() % 4 != 0)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    // Going through Add drops duplicates and applies the rule for -1: the ids 1, -1, 4 end as {4}.
    for (size_t at = 0; at < bytes.size(); at += 4) Add(GetBigEndian(bytes, at));
    return NLX_STATUS_OK;
}

void NLX_OverlayObjectIdList::ToBytes(std::string& bytes) const {
    bytes.clear();
    for (int32_t id : m_ids) PutBigEndian(bytes, id);
}

NLX_Status NLX_OverlayObjectIdList::ReadCounted(std::string& bytes) {
    m_ids.clear();
    // The whole string must be a multiple of four bytes, including what follows the counted ids.
    if (bytes.size() % 4 != 0)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    if (bytes.empty())
        return NLX_STATUS_OK;
    // the count comes from outside: checked against what is there before use
    const auto count = static_cast<uint32_t>(GetBigEndian(bytes, 0));
    // Computed in 64 bits, because a count of 0x40000000 times four would wrap to 0 in 32 bits and
    // pass the size check.
    const uint64_t needed = 4 + 4ull * count;
    if (bytes.size() < needed)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    for (uint32_t i = 0; i < count; ++i) Add(GetBigEndian(bytes, 4 + 4 * static_cast<size_t>(i)));
    bytes.erase(0, static_cast<size_t>(needed));
    return NLX_STATUS_OK;
}

void NLX_OverlayObjectIdList::AppendCounted(std::string& bytes) const {
    // Appends without clearing, unlike ToBytes; an empty list still writes its count of 0.
    PutBigEndian(bytes, static_cast<int32_t>(m_ids.size()));
    for (int32_t id : m_ids) PutBigEndian(bytes, id);
}

// ---- software install

void NLX_SoftwareInstallRequest::UseBuiltInSoftware(bool includeMainboard) {
    useBuiltInSoftware = true;
    includeMainboardFirmware = includeMainboard;
    softwareFile.clear();
    softwareType = 0;
}

void NLX_SoftwareInstallRequest::UseFile(const std::wstring& path, int32_t type) {
    softwareFile = path;
    softwareType = type;
    // The other flags, includeMainboardFirmware among them, keep their earlier values.
    useBuiltInSoftware = false;
}

NLX_Status NLX_SoftwareInstallParameters::AddFile(int32_t type, NLX_Buffer& source) {
    auto copy = std::make_unique<NLX_BufferRam>();
    NLX_Status status = copy->CopyFrom(source);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // Reached only after a full copy, so a failed copy adds no entry.
    m_files.push_back({type, std::move(copy)});
    return NLX_STATUS_OK;
}

NLX_Status NLX_SoftwareInstallParameters::AddFileBuffer(int32_t type,
                                                        std::unique_ptr<NLX_Buffer> buffer) {
    m_files.push_back({type, std::move(buffer)});
    return NLX_STATUS_OK;
}

NLX_Status NLX_SoftwareInstallParameters::GetFileType(size_t index, int32_t& type) const {
    if (index >= m_files.size())
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    type = m_files[index].type;
    return NLX_STATUS_OK;
}

NLX_Status NLX_SoftwareInstallParameters::GetFileBuffer(size_t index, NLX_Buffer*& buffer) const {
    // Null on a bad index, and also for an entry whose buffer was detached. The list keeps
    // ownership of what it returns.
    buffer = nullptr;
    if (index >= m_files.size())
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    buffer = m_files[index].buffer.get();
    return NLX_STATUS_OK;
}

NLX_Status NLX_SoftwareInstallParameters::DetachFileBuffer(size_t index,
                                                           std::unique_ptr<NLX_Buffer>& buffer) {
    if (index >= m_files.size())
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    // The entry remains with a null buffer, so the file count and the other indexes do not change.
    buffer = std::move(m_files[index].buffer);
    return NLX_STATUS_OK;
}
