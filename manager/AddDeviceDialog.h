#pragma once
// Asks for the addresses of the devices to discover: one or more, separated
// by commas, blanks or line breaks; the document splits and parses them.

#include <string>

#include "platform/ui/Dialog.h"

class NLX_AddDeviceDialog : public ui::Dialog {
  public:
    static constexpr int kAddress = 1000;
    static constexpr int kAddressLabel = 1001;

    explicit NLX_AddDeviceDialog(QWidget* parent = nullptr);

    // The edit's text after OK, each run of line breaks (a pasted list) as
    // one blank.
    std::wstring addressText;

  protected:
    void OnOK() override;
};
