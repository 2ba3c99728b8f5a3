/*
 * Strict decoding that replaces the caller's text, and encoding that appends to the caller's
 * bytes, both through the core converter.
 */
#include "xml/XmlText.h"

#include "core/StringConvert.h"

NLX_Status NLX_XmlDecodeUtf8(std::string_view bytes, std::wstring& text) {
    text.clear();
    return NLX_DecodeUtf8(bytes, text, NLX_UTF8_STRICT) ? NLX_STATUS_OK
                                                        : NLX_STATUS_OPERATION_FAILED;
}

void NLX_XmlAppendUtf8(uint32_t c, std::string& bytes) {
    NLX_AppendUtf8(bytes, c);
}
