// WS-BaseNotification as ONVIF events bring it: the first byte picks a
// Notify (its message holders) or a subscription Filter, the rest is the
// document with it at the root. What was read writes a document that reads
// back, and from the second write on writes the same.

#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "soap/SoapTables.h"
#include "soap/WsNotification.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

namespace {

template <class TokenClass>
NLX_Status Read(NLX_SoapType& type, const std::string& xml) {
    NLX_XmlReader reader;
    NLX_Status status = reader.Open(xml, NLX_XML_FORM_STANDARD);
    if (status != NLX_STATUS_OK)
        return status;
    TokenClass token;
    status = token.ReadNext(reader);
    if (status != NLX_STATUS_OK || token.Id() != 0)
        return status != NLX_STATUS_OK ? status : NLX_STATUS_NOT_FOUND;
    status = type.Read(reader, token);
    nlx_fuzz::CheckStatus(status, "NLX_SoapType::Read");
    return status;
}

template <class TokenClass>
std::string Written(NLX_SoapType& type) {
    std::string xml;
    NLX_XmlWriter writer;
    writer.SetOptions(NLX_XML_WRITER_COMPACT);
    if (writer.Open(&xml, NLX_XML_FORM_BARE, L"") != NLX_STATUS_OK)
        return {};
    TokenClass token;
    token.SetWriter(&writer);
    token.SetElement(0);
    if (type.Write(writer, token) != NLX_STATUS_OK || writer.Close() != NLX_STATUS_OK)
        return {};
    return xml;
}

template <class Type, class TokenClass>
void RoundTrip(const std::string& xml) {
    Type first;
    if (Read<TokenClass>(first, xml) != NLX_STATUS_OK)
        return;
    const std::string once = Written<TokenClass>(first);
    if (once.empty())
        return;
    Type settled;
    nlx_fuzz::Require(Read<TokenClass>(settled, once) == NLX_STATUS_OK, "a written type reads");
    const std::string twice = Written<TokenClass>(settled);
    Type again;
    nlx_fuzz::Require(Read<TokenClass>(again, twice) == NLX_STATUS_OK, "a written type reads");
    nlx_fuzz::Require(Written<TokenClass>(again) == twice, "a written type writes the same");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const std::string xml(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] & 1)
        RoundTrip<NLX_WsnBaseFilterType, NLX_TokenWsnBaseFilterType>(xml);
    else
        RoundTrip<NLX_WsnBaseNotify, NLX_TokenWsnBaseNotify>(xml);
    return 0;
}
