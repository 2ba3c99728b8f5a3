// Device configuration files ("properties" and every group under it), as
// read from a file or a device: the first byte picks the document form, the
// rest is the document. A configuration read whole writes a document that
// reads back, and from the second write on writes the same.

#include <cstdio>
#include <string>

#include "FuzzSupport.h"
#include "deviceprops/DeviceProperties.h"
#include "xml/TokenTables.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

namespace {

NLX_Status Read(NLX_DeviceProperties& properties, const std::string& text,
                NLX_XmlDocumentForm form) {
    NLX_XmlReader reader;
    NLX_Status status = reader.Open(text, form);
    nlx_fuzz::CheckStatus(status, "Open");
    if (status != NLX_STATUS_OK)
        return status;
    NLX_TokenProperties token;
    status = token.ReadNext(reader);
    nlx_fuzz::CheckStatus(status, "ReadNext");
    if (status != NLX_STATUS_OK)
        return status;
    status = properties.Read(reader, token);
    nlx_fuzz::CheckStatus(status, "NLX_DeviceProperties::Read");
    return status;
}

std::string Written(NLX_DeviceProperties& properties) {
    std::string out;
    NLX_XmlWriter writer;
    if (writer.Open(&out, NLX_XML_FORM_BARE, L"") != NLX_STATUS_OK ||
        properties.Write(writer) != NLX_STATUS_OK || writer.Close() != NLX_STATUS_OK)
        return {};
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const NLX_XmlDocumentForm form = (data[0] & 1) != 0 ? NLX_XML_FORM_STANDARD : NLX_XML_FORM_NONE;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    NLX_DeviceProperties properties;
    if (Read(properties, text, form) != NLX_STATUS_OK)
        return 0;
    // One write may settle values the file held outside what is written
    // (a multi-drop id of 0 is not written, and reads back as the default
    // 1); from then on what is written reads back and writes the same.
    const std::string first = Written(properties);
    if (first.empty())
        return 0;
    NLX_DeviceProperties settled;
    nlx_fuzz::Require(Read(settled, first, NLX_XML_FORM_STANDARD) == NLX_STATUS_OK,
                      "a written configuration reads");
    const std::string second = Written(settled);
    NLX_DeviceProperties again;
    nlx_fuzz::Require(Read(again, second, NLX_XML_FORM_STANDARD) == NLX_STATUS_OK,
                      "a written configuration reads");
    const std::string third = Written(again);
    if (third != second) {
        size_t at = 0;
        while (at < second.size() && at < third.size() && second[at] == third[at]) ++at;
        const size_t from = at > 80 ? at - 80 : 0;
        std::fprintf(stderr, "written:       ...%s\nwritten again: ...%s\n",
                     second.substr(from, 240).c_str(), third.substr(from, 240).c_str());
    }
    nlx_fuzz::Require(third == second, "a written configuration writes the same");
    return 0;
}
