#include "quendrel/dialogs/tasks/SetFieldRows.h"

#include "core/UIServices.h"
#include "core/UserTexts.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Window.h"
#include "quendrel/panels/EditorHelp.h"
#include "quendrel/uiframework/ModelViewControls.h"
#include "quendrel/uiframework/ModelViewSlider.h"

namespace {

constexpr int32_t kUnknownText = 359;

ui::ControlTemplate ValueTemplate(const NLX_SetValue& value, int line) {
    using ui::ControlKind;
    switch (value.kind) {
        case NLX_SetValueKind::kList:
            return {value.id, ControlKind::DropList, nullptr, 0, 0, line};
        case NLX_SetValueKind::kEditableList:
            return {value.id, ControlKind::ComboEdit, nullptr, 0, 0, line};
        case NLX_SetValueKind::kNumber:
            return {value.id, ControlKind::Edit, L"", ui::style::kNumber, 0, line};
        case NLX_SetValueKind::kPassword:
            return {value.id, ControlKind::Edit, L"", ui::style::kPassword, 0, line};
        case NLX_SetValueKind::kCheck:
            return {value.id, ControlKind::CheckBox, value.caption, 0, 0, line};
        case NLX_SetValueKind::kSlider:
            return {value.id, ControlKind::Slider, nullptr, 0, 0, line};
        case NLX_SetValueKind::kText:
        case NLX_SetValueKind::kNone:
            break;
    }
    return {value.id, ControlKind::Edit, L"", 0, 0, line};
}

}  // namespace

std::wstring NLX_UnknownValueText() {
    std::wstring text;
    NLX_LoadStringResource(kUnknownText, text);
    return text;
}

uint32_t NLX_UnsignedOfText(const std::wstring& text) {
    uint64_t value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9')
            break;
        value = value * 10 + static_cast<uint64_t>(c - L'0');
        if (value > UINT32_MAX)
            return UINT32_MAX;
    }
    return static_cast<uint32_t>(value);
}

int NLX_SetFieldRows::AddTemplate(std::vector<ui::ControlTemplate>& controls,
                                  std::span<const NLX_SetRow> rows, int line) {
    for (const NLX_SetRow& row : rows) {
        controls.push_back({row.checkId, ui::ControlKind::CheckBox, row.caption, 0, 0, line});
        const NLX_SetValue& first = row.values[0];
        if (first.kind != NLX_SetValueKind::kNone)
            controls.push_back(ValueTemplate(first, line));
        const NLX_SetValue& second = row.values[1];
        if (second.kind != NLX_SetValueKind::kNone) {
            if (first.kind == NLX_SetValueKind::kList)
                ++line;
            controls.push_back(ValueTemplate(second, line));
        }
        ++line;
    }
    return line;
}

void NLX_SetFieldRows::Attach(ui::Window& window, std::vector<uint32_t*> masks) {
    m_window = &window;
    m_masks = std::move(masks);
    for (const NLX_SetRow& row : m_rows) {
        for (const NLX_SetValue& value : row.values) {
            if (value.kind == NLX_SetValueKind::kSlider) {
                NLX_AttachControl<NLX_ModelViewSlider>(window, value.id, false);
                continue;
            }
            const bool editable = value.kind == NLX_SetValueKind::kEditableList;
            if (value.kind != NLX_SetValueKind::kList && !editable)
                continue;
            auto* list = NLX_AttachControl<NLX_ComboBoxEnum>(window, value.id, editable);
            if (list == nullptr)
                continue;
            for (const NLX_ValueText& item : value.choices) list->AddItem(item.text, item.value);
            list->SetCurSel(ui::kNoItem);
        }
    }
}

const NLX_SetRow* NLX_SetFieldRows::RowOfBox(int checkId) const {
    for (const NLX_SetRow& row : m_rows)
        if (row.checkId == checkId)
            return &row;
    return nullptr;
}

const NLX_SetValue* NLX_SetFieldRows::ValueOf(int id) const {
    for (const NLX_SetRow& row : m_rows)
        for (const NLX_SetValue& value : row.values)
            if (value.kind != NLX_SetValueKind::kNone && value.id == id)
                return &value;
    return nullptr;
}

void NLX_SetFieldRows::ShowMasks() {
    for (const NLX_SetRow& row : m_rows) {
        if (auto* box = m_window->Control<ui::CheckBox>(row.checkId))
            box->SetCheck((*m_masks[row.mask] & row.bits) != 0 ? ui::kChecked : ui::kUnchecked);
        ApplyBox(row);
    }
}

void NLX_SetFieldRows::ApplyBox(const NLX_SetRow& row) {
    auto* box = m_window->Control<ui::CheckBox>(row.checkId);
    const bool ticked = box != nullptr && box->GetCheck() == ui::kChecked;
    uint32_t& mask = *m_masks[row.mask];
    mask = ticked ? mask | row.bits : mask & ~row.bits;
    for (const NLX_SetValue& value : row.values)
        if (value.kind != NLX_SetValueKind::kNone)
            m_window->EnableControl(value.id, ticked);
}

void NLX_SetFieldRows::Forbid(int checkId) {
    const NLX_SetRow* row = RowOfBox(checkId);
    if (row == nullptr)
        return;
    if (auto* box = m_window->Control<ui::CheckBox>(checkId))
        box->SetCheck(ui::kUnchecked);
    ApplyBox(*row);
    m_window->EnableControl(checkId, false);
}

bool NLX_SetFieldRows::OnCommand(int id, int code) {
    if (code == ui::code::kClicked) {
        if (const NLX_SetRow* row = RowOfBox(id)) {
            ApplyBox(*row);
            return true;
        }
    }
    if (code == ui::code::kComboSelChange) {
        const NLX_SetValue* value = ValueOf(id);
        if (value != nullptr && value->kind == NLX_SetValueKind::kList) {
            if (auto* list = m_window->Control<NLX_ComboBoxEnum>(id))
                list->RemovePlaceholder(value->placeholder);
            return true;
        }
    }
    return false;
}

void NLX_SetFieldRows::Show(int id, int32_t value) {
    const NLX_SetValue* field = ValueOf(id);
    if (field == nullptr)
        return;
    switch (field->kind) {
        case NLX_SetValueKind::kList:
            if (auto* list = m_window->Control<NLX_ComboBoxEnum>(id))
                list->SelectValue(value, field->placeholder, NLX_UnknownValueText().c_str());
            break;
        case NLX_SetValueKind::kCheck:
            if (auto* box = m_window->Control<ui::CheckBox>(id))
                box->SetCheck(value != 0 ? ui::kChecked : ui::kUnchecked);
            break;
        case NLX_SetValueKind::kSlider:
            if (auto* slider = m_window->Control<NLX_ModelViewSlider>(id))
                slider->ShowValue(value);
            break;
        case NLX_SetValueKind::kNumber:
            m_window->SetControlText(id, std::to_wstring(static_cast<uint32_t>(value)));
            break;
        default:
            m_window->SetControlText(id, std::to_wstring(value));
            break;
    }
}

void NLX_SetFieldRows::Show(int id, const std::wstring& text) {
    m_window->SetControlText(id, text);
}

int32_t NLX_SetFieldRows::Read(int id) const {
    const NLX_SetValue* field = ValueOf(id);
    if (field == nullptr)
        return -1;
    switch (field->kind) {
        case NLX_SetValueKind::kList:
        case NLX_SetValueKind::kEditableList: {
            auto* list = m_window->Control<NLX_ComboBoxEnum>(id);
            return list ? list->GetSelectedValue() : -1;
        }
        case NLX_SetValueKind::kCheck: {
            auto* box = m_window->Control<ui::CheckBox>(id);
            return box && box->GetCheck() == ui::kChecked ? 1 : 0;
        }
        case NLX_SetValueKind::kSlider: {
            auto* slider = m_window->Control<NLX_ModelViewSlider>(id);
            return slider ? slider->GetPos() : 0;
        }
        default:
            return static_cast<int32_t>(NLX_UnsignedOfText(m_window->GetControlText(id)));
    }
}

std::wstring NLX_SetFieldRows::ReadText(int id) const {
    return m_window->GetControlText(id);
}

NLX_SetRowsDialog::NLX_SetRowsDialog(const ui::DialogTemplate& dialog,
                                     std::span<const NLX_SetRow> rows, const wchar_t* helpPage,
                                     QWidget* parent)
    : ui::Dialog(dialog, parent), m_rows(rows), m_helpPage(helpPage) {}

bool NLX_SetRowsDialog::OnCommand(int id, int code) {
    if (m_rows.OnCommand(id, code))
        return true;
    return ui::Dialog::OnCommand(id, code);
}

bool NLX_SetRowsDialog::OnHelp(const ui::HelpRequest&) {
    return NLX_ShowEditorHelp(m_helpPage);
}

std::vector<ui::ControlTemplate> NLX_SetRowsTemplate(std::span<const NLX_SetRow> rows,
                                                     std::span<const ui::ControlTemplate> extra) {
    std::vector<ui::ControlTemplate> controls;
    int line = NLX_SetFieldRows::AddTemplate(controls, rows, 0);
    for (ui::ControlTemplate control : extra) {
        control.row += line;
        controls.push_back(control);
    }
    line += extra.empty() ? 0 : extra.back().row + 1;
    controls.push_back(
        {NLX_IDOK, ui::ControlKind::PushButton, L"OK", ui::style::kDefault, 0, line});
    controls.push_back({NLX_IDCANCEL, ui::ControlKind::PushButton, L"Cancel", 0, 0, line});
    return controls;
}
