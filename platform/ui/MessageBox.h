#pragma once
// Message boxes of the user interface: the styles and answers of
// core/UIServices.h over QMessageBox. Tests install a scripted stand-in.

#include <cstdint>
#include <memory>
#include <string_view>

class QMessageBox;
class QWidget;

namespace ui {

class MessageBoxes {
  public:
    virtual ~MessageBoxes() = default;
    // Shows a modal box and returns the answer (NLX_IDOK ...).
    virtual int Show(std::wstring_view text, std::wstring_view caption, uint32_t style) = 0;
};

// The Qt form: a QMessageBox over the active window.
class QtMessageBoxes : public MessageBoxes {
  public:
    int Show(std::wstring_view text, std::wstring_view caption, uint32_t style) override;
};

// The installed message boxes (the Qt form unless a test installed its own).
MessageBoxes& GetMessageBoxes();
// Installs a stand-in, null for the Qt form; returns the previous one.
MessageBoxes* SetMessageBoxes(MessageBoxes* boxes);

// The box for a style, not yet shown: buttons in the style's order, its
// default and escape buttons, the icon. The text is plain text, never markup.
std::unique_ptr<QMessageBox> MakeMessageBox(std::wstring_view text, std::wstring_view caption,
                                            uint32_t style, QWidget* parent);
// The answer of a button that the box's exec returned or clicked.
int MessageBoxAnswer(const QMessageBox& box);

}  // namespace ui
