#pragma once
// URL forms that carry structured data in their query strings: the
// device-address URL ("zidudo") of the recent-device list, and the FTP upload
// URL that tells a device where and when to upload snapshots.

#include <cstdint>
#include <string>

#include "comms/HttpHeader.h"
#include "comms/Url.h"
#include "core/Timestamp.h"

class NLX_Address;

// freq=PT5M&pretrig=true&tod=true&start=08:00:00Z&end=18:00:00Z
class NLX_QueryStringFtpImageUpload : public NLX_QueryString {
  public:
    NLX_QueryStringFtpImageUpload() = default;

    void Clear() override;  // the fields only; the pair list stays
    NLX_Status Parse(const std::wstring& text) override;

    NLX_Status SetFrequency(const NLX_Duration& value);
    NLX_Status SetStart(const NLX_Timestamp& value);
    NLX_Status SetEnd(const NLX_Timestamp& value);
    NLX_Status SetTimeOfDay(bool value);
    NLX_Status SetPretrigger(bool value);
    NLX_Status GetFrequency(NLX_Duration& value) const;
    NLX_Status GetStart(NLX_Timestamp& value) const;
    NLX_Status GetEnd(NLX_Timestamp& value) const;
    NLX_Status GetTimeOfDay(bool& value) const;
    NLX_Status GetPretrigger(bool& value) const;

  private:
    NLX_Status SetTime(const wchar_t* key, const NLX_Timestamp& value, NLX_Timestamp& field);
    NLX_Status SetFlag(const wchar_t* key, bool value, bool& field);

    NLX_Duration m_frequency;
    NLX_Timestamp m_start;
    NLX_Timestamp m_end;
    bool m_timeOfDay = false;
    bool m_pretrigger = false;
};

// One device: protocol, transport, line settings and identity.
class NLX_QueryStringDevice : public NLX_QueryString {
  public:
    NLX_QueryStringDevice() { Clear(); }

    void Clear() override;  // the fields only; the pair list stays
    NLX_Status Parse(const std::wstring& text) override;

    NLX_Status SetProtocol(int32_t value);
    NLX_Status SetTransport(int32_t value);
    NLX_Status SetTms(uint32_t value);
    NLX_Status SetBaud(int32_t value);
    NLX_Status SetByteSize(uint32_t value);
    NLX_Status SetParity(int32_t value);
    NLX_Status SetStopBits(int32_t value);
    NLX_Status SetDeviceId(const std::wstring& value);
    NLX_Status SetDescription(const std::wstring& value);  // already escaped

    int32_t protocol;
    int32_t transport;
    uint32_t tms;
    int32_t baud;
    uint32_t byteSize;
    int32_t parity;
    int32_t stopBits;
    std::wstring deviceId;
    std::wstring description;
};

class NLX_UrlDevice : public NLX_Url {
  public:
    NLX_Status Compose(int32_t protocol, const std::wstring& linkName, const NLX_Address* address,
                       uint32_t tms, const std::wstring& description, const std::wstring& deviceId,
                       NLX_UrlEscapeClass escapeClass);
    NLX_Status Decode(int32_t* protocol, std::wstring* linkName, NLX_Address* address,
                      uint32_t* tms, std::wstring* description, std::wstring* deviceId) const;
    NLX_Status SetTextAndCheck(const std::wstring& text);
};

class NLX_UrlFtp : public NLX_Url {
  public:
    // user, password, directory and file name are escaped in the caller's strings
    NLX_Status Compose(const std::wstring& host, const uint32_t* port, std::wstring& user,
                       std::wstring& password, std::wstring& directory, std::wstring& fileName,
                       const std::wstring& query);
    NLX_Status Decode(std::wstring* host, uint32_t* port, std::wstring* user,
                      std::wstring* password, std::wstring* directory, std::wstring* fileName,
                      std::wstring* query) const;
};

NLX_Status NLX_SplitAuthority(const std::wstring& authority, std::wstring* host, uint32_t* port,
                              std::wstring* user, std::wstring* password, uint32_t defaultPort);
NLX_Status NLX_ComposeAuthority(std::wstring& text, const std::wstring& host, const uint32_t* port,
                                const std::wstring& user, const std::wstring& password,
                                uint32_t defaultPort);
// The double quote and * : < > ? | become the replacement, and "/" and "\"
// too unless the separators are kept.
std::wstring NLX_ReplaceFileNameChars(const std::wstring& text, wchar_t replacement,
                                      bool keepSeparators);
