#pragma once
// The analytics unit's REST exchanges (protocol 22): one HTTP request with
// Basic authorization and, where the call has one, a JSON body.
//
// JSON documents cross the message's arguments and values as pointers that
// the message owns: a caller hands one over with SetJsonArgument, and a
// response document stays the message's until it is released (readers copy
// it). A pointer never has two owners, and none outlives its message.

#include <json/value.h>

#include <cstdint>
#include <memory>
#include <string>

#include "comms/MessageHttp.h"
#include "comms/ObjectPool.h"

enum NLX_eAnalyticsViaMessageId : int32_t {
    NLX_MSG_ANALYTICS_VERSION = 0x21001,
    NLX_MSG_ANALYTICS_PRESET_CONFIG = 0x21002,
    // 0: preset; 1: JSON object or none.
    NLX_MSG_ANALYTICS_PRESET_AREAS = 0x21003,
    // 0: HTTP method; 1: path; 2: JSON object or none.
    NLX_MSG_ANALYTICS_JSON_REQUEST = 0x21004,
    // 0: HTTP method; 1: path.
    NLX_MSG_ANALYTICS_PLAIN_REQUEST = 0x21005,
    NLX_MSG_ANALYTICS_READY = 0x21006,
    NLX_MSG_ANALYTICS_STREAM_CONFIG = 0x21007,
    NLX_MSG_ANALYTICS_EVENTS_CONFIG = 0x21008,
};

inline constexpr uint32_t NLX_ANALYTICS_CLEAR_PRESET = 260;

class NLX_MessageAnalyticsVia : public NLX_MessageHttp {
  public:
    NLX_MessageAnalyticsVia() = default;
    ~NLX_MessageAnalyticsVia() override = default;

    NLX_Status ResetForReuse() override;
    NLX_Status ReturnToPool() override;
    NLX_Status GenerateRawSendBuffer() override;
    NLX_Status ParseRawReadBufferForAResponse() override;
    // The HTTP headers masked as the base does, and the user information of
    // URLs (an RTSP password) masked in the JSON.
    void AppendTrafficDump(const uint8_t* bytes, uint32_t count, bool asText, bool sent,
                           std::wstring& text) const override;

    // Method, URL on the destination's host, Basic authorization and the
    // unit's headers.
    NLX_Status PrepareRequest(int32_t method, const std::wstring& path);
    NLX_Status SetBasicAuthorization();

    // Appends the document as the next request argument; the message owns it.
    NLX_Status SetJsonArgument(Json::Value document);

  private:
    NLX_Status Generate();
    NLX_Status GenerateBody(int32_t id);
    NLX_Status ParseBody();
    bool HasBodyBytes() const;
    NLX_Status ReadDocument(Json::Value& document) const;
    NLX_Status AppendDocument(Json::Value document);
    // The JSON request argument at 'index', or null.
    const Json::Value* JsonArgument(size_t index) const;

    std::unique_ptr<Json::Value> m_argument;
    std::unique_ptr<Json::Value> m_document;
};

NLX_ObjectPool<NLX_MessageAnalyticsVia>& NLX_MessageAnalyticsViaPool();
NLX_Status NLX_CreateMessageAnalyticsVia(int32_t messageId, NLX_Message*& out);

// "scheme://user:password@host" becomes "scheme://*****@host" for every URL
// in the text, whatever the user information holds. A URL runs to the end of
// the text when it opens it, to its closing quote after a quote (JSON text
// and quoted log words), else to a blank; its user information ends at its
// last '@'.
std::wstring NLX_MaskUrlUserInfo(const std::wstring& text);
std::string NLX_MaskUrlUserInfo(const std::string& text);

// The member's text when it is a string, a number, a boolean or null (empty);
// empty for an array or an object. No JsonCpp exception leaves these.
std::string NLX_JsonText(const Json::Value& value, const char* member);
// The member as an integer when it holds one, else 'otherwise'.
int32_t NLX_JsonInt(const Json::Value& value, const char* member, int32_t otherwise);
