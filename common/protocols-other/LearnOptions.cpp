#include "protocols-other/LearnOptions.h"

#include <algorithm>
#include <initializer_list>

#include "core/Log.h"
#include "core/SourceFile.h"
#include "core/UserTexts.h"

namespace {

// Which protocols a link type takes: refused ones give 200, silent ones pass,
// every other number passes with an Error line.
struct Combination {
    int32_t addressType;
    std::initializer_list<int32_t> refused;
    std::initializer_list<int32_t> silent;
};

const Combination kCombinations[] = {
    {NLX_ADDRESS_IPV4, {1, 2, 8, 9}, {0, 3, 4, 5, 6, 7, 10, 11, 12, 14, 15, 16, 17, 18, 19}},
    {NLX_ADDRESS_SERIAL, {0, 7, 12}, {1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 14, 15, 16, 17, 18, 19}},
};

bool Holds(std::initializer_list<int32_t> set, int32_t value) {
    return std::find(set.begin(), set.end(), value) != set.end();
}

NLX_Status CheckCombination(const NLX_Address& link, int32_t protocol) {
    const int32_t type = link.GetType();
    for (const Combination& c : kCombinations) {
        if (c.addressType != type)
            continue;
        const bool ethernet = type == NLX_ADDRESS_IPV4;
        if (Holds(c.refused, protocol)) {
            if (ethernet)
                NLX_LOG(NLX_LOG_ERROR, L"Invalid link/protocol combination: Ethernet/%s",
                        NLX_MessageProtocolText(protocol));
            else
                NLX_LOG(NLX_LOG_ERROR, L"Invalid link/protocol combination: %s/%s", link.GetText(),
                        NLX_MessageProtocolText(protocol));
            return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
        }
        if (!Holds(c.silent, protocol)) {
            if (ethernet)
                NLX_LOG(NLX_LOG_ERROR, L"LearnOpt - Unhandled ethernet protocol %d", protocol);
            else
                NLX_LOG(NLX_LOG_ERROR, L"LearnOpt - Unhandled serial protocol %d", protocol);
        }
        return NLX_STATUS_OK;
    }
    return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
}

NLX_Address EmptyLink() {
    NLX_Address address;
    address.SetReplyDelay(NLX_LEARN_REPLY_DELAY_DEFAULT);
    return address;
}

// An adapter named as the link: its name, its interface name or its display text.
const NLX_NetworkInterface* FindAdapter(const NLX_NetworkInterfaceList& adapters,
                                        const std::wstring& linkName) {
    for (const NLX_NetworkInterface& adapter : adapters) {
        if (adapter.name == linkName || adapter.description == linkName ||
            adapter.Describe() == linkName)
            return &adapter;
    }
    return nullptr;
}

bool IsUsable(const NLX_Address& address) {
    return address.GetIpv4() != 0 || address.GetPort() != 0 || address.GetInterfaceIndex() != -1;
}

}  // namespace

// ---------------------------------------------------------------- option

NLX_LearnOption::NLX_LearnOption() : m_link(EmptyLink()) {}

void NLX_LearnOption::Reset() {
    m_link = EmptyLink();
    m_protocol = -1;
    m_linkName.clear();
    m_recover = false;
    m_timeout = 0;
    m_noResponses = false;
}

NLX_Status NLX_LearnOption::Set(const NLX_Address& link, int32_t protocol,
                                const std::wstring& linkName, bool recover, bool connect,
                                bool noResponses) {
    Reset();
    NLX_Status status = CheckCombination(link, protocol);
    if (status != NLX_STATUS_OK)
        return status;
    m_link = link;
    if (m_link.GetReplyDelay() == 0)
        m_link.SetReplyDelay(NLX_LEARN_REPLY_DELAY_DEFAULT);
    m_protocol = protocol;
    m_linkName = linkName;
    m_recover = recover;
    m_connect = connect;
    m_noResponses = noResponses;
    return NLX_STATUS_OK;
}

NLX_Status NLX_LearnOption::SetTimeout(uint32_t milliseconds) {
    m_timeout = milliseconds;
    return NLX_STATUS_OK;
}

NLX_Status NLX_LearnOption::SetLocalInterfaceAddress(const NLX_Address& address) {
    m_localInterface = address;
    return NLX_STATUS_OK;
}

bool NLX_LearnOption::IsMacIgnored(const NLX_MacAddress& mac) const {
    const auto& list = m_link.GetIgnoredMacs();
    return std::find(list.begin(), list.end(), mac) != list.end();
}

NLX_Status NLX_LearnOption::ResolveLocalInterface(const std::wstring& linkName) {
    if (m_link.GetType() != NLX_ADDRESS_IPV4) {
        m_localInterface = NLX_Address();
        return NLX_STATUS_OK;
    }
    NLX_NetworkInterfaceList adapters;
    const NLX_Status status = adapters.Load();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return ResolveLocalInterface(linkName, adapters);
}

NLX_Status NLX_LearnOption::ResolveLocalInterface(const std::wstring& linkName,
                                                  const NLX_NetworkInterfaceList& adapters) {
    if (m_link.GetType() != NLX_ADDRESS_IPV4) {
        m_localInterface = NLX_Address();
        return NLX_STATUS_OK;
    }
    NLX_Address candidate;
    if (linkName != NLX_COMM_LINK_ANY_ADAPTER) {
        const NLX_NetworkInterface* adapter = FindAdapter(adapters, linkName);
        if (adapter) {
            const NLX_NetworkInterfaceAddress record = adapter->FindAddressFor(m_link);
            candidate = record.IsEmpty() ? adapter->GetFirstAddress() : record.ToAddress();
            candidate.SetInterfaceIndex(adapter->index);
        }
    } else if (const NLX_NetworkInterface* adapter = adapters.FindInterfaceFor(m_link)) {
        candidate = adapter->FindAddressFor(m_link).ToAddress();
    }
    if (candidate.GetType() == NLX_ADDRESS_IPV4 && IsUsable(candidate))
        m_localInterface = candidate;
    return NLX_STATUS_OK;
}

std::wstring NLX_LearnOption::Describe() const {
    return m_link.GetPortName() + L" (" + NLX_MessageProtocolText(m_protocol) + L")";
}

// ---------------------------------------------------------------- list

NLX_Status NLX_LearnOptions::Add(const NLX_LearnOption& option) {
    m_options.push_back(option);
    return NLX_STATUS_OK;
}

NLX_Status NLX_LearnOptions::Get(int32_t index, NLX_LearnOption& option) const {
    if (index < 0 || index >= GetCount())
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    option = m_options[static_cast<size_t>(index)];
    return NLX_STATUS_OK;
}

NLX_Status NLX_LearnOptions::RemoveAt(int32_t index) {
    if (index < 0 || index >= GetCount())
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    m_options.erase(m_options.begin() + index);
    return NLX_STATUS_OK;
}

void NLX_LearnOptions::SetTimeoutAll(uint32_t milliseconds) {
    for (NLX_LearnOption& o : m_options) o.SetTimeout(milliseconds);
}

void NLX_LearnOptions::SetResponseTimeoutOverrideAll(uint32_t milliseconds) {
    for (NLX_LearnOption& o : m_options) o.SetResponseTimeoutOverride(milliseconds);
}

void NLX_LearnOptions::SetRetryLimitAll(uint32_t count) {
    for (NLX_LearnOption& o : m_options) o.SetRetryLimit(count);
}

void NLX_LearnOptions::SetReplyDelayAll(int32_t milliseconds) {
    for (NLX_LearnOption& o : m_options) o.SetReplyDelay(milliseconds);
}

// ---------------------------------------------------------------- comm link

void NLX_CommLink::SetAnyAdapter() {
    m_kind = kEthernet;
    m_name = NLX_COMM_LINK_ANY_ADAPTER;
    m_adapter = NLX_NetworkInterface();
}

void NLX_CommLink::SetAdapter(const NLX_NetworkInterface& adapter) {
    m_kind = kEthernet;
    m_name = adapter.Describe();
    m_adapter = adapter;
}

void NLX_CommLink::SetSerial(const std::wstring& portName) {
    m_kind = kSerial;
    m_name = portName;
    m_adapter = NLX_NetworkInterface();
}

bool NLX_CommLink::operator==(const NLX_CommLink& other) const {
    if (m_kind != other.m_kind)
        return false;
    if (m_kind == kEthernet)
        return m_adapter.index == other.m_adapter.index;
    return m_kind != kSerial || m_name == other.m_name;
}

bool NLX_CommLink::Matches(const NLX_Address& address) const {
    if (IsEthernet())
        return address.GetType() == NLX_ADDRESS_IPV4 &&
               address.GetInterfaceIndex() == m_adapter.index;
    if (IsSerial()) {
        if (address.GetType() != NLX_ADDRESS_SERIAL)
            return false;
        const std::wstring port = address.GetPortName();
        return !port.empty() && m_name.find(port) != std::wstring::npos;
    }
    return false;
}
