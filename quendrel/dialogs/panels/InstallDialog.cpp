/*
 * Installs software on the selected camera, either the included set or one file the user picks.
 * The camera model selects a Family row, which supplies the offered types, their file filters and
 * the settings that hold the paths. Paths go from the settings into the device record on a
 * refresh, are shown for the selected type, and return to the settings once a file install is
 * accepted. The controller runs the transfer under a reservation, and file-state events drive the
 * status line, bar and Install button. m_suppress marks changes made by the code itself, so that
 * control notifications don't trigger one another.
 */
#include "quendrel/dialogs/panels/InstallDialog.h"

#include <QDir>
#include <QProgressBar>
#include <algorithm>
#include <initializer_list>

#include "camera/Camera.h"
#include "camera/CameraCallback.h"
#include "camera/CameraTypes.h"
#include "core/FilePath.h"
#include "core/Format.h"
#include "core/Log.h"
#include "core/SettingsQuendrel.h"
#include "core/UIServices.h"
#include "core/UserTexts.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Control.h"
#include "platform/ui/FileDialogs.h"
#include "quendrel/shell/ModelController.h"
#include "quendrel/shell/ModelEvent.h"
#include "quendrel/shell/QuendrelModel.h"
#include "quendrel/uiframework/ModelViewComboBox.h"
#include "quendrel/uiframework/ModelViewControls.h"

namespace {

using D = NLX_InstallDialog;
using ui::ControlKind;

// A camera without this feature leaves all the panel's controls disabled.
constexpr int32_t kFeatureInstall = 11;

// These numbers serve as combo box item data, as keys of the device record's install paths and as
// the type given to UseFile, so one value must mean the same in all three places.
constexpr int32_t kTypeBootLoader = 1;
constexpr int32_t kTypeKernel = 2;
constexpr int32_t kTypeApplication = 3;
constexpr int32_t kTypeMainboard = 7;
constexpr int32_t kTypeFurtherImage = 9;
constexpr int32_t kTypeVideoInterface = 10;

// Transfer states.
constexpr int32_t kStateIdle = 0;
constexpr int32_t kStateTestingUdp = 1;
constexpr int32_t kStateStarted = 2;
constexpr int32_t kStateComplete = 10;

// Strings.
constexpr int32_t kAllFilesFilter = 330;
constexpr int32_t kInstallingSoftware = 391;
constexpr int32_t kNone = 393;
constexpr int32_t kUdpFailure = 412;
constexpr int32_t kDownloadError = 413;
constexpr int32_t kDownloadDone = 425;
constexpr int32_t kCommitFailed = 427;
constexpr int32_t kLowRedundancy = 450;

// Both ends belong to the range of statuses reported with the commit text; 1003 lies inside it but
// has a text of its own.
constexpr NLX_Status kFirstCommitStatus = 1000;
constexpr NLX_Status kLastCommitStatus = 1010;
constexpr NLX_Status kLowRedundancyStatus = 1003;

// The device reservations an install may have been made under.
constexpr int32_t kTransferKinds[] = {1, 2, 3, 7, 4, 9, 10, 8};

// kProgress is only a static text in this template; OnInitDialog attaches a ProgressBar under the
// same id.
constexpr ui::ControlTemplate kControls[] = {
    {D::kBuiltIn, ControlKind::CheckBox,
     L"Install the s&oftware included with this version of Quendrel", 0, 0, 0},
    {D::kMainboard, ControlKind::CheckBox, L"Install new Mainboard Fi&rmware", 0, 0, 1},
    {D::kForce, ControlKind::CheckBox, L"Install software eve&n if it is already up to date", 0, 0,
     2},
    {D::kFileLabel, ControlKind::StaticText, L"Sof&tware File:", 0, 0, 3},
    {D::kFile, ControlKind::Edit, L"", 0, 0, 3},
    {D::kBrowse, ControlKind::PushButton, L"&...", 0, 0, 3},
    {D::kTypeLabel, ControlKind::StaticText, L"Software T&ype:", 0, 0, 4},
    {D::kType, ControlKind::DropList, L"", 0, 0, 4},
    {D::kStatusLabel, ControlKind::StaticText, L"Status:", 0, 0, 5},
    {D::kStatus, ControlKind::StaticText, L"", 0, 0, 5},
    {D::kProgress, ControlKind::StaticText, L"", 0, 0, 6},
    {D::kInstall, ControlKind::PushButton, L"Install", 0, 0, 7},
};
const ui::DialogTemplate kTemplate{L"Install Software", kControls};

// One expression shared by several controls, so it is parsed once and then added for each id.
struct Constraint {
    const char* expression;
    std::initializer_list<int> ids;
};
const Constraint kConstraints[] = {
    {"CX", {D::kBuiltIn, D::kMainboard, D::kForce}},
    {"CX[.1]", {D::kFileLabel, D::kTypeLabel, D::kStatusLabel}},
    {"X[.1]+CX[.9]", {D::kFile, D::kType, D::kStatus, D::kProgress}},
    {"X", {D::kBrowse, D::kInstall}},
};

// Usable only while the included software is not chosen, whereas the status controls below depend
// just on whether the camera can be installed to.
constexpr int kFileControls[] = {D::kFileLabel, D::kFile, D::kTypeLabel, D::kType, D::kBrowse};
constexpr int kStatusControls[] = {D::kStatusLabel, D::kStatus, D::kProgress};

// The software-type tables.
constexpr NLX_InstallSoftwareType kBlockTypes[] = {
    {kTypeApplication, L"Application",
     L"Application Files (Application*.kvxsw)|Application*.kvxsw||"},
    {kTypeBootLoader, L"Bootloader", L"Bootloader Files (BootLoader*.kvxsw)|BootLoader*.kvxsw||"},
    {kTypeKernel, L"Kernel", L"Kernel Files (Kernel*.kvxsw)|Kernel*.kvxsw||"},
    {kTypeMainboard, L"Mainboard Firmware",
     L"Mainboard Firmware Files (*Mainboard*.kvxsw)|*Mainboard*.kvxsw||"},
};
// Row order is combo box order, and the first row is selected when the earlier choice isn't in the
// new table. A filter is a label and a mask divided by a bar and closed by two bars.
constexpr NLX_InstallSoftwareType kQz3Types[] = {
    {kTypeApplication, L"Application",
     L"Application Files (ApplicationQz3*.kvxsw)|ApplicationQz3*.kvxsw||"},
    {kTypeBootLoader, L"Bootloader",
     L"Bootloader Files (BootLoaderQz3*.kvxsw)|BootLoaderQz3*.kvxsw||"},
    {kTypeKernel, L"Kernel", L"Kernel Files (KernelQz3*.kvxsw)|KernelQz3*.kvxsw||"},
    {kTypeMainboard, L"Mainboard Firmware",
     L"HD Mainboard Firmware Files (*HDMainboard*.kvxsw)|*HDMainboard*.kvxsw||"},
};
constexpr NLX_InstallSoftwareType kQz4Types[] = {
    {kTypeApplication, L"Application",
     L"Application Files (ApplicationQz4*.kvxsw)|ApplicationQz4*.kvxsw||"},
    {kTypeBootLoader, L"Bootloader",
     L"Bootloader Files (BootLoaderQz4*.kvxsw)|BootLoaderQz4*.kvxsw||"},
    {kTypeKernel, L"Kernel", L"Kernel Files (KernelQz4*.kvxsw)|KernelQz4*.kvxsw||"},
    {kTypeMainboard, L"Mainboard Firmware",
     L"HD Mainboard Firmware Files (*HDMainboard*.kvxsw)|*HDMainboard*.kvxsw||"},
};
// There is no mainboard row here, in step with the null mainboard key of the families that use
// this table and the next two.
constexpr NLX_InstallSoftwareType kTcTypes[] = {
    {kTypeApplication, L"Application",
     L"Application Files (ApplicationTc*.kvxsw)|ApplicationTc*.kvxsw||"},
    {kTypeBootLoader, L"Bootloader",
     L"Bootloader Files (BootLoaderTc*.kvxsw)|BootLoaderTc*.kvxsw||"},
    {kTypeKernel, L"Kernel", L"Kernel Files (KernelTc*.kvxsw)|KernelTc*.kvxsw||"},
};
constexpr NLX_InstallSoftwareType kTc2Types[] = {
    {kTypeApplication, L"Application",
     L"Application Files (ApplicationTc2*.kvxsw)|ApplicationTc2*.kvxsw||"},
    {kTypeBootLoader, L"Bootloader",
     L"Bootloader Files (BootLoaderTc2*.kvxsw)|BootLoaderTc2*.kvxsw||"},
    {kTypeKernel, L"Kernel", L"Kernel Files (KernelTc2*.kvxsw)|KernelTc2*.kvxsw||"},
};
constexpr NLX_InstallSoftwareType kTc3Types[] = {
    {kTypeApplication, L"Application",
     L"Application Files (ApplicationTc3*.kvxsw)|ApplicationTc3*.kvxsw||"},
    {kTypeBootLoader, L"Bootloader",
     L"Bootloader Files (BootLoaderTc3*.kvxsw)|BootLoaderTc3*.kvxsw||"},
    {kTypeKernel, L"Kernel", L"Kernel Files (KernelTc3*.kvxsw)|KernelTc3*.kvxsw||"},
};
// This table and the five after it offer a single application type, with .KVX files instead of
// .kvxsw.
constexpr NLX_InstallSoftwareType kSdTypes[] = {
    {kTypeApplication, L"Application", L"SD Software Files (*v05-1*.KVX)|*v05-1*.KVX||"}};
constexpr NLX_InstallSoftwareType kHdTypes[] = {
    {kTypeApplication, L"Application", L"HD Software Files (*v05-2*.KVX)|*v05-2*.KVX||"}};
constexpr NLX_InstallSoftwareType kTiTypes[] = {
    {kTypeApplication, L"Application", L"TI Software Files (*v05-4*.KVX)|*v05-4*.KVX||"}};
constexpr NLX_InstallSoftwareType kPm72Types[] = {
    {kTypeApplication, L"Application", L"PM72 Software Files (*v05-6*.KVX)|*v05-6*.KVX||"}};
constexpr NLX_InstallSoftwareType kVornIiirTypes[] = {
    {kTypeApplication, L"Application", L"VORN IIIR Software Files (*v05-3*.KVX)|*v05-3*.KVX||"}};
constexpr NLX_InstallSoftwareType kVornFxrTypes[] = {
    {kTypeApplication, L"Application", L"VORN FXR Software Files (*v05-5*.KVX)|*v05-5*.KVX||"}};
constexpr NLX_InstallSoftwareType kVideoInterfaceTypes[] = {
    {kTypeVideoInterface, L"Video Interface Firmware",
     L"Video Interface Firmware Files (*VideoInterface*.kvxsw)|*VideoInterface*.kvxsw||"}};

// The settings a family keeps its files in (null: none of that type).
using Key = NLX_SettingString NLX_SettingsQuendrel::*;
using S = NLX_SettingsQuendrel;
// Ties a group of camera models to the types they accept and the settings their paths live in. The
// keys are pointers to members, so a row can name a setting without having the settings object; a
// caller reads it as (settings->*key).value.
struct Family {
    // An initializer_list only refers to its elements. They stay alive because the rows of
    // kFamilies are brace-initialised in place; assigning a new list to this member later would
    // leave it dangling.
    std::initializer_list<int32_t> models;
    std::span<const NLX_InstallSoftwareType> types;
    Key bootLoader;
    Key kernel;
    Key application;
    Key mainboard;
    Key videoInterface;
    bool mainboardCapable;
    bool savesVideoInterface;  // the video-interface path goes back after an install
};
// The first row containing a model wins, so a model must not be listed twice. Model 10 has its own
// row because it shares the types and keys of 6, 9 and 12 but isn't mainboard capable: it offers
// the mainboard type for a file, while the check box for the included mainboard firmware stays
// disabled.
const Family kFamilies[] = {
    {{6, 9, 12},
     kBlockTypes,
     &S::defaultBootloaderImage,
     &S::defaultKernelImage,
     &S::defaultApplicationImage,
     &S::defaultMainboardAppImage,
     &S::defaultVideoInterfaceImage,
     true,
     true},
    {{10},
     kBlockTypes,
     &S::defaultBootloaderImage,
     &S::defaultKernelImage,
     &S::defaultApplicationImage,
     &S::defaultMainboardAppImage,
     &S::defaultVideoInterfaceImage,
     false,
     true},
    {{22},
     kBlockTypes,
     &S::defaultBootloaderImage,
     &S::defaultKernelImage,
     &S::defaultApplicationImage,
     &S::defaultMainboardAppImagePM72,
     &S::defaultVideoInterfaceImage,
     true,
     true},
    {{28},
     kQz3Types,
     &S::defaultBootloaderImageRt418,
     &S::defaultKernelImageRt418,
     &S::defaultApplicationImageRt418,
     &S::defaultMainboardAppImageRt418,
     nullptr,
     true,
     false},
    {{31},
     kQz4Types,
     &S::defaultBootloaderImageRt418II,
     &S::defaultKernelImageRt418II,
     &S::defaultApplicationImageRt418II,
     &S::defaultMainboardAppImageRt418II,
     nullptr,
     true,
     false},
    {{25},
     kTcTypes,
     &S::defaultBootloaderImageTc,
     &S::defaultKernelImageTc,
     &S::defaultApplicationImageTc,
     nullptr,
     nullptr,
     false,
     false},
    {{30},
     kTc2Types,
     &S::defaultBootloaderImageTc2,
     &S::defaultKernelImageTc2,
     &S::defaultApplicationImageTc2,
     nullptr,
     nullptr,
     false,
     false},
    {{33},
     kTc3Types,
     &S::defaultBootloaderImageTc3,
     &S::defaultKernelImageTc3,
     &S::defaultApplicationImageTc3,
     nullptr,
     nullptr,
     false,
     false},
    {{7},
     kSdTypes,
     nullptr,
     nullptr,
     &S::defaultApplicationImageQZA,
     nullptr,
     nullptr,
     false,
     false},
    {{13},
     kHdTypes,
     nullptr,
     nullptr,
     &S::defaultApplicationImageQZA,
     nullptr,
     &S::defaultVideoInterfaceImage,
     false,
     false},
    {{14},
     kTiTypes,
     nullptr,
     nullptr,
     &S::defaultApplicationImageQZA,
     nullptr,
     nullptr,
     false,
     false},
    {{15},
     kVornIiirTypes,
     nullptr,
     nullptr,
     &S::defaultApplicationImageQZA,
     nullptr,
     nullptr,
     false,
     false},
    {{23},
     kVornFxrTypes,
     nullptr,
     nullptr,
     &S::defaultApplicationImageQZA,
     nullptr,
     nullptr,
     false,
     false},
    {{21},
     kPm72Types,
     nullptr,
     nullptr,
     &S::defaultApplicationImageQZAPM72,
     nullptr,
     nullptr,
     false,
     false},
    {{24},
     kVideoInterfaceTypes,
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     &S::defaultVideoInterfaceImage,
     false,
     true},
};

// Null for a model in no row. The pointer leads into the constant table and so stays valid for the
// program's life.
const Family* FindFamily(int32_t model) {
    for (const Family& family : kFamilies)
        if (std::find(family.models.begin(), family.models.end(), model) != family.models.end())
            return &family;
    return nullptr;
}

struct TypedKey {
    int32_t type;
    Key key;
};
// Null keys are left out, so callers can apply the result to the settings without a test. Saving
// also drops the video interface path where the family doesn't write it back: model 13 yields
// application and video interface for loading, but only application for saving.
std::vector<TypedKey> KeysOf(const Family& family, bool saving) {
    std::vector<TypedKey> keys;
    const TypedKey all[] = {{kTypeBootLoader, family.bootLoader},
                            {kTypeApplication, family.application},
                            {kTypeKernel, family.kernel},
                            {kTypeMainboard, family.mainboard},
                            {kTypeVideoInterface, family.videoInterface}};
    for (const TypedKey& key : all)
        if (key.key != nullptr &&
            !(saving && key.type == kTypeVideoInterface && !family.savesVideoInterface))
            keys.push_back(key);
    return keys;
}

std::wstring Text(int32_t id) {
    std::wstring text;
    NLX_LoadStringResource(id, text);
    return text;
}

// The string-table format with its arguments.
template <class... A>
std::wstring FormatText(int32_t id, const A&... args) {
    // The format comes from the string table at run time, so the arguments are passed as an array
    // instead of being matched to a literal. At least one argument is needed, since an array can't
    // be empty.
    const NLX_FormatArg list[] = {NLX_FormatArg(args)...};
    std::wstring out;
    NLX_FormatArgsAppend(out, Text(id), list);
    return out;
}

// Without UI services nothing is shown and the result is 0; the callers here ignore the result.
int ShowBox(const std::wstring& text, uint32_t style) {
    NLX_UIServices* services = NLX_GetUIServices();
    return services != nullptr ? services->MessageBox(text, L"", style) : 0;
}

// The bar beside the status line.
class ProgressBar : public QProgressBar, public ui::Control {
  public:
    // QProgressBar has to stay the first base: it is then constructed before ui::Control receives
    // this as its widget.
    ProgressBar(ui::Window* owner, int id, QWidget* parent)
        : QProgressBar(parent), ui::Control(owner, id, this) {
        // The status line carries the words, so the bar shows no percentage.
        setTextVisible(false);
    }
};

}  // namespace

// An unknown model gives an empty span. The span refers to constant tables, so callers may keep
// it.
std::span<const NLX_InstallSoftwareType> NLX_InstallSoftwareTypes(int32_t model) {
    const Family* family = FindFamily(model);
    return family != nullptr ? family->types : std::span<const NLX_InstallSoftwareType>();
}

bool NLX_IsMainboardCapableModel(int32_t model) {
    const Family* family = FindFamily(model);
    return family != nullptr && family->mainboardCapable;
}

NLX_InstallDialog::NLX_InstallDialog(QWidget* parent) : NLX_ModelViewDialog(kTemplate, parent) {}

NLX_InstallDialog::~NLX_InstallDialog() = default;

NLX_Camera* NLX_InstallDialog::Device() const {
    return GetModel() != nullptr ? GetModel()->GetCamera() : nullptr;
}

// Null without a device or model, or when the model reports an error, so callers need only one
// test. The null checks stand before the lookup in the same condition and keep it from being
// called without them.
NLX_DeviceRecord* NLX_InstallDialog::Record(NLX_Camera* device) const {
    NLX_DeviceRecord* record = nullptr;
    if (device == nullptr || GetModel() == nullptr ||
        GetModel()->GetDeviceRecord(device, record) != NLX_STATUS_OK)
        return nullptr;
    return record;
}

// Valid only after OnInitDialog has attached the combo box, because the pointer is dereferenced at
// once.
NLX_ComboBoxEnum& NLX_InstallDialog::Types() const {
    return *Control<NLX_ComboBoxEnum>(kType);
}

bool NLX_InstallDialog::IsChecked(int id) const {
    return Control<ui::CheckBox>(id)->GetCheck() == ui::kChecked;
}

bool NLX_InstallDialog::OnInitDialog() {
    NLX_ModelViewDialog::OnInitDialog();
    // The combo box and the bar must be attached before RefreshForCamera below, which reads and
    // fills the type list.
    NLX_AttachControl<NLX_ComboBoxEnum>(*this, kType, false);
    // The same range to which UpdateStatus clamps the progress.
    NLX_AttachControl<ProgressBar>(*this, kProgress)->setRange(0, 100);
    for (const Constraint& constraint : kConstraints) {
        Geometry::CConstraint parsed;
        parsed.ParseConstraint(constraint.expression);
        for (int id : constraint.ids) AddConstraint(id, parsed, this);
    }
    // With no camera this empties the type list, takes the check boxes from the settings and
    // disables the controls.
    RefreshForCamera(nullptr);
    AddToolTip(GetControl(kBuiltIn));
    return true;
}

NLX_Status NLX_InstallDialog::OnModelAttached(NLX_QuendrelModel* model) {
    NLX_Status status = NLX_ModelViewDialog::OnModelAttached(model);
    // The device events come through the base's sources.
    if (status == NLX_STATUS_OK)
        status = model->GetFileEventSource().AddSink(&GetModelView());
    // The panel is refreshed even if the base or the sink registration failed; that status is
    // still returned at the end.
    NLX_Camera* device = model->GetCamera();
    RefreshForCamera(device);
    // Only the kind of a suspended reservation can be taken back: asking for
    // the others would trace each refusal.
    NLX_DeviceRecord* record = Record(device);
    if (record != nullptr && record->IsSuspended()) {
        // The kind sits above the low 16 bits, next to the suspended flag, which is cleared first.
        // A remaining value of 0x00070000 gives kind 7.
        const auto kind =
            static_cast<int32_t>((record->reservation & ~NLX_RESERVATION_SUSPENDED) >> 16);
        NLX_FileTransferRecord transfer;
        // The status of the resumed transfer is shown only if the kind is known, the reservation
        // was granted and the dialog now really holds a nonzero one.
        if (std::find(std::begin(kTransferKinds), std::end(kTransferKinds), kind) !=
                std::end(kTransferKinds) &&
            ReserveDevice(std::span<const int32_t>(&kind, 1), transfer) == NLX_STATUS_OK &&
            GetReservation() != 0)
            UpdateStatus(transfer.status, transfer.state, transfer.progress2);
    }
    // RefreshForCamera has already set the button, but the reservation may have been taken back
    // since, so it is tested again.
    if (device != nullptr && GetController() != nullptr &&
        GetController()->IsDeviceReserved(device, false))
        EnableControlById(kInstall, false);
    return status;
}

NLX_Status NLX_InstallDialog::OnModelDetached(NLX_QuendrelModel* model) {
    // The sink is removed even if the base reports an error, and the first error is the one
    // returned.
    NLX_Status status = NLX_ModelViewDialog::OnModelDetached(model);
    const NLX_Status removed = model->GetFileEventSource().RemoveSink(&GetModelView());
    return status != NLX_STATUS_OK ? status : removed;
}

NLX_Status NLX_InstallDialog::OnCameraSettingEvent(NLX_ModelCameraSettingEvent& event) {
    // New versions or features can change what may be installed, so the whole panel is rebuilt.
    if (event.code == NLX_CAMERA_CODE_VERSIONS || event.code == NLX_CAMERA_CODE_FEATURES)
        RefreshForCamera(event.model != nullptr ? event.model->GetCamera() : nullptr);
    return NLX_STATUS_OK;
}

NLX_Status NLX_InstallDialog::OnSettingEvent(NLX_ModelSettingEvent& event) {
    if (event.setting == NLX_MODEL_SETTING_SELECTION)
        RefreshForCamera(event.model != nullptr ? event.model->GetCamera() : nullptr);
    return NLX_STATUS_OK;
}

// Rebuilds the panel for a camera or for none. The order matters: paths go into the record before
// the path is shown, and the check boxes and the selection are set before the enable states that
// read them.
void NLX_InstallDialog::RefreshForCamera(NLX_Camera* device) {
    NLX_DeviceRecord* record = Record(device);
    NLX_ComboBoxEnum& list = Types();
    const int selected = list.GetCurSel();
    // The type is remembered instead of the index, because the tables differ in length: index 3 is
    // the mainboard in one and doesn't exist in another.
    const int32_t remembered =
        selected >= 0 ? static_cast<int32_t>(list.GetItemData(selected)) : -1;
    // Selection changes caused by emptying or filling the list are ignored by OnCommand while this
    // is set.
    m_suppress = true;
    list.ResetContent();
    m_suppress = false;
    // Cleared first, so that a missing camera, record or feature leaves nothing to install.
    m_types = {};
    m_installable = false;
    m_mainboardCapable = false;

    NLX_SettingsQuendrel* settings = NLX_SettingsQuendrel::Instance();
    if (device != nullptr && record != nullptr && device->IsFeatureSupported(kFeatureInstall)) {
        m_installable = true;
        const int32_t model = device->GetCameraModel();
        if (const Family* family = FindFamily(model)) {
            m_types = family->types;
            m_mainboardCapable = family->mainboardCapable;
            // After this copy the other methods look up paths in the record alone and needn't know
            // the family's settings.
            if (settings != nullptr)
                for (const TypedKey& key : KeysOf(*family, false))
                    record->SetInstallFilePath(key.type, (settings->*key.key).value);
        } else {
            // m_installable stays true with an empty type list, so Install is then offered only
            // while the included software is chosen.
            NLX_LOG(NLX_LOG_ERROR, L"InstallDlg - Unhandled camera model %d", model);
        }
    }
    m_suppress = true;
    for (const NLX_InstallSoftwareType& row : m_types) {
        const int index = list.AddItem(row.name, row.type);
        if (row.type == remembered)
            list.SetCurSel(index);
    }
    // The earlier type isn't in this table, so the first row is taken.
    if (list.GetCurSel() < 0 && list.GetCount() > 0)
        list.SetCurSel(0);
    m_suppress = false;
    // This call has to come after the suppressed section, because it ends by setting the plain
    // flag m_suppress back to false.
    ShowPathOfSelectedType();

    const bool automatic = settings != nullptr && settings->installAuto.value != 0;
    if (settings != nullptr) {
        Control<ui::CheckBox>(kBuiltIn)->SetCheck(automatic ? ui::kChecked : ui::kUnchecked);
        Control<ui::CheckBox>(kMainboard)
            ->SetCheck(settings->installAutoMainboard.value != 0 ? ui::kChecked : ui::kUnchecked);
        Control<ui::CheckBox>(kForce)->SetCheck(
            settings->installAutoAllFiles.value != 0 ? ui::kChecked : ui::kUnchecked);
    }
    EnableControlById(kBuiltIn, m_installable);
    EnableControlById(kForce, m_installable);
    // The mainboard option belongs to the included software, so it also needs that choice, not
    // just a capable model.
    EnableControlById(kMainboard, m_installable && m_mainboardCapable && automatic);
    EnableFileControls(m_installable && !IsChecked(kBuiltIn));
    for (int id : kStatusControls) EnableControlById(id, m_installable);
    NLX_ModelController* controller = GetController();
    const bool reserved =
        controller != nullptr && device != nullptr && controller->IsDeviceReserved(device, false);
    // The included software needs no selected type; a file does.
    EnableControlById(kInstall, m_installable && !reserved && (automatic || list.GetCurSel() >= 0));
}

void NLX_InstallDialog::EnableFileControls(bool enable) {
    for (int id : kFileControls) EnableControlById(id, enable);
}

void NLX_InstallDialog::UpdateInstallButton() {
    NLX_Camera* device = Device();
    NLX_ModelController* controller = GetController();
    // A missing controller counts as reserved, which keeps the button off when nothing could carry
    // out the install.
    const bool reserved = controller == nullptr || controller->IsDeviceReserved(device, false);
    EnableControlById(kInstall, device != nullptr && !reserved &&
                                    (IsChecked(kBuiltIn) || Types().GetCurSel() >= 0));
}

// Without a record or a selection, or when the lookup fails, the field is emptied, so it never
// keeps the path of another type.
void NLX_InstallDialog::ShowPathOfSelectedType() {
    std::wstring path;
    NLX_DeviceRecord* record = Record(Device());
    const int selected = Types().GetCurSel();
    if (record != nullptr && selected >= 0) {
        const auto type = static_cast<int32_t>(Types().GetItemData(selected));
        if (record->GetInstallFilePath(type, path) != NLX_STATUS_OK)
            path.clear();
    }
    // Without this the new text would reach SelectTypeOfPath and could change the type just
    // selected, for example if two types share one path.
    m_suppress = true;
    SetControlText(kFile, path);
    m_suppress = false;
}

// Handles edits of the file field by looking for a type whose stored path is exactly the entered
// text, letter case included. The first match in the listed order wins; with no match the
// selection stays.
void NLX_InstallDialog::SelectTypeOfPath() {
    if (m_suppress)
        return;
    const std::wstring text = GetControlText(kFile);
    NLX_DeviceRecord* record = Record(Device());
    if (!text.empty() && record != nullptr) {
        for (int32_t type :
             {kTypeBootLoader, kTypeApplication, kTypeKernel, kTypeMainboard, kTypeFurtherImage}) {
            std::wstring path;
            if (record->GetInstallFilePath(type, path) != NLX_STATUS_OK || path.empty() ||
                path != text)
                continue;
            // The matching type may not be offered for this model; the index is then negative and
            // the selection is kept.
            const int index = Types().FindItemData(type);
            if (index >= 0) {
                // Otherwise the selection change would write the path back into the field being
                // edited.
                m_suppress = true;
                Types().SetCurSel(index);
                m_suppress = false;
            }
            break;
        }
    }
    UpdateInstallButton();
}

void NLX_InstallDialog::UpdateStatus(NLX_Status status, int32_t state, int32_t progress) {
    std::wstring text;
    // Idle and just started show the same neutral text; other states show the install text with
    // the state and, on failure, the status in brackets.
    if (state == kStateIdle || state == kStateStarted) {
        text = Text(kNone);
    } else {
        text = Text(kInstallingSoftware) + L": " + NLX_FileStateText(state);
        if (status != NLX_STATUS_OK)
            text += L" (" + NLX_GetStatusText(status) + L")";
    }
    SetControlText(kStatus, text);
    // QProgressBar ignores a value outside its range, so an unclamped 130 would leave the old
    // position standing; here it becomes 100, and -5 becomes 0.
    Control<ProgressBar>(kProgress)->setValue(std::clamp(progress, 0, 100));
}

NLX_Status NLX_InstallDialog::OnCameraFileStateEvent(NLX_ModelCameraFileStateEvent& event) {
    NLX_ModelController* controller = GetController();
    NLX_Camera* device = event.camera;
    if (controller == nullptr || device == nullptr)
        return NLX_STATUS_OK;
    // Events also arrive for transfers this dialog did not reserve. Only its own are reported in
    // full; of the others, the start alone resets the status line.
    if (controller->IsReservationValid(device, GetReservation())) {
        if (event.status != NLX_STATUS_OK) {
            std::wstring text;
            // The state is tested before the status range, so a failed UDP test names the port
            // whatever its status code. After that, 999 gives the download text, 1003 the
            // redundancy text and 1005 the commit text.
            if (event.state == kStateTestingUdp)
                text = FormatText(kDownloadError, FormatText(kUdpFailure, kTransferPort));
            else if (event.status < kFirstCommitStatus || event.status > kLastCommitStatus)
                text = FormatText(kDownloadError, NLX_GetStatusText(event.status));
            else if (event.status == kLowRedundancyStatus)
                text = Text(kLowRedundancy);
            else
                text = FormatText(kCommitFailed, NLX_GetStatusText(event.status));
            ShowBox(text, NLX_MB_OK | NLX_MB_ICONERROR);
        }
        UpdateStatus(event.status, event.state, event.progress2);
        // An error ends the transfer in any state, so the controller is told then as well as on
        // completion; the success box appears only without an error.
        if (event.state == kStateComplete || event.status != NLX_STATUS_OK) {
            controller->OnFileTransferState(device, event.status, &GetModelView(),
                                            GetReservation());
            if (event.status == NLX_STATUS_OK)
                ShowBox(Text(kDownloadDone), NLX_MB_OK | NLX_MB_ICONINFORMATION);
        }
    } else if (event.state == kStateStarted) {
        UpdateStatus(NLX_STATUS_OK, kStateIdle, 0);
    }
    // Runs for all transfers, own or not, and after the call above, which may have changed the
    // reservation.
    EnableControlById(kInstall, !controller->IsDeviceReserved(device, false));
    return NLX_STATUS_OK;
}

// Commands from the dialog's own controls count as handled even if the code is one it ignores;
// only other ids reach the base.
bool NLX_InstallDialog::OnCommand(int id, int code) {
    switch (id) {
        case kInstall:
            if (code == ui::code::kClicked)
                Install();
            return true;
        case kBrowse:
            if (code == ui::code::kClicked)
                Browse();
            return true;
        case kBuiltIn:
        case kMainboard:
        case kForce:
            if (code == ui::code::kClicked)
                OnCheck(id);
            return true;
        case kType:
            if (code == ui::code::kComboSelChange && !m_suppress) {
                ShowPathOfSelectedType();
                UpdateInstallButton();
            }
            return true;
        case kFile:
            if (code == ui::code::kEditChange)
                SelectTypeOfPath();
            return true;
        default:
            return NLX_ModelViewDialog::OnCommand(id, code);
    }
}

void NLX_InstallDialog::OnCheck(int id) {
    const int32_t checked = IsChecked(id) ? 1 : 0;
    if (NLX_SettingsQuendrel* settings = NLX_SettingsQuendrel::Instance()) {
        // An id other than the first two is taken as the force box, so the method may be called
        // for these three boxes only.
        NLX_SettingInt32& setting = id == kBuiltIn     ? settings->installAuto
                                    : id == kMainboard ? settings->installAutoMainboard
                                                       : settings->installAutoAllFiles;
        setting.value = checked;
        // The choice is stored at once, without waiting for an install.
        settings->Save();
    }
    if (id != kBuiltIn)
        return;
    // The mainboard option and the file controls exclude each other, as they belong to opposite
    // choices of the included-software box.
    EnableControlById(kMainboard, m_mainboardCapable && checked != 0);
    EnableFileControls(checked == 0);
    UpdateInstallButton();
}

void NLX_InstallDialog::Browse() {
    ui::FileDialogRequest request;
    const int selected = Types().GetCurSel();
    const auto type = selected >= 0 ? static_cast<int32_t>(Types().GetItemData(selected)) : -1;
    const auto row =
        std::find_if(m_types.begin(), m_types.end(),
                     [type](const NLX_InstallSoftwareType& t) { return t.type == type; });
    // Without a selection the type is -1, which matches no row, so the all-files filter is used.
    request.filter = row != m_types.end() ? std::wstring(row->filter) : Text(kAllFilesFilter);
    // The masks were written for names whatever their letter case.
    request.caseInsensitive = true;
    NLX_SettingsQuendrel* settings = NLX_SettingsQuendrel::Instance();
    // The folder used last comes first; if it is empty, the Firmware folder beneath the program
    // folder is proposed.
    if (settings != nullptr && !settings->lastInstallFolder.value.empty()) {
        request.folder = settings->lastInstallFolder.value;
    } else {
        NLX_FilePath firmware;
        firmware.SetToFile(NLX_FOLDER_PROGRAM, L"Firmware");
        request.folder = firmware;
    }
    if (!ui::GetFileDialogs().Run(request))
        return;
    const std::wstring& path = request.fileName;
    // The backslash is tried only if there is no forward slash. "/opt/fw/App.kvxsw" gives
    // "/opt/fw"; a bare name gives an empty folder, which leads back to the Firmware folder next
    // time.
    size_t cut = path.rfind(L'/');
    if (cut == std::wstring::npos)
        cut = path.rfind(L'\\');
    if (settings != nullptr)
        settings->lastInstallFolder.value =
            cut == std::wstring::npos ? std::wstring() : path.substr(0, cut);
    // m_suppress is not set here on purpose of the edit path: a reported change is handled as
    // typed text and may select the matching type.
    SetControlText(kFile, path);
}

void NLX_InstallDialog::Install() {
    NLX_Camera* device = Device();
    NLX_ModelController* controller = GetController();
    if (device == nullptr || controller == nullptr)
        return;
    const int selected = Types().GetCurSel();
    const auto type = selected >= 0 ? static_cast<int32_t>(Types().GetItemData(selected)) : -1;
    // A box counts only if it is enabled too, since a disabled one can still show a check, such as
    // the mainboard box on a model that isn't mainboard capable.
    auto flag = [this](int id) { return IsChecked(id) && IsControlEnabled(id); };
    const bool builtIn = flag(kBuiltIn);
    NLX_SoftwareInstallRequest request;
    if (builtIn)
        request.UseBuiltInSoftware(flag(kMainboard));
    else
        request.UseFile(GetControlText(kFile), type);
    request.SetOption(flag(kForce));
    // The request goes out under the reservation the dialog already holds, if any; progress comes
    // back through OnCameraFileStateEvent.
    const NLX_Status status =
        controller->InstallSoftware(device, request, &GetModelView(), GetReservation());
    if (status != NLX_STATUS_OK) {
        NLX_TRACE(status);
    } else if (!builtIn) {
        // The reverse of the copy in RefreshForCamera: the paths the record now holds go back to
        // the settings. The included software uses no path, so it skips this.
        NLX_DeviceRecord* record = Record(device);
        NLX_SettingsQuendrel* settings = NLX_SettingsQuendrel::Instance();
        const Family* family = FindFamily(device->GetCameraModel());
        if (record != nullptr && settings != nullptr && family != nullptr) {
            for (const TypedKey& key : KeysOf(*family, true))
                record->GetInstallFilePath(key.type, (settings->*key.key).value);
            settings->Save();
        }
    }
    // Done after success and failure alike, because the request may have changed the device's
    // reservation.
    UpdateInstallButton();
}
