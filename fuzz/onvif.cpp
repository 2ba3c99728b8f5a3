// The ONVIF schema types as devices send them: the first two bytes pick a
// type of the data files, the rest is the document whose root element
// carries it. A type read whole writes a document that reads back, and from
// the second write on writes the same.

#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "onvif-types/OnvifTypes.h"
#include "xml/Namespace.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

namespace {

// A root element of one name in the ONVIF schema namespace.
class RootToken : public NLX_Token {
  public:
    explicit RootToken(const std::wstring& name) : m_name(name) {
        m_rows[0] = {m_name.c_str(), 0, NLX_NAMESPACE_ONVIF_SCHEMA};
        m_rows[1] = {nullptr, -1, nullptr};
    }
    const NLX_TokenEntry* GetNameTable() const override { return m_rows; }

  private:
    std::wstring m_name;
    NLX_TokenEntry m_rows[2];
};

NLX_Status Read(NLX_SoapType& object, const std::string& xml, const std::wstring& root) {
    NLX_XmlReader reader;
    NLX_Status status = reader.Open(xml, NLX_XML_FORM_STANDARD);
    if (status != NLX_STATUS_OK)
        return status;
    RootToken token(root);
    status = token.ReadNext(reader);
    if (status != NLX_STATUS_OK || token.Id() != 0)
        return status != NLX_STATUS_OK ? status : NLX_STATUS_NOT_FOUND;
    status = object.Read(reader, token);
    nlx_fuzz::CheckStatus(status, "NLX_SoapType::Read");
    return status;
}

std::string Written(NLX_SoapType& object, const std::wstring& root) {
    std::string xml;
    NLX_XmlWriter writer;
    writer.SetOptions(NLX_XML_WRITER_COMPACT);
    if (writer.Open(&xml, NLX_XML_FORM_BARE, L"") != NLX_STATUS_OK)
        return {};
    RootToken token(root);
    token.SetWriter(&writer);
    token.SetElement(0);
    if (object.Write(writer, token) != NLX_STATUS_OK || writer.Close() != NLX_STATUS_OK)
        return {};
    return xml;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto types = NLX_OnvifSchemaTypes();
    if (size < 2 || types.empty())
        return 0;
    const NLX_OnvifTypeInfo& info = *types[(data[0] << 8 | data[1]) % types.size()];
    const std::wstring root = std::wstring(info.className).substr(9);  // without "NLX_Onvif"
    const std::string xml(reinterpret_cast<const char*>(data + 2), size - 2);
    std::unique_ptr<NLX_SoapType> object = info.create();
    if (!object || Read(*object, xml, root) != NLX_STATUS_OK)
        return 0;
    const std::string first = Written(*object, root);
    if (first.empty())
        return 0;
    std::unique_ptr<NLX_SoapType> settled = info.create();
    nlx_fuzz::Require(Read(*settled, first, root) == NLX_STATUS_OK, "a written type reads");
    const std::string second = Written(*settled, root);
    std::unique_ptr<NLX_SoapType> again = info.create();
    nlx_fuzz::Require(Read(*again, second, root) == NLX_STATUS_OK, "a written type reads");
    nlx_fuzz::Require(Written(*again, root) == second, "a written type writes the same");
    return 0;
}
