#pragma once
// The camera families: each fixes its default model and protocol, creates
// its lens model, sets its serial line and time-out defaults, checks and
// limits the models it accepts and sets its readable-feature flags. Each
// destructor starts with the camera's destructor guard, so that no thread
// or completion reaches an override whose class is already gone.

#include <cstdint>

#include "camera/Camera.h"
#include "camera/CameraQuillarborVideo.h"

// Prepares NTCIP for a link or responder that starts: the object table and
// the community settings (the NTCIP subsystem installs it); 0 when none is
// installed.
using NLX_NtcipMibLoader = NLX_Status (*)();
void NLX_SetNtcipMibLoader(NLX_NtcipMibLoader loader);
// Runs the installed loader; 0 when none is installed.
NLX_Status NLX_LoadNtcipMib();

// The maker's first product line.
class NLX_CameraQuillarbor : public NLX_Camera {
  public:
    NLX_CameraQuillarbor(NLX_eMessageProtocol protocol, int32_t unused = 0);
    ~NLX_CameraQuillarbor() override { StopForDestruction(); }
    NLX_Status OnTransportAttached() override;
    NLX_Status SetCameraModel(int32_t model, bool retype) override;
    NLX_Status VerifyModel(NLX_Message& modelGet) override;
    NLX_Status ResetReadStates() override;
    NLX_Status SetAllReadStates(int32_t state) override;
    NLX_Status UpdateFeatures(bool notify) override;
    // The device's RTSP stream of the request's index through the installed
    // live-video factory: 101 when no source can be made, else the source's
    // start status.
    NLX_Status CreateVideoSource(NLX_VideoSourceRequest& request,
                                 std::unique_ptr<NLX_LiveVideoSource>& source) override;
    // The stream's RTSP URL on this device's RTSP port (8554 without device
    // properties); see NLX_BuildQuillarborRtspUrl.
    void BuildRtspUrl(const std::wstring& host, const std::wstring& user,
                      const std::wstring* password, int32_t streamIndex, bool unicast,
                      std::wstring& url) const;
    // Baud rates, framing and time-outs of the camera's protocol.
    NLX_Status SetProtocolCommDefaults();
    // The product-line element around the camera element; the reader is
    // handed the product-line start tag and refuses another line's (604).
    NLX_Status ReadConfiguration(NLX_XmlReader& reader, NLX_Token& token) override;
    NLX_Status WriteConfiguration(NLX_XmlWriter& writer) override;

  protected:
    // The models a family accepts over the camera's protocol: 103 outside
    // the set, 200 for a protocol without a rule.
    virtual NLX_Status CheckModelForProtocol(int32_t model) const;
};

class NLX_CameraQuillarborII : public NLX_CameraQuillarbor {
  public:
    NLX_CameraQuillarborII(NLX_eMessageProtocol protocol, int32_t unused = 0);
    ~NLX_CameraQuillarborII() override { StopForDestruction(); }
    NLX_Status SetCameraModel(int32_t model, bool retype) override;
    NLX_Status UpdateFeatures(bool notify) override;
    // "trevo" for the transcoders, "quillarborii" otherwise.
    NLX_Status WriteConfiguration(NLX_XmlWriter& writer) override;

  protected:
    NLX_Status CheckModelForProtocol(int32_t model) const override;
};

class NLX_CameraSony : public NLX_Camera {
  public:
    NLX_CameraSony();
    ~NLX_CameraSony() override { StopForDestruction(); }
    NLX_Status SetCameraModel(int32_t model, bool retype) override;
    NLX_Status VerifyModel(NLX_Message& modelGet) override;
    void SetModelFeatures();
};

// The three Hitachi blocks share their set-up; they differ in the model
// reply they accept.
class NLX_CameraHitachi : public NLX_Camera {
  public:
    ~NLX_CameraHitachi() override { StopForDestruction(); }
    NLX_Status VerifyModel(NLX_Message& modelGet) override;

  protected:
    struct Identity {
        int32_t type;
        int32_t versionLow;
        int32_t versionHigh;
    };
    NLX_CameraHitachi(int32_t model, std::unique_ptr<NLX_CameraParameters> parameters,
                      std::initializer_list<int32_t> baudRates, Identity identity);

  private:
    Identity m_identity;
};

class NLX_CameraHitachi454R : public NLX_CameraHitachi {
  public:
    NLX_CameraHitachi454R();
};

class NLX_CameraHitachi654R : public NLX_CameraHitachi {
  public:
    NLX_CameraHitachi654R();
};

class NLX_CameraHitachiDisc220 : public NLX_CameraHitachi {
  public:
    NLX_CameraHitachiDisc220();
};

// The placeholder a learn sequence connects before it knows the device.
class NLX_CameraLearn : public NLX_Camera {
  public:
    explicit NLX_CameraLearn(NLX_eMessageProtocol protocol);
    ~NLX_CameraLearn() override { StopForDestruction(); }
    // Accepts any model.
    NLX_Status VerifyModel(NLX_Message&) override { return NLX_STATUS_OK; }
    NLX_Status SetProtocolCommDefaults();
};
