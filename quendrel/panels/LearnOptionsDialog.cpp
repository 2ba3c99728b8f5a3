/*
 * Lets the user choose links, protocols and search settings, and turns such choices into the
 * options of a device search. The dialog works on m_choices: it fills the controls from it, and
 * OnOK checks the combination and stores it back. NLX_BuildLearnOptions is independent of the
 * dialog and pairs each checked link with each checked protocol that fits it. Network pairs go
 * through NetworkTargetBuilder, which spreads them over the local adapters and their addresses.
 * Both halves use NLX_ClassifyLearnProtocol, so they agree on which protocol fits which link.
 */
#include "quendrel/panels/LearnOptionsDialog.h"

#include <arpa/inet.h>
#include <algorithm>

#include <cwchar>

#include "camera/CameraTypes.h"
#include "comms/IoHandleSocket.h"
#include "comms/NetworkInterface.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "core/UIServices.h"
#include "core/UserTexts.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/MessageBox.h"
#include "quendrel/panels/EditorHelp.h"
#include "quendrel/shell/QuendrelModel.h"
#include "quendrel/uiframework/ModelViewControls.h"

namespace {

using Dialog = NLX_LearnOptionsDialog;
using ui::ControlKind;
namespace style = ui::style;

constexpr int kStatic = -1;
constexpr int32_t kProtocolKvx = 0;

// The defaults lie within the bounds that OnOK applies to the same values.
constexpr int32_t kDefaultTimeout = 2000;
constexpr int32_t kDefaultDelay = 500;
constexpr int32_t kDefaultCount = 3;

constexpr uint32_t kLimitedBroadcast = 0xFFFFFFFFu;

constexpr ui::ControlTemplate kControls[] = {
    {kStatic, ControlKind::StaticText,
     L"Check each communications &link that you would like to search for devices:", 0, 0, 0},
    {Dialog::kLinks, ControlKind::CheckList, nullptr, 0, 0, 1},
    {Dialog::kRefresh, ControlKind::PushButton, L"&Refresh", 0, 0, 2},
    {kStatic, ControlKind::StaticText,
     L"Check each communications &protocol that the software should use to communicate with "
     L"the device(s):",
     0, 0, 3},
    {Dialog::kProtocols, ControlKind::CheckList, nullptr, 0, 0, 4},
    {Dialog::kBroadcast, ControlKind::CheckBox,
     L"Use &broadcast to find devices with misconfigured IP addresses", 0, 0, 5},
    {Dialog::kRecover, ControlKind::CheckBox, L"R&ecover non-functioning unit", 0, 0, 6},
    {Dialog::kAdvanced, ControlKind::CheckBox, L"Edit &advanced options", 0, 0, 7},
    {Dialog::kResetDefaults, ControlKind::LinkText, L"<a>Reset to Defaults</a>", 0, 0, 7},
    {Dialog::kTimeoutLabel, ControlKind::StaticText, L"&Total message timeout (ms):", 0, 0, 8},
    {Dialog::kTimeout, ControlKind::Edit, L"", style::kNumber, 0, 8},
    {Dialog::kCountLabel, ControlKind::StaticText, L"Maximum message &count (per link):", 0, 0, 9},
    {Dialog::kCount, ControlKind::Edit, L"", style::kNumber, 0, 9},
    {Dialog::kDelayLabel, ControlKind::StaticText, L"Random response &delay max. (ms):", 0, 0, 10},
    {Dialog::kDelay, ControlKind::Edit, L"", style::kNumber, 0, 10},
    {Dialog::kSearchLabel, ControlKind::StaticText, L"&Search address/port:", 0, 0, 11},
    {Dialog::kSearch, ControlKind::Edit, L"", 0, 0, 11},
    {NLX_IDOK, ControlKind::PushButton, L"OK", style::kDefault, 0, 12},
    {NLX_IDCANCEL, ControlKind::PushButton, L"Cancel", 0, 0, 12},
};

constexpr ui::DialogTemplate kTemplate{L"Find Devices", kControls, 231, 345};

// The box that switches this group is not part of it; otherwise it would disable itself and could
// not be checked again.
constexpr int kAdvancedGroup[] = {Dialog::kTimeoutLabel, Dialog::kTimeout,    Dialog::kCountLabel,
                                  Dialog::kCount,        Dialog::kDelayLabel, Dialog::kDelay,
                                  Dialog::kSearchLabel,  Dialog::kSearch};

// A missing box counts as unchecked.
bool IsChecked(const ui::Window& window, int id) {
    auto* box = window.Control<ui::CheckBox>(id);
    return box != nullptr && box->GetCheck() == ui::kChecked;
}

void SetChecked(ui::Window& window, int id, bool on) {
    if (auto* box = window.Control<ui::CheckBox>(id))
        box->SetCheck(on ? ui::kChecked : ui::kUnchecked);
}

// A signed decimal as the edit holds it; 0 for text that is no number.
int32_t SignedOfText(const std::wstring& text) {
    return static_cast<int32_t>(std::wcstol(text.c_str(), nullptr, 10));
}

// The value seen as unsigned, within the bounds.
int32_t ClampUnsigned(int32_t value, uint32_t low, uint32_t high) {
    // A negative number becomes a huge unsigned one and ends at the upper bound: with 50 to 10000,
    // -1 gives 10000, while 0 gives 50.
    return static_cast<int32_t>(std::clamp(static_cast<uint32_t>(value), low, high));
}

// 1.0.0.0 to 223.255.255.255.
bool IsUnicastIpv4(const NLX_Address& address) {
    // The bounds are in host order, with the first octet in the top byte.
    const uint32_t ip = address.GetIpv4();
    return address.GetType() == NLX_ADDRESS_IPV4 && ip >= 0x01000000u && ip <= 0xDFFFFFFFu;
}

bool SameSubnet(const NLX_NetworkInterfaceAddress& record, const NLX_Address& target) {
    const uint32_t ip = htonl(target.GetIpv4());
    // An empty record is ruled out first, as a zero mask would make both sides 0 and match any
    // target.
    return !record.IsEmpty() && (record.address & record.mask) == (ip & record.mask);
}

bool HasAddressIn(const NLX_NetworkInterface& adapter, const NLX_Address& target) {
    return std::any_of(
        adapter.addresses.begin(), adapter.addresses.end(),
        [&](const NLX_NetworkInterfaceAddress& record) { return SameSubnet(record, target); });
}

// The device (multi-drop) address an either-link protocol searches with.
int32_t SearchDeviceAddress(int32_t protocol) {
    // Protocols 14 to 17 get 1 and 19 gets 136; the remaining ones of the either-link class, 3 to
    // 6 and 11, get 255.
    if (protocol >= 14 && protocol <= 17)
        return 1;
    return protocol == 19 ? 136 : 255;
}

}  // namespace

// Says which kind of link a protocol can use. A number not listed, such as 13, is unhandled: OnOK
// does not count it and NLX_BuildLearnOptions logs and skips it. A new protocol must be entered
// here to be searched with.
NLX_LearnProtocolClass NLX_ClassifyLearnProtocol(int32_t protocol) {
    switch (protocol) {
        case 0:
        case 7:
        case 12:
            return NLX_LearnProtocolClass::kNetwork;
        case 1:
        case 2:
        case 8:
        case 9:
        case 10:
        case 18:
            return NLX_LearnProtocolClass::kSerial;
        case 3:
        case 4:
        case 5:
        case 6:
        case 11:
        case 14:
        case 15:
        case 16:
        case 17:
        case 19:
            return NLX_LearnProtocolClass::kEither;
        default:
            return NLX_LearnProtocolClass::kUnhandled;
    }
}

namespace {

// The options of one network target on one link.
class NetworkTargetBuilder {
  public:
    NetworkTargetBuilder(const NLX_LearnChoices& choices, const NLX_NetworkInterfaceList& adapters,
                         const NLX_Address* searchTarget, NLX_LearnOptions& options)
        : m_choices(choices), m_adapters(adapters), m_search(searchTarget), m_options(options) {}

    // First collects the adapters to send from, then adds options for each. A link bound to an
    // adapter uses that one alone; a link for any adapter uses all that have an address.
    void Build(const NLX_CommLink& link, const NLX_Address& target, int32_t protocol) {
        std::vector<NLX_NetworkInterface> used;
        if (!link.IsAnyAdapter()) {
            const auto found = std::find_if(
                m_adapters.begin(), m_adapters.end(),
                [&](const NLX_NetworkInterface& a) { return a.index == link.GetAdapter().index; });
            // The entry from the loaded list is preferred to the copy in the link; that copy
            // serves when the adapter is no longer listed.
            used.push_back(found != m_adapters.end() ? *found : link.GetAdapter());
        } else if (m_adapters.CountAddresses() > 0) {
            for (const NLX_NetworkInterface& adapter : m_adapters)
                if (!adapter.addresses.empty())
                    used.push_back(adapter);
            // Recovering a unit at a known address keeps only the adapters in its subnet. If none
            // is, the first adapter is used, so the list does not become empty.
            if (m_search != nullptr && m_choices.recover) {
                std::vector<NLX_NetworkInterface> inSubnet;
                for (const NLX_NetworkInterface& adapter : used)
                    if (HasAddressIn(adapter, *m_search))
                        inSubnet.push_back(adapter);
                if (inSubnet.empty())
                    inSubnet.push_back(used.front());
                used = std::move(inSubnet);
            }
        } else {
            // No adapter has an address, so a single option goes out without a local one.
            Add(target, protocol, link.GetName(), nullptr);
            return;
        }
        for (const NLX_NetworkInterface& adapter : used) {
            // Without a search address, a target not marked as broadcast gets one option for each
            // local address; in the other cases each adapter gets one. An adapter with two
            // addresses thus yields two options or one.
            if (!target.IsBroadcast() && !adapter.addresses.empty() && m_search == nullptr) {
                for (const NLX_NetworkInterfaceAddress& record : adapter.addresses) {
                    NLX_Address local = record.ToAddress();
                    local.SetInterfaceIndex(adapter.index);
                    Add(target, protocol, link.GetName(), &local);
                }
                continue;
            }
            NLX_Address local;
            if (m_search != nullptr) {
                const NLX_NetworkInterfaceAddress record = adapter.FindAddressFor(*m_search);
                // The local address that suits the search target is preferred; the adapter's first
                // one stands in when there is none.
                local = record.IsEmpty() ? adapter.GetFirstAddress() : record.ToAddress();
            } else {
                local = adapter.GetFirstAddress();
            }
            // Ties the local address to this adapter, as the per-address path above does.
            local.SetInterfaceIndex(adapter.index);
            Add(target, protocol, link.GetName(), &local);
        }
    }

    // One option; a pair the option refuses (already logged) adds nothing.
    void Add(const NLX_Address& target, int32_t protocol, const std::wstring& linkName,
             const NLX_Address* local) {
        NLX_LearnOption option;
        if (option.Set(target, protocol, linkName, m_choices.recover, false, false) !=
            NLX_STATUS_OK)
            return;
        if (local != nullptr)
            option.SetLocalInterfaceAddress(*local);
        m_options.Add(option);
    }

  private:
    // References and a borrowed pointer: the choices, adapters, search target and options must all
    // outlive the builder. A null m_search means that no particular address is searched for.
    const NLX_LearnChoices& m_choices;
    const NLX_NetworkInterfaceList& m_adapters;
    const NLX_Address* m_search;
    NLX_LearnOptions& m_options;
};

}  // namespace

// Adds to the options without emptying them first. It returns NLX_STATUS_OK even if no pair
// fitted, so the status does not tell whether there is anything to search.
NLX_Status NLX_BuildLearnOptions(const NLX_LearnChoices& choices, NLX_LearnOptions& options) {
    NLX_Address searchTarget;
    int32_t searchPort = 0;
    // The search address counts only with the advanced options on; if it is unset or not unicast,
    // the search goes to the broadcast address.
    const bool searching = choices.advanced && IsUnicastIpv4(choices.searchAddress);
    if (searching) {
        searchTarget = choices.searchAddress;
        // The port is kept apart from the address, so that 0 can later select each protocol's
        // default port.
        searchPort = searchTarget.GetPort();
        searchTarget.SetPort(0);
    }
    NLX_NetworkInterfaceList adapters;
    // Loaded once, so all links and protocols work with the same set of adapters.
    adapters.Load();
    NetworkTargetBuilder network(choices, adapters, searching ? &searchTarget : nullptr, options);

    for (const NLX_LearnChoiceLink& entry : choices.links) {
        if (!entry.checked)
            continue;
        const NLX_CommLink& link = entry.link;
        for (const NLX_LearnChoiceProtocol& choice : choices.protocols) {
            if (!choice.checked)
                continue;
            const int32_t protocol = choice.protocol;
            const NLX_LearnProtocolClass kind = NLX_ClassifyLearnProtocol(protocol);
            if (kind == NLX_LearnProtocolClass::kUnhandled) {
                NLX_LOG(NLX_LOG_ERROR, L"LearnDlg - Unhandled protocol %d", protocol);
                continue;
            }
            // The last condition is for protocols that take either link: a link that is neither
            // Ethernet nor serial would pass the first two.
            if ((kind == NLX_LearnProtocolClass::kNetwork && !link.IsEthernet()) ||
                (kind == NLX_LearnProtocolClass::kSerial && !link.IsSerial()) ||
                (!link.IsEthernet() && !link.IsSerial()))
                continue;
            // A fresh target for each pair, so flags and device address set for one protocol do
            // not carry over to the next.
            NLX_Address target;
            if (link.IsEthernet()) {
                if (searching) {
                    target = searchTarget;
                } else {
                    target.SetIpv4(kLimitedBroadcast);
                    target.SetIpBroadcast(true);
                }
                target.SetTransport(NLX_TRANSPORT_UDP);
                // Only protocols bound to the network get this mark, and NetworkTargetBuilder then
                // adds one option per adapter instead of one per address. It is separate from the
                // IP broadcast mark set above.
                if (kind == NLX_LearnProtocolClass::kNetwork && choices.broadcast)
                    target.SetBroadcast(true);
                target.SetPort(searchPort != 0 ? searchPort
                                               : static_cast<int32_t>(NLX_GetDefaultPort(
                                                     static_cast<NLX_eMessageProtocol>(protocol))));
            } else {
                // A serial link's name serves as its address text. The transport is set after
                // parsing, so it holds whatever the text gave.
                target.ParseQuiet(link.GetName());
                target.SetTransport(NLX_TRANSPORT_SERIAL);
            }
            if (kind == NLX_LearnProtocolClass::kEither)
                target.SetDeviceAddress(SearchDeviceAddress(protocol));
            if (link.IsEthernet())
                network.Build(link, target, protocol);
            else
                network.Add(target, protocol, link.GetName(), nullptr);
        }
    }
    options.SetUseBroadcast(choices.broadcast);
    options.SetStopWhenFound(choices.recover);
    // Without the advanced options these three values are not passed on, even if the choices hold
    // some.
    if (choices.advanced) {
        options.SetTimeoutAll(static_cast<uint32_t>(choices.messageTimeout));
        options.SetRetryLimitAll(static_cast<uint32_t>(choices.maxMessageCount));
        options.SetReplyDelayAll(choices.randomDelay);
    }
    return NLX_STATUS_OK;
}

// ---------------------------------------------------------------- dialog

NLX_LearnOptionsDialog::NLX_LearnOptionsDialog(NLX_QuendrelModel* model, QWidget* parent)
    : ui::Dialog(kTemplate, parent), m_model(model) {}

// Attaches the lists, fills them from m_choices and sets the boxes. The two update calls come
// last, because they read the checks just set.
bool NLX_LearnOptionsDialog::OnInitDialog() {
    auto* links = NLX_AttachControl<NLX_ModelViewCheckListBox>(*this, kLinks);
    auto* protocols = NLX_AttachControl<NLX_ModelViewCheckListBox>(*this, kProtocols);
    NLX_AttachControl<NLX_ModelViewLink>(*this, kResetDefaults,
                                         QString::fromWCharArray(L"<a>Reset to Defaults</a>"));
    if (links != nullptr) {
        // Rows are added in the order of the vector, and StoreLinkChecks later matches them by
        // index, so the list must not be sorted. The protocol list follows the same rule.
        for (const NLX_LearnChoiceLink& entry : m_choices.links) {
            const int index = links->AddString(entry.link.GetName());
            links->SetCheck(index, entry.checked ? ui::kChecked : ui::kUnchecked);
            // UpdateBroadcastControls reads this kind to recognise an Ethernet link; protocol rows
            // carry their protocol number instead.
            links->SetItemData(index, entry.link.GetKind());
        }
        links->UpdateHorizontalExtent();
    }
    if (protocols != nullptr) {
        for (const NLX_LearnChoiceProtocol& entry : m_choices.protocols) {
            const int index = protocols->AddString(entry.text);
            protocols->SetCheck(index, entry.checked ? ui::kChecked : ui::kUnchecked);
            protocols->SetItemData(index, entry.protocol);
        }
        protocols->UpdateHorizontalExtent();
    }
    SetChecked(*this, kBroadcast, m_choices.broadcast);
    SetChecked(*this, kRecover, m_choices.recover);
    SetChecked(*this, kAdvanced, m_choices.advanced);
    ShowAdvancedValues();
    UpdateAdvancedControls();
    UpdateBroadcastControls();
    return ui::Dialog::OnInitDialog();
}

// Serves the start as well as the reset. An unset search address is shown as an empty edit, which
// OnOK reads as no address.
void NLX_LearnOptionsDialog::ShowAdvancedValues() {
    SetControlText(kTimeout, std::to_wstring(static_cast<uint32_t>(m_choices.messageTimeout)));
    SetControlText(kDelay, std::to_wstring(static_cast<uint32_t>(m_choices.randomDelay)));
    SetControlText(kCount, std::to_wstring(m_choices.maxMessageCount));
    SetControlText(kSearch,
                   m_choices.searchAddress.IsSet() ? m_choices.searchAddress.GetText() : L"");
}

// Broadcast and recover are enabled only while at least one Ethernet link and protocol 0 are
// checked together. It reads the lists, not m_choices, as checks are stored there only on refresh
// or OK.
void NLX_LearnOptionsDialog::UpdateBroadcastControls() {
    bool network = false;
    if (auto* links = Control<ui::CheckListBox>(kLinks))
        for (int i = 0; i < links->GetCount(); ++i)
            network = network || (links->GetCheck(i) == ui::kChecked &&
                                  links->GetItemData(i) == NLX_CommLink::kEthernet);
    bool kvx = false;
    if (auto* protocols = Control<ui::CheckListBox>(kProtocols))
        for (int i = 0; i < protocols->GetCount(); ++i)
            kvx = kvx || (protocols->GetCheck(i) == ui::kChecked &&
                          protocols->GetItemData(i) == kProtocolKvx);
    EnableControl(kBroadcast, network && kvx);
    EnableControl(kRecover, network && kvx);
}

void NLX_LearnOptionsDialog::UpdateAdvancedControls() {
    const bool on = IsChecked(*this, kAdvanced);
    for (int id : kAdvancedGroup) EnableControl(id, on);
}

void NLX_LearnOptionsDialog::ResetToDefaults() {
    // The defaults go into m_choices at once, not on OK, and the edits are then filled from there.
    // Links, protocols and the three boxes keep their state.
    m_choices.messageTimeout = kDefaultTimeout;
    m_choices.randomDelay = kDefaultDelay;
    m_choices.maxMessageCount = kDefaultCount;
    m_choices.searchAddress = NLX_Address();
    ShowAdvancedValues();
}

void NLX_LearnOptionsDialog::StoreLinkChecks() {
    auto* links = Control<ui::CheckListBox>(kLinks);
    if (links == nullptr)
        return;
    // Both counts bound the loop, so rows and entries that do not pair up are left alone.
    for (int i = 0; i < links->GetCount() && i < static_cast<int>(m_choices.links.size()); ++i)
        m_choices.links[static_cast<size_t>(i)].checked = links->GetCheck(i) == ui::kChecked;
}

void NLX_LearnOptionsDialog::StoreProtocolChecks() {
    auto* protocols = Control<ui::CheckListBox>(kProtocols);
    if (protocols == nullptr)
        return;
    for (int i = 0; i < protocols->GetCount() && i < static_cast<int>(m_choices.protocols.size());
         ++i)
        m_choices.protocols[static_cast<size_t>(i)].checked =
            protocols->GetCheck(i) == ui::kChecked;
}

void NLX_LearnOptionsDialog::OnRefresh() {
    auto* links = Control<NLX_ModelViewCheckListBox>(kLinks);
    if (m_model == nullptr || links == nullptr)
        return;
    // The rescan comes before the links are fetched, so the list shows its result.
    m_model->RescanLinks();
    std::vector<NLX_CommLink> scanned;
    m_model->GetLinks(scanned);
    // The checks must be saved before the rows are deleted, as the new entries take theirs from
    // the saved ones.
    StoreLinkChecks();
    links->ResetContent();
    const std::vector<NLX_LearnChoiceLink> old = std::move(m_choices.links);
    // A moved-from vector has no guaranteed content, so it is cleared before being filled again.
    m_choices.links.clear();
    for (const NLX_CommLink& link : scanned) {
        NLX_LearnChoiceLink entry{link, false};
        // A link found again keeps its check, a new one starts unchecked, and one that has gone is
        // dropped with its check.
        const auto same = std::find_if(
            old.begin(), old.end(), [&](const NLX_LearnChoiceLink& o) { return o.link == link; });
        if (same != old.end())
            entry.checked = same->checked;
        m_choices.links.push_back(entry);
        const int index = links->AddString(link.GetName());
        links->SetCheck(index, entry.checked ? ui::kChecked : ui::kUnchecked);
        links->SetItemData(index, link.GetKind());
    }
    links->UpdateHorizontalExtent();
    // A checked Ethernet link may have disappeared, which can disable broadcast and recover.
    UpdateBroadcastControls();
}

bool NLX_LearnOptionsDialog::OnCommand(int id, int code) {
    if ((id == kLinks || id == kProtocols) && code == ui::code::kCheckListChange) {
        UpdateBroadcastControls();
        return true;
    }
    if (code == ui::code::kClicked && id == kRefresh) {
        OnRefresh();
        return true;
    }
    if (code == ui::code::kClicked && id == kAdvanced) {
        UpdateAdvancedControls();
        return true;
    }
    return ui::Dialog::OnCommand(id, code);
}

intptr_t NLX_LearnOptionsDialog::OnNotify(int id, int code, ui::NotifyRecord& record) {
    // The link reacts to the mouse and to the Return key alike.
    if (id == kResetDefaults && (code == ui::code::kClick || code == ui::code::kReturn)) {
        ResetToDefaults();
        return 0;
    }
    return ui::Dialog::OnNotify(id, code, record);
}

void NLX_LearnOptionsDialog::Refuse(int32_t stringId) {
    std::wstring text;
    NLX_LoadStringResource(stringId, text);
    ui::GetMessageBoxes().Show(text, kTemplate.caption, NLX_MB_OK | NLX_MB_ICONWARNING);
}

void NLX_LearnOptionsDialog::OnOK() {
    // The counts below read m_choices, so both lists are stored first. These checks stay stored
    // even if OK is refused.
    StoreLinkChecks();
    StoreProtocolChecks();
    int network = 0;
    int serial = 0;
    for (const NLX_LearnChoiceLink& entry : m_choices.links) {
        if (!entry.checked)
            continue;
        network += entry.link.IsEthernet() ? 1 : 0;
        serial += entry.link.IsSerial() ? 1 : 0;
    }
    // Checked protocols are counted as network only in pn, serial only in ps and either in pb.
    // Unhandled ones are not counted, so on their own they are refused like no protocol at all.
    int pn = 0;
    int ps = 0;
    int pb = 0;
    for (const NLX_LearnChoiceProtocol& entry : m_choices.protocols) {
        if (!entry.checked)
            continue;
        switch (NLX_ClassifyLearnProtocol(entry.protocol)) {
            case NLX_LearnProtocolClass::kNetwork:
                ++pn;
                break;
            case NLX_LearnProtocolClass::kSerial:
                ++ps;
                break;
            case NLX_LearnProtocolClass::kEither:
                ++pb;
                break;
            case NLX_LearnProtocolClass::kUnhandled:
                break;
        }
    }
    // Each checked kind of link needs a protocol that can use it, and each protocol bound to one
    // kind needs such a link; 0 means that all fits. With an Ethernet link and protocols 0 and 1,
    // pn and ps are 1 and serial is 0, which gives 349. A serial link with protocol 3 passes.
    int32_t refusal = 0;
    if (network == 0 && serial == 0) {
        if (pn > 0)
            refusal = 347;
        else if (ps > 0)
            refusal = pb > 0 ? 347 : 349;
        else if (pb > 0)
            refusal = 347;
        else
            refusal = 345;
    } else if (network == 0) {
        if (pn > 0)
            refusal = 347;
        else if (ps == 0 && pb == 0)
            refusal = 348;
    } else if (pn == 0 && pb == 0) {
        // With a network link checked, serial protocols alone are not enough, even if a serial
        // link is checked too.
        refusal = 346;
    } else if (serial == 0) {
        if (ps > 0)
            refusal = 349;
    } else if (ps == 0 && pb == 0) {
        refusal = 348;
    }
    if (refusal != 0)
        return Refuse(refusal);

    const std::wstring searchText = GetControlText(kSearch);
    NLX_Address search;
    // The text is checked even with the advanced options off, so a wrong address left in the
    // disabled edit also stops OK.
    if (!searchText.empty() &&
        (search.ParseQuiet(searchText) != NLX_STATUS_OK || !IsUnicastIpv4(search))) {
        Refuse(31);
        // The edit may be disabled, and a disabled control cannot take the focus, so the advanced
        // options are switched on before the focus is set.
        SetChecked(*this, kAdvanced, true);
        UpdateAdvancedControls();
        FocusControl(kSearch);
        return;
    }
    m_choices.broadcast = IsChecked(*this, kBroadcast);
    m_choices.recover = IsChecked(*this, kRecover);
    m_choices.advanced = IsChecked(*this, kAdvanced);
    // With the box unchecked the four stored values stay as they were, whatever the edits hold.
    if (m_choices.advanced) {
        // Out-of-range numbers are adjusted without a message: a timeout of 20 becomes 50, and an
        // empty count reads as 0 and becomes 1.
        m_choices.messageTimeout = ClampUnsigned(SignedOfText(GetControlText(kTimeout)), 50, 10000);
        m_choices.maxMessageCount = ClampUnsigned(SignedOfText(GetControlText(kCount)), 1, 100);
        m_choices.randomDelay = ClampUnsigned(SignedOfText(GetControlText(kDelay)), 50, 1999);
        m_choices.searchAddress = searchText.empty() ? NLX_Address() : search;
    }
    EndDialog(NLX_IDOK);
}

bool NLX_LearnOptionsDialog::OnHelp(const ui::HelpRequest&) {
    return NLX_ShowEditorHelp(L"dialog_learnoptions.htm");
}
