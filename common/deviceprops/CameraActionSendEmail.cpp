#include "deviceprops/CameraActionSendEmail.h"

#include <new>

#include "core/Log.h"
#include "deviceprops/ValueXml.h"
#include "xml/TokenTables.h"

namespace {

namespace Id = NLX_TokenCameraActionSendEmailId;

// The child elements in their written order.
struct TextChild {
    int32_t element;
    std::wstring NLX_EmailTexts::*field;
};

constexpr TextChild kTextChildren[] = {
    {Id::serverid, &NLX_EmailTexts::serverId},
    {Id::from, &NLX_EmailTexts::from},
    {Id::to, &NLX_EmailTexts::to},
    {Id::subject, &NLX_EmailTexts::subject},
    {Id::message, &NLX_EmailTexts::message},
};

std::wstring NLX_EmailTexts::*FieldOf(int32_t element) {
    for (const TextChild& child : kTextChildren) {
        if (child.element == element)
            return child.field;
    }
    return nullptr;
}

}  // namespace

NLX_Status NLX_CameraActionSendEmail::Read(NLX_XmlReader& reader, NLX_Token& parent) {
    NLX_TokenCameraActionSendEmail token;
    const NLX_Status status = NLX_ReadValueChildren(reader, parent, token, [&](NLX_Token& child) {
        std::wstring NLX_EmailTexts::*field = FieldOf(child.Id());
        if (field == nullptr)
            return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
        m_texts.*field = child.Text();
        return child.ReadEndElement(reader);
    });
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_CameraActionSendEmail::Write(NLX_XmlWriter& writer) const {
    NLX_TokenCameraActionSendEmail token;
    token.SetWriter(&writer);
    NLX_Status status = token.SetElement(Id::sendemail).WriteStartElement();
    for (const TextChild& child : kTextChildren) {
        if (status != NLX_STATUS_OK)
            break;
        status = token.SetElementString(child.element, m_texts.*(child.field)).WriteElement();
    }
    if (status == NLX_STATUS_OK)
        status = token.WriteEndElement();
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_CameraAction* NLX_CameraActionSendEmail::Clone() const {
    return new (std::nothrow) NLX_CameraActionSendEmail(*this);
}

NLX_Status NLX_CameraActionSendEmail::Execute(NLX_CameraActionParameters&) {
    return NLX_FAIL(NLX_STATUS_NOT_IMPLEMENTED);
}

NLX_Status NLX_CameraActionSendEmail::Cancel(NLX_CameraActionParameters&) {
    NLX_LOG(NLX_LOG_EVENT, L"Action - Cancelling sending email");
    return NLX_STATUS_OK;
}

void NLX_CameraActionSendEmail::Describe(std::wstring& text, const NLX_CameraActionTarget*) const {
    text += L"Send an email with subject '";
    text += m_texts.subject;
    text += L"'";
}

NLX_Status NLX_CameraActionSendEmail::SetFields(const std::wstring& serverId,
                                                const std::wstring& from, const std::wstring& to,
                                                const std::wstring& subject,
                                                const std::wstring& message) {
    m_texts = {serverId, from, to, subject, message};
    return NLX_STATUS_OK;
}
