#pragma once
// The prompt for a camera serial number: a hardware model and a batch
// number, given back as "<model>-<batch>" with two digits at least each.

#include <string>

#include "platform/ui/Dialog.h"

inline constexpr int NLX_IDD_ENTER_SERIAL_NUMBER = 745;

class NLX_EnterSerialNumberDialog : public ui::Dialog {
  public:
    static constexpr int kPrompt = 1105;
    static constexpr int kModel = 1644;
    static constexpr int kBatch = 1645;

    explicit NLX_EnterSerialNumberDialog(QWidget* parent = nullptr);

    std::wstring result;

  protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    void OnOK() override;

  private:
    // The selected model's value, 0 for none.
    int32_t SelectedModel() const;
    int32_t Batch() const;
    void CheckValid();
};

// True on OK, with the serial number in the text.
bool NLX_AskSerialNumber(std::wstring& text);
