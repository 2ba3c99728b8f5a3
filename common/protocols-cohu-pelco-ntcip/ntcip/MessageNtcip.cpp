#include "protocols-cohu-pelco-ntcip/ntcip/MessageNtcip.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <utility>

#include "camera/Camera.h"
#include "core/HexText.h"
#include "core/Log.h"
#include "core/SettingsQuendrel.h"
#include "core/SourceFile.h"
#include "core/StringConvert.h"
#include "deviceprops/DeviceProperties.h"
#include "protocols-cohu-pelco-ntcip/ntcip/Mib.h"
#include "protocols-cohu-pelco-ntcip/ntcip/NtcipBer.h"

namespace {

constexpr uint32_t kRequestIdCount = 200;
// Every NTCIP message of the process numbers its requests from this.
std::atomic<uint32_t> g_requestIds{0};

const NLX_SettingsQuendrel& Settings() {
    static const NLX_SettingsQuendrel defaults(nullptr);
    const NLX_SettingsQuendrel* installed = NLX_SettingsQuendrel::Instance();
    return installed ? *installed : defaults;
}

std::string ToAscii(const std::wstring& text) {
    std::string out;
    NLX_WideToAscii(text, out, NLX_CONVERT_REPLACE_SILENT);
    return out;
}

const wchar_t* PduName(int32_t pdu) {
    switch (pdu) {
        case NLX_NTCIP_PDU_GET:
            return L"GetRequestPDU";
        case NLX_NTCIP_PDU_GET_NEXT:
            return L"GetNextRequestPDU";
        case NLX_NTCIP_PDU_GET_RESPONSE:
            return L"GetResponsePDU";
        case NLX_NTCIP_PDU_SET:
            return L"SetRequestPDU";
        default:
            return L"UnknownPDU";
    }
}

bool CarriesValues(int32_t pdu) {
    return pdu == NLX_NTCIP_PDU_GET_RESPONSE || pdu == NLX_NTCIP_PDU_SET;
}

bool TraceWanted() {
    return NLX_LogWantsText(NLX_LOG_MSG_PARSED) || NLX_LogWantsText(NLX_LOG_RSP_PARSED) ||
           NLX_LogWantsText(NLX_LOG_MSG_PARSED_DEVICE) ||
           NLX_LogWantsText(NLX_LOG_RSP_PARSED_DEVICE);
}

std::wstring DottedText(const NLX_ObjectIdentifier& oid) {
    std::string text;
    oid.ToDottedText(text);
    return std::wstring(text.begin(), text.end());
}

NLX_Status Bad() {
    return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
}

}  // namespace

NLX_MessageNtcip::NLX_MessageNtcip() : m_community(DefaultCommunity()) {}

NLX_ObjectPool<NLX_MessageNtcip>& NLX_MessageNtcip::Pool() {
    static NLX_ObjectPool<NLX_MessageNtcip> pool(L"MsgNtcip");
    return pool;
}

NLX_Status NLX_MessageNtcip::Create(int32_t, NLX_Message*& out) {
    out = nullptr;
    NLX_MessageNtcip* message = nullptr;
    NLX_Status status = Pool().Acquire(message);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    out = message;
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageNtcip::ResetForReuse() {
    NLX_Status status = NLX_MessagePhysical::ResetForReuse();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    ClearTraceText();
    m_community = DefaultCommunity();
    m_pduType = NLX_NTCIP_PDU_NONE;
    m_version = 0;
    m_errorStatus = 0;
    m_errorIndex = 0;
    m_bindingsBuilt = false;
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageNtcip::ReturnToPool() {
    ReleaseAllChildren();
    return Pool().Return(this);
}

void NLX_MessageNtcip::AssignSequenceNumber() {
    SetSequenceNumber(g_requestIds.fetch_add(1) % kRequestIdCount + 1);
}

void NLX_MessageNtcip::InheritFromRequest(const NLX_MessageNtcip& other) {
    InheritPhysical(other);
    m_community = other.m_community;
    m_version = other.m_version;
    m_errorStatus = other.m_errorStatus;
    m_errorIndex = other.m_errorIndex;
}

// ---------------------------------------------------------------- communities

namespace {

// The two community settings as the last link start read them: the link
// threads never read the settings themselves. Read at the first use when no
// link start came before.
struct Communities {
    std::mutex lock;
    bool read = false;
    std::string first;   // sent, and accepted
    std::string second;  // also accepted
};

Communities& CommunitySettings() {
    static Communities communities;
    return communities;
}

void ReadInto(Communities& c) {
    c.first = ToAscii(Settings().ntcipCommunity.value);
    c.second = ToAscii(Settings().ntcipCommunityAlt.value);
    c.read = true;
}

std::string CommunitySetting(bool first) {
    Communities& c = CommunitySettings();
    std::lock_guard<std::mutex> hold(c.lock);
    if (!c.read)
        ReadInto(c);
    return first ? c.first : c.second;
}

}  // namespace

void NLX_MessageNtcip::ReadCommunitySettings() {
    Communities& c = CommunitySettings();
    std::lock_guard<std::mutex> hold(c.lock);
    ReadInto(c);
}

std::string NLX_MessageNtcip::DefaultCommunity() {
    return CommunitySetting(true);
}

namespace {

std::string DeviceCommunity(const NLX_Message& message) {
    const auto* camera = dynamic_cast<const NLX_Camera*>(message.GetDevice());
    NLX_DeviceProperties* properties = camera ? camera->GetDeviceProperties() : nullptr;
    if (!properties)
        return std::string();
    NLX_ConfigurationHold hold(properties);
    return ToAscii(properties->GetNtcipCommunity());
}

}  // namespace

std::string NLX_MessageNtcip::SendCommunity() const {
    std::string own = DeviceCommunity(*this);
    return own.empty() ? DefaultCommunity() : own;
}

bool NLX_MessageNtcip::IsCommunityAccepted(const std::string& community) const {
    const std::string own = DeviceCommunity(*this);
    if (!own.empty())
        return community == own;
    return community == CommunitySetting(true) || community == CommunitySetting(false);
}

std::wstring NLX_MessageNtcip::MaskedCommunity() const {
    return std::wstring(m_community.size(), L'*');
}

bool NLX_MessageNtcip::FindCommunity(const uint8_t* bytes, uint32_t count, uint32_t& start,
                                     uint32_t& length) {
    start = length = 0;
    NLX_BerReader whole(bytes, count);
    uint8_t tag = 0;
    uint32_t declared = 0;
    if (whole.ReadHeader(tag, declared) != NLX_STATUS_OK || tag != NLX_BER_SEQUENCE)
        return false;
    NLX_BerReader message(bytes + whole.GetPosition(), declared);
    int32_t version = 0;
    if (message.ReadInteger(version) != NLX_STATUS_OK)
        return false;
    if (message.ReadHeader(tag, length) != NLX_STATUS_OK || tag != NLX_BER_OCTET_STRING) {
        length = 0;
        return false;
    }
    start = static_cast<uint32_t>(whole.GetPosition() + message.GetPosition());
    return true;
}

void NLX_MessageNtcip::AppendTrafficDump(const uint8_t* bytes, uint32_t count, bool asText, bool,
                                         std::wstring& text) const {
    uint32_t start = 0;
    uint32_t length = 0;
    if (!FindCommunity(bytes, count, start, length) || length == 0) {
        NLX_AppendHexDump(bytes, count, text, asText);
        return;
    }
    std::vector<uint8_t> masked(bytes, bytes + count);
    std::memset(masked.data() + start, '*', length);
    NLX_AppendHexDump(masked.data(), count, text, asText);
}

// ---------------------------------------------------------------- building

NLX_Status NLX_MessageNtcip::GenerateRawSendBuffer() {
    NLX_Status status = BuildMessage();
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_MessageNtcip::BuildMessage() {
    if (!HasSequenceNumber())
        AssignSequenceNumber();
    ClearRawBuffer();
    ClearTraceText();
    NLX_Status status = BuildBindings();
    if (status != NLX_STATUS_OK || m_pduType == NLX_NTCIP_PDU_NONE)
        return status;
    // An answer carries the community of the request it answers.
    if (m_pduType != NLX_NTCIP_PDU_GET_RESPONSE)
        m_community = SendCommunity();
    const bool trace = TraceWanted();
    if (trace)
        TraceText() << L"<Seq><Ver=" << m_version << L"><Community=" << MaskedCommunity() << L"><"
                    << PduName(m_pduType) << L"><RequestID=" << GetSequenceNumber() << L"><ErrStat="
                    << m_errorStatus << L"><ErrIndex=" << m_errorIndex << L"><Seq(OIDList)>";
    uint32_t length = 0;
    NLX_BerWriter writer(GetRawBufferToFill(), NLX_RAW_BUFFER_SIZE, length);
    status = writer.WriteInteger(m_version);
    if (status == NLX_STATUS_OK)
        status = writer.WriteOctetString(m_community);
    const uint32_t pdu = writer.Begin();
    if (status == NLX_STATUS_OK)
        status = writer.WriteInteger(static_cast<int32_t>(GetSequenceNumber()));
    if (status == NLX_STATUS_OK)
        status = writer.WriteInteger(m_errorStatus);
    if (status == NLX_STATUS_OK)
        status = writer.WriteInteger(m_errorIndex);
    if (status == NLX_STATUS_OK)
        status = WriteBindings(writer);
    if (status == NLX_STATUS_OK)
        status = writer.End(pdu, static_cast<uint8_t>(m_pduType));
    if (status == NLX_STATUS_OK)
        status = writer.End(0, NLX_BER_SEQUENCE);
    if (status != NLX_STATUS_OK) {
        SetRawLength(length);  // over what the writer wrote, for the clear
        ClearRawBuffer();
        return NLX_FAIL(status);
    }
    return SetRawLength(length);
}

NLX_Status NLX_MessageNtcip::WriteBindings(NLX_BerWriter& writer) {
    const size_t stride = CarriesValues(m_pduType) ? 3 : 2;
    const size_t count = GetRequestArgCount();
    if (count % stride != 0)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    const bool trace = TraceWanted();
    const NLX_MibReadHold hold;
    const uint32_t list = writer.Begin();
    for (size_t i = 0; i < count; i += stride) {
        NLX_ObjectIdentifier name;
        const NLX_MibObject* object = nullptr;
        uint32_t index = 0;
        NLX_Status status = BindingName(i, name, object, index);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        NLX_Variant value;
        if (stride == 3)
            status = GetRequestArg(i + 2, value);
        else
            value.SetNull();
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        if (trace) {
            TraceText() << L"<Seq(OID Value)><OID=" << DottedText(name);
            if (object)
                TraceText() << L"=" << object->GetName().c_str() << L"." << index;
            TraceText() << L"><value=" << value.ToText() << L">";
        }
        const uint32_t binding = writer.Begin();
        status = writer.WriteObjectIdentifier(name);
        if (status == NLX_STATUS_OK)
            status = writer.WriteValue(value);
        if (status == NLX_STATUS_OK)
            status = writer.End(binding, NLX_BER_SEQUENCE);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    return writer.End(list, NLX_BER_SEQUENCE);
}

// A binding's name: an object id with its index arc (the object found), or
// an identifier taken over as received (no object).
NLX_Status NLX_MessageNtcip::BindingName(size_t i, NLX_ObjectIdentifier& name,
                                         const NLX_MibObject*& object, uint32_t& index) const {
    object = nullptr;
    index = 0;
    NLX_Variant first;
    NLX_Status status = GetRequestArg(i, first);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    if (first.GetType() == NLX_VARIANT_OBJECT_IDENTIFIER)
        return NLX_TRACED(first.GetObjectIdentifier(name));
    uint32_t id = 0;
    status = GetRequestArgUInt(i, id);
    if (status == NLX_STATUS_OK)
        status = GetRequestArgUInt(i + 1, index);
    if (status == NLX_STATUS_OK)
        status = NLX_FindMibObjectById(static_cast<int32_t>(id), object);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    name = object->GetOid();
    return NLX_TRACED(name.AppendArc(index));
}

// ---------------------------------------------------------------- parsing

NLX_Status NLX_MessageNtcip::CalculateMinBytesToReadForNextMessage(uint8_t*, uint32_t&,
                                                                   uint32_t& missing,
                                                                   uint32_t& frameLength) {
    missing = frameLength = 0;
    return NLX_STATUS_NOT_IMPLEMENTED;
}

NLX_Status NLX_MessageNtcip::CalculateMinBytesToReadForResponse(const uint8_t*, uint32_t&,
                                                                uint32_t& missing,
                                                                uint32_t& frameLength) {
    missing = frameLength = 0;
    return NLX_STATUS_NOT_IMPLEMENTED;
}

NLX_Status NLX_MessageNtcip::ValidateRawReadBuffer() {
    const uint32_t position = GetReadPosition();
    if (position > GetRawLength())
        return Bad();
    NLX_BerReader reader(std::as_const(*this).GetRawBuffer() + position, GetRawLength() - position);
    uint8_t tag = 0;
    uint32_t length = 0;
    NLX_Status status = reader.ReadHeader(tag, length);
    if (status != NLX_STATUS_OK || tag != NLX_BER_SEQUENCE ||
        reader.GetPosition() + length != GetRawLength() - position)
        return Bad();
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageNtcip::ParseBytes(const uint8_t* bytes, uint32_t count) {
    NLX_Status status = SetRawBuffer(bytes, count);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return ParseRawReadBufferForAResponse();
}

NLX_Status NLX_MessageNtcip::ParseRawReadBufferForAResponse() {
    SetReadPosition(0);
    return ParseMessage(std::as_const(*this).GetRawBuffer(), GetRawLength());
}

NLX_Status NLX_MessageNtcip::ParseMessage(const uint8_t* bytes, uint32_t count) {
    ClearTraceText();
    ClearResponseValues();
    m_errorStatus = m_errorIndex = 0;
    NLX_BerReader whole(bytes, count);
    NLX_BerReader message(nullptr, 0);
    NLX_BerReader pdu(nullptr, 0);
    NLX_Status status = whole.Enter(NLX_BER_SEQUENCE, message);
    if (status != NLX_STATUS_OK || !whole.AtEnd())
        return Bad();
    status = ParseHeader(message, pdu);
    if (status != NLX_STATUS_OK)
        return status;
    NLX_BerReader list(nullptr, 0);
    status = pdu.Enter(NLX_BER_SEQUENCE, list);
    if (status != NLX_STATUS_OK)
        return status;
    if (TraceWanted())
        TraceText() << L"<Seq(OIDList)=" << list.GetSize() << L">";
    status = ParseBindings(list);
    if (status != NLX_STATUS_OK)
        return status;
    // Every element ends where its length says.
    if (!pdu.AtEnd() || !message.AtEnd())
        return Bad();
    if (m_errorStatus < 0)
        return Bad();
    if (m_errorStatus == 0)
        return NLX_STATUS_OK;
    // SNMPv1 knows error-status 1 to 5; a larger one has no code of its own
    // and is reported as the device's generic error.
    if (m_errorStatus >
        NLX_STATUS_SNMP_ERROR_STATUS_GENERIC_ERROR - NLX_STATUS_SNMP_ERROR_STATUS_BASE)
        return NLX_FAIL(NLX_STATUS_SNMP_ERROR_STATUS_GENERIC_ERROR);
    return NLX_FAIL(NLX_STATUS_SNMP_ERROR_STATUS_BASE + m_errorStatus);
}

NLX_Status NLX_MessageNtcip::ParseHeader(NLX_BerReader& message, NLX_BerReader& pdu) {
    const bool trace = TraceWanted();
    if (trace)
        TraceText() << L"<Seq=" << message.GetSize() << L">";
    NLX_Status status = message.ReadInteger(m_version);
    if (status != NLX_STATUS_OK || m_version != 0)
        return Bad();
    status = message.ReadOctetString(m_community);
    if (status != NLX_STATUS_OK)
        return status;
    if (trace)
        TraceText() << L"<Ver=" << m_version << L"><Community=" << MaskedCommunity() << L">";
    if (!IsCommunityAccepted(m_community))
        return Bad();
    uint8_t tag = 0;
    status = message.EnterAny(tag, pdu);
    if (status != NLX_STATUS_OK)
        return status;
    if (tag < NLX_BER_GET_REQUEST || tag > NLX_BER_SET_REQUEST)
        return Bad();
    m_pduType = tag;
    const int32_t offset = tag - NLX_BER_GET_REQUEST + 1;
    if (GetMessageId() == NLX_MESSID_NTCIP_RECEIVED)
        SetMessageId(NLX_MESSID_NTCIP_RECEIVED + offset);
    else if (GetMessageId() == NLX_MESSID_NTCIP_HDLC_RECEIVED)
        SetMessageId(NLX_MESSID_NTCIP_HDLC_RECEIVED + offset);
    int32_t requestId = 0;
    status = pdu.ReadInteger(requestId);
    if (status == NLX_STATUS_OK)
        status = pdu.ReadInteger(m_errorStatus);
    if (status == NLX_STATUS_OK)
        status = pdu.ReadInteger(m_errorIndex);
    if (status != NLX_STATUS_OK)
        return status;
    SetSequenceNumber(static_cast<uint32_t>(requestId));
    if (trace)
        TraceText() << L"<" << PduName(m_pduType) << L"=" << pdu.GetSize() << L"><RequestID="
                    << requestId << L"><ErrStat=" << m_errorStatus << L"><ErrIndex=" << m_errorIndex
                    << L">";
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageNtcip::ParseBindings(NLX_BerReader& list) {
    const bool trace = TraceWanted();
    const bool values = CarriesValues(m_pduType);
    // The errors a request provokes are recorded (the first only) while the
    // rest is still read.
    const bool recordErrors = m_errorStatus == 0;
    const NLX_MibReadHold hold;
    m_receivedNames.clear();
    int32_t number = 0;
    while (!list.AtEnd()) {
        ++number;
        NLX_BerReader binding(nullptr, 0);
        NLX_Status status = list.Enter(NLX_BER_SEQUENCE, binding);
        if (status != NLX_STATUS_OK)
            return status;
        NLX_ObjectIdentifier name;
        status = binding.ReadObjectIdentifier(name);
        if (status != NLX_STATUS_OK)
            return status;
        const NLX_MibObject* object = nullptr;
        uint32_t index = 0;
        if (NLX_FindMibObjectByOid(name, object, index) != NLX_STATUS_OK)
            object = nullptr;
        m_receivedNames.push_back(name);
        if (trace) {
            TraceText() << L"<Seq=" << binding.GetSize() << L"><OID=" << DottedText(name) << L"=";
            if (object)
                TraceText() << object->GetName().c_str() << L"." << index << L">";
            else
                TraceText() << L"NoSuchName>";
        }
        if (recordErrors && m_errorStatus == 0) {
            if (!object) {
                NLX_LOG(NLX_LOG_ERROR, L"SNMP message bad. OID %d not found", number);
                SetError(NLX_SNMP_NO_SUCH_NAME, number);
            } else if (m_pduType == NLX_NTCIP_PDU_SET && object->GetAccess() == NLX_MIB_READ_ONLY) {
                NLX_LOG(NLX_LOG_ERROR, L"SNMP message bad. OID %d is READ_ONLY", number);
                SetError(NLX_SNMP_READ_ONLY, number);
            }
        }
        NLX_Variant value;
        status = binding.ReadValue(value);
        if (status != NLX_STATUS_OK)
            return status;
        if (!binding.AtEnd())
            return Bad();
        if (trace)
            TraceText() << L"<value=" << value.ToText() << L">";
        status = AppendResponseUInt(object ? static_cast<uint32_t>(object->GetId()) : 0);
        if (status == NLX_STATUS_OK)
            status = AppendResponseUInt(index);
        if (status == NLX_STATUS_OK && values)
            status = AppendResponseValue(value);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    return NLX_STATUS_OK;
}
