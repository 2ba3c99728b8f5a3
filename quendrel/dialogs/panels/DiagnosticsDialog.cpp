/*
 * Drives a diagnostics run on the model's current camera and shows what the camera object reports
 * about it. Run and reload requests come from image buttons or a hidden default button, pass one
 * shared precondition check and go to the camera, whose setting events later update the display.
 * Those events recompute m_state with the message and lamp; the result rows are built from
 * m_state, so the overall state has to be updated before the list. Attaching a model or changing
 * the selection runs both steps, or empties and disables the panel when there is no camera.
 */
#include "quendrel/dialogs/panels/DiagnosticsDialog.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QTreeWidgetItem>
#include <climits>
#include <memory>
#include <vector>

#include "camera/Camera.h"
#include "camera/CameraGlobalOption.h"
#include "camera/CameraSettings.h"
#include "core/Clipboard.h"
#include "core/Diagnostic.h"
#include "core/Format.h"
#include "platform/ui/LedWindow.h"
#include "platform/ui/ReportList.h"
#include "platform/ui/Template.h"
#include "quendrel/shell/ModelEvent.h"
#include "quendrel/shell/QuendrelModel.h"
#include "quendrel/uiframework/ModelViewComboBox.h"
#include "quendrel/uiframework/ModelViewControls.h"
#include "quendrel/uiframework/ZoomButton.h"
#include "video-pipeline/ProgramResources.h"

namespace {

using D = NLX_DiagnosticsDialog;
using ui::ControlKind;

// The maker's own protocol, the only one with diagnostics.
constexpr int32_t kMakerProtocol = 0;
// The global option that offers them.
constexpr uint32_t kDeveloperOption = 8;
// Camera setting codes: the run state or status changed, the list was read.
constexpr int32_t kCodeRunState = 92;
constexpr int32_t kCodeList = 93;

// Read and write states.
constexpr int32_t kNotRead = 310;
constexpr int32_t kReading = 311;
constexpr int32_t kReadDelayed = 313;
// These two are compared with the write state of the run command, the three above with read
// states.
constexpr int32_t kNotWritten = 315;
constexpr int32_t kWriting = 316;
// The device's status value of a successful run.
constexpr int32_t kRunSucceeded = 2;

constexpr int32_t kBitmapReload = NLX_RESOURCE_BITMAP_DIAGNOSTICS_REFRESH;
constexpr int32_t kBitmapRun = NLX_RESOURCE_BITMAP_DIAGNOSTICS_START;
constexpr int32_t kBitmapCopy = NLX_RESOURCE_BITMAP_DIAGNOSTICS_COPY;

// Edge length of the circle images and of the list's icons. MakeCircleImage draws at fixed corners
// chosen for 16, so both must change together.
constexpr int kImageSize = 16;
// Fills the area around a circle and is masked out later, so no entry of kImageColors may equal
// it.
const QColor kMaskColor(255, 0, 255);
// Indexed by the Image enum, so the order must stay grey, green, red.
const QColor kImageColors[] = {QColor(128, 128, 128), QColor(0, 255, 0), QColor(255, 0, 0)};
// Item data role under which a row keeps its image index, because a QIcon can't be turned back
// into that number.
constexpr int kImageRole = Qt::UserRole + 1;

constexpr const wchar_t* kInProgressText = L"<Diagnostics In Progress...>";

constexpr ui::ControlTemplate kControls[] = {
    {D::kModeLabel, ControlKind::StaticText, L"Diagnostics &Mode:", 0, 0, 0},
    {D::kMode, ControlKind::DropList, L"", 0, 0, 0},
    {D::kOptionsLabel, ControlKind::StaticText, L"Diagnostics Op&tions:", 0, 0, 1},
    {D::kRun, ControlKind::StaticText, L"", 0, 0, 1},
    {D::kReload, ControlKind::StaticText, L"", 0, 0, 1},
    {D::kCopy, ControlKind::StaticText, L"", 0, 0, 1},
    {D::kDefault, ControlKind::PushButton, L"Hidden Default Button", ui::style::kDefault, 0, 1},
    {D::kLed, ControlKind::Led, L"", 0, 0, 2},
    {D::kMessage, ControlKind::Edit, L"", 0, 0, 2},
    {D::kResults, ControlKind::ReportList, nullptr, 0, 0, 3},
};
const ui::DialogTemplate kTemplate{L"Diagnostics", kControls, 241, 163};

// The lamp has no entry here; OnInitDialog makes its window square instead.
constexpr struct {
    int id;
    const char* expression;
} kConstraints[] = {
    {D::kModeLabel, "CX[.1]"}, {D::kMode, "X[.1]+CX[.9]"}, {D::kOptionsLabel, "CX[.1]"},
    {D::kResults, "CX[1]"},    {D::kMessage, "CX[1]"},     {D::kRun, "X[.1]"},
    {D::kReload, "X[.1]"},     {D::kCopy, "X[.1]"},        {D::kDefault, "X[1]"},
};

constexpr struct {
    int id;
    int32_t bitmap;
} kButtons[] = {{D::kReload, kBitmapReload}, {D::kRun, kBitmapRun}, {D::kCopy, kBitmapCopy}};

// The controls Refresh enables and disables.
constexpr int kPanelControls[] = {D::kDefault,      D::kModeLabel, D::kMode,
                                  D::kOptionsLabel, D::kResults,   D::kReload,
                                  D::kRun,          D::kCopy,      D::kMessage};

const wchar_t* const kColumns[] = {L"Name", L"Status", L"Message"};

template <class... A>
std::wstring Format(NLX_FormatLiteral<wchar_t> format, const A&... args) {
    return NLX_Format(format, args...);
}

// True for the three read states in which no answer has arrived yet. Zero and error codes give
// false, so a nonzero state that isn't pending can be reported as a failure.
bool IsPending(int32_t state) {
    return state == kNotRead || state == kReading || state == kReadDelayed;
}

}  // namespace

NLX_DiagnosticsDialog::NLX_DiagnosticsDialog(QWidget* parent)
    : NLX_ModelViewDialog(kTemplate, parent) {}

NLX_DiagnosticsDialog::~NLX_DiagnosticsDialog() = default;

// The image argument must be 0 to 2, since it indexes kImageColors unchecked. QRect includes both
// corners, so (3,3) to (12,12) is a 10 by 10 rectangle with 3 pixels left to each edge of the
// 16-pixel square.
QImage NLX_DiagnosticsDialog::MakeCircleImage(int image) {
    QImage picture(kImageSize, kImageSize, QImage::Format_ARGB32);
    picture.fill(kMaskColor);
    // Antialiasing stays off, so a pixel is either the circle's colour or exactly the mask colour.
    // Blended edge pixels would miss the exact match made when the mask is built.
    QPainter painter(&picture);
    painter.setPen(kImageColors[image]);
    painter.setBrush(kImageColors[image]);
    painter.drawEllipse(QRect(QPoint(3, 3), QPoint(12, 12)));
    // The painter has to release the image before the image is returned.
    painter.end();
    return picture;
}

bool NLX_DiagnosticsDialog::OnInitDialog() {
    NLX_ModelViewDialog::OnInitDialog();
    // The item values 0 and 1 are what RunDiagnostics passes to StartDiagnostics; the verbose
    // check is preselected.
    if (auto* mode = NLX_AttachControl<NLX_ComboBoxEnum>(*this, kMode, false)) {
        mode->AddItem(L"Quick Check", 0);
        mode->AddItem(L"Complete Check (Verbose)", 1);
        mode->SelectValue(1);
    }
    for (const auto& button : kButtons)
        NLX_AttachControl<NLX_ZoomButton>(*this, button.id)->SetImage(button.bitmap, false);
    // The button is hidden but remains the default one, so that Enter can start a run through
    // keyPressEvent.
    ShowControl(kDefault, false);
    SetDefaultButton(kDefault);

    if (ui::ReportList* list = Results()) {
        // The columns start with width 0 and get their real widths from FitColumns, which must
        // therefore come after this loop.
        for (int column = 0; column < 3; ++column) list->InsertColumn(column, kColumns[column], 0);
        list->setSelectionBehavior(QAbstractItemView::SelectRows);
        list->setMouseTracking(true);
        list->setIconSize(QSize(kImageSize, kImageSize));
        // Otherwise Qt would stretch the last column and override the width FitColumns gives it.
        list->header()->setStretchLastSection(false);
        for (int image = 0; image < 3; ++image) {
            QPixmap pixmap = QPixmap::fromImage(MakeCircleImage(image));
            // Pixels of the mask colour become transparent, leaving just the circle visible on any
            // row background.
            pixmap.setMask(pixmap.createMaskFromColor(kMaskColor));
            m_images[static_cast<size_t>(image)] = QIcon(pixmap);
        }
    }
    FitColumns();
    NLX_MakeWindowSquare(GetControl(kLed));

    for (const auto& constraint : kConstraints) {
        Geometry::CConstraint parsed;
        parsed.ParseConstraint(constraint.expression);
        AddConstraint(constraint.id, parsed, this);
    }
    // The panel stays disabled until Refresh is called with a camera.
    EnableAllControls(false);
    for (int id : {kReload, kRun, kCopy}) AddToolTip(GetControl(id));
    return true;
}

// Null without a model as well as without a camera. It is looked up on each call, so a changed
// selection can't leave an old pointer behind.
NLX_Camera* NLX_DiagnosticsDialog::Device() const {
    return GetModel() != nullptr ? GetModel()->GetCamera() : nullptr;
}

ui::ReportList* NLX_DiagnosticsDialog::Results() const {
    return Control<ui::ReportList>(kResults);
}

NLX_LedWindow* NLX_DiagnosticsDialog::Led() const {
    return Control<NLX_LedWindow>(kLed);
}

// The refresh runs whatever status the base returns, and that status is passed on unchanged.
NLX_Status NLX_DiagnosticsDialog::OnModelAttached(NLX_QuendrelModel* model) {
    const NLX_Status status = NLX_ModelViewDialog::OnModelAttached(model);
    Refresh(model != nullptr ? model->GetCamera() : nullptr);
    return status;
}

NLX_Status NLX_DiagnosticsDialog::OnSettingEvent(NLX_ModelSettingEvent& event) {
    if (event.setting == NLX_MODEL_SETTING_SELECTION)
        Refresh(Device());
    return 0;
}

NLX_Status NLX_DiagnosticsDialog::OnCameraSettingEvent(NLX_ModelCameraSettingEvent& event) {
    if (event.code == kCodeRunState) {
        // The rows' status texts depend on m_state, so a run event rebuilds them only if the
        // overall state really changed. A list event always rebuilds them.
        const int32_t before = m_state;
        UpdateOverallState(event.camera);
        if (m_state != before)
            UpdateResultList(event.camera);
    } else if (event.code == kCodeList) {
        UpdateResultList(event.camera);
    }
    return 0;
}

// The width may grow without limit, while the height is capped at the design height.
void NLX_DiagnosticsDialog::GetMaximumSize(int& width, int& height) {
    width = INT_MAX;
    height = GetDesignSize().height();
}

void NLX_DiagnosticsDialog::resizeEvent(QResizeEvent* event) {
    NLX_ModelViewDialog::resizeEvent(event);
    FitColumns();
}

void NLX_DiagnosticsDialog::FitColumns() {
    ui::ReportList* list = Results();
    if (list == nullptr)
        return;
    // The name gets a third of the width, and status and message share the rest one to three. A
    // width of 400 gives 133, then 267 / 4 = 66 and 66 * 3 = 198; the 3 pixels lost to integer
    // division stay unused.
    const int width = list->viewport()->width();
    const int rest = width - width / 3;
    list->setColumnWidth(0, width / 3);
    list->setColumnWidth(1, rest / 4);
    list->setColumnWidth(2, rest / 4 * 3);
}

// ---- running

bool NLX_DiagnosticsDialog::CanRunDiagnostics(NLX_Camera* device) {
    // The first condition that fails supplies the text, and the null test must come first because
    // the next one calls the device. On success the message field is left alone.
    const wchar_t* reason = nullptr;
    if (device == nullptr)
        reason = L"<Camera Not Connected>";
    else if (device->GetMessageProtocol() != kMakerProtocol)
        reason = L"<Diagnostics Not Supported By Protocol>";
    else if (!NLX_IsGlobalOptionSet(kDeveloperOption))
        reason = L"<Diagnostics Not Enabled Via Developer Options>";
    if (reason != nullptr)
        SetControlText(kMessage, reason);
    return reason == nullptr;
}

void NLX_DiagnosticsDialog::RunDiagnostics() {
    NLX_Camera* device = Device();
    // Past this check the device is known to be non-null.
    if (!CanRunDiagnostics(device))
        return;
    // Rows of the previous run go before the new one starts; new ones appear when UpdateResultList
    // handles the camera's events.
    if (ui::ReportList* list = Results())
        list->DeleteAllItems();
    const auto* mode = Control<NLX_ComboBoxEnum>(kMode);
    // Without the combo box the mode is passed as -1.
    device->StartDiagnostics(mode != nullptr ? mode->GetSelectedValue() : -1);
}

void NLX_DiagnosticsDialog::ReloadDiagnostics() {
    NLX_Camera* device = Device();
    if (CanRunDiagnostics(device))
        device->RefreshDiagnostics();
}

void NLX_DiagnosticsDialog::UpdateOverallState(NLX_Camera* device) {
    // This start value is also the result of the three error branches below, which set only the
    // text.
    int32_t state = kFailed;
    int32_t value = -1;
    std::wstring text;
    bool decided = false;
    if (device != nullptr) {
        const int32_t write = device->GetSetting(NLX_CS_DiagnosticsRun).writeState.load();
        int32_t run = 0;
        const int32_t read = device->GetDiagnosticsStatus(run);
        const int32_t status = device->GetDiagnosticsResult(value);
        // A pending state wins over an error in the others: with write 316 and a failed read the
        // panel still shows the run as in progress.
        if (write == kNotWritten || write == kWriting || IsPending(read) || IsPending(status)) {
            state = kInProgress;
            text = kInProgressText;
            decided = true;
        } else if (write != 0) {
            // The command, the run and the status are tested in this order, so the earliest
            // failing step is the one reported.
            text = Format(L"Failed to send diagnostics command to device: %d (%s)", write,
                          NLX_StatusName(write));
            decided = true;
        } else if (read != 0) {
            text = Format(L"Failed to run diagnostics on the device: %d (%s)", read,
                          NLX_StatusName(read));
            decided = true;
        } else if (status != 0) {
            text = Format(L"Failed to read diagnostics status from device: %d (%s)", status,
                          NLX_StatusName(status));
            decided = true;
        }
    }
    if (!decided) {
        // Reached with all three states at 0, or without a device, when value is still -1. Values
        // 0 and -1 mean no run; 2 is success, and 5, for instance, gives "Diagnostics failed: 5".
        if (value != 0 && value != -1) {
            state = kCompleted;
            text = value == kRunSucceeded
                       ? std::wstring(L"Diagnostics completed successfully")
                       : Format(L"Diagnostics failed: %d; Check log for details ...", value);
        } else {
            state = kNotExecuted;
            text = L"<Diagnostics Not Executed>";
        }
    }
    m_state = state;
    SetControlText(kMessage, text);
    if (NLX_LedWindow* led = Led()) {
        // Green and red are kept for a completed run; the other three states share the steady
        // lamp.
        if (state == kCompleted && value == kRunSucceeded)
            led->SetGreen();
        else if (state == kCompleted)
            led->SetRed();
        else
            led->SetSteady();
    }
}

// Rebuilds all rows from the camera's list and the m_state found at the time of the call. A null
// device leaves the list empty.
void NLX_DiagnosticsDialog::UpdateResultList(NLX_Camera* device) {
    ui::ReportList* list = Results();
    if (list == nullptr)
        return;
    list->DeleteAllItems();
    if (device == nullptr)
        return;
    std::vector<std::unique_ptr<NLX_DiagnosticState>> entries;
    device->CopyDiagnosticsList(entries);
    for (const auto& entry : entries) {
        if (entry == nullptr)
            continue;
        // Number 3 gives the prefix "3) "; number 0 gives none.
        std::wstring name = entry->number != 0 ? Format(L"%d) ", entry->number) : std::wstring();
        name += entry->name;
        std::wstring status;
        std::wstring message;
        int image = kGrey;
        // The single results count only after a completed run, whether it succeeded or not. In the
        // other states all rows show the same text with the grey image, whatever entry->result
        // holds.
        switch (m_state) {
            case kFailed:
                status = L"<Failed to read status>";
                break;
            case kNotExecuted:
                status = L"Not Executed";
                break;
            case kInProgress:
                status = L"In Progress";
                break;
            default:
                if (entry->result == NLX_STATUS_OK) {
                    status = L"Success";
                    image = kGreen;
                } else {
                    status =
                        Format(L"Failure (%d) (%s)", entry->result, NLX_StatusName(entry->result));
                    image = kRed;
                    // Numbers 3 and 2 put "3.2 " before the text; if either is 0 the prefix is
                    // left out.
                    if (entry->number != 0 && entry->subNumber != 0)
                        message = Format(L"%d.%d ", entry->number, entry->subNumber);
                    message += entry->text;
                }
                break;
        }
        const int row = list->InsertItem(list->GetItemCount(), name);
        list->SetItemText(row, 1, status);
        list->SetItemText(row, 2, message);
        if (QTreeWidgetItem* item = list->topLevelItem(row)) {
            item->setIcon(0, m_images[static_cast<size_t>(image)]);
            item->setData(0, kImageRole, image);
            // The tooltips repeat the cell texts, which a narrow column may cut off.
            for (int column = 0; column < 3; ++column) item->setToolTip(column, item->text(column));
        }
    }
}

int NLX_DiagnosticsDialog::GetRowImage(int row) const {
    ui::ReportList* list = Results();
    // topLevelItem returns null for a row out of range, so that case ends in -1 too.
    QTreeWidgetItem* item = list != nullptr ? list->topLevelItem(row) : nullptr;
    return item != nullptr ? item->data(0, kImageRole).toInt() : -1;
}

void NLX_DiagnosticsDialog::EnablePanel(bool enable) {
    for (int id : kPanelControls) EnableControlById(id, enable);
}

void NLX_DiagnosticsDialog::Refresh(NLX_Camera* device) {
    if (device != nullptr) {
        // The state comes first because the rows read it.
        UpdateOverallState(device);
        UpdateResultList(device);
        EnablePanel(true);
        return;
    }
    if (ui::ReportList* list = Results())
        list->DeleteAllItems();
    SetControlText(kMessage, L"");
    EnablePanel(false);
}

// ---- the clipboard

std::wstring NLX_DiagnosticsDialog::GetResultsText() const {
    std::wstring text;
    ui::ReportList* list = Results();
    // Without a list there are no columns, which leaves an empty header line and the overall line.
    const int columns = list != nullptr ? list->GetColumnCount() : 0;
    for (int column = 0; column < columns; ++column) {
        text += list->headerItem()->text(column).toStdWString();
        text += L'\t';
    }
    text += L"\r\nOverall Diagnostics\t";
    text += GetControlText(kMessage);
    text += L"\r\n";
    for (int row = 0; list != nullptr && row < list->GetItemCount(); ++row) {
        for (int column = 0; column < columns; ++column) {
            text += list->GetItemText(row, column);
            text += L'\t';
        }
        text += L"\r\n";
    }
    return text;
}

void NLX_DiagnosticsDialog::CopyResultsToClipboard() {
    NLX_Clipboard clipboard;
    if (clipboard.Open() != NLX_STATUS_OK)
        return;
    // Reached only with the clipboard open, so Close always pairs with a successful Open.
    clipboard.SetText(GetResultsText());
    clipboard.Close();
}

// ---- controls

bool NLX_DiagnosticsDialog::OnCommand(int id, int code) {
    if (id == kDefault && code == ui::code::kClicked) {
        RunDiagnostics();
        return true;
    }
    return NLX_ModelViewDialog::OnCommand(id, code);
}

intptr_t NLX_DiagnosticsDialog::OnNotify(int id, int code, ui::NotifyRecord& record) {
    // The three image buttons report a press through this notification, while the hidden button
    // comes through OnCommand.
    if (code == ui::code::kPrivate3) {
        if (id == kReload) {
            ReloadDiagnostics();
            return 0;
        }
        if (id == kRun) {
            RunDiagnostics();
            return 0;
        }
        if (id == kCopy) {
            CopyResultsToClipboard();
            return 0;
        }
    }
    return NLX_ModelViewDialog::OnNotify(id, code, record);
}

// Enter anywhere in the panel presses the hidden default button.
void NLX_DiagnosticsDialog::keyPressEvent(QKeyEvent* event) {
    // While the default button is disabled, Enter goes to the base class like any other key.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        IsControlEnabled(kDefault)) {
        Command(kDefault, ui::code::kClicked);
        return;
    }
    NLX_ModelViewDialog::keyPressEvent(event);
}
