/*
 * Builds the dialog's links when it opens and turns a click on one into a chosen path. The
 * template has only the icon, the prompt and the Close button; OnInitDialog adds the links below
 * the prompt, grows the window and moves the button down. Links take consecutive ids in list
 * order, so OnNotify finds a layout from the id alone. The manager and a preselected path must
 * therefore be set before the dialog opens, and the list must keep its order while it is open.
 */
#include "quendrel/uiframework/SelectUIDialog.h"

#include <QApplication>
#include <QStyle>

#include "core/UIServices.h"
#include "platform/ui/Notify.h"
#include "platform/ui/QtString.h"
#include "platform/ui/Statics.h"
#include "quendrel/shell/AppBaseUI.h"
#include "quendrel/uiframework/LayoutManager.h"
#include "quendrel/uiframework/ModelViewControls.h"

namespace {

constexpr int kIconSize = 32;

constexpr ui::ControlTemplate kControls[] = {
    {NLX_SelectUIDialog::kIcon, ui::ControlKind::Picture, nullptr, 0, 0, 0},
    {NLX_SelectUIDialog::kPrompt, ui::ControlKind::StaticText,
     L"Please select the setup that you will likely use the most often:", 0, 0, 0},
    {NLX_IDOK, ui::ControlKind::PushButton, L"Close", ui::style::kDefault, 0, 1},
};

constexpr ui::DialogTemplate kTemplate{L"Select Default User Interface Mode", kControls, 227, 49};

}  // namespace

NLX_SelectUIDialog::NLX_SelectUIDialog(QWidget* parent) : ui::Dialog(kTemplate, parent) {}

NLX_SelectUIDialog::~NLX_SelectUIDialog() = default;

bool NLX_SelectUIDialog::OnInitDialog() {
    ui::Dialog::OnInitDialog();
    if (m_manager == nullptr)
        return true;
    if (auto* icon = Control<ui::Picture>(kIcon))
        icon->SetPicture(QApplication::style()
                             ->standardIcon(QStyle::SP_MessageBoxQuestion)
                             .pixmap(kIconSize, kIconSize)
                             .toImage());
    // Spacing comes from the prompt's place: with a top of 10 and a height of 24 the gap is 5, a
    // link is 16 high and the first one starts at 10 + 24 + 10 = 44.
    const QRect prompt = ControlRect(kPrompt);
    const int gap = prompt.top() / 2;
    const int height = prompt.height() / 3 * 2;
    QRect rect(prompt.left() + gap, prompt.top() + prompt.height() + 2 * gap, prompt.width() - gap,
               height);
    const NLX_LayoutFileList& layouts = m_manager->GetLayouts();
    if (layouts.empty())
        return true;
    const int count = static_cast<int>(layouts.size());
    const int growth = height * count + gap * (count + 1);
    int focus = 0;
    QWidget* previous = GetControl(kPrompt);
    for (int i = 0; i < count && kFirstLink + i <= kLastLink; ++i) {
        const int id = kFirstLink + i;
        const NLX_LayoutFileEntry& entry = layouts[static_cast<size_t>(i)];
        auto link = std::make_unique<NLX_ModelViewLink>(
            this, id, ui::ToQString(L"<a>" + entry.name + L"</a>"), this);
        link->setFont(font());
        link->setGeometry(rect);
        // The width shrinks to the text but stays within the row, while the height is at least the
        // row's.
        link->resize(link->sizeHint().boundedTo(rect.size()).expandedTo({0, height}));
        link->show();
        if (previous != nullptr)
            QWidget::setTabOrder(previous, link.get());
        previous = link.get();
        // Zero means no match yet, as link ids start at 4; the first layout with the chosen path
        // wins.
        if (focus == 0 && entry.userPath == m_chosen)
            focus = id;
        m_links.push_back(std::move(link));
        rect.translate(0, height + gap);
    }
    FocusControl(focus != 0 ? focus : kFirstLink);
    resize(width(), this->height() + growth);
    setMinimumHeight(this->height());
    MoveControl(NLX_IDOK, ControlRect(NLX_IDOK).translated(0, growth));
    return false;
}

intptr_t NLX_SelectUIDialog::OnNotify(int id, int code, ui::NotifyRecord& record) {
    // An id below kFirstLink wraps to a huge index here, but the range test on id rejects it
    // before the index is used.
    const size_t index = static_cast<size_t>(id - kFirstLink);
    if (m_manager != nullptr && id >= kFirstLink && id <= kLastLink &&
        (code == ui::code::kClick || code == ui::code::kReturn) &&
        index < m_manager->GetLayouts().size()) {
        m_chosen = m_manager->GetLayouts()[index].userPath;
        // The Close button has this id too, so the result does not tell a pick from a close; the
        // chosen path does.
        EndDialog(NLX_IDOK);
        return 1;
    }
    return ui::Dialog::OnNotify(id, code, record);
}

bool NLX_SelectUIDialog::OnHelp(const ui::HelpRequest&) {
    return NLX_ShowHelpTopic(L"dialog_selectuimode.htm");
}
