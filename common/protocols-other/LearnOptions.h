#pragma once
// What a learn (device discovery) searches: one NLX_LearnOption per link,
// with the protocol to probe with and the way to search, gathered in an
// ordered NLX_LearnOptions list; and NLX_CommLink, the link record that the
// find-devices choice offers (a local adapter, any adapter, a serial port).

#include <cstdint>
#include <string>
#include <vector>

#include "comms/NetworkInterface.h"
#include "core/Address.h"
#include "core/Status.h"

// The maximum random delay (ms) the maker's devices wait before answering
// a search, unless the link names one.
inline constexpr int32_t NLX_LEARN_REPLY_DELAY_DEFAULT = 500;
// The link name of the any-adapter link.
inline constexpr const wchar_t* NLX_COMM_LINK_ANY_ADAPTER = L"Ethernet (any adapter)";

class NLX_LearnOption {
  public:
    NLX_LearnOption();

    // Link address empty with the default reply delay, protocol -1, link
    // name empty, recover, no-responses and time-out cleared. The connect
    // flag, response-timeout override, retry limit and local interface
    // address stay.
    void Reset();
    // Reset, then the link/protocol check: 0, or 200 (the option stays
    // reset). An address without a reply delay gets the default.
    NLX_Status Set(const NLX_Address& link, int32_t protocol, const std::wstring& linkName,
                   bool recover, bool connect, bool noResponses);
    NLX_Status SetTimeout(uint32_t milliseconds);
    NLX_Status SetLocalInterfaceAddress(const NLX_Address& address);
    void SetResponseTimeoutOverride(uint32_t milliseconds) {
        m_responseTimeoutOverride = milliseconds;
    }
    void SetRetryLimit(uint32_t count) { m_retryLimit = count; }
    void SetReplyDelay(int32_t milliseconds) { m_link.SetReplyDelay(milliseconds); }

    // The maker's devices already found stay silent on the next search.
    NLX_Status AddIgnoredMac(const NLX_MacAddress& mac) { return m_link.AddIgnoredMac(mac); }
    bool IsMacIgnored(const NLX_MacAddress& mac) const;

    // The local address to search from, for an IPv4 link: the adapter of
    // that name (any adapter: the first whose subnet holds the link), its
    // address in the link's subnet. An unusable candidate keeps the old
    // address. 0, or the failure of reading the adapters.
    NLX_Status ResolveLocalInterface(const std::wstring& linkName);
    // As above over a list already read.
    NLX_Status ResolveLocalInterface(const std::wstring& linkName,
                                     const NLX_NetworkInterfaceList& adapters);

    // "<port name> (<protocol text>)".
    std::wstring Describe() const;

    const NLX_Address& GetLinkAddress() const { return m_link; }
    const NLX_Address& GetLocalInterfaceAddress() const { return m_localInterface; }
    int32_t GetProtocol() const { return m_protocol; }
    const std::wstring& GetLinkName() const { return m_linkName; }
    bool IsConnect() const { return m_connect; }
    bool IsRecover() const { return m_recover; }
    bool IsNoResponses() const { return m_noResponses; }
    uint32_t GetTimeout() const { return m_timeout; }
    uint32_t GetResponseTimeoutOverride() const { return m_responseTimeoutOverride; }
    uint32_t GetRetryLimit() const { return m_retryLimit; }

  private:
    NLX_Address m_link;
    NLX_Address m_localInterface;
    int32_t m_protocol = -1;
    std::wstring m_linkName;
    bool m_connect = false;
    bool m_recover = false;
    uint32_t m_timeout = 0;
    uint32_t m_responseTimeoutOverride = 0;
    uint32_t m_retryLimit = 0;
    bool m_noResponses = false;
};

class NLX_LearnOptions {
  public:
    NLX_Status Add(const NLX_LearnOption& option);
    // 200 for an index outside the list.
    NLX_Status Get(int32_t index, NLX_LearnOption& option) const;
    // Keeps the order of the rest; 200 for an index outside the list.
    NLX_Status RemoveAt(int32_t index);
    int32_t GetCount() const { return static_cast<int32_t>(m_options.size()); }

    void SetUseBroadcast(bool on) { m_useBroadcast = on; }
    bool GetUseBroadcast() const { return m_useBroadcast; }
    void SetStopWhenFound(bool on) { m_stopWhenFound = on; }
    bool GetStopWhenFound() const { return m_stopWhenFound; }

    // The find-devices dialog's advanced values, for every option.
    void SetTimeoutAll(uint32_t milliseconds);
    void SetResponseTimeoutOverrideAll(uint32_t milliseconds);
    void SetRetryLimitAll(uint32_t count);
    void SetReplyDelayAll(int32_t milliseconds);

  private:
    std::vector<NLX_LearnOption> m_options;
    bool m_useBroadcast = false;
    bool m_stopWhenFound = false;
};

class NLX_CommLink {
  public:
    enum Kind : int32_t { kNone = 0, kEthernet = 1, kSerial = 2 };

    void SetAnyAdapter();
    void SetAdapter(const NLX_NetworkInterface& adapter);
    void SetSerial(const std::wstring& portName);

    bool IsEthernet() const { return m_kind == kEthernet; }
    bool IsSerial() const { return m_kind == kSerial; }
    bool IsAnyAdapter() const { return IsEthernet() && m_name == NLX_COMM_LINK_ANY_ADAPTER; }
    bool IsAdapter(const NLX_NetworkInterface& adapter) const {
        return IsEthernet() && m_adapter.index == adapter.index;
    }
    bool operator==(const NLX_CommLink& other) const;
    // Ethernet: an IPv4 address on the adapter's interface index; serial: a
    // serial address whose port name the link name holds.
    bool Matches(const NLX_Address& address) const;

    const std::wstring& GetName() const { return m_name; }
    Kind GetKind() const { return m_kind; }
    const NLX_NetworkInterface& GetAdapter() const { return m_adapter; }

  private:
    std::wstring m_name;
    Kind m_kind = kNone;
    NLX_NetworkInterface m_adapter;
};
