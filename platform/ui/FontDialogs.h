#pragma once
// The font dialog: the user picks a face, a pixel height, bold and italic,
// starting from a given font or from the dialog's own default. Tests install
// a scripted stand-in.

#include "video/Font.h"

namespace ui {

struct FontDialogRequest {
    bool hasFont = false;  // font is where the dialog starts
    NLX_SystemFont font;   // the chosen font after Run (height negative: pixels)
};

class FontDialogs {
  public:
    virtual ~FontDialogs() = default;
    // True when the user chose a font (request.font is then the choice).
    virtual bool Run(FontDialogRequest& request) = 0;
};

class QtFontDialogs : public FontDialogs {
  public:
    bool Run(FontDialogRequest& request) override;
};

FontDialogs& GetFontDialogs();
// Installs a stand-in, null for the Qt form; returns the previous one.
FontDialogs* SetFontDialogs(FontDialogs* dialogs);

}  // namespace ui
