#include "onvif-messages/OnvifSoapBody.h"

#include <new>

#include "core/Log.h"

namespace {

// The token of one body: its table.
class BodyToken : public NLX_Token {
  public:
    explicit BodyToken(const NLX_TokenEntry* table) : m_table(table) {}
    const NLX_TokenEntry* GetNameTable() const override { return m_table; }

  private:
    const NLX_TokenEntry* m_table;
};

NLX_Status Trace(int32_t line, NLX_Status status) {
    NLX_TraceError(NLX_OnvifSoapBodySource(), line, status);
    return status;
}

bool IsFault(const NLX_Token& token) {
    const NLX_TokenEntry& fault = NLX_TokenSoapBodyFault::Table()[NLX_TokenSoapBodyFaultId::Fault];
    return token.Element().Kind() != NLX_XML_NODE_END &&
           token.Element().NameMatches(fault.name, fault.ns);
}

// "Sender" or the code's value as the table names it.
const wchar_t* CodeName(int32_t value) {
    for (const NLX_TokenEntry* row = NLX_TokenSoapFaultCodeValue::Table(); row->name; ++row) {
        if (row->id == value)
            return row->name;
    }
    return L"?";
}

std::wstring Subcodes(const NLX_SoapFault& fault) {
    std::wstring text;
    for (const NLX_SoapFaultSubcode* sub = fault.code.subcode.get(); sub != nullptr;
         sub = sub->subcode.get()) {
        text += L" ";
        text += sub->value.LocalName();
    }
    return text;
}

}  // namespace

const NLX_SourceFile& NLX_OnvifSoapBodySource() {
    static const NLX_SourceFile file(L"OnvifSoapBody");
    return file;
}

NLX_OnvifSoapBody::NLX_OnvifSoapBody(const NLX_TokenEntry* table, size_t slots)
    : m_table(table), m_slots(slots) {}

NLX_OnvifSoapBody::~NLX_OnvifSoapBody() {
    for (size_t i = m_slots.size(); i > 0; --i) m_slots[i - 1].reset();
}

NLX_SoapType* NLX_OnvifSoapBody::Slot(int32_t slot) const {
    if (slot < 0 || static_cast<size_t>(slot) >= m_slots.size())
        return nullptr;
    return m_slots[slot].get();
}

NLX_Status NLX_OnvifSoapBody::Create(int32_t slot) {
    if (slot < 0 || static_cast<size_t>(slot) >= m_slots.size())
        return Trace(__LINE__, NLX_STATUS_INVALID_PARAMETER);
    m_slots[slot] = NewElement(slot);
    if (!m_slots[slot])
        return Trace(__LINE__, NLX_STATUS_MALLOC_FAILED);
    m_selected = slot;
    return 0;
}

NLX_Status NLX_OnvifSoapBody::Write(NLX_XmlWriter& writer) {
    if (m_selected < 0 || static_cast<size_t>(m_selected) >= m_slots.size())
        return 0;
    NLX_SoapType* element = m_slots[m_selected].get();
    if (element == nullptr)
        return Trace(__LINE__, NLX_STATUS_INVALID_CALL);
    BodyToken token(m_table);
    token.SetWriter(&writer);
    token.SetElement(m_selected);
    NLX_Status status = element->Write(writer, token);
    return status == 0 ? 0 : NLX_FAIL(status);
}

NLX_Status NLX_OnvifSoapBody::Read(NLX_XmlReader& reader) {
    BodyToken token(m_table);
    NLX_Status status = token.ReadNext(reader);
    while (status == 0 && token.Element().Kind() == NLX_XML_NODE_COMMENT)
        status = token.ReadNext(reader);
    if (status != 0)
        return NLX_FAIL(status);
    if (IsFault(token))
        return ReadFault(reader, token);
    const int32_t id = token.Id();
    if (token.Element().Kind() == NLX_XML_NODE_END || id < 0 ||
        static_cast<size_t>(id) >= m_slots.size())
        return Trace(__LINE__, NLX_STATUS_SOAP_INVALID_METHOD);
    status = Create(id);
    if (status == 0)
        status = m_slots[id]->Read(reader, token);
    return status == 0 ? 0 : NLX_FAIL(status);
}

// The device refused the request: its fault is kept for the caller and its
// code, subcodes and first reason logged once.
NLX_Status NLX_OnvifSoapBody::ReadFault(NLX_XmlReader& reader, NLX_Token& token) {
    std::unique_ptr<NLX_SoapFault> fault(new (std::nothrow) NLX_SoapFault());
    if (!fault)
        return Trace(__LINE__, NLX_STATUS_MALLOC_FAILED);
    NLX_Status status = fault->Read(reader, token);
    if (status != 0)
        return NLX_FAIL(status);
    NLX_LOG(NLX_LOG_ERROR, L"SOAP fault %S%S: %S", CodeName(fault->code.value), Subcodes(*fault),
            fault->reasons.empty() ? std::wstring() : fault->reasons.front().text);
    m_fault = std::move(fault);
    return NLX_STATUS_SOAP_FAULT;
}

NLX_SoapBodyOnvifDeviceMsg::NLX_SoapBodyOnvifDeviceMsg()
    : NLX_OnvifSoapBody(NLX_TokenOnvifDeviceMsg::Table(), Classes().size()) {}

std::span<const NLX_OnvifTypeInfo* const> NLX_SoapBodyOnvifDeviceMsg::Classes() {
#define NLX_ONVIF_DEVICE_CLASS(id, name) &NLX_OnvifDeviceMsg##name::kInfo,
    static const NLX_OnvifTypeInfo* const kClasses[] = {
        NLX_ONVIF_DEVICE_BODY(NLX_ONVIF_DEVICE_CLASS)};
#undef NLX_ONVIF_DEVICE_CLASS
    return kClasses;
}

std::unique_ptr<NLX_SoapType> NLX_SoapBodyOnvifDeviceMsg::NewElement(int32_t slot) const {
    return NLX_OnvifNewObject(*Classes()[slot]);
}

NLX_SoapBodyOnvifMediaMsg::NLX_SoapBodyOnvifMediaMsg()
    : NLX_OnvifSoapBody(NLX_TokenOnvifMediaMsg::Table(), Classes().size()) {}

std::span<const NLX_OnvifTypeInfo* const> NLX_SoapBodyOnvifMediaMsg::Classes() {
#define NLX_ONVIF_MEDIA_CLASS(id, name) &NLX_OnvifMediaMsg##name::kInfo,
    static const NLX_OnvifTypeInfo* const kClasses[] = {
        NLX_ONVIF_MEDIA_BODY(NLX_ONVIF_MEDIA_CLASS)};
#undef NLX_ONVIF_MEDIA_CLASS
    return kClasses;
}

std::unique_ptr<NLX_SoapType> NLX_SoapBodyOnvifMediaMsg::NewElement(int32_t slot) const {
    return NLX_OnvifNewObject(*Classes()[slot]);
}

NLX_SoapBodyOnvifPTZMsg::NLX_SoapBodyOnvifPTZMsg()
    : NLX_OnvifSoapBody(NLX_TokenOnvifPTZMsg::Table(), Classes().size()) {}

std::span<const NLX_OnvifTypeInfo* const> NLX_SoapBodyOnvifPTZMsg::Classes() {
#define NLX_ONVIF_PTZ_CLASS(id, name) &NLX_OnvifPTZMsg##name::kInfo,
    static const NLX_OnvifTypeInfo* const kClasses[] = {NLX_ONVIF_PTZ_BODY(NLX_ONVIF_PTZ_CLASS)};
#undef NLX_ONVIF_PTZ_CLASS
    return kClasses;
}

std::unique_ptr<NLX_SoapType> NLX_SoapBodyOnvifPTZMsg::NewElement(int32_t slot) const {
    return NLX_OnvifNewObject(*Classes()[slot]);
}

NLX_SoapBodyNotificationConsumerBinding::NLX_SoapBodyNotificationConsumerBinding()
    : NLX_OnvifSoapBody(NLX_TokenNotificationConsumerBinding::Table(), 1) {}

std::unique_ptr<NLX_SoapType> NLX_SoapBodyNotificationConsumerBinding::NewElement(int32_t) const {
    return std::unique_ptr<NLX_SoapType>(new (std::nothrow) NLX_WsnBaseNotify());
}
