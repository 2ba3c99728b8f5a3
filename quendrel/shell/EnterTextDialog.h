#pragma once
// The small prompts for one text or one number within a range, and the
// functions through which the controller asks for them.

#include <cstdint>
#include <string>

#include "platform/ui/Dialog.h"

inline constexpr int NLX_IDD_ENTER_TEXT = 170;

class NLX_EnterTextDialog : public ui::Dialog {
  public:
    static constexpr int kPrompt = 1105;
    static constexpr int kText = 1106;

    NLX_EnterTextDialog(int32_t captionId, int32_t promptId, QWidget* parent = nullptr);
    NLX_EnterTextDialog(std::wstring caption, std::wstring prompt, QWidget* parent = nullptr);

    std::wstring text;
    // Not empty: F1 and the title bar's help button open the page.
    std::wstring helpPage;
    std::wstring caption;
    std::wstring prompt;
    // The text must be an integer within [minimum, maximum]; it comes back
    // in value.
    bool numeric = false;
    int32_t minimum = 0;
    int32_t maximum = 0;
    int32_t value = 0;

  protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    void OnOK() override;
    bool OnHelp(const ui::HelpRequest& request) override;

  private:
    bool IsValid() const;
    void CheckValid();
};

struct NLX_NumberRange {
    int32_t minimum = 0;
    int32_t maximum = 0;
    int32_t value = 0;
};

// True on OK, with the edited text.
bool NLX_AskText(int32_t captionId, int32_t promptId, std::wstring& text);
bool NLX_AskTextWithPrompt(const std::wstring& caption, const std::wstring& prompt,
                           std::wstring& text);
// True on OK, with the number in range.value; the help page when not empty.
bool NLX_AskNumber(int32_t captionId, int32_t promptId, NLX_NumberRange& range,
                   const std::wstring& helpPage);

// The signed integer a text starts with, as "%d" reads it; false for none.
bool NLX_ReadLeadingInteger(const std::wstring& text, int32_t& value);
