#include "quendrel/dialogs/setup/ConfigureAccessControlDialog.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QScrollBar>
#include <algorithm>
#include <cwchar>

#include "camera/Camera.h"
#include "comms/Url.h"
#include "core/Address.h"
#include "core/Format.h"
#include "core/SourceFile.h"
#include "core/StringConvert.h"
#include "core/UIServices.h"
#include "core/UserTexts.h"
#include "deviceprops/DeviceProperties.h"
#include "deviceprops/DevicePropertiesAccessControl.h"
#include "deviceprops/DevicePropertiesUsers.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/MessageBox.h"
#include "quendrel/dialogs/tasks/SetFieldRows.h"
#include "quendrel/panels/EditorHelp.h"
#include "quendrel/uiframework/ListCtrlEdit.h"
#include "quendrel/uiframework/ModelViewComboBox.h"
#include "quendrel/uiframework/ModelViewControls.h"

namespace {

using Dialog = NLX_ConfigureAccessControlDialog;
using ui::ControlKind;
namespace style = ui::style;

constexpr wchar_t kMaskChar = L'\u25CF';
const std::wstring kMask(8, kMaskChar);
constexpr wchar_t kNewUserText[] = L"Click here to add a new user";
constexpr wchar_t kUnknownText[] = L"Unknown";
constexpr int32_t kPlaceholder = -1;
constexpr int32_t kTacacsPort = 49;
constexpr int32_t kRadiusPort = 1812;

constexpr NLX_ValueText kProtocols[] = {{NLX_EXT_AUTH_TACACS, L"TACACS+"},
                                        {NLX_EXT_AUTH_RADIUS, L"RADIUS"}};
constexpr NLX_ValueText kTacacsTypes[] = {{NLX_TACACS_AUTH_ASCII, L"ASCII Login"},
                                          {NLX_TACACS_AUTH_MSCHAPV1, L"MS-CHAPv1"}};
constexpr NLX_ValueText kRadiusTypes[] = {{NLX_RADIUS_AUTH_USERPASS, L"User-Password"},
                                          {NLX_RADIUS_AUTH_CHAP, L"CHAP"}};
// Offered in this order; level 0 is shown but never offered.
constexpr NLX_ValueText kLevels[] = {{NLX_ACCESS_ADMINISTRATOR, L"Administrator"},
                                     {NLX_ACCESS_OPERATOR, L"Operator"},
                                     {NLX_ACCESS_USER, L"User"}};

constexpr ui::ControlTemplate kControls[] = {
    {Dialog::kEnable, ControlKind::CheckBox, L"&Enable Access Control", 0, 0, 0},
    {Dialog::kRealmLabel, ControlKind::StaticText, L"Authorization &Realm:", 0, 0, 1},
    {Dialog::kRealm, ControlKind::Edit, L"", 0, 0, 1},
    {Dialog::kDeviceName, ControlKind::PushButton, L"&...", 0, 0, 1},
    {Dialog::kAnonSnapshot, ControlKind::CheckBox, L"Allow Anonymous &Snapshot Retrieval", 0, 0, 2},
    {Dialog::kAnonRtsp, ControlKind::CheckBox, L"Allow Anonymous RTSP Ser&ver Access", 0, 0, 3},
    {Dialog::kPolicyLabel, ControlKind::StaticText, L"Passwor&d Policy:", 0, 0, 4},
    {Dialog::kPolicy, ControlKind::DropList, nullptr, 0, 0, 4},
    {Dialog::kRules, ControlKind::Edit, L"", style::kReadOnly, 0, 5},
    {Dialog::kUsersLabel, ControlKind::StaticText, L"&Users:", 0, 0, 6},
    {Dialog::kUsers, ControlKind::ReportList, nullptr, 0, 0, 7},
    {Dialog::kExtAuth, ControlKind::CheckBox,
     L"Use Ex&ternal AAA (authentication, authorization and accounting) Server", 0, 0, 8},
    {Dialog::kProtocolLabel, ControlKind::StaticText, L"AAA Protoco&l:", 0, 0, 9},
    {Dialog::kProtocol, ControlKind::DropList, nullptr, 0, 0, 9},
    {Dialog::kServerLabel, ControlKind::StaticText, L"Server &Address:", 0, 0, 10},
    {Dialog::kServer, ControlKind::Edit, L"", 0, 0, 10},
    {Dialog::kPortLabel, ControlKind::StaticText, L"Server &Port:", 0, 0, 11},
    {Dialog::kPort, ControlKind::Edit, L"", 0, 0, 11},
    {Dialog::kTimeoutLabel, ControlKind::StaticText, L"Server Time&out (milliseconds):", 0, 0, 12},
    {Dialog::kTimeout, ControlKind::Edit, L"", 0, 0, 12},
    {Dialog::kKeyLabel, ControlKind::StaticText, L"S&hared Key:", 0, 0, 13},
    {Dialog::kKey, ControlKind::Edit, L"", style::kPassword, 0, 13},
    {Dialog::kAuthTypeLabel, ControlKind::StaticText, L"Authentication &Mode:", 0, 0, 14},
    {Dialog::kAuthType, ControlKind::DropList, nullptr, 0, 0, 14},
    {NLX_IDOK, ControlKind::PushButton, L"OK", style::kDefault, 0, 15},
    {NLX_IDCANCEL, ControlKind::PushButton, L"Cancel", 0, 0, 15},
};

constexpr ui::DialogTemplate kTemplate{L"Access Control", kControls, 300, 0};

constexpr int kAaaControls[] = {
    Dialog::kProtocolLabel, Dialog::kProtocol, Dialog::kServerLabel,   Dialog::kServer,
    Dialog::kPortLabel,     Dialog::kPort,     Dialog::kTimeoutLabel,  Dialog::kTimeout,
    Dialog::kKeyLabel,      Dialog::kKey,      Dialog::kAuthTypeLabel, Dialog::kAuthType,
};

std::wstring LoadText(int32_t id) {
    std::wstring text;
    NLX_LoadStringResource(id, text);
    return text;
}

std::wstring Trimmed(std::wstring text) {
    NLX_TrimWhitespace(text);
    return text;
}

// Text outside 7-bit ASCII is refused here, before the conversion, which
// would trace the refusal as a fault.
bool ToAscii(const std::wstring& text, std::string& ascii) {
    ascii.clear();
    if (std::any_of(text.begin(), text.end(), [](wchar_t c) { return c < 0 || c > 0x7F; }))
        return false;
    return NLX_WideToAscii(text, ascii, NLX_CONVERT_FAIL) == NLX_STATUS_OK;
}

std::wstring LevelText(NLX_AccessLevel level) {
    if (level == NLX_ACCESS_ANONYMOUS)
        return L"Anonymous";
    for (const NLX_ValueText& entry : kLevels)
        if (entry.value == level)
            return entry.text;
    return NLX_Format(L"Unknown Access level: %d", level);
}

bool IsChecked(const ui::Window& window, int id) {
    auto* box = window.Control<ui::CheckBox>(id);
    return box != nullptr && box->GetCheck() == ui::kChecked;
}

void SetChecked(ui::Window& window, int id, bool on) {
    if (auto* box = window.Control<ui::CheckBox>(id))
        box->SetCheck(on ? ui::kChecked : ui::kUnchecked);
}

bool IsMask(const std::wstring& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](wchar_t c) { return c == kMaskChar; });
}

// Rejects the edit with the error beep.
bool Refused() {
    ui::GetDesktop().Beep();
    return false;
}

}  // namespace

NLX_EditUser::NLX_EditUser(const NLX_User* source) {
    if (source == nullptr)
        return;
    NLX_User::operator=(*source);
    nameAtPasswordTime = GetUserName();
}

bool NLX_EditUser::IsPasswordValid(const std::wstring& realm) const {
    return realmAtPasswordTime == realm && nameAtPasswordTime == GetUserName() &&
           !GetPasswords().empty();
}

NLX_ConfigureAccessControlDialog::NLX_ConfigureAccessControlDialog(QWidget* parent)
    : ui::Dialog(kTemplate, parent) {}

NLX_ConfigureAccessControlDialog::~NLX_ConfigureAccessControlDialog() {
    NLX_SecureClearString(m_sharedKey);
}

void NLX_ConfigureAccessControlDialog::SetAuthRealm(const std::string& realm) {
    NLX_AsciiToWide(realm, m_realm, NLX_CONVERT_REPLACE);
    for (auto& user : m_users) user->realmAtPasswordTime = m_realm;
}

std::string NLX_ConfigureAccessControlDialog::GetAuthRealm() const {
    std::string realm;
    NLX_WideToAscii(m_realm, realm, NLX_CONVERT_REPLACE);
    return realm;
}

void NLX_ConfigureAccessControlDialog::SetPasswordPolicies(
    const std::wstring& activeId, const NLX_DevicePropertiesPasswordPolicy& group) {
    m_activePolicyId = activeId;
    m_selectedPolicyId = activeId;
    m_policies.clear();
    m_policies.push_back({L"", LoadText(393), L"No password restrictions", {}});
    m_policies.push_back(
        {group.GetId(), group.GetName(), group.GetPolicy().DescribeRules(), group.GetPolicy()});
}

void NLX_ConfigureAccessControlDialog::SetUsers(const NLX_DevicePropertiesUsers& users) {
    m_users.clear();
    for (const auto& user : users.GetUsers()) {
        auto copy = std::unique_ptr<NLX_EditUser>(new (std::nothrow) NLX_EditUser(user.get()));
        if (copy == nullptr) {
            NLX_TRACE(NLX_STATUS_MALLOC_FAILED);
            return;
        }
        copy->realmAtPasswordTime = m_realm;
        m_users.push_back(std::move(copy));
    }
}

bool NLX_ConfigureAccessControlDialog::OnInitDialog() {
    m_palette = std::make_unique<QPalette>(palette());
    SetChecked(*this, kEnable, m_enabled);
    if (!m_realm.empty())
        SetControlText(kRealm, m_realm);
    SetChecked(*this, kAnonSnapshot, m_anonSnapshot);
    SetChecked(*this, kAnonRtsp, m_anonRtsp);
    if (auto* list = NLX_AttachControl<NLX_ComboBoxEnum>(*this, kPolicy, false)) {
        for (size_t i = 0; i < m_policies.size(); ++i)
            list->AddItem(m_policies[i].name, static_cast<int32_t>(i));
        list->SetCurSel(ui::kNoItem);
        for (size_t i = 0; i < m_policies.size(); ++i)
            if (m_policies[i].id == m_selectedPolicyId) {
                list->SetCurSel(static_cast<int>(i));
                break;
            }
    }
    ShowRules();
    InitUsersList();

    SetChecked(*this, kExtAuth, m_extAuth);
    if (auto* list = NLX_AttachControl<NLX_ComboBoxEnum>(*this, kProtocol, false)) {
        list->AddItemsWithPlaceholder(kProtocols, 0);
        list->SetCurSel(ui::kNoItem);
        list->SelectValue(m_protocol);
    }
    NLX_AttachControl<NLX_ComboBoxEnum>(*this, kAuthType, false);
    SetControlText(kPort, std::to_wstring(m_port));
    ProtocolChanged();
    SetControlText(kServer, m_server);
    SetControlText(kPort, std::to_wstring(m_port));
    SetControlText(kTimeout, std::to_wstring(m_timeout));
    SetControlText(kKey, m_sharedKey);
    AuthTypeChanged();

    ApplyEnabling();
    Validate();
    return ui::Dialog::OnInitDialog();
}

void NLX_ConfigureAccessControlDialog::InitUsersList() {
    m_list = NLX_AttachControl<NLX_ListCtrlEdit>(*this, kUsers);
    if (m_list == nullptr)
        return;
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setStyleSheet(QStringLiteral("QTreeView::item { height: 16px; }"));
    // The viewport has no size before the first show; the frame has.
    const int width =
        m_list->contentsRect().width() - m_list->verticalScrollBar()->sizeHint().width();
    m_list->InsertColumn(kNameColumn, L"User Name", width / 3);
    m_list->InsertColumn(kPasswordColumn, L"Password", width / 3);
    m_list->InsertColumn(kLevelColumn, L"Access Level", width / 3);
    m_list->SetColumnEditor(kNameColumn, NLX_LIST_EDIT_TEXT);
    m_list->SetColumnEditor(kPasswordColumn, NLX_LIST_EDIT_PASSWORD);
    m_list->SetColumnEditor(kLevelColumn, NLX_LIST_EDIT_COMBO);
    for (size_t i = 0; i < m_users.size(); ++i) AddUserRow(static_cast<int>(i), *m_users[i]);
    NLX_ListChoices levels;
    for (const NLX_ValueText& level : kLevels) levels.push_back({level.text, level.value});
    m_list->SetComboChoices(levels);
    AddNewUserRow();
    m_list->SelectItem(0);
    m_list->setCurrentItem(m_list->topLevelItem(0));
    m_list->installEventFilter(this);
}

void NLX_ConfigureAccessControlDialog::AddUserRow(int row, NLX_EditUser& user) {
    m_list->InsertItem(row, user.GetUserNameWide());
    m_list->SetItemData(row, reinterpret_cast<intptr_t>(&user));
    m_list->SetCellText(kPasswordColumn, row, kMask);
    m_list->SetCellText(kLevelColumn, row, LevelText(user.GetAccessLevel()));
}

void NLX_ConfigureAccessControlDialog::AddNewUserRow() {
    const int row = m_list->GetItemCount();
    m_list->InsertItem(row, kNewUserText);
    m_list->SetItemData(row, 0);
    m_list->SetCellEditor(kPasswordColumn, row, NLX_LIST_EDIT_NONE);
    m_list->SetCellEditor(kLevelColumn, row, NLX_LIST_EDIT_NONE);
}

NLX_EditUser* NLX_ConfigureAccessControlDialog::UserAt(int row) const {
    return m_list ? reinterpret_cast<NLX_EditUser*>(m_list->GetItemData(row)) : nullptr;
}

void NLX_ConfigureAccessControlDialog::ApplyEnabling() {
    const bool enabled = IsChecked(*this, kEnable);
    for (int id : {kRealmLabel, kRealm, kDeviceName, kAnonSnapshot, kAnonRtsp, kPolicyLabel,
                   kPolicy, kUsersLabel, kUsers, kExtAuth})
        EnableControl(id, enabled);
    const bool aaa = enabled && IsChecked(*this, kExtAuth);
    for (int id : kAaaControls) EnableControl(id, aaa);
}

void NLX_ConfigureAccessControlDialog::ShowRules() {
    auto* list = Control<NLX_ComboBoxEnum>(kPolicy);
    const int32_t index = list ? list->GetSelectedValue() : -1;
    const bool valid = index >= 0 && static_cast<size_t>(index) < m_policies.size();
    SetControlText(kRules, valid ? m_policies[static_cast<size_t>(index)].rulesText
                                 : std::wstring(L"Not available"));
}

void NLX_ConfigureAccessControlDialog::ProtocolChanged() {
    auto* protocols = Control<NLX_ComboBoxEnum>(kProtocol);
    auto* types = Control<NLX_ComboBoxEnum>(kAuthType);
    if (protocols == nullptr || types == nullptr)
        return;
    if (protocols->GetSelectedValue() != kPlaceholder)
        protocols->RemovePlaceholder(kPlaceholder);
    types->ResetContent();
    m_protocol = protocols->GetSelectedValue();
    if (m_protocol == NLX_EXT_AUTH_TACACS) {
        types->AddItemsWithPlaceholder(kTacacsTypes, 0);
        types->SetCurSel(ui::kNoItem);
        types->SelectValue(m_tacacsType, kPlaceholder, kUnknownText);
    } else if (m_protocol == NLX_EXT_AUTH_RADIUS) {
        types->AddItemsWithPlaceholder(kRadiusTypes, 0);
        types->SetCurSel(ui::kNoItem);
        types->SelectValue(m_radiusType, kPlaceholder, kUnknownText);
    } else {
        return;
    }
    const long port = std::wcstol(GetControlText(kPort).c_str(), nullptr, 10);
    if (m_protocol == NLX_EXT_AUTH_TACACS && port == kRadiusPort)
        m_port = kTacacsPort;
    else if (m_protocol == NLX_EXT_AUTH_RADIUS && port == kTacacsPort)
        m_port = kRadiusPort;
    else
        return;
    SetControlText(kPort, std::to_wstring(m_port));
}

void NLX_ConfigureAccessControlDialog::AuthTypeChanged() {
    auto* types = Control<NLX_ComboBoxEnum>(kAuthType);
    auto* protocols = Control<NLX_ComboBoxEnum>(kProtocol);
    if (types == nullptr || protocols == nullptr || types->GetCurSel() < 0)
        return;
    const int32_t type = types->GetSelectedValue();
    const int32_t protocol = protocols->GetSelectedValue();
    if (type == kPlaceholder)
        return;
    if (protocol == NLX_EXT_AUTH_TACACS)
        m_tacacsType = type;
    else if (protocol == NLX_EXT_AUTH_RADIUS)
        m_radiusType = type;
    else
        return;
    types->RemovePlaceholder(kPlaceholder);
}

bool NLX_ConfigureAccessControlDialog::ReadRealm(std::wstring& realm, std::string& ascii) const {
    realm = Trimmed(GetControlText(kRealm));
    return !realm.empty() && ToAscii(realm, ascii);
}

void NLX_ConfigureAccessControlDialog::Validate() {
    const bool wasPasswords = m_passwordsInvalid;
    const bool wasRealm = m_realmInvalid;
    m_passwordsInvalid = false;
    std::wstring realm = Trimmed(GetControlText(kRealm));
    std::string ascii;
    const bool narrowed = ToAscii(realm, ascii);
    m_realmInvalid = (IsChecked(*this, kEnable) && realm.empty()) || (!realm.empty() && !narrowed);
    if (!narrowed)
        ascii.clear();
    for (int row = 0; m_list != nullptr && row < m_list->GetItemCount(); ++row) {
        const NLX_EditUser* user = UserAt(row);
        if (user == nullptr)
            continue;
        if (!ascii.empty() && user->IsPasswordValid(realm)) {
            m_list->RemoveCellColor(kPasswordColumn, row);
        } else {
            m_list->SetCellColor(kPasswordColumn, row, kRed);
            m_passwordsInvalid = true;
        }
    }
    if (m_list != nullptr)
        m_list->viewport()->update();
    if (wasPasswords || m_passwordsInvalid) {
        m_usersTip = m_passwordsInvalid ? LoadText(456) : std::wstring();
        Colour(kUsersLabel, m_passwordsInvalid);
    }
    if (wasRealm || m_realmInvalid) {
        m_realmTip = m_realmInvalid ? LoadText(452) : std::wstring();
        Colour(kRealmLabel, m_realmInvalid);
        Colour(kRealm, m_realmInvalid);
    }
}

void NLX_ConfigureAccessControlDialog::Colour(int id, bool red) {
    QWidget* control = GetControl(id);
    if (control == nullptr || m_palette == nullptr)
        return;
    QPalette colours = *m_palette;
    if (red) {
        colours.setColor(QPalette::WindowText, QColor(255, 0, 0));
        colours.setColor(QPalette::Text, QColor(255, 0, 0));
    }
    control->setPalette(colours);
    control->update();
}

bool NLX_ConfigureAccessControlDialog::OnToolTipText(int id, std::wstring& text) {
    if ((id == kUsersLabel || id == kUsers) && m_passwordsInvalid)
        text = m_usersTip.substr(0, 1023);
    else if ((id == kRealmLabel || id == kRealm) && m_realmInvalid)
        text = m_realmTip.substr(0, 1023);
    else
        return false;
    return true;
}

bool NLX_ConfigureAccessControlDialog::OnCommand(int id, int code) {
    if (code == ui::code::kClicked && (id == kEnable || id == kExtAuth)) {
        ApplyEnabling();
        if (id == kEnable)
            Validate();
        return true;
    }
    if (id == kRealm && code == ui::code::kEditChange) {
        Validate();
        return true;
    }
    if (code == ui::code::kComboSelChange) {
        if (id == kPolicy)
            ShowRules();
        else if (id == kProtocol)
            ProtocolChanged();
        else if (id == kAuthType)
            AuthTypeChanged();
        else
            return ui::Dialog::OnCommand(id, code);
        return true;
    }
    if (id == kDeviceName && code == ui::code::kClicked) {
        const NLX_DeviceProperties* properties =
            m_camera ? m_camera->GetDeviceProperties() : nullptr;
        if (properties != nullptr) {
            SetControlText(kRealm, Trimmed(properties->GetDeviceName()));
            Validate();
        }
        return true;
    }
    return ui::Dialog::OnCommand(id, code);
}

void NLX_ConfigureAccessControlDialog::StartEdit(int column, int row) {
    if (m_list == nullptr || row < 0 || row >= m_list->GetItemCount())
        return;
    NLX_EditUser* user = UserAt(row);
    if (user == nullptr && column != kNameColumn)
        return;
    std::wstring realm;
    std::string ascii;
    if (!ReadRealm(realm, ascii))
        return;
    const wchar_t* start = nullptr;
    if (user == nullptr || (column == kPasswordColumn && user->GetPasswords().empty()))
        start = L"";
    if (m_list->BeginEdit(column, row, start) != NLX_STATUS_OK)
        return;
    m_editRow = row;
    m_editColumn = column;
    WatchEditors();
}

void NLX_ConfigureAccessControlDialog::WatchEditors() {
    if (QLineEdit* edit = m_list->EditBox())
        edit->installEventFilter(this);
    if (NLX_ModelViewComboBox* combo = m_list->ComboBox()) {
        combo->installEventFilter(this);
        if (combo->lineEdit() != nullptr)
            combo->lineEdit()->installEventFilter(this);
    }
}

bool NLX_ConfigureAccessControlDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && m_list != nullptr) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget == m_list || m_list->IsEditorWindow(widget) ||
            (widget != nullptr && m_list->IsEditorWindow(widget->parentWidget()))) {
            if (ListKey(static_cast<QKeyEvent*>(event)->key()))
                return true;
        }
    }
    return ui::Dialog::eventFilter(watched, event);
}

bool NLX_ConfigureAccessControlDialog::ListKey(int key) {
    const int selected = std::max(m_list->GetNextSelected(), 0);
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (!m_list->IsEditing()) {
            if (m_list->hasFocus())
                StartEdit(kNameColumn, selected);
            return true;
        }
        const int row = m_editRow;
        const int column = m_editColumn;
        m_rowRemoved = false;
        if (m_list->EndEdit(true, true) != NLX_STATUS_OK || m_rowRemoved)
            return true;
        const bool user = UserAt(row) != nullptr;
        if (user && column + 1 <= kLevelColumn)
            StartEdit(column + 1, row);
        else
            StartEdit(kNameColumn, row + 1);
        return true;
    }
    if (key == Qt::Key_Escape && m_list->IsEditing()) {
        m_list->CancelEdit(true);
        // A password typed and dropped stays in no editor.
        if (QLineEdit* edit = m_list->EditBox())
            edit->clear();
        return true;
    }
    if (key == Qt::Key_F2) {
        StartEdit(kNameColumn, selected);
        return true;
    }
    return false;
}

intptr_t NLX_ConfigureAccessControlDialog::OnNotify(int id, int code, ui::NotifyRecord& record) {
    if (id != kUsers || m_list == nullptr)
        return ui::Dialog::OnNotify(id, code, record);
    if (code == ui::code::kListEditEnd)
        return EditEnded(static_cast<const NLX_ListEditNotify&>(record)) ? 0 : 1;
    if (code == ui::code::kClick) {
        const auto& click = static_cast<const ui::ListNotify&>(record);
        if (click.item >= 0 && m_list->GetColumnEditor(click.subItem) != NLX_LIST_EDIT_NONE)
            StartEdit(click.subItem, click.item);
    }
    return 0;
}

bool NLX_ConfigureAccessControlDialog::EditEnded(const NLX_ListEditNotify& edit) {
    std::wstring realm = Trimmed(GetControlText(kRealm));
    const std::wstring text = edit.text ? *edit.text : std::wstring();
    if (realm.empty())
        return Refused();
    if (edit.column == kNameColumn)
        return NameEdited(edit.row, text, realm);
    if (edit.column == kPasswordColumn) {
        // The list's own copy of the typed text goes with ours.
        const bool accepted = PasswordEdited(edit.row, text);
        if (edit.text != nullptr)
            NLX_SecureClearString(*const_cast<std::wstring*>(edit.text));
        return accepted;
    }
    if (edit.column == kLevelColumn)
        return LevelEdited(edit.row, edit.value, text);
    return true;
}

bool NLX_ConfigureAccessControlDialog::NameEdited(int row, const std::wstring& text,
                                                  const std::wstring& realm) {
    std::string name;
    if (!ToAscii(text, name))
        return Refused();
    NLX_EditUser* user = UserAt(row);
    for (const auto& other : m_users)
        if (other.get() != user && !name.empty() && other->GetUserName() == name)
            return Refused();
    const bool lastRow = row == m_list->GetItemCount() - 1;
    if (user == nullptr && !lastRow) {
        NLX_TRACE(NLX_STATUS_UNEXPECTED_NULL_POINTER);
        return true;
    }
    if (name.empty()) {
        if (user == nullptr)
            return true;
        m_list->DeleteItem(row);
        m_rowRemoved = true;
        m_list->SelectItem(std::min(row, m_list->GetItemCount() - 1));
        std::erase_if(m_users, [user](const auto& held) { return held.get() == user; });
        Validate();
        return true;
    }
    if (user == nullptr) {
        auto made = std::unique_ptr<NLX_EditUser>(new (std::nothrow) NLX_EditUser());
        if (made == nullptr) {
            NLX_TRACE(NLX_STATUS_MALLOC_FAILED);
            return true;
        }
        made->realmAtPasswordTime = realm;
        made->nameAtPasswordTime = name;
        user = made.get();
        m_users.push_back(std::move(made));
        m_list->SetItemData(row, reinterpret_cast<intptr_t>(user));
        m_list->SetCellEditor(kPasswordColumn, row, NLX_LIST_EDIT_PASSWORD);
        m_list->SetCellEditor(kLevelColumn, row, NLX_LIST_EDIT_COMBO);
        m_list->SetCellText(kPasswordColumn, row, kMask);
        m_list->SetCellColor(kPasswordColumn, row, kRed);
        m_list->SetCellText(kLevelColumn, row, LevelText(user->GetAccessLevel()));
        AddNewUserRow();
    }
    if (user->GetUserName() != name) {
        user->SetUserName(name);
        m_list->SetCellText(kNameColumn, row, text);
        Validate();
    }
    return true;
}

bool NLX_ConfigureAccessControlDialog::PasswordEdited(int row, const std::wstring& text) {
    NLX_EditUser* user = UserAt(row);
    if (user == nullptr) {
        NLX_TRACE(NLX_STATUS_UNEXPECTED_NULL_POINTER);
        return true;
    }
    if (IsMask(text))
        return true;
    std::wstring policyId = m_activePolicyId;
    if (policyId.empty()) {
        auto* list = Control<NLX_ComboBoxEnum>(kPolicy);
        const int32_t index = list ? list->GetSelectedValue() : -1;
        if (index >= 0 && static_cast<size_t>(index) < m_policies.size())
            policyId = m_policies[static_cast<size_t>(index)].id;
    }
    if (!policyId.empty()) {
        for (const NLX_PasswordPolicyChoice& choice : m_policies) {
            if (choice.id != policyId)
                continue;
            if (!choice.rules.IsPasswordAllowed(text))
                return Refused();
            break;
        }
    }
    NLX_SecretBytes password;
    std::wstring realm;
    NLX_CredentialsContext context;
    if (!ToAscii(text, password.bytes) || !ReadRealm(realm, context.text) || m_camera == nullptr ||
        m_camera->GetDeviceGuid(context.guid) != NLX_STATUS_OK ||
        user->SetPassword(password.bytes, context) != NLX_STATUS_OK)
        return Refused();
    user->realmAtPasswordTime = realm;
    user->nameAtPasswordTime = user->GetUserName();
    m_list->SetCellText(kPasswordColumn, row, kMask);
    if (QLineEdit* edit = m_list->EditBox())
        edit->clear();
    Validate();
    return true;
}

bool NLX_ConfigureAccessControlDialog::LevelEdited(int row, int32_t level,
                                                   const std::wstring& text) {
    NLX_EditUser* user = UserAt(row);
    if (user == nullptr) {
        NLX_TRACE(NLX_STATUS_UNEXPECTED_NULL_POINTER);
        return true;
    }
    if (level < NLX_ACCESS_ANONYMOUS || level > NLX_ACCESS_ADMINISTRATOR)
        return Refused();
    user->SetAccessLevel(level);
    m_list->SetCellText(kLevelColumn, row, text);
    Validate();
    return true;
}

void NLX_ConfigureAccessControlDialog::Refuse(int32_t stringId, int control) {
    ui::GetMessageBoxes().Show(LoadText(stringId), kTemplate.caption, NLX_MB_OK);
    FocusControl(control);
}

void NLX_ConfigureAccessControlDialog::OnOK() {
    m_enabled = IsChecked(*this, kEnable);
    const std::wstring realm = Trimmed(GetControlText(kRealm));
    std::string ascii;
    if (!ToAscii(realm, ascii))
        return Refuse(452, kRealm);
    if (m_enabled && ascii.empty())
        return Refuse(452, kRealm);
    if (m_enabled && m_users.empty())
        return Refuse(690, kRealm);
    auto* policies = Control<NLX_ComboBoxEnum>(kPolicy);
    const int32_t index = policies ? policies->GetSelectedValue() : -1;
    if (index >= 0 && static_cast<size_t>(index) < m_policies.size())
        m_selectedPolicyId = m_policies[static_cast<size_t>(index)].id;
    if ((m_enabled || !m_users.empty()) && !m_activePolicyId.empty() &&
        m_selectedPolicyId != m_activePolicyId)
        return Refuse(45, kPolicy);
    if (m_passwordsInvalid)
        return Refuse(456, kUsers);
    m_realm = realm;
    m_anonSnapshot = IsChecked(*this, kAnonSnapshot);
    m_anonRtsp = IsChecked(*this, kAnonRtsp);
    m_extAuth = IsChecked(*this, kExtAuth);
    if (m_extAuth) {
        const std::wstring server = Trimmed(GetControlText(kServer));
        if (server.empty() || NLX_CheckOptionalIpv4Text(server) != NLX_STATUS_OK)
            return Refuse(691, kServer);
        m_server = server;
        const uint32_t port = NLX_UnsignedOfText(GetControlText(kPort));
        if (port < 1 || port > 65535)
            return Refuse(695, kPort);
        m_port = static_cast<int32_t>(port);
        const uint32_t timeout = NLX_UnsignedOfText(GetControlText(kTimeout));
        if (timeout < 1 || timeout > 5000)
            return Refuse(692, kTimeout);
        m_timeout = timeout;
        std::wstring key = GetControlText(kKey);
        std::string keyAscii;
        const bool keyValid = !key.empty() && ToAscii(key, keyAscii);
        NLX_SecureClearString(keyAscii);
        if (!keyValid) {
            NLX_SecureClearString(key);
            return Refuse(693, kKey);
        }
        NLX_SecureClearString(m_sharedKey);
        m_sharedKey = std::move(key);
        auto* types = Control<NLX_ComboBoxEnum>(kAuthType);
        const int32_t type = types ? types->GetSelectedValue() : -1;
        if (m_protocol == NLX_EXT_AUTH_TACACS || m_protocol == NLX_EXT_AUTH_RADIUS) {
            (m_protocol == NLX_EXT_AUTH_TACACS ? m_tacacsType : m_radiusType) = type;
            if (type == -1)
                return Refuse(694, kAuthType);
        }
    }
    EndDialog(NLX_IDOK);
}

bool NLX_ConfigureAccessControlDialog::OnHelp(const ui::HelpRequest&) {
    return NLX_ShowEditorHelp(L"dialog_accesscontrol.htm");
}

NLX_Status NLX_FillAccessControlDialog(NLX_Camera& camera,
                                       NLX_ConfigureAccessControlDialog& dialog) {
    NLX_DeviceProperties* properties = camera.GetDeviceProperties();
    if (properties == nullptr)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    if (properties->GetAccessControl() == nullptr) {
        const NLX_Status status = properties->ResetAccessControl();
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    NLX_DevicePropertiesAccessControl* group = properties->GetAccessControl();
    if (group == nullptr)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    if (group->GetUsers() == nullptr) {
        const NLX_Status status = group->ResetUsers();
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    if (group->GetUsers() == nullptr)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    dialog.SetCamera(&camera);
    dialog.SetEnabled(group->GetEnabled());
    dialog.SetAuthRealm(group->GetAuthRealm());
    dialog.SetAllowAnonymousSnapshot(group->GetAnonSnapshot());
    dialog.SetAllowAnonymousRtsp(group->GetAnonRtsp());
    dialog.SetPasswordPolicies(group->GetPasswordPolicyId(), group->GetPasswordPolicy());
    dialog.SetUsers(*group->GetUsers());
    dialog.SetExternalAuthEnabled(group->GetExtAuthEnabled());
    dialog.SetExternalAuthProtocol(group->GetExtAuthProtocol());
    dialog.SetExternalAuthServer(group->GetExtAuthServer());
    dialog.SetExternalAuthPort(group->GetExtAuthPort());
    dialog.SetExternalAuthTimeout(group->GetExtAuthTimeout());
    dialog.SetExternalAuthSharedKey(group->GetExtAuthSharedKey());
    dialog.SetTacacsAuthenType(group->GetTacacsAuthenType());
    dialog.SetRadiusAuthenType(group->GetRadiusAuthenType());
    return NLX_STATUS_OK;
}

NLX_Status NLX_WriteAccessControl(const NLX_ConfigureAccessControlDialog& dialog,
                                  NLX_Camera& camera) {
    NLX_DeviceProperties* properties = camera.GetDeviceProperties();
    NLX_DevicePropertiesAccessControl* group =
        properties ? properties->GetAccessControl() : nullptr;
    if (group == nullptr || group->GetUsers() == nullptr)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    group->SetEnabled(dialog.IsEnabled());
    group->SetAuthRealm(dialog.GetAuthRealm());
    group->SetAnonSnapshot(dialog.GetAllowAnonymousSnapshot());
    group->SetAnonRtsp(dialog.GetAllowAnonymousRtsp());
    group->SetPasswordPolicyId(dialog.GetSelectedPolicyId());
    group->SetAuthDeviceId(camera.GetMacAddress().ToString());
    NLX_DevicePropertiesUsers& users = *group->GetUsers();
    users.RemoveAll();
    for (const auto& user : dialog.GetUsers()) {
        std::unique_ptr<NLX_User> copy = user->Clone();
        if (copy == nullptr)
            return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
        NLX_User* added = nullptr;
        const NLX_Status status = users.FindOrAddUser(copy->GetUserNameWide(), added);
        if (status != NLX_STATUS_OK || added == nullptr)
            return NLX_FAIL(status != NLX_STATUS_OK ? status : NLX_STATUS_UNEXPECTED_NULL_POINTER);
        *added = *copy;
    }
    group->SetExtAuthEnabled(dialog.GetExternalAuthEnabled());
    group->SetExtAuthProtocol(dialog.GetExternalAuthProtocol());
    group->SetExtAuthServer(dialog.GetExternalAuthServer());
    group->SetExtAuthPort(dialog.GetExternalAuthPort());
    group->SetExtAuthTimeout(dialog.GetExternalAuthTimeout());
    group->SetExtAuthSharedKey(dialog.GetExternalAuthSharedKey());
    group->SetTacacsAuthenType(dialog.GetTacacsAuthenType());
    group->SetRadiusAuthenType(dialog.GetRadiusAuthenType());
    return NLX_STATUS_OK;
}

int NLX_RunAccessControlDialog(NLX_Camera& camera, QWidget* parent) {
    NLX_ConfigureAccessControlDialog dialog(parent);
    if (NLX_FillAccessControlDialog(camera, dialog) != NLX_STATUS_OK)
        return NLX_IDCANCEL;
    const int result = dialog.DoModal();
    if (result == NLX_IDOK)
        NLX_WriteAccessControl(dialog, camera);
    return result;
}
