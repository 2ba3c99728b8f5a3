#pragma once
// The colour chooser. Colours are Windows colour values, 0x00BBGGRR; the
// chooser picks red, green and blue only. Tests install a scripted stand-in.

#include <cstdint>

namespace ui {

class ColorDialogs {
  public:
    virtual ~ColorDialogs() = default;
    // Starts from the colour; true when the user chose one (then in color).
    virtual bool Run(uint32_t& color) = 0;
};

class QtColorDialogs : public ColorDialogs {
  public:
    bool Run(uint32_t& color) override;
};

ColorDialogs& GetColorDialogs();
// Installs a stand-in, null for the Qt form; returns the previous one.
ColorDialogs* SetColorDialogs(ColorDialogs* dialogs);

}  // namespace ui
