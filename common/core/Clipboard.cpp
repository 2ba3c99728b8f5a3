#include "core/Clipboard.h"

#include "core/SourceFile.h"
#include "core/StringConvert.h"
#include "core/UIServices.h"

NLX_Clipboard::~NLX_Clipboard() {
    if (m_open)
        Close();
}

NLX_Status NLX_Clipboard::Open() {
    if (m_open)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    if (NLX_GetUIServices() == nullptr)
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    m_open = true;
    return NLX_STATUS_OK;
}

NLX_Status NLX_Clipboard::Close() {
    if (!m_open)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    m_open = false;
    return NLX_STATUS_OK;
}

NLX_Status NLX_Clipboard::SetText(const std::wstring& text) {
    if (!m_open)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    NLX_UIServices* ui = NLX_GetUIServices();
    if (ui == nullptr || !ui->SetClipboardText(text))
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    return NLX_STATUS_OK;
}

NLX_Status NLX_Clipboard::SetText(const std::string& text) {
    // 8-bit text is taken byte for byte.
    NLX_Status status = SetText(std::wstring(text.begin(), text.end()));
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}

NLX_Status NLX_Clipboard::GetText(std::wstring& text) {
    if (!m_open)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    NLX_UIServices* ui = NLX_GetUIServices();
    std::wstring got;
    if (ui == nullptr || !ui->GetClipboardText(got))
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    text = std::move(got);
    return NLX_STATUS_OK;
}

NLX_Status NLX_Clipboard::GetTextUtf8(std::string& bytes) {
    std::wstring text;
    NLX_Status status = GetText(text);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    std::string utf8;
    for (wchar_t c : text) NLX_AppendUtf8(utf8, static_cast<uint32_t>(c));
    bytes += utf8;
    return NLX_STATUS_OK;
}
