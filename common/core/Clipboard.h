#pragma once
// Clipboard access for the model, the log and the diagnostics panels, through
// the user-interface services: open, set or get, close.

#include <string>

#include "core/Status.h"

class NLX_Clipboard {
  public:
    NLX_Clipboard() = default;
    // Closes the clipboard when it is still open.
    ~NLX_Clipboard();
    NLX_Clipboard(const NLX_Clipboard&) = delete;
    NLX_Clipboard& operator=(const NLX_Clipboard&) = delete;

    // 201 when already open; 105 when there is no user interface.
    NLX_Status Open();
    // 201 when not open.
    NLX_Status Close();
    bool IsOpen() const { return m_open; }

    // 201 when not open; 105 when the clipboard refuses.
    NLX_Status SetText(const std::wstring& text);
    NLX_Status SetText(const std::string& text);
    // 201 when not open; 105 when the clipboard holds no text.
    NLX_Status GetText(std::wstring& text);
    // The text as UTF-8 bytes, without a terminator.
    NLX_Status GetTextUtf8(std::string& bytes);

  private:
    bool m_open = false;
};
