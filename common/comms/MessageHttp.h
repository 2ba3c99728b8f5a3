#pragma once
// One HTTP/1.0 or HTTP/1.1 message on a TCP or TLS link, as a physical
// message: the controller side generates a request (id 0x9001) and parses the
// response; the device side parses a request and generates the response (id
// 0x9002). NLX_HttpCodec holds the head and framing rules; the body lives in
// an NLX_Buffer of its own, so a body may be larger than one raw buffer: it is
// sent one raw buffer at a time and collected from as many reads as it takes.
// While IsResponse() is false, more is to come in either direction.
//
// Deriving protocols (JSON and SOAP over HTTP) set method, URL, headers and
// body through the operations below and read the status code, the headers and
// the body of what came back. A message is sent once; a deriving protocol
// whose request is idempotent may allow resends with SetRetryLimit.

#include <json/value.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "comms/HttpAuth.h"
#include "comms/HttpCodec.h"
#include "comms/MessagePhysical.h"
#include "core/Buffer.h"

inline constexpr int32_t NLX_MSG_HTTP_REQUEST = 0x9001;
inline constexpr int32_t NLX_MSG_HTTP_RESPONSE = 0x9002;
// The transport kind of a TLS link: a Host header without port means 443.
inline constexpr int32_t NLX_HTTP_LINK_TCP_TLS = 5;

class NLX_MessageHttp : public NLX_MessagePhysical {
  public:
    NLX_MessageHttp();
    ~NLX_MessageHttp() override = default;

    // NLX_Message
    NLX_Status ResetForReuse() override;
    NLX_Status ReturnToPool() override;

    // NLX_MessagePhysical
    NLX_Status CalculateMinBytesToReadForNextMessage(uint8_t* bytes, uint32_t& count,
                                                     uint32_t& missing,
                                                     uint32_t& frameLength) override;
    // 202: every read goes to ParseRawReadBufferForAResponse.
    NLX_Status CalculateMinBytesToReadForResponse(const uint8_t* bytes, uint32_t& count,
                                                  uint32_t& missing,
                                                  uint32_t& frameLength) override;
    NLX_Status GenerateRawSendBuffer() override;
    NLX_Status ParseRawReadBufferForAResponse() override;
    // Device side; always 0: the outcome is the status code to answer with.
    NLX_Status ValidateRawReadBuffer() override;
    bool DisconnectAfterCompletion() const override { return m_http.disconnectAfterCompletion; }
    // A 401 response with a Digest challenge that the device's account can
    // answer, to a request that has not answered one yet: the request is
    // sent once more with the Digest Authorization (never a second time).
    bool AnswerChallenge() override;
    // A 401 response that carries a Digest challenge, which its request may
    // answer: its failure is then no error of its own yet.
    bool HasDigestChallenge() const;
    bool IsResponse() const override { return m_complete; }
    // Secret header values are masked, in text and in hexadecimal dumps,
    // however the head is split between the dumps.
    void AppendTrafficDump(const uint8_t* bytes, uint32_t count, bool asText, bool sent,
                           std::wstring& text) const override;
    using NLX_MessagePhysical::ProtocolHook;
    // The User-Agent value; 105 (not traced) without one.
    NLX_Status ProtocolHook(std::wstring& userAgent) const;

    virtual void InheritHttp(const NLX_MessageHttp& other);
    virtual NLX_Status GenerateRequest();
    virtual NLX_Status GenerateResponse();
    // The peer closed the link: ends a response read to the close (one
    // without length or chunking); anything else unfinished fails with 105.
    NLX_Status EndOfStream() override;

    NLX_Status SetMethod(int32_t methodId);
    NLX_Status SetMethodByName(const std::wstring& name);
    NLX_Status SetUrl(const std::wstring& text);
    void SetStatusCode(int32_t code) { m_http.SetStatusCode(code); }
    int32_t GetStatusCode() const { return m_http.statusCode; }
    void SetVersion(int32_t version) { m_http.version = version; }
    int32_t GetVersion() const { return m_http.version; }
    NLX_Status SetDisconnectAfterCompletion(bool on);

    // 105 (not traced) when there is no such header; the first one counts.
    NLX_Status FindHeader(int32_t headerId, std::wstring* value) const;
    NLX_Status SetHeader(int32_t headerId, const std::wstring& value, bool replace);
    // A custom header; the name is compared exactly with other custom names.
    NLX_Status SetNamedHeader(const std::wstring& name, const std::wstring& value, bool replace);
    NLX_Status SetHeaderNumber(int32_t headerId, uint32_t value, bool replace);

    // The body buffer; the message owns it. Null without a body.
    NLX_Buffer* GetBody() const { return m_body.get(); }
    // Takes the buffer; what it holds for reading is the body.
    NLX_Status SetBody(std::unique_ptr<NLX_Buffer> buffer, const NLX_InternetMediaType& type);
    // A null type means text/plain; charset=utf-8.
    NLX_Status SetBodyText(const std::string& text, const NLX_InternetMediaType* type);
    // A null type means application/json.
    NLX_Status SetBodyJson(const Json::Value& value, const NLX_InternetMediaType* type);
    NLX_Status ReadBodyJson(Json::Value& value, NLX_InternetMediaType* type) const;

    // Device side: the transport kind of the link the request arrived on.
    void SetRequestLinkKind(int32_t kind);
    // Controller side: the response answers a HEAD request and has no body.
    void SetRequestWasHead(bool on) { m_http.SetRequestWasHead(on); }

    // The fields of the message for deriving classes.
    const NLX_HttpCodec& Http() const { return m_http; }
    const std::wstring& GetReasonText() const { return m_http.reasonText; }
    int32_t GetMethod() const { return m_http.method; }
    const NLX_Url& GetUrl() const { return m_http.url; }
    const NLX_InternetMediaType& GetMediaType() const { return m_http.mediaType; }
    const NLX_CookieList& GetCookies() const { return m_http.cookies; }
    const NLX_HttpHostHeader& GetHost() const { return m_http.host; }
    const NLX_HttpAuthorizationHeader& GetAuthorization() const { return m_http.authorization; }

  protected:
    // The body's part of a dumped piece as the dump shows it; the base shows
    // it unchanged.
    virtual void MaskBodyPiece(std::string_view piece, bool sent, std::string& out) const;
    // The account that answers a challenge; 108 (untraced) without one, as
    // for the base. The caller clears the password after use.
    virtual NLX_Status GetChallengeAccount(std::wstring& user, std::wstring& password) const;
    // Once a challenge was answered: sets the Digest Authorization of this
    // request and gives true; false before.
    NLX_Status ApplyDigestAuthorization(bool& applied);

  private:
    void ResetFields();
    // Whether the next generation starts with the head: the first one, and
    // the first of every new send attempt.
    bool StartsAgain() const;
    NLX_Status GenerateHead(bool request);
    NLX_Status AppendBodyPiece();
    // Feeds the unread raw bytes to the codec; collects the body when done.
    NLX_Status Parse(bool request);
    NLX_Status TakeReceivedBody();

    NLX_HttpCodec m_http;
    // Where the traffic dumps of each direction stand in their message.
    mutable NLX_HttpSecretMasker m_sentMask;
    mutable NLX_HttpSecretMasker m_readMask;
    std::unique_ptr<NLX_Buffer> m_body;
    uint32_t m_bodyStart = 0;  // where the body begins in its buffer
    int32_t m_linkKind = -1;
    bool m_complete = true;
    bool m_headTraced = false;
    int32_t m_pieceAttempt = -1;  // the send attempt whose pieces are being generated
    std::unique_ptr<NLX_HttpDigestClient> m_digest;  // the challenge answered
};

// The factory's creator for 0x9001 and 0x9002, from the pool "MsgHttp".
NLX_Status NLX_CreateMessageHttp(int32_t messageId, NLX_Message*& out);
NLX_ObjectPool<NLX_MessageHttp>& NLX_MessageHttpPool();
