/*
 * Shows a device's video sources in an editable grid and carries each change back to the device.
 * Reload clones the device's video group into a working copy, and each row holds a bare pointer to
 * a source in that copy, so rows and copy must be replaced together. A cell edit runs from
 * BeginCellEdit through the list's end-of-edit notification to OnEndCellEdit, which calls the
 * property setters, updates the device's group and refreshes the status line. The modal editors
 * change the working copy directly and then push the source. Device events come back through
 * OnCameraPropertyEvent, which either reloads everything or copies one field.
 */
#include "quendrel/dialogs/video/VideoSourcesDialog.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <climits>

#include "camera/Camera.h"
#include "camera/CameraPropertySetters.h"
#include "camera/ConfigValidator.h"
#include "comms/User.h"
#include "core/Address.h"
#include "core/Format.h"
#include "core/Log.h"
#include "core/UIServices.h"
#include "core/UserTexts.h"
#include "deviceprops/DeviceProperties.h"
#include "deviceprops/DevicePropertiesVideo.h"
#include "deviceprops/DevicePropertiesVideoSource.h"
#include "platform/ui/Frame.h"
#include "platform/ui/Template.h"
#include "quendrel/panels/EditVideoSourceQuadDialog.h"
#include "quendrel/panels/EditVideoSourceRtpDialog.h"
#include "quendrel/panels/EditVideoSourceRtspDialog.h"
#include "quendrel/shell/ModelEvent.h"
#include "quendrel/shell/QuendrelModel.h"
#include "quendrel/uiframework/ModelViewControls.h"

namespace {

using D = NLX_VideoSourcesDialog;
using Network = NLX_DevicePropertiesVideoSourceNetwork;
using Quad = NLX_DevicePropertiesVideoSourceQuad;
using Source = NLX_DevicePropertiesVideoSource;
using ui::ControlKind;
using ui::MenuTemplate;

// Feature: configurable video sources.
constexpr int32_t kFeatureSources = 84;

// The device's video edit commands.
constexpr int32_t kEditAddSource = 2;
constexpr int32_t kEditRemoveSource = 3;

// Strings.
constexpr int32_t kNameHeader = 665;
constexpr int32_t kTypeHeader = 666;
constexpr int32_t kCodecHeader = 667;
constexpr int32_t kAutoDetectHeader = 20;
constexpr int32_t kAddressHeader = 668;
constexpr int32_t kNotApplicable = 734;
constexpr int32_t kMustFix = 198;
constexpr int32_t kWarnings = 421;
constexpr int32_t kHelpPrompt = 57345;

constexpr int kInsertedWidth = 100;
// Shares of the free list width in column order. They add up to 100 (15 + 15 + 12 + 15 + 43), so
// changing one means adjusting another, or FitColumns will overfill or underfill the list.
constexpr int kColumnPercent[D::kColumnCount] = {15, 15, 12, 15, 43};
// The context menu from the keyboard opens this far inside the list.
constexpr int kKeyboardMenuInset = 5;

constexpr ui::ControlTemplate kControls[] = {
    {D::kLabel, ControlKind::StaticText, L"&Video Source Configuration:", 0, 0, 0},
    {D::kTestLink, ControlKind::LinkText, L"<a>Test video source settings</a>", 0, 0, 0},
    {D::kAdd, ControlKind::PushButton, L"+", 0, 0, 0},
    {D::kRemove, ControlKind::PushButton, L"-", 0, 0, 0},
    {D::kList, ControlKind::ReportList, nullptr, 0, 0, 1},
};
const ui::DialogTemplate kTemplate{L"Video Sources", kControls, 224, 106};

// PopupRows finds a popup by its position here: 0 is Add, 1 is Remove and 2 is the list's context
// menu. ShowPopup's callers pass these numbers, so a new popup belongs at the end. The single
// Remove row is a placeholder that BuildPopup swaps for the current source names.
constexpr MenuTemplate kMenu[] = {
    {MenuTemplate::kPopup, 0, L"__DNT__Add"},
    {MenuTemplate::kItem, D::kAddNetwork, L"Add &Network Video Source"},
    {MenuTemplate::kItem, D::kAddCompositor, L"Add &Grid Video Compositor"},
    {MenuTemplate::kEnd, 0, nullptr},
    {MenuTemplate::kPopup, 0, L"__DNT__Remove"},
    {MenuTemplate::kItem, D::kRemoveFirst, L"__DNT_SOURCES_PLACEHOLDER"},
    {MenuTemplate::kEnd, 0, nullptr},
    {MenuTemplate::kPopup, 0, L"__DNT__List"},
    {MenuTemplate::kItem, D::kEditSource, L"&Edit ..."},
    {MenuTemplate::kEnd, 0, nullptr},
};

constexpr struct {
    int id;
    const char* expression;
} kConstraints[] = {
    {D::kLabel, "CX[.1]"}, {D::kTestLink, "X[.1]+CX[.9]"}, {D::kAdd, "X[1]"},
    {D::kRemove, "X[1]"},  {D::kList, "CX[1]+CY[1]"},
};

// The choice tables, in the order they are offered.
const NLX_ListChoices kTypes = {
    {L"RTSP Video", NLX_NETWORK_SOURCE_RTSP},
    {L"RTP Video", NLX_NETWORK_SOURCE_RTP},
    {L"UDP Video", NLX_NETWORK_SOURCE_UDP},
};
// The order is only the order of the offer; the number is what the source stores. ChoiceText
// searches by that number, so a source with codec 3 shows "MJPEG" although it is the third entry
// only by chance, while codec 1 shows the fourth entry, "MPEG-4".
const NLX_ListChoices kCodecs = {
    {L"H.264", 2}, {L"H.265", 4}, {L"MJPEG", 3}, {L"MPEG-4", 1}, {L"MPEG-2", 5},
};

std::wstring Text(int32_t id) {
    std::wstring text;
    NLX_LoadStringResource(id, text);
    return text;
}

std::wstring ChoiceText(const NLX_ListChoices& choices, int32_t value) {
    // A value that is not in the table gives an empty text, so an unknown type or codec leaves its
    // cell blank.
    for (const NLX_ListChoice& choice : choices)
        if (choice.value == value)
            return choice.text;
    return std::wstring();
}

bool IsChoice(const NLX_ListChoices& choices, const std::wstring& text) {
    return std::any_of(choices.begin(), choices.end(),
                       [&](const NLX_ListChoice& choice) { return choice.text == text; });
}

Network* AsNetwork(Source* source) {
    // The type tag is checked before the static_cast, and null goes in and out unchanged. Callers
    // can therefore write AsNetwork(SourceAt(row)) and test the result once for a missing row, a
    // camera source or a compositor.
    return source != nullptr && source->GetSourceType() == NLX_VIDEO_SOURCE_NETWORK
               ? static_cast<Network*>(source)
               : nullptr;
}

// An IPv4 unicast (1.0.0.0 to 223.255.255.255) or multicast (224.0.1.0 to
// 239.255.255.255) address.
bool IsSourceAddress(const NLX_Address& address) {
    if (address.GetType() != NLX_ADDRESS_IPV4)
        return false;
    const uint32_t ip = address.GetIpv4();
    return (ip >= 0x01000000u && ip <= 0xDFFFFFFFu) || (ip >= 0xE0000100u && ip <= 0xEFFFFFFFu);
}

// The string-table format filled with the text.
std::wstring FormatText(int32_t id, const std::wstring& argument) {
    const NLX_FormatArg list[] = {NLX_FormatArg(argument)};
    std::wstring out;
    NLX_FormatArgsAppend(out, Text(id), list);
    return out;
}

int ShowBox(const std::wstring& text, uint32_t style) {
    NLX_UIServices* services = NLX_GetUIServices();
    // Without UI services the answer is 0, which equals no button. TestSourceSettings compares
    // with NLX_IDYES, so a question that could not be shown counts as declined.
    return services != nullptr ? services->MessageBox(text, L"", style) : 0;
}

// The rows of one popup of the menu resource: its items up to its end.
std::span<const MenuTemplate> PopupRows(int popup) {
    const std::span<const MenuTemplate> rows(kMenu);
    size_t at = 0;
    for (int n = 0; at < rows.size(); ++at) {
        // The counter n rises only on popup rows, because && skips the increment for the others.
        // For popup 1 the loop passes rows 0 to 3 and stops at row 4, the Remove popup.
        if (rows[at].kind == MenuTemplate::kPopup && n++ == popup)
            break;
    }
    // Steps past the popup row itself, so the span holds only its items: popup 0 gives rows 1 and
    // 2, popup 1 gives row 5. If no popup matched, the index is now beyond the table and the
    // result is an empty span.
    size_t end = ++at;
    while (end < rows.size() && rows[end].kind != MenuTemplate::kEnd) ++end;
    return at < rows.size() ? rows.subspan(at, end - at) : std::span<const MenuTemplate>();
}

}  // namespace

std::span<const ui::MenuTemplate> NLX_VideoSourcesMenu() {
    return kMenu;
}

// ---------------------------------------------------------------- list

NLX_VideoSourcesListCtrl::NLX_VideoSourcesListCtrl(ui::Window* owner, int id, QWidget* parent)
    : NLX_ListCtrlEdit(owner, id, parent) {}

void NLX_VideoSourcesListCtrl::contextMenuEvent(QContextMenuEvent* event) {
    if (!m_onContextMenu) {
        NLX_ListCtrlEdit::contextMenuEvent(event);
        return;
    }
    // The keyboard flag is passed on because the event position is not used in that case;
    // ShowContextMenu picks its own point. Accepting the event afterwards keeps Qt from offering
    // it to the parent widget.
    m_onContextMenu(event->globalPos(), event->reason() == QContextMenuEvent::Keyboard);
    event->accept();
}

// ---------------------------------------------------------------- panel

NLX_VideoSourcesDialog::NLX_VideoSourcesDialog(QWidget* parent)
    : NLX_ModelViewDialog(kTemplate, parent) {
    // Shared by the add and remove commands. The device is looked up at each update and not
    // captured, since the model's camera can change during the panel's life.
    const auto whenSources = [this](ui::CommandUpdate& update) {
        NLX_Camera* device = Device();
        update.Enable(device != nullptr && device->IsFeatureSupported(kFeatureSources));
    };
    for (int id : {kAddNetwork, kAddCompositor}) {
        Commands().On(id, [this, id] { OnAddSource(id); });
        Commands().OnUpdate(id, whenSources);
    }
    // Registers the whole id range up front, although the menu's entries are built only when it
    // opens. Each handler captures its own id by value, and OnRemoveSource turns that id back into
    // a list position.
    for (int id = kRemoveFirst; id <= kRemoveLast; ++id) {
        Commands().On(id, [this, id] { OnRemoveSource(id); });
        Commands().OnUpdate(id, whenSources);
    }
    Commands().On(kEditSource, [this] { OnEditSource(); });
    Commands().OnUpdate(kEditSource, [this](ui::CommandUpdate& update) {
        NLX_Camera* device = Device();
        const int row = m_list ? m_list->GetNextSelected() : -1;
        // No selection, no working copy and a source of another type all end in a disabled
        // command. Only network sources and compositors pass, the two types for which OnEditSource
        // opens an editor.
        const Source* source = row >= 0 ? SourceAt(row) : nullptr;
        const int32_t type = source ? source->GetSourceType() : -1;
        update.Enable(device != nullptr && device->IsFeatureSupported(kFeatureSources) &&
                      (type == NLX_VIDEO_SOURCE_NETWORK || type == NLX_VIDEO_SOURCE_QUAD));
    });
}

NLX_VideoSourcesDialog::~NLX_VideoSourcesDialog() = default;

bool NLX_VideoSourcesDialog::OnInitDialog() {
    NLX_ModelViewDialog::OnInitDialog();
    for (const auto& constraint : kConstraints) {
        Geometry::CConstraint parsed;
        parsed.ParseConstraint(constraint.expression);
        AddConstraint(constraint.id, parsed, this);
    }
    m_list = NLX_AttachControl<NLX_VideoSourcesListCtrl>(*this, kList);
    // Everything starts disabled and stays so until Reload has a device whose video group could be
    // cloned.
    EnableAllControls(false);
    if (m_list != nullptr) {
        m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_list->setSelectionMode(QAbstractItemView::SingleSelection);
        m_list->setMouseTracking(true);
        m_list->GreyUneditableCells();
        const int32_t headers[kColumnCount] = {kNameHeader, kTypeHeader, kCodecHeader,
                                               kAutoDetectHeader, kAddressHeader};
        for (int column = 0; column < kColumnCount; ++column)
            m_list->InsertColumn(column, Text(headers[column]), kInsertedWidth);
        m_list->SetContextMenuHandler(
            [this](QPoint point, bool keyboard) { ShowContextMenu(point, keyboard); });
        // The panel watches the list's keys itself. The edit box and the combo box get the same
        // filter in BeginCellEdit, once they exist.
        m_list->installEventFilter(this);
        // Replaces the provisional kInsertedWidth of the columns just inserted; resizeEvent
        // repeats this for later sizes.
        FitColumns(m_list->width());
    }
    for (int id : {kAdd, kRemove}) AddToolTip(GetControl(id));
    return true;
}

NLX_Camera* NLX_VideoSourcesDialog::Device() const {
    return GetModel() != nullptr ? GetModel()->GetCamera() : nullptr;
}

bool NLX_VideoSourcesDialog::HasSources(const NLX_Camera* device) const {
    return device != nullptr && device->IsFeatureSupported(kFeatureSources);
}

NLX_Status NLX_VideoSourcesDialog::OnModelAttached(NLX_QuendrelModel* model) {
    // The base class runs first and its status is what the caller gets. Reload returns nothing, so
    // a device without sources shows as disabled controls and not as a failure here.
    const NLX_Status status = NLX_ModelViewDialog::OnModelAttached(model);
    Reload(model != nullptr ? model->GetCamera() : nullptr);
    return status;
}

NLX_Status NLX_VideoSourcesDialog::OnSettingEvent(NLX_ModelSettingEvent& event) {
    if (event.setting == NLX_MODEL_SETTING_SELECTION ||
        event.setting == NLX_MODEL_SETTING_CONFIGURATION)
        Reload(Device());
    return 0;
}

void NLX_VideoSourcesDialog::GetMaximumSize(int& width, int& height) {
    // The panel may grow without limit in width but never beyond its design height.
    width = INT_MAX;
    height = GetDesignSize().height();
}

void NLX_VideoSourcesDialog::resizeEvent(QResizeEvent* event) {
    NLX_ModelViewDialog::resizeEvent(event);
    if (m_list != nullptr)
        FitColumns(m_list->width());
}

// ---- loading

void NLX_VideoSourcesDialog::Reload(NLX_Camera* device) {
    // Events can arrive before OnInitDialog has attached the list, or when no list control was
    // found, so there may be nothing to fill. With a list but no device, the rows and the working
    // copy are kept as they are and only the controls are disabled at the end.
    if (m_list == nullptr)
        return;
    if (device != nullptr) {
        const int scroll = m_list->verticalScrollBar()->value();
        m_list->setUpdatesEnabled(false);
        // An open editor belongs to a row that is about to go. It is cancelled and not committed,
        // so text typed but not yet accepted is lost on a reload.
        if (m_list->IsEditing())
            m_list->CancelEdit(false);
        // The rows go before the working copy because their item data points into it. In the other
        // order, a cell read in between would follow a pointer to a freed source.
        m_list->DeleteAllItems();
        m_working.reset();
        m_loaded = false;
        NLX_DeviceProperties* root = device->GetDeviceProperties();
        if (HasSources(device) && root != nullptr) {
            // The lock covers only the cloning. From here on the panel reads its own copy, so
            // drawing and editing cells needs no device lock.
            NLX_LockObject hold(root->GetLock());
            if (const NLX_DevicePropertiesVideo* video = root->GetVideo())
                m_working.reset(static_cast<NLX_DevicePropertiesVideo*>(video->Clone()));
        }
        if (m_working != nullptr) {
            m_loaded = true;
            // A source that cannot be fetched gets no row, so a row number is not necessarily a
            // source index. This is why AddRow stores the pointer with the row.
            for (size_t i = 0; i < m_working->GetSourceCount(); ++i) {
                Source* source = nullptr;
                if (m_working->GetSource(static_cast<uint32_t>(i), source) == NLX_STATUS_OK &&
                    source != nullptr)
                    AddRow(*source);
            }
        }
        RefreshCells();
        m_list->setUpdatesEnabled(true);
        // Deleting the rows loses the scroll position, so it is put back once they exist again.
        // The scroll bar limits the value to its range if the new list is shorter.
        m_list->verticalScrollBar()->setValue(scroll);
        m_list->viewport()->update();
    }
    // The device is tested as well because m_loaded keeps its last value when Reload is called
    // with null.
    EnableControls(device != nullptr && m_loaded);
}

void NLX_VideoSourcesDialog::AddRow(Source& source) {
    const int row = m_list->GetItemCount();
    m_list->InsertItem(row, L"");
    // The working copy owns the source; the row only borrows it, until the next Reload. Code that
    // may run an event loop must not keep this pointer and has to look the source up again by id.
    m_list->SetItemData(row, reinterpret_cast<intptr_t>(&source));
    const bool network = source.GetSourceType() == NLX_VIDEO_SOURCE_NETWORK;
    // Editor kinds in column order. The name can be edited for every source, while the other four
    // columns get an editor only for network sources. A compositor row thus has one editable cell,
    // and its remaining settings are reached through OnEditSource.
    const int32_t kinds[kColumnCount] = {NLX_LIST_EDIT_TEXT, NLX_LIST_EDIT_COMBO,
                                         NLX_LIST_EDIT_COMBO, NLX_LIST_EDIT_TOGGLE,
                                         NLX_LIST_EDIT_TEXT};
    for (int column = 0; column < kColumnCount; ++column)
        m_list->SetCellEditor(column, row,
                              column == kName || network ? kinds[column] : NLX_LIST_EDIT_NONE);
}

void NLX_VideoSourcesDialog::RefreshCells() {
    for (int row = 0; row < m_list->GetItemCount(); ++row)
        for (int column = 0; column < kColumnCount; ++column)
            m_list->SetItemText(row, column, OnGetCellText(row, column));
    m_list->viewport()->update();
}

void NLX_VideoSourcesDialog::EnableControls(bool loaded) {
    for (int id : {kLabel, kTestLink, kAdd, kRemove, kList}) EnableControlById(id, loaded);
}

NLX_DevicePropertiesVideoSource* NLX_VideoSourcesDialog::SourceAt(int row) const {
    // The common gate to a row's source: a missing list, a missing working copy or a row outside
    // the list gives null, so callers may pass -1 from an empty selection.
    if (m_list == nullptr || m_working == nullptr || row < 0 || row >= m_list->GetItemCount())
        return nullptr;
    return reinterpret_cast<Source*>(m_list->GetItemData(row));
}

std::wstring NLX_VideoSourcesDialog::OnGetCellText(int row, int column) const {
    Source* source = SourceAt(row);
    if (source == nullptr)
        return std::wstring();
    if (column == kName)
        return source->GetName();
    const Network* network = AsNetwork(source);
    // The name has been answered above for every type. The remaining columns describe network
    // settings, so a camera or compositor shows the "not applicable" text in them.
    if (network == nullptr)
        return Text(kNotApplicable);
    switch (column) {
        case kType:
            return ChoiceText(kTypes, network->GetSourceTypeValue());
        case kCodec:
            return ChoiceText(kCodecs, network->GetCodec());
        case kAutoDetect:
            // The toggle cell carries its state as the text "1" or "0", and BeginCellEdit starts
            // its editor with the same text.
            return network->IsAutoDetectCodec() ? L"1" : L"0";
        case kAddress: {
            std::wstring text;
            network->GetDisplayText(text, true);
            return text;
        }
        default:
            return std::wstring();
    }
}

void NLX_VideoSourcesDialog::FitColumns(int width) {
    if (m_list == nullptr)
        return;
    const int scrollBar = m_list->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // Takes off the frames and a vertical scroll bar, whether or not one is showing, so the
    // columns need not change when it appears. With a width of 624, a frame of 1 and a scroll bar
    // of 16, 603 pixels remain and the columns get 90, 90, 72, 90 and 259. Integer division rounds
    // down, so their sum of 601 cannot exceed the free width.
    const int free = std::max(0, width - 4 * m_list->frameWidth() - scrollBar - 1);
    m_list->setUpdatesEnabled(false);
    for (int column = 0; column < kColumnCount; ++column)
        m_list->setColumnWidth(column, free * kColumnPercent[column] / 100);
    m_list->setUpdatesEnabled(true);
}

// ---- editing in place

NLX_Status NLX_VideoSourcesDialog::BeginCellEdit(int column, int row) {
    if (m_list == nullptr)
        return NLX_STATUS_UNEXPECTED_NULL_POINTER;
    // Only one cell is edited at a time, so an open editor is committed first. If that commit
    // fails, its status is returned and the new cell does not open, which leaves the user with the
    // entry still to be corrected.
    if (m_list->IsEditing()) {
        const NLX_Status status = m_list->EndEdit(true, false);
        if (status != NLX_STATUS_OK)
            return status;
    }
    // Looked up only after the commit above, since a commit can set off device events that reload
    // the list and replace the sources.
    Source* source = SourceAt(row);
    if (source == nullptr || m_list->GetCellEditor(column, row) == NLX_LIST_EDIT_NONE)
        return NLX_STATUS_INVALID_CALL;
    const Network* network = AsNetwork(source);
    std::wstring text;
    NLX_ListChoices choices;
    switch (column) {
        case kName:
            text = source->GetName();
            break;
        case kType:
            choices = kTypes;
            text = OnGetCellText(row, column);
            break;
        case kCodec:
            choices = kCodecs;
            text = OnGetCellText(row, column);
            break;
        case kAutoDetect:
            text = OnGetCellText(row, column);
            break;
        case kAddress:
            if (network == nullptr)
                break;
            // The editor starts from the bare value and not from the cell's display text. An RTSP
            // source offers its URL, the others their address. An unset address, or one that
            // IsSourceAddress would refuse on commit, starts as an empty box.
            if (network->GetSourceTypeValue() == NLX_NETWORK_SOURCE_RTSP)
                text = network->GetRtspUrl();
            else if (network->GetRtpAddress().IsSet() && IsSourceAddress(network->GetRtpAddress()))
                network->GetRtpAddressText(text);
            break;
        default:
            break;
    }
    // Set for each cell, also for those without choices: the empty list then clears what the
    // previous type or codec cell left behind.
    m_list->SetComboChoices(choices);
    const NLX_Status status = m_list->BeginEdit(column, row, text.c_str());
    // Lets OnListKey see Enter and Escape typed inside the editor. Repeating this for a box that
    // is used again does no harm, as Qt keeps a filter object only once per watched object.
    if (QLineEdit* edit = m_list->EditBox())
        edit->installEventFilter(this);
    if (QWidget* combo = m_list->ComboBox())
        combo->installEventFilter(this);
    return status;
}

void NLX_VideoSourcesDialog::OnCellClick(int column, int row) {
    if (m_list == nullptr || row < 0 || m_list->GetCellEditor(column, row) == NLX_LIST_EDIT_NONE)
        return;
    // If the previous cell refuses to close, the click ends here, so the auto-detect state does
    // not flip behind an entry that is still open.
    if (BeginCellEdit(column, row) != NLX_STATUS_OK)
        return;
    ToggleAutoDetect(column, row);
}

// The working copy flips now; the device's group takes it when the toggle's
// edit is committed.
void NLX_VideoSourcesDialog::ToggleAutoDetect(int column, int row) {
    if (column != kAutoDetect || m_list->GetCellEditor(column, row) != NLX_LIST_EDIT_TOGGLE)
        return;
    Network* network = AsNetwork(SourceAt(row));
    if (network == nullptr)
        return;
    // Changes the working copy only, so that RefreshCells shows the new state at once. The setter
    // and the device's group follow in OnEndCellEdit.
    network->SetAutoDetectCodec(!network->IsAutoDetectCodec());
    RefreshCells();
}

intptr_t NLX_VideoSourcesDialog::OnEndCellEdit(int column, int row, int32_t value,
                                               const std::wstring* text) {
    NLX_Camera* device = Device();
    Source* source = SourceAt(row);
    // With no device or source there is nothing to write, and the edit ends with 0 like an
    // accepted one. A result of 1 refuses the typed text; each such return comes before any setter
    // has run, so a refused edit changes neither the working copy nor the device.
    if (device == nullptr || source == nullptr)
        return 0;
    const std::wstring typed = text != nullptr ? *text : std::wstring();
    NLX_CameraPropertySetters& setters = device->GetPropertySetters();
    Network* network = AsNetwork(source);
    switch (column) {
        case kName:
            if (!EndName(*device, *source, typed))
                return 1;
            break;
        case kType:
            // The list reports both a value and a text. The text is checked against the table
            // first, so something typed into the combo box that is not one of the choices is
            // refused before the value is used.
            if (!IsChoice(kTypes, typed))
                return 1;
            if (network != nullptr)
                setters.SetVideoSourceNetworkType(source, value);
            break;
        case kCodec:
            if (!IsChoice(kCodecs, typed))
                return 1;
            if (network != nullptr)
                setters.SetVideoSourceNetworkCodec(source, value);
            break;
        case kAutoDetect:
            if (network != nullptr)
                setters.SetVideoSourceNetworkCodecAutoDetect(source, value != 0);
            break;
        case kAddress:
            if (network != nullptr && !EndAddress(*device, *network, typed))
                return 1;
            break;
        default:
            break;
    }
    // The order matters: the cells are redrawn from the working copy, the same source then goes
    // into the device's group, and only after that does the validator check the device. Validating
    // earlier would judge the configuration before the edit.
    RefreshCells();
    CopyToDevice(*device, *source, row, column);
    ShowStatusLine(*device);
    return 0;
}

bool NLX_VideoSourcesDialog::EndName(NLX_Camera& device, Source& source, const std::wstring& text) {
    // An empty name is refused, and the caller then reports the edit as not accepted. Equal names
    // are not checked here.
    if (text.empty())
        return false;
    device.GetPropertySetters().SetVideoSourceName(&source, text);
    return true;
}

bool NLX_VideoSourcesDialog::EndAddress(NLX_Camera& device, Network& source,
                                        const std::wstring& text) {
    NLX_CameraPropertySetters& setters = device.GetPropertySetters();
    // An RTSP URL is passed on as typed, even when empty; only the address branch below checks its
    // text.
    if (source.GetSourceTypeValue() == NLX_NETWORK_SOURCE_RTSP) {
        setters.SetVideoSourceNetworkRtspUrl(&source, text);
        return true;
    }
    NLX_Address address;
    if (!text.empty() && (address.ParseQuiet(text) != NLX_STATUS_OK || !IsSourceAddress(address)))
        return false;
    setters.SetVideoSourceNetworkRtpAddress(&source, address);
    return true;
}

void NLX_VideoSourcesDialog::CopyToDevice(NLX_Camera& device, const Source& source, int row,
                                          int column) {
    NLX_DeviceProperties* root = device.GetDeviceProperties();
    NLX_DevicePropertiesVideo* video = root != nullptr ? root->GetVideo() : nullptr;
    if (video == nullptr)
        return;
    NLX_Status status = NLX_STATUS_OK;
    {
        // The block ends the lock before the trace and the tooltip work, so the device's
        // properties are held only for the update itself.
        NLX_LockObject hold(root->GetLock());
        status = video->UpdateSource(source);
    }
    if (status != NLX_STATUS_OK) {
        NLX_TRACE(status);
        return;
    }
    // The tooltip repeats the new cell text and is set only when the device's group took the
    // source; after a failed update the old one stays.
    if (QTreeWidgetItem* item = m_list->topLevelItem(row))
        item->setToolTip(column, QString::fromStdWString(OnGetCellText(row, column)));
}

void NLX_VideoSourcesDialog::ShowStatusLine(const NLX_Camera& device) {
    NLX_ConfigValidator validator;
    validator.Validate(device, NLX_CONFIG_VALIDATE_ALL);
    std::wstring text;
    // Errors hide warnings, and the plain help prompt returns when there are neither. Unlike
    // TestSourceSettings, this checks the whole configuration, so the line may speak of settings
    // outside this panel.
    if (validator.HasErrors())
        text = validator.FormatErrors(nullptr);
    else if (validator.HasWarnings())
        text = validator.FormatWarnings(nullptr);
    else
        text = Text(kHelpPrompt);
    while (!text.empty() && text.back() == L'\n') text.pop_back();
    if (ui::Frame* frame = GetMainFrame())
        frame->SetPrompt(text);
}

// ---- keyboard

bool NLX_VideoSourcesDialog::eventFilter(QObject* watched, QEvent* event) {
    // Covers the list and its editor windows. What OnListKey returns decides whether Qt passes the
    // key on: true consumes it, false lets the widget handle it as usual.
    if (event->type() == QEvent::KeyPress && m_list != nullptr &&
        (watched == m_list || m_list->IsEditorWindow(qobject_cast<QWidget*>(watched))))
        return OnListKey(static_cast<QKeyEvent*>(event)->key());
    return NLX_ModelViewDialog::eventFilter(watched, event);
}

bool NLX_VideoSourcesDialog::OnListKey(int key) {
    // Enter walks through the cells: the first press opens the first editable cell, and each
    // further one commits and moves on. The key is consumed even if the commit is refused, so the
    // editor does not handle it a second time.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (m_list->IsEditing())
            EditNextCell();
        else
            EditFirstCell();
        return true;
    }
    if (key == Qt::Key_Escape) {
        m_list->CancelEdit(true);
        return true;
    }
    // Space and F2 flip the auto-detect cell when it is current, and F2 without a current cell
    // starts editing the row's first editable one. Both fall through to false, so the key still
    // reaches the widget and a space can be typed in an edit box.
    if (key == Qt::Key_Space || key == Qt::Key_F2) {
        QTreeWidgetItem* item = m_list->currentItem();
        const int row = item != nullptr ? m_list->indexOfTopLevelItem(item) : -1;
        const int column = m_list->currentColumn();
        if (row >= 0 && column >= 0) {
            if (column == kAutoDetect &&
                m_list->GetCellEditor(column, row) == NLX_LIST_EDIT_TOGGLE &&
                AsNetwork(SourceAt(row)) != nullptr)
                OnCellClick(column, row);
        } else if (key == Qt::Key_F2) {
            EditFirstCell();
        }
    }
    return false;
}

void NLX_VideoSourcesDialog::EditNextCell() {
    // A refused commit stops the walk, so the user stays on the cell that needs correcting.
    if (m_list->IsEditing() && m_list->EndEdit(true, false) != NLX_STATUS_OK)
        return;
    const int rows = m_list->GetItemCount();
    if (rows == 0)
        return;
    QTreeWidgetItem* item = m_list->currentItem();
    // The search starts one column after the current cell. With no current item it starts at row
    // 0, column 1, as if the first cell had just been edited.
    int row = item != nullptr ? m_list->indexOfTopLevelItem(item) : 0;
    int column = item != nullptr && m_list->currentColumn() >= 0 ? m_list->currentColumn() + 1 : 1;
    row = std::max(row, 0);
    // Each step tests one cell, wrapping from the last column to the next row and from the last
    // row to the first. With two rows that is at most 11 steps, a full round of 10 plus one. From
    // row 1, column 4 the next cell tested is row 0, column 0. The limit ends the loop even if no
    // cell has an editor.
    for (int step = 0; step < rows * kColumnCount + 1; ++step) {
        if (column >= kColumnCount) {
            column = 0;
            row = row + 1 < rows ? row + 1 : 0;
        }
        if (m_list->GetCellEditor(column, row) != NLX_LIST_EDIT_NONE) {
            m_list->setCurrentItem(m_list->topLevelItem(row), column);
            BeginCellEdit(column, row);
            return;
        }
        ++column;
    }
}

void NLX_VideoSourcesDialog::EditFirstCell() {
    if (m_list->GetItemCount() == 0)
        return;
    // No selection gives -1, which becomes row 0; the empty list has already been ruled out above.
    const int row = std::max(m_list->GetNextSelected(), 0);
    for (int column = 0; column < kColumnCount; ++column) {
        if (m_list->GetCellEditor(column, row) != NLX_LIST_EDIT_NONE) {
            m_list->setCurrentItem(m_list->topLevelItem(row), column);
            BeginCellEdit(column, row);
            return;
        }
    }
}

// ---- commands and notifications

bool NLX_VideoSourcesDialog::OnCommand(int id, int code) {
    if (code == ui::code::kClicked && (id == kAdd || id == kRemove)) {
        const QRect button = ControlRect(id);
        // The panel itself is the menu's owner, so the chosen id arrives at the handlers set up in
        // the constructor.
        ShowPopup(id == kAdd ? 0 : 1, mapToGlobal(button.bottomLeft()), *this);
        return true;
    }
    return NLX_ModelViewDialog::OnCommand(id, code);
}

intptr_t NLX_VideoSourcesDialog::OnNotify(int id, int code, ui::NotifyRecord& record) {
    if (id == kTestLink && (code == ui::code::kClick || code == ui::code::kReturn)) {
        TestSourceSettings();
        return 0;
    }
    if (id == kList && code == ui::code::kListEditEnd) {
        const auto& edit = static_cast<const NLX_ListEditNotify&>(record);
        // The result goes back to the list unchanged, because this is how the list learns whether
        // the edit was refused.
        return OnEndCellEdit(edit.column, edit.row, edit.value, edit.text);
    }
    if (id == kList && code == ui::code::kClick) {
        const auto& click = static_cast<const ui::ListNotify&>(record);
        OnCellClick(click.subItem, click.item);
        return 0;
    }
    return NLX_ModelViewDialog::OnNotify(id, code, record);
}

QMenu* NLX_VideoSourcesDialog::BuildPopup(QMenu& holder, int popup, ui::MenuOwner& owner) {
    ui::BuildMenu(holder, PopupRows(popup), owner);
    if (popup == 1) {
        // The Remove entries are made anew each time the menu opens, from the working copy, so
        // they match the sources loaded last. Without a working copy the menu ends up empty.
        ui::RemoveMenuItem(holder, kRemoveFirst);
        const NLX_DevicePropertiesVideo::IdNameList sources =
            m_working ? m_working->ListSources(-1) : NLX_DevicePropertiesVideo::IdNameList();
        // Ids count up from kRemoveFirst by list position, so the third source gets kRemoveFirst +
        // 2. The number of entries is limited because the constructor has handlers only up to
        // kRemoveLast; sources beyond the limit are not offered.
        const size_t count = std::min(sources.size(), static_cast<size_t>(kMaxRemoveItems));
        for (size_t i = 0; i < count; ++i)
            ui::InsertMenuItem(holder, -1, kRemoveFirst + static_cast<int>(i), sources[i].second);
    }
    return holder.actions().isEmpty() ? nullptr : &holder;
}

void NLX_VideoSourcesDialog::ShowPopup(int popup, QPoint screenPoint, ui::MenuOwner& owner) {
    QMenu holder;
    // BuildPopup gives null for an empty menu, and then nothing opens. The menu lives on the
    // stack, so it exists only until this call returns.
    if (QMenu* menu = BuildPopup(holder, popup, owner))
        ui::TrackPopupMenu(*menu, screenPoint, owner);
}

// The main window owns the context menu; its command routing brings the
// edit command back to the focused panel.
void NLX_VideoSourcesDialog::ShowContextMenu(QPoint screenPoint, bool keyboard) {
    // A menu opened by key has no mouse position that fits, so it opens just inside the list's top
    // left corner.
    if (keyboard)
        screenPoint = m_list->mapToGlobal(QPoint(kKeyboardMenuInset, kKeyboardMenuInset));
    ui::Frame* frame = GetMainFrame();
    ShowPopup(2, screenPoint, frame != nullptr ? static_cast<ui::MenuOwner&>(*frame) : *this);
}

void NLX_VideoSourcesDialog::OnAddSource(int id) {
    int32_t type = -1;
    if (id == kAddNetwork)
        type = NLX_VIDEO_SOURCE_NETWORK;
    else if (id == kAddCompositor)
        type = NLX_VIDEO_SOURCE_QUAD;
    if (type < 0) {
        NLX_LOG(NLX_LOG_ERROR, L"Unknown video source add command ID %u",
                static_cast<uint32_t>(id));
        return;
    }
    // Only the request goes to the device. The working copy and the rows stay as they are until an
    // event leads to Reload, so the grid does not show a source the device has not taken.
    if (NLX_Camera* device = Device())
        device->SendVideoEditCommand(kEditAddSource, type);
}

void NLX_VideoSourcesDialog::OnRemoveSource(int id) {
    if (NLX_Camera* device = Device())
        device->SendVideoEditCommand(kEditRemoveSource, id - kRemoveFirst);
}

void NLX_VideoSourcesDialog::TestSourceSettings() {
    NLX_Camera* device = Device();
    if (device == nullptr)
        return;
    NLX_ConfigValidator validator;
    validator.Validate(*device, NLX_CONFIG_VALIDATE_VIDEO);
    // Errors end the attempt with a message; warnings leave the choice to the user. The second
    // button is the default in that question, so pressing Enter at once means No and nothing is
    // applied.
    if (validator.HasErrors()) {
        ShowBox(FormatText(kMustFix, validator.FormatErrors(nullptr)),
                NLX_MB_OK | NLX_MB_ICONERROR);
        return;
    }
    if (validator.HasWarnings() &&
        ShowBox(FormatText(kWarnings, validator.FormatWarnings(nullptr)),
                NLX_MB_YESNO | NLX_MB_ICONQUESTION | NLX_MB_DEFBUTTON2) != NLX_IDYES)
        return;
    device->ApplyVideoSourceSettings();
}

// ---- the editors

void NLX_VideoSourcesDialog::OnEditSource() {
    NLX_Camera* device = Device();
    const int row = m_list != nullptr ? m_list->GetNextSelected() : -1;
    if (device == nullptr || row < 0)
        return;
    Source* source = SourceAt(row);
    if (source == nullptr) {
        NLX_TRACE(NLX_STATUS_UNEXPECTED_NULL_POINTER);
        return;
    }
    // Id and type are copied before any editor opens. The editor runs its own event loop, in which
    // a reload can free the source, and these two values are then all that is needed to find it
    // again.
    const std::wstring id = source->GetId();
    const int32_t type = source->GetSourceType();
    bool accepted = false;
    switch (source->GetSourceType()) {
        case NLX_VIDEO_SOURCE_NETWORK: {
            auto& network = static_cast<Network&>(*source);
            // This inner type is the network protocol and hides the outer one, which holds the
            // kind of source. The outer value is the one FindAgain needs after the switch.
            const int32_t type = network.GetSourceTypeValue();
            if (type == NLX_NETWORK_SOURCE_RTP || type == NLX_NETWORK_SOURCE_UDP) {
                accepted = EditRtp(network, id);
            } else if (type == NLX_NETWORK_SOURCE_RTSP) {
                accepted = EditRtsp(*device, network, id);
            } else {
                NLX_LOG(NLX_LOG_ERROR, L"Unknown network source type %d", type);
                NLX_TRACE(NLX_STATUS_OPERATION_FAILED);
            }
            break;
        }
        case NLX_VIDEO_SOURCE_CAMERA:
            break;
        case NLX_VIDEO_SOURCE_QUAD:
            accepted = EditQuad(*device, static_cast<Quad&>(*source), id);
            break;
        default:
            NLX_LOG(NLX_LOG_ERROR, L"Unknown video source type %d", source->GetSourceType());
            NLX_TRACE(NLX_STATUS_OPERATION_FAILED);
            break;
    }
    if (!accepted)
        return;
    // The editor ran a nested loop: the device or the copy may have changed.
    NLX_Camera* after = Device();
    // Device and source are both looked up afresh, and the earlier pointers are not used any more.
    // If either is gone, the accepted changes are not sent.
    if (Source* edited = FindAgain(id, type); after != nullptr && edited != nullptr) {
        UpdateDeviceSource(*after, *edited);
        RefreshCells();
    }
}

NLX_DevicePropertiesVideoSource* NLX_VideoSourcesDialog::FindAgain(const std::wstring& id,
                                                                   int32_t type) const {
    Source* found = nullptr;
    if (m_working != nullptr)
        m_working->FindSource(id, found);
    // The type must match as well as the id, because the callers cast the result with static_cast.
    // A source that now has the same id but another type counts as gone, and the edit is dropped
    // with a log entry.
    if (found == nullptr || found->GetSourceType() != type) {
        NLX_LOG(NLX_LOG_EVENT,
                L"Warning: The video source '%S' is gone; the changes of its editor are dropped.",
                id.c_str());
        return nullptr;
    }
    return found;
}

void NLX_VideoSourcesDialog::UpdateDeviceSource(NLX_Camera& device, const Source& source) {
    NLX_DeviceProperties* root = device.GetDeviceProperties();
    NLX_DevicePropertiesVideo* video = root != nullptr ? root->GetVideo() : nullptr;
    if (video == nullptr)
        return;
    NLX_Status status = NLX_STATUS_OK;
    {
        // Takes the whole source into the device's group, as CopyToDevice does for a single cell,
        // but without a row's tooltip to update.
        NLX_LockObject hold(root->GetLock());
        status = video->UpdateSource(source);
    }
    if (status != NLX_STATUS_OK)
        NLX_TRACE(status);
}

bool NLX_VideoSourcesDialog::EditRtp(Network& source, const std::wstring& id) {
    NLX_EditVideoSourceRtpDialog editor(this);
    // The editor works on its own copies of the values, filled before it opens. After DoModal the
    // source parameter may refer to a freed object, so the results go to what FindAgain returns.
    source.GetRtpAddressText(editor.address);
    editor.payloadType = static_cast<int32_t>(source.GetRtpPayloadType());
    editor.clockRate = static_cast<int32_t>(source.GetRtpClockRate());
    if (editor.DoModal() != NLX_IDOK)
        return false;
    auto* edited = static_cast<Network*>(FindAgain(id, NLX_VIDEO_SOURCE_NETWORK));
    if (edited == nullptr)
        return false;
    if (edited->SetRtpAddress(editor.address) != NLX_STATUS_OK)
        NLX_TRACE(NLX_STATUS_INVALID_PARAMETER);
    edited->SetRtpPayloadType(static_cast<uint32_t>(editor.payloadType));
    edited->SetRtpClockRate(static_cast<uint32_t>(editor.clockRate));
    return true;
}

bool NLX_VideoSourcesDialog::EditRtsp(NLX_Camera& device, Network& source, const std::wstring& id) {
    NLX_CredentialsContext context;
    // The device's GUID is part of the context for reading and storing the password. Without it
    // neither would work, so the editor does not open at all.
    const NLX_Status guid = device.GetDeviceGuid(context.guid);
    if (guid != NLX_STATUS_OK) {
        NLX_TRACE(guid);
        return false;
    }
    NLX_EditVideoSourceRtspDialog editor(this);
    editor.url = source.GetRtspUrl();
    editor.userName = source.GetUserName();
    editor.streamOverTcp = source.IsStreamOverTcp() ? 1 : 0;
    {
        std::wstring plain;
        // If the stored password cannot be read with this context, the editor still opens but with
        // an empty password field, so the user can enter a new one. The plain text is wiped as
        // soon as the editor has its copy.
        if (source.GetPassword(plain, context) != NLX_STATUS_OK) {
            NLX_LOG(NLX_LOG_ERROR, L"The password for user '%S' is not valid.",
                    source.GetUserName().c_str());
            NLX_SecureClearString(plain);
        }
        editor.password = plain;
        NLX_SecureClearString(plain);
    }
    const int answer = editor.DoModal();
    // A cancelled dialog and a vanished source both give null here instead of returning early, so
    // that every path after the dialog reaches the wiping of the editor's password below.
    auto* edited = static_cast<Network*>(
        answer == NLX_IDOK ? FindAgain(id, NLX_VIDEO_SOURCE_NETWORK) : nullptr);
    bool accepted = false;
    if (edited != nullptr) {
        edited->SetRtspUrl(editor.url);
        edited->SetUserName(editor.userName);
        const NLX_Status stored = edited->SetPassword(editor.password, context);
        if (stored != NLX_STATUS_OK)
            NLX_TRACE(stored);
        edited->SetStreamOverTcp(editor.streamOverTcp != 0);
        accepted = true;
    }
    NLX_SecureClearString(editor.password);
    return accepted;
}

bool NLX_VideoSourcesDialog::EditQuad(NLX_Camera& device, Quad& source, const std::wstring& id) {
    // The cells choose among the other sources by name.
    NLX_DevicePropertiesVideo::IdNameList choices;
    // Pairs of id and name, taken from the device's group under its lock. This one list serves
    // both directions, from id to name before the dialog and from name to id after it, so a rename
    // in the meantime cannot make the two disagree.
    if (NLX_DeviceProperties* root = device.GetDeviceProperties()) {
        NLX_LockObject hold(root->GetLock());
        if (const NLX_DevicePropertiesVideo* video = root->GetVideo())
            choices = video->ListSources(NLX_VIDEO_SOURCE_QUAD);
    }
    NLX_EditVideoSourceQuadDialog editor(this);
    for (const auto& choice : choices) editor.availableSources.push_back(choice.second);
    editor.frameRate = static_cast<int32_t>(source.GetFrameRate());
    editor.resolution = source.GetResolution();
    editor.aspectRatio.width = source.GetAspectRatioX();
    editor.aspectRatio.height = source.GetAspectRatioY();
    editor.aspectMode = source.GetSourceAspectRatioMode();
    editor.grid = source.GetGrid();
    for (uint32_t cell = 0; cell < NLX_QUAD_CELL_COUNT; ++cell) {
        std::wstring cellId;
        source.GetCellSourceId(cellId, cell);
        // A cell stores a source id but the editor shows names. An empty id, or one that is not
        // among the choices, leaves the cell's name at the editor's default.
        for (const auto& choice : choices)
            if (!cellId.empty() && choice.first == cellId)
                editor.cellSources[cell] = choice.second;
    }
    if (editor.DoModal() != NLX_IDOK)
        return false;
    // From here on only the source found again is used, for the same reason as in the other
    // editors; the reference passed in may be stale after the dialog.
    auto* edited = static_cast<Quad*>(FindAgain(id, NLX_VIDEO_SOURCE_QUAD));
    if (edited == nullptr)
        return false;
    edited->SetFrameRate(static_cast<uint32_t>(editor.frameRate));
    edited->SetResolution(editor.resolution.GetWidth(), editor.resolution.GetHeight());
    edited->SetAspectRatio(editor.aspectRatio.width, editor.aspectRatio.height);
    edited->SetSourceAspectRatioMode(editor.aspectMode);
    NLX_QuadGridSize grid;
    grid.SetColumns(editor.grid.columns);
    grid.SetRows(editor.grid.rows);
    edited->SetColumns(grid.columns);
    edited->SetRows(grid.rows);
    for (uint32_t cell = 0; cell < NLX_QUAD_CELL_COUNT; ++cell) {
        std::wstring cellId;
        // Turns the chosen name back into an id. The test for an empty id keeps the first match,
        // so of several sources with equal names the first in the list is taken. A name without a
        // match stores an empty id for the cell.
        for (const auto& choice : choices)
            if (cellId.empty() && choice.second == editor.cellSources[cell])
                cellId = choice.first;
        edited->SetCellSourceId(cell, cellId);
    }
    return true;
}

// ---- device events

NLX_Status NLX_VideoSourcesDialog::OnCameraPropertyEvent(NLX_ModelCameraPropertyEvent& event) {
    // These two codes rebuild the whole list, which also cancels an open cell edit. The codes
    // further down change one field of one source and leave the rows and their pointers in place.
    if (event.code == 222 || event.code == -1) {
        Reload(event.camera);
        return 0;
    }
    static constexpr int32_t kCopied[] = {223, 224, 225, 226, 228, 231};
    if (std::find(std::begin(kCopied), std::end(kCopied), event.code) == std::end(kCopied))
        return 0;
    // The event's object may be of another class or null; the dynamic_cast turns both into null,
    // and the copying is skipped.
    auto* from = dynamic_cast<Source*>(event.object);
    NLX_DeviceProperties* root = event.camera ? event.camera->GetDeviceProperties() : nullptr;
    if (from != nullptr && root != nullptr && m_working != nullptr) {
        // Held while reading, because the event's source belongs to the device and is copied field
        // by field into the working copy.
        NLX_LockObject hold(root->GetLock());
        Source* to = nullptr;
        m_working->FindSource(from->GetId(), to);
        // An event can also come from the working copy's own source, since the setters are called
        // with it. Source and target are then the same object and there is nothing to copy; the
        // refresh below still brings the cells up to date.
        if (to != nullptr && to != from) {
            Network* fromNetwork = AsNetwork(from);
            Network* toNetwork = AsNetwork(to);
            switch (event.code) {
                case 223:
                    to->SetId(from->GetId());
                    break;
                case 224:
                    to->SetName(from->GetName());
                    break;
                default:
                    // The remaining codes concern network settings, so both sides must be network
                    // sources. Code 225 copies the protocol, 226 the codec, 228 the RTP address
                    // and 231, the last one left, the RTSP URL. A code added to kCopied without
                    // its own branch would end up copying the URL.
                    if (fromNetwork == nullptr || toNetwork == nullptr)
                        break;
                    if (event.code == 225)
                        toNetwork->SetSourceType(fromNetwork->GetSourceTypeValue());
                    else if (event.code == 226)
                        toNetwork->SetCodec(fromNetwork->GetCodec());
                    else if (event.code == 228)
                        toNetwork->SetRtpAddressValue(fromNetwork->GetRtpAddress());
                    else
                        toNetwork->SetRtspUrl(fromNetwork->GetRtspUrl());
                    break;
            }
        }
    }
    if (m_list != nullptr)
        RefreshCells();
    return 0;
}
