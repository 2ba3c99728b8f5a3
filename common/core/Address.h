#pragma once
// Link addresses: an IPv4 network address with its port, device address and
// socket options, or a serial port with its line settings; MAC addresses and
// the check of an IPv4 address, gateway and mask.
//
// Network text: a.b.c.d[:port][;device]. Serial text: the Linux device name
// ("ttyUSB0" or "/dev/ttyUSB0"); a Windows name stored in older files
// ("COM3", "\\.\COM3") is read as the matching /dev/ttyS port.

#include <netinet/in.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "core/Status.h"

class NLX_MacAddress {
  public:
    NLX_MacAddress() = default;
    explicit NLX_MacAddress(const uint8_t (&bytes)[6]);

    bool IsSet() const;
    bool operator==(const NLX_MacAddress& other) const;
    bool operator!=(const NLX_MacAddress& other) const { return !(*this == other); }
    const uint8_t* GetBytes() const { return m_bytes; }
    static constexpr uint32_t GetSize() { return 6; }

    // "00-1a-2B-3c-4D-5e": exactly 17 characters, one or two hexadecimal
    // digits per group. 200 (traced) otherwise, leaving the bytes unchanged.
    NLX_Status Parse(const std::wstring& text);
    // "00-1A-2B-3C-4D-5E".
    void WriteText(std::wostream& out) const;
    std::wstring ToString() const;
    NLX_Status ToString(std::wstring& text) const;
    NLX_Status ToText(std::string& text) const;

  private:
    uint8_t m_bytes[8] = {};  // 6 used, in wire order
};

enum NLX_AddressType : int32_t {
    NLX_ADDRESS_UNSET = 0,
    NLX_ADDRESS_IPV4 = 1,
    NLX_ADDRESS_SERIAL = 2,
};

inline constexpr int32_t NLX_DEVICE_ADDRESS_MAX = 16383;

class NLX_Address {
  public:
    NLX_Address();
    void Clear();

    // 0, or 200 for text that is neither form; with quiet false each refusal
    // is traced.
    NLX_Status ParseText(const std::wstring& text, bool quiet);
    NLX_Status Parse(const wchar_t* text);
    NLX_Status ParseQuiet(const std::wstring& text);

    // Host-order address; makes this an IPv4 address.
    NLX_Status SetIpv4(uint32_t address);
    // Host-order address, 0 unless IPv4.
    uint32_t GetIpv4() const;
    NLX_Status SetPort(int32_t port);
    int32_t GetPort() const { return m_port; }
    NLX_Status SetDeviceAddress(int32_t value);
    int32_t GetDeviceAddress() const { return m_deviceAddress; }
    // Rebuilds the text of an IPv4 address; 201 for other types.
    NLX_Status UpdateText();

    const std::wstring& GetText() const { return m_text; }
    const std::string& GetNarrowText() const { return m_narrowText; }
    // Serial: the device name after "/dev/" ("ttyUSB0"), or empty when the
    // text lacks that prefix. Other types: the whole text.
    std::wstring GetPortName() const;
    // The device file of a serial address ("/dev/ttyUSB0").
    const std::wstring& GetDevicePath() const { return m_text; }

    int32_t GetType() const { return m_type; }
    bool IsSet() const;
    bool IsBindable() const;
    bool IsUnicast() const;
    bool IsMulticast() const;
    bool IsSameText(const NLX_Address& other) const;
    bool Equals(const NLX_Address& other) const;
    bool operator==(const NLX_Address& other) const { return Equals(other); }
    bool operator!=(const NLX_Address& other) const { return !Equals(other); }

    void SetBaudRate(int32_t value) { m_baudRate = value; }
    void SetByteSize(int32_t value) { m_byteSize = value; }
    // -1 keep the port's setting, 0 none, 1 odd, 2 even.
    void SetParity(int32_t value) { m_parity = value; }
    // 0 keep the port's setting, 1 one, 2 one and a half, 3 two.
    void SetStopBits(int32_t value) { m_stopBits = value; }
    NLX_Status GetBaudRate(int32_t& value) const { return Get(m_baudRate, value); }
    NLX_Status GetByteSize(int32_t& value) const { return Get(m_byteSize, value); }
    NLX_Status GetParity(int32_t& value) const { return Get(m_parity, value); }
    NLX_Status GetStopBits(int32_t& value) const { return Get(m_stopBits, value); }

    void SetIpBroadcast(bool on) { m_ipBroadcast = on; }
    bool IsIpBroadcast() const { return m_ipBroadcast; }
    void SetBroadcast(bool on) { m_broadcast = on; }
    bool IsBroadcast() const { return m_broadcast; }
    NLX_Status GetBroadcastOption(bool& on) const {
        on = m_broadcast;
        return NLX_STATUS_OK;
    }
    void SetMacFilter(const NLX_MacAddress& mac) { m_macFilter = mac; }
    NLX_Status GetMacFilter(NLX_MacAddress& mac) const {
        mac = m_macFilter;
        return NLX_STATUS_OK;
    }
    NLX_Status AddIgnoredMac(const NLX_MacAddress& mac);
    size_t GetIgnoredMacCount() const { return m_ignoredMacs.size(); }
    const std::vector<NLX_MacAddress>& GetIgnoredMacs() const { return m_ignoredMacs; }
    void SetReplyDelay(int32_t milliseconds) { m_replyDelay = milliseconds; }
    int32_t GetReplyDelay() const { return m_replyDelay; }
    void SetMulticastMember(bool on) { m_joinMulticast = on; }
    bool IsMulticastMember() const { return m_joinMulticast; }
    void SetReuseAddress(bool on) { m_reuseAddress = on; }
    bool IsReuseAddress() const { return m_reuseAddress; }
    void SetInterfaceIndex(int32_t index) { m_interfaceIndex = index; }
    int32_t GetInterfaceIndex() const { return m_interfaceIndex; }
    NLX_Status SetTransport(int32_t transport) {
        m_transport = transport;
        return NLX_STATUS_OK;
    }
    int32_t GetTransport() const { return m_transport; }

    const sockaddr_in& GetSocketAddress() const { return m_socketAddress; }

  private:
    static NLX_Status Get(int32_t field, int32_t& value) {
        value = field;
        return NLX_STATUS_OK;
    }
    void SetText(const std::wstring& text);
    NLX_Status ParseSerial(const std::wstring& text, bool quiet, bool& handled);
    NLX_Status ParseNetwork(const std::wstring& text, bool quiet);

    int32_t m_type;
    std::wstring m_text;
    std::string m_narrowText;
    int32_t m_baudRate;
    int32_t m_byteSize;
    int32_t m_parity;
    int32_t m_stopBits;
    int32_t m_deviceAddress;
    int32_t m_port;
    bool m_ipBroadcast;
    bool m_broadcast;
    NLX_MacAddress m_macFilter;
    std::vector<NLX_MacAddress> m_ignoredMacs;
    int32_t m_replyDelay;
    bool m_joinMulticast;
    bool m_reuseAddress;
    int32_t m_interfaceIndex;
    int32_t m_transport;
    sockaddr_in m_socketAddress;
};

// Reason codes of NLX_ValidateIpv4Settings.
enum NLX_Ipv4SettingsCheck : int32_t {
    NLX_IPV4_VALID = 0,
    NLX_IPV4_SUBNET_BROADCAST = 1,
    NLX_IPV4_SUBNET_ZERO = 2,
    NLX_IPV4_LOCALHOST = 3,
    NLX_IPV4_EQUALS_GATEWAY = 4,
    NLX_IPV4_NOT_UNICAST = 5,
    NLX_IPV4_GATEWAY_OTHER_SUBNET = 6,
    NLX_IPV4_MASK_ZERO = 7,
    NLX_IPV4_MASK_ILLEGAL = 8,
};

int32_t NLX_ValidateIpv4Settings(const NLX_Address& address, const NLX_Address& gateway,
                                 const NLX_Address& mask);

// Removes C-library white space (characters below 256 only) in place.
void NLX_TrimWhitespace(std::wstring& text, bool start = true, bool end = true);
void NLX_TrimWhitespaceNarrow(std::string& text, bool start = true, bool end = true);
