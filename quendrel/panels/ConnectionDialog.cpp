/*
 * Lets the user pick a protocol, a communications link and an address, and turns them into a learn
 * option that the model tries in order to reach one device, or into a set of options that search
 * for several. The name and address lists run in parallel, one index meaning the same device in
 * both, and the link list runs in parallel with m_links, so every insertion has to keep the pairs
 * in step. Results come back as events: OnLearnStatusEvent routes them to the connect or the
 * search handling, and the buttons follow the model's state. The entries are filled by a timer
 * after the model is attached, with the links before the devices, because adding a device checks
 * which links are already offered.
 */
#include "quendrel/panels/ConnectionDialog.h"

#include <arpa/inet.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cwchar>
#include <functional>
#include <iterator>
#include <memory>

#include <QLineEdit>

#include "camera/Camera.h"
#include "camera/CameraModels.h"
#include "camera/CameraTypes.h"
#include "comms/IoHandleSocket.h"
#include "comms/MessageFactory.h"
#include "comms/NetworkInterface.h"
#include "core/Log.h"
#include "core/SettingsQuendrel.h"
#include "core/SourceFile.h"
#include "core/UIServices.h"
#include "core/UserTexts.h"
#include "deviceprops/DeviceProperties.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/Frame.h"
#include "platform/ui/MessageBox.h"
#include "protocols-other/MessageSequenceLearn.h"
#include "quendrel/panels/LearnOptionsDialog.h"
#include "quendrel/shell/DeviceTexts.h"
#include "quendrel/shell/ModelController.h"
#include "quendrel/shell/ModelEvent.h"
#include "quendrel/shell/ProtocolToConnectionChoice.h"
#include "quendrel/shell/QuendrelModel.h"
#include "quendrel/uiframework/ComponentModelViewDialog.h"
#include "quendrel/uiframework/ModelViewComboBox.h"
#include "quendrel/uiframework/ModelViewControls.h"
#include "quendrel/uiframework/ZoomButton.h"

namespace {

using Panel = NLX_ConnectionDialog;
using ui::ControlKind;
namespace style = ui::style;

constexpr int kStatic = -1;
constexpr int32_t kRescanBitmap = 705;
constexpr int32_t kPropertiesBitmap = 706;
constexpr int32_t kStringSerialAddress = 407;
constexpr int32_t kStringNetworkAddress = 408;
constexpr int32_t kStringStopLearn = 471;
// Posted instead of calling OnOK directly when OnConnectFinished wants another attempt, so the new
// connect starts after the current event has been wound up.
constexpr uint32_t kPostedConnect = ui::kAppMessage + 1;
constexpr int32_t kGenericModel = 8;
constexpr int32_t kPresetPort = 53935;
// Added to the default response timeout when a running search is cancelled: a timeout of 1000
// gives 3500, a timeout of 0 gives 2500.
constexpr int kSearchCancelExtraMs = 2500;
constexpr wchar_t kConnect[] = L"C&onnect";
constexpr wchar_t kCancel[] = L"Ca&ncel";
constexpr wchar_t kConnectionEditor[] = L"nm-connection-editor";

// Learn status kinds.
constexpr NLX_Status kDeviceFound = 1;
constexpr NLX_Status kLinkStarted = 2;
constexpr NLX_Status kLinkCompleted = 3;
constexpr NLX_Status kLearnFinished = 4;

// Transport list values.
constexpr int32_t kUdp = 0;
// A list choice without a transport of its own: Connect turns it into UDP sent to the broadcast
// address and puts kUdp in the settings in its place.
constexpr int32_t kUdpBroadcast = 1;
constexpr int32_t kTcp = 2;
constexpr int32_t kTcpTls = 3;

// kRescan and kLinkProperties are laid out as empty static texts; OnInitDialog attaches zoom
// buttons under these two ids, and OnNotify receives their clicks.
constexpr ui::ControlTemplate kControls[] = {
    {Panel::kHeading, ControlKind::StaticText, L"Connection Parameters", 0, 0, 0},
    {Panel::kProtocolLabel, ControlKind::StaticText, L"P&rotocol:", 0, 0, 1},
    {Panel::kProtocol, ControlKind::DropList, nullptr, 0, 0, 1},
    {Panel::kExpectResponses, ControlKind::CheckBox, L"E&xpect Responses", 0, 0, 1},
    {Panel::kLinkLabel, ControlKind::StaticText, L"&Communications Link:", 0, 0, 2},
    {Panel::kLink, ControlKind::ComboEdit, nullptr, 0, 0, 2},
    {Panel::kRescan, ControlKind::StaticText, L"", 0, 0, 2},
    {Panel::kLinkProperties, ControlKind::StaticText, L"", 0, 0, 2},
    {Panel::kTransportLabel, ControlKind::StaticText, L"Tran&sport:", 0, 0, 2},
    {Panel::kTransport, ControlKind::DropList, nullptr, 0, 0, 2},
    {Panel::kBaudLabel, ControlKind::StaticText, L"&Baud Rate:", 0, 0, 3},
    {Panel::kBaud, ControlKind::DropList, nullptr, 0, 0, 3},
    {Panel::kByteSize, ControlKind::Edit, L"", style::kNumber, 0, 3},
    {Panel::kParity, ControlKind::DropList, nullptr, 0, 0, 3},
    {Panel::kStopBits, ControlKind::DropList, nullptr, 0, 0, 3},
    {Panel::kTimeoutLabel, ControlKind::StaticText, L"&Timeout:", 0, 0, 4},
    {Panel::kTimeout, ControlKind::Edit, L"", style::kNumber, 0, 4},
    {Panel::kNameLabel, ControlKind::StaticText, L"&Name:", 0, 0, 5},
    {Panel::kName, ControlKind::DropList, nullptr, 0, 0, 5},
    {Panel::kAddressLabel, ControlKind::StaticText, L"&Address:", 0, 0, 6},
    {Panel::kAddress, ControlKind::ComboEdit, nullptr, 0, 0, 6},
    {Panel::kFindDevices, ControlKind::PushButton, L"F&ind Devices...", 0, 0, 7},
    {NLX_IDOK, ControlKind::PushButton, kConnect, style::kDefault, 0, 7},
};

constexpr ui::DialogTemplate kTemplate{L"Connection", kControls, 249, 128};

// Binds a control id to the layout expression that OnInitDialog parses and adds for it.
struct Constraint {
    int id;
    const char* expression;
};

// The fractions of one row have to fit together: the link list starts at .1 and is .5 wide, so it
// ends at .6, where the rescan button starts. There are no vertical terms, which agrees with
// GetMaximumSize keeping the design height.
constexpr Constraint kConstraints[] = {
    {Panel::kHeading, "CX"},
    {Panel::kProtocolLabel, "CX[.1]"},
    {Panel::kProtocol, "X[.1]+CX[.8]"},
    {Panel::kExpectResponses, "X[.9]+CX[.1]"},
    {Panel::kLinkLabel, "CX[.1]"},
    {Panel::kLink, "X[.1]+CX[.5]"},
    {Panel::kRescan, "X[.6]"},
    {Panel::kLinkProperties, "X[.6]"},
    {Panel::kTransportLabel, "X[.6]+CX[.05]"},
    {Panel::kTransport, "X[.65]+CX[.35]"},
    {Panel::kBaudLabel, "CX[.1]"},
    {Panel::kBaud, "X[.1]+CX[.30]"},
    {Panel::kByteSize, "X[.4]+CX[.20]"},
    {Panel::kParity, "X[.60]+CX[.20]"},
    {Panel::kStopBits, "X[.80]+CX[.20]"},
    {Panel::kTimeoutLabel, "CX[.1]"},
    {Panel::kTimeout, "X[.1]+CX[.9]"},
    {Panel::kNameLabel, "CX[.1]"},
    {Panel::kName, "X[.1]+CX[.9]"},
    {Panel::kAddressLabel, "CX[.1]"},
    {Panel::kAddress, "X[.1]+CX[.9]"},
    {Panel::kFindDevices, "X"},
    {NLX_IDOK, "X"},
};

// The values are connection choices, that is, row numbers of kChoiceProtocols, and not message
// protocol numbers. Choice 5, "Pelco D", leads to row 5 and so to protocol 3. A new entry needs a
// row at its own value, since NLX_ConnectionChoiceToProtocol refuses a choice past the end of that
// table.
constexpr NLX_ValueText kProtocols[] = {
    {1, L"KVX"},
    {0, L"KVX SD Internal Camera"},
    {2, L"NTCIP (IP or HDLC Wrapped)"},
    {4, L"NTCIP (HDLC Wrapped)"},
    {3, L"NTCIP (IP Wrapped)"},
    {5, L"Pelco D"},
    {6, L"Pelco P"},
    {7, L"Cohu"},
    {12, L"Javelin"},
    {13, L"Bosch"},
    {14, L"Diamond"},
    {15, L"FAST"},
    {16, L"KVX HD Internal Camera"},
    {10, L"KVX Quillarbor Serial Install"},
};

constexpr NLX_ValueText kTransports[] = {
    {kUdp, L"UDP"}, {kUdpBroadcast, L"UDP Broadcast"}, {kTcp, L"TCP"}, {kTcpTls, L"TCP/TLS"}};

// "Default" has to stay first with the value -1: UpdateLinkControls opens the byte size, parity
// and stop bits for a list position above 0, and Connect hands them over for a rate other than -1.
constexpr NLX_ValueText kBaudRates[] = {
    {-1, L"Default"},        {110, L"110 bps"},       {300, L"300 bps"},
    {600, L"600 bps"},       {1200, L"1200 bps"},     {2400, L"2400 bps"},
    {4800, L"4800 bps"},     {9600, L"9600 bps"},     {14400, L"14.4 Kbps"},
    {19200, L"19.2 Kbps"},   {38400, L"38.4 Kbps"},   {56000, L"56.0 Kbps"},
    {57600, L"57.6 Kbps"},   {115200, L"115.2 Kbps"}, {128000, L"128.0 Kbps"},
    {256000, L"256.0 Kbps"},
};

constexpr NLX_ValueText kParities[] = {{0, L"No Parity"}, {1, L"Odd"}, {2, L"Even"}};
// The values are codes and not numbers of stop bits: 2 stands for 1.5 and 3 for 2.
constexpr NLX_ValueText kStopBitsTable[] = {{1, L"1"}, {2, L"1.5"}, {3, L"2"}};

// The connect's network and serial protocols by choice; -1: none.
struct ChoiceRow {
    // Used for an IPv4 target, and also for an address that is neither IPv4 nor serial unless the
    // choice is 1 or 2.
    int32_t network;
    int32_t serial;
};
// The position of a row is the choice, so rows can't be reordered or removed without renumbering
// kProtocols. Rows 1 and 2 are the ones whose columns differ: choice 1 gives protocol 0 on a
// network and 18 on a serial port, choice 2 gives 4 and 5.
constexpr ChoiceRow kChoiceProtocols[] = {
    {2, 2}, {0, 18},  {4, 5},   {4, 4},   {5, 5},   {3, 3},   {11, 11}, {6, 6},   {7, 7},
    {8, 8}, {10, 10}, {12, 12}, {14, 14}, {15, 15}, {16, 16}, {17, 17}, {19, 19},
};

// The find-devices protocols, in their order; these also show the transport.
constexpr int32_t kSearchProtocols[] = {0, 2, 3, 4, 5, 6, 10, 11, 14, 17, 19};

std::wstring Text(int32_t id) {
    std::wstring text;
    NLX_LoadStringResource(id, text);
    return text;
}

// Callers allow for a null result and then use built-in values, such as protocol choice 1, baud
// value -1 and byte size 8.
NLX_SettingsQuendrel* Settings() {
    return NLX_SettingsQuendrel::Instance();
}

// A link text names a serial port exactly when it reads as one.
bool IsSerialLinkText(const std::wstring& text) {
    // The any-adapter entry is a network choice by definition, so it is settled before the address
    // parser is asked.
    if (text == NLX_COMM_LINK_ANY_ADAPTER)
        return false;
    NLX_Address address;
    // Both the status and the type must agree. Text that can't be parsed therefore counts as a
    // network link, which enables the transport list and sends Connect down its network branch.
    return address.ParseQuiet(text) == NLX_STATUS_OK && address.GetType() == NLX_ADDRESS_SERIAL;
}

// An unsigned number in base 0 (decimal, "0x" hexadecimal, leading-zero
// octal) and nothing else.
bool ParseUnsignedBase0(const std::wstring& text, uint32_t& value) {
    // The prefix sets the base and the first digit to read: "0x1F" gives 31, "017" gives 15 and
    // "31" gives 31. A single "0" is too short for either prefix and is read as decimal zero. The
    // output is written on success alone, so a refused text leaves the caller's value as it was.
    size_t i = 0;
    uint32_t base = 10;
    if (text.size() > 1 && text[0] == L'0' && (text[1] == L'x' || text[1] == L'X')) {
        base = 16;
        i = 2;
    } else if (text.size() > 1 && text[0] == L'0') {
        base = 8;
        i = 1;
    }
    // Catches the empty text and a bare "0x", neither of which has a digit left to read.
    if (i >= text.size())
        return false;
    uint64_t total = 0;
    for (; i < text.size(); ++i) {
        const wchar_t c = text[i];
        uint32_t digit = 0;
        if (c >= L'0' && c <= L'9')
            digit = static_cast<uint32_t>(c - L'0');
        else if (c >= L'a' && c <= L'f')
            digit = static_cast<uint32_t>(c - L'a' + 10);
        else if (c >= L'A' && c <= L'F')
            digit = static_cast<uint32_t>(c - L'A' + 10);
        else
            return false;
        // Letters are accepted as digits above and sorted out here by the base: "1a" fails in
        // decimal and "08" fails in octal.
        if (digit >= base)
            return false;
        // The limit is tested after each digit, so the total before the multiplication is at most
        // INT32_MAX and the 64-bit sum can't overflow, however long the text is. The limit itself
        // keeps Connect's cast to int32_t from turning negative: 2147483647 passes and 2147483648
        // is refused.
        total = total * base + digit;
        if (total > static_cast<uint64_t>(INT32_MAX))
            return false;
    }
    value = static_cast<uint32_t>(total);
    return true;
}

// Unlike ParseUnsignedBase0 this refuses nothing: an empty or non-numeric field gives 0 and
// trailing characters are ignored, so "30x" gives 30. It serves the byte size and timeout fields.
int32_t NumberOfText(const std::wstring& text) {
    return static_cast<int32_t>(std::wcstol(text.c_str(), nullptr, 10));
}

// One of the adapters named by the link text: its exact name, else the
// first whose name the text holds.
const NLX_NetworkInterface* FindAdapterForLink(const NLX_NetworkInterfaceList& adapters,
                                               const std::wstring& text) {
    // An exact match returns a pointer into the caller's list, so that list has to outlive the
    // result. The callers keep both in the same function and test for null.
    for (const NLX_NetworkInterface& adapter : adapters)
        if (adapter.Describe() == text || adapter.description == text)
            return &adapter;
    return adapters.FindByDescription(text);
}

bool SubnetHolds(const NLX_NetworkInterface& adapter, const NLX_Address& address) {
    const uint32_t ip = htonl(address.GetIpv4());
    for (const NLX_NetworkInterfaceAddress& record : adapter.addresses)
        if (!record.IsEmpty() && (record.address & record.mask) == (ip & record.mask))
            return true;
    return false;
}

// The key under which an address's entry is kept: equal addresses give the
// same key (unequal ones may share one).
size_t EntryKey(const NLX_Address& address) {
    size_t key = static_cast<size_t>(address.GetType()) * 31u +
                 static_cast<size_t>(static_cast<uint32_t>(address.GetTransport()));
    // The address is shifted by 16 bits to leave the low bits to the port. Other types mix in the
    // text and the device address. Whatever goes into the key must also count in the address
    // comparison, or FindEntry would miss a listed device.
    if (address.GetType() == NLX_ADDRESS_IPV4)
        return key * 1000003u ^ (static_cast<size_t>(address.GetIpv4()) << 16 ^
                                 static_cast<size_t>(static_cast<uint32_t>(address.GetPort())));
    return key * 1000003u ^ std::hash<std::wstring>()(address.GetText()) ^
           static_cast<size_t>(static_cast<uint32_t>(address.GetDeviceAddress()));
}

// The device's texts, of its comm address.
std::wstring EntryText(const NLX_Camera& device, const NLX_Address& address) {
    // Gives "name - model (protocol/transport)", with a placeholder for a device that has no name.
    std::wstring name = NLX_ReadDeviceName(device);
    if (name.empty())
        name = L"<Unnamed>";
    return name + L" - " + NLX_CameraModelText(device.GetCameraModel()) + L" (" +
           NLX_MessageProtocolText(device.GetProtocol()) + L"/" +
           NLX_EthernetTransportText(address.GetTransport()) + L")";
}

// A serial device shows its bare device address, a network one its address text. The address is
// taken by value because the port may be cleared for display, and the device itself must keep it.
std::wstring AddressEntryText(const NLX_Camera& device, NLX_Address address) {
    if (address.GetType() != NLX_ADDRESS_IPV4)
        return std::to_wstring(address.GetDeviceAddress());
    // The protocol's default port is left out of the text, so typing the plain IP address finds
    // the entry by exact comparison. Any other port stays visible.
    if (static_cast<uint32_t>(address.GetPort()) == NLX_FindDefaultPort(device.GetProtocol())) {
        address.SetPort(0);
        address.UpdateText();
    }
    return address.GetText();
}

// Takes the device over, fills it and hands it back to the caller. The address goes into both the
// link parameters and the device properties, so the two agree from the start.
std::unique_ptr<NLX_Camera> MakePreset(std::unique_ptr<NLX_Camera> device, const wchar_t* name,
                                       const wchar_t* ip) {
    NLX_Address address;
    address.ParseQuiet(ip);
    address.SetPort(kPresetPort);
    address.SetTransport(NLX_TRANSPORT_UDP);
    device->SetCameraModel(kGenericModel, false);
    if (NLX_CameraLinkParams* link = device->GetLinkParams())
        link->SetAddress(address);
    if (NLX_DeviceProperties* properties = device->GetDeviceProperties()) {
        // The properties are written under their own lock, which is released at the end of this
        // block, before the device is returned.
        NLX_LockObject hold(properties->GetLock());
        properties->SetAddress(address);
        properties->SetDeviceName(name);
    }
    return device;
}

}  // namespace

// Maps a list choice to a message protocol by link type. The output is set to -1 first, so a
// failed call leaves no usable protocol behind. Choice 2 gives 4 for an IPv4 address and 5 for a
// serial one. For any other address type, choices 1 and 2 fail because their two columns differ;
// the remaining rows hold the same number twice, so the network column will do.
NLX_Status NLX_ConnectionChoiceToProtocol(int32_t choice, int32_t addressType, int32_t& protocol) {
    protocol = -1;
    if (choice < 0 || choice >= static_cast<int32_t>(std::size(kChoiceProtocols)))
        return NLX_FAIL(NLX_STATUS_INTERNAL_ERROR);
    const ChoiceRow& row = kChoiceProtocols[choice];
    if (addressType == NLX_ADDRESS_IPV4)
        protocol = row.network;
    else if (addressType == NLX_ADDRESS_SERIAL)
        protocol = row.serial;
    else if (choice == 1 || choice == 2)
        return NLX_FAIL(NLX_STATUS_INTERNAL_ERROR);
    else
        protocol = row.network;
    return NLX_STATUS_OK;
}

NLX_ConnectionDialog::NLX_ConnectionDialog() : NLX_ModelViewDialog(kTemplate) {}

// The three list pointers are looked up once in OnInitDialog; users of these accessors still test
// them for null.
ui::ComboBox* NLX_ConnectionDialog::Links() const {
    return m_linkBox;
}
ui::ComboBox* NLX_ConnectionDialog::Names() const {
    return m_nameBox;
}
ui::ComboBox* NLX_ConnectionDialog::Addresses() const {
    return m_addressBox;
}
NLX_ComboBoxEnum* NLX_ConnectionDialog::Enum(int id) const {
    return Control<NLX_ComboBoxEnum>(id);
}

// Returns what the edit field shows, which may be typed text that matches no list entry. Code that
// needs the link the user sees reads this and not the selection.
std::wstring NLX_ConnectionDialog::LinkEditText() const {
    ui::ComboBox* links = Links();
    return links != nullptr ? links->currentText().toStdWString() : std::wstring();
}

std::wstring NLX_ConnectionDialog::AddressText() const {
    ui::ComboBox* addresses = Addresses();
    return addresses != nullptr ? addresses->currentText().toStdWString() : std::wstring();
}

// Changes the text alone. What a click does is decided in OnOK from the model's state, so caption
// and state have to be kept in step by the callers.
void NLX_ConnectionDialog::SetButtonCaption(const wchar_t* caption) {
    if (auto* button = Control<QAbstractButton>(NLX_IDOK))
        button->setText(QString::fromWCharArray(caption));
}

void NLX_ConnectionDialog::DoDataExchange(ui::DataExchange& exchange) {
    NLX_ModelViewDialog::DoDataExchange(exchange);
}

// Attaches the typed controls and loads each from the settings or from a built-in default. The
// list pointers are cached early because UpdateLinkControls reads the lists through them. The
// links and devices are not filled here; that waits for the timer that OnModelAttached starts.
bool NLX_ConnectionDialog::OnInitDialog() {
    const bool result = NLX_ModelViewDialog::OnInitDialog();
    m_linkBox = Control<ui::ComboBox>(kLink);
    m_nameBox = Control<ui::ComboBox>(kName);
    m_addressBox = Control<ui::ComboBox>(kAddress);
    for (const Constraint& bound : kConstraints) {
        Geometry::CConstraint constraint;
        constraint.ParseConstraint(bound.expression);
        AddConstraint(bound.id, constraint, this);
    }
    NLX_SettingsQuendrel* settings = Settings();
    if (auto* protocols = NLX_AttachControl<NLX_ComboBoxEnum>(*this, kProtocol, false)) {
        protocols->AddItemsWithPlaceholder(kProtocols, 0);
        // The selection is cleared before the saved value is applied, so an entry selected by the
        // fill doesn't stand in for a saved choice that the list lacks, such as 8. The other lists
        // are loaded the same way.
        protocols->SetCurSel(ui::kNoItem);
        protocols->SelectValue(settings != nullptr ? settings->defaultProtocolBase.value : 1);
    }
    if (auto* rescan = NLX_AttachControl<NLX_ZoomButton>(*this, kRescan))
        rescan->SetImage(kRescanBitmap, false);
    if (auto* properties = NLX_AttachControl<NLX_ZoomButton>(*this, kLinkProperties))
        properties->SetImage(kPropertiesBitmap, false);
    if (auto* transports = NLX_AttachControl<NLX_ComboBoxEnum>(*this, kTransport, false)) {
        transports->AddItemsWithPlaceholder(kTransports, 0);
        transports->SetCurSel(ui::kNoItem);
        // Unlike the other lists this one falls back to UDP if the saved value isn't found, since
        // a network connect needs some transport to be selected.
        if (transports->SelectValue(settings != nullptr ? settings->transport.value : kUdp) < 0)
            transports->SelectValue(kUdp);
    }
    if (auto* bauds = NLX_AttachControl<NLX_ComboBoxEnum>(*this, kBaud, false)) {
        bauds->AddItemsWithPlaceholder(kBaudRates, 0);
        bauds->SetCurSel(ui::kNoItem);
        bauds->SelectValue(settings != nullptr ? settings->defaultBaudRate.value : -1);
    }
    UpdateLinkControls(true);
    SetControlText(kByteSize,
                   std::to_wstring(settings != nullptr ? settings->defaultByteSize.value : 8));
    if (auto* parities = NLX_AttachControl<NLX_ComboBoxEnum>(*this, kParity, false)) {
        parities->AddItemsWithPlaceholder(kParities, 0);
        parities->SetCurSel(ui::kNoItem);
        parities->SelectValue(settings != nullptr ? settings->defaultParity.value : 0);
    }
    if (auto* stops = NLX_AttachControl<NLX_ComboBoxEnum>(*this, kStopBits, false)) {
        stops->AddItemsWithPlaceholder(kStopBitsTable, 0);
        stops->SetCurSel(ui::kNoItem);
        stops->SelectValue(settings != nullptr ? settings->defaultStopBits.value : 1);
    }
    // The check box is the inverse of the twoWire setting: a value of 0 shows it checked. Connect
    // inverts it back, so both places must change together.
    if (auto* expect = Control<ui::CheckBox>(kExpectResponses))
        expect->SetCheck(settings == nullptr || settings->twoWire.value == 0 ? ui::kChecked
                                                                             : ui::kUnchecked);
    SetControlText(kTimeout,
                   std::to_wstring(settings != nullptr ? settings->defaultTimeout.value : 0));
    // The parity and stop bits lists are attached after the first pass, so a second one is needed
    // to give them their enabled state.
    UpdateLinkControls(true);
    for (int id : {kByteSize, kParity, kStopBits, kRescan, kLinkProperties, kFindDevices})
        if (QWidget* control = GetControl(id))
            AddToolTip(control);
    return result;
}

void NLX_ConnectionDialog::GetMinimumSize(int& width, int& height) {
    width = GetDesignSize().width();
    height = GetDesignSize().height();
}

// The width may grow without limit, while the height equals the minimum: the rows don't stretch.
void NLX_ConnectionDialog::GetMaximumSize(int& width, int& height) {
    width = INT_MAX;
    height = GetDesignSize().height();
}

// Prepares the panel for a model: sets up the known devices, starts the delayed fill and makes the
// button match a connect that may already be running. A null model gets the base class handling
// alone.
NLX_Status NLX_ConnectionDialog::OnModelAttached(NLX_QuendrelModel* model) {
    const NLX_Status status = NLX_ModelViewDialog::OnModelAttached(model);
    if (model == nullptr)
        return status;
    // The two presets are added to an empty model alone, so a user's own list is not mixed with
    // them. The model takes the devices over.
    if (model->GetKnownDevices().empty()) {
        model->AddKnownDevice(MakePreset(std::make_unique<NLX_CameraQuillarbor>(NLX_PROTOCOL_KVX),
                                         L"Quillarbor/RT418 Default", L"192.168.1.251"));
        model->AddKnownDevice(MakePreset(std::make_unique<NLX_CameraQuillarborII>(NLX_PROTOCOL_KVX),
                                         L"Trevo Default", L"192.168.1.249"));
    }
    // The button stays disabled until the timer has filled the lists; before that there is no link
    // or address to connect with.
    SetTimer(kFillTimer, kFillDelayMs);
    EnableControlById(NLX_IDOK, false);
    // A connect that was started before the panel was attached shows as cancellable. In any other
    // state an earlier learn result is acknowledged, so it doesn't count as pending for this
    // panel.
    if (model->IsConnectPending() && model->IsLearnInProgress()) {
        SetButtonCaption(kCancel);
    } else {
        model->AcknowledgeLearn();
        SetButtonCaption(kConnect);
    }
    return status;
}

// Runs the delayed fill once and passes other timers to the base class. The saved link is applied
// first and the saved address second, so if the address belongs to a listed device, that device's
// own protocol and link replace the saved ones.
void NLX_ConnectionDialog::OnTimer(uintptr_t id) {
    if (id != kFillTimer) {
        NLX_ModelViewDialog::OnTimer(id);
        return;
    }
    // Stopped before the fill, because a second run would repeat the whole selection and overwrite
    // what the user has typed since.
    KillTimer(kFillTimer);
    EnableControlById(NLX_IDOK, true);
    // Has to come before the devices are added: AddDeviceEntry looks through m_links to decide
    // whether a device's adapter or port still has to be offered.
    RefreshLinkList();
    if (NLX_QuendrelModel* model = GetModel())
        for (const auto& device : model->GetKnownDevices()) AddDeviceEntry(device.get(), false);
    NLX_SettingsQuendrel* settings = Settings();
    std::wstring link = settings != nullptr ? settings->defaultCommLink.value : std::wstring();
    if (link.empty()) {
        link = NLX_COMM_LINK_ANY_ADAPTER;
        // The fallback is also put in the settings object, so later readers find a link there;
        // nothing is written to disk at this point.
        if (settings != nullptr)
            settings->defaultCommLink.value = link;
    }
    if (ui::ComboBox* links = Links()) {
        const int index = links->FindString(-1, link);
        if (index >= 0)
            links->SetCurSel(index);
        else
            links->setEditText(QString::fromStdWString(link));
    }
    if (ui::ComboBox* addresses = Addresses()) {
        addresses->SetCurSel(ui::kNoItem);
        const std::wstring address =
            settings != nullptr ? settings->defaultAddress.value : std::wstring();
        // An exact match is needed, because the index also picks the device. An address that isn't
        // listed is just shown in the edit field, with no name selected.
        const int index = address.empty() ? ui::kNoItem : addresses->FindStringExact(-1, address);
        if (index >= 0) {
            addresses->SetCurSel(index);
            OnDeviceSelected(index);
        } else {
            addresses->setEditText(QString::fromStdWString(address));
        }
    }
    UpdateLinkControls(true);
}

// Sets the address label, the enabled controls and the button from the link. With the flag set,
// the text comes from the edit field; otherwise it comes from the selected item, as wanted after a
// list selection. An empty text counts as a network link and disables the button.
void NLX_ConnectionDialog::UpdateLinkControls(bool fromEditText) {
    ui::ComboBox* links = Links();
    std::wstring text;
    bool given = false;
    if (links != nullptr && fromEditText) {
        text = LinkEditText();
        given = !text.empty();
    } else if (links != nullptr && links->GetCurSel() >= 0) {
        text = links->GetItemText(links->GetCurSel());
        given = !text.empty();
    }
    const bool serial = IsSerialLinkText(text);
    NLX_QuendrelModel* model = GetModel();
    // While a connect is pending the button serves as Cancel and must stay usable whatever the
    // fields hold, so it is left alone. Otherwise it needs both a link and a selected protocol.
    if (model == nullptr || !model->IsConnectPending()) {
        NLX_ComboBoxEnum* protocols = Enum(kProtocol);
        EnableControlById(NLX_IDOK, given && protocols != nullptr && protocols->GetCurSel() >= 0);
    }
    SetControlText(kAddressLabel, Text(serial ? kStringSerialAddress : kStringNetworkAddress));
    EnableControlById(kTransportLabel, !serial);
    EnableControlById(kTransport, !serial);
    EnableControlById(kBaudLabel, serial);
    EnableControlById(kBaud, serial);
    NLX_ComboBoxEnum* bauds = Enum(kBaud);
    // The byte size, parity and stop bits matter only with a serial link and an explicit baud
    // rate. Position 0 is "Default" and -1 means no selection, hence the test for more than 0.
    const bool lineSettings = serial && bauds != nullptr && bauds->GetCurSel() > 0;
    for (int id : {kByteSize, kParity, kStopBits}) EnableControlById(id, lineSettings);
    EnableControlById(kExpectResponses, true);
}

// The name list keeps a plain device pointer as item data and doesn't own it; the device must stay
// in the model for as long as its entry is listed. An index outside the list, including -1, gives
// null.
NLX_Camera* NLX_ConnectionDialog::EntryDevice(int index) const {
    ui::ComboBox* names = Names();
    if (names == nullptr || index < 0 || index >= names->GetCount())
        return nullptr;
    return reinterpret_cast<NLX_Camera*>(names->GetItemData(index));
}

int NLX_ConnectionDialog::FindDeviceEntry(const NLX_Camera* device) const {
    return device != nullptr ? FindEntry(NLX_ReadLinkAddress(device)) : -1;
}

// Looks the address up by key and then compares the real addresses, because different addresses
// may share a key. The devices are asked for their current link address, so an entry whose address
// has changed since it was added is not taken for a match. The lowest matching index wins, and -1
// means not listed.
int NLX_ConnectionDialog::FindEntry(const NLX_Address& address) const {
    ui::ComboBox* names = Names();
    ui::ComboBox* addresses = Addresses();
    if (names == nullptr || addresses == nullptr)
        return -1;
    const int limit = std::min(names->GetCount(), addresses->GetCount());
    int found = -1;
    const auto [first, last] = m_entryIndex.equal_range(EntryKey(address));
    for (auto it = first; it != last; ++it) {
        const int index = it->second;
        // Skips an index that either list no longer reaches, and one that lies behind a match
        // already found.
        if (index >= limit || (found >= 0 && index > found))
            continue;
        NLX_Camera* listed = EntryDevice(index);
        if (listed != nullptr && NLX_ReadLinkAddress(listed) == address)
            found = index;
    }
    return found;
}

// Adds a device to the lists, or refreshes its row if a device with the same link address is
// listed already. With select set, the row then becomes the current device, which also changes the
// protocol and the link.
void NLX_ConnectionDialog::AddDeviceEntry(NLX_Camera* device, bool select) {
    ui::ComboBox* names = Names();
    ui::ComboBox* addresses = Addresses();
    ui::ComboBox* links = Links();
    if (device == nullptr || names == nullptr || addresses == nullptr || links == nullptr)
        return;
    const NLX_Address address = NLX_ReadLinkAddress(device);
    int index = FindEntry(address);
    if (index < 0) {
        // The name, its item data, the key and the address text have to be added together. If one
        // list grew without the other, an address index would pick the wrong device from then on.
        index = names->AddString(EntryText(*device, address));
        names->SetItemData(index, reinterpret_cast<intptr_t>(device));
        m_entryIndex.emplace(EntryKey(address), index);
        if (address.GetType() == NLX_ADDRESS_IPV4) {
            addresses->AddString(AddressEntryText(*device, address));
            const int32_t interface =
                device->GetLinkParams()->GetLocalAddress().GetInterfaceIndex();
            bool matched = false;
            bool any = false;
            // Checks whether the link list can reach the device at all: through its own adapter,
            // by interface index, or through the any-adapter entry. Failing both, the any-adapter
            // entry is inserted at the front of m_links and of the list alike, which keeps their
            // positions equal.
            for (const NLX_CommLink& link : m_links) {
                matched = matched || (link.IsEthernet() && !link.IsAnyAdapter() &&
                                      link.GetAdapter().index == interface);
                any = any || link.IsAnyAdapter();
            }
            if (!matched && !any) {
                NLX_CommLink link;
                link.SetAnyAdapter();
                m_links.insert(m_links.begin(), link);
                links->InsertString(0, link.GetName());
            }
        } else {
            addresses->AddString(std::to_wstring(address.GetDeviceAddress()));
            const std::wstring port = address.GetPortName();
            // A port that isn't offered yet is appended to both m_links and the list, for the same
            // reason of equal positions.
            if (links->FindStringExact(-1, port) < 0) {
                NLX_CommLink link;
                link.SetSerial(port);
                m_links.push_back(link);
                links->AddString(port);
            }
        }
    } else {
        // The new text goes in front of the old row, which then sits at index + 1 and is removed.
        // The row keeps its index, so the address list and the stored keys stay valid. The address
        // text needs no change, as the match was made on the address.
        names->InsertString(index, EntryText(*device, address));
        names->SetItemData(index, reinterpret_cast<intptr_t>(device));
        names->DeleteString(index + 1);
    }
    if (select) {
        addresses->SetCurSel(index);
        OnDeviceSelected(index);
    }
}

// Brings the whole panel to one device. The protocol is set before the link, because
// SelectDeviceLink ends by updating the controls, and the connect button depends on a selected
// protocol. The last update covers an index without a device, for which SelectDeviceLink returns
// early.
void NLX_ConnectionDialog::OnDeviceSelected(int index) {
    if (ui::ComboBox* names = Names())
        names->SetCurSel(index < names->GetCount() ? index : ui::kNoItem);
    if (ui::ComboBox* addresses = Addresses())
        addresses->SetCurSel(index);
    SelectDeviceProtocol(index);
    SelectDeviceLink(index);
    UpdateLinkControls(false);
}

// The old protocol is cleared first, so a device that is missing or whose protocol has no choice
// leaves the list empty. The next UpdateLinkControls then disables the connect button instead of
// offering the previous device's protocol.
void NLX_ConnectionDialog::SelectDeviceProtocol(int index) {
    NLX_ComboBoxEnum* protocols = Enum(kProtocol);
    if (protocols == nullptr)
        return;
    protocols->SetCurSel(ui::kNoItem);
    const NLX_Camera* device = EntryDevice(index);
    if (device == nullptr)
        return;
    const int32_t choice =
        NLX_ProtocolToConnectionChoice(static_cast<uint32_t>(device->GetProtocol()));
    if (choice >= 0)
        protocols->SelectValue(choice);
}

// A serial device selects its port by exact name. A network device selects the first link whose
// text contains its local interface address and falls back to the any-adapter entry. Without a
// device the link stays as it is.
void NLX_ConnectionDialog::SelectDeviceLink(int index) {
    ui::ComboBox* links = Links();
    const NLX_Camera* device = EntryDevice(index);
    if (links == nullptr || device == nullptr)
        return;
    const NLX_Address address = NLX_ReadLinkAddress(device);
    if (address.GetType() != NLX_ADDRESS_IPV4) {
        links->SetCurSel(links->FindStringExact(-1, address.GetPortName()));
    } else {
        const QString local =
            QString::fromStdWString(device->GetLinkParams()->GetLocalAddress().GetText());
        int found = ui::kNoItem;
        for (int i = 0; i < links->GetCount() && found < 0; ++i)
            if (links->itemText(i).contains(local))
                found = i;
        if (found < 0)
            found = links->FindStringExact(-1, NLX_COMM_LINK_ANY_ADAPTER);
        links->SetCurSel(found);
    }
    UpdateLinkControls(false);
}

void NLX_ConnectionDialog::OnAddressEdited() {
    UpdateLinkControls(true);
    ui::ComboBox* addresses = Addresses();
    ui::ComboBox* names = Names();
    if (addresses == nullptr || names == nullptr)
        return;
    const std::wstring text = AddressText();
    const int index = text.empty() ? ui::kNoItem : addresses->FindStringExact(-1, text);
    if (index >= 0 && index < names->GetCount()) {
        // Selecting the entry rewrites the edit field in the middle of the user's typing, so the
        // caret and any marked text are noted here and put back afterwards.
        QLineEdit* edit = addresses->lineEdit();
        const int caret = edit->cursorPosition();
        const int start = edit->selectionStart();
        const int length = edit->selectionLength();
        addresses->SetCurSel(index);
        SelectDeviceProtocol(index);
        SelectDeviceLink(index);
        if (start >= 0)
            edit->setSelection(start, length);
        else
            edit->setCursorPosition(caret);
        names->SetCurSel(index);
        return;
    }
    names->SetCurSel(ui::kNoItem);
    const std::wstring link = LinkEditText();
    // A serial port takes a device number and not an IP address, and the any-adapter link already
    // covers every subnet, so neither needs switching.
    if (IsSerialLinkText(link) || link == NLX_COMM_LINK_ANY_ADAPTER)
        return;
    NLX_Address typed;
    // Text with a port or other suffix is left alone, as is anything that doesn't yet parse as an
    // IPv4 address.
    if (text.find_first_of(L":;") != std::wstring::npos ||
        typed.ParseQuiet(text) != NLX_STATUS_OK || typed.GetType() != NLX_ADDRESS_IPV4)
        return;
    NLX_NetworkInterfaceList adapters;
    adapters.Load();
    const NLX_NetworkInterface* named = FindAdapterForLink(adapters, link);
    // An adapter that already reaches the address is kept, even if another one would match as
    // well.
    if (named != nullptr && SubnetHolds(*named, typed))
        return;
    for (const NLX_NetworkInterface& adapter : adapters) {
        if (SubnetHolds(adapter, typed)) {
            if (ui::ComboBox* links = Links())
                links->setEditText(QString::fromStdWString(adapter.Describe()));
            return;
        }
    }
}

// Has the model scan again and rebuilds the list from the result. openList is set for the rescan
// button and cleared where the list is opening anyway or isn't wanted.
void NLX_ConnectionDialog::RescanLinks(bool openList) {
    ui::WaitCursor wait;
    if (NLX_QuendrelModel* model = GetModel())
        model->RescanLinks();
    RefreshLinkList();
    if (openList)
        if (ui::ComboBox* links = Links())
            links->showPopup();
    if (NLX_SettingsQuendrel* settings = Settings())
        settings->defaultAddress.value = AddressText();
}

// Rebuilds m_links and the link list while keeping the user's choice. The order of preference is
// the same link record, then an entry found by name, then the old text put back in the edit field,
// so a link that has disappeared is still shown.
void NLX_ConnectionDialog::RefreshLinkList() {
    ui::ComboBox* links = Links();
    NLX_QuendrelModel* model = GetModel();
    if (links == nullptr || model == nullptr)
        return;
    const int selected = links->GetCurSel();
    const bool haveRecord = selected >= 0 && selected < static_cast<int>(m_links.size());
    // A copy is needed, because GetLinks replaces the contents of m_links below. The name is
    // likewise read before the list is emptied.
    const NLX_CommLink remembered =
        haveRecord ? m_links[static_cast<size_t>(selected)] : NLX_CommLink();
    const std::wstring name = haveRecord ? remembered.GetName() : LinkEditText();
    links->ResetContent();
    model->GetLinks(m_links);
    int match = ui::kNoItem;
    for (size_t i = 0; i < m_links.size(); ++i) {
        links->AddString(m_links[i].GetName());
        if (match < 0 && haveRecord && m_links[i] == remembered)
            match = static_cast<int>(i);
    }
    if (match < 0 && !name.empty())
        match = links->FindString(-1, name);
    if (match >= 0)
        links->SetCurSel(match);
    else
        links->setEditText(QString::fromStdWString(name));
}

// Takes one of three ways by link: the any-adapter entry opens the general network connections
// through the main frame, a serial port ends with a log entry, and a named adapter starts the
// connection editor after a check that the adapter still exists.
void NLX_ConnectionDialog::OpenLinkProperties() {
    const std::wstring link = LinkEditText();
    if (link == NLX_COMM_LINK_ANY_ADAPTER) {
        if (ui::Frame* frame = GetMainFrame())
            frame->Command(kCommandNetworkConnections);
        return;
    }
    // There is no settings window to open for a serial port; the error logged as EOPNOTSUPP is the
    // whole effect.
    if (IsSerialLinkText(link)) {
        std::wstring reason;
        NLX_GetWindowsErrorText(EOPNOTSUPP, reason);
        NLX_LOG(NLX_LOG_ERROR,
                L"Failed to launch the communications link configuration window for port '%S': "
                L"%S (%d)",
                link, reason, EOPNOTSUPP);
        return;
    }
    NLX_NetworkInterfaceList adapters;
    adapters.Load();
    if (FindAdapterForLink(adapters, link) == nullptr) {
        NLX_LOG(NLX_LOG_ERROR, L"Failed to find the network adapter '%S'", link);
        return;
    }
    // PATH may be unset, in which case the search runs with an empty path. An editor that isn't
    // found is reported through the same log entry as a failed start.
    const char* path = std::getenv("PATH");
    const std::wstring editor = ui::FindProgram(
        kConnectionEditor, path != nullptr ? QString::fromLocal8Bit(path).toStdWString() : L"");
    const NLX_Status status = editor.empty()
                                  ? NLX_STATUS_NOT_FOUND
                                  : ui::GetDesktop().StartProgram({editor}, std::wstring_view());
    if (status != NLX_STATUS_OK)
        NLX_LOG(NLX_LOG_ERROR, L"Failed to launch network adapter properties: %S",
                std::wstring(NLX_StatusName(status)));
}

// For input the user can correct: shows a warning and then moves the focus to the field at fault.
// Connect calls it before the settings are written, so refused input doesn't replace the saved
// values.
void NLX_ConnectionDialog::Refuse(int32_t stringId, int focus) {
    ui::GetMessageBoxes().Show(Text(stringId), Text(NLX_IDS_CONNECTION_TITLE),
                               NLX_MB_OK | NLX_MB_ICONWARNING);
    FocusControl(GetControl(focus));
}

// Shows one error box with the status name in it, unless m_errorReported says that the attempt has
// been reported. The flag is tested and not set here; OnConnectFinished lowers it around its call.
void NLX_ConnectionDialog::ReportConnectFailure(NLX_Status status) {
    if (m_errorReported)
        return;
    std::wstring text;
    const std::wstring statusName = NLX_StatusName(status);
    const NLX_FormatArg name(statusName);
    NLX_FormatArgsAppend(text, Text(143), std::span<const NLX_FormatArg>(&name, 1));
    ui::GetMessageBoxes().Show(text, Text(NLX_IDS_CONNECTION_TITLE), NLX_MB_OK | NLX_MB_ICONERROR);
}

// Reads the fields, builds the target address and protocol, stores the choices, and starts a learn
// with a single option. The result arrives later through OnLearnStatusEvent; returning from here
// means just that the attempt has begun or been refused.
void NLX_ConnectionDialog::Connect() {
    ui::WaitCursor wait;
    NLX_QuendrelModel* model = GetModel();
    NLX_ComboBoxEnum* protocols = Enum(kProtocol);
    if (model == nullptr || protocols == nullptr)
        return;
    const int32_t choice = protocols->GetCurSel() >= 0 ? protocols->GetSelectedValue() : -1;
    std::wstring link = LinkEditText();
    std::wstring address = AddressText();
    const std::wstring timeoutText = GetControlText(kTimeout);
    const std::wstring byteSizeText = GetControlText(kByteSize);
    auto* expect = Control<ui::CheckBox>(kExpectResponses);
    // An unchecked box gives twoWire, and so does a missing one.
    const bool twoWire = expect == nullptr || expect->GetCheck() != ui::kChecked;
    if (choice < 0)
        return ReportConnectFailure(NLX_FAIL(NLX_STATUS_INTERNAL_ERROR));
    NLX_TrimWhitespace(address);

    const bool serial = IsSerialLinkText(link);
    NLX_Address target;
    NLX_Status status = NLX_STATUS_OK;
    // On a network the address field holds the IP address. If the link text names an adapter, it
    // is replaced by that adapter's full description, so the settings, the link list and the learn
    // option all get the same name.
    if (!serial) {
        status = target.ParseQuiet(address);
        if (target.GetType() != NLX_ADDRESS_IPV4)
            return Refuse(375, kAddress);
        NLX_NetworkInterfaceList adapters;
        adapters.Load();
        if (const NLX_NetworkInterface* adapter = FindAdapterForLink(adapters, link))
            link = adapter->Describe();
    } else {
        // On a serial link the two fields change roles: the address field holds the device number,
        // where "16" and "0x10" mean the same, and the link field names the port. The port is
        // parsed into the target first and the device number is added to it.
        uint32_t deviceAddress = 0;
        if (!ParseUnsignedBase0(address, deviceAddress))
            return Refuse(375, kAddress);
        status = target.ParseQuiet(link);
        if (target.GetType() != NLX_ADDRESS_SERIAL)
            return Refuse(377, kLink);
        if (status == NLX_STATUS_OK)
            status = target.SetDeviceAddress(static_cast<int32_t>(deviceAddress));
    }
    if (status != NLX_STATUS_OK)
        return ReportConnectFailure(status);
    int32_t protocol = -1;
    // Can't be done earlier, because the protocol depends on whether the target turned out to be a
    // network or a serial address.
    status = NLX_ConnectionChoiceToProtocol(choice, target.GetType(), protocol);
    if (status != NLX_STATUS_OK)
        return ReportConnectFailure(status);

    NLX_ComboBoxEnum* bauds = Enum(kBaud);
    NLX_ComboBoxEnum* parities = Enum(kParity);
    NLX_ComboBoxEnum* stops = Enum(kStopBits);
    const int32_t baud = bauds != nullptr ? bauds->GetSelectedValue() : -1;
    const int32_t parity = parities != nullptr ? parities->GetSelectedValue() : 0;
    const int32_t stopBits = stops != nullptr ? stops->GetSelectedValue() : 1;
    const int32_t byteSize = NumberOfText(byteSizeText);
    const int32_t timeout = NumberOfText(timeoutText);
    NLX_SettingsQuendrel* settings = Settings();
    if (settings != nullptr) {
        settings->defaultCommLink.value = link;
        settings->defaultAddress.value = address;
        settings->defaultProtocolBase.value = choice;
        settings->defaultBaudRate.value = baud;
        settings->defaultByteSize.value = byteSize;
        settings->defaultParity.value = parity;
        settings->defaultStopBits.value = stopBits;
        settings->twoWire.value = twoWire ? 1 : 0;
        settings->defaultTimeout.value = timeout;
        settings->Save();
    }

    if (ui::ComboBox* links = Links()) {
        // A link that isn't listed, such as a port typed by hand, is put at the front of both
        // m_links and the list, so the selected position still finds its record in
        // RefreshLinkList.
        const int index = links->FindString(-1, link);
        if (index >= 0) {
            links->SetCurSel(index);
        } else {
            NLX_CommLink record;
            if (serial) {
                record.SetSerial(link);
            } else {
                NLX_NetworkInterface named;
                named.description = link;
                record.SetAdapter(named);
            }
            m_links.insert(m_links.begin(), record);
            links->InsertString(0, link);
            links->SetCurSel(0);
            if (settings != nullptr)
                settings->defaultAddress.value = AddressText();
        }
    }

    // Looked up by the typed address, so it works even though a broadcast replaces the target's
    // own address below. The result supplies the MAC address for a broadcast and tells
    // OnConnectFinished whether to offer one after a time-out.
    const NLX_Camera* known = model->FindKnownDeviceByPort(address);
    m_knownDevice = known != nullptr;
    if (!serial) {
        NLX_ComboBoxEnum* transports = Enum(kTransport);
        const int32_t transport = transports != nullptr && transports->GetCurSel() >= 0
                                      ? transports->GetSelectedValue()
                                      : -1;
        int32_t kind = -1;
        switch (transport) {
            case kUdp:
                kind = NLX_TRANSPORT_UDP;
                break;
            case kUdpBroadcast:
                kind = NLX_TRANSPORT_UDP;
                if (known != nullptr)
                    target.SetMacFilter(known->GetMacAddress());
                target.SetIpv4(0xFFFFFFFFu);
                target.SetIpBroadcast(true);
                target.SetBroadcast(true);
                break;
            case kTcp:
                kind = NLX_TRANSPORT_TCP;
                break;
            case kTcpTls:
                kind = NLX_TRANSPORT_TCP_TLS;
                break;
            default:
                break;
        }
        // Broadcast is stored as plain UDP, so it applies to this attempt and doesn't become the
        // default for the next ones. With no transport selected the stored value stays unchanged.
        if (settings != nullptr && transport >= 0)
            settings->transport.value = transport == kUdpBroadcast ? kUdp : transport;
        target.SetTransport(kind);
    } else {
        target.SetTransport(NLX_TRANSPORT_SERIAL);
    }
    target.SetBaudRate(baud);
    // With the "Default" rate the byte size, parity and stop bits are left as the target has them,
    // matching the fields being disabled in that case.
    if (baud != -1) {
        target.SetByteSize(byteSize);
        target.SetParity(parity);
        target.SetStopBits(stopBits);
    }

    NLX_LearnOption option;
    // A link and protocol the option refuses starts no learn.
    status = option.Set(target, protocol, link, false, true, twoWire);
    if (status != NLX_STATUS_OK)
        return ReportConnectFailure(status);
    option.ResolveLocalInterface(link);
    option.SetResponseTimeoutOverride(static_cast<uint32_t>(timeout));
    NLX_LearnOptions options;
    options.Add(option);
    // Lowered before the learn starts, so that its finish event can report a failure of this
    // attempt.
    m_errorReported = false;
    status = model->Learn(options, &GetModelView());
    if (status != NLX_STATUS_OK)
        return ReportConnectFailure(status);
    // The panel now waits: the button becomes Cancel, and a search can't be started until the
    // finish or open event enables it again.
    UpdateLinkControls(true);
    SetButtonCaption(kCancel);
    EnableControlById(kFindDevices, false);
}

// Stops the learn first and then restores the button that OnOK disabled, so a second click can't
// arrive while the stop is under way.
void NLX_ConnectionDialog::CancelConnect() {
    ui::WaitCursor wait;
    if (NLX_QuendrelModel* model = GetModel())
        model->StopLearn();
    SetButtonCaption(kConnect);
    EnableControlById(NLX_IDOK, true);
    UpdateLinkControls(true);
}

// The one button has three meanings, chosen by the model's state: cancel the connect, stop the
// search, or connect. The pending connect is tested first, because a learn is in progress during a
// connect as well. The enabled test matters because the call can also come from a posted message.
void NLX_ConnectionDialog::OnOK() {
    NLX_QuendrelModel* model = GetModel();
    if (model == nullptr || !IsControlEnabled(NLX_IDOK))
        return;
    if (model->IsConnectPending()) {
        EnableControlById(NLX_IDOK, false);
        CancelConnect();
    } else if (model->IsLearnInProgress()) {
        ui::WaitCursor wait;
        // Stays disabled after this branch; the learn's finish event enables it again.
        EnableControlById(NLX_IDOK, false);
        NLX_SettingsQuendrel* settings = Settings();
        model->CancelLearn((settings != nullptr ? settings->defaultTimeout.value : 0) +
                           kSearchCancelExtraMs);
    } else {
        Connect();
    }
}

// Offers the links and protocols in a dialog, ticking what was used last and what the panel shows
// now, and then starts a search with the chosen options. The devices found arrive one at a time
// through OnLearnStatusEvent.
void NLX_ConnectionDialog::OnFindDevices() {
    NLX_QuendrelModel* model = GetModel();
    if (model == nullptr)
        return;
    if (model->GetLinkCount() == 0)
        RescanLinks(false);
    NLX_SettingsQuendrel* settings = Settings();
    NLX_LearnChoices choices;
    const std::wstring shown = LinkEditText();
    const std::wstring learnLink = settings != nullptr ? settings->learnLink.value : L"";
    for (const NLX_CommLink& link : m_links)
        choices.links.push_back({link, link.GetName() == learnLink || link.GetName() == shown});
    NLX_ComboBoxEnum* protocols = Enum(kProtocol);
    // -2 stands for no selected protocol. It differs from -1, so a protocol whose conversion gives
    // -1 would not be ticked by accident.
    const int32_t selected =
        protocols != nullptr && protocols->GetCurSel() >= 0 ? protocols->GetSelectedValue() : -2;
    const int32_t learnProtocol = settings != nullptr ? settings->learnProtocol.value : -1;
    for (int32_t protocol : kSearchProtocols) {
        std::wstring text = NLX_MessageProtocolText(protocol);
        if (protocol == 0 || protocol == 4)
            text += L" " + NLX_EthernetTransportText(NLX_TRANSPORT_UDP);
        const bool checked =
            protocol == learnProtocol ||
            NLX_ProtocolToConnectionChoice(static_cast<uint32_t>(protocol)) == selected;
        choices.protocols.push_back({text, protocol, checked});
    }
    if (settings != nullptr) {
        choices.advanced = settings->learnEnAdvanced.value != 0;
        choices.messageTimeout = settings->learnMessageTimeout.value;
        choices.maxMessageCount = settings->learnMaxMessageCount.value;
        choices.randomDelay = settings->learnRandomDelay.value;
        if (!settings->learnSearchAddress.value.empty())
            choices.searchAddress.ParseQuiet(settings->learnSearchAddress.value);
    }
    NLX_LearnOptionsDialog dialog(model, this);
    dialog.SetChoices(choices);
    if (dialog.DoModal() == NLX_IDOK) {
        const NLX_LearnChoices& chosen = dialog.GetChoices();
        NLX_LearnOptions options;
        NLX_BuildLearnOptions(chosen, options);
        // The timeout typed in the panel applies to every option of the search; an empty field
        // gives 0.
        options.SetResponseTimeoutOverrideAll(
            static_cast<uint32_t>(NumberOfText(GetControlText(kTimeout))));
        NLX_LearnOption first;
        if (settings != nullptr) {
            // The first option alone is remembered as the next default, however many were chosen.
            // If there is none, the old link and protocol are kept, while the dialog's other
            // values are stored in either case.
            if (options.Get(0, first) == NLX_STATUS_OK) {
                const NLX_Address& address = first.GetLinkAddress();
                settings->learnLink.value = address.GetType() == NLX_ADDRESS_IPV4
                                                ? first.GetLinkName()
                                                : address.GetPortName();
                settings->learnProtocol.value = first.GetProtocol();
            }
            settings->learnEnAdvanced.value = chosen.advanced ? 1 : 0;
            settings->learnMessageTimeout.value = chosen.messageTimeout;
            settings->learnMaxMessageCount.value = chosen.maxMessageCount;
            settings->learnRandomDelay.value = chosen.randomDelay;
            settings->learnSearchAddress.value =
                chosen.searchAddress.IsSet() ? chosen.searchAddress.GetText() : L"";
            settings->Save();
        }
        // The button changes its meaning only if the search has really started. On a failure the
        // panel stays as it was, with the chosen values already saved.
        if (model->FindDevices(options) == NLX_STATUS_OK) {
            SetButtonCaption(Text(kStringStopLearn).c_str());
            EnableControlById(kFindDevices, false);
        }
    }
    RefreshLinkList();
}

// Turns control notifications into panel updates. Returning true ends the handling; a code that
// isn't listed for its control goes on to the base class.
bool NLX_ConnectionDialog::OnCommand(int id, int code) {
    switch (id) {
        case kProtocol:
        // A protocol change can enable the connect button, and a baud change can open or close the
        // byte size, parity and stop bits.
        case kBaud:
            if (code == ui::code::kComboSelChange) {
                UpdateLinkControls(true);
                return true;
            }
            break;
        case kLink:
            // A selection is read from the chosen item, typing from the edit field; that is the
            // difference between the two flags here.
            if (code == ui::code::kComboSelChange) {
                UpdateLinkControls(false);
                return true;
            }
            if (code == ui::code::kComboEditChange) {
                UpdateLinkControls(true);
                return true;
            }
            if (code == ui::code::kComboDropDown) {
                // A list with at most one entry, perhaps just the any-adapter one, is rescanned
                // before it opens, so the user doesn't get an almost empty list.
                if (ui::ComboBox* links = Links(); links != nullptr && links->GetCount() <= 1)
                    RescanLinks(false);
                return true;
            }
            break;
        case kName:
            if (code == ui::code::kComboSelChange) {
                if (ui::ComboBox* names = Names())
                    OnDeviceSelected(names->GetCurSel());
                return true;
            }
            break;
        case kAddress:
            if (code == ui::code::kComboSelChange) {
                if (ui::ComboBox* addresses = Addresses())
                    OnDeviceSelected(addresses->GetCurSel());
                return true;
            }
            if (code == ui::code::kComboEditChange) {
                OnAddressEdited();
                return true;
            }
            break;
        case kFindDevices:
            if (code == ui::code::kClicked) {
                OnFindDevices();
                return true;
            }
            break;
        case NLX_IDOK:
            if (code == ui::code::kClicked) {
                OnOK();
                return true;
            }
            break;
        default:
            break;
    }
    return NLX_ModelViewDialog::OnCommand(id, code);
}

// The two zoom buttons report clicks through a notification rather than a command. The rescan
// button also opens the list afterwards to show what was found.
intptr_t NLX_ConnectionDialog::OnNotify(int id, int code, ui::NotifyRecord& record) {
    if (code == ui::code::kPrivate3 && id == kRescan) {
        RescanLinks(true);
        return 0;
    }
    if (code == ui::code::kPrivate3 && id == kLinkProperties) {
        OpenLinkProperties();
        return 0;
    }
    return NLX_ModelViewDialog::OnNotify(id, code, record);
}

intptr_t NLX_ConnectionDialog::OnAppMessage(uint32_t message, intptr_t wParam, intptr_t lParam) {
    if (message == kPostedConnect) {
        OnOK();
        return 0;
    }
    return NLX_ModelViewDialog::OnAppMessage(message, wParam, lParam);
}

// Logs the progress of each link and then splits by purpose. During a connect a found device
// completes the connection; during a search it goes into the lists. The finish event ends either
// one and gives the buttons back, except where a connected device is still opening.
NLX_Status NLX_ConnectionDialog::OnLearnStatusEvent(NLX_ModelLearnStatusEvent& event) {
    NLX_QuendrelModel* model = GetModel();
    if (model == nullptr)
        return NLX_STATUS_OK;
    if (event.learnStatus == kLinkStarted || event.learnStatus == kLinkCompleted) {
        const std::wstring description = event.option.Describe();
        const uint32_t percent = static_cast<uint32_t>(event.percent);
        if (event.learnStatus == kLinkStarted)
            NLX_LOG(NLX_LOG_EVENT, L"Learn - Start link '%S' - %u%% complete", description,
                    percent);
        else
            NLX_LOG(NLX_LOG_EVENT, L"Learn - Complete link '%S' - %u%% complete", description,
                    percent);
    }
    if (model->IsConnectPending()) {
        if (event.learnStatus == kDeviceFound && event.foundDevice != nullptr && event.ownsDevice) {
            // Taking the pointer and clearing ownsDevice belong together: if the flag stayed set,
            // the event and this pointer would both claim to own the device.
            std::unique_ptr<NLX_Camera> found(event.foundDevice);
            event.ownsDevice = false;
            NLX_Camera* listed =
                model->FindKnownDeviceByPort(NLX_ReadLinkAddress(found.get()).GetText());
            // A device that is already known learns which local interface reached it. That is
            // skipped if the user connected through any adapter, where no particular one was
            // chosen.
            if (listed != nullptr && event.option.GetLinkAddress().GetType() == NLX_ADDRESS_IPV4 &&
                model->GetLearnOption().GetLinkName() != NLX_COMM_LINK_ANY_ADAPTER)
                listed->GetLinkParams()->SetLocalInterfaceAddress(
                    event.option.GetLocalInterfaceAddress());
            if (NLX_ModelController* controller = GetController())
                controller->CompleteConnection(std::move(found));
            else
                model->CompleteConnection(std::move(found));
        } else if (event.learnStatus == kLearnFinished) {
            OnConnectFinished(event);
        }
        return NLX_STATUS_OK;
    }
    if (event.learnStatus == kDeviceFound && event.foundDevice != nullptr) {
        OnSearchFound(event);
    } else if (event.learnStatus == kLearnFinished) {
        model->ClearLearnInProgress();
        SetButtonCaption(kConnect);
        EnableControlById(NLX_IDOK, true);
        EnableControlById(kFindDevices, true);
    }
    return NLX_STATUS_OK;
}

// Ends a connect attempt: reports its outcome at most once and then resets the buttons and the
// model's learn state. The exception is success, where the device still has to open and the reset
// is left to OnCameraOpenEvent.
void NLX_ConnectionDialog::OnConnectFinished(NLX_ModelLearnStatusEvent& event) {
    NLX_QuendrelModel* model = GetModel();
    if (!m_errorReported) {
        m_errorReported = true;
        ui::WaitCursor wait;
        // Without a message sequence there is no failure to report, so the status counts as good.
        const NLX_Status status =
            event.sequence != nullptr ? event.sequence->GetStatus() : NLX_STATUS_OK;
        const NLX_Address address = model->GetLearnOption().GetLinkAddress();
        // A known device that doesn't answer at its address may still answer a broadcast, so one
        // is offered, with No as the default. The question isn't repeated after that attempt,
        // because its address is then marked as a broadcast.
        if (status == NLX_STATUS_TIME_OUT && address.GetType() == NLX_ADDRESS_IPV4 &&
            !address.IsIpBroadcast() && m_knownDevice) {
            const int answer =
                ui::GetMessageBoxes().Show(Text(366), Text(NLX_IDS_CONNECTION_TITLE),
                                           NLX_MB_YESNO | NLX_MB_ICONWARNING | NLX_MB_DEFBUTTON2);
            if (answer == NLX_IDYES) {
                if (NLX_ComboBoxEnum* transports = Enum(kTransport))
                    transports->SelectValue(kUdpBroadcast);
                // Posted and not called: the model still counts this connect as pending, and OnOK
                // would cancel it instead of starting another. By the time the message arrives,
                // the reset below has run.
                PostAppMessage(kPostedConnect);
            }
            model->AcknowledgeLearn();
        } else if (status == NLX_STATUS_OK && model->IsLearnInProgress()) {
            NLX_LOG(NLX_LOG_ERROR, L"Learn completed successfully but no device was found");
        } else if (status == NLX_STATUS_OK) {
            // The device opens: its open event gives the button back.
            m_awaitingOpen = true;
            EnableControlById(NLX_IDOK, false);
            // The learn is closed here although the panel keeps waiting, so m_awaitingOpen has to
            // carry the wait; OnCameraOpenEvent accepts either the flag or a pending connect.
            model->ClearLearnInProgress();
            model->AcknowledgeLearn();
            return;
        } else if (status == NLX_STATUS_CAMERA_MODEL_INCORRECT) {
            ui::GetMessageBoxes().Show(Text(144), Text(NLX_IDS_CONNECTION_TITLE),
                                       NLX_MB_OK | NLX_MB_ICONWARNING);
        } else if (status == NLX_STATUS_COM_RESPONSE_FROM_WRONG_ADDRESS) {
            // The log is opened before the box, so the details are already on view when the user
            // reads the warning.
            if (ui::Frame* frame = GetMainFrame())
                frame->Command(kCommandViewLog);
            ui::GetMessageBoxes().Show(Text(206), Text(NLX_IDS_CONNECTION_TITLE),
                                       NLX_MB_OK | NLX_MB_ICONWARNING);
            FocusControl(GetControl(kAddress));
        } else {
            // ReportConnectFailure shows nothing while the flag is set, so it is lowered for this
            // call and raised again to hold back further reports.
            m_errorReported = false;
            ReportConnectFailure(status);
            m_errorReported = true;
        }
    }
    SetButtonCaption(kConnect);
    EnableControlById(NLX_IDOK, true);
    EnableControlById(kFindDevices, true);
    UpdateLinkControls(true);
    model->ClearLearnInProgress();
    model->AcknowledgeLearn();
}

// Merges one search result into the lists. A new device is handed to the model and listed. For a
// device whose address is listed already, the existing object is updated in place, so pointers to
// it held elsewhere stay good, and the event keeps the found one.
void NLX_ConnectionDialog::OnSearchFound(NLX_ModelLearnStatusEvent& event) {
    NLX_QuendrelModel* model = GetModel();
    NLX_Camera* found = event.foundDevice;
    const int index = FindDeviceEntry(found);
    if (index < 0) {
        // A device that the event doesn't own can't be passed on to the model, so it isn't listed
        // either.
        if (!event.ownsDevice)
            return;
        event.ownsDevice = false;
        std::unique_ptr<NLX_Camera> device(found);
        const NLX_Status status = GetController() != nullptr
                                      ? GetController()->AddKnownDevice(std::move(device))
                                      : model->AddKnownDevice(std::move(device));
        if (status != NLX_STATUS_OK)
            return;
        // The plain pointer is used after the move, which relies on the model holding the device
        // once it has accepted it; on a refusal the function has returned above.
        AddDeviceEntry(found, true);
        return;
    }
    NLX_Camera* listed = EntryDevice(index);
    if (listed == nullptr) {
        NLX_LOG(NLX_LOG_ERROR, L"Internal error, no device found for index %d", index);
        return;
    }
    // The same object needs no copying, just a fresh row text and the selection.
    if (listed == found)
        return AddDeviceEntry(listed, true);
    NLX_DeviceProperties* mine = listed->GetDeviceProperties();
    const NLX_DeviceProperties* theirs = found->GetDeviceProperties();
    if (mine != nullptr && theirs != nullptr)
        *mine = *theirs;
    listed->SetProtocol(found->GetProtocol());
    listed->SetCameraModel(found->GetCameraModel(), false);
    listed->SetMacAddress(found->GetMacAddress());
    if (NLX_CameraLinkParams* link = listed->GetLinkParams()) {
        // The new address equals the old one by the comparison that found the entry, so the key
        // stored for this row still fits.
        link->SetAddress(NLX_ReadLinkAddress(found));
        link->SetLocalInterfaceAddress(found->GetLinkParams()->GetLocalAddress());
    }
    AddDeviceEntry(listed, true);
}

// Completes a successful connect by giving the buttons back. A device that opens while this panel
// is neither connecting nor waiting for one is ignored, so the buttons of a running search aren't
// disturbed.
NLX_Status NLX_ConnectionDialog::OnCameraOpenEvent(NLX_ModelCameraOpenEvent&) {
    NLX_QuendrelModel* model = GetModel();
    if (model == nullptr || (!model->IsConnectPending() && !m_awaitingOpen))
        return NLX_STATUS_OK;
    m_awaitingOpen = false;
    SetButtonCaption(kConnect);
    EnableControlById(NLX_IDOK, true);
    EnableControlById(kFindDevices, true);
    UpdateLinkControls(true);
    return NLX_STATUS_OK;
}

// Shows the option of a connect as the model holds it, which keeps the panel right even if the
// connect wasn't started from here. Other settings are ignored.
NLX_Status NLX_ConnectionDialog::OnSettingEvent(NLX_ModelSettingEvent& event) {
    NLX_QuendrelModel* model = GetModel();
    if (model == nullptr || event.setting != NLX_MODEL_SETTING_LEARN_AND_CONNECT)
        return NLX_STATUS_OK;
    const NLX_LearnOption& option = model->GetLearnOption();
    const NLX_Address& address = option.GetLinkAddress();
    if (NLX_ComboBoxEnum* protocols = Enum(kProtocol)) {
        protocols->SetCurSel(ui::kNoItem);
        const int32_t choice =
            NLX_ProtocolToConnectionChoice(static_cast<uint32_t>(option.GetProtocol()));
        if (choice >= 0)
            protocols->SelectValue(choice);
    }
    const bool network = address.GetType() == NLX_ADDRESS_IPV4;
    if (ui::ComboBox* links = Links()) {
        std::wstring name = address.GetPortName();
        // The option's link is used if the list offers it; otherwise the any-adapter entry is
        // shown rather than a name the user can't select.
        if (network)
            name = links->FindStringExact(-1, option.GetLinkName()) >= 0
                       ? option.GetLinkName()
                       : std::wstring(NLX_COMM_LINK_ANY_ADAPTER);
        const int index = links->FindString(-1, name);
        if (index >= 0)
            links->SetCurSel(index);
        else
            links->setEditText(QString::fromStdWString(name));
    }
    if (network) {
        if (NLX_ComboBoxEnum* transports = Enum(kTransport)) {
            // A broadcast appears as plain UDP, because it has no transport value of its own. A
            // transport that isn't covered leaves the list as it was.
            switch (address.GetTransport()) {
                case NLX_TRANSPORT_UDP:
                    transports->SelectValue(kUdp);
                    break;
                case NLX_TRANSPORT_TCP:
                    transports->SelectValue(kTcp);
                    break;
                case NLX_TRANSPORT_TCP_TLS:
                    transports->SelectValue(kTcpTls);
                    break;
                default:
                    break;
            }
        }
    }
    ui::ComboBox* addresses = Addresses();
    if (addresses != nullptr) {
        const std::wstring text =
            network ? address.GetText()
                    : std::to_wstring(static_cast<uint32_t>(address.GetDeviceAddress()));
        const int index = addresses->FindStringExact(-1, text);
        if (index >= 0)
            addresses->SetCurSel(index);
        else
            addresses->setEditText(QString::fromStdWString(text));
    }
    SetControlText(kTimeout, std::to_wstring(option.GetResponseTimeoutOverride()));
    if (ui::ComboBox* names = Names()) {
        // The name follows the address by position, as the two lists run in parallel; a position
        // past the names clears the selection.
        const int index = addresses != nullptr ? addresses->GetCurSel() : ui::kNoItem;
        names->SetCurSel(index < names->GetCount() ? index : ui::kNoItem);
    }
    // A new attempt is being shown, so its failure may be reported again.
    m_errorReported = false;
    UpdateLinkControls(true);
    SetButtonCaption(model->IsConnectPending() ? kCancel : kConnect);
    return NLX_STATUS_OK;
}

void NLX_RegisterConnectionDialog() {
    NLX_ComponentRegistrar<NLX_ConnectionDialog>(L"Dialog_Connect", NLX_IDS_CONNECTION_TITLE, 0);
}
