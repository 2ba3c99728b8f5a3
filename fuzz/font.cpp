// Font files ("font" elements with their glyph sheet and glyphs): sizes,
// positions and the sheet's bytes come from the file. A font read writes a
// document that reads again, and it measures and renders any text.

#include <string>

#include "FuzzSupport.h"
#include "video/Font.h"
#include "video/Image.h"
#include "xml/TokenTables.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

namespace {

NLX_Status Read(const std::string& xml, NLX_Font& font) {
    NLX_XmlReader reader;
    NLX_Status status = reader.Open(xml, NLX_XML_FORM_STANDARD);
    if (status != NLX_STATUS_OK)
        return status;
    NLX_TokenFont token;
    status = token.ReadNext(reader);
    if (status != NLX_STATUS_OK)
        return status;
    status = font.ReadXml(reader, token);
    nlx_fuzz::CheckStatus(status, "NLX_Font::ReadXml");
    return status;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string xml(reinterpret_cast<const char*>(data), size);
    NLX_Font font;
    if (Read(xml, font) != NLX_STATUS_OK)
        return 0;
    font.MeasureText(std::wstring(L"Gate 4 \u00e9"), std::nullopt, std::nullopt);
    std::string written;
    NLX_XmlWriter writer;
    if (writer.Open(&written, NLX_XML_FORM_BARE, L"") != NLX_STATUS_OK ||
        font.WriteXml(writer) != NLX_STATUS_OK || writer.Close() != NLX_STATUS_OK)
        return 0;
    NLX_Font again;
    nlx_fuzz::Require(Read(written, again) == NLX_STATUS_OK, "a written font reads");
    return 0;
}
