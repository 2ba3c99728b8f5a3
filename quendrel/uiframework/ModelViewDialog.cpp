/*
 * Runs the common behaviour of the model panels and their tool bars. OnInitDialog records the
 * design size and default button, then installs an application-wide hook that shows the panel key
 * and mouse presses before its widgets get them. Attaching a model subscribes the panel's sink to
 * four event sources; detaching gives back a reservation and unsubscribes. Layout helpers work in
 * panel coordinates. The tool bar finds its panel through its parents, refreshes its buttons from
 * the panel's commands when the event loop goes idle, and asks it for tips and prompts.
 */
#include "quendrel/uiframework/ModelViewDialog.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyleOptionToolBar>
#include <QTextDocument>
#include <QToolButton>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <climits>

#include "core/UserTexts.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Frame.h"
#include "platform/ui/QtColor.h"
#include "platform/ui/QtString.h"
#include "quendrel/shell/ModelController.h"
#include "quendrel/shell/QuendrelModel.h"
#include "quendrel/uiframework/MenuMnemonicForwarder.h"
#include "video-pipeline/UiTheme.h"

namespace {

// System commands (the window menu) and the prompts they show.
constexpr int kFirstSystemCommand = 61440;
constexpr int kLastSystemCommand = 61935;
constexpr int kSystemPromptBase = 0xEF00;
// A string-table tip as a tool-bar button takes it.
constexpr size_t kMaxStringEntry = 255;
constexpr size_t kMaxStringTip = 79;

// The sources a panel follows by default.
std::vector<NLX_ModelEventSource*> PanelSources(NLX_QuendrelModel& model) {
    // Attaching and detaching both walk this list, which keeps the added and removed sinks
    // matched.
    return {&model.GetDeviceEventSource(), &model.GetSettingEventSource(),
            &model.GetLearnEventSource(), &model.GetApplicationEventSource()};
}

std::vector<NLX_ModelEventSource*> AllSources(NLX_QuendrelModel& model) {
    return {&model.GetDeviceEventSource(),     &model.GetSettingEventSource(),
            &model.GetLearnEventSource(),      &model.GetApplicationEventSource(),
            &model.GetVideoStateEventSource(), &model.GetLogEventSource(),
            &model.GetFileEventSource(),       &model.GetCommDataEventSource()};
}

// A control may sit inside a nested container, so its position is mapped from its parent to the
// panel; the panel must be an ancestor of the control. MoveIn does the reverse mapping.
QRect RectIn(const QWidget& panel, const QWidget& control) {
    return QRect(control.parentWidget()->mapTo(&panel, control.pos()), control.size());
}

void MoveIn(const QWidget& panel, QWidget& control, const QRect& rect) {
    control.setGeometry(
        QRect(control.parentWidget()->mapFrom(&panel, rect.topLeft()), rect.size()));
    control.update();
}

bool IsDefaultPushButton(const QWidget* widget) {
    // The cast of a null pointer gives null, so callers may pass a missing focus widget or control
    // and get false.
    auto* button = dynamic_cast<const ui::PushButton*>(widget);
    return button != nullptr && button->isDefault();
}

QString ControlText(const QWidget& control) {
    if (auto* button = qobject_cast<const QAbstractButton*>(&control))
        return button->text();
    if (auto* label = qobject_cast<const QLabel*>(&control))
        return label->text();
    // Other widget kinds have only their window title to offer, which is empty unless set.
    return control.windowTitle();
}

}  // namespace

bool NLX_IsNormalDeviceMode(int32_t mode) {
    return mode == 0 || mode == 3 || mode == 4 || mode == 5;
}

// Gives the panel every event bound for one of its widgets before the
// widget sees it (the panel's pre-translation).
class NLX_ModelViewDialog::KeyHook : public QObject {
  public:
    explicit KeyHook(NLX_ModelViewDialog& panel) : m_panel(panel) {
        QApplication::instance()->installEventFilter(this);
    }
    ~KeyHook() override { QApplication::instance()->removeEventFilter(this); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The filter sits on the application object and sees the events of all its objects, so the
        // type test comes first and lets the bulk through cheaply.
        switch (event->type()) {
            case QEvent::KeyPress:
            case QEvent::ShortcutOverride:
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
                break;
            default:
                return false;
        }
        if (!watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        // isAncestorOf holds only within one window, so a separate window opened by the panel,
        // such as a popup, is not covered.
        if (widget != &m_panel && !m_panel.isAncestorOf(widget))
            return false;
        return m_panel.PreTranslateMessage(event);
    }

  private:
    NLX_ModelViewDialog& m_panel;
};

NLX_ModelViewDialog::NLX_ModelViewDialog(const ui::DialogTemplate& dialog, QWidget* parent)
    : ui::Dialog(dialog, parent) {}

NLX_ModelViewDialog::~NLX_ModelViewDialog() {
    // The hook refers to the panel and would call into it during destruction, so it goes first.
    // The model is fetched before AttachModel is given null because the sweep over its sources
    // still needs it.
    m_keyHook.reset();
    NLX_QuendrelModel* model = GetModel();
    if (model == nullptr)
        return;
    AttachModel(nullptr, nullptr);
    // Sources that a panel added itself to beyond the four.
    for (NLX_ModelEventSource* source : AllSources(*model))
        if (source->IsAttached(&m_modelView))
            source->RemoveSink(&m_modelView);
}

void NLX_ModelViewDialog::AttachModel(NLX_QuendrelModel* model, NLX_ModelController* controller) {
    m_modelView.AttachModel(model, controller);
}

NLX_Status NLX_ModelViewDialog::OnModelAttached(NLX_QuendrelModel* model) {
    NLX_Status status = NLX_STATUS_OK;
    for (NLX_ModelEventSource* source : PanelSources(*model))
        status = source->AddSink(&m_modelView);
    return status;
}

NLX_Status NLX_ModelViewDialog::OnModelDetached(NLX_QuendrelModel* model) {
    // The reservation is given back before the sinks are removed, and only if the controller still
    // counts it as valid for this camera.
    NLX_Camera* device = model->GetCamera();
    NLX_ModelController* controller = GetController();
    if (device != nullptr && controller != nullptr &&
        controller->IsReservationValid(device, m_reservation))
        controller->ReleaseReservation(device, m_reservation);
    NLX_Status status = NLX_STATUS_OK;
    for (NLX_ModelEventSource* source : PanelSources(*model))
        status = source->RemoveSink(&m_modelView);
    return status;
}

// Tries the kinds in the order given and stops at the first one granted; the record is then filled
// from the controller. NLX_STATUS_OK also comes back when there is no device or no kind was
// granted, with the record left all zero, so success alone does not mean that the device is
// reserved. A reservation already held is refused before the record is touched.
NLX_Status NLX_ModelViewDialog::ReserveDevice(std::span<const int32_t> kinds,
                                              NLX_FileTransferRecord& record) {
    if (m_reservation != 0)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    record = {0, 0, 0, 0, 0, 0};
    NLX_Camera* device = GetModel() ? GetModel()->GetCamera() : nullptr;
    NLX_ModelController* controller = GetController();
    if (device == nullptr || controller == nullptr)
        return NLX_STATUS_OK;
    for (int32_t kind : kinds) {
        if (controller->Reserve(device, kind, m_reservation) == NLX_STATUS_OK) {
            controller->GetFileTransferState(device, record);
            break;
        }
    }
    return NLX_STATUS_OK;
}

bool NLX_ModelViewDialog::OnInitDialog() {
    ui::Dialog::OnInitDialog();
    if (QScreen* screen = QGuiApplication::primaryScreen())
        m_tipWidth = screen->size().width() / 3;
    // Taken once the base class has set up the dialog. It later serves as the minimum size, and
    // resizeEvent skips its repainting while it is still empty.
    m_designSize = size();
    RememberDefaultButton();
    // Installed last, so that the default button is already known when the first event comes
    // through.
    m_keyHook = std::make_unique<KeyHook>(*this);
    return true;
}

// The dialog's default button when it is one of the panel's own, else the
// first default-style push button in tab order.
void NLX_ModelViewDialog::RememberDefaultButton() {
    QWidget* current = GetControl(GetDefaultButton());
    m_defaultButton =
        current != nullptr && current->parentWidget() == this ? GetDefaultButton() : 0;
    if (m_defaultButton != 0)
        return;
    for (QWidget* control : Controls()) {
        if (!control->isHidden() && control->isEnabled() && IsDefaultPushButton(control)) {
            m_defaultButton = ControlId(control);
            return;
        }
    }
}

// Returning true makes the hook swallow the event, so the focused widget never gets it. Menu
// letters are tried first; when one is taken, the default button is left alone. A ShortcutOverride
// never restores the default, only the key press that follows or a mouse press does.
bool NLX_ModelViewDialog::PreTranslateMessage(QEvent* event) {
    const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride;
    // The frame's menu letters, unless a modal dialog is up.
    if (key && QApplication::activeModalWidget() == nullptr &&
        NLX_MenuMnemonicForwarder::Instance().PreTranslateMessage(event))
        return true;
    if (event->type() == QEvent::KeyPress || (!key && m_defaultButton != 0))
        KeepDefaultButton();
    return false;
}

// Enter keeps pressing the remembered button after the focus has passed
// over other push buttons or the default was cleared.
void NLX_ModelViewDialog::KeepDefaultButton() {
    // A focused push button that is the default keeps that role, so Enter presses it and not the
    // remembered one.
    if (m_defaultButton == 0 || IsDefaultPushButton(QApplication::focusWidget()))
        return;
    // A default set on purpose through SetDefaultButton also stands, as long as its button still
    // carries the default mark.
    if (IsDefaultPushButton(GetControl(GetDefaultButton())))
        return;
    ui::Dialog::SetDefaultButton(m_defaultButton);
}

void NLX_ModelViewDialog::AddToolTip(QWidget* control) {
    // An empty entry means that the text is loaded from the string table under the control's id
    // each time the tip is asked for.
    m_tips[ControlId(control)] = std::nullopt;
}

void NLX_ModelViewDialog::AddToolTipText(QWidget* control, std::wstring text) {
    m_tips[ControlId(control)] = std::move(text);
}

void NLX_ModelViewDialog::UpdateToolTip() {
    ui::Frame* frame = GetMainFrame();
    // Inside a frame the frame's activation decides, even if the panel floats in a window of its
    // own; without a frame the panel's own window decides.
    if (frame != nullptr ? frame->isActiveWindow() : isActiveWindow())
        ui::Window::UpdateToolTip();
}

bool NLX_ModelViewDialog::OnToolTipText(int id, std::wstring& text) {
    // The panel's own answer has priority over registered tips, and only that answer is cut to
    // kMaxTipLength. An id that is neither answered nor registered gives false.
    if (GetControlToolTip(id, text)) {
        if (text.size() > kMaxTipLength)
            text.resize(kMaxTipLength);
        return true;
    }
    auto tip = m_tips.find(id);
    if (tip == m_tips.end())
        return false;
    if (tip->second)
        text = *tip->second;
    else
        NLX_LoadStringResource(id, text);
    return true;
}

bool NLX_ModelViewDialog::GetToolTipText(int id, std::wstring& text) {
    if (GetControlToolTip(id, text)) {
        if (text.size() > kMaxTipLength)
            text.resize(kMaxTipLength);
        return true;
    }
    std::wstring entry;
    NLX_LoadStringResource(id, entry);
    // The entry holds the prompt, a line end and then the tip: "Save the log\nSave" gives "Save".
    // The cut comes before the search, so a line end beyond the first 255 characters is not found
    // and the button has no tip.
    entry.resize(std::min(entry.size(), kMaxStringEntry));
    size_t newline = entry.find(L'\n');
    text =
        newline == std::wstring::npos ? std::wstring() : entry.substr(newline + 1, kMaxStringTip);
    return !text.empty();
}

void NLX_ModelViewDialog::EnableAllControls(bool enable) {
    for (QWidget* control : Controls()) control->setEnabled(enable);
}

void NLX_ModelViewDialog::EnableControl(QWidget* control, bool enable) {
    if (control == nullptr)
        return;
    QWidget* focus = QApplication::focusWidget();
    // The focus may be in a child of the control, such as a combo box's edit part. It is moved on
    // while the control is still enabled, so that the panel's own order picks the next one; 0
    // means there is none to move to.
    if (!enable && focus != nullptr && (focus == control || control->isAncestorOf(focus))) {
        int next = NextControl(ControlId(control));
        if (next != 0)
            ui::Window::FocusControl(next);
    }
    control->setEnabled(enable);
}

void NLX_ModelViewDialog::EnableControlById(int id, bool enable) {
    EnableControl(GetControl(id), enable);
}

void NLX_ModelViewDialog::FocusControl(QWidget* control) {
    if (control != nullptr)
        control->setFocus(Qt::OtherFocusReason);
}

void NLX_ModelViewDialog::SetDefaultButton(int id) {
    if (GetDefaultButton() != id)
        ui::Dialog::SetDefaultButton(id);
}

void NLX_ModelViewDialog::ClearDefaultButton(int id) {
    // Both marks have to go: the dialog's default id and the button's own flag. The remembered
    // button is not forgotten, so KeepDefaultButton may bring it back at the next key or mouse
    // press.
    ui::Dialog::SetDefaultButton(0);
    if (auto* button = Control<ui::PushButton>(id))
        button->setDefault(false);
}

// Moves the controls from firstId to lastId, both included, in the order of Controls(). A firstId
// of 0 starts at the first control; one that is not found moves nothing. A lastId that is not met
// lets the run go on to the end.
void NLX_ModelViewDialog::MoveRun(int dx, int dy, int firstId, int lastId, bool visibleOnly) {
    const std::vector<QWidget*> controls = Controls();
    auto at = controls.begin();
    if (firstId != 0)
        at = std::find_if(controls.begin(), controls.end(),
                          [firstId](QWidget* control) { return ControlId(control) == firstId; });
    for (; at != controls.end(); ++at) {
        QWidget& control = **at;
        int id = ControlId(&control);
        if (!visibleOnly || !control.isHidden()) {
            MoveIn(*this, control, RectIn(*this, control).translated(dx, dy));
            OffsetControl(id, dx, dy);
        }
        // Tested for skipped controls too, so a hidden last control still ends the run.
        if (id == lastId)
            break;
    }
    update();
}

void NLX_ModelViewDialog::MoveVisibleControls(int dx, int dy, int firstId, int lastId) {
    MoveRun(dx, dy, firstId, lastId, true);
}

void NLX_ModelViewDialog::MoveControls(int dx, int dy, int firstId, int lastId) {
    MoveRun(dx, dy, firstId, lastId, false);
}

void NLX_ModelViewDialog::PlaceControlRightOf(QWidget* control, QWidget* reference, int gap) {
    if (control == nullptr || reference == nullptr)
        return;
    QRect rect = RectIn(*this, *control);
    QRect beside = RectIn(*this, *reference);
    // With the reference at x 10, 80 wide, a gap of 6 and the control at x 200, dx is 10 + 80 + 6
    // - 200 = -104 and the control lands at x 96. Its height and vertical place stay.
    int dx = beside.x() + beside.width() + gap - rect.x();
    MoveIn(*this, *control, rect.translated(dx, 0));
    OffsetControl(ControlId(control), dx, 0);
}

void NLX_ModelViewDialog::PlaceControlRightOfId(int id, int referenceId, int gap) {
    PlaceControlRightOf(GetControl(id), GetControl(referenceId), gap);
}

void NLX_ModelViewDialog::AlignLeftEdges(std::span<const int> ids, int referenceId) {
    QWidget* reference = GetControl(referenceId);
    if (reference == nullptr)
        return;
    int left = RectIn(*this, *reference).x();
    for (int id : ids) {
        QWidget* control = GetControl(id);
        if (control == nullptr)
            continue;
        QRect rect = RectIn(*this, *control);
        // With the reference's left edge at 20 and the control's at 35, dx is -15. Widths stay, so
        // the right edges may still differ.
        int dx = left - rect.x();
        MoveIn(*this, *control, rect.translated(dx, 0));
        OffsetControl(id, dx, 0);
    }
}

void NLX_ModelViewDialog::FitControlToText(QWidget* control) {
    if (control == nullptr)
        return;
    QRect rect = RectIn(*this, *control);
    // The width is the bare text advance in the control's own font, with no margin for a frame or
    // a check mark. The left edge and the height stay.
    rect.setWidth(QFontMetrics(control->font()).horizontalAdvance(ControlText(*control)));
    MoveIn(*this, *control, rect);
    UpdateRect(ControlId(control), this);
}

NLX_Status NLX_ModelViewDialog::FocusFirstControl() {
    int first = NextControl(0);
    // A hidden panel cannot take the focus usefully, so it reports failure, as does a panel where
    // NextControl finds nothing.
    if (!isVisible() || first == 0)
        return NLX_STATUS_OPERATION_FAILED;
    ui::Window::FocusControl(first);
    return NLX_STATUS_OK;
}

void NLX_ModelViewDialog::GetMinimumSize(int& width, int& height) {
    width = m_designSize.width();
    height = m_designSize.height();
}

void NLX_ModelViewDialog::GetMaximumSize(int& width, int& height) {
    width = INT_MAX;
    height = INT_MAX;
}

ui::Frame* NLX_ModelViewDialog::GetMainFrame() const {
    // The nearest enclosing frame wins. The forwarder's frame stands in for a panel without a
    // frame among its parents, and it is null until SetFrame has been called.
    for (QWidget* up = parentWidget(); up != nullptr; up = up->parentWidget())
        if (auto* frame = dynamic_cast<ui::Frame*>(up))
            return frame;
    return NLX_MenuMnemonicForwarder::Instance().GetFrame();
}

int NLX_ModelViewDialog::ShowCommandPrompt(int id) {
    std::wstring text;
    if (id != 0 && !GetCommandPrompt(id, text)) {
        std::wstring entry;
        NLX_LoadStringResource(id, entry);
        text = NLX_StringPrompt(entry);
    }
    ui::Frame* frame = GetMainFrame();
    // An empty text leaves the frame's current prompt standing, yet the id below is recorded all
    // the same, so the next comparison in OnMenuSelect is against the newest id.
    if (!text.empty() && frame != nullptr)
        frame->SetPrompt(text);
    int previous = m_lastPromptId;
    m_lastPromptId = m_trackedId = id;
    return previous;
}

void NLX_ModelViewDialog::OnMenuSelect(int id) {
    // 0: the menu closed (or the pointer is over a popup or separator).
    if (id == 0) {
        m_trackedId = ui::kIdlePromptId;
        ShowCommandPrompt(m_trackedId);
        return;
    }
    if (id >= kFirstSystemCommand && id <= kLastSystemCommand)
        id = (id - kFirstSystemCommand) / 16 + kSystemPromptBase;
    m_trackedId = id;
    // Moving within the same item does not write its prompt again.
    if (m_trackedId != m_lastPromptId)
        ShowCommandPrompt(m_trackedId);
}

void NLX_ModelViewDialog::OnInitMenuPopup(QMenu& menu) {
    UpdateMenuItems(menu);
}

void NLX_ModelViewDialog::UpdateMenuItems(QMenu& popup) {
    for (QAction* action : popup.actions()) {
        if (QMenu* sub = action->menu()) {
            // A submenu's item follows the first item of the submenu.
            QList<QAction*> items = sub->actions();
            int first = items.isEmpty() ? 0 : ui::MenuItemId(*items.front());
            if (first == 0 || first == -1)
                continue;
            ui::CommandUpdate update(first);
            // The test asks whether a handler gave an answer, not what it was: an answer of false
            // disables the item, and no answer leaves its state as it is.
            if (m_commands.OnCmdMsg(first, &update) && update.enabled)
                action->setEnabled(*update.enabled);
            continue;
        }
        int id = ui::MenuItemId(*action);
        if (id != 0)
            ui::UpdateAction(*action, id, m_commands);
    }
}

void NLX_ModelViewDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), ui::ToQColor(NLX_GetUiTheme().windowBackground));
}

void NLX_ModelViewDialog::resizeEvent(QResizeEvent* event) {
    ui::Dialog::resizeEvent(event);
    if (m_designSize.isEmpty())
        return;
    for (QWidget* control : Controls())
        if (control->isVisible())
            control->update();
    update();
}

void NLX_ModelViewDialog::mousePressEvent(QMouseEvent* event) {
    QWidget* focus = QApplication::focusWidget();
    // A click on the panel brings the focus into it, but a control inside that already has the
    // focus keeps it.
    if (focus == nullptr || (focus != this && !isAncestorOf(focus)))
        FocusFirstControl();
    ui::Dialog::mousePressEvent(event);
}

void NLX_ModelViewDialog::wheelEvent(QWheelEvent* event) {
    // Accepted without action, so that a wheel turn the controls did not take does not move on to
    // the panel's parent.
    event->accept();
}

NLX_ModelViewDialogToolBar::NLX_ModelViewDialogToolBar(int id, const QString& title,
                                                       ui::CommandTarget& target,
                                                       ui::Window* notify, QWidget* parent)
    : NLX_BaseToolBar(id, title, target, notify, parent) {
    // aboutToBlock comes each time the event loop is about to wait, so button states follow the
    // commands without being told of changes. It fires often, so command update handlers have to
    // be quick.
    m_idle = QObject::connect(QAbstractEventDispatcher::instance(),
                              &QAbstractEventDispatcher::aboutToBlock, this,
                              [this] { UpdateFromPanel(); });
}

NLX_ModelViewDialogToolBar::~NLX_ModelViewDialogToolBar() {
    // Qt would cut the connection itself, but only in the QObject destructor, when this class's
    // part is already gone.
    QObject::disconnect(m_idle);
}

NLX_ModelViewDialog* NLX_ModelViewDialogToolBar::GetPanel() const {
    // Looked up on each call, not stored, so the answer stays right after the bar is given another
    // parent.
    for (QWidget* up = parentWidget(); up != nullptr; up = up->parentWidget())
        if (auto* panel = dynamic_cast<NLX_ModelViewDialog*>(up))
            return panel;
    return nullptr;
}

void NLX_ModelViewDialogToolBar::UpdateFromPanel() {
    // A hidden bar costs nothing at idle; its buttons catch up at the first idle moment after it
    // is shown.
    NLX_ModelViewDialog* panel = isVisible() ? GetPanel() : nullptr;
    if (panel == nullptr)
        return;
    for (QAction* action : actions()) {
        int id = ButtonId(*action);
        if (id != 0)
            ui::UpdateAction(*action, id, panel->Commands());
    }
}

QSize NLX_ModelViewDialogToolBar::GetButtonsExtent() const {
    QSize extent(0, 0);
    for (QAction* action : actions()) {
        QRect item = actionGeometry(action);
        // Widths add up and the tallest item sets the height, as for a single row: items of 24x22,
        // 8x22 and 24x22 give 56x22. The handle and the margins are not included.
        extent.rwidth() += item.width();
        extent.setHeight(std::max(extent.height(), item.height()));
    }
    return extent;
}

bool NLX_ModelViewDialogToolBar::event(QEvent* event) {
    // Each button's tips and prompts come through the panel.
    if (event->type() == QEvent::ChildPolished) {
        // ChildPolished is used because at ChildAdded the child may not be fully constructed, and
        // the cast to QToolButton would then fail.
        QObject* child = static_cast<QChildEvent*>(event)->child();
        if (qobject_cast<QToolButton*>(child))
            child->installEventFilter(this);
    } else if (event->type() == QEvent::Leave) {
        if (NLX_ModelViewDialog* panel = GetPanel())
            panel->ShowCommandPrompt(ui::kIdlePromptId);
    }
    return NLX_BaseToolBar::event(event);
}

bool NLX_ModelViewDialogToolBar::eventFilter(QObject* watched, QEvent* event) {
    // event() installs this filter on QToolButton children only, which the cast relies on.
    auto* button = static_cast<QToolButton*>(watched);
    int id = button->defaultAction() ? ButtonId(*button->defaultAction()) : 0;
    NLX_ModelViewDialog* panel = GetPanel();
    if (id == 0 || panel == nullptr)
        return NLX_BaseToolBar::eventFilter(watched, event);
    if (event->type() == QEvent::Enter) {
        // The event still goes on to the base class, so the button gets its normal hover handling.
        panel->ShowCommandPrompt(id);
    } else if (event->type() == QEvent::ToolTip) {
        std::wstring text;
        // Converting from plain text shows characters such as '<' literally, and the resulting
        // rich text lets a long tip wrap.
        if (panel->GetToolTipText(id, text))
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(),
                               Qt::convertFromPlainText(ui::ToQString(text), Qt::WhiteSpaceNormal),
                               button);
        else
            QToolTip::hideText();
        // Taken even when there is no tip, since otherwise the button would show Qt's default one.
        return true;
    }
    return NLX_BaseToolBar::eventFilter(watched, event);
}

void NLX_ModelViewDialogToolBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), ui::ToQColor(NLX_GetUiTheme().windowBackground));
    if (!isMovable())
        return;
    QStyleOptionToolBar option;
    initStyleOption(&option);
    // The base class's painting is not called, so the drag handle has to be drawn here over the
    // fill; a bar that cannot be moved has none.
    option.rect = style()->subElementRect(QStyle::SE_ToolBarHandle, &option, this);
    if (option.rect.isValid())
        style()->drawPrimitive(QStyle::PE_IndicatorToolBarHandle, &option, &painter, this);
}
