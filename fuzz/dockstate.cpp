// The "dockstate" element of a user-interface layout file, read as bytes
// after an XML declaration.
// What was read writes an element that reads again, and from the first
// write on the same text.

#include <string>

#include "FuzzSupport.h"
#include "quendrel/uiframework/DockState.h"
#include "xml/TokenTables.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

namespace {

NLX_Status Read(const std::string& document, NLX_DockState& state) {
    NLX_XmlReader reader;
    NLX_Status status = reader.Open(document, NLX_XML_FORM_NONE);
    NLX_TokenDockState start;
    if (status == NLX_STATUS_OK)
        status = start.ReadNext(reader);
    if (status != NLX_STATUS_OK)
        return status;
    // The start token is consumed here, so the state's own Read continues behind it. A first token
    // of another name, or one that is not a start tag, ends as an invalid format before the state
    // is touched.
    if (start.Id() != NLX_TokenDockStateId::dockstate ||
        start.Element().Kind() != NLX_XML_NODE_START)
        return NLX_STATUS_FILE_INVALID_FORMAT;
    return state.Read(reader);
}

NLX_Status Write(const NLX_DockState& state, std::string& document) {
    NLX_XmlWriter writer;
    NLX_Status status = writer.Open(&document, NLX_XML_FORM_STANDARD, L"");
    if (status == NLX_STATUS_OK)
        status = state.Write(writer);
    // Close runs only after a complete write; on a failure the string may hold part of a document,
    // so callers use it only on OK.
    if (status == NLX_STATUS_OK)
        status = writer.Close();
    return status;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // With no input bytes the document is the declaration alone.
    const std::string document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" +
                                 std::string(reinterpret_cast<const char*>(data), size);
    NLX_DockState state;
    const NLX_Status status = Read(document, state);
    nlx_fuzz::CheckStatus(status, "reading a dock state");
    if (status != NLX_STATUS_OK)
        return 0;
    std::string written;
    const NLX_Status writing = Write(state, written);
    nlx_fuzz::CheckStatus(writing, "writing a dock state");
    if (writing != NLX_STATUS_OK)
        return 0;
    // A fresh state, so that nothing left from the first read can stand in for something the
    // written text lacks.
    NLX_DockState again;
    nlx_fuzz::Require(Read(written, again) == NLX_STATUS_OK, "a written dock state reads again");
    std::string rewritten;
    // The comparison is with the first written text, not the input, which may spell the same state
    // differently.
    nlx_fuzz::Require(Write(again, rewritten) == NLX_STATUS_OK && rewritten == written,
                      "a dock state read back writes the same");
    return 0;
}
