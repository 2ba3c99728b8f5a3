/*
 * Shows a camera's video outputs as a grid, one column per display or encoder stream, with check
 * boxes for video options and the fields of an FTP snapshot upload. Reload clones the device's
 * video properties into m_copy and builds a record per output, so m_records[i] belongs to list
 * column i and entry 0 stands for the label column. A cell edit runs through ApplyCellEdit and
 * CopyBack to the live properties, and outside changes arrive through OnCameraPropertyEvent. While
 * m_busy is set, property events are ignored and the upload URL is not written. OnInitDialog has
 * to run before any Reload, which needs the attached list.
 */
#include "quendrel/dialogs/video/VideoOutputsDialog.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <climits>
#include <cwchar>
#include <initializer_list>

#include "camera/Camera.h"
#include "camera/CameraPropertySetters.h"
#include "camera/ConfigValidator.h"
#include "comms/UrlDevice.h"
#include "comms/User.h"
#include "core/Format.h"
#include "core/Lock.h"
#include "core/SourceFile.h"
#include "core/UIServices.h"
#include "core/UserTexts.h"
#include "deviceprops/DeviceProperties.h"
#include "deviceprops/DevicePropertiesVideoSource.h"
#include "deviceprops/DevicePropertiesVideoStreaming.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Edits.h"
#include "platform/ui/Frame.h"
#include "platform/ui/MessageBox.h"
#include "quendrel/shell/ModelEvent.h"
#include "quendrel/shell/QuendrelModel.h"
#include "quendrel/uiframework/ModelViewComboBox.h"
#include "quendrel/uiframework/ModelViewControls.h"

namespace {

using D = NLX_VideoOutputsDialog;
using ui::ControlKind;
namespace style = ui::style;

// Features.
constexpr int32_t kFeatureConfigurable = 9;
// Without this feature Reload makes no working copy, so the grid stays empty and the options are
// not filled. kFeatureConfigurable additionally decides whether the outputs get columns.
constexpr int32_t kFeatureOutputs = 10;
constexpr int32_t kFeatureAddRemove = 83;

// Strings.
constexpr int32_t kFixBeforeDownload = 198;
// Takes the formatted warnings as its argument and is asked as a yes/no question, while
// kFixBeforeDownload takes the errors and can only be acknowledged.
constexpr int32_t kWarningsBeforeDownload = 421;
constexpr int32_t kRemovePrompt = 33407;
constexpr int32_t kIdlePrompt = 57345;

constexpr int kColumnWidth = 120;
constexpr int kLabelWidth = 100;
constexpr int kRowHeight = 16;
// Both ends of the command range are usable, hence the + 1. ShowRemoveMenu stops at this count so
// that its ids stay within the range OnInitDialog registers handlers for.
constexpr int kMaxRemovable = D::kRemoveLast - D::kRemoveFirst + 1;
// The standard FTP control port. ShowUploadUrl leaves it out of the server field, as it does a
// port of 0.
constexpr int32_t kFtpPort = 21;

// Shown for an output without a source. It is paired with an empty id in each record's choices, so
// choosing this text in the source row writes an empty source id.
constexpr wchar_t kDisabledSource[] = L"<Disabled>";

constexpr ui::ControlTemplate kControls[] = {
    {D::kTest, ControlKind::LinkText, L"<a>Test video output settings</a>", 0, 0, 0},
    {D::kOutputsLabel, ControlKind::StaticText, L"&Output Configuration:", 0, 0, 0},
    {D::kList, ControlKind::ReportList, nullptr, 0, 0, 1},
    {D::kAdd, ControlKind::PushButton, L"+", 0, 0, 0},
    {D::kRemove, ControlKind::PushButton, L"-", 0, 0, 0},
    {D::kMulticast, ControlKind::CheckBox, L"Multicast streams are al&ways on", 0, 0, 2},
    {D::kCrop, ControlKind::CheckBox, L"Crop HD 16:9 aspect ratio to 4:3 for SD outputs", 0, 0, 3},
    {D::kMisb, ControlKind::CheckBox, L"Insert MISB &0604 timestamps in H.264/H.265 streams", 0, 0,
     4},
    {D::kBootLogo, ControlKind::CheckBox, L"Show logo on analog output during &boot", 0, 0, 5},
    {D::kOverlays, ControlKind::CheckBox, L"Show software information overla&ys after boot", 0, 0,
     6},
    {D::kVideoLoss, ControlKind::CheckBox,
     L"Show video loss text/animation when &input video is lost", 0, 0, 7},
    {D::kUpload, ControlKind::CheckBox, L"Enable &FTP Image Upload", 0, 0, 8},
    {D::kServerLabel, ControlKind::StaticText, L"&Server IP Address/Port:", 0, 0, 9},
    {D::kServer, ControlKind::Edit, L"", 0, 0, 9},
    {D::kDirectoryLabel, ControlKind::StaticText, L"S&erver Directory:", 0, 0, 10},
    {D::kDirectory, ControlKind::Edit, L"", 0, 0, 10},
    {D::kFileLabel, ControlKind::StaticText, L"File Na&me:", 0, 0, 11},
    {D::kFile, ControlKind::Edit, L"", 0, 0, 11},
    {D::kUserLabel, ControlKind::StaticText, L"&User Name:", 0, 0, 12},
    {D::kUser, ControlKind::Edit, L"", 0, 0, 12},
    {D::kPasswordLabel, ControlKind::StaticText, L"P&assword:", 0, 0, 13},
    {D::kPassword, ControlKind::Edit, L"", style::kPassword, 0, 13},
    {D::kFrequencyLabel, ControlKind::StaticText, L"Frequen&cy:", 0, 0, 14},
    {D::kEveryLabel, ControlKind::StaticText, L"Every", 0, 0, 14},
    {D::kEvery, ControlKind::Edit, L"", 0, 0, 14},
    {D::kUnit, ControlKind::DropList, nullptr, 0, 0, 14},
    {D::kPresetTriggered, ControlKind::CheckBox, L"Preset Tri&ggered", 0, 0, 15},
    {D::kTimeOfDay, ControlKind::CheckBox, L"&Time of Day Filter:", 0, 0, 16},
    {D::kFromLabel, ControlKind::StaticText, L"F&rom", 0, 0, 16},
    {D::kFrom, ControlKind::TimePicker, nullptr, style::kTimeOnly, 0, 16},
    {D::kUntilLabel, ControlKind::StaticText, L"U&ntil", 0, 0, 17},
    {D::kUntil, ControlKind::TimePicker, nullptr, style::kTimeOnly, 0, 17},
};
const ui::DialogTemplate kTemplate{L"Video Outputs", kControls};

// A layout expression and the controls that share it. OnInitDialog parses the expression once per
// entry and adds the result to each id.
struct Constraint {
    const char* expression;
    std::initializer_list<int> ids;
};
// The fractions on one line have to add up to the whole width. On the frequency line the label
// takes .1, "Every" .1 from .1, the edit .4 from .2 and the unit list .4 from .6, which ends at
// 1.0. The list takes all of the extra height with CY[1], so the controls below it carry Y[1] to
// move down with it.
const Constraint kConstraints[] = {
    {"CX[.1]", {D::kOutputsLabel}},
    {"X[.1]+CX[.9]", {D::kTest}},
    {"X[1]", {D::kAdd, D::kRemove}},
    {"CX[1]+CY[1]", {D::kList}},
    {"CX[1]+Y[1]",
     {D::kMulticast, D::kCrop, D::kMisb, D::kBootLogo, D::kOverlays, D::kVideoLoss, D::kUpload}},
    {"CX[.1]+Y[1]",
     {D::kServerLabel, D::kDirectoryLabel, D::kFileLabel, D::kUserLabel, D::kPasswordLabel,
      D::kFrequencyLabel, D::kPresetTriggered, D::kTimeOfDay}},
    {"X[.1]+CX[.9]+Y[1]", {D::kServer, D::kDirectory, D::kFile, D::kUser, D::kPassword}},
    {"X[.1]+CX[.1]+Y[1]", {D::kEveryLabel, D::kFromLabel, D::kUntilLabel}},
    {"X[.2]+CX[.4]+Y[1]", {D::kEvery}},
    {"X[.6]+CX[.4]+Y[1]", {D::kUnit}},
    {"X[.2]+CX[.8]+Y[1]", {D::kFrom, D::kUntil}},
};

// The order of the popups matters: ShowAddMenu takes the first and ShowRemoveMenu the second. The
// placeholder entry only keeps the Remove popup from being empty in the template; it is removed
// before the menu is shown.
constexpr ui::MenuTemplate kMenu[] = {
    {ui::MenuTemplate::kPopup, 0, L"Add"},
    {ui::MenuTemplate::kItem, D::kAddH264, L"H.26&4 Encoder"},
    {ui::MenuTemplate::kItem, D::kAddH265, L"H.26&5 Encoder"},
    {ui::MenuTemplate::kItem, D::kAddMpeg4, L"&MPEG-4 Encoder"},
    {ui::MenuTemplate::kItem, D::kAddMjpeg, L"M&JPEG Encoder"},
    {ui::MenuTemplate::kEnd, 0, nullptr},
    {ui::MenuTemplate::kPopup, 0, L"Remove"},
    {ui::MenuTemplate::kItem, D::kRemoveFirst, L"__DNT_OUTPUTS_PLACEHOLDER"},
    {ui::MenuTemplate::kEnd, 0, nullptr},
};

// Ties an option's check box to the property code that reports a change of it.
struct Option {
    int id;
    int32_t code;
};
// Drives the enabling of the boxes, the dispatch of clicks and the recognition of property codes.
// A new entry also needs a case in OnOption, where the default writes the video loss option, a
// case in the switch of OnOptionProperty, where the default reads the upload URL, and a line in
// FillOptions.
constexpr Option kOptions[] = {
    {D::kMulticast, 121}, {D::kCrop, 118},     {D::kMisb, 120},
    {D::kBootLogo, 119},  {D::kOverlays, 122}, {D::kVideoLoss, 123},
};
constexpr int32_t kCodeUploadEnabled = 75;
constexpr int32_t kCodeUploadUrl = 76;

constexpr NLX_ValueText kUnits[] = {
    {NLX_TIMESPAN_SECONDS, L"Seconds"},
    {NLX_TIMESPAN_MINUTES, L"Minutes"},
    {NLX_TIMESPAN_HOURS, L"Hours"},
};

// Enabled only while the upload box is enabled and checked. The upload box itself is left out,
// since it has to stay usable when the fields are off.
constexpr int kUploadFields[] = {
    D::kServerLabel,    D::kDirectoryLabel, D::kFileLabel, D::kUserLabel, D::kPasswordLabel,
    D::kFrequencyLabel, D::kEveryLabel,     D::kServer,    D::kDirectory, D::kFile,
    D::kUser,           D::kPassword,       D::kEvery,     D::kUnit,      D::kPresetTriggered,
    D::kTimeOfDay,
};
// These need the time-of-day box checked in addition to what kUploadFields needs.
constexpr int kTimeFields[] = {D::kFromLabel, D::kUntilLabel, D::kFrom, D::kUntil};
// Edits whose every change rewrites the upload URL. The unit list, the two boxes and the time
// pickers do the same through their own notifications.
constexpr int kUrlEdits[] = {D::kServer, D::kDirectory, D::kFile,
                             D::kUser,   D::kPassword,  D::kEvery};

std::wstring Text(int32_t id) {
    std::wstring text;
    NLX_LoadStringResource(id, text);
    return text;
}

// Needs at least one argument, because the array of format arguments cannot have zero length.
template <class... A>
std::wstring FormatText(int32_t id, const A&... args) {
    const NLX_FormatArg list[] = {NLX_FormatArg(args)...};
    std::wstring out;
    NLX_FormatArgsAppend(out, Text(id), list);
    return out;
}

bool IsOneOf(int32_t value, std::initializer_list<int32_t> values) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

// One decimal integer at the start of the text, as "%d" reads it.
bool ReadInteger(const std::wstring& text, int32_t& value) {
    int read = 0;
    // Text after the number is ignored, so "12 kbps" gives 12. With no number at the start the
    // caller's value is left as it was, which BuildUploadUrl relies on for its default of 0.
    if (std::swscanf(text.c_str(), L"%d", &read) != 1)
        return false;
    value = read;
    return true;
}

// "N/M" with a pair the rate takes; the rate's own parse traces every
// refusal, and a typed text is no fault.
bool ReadFrameRate(const std::wstring& text, NLX_FrameRate& rate) {
    int numerator = 0;
    int denominator = 0;
    wchar_t rest = 0;
    // The trailing character conversion is there to catch leftovers: "5/30" converts two items,
    // while "5/30x" converts three and is refused below. Spaces around the numbers and the slash
    // are accepted.
    const int read = std::swscanf(text.c_str(), L" %d / %d %lc", &numerator, &denominator, &rest);
    // The rate is a fraction of at most 1 with both parts up to 256, so "15/30" passes and "30/15"
    // does not. Checking here first keeps ordinary typing mistakes away from the tracing parse.
    if (read != 2 || numerator < 0 || numerator > 256 || denominator < 1 || denominator > 256 ||
        numerator > denominator)
        return false;
    return rate.Parse(NLX_Format(L"%d/%d", numerator, denominator)) == NLX_STATUS_OK;
}

// Gives null for a null object, for one that is no video output and for a display. The output type
// is checked before the static cast, so callers can use a non-null result as a stream.
NLX_DevicePropertiesVideoStreaming* AsStream(NLX_DevicePropertiesBase* object) {
    auto* output = dynamic_cast<NLX_DevicePropertiesVideoOutput*>(object);
    return output != nullptr && output->GetOutputType() == NLX_VIDEO_OUTPUT_STREAM
               ? static_cast<NLX_DevicePropertiesVideoStreaming*>(output)
               : nullptr;
}

// The resolution tables that an edit may choose from: A, B and C by model.
bool ResolutionOfText(int32_t model, const std::wstring& text, int32_t& code) {
    // Other models are refused whatever the text is, even if a table exists for them.
    if (!IsOneOf(model, {6, 10, 12, 22, 9, 28, 31, 25, 30, 33}))
        return false;
    // Goes from text back to code by formatting each candidate in turn, so an edit matches only
    // the exact text the grid would show. The code is written only on a match.
    for (int32_t candidate : NLX_VideoResolutionChoices(model, false))
        if (NLX_VideoResolutionText(candidate) == text) {
            code = candidate;
            return true;
        }
    return false;
}

// A multicast destination lies in 224.0.1.0 to 239.255.255.255, a unicast
// one in 1.0.0.0 to 223.255.255.255.
bool IsDestinationInRange(const NLX_Address& address, bool multicast) {
    if (address.GetType() != NLX_ADDRESS_IPV4)
        return false;
    const uint32_t ip = address.GetIpv4();
    return multicast ? ip >= 0xE0000100u && ip <= 0xEFFFFFFFu
                     : ip >= 0x01000000u && ip <= 0xDFFFFFFFu;
}

}  // namespace

// Sets the busy flag for a scope, restoring what it was.
class NLX_VideoOutputsDialog::BusyScope {
  public:
    // Scopes nest, for example ShowUploadUrl inside FillOptions inside a reload caused by an
    // event. Putting back the earlier value, not false, keeps the outer scope in force when the
    // inner one ends.
    explicit BusyScope(NLX_VideoOutputsDialog& dialog) : m_flag(dialog.m_busy), m_was(m_flag) {
        m_flag = true;
    }
    ~BusyScope() { m_flag = m_was; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

  private:
    // Has to stay declared ahead of m_was: members are initialised in order of declaration, and
    // m_was reads the flag through this reference.
    bool& m_flag;
    bool m_was;
};

NLX_VideoOutputsDialog::NLX_VideoOutputsDialog(QWidget* parent)
    : NLX_ModelViewDialog(kTemplate, parent) {}

NLX_VideoOutputsDialog::~NLX_VideoOutputsDialog() = default;

// Valid only once OnInitDialog has attached the list.
NLX_ListCtrlEdit& NLX_VideoOutputsDialog::List() const {
    return *m_list;
}

// Null when no model is attached or the model has no camera; callers check before use.
NLX_Camera* NLX_VideoOutputsDialog::Device() const {
    return GetModel() != nullptr ? GetModel()->GetCamera() : nullptr;
}

// The live video properties of the device, as opposed to the working copy in m_copy. Null when the
// camera, its properties or their video part is missing.
NLX_DevicePropertiesVideo* NLX_VideoOutputsDialog::DeviceVideo() const {
    NLX_Camera* device = Device();
    NLX_DeviceProperties* properties = device ? device->GetDeviceProperties() : nullptr;
    return properties ? properties->GetVideo() : nullptr;
}

// A missing control counts as unchecked, and so does any check state other than the checked one.
bool NLX_VideoOutputsDialog::IsChecked(int id) const {
    auto* box = Control<ui::CheckBox>(id);
    return box != nullptr && box->GetCheck() == ui::kChecked;
}

void NLX_VideoOutputsDialog::SetChecked(int id, bool on) {
    if (auto* box = Control<ui::CheckBox>(id))
        box->SetCheck(on ? ui::kChecked : ui::kUnchecked);
}

// ---- life cycle

bool NLX_VideoOutputsDialog::OnInitDialog() {
    NLX_ModelViewDialog::OnInitDialog();
    // From here on m_list is set. resizeEvent, eventFilter and OnNotify test it for null because
    // they can be called before this point.
    m_list = NLX_AttachControl<NLX_ListCtrlEdit>(*this, kList);
    NLX_AttachControl<NLX_ComboBoxEnum>(*this, kUnit, false);
    for (const Constraint& constraint : kConstraints) {
        Geometry::CConstraint parsed;
        parsed.ParseConstraint(constraint.expression);
        for (int id : constraint.ids) AddConstraint(id, parsed, this);
    }
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->InsertColumn(0, L"", kLabelWidth);
    // The placeholder record of the label column. It keeps record indexes equal to list columns,
    // which is why loops over the records start at 1.
    m_records.assign(1, NLX_VideoOutputRecord());
    m_list->GreyUneditableCells();
    int row = 0;
    for (const wchar_t* label : NLX_VideoOutputRowLabels()) {
        m_list->InsertItem(row, label);
        m_list->topLevelItem(row)->setSizeHint(0, QSize(0, kRowHeight));
        ++row;
    }
    // A row has to be selected and current from the start, since the keyboard commands take their
    // cell from the list's selection and current item.
    m_list->SelectItem(0);
    m_list->setCurrentItem(m_list->topLevelItem(0));
    // Lets ListKey see the keys pressed in the list itself; the editors get the same filter each
    // time a cell is opened, in WatchEditors.
    m_list->installEventFilter(this);

    auto* units = Control<NLX_ComboBoxEnum>(kUnit);
    for (const NLX_ValueText& unit : kUnits) units->AddItem(unit.text, unit.value);
    units->SelectValue(NLX_TIMESPAN_SECONDS);
    for (int id : {kAdd, kRemove}) AddToolTip(GetControl(id));

    for (int id : {kAddH264, kAddH265, kAddMpeg4, kAddMjpeg}) {
        // The id is captured by value, because the loop variable is gone by the time the command
        // runs.
        Commands().On(id, [this, id] { OnAddEncoder(id); });
        Commands().OnUpdate(id, [this](ui::CommandUpdate& update) {
            NLX_Camera* device = Device();
            update.Enable(device != nullptr && device->IsFeatureSupported(kFeatureAddRemove));
        });
    }
    // The handlers are registered for the whole range up front, although the menu items that use
    // these ids are made only when ShowRemoveMenu runs.
    for (int id = kRemoveFirst; id <= kRemoveLast; ++id) {
        Commands().On(id, [this, id] { OnRemoveOutput(id); });
        Commands().OnUpdate(id, [this](ui::CommandUpdate& update) {
            NLX_Camera* device = Device();
            update.Enable(device != nullptr && device->IsFeatureSupported(kFeatureAddRemove));
        });
    }
    CapListHeight();
    // Starts out with no outputs and with the controls disabled; OnModelAttached fills the dialog.
    Reload(nullptr);
    return true;
}

// Limits the list to the height its rows need, so that a tall dialog does not leave blank space
// under the last row. With a 20 pixel header, 16 pixel rows and a 1 pixel frame this gives 20 + 13
// * 16 + 2 = 230. The row height is measured on the first item, hence the return for an empty
// list.
void NLX_VideoOutputsDialog::CapListHeight() {
    if (m_list->GetItemCount() == 0)
        return;
    const int rows = m_list->visualItemRect(m_list->topLevelItem(0)).height();
    const int height = m_list->header()->sizeHint().height() + NLX_VIDEO_ROW_COUNT * rows +
                       2 * m_list->frameWidth();
    SetLimitRect(kList, 0, 0, 0, height);
}

// Needs a non-null model. The reload runs whatever the base class returned, and that status is
// passed on.
NLX_Status NLX_VideoOutputsDialog::OnModelAttached(NLX_QuendrelModel* model) {
    const NLX_Status status = NLX_ModelViewDialog::OnModelAttached(model);
    Reload(model->GetCamera());
    return status;
}

// A new selection or configuration may mean another device, so everything is rebuilt from Device()
// and nothing is carried over.
NLX_Status NLX_VideoOutputsDialog::OnSettingEvent(NLX_ModelSettingEvent& event) {
    if (event.setting == NLX_MODEL_SETTING_SELECTION ||
        event.setting == NLX_MODEL_SETTING_CONFIGURATION)
        Reload(Device());
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoOutputsDialog::OnCameraSettingEvent(NLX_ModelCameraSettingEvent& event) {
    // Settings of other cameras are ignored, and so are events without a camera, which would
    // otherwise match a null Device().
    if (event.camera != nullptr && event.camera == Device() && IsOneOf(event.code, {32, 60, 96}))
        Reload(event.camera);
    return NLX_STATUS_OK;
}

// The remove commands share a single prompt, because their menu texts are output names known only
// at run time.
bool NLX_VideoOutputsDialog::GetCommandPrompt(int id, std::wstring& text) {
    if (id < kRemoveFirst || id > kRemoveLast)
        return NLX_ModelViewDialog::GetCommandPrompt(id, text);
    text = Text(kRemovePrompt);
    return true;
}

void NLX_VideoOutputsDialog::resizeEvent(QResizeEvent* event) {
    NLX_ModelViewDialog::resizeEvent(event);
    // Resizing can happen before OnInitDialog has attached the list.
    if (m_list != nullptr)
        FitColumns(ClientRect().width());
    for (int id : {kFrom, kUntil})
        if (QWidget* picker = GetControl(id))
            picker->update();
}

// ---- reload

void NLX_VideoOutputsDialog::DiscardOutputs() {
    if (m_list->IsEditing())
        m_list->CancelEdit(false);
    m_copy.reset();
    m_records.resize(1);
    m_list->setColumnCount(1);
}

// Rebuilds the grid and the options for a device, or empties and disables them for null. The clone
// lets the dialog hold and edit outputs without keeping the device's lock.
void NLX_VideoOutputsDialog::Reload(NLX_Camera* device) {
    DiscardOutputs();
    m_model = device != nullptr ? device->GetCameraModel() : 0;
    NLX_DeviceProperties* properties = device ? device->GetDeviceProperties() : nullptr;
    NLX_DevicePropertiesVideo* video = properties ? properties->GetVideo() : nullptr;
    bool hasOutputs = false;
    bool configurable = false;
    bool addRemove = false;
    if (video != nullptr && device->IsFeatureSupported(kFeatureOutputs)) {
        {
            // The lock is held only while cloning, so that the copy is taken from one consistent
            // state of the properties.
            NLX_LockObject hold(properties->GetLock());
            m_copy.reset(static_cast<NLX_DevicePropertiesVideo*>(video->Clone()));
        }
        addRemove = device->IsFeatureSupported(kFeatureAddRemove);
        // Repainting is held back while columns are added and resized, to avoid drawing the
        // half-built grid. The matching enable call below has to be reached on every path through
        // this block.
        m_list->setUpdatesEnabled(false);
        if (m_copy && device->IsFeatureSupported(kFeatureConfigurable)) {
            configurable = true;
            // Taken again because AddOutputColumn reads the connections and profiles from the live
            // properties, not from the copy.
            NLX_LockObject hold(properties->GetLock());
            for (uint32_t i = 0; i < m_copy->GetOutputCount(); ++i) {
                NLX_DevicePropertiesVideoOutput* output = nullptr;
                if (m_copy->GetOutput(i, output) == NLX_STATUS_OK && output != nullptr) {
                    AddOutputColumn(*device, *output);
                    hasOutputs = true;
                }
            }
        }
        FitColumns(ClientRect().width());
        if (m_copy)
            FillOptions(*m_copy);
        m_list->setUpdatesEnabled(true);
        m_list->viewport()->update();
    }
    EnableControlById(kOutputsLabel, configurable);
    EnableControlById(kTest, configurable);
    EnableControlById(kList, hasOutputs);
    EnableControlById(kAdd, addRemove);
    EnableControlById(kRemove, addRemove);
    EnableOptions(device, hasOutputs);
    // Has to come after FillOptions, since which fields are enabled follows from the check boxes
    // it sets.
    EnableUploadControls(hasOutputs);
    // Runs after the columns and their records exist. Both calls do nothing to the list's cells
    // when only the placeholder record is left.
    ApplyEditorKinds();
    ShowAllCells();
}

// Appends a record and its list column for an output of m_copy. The record keeps a pointer to that
// output, so it must not outlive the copy. The connection state and the profile come from the live
// video properties, and the caller holds their lock.
void NLX_VideoOutputsDialog::AddOutputColumn(NLX_Camera& device,
                                             NLX_DevicePropertiesVideoOutput& output) {
    NLX_DevicePropertiesVideo& video = *device.GetDeviceProperties()->GetVideo();
    NLX_VideoOutputRecord record;
    record.output = &output;
    // The empty id comes first and means no source; EditSource turns it into a disabled output.
    record.sourceChoices.emplace_back(L"", kDisabledSource);
    for (auto& choice : m_copy->ListSources(-1)) record.sourceChoices.push_back(std::move(choice));
    record.enabled = video.IsOutputConnected(output);
    record.frameRate = output.GetFrameRate();
    record.resolution = output.GetResolution();
    std::wstring sourceId;
    if (output.GetOutputType() == NLX_VIDEO_OUTPUT_DISPLAY) {
        // A display names its source itself, whereas a stream is linked to its source by a
        // profile. A stream without a profile keeps the empty id and shows as disabled.
        sourceId = static_cast<NLX_DevicePropertiesVideoDisplay&>(output).GetSourceId();
        record.type = NLX_VIDEO_RECORD_DISPLAY;
    } else {
        NLX_DevicePropertiesVideoProfile* profile = nullptr;
        video.FindProfileOfStream(output, profile);
        if (profile != nullptr)
            sourceId = profile->GetSourceId();
        const auto& stream = static_cast<const NLX_DevicePropertiesVideoStreaming&>(output);
        record.type = NLX_VIDEO_RECORD_STREAM;
        record.codec = stream.GetVideoCodec();
        record.profile = stream.GetVideoCodecProfile();
        record.bitRate = stream.GetBitRate();
        record.bitRateMode = stream.GetBitRateMode();
        record.idrPeriod = stream.GetIdrInterval();
        record.quality = stream.GetQuality();
        record.transmission = stream.GetTransmitMode();
        record.destination = stream.GetDestination();
        record.container = stream.GetContainer();
        record.sliceMode = stream.GetSliceMode();
    }
    record.sourceName = SourceNameOf(sourceId, true);
    // The kinds depend on the record's type and codec, so this follows the assignments above.
    record.ComputeEditorKinds(m_model);
    // The new column's index equals the number of records before the push at the end: the first
    // output gets column 1 while only the placeholder exists. Adding one without the other would
    // shift every later lookup.
    const int column = m_list->GetColumnCount();
    m_list->InsertColumn(column, output.GetName(), kColumnWidth);
    for (int row = 0; row < m_list->GetItemCount(); ++row)
        m_list->topLevelItem(row)->setSizeHint(column, QSize(0, kRowHeight));
    m_records.push_back(std::move(record));
}

// The working copy's source of the id names it; an id of no source is
// shown as unknown.
std::wstring NLX_VideoOutputsDialog::SourceNameOf(const std::wstring& id, bool named) const {
    NLX_DevicePropertiesVideoSource* source = nullptr;
    if (m_copy && !id.empty() && m_copy->FindSource(id, source) == NLX_STATUS_OK &&
        source != nullptr)
        return source->GetName();
    // For an id "cam7" that the copy does not know, this gives "<Unknown Source> (cam7)", so that
    // a broken link can be told from an output with no source. An empty id, or an unknown one with
    // named false, falls through to the disabled text.
    if (named && !id.empty())
        return L"<Unknown Source> (" + id + L")";
    return kDisabledSource;
}

// Hands the kinds of all records to the list. It has to be called after any ComputeEditorKinds, or
// the list would go on offering the editors of the old codec.
void NLX_VideoOutputsDialog::ApplyEditorKinds() {
    BusyScope busy(*this);
    for (size_t column = 1; column < m_records.size(); ++column)
        for (int row = 0; row < NLX_VIDEO_ROW_COUNT; ++row)
            m_list->SetCellEditor(static_cast<int>(column), row, m_records[column].kinds[row]);
    m_list->viewport()->update();
}

void NLX_VideoOutputsDialog::ShowCells(int column) {
    // Column 0 holds the row labels and has no output to show.
    if (column <= 0 || static_cast<size_t>(column) >= m_records.size())
        return;
    const NLX_VideoOutputRecord& record = m_records[column];
    for (int row = 0; row < NLX_VIDEO_ROW_COUNT; ++row)
        m_list->SetCellText(column, row, record.CellText(row, m_model));
    m_list->viewport()->update();
}

// Also gives each cell its own text as a tooltip, so that it can be read when the column is too
// narrow. ShowCells alone leaves the tooltips as they are.
void NLX_VideoOutputsDialog::ShowAllCells() {
    for (size_t column = 1; column < m_records.size(); ++column) {
        ShowCells(static_cast<int>(column));
        for (int row = 0; row < NLX_VIDEO_ROW_COUNT; ++row) {
            QTreeWidgetItem* item = m_list->topLevelItem(row);
            item->setToolTip(static_cast<int>(column), item->text(static_cast<int>(column)));
        }
    }
}

void NLX_VideoOutputsDialog::FitColumns(int width) {
    // No output columns to divide the width among; this also avoids dividing by zero below.
    if (m_records.size() < 2)
        return;
    const int outputs = static_cast<int>(m_records.size()) - 1;
    const int border = 1;
    const int scroll = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // What is left after the borders, room for a scroll bar and the label column. With a width of
    // 500, a 17 pixel scroll bar and 100 for the labels this is 500 - 4 - 17 - 100 - 1 = 378.
    const int free = width - 4 * border - scroll - m_list->columnWidth(0) - 1;
    const int each = std::max(free / outputs, 0);
    m_list->setUpdatesEnabled(false);
    for (int column = 1; column <= outputs; ++column)
        m_list->setColumnWidth(column,
                               column < outputs ? each : std::max(free - each * (outputs - 1), 0));
    m_list->setUpdatesEnabled(true);
}

// ---- editing

bool NLX_VideoOutputsDialog::HasEditor(int column, int row) const {
    // The bounds are tested before the record is indexed, so callers may pass any column and row,
    // such as -1 from a missing current cell.
    return column > 0 && static_cast<size_t>(column) < m_records.size() && row >= 0 &&
           row < NLX_VIDEO_ROW_COUNT && m_records[column].kinds[row] != NLX_LIST_EDIT_NONE;
}

// Opens the editor of a cell after ending the one that is open. If that edit cannot be ended, the
// new one is not started and the user stays in the old cell.
void NLX_VideoOutputsDialog::BeginCellEdit(int column, int row) {
    if (m_list->IsEditing() && m_list->EndEdit(true, true) != NLX_STATUS_OK)
        return;
    // Checked only after the old edit has ended, because a codec edit recomputes which rows of its
    // column have editors.
    if (!HasEditor(column, row))
        return;
    const NLX_VideoOutputRecord& record = m_records[column];
    m_list->SetComboChoices(NLX_VideoOutputChoices(record, row, m_model));
    // Declared outside the block because initial points into its buffer until BeginEdit has been
    // called.
    std::wstring start;
    const wchar_t* initial = nullptr;
    if (row == NLX_VIDEO_ROW_DESTINATION) {
        // An unset destination opens as an empty box. Committing an empty box clears the
        // destination again in ApplyCellEdit.
        start = record.destination.IsSet() ? record.destination.GetText() : std::wstring();
        initial = start.c_str();
    }
    if (m_list->BeginEdit(column, row, initial) != NLX_STATUS_OK)
        return;
    // The list moves its current cell only when the row was not selected.
    m_list->setCurrentItem(m_list->topLevelItem(row), column, QItemSelectionModel::NoUpdate);
    WatchEditors();
}

// Called after each BeginEdit, when the editors are there. Installing the same filter twice does
// no harm, since Qt then only moves it to the front.
void NLX_VideoOutputsDialog::WatchEditors() {
    if (QLineEdit* edit = m_list->EditBox())
        edit->installEventFilter(this);
    if (NLX_ModelViewComboBox* combo = m_list->ComboBox()) {
        combo->installEventFilter(this);
        // An editable combo box takes its typing in an inner line edit, which gets the key events
        // itself and therefore needs the filter too.
        if (combo->lineEdit() != nullptr)
            combo->lineEdit()->installEventFilter(this);
    }
}

// Without a current item both arguments are left alone, so callers start them at -1. A false
// result can also come with -1 in either one.
bool NLX_VideoOutputsDialog::CurrentCell(int& column, int& row) const {
    QTreeWidgetItem* item = m_list->currentItem();
    if (item == nullptr)
        return false;
    row = m_list->indexOfTopLevelItem(item);
    column = m_list->currentColumn();
    return row >= 0 && column >= 0;
}

void NLX_VideoOutputsDialog::EditNextCell() {
    int column = -1;
    int row = -1;
    // Read before the edit is ended, so that the search starts from the cell the user was in. The
    // result is not needed: a missing row or column is put in range below.
    CurrentCell(column, row);
    if (m_list->IsEditing() && m_list->EndEdit(true, true) != NLX_STATUS_OK)
        return;
    const int columns = static_cast<int>(m_records.size());
    if (columns < 2)
        return;
    row = std::max(row, 0);
    if (column < 1)
        column = 1;
    // One step for each cell of the output columns, which bounds the search when no cell has an
    // editor. With two outputs that is 2 * 13 = 26 steps, the last of which comes back to the
    // starting cell.
    const int cells = (columns - 1) * NLX_VIDEO_ROW_COUNT;
    for (int step = 0; step < cells; ++step) {
        // Moves down the column, then to the top of the next one, and from the last column back to
        // column 1. With two outputs, row 12 of column 1 leads to row 0 of column 2.
        if (++row >= NLX_VIDEO_ROW_COUNT) {
            row = 0;
            if (++column >= columns)
                column = 1;
        }
        if (HasEditor(column, row)) {
            BeginCellEdit(column, row);
            return;
        }
    }
}

// Takes the selected row, or row 0 if none is selected, and opens the first output column that has
// an editor there.
void NLX_VideoOutputsDialog::EditFirstCell() {
    const int row = std::max(m_list->GetNextSelected(), 0);
    for (size_t column = 1; column < m_records.size(); ++column)
        if (HasEditor(static_cast<int>(column), row)) {
            BeginCellEdit(static_cast<int>(column), row);
            return;
        }
}

void NLX_VideoOutputsDialog::OnCellClick(const ui::ListNotify& click) {
    // Here item is the row and subItem the column.
    if (click.item < 0 || !HasEditor(click.subItem, click.item))
        return;
    BeginCellEdit(click.subItem, click.item);
    // A toggle cell changes on the click itself. The call above has by then ended any edit open
    // elsewhere.
    if (m_records[click.subItem].kinds[click.item] == NLX_LIST_EDIT_TOGGLE)
        ToggleOutput(click.subItem);
}

// Switches an output on or off on the device, then brings the working copy and the cell into line
// with the result.
void NLX_VideoOutputsDialog::ToggleOutput(int column) {
    NLX_Camera* device = Device();
    NLX_DevicePropertiesVideo* video = DeviceVideo();
    if (device == nullptr || video == nullptr || !m_copy || column <= 0 ||
        static_cast<size_t>(column) >= m_records.size())
        return;
    NLX_VideoOutputRecord& record = m_records[column];
    // The new state is the opposite of what the device reports now, not of what the cell shows.
    const bool enable = !device->IsVideoOutputEnabled(*record.output);
    device->SetVideoOutputEnabled(*record.output, enable);
    {
        NLX_LockObject hold(device->GetDeviceProperties()->GetLock());
        // Switching an output can change the profiles that link streams to sources, so the copy
        // takes them over from the live properties under their lock.
        m_copy->SetProfiles(video->GetProfiles());
    }
    // Read back, so that the cell shows what the device made of the request.
    record.enabled = device->IsVideoOutputEnabled(*record.output);
    ShowCells(column);
    m_list->topLevelItem(NLX_VIDEO_ROW_ENABLED)
        ->setToolTip(column, QString::fromStdWString(record.CellText(0, m_model)));
    NLX_TRACED(video->UpdateOutput(*record.output));
}

bool NLX_VideoOutputsDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && m_list != nullptr) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget == m_list || m_list->IsEditorWindow(widget) ||
            (widget != nullptr && m_list->IsEditorWindow(widget->parentWidget()))) {
            if (ListKey(static_cast<QKeyEvent*>(event)->key()))
                return true;
        }
    }
    return NLX_ModelViewDialog::eventFilter(watched, event);
}

// Returns true for a key that is used up here. Enter opens a cell, or moves on to the next one
// while editing; Escape cancels.
bool NLX_VideoOutputsDialog::ListKey(int key) {
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (m_list->IsEditing())
                EditNextCell();
            else
                EditFirstCell();
            return true;
        case Qt::Key_Escape:
            m_list->CancelEdit(true);
            return true;
        case Qt::Key_Space:
        case Qt::Key_F2: {
            int column = -1;
            int row = -1;
            // Space and F2 flip a toggle cell. F2 with no output cell current opens the first
            // editor of the row instead.
            if (CurrentCell(column, row) && column > 0) {
                if (HasEditor(column, row) && m_records[column].kinds[row] == NLX_LIST_EDIT_TOGGLE)
                    ToggleOutput(column);
            } else if (key == Qt::Key_F2) {
                EditFirstCell();
            }
            // The key is passed on even when it was acted on, so that a space still reaches the
            // text being edited.
            return false;
        }
        default:
            return false;
    }
}

// The notification code decides what the record really is, so each cast below is valid only under
// its own code test.
intptr_t NLX_VideoOutputsDialog::OnNotify(int id, int code, ui::NotifyRecord& record) {
    if (id == kList && m_list != nullptr) {
        if (code == ui::code::kListEditEnd)
            return OnEndCellEdit(static_cast<const NLX_ListEditNotify&>(record)) ? 0 : 1;
        if (code == ui::code::kClick)
            OnCellClick(static_cast<const ui::ListNotify&>(record));
        return 0;
    }
    if (id == kTest && (code == ui::code::kClick || code == ui::code::kReturn)) {
        TestOutputSettings();
        return 0;
    }
    if ((id == kFrom || id == kUntil) && code == ui::code::kTimeChange) {
        WriteUploadUrl();
        return 0;
    }
    return NLX_ModelViewDialog::OnNotify(id, code, record);
}

// Returns false to refuse the edit, which OnNotify reports to the list as 1. An edit with no
// device, copy or matching record left to write to is accepted and dropped.
bool NLX_VideoOutputsDialog::OnEndCellEdit(const NLX_ListEditNotify& edit) {
    NLX_Camera* device = Device();
    if (device == nullptr || edit.column <= 0 ||
        static_cast<size_t>(edit.column) >= m_records.size() || !m_copy)
        return true;
    NLX_VideoOutputRecord& record = m_records[edit.column];
    const std::wstring text = edit.text != nullptr ? *edit.text : std::wstring();
    // Filled in only by a source edit of a stream; CopyBack uses it to decide between updating the
    // profile and updating the output.
    NLX_DevicePropertiesVideoProfile* profile = nullptr;
    if (!ApplyCellEdit(*device, record, edit.row, edit.value, text, profile))
        return false;
    CopyBack(record, profile, edit.column, edit.row);
    return true;
}

bool NLX_VideoOutputsDialog::EditSource(NLX_Camera& device, NLX_VideoOutputRecord& record,
                                        const std::wstring& text,
                                        NLX_DevicePropertiesVideoProfile*& profile) {
    // The choice is found by its text, so if two sources have the same name the first in the list
    // is taken.
    const auto chosen = std::find_if(record.sourceChoices.begin(), record.sourceChoices.end(),
                                     [&](const auto& choice) { return choice.second == text; });
    if (chosen == record.sourceChoices.end())
        return false;
    NLX_CameraPropertySetters& setters = device.GetPropertySetters();
    if (record.type == NLX_VIDEO_RECORD_DISPLAY) {
        setters.SetVideoDisplaySourceId(record.output, chosen->first);
    } else if (record.type == NLX_VIDEO_RECORD_STREAM) {
        // The source of a stream is stored in the profile that pairs it with its encoder, so the
        // working copy's profile is the one to change.
        m_copy->GetProfileForStream(*record.output, profile);
        if (profile != nullptr)
            setters.SetVideoProfileSourceId(profile, chosen->first);
    } else {
        NLX_LOG(NLX_LOG_ERROR, L"Unknown output type in source edit handler: %d", record.type);
        return true;
    }
    record.sourceName = chosen->second;
    // Only the "<Disabled>" choice has an empty id, so choosing a source also marks the output as
    // enabled.
    record.enabled = !chosen->first.empty();
    return true;
}

// Applies one committed cell through the property setters and to the record. A false return means
// the value was refused, and nothing has been written by then. The first switch handles rows that
// displays share with streams, the second the stream rows with a parser of their own, and the last
// the rows chosen from fixed tables.
bool NLX_VideoOutputsDialog::ApplyCellEdit(NLX_Camera& device, NLX_VideoOutputRecord& record,
                                           int row, int32_t value, const std::wstring& text,
                                           NLX_DevicePropertiesVideoProfile*& profile) {
    NLX_CameraPropertySetters& setters = device.GetPropertySetters();
    NLX_DevicePropertiesVideoStreaming* stream = AsStream(record.output);
    int32_t number = 0;
    switch (row) {
        case NLX_VIDEO_ROW_ENABLED: {
            NLX_DevicePropertiesVideo* video = DeviceVideo();
            NLX_DevicePropertiesVideoOutput* own = nullptr;
            if (video != nullptr &&
                video->FindOutput(record.output->GetId(), own) == NLX_STATUS_OK && own != nullptr) {
                device.SetVideoOutputEnabled(*own, value != 0);
                record.enabled = device.IsVideoOutputEnabled(*record.output);
                NLX_LockObject hold(device.GetDeviceProperties()->GetLock());
                m_copy->SetProfiles(video->GetProfiles());
            }
            return true;
        }
        case NLX_VIDEO_ROW_SOURCE:
            return EditSource(device, record, text, profile);
        case NLX_VIDEO_ROW_FRAME_RATE: {
            NLX_FrameRate rate(1, 1);
            if (!ReadFrameRate(text, rate))
                return false;
            setters.SetVideoOutputFrameRate(record.output, rate);
            record.frameRate = rate;
            return true;
        }
        case NLX_VIDEO_ROW_RESOLUTION: {
            int32_t code = -1;
            if (!ResolutionOfText(m_model, text, code))
                return false;
            setters.SetVideoOutputResolution(record.output, code);
            record.resolution = code;
            return true;
        }
        default:
            break;
    }
    // The rows below exist only for streams, so a display is refused here and stream can be used
    // freely afterwards.
    if (stream == nullptr)
        return false;
    switch (row) {
        case NLX_VIDEO_ROW_CODEC: {
            int32_t codec = 0;
            int32_t codecProfile = -1;
            // No entry was chosen. A real value holds the profile above the codec: codec 3 with
            // profile 1 is 1 * 65536 + 3 = 65539.
            if (value == -1)
                return false;
            NLX_UnpackCodecChoice(value, codec, codecProfile);
            if (codec == 0)
                return false;
            setters.SetVideoOutputCodec(stream, codec);
            setters.SetVideoOutputProfile(stream, codecProfile);
            record.codec = codec;
            record.profile = codecProfile;
            // The codec decides which rows can be edited, so the kinds are worked out again and
            // handed to the list at once.
            record.ComputeEditorKinds(m_model);
            ApplyEditorKinds();
            return true;
        }
        case NLX_VIDEO_ROW_BIT_RATE:
            if (!ReadInteger(text, number))
                return false;
            // The limits are those of this stream, not fixed ones. An out-of-range number is
            // pulled to the nearest limit, not refused, and the cell then shows the adjusted
            // value.
            number = std::clamp(number, stream->GetBitRateMinimum(), stream->GetBitRateMaximum());
            setters.SetVideoOutputBitRate(stream, number);
            record.bitRate = number;
            return true;
        case NLX_VIDEO_ROW_IDR_PERIOD:
            if (!ReadInteger(text, number))
                return false;
            // An entry of 0 becomes 1 and 600 becomes 450.
            number = std::clamp(number, 1, 450);
            setters.SetVideoOutputIdrRate(stream, number);
            record.idrPeriod = number;
            return true;
        case NLX_VIDEO_ROW_QUALITY:
            if (!ReadInteger(text, number))
                return false;
            number = std::clamp(number, 0, 100);
            setters.SetVideoOutputQuality(stream, number);
            record.quality = number;
            return true;
        case NLX_VIDEO_ROW_DESTINATION: {
            std::wstring trimmed = text;
            NLX_TrimWhitespace(trimmed);
            NLX_Address address;
            if (!trimmed.empty() && (address.ParseQuiet(trimmed) != NLX_STATUS_OK ||
                                     !IsDestinationInRange(address, record.transmission == 1)))
                return false;
            setters.SetVideoOutputDestination(stream, address);
            record.destination = address;
            return true;
        }
        default:
            break;
    }
    const int32_t choice = NLX_VideoOutputValueOfText(row, text);
    // The table lookup reports unknown text as -2, which also refuses any row that has no table.
    if (choice == -2)
        return false;
    switch (row) {
        case NLX_VIDEO_ROW_BIT_RATE_MODE:
            setters.SetVideoOutputBitRateMode(stream, choice);
            record.bitRateMode = choice;
            // The stream's bit rate may differ once the mode is set, so it is read again to keep
            // the bit rate cell in step.
            if (stream->GetBitRate() != record.bitRate)
                record.bitRate = stream->GetBitRate();
            break;
        case NLX_VIDEO_ROW_SLICE_MODE:
            setters.SetVideoOutputSliceMode(stream, choice);
            record.sliceMode = choice;
            break;
        case NLX_VIDEO_ROW_TRANSMISSION:
            setters.SetVideoOutputTransmitMode(stream, choice);
            record.transmission = choice;
            break;
        // Only the container row can get here: the other rows have returned or have their own
        // case.
        default:
            setters.SetVideoOutputContainer(stream, choice);
            record.container = choice;
            break;
    }
    return true;
}

// Brings an accepted edit from the working copy to the live properties and then renews the status
// line. The cells are redrawn first, whether or not the live update succeeds; the tooltip changes
// only when it does.
void NLX_VideoOutputsDialog::CopyBack(NLX_VideoOutputRecord& record,
                                      NLX_DevicePropertiesVideoProfile* profile, int column,
                                      int row) {
    ShowCells(column);
    NLX_DevicePropertiesVideo* video = DeviceVideo();
    if (video != nullptr) {
        // A stream's source was written to its profile, so the profile has to be sent; for all
        // other edits the output carries the change.
        const bool profileEdit = row == NLX_VIDEO_ROW_SOURCE &&
                                 record.type == NLX_VIDEO_RECORD_STREAM && profile != nullptr;
        const NLX_Status status =
            profileEdit ? video->UpdateProfile(*profile) : video->UpdateOutput(*record.output);
        if (status == NLX_STATUS_OK)
            m_list->topLevelItem(row)->setToolTip(
                column, QString::fromStdWString(record.CellText(row, m_model)));
        else
            NLX_TRACE(status);
    }
    ShowStatus();
}

// Checks the whole configuration and puts the result in the main frame's prompt: errors if there
// are any, else warnings, else the idle text. It looks at the device and not at the copy, so it
// has to follow the live update.
void NLX_VideoOutputsDialog::ShowStatus() {
    NLX_Camera* device = Device();
    ui::Frame* frame = GetMainFrame();
    if (device == nullptr || frame == nullptr)
        return;
    NLX_ConfigValidator validator;
    validator.Validate(*device, NLX_CONFIG_VALIDATE_ALL);
    if (validator.HasErrors())
        frame->SetPrompt(validator.FormatErrors(nullptr));
    else if (validator.HasWarnings())
        frame->SetPrompt(validator.FormatWarnings(nullptr));
    else
        frame->SetPrompt(Text(kIdlePrompt));
}

// ---- commands

void NLX_VideoOutputsDialog::ShowAddMenu() {
    QMenu menus;
    ui::BuildMenu(menus, kMenu, *this);
    const QList<QAction*> popups = menus.actions();
    if (popups.empty() || popups[0]->menu() == nullptr)
        return;
    QMenu& popup = *popups[0]->menu();
    NLX_Camera* device = Device();
    // The H.265 entry is taken out for models whose encoders lack it. With no device it stays, but
    // the command's update handler disables it.
    if (device != nullptr && !NLX_IsH265VideoModel(device->GetCameraModel()))
        ui::RemoveMenuItem(popup, kAddH265);
    QWidget* button = GetControl(kAdd);
    ui::TrackPopupMenu(popup, button->mapToGlobal(button->rect().bottomLeft()), *this);
}

void NLX_VideoOutputsDialog::ShowRemoveMenu() {
    QMenu menus;
    ui::BuildMenu(menus, kMenu, *this);
    const QList<QAction*> popups = menus.actions();
    if (popups.size() < 2 || popups[1]->menu() == nullptr)
        return;
    QMenu& popup = *popups[1]->menu();
    // Removed before the real entries go in, because the placeholder has the same id as the first
    // of them.
    ui::RemoveMenuItem(popup, kRemoveFirst);
    int id = kRemoveFirst;
    // Only streams are offered, numbered in record order without gaps. OnRemoveOutput counts the
    // same way to find the stream again, so the two loops have to agree.
    for (size_t i = 1; i < m_records.size() && id - kRemoveFirst < kMaxRemovable; ++i)
        if (m_records[i].type == NLX_VIDEO_RECORD_STREAM)
            ui::InsertMenuItem(popup, -1, id++, m_records[i].output->GetName());
    // With no stream to remove, no menu is shown.
    if (id == kRemoveFirst)
        return;
    QWidget* button = GetControl(kRemove);
    ui::TrackPopupMenu(popup, button->mapToGlobal(button->rect().bottomLeft()), *this);
}

void NLX_VideoOutputsDialog::OnAddEncoder(int id) {
    int32_t codec = 0;
    switch (id) {
        case kAddH264:
            codec = NLX_VIDEO_CODEC_H264;
            break;
        case kAddH265:
            codec = NLX_VIDEO_CODEC_H265;
            break;
        case kAddMpeg4:
            codec = NLX_VIDEO_CODEC_MPEG4;
            break;
        case kAddMjpeg:
            codec = NLX_VIDEO_CODEC_MJPEG;
            break;
        default:
            NLX_LOG(NLX_LOG_ERROR, L"Unknown encoder add command ID %u", static_cast<uint32_t>(id));
            return;
    }
    // Only sends the request to the device; no column is added here.
    if (NLX_Camera* device = Device())
        device->SendVideoEditCommand(0, codec);
}

void NLX_VideoOutputsDialog::OnRemoveOutput(int id) {
    NLX_Camera* device = Device();
    if (device == nullptr || !m_copy)
        return;
    int wanted = id - kRemoveFirst;
    for (size_t i = 1; i < m_records.size(); ++i) {
        // The count goes down only on streams, because a display ends the test before wanted is
        // touched. With a display and two streams, the second remove entry starts at 1, skips the
        // display, drops to 0 on the first stream and stops at record 3, which sends position 2.
        if (m_records[i].type != NLX_VIDEO_RECORD_STREAM || wanted-- != 0)
            continue;
        // The position among all outputs, displays counted.
        device->SendVideoEditCommand(1, static_cast<int32_t>(i - 1));
        return;
    }
}

// Applies the video settings to the device after checking the video part of its configuration.
// Errors stop it; warnings ask the user first, with No as the default button.
void NLX_VideoOutputsDialog::TestOutputSettings() {
    NLX_Camera* device = Device();
    if (device == nullptr)
        return;
    NLX_ConfigValidator validator;
    validator.Validate(*device, NLX_CONFIG_VALIDATE_VIDEO);
    if (validator.HasErrors()) {
        ui::GetMessageBoxes().Show(FormatText(kFixBeforeDownload, validator.FormatErrors(nullptr)),
                                   kTemplate.caption, NLX_MB_OK | NLX_MB_ICONWARNING);
        return;
    }
    if (validator.HasWarnings() &&
        ui::GetMessageBoxes().Show(
            FormatText(kWarningsBeforeDownload, validator.FormatWarnings(nullptr)),
            kTemplate.caption, NLX_MB_YESNO | NLX_MB_ICONQUESTION | NLX_MB_DEFBUTTON2) != NLX_IDYES)
        return;
    device->ApplyVideoOutputSettings();
}

bool NLX_VideoOutputsDialog::OnCommand(int id, int code) {
    if (code == ui::code::kClicked) {
        switch (id) {
            case kAdd:
                ShowAddMenu();
                return true;
            case kRemove:
                ShowRemoveMenu();
                return true;
            case kUpload:
                OnUploadEnable();
                return true;
            case kPresetTriggered:
            case kTimeOfDay:
                // A click can come only from an enabled box, so the upload controls are enabled as
                // a group; the time fields then follow the time-of-day box.
                EnableUploadControls(true);
                WriteUploadUrl();
                return true;
            default:
                break;
        }
        // Option boxes are recognised by the table, so they need no case in the switch above.
        if (std::any_of(std::begin(kOptions), std::end(kOptions),
                        [id](const Option& option) { return option.id == id; })) {
            OnOption(id);
            return true;
        }
    }
    if (code == ui::code::kEditChange &&
        std::find(std::begin(kUrlEdits), std::end(kUrlEdits), id) != std::end(kUrlEdits)) {
        WriteUploadUrl();
        return true;
    }
    if (id == kUnit && code == ui::code::kComboSelChange) {
        WriteUploadUrl();
        return true;
    }
    return NLX_ModelViewDialog::OnCommand(id, code);
}

// ---- property events

NLX_VideoOutputRecord* NLX_VideoOutputsDialog::FindRecord(const NLX_DevicePropertiesBase* object) {
    if (object == nullptr)
        return nullptr;
    for (size_t i = 1; i < m_records.size(); ++i)
        if (m_records[i].output != nullptr && m_records[i].output->GetId() == object->GetId())
            return &m_records[i];
    return nullptr;
}

NLX_Status NLX_VideoOutputsDialog::OnCameraPropertyEvent(NLX_ModelCameraPropertyEvent& event) {
    // Events that arrive while the dialog is itself writing or filling controls are dropped, as
    // are those of other cameras.
    if (m_busy || event.camera == nullptr || event.camera != Device())
        return NLX_STATUS_OK;
    BusyScope busy(*this);
    const int32_t code = event.code;
    // These codes rebuild the whole dialog; the ones below change a single output, profile or
    // source.
    if (code == 108 || code == 222 || code == -1) {
        Reload(event.camera);
        return NLX_STATUS_OK;
    }
    // Options need no working copy and are tried first. Like Reload, OnOptionProperty takes the
    // properties' lock itself, so both run before it is taken here.
    if (OnOptionProperty(code) || !m_copy)
        return NLX_STATUS_OK;
    NLX_DeviceProperties* properties = event.camera->GetDeviceProperties();
    if (properties == nullptr || event.object == nullptr)
        return NLX_STATUS_OK;
    NLX_LockObject hold(properties->GetLock());
    if ((code >= 18 && code <= 33) || code == 116) {
        // An object that is not of the class its code calls for is skipped.
        if (auto* output = dynamic_cast<NLX_DevicePropertiesVideoOutput*>(event.object))
            OnOutputProperty(code, *output);
    } else if (code == 112 || code == 113) {
        if (auto* profile = dynamic_cast<NLX_DevicePropertiesVideoProfile*>(event.object))
            OnProfileProperty(*profile);
    } else if (code == 224) {
        if (auto* source = dynamic_cast<NLX_DevicePropertiesVideoSource*>(event.object))
            OnSourceProperty(*source);
    }
    return NLX_STATUS_OK;
}

// Takes one changed value from the event's output into the record and the working copy, then
// redraws the column. The caller holds the properties' lock.
void NLX_VideoOutputsDialog::OnOutputProperty(int32_t code,
                                              NLX_DevicePropertiesVideoOutput& output) {
    NLX_VideoOutputRecord* record = FindRecord(&output);
    if (record == nullptr)
        return;
    // The record lies inside m_records, so its distance from the start is the list column.
    const int column = static_cast<int>(record - m_records.data());
    NLX_DevicePropertiesVideoOutput& copy = *record->output;
    // When the event's object is the copy's own output, the value is already there and writing it
    // back is skipped.
    const bool same = &copy == &output;
    auto* from = AsStream(&output);
    auto* to = AsStream(&copy);
    // Codes for stream settings are ignored unless both sides are streams, which from and to need
    // before they are used.
    const bool streams = from != nullptr && to != nullptr;
    switch (code) {
        case 18:
            record->resolution = output.GetResolution();
            if (!same)
                copy.SetResolution(record->resolution);
            break;
        case 19:
            record->frameRate = output.GetFrameRate();
            if (!same)
                copy.SetFrameRate(record->frameRate);
            break;
        case 20:
        case 21:
            if (!streams)
                return;
            // Mode and rate are taken together for either code, since a change of one can go with
            // a change of the other.
            record->bitRateMode = from->GetBitRateMode();
            record->bitRate = from->GetBitRate();
            if (!same) {
                to->SetBitRateMode(record->bitRateMode);
                to->SetBitRate(record->bitRate);
            }
            break;
        case 22:
            if (!streams)
                return;
            record->idrPeriod = from->GetIdrInterval();
            if (!same)
                to->SetIdrInterval(record->idrPeriod);
            break;
        case 23:
            if (!streams)
                return;
            record->transmission = from->GetTransmitMode();
            if (!same)
                to->SetTransmitMode(record->transmission);
            record->kinds[NLX_VIDEO_ROW_DESTINATION] = NLX_LIST_EDIT_TEXT;
            m_list->SetCellEditor(column, NLX_VIDEO_ROW_DESTINATION, NLX_LIST_EDIT_TEXT);
            break;
        case 24:
            // The connection state comes from the live properties, which know the profiles that
            // link the output.
            if (NLX_DevicePropertiesVideo* video = DeviceVideo())
                record->enabled = video->IsOutputConnected(output);
            break;
        case 25: {
            if (output.GetOutputType() != NLX_VIDEO_OUTPUT_DISPLAY)
                return;
            const std::wstring& id =
                static_cast<NLX_DevicePropertiesVideoDisplay&>(output).GetSourceId();
            // A display counts as enabled exactly when it has a source.
            record->enabled = !id.empty();
            record->sourceName = SourceNameOf(id, true);
            break;
        }
        case 27:
            if (!streams)
                return;
            record->quality = from->GetQuality();
            if (!same)
                to->SetQuality(record->quality);
            break;
        case 30:
            if (!streams)
                return;
            record->destination = from->GetDestination();
            if (!same)
                to->SetDestination(record->destination);
            break;
        case 31:
            if (!streams)
                return;
            record->container = from->GetContainer();
            if (!same)
                to->SetContainer(record->container);
            break;
        case 32:
            if (!streams)
                return;
            record->codec = from->GetVideoCodec();
            if (record->codec != to->GetVideoCodec()) {
                to->SetVideoCodec(record->codec);
                record->ComputeEditorKinds(m_model);
                ApplyEditorKinds();
            }
            break;
        case 33:
            if (!streams)
                return;
            record->profile = from->GetVideoCodecProfile();
            if (!same)
                to->SetVideoCodecProfile(record->profile);
            break;
        case 116:
            if (!streams)
                return;
            record->sliceMode = from->GetSliceMode();
            if (!same)
                to->SetSliceMode(record->sliceMode);
            break;
        default:
            return;
    }
    ShowCells(column);
}

// Updates the record of the encoder that a changed profile belongs to: its source, enabled state
// and editors. The codec is read from the working copy's stream.
void NLX_VideoOutputsDialog::OnProfileProperty(const NLX_DevicePropertiesVideoProfile& profile) {
    bool changed = false;
    for (size_t i = 1; i < m_records.size(); ++i) {
        NLX_VideoOutputRecord& record = m_records[i];
        if (record.output == nullptr || record.output->GetId() != profile.GetEncoderId())
            continue;
        record.enabled = !profile.GetSourceId().empty();
        record.sourceName = SourceNameOf(profile.GetSourceId(), true);
        if (const auto* stream = AsStream(record.output)) {
            record.codec = stream->GetVideoCodec();
            record.profile = stream->GetVideoCodecProfile();
        }
        record.ComputeEditorKinds(m_model);
        ShowCells(static_cast<int>(i));
        changed = true;
    }
    if (changed)
        ApplyEditorKinds();
}

// Carries a renamed source into the choices of every record and into the source cells that show
// it. Matching is by id, as the old name is no longer known.
void NLX_VideoOutputsDialog::OnSourceProperty(const NLX_DevicePropertiesVideoSource& source) {
    const std::wstring& id = source.GetId();
    bool changed = false;
    for (size_t i = 1; i < m_records.size(); ++i) {
        NLX_VideoOutputRecord& record = m_records[i];
        for (auto& choice : record.sourceChoices)
            if (choice.first == id && choice.second != source.GetName()) {
                choice.second = source.GetName();
                changed = true;
            }
        bool named = false;
        if (record.type == NLX_VIDEO_RECORD_DISPLAY) {
            named =
                static_cast<NLX_DevicePropertiesVideoDisplay*>(record.output)->GetSourceId() == id;
        } else {
            // A stream shows this source if a profile of the working copy pairs the stream's
            // encoder id with the source's id. The caller has made sure that m_copy is set.
            for (const auto& profile : m_copy->GetProfiles())
                named = named || (profile && profile->GetEncoderId() == record.output->GetId() &&
                                  profile->GetSourceId() == id);
        }
        if (named && record.sourceName != source.GetName()) {
            record.sourceName = source.GetName();
            changed = true;
        }
        ShowCells(static_cast<int>(i));
    }
    if (changed)
        ApplyEditorKinds();
}

// ---- video options and the snapshot upload

void NLX_VideoOutputsDialog::FillOptions(const NLX_DevicePropertiesVideo& video) {
    BusyScope busy(*this);
    SetChecked(kMulticast, video.GetMulticastAlwaysOn());
    SetChecked(kCrop, video.GetAspectRatioConversion() == 1);
    SetChecked(kMisb, video.GetMisbTimestamps());
    SetChecked(kBootLogo, video.GetBootLogo() == 1);
    SetChecked(kOverlays, video.GetShowBootOverlay());
    SetChecked(kVideoLoss, video.GetShowVideoLoss());
    SetChecked(kUpload, video.GetSnapshotUploadEnabled());
    ShowUploadUrl(video.GetSnapshotUploadUrl());
}

void NLX_VideoOutputsDialog::EnableOptions(NLX_Camera* device, bool hasOutputs) {
    for (const Option& option : kOptions) EnableControlById(option.id, hasOutputs);
    // Overrides what the loop has just set for this box, so it has to stay after it. Cropping
    // depends on the model and not on whether there are outputs.
    EnableControlById(kCrop, device != nullptr && device->IsFeatureSupported(kFeatureOutputs) &&
                                 IsOneOf(device->GetCameraModel(), {9, 28, 31}));
}

// Returns true when the code belongs to an option or the upload, even if there is no device to
// read from, so that the caller looks no further.
bool NLX_VideoOutputsDialog::OnOptionProperty(int32_t code) {
    const bool option = std::any_of(std::begin(kOptions), std::end(kOptions),
                                    [code](const Option& o) { return o.code == code; });
    if (!option && code != kCodeUploadEnabled && code != kCodeUploadUrl)
        return false;
    NLX_Camera* device = Device();
    NLX_DevicePropertiesVideo* video = DeviceVideo();
    if (device == nullptr || video == nullptr)
        return true;
    bool on = false;
    std::wstring url;
    {
        // The value is copied out under the lock, and the controls are touched only after the
        // block has released it.
        NLX_LockObject hold(device->GetDeviceProperties()->GetLock());
        switch (code) {
            case 121:
                on = video->GetMulticastAlwaysOn();
                break;
            case 118:
                on = video->GetAspectRatioConversion() == 1;
                break;
            case 120:
                on = video->GetMisbTimestamps();
                break;
            case 119:
                on = video->GetBootLogo() == 1;
                break;
            case 122:
                on = video->GetShowBootOverlay();
                break;
            case 123:
                on = video->GetShowVideoLoss();
                break;
            case kCodeUploadEnabled:
                on = video->GetSnapshotUploadEnabled();
                break;
            default:
                url = video->GetSnapshotUploadUrl();
                break;
        }
    }
    if (code == kCodeUploadUrl) {
        ShowUploadUrl(url);
        return true;
    }
    if (code == kCodeUploadEnabled) {
        SetChecked(kUpload, on);
        // Passes on the box's present state, so that only the fields below it follow the new check
        // mark.
        EnableUploadControls(GetControl(kUpload)->isEnabled());
        return true;
    }
    for (const Option& entry : kOptions)
        if (entry.code == code)
            SetChecked(entry.id, on);
    return true;
}

void NLX_VideoOutputsDialog::OnOption(int id) {
    NLX_Camera* device = Device();
    if (device == nullptr)
        return;
    // The setters can raise property events for the very change made here; the flag makes
    // OnCameraPropertyEvent pass over them.
    BusyScope busy(*this);
    NLX_CameraPropertySetters& setters = device->GetPropertySetters();
    const bool on = IsChecked(id);
    switch (id) {
        case kMulticast:
            setters.SetVideoMulticastAlwaysOn(on);
            break;
        case kCrop:
            setters.SetVideoAspectRatioConversion(on ? 1 : 0);
            break;
        case kMisb:
            setters.SetVideoMisbTimestamps(on);
            break;
        case kBootLogo:
            setters.SetVideoBootLogo(on ? 1 : 0);
            break;
        case kOverlays:
            setters.SetVideoShowBootOverlay(on);
            break;
        default:
            setters.SetVideoShowVideoLoss(on);
            break;
    }
}

void NLX_VideoOutputsDialog::OnUploadEnable() {
    {
        BusyScope busy(*this);
        if (NLX_Camera* device = Device())
            device->GetPropertySetters().SetSnapshotUploadEnabled(IsChecked(kUpload));
    }
    EnableUploadControls(true);
}

// Enables in three levels: the upload box follows the argument, the fields also need that box
// checked, and the time pickers also need the time-of-day box. It has to be called again after any
// of these boxes changes.
void NLX_VideoOutputsDialog::EnableUploadControls(bool enable) {
    EnableControlById(kUpload, enable);
    const bool fields = enable && IsChecked(kUpload);
    for (int id : kUploadFields) EnableControlById(id, fields);
    const bool times = fields && IsChecked(kTimeOfDay);
    for (int id : kTimeFields) EnableControlById(id, times);
}

void NLX_VideoOutputsDialog::WriteUploadUrl() {
    // Setting the fields from code raises the same notifications as typing. Without this test,
    // ShowUploadUrl would write back a URL built from half-filled fields.
    if (m_busy)
        return;
    BusyScope busy(*this);
    if (NLX_Camera* device = Device())
        device->GetPropertySetters().SetSnapshotUploadUrl(BuildUploadUrl());
}

// Composes the URL from all upload controls, so a change of one field rewrites the whole text. The
// server goes in as typed, including a port such as ":2121" if there is one.
std::wstring NLX_VideoOutputsDialog::BuildUploadUrl() const {
    std::wstring server = GetControlText(kServer);
    std::wstring directory = GetControlText(kDirectory);
    std::wstring file = GetControlText(kFile);
    std::wstring user = GetControlText(kUser);
    std::wstring password = GetControlText(kPassword);
    int32_t every = 0;
    // An empty or non-numeric entry leaves the 0 from above.
    ReadInteger(GetControlText(kEvery), every);

    NLX_Duration frequency;
    // The number goes into the hours, minutes or seconds place according to the unit: 5 with
    // Minutes is passed as 0, 5, 0. With no unit selected the duration stays as constructed.
    switch (Control<NLX_ComboBoxEnum>(kUnit)->GetSelectedValue()) {
        case NLX_TIMESPAN_HOURS:
            frequency.SetTime(every, 0, 0, 0, 1);
            break;
        case NLX_TIMESPAN_MINUTES:
            frequency.SetTime(0, every, 0, 0, 1);
            break;
        case NLX_TIMESPAN_SECONDS:
            frequency.SetTime(0, 0, every, 0, 1);
            break;
        default:
            break;
    }
    NLX_Timestamp start = Control<ui::TimePicker>(kFrom)->GetTime();
    NLX_Timestamp end = Control<ui::TimePicker>(kUntil)->GetTime();
    // The pickers show no milliseconds, so any they carry are dropped from the query.
    start.ClearMilliseconds();
    end.ClearMilliseconds();

    NLX_QueryStringFtpImageUpload query;
    query.SetFrequency(frequency);
    query.SetPretrigger(IsChecked(kPresetTriggered));
    query.SetTimeOfDay(IsChecked(kTimeOfDay));
    query.SetStart(start);
    query.SetEnd(end);
    std::wstring queryText;
    query.Build(queryText);

    NLX_UrlFtp url;
    url.Compose(server, nullptr, user, password, directory, file, queryText);
    // Wipes the local password once Compose has used it; ShowUploadUrl does the same after filling
    // its field.
    NLX_SecureClearString(password);
    return url.GetText();
}

// The reverse of BuildUploadUrl: splits the URL into the upload fields. An empty text is not
// decoded, so the server, directory, file, user and password fields come out blank.
void NLX_VideoOutputsDialog::ShowUploadUrl(const std::wstring& text) {
    BusyScope busy(*this);
    NLX_UrlFtp url;
    if (!text.empty())
        url.SetText(text);
    std::wstring host, user, password, directory, file, queryText;
    uint32_t port = 0;
    if (!text.empty())
        url.Decode(&host, &port, &user, &password, &directory, &file, &queryText);
    // Drops one leading separator, so "/images" is shown as "images".
    if (!directory.empty() && (directory[0] == L'/' || directory[0] == L'\\'))
        directory.erase(0, 1);
    std::wstring server = host;
    // Port 2121 shows as "host:2121", while 21 or a missing port shows the host alone.
    if (port != 0 && port != kFtpPort)
        server += L":" + std::to_wstring(port);
    SetControlText(kServer, server);
    SetControlText(kDirectory, directory);
    SetControlText(kFile, file);
    SetControlText(kUser, user);
    SetControlText(kPassword, password);
    NLX_SecureClearString(password);

    NLX_QueryStringFtpImageUpload query;
    // If the query cannot be parsed, the frequency, the two boxes and the time pickers keep what
    // they showed before.
    if (query.Parse(queryText) == NLX_STATUS_OK) {
        NLX_Duration frequency;
        query.GetFrequency(frequency);
        // Hours are preferred to minutes and minutes to seconds. A duration with only 5 minutes
        // shows 5 with the unit Minutes, and a zero duration shows 0 seconds.
        int32_t every = frequency.seconds;
        int32_t unit = NLX_TIMESPAN_SECONDS;
        if (frequency.hours != 0) {
            every = frequency.hours;
            unit = NLX_TIMESPAN_HOURS;
        } else if (frequency.minutes != 0) {
            every = frequency.minutes;
            unit = NLX_TIMESPAN_MINUTES;
        }
        SetControlText(kEvery, std::to_wstring(every));
        Control<NLX_ComboBoxEnum>(kUnit)->SelectValue(unit);
        bool flag = false;
        query.GetPretrigger(flag);
        SetChecked(kPresetTriggered, flag);
        query.GetTimeOfDay(flag);
        SetChecked(kTimeOfDay, flag);
        for (int id : {kFrom, kUntil}) {
            NLX_Timestamp time;
            if (id == kFrom)
                query.GetStart(time);
            else
                query.GetEnd(time);
            // An invalid time leaves its picker unchanged, and the loop goes on to the other one.
            if (!time.IsTimeOfDayValid())
                continue;
            NLX_Timestamp shown;
            // The picker shows only the time, but it takes a full timestamp, so a fixed valid date
            // is filled in.
            shown.SetDateTime(2000, 1, 1, time.hour, time.minute, time.second);
            Control<ui::TimePicker>(id)->SetTime(shown);
        }
    }
    // The time-of-day box may have changed above, so the fields are enabled afresh while the
    // upload box keeps its own state.
    EnableUploadControls(GetControl(kUpload)->isEnabled());
}
