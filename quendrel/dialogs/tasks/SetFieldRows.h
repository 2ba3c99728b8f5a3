#pragma once
// The "Set ..." rows of the action editors: each row is a check box, the
// bits it stands for in one of the editor's set masks, and one or two value
// controls. Ticking sets the bits and enables the controls; the values are
// read whether ticked or not. Fixed lists show a value they lack as
// "Unknown" at the top, with the list's placeholder value, until the user
// picks another item.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/UIServices.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Template.h"
#include "quendrel/uiframework/ModelViewComboBox.h"

enum class NLX_SetValueKind : uint8_t {
    kNone,
    kList,          // a fixed list of values
    kEditableList,  // filled and read by the editor
    kNumber,        // unsigned decimal
    kText,
    kPassword,
    kCheck,
    kSlider,  // 0 to 255
};

struct NLX_SetValue {
    int id = 0;
    NLX_SetValueKind kind = NLX_SetValueKind::kNone;
    // The fixed list's items; empty when the editor fills the list.
    std::span<const NLX_ValueText> choices = {};
    int32_t placeholder = -1;
    const wchar_t* caption = nullptr;  // of a check box
};

struct NLX_SetRow {
    int checkId;
    const wchar_t* caption;
    int mask;  // index of the editor's set mask
    uint32_t bits;
    std::array<NLX_SetValue, 2> values;
};

class NLX_SetFieldRows {
  public:
    explicit NLX_SetFieldRows(std::span<const NLX_SetRow> rows) : m_rows(rows) {}

    // The rows' controls, one line each from the line given (a list with a
    // second control puts that one on the next line); the line after them
    // is returned.
    static int AddTemplate(std::vector<ui::ControlTemplate>& controls,
                           std::span<const NLX_SetRow> rows, int line);

    // Puts the framework's lists and sliders in place, fills the fixed
    // lists and remembers the masks (not owned) the rows set.
    void Attach(ui::Window& window, std::vector<uint32_t*> masks);
    // Ticks each box when any of its bits is set, then reads the boxes back
    // into the bits and enables the values to match.
    void ShowMasks();
    // A row whose field the device cannot change: its bits cleared, its box
    // clear and disabled.
    void Forbid(int checkId);
    // A click on a row's box, or a fixed list's choice; false for other ids.
    bool OnCommand(int id, int code);

    // The value controls, by id, as their kind holds them.
    void Show(int id, int32_t value);
    void Show(int id, const std::wstring& text);
    // -1 for a list without a selection; 0 for a number that is not one.
    int32_t Read(int id) const;
    std::wstring ReadText(int id) const;

    const NLX_SetRow* RowOfBox(int checkId) const;
    const NLX_SetValue* ValueOf(int id) const;

  private:
    void ApplyBox(const NLX_SetRow& row);

    std::span<const NLX_SetRow> m_rows;
    ui::Window* m_window = nullptr;
    std::vector<uint32_t*> m_masks;
};

// An editor made of such rows, with its help page.
class NLX_SetRowsDialog : public ui::Dialog {
  public:
    NLX_SetRowsDialog(const ui::DialogTemplate& dialog, std::span<const NLX_SetRow> rows,
                      const wchar_t* helpPage, QWidget* parent);

  protected:
    bool OnCommand(int id, int code) override;
    bool OnHelp(const ui::HelpRequest& request) override;

    NLX_SetFieldRows m_rows;

  private:
    const wchar_t* m_helpPage;
};

// The rows with OK and Cancel below them, extra controls between.
std::vector<ui::ControlTemplate> NLX_SetRowsTemplate(
    std::span<const NLX_SetRow> rows, std::span<const ui::ControlTemplate> extra = {});

// The text of string 359, which the lists show for a value they lack.
std::wstring NLX_UnknownValueText();
// The decimal digits at the start of the text, 0 without one.
uint32_t NLX_UnsignedOfText(const std::wstring& text);
