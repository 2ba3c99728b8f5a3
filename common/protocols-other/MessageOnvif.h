#pragma once
// The ONVIF device-protocol message (protocol 12): an HTTP POST whose body is
// a SOAP 1.2 envelope carrying one request of the device, media or PTZ
// service. The position reads (37, 49, 71) and the preset save and go (128,
// 129) build their PTZ request themselves; the service ids 0x20001 to 0x20004
// give an empty message of one body kind that a sequence fills.
// Authentication is HTTP's: Basic with the device's account, and a Digest
// challenge answered by one more send (NLX_MessageHttp::AnswerChallenge).
// The envelope's WS-Security extension reads a received UsernameToken and
// writes nothing.

#include <cstdint>
#include <string>

#include "comms/MessageHttp.h"

class NLX_CameraLinkParams;
#include "onvif-messages/OnvifSoapBody.h"
#include "soap/SoapDocument.h"

// The service ids: an empty message with a body of that kind.
inline constexpr int32_t NLX_MSG_ONVIF_DEVICE = 0x20001;
inline constexpr int32_t NLX_MSG_ONVIF_MEDIA = 0x20002;
inline constexpr int32_t NLX_MSG_ONVIF_PTZ = 0x20003;
inline constexpr int32_t NLX_MSG_ONVIF_NOTIFICATION = 0x20004;

enum NLX_eOnvifBodyKind : int32_t {
    NLX_ONVIF_BODY_KIND_NONE = 0,
    NLX_ONVIF_BODY_KIND_DEVICE = 1,
    NLX_ONVIF_BODY_KIND_MEDIA = 2,
    NLX_ONVIF_BODY_KIND_PTZ = 3,
    NLX_ONVIF_BODY_KIND_NOTIFICATION = 4,
};

class NLX_MessageOnvif : public NLX_MessageHttp {
  public:
    NLX_MessageOnvif();
    ~NLX_MessageOnvif() override = default;

    // NLX_Message
    NLX_Status ResetForReuse() override;
    NLX_Status ReturnToPool() override;

    // NLX_MessagePhysical
    NLX_Status GenerateRawSendBuffer() override;
    // HTTP failures are returned; once the HTTP response is whole, what its
    // SOAP body gives (301, 2000, ...) becomes the message's status.
    NLX_Status ParseRawReadBufferForAResponse() override;
    NLX_Status ValidateRawReadBuffer() override;

    // A new body of the kind (1 to 4) in the envelope, the old one deleted;
    // 200 for another kind.
    NLX_Status SetBodyKind(int32_t kind);
    int32_t GetBodyKind() const { return m_kind; }
    // The installed body when it is of that kind, else null. A response read
    // into this message replaces the body of a PTZ request made from its id
    // (37, 49, 71, 128, 129): a pointer into the request's body does not
    // outlive the read; the response's body comes from Get...ResponseBody.
    NLX_SoapBodyOnvifDeviceMsg* GetDeviceBody() const;
    NLX_SoapBodyOnvifMediaMsg* GetMediaBody() const;
    NLX_SoapBodyOnvifPTZMsg* GetPtzBody() const;
    // The message status when it is an error; with a child (the response the
    // transport read), the first child's body of that kind; else this
    // message's, 201 without one.
    NLX_Status GetDeviceResponseBody(NLX_SoapBodyOnvifDeviceMsg*& body) const;
    NLX_Status GetMediaResponseBody(NLX_SoapBodyOnvifMediaMsg*& body) const;
    NLX_Status GetPtzResponseBody(NLX_SoapBodyOnvifPTZMsg*& body) const;
    // Read only: a body is installed through SetBodyKind, which keeps the
    // kind that the typed accessors check.
    const NLX_SoapDocument& GetDocument() const { return m_document; }

    // The PTZ request of a message created without a body.
    NLX_Status GenerateSoapBody();
    NLX_Status StoreResponseValues();

  protected:
    // A sent SOAP body is dumped as the types write it with their secrets
    // masked; a received one as it came, with the content of its secret
    // elements masked.
    void MaskBodyPiece(std::string_view piece, bool sent, std::string& out) const override;
    // The device's account from its link parameters.
    NLX_Status GetChallengeAccount(std::wstring& user, std::wstring& password) const override;

  private:
    template <class Body>
    NLX_Status ResponseBody(Body* (NLX_MessageOnvif::*typed)() const, Body*& body) const;
    const NLX_CameraLinkParams* LinkParams() const;
    void ResetDocument();
    bool WriteMasked(std::string& xml) const;
    NLX_SoapBody* InstalledBody() const;
    NLX_Status GeneratePresetRequest(bool save);
    NLX_Status WriteDocument();
    NLX_Status ApplyServiceUrl();
    void ApplyProfileToken();
    NLX_Status ApplyAuthorization();
    NLX_Status ReplyStatus();
    NLX_Status ReadResponse();
    NLX_Status ReadDocument(const std::string& bytes);
    NLX_Status StorePosition();

    // mutable: the document's accessors are not const, reading a body is
    mutable NLX_SoapDocument m_document;
    int32_t m_kind = NLX_ONVIF_BODY_KIND_NONE;
    mutable bool m_sentBodyDumped = false;
    mutable NLX_OnvifSecretTextMasker m_readBodyMask;
};

// The factory's creator for 37, 49, 71, 128, 129 and 0x20001 to 0x20004,
// from the pool "MsgOnvif".
NLX_Status NLX_CreateMessageOnvif(int32_t messageId, NLX_Message*& out);
NLX_ObjectPool<NLX_MessageOnvif>& NLX_MessageOnvifPool();
