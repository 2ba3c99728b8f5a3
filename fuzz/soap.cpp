// SOAP 1.2 envelopes as WS-Discovery receives them: WS-Addressing,
// WS-Discovery and WS-Security headers and a discovery body (or a fault).
// A document read whole writes a document that reads again.

#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "soap/SoapDocument.h"
#include "soap/WsDiscovery.h"
#include "soap/WsSecurity.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

namespace {

// Both the first document and the reread one pass through here before Read, so the two parses run
// with the same body type and the same three header extensions. The envelope takes each object as
// a unique_ptr; nothing here keeps a pointer to them.
void Prepare(NLX_SoapDocument& document) {
    NLX_SoapEnvelope& envelope = document.GetEnvelope();
    envelope.SetBody(std::make_unique<NLX_SoapBodyWsDiscovery>());
    envelope.RegisterHeaderExtension(NLX_NAMESPACE_WSA_2004,
                                     std::make_unique<NLX_WsAddressingHeaderExtension>());
    envelope.RegisterHeaderExtension(NLX_NAMESPACE_WSD,
                                     std::make_unique<NLX_WsDiscoveryHeaderExtension>());
    envelope.RegisterHeaderExtension(NLX_NAMESPACE_WSSE,
                                     std::make_unique<NLX_SoapHeaderExtensionOasisSecurity>());
}

// Returns the first failing status, from Open or from the document, after CheckStatus has seen it.
// The caller decides what a failure means: for the input it ends the run, for the written text it
// is a finding.
NLX_Status Read(NLX_SoapDocument& document, const std::string& xml) {
    NLX_XmlReader reader;
    NLX_Status status = reader.Open(xml, NLX_XML_FORM_STANDARD);
    nlx_fuzz::CheckStatus(status, "Open");
    if (status != NLX_STATUS_OK)
        return status;
    status = document.Read(reader);
    nlx_fuzz::CheckStatus(status, "NLX_SoapDocument::Read");
    return status;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string xml(reinterpret_cast<const char*>(data), size);
    NLX_SoapDocument document;
    Prepare(document);
    if (Read(document, xml) != NLX_STATUS_OK)
        return 0;
    std::string written;
    NLX_XmlWriter writer;
    // The order counts: the text is used only after Close has succeeded. A failure in any of the
    // three steps ends the input without a finding.
    if (writer.Open(&written, NLX_XML_FORM_BARE, L"") != NLX_STATUS_OK ||
        document.Write(writer) != NLX_STATUS_OK || writer.Close() != NLX_STATUS_OK)
        return 0;
    NLX_SoapDocument again;
    Prepare(again);
    // Only the status is required here; the contents of the two documents are not compared.
    nlx_fuzz::Require(Read(again, written) == NLX_STATUS_OK, "a written document reads");
    return 0;
}
